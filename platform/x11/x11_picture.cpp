#include "platform/x11/x11_picture.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "display/pixel_surface.h"
#include "platform/posix/memory_file.h"
#include "platform/x11/x11_replies.h"

namespace {

xcb_screen_t* ScreenOfRoot(const xcb_setup_t* setup, xcb_window_t root) {
  for (auto it = xcb_setup_roots_iterator(setup); it.rem > 0; xcb_screen_next(&it)) {
    if (it.data->root == root) return it.data;
  }
  return nullptr;
}

xcb_visualtype_t* FindVisual(const xcb_screen_t* screen, xcb_visualid_t id) {
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
      if (visuals.data->visual_id == id) return visuals.data;
    }
  }
  return nullptr;
}

// How the server lays out image data of this depth: bits a pixel, and the
// bits every row is padded to.
const xcb_format_t* PixmapFormat(const xcb_setup_t* setup, std::uint8_t depth) {
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
    if (it.data->depth == depth) return it.data;
  }
  return nullptr;
}

PixelFormat::ByteOrder ImageByteOrder(const xcb_setup_t& setup) {
  return setup.image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST ? PixelFormat::ByteOrder::LeastSignificantFirst
                                                             : PixelFormat::ByteOrder::MostSignificantFirst;
}

bool HasFields(const xcb_visualtype_t* visual) {
  return visual != nullptr &&
         (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR || visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR);
}

// A DirectColor visual shows a field through the colormap's cells, which hold
// only what clients allocated (a default colormap black and white): the grey
// ramp is allocated read-only, shared with any client that asks for the same
// greys, and each field then names the cell of its level. All requests go out before
// the first reply is read, so this costs one round trip.
bool AllocateGreyRamp(xcb_connection_t* c, xcb_colormap_t colormap, PixelFormat& format) {
  std::array<xcb_alloc_color_cookie_t, 256> cookies{};
  for (std::size_t v = 0; v < cookies.size(); ++v) {
    const std::array<std::uint16_t, 3> grey = format.GreyToAllocate(static_cast<std::uint8_t>(v));
    cookies[v] = xcb_alloc_color(c, colormap, grey[0], grey[1], grey[2]);
  }
  std::array<std::optional<std::uint32_t>, 256> pixels;
  for (std::size_t v = 0; v < cookies.size(); ++v) {
    const XReply<xcb_alloc_color_reply_t> cell(c, cookies[v]);
    if (cell) pixels[v] = cell->pixel;
  }
  return format.UseColormapCells(pixels);
}

// The palette's colours as the window's colormap holds them; those it has no
// room for are left out.
std::optional<PixelFormat> AllocatePalette(xcb_connection_t* c, xcb_colormap_t colormap,
                                           std::span<const std::uint32_t> palette, const xcb_format_t& pixmapFormat,
                                           PixelFormat::ByteOrder order) {
  const auto sixteen = [](std::uint32_t rgb, int shift) {
    return static_cast<std::uint16_t>((rgb >> shift & 0xFF) * 257);
  };
  std::vector<xcb_alloc_color_cookie_t> cookies;
  for (const std::uint32_t rgb : palette) {
    cookies.push_back(xcb_alloc_color(c, colormap, sixteen(rgb, 16), sixteen(rgb, 8), sixteen(rgb, 0)));
  }
  std::vector<PixelFormat::PaletteColour> allocated;
  for (std::size_t i = 0; i < cookies.size(); ++i) {
    const XReply<xcb_alloc_color_reply_t> cell(c, cookies[i]);
    if (cell) allocated.push_back({palette[i], cell->pixel});
  }
  return PixelFormat::FromPalette(std::move(allocated), pixmapFormat.bits_per_pixel, order);
}

// A segment id means something only to a server on this machine: a remote one
// would attach a segment of its own machine's, or none. Only a Unix socket is
// sure to lead to this machine, and only a Unix socket carries a descriptor; a
// TCP connection, even to a local address, is taken as remote. MIT-SHM takes a
// memory file's descriptor from version 1.2 on.
bool OffersSharedMemory(xcb_connection_t* c, bool& takesMemoryFile, std::uint8_t& completionEvent) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (getpeername(xcb_get_file_descriptor(c), reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
      peer.ss_family != AF_UNIX) {
    return false;
  }
  const xcb_query_extension_reply_t* extension = AwaitExtension(c, &xcb_shm_id);
  if (extension == nullptr || extension->present == 0) return false;
  const XReply<xcb_shm_query_version_reply_t> version(c, xcb_shm_query_version(c));
  if (!version) return false;
  takesMemoryFile = version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2);
  completionEvent = static_cast<std::uint8_t>(extension->first_event + XCB_SHM_COMPLETION);
  return true;
}

}  // namespace

std::string HexId(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", id);
  return text;
}

std::optional<PixelFormat> WindowPixelFormat(const xcb_setup_t& setup, const xcb_visualtype_t* visual,
                                             std::uint8_t depth) {
  const xcb_format_t* pixmapFormat = PixmapFormat(&setup, depth);
  if (!HasFields(visual) || pixmapFormat == nullptr) return std::nullopt;
  return PixelFormat::FromMasks(visual->red_mask, visual->green_mask, visual->blue_mask, depth,
                                pixmapFormat->bits_per_pixel, ImageByteOrder(setup));
}

std::unique_ptr<X11Picture> X11Picture::ForWindow(xcb_connection_t* c, xcb_window_t window, std::string& error,
                                                  SharedMemory sharedMemory, std::span<const std::uint32_t> palette) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  // The attributes answer only for a window: a pixmap or a stale id fails here.
  const XReply<xcb_get_window_attributes_reply_t> attributes(c, xcb_get_window_attributes(c, window));
  const XReply<xcb_get_geometry_reply_t> geometry(c, xcb_get_geometry(c, window));
  if (!attributes || !geometry) {
    error = "no window " + HexId(window) + " on this display";
    return nullptr;
  }

  const xcb_screen_t* screen = ScreenOfRoot(setup, geometry->root);
  const xcb_visualtype_t* visual = screen != nullptr ? FindVisual(screen, attributes->visual) : nullptr;
  const std::uint8_t depth = geometry->depth;
  const xcb_colormap_t colormap = attributes->colormap;
  const xcb_format_t* pixmapFormat = PixmapFormat(setup, depth);
  std::optional<PixelFormat> format = WindowPixelFormat(*setup, visual, depth);
  if (format && visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR &&
      (colormap == XCB_NONE || !AllocateGreyRamp(c, colormap, *format))) {
    format.reset();
  }
  if (!format && visual != nullptr && !HasFields(visual) && !palette.empty() && pixmapFormat != nullptr &&
      colormap != XCB_NONE) {
    format = AllocatePalette(c, colormap, palette, *pixmapFormat, ImageByteOrder(*setup));
  }
  if (!format) {
    error = "window " + HexId(window) + " has a pixel format this saver cannot draw in (depth " +
            std::to_string(depth) + ")";
    return nullptr;
  }

  std::unique_ptr<X11Picture> picture(new X11Picture(c, window, std::move(*format)));
  picture->depth_ = depth;
  picture->rowPadBytes_ = std::max<std::size_t>(1, pixmapFormat->scanline_pad / 8);
  picture->width_ = geometry->width;
  picture->height_ = geometry->height;
  picture->largestRequestBytes_ = static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4;
  picture->gc_ = xcb_generate_id(c);
  // Black as this window's pixels have it: opaque, should the window have alpha.
  const std::uint32_t values[] = {picture->format_.Pixel(0), 0};
  xcb_create_gc(c, picture->gc_, window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
  bool takesMemoryFile = false;
  if (sharedMemory != SharedMemory::Never && OffersSharedMemory(c, takesMemoryFile, picture->completionEvent_)) {
    picture->sharing_ =
        takesMemoryFile && sharedMemory == SharedMemory::IfOffered ? Sharing::MemoryFile : Sharing::SystemV;
    X11Picture* taker = picture.get();
    TakeEvents(c, taker, [taker](const xcb_generic_event_t& event) { return taker->TakeCompletion(event); });
  }
  return picture;
}

X11Picture::~X11Picture() {
  // A completion still on its way reaches the event loop, which knows no such
  // event and passes it by.
  StopTakingEvents(connection_, this);
  ReleaseSegment();
  if (xcb_connection_has_error(connection_) == 0) xcb_free_gc(connection_, gc_);
}

std::size_t X11Picture::RowBytes(int width) const {
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(format_.BytesPerPixel());
  return (bytes + rowPadBytes_ - 1) / rowPadBytes_ * rowPadBytes_;
}

void X11Picture::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void X11Picture::ShowArea(const PixelSurface& surface, PixelRect area, PixelRect drawn) {
  Show(surface.Pixels(), surface.DeviceWidth(), surface.DeviceHeight(), {&area, 1}, drawn);
}

void X11Picture::ShowAreas(const PixelSurface& surface, std::span<const PixelRect> areas, PixelRect drawn) {
  Show(surface.Pixels(), surface.DeviceWidth(), surface.DeviceHeight(), areas, drawn);
}

void X11Picture::ShowPixels(const std::uint32_t* pixels, int width, int height, PixelRect area) {
  Show(pixels, width, height, {&area, 1}, {0, 0, width, height});
}

void X11Picture::Show(const std::uint32_t* pixels, int width, int height, std::span<const PixelRect> areas,
                      PixelRect drawn) {
  // A picture the segment failed to carry goes again, in strips this time.
  if (!Settle()) {
    const std::vector<PixelRect> lost = std::move(putAreas_);
    Show(pixels, width, height, lost, drawn);
  }

  const PixelRect picture = pixels != nullptr ? PixelRect{0, 0, width, height} : PixelRect{};
  copies_.clear();
  for (const PixelRect& area : areas) {
    const PixelRect shown = Intersection(area, {0, 0, width_, height_});
    if (shown.IsEmpty()) continue;
    const PixelRect copied = Intersection(Intersection(shown, drawn), picture);
    if (copied.IsEmpty()) {
      FillBlack(&shown, 1);
      continue;
    }
    copies_.push_back(copied);
    // The bands above and below what is copied, and those beside it.
    const PixelRect rest[] = {{shown.left, shown.top, shown.right, copied.top},
                              {shown.left, copied.bottom, shown.right, shown.bottom},
                              {shown.left, copied.top, copied.left, copied.bottom},
                              {copied.right, copied.top, shown.right, copied.bottom}};
    FillBlack(rest, 4);
  }
  if (copies_.empty()) return;
  const auto stride = static_cast<std::size_t>(width);
  if (UsesSharedMemory() && PutShared(pixels, stride)) return;
  for (const PixelRect& copied : copies_) PutStrips(pixels, stride, copied);
}

void X11Picture::FillBlack(PixelRect area) { FillBlack(&area, 1); }

void X11Picture::FillBlack(const PixelRect* areas, int count) {
  xcb_rectangle_t rectangles[4];
  assert(count <= static_cast<int>(std::size(rectangles)));
  std::uint32_t n = 0;
  for (int i = 0; i < count; ++i) {
    const PixelRect clipped = Intersection(areas[i], {0, 0, width_, height_});
    if (clipped.IsEmpty()) continue;
    rectangles[n++] = {static_cast<std::int16_t>(clipped.left), static_cast<std::int16_t>(clipped.top),
                       static_cast<std::uint16_t>(clipped.Width()), static_cast<std::uint16_t>(clipped.Height())};
  }
  if (n > 0) xcb_poly_fill_rectangle(connection_, window_, gc_, n, rectangles);
}

void X11Picture::Flush() { xcb_flush(connection_); }

void X11Picture::PutStrips(const std::uint32_t* pixels, std::size_t stride, PixelRect from) {
  constexpr std::size_t kHeaderBytes = 24;
  // Strips of a quarter megabyte at most: a strip as large as a request may be
  // would keep a copy of the whole screen in memory after the first full
  // repaint, as large as the picture itself.
  constexpr std::size_t kLargestStripBytes = std::size_t{256} * 1024;
  const std::size_t rowBytes = RowBytes(from.Width());
  const int rowsPerRequest = std::max(
      1,
      static_cast<int>((std::min(largestRequestBytes_, kLargestStripBytes + kHeaderBytes) - kHeaderBytes) / rowBytes));
  for (int top = 0; top < from.Height(); top += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, from.Height() - top);
    rows_.resize(rowBytes * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      const std::uint32_t* line = pixels + static_cast<std::size_t>(from.top + top + r) * stride + from.left;
      format_.ConvertRow(line, from.Width(), rows_.data() + rowBytes * static_cast<std::size_t>(r));
    }
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(from.Width()),
                  static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(from.left),
                  static_cast<std::int16_t>(from.top + top), 0, depth_, static_cast<std::uint32_t>(rows_.size()),
                  rows_.data());
  }
}

bool X11Picture::PutShared(const std::uint32_t* pixels, std::size_t stride) {
  // The copies lie one after the other in the segment, each in rows of its
  // own width, padded as PutImage's are, and go in one put each. When they
  // do not fit, those that do go first, and the rest are written once the
  // server is done with the segment; so does a copy taller than the segment,
  // in bands. The segment is a copy of what the surface already holds: a
  // quarter megabyte at most, for a wait per band, which only a new game's
  // full repaint pays.
  constexpr std::size_t kLargestSegmentBytes = std::size_t{256} * 1024;
  std::size_t total = 0;
  std::size_t widestRow = 0;
  for (const PixelRect& copied : copies_) {
    const std::size_t rowBytes = RowBytes(copied.Width());
    total += rowBytes * static_cast<std::size_t>(copied.Height());
    widestRow = std::max(widestRow, rowBytes);
  }
  if (!Reserve(std::max(std::min(total, kLargestSegmentBytes), widestRow))) return false;

  pieces_.clear();
  std::size_t offset = 0;
  for (std::size_t i = 0; i < copies_.size(); ++i) {
    const PixelRect& copied = copies_[i];
    const std::size_t rowBytes = RowBytes(copied.Width());
    for (int top = copied.top; top < copied.bottom;) {
      if (offset + rowBytes > segment_.bytes) {
        SendPieces();
        offset = 0;
        if (!Settle()) {
          // Refused: what was refused and everything left go in strips.
          std::vector<PixelRect> lost = std::move(putAreas_);
          lost.push_back({copied.left, top, copied.right, copied.bottom});
          lost.insert(lost.end(), copies_.begin() + static_cast<std::ptrdiff_t>(i) + 1, copies_.end());
          for (const PixelRect& area : lost) PutStrips(pixels, stride, area);
          return true;
        }
      }
      const int rows = std::min(copied.bottom - top, static_cast<int>((segment_.bytes - offset) / rowBytes));
      for (int r = 0; r < rows; ++r) {
        const std::uint32_t* line = pixels + static_cast<std::size_t>(top + r) * stride + copied.left;
        format_.ConvertRow(line, copied.Width(), segment_.memory + offset + rowBytes * static_cast<std::size_t>(r));
      }
      pieces_.push_back({{copied.left, top, copied.right, top + rows}, offset});
      offset += rowBytes * static_cast<std::size_t>(rows);
      top += rows;
    }
  }
  SendPieces();
  return true;
}

void X11Picture::SendPieces() {
  if (pieces_.empty()) return;
  putAreas_.clear();
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& piece = pieces_[i];
    const auto width = static_cast<std::uint16_t>(piece.area.Width());
    const auto height = static_cast<std::uint16_t>(piece.area.Height());
    // Unchecked: the end of the puts, either way, comes as an event that
    // TakeCompletion keeps; only the last asks for its completion, which
    // tells that all of them are done, since the server carries them out in
    // order.
    const bool last = i + 1 == pieces_.size();
    const unsigned int sequence =
        xcb_shm_put_image(connection_, window_, gc_, width, height, 0, 0, width, height,
                          static_cast<std::int16_t>(piece.area.left), static_cast<std::int16_t>(piece.area.top), depth_,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, last ? 1 : 0, segment_.id,
                          static_cast<std::uint32_t>(piece.offset))
            .sequence;
    if (i == 0) firstPut_ = sequence;
    if (last) lastPut_ = sequence;
    putAreas_.push_back(piece.area);
  }
  putPending_ = true;
  pieces_.clear();
}

bool X11Picture::TakeCompletion(const xcb_generic_event_t& event) {
  // xcb numbers every event and error with the request the server was
  // carrying out: the completion and the error of a put bear the put's number.
  if (!putPending_) return false;
  if (event.response_type == 0) {
    // Counted from the first put, so that the numbers may wrap around.
    if (event.full_sequence - firstPut_ > lastPut_ - firstPut_) return false;
    if (putError_ == 0) putError_ = reinterpret_cast<const xcb_generic_error_t&>(event).error_code;
    if (event.full_sequence == lastPut_) putPending_ = false;
    return true;
  }
  if (event.full_sequence != lastPut_ || (event.response_type & 0x7F) != completionEvent_) return false;
  putPending_ = false;
  return true;
}

// The server reads the segment while it carries out a put, and the next
// picture must not be written into it before then. The put's completion event
// says when: the next frame comes long after it arrived, and the event loop
// has taken it meanwhile, so this costs no wait. Only a server that is slow,
// or stopped, is waited for here, the way a reply is, with a termination
// signal served meanwhile.
bool X11Picture::Settle() {
  if (putPending_) AwaitEvents(connection_, [this] { return !putPending_; });
  // A broken connection ends the wait as well; its owner ends the program.
  putPending_ = false;
  const std::uint8_t error = std::exchange(putError_, 0);
  // A window that went away takes no picture by any way; its owner learns of
  // that from the events, and shared memory is not to blame.
  if (error == 0 || error == XCB_DRAWABLE || error == XCB_WINDOW) return true;
  StopSharing("the X server refused a picture from shared memory (error " + std::to_string(error) + ")");
  return false;
}

bool X11Picture::Reserve(std::size_t bytes) {
  if (segment_.bytes >= bytes) return true;
  ReleaseSegment();
  // Grown to the largest band shown so far, in whole pages.
  constexpr std::size_t kPageBytes = 4096;
  const std::size_t size = (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
  return sharing_ == Sharing::MemoryFile ? ReserveMemoryFile(size) : ReserveSystemV(size);
}

bool X11Picture::ReserveMemoryFile(std::size_t bytes) {
  std::string error;
  const int fd = MakeMemoryFile("velmoraq-picture", bytes, error);
  if (fd < 0) {
    StopSharing(error);
    return false;
  }
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    const int failure = errno;
    close(fd);
    StopSharing(std::string("cannot map the picture's memory file (") + std::strerror(failure) + ")");
    return false;
  }
  // xcb closes the descriptor once it has sent it, and the file lives on in
  // our mapping and the server's: each goes with its process, whenever that
  // ends, and the file with the last of them.
  const xcb_shm_seg_t segment = xcb_generate_id(connection_);
  const XError failure = AwaitCheck(connection_, xcb_shm_attach_fd_checked(connection_, segment, fd, 1));
  if (failure) {
    munmap(memory, bytes);
    StopSharing("the X server refused the picture's memory file (error " + std::to_string(failure->error_code) + ")");
    return false;
  }
  segment_ = {segment, static_cast<std::uint8_t*>(memory), bytes, false};
  return true;
}

bool X11Picture::ReserveSystemV(std::size_t bytes) {
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) {
    StopSharing(std::string("no shared memory for pictures (") + std::strerror(errno) + ")");
    return false;
  }
  void* memory = shmat(id, nullptr, 0);
  const int attachFailure = errno;
  // Marked for removal at once, before the server's answer is awaited: the
  // system frees it when the last attachment goes, ours or the server's,
  // however either process ends, so a kill while waiting leaves nothing.
  // Linux lets the server still attach a segment so marked while ours holds it.
  shmctl(id, IPC_RMID, nullptr);
  if (reinterpret_cast<std::intptr_t>(memory) == -1) {
    StopSharing(std::string("no shared memory for pictures (") + std::strerror(attachFailure) + ")");
    return false;
  }
  const xcb_shm_seg_t segment = xcb_generate_id(connection_);
  const XError failure =
      AwaitCheck(connection_, xcb_shm_attach_checked(connection_, segment, static_cast<std::uint32_t>(id), 1));
  if (failure) {
    shmdt(memory);
    StopSharing("the X server refused a shared memory segment (error " + std::to_string(failure->error_code) + ")");
    return false;
  }
  segment_ = {segment, static_cast<std::uint8_t*>(memory), bytes, true};
  return true;
}

void X11Picture::StopSharing(const std::string& reason) {
  // A broken connection is reported once, by the window's owner.
  if (xcb_connection_has_error(connection_) == 0) {
    std::fprintf(stderr, "velmoraq: %s; sending pictures over the connection\n", reason.c_str());
  }
  sharing_ = Sharing::None;
  // A put still on its way is no longer waited for: nothing will write the
  // segment again.
  StopTakingEvents(connection_, this);
  putPending_ = false;
  ReleaseSegment();
}

void X11Picture::ReleaseSegment() {
  if (segment_.memory == nullptr) return;
  // The server keeps its own mapping until it carries out the detach, which
  // comes after every put before it: letting go of ours at once is safe.
  if (xcb_connection_has_error(connection_) == 0) xcb_shm_detach(connection_, segment_.id);
  if (segment_.systemV) {
    shmdt(segment_.memory);
  } else {
    munmap(segment_.memory, segment_.bytes);
  }
  segment_ = {};
}
