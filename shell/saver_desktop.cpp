#include "shell/saver_desktop.h"

int DesktopCalls::ShowCursor(std::int32_t show) {
  const bool visibleBefore = cursorCount_ >= 0;
  cursorCount_ += show != 0 ? 1 : -1;
  const bool visible = cursorCount_ >= 0;
  if (visible != visibleBefore) desktop_.SetPointerVisible(visible);
  return cursorCount_;
}

int DesktopCalls::SystemParametersInfoA(std::uint32_t action, std::int32_t param, const void* /*pvParam*/,
                                        std::uint32_t /*winIni*/) {
  if (action != kSpiSetScreenSaveActive) return 0;
  desktop_.SetScreenSaverActive(param != 0);
  return 1;
}
