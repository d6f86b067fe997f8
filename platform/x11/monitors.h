#pragma once

#include <vector>

#include "display/pixel_geometry.h"

class X11Connection;

// One monitor as RandR reports it, in the root window's pixels.
struct Monitor {
  PixelRect area;
  bool primary = false;
};

// Which window goes where: the saver window over the monitor the match plays
// on, a black cover over every other one.
struct MonitorPlan {
  PixelRect primary;
  std::vector<PixelRect> covers;
  bool operator==(const MonitorPlan&) const = default;
};

// 1. A monitor with no area (switched off) counts for nothing.
// 2. The match plays on the primary monitor; with none marked, on the first one;
//    with no monitor at all, on the whole screen.
// 3. Every other area gets one cover: monitors that mirror each other share it,
//    and one that mirrors the primary needs none.
MonitorPlan PlanMonitors(const std::vector<Monitor>& monitors, const PixelRect& screen);

// RandR's list of active monitors (RandR 1.5: one request, the primary output's
// monitor marked) and the screen's size now; without RandR 1.5, the screen only.
class MonitorWatch {
 public:
  explicit MonitorWatch(X11Connection& connection);

  // From now on, monitors that come, go or change send events to the root window.
  void Watch();
  // True for the events that Watch asks for.
  bool IsMonitorEvent(unsigned responseType) const;
  MonitorPlan Query() const;

 private:
  X11Connection& connection_;
  bool hasMonitors_ = false;
  unsigned firstEvent_ = 0;
};
