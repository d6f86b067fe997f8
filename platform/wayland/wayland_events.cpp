#include "platform/wayland/wayland_events.h"

#include "platform/wayland/wayland_connection.h"

void WaylandEvents::DispatchPending() { ReadAndDispatch(std::chrono::nanoseconds(0)); }

void WaylandEvents::Wait(std::optional<std::chrono::nanoseconds> most) { ReadAndDispatch(most); }

void WaylandEvents::ReadAndDispatch(std::optional<std::chrono::nanoseconds> most) {
  if (!connection_.ReadOnce(most)) {
    connection_.EndIfBroken();
    EndOnLostWaylandConnection();
  }
}
