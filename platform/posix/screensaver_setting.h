#pragma once

#include <cstdint>

#include "shell/saver_session.h"

// This desktop has no screen-saver-active setting for a saver to switch, so the
// stand-in for the desktop call keeps the value inside the process, where tests
// read it, and changes nothing outside.

// With kSpiSetScreenSaveActive, a non-zero param makes the setting active and
// zero inactive; pvParam is not read, and nothing is stored in the user's profile
// or announced whatever winIni says. Returns non-zero for the one action it knows.
int SystemParametersInfoA(std::uint32_t action, std::int32_t param, const void* pvParam, std::uint32_t winIni);

bool ScreenSaverActive();
