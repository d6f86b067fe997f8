#pragma once

#include <array>
#include <optional>

#include "display/pixel_geometry.h"

// Which of a surface's buffers the next picture goes into, and which part of
// it has to be brought up to date. The compositor reads a buffer from the
// commit that shows it until it releases it, so a picture is never drawn into
// a buffer it holds: a second buffer exists for the time it holds the first,
// and only then. Each buffer keeps what it showed last; bringing it up to date
// copies only what changed since, and the compositor repaints only what
// changed since the picture before.
//
// Areas are in the buffer's pixels. A whole change means the picture was
// cleared or the buffer is new: the buffer is wiped black and the picture's
// drawn part copied in, so the black rest costs neither copying nor memory.
class BufferRing {
 public:
  static constexpr int kSlots = 2;

  struct Update {
    int slot = 0;
    bool wipe = false;  // black first, then the drawn part of the picture
    PixelRect copy;     // otherwise only this part
    PixelRect damage;   // what differs from the picture shown before
    bool wholeDamage = false;
  };

  // Part of the picture changed; whole when all of it did.
  void Changed(const PixelRect& area, bool whole);
  // Something changed since the last picture was taken.
  bool HasChanges() const { return wholeDamage_ || !damage_.IsEmpty(); }
  // The first buffer the compositor does not hold, now held, with what to do to
  // it; none while it holds them all.
  std::optional<Update> Take();
  void Released(int slot);
  bool Held(int slot) const { return slots_[static_cast<std::size_t>(slot)].held; }
  // The buffers take a new size: every one starts over, wiped, and the next
  // picture is new in all of it.
  void Resized();

 private:
  struct Slot {
    bool held = false;
    bool wipe = true;
    PixelRect stale;
  };

  std::array<Slot, kSlots> slots_{};
  PixelRect damage_;
  // A new ring has shown nothing yet.
  bool wholeDamage_ = true;
};
