#include "platform/posix/screensaver_setting.h"

namespace {
bool screenSaverActive = false;
}  // namespace

int SystemParametersInfoA(std::uint32_t action, std::int32_t param, const void* /*pvParam*/, std::uint32_t /*winIni*/) {
  if (action != kSpiSetScreenSaveActive) return 0;
  screenSaverActive = param != 0;
  return 1;
}

bool ScreenSaverActive() { return screenSaverActive; }
