#include "platform/win32/monitors.h"

#include <shellscalingapi.h>

#include <cstdio>

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC /*dc*/, LPRECT /*rect*/, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  MonitorArea area;
  area.rect = info.rcMonitor;
  area.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  UINT dpiX = 0;
  UINT dpiY = 0;
  if (SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) && dpiX > 0) area.dpi = dpiX;
  reinterpret_cast<std::vector<MonitorArea>*>(list)->push_back(area);
  return TRUE;
}

}  // namespace

std::vector<MonitorArea> ListMonitors() {
  std::vector<MonitorArea> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

MonitorArea PrimaryMonitor() {
  for (const MonitorArea& monitor : ListMonitors()) {
    if (monitor.primary) return monitor;
  }
  std::fprintf(stderr, "velmoraq: no primary monitor reported, assuming 640 x 480\n");
  MonitorArea fallback;
  fallback.rect = RECT{0, 0, 640, 480};
  fallback.primary = true;
  return fallback;
}
