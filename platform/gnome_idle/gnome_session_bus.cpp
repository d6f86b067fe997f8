#include "platform/gnome_idle/gnome_session_bus.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kMonitor = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kMonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kSessionManager = "org.gnome.SessionManager";
constexpr const char* kSessionManagerPath = "/org/gnome/SessionManager";
constexpr const char* kScreenSaver = "org.gnome.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/gnome/ScreenSaver";
// GNOME's flag for "idle" among the actions an application may inhibit.
constexpr std::uint32_t kInhibitIdle = 8;
// Every service asked answers in milliseconds; this only bounds one that hangs.
constexpr std::uint64_t kCallLimitUs = 10'000'000;

constexpr const char* kInsteadLine =
    "use swayidle on sway and other wlroots compositors or on KDE Plasma, xscreensaver on X11";

struct Error {
  // SD_BUS_ERROR_NULL, which is a C compound literal.
  sd_bus_error error{nullptr, nullptr, 0};
  Error() = default;
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  ~Error() { sd_bus_error_free(&error); }
};

struct Reply {
  sd_bus_message* message = nullptr;
  Reply() = default;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply() { sd_bus_message_unref(message); }
};

// No service is started for a call: the starter asks about what the session
// runs, and a service that is not running has nothing to say. fill appends the
// arguments. Returns sd-bus's status, negative on failure.
int Call(sd_bus* bus, const char* destination, const char* path, const char* interface, const char* member,
         Reply& reply, Error& error, const std::function<int(sd_bus_message*)>& fill = {}) {
  sd_bus_message* call = nullptr;
  int r = sd_bus_message_new_method_call(bus, &call, destination, path, interface, member);
  if (r >= 0) r = sd_bus_message_set_auto_start(call, 0);
  if (r >= 0 && fill) r = fill(call);
  if (r >= 0) r = sd_bus_call(bus, call, kCallLimitUs, &error.error, &reply.message);
  sd_bus_message_unref(call);
  return r;
}

bool NoSuchService(const Error& error) {
  return sd_bus_error_has_name(&error.error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
         sd_bus_error_has_name(&error.error, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
}

std::string Reason(int r, const Error& error) {
  if (sd_bus_error_is_set(&error.error)) {
    return error.error.message != nullptr ? error.error.message : error.error.name;
  }
  return std::strerror(-r);
}

}  // namespace

GnomeSessionBus::~GnomeSessionBus() { sd_bus_flush_close_unref(bus_); }

std::optional<std::string> GnomeSessionBus::Open() {
  const int opened = sd_bus_open_user(&bus_);
  if (opened < 0) {
    bus_ = nullptr;
    return std::string("no session bus (") + std::strerror(-opened) + "), so no GNOME idle monitor: " + kInsteadLine;
  }
  Reply reply;
  Error error;
  const int r = Call(bus_, kMonitor, kMonitorPath, kMonitor, "GetIdletime", reply, error);
  if (r < 0 && NoSuchService(error)) {
    return std::string("no GNOME idle monitor (") + kMonitor + ") on the session bus: " + kInsteadLine;
  }
  if (r < 0) return std::string("GNOME's idle monitor does not answer (") + Reason(r, error) + "): " + kInsteadLine;
  return std::nullopt;
}

std::optional<std::string> GnomeSessionBus::Watch(sd_event* loop, std::uint64_t idleMs, Events events) {
  events_ = std::move(events);
  // The matches come before the watch, so that no firing can come unseen.
  // Mutter sends WatchFired to the watch's owner alone.
  int r = sd_bus_match_signal(bus_, nullptr, kMonitor, kMonitorPath, kMonitor, "WatchFired", &OnWatchFired, this);
  for (const char* member : {"InhibitorAdded", "InhibitorRemoved"}) {
    if (r >= 0) {
      r = sd_bus_match_signal(bus_, nullptr, kSessionManager, kSessionManagerPath, kSessionManager, member,
                              &OnInhibitors, this);
    }
  }
  // Mutter's watches die with it: a monitor that comes back has none of ours.
  if (r >= 0) {
    r = sd_bus_add_match(
        bus_, nullptr,
        "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
        "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.gnome.Mutter.IdleMonitor'",
        &OnOwnerChanged, this);
  }
  if (r >= 0) {
    r = sd_bus_match_signal(bus_, nullptr, nullptr, "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local",
                            "Disconnected", &OnDisconnected, this);
  }
  if (r < 0) return std::string("cannot follow the session bus's signals: ") + std::strerror(-r);

  Reply reply;
  Error error;
  r = Call(bus_, kMonitor, kMonitorPath, kMonitor, "AddIdleWatch", reply, error,
           [idleMs](sd_bus_message* m) { return sd_bus_message_append(m, "t", idleMs); });
  if (r >= 0) r = sd_bus_message_read(reply.message, "u", &idleWatch_);
  if (r < 0) return "GNOME's idle monitor gives no idle watch: " + Reason(r, error);
  r = sd_bus_attach_event(bus_, loop, SD_EVENT_PRIORITY_NORMAL);
  if (r < 0) return std::string("cannot serve the session bus: ") + std::strerror(-r);
  return std::nullopt;
}

void GnomeSessionBus::WatchForUserActive() {
  // One at a time: Mutter drops a user-active watch once it has fired.
  if (activeWatch_ != 0) return;
  Reply reply;
  Error error;
  int r = Call(bus_, kMonitor, kMonitorPath, kMonitor, "AddUserActiveWatch", reply, error);
  if (r >= 0) r = sd_bus_message_read(reply.message, "u", &activeWatch_);
  if (r < 0) {
    activeWatch_ = 0;
    std::fprintf(stderr, "velmoraq-idle: no user-active watch: %s\n", Reason(r, error).c_str());
  }
}

bool GnomeSessionBus::IdleInhibited() {
  Reply reply;
  Error error;
  int r = Call(bus_, kSessionManager, kSessionManagerPath, kSessionManager, "IsInhibited", reply, error,
               [](sd_bus_message* m) { return sd_bus_message_append(m, "u", kInhibitIdle); });
  // Without GNOME's session manager nothing can inhibit idle through it.
  if (r < 0 && NoSuchService(error)) return false;
  int inhibited = 0;
  if (r >= 0) r = sd_bus_message_read(reply.message, "b", &inhibited);
  if (r < 0) {
    std::fprintf(stderr, "velmoraq-idle: the session manager does not say whether idle is inhibited: %s\n",
                 Reason(r, error).c_str());
    return true;
  }
  return inhibited != 0;
}

bool GnomeSessionBus::Locked() {
  Reply reply;
  Error error;
  int r = Call(bus_, kScreenSaver, kScreenSaverPath, kScreenSaver, "GetActive", reply, error);
  if (r < 0 && NoSuchService(error)) return false;
  int active = 0;
  if (r >= 0) r = sd_bus_message_read(reply.message, "b", &active);
  if (r < 0) {
    std::fprintf(stderr, "velmoraq-idle: GNOME's lock screen does not say whether it is up: %s\n",
                 Reason(r, error).c_str());
    return true;
  }
  return active != 0;
}

std::uint64_t GnomeSessionBus::IdleTimeMs() {
  Reply reply;
  Error error;
  int r = Call(bus_, kMonitor, kMonitorPath, kMonitor, "GetIdletime", reply, error);
  std::uint64_t ms = 0;
  if (r >= 0) r = sd_bus_message_read(reply.message, "t", &ms);
  return r < 0 ? 0 : ms;
}

int GnomeSessionBus::OnWatchFired(sd_bus_message* message, void* self, sd_bus_error* /*error*/) {
  auto* bus = static_cast<GnomeSessionBus*>(self);
  std::uint32_t id = 0;
  if (sd_bus_message_read(message, "u", &id) < 0 || id == 0) return 0;
  if (id == bus->idleWatch_) {
    if (bus->events_.idleReached) bus->events_.idleReached();
  } else if (id == bus->activeWatch_) {
    bus->activeWatch_ = 0;
    if (bus->events_.userActive) bus->events_.userActive();
  }
  return 0;
}

int GnomeSessionBus::OnInhibitors(sd_bus_message* /*message*/, void* self, sd_bus_error* /*error*/) {
  auto* bus = static_cast<GnomeSessionBus*>(self);
  if (bus->events_.inhibitorsChanged) bus->events_.inhibitorsChanged();
  return 0;
}

int GnomeSessionBus::OnOwnerChanged(sd_bus_message* message, void* self, sd_bus_error* /*error*/) {
  auto* bus = static_cast<GnomeSessionBus*>(self);
  const char* name = nullptr;
  const char* before = nullptr;
  const char* after = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0) return 0;
  if (after != nullptr && *after == '\0' && bus->events_.lost) {
    bus->events_.lost(std::string("GNOME's idle monitor (") + kMonitor + ") left the session bus");
  }
  return 0;
}

int GnomeSessionBus::OnDisconnected(sd_bus_message* /*message*/, void* self, sd_bus_error* /*error*/) {
  auto* bus = static_cast<GnomeSessionBus*>(self);
  if (bus->events_.lost) bus->events_.lost("the session bus went away");
  return 0;
}
