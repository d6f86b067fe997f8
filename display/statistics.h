#pragma once

#include <array>
#include <cstdint>

// Games longer than this are counted at this length, so the histogram stays as
// wide as its axis.
inline constexpr int kHistogramCap = 441;

using LengthHistogram = std::array<std::int64_t, kHistogramCap + 3>;  // [L], 0 to 441 in use

// Wider than 16 bits so that a saver left running for months counts on instead of
// wrapping to negative numbers.
struct MatchStatistics {
  std::int64_t gameCounter = 0;
  std::array<std::int64_t, 4> winTally{};  // [1] sente, [2] gote
  LengthHistogram lengthHistogram{};       // lengths over 441 at 441
};
