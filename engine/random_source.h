#pragma once

#include <cassert>
#include <cstdint>

// The one source of chance, shared by the display's per-game choices and the
// engine's moves in a single sequence. Values are uniform in [0, 1) and never 1.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual float Next() = 0;
};

// xoshiro128** seeded through splitmix64: the same seed gives the same games.
class SeededRandomSource final : public RandomSource {
 public:
  explicit SeededRandomSource(std::uint64_t seed);
  float Next() override;

 private:
  std::uint32_t s_[4];
};

// A seed from the clock, for the saver; tests and tools pass their own.
std::uint64_t ClockSeed();

// The index of a list entry for one draw: the integer part of r * n. The product is
// taken in double, where it is exact, so a value just below 1 cannot round up to n.
inline int PickIndex(RandomSource& rng, int n) {
  assert(n > 0);
  const int i = static_cast<int>(static_cast<double>(rng.Next()) * n);
  assert(i >= 0 && i < n);
  return i;
}
