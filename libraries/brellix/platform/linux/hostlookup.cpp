// Host name lookups bounded by their caller's deadline.
//
// getaddrinfo_a is no answer: a fork child inherits glibc's count of idle resolver threads
// without the threads, so its requests are never taken up, and a request cancelled while
// still queued stays "in progress" for good. A plain getaddrinfo on a thread of ours has
// neither fault, and a thread does not survive a fork.
#include "hostlookup.h"

#include "signals.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// One lookup, shared by its thread and its caller: whichever lets go last frees it.
struct Lookup {
  std::string host, service;
  addrinfo hints;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool abandoned = false;  // the caller's deadline came first
  int status = EAI_SYSTEM;
  addrinfo *result = nullptr;
};

// Lookup threads still running. A fork child has none of them.
std::atomic<int> unfinished{0};
[[maybe_unused]] const int fork_handler =
    pthread_atfork(nullptr, nullptr, [] { unfinished.store(0); });

void resolve(const std::shared_ptr<Lookup> &lookup) {
  addrinfo *result = nullptr;
  int status = getaddrinfo(lookup->host.c_str(), lookup->service.c_str(), &lookup->hints, &result);
  {
    std::lock_guard<std::mutex> lock(lookup->mutex);
    if (lookup->abandoned) {
      if (status == 0) freeaddrinfo(result);
    } else {
      lookup->status = status;
      lookup->result = status == 0 ? result : nullptr;
    }
    lookup->done = true;
    lookup->finished.notify_one();
  }
  unfinished.fetch_sub(1);
}

}  // namespace

Addresses look_up(const std::string &host, const std::string &service, const addrinfo &hints,
                  std::chrono::steady_clock::time_point deadline) {
  auto lookup = std::make_shared<Lookup>();
  lookup->host = host;
  lookup->service = service;
  lookup->hints = hints;
  if (unfinished.fetch_add(1) >= most_unfinished) {
    unfinished.fetch_sub(1);
    return nullptr;
  }
  try {
    AllSignalsBlocked blocked;
    std::thread([lookup] { resolve(lookup); }).detach();
  } catch (const std::system_error &) {
    unfinished.fetch_sub(1);
    return nullptr;
  } catch (...) {
    unfinished.fetch_sub(1);
    throw;
  }
  std::unique_lock<std::mutex> lock(lookup->mutex);
  if (!lookup->finished.wait_until(lock, deadline, [&] { return lookup->done; })) {
    lookup->abandoned = true;
    return nullptr;
  }
  return Addresses(std::exchange(lookup->result, nullptr));
}
