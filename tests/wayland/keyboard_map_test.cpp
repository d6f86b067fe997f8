#include "platform/wayland/keyboard_map.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

// XKB numbers a key 8 above its evdev code.
constexpr std::uint32_t kXkbOffset = 8;

// A file holding these bytes, as a compositor hands a key map over.
class KeymapFile {
 public:
  explicit KeymapFile(std::string_view bytes) : fd_(memfd_create("keyboard-map-test", MFD_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  ~KeymapFile() { close(fd_); }
  KeymapFile(const KeymapFile&) = delete;
  KeymapFile& operator=(const KeymapFile&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// The compositor's side: the key map the user set up, built from the
// system's XKB data with these options, and the state of its keys, which it
// states to clients as modifier masks.
class Compositor {
 public:
  explicit Compositor(const char* options) : context_(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES)) {
    const xkb_rule_names names{"evdev", "pc105", "us", "", options};
    keymap_.reset(xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (keymap_ != nullptr) state_.reset(xkb_state_new(keymap_.get()));
  }
  bool Ready() const { return state_ != nullptr; }

  // The text it sends, closing NUL included.
  std::string KeymapText() const {
    const std::unique_ptr<char, decltype(&std::free)> text(
        xkb_keymap_get_as_string(keymap_.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &std::free);
    return std::string(text.get()) + '\0';
  }
  void Press(std::uint32_t key) { xkb_state_update_key(state_.get(), key + kXkbOffset, XKB_KEY_DOWN); }
  void Release(std::uint32_t key) { xkb_state_update_key(state_.get(), key + kXkbOffset, XKB_KEY_UP); }
  // What accessibility's sticky keys do: Shift on for the next key only.
  void LatchShift() {
    const xkb_mod_mask_t shift = 1u << xkb_keymap_mod_get_index(keymap_.get(), XKB_MOD_NAME_SHIFT);
    xkb_state_update_mask(state_.get(), 0, shift, 0, 0, 0, 0);
  }
  // wl_keyboard.modifiers, delivered.
  void SendModifiers(KeyboardMap& client) const {
    client.SetModifiers(xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_DEPRESSED),
                        xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LATCHED),
                        xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LOCKED),
                        xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE));
  }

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

// The modifiers are the compositor's, whatever keys made them: a key map may
// put Shift or Control on any key, or latch or lock it, and guessing from the
// usual Shift, Control and Alt keys gets every remapped case wrong.
TEST(KeyboardMap, ModifiersAndDialogKeysFollowTheCompositorsKeyMap) {
  constexpr std::uint32_t kNone = 0;
  struct Case {
    const char* what;
    const char* options;
    std::uint32_t held;    // pressed and still down
    std::uint32_t tapped;  // pressed and let go before
    bool latchShift;
    KeyModifiers expected;
    DialogKeyPress tab;
  };
  const Case kCases[] = {
      {"nothing held", "", kNone, kNone, false, {}, {DialogKey::Tab, false}},
      {"the left Shift", "", KEY_LEFTSHIFT, kNone, false, {true, false, false}, {DialogKey::Tab, true}},
      {"the left Alt", "", KEY_LEFTALT, kNone, false, {false, false, true}, {DialogKey::Tab, false}},
      {"Shift let go", "", kNone, KEY_LEFTSHIFT, false, {}, {DialogKey::Tab, false}},
      {"the < > key made a Shift",
       "lv2:lsgt_switch",
       KEY_102ND,
       kNone,
       false,
       {true, false, false},
       {DialogKey::Tab, true}},
      {"Caps Lock made a Shift lock",
       "caps:shiftlock",
       kNone,
       KEY_CAPSLOCK,
       false,
       {true, false, false},
       {DialogKey::Tab, true}},
      {"Caps Lock made a Control",
       "ctrl:swapcaps",
       KEY_CAPSLOCK,
       kNone,
       false,
       {false, true, false},
       {DialogKey::Tab, false}},
      {"the left Control made a Caps Lock", "ctrl:swapcaps", KEY_LEFTCTRL, kNone, false, {}, {DialogKey::Tab, false}},
      {"Shift latched by sticky keys", "", kNone, kNone, true, {true, false, false}, {DialogKey::Tab, true}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Compositor compositor(c.options);
    ASSERT_TRUE(compositor.Ready()) << "no XKB data for options '" << c.options << "' (Debian xkb-data)";
    const std::string text = compositor.KeymapText();
    const KeymapFile file(text);
    KeyboardMap client;
    ASSERT_TRUE(client.Load(file.Fd(), static_cast<std::uint32_t>(text.size())));
    if (c.tapped != kNone) {
      compositor.Press(c.tapped);
      compositor.Release(c.tapped);
    }
    if (c.held != kNone) compositor.Press(c.held);
    if (c.latchShift) compositor.LatchShift();
    compositor.SendModifiers(client);

    EXPECT_EQ(client.Modifiers(), c.expected);
    EXPECT_EQ(DialogKeyOf(client.Keysym(KEY_TAB), client.Modifiers().shift), c.tab);
    client.ClearModifiers();
    EXPECT_EQ(client.Modifiers(), KeyModifiers{}) << "after the keyboard's focus left";
  }
}

// A map that cannot be read leaves a keyboard without one: no symbols and no
// modifiers, but no crash, and no map left over from before.
TEST(KeyboardMap, ABadMapFileLeavesNoMap) {
  Compositor compositor("");
  ASSERT_TRUE(compositor.Ready());
  const std::string good = compositor.KeymapText();
  const std::string broken = "xkb_keymap { xkb_symbols { key <TAB> {";
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t size;
    bool loads;
  };
  const Case kCases[] = {
      {"the map and its NUL", good, static_cast<std::uint32_t>(good.size()), true},
      {"the map without a NUL", good.substr(0, good.size() - 1), static_cast<std::uint32_t>(good.size() - 1), true},
      // Read through a mapping, the missing bytes would be SIGBUS.
      {"a size past the end of the file", good, static_cast<std::uint32_t>(good.size() + 8192), false},
      {"a size of nothing", good, 0, false},
      {"text that does not compile", broken, static_cast<std::uint32_t>(broken.size()), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    KeyboardMap client;
    const KeymapFile before(good);
    ASSERT_TRUE(client.Load(before.Fd(), static_cast<std::uint32_t>(good.size())));
    const KeymapFile file(c.bytes);
    EXPECT_EQ(client.Load(file.Fd(), c.size), c.loads);
    client.SetModifiers(1, 0, 0, 0);
    EXPECT_EQ(client.Keysym(KEY_TAB) != XKB_KEY_NoSymbol, c.loads);
    EXPECT_EQ(client.Modifiers().shift, c.loads);
  }
}

}  // namespace
