// A connection to an X display that is live by a deadline, or none.
//
// xcb_connect waits without limit in three places: the host name lookup, libXau reading
// the authority file (/dev/zero or a FIFO never ends) and the read of the server's setup
// reply (a stopped server never answers). So the name, the socket and the authority are
// ours: the display name is parsed and the socket opened as libxcb does it, a host name
// looked up by the deadline (hostlookup.cpp), the cookie read from a bounded file
// (xauthority.cpp); libxcb's setup exchange runs on the calling thread, watched by a
// thread that ends it at the deadline.
#include "xconnection.h"

#include "hostlookup.h"
#include "signals.h"
#include "xauthority.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// ---- Descriptors a fork must not hand on.

// Every descriptor of ours that is open, with its inode: libxcb closes the one it was
// given when the setup fails, and its number may be reused before the slot is cleared.
struct Held {
  int fd = -1;
  ino_t inode = 0;
};
std::mutex held_mutex;  // also taken across fork(), so a fork sees every descriptor held
Held held[6];  // a kept connection, an attempt's socket and its duplicate: room to spare

// Runs `make`, which opens one descriptor or returns -1, so that no fork comes between
// the opening and the holding.
template <typename Make>
int make_held(Make make) {
  std::lock_guard<std::mutex> lock(held_mutex);
  int fd = make();
  if (fd < 0) return -1;
  struct stat status;
  for (Held &slot : held) {
    if (slot.fd < 0 && fstat(fd, &status) == 0) {
      slot = {fd, status.st_ino};
      return fd;
    }
  }
  close(fd);
  errno = EMFILE;
  return -1;
}

void let_go(int fd) {
  for (Held &slot : held)
    if (slot.fd == fd) slot = {};
}

void close_held(int fd) {
  std::lock_guard<std::mutex> lock(held_mutex);
  let_go(fd);
  close(fd);
}

// ---- The display name, read as libxcb reads it: [protocol/]host:number[.screen].

struct DisplayName {
  std::optional<std::string> protocol;
  std::string host;
  int number = 0;
  int screen = 0;
};

bool parse_display(const char *name, DisplayName &parsed) {
  if (const char *slash = std::strrchr(name, '/')) {
    parsed.protocol.emplace(name, slash);
    name = slash + 1;
  }
  const char *colon = std::strrchr(name, ':');
  if (colon == nullptr) return false;
  parsed.host.assign(name, colon);
  const char *digits = colon + 1;
  char *end;
  // libxcb's strtoul and its wrap into int, so that the same names mean the same display.
  parsed.number = static_cast<int>(std::strtoul(digits, &end, 10));
  if (end == digits) return false;
  if (*end == '\0') return true;
  if (*end != '.') return false;
  digits = end + 1;
  parsed.screen = static_cast<int>(std::strtoul(digits, &end, 10));
  return end != digits && *end == '\0';
}

// ---- The socket.

bool connected_by(int fd, Clock::time_point deadline) {
  if (!ready_by(fd, POLLOUT, deadline)) return false;
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return false;
  errno = error;
  return error == 0;
}

int connect_socket(int family, const sockaddr *address, socklen_t size,
                   Clock::time_point deadline) {
  int fd = make_held([&] { return socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); });
  if (fd < 0) return -1;
  // A Unix socket whose server has a full backlog answers EAGAIN at once: no display.
  if (connect(fd, address, size) == 0 || (errno == EINPROGRESS && connected_by(fd, deadline)))
    return fd;
  int error = errno;
  close_held(fd);
  errno = error;
  return -1;
}

int connect_unix(const std::string &path, bool abstract) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const size_t start = abstract ? 1 : 0;  // an abstract name begins with a NUL
  if (start + path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path + start, path.data(), path.size());
  auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + path.size() +
                                     (abstract ? 0 : 1));
  // A Unix connect never waits, so no deadline is needed.
  return connect_socket(AF_UNIX, reinterpret_cast<sockaddr *>(&address), size,
                        Clock::time_point::max());
}

// A forked child closes its copies and never shuts them down: the sockets are the
// parent's. A copy left open would keep the parent a client of the server after it exits.
void close_inherited() {
  for (Held &slot : held) {
    struct stat status;
    if (slot.fd >= 0 && fstat(slot.fd, &status) == 0 && status.st_ino == slot.inode)
      close(slot.fd);
    slot = {};
  }
  held_mutex.unlock();
}

// Registered as the module loads, not on first use: a child forked while another thread
// registered it on first use would wait for that registration for ever.
[[maybe_unused]] const int fork_handler =
    pthread_atfork([] { held_mutex.lock(); }, [] { held_mutex.unlock(); }, close_inherited);

int connect_tcp(const DisplayName &name, Clock::time_point deadline) {
  if (name.protocol && *name.protocol != "tcp" && *name.protocol != "inet" &&
      *name.protocol != "inet6")
    return -1;
  // As libxcb asks: any family whatever the protocol, no check of configured addresses.
  addrinfo hints = {};
  hints.ai_flags = AI_NUMERICSERV;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  std::string host = name.host;
  // Bracketed: a literal IPv6 address, nothing else ("[]" and "[localhost]" fail).
  const bool bracketed = host.size() > 1 && host.front() == '[' && host.back() == ']';
  if (bracketed) {
    host = host.substr(1, host.size() - 2);
    hints.ai_flags |= AI_NUMERICHOST;
    hints.ai_family = AF_INET6;
  }
  const std::string service = std::to_string(static_cast<unsigned short>(6000 + name.number));
  // The local machine's addresses are known without a lookup (which could wait on a
  // resolver for a name the hosts file lacks).
  const bool local = !bracketed && (host.empty() || host == "localhost");
  const std::vector<std::string> hosts =
      local ? std::vector<std::string>{"::1", "127.0.0.1"} : std::vector<std::string>{host};
  for (const std::string &each : hosts) {
    addrinfo numeric = hints;
    numeric.ai_flags |= AI_NUMERICHOST;  // a literal address needs no resolver
    addrinfo *found = nullptr;
    Addresses addresses;
    if (getaddrinfo(each.c_str(), service.c_str(), &numeric, &found) == 0) addresses.reset(found);
    else if (!local && !bracketed) addresses = look_up(each, service, hints, deadline);
    for (addrinfo *address = addresses.get(); address != nullptr; address = address->ai_next) {
      int fd = connect_socket(address->ai_family, address->ai_addr, address->ai_addrlen, deadline);
      if (fd < 0) continue;
      int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      return fd;
    }
  }
  return -1;
}

// As libxcb: TCP for a host other than "unix"; else the abstract Unix socket, the one in
// /tmp, and for a bare ":n" at last TCP on this machine.
int open_display(const DisplayName &name, Clock::time_point deadline) {
  if ((!name.protocol || *name.protocol != "unix") && !name.host.empty() && name.host != "unix")
    return connect_tcp(name, deadline);
  if (name.protocol && *name.protocol != "unix") return -1;
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(name.number);
  int fd = connect_unix(path, true);
  if (fd >= 0 || (errno != ENOENT && errno != ECONNREFUSED)) return fd;
  fd = connect_unix(path, false);
  if (fd < 0 && !name.protocol && name.host.empty()) fd = connect_tcp(name, deadline);
  return fd;
}

// ---- The setup exchange, watched.

// Shuts down the reading side of `fd` at the deadline unless stopped first. A wait of
// libxcb's on `fd` then ends with end-of-file at once, and its writes still go through,
// so none raises SIGPIPE.
class Watchdog {
 public:
  Watchdog(int fd, Clock::time_point deadline) {
    AllSignalsBlocked blocked;  // the watchdog takes none of the host's signals
    thread_ = std::thread([this, fd, deadline] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!stopped_.wait_until(lock, deadline, [this] { return done_; })) {
        fired_ = true;
        shutdown(fd, SHUT_RD);
      }
    });
  }
  ~Watchdog() { stop(); }
  Watchdog(const Watchdog &) = delete;
  Watchdog &operator=(const Watchdog &) = delete;

  // Ends the watch; true when the deadline came first.
  bool stop() {
    if (thread_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
      }
      stopped_.notify_one();
      thread_.join();
    }
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool done_ = false, fired_ = false;
  std::thread thread_;
};

// libxcb's setup waits for the server's answer without limit: it runs on the calling
// thread, watched. libxcb is given a duplicate and closes it itself; `fd` stays open until
// the watchdog has stopped, so the shutdown never races with that close.
xcb_connection_t *set_up(int fd, int number, Clock::time_point deadline) {
  int given = make_held([&] { return fcntl(fd, F_DUPFD_CLOEXEC, 0); });
  if (given < 0) return nullptr;
  std::optional<Watchdog> watchdog;
  Authority authority;
  bool authorized;
  try {
    watchdog.emplace(fd, deadline);
    authorized = find_authority(fd, number, authority);  // read while the watchdog starts
  } catch (const std::system_error &) {
    close_held(given);
    return nullptr;  // out of threads: no display
  } catch (...) {
    close_held(given);
    throw;
  }
  xcb_auth_info_t info = {};
  if (authorized) {
    info.namelen = static_cast<int>(authority.name.size());
    info.name = authority.name.data();
    info.datalen = static_cast<int>(authority.data.size());
    info.data = authority.data.data();
  }
  xcb_connection_t *made = xcb_connect_to_fd(given, authorized ? &info : nullptr);
  const bool fired = watchdog->stop();
  if (xcb_connection_has_error(made)) {
    // libxcb has closed `given` already.
    std::lock_guard<std::mutex> lock(held_mutex);
    let_go(given);
    return nullptr;
  }
  if (fired) {
    disconnect_display(made);
    return nullptr;
  }
  return made;
}

}  // namespace

bool ready_by(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      errno = ETIMEDOUT;
      return false;
    }
    pollfd socket = {fd, events, 0};
    int ready = poll(&socket, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

xcb_connection_t *connect_display(const std::string &display, int &screen,
                                  Clock::time_point deadline) {
  DisplayName name;
  if (!parse_display(display.c_str(), name)) return nullptr;
  int fd = open_display(name, deadline);
  if (fd < 0) return nullptr;
  xcb_connection_t *connection = set_up(fd, name.number, deadline);
  close_held(fd);
  screen = name.screen;
  return connection;
}

void disconnect_display(xcb_connection_t *connection) {
  std::lock_guard<std::mutex> lock(held_mutex);
  let_go(xcb_get_file_descriptor(connection));
  xcb_disconnect(connection);
}
