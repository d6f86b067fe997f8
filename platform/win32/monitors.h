#pragma once

#include <windows.h>

#include <vector>

// The monitors as the desktop reports them, in its physical pixels (the program
// is aware of each monitor's dots per inch).
struct MonitorArea {
  RECT rect{};
  UINT dpi = USER_DEFAULT_SCREEN_DPI;
  bool primary = false;
};

std::vector<MonitorArea> ListMonitors();

// The primary monitor; a 640 x 480 one at 96 dpi, with a line on stderr, when the
// desktop reports none.
MonitorArea PrimaryMonitor();

// Device pixels per 96-dpi pixel on that monitor.
inline double ScaleOf(const MonitorArea& monitor) { return static_cast<double>(monitor.dpi) / USER_DEFAULT_SCREEN_DPI; }
