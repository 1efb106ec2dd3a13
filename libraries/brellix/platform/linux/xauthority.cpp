// The cookie for an X server, as libXau picks it: MIT-MAGIC-COOKIE-1 only.
#include "xauthority.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr off_t largest_authority_file = 1 << 20;

// What the authority file would say of the server at the other end of `fd`: libXau's
// family and address for it.
bool server_address(int fd, uint16_t &family, std::string &address) {
  sockaddr_storage peer = {};
  socklen_t size = sizeof peer;
  auto *any = reinterpret_cast<sockaddr *>(&peer);
  if (getpeername(fd, any, &size) != 0) {
    size = sizeof peer;
    if (getsockname(fd, any, &size) != 0 || peer.ss_family != AF_UNIX) return false;
  }
  constexpr uint16_t local = 256, internet = 0, internet6 = 6;
  family = local;
  const char *bytes = nullptr;
  if (peer.ss_family == AF_INET6) {
    const in6_addr &ip = reinterpret_cast<sockaddr_in6 *>(&peer)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&ip)) {
      bytes = reinterpret_cast<const char *>(&ip) + 12;
    } else if (!IN6_IS_ADDR_LOOPBACK(&ip)) {
      family = internet6;
      address.assign(reinterpret_cast<const char *>(&ip), 16);
    }
  } else if (peer.ss_family == AF_INET) {
    bytes = reinterpret_cast<const char *>(&reinterpret_cast<sockaddr_in *>(&peer)->sin_addr);
  } else if (peer.ss_family != AF_UNIX) {
    return false;
  }
  if (bytes != nullptr) {
    in_addr_t ip;
    std::memcpy(&ip, bytes, sizeof ip);
    if (ip != htonl(INADDR_LOOPBACK)) {
      family = internet;
      address.assign(bytes, 4);
    }
  }
  if (family == local) {
    char name[256];
    if (gethostname(name, sizeof name) != 0) return false;
    name[sizeof name - 1] = '\0';
    address = name;
  }
  return true;
}

// The authority file's text: XAUTHORITY, else ~/.Xauthority. Anything but a regular file
// of bounded size (a FIFO, /dev/zero) counts as missing.
bool read_authority_file(std::string &text) {
  std::string path;
  if (const char *named = std::getenv("XAUTHORITY")) {
    path = named;
  } else if (const char *home = std::getenv("HOME")) {
    path = std::string(home) + (std::strcmp(home, "/") == 0 ? ".Xauthority" : "/.Xauthority");
  } else {
    return false;
  }
  // Not among the descriptors a fork child closes: opening it must not wait under the lock
  // fork() takes, and a read-only file inherited for a moment does no harm.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat status;
  bool whole = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
               status.st_size <= largest_authority_file;
  if (whole) {
    text.resize(static_cast<size_t>(status.st_size));
    size_t done = 0;
    for (ssize_t got; done < text.size(); done += static_cast<size_t>(got)) {
      got = read(fd, &text[done], text.size() - done);
      if (got < 0 && errno == EINTR) got = 0;
      else if (got <= 0) break;
    }
    text.resize(done);  // a file that shrank meanwhile ends where it ends
  }
  close(fd);
  return whole;
}

}  // namespace

bool find_authority(int fd, int number, Authority &found) {
  uint16_t family;
  std::string address;
  std::string text;
  if (!server_address(fd, family, address) || !read_authority_file(text)) return false;
  const std::string display = std::to_string(number);
  size_t at = 0;
  auto counted = [&](std::string *field) {
    if (text.size() - at < 2) return false;
    size_t size = static_cast<unsigned char>(text[at]) << 8 | static_cast<unsigned char>(text[at + 1]);
    at += 2;
    if (text.size() - at < size) return false;
    if (field != nullptr) field->assign(text, at, size);
    at += size;
    return true;
  };
  // Entries: family, then address, display number, name and data, each counted. The
  // first that fits wins; a broken entry ends the file, as it ends libXau's reading.
  while (text.size() - at >= 2) {
    uint16_t entry_family = static_cast<uint16_t>(static_cast<unsigned char>(text[at]) << 8 |
                                                  static_cast<unsigned char>(text[at + 1]));
    at += 2;
    std::string entry_address, entry_number, name, data;
    if (!counted(&entry_address) || !counted(&entry_number) || !counted(&name) ||
        !counted(&data))
      return false;
    constexpr uint16_t wild = 0xFFFF;
    if ((entry_family == wild || (entry_family == family && entry_address == address)) &&
        (entry_number.empty() || entry_number == display) && name == "MIT-MAGIC-COOKIE-1") {
      found = {std::move(name), std::move(data)};
      return true;
    }
  }
  return false;
}
