#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "display/paced_pump.h"

class WaylandConnection;

// Everything the program waits on while its surfaces are up: the events of the
// Wayland connection and the pipe of the termination signals. The listeners
// run only inside DispatchPending and Wait, on the calling thread. A connection
// that breaks ends the program there, with one line and status 1.
class WaylandEvents {
 public:
  explicit WaylandEvents(WaylandConnection& connection) : connection_(connection) {}

  // Runs the listeners of everything that has come and returns; never waits.
  void DispatchPending();
  // Sleeps until an event or a signal comes, or `most` has passed (no limit
  // when empty), then dispatches whatever came.
  void Wait(std::optional<std::chrono::nanoseconds> most);

 private:
  void ReadAndDispatch(std::optional<std::chrono::nanoseconds> most);

  WaylandConnection& connection_;
};

// The paced pump on the Wayland connection: a dispatching call serves every
// pending event and signal, then sleeps in poll() until the next event or the
// end of its period.
class WaylandEventPump final : public PacedPump {
 public:
  WaylandEventPump(const StopFlag& stopFlag, WaylandEvents& events, std::function<void()> beforeDispatch,
                   std::function<std::uint64_t()> drawingCount)
      : PacedPump(stopFlag, std::move(beforeDispatch), std::move(drawingCount)), events_(events) {}

 private:
  void DispatchPending() override { events_.DispatchPending(); }
  void WaitForEvents(std::chrono::nanoseconds most) override { events_.Wait(most); }

  WaylandEvents& events_;
};
