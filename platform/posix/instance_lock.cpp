#include "platform/posix/instance_lock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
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

// What xcb makes of a DISPLAY that is not a path.
struct X11Address {
  std::string protocol;  // empty when none was given
  std::string host;
  int display = 0;
};

// The same grammar as xcb's own parser, strtoul and all, so that a number xcb
// reads with a sign or wraps around gives the display xcb then connects to.
std::optional<X11Address> ParseX11Display(std::string_view text) {
  X11Address address;
  if (const std::size_t slash = text.rfind('/'); slash != std::string_view::npos) {
    address.protocol = text.substr(0, slash);
    text.remove_prefix(slash + 1);
  }
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  address.host = text.substr(0, colon);
  // strtoul needs the zero byte the view does not promise.
  const std::string numbers(text.substr(colon + 1));
  char* end = nullptr;
  const unsigned long display = std::strtoul(numbers.c_str(), &end, 10);
  if (end == numbers.c_str()) return std::nullopt;
  if (*end != '\0') {
    if (*end != '.') return std::nullopt;
    const char* screen = end + 1;
    std::strtoul(screen, &end, 10);
    if (end == screen || *end != '\0') return std::nullopt;
  }
  address.display = static_cast<int>(display);
  return address;
}

std::string LocalX11Key(int display) { return "x11:local:" + std::to_string(display); }

std::string NormalPath(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// A socket's path, with an optional ".screen" after its last component.
std::string X11PathKey(std::string_view text) {
  const std::size_t lastSlash = text.rfind('/');
  const std::size_t dot = text.rfind('.');
  if (dot != std::string_view::npos && dot > lastSlash + 1 && dot + 1 < text.size() &&
      text.find_first_not_of("0123456789", dot + 1) == std::string_view::npos) {
    text = text.substr(0, dot);
  }
  const std::string path = NormalPath(std::string(text));
  // The socket xcb opens for ":N" is the same display as ":N".
  constexpr std::string_view kLocalSockets = "/tmp/.X11-unix/X";
  if (path.starts_with(kLocalSockets)) {
    const std::string number = path.substr(kLocalSockets.size());
    if (!number.empty() && number.size() <= 9 && number.find_first_not_of("0123456789") == std::string::npos &&
        (number[0] != '0' || number.size() == 1)) {
      return LocalX11Key(std::stoi(number));
    }
  }
  return "x11:path:" + path;
}

// Host names are the same in any case; an IPv6 address in brackets is the
// address without them, as xcb strips them before connecting.
std::string TcpHost(std::string host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return host;
}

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

std::string X11DisplayKey(const char* display) {
  if (display == nullptr) return "x11:none";
  const std::string_view text(display);
  if (text.starts_with('/')) return X11PathKey(text);
  const std::optional<X11Address> address = ParseX11Display(text);
  if (!address) return "x11:unreadable:" + std::string(text);
  // xcb takes the local socket for these, TCP for every other host.
  if (address->protocol == "unix" || address->host.empty() || address->host == "unix") {
    return LocalX11Key(address->display);
  }
  return "x11:tcp:" + TcpHost(address->host) + ":" + std::to_string(address->display);
}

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
