#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>
#include <vector>

// The setup an X server sends when a client connects, made up for a test so
// that it can be anything a real server might send: an image byte order that
// is not this machine's, pixmap formats of any kind, any number of screens.
// Only what xcb's iterators walk is filled in; the screens have no depths.
class ForgedSetup {
 public:
  static constexpr xcb_window_t kFirstRoot = 0x100;

  ForgedSetup(std::uint8_t imageByteOrder, const std::vector<xcb_format_t>& formats, int screens) {
    xcb_setup_t head{};
    head.status = 1;
    head.protocol_major_version = 11;
    head.image_byte_order = imageByteOrder;
    head.pixmap_formats_len = static_cast<std::uint8_t>(formats.size());
    head.roots_len = static_cast<std::uint8_t>(screens);
    Append(head);
    for (const xcb_format_t& format : formats) Append(format);
    for (int i = 0; i < screens; ++i) {
      xcb_screen_t screen{};
      screen.root = kFirstRoot + static_cast<xcb_window_t>(i);
      Append(screen);
    }
  }

  const xcb_setup_t& Get() const { return *reinterpret_cast<const xcb_setup_t*>(bytes_.data()); }

 private:
  template <typename T>
  void Append(const T& part) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + sizeof part);
    std::memcpy(bytes_.data() + at, &part, sizeof part);
  }

  std::vector<std::uint8_t> bytes_;
};
