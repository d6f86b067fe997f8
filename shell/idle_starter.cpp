#include "shell/idle_starter.h"

#include <cstdlib>

IdleStarter::Decision IdleStarter::StartUnless(Obstacles now) {
  if (now.inhibited) return Decision::HeldBackInhibited;
  if (now.locked) return Decision::HeldBackLocked;
  heldBack_ = false;
  saverRunning_ = true;
  return Decision::StartSaver;
}

IdleStarter::Decision IdleStarter::IdleReached(Obstacles now) {
  // Mutter fires the watch again after each new idle period; a saver that is
  // still up (it may be on its way out after the input) is not doubled.
  if (saverRunning_) return Decision::Wait;
  heldBack_ = true;
  return StartUnless(now);
}

void IdleStarter::UserActive() { heldBack_ = false; }

IdleStarter::Decision IdleStarter::InhibitorsChanged(Obstacles now, bool idlePastLimit) {
  if (!heldBack_ || saverRunning_) return Decision::Wait;
  if (!idlePastLimit) {
    heldBack_ = false;
    return Decision::Wait;
  }
  return StartUnless(now);
}

void IdleStarter::SaverEnded() { saverRunning_ = false; }

std::string_view DecisionName(IdleStarter::Decision decision) {
  switch (decision) {
    case IdleStarter::Decision::Wait:
      return "wait";
    case IdleStarter::Decision::StartSaver:
      return "start";
    case IdleStarter::Decision::HeldBackInhibited:
      return "inhibited";
    case IdleStarter::Decision::HeldBackLocked:
      return "locked";
  }
  std::abort();
}

IdleArguments ReadIdleArguments(const std::vector<std::string_view>& arguments) {
  IdleArguments result;
  if (arguments.empty()) return result;
  if (arguments.size() > 1) {
    result.error = "usage: velmoraq-idle [SECONDS]";
    return result;
  }
  const std::string_view text = arguments[0];
  long value = 0;
  bool digits = !text.empty();
  for (const char c : text) {
    if (c < '0' || c > '9') {
      digits = false;
      break;
    }
    // Stops growing past the limit, so no length of digits overflows.
    if (value <= IdleArguments::kMaxSeconds) value = value * 10 + (c - '0');
  }
  if (!digits || value < 1 || value > IdleArguments::kMaxSeconds) {
    result.error = "the idle time must be a number of seconds from 1 to " + std::to_string(IdleArguments::kMaxSeconds) +
                   " (usage: velmoraq-idle [SECONDS])";
    return result;
  }
  result.seconds = static_cast<int>(value);
  return result;
}
