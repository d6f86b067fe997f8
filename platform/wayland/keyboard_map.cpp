#include "platform/wayland/keyboard_map.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>

namespace {

// XKB numbers a key 8 above its evdev code.
constexpr std::uint32_t kEvdevOffset = 8;

}  // namespace

// The compositor's map comes whole, includes already resolved, so the system's
// XKB files and the XKB_DEFAULT_* variables are never read. Its own log stays
// quiet: a map that does not compile is one line of ours, where it is taken.
KeyboardMap::KeyboardMap()
    : context_(xkb_context_new(
          static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES))) {
  if (context_ != nullptr) xkb_context_set_log_level(context_.get(), XKB_LOG_LEVEL_CRITICAL);
}

bool KeyboardMap::Load(int fd, std::uint32_t size) {
  Forget();
  struct stat file {};
  // Past the end of the file a mapping has no pages: reading there would end
  // the program with SIGBUS.
  if (context_ == nullptr || size == 0 || fstat(fd, &file) != 0 || file.st_size < static_cast<off_t>(size)) {
    return false;
  }
  // Private: the compositor may share one file with every client, and from
  // version 7 of wl_keyboard it requires that no client maps it shared.
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return false;
  const auto* text = static_cast<const char*>(mapped);
  keymap_.reset(xkb_keymap_new_from_buffer(context_.get(), text, strnlen(text, size), XKB_KEYMAP_FORMAT_TEXT_V1,
                                           XKB_KEYMAP_COMPILE_NO_FLAGS));
  munmap(mapped, size);
  if (keymap_ != nullptr) state_.reset(xkb_state_new(keymap_.get()));
  if (state_ == nullptr) Forget();
  return state_ != nullptr;
}

void KeyboardMap::Forget() {
  state_.reset();
  keymap_.reset();
}

void KeyboardMap::SetModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                               std::uint32_t group) {
  if (state_ != nullptr) xkb_state_update_mask(state_.get(), depressed, latched, locked, 0, 0, group);
}

void KeyboardMap::ClearModifiers() { SetModifiers(0, 0, 0, 0); }

xkb_keysym_t KeyboardMap::Keysym(std::uint32_t evdevCode) const {
  if (state_ == nullptr) return XKB_KEY_NoSymbol;
  return xkb_state_key_get_one_sym(state_.get(), evdevCode + kEvdevOffset);
}

KeyModifiers KeyboardMap::Modifiers() const {
  if (state_ == nullptr) return {};
  const auto active = [this](const char* name) {
    return xkb_state_mod_name_is_active(state_.get(), name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  return {active(XKB_MOD_NAME_SHIFT), active(XKB_MOD_NAME_CTRL), active(XKB_MOD_NAME_ALT)};
}
