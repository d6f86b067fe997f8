#include "platform/posix/screensaver_setting.h"

namespace {
bool screenSaverActive = false;
}  // namespace

void SetScreenSaverActive(bool active) { screenSaverActive = active; }
