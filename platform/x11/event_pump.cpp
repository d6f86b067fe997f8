#include "platform/x11/event_pump.h"

#include "platform/x11/x11_events.h"

X11EventPump::X11EventPump(const StopFlag& stopFlag, X11Events& events, std::function<void()> beforeDispatch,
                           std::function<std::uint64_t()> drawingCount)
    : PacedPump(stopFlag, std::move(beforeDispatch), std::move(drawingCount)), events_(events) {}

void X11EventPump::DispatchPending() { events_.DispatchPending(); }

void X11EventPump::WaitForEvents(std::chrono::nanoseconds most) { events_.Wait(most); }
