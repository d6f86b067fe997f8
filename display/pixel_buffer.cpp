#include "display/pixel_buffer.h"

#include <cstring>
#include <utility>

#include "display/page_memory.h"

PixelBuffer::PixelBuffer(int width, int height)
    : bytes_(static_cast<std::size_t>(width > 0 ? width : 0) * static_cast<std::size_t>(height > 0 ? height : 0) *
             sizeof(std::uint32_t)) {
  if (bytes_ == 0) return;
  pixels_ = static_cast<std::uint32_t*>(AllocateZeroPages(bytes_));
  if (pixels_ == nullptr) {
    bytes_ = 0;
    return;
  }
  width_ = width;
  height_ = height;
}

PixelBuffer::~PixelBuffer() { Release(); }

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : pixels_(std::exchange(other.pixels_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    pixels_ = std::exchange(other.pixels_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
  }
  return *this;
}

void PixelBuffer::Clear() {
  if (pixels_ == nullptr) return;
  switch (ClearPages(pixels_, bytes_)) {
    case PagesCleared::Zeroed:
      return;
    case PagesCleared::Unchanged:
      std::memset(pixels_, 0, bytes_);
      return;
    case PagesCleared::Lost:
      Release();
      return;
  }
}

void PixelBuffer::Release() noexcept {
  if (pixels_ != nullptr) FreePages(pixels_, bytes_);
  pixels_ = nullptr;
  bytes_ = 0;
  width_ = 0;
  height_ = 0;
}
