#pragma once

#include <string>

// A claim on a name in the abstract namespace of Unix sockets. Binding the name
// is the check and the claim in one atomic step; the kernel drops the name with
// the last descriptor, so the claim ends with the process however it ends, and
// nothing is ever written to disk.
class InstanceClaim {
 public:
  explicit InstanceClaim(const std::string& name);
  ~InstanceClaim();
  InstanceClaim(const InstanceClaim&) = delete;
  InstanceClaim& operator=(const InstanceClaim&) = delete;

  bool Held() const { return fd_ >= 0; }
  // Another holder has the name. When no socket can be made at all, the name is
  // neither held nor taken: the check cannot tell, and the saver may still run.
  bool TakenByOther() const { return takenByOther_; }

 private:
  int fd_ = -1;
  bool takenByOther_ = false;
};

// A display key names the display a saver covers: equal keys for two ways of
// writing the same display, different keys for different displays. Each window
// system reads its own display's name into one (X11DisplayKey in
// platform/x11, WaylandDisplayKey below); the claim only takes the key.

// The compositor's socket, as libwayland-client finds it: WAYLAND_DISPLAY
// ("wayland-0" when unset) under XDG_RUNTIME_DIR, or the path itself when it is
// absolute; the path is normalised, so "/run/user/1000//wayland-0" is the same.
std::string WaylandDisplayKey(const char* waylandDisplay, const char* runtimeDir);

// The name this user claims on the display with this key:
// "velmoraq-screensaver-uid-<uid>-" and the key, or a hash of the key when it is
// long or holds characters other than letters, digits and . _ : / + -, so that
// the name fits the abstract namespace's 107 bytes and reads as one word in
// /proc/net/unix.
std::string InstanceName(const std::string& displayKey);

// True when another process of this program runs for the same user on the same
// display. The first call claims the name for this process until it ends; later
// calls give the same answer, whatever key they pass: a process covers one
// display.
bool AnotherInstanceRunning(const std::string& displayKey);
