#include "platform/wayland/wayland_events.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>

#include "platform/posix/termination_signals.h"
#include "platform/posix/wait_for_input.h"
#include "platform/wayland/wayland_connection.h"

void WaylandEvents::DispatchPending() { ReadAndDispatch(std::chrono::nanoseconds(0)); }

void WaylandEvents::Wait(std::optional<std::chrono::nanoseconds> most) { ReadAndDispatch(most); }

void WaylandEvents::ReadAndDispatch(std::optional<std::chrono::nanoseconds> most) {
  wl_display* display = connection_.Display();
  // libwayland's way to read without blocking: events already queued are
  // dispatched first, then this thread announces it will read, sleeps on the
  // socket, and either reads or withdraws.
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) connection_.EndIfBroken();
  }
  // Anything the listeners asked of the compositor goes out before we sleep;
  // with the socket full, what is left goes once it can take more.
  short socketEvents = POLLIN;
  if (wl_display_flush(display) < 0) {
    if (errno != EAGAIN) {
      wl_display_cancel_read(display);
      connection_.EndIfBroken();
      EndOnLostWaylandConnection();
    }
    socketEvents = POLLIN | POLLOUT;
  }
  const short revents = WaitForInput(wl_display_get_fd(display), socketEvents, TerminationSignals::Current(), most);
  // A compositor that has gone shows as a socket to read, whose read fails.
  if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    if (wl_display_read_events(display) < 0) {
      connection_.EndIfBroken();
      EndOnLostWaylandConnection();
    }
  } else {
    wl_display_cancel_read(display);
  }
  if (wl_display_dispatch_pending(display) < 0) connection_.EndIfBroken();
  if (TerminationSignals* signals = TerminationSignals::Current()) signals->Drain();
}
