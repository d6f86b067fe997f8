#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include <QTimer>

#include "display/paced_pump.h"

// The paced pump on Qt's event loop.
class PacedEventPump final : public PacedPump {
 public:
  explicit PacedEventPump(const StopFlag& stopFlag, std::function<void()> beforeDispatch = {},
                          std::function<std::uint64_t()> drawingCount = {});

 private:
  void DispatchPending() override;
  void WaitForEvents(std::chrono::nanoseconds most) override;

  QTimer wakeUp_;  // ends a wait when no event comes first
};
