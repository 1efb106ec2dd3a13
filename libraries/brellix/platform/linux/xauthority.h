// The cookie for an X server, from a bounded authority file.
#ifndef BRELLIX_LINUX_XAUTHORITY_H
#define BRELLIX_LINUX_XAUTHORITY_H

#include <string>

struct Authority {
  std::string name, data;
};

// The MIT-MAGIC-COOKIE-1 entry that libXau would pick for display `number` of the server
// at the other end of the connected socket `fd`, from XAUTHORITY, else ~/.Xauthority;
// false when there is none. Anything but a regular file of at most 1 MiB (a FIFO,
// /dev/zero) counts as missing. Takes no lock: a slow file system holds up only this call.
bool find_authority(int fd, int number, Authority &found);

#endif
