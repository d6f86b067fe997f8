#include "platform/gnome_idle/idle_loop.h"

#include <sys/wait.h>
#include <systemd/sd-event.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/gnome_idle/gnome_session_bus.h"
#include "platform/gnome_idle/saver_child.h"
#include "shell/idle_starter.h"

namespace {

// Opt-in lines for tests, as the saver's own VELMORAQ_STATS: what the starter
// saw and decided, so that a test waits for them instead of for a time.
class StarterReport {
 public:
  StarterReport() : enabled_(std::getenv("VELMORAQ_STATS") != nullptr) {}
  // As printf, whose format checks the compilers make on each call.
  __attribute__((format(printf, 2, 3))) void Line(const char* format, ...) const {
    if (!enabled_) return;
    std::va_list args;
    va_start(args, format);
    std::fputs("velmoraq-idle-stats: ", stderr);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
  }

 private:
  bool enabled_;
};

struct EventLoop {
  sd_event* loop = nullptr;
  EventLoop() = default;
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;
  ~EventLoop() { sd_event_unref(loop); }
};

}  // namespace

int RunIdleStarter(int idleSeconds) {
  std::string whyNot;
  const std::optional<std::string> saverPath = SaverChild::FindBeside(whyNot);
  if (!saverPath) {
    std::fprintf(stderr, "velmoraq-idle: %s\n", whyNot.c_str());
    return 1;
  }
  // The saver after the loop and the bus, so that a running saver is stopped
  // before they go.
  EventLoop events;
  GnomeSessionBus bus;
  SaverChild saver;
  if (const std::optional<std::string> failure = bus.Open()) {
    std::fprintf(stderr, "velmoraq-idle: %s\n", failure->c_str());
    return 1;
  }
  if (const int r = sd_event_new(&events.loop); r < 0) {
    std::fprintf(stderr, "velmoraq-idle: no event loop: %s\n", std::strerror(-r));
    return 1;
  }

  const StarterReport report;
  IdleStarter starter;
  const std::uint64_t idleMs = static_cast<std::uint64_t>(idleSeconds) * 1000;
  int status = 0;
  const auto carryOut = [&](const char* what, IdleStarter::Decision decision) {
    report.Line("%s decision=%s", what, std::string(DecisionName(decision)).c_str());
    if (decision != IdleStarter::Decision::StartSaver) return;
    const bool started = saver.Start(*saverPath, events.loop, [&](int waitStatus) {
      starter.SaverEnded();
      if (WIFSIGNALED(waitStatus)) {
        report.Line("saver-ended signal=%d", WTERMSIG(waitStatus));
      } else {
        report.Line("saver-ended status=%d", WEXITSTATUS(waitStatus));
      }
    });
    if (started) {
      report.Line("saver-started pid=%d", static_cast<int>(saver.Pid()));
    } else {
      starter.SaverEnded();
    }
  };
  const auto obstacles = [&] { return IdleStarter::Obstacles{bus.IdleInhibited(), bus.Locked()}; };

  GnomeSessionBus::Events busEvents;
  busEvents.idleReached = [&] {
    // Asked before the saver starts, so that the input that ends it is seen.
    bus.WatchForUserActive();
    carryOut("idle", starter.IdleReached(obstacles()));
  };
  busEvents.userActive = [&] {
    starter.UserActive();
    report.Line("active");
  };
  busEvents.inhibitorsChanged = [&] {
    const IdleStarter::Obstacles now = obstacles();
    carryOut("inhibitors", starter.InhibitorsChanged(now, bus.IdleTimeMs() >= idleMs));
  };
  busEvents.lost = [&](const std::string& why) {
    std::fprintf(stderr, "velmoraq-idle: %s\n", why.c_str());
    status = 1;
    sd_event_exit(events.loop, 1);
  };
  if (const std::optional<std::string> failure = bus.Watch(events.loop, idleMs, busEvents)) {
    std::fprintf(stderr, "velmoraq-idle: %s\n", failure->c_str());
    return 1;
  }
  report.Line("watching idle-ms=%llu saver=%s", static_cast<unsigned long long>(idleMs), saverPath->c_str());
  const int r = sd_event_loop(events.loop);
  if (r < 0 && status == 0) {
    std::fprintf(stderr, "velmoraq-idle: the event loop failed: %s\n", std::strerror(-r));
    status = 1;
  }
  saver.Stop();
  return status;
}
