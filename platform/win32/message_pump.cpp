#include "platform/win32/message_pump.h"

#include <windows.h>

void DispatchPendingMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

MessagePump::MessagePump(const StopFlag& stopFlag, std::function<void()> beforeDispatch,
                         std::function<std::uint64_t()> drawingCount)
    : PacedPump(stopFlag, std::move(beforeDispatch), std::move(drawingCount)) {}

void MessagePump::DispatchPending() { DispatchPendingMessages(); }

void MessagePump::WaitForEvents(std::chrono::nanoseconds most) {
  // Whole milliseconds rounded up: a wait rounded down to 0 would return at
  // once and spin until the period ends. MWMO_INPUTAVAILABLE also wakes for
  // input that arrived while the last batch was being dispatched.
  const auto ms = static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(most).count());
  MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  DispatchPendingMessages();
}
