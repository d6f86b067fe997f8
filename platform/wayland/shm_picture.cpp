#include "platform/wayland/shm_picture.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>

#include "display/pixel_surface.h"
#include "platform/posix/descriptor_shortage.h"
#include "platform/posix/end_program.h"
#include "platform/posix/memory_file.h"

namespace {

// A 0x00RRGGBB pixel in memory as the compositor names it: XRGB8888 is that
// value stored little-endian; stored big-endian its bytes read as BGRX8888.
constexpr std::uint32_t kShmFormat =
    std::endian::native == std::endian::little ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_BGRX8888;

}  // namespace

std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, int width, int height, std::string& error) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (bytes > static_cast<std::size_t>(INT32_MAX)) {
    error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large to share";
    return nullptr;
  }
  // A picture takes a descriptor for its memory, and libwayland another for a
  // moment as it sends it. Wayland has no other way to show one: without them
  // the saver cannot cover the screen, and it ends with one line that says
  // why, before libwayland fails with lines of its own.
  EndIfNoDescriptorLeft();
  const int fd = MakeMemoryFile("velmoraq-picture", bytes, error);
  if (fd < 0) return nullptr;
  EndIfNoDescriptorLeft();
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    error = std::string("cannot map the picture's shared memory: ") + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
  std::unique_ptr<ShmBuffer> buffer(new ShmBuffer);
  buffer->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, kShmFormat);
  // The buffer keeps the pool's memory; neither the pool nor the descriptor is
  // needed past this point.
  wl_shm_pool_destroy(pool);
  close(fd);
  buffer->pixels_ = static_cast<std::uint32_t*>(memory);
  buffer->bytes_ = bytes;
  buffer->width_ = width;
  buffer->height_ = height;

  static const wl_buffer_listener kListener{[](void* data, wl_buffer* /*buffer*/) {
    auto* self = static_cast<ShmBuffer*>(data);
    if (self->released) self->released();
  }};
  wl_buffer_add_listener(buffer->buffer_, &kListener, buffer.get());
  return buffer;
}

ShmBuffer::~ShmBuffer() {
  if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
  if (pixels_ != nullptr) munmap(pixels_, bytes_);
}

void ShmBuffer::Wipe() {
  // Dropping the pages reads back as zeros, black, and frees their memory;
  // writing black would make the whole buffer resident instead.
  if (madvise(pixels_, bytes_, MADV_REMOVE) != 0) std::memset(pixels_, 0, bytes_);
}

ShmPicture::~ShmPicture() = default;

void ShmPicture::SetArea(const PixelRect& area) {
  const bool resized = area.Width() != area_.Width() || area.Height() != area_.Height();
  const bool moved = area.left != area_.left || area.top != area_.top;
  area_ = area;
  if (!resized) {
    // The same buffers show another part: all of it is new to them.
    if (moved) ring_.Changed({}, true);
    return;
  }
  for (std::unique_ptr<ShmBuffer>& buffer : buffers_) {
    if (!buffer) continue;
    if (ring_.Held(static_cast<int>(&buffer - buffers_.data()))) {
      retired_.push_back(std::move(buffer));
    } else {
      buffer.reset();
    }
  }
  ring_.Resized();
}

void ShmPicture::BufferReleased(ShmBuffer* buffer) {
  const auto old = std::find_if(retired_.begin(), retired_.end(),
                                [buffer](const std::unique_ptr<ShmBuffer>& r) { return r.get() == buffer; });
  if (old != retired_.end()) {
    retired_.erase(old);
    return;
  }
  for (std::size_t slot = 0; slot < buffers_.size(); ++slot) {
    if (buffers_[slot].get() == buffer) ring_.Released(static_cast<int>(slot));
  }
  if (released) released();
}

void ShmPicture::Copy(ShmBuffer& buffer, const PixelSurface& picture, const PixelRect& area) const {
  const std::uint32_t* from = picture.Pixels();
  if (from == nullptr) return;
  const PixelRect part = Intersection(Intersection(area, area_), {0, 0, picture.DeviceWidth(), picture.DeviceHeight()});
  if (part.IsEmpty()) return;
  const auto width = static_cast<std::size_t>(part.Width());
  for (int y = part.top; y < part.bottom; ++y) {
    const std::uint32_t* row = from + static_cast<std::size_t>(y) * picture.DeviceWidth() + part.left;
    std::uint32_t* to =
        buffer.Pixels() + static_cast<std::size_t>(y - area_.top) * buffer.Width() + (part.left - area_.left);
    std::memcpy(to, row, width * sizeof(std::uint32_t));
  }
}

bool ShmPicture::Attach(wl_surface* surface, const PixelSurface& picture, const PixelRect& drawn) {
  if (area_.IsEmpty()) return false;
  const std::optional<BufferRing::Update> update = ring_.Take();
  if (!update) return false;
  std::unique_ptr<ShmBuffer>& buffer = buffers_[static_cast<std::size_t>(update->slot)];
  if (!buffer) {
    std::string error;
    buffer = ShmBuffer::Create(shm_, area_.Width(), area_.Height(), error);
    // A surface with no picture would cover the screen blind, or leave a
    // dialog that cannot be seen: the program says so and ends instead.
    if (!buffer) EndWithMessage(error, 1);
    ShmBuffer* raw = buffer.get();
    buffer->released = [this, raw] { BufferReleased(raw); };
  }
  if (update->wipe) {
    buffer->Wipe();
    Copy(*buffer, picture, drawn);
  } else {
    Copy(*buffer, picture, update->copy);
  }
  wl_surface_attach(surface, buffer->Buffer(), 0, 0);
  const PixelRect damage = update->wholeDamage ? area_ : Intersection(update->damage, area_);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
    wl_surface_damage_buffer(surface, damage.left - area_.left, damage.top - area_.top, damage.Width(),
                             damage.Height());
  } else {
    // Before damage in buffer pixels, damage was in surface coordinates, which
    // the scale would have to undo: the whole surface is simpler and rare.
    wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
  }
  return true;
}
