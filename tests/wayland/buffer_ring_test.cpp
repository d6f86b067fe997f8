#include "platform/wayland/buffer_ring.h"

#include <gtest/gtest.h>

namespace {

constexpr PixelRect kMove{10, 10, 20, 20};
constexpr PixelRect kNextMove{100, 50, 120, 60};

TEST(BufferRing, AFreshRingWipesItsFirstBufferAndDamagesEverything) {
  BufferRing ring;
  ASSERT_TRUE(ring.HasChanges());
  const auto update = ring.Take();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->slot, 0);
  EXPECT_TRUE(update->wipe);
  EXPECT_TRUE(update->wholeDamage);
  EXPECT_FALSE(ring.HasChanges());
}

TEST(BufferRing, ASecondBufferOnlyWhileTheCompositorHoldsTheFirst) {
  BufferRing ring;
  ASSERT_EQ(ring.Take()->slot, 0);
  ring.Released(0);
  ring.Changed(kMove, false);
  EXPECT_EQ(ring.Take()->slot, 0) << "a released buffer is used again before another is made";
  ring.Changed(kNextMove, false);
  const auto second = ring.Take();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->slot, 1);
  EXPECT_TRUE(second->wipe) << "a buffer never drawn into gets the whole picture";
  ring.Changed(kMove, false);
  EXPECT_FALSE(ring.Take()) << "no picture goes into a buffer the compositor still reads";
  EXPECT_TRUE(ring.HasChanges()) << "the change waits for a buffer";
  ring.Released(1);
  EXPECT_EQ(ring.Take()->slot, 1);
}

TEST(BufferRing, AReusedBufferCatchesUpWithWhatChangedSinceItWasDrawn) {
  BufferRing ring;
  ring.Take();  // buffer 0 shows the first picture
  ring.Changed(kMove, false);
  ring.Take();  // buffer 1 shows the move; buffer 0 missed it
  ring.Released(0);
  ring.Changed(kNextMove, false);
  const auto update = ring.Take();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->slot, 0);
  EXPECT_FALSE(update->wipe);
  EXPECT_EQ(update->copy, (PixelRect{10, 10, 120, 60})) << "both moves are copied into it";
  EXPECT_FALSE(update->wholeDamage);
  EXPECT_EQ(update->damage, kNextMove) << "the screen showed the first move already";
}

TEST(BufferRing, AClearWipesEveryBuffer) {
  BufferRing ring;
  ring.Take();
  ring.Released(0);
  ring.Changed(kMove, false);
  ring.Changed({}, true);
  ring.Changed(kNextMove, false);
  const auto update = ring.Take();
  ASSERT_TRUE(update);
  EXPECT_TRUE(update->wipe) << "what was drawn before the clear must not survive in the buffer";
  EXPECT_TRUE(update->wholeDamage);
}

TEST(BufferRing, ANewSizeFreesEverySlotAndStartsOver) {
  BufferRing ring;
  ring.Take();
  ring.Changed(kMove, false);
  ring.Take();
  ring.Resized();
  EXPECT_FALSE(ring.Held(0));
  EXPECT_FALSE(ring.Held(1));
  const auto update = ring.Take();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->slot, 0);
  EXPECT_TRUE(update->wipe);
  EXPECT_TRUE(update->wholeDamage);
}

TEST(BufferRing, NothingChangedNothingToShow) {
  BufferRing ring;
  ring.Take();
  ring.Released(0);
  ring.Changed({}, false);
  ring.Changed({5, 5, 5, 9}, false);
  EXPECT_FALSE(ring.HasChanges());
}

}  // namespace
