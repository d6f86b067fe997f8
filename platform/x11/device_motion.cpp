#include "platform/x11/device_motion.h"

#include <xcb/xinput.h>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_replies.h"

namespace {

// Axes 0 and 1 of a pointer are its x and y on every X server.
constexpr std::uint32_t kPlaneAxes = 0b11;

}  // namespace

DeviceMotion::DeviceMotion(X11Connection& connection) : connection_(connection) {
  xcb_connection_t* c = connection_.Get();
  const xcb_query_extension_reply_t* input = AwaitExtension(c, &xcb_input_id);
  if (input == nullptr || input->present == 0) return;
  // Raw events reach a client that is not the grabbing one only from 2.1 on;
  // the saver grabs, but the same holds for a grab it has not taken yet.
  const XReply<xcb_input_xi_query_version_reply_t> version(c, xcb_input_xi_query_version(c, 2, 2));
  if (!version) {
    connection_.EndIfBroken();
    return;
  }
  present_ = version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1);
  opcode_ = input->major_opcode;
}

void DeviceMotion::Watch() {
  if (!present_) return;
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
  xcb_input_xi_select_events(connection_.Get(), connection_.Root(), 1, &mask.head);
}

std::optional<xcb_timestamp_t> DeviceMotion::DeviceMove(const xcb_generic_event_t& event) const {
  if (!present_ || (event.response_type & 0x7Fu) != XCB_GE_GENERIC) return std::nullopt;
  const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
  if (generic.extension != opcode_ || generic.event_type != XCB_INPUT_RAW_MOTION) return std::nullopt;
  const auto& raw = reinterpret_cast<const xcb_input_raw_motion_event_t&>(event);
  if (raw.valuators_len == 0 || (*xcb_input_raw_button_press_valuator_mask(&raw) & kPlaneAxes) == 0) {
    return std::nullopt;
  }
  return raw.time;
}
