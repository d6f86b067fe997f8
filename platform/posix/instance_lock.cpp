#include "platform/posix/instance_lock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

InstanceClaim::InstanceClaim(const std::string& name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A leading zero byte puts the name in the abstract namespace.
  const std::size_t length = std::min(name.size(), sizeof(address.sun_path) - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  const auto addressLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);

  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    std::fprintf(stderr, "velmoraq: no socket for the instance check: %s\n", std::strerror(errno));
    return;
  }
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), addressLength) != 0) {
    if (errno == EADDRINUSE) {
      takenByOther_ = true;
    } else {
      std::fprintf(stderr, "velmoraq: instance check failed: %s\n", std::strerror(errno));
    }
    close(fd);
    return;
  }
  fd_ = fd;
}

InstanceClaim::~InstanceClaim() {
  if (fd_ >= 0) close(fd_);
}

std::string InstanceName() { return "velmoraq-screensaver-uid-" + std::to_string(getuid()); }

bool AnotherInstanceRunning() {
  // Held for the life of the process; the kernel releases it when the process ends.
  static const InstanceClaim claim(InstanceName());
  return claim.TakenByOther();
}
