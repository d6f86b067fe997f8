#include "platform/x11/x11_events.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/posix/termination_signals.h"
#include "platform/posix/wait_for_input.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_replies.h"

namespace {

// One handler that fails must not cost the events after it, nor unwind into
// the loop that waits.
template <typename Call>
void Guarded(const Call& call) {
  try {
    call();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmoraq: event handling failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "velmoraq: event handling failed\n");
  }
}

}  // namespace

X11Events::X11Events(X11Connection& connection, Handler handler)
    : connection_(connection), handler_(std::move(handler)) {}

void X11Events::SetTimer(Clock::time_point when, std::function<void()> due) {
  timerAt_ = when;
  timerDue_ = std::move(due);
}

void X11Events::Handle(xcb_generic_event_t* event) {
  Guarded([&] { handler_(*event); });
  std::free(event);
}

void X11Events::ServeSignals() const {
  if (TerminationSignals* signals = TerminationSignals::Current()) signals->Drain();
}

void X11Events::DispatchPending() { Dispatch(true); }

void X11Events::Dispatch(bool readSocket) {
  ServeSignals();
  // What replies queued on the way, then what the socket holds. It is read
  // once: a read that finds nothing costs a call, and whatever comes later
  // wakes the next wait at once. Another client can send events as fast as
  // they are handled (a host window dragged to new sizes): a signal is looked
  // for after each one, never only once the queue is empty.
  for (;;) {
    xcb_generic_event_t* event = NextQueuedEvent(connection_.Get());
    if (event == nullptr && std::exchange(readSocket, false)) event = NextEvent(connection_.Get());
    if (event == nullptr) break;
    Handle(event);
    ServeSignals();
  }
  // No event may also mean that the connection has just broken.
  connection_.EndIfBroken();
  if (timerAt_ && Clock::now() >= *timerAt_) {
    timerAt_.reset();
    // The timer may set itself again from inside.
    const std::function<void()> due = std::move(timerDue_);
    if (due) Guarded(due);
  }
  if (after_) Guarded(after_);
}

void X11Events::Wait(std::optional<std::chrono::nanoseconds> most) {
  // A handler that waited for a reply may have left events read already,
  // where the socket no longer shows them.
  if (xcb_generic_event_t* event = NextQueuedEvent(connection_.Get())) {
    Handle(event);
    DispatchPending();
    return;
  }
  if (timerAt_) {
    const auto untilTimer = std::max(std::chrono::nanoseconds(0), *timerAt_ - Clock::now());
    most = most ? std::min(*most, untilTimer) : untilTimer;
  }
  // Anything the handlers asked of the server goes out before we sleep.
  xcb_flush(connection_.Get());
  const short revents = WaitForInput(connection_.Fd(), POLLIN, TerminationSignals::Current(), most);
  // A broken connection shows as an error or a hang-up, which the read finds.
  Dispatch(revents != 0);
}
