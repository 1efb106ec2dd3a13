// The addresses of a host name by a deadline, or none.
#ifndef BRELLIX_LINUX_HOSTLOOKUP_H
#define BRELLIX_LINUX_HOSTLOOKUP_H

#include <netdb.h>

#include <chrono>
#include <memory>
#include <string>

struct FreeAddresses {
  void operator()(addrinfo *addresses) const { freeaddrinfo(addresses); }
};
using Addresses = std::unique_ptr<addrinfo, FreeAddresses>;

// getaddrinfo's answer for `host` and `service` by `deadline`, or null. The resolver may
// take far longer (a DNS server that never answers): the lookup runs on a thread of its
// own, and one still running at the deadline finishes there and frees its own answer. At
// most `most_unfinished` run at once; while that many wait on the resolver, every lookup
// fails at once. A fork child inherits none of them.
constexpr int most_unfinished = 8;
Addresses look_up(const std::string &host, const std::string &service, const addrinfo &hints,
                  std::chrono::steady_clock::time_point deadline);

#endif
