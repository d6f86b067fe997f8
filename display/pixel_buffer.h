#pragma once

#include <cstddef>
#include <cstdint>

// Screen-sized pixel memory, all black (zero) when made and when cleared, in
// pages the system gives only once something is drawn on them: the black screen
// around the board, most of a full-screen picture, costs no memory. A buffer
// filled with black kept all 8 MB of a 1920 x 1080 screen resident.
class PixelBuffer {
 public:
  PixelBuffer() = default;
  PixelBuffer(int width, int height);
  ~PixelBuffer();
  PixelBuffer(PixelBuffer&& other) noexcept;
  PixelBuffer& operator=(PixelBuffer&& other) noexcept;
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  // Black again, and what was drawn gives its memory back.
  void Clear();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Null when the system had no memory for it; the surface then draws nothing.
  std::uint32_t* Pixels() { return pixels_; }
  const std::uint32_t* Pixels() const { return pixels_; }

 private:
  void Release() noexcept;

  std::uint32_t* pixels_ = nullptr;
  std::size_t bytes_ = 0;
  int width_ = 0;
  int height_ = 0;
};
