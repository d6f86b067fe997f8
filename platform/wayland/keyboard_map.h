#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>

#include "shell/key_input.h"

// A keyboard's key map and modifiers as the compositor states them, read
// through libxkbcommon: the compositor sends the map as a file, and after each
// change the modifiers that are depressed, latched and locked, with the
// layout group. A client never works its modifiers out from key presses: a
// remapped key, a latch (sticky keys) or a lock would come out wrong.
class KeyboardMap {
 public:
  KeyboardMap();
  KeyboardMap(const KeyboardMap&) = delete;
  KeyboardMap& operator=(const KeyboardMap&) = delete;

  // Takes the map that the size bytes of the file fd hold (XKB text, with or
  // without its closing NUL), in place of any before. The fd stays open. False,
  // with no map left, when the file is shorter than that or the text does not
  // compile: keys still arrive, without symbols or modifiers.
  bool Load(int fd, std::uint32_t size);
  // No map: the compositor sends raw key codes only, or the keyboard is gone.
  void Forget();

  void SetModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
  // The keyboard's focus went elsewhere: whatever is held now, the compositor
  // no longer tells this client.
  void ClearModifiers();

  // The symbol of the key with this evdev code, under the modifiers in effect;
  // XKB_KEY_NoSymbol without a map.
  xkb_keysym_t Keysym(std::uint32_t evdevCode) const;
  KeyModifiers Modifiers() const;

 private:
  struct Free {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
  };

  std::unique_ptr<xkb_context, Free> context_;
  std::unique_ptr<xkb_keymap, Free> keymap_;
  std::unique_ptr<xkb_state, Free> state_;
};
