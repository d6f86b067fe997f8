#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "display/paced_pump.h"

// The paced pump on the thread's message queue.
class MessagePump final : public PacedPump {
 public:
  explicit MessagePump(const StopFlag& stopFlag, std::function<void()> beforeDispatch = {},
                       std::function<std::uint64_t()> drawingCount = {});

 private:
  void DispatchPending() override;
  void WaitForEvents(std::chrono::nanoseconds most) override;
};

// Dispatches every message waiting in this thread's queue and returns. The
// saver has no loop of its own that a WM_QUIT could end, so one is dropped.
void DispatchPendingMessages();
