#pragma once

// True when an environment variable's value names anything: set and not empty.
// The libraries that read DISPLAY and WAYLAND_DISPLAY take an empty one as none.
inline bool IsNamed(const char* value) { return value != nullptr && *value != '\0'; }
