#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "display/paced_pump.h"

class X11Events;

// The paced pump on the X connection: a dispatching call serves every pending
// event and signal, then sleeps in poll() until the next event or the end of
// its period.
class X11EventPump final : public PacedPump {
 public:
  X11EventPump(const StopFlag& stopFlag, X11Events& events, std::function<void()> beforeDispatch,
               std::function<std::uint64_t()> drawingCount);

 private:
  void DispatchPending() override;
  void WaitForEvents(std::chrono::nanoseconds most) override;

  X11Events& events_;
};
