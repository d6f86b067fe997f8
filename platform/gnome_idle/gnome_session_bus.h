#pragma once

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// All the starter's talk to the GNOME session over the session bus, through
// sd-bus: Mutter's idle monitor (its idle-time and user-active watches), the
// session manager's idle inhibitors and the lock screen. The calls wait for
// their answers; a termination signal does not wait for them (see
// saver_child.h).
class GnomeSessionBus {
 public:
  struct Events {
    std::function<void()> idleReached;
    std::function<void()> userActive;
    // An inhibitor came or went.
    std::function<void()> inhibitorsChanged;
    // The idle monitor or the bus went away; one line for the user.
    std::function<void(const std::string& why)> lost;
  };

  GnomeSessionBus() = default;
  ~GnomeSessionBus();
  GnomeSessionBus(const GnomeSessionBus&) = delete;
  GnomeSessionBus& operator=(const GnomeSessionBus&) = delete;

  // Connects and checks that Mutter's idle monitor answers; on failure returns
  // one line that names what to use instead.
  std::optional<std::string> Open();
  // Watches the idle time and the inhibitors, and serves the bus on the loop.
  // On failure returns one line.
  std::optional<std::string> Watch(sd_event* loop, std::uint64_t idleMs, Events events);
  // Asks Mutter for a watch that fires at the next input.
  void WatchForUserActive();

  // Whether an application inhibits idle; an answer that does not come counts
  // as inhibited, as a saver over a presentation is worse than none.
  bool IdleInhibited();
  // Whether GNOME's lock screen (its shield) is up; no lock screen on the bus is
  // none up.
  bool Locked();
  // How long the session has been idle; 0 when Mutter does not say.
  std::uint64_t IdleTimeMs();

 private:
  static int OnWatchFired(sd_bus_message* message, void* self, sd_bus_error* error);
  static int OnInhibitors(sd_bus_message* message, void* self, sd_bus_error* error);
  static int OnOwnerChanged(sd_bus_message* message, void* self, sd_bus_error* error);
  static int OnDisconnected(sd_bus_message* message, void* self, sd_bus_error* error);

  sd_bus* bus_ = nullptr;
  Events events_;
  std::uint32_t idleWatch_ = 0;
  std::uint32_t activeWatch_ = 0;
};
