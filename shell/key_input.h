#pragma once

#include <cstdint>

#include "shell/push_buttons.h"

// Shift, Control and Alt as the keyboard has them in effect: held, latched or
// locked, on whichever key the user's key map puts them.
struct KeyModifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool operator==(const KeyModifiers&) const = default;
};

// The modifiers in the bit order of the session's key and mouse handlers:
// Shift 1, Control 2, Alt 4.
std::int16_t ShiftState(KeyModifiers modifiers);

// What a key does in a drawn dialog, from its keysym and whether Shift is in
// effect. A keysym is a number in X's keysym table, which libxkbcommon shares,
// so both Linux front ends name keys alike; ISO_Left_Tab is Shift+Tab on
// keyboards that report it so.
struct DialogKeyPress {
  DialogKey key = DialogKey::Other;
  bool shift = false;
  bool operator==(const DialogKeyPress&) const = default;
};
DialogKeyPress DialogKeyOf(std::uint32_t keysym, bool shiftDown);
