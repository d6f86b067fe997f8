#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>

// The match cycle paces itself by counting pump calls: about 100,000 of them per
// move. Letting every call dispatch the window's events would burn a whole core
// and make the pace depend on the machine, so each call stands for a fixed slice
// of time instead: most calls only add their slice, and once a period of slices
// has gathered, one call dispatches everything pending and then waits out the
// rest of the period. A move thus shows for about 0.2 s and the pause after a
// game lasts about 2 s on any machine.
inline constexpr std::chrono::nanoseconds kPumpCallSlice = std::chrono::microseconds(2);
inline constexpr std::chrono::nanoseconds kPumpPeriod = std::chrono::milliseconds(100);
inline constexpr long kCallsPerPeriod = kPumpPeriod / kPumpCallSlice;
static_assert(kCallsPerPeriod == 50'000);

// Decides which pump call is the one that shows the picture and waits.
//
// The period's wait must not fall on a call that comes straight after drawing:
// the picture may be half done there. At the start of a game the cycle clears
// the screen, draws the frame, pumps once and only then draws the position; a
// wait on that one call would show an empty board for a whole period. So a due
// period is put off to the first call that follows another pump call with
// nothing drawn between them, when the picture is at rest. A cycle that never
// rests still gets its events served after a few calls.
class PumpPacing {
 public:
  // How much has been drawn so far, as any count that grows with every drawing
  // operation; without one, every due call dispatches.
  explicit PumpPacing(std::function<std::uint64_t()> drawingCount = {}) : drawingCount_(std::move(drawingCount)) {}

  // Called once per pump call; true when this call has to dispatch and wait.
  bool IsDispatchCall() {
    if (--callsLeft_ > 0) return false;
    if (drawingCount_ && deferred_ < kMostDeferredCalls) {
      const std::uint64_t drawn = drawingCount_();
      if (drawn != drawnAtLastLook_) {
        drawnAtLastLook_ = drawn;
        ++deferred_;
        callsLeft_ = 1;
        return false;
      }
    }
    // The calls spent waiting for rest belong to the new period, so the pace
    // does not drift.
    callsLeft_ = kCallsPerPeriod - deferred_;
    deferred_ = 0;
    return true;
  }

  // Takes as made as many of the next `calls` calls as certainly do not
  // dispatch, and returns how many that was. A pause makes a hundred thousand
  // calls; counting them one by one through the pump cost more than everything
  // else the saver does between two moves.
  long SkipIdleCalls(long calls) {
    const long idle = std::clamp(callsLeft_ - 1, 0L, std::max(calls, 0L));
    callsLeft_ -= idle;
    return idle;
  }

 private:
  static constexpr long kMostDeferredCalls = 8;

  std::function<std::uint64_t()> drawingCount_;
  // The first call of a run dispatches, so a fresh window is served at once.
  long callsLeft_ = 1;
  long deferred_ = 0;
  std::uint64_t drawnAtLastLook_ = 0;
};
