#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

#include "display/pixel_surface.h"
#include "shell/dialog_look.h"
#include "shell/settings_session.h"

// Reading a drawn dialog's picture: whatever is not the face is ink.

// Wider than any window here: the surface clips a rectangle to its picture.
inline constexpr int kWholeWidth = 1 << 16;

struct Ink {
  int count = 0;
  PixelRect bounds{1 << 20, 1 << 20, -1, -1};
};

// The ink in a rectangle of device pixels.
inline Ink InkIn(const PixelSurface& picture, const PixelRect& device) {
  Ink ink;
  for (int y = device.top; y < device.bottom; ++y) {
    for (int x = device.left; x < device.right; ++x) {
      if (picture.PixelAt(x, y) == dialog_look::kFace) continue;
      ++ink.count;
      ink.bounds = {std::min(ink.bounds.left, x), std::min(ink.bounds.top, y), std::max(ink.bounds.right, x + 1),
                    std::max(ink.bounds.bottom, y + 1)};
    }
  }
  return ink;
}

// The device pixels of ink outside every one of these 96-dpi rectangles.
inline int InkOutside(const PixelSurface& picture, const std::vector<PixelRect>& rects) {
  std::vector<PixelRect> device;
  device.reserve(rects.size());
  for (const PixelRect& r : rects) device.push_back(picture.ToDevice(r));
  int stray = 0;
  for (int y = 0; y < picture.DeviceHeight(); ++y) {
    for (int x = 0; x < picture.DeviceWidth(); ++x) {
      const bool inside = std::any_of(device.begin(), device.end(), [&](const PixelRect& d) {
        return x >= d.left && x < d.right && y >= d.top && y < d.bottom;
      });
      if (!inside && picture.PixelAt(x, y) != dialog_look::kFace) ++stray;
    }
  }
  return stray;
}

// The settings dialog's controls, as its table places them.
inline std::vector<PixelRect> ControlRects() {
  std::vector<PixelRect> rects;
  rects.reserve(std::size(settings_dialog::kControls));
  for (const settings_dialog::Control& c : settings_dialog::kControls) {
    rects.push_back({c.left, c.top, c.left + c.width, c.top + c.height});
  }
  return rects;
}
