#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// When the GNOME idle starter runs the saver. The session bus tells it that
// the idle time was reached or that the user came back, and what stands in the
// way (an idle inhibitor, the lock screen); this decides, and the front end
// only carries out the decision. One saver at a time, and one per idle period:
// a saver that ended, whether on input or by failing, is not started again
// until the user has been active and idle once more.
class IdleStarter {
 public:
  enum class Decision : std::uint8_t {
    Wait,               // nothing to do
    StartSaver,         // run the saver now
    HeldBackInhibited,  // idle, but an application inhibits idle (a video, a presentation)
    HeldBackLocked,     // idle, but the lock screen is up
  };

  // What stands in the way of a saver at the moment of asking.
  struct Obstacles {
    bool inhibited = false;
    bool locked = false;
  };

  // The idle time was reached.
  Decision IdleReached(Obstacles now);
  // The user came back: a held-back start is dropped; a running saver ends by itself.
  void UserActive();
  // The inhibitors changed. idlePastLimit: whether the session is still idle for
  // at least the idle time. Mutter itself counts the idle time afresh when the
  // last idle inhibitor goes, so there it is not, and its watch fires once the
  // idle time has passed again; a start held back is then left to that.
  Decision InhibitorsChanged(Obstacles now, bool idlePastLimit);
  void SaverEnded();

  bool SaverRunning() const { return saverRunning_; }

 private:
  Decision StartUnless(Obstacles now);

  bool saverRunning_ = false;
  // The idle time was reached and no saver was started for it yet.
  bool heldBack_ = false;
};

// A short name for logs and tests.
std::string_view DecisionName(IdleStarter::Decision decision);

// The starter's command line: [SECONDS], the idle time, 1 to kMaxIdleSeconds,
// in decimal digits alone; 300 without one.
struct IdleArguments {
  static constexpr int kDefaultSeconds = 300;
  // A day: Mutter counts in milliseconds, and a longer wait is no screen saver.
  static constexpr int kMaxSeconds = 86'400;
  int seconds = kDefaultSeconds;
  // Set when the arguments are not usable: one line for the user.
  std::optional<std::string> error;
};

IdleArguments ReadIdleArguments(const std::vector<std::string_view>& arguments);
