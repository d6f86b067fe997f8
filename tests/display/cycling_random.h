#pragma once

#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/random_source.h"

// Hands out the given values in order, then starts again from the first.
class CyclingRandom final : public RandomSource {
 public:
  explicit CyclingRandom(std::vector<float> values) : values_(std::move(values)) { assert(!values_.empty()); }
  float Next() override {
    const float v = values_[next_];
    next_ = (next_ + 1) % values_.size();
    ++draws;
    return v;
  }
  long draws = 0;

 private:
  std::vector<float> values_;
  std::size_t next_ = 0;
};

// The real generator, counting its draws.
class CountingRandom final : public RandomSource {
 public:
  explicit CountingRandom(std::uint64_t seed) : source_(seed) {}
  float Next() override {
    ++draws;
    last = source_.Next();
    values.push_back(last);
    return last;
  }
  long draws = 0;
  float last = 0.0f;
  std::vector<float> values;

 private:
  SeededRandomSource source_;
};
