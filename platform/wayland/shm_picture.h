#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/pixel_geometry.h"
#include "platform/wayland/buffer_ring.h"

struct wl_buffer;
struct wl_shm;
struct wl_surface;
class PixelSurface;

// One wl_shm buffer: 32-bit 0x00RRGGBB pixels in memory that the compositor
// maps too. Fresh memory reads as black and costs nothing until drawn on.
class ShmBuffer {
 public:
  // Null, with a one-line reason in error, when the memory cannot be had.
  static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int width, int height, std::string& error);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* Buffer() const { return buffer_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t* Pixels() { return pixels_; }
  // Black again, and what was drawn gives its memory back.
  void Wipe();

  // Called when the compositor is done reading the buffer.
  std::function<void()> released;

 private:
  ShmBuffer() = default;

  wl_buffer* buffer_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  std::size_t bytes_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// A part of a pixel surface's picture, copied into wl_shm buffers just as
// large as that part (see BufferRing), for a surface that shows it. All areas
// are in the picture's device pixels; where the part reaches past the
// picture, it is black.
class ShmPicture {
 public:
  explicit ShmPicture(wl_shm* shm) : shm_(shm) {}
  ~ShmPicture();
  ShmPicture(const ShmPicture&) = delete;
  ShmPicture& operator=(const ShmPicture&) = delete;

  // The part shown; another size takes new buffers.
  void SetArea(const PixelRect& area);
  const PixelRect& Area() const { return area_; }

  // Part of the picture changed; whole when it was cleared.
  void Changed(const PixelRect& area, bool whole) { ring_.Changed(area, whole); }
  bool HasChanges() const { return ring_.HasChanges(); }
  // Brings a buffer the compositor does not hold up to date with `picture`,
  // which is black outside `drawn`, and attaches it to the surface with what
  // changed as damage; the commit is the caller's. False when the compositor
  // holds every buffer (`released` runs once it lets one go). A buffer that
  // cannot be made ends the program with one line and status 1.
  bool Attach(wl_surface* surface, const PixelSurface& picture, const PixelRect& drawn);

  std::function<void()> released;

 private:
  void BufferReleased(ShmBuffer* buffer);
  void Copy(ShmBuffer& buffer, const PixelSurface& picture, const PixelRect& area) const;

  wl_shm* shm_;
  PixelRect area_;
  BufferRing ring_;
  std::array<std::unique_ptr<ShmBuffer>, BufferRing::kSlots> buffers_{};
  // Buffers of an earlier size that the compositor still holds.
  std::vector<std::unique_ptr<ShmBuffer>> retired_;
};
