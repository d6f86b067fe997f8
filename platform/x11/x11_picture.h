#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "display/pixel_geometry.h"
#include "platform/x11/pixel_format.h"

class PixelSurface;

// How 32-bit surface pixels go into a window of this visual and depth on the
// server of this setup: the visual's red, green and blue fields in the pixmap
// format the server has for the depth, in its image byte order. Null for a
// visual without such fields (PseudoColor and its kin), or a depth the server
// has no pixmap format of 8, 16, 24 or 32 bits a pixel for. A DirectColor
// visual's fields still need their colormap cells (see X11Picture::ForWindow).
std::optional<PixelFormat> WindowPixelFormat(const xcb_setup_t& setup, const xcb_visualtype_t* visual,
                                             std::uint8_t depth);

// A window's id as xwininfo and the hosts print it, for messages.
std::string HexId(std::uint32_t id);

// Copies 32-bit 0x00RRGGBB pixels, a PixelSurface's or a picture made from
// one, into an X window, converted to the window's pixels (see PixelFormat),
// over a connection that someone else owns: the saver's own window, a dialog,
// or the host's in hosted mode. When the server runs on this machine and
// offers MIT-SHM, the pixels go through shared memory, in bands of a quarter
// megabyte at most, and the server copies them from there; otherwise, or once
// the server refuses the memory, they go over the connection in PutImage
// strips. The memory is a memory file handed to the server over its socket
// (MIT-SHM 1.2), which goes away with the last process that maps it; only an
// older server gets a System V segment, marked for removal before anything can
// wait, so that no kill leaves one behind. A picture costs no round trip:
// each put from the segment asks for MIT-SHM's completion event, and the
// segment is written again only once that event, or the put's error, has come.
// Both are taken out of the connection's events before the window's event
// loop sees them (see TakeEvents). Only the errors any drawing meets once the
// window is gone (a host destroying its window) land there.
class X11Picture {
 public:
  // Tests and benchmarks turn shared memory off to send strips on a server
  // that offers it, or take the System V segment of older servers on one that
  // would take a memory file.
  enum class SharedMemory : std::uint8_t { IfOffered, SystemVSegment, Never };

  // Null, with a one-line reason in error, when the id names no window or the
  // window's pixels cannot show the surface's: a TrueColor or DirectColor
  // visual can (a DirectColor one once a grey ramp is allocated in the
  // window's colormap); any other takes the nearest of `palette`'s colours
  // (0x00RRGGBB), allocated in the window's colormap, and without a palette
  // it cannot. The size is the window's at this moment.
  static std::unique_ptr<X11Picture> ForWindow(xcb_connection_t* connection, xcb_window_t window, std::string& error,
                                               SharedMemory sharedMemory = SharedMemory::IfOffered,
                                               std::span<const std::uint32_t> palette = {});
  ~X11Picture();
  X11Picture(const X11Picture&) = delete;
  X11Picture& operator=(const X11Picture&) = delete;

  xcb_window_t Window() const { return window_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // What drawing is clipped to, in the window's pixels.
  void SetSize(int width, int height);
  // Whether the next picture goes through shared memory.
  bool UsesSharedMemory() const { return sharing_ != Sharing::None; }

  // Shows `area` of the surface at the same place in the window, where the
  // surface is known to be black outside `drawn`: only the drawn part is read
  // and copied, the rest is filled black. Both are in device pixels, the
  // window's. A picture the server refused from shared memory is sent again,
  // in strips, with the next one.
  void ShowArea(const PixelSurface& surface, PixelRect area, PixelRect drawn);
  // The same for several areas at once, as the surface's changes come.
  void ShowAreas(const PixelSurface& surface, std::span<const PixelRect> areas, PixelRect drawn);
  // The same for a picture of `height` rows of `width` pixels that is drawn
  // all over: the part of `area` past its size is filled black.
  void ShowPixels(const std::uint32_t* pixels, int width, int height, PixelRect area);
  void FillBlack(PixelRect area);
  // Sends what was queued; drawing requests need no answer, so none is awaited.
  void Flush();

 private:
  enum class Sharing : std::uint8_t { None, MemoryFile, SystemV };
  // A part of a copy, written into the segment at this offset.
  struct Piece {
    PixelRect area;
    std::size_t offset;
  };
  struct Segment {
    std::uint32_t id = 0;
    std::uint8_t* memory = nullptr;
    std::size_t bytes = 0;
    bool systemV = false;  // detached rather than unmapped
  };

  X11Picture(xcb_connection_t* connection, xcb_window_t window, PixelFormat format)
      : connection_(connection), window_(window), format_(std::move(format)) {}

  // Whether the event is the end of the pending put, its completion or its
  // error; the error's code is kept for Settle.
  bool TakeCompletion(const xcb_generic_event_t& event);

  // The bytes a row of image data of this width takes, padded as the server's
  // pixmap format for the window's depth asks.
  std::size_t RowBytes(int width) const;

  // Both public ways in: `height` rows of `width` pixels, null when the
  // picture has no size.
  void Show(const std::uint32_t* pixels, int width, int height, std::span<const PixelRect> areas, PixelRect drawn);
  // Puts copies_ through the segment; false, having sent nothing, when there
  // is no segment to be had.
  bool PutShared(const std::uint32_t* pixels, std::size_t stride);
  void SendPieces();
  void PutStrips(const std::uint32_t* pixels, std::size_t stride, PixelRect from);
  void FillBlack(const PixelRect* areas, int count);
  bool Settle();
  bool Reserve(std::size_t bytes);
  bool ReserveMemoryFile(std::size_t bytes);
  bool ReserveSystemV(std::size_t bytes);
  void StopSharing(const std::string& reason);
  void ReleaseSegment();

  xcb_connection_t* connection_;
  xcb_window_t window_;
  PixelFormat format_;
  xcb_gcontext_t gc_ = 0;
  std::uint8_t depth_ = 0;
  std::size_t rowPadBytes_ = 4;
  int width_ = 0;
  int height_ = 0;
  std::size_t largestRequestBytes_ = 0;
  std::vector<std::uint8_t> rows_;  // one strip of pixels on its way out
  // What a picture copies from the surface, and those copies' parts in the
  // segment; kept to be reused.
  std::vector<PixelRect> copies_;
  std::vector<Piece> pieces_;

  Sharing sharing_ = Sharing::None;
  // MIT-SHM's completion event, as this server numbers it.
  std::uint8_t completionEvent_ = 0;
  Segment segment_;
  // The last puts from the segment, until the last one's completion or error
  // comes, and the first error of any of them.
  bool putPending_ = false;
  unsigned int firstPut_ = 0;
  unsigned int lastPut_ = 0;
  std::uint8_t putError_ = 0;
  std::vector<PixelRect> putAreas_;
};
