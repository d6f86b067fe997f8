#include "display/pixel_buffer.h"

#include <cstring>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace {

// Fresh pages read as zero on every system we build for.
void* AllocateZeroPages(std::size_t bytes) {
#if defined(_WIN32)
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pixels == MAP_FAILED) return nullptr;
#if defined(MADV_NOHUGEPAGE)
  // With transparent huge pages, one stroke would make 2 MB of black resident.
  madvise(pixels, bytes, MADV_NOHUGEPAGE);
#endif
  return pixels;
#endif
}

void FreePages(void* pixels, std::size_t bytes) {
#if defined(_WIN32)
  (void)bytes;
  VirtualFree(pixels, 0, MEM_RELEASE);
#else
  munmap(pixels, bytes);
#endif
}

}  // namespace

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
#if defined(_WIN32)
  // Decommitting and committing again hands the pages back and brings them
  // back as zeros, at the same address.
  if (VirtualFree(pixels_, bytes_, MEM_DECOMMIT) != 0) {
    if (VirtualAlloc(pixels_, bytes_, MEM_COMMIT, PAGE_READWRITE) == nullptr) Release();
    return;
  }
#else
  // A private anonymous mapping reads as zeros again once its pages are dropped.
  if (madvise(pixels_, bytes_, MADV_DONTNEED) == 0) return;
#endif
  std::memset(pixels_, 0, bytes_);
}

void PixelBuffer::Release() noexcept {
  if (pixels_ != nullptr) FreePages(pixels_, bytes_);
  pixels_ = nullptr;
  bytes_ = 0;
  width_ = 0;
  height_ = 0;
}
