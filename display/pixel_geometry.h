#pragma once

#include <algorithm>

// A rectangle of whole pixels, right and bottom excluded. One with no length
// on either side covers no pixel, wherever its edges lie, and is the one empty
// rectangle: all empty rectangles compare equal, the operations below give
// PixelRect{} for an empty result, and an empty operand adds nothing to a
// union. Edges may be negative: a board placed partly off a small window
// still has its rectangle.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr int Width() const { return IsEmpty() ? 0 : right - left; }
  constexpr int Height() const { return IsEmpty() ? 0 : bottom - top; }
  // The same pixels: two empty rectangles are equal whatever their edges.
  constexpr bool operator==(const PixelRect& other) const {
    if (IsEmpty() || other.IsEmpty()) return IsEmpty() && other.IsEmpty();
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }
};

// The smallest rectangle that covers both.
constexpr PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.IsEmpty()) return b.IsEmpty() ? PixelRect{} : b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The pixels both cover.
constexpr PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
  const PixelRect both{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)};
  return both.IsEmpty() ? PixelRect{} : both;
}

// Every pixel of inner lies in outer; so does the none of an empty one.
constexpr bool Contains(const PixelRect& outer, const PixelRect& inner) {
  if (inner.IsEmpty()) return true;
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A drawing surface's size in 96-dpi pixels and its scale, device pixels per
// such pixel: what a window asks of a pixel surface.
struct SurfaceSize {
  int widthPx = 1;
  int heightPx = 1;
  double scale = 1.0;
  bool operator==(const SurfaceSize&) const = default;
};
