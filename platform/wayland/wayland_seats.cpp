#include "platform/wayland/wayland_seats.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/wayland/keyboard_map.h"

namespace {

constexpr std::uint32_t kSeatVersion = 5;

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
  KeyboardMap keys;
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
    .keymap =
        [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
          auto* seat = static_cast<Seat*>(data);
          RunGuarded([&] { seat->owner->TakeKeymap(*seat, format, fd, size); });
          close(fd);
        },
    // The modifiers in effect come in their own event, right after this one.
    .enter =
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
          auto* seat = static_cast<Seat*>(data);
          seat->keyboardSurface = surface;
          if (InputSink* sink = seat->owner->sink_) RunGuarded([&] { sink->KeyboardEntered(surface); });
        },
    .leave =
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
          auto* seat = static_cast<Seat*>(data);
          seat->keyboardSurface = nullptr;
          seat->keys.ClearModifiers();
        },
    .key =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
          auto* seat = static_cast<Seat*>(data);
          InputSink* sink = seat->owner->sink_;
          if (state != WL_KEYBOARD_KEY_STATE_PRESSED || sink == nullptr) return;
          const xkb_keysym_t keysym = seat->keys.Keysym(key);
          const KeyModifiers modifiers = seat->owner->Modifiers();
          RunGuarded([&] { sink->KeyPressed(seat->keyboardSurface, key, keysym, modifiers); });
        },
    .modifiers =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
           std::uint32_t locked,
           std::uint32_t group) { static_cast<Seat*>(data)->keys.SetModifiers(depressed, latched, locked, group); },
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
    seat.keys.Forget();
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

void WaylandSeats::TakeKeymap(Seat& seat, std::uint32_t format, int fd, std::uint32_t size) {
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    seat.keys.Forget();
    return;
  }
  if (!seat.keys.Load(fd, size)) {
    std::fprintf(stderr, "velmoraq: the keyboard's key map cannot be read; a dialog answers only the pointer\n");
  }
}

KeyModifiers WaylandSeats::Modifiers() const {
  KeyModifiers any;
  for (const std::unique_ptr<Seat>& seat : seats_) {
    const KeyModifiers held = seat->keys.Modifiers();
    any = {any.shift || held.shift, any.control || held.control, any.alt || held.alt};
  }
  return any;
}
