#include "platform/x11/monitors.h"

#include <xcb/randr.h>

#include <algorithm>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_replies.h"

MonitorPlan PlanMonitors(const std::vector<Monitor>& monitors, const PixelRect& screen) {
  std::vector<Monitor> shown;
  std::copy_if(monitors.begin(), monitors.end(), std::back_inserter(shown),
               [](const Monitor& m) { return !m.area.IsEmpty(); });
  if (shown.empty()) return {screen, {}};
  const auto primary = std::find_if(shown.begin(), shown.end(), [](const Monitor& m) { return m.primary; });
  MonitorPlan plan{primary != shown.end() ? primary->area : shown.front().area, {}};
  for (const Monitor& m : shown) {
    if (m.area == plan.primary) continue;
    if (std::find(plan.covers.begin(), plan.covers.end(), m.area) != plan.covers.end()) continue;
    plan.covers.push_back(m.area);
  }
  return plan;
}

MonitorWatch::MonitorWatch(X11Connection& connection) : connection_(connection) {
  xcb_connection_t* c = connection_.Get();
  const xcb_query_extension_reply_t* randr = AwaitExtension(c, &xcb_randr_id);
  if (randr == nullptr || randr->present == 0) return;
  // The server speaks to a client in the newest version that both know, so the
  // client must say which it knows before it asks for anything.
  const XReply<xcb_randr_query_version_reply_t> version(c, xcb_randr_query_version(c, 1, 5));
  if (!version) {
    connection_.EndIfBroken();
    return;
  }
  hasMonitors_ = version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 5);
  firstEvent_ = randr->first_event;
}

void MonitorWatch::Watch() {
  if (!hasMonitors_) return;
  xcb_randr_select_input(
      connection_.Get(), connection_.Root(),
      XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
}

bool MonitorWatch::IsMonitorEvent(unsigned responseType) const {
  return hasMonitors_ && (responseType == firstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                          responseType == firstEvent_ + XCB_RANDR_NOTIFY);
}

MonitorPlan MonitorWatch::Query() const {
  xcb_connection_t* c = connection_.Get();
  // The setup's screen size is the one at connection time; RandR may have
  // changed it since.
  const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(c, connection_.Root());
  XReply<xcb_randr_get_monitors_reply_t> list;
  if (hasMonitors_) {
    list = XReply<xcb_randr_get_monitors_reply_t>(c, xcb_randr_get_monitors(c, connection_.Root(), 1));
  }
  const XReply<xcb_get_geometry_reply_t> geometry(c, geometryCookie);
  if (!geometry) connection_.EndIfBroken();
  const xcb_screen_t& screen = connection_.Screen();
  const PixelRect screenArea{0, 0, geometry ? geometry->width : screen.width_in_pixels,
                             geometry ? geometry->height : screen.height_in_pixels};

  std::vector<Monitor> monitors;
  if (list) {
    for (auto it = xcb_randr_get_monitors_monitors_iterator(list.get()); it.rem > 0; xcb_randr_monitor_info_next(&it)) {
      const xcb_randr_monitor_info_t& m = *it.data;
      monitors.push_back({{m.x, m.y, m.x + m.width, m.y + m.height}, m.primary != 0});
    }
  }
  return PlanMonitors(monitors, screenArea);
}
