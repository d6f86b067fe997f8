#include "platform/x11/window_owner.h"

#include <unistd.h>
#include <xcb/xcb_icccm.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/x11/x11_connection.h"

void SetWindowOwner(const X11Connection& connection, xcb_window_t window) {
  // A name too long for the buffer may come back without its terminator; the
  // last byte stays zero. A machine we cannot name gets neither property.
  std::array<char, 256> host{};
  if (gethostname(host.data(), host.size() - 1) != 0 || host[0] == '\0') return;
  xcb_connection_t* c = connection.Get();
  xcb_icccm_set_wm_client_machine(c, window, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(std::strlen(host.data())),
                                  host.data());
  const auto pid = static_cast<std::uint32_t>(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection.Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
}
