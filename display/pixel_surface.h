#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "display/changed_tiles.h"
#include "display/drawing_surface.h"
#include "display/glyph_source.h"
#include "display/pixel_buffer.h"
#include "display/pixel_geometry.h"

// The drawing surface of every front end: 32-bit pixels (0x00RRGGBB) the size
// of the screen at its density, which a window only copies. Boxes, lines and
// points follow the shared pixel rules (display/pixel_rules.h), scaled to the
// device; lines and points are one stroke width thick wherever they fall; text
// is the glyph source's coverage, antialiased, only the strokes painted.
//
// Everything outside what was drawn is black, in memory that costs nothing until
// drawn on. A new size (a monitor resized or replaced, a host window resized) is
// taken at the next clear: the match cycle clears only between games, so no game
// is drawn across two sizes, and the next game chooses its origin for the new
// size. Drawing colour and font size stay, as a clear leaves them.
class PixelSurface final : public DrawingSurface {
 public:
  PixelSurface(GlyphSource& glyphs, const SurfaceSize& size);

  void RequestSize(const SurfaceSize& size);

  // The picture in device pixels, rows of DeviceWidth() pixels; null when there
  // was no memory for it.
  const std::uint32_t* Pixels() const { return buffer_.Pixels(); }
  int DeviceWidth() const { return deviceWidth_; }
  int DeviceHeight() const { return deviceHeight_; }
  double Scale() const { return scale_; }
  // How many device pixels thick a line or a point is: the scale rounded, at
  // least one.
  int StrokeWidth() const;
  // The device pixels that cover this rectangle of 96-dpi pixels, within the picture.
  PixelRect ToDevice(const PixelRect& area) const;
  Colour PixelAt(int deviceX, int deviceY) const;
  // How far a print of this UTF-8 text at the current font size reaches to the
  // right of its text position, in 96-dpi pixels, the cell's margin included:
  // for centring a caption.
  int TextWidthPx(std::string_view text);
  // A rectangle of device pixels, clipped to the picture: for a frame whose
  // rings must be whole strokes thick, which 96-dpi boxes cannot promise.
  void FillDevice(const PixelRect& device, Colour colour);
  // Another surface's whole picture, its top-left corner at this device pixel,
  // clipped to this picture: a window frame around a dialog's own picture.
  void CopyPicture(const PixelSurface& from, int deviceX, int deviceY);

  // From now on, the surface keeps track of which pixels differ from what
  // they were at the last TakeChanges; the first take reports the whole
  // picture. A window that shows only changes asks for it: it costs a
  // comparison of what is drawn with what was there.
  void KeepChanges();
  // Rectangles of device pixels, in the order of their rows, that cover every
  // pixel changed since the last call: what a screen shown the picture then
  // lacks. A new size or a clear changes all that was drawn. Empty when
  // nothing changed. Valid until the next call; only while changes are kept.
  const std::vector<PixelRect>& TakeChanges();

  void ClearSurface() override;
  void SetDrawingColour(Colour colour) override { drawingColour_ = colour; }
  void SetFontSize(float points) override;
  void FillBox(float x1, float y1, float x2, float y2, Colour colour) override;
  void DrawLine(float x1, float y1, float x2, float y2) override;
  void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override;
  void PlotPoint(float x, float y) override;
  void PrintItems(std::initializer_list<PrintItem> items) override;
  float ScreenWidthPx() const override { return static_cast<float>(widthPx_); }
  float ScreenHeightPx() const override { return static_cast<float>(heightPx_); }

 private:
  void Allocate(const SurfaceSize& size);
  int Device(int px) const;
  PixelRect Stroke(const PixelRect& area) const;
  void Fill(const PixelRect& device, Colour colour);
  // Rows of `device` set to `value`, the tiles that change marked.
  void FillMarked(const PixelRect& device, std::uint32_t value);
  // Whether a change drawn in `device` must be marked as it is drawn: the
  // boxes of the group are compared as a whole once it closes.
  bool Marks(const PixelRect& device) const { return keepChanges_ && !Contains(group_, device); }
  void JoinGroup(const PixelRect& box);
  void CloseGroup();
  // The picture's pixels of `box`, row after row, into `to`.
  void CopyBefore(const PixelRect& box, std::vector<std::uint32_t>& to) const;
  // What the group's row `y` held, from its left edge.
  const std::uint32_t* Before(int y) const;
  // Marks the tiles of `area`, inside the group, that differ from before.
  void Compare(const PixelRect& area);
  void Line(float x1, float y1, float x2, float y2, Colour colour);
  void Blend(const GlyphImage& glyph, int penX, int baselineY, Colour colour);
  const GlyphImage& Glyph(char32_t character);

  GlyphSource& glyphs_;
  FaceMetrics face_;
  int widthPx_ = 1;
  int heightPx_ = 1;
  double scale_ = 1.0;
  int deviceWidth_ = 1;
  int deviceHeight_ = 1;
  std::optional<SurfaceSize> requested_;
  PixelBuffer buffer_;
  bool keepChanges_ = false;
  ChangedTiles changes_;
  // What was drawn since the last clear, which a clear turns black.
  PixelRect drawnSinceClear_;
  // A box is erased and then printed on again, most often as it was. What
  // its pixels held before is kept until the next box is drawn or changes
  // are taken, and only then compared with what they hold: what is drawn
  // inside the box meanwhile is not compared pixel by pixel, which would find
  // every glyph that the erasing removed and the print put back. A box
  // overlapping the last one carries the last one's copy where they overlap.
  PixelRect group_;
  std::vector<std::uint32_t> before_;
  std::vector<std::uint32_t> regrouped_;
  Colour drawingColour_{255, 255, 255};
  float fontPoints_ = 12.0f;
  int emDevicePx_ = 16;
  int deviceAscent_ = 0;  // of the em the glyphs are rasterised at
  int lineSpacing_ = 0;
  // A move prints the same few dozen glyphs again and again; they are
  // rasterised once per size.
  std::unordered_map<char32_t, GlyphImage> glyphCache_;
  // A glyph's colour mixed into black at each coverage, for this colour.
  std::uint32_t overBlackColour_ = 0;
  std::array<std::uint32_t, 256> overBlack_{};
  float textX_ = 0.0f;
  float textY_ = 0.0f;
};
