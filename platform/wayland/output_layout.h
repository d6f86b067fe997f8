#pragma once

// Where an output lies in the compositor's layout, in logical pixels (a scale-2
// output of 3840 x 2160 device pixels is 1920 x 1080 of them), and how many
// device pixels it has to one of them.
struct OutputPlace {
  int x = 0;
  int y = 0;
  int scale = 1;
};

struct PointerPoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const PointerPoint&) const = default;
};

// A pointer position reported on a surface that covers `from`, in that
// surface's logical pixels, as the saver window on `primary` sees it: from the
// primary's top-left corner, as if that window reached over every output.
// Positions on outputs left of or above the primary are negative. They stay in
// logical pixels, the unit of a Wayland window's own positions: where an
// output's scale changes under a resting pointer, the compositor reports the
// same place again, which must not count as a motion.
PointerPoint ToPrimaryPosition(const OutputPlace& from, const OutputPlace& primary, double x, double y);
