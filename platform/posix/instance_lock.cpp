#include "platform/posix/instance_lock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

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

namespace {

std::string NormalPath(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// FNV-1a: short, stable across runs and builds, and enough to tell displays apart.
std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

constexpr std::string_view kNamePrefix = "velmoraq-screensaver-uid-";
constexpr std::size_t kLongestKeyInName = 64;
// The prefix, the largest uid, a dash and the key, within the 107 bytes an
// abstract name has after its leading zero byte.
static_assert(kNamePrefix.size() + 10 + 1 + kLongestKeyInName <= sizeof(sockaddr_un::sun_path) - 1);

// No blank, newline or @ that would split or forge a line of /proc/net/unix,
// where the tools look for the name.
bool FitsInName(std::string_view key) {
  return key.size() <= kLongestKeyInName && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  std::string_view("._:/+-").find(c) != std::string_view::npos;
         });
}

}  // namespace

std::string WaylandDisplayKey(const char* waylandDisplay, const char* runtimeDir) {
  const std::string name = waylandDisplay != nullptr ? waylandDisplay : "wayland-0";
  if (name.starts_with('/')) return "wayland:" + NormalPath(name);
  // libwayland connects to nothing then; the key only has to be one.
  if (runtimeDir == nullptr || *runtimeDir == '\0') return "wayland:no-runtime-dir:" + name;
  return "wayland:" + NormalPath(std::string(runtimeDir) + "/" + name);
}

std::string InstanceName(const std::string& displayKey) {
  std::string name = std::string(kNamePrefix) + std::to_string(getuid()) + "-";
  if (FitsInName(displayKey)) return name + displayKey;
  char hash[20];
  std::snprintf(hash, sizeof hash, "#%016llx", static_cast<unsigned long long>(Fnv1a(displayKey)));
  return name + hash;
}

bool AnotherInstanceRunning(const std::string& displayKey) {
  // Held for the life of the process; the kernel releases it when the process ends.
  static const InstanceClaim claim(InstanceName(displayKey));
  return claim.TakenByOther();
}
