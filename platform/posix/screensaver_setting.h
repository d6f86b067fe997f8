#pragma once

// This desktop has no screen-saver-active setting for a saver to switch, so the
// stand-in keeps the value inside the process and changes nothing outside:
// nothing is stored in the user's profile or announced.

void SetScreenSaverActive(bool active);
