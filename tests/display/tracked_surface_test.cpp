#include "display/tracked_surface.h"

#include <gtest/gtest.h>

#include "recording_surface.h"

namespace {

// The screen is 200 x 100 pixels; boxes and lines are marked with two pixels of
// margin each way, the right and bottom edges one past the last pixel.
TEST(TrackedSurface, TheDrawnAreaCoversWhatWasPaintedSinceTheLastClearAndNothingElse) {
  RecordingSurface inner({}, 200.0f, 100.0f);
  TrackedSurface tracked(inner);
  EXPECT_TRUE(tracked.DrawnArea().IsEmpty()) << "nothing is drawn on a new surface";

  tracked.ClearSurface();
  EXPECT_TRUE(tracked.DrawnArea().IsEmpty()) << "a clear paints black, which is no drawing";
  EXPECT_EQ(tracked.TakeChangedArea(), (PixelRect{0, 0, 200, 100})) << "but the whole screen changed";

  tracked.FillBox(10, 10, 20, 20, kYellow);
  tracked.DrawLine(50, 40, 60, 40, kLightCyan);
  EXPECT_EQ(tracked.DrawnArea(), (PixelRect{8, 8, 63, 43}));
  EXPECT_EQ(tracked.TakeChangedArea(), (PixelRect{8, 8, 63, 43}));

  // Taking the changed area leaves the drawn area alone.
  tracked.FillBox(100, 50, 110, 60, kYellow);
  EXPECT_EQ(tracked.TakeChangedArea(), (PixelRect{98, 48, 113, 63}));
  EXPECT_EQ(tracked.DrawnArea(), (PixelRect{8, 8, 113, 63}));

  // Drawing beyond the screen counts only where it lands.
  tracked.DrawLine(190, 90, 400, 300, kYellow);
  EXPECT_EQ(tracked.DrawnArea(), (PixelRect{8, 8, 200, 100}));

  tracked.ClearSurface();
  EXPECT_TRUE(tracked.DrawnArea().IsEmpty());
}

}  // namespace
