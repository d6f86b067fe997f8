#include "platform/wayland/buffer_ring.h"

#include <algorithm>

void BufferRing::Changed(const PixelRect& area, bool whole) {
  if (whole) {
    for (Slot& slot : slots_) {
      slot.wipe = true;
      slot.stale = {};
    }
    wholeDamage_ = true;
    damage_ = {};
    return;
  }
  if (area.IsEmpty()) return;
  for (Slot& slot : slots_) {
    if (!slot.wipe) slot.stale = Union(slot.stale, area);
  }
  if (!wholeDamage_) damage_ = Union(damage_, area);
}

std::optional<BufferRing::Update> BufferRing::Take() {
  const auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return !slot.held; });
  if (free == slots_.end()) return std::nullopt;
  const Update update{static_cast<int>(free - slots_.begin()), free->wipe, free->wipe ? PixelRect{} : free->stale,
                      damage_, wholeDamage_};
  free->held = true;
  free->wipe = false;
  free->stale = {};
  damage_ = {};
  wholeDamage_ = false;
  return update;
}

void BufferRing::Released(int slot) {
  if (slot >= 0 && slot < kSlots) slots_[static_cast<std::size_t>(slot)].held = false;
}

void BufferRing::Resized() {
  // A buffer of the old size still held is the picture's owner's to drop when
  // the compositor lets it go; its slot takes a new one at once.
  for (Slot& slot : slots_) slot = Slot{};
  damage_ = {};
  wholeDamage_ = true;
}
