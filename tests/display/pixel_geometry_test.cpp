#include "display/pixel_geometry.h"

#include <gtest/gtest.h>

#include <ostream>

std::ostream& operator<<(std::ostream& out, const PixelRect& r) {
  return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// Every pair goes through both orders: a union that checks only its first
// operand for emptiness, or a containment that forgets the empty inner one,
// fails in one of them. An empty rectangle away from the origin shows a union
// that takes its edges for pixels.
TEST(PixelRect, UnionIntersectionAndContainmentOverEdgeCases) {
  struct Case {
    const char* what;
    PixelRect a;
    PixelRect b;
    PixelRect both;    // union
    PixelRect common;  // intersection
    bool aHoldsB;
    bool bHoldsA;
  };
  constexpr PixelRect kBox{5, 5, 10, 10};
  constexpr Case kCases[] = {
      {"empty at the origin", {}, kBox, kBox, {}, false, true},
      {"empty far off", {50, 60, 50, 60}, kBox, kBox, {}, false, true},
      {"no width, tall", {3, 0, 3, 100}, kBox, kBox, {}, false, true},
      {"no height, wide", {0, 7, 100, 7}, kBox, kBox, {}, false, true},
      {"turned inside out", {10, 10, 5, 5}, kBox, kBox, {}, false, true},
      {"both empty", {20, 20, 20, 30}, {-4, 1, -9, 1}, {}, {}, true, true},
      {"touching side by side", {0, 0, 5, 5}, {5, 0, 10, 5}, {0, 0, 10, 5}, {}, false, false},
      {"touching corners", {0, 0, 5, 5}, kBox, {0, 0, 10, 10}, {}, false, false},
      {"one inside the other", {0, 0, 10, 10}, {2, 3, 4, 5}, {0, 0, 10, 10}, {2, 3, 4, 5}, true, false},
      {"inside along an edge", {0, 0, 10, 10}, {0, 3, 10, 5}, {0, 0, 10, 10}, {0, 3, 10, 5}, true, false},
      {"the same", kBox, kBox, kBox, kBox, true, true},
      {"overlapping", {0, 0, 6, 6}, {4, 4, 10, 10}, {0, 0, 10, 10}, {4, 4, 6, 6}, false, false},
      {"disjoint", {0, 0, 2, 2}, {8, 8, 10, 10}, {0, 0, 10, 10}, {}, false, false},
      {"negative origins", {-20, -10, 5, 5}, {-3, -30, 2, 1}, {-20, -30, 5, 5}, {-3, -10, 2, 1}, false, false},
      {"past the origin from below", {-8, -8, -2, -2}, {-4, -4, 3, 3}, {-8, -8, 3, 3}, {-4, -4, -2, -2}, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Union(c.a, c.b), c.both);
    EXPECT_EQ(Union(c.b, c.a), c.both);
    EXPECT_EQ(Intersection(c.a, c.b), c.common);
    EXPECT_EQ(Intersection(c.b, c.a), c.common);
    EXPECT_EQ(Contains(c.a, c.b), c.aHoldsB);
    EXPECT_EQ(Contains(c.b, c.a), c.bHoldsA);
  }
}

// Callers read an empty result's edges (where a picture's part lies, how large
// its buffer is), so the operations give the one empty rectangle, never one of
// their operands' empty corners.
TEST(PixelRect, EveryEmptyRectangleIsTheSameOne) {
  constexpr PixelRect kEmpties[] = {{}, {7, 7, 7, 9}, {3, 8, 9, 8}, {9, 9, 2, 2}, {-5, -5, -6, 4}};
  for (const PixelRect& e : kEmpties) {
    SCOPED_TRACE(testing::Message() << e);
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(e, PixelRect{});
    EXPECT_EQ(e.Width(), 0);
    EXPECT_EQ(e.Height(), 0);
    for (const PixelRect& r : {Union(e, e), Intersection(e, PixelRect{0, 0, 10, 10}),
                               Intersection(PixelRect{0, 0, 4, 4}, PixelRect{6, 6, 8, 8})}) {
      EXPECT_EQ(r.left, 0);
      EXPECT_EQ(r.top, 0);
      EXPECT_EQ(r.right, 0);
      EXPECT_EQ(r.bottom, 0);
    }
  }
  EXPECT_NE((PixelRect{0, 0, 1, 1}), PixelRect{}) << "one pixel is not empty";
  EXPECT_NE((PixelRect{0, 0, 2, 1}), (PixelRect{0, 0, 1, 2}));
}

}  // namespace
