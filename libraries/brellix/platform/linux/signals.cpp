#include "signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

AllSignalsBlocked::AllSignalsBlocked() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous_);
}

AllSignalsBlocked::~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

namespace {

sigset_t only_sigpipe() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  return pipe;
}

// Whether SIGPIPE is pending for this thread alone, as a failed write leaves it; one sent
// to the process is pending for the process. Only the kernel's status file tells the two
// apart.
bool pending_for_this_thread() {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%ld/status", static_cast<long>(gettid()));
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[4096];
  ssize_t size = read(fd, text, sizeof text - 1);
  close(fd);
  if (size <= 0) return false;
  text[size] = '\0';
  const char *line = std::strstr(text, "\nSigPnd:");
  if (line == nullptr) return false;
  unsigned long long pending = std::strtoull(line + 8, nullptr, 16);
  return (pending >> (SIGPIPE - 1)) & 1;
}

}  // namespace

OwnSigpipeHeld::OwnSigpipeHeld() {
  const sigset_t pipe = only_sigpipe();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &pipe, &before);
  blocked_before_ = sigismember(&before, SIGPIPE) == 1;
}

OwnSigpipeHeld::~OwnSigpipeHeld() {
  if (blocked_before_) return;
  const sigset_t pipe = only_sigpipe();
  sigset_t pending;
  // A signal pending for the thread is taken before one pending for the process.
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1 &&
      pending_for_this_thread()) {
    const timespec now = {0, 0};
    sigtimedwait(&pipe, nullptr, &now);
  }
  pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}
