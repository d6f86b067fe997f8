#include "platform/wayland/wayland_seats.h"

#include <linux/input-event-codes.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace {

constexpr std::uint32_t kSeatVersion = 5;

// The modifier keys, each with its bit in a keyboard's held set.
struct ModifierKey {
  std::uint32_t key;
  std::uint8_t bit;
};
constexpr std::uint8_t kShiftBits = 0x03;
constexpr std::uint8_t kControlBits = 0x0C;
constexpr std::uint8_t kAltBits = 0x30;
constexpr ModifierKey kModifierKeys[] = {{KEY_LEFTSHIFT, 0x01}, {KEY_RIGHTSHIFT, 0x02}, {KEY_LEFTCTRL, 0x04},
                                         {KEY_RIGHTCTRL, 0x08}, {KEY_LEFTALT, 0x10},    {KEY_RIGHTALT, 0x20}};

std::uint8_t ModifierBit(std::uint32_t key) {
  for (const ModifierKey& m : kModifierKeys) {
    if (m.key == key) return m.bit;
  }
  return 0;
}

}  // namespace

void ReportFailedHandling(const char* what) noexcept {
  if (what != nullptr) {
    std::fprintf(stderr, "velmoraq: event handling failed: %s\n", what);
  } else {
    std::fprintf(stderr, "velmoraq: event handling failed\n");
  }
}

struct WaylandSeats::Seat {
  WaylandSeats* owner = nullptr;
  wl_seat* seat = nullptr;
  std::uint32_t name = 0;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  wl_surface* keyboardSurface = nullptr;
  wl_surface* pointerSurface = nullptr;
  std::uint32_t pointerSerial = 0;
  double x = 0.0;
  double y = 0.0;
  std::uint8_t heldModifiers = 0;
};

const wl_seat_listener WaylandSeats::kSeatListener{
    .capabilities =
        [](void* data, wl_seat* /*seat*/, std::uint32_t capabilities) {
          auto* seat = static_cast<Seat*>(data);
          RunGuarded([&] { seat->owner->Capabilities(*seat, capabilities); });
        },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_keyboard_listener WaylandSeats::kKeyboardListener{
    .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    .enter =
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array* keys) {
          auto* seat = static_cast<Seat*>(data);
          seat->keyboardSurface = surface;
          seat->heldModifiers = 0;
          const auto* key = static_cast<const std::uint32_t*>(keys->data);
          for (std::size_t i = 0; i < keys->size / sizeof(std::uint32_t); ++i) {
            seat->heldModifiers = static_cast<std::uint8_t>(seat->heldModifiers | ModifierBit(key[i]));
          }
          if (InputSink* sink = seat->owner->sink_) RunGuarded([&] { sink->KeyboardEntered(surface); });
        },
    .leave =
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
          auto* seat = static_cast<Seat*>(data);
          seat->keyboardSurface = nullptr;
          seat->heldModifiers = 0;
        },
    .key =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
          auto* seat = static_cast<Seat*>(data);
          const bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
          const std::uint8_t bit = ModifierBit(key);
          seat->heldModifiers =
              static_cast<std::uint8_t>(pressed ? seat->heldModifiers | bit : seat->heldModifiers & ~bit);
          InputSink* sink = seat->owner->sink_;
          if (!pressed || sink == nullptr) return;
          const KeyModifiers modifiers = seat->owner->Modifiers();
          RunGuarded([&] { sink->KeyPressed(seat->keyboardSurface, key, modifiers); });
        },
    .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

const wl_pointer_listener WaylandSeats::kPointerListener{
    .enter =
        [](void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
          auto* seat = static_cast<Seat*>(data);
          seat->pointerSurface = surface;
          seat->pointerSerial = serial;
          seat->x = wl_fixed_to_double(x);
          seat->y = wl_fixed_to_double(y);
          if (seat->owner->pointerHidden_) wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
          if (InputSink* sink = seat->owner->sink_) {
            RunGuarded([&] { sink->PointerEntered(surface, seat->x, seat->y); });
          }
        },
    .leave = [](void* data, wl_pointer*, std::uint32_t,
                wl_surface*) { static_cast<Seat*>(data)->pointerSurface = nullptr; },
    .motion =
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
          auto* seat = static_cast<Seat*>(data);
          seat->x = wl_fixed_to_double(x);
          seat->y = wl_fixed_to_double(y);
          InputSink* sink = seat->owner->sink_;
          if (sink != nullptr && seat->pointerSurface != nullptr) {
            RunGuarded([&] { sink->PointerMoved(seat->pointerSurface, seat->x, seat->y); });
          }
        },
    .button =
        [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button, std::uint32_t state) {
          auto* seat = static_cast<Seat*>(data);
          InputSink* sink = seat->owner->sink_;
          if (sink == nullptr || seat->pointerSurface == nullptr) return;
          const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
          RunGuarded([&] {
            sink->PointerButton(seat->pointerSurface, button, pressed, seat->x, seat->y, {seat->seat, serial});
          });
        },
    // The wheel turns axes, not buttons: no desktop takes it for a click.
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

WaylandSeats::WaylandSeats() = default;

WaylandSeats::~WaylandSeats() { Clear(); }

void WaylandSeats::Clear() {
  for (const std::unique_ptr<Seat>& seat : seats_) {
    DropDevices(*seat, true, true);
    wl_seat_destroy(seat->seat);
  }
  seats_.clear();
}

void WaylandSeats::Add(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
  auto seat = std::make_unique<Seat>();
  seat->owner = this;
  seat->name = name;
  seat->seat =
      static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
  wl_seat_add_listener(seat->seat, &kSeatListener, seat.get());
  seats_.push_back(std::move(seat));
}

bool WaylandSeats::Remove(std::uint32_t name) {
  const auto seat =
      std::find_if(seats_.begin(), seats_.end(), [name](const std::unique_ptr<Seat>& s) { return s->name == name; });
  if (seat == seats_.end()) return false;
  DropDevices(**seat, true, true);
  wl_seat_destroy((*seat)->seat);
  seats_.erase(seat);
  return true;
}

void WaylandSeats::Capabilities(Seat& seat, std::uint32_t capabilities) {
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  DropDevices(seat, !keyboard, !pointer);
  if (keyboard && seat.keyboard == nullptr) {
    seat.keyboard = wl_seat_get_keyboard(seat.seat);
    wl_keyboard_add_listener(seat.keyboard, &kKeyboardListener, &seat);
  }
  if (pointer && seat.pointer == nullptr) {
    seat.pointer = wl_seat_get_pointer(seat.seat);
    wl_pointer_add_listener(seat.pointer, &kPointerListener, &seat);
  }
}

void WaylandSeats::DropDevices(Seat& seat, bool keyboard, bool pointer) {
  const bool canRelease = wl_seat_get_version(seat.seat) >= WL_KEYBOARD_RELEASE_SINCE_VERSION;
  if (keyboard && seat.keyboard != nullptr) {
    canRelease ? wl_keyboard_release(seat.keyboard) : wl_keyboard_destroy(seat.keyboard);
    seat.keyboard = nullptr;
    seat.keyboardSurface = nullptr;
    seat.heldModifiers = 0;
  }
  if (pointer && seat.pointer != nullptr) {
    canRelease ? wl_pointer_release(seat.pointer) : wl_pointer_destroy(seat.pointer);
    seat.pointer = nullptr;
    seat.pointerSurface = nullptr;
  }
}

void WaylandSeats::HidePointer(bool hide) {
  pointerHidden_ = hide;
  if (!hide) return;
  for (const std::unique_ptr<Seat>& seat : seats_) {
    if (seat->pointer != nullptr && seat->pointerSurface != nullptr) {
      wl_pointer_set_cursor(seat->pointer, seat->pointerSerial, nullptr, 0, 0);
    }
  }
}

KeyModifiers WaylandSeats::Modifiers() const {
  std::uint8_t held = 0;
  for (const std::unique_ptr<Seat>& seat : seats_) held = static_cast<std::uint8_t>(held | seat->heldModifiers);
  return {(held & kShiftBits) != 0, (held & kControlBits) != 0, (held & kAltBits) != 0};
}
