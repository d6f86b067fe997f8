#include "engine/random_source.h"

#include <chrono>

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

constexpr std::uint32_t RotateLeft(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

SeededRandomSource::SeededRandomSource(std::uint64_t seed) {
  for (int i = 0; i < 4; i += 2) {
    const std::uint64_t z = SplitMix64(seed);
    s_[i] = static_cast<std::uint32_t>(z);
    s_[i + 1] = static_cast<std::uint32_t>(z >> 32);
  }
}

float SeededRandomSource::Next() {
  const std::uint32_t result = RotateLeft(s_[1] * 5, 7) * 9;
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = RotateLeft(s_[3], 11);
  // 24 bits fill a float's mantissa exactly, so the value is at most 1 - 2^-24 and
  // never rounds up to 1.0 the way a converted 32-bit value can.
  return static_cast<float>(result >> 8) * 0x1.0p-24f;
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
