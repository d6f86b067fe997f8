#include "platform/wayland/output_layout.h"

PointerPoint ToPrimaryPosition(const OutputPlace& from, const OutputPlace& primary, double x, double y) {
  return {static_cast<float>(from.x - primary.x + x), static_cast<float>(from.y - primary.y + y)};
}
