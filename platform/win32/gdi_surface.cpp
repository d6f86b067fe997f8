#include "platform/win32/gdi_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "display/pixel_rules.h"
#include "display/text_format.h"
#include "platform/win32/memory_font.h"
#include "platform/win32/wide_text.h"

namespace {

COLORREF ToColorRef(Colour c) { return RGB(c.red, c.green, c.blue); }

// The OS/2 table's tag as GetFontData wants it: the four letters in file order
// read as a little-endian number.
constexpr DWORD kOs2Tag = 'O' | 'S' << 8 | '/' << 16 | '2' << 24;
// sTypoAscender: a signed 16-bit big-endian value at byte 68 of that table.
constexpr DWORD kTypoAscenderOffset = 68;

}  // namespace

GdiSurface::GdiSurface(int widthPx, int heightPx, double scale) { Allocate({widthPx, heightPx, scale}); }

GdiSurface::~GdiSurface() { Release(); }

void GdiSurface::RequestSize(int widthPx, int heightPx, double scale) {
  const Size wanted{std::max(widthPx, 1), std::max(heightPx, 1), SanePixelRatio(scale)};
  if (wanted == Size{widthPx_, heightPx_, scale_}) {
    requested_.reset();
  } else {
    requested_ = wanted;
  }
}

void GdiSurface::Allocate(const Size& size) {
  widthPx_ = std::max(size.widthPx, 1);
  heightPx_ = std::max(size.heightPx, 1);
  scale_ = SanePixelRatio(size.scale);
  deviceWidth_ = static_cast<int>(std::ceil(widthPx_ * scale_));
  deviceHeight_ = static_cast<int>(std::ceil(heightPx_ * scale_));

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = deviceWidth_;
  info.bmiHeader.biHeight = -deviceHeight_;  // top-down, like the screen
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dc_ == nullptr || bitmap_ == nullptr) {
    // Without memory for the picture the saver still covers the screen in
    // black and ends on input; it only shows no games.
    std::fprintf(stderr, "velmoraq: no %d x %d drawing surface (error %lu)\n", deviceWidth_, deviceHeight_,
                 static_cast<unsigned long>(GetLastError()));
  }
  bits_ = static_cast<const std::uint32_t*>(bits);
  firstBitmap_ = bitmap_ != nullptr ? SelectObject(dc_, bitmap_) : nullptr;
  SetBkMode(dc_, TRANSPARENT);
  SetTextAlign(dc_, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  PatBlt(dc_, 0, 0, deviceWidth_, deviceHeight_, BLACKNESS);
  MakeFont();
}

void GdiSurface::Release() {
  if (dc_ != nullptr) {
    if (firstFont_ != nullptr) SelectObject(dc_, firstFont_);
    if (firstBitmap_ != nullptr) SelectObject(dc_, firstBitmap_);
    DeleteDC(dc_);
  }
  if (font_ != nullptr) DeleteObject(font_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  dc_ = nullptr;
  font_ = nullptr;
  bitmap_ = nullptr;
  bits_ = nullptr;
  firstFont_ = nullptr;
  firstBitmap_ = nullptr;
}

void GdiSurface::MakeFont() {
  // Points at 96 dots per inch whatever the monitor reports, in whole pixels as
  // the Qt surface takes them, then scaled to the device.
  const int emPx = FontPixelSize(fontPoints_);
  HFONT font = CreateBuiltInFont(std::max(1, static_cast<int>(std::lround(emPx * scale_))));
  const HGDIOBJ previous = SelectObject(dc_, font);
  if (firstFont_ == nullptr) firstFont_ = previous;
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;

  TEXTMETRICW metrics{};
  GetTextMetricsW(dc_, &metrics);
  lineSpacing_ = static_cast<int>(std::lround((metrics.tmHeight + metrics.tmExternalLeading) / scale_));
  // The em box reaches the typographic ascender above the baseline.
  int emAscentPx = static_cast<int>(std::lround(metrics.tmAscent / scale_));
  OUTLINETEXTMETRICW outline{};
  outline.otmSize = sizeof(outline);
  unsigned char ascender[2] = {};
  if (GetOutlineTextMetricsW(dc_, sizeof(outline), &outline) != 0 && outline.otmEMSquare > 0 &&
      GetFontData(dc_, kOs2Tag, kTypoAscenderOffset, ascender, sizeof ascender) == sizeof ascender) {
    const auto typoAscender = static_cast<std::int16_t>(ascender[0] << 8 | ascender[1]);
    emAscentPx = EmAscentPixels(emPx, typoAscender, static_cast<int>(outline.otmEMSquare));
  }
  baseline_ = kCellMarginPx + emAscentPx;
}

int GdiSurface::ToDevice(int px) const { return static_cast<int>(std::lround(px * scale_)); }

void GdiSurface::FillPixels(const PixelRect& area, Colour colour) {
  // Device edges are rounded the same way for every box, so boxes that touch in
  // 96-dpi pixels touch on the device too, with no seam and no overlap.
  const int x1 = std::max(ToDevice(area.left), 0);
  const int y1 = std::max(ToDevice(area.top), 0);
  const int x2 = std::min(ToDevice(area.right), deviceWidth_);
  const int y2 = std::min(ToDevice(area.bottom), deviceHeight_);
  if (x2 <= x1 || y2 <= y1) return;
  SetDCBrushColor(dc_, ToColorRef(colour));
  const HGDIOBJ previous = SelectObject(dc_, GetStockObject(DC_BRUSH));
  PatBlt(dc_, x1, y1, x2 - x1, y2 - y1, PATCOPY);
  SelectObject(dc_, previous);
}

void GdiSurface::ClearSurface() {
  if (requested_) {
    const Size size = *requested_;
    requested_.reset();
    // The old picture goes first: two screen-sized bitmaps at once would double
    // the saver's largest allocation for nothing.
    Release();
    Allocate(size);
  } else {
    PatBlt(dc_, 0, 0, deviceWidth_, deviceHeight_, BLACKNESS);
  }
  textX_ = 0.0f;
  textY_ = 0.0f;
}

void GdiSurface::SetFontSize(float points) {
  fontPoints_ = points;
  MakeFont();
}

void GdiSurface::FillBox(float x1, float y1, float x2, float y2, Colour colour) {
  FillPixels(BoxPixels(x1, y1, x2, y2), colour);
}

void GdiSurface::DrawLine(float x1, float y1, float x2, float y2) { Line(x1, y1, x2, y2, drawingColour_); }

void GdiSurface::DrawLine(float x1, float y1, float x2, float y2, Colour colour) { Line(x1, y1, x2, y2, colour); }

void GdiSurface::Line(float x1, float y1, float x2, float y2, Colour colour) {
  const LinePixels line = LineToPixels(x1, y1, x2, y2);
  switch (line.shape) {
    case LinePixels::Shape::Nothing:
      return;
    case LinePixels::Shape::Box:
      FillPixels(line.box, colour);
      return;
    case LinePixels::Shape::Slanted: {
      // LineTo leaves out the last pixel by itself.
      const HPEN pen =
          CreatePen(PS_SOLID, std::max(1, static_cast<int>(std::lround(scale_))), ToColorRef(colour));
      const HGDIOBJ previous = SelectObject(dc_, pen);
      MoveToEx(dc_, ToDevice(line.x1), ToDevice(line.y1), nullptr);
      LineTo(dc_, ToDevice(line.x2), ToDevice(line.y2));
      SelectObject(dc_, previous);
      DeleteObject(pen);
      return;
    }
  }
}

void GdiSurface::PlotPoint(float x, float y) {
  FillPixels(BoxPixels(x, y, x, y), drawingColour_);
  textX_ = x;
  textY_ = y;
}

void GdiSurface::PrintItems(std::initializer_list<PrintItem> items) {
  const std::wstring text = Utf8ToWide(FormatPrintItems(items));
  if (!text.empty()) {
    SetTextColor(dc_, ToColorRef(drawingColour_));
    const int x = ToDevice(ToPixel(textX_) + kCellMarginPx);
    const int y = ToDevice(ToPixel(textY_) + baseline_);
    ExtTextOutW(dc_, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  }
  textX_ = 0.0f;
  textY_ += static_cast<float>(lineSpacing_);
}

void GdiSurface::CopyTo(HDC target, const RECT& area) const {
  const RECT pictured{0, 0, bitmap_ != nullptr ? deviceWidth_ : 0, bitmap_ != nullptr ? deviceHeight_ : 0};
  RECT inside{};
  IntersectRect(&inside, &area, &pictured);
  // Until the next game takes a resized screen's size, the picture may not
  // cover the window; the rest is black, never what the window held before.
  if (!EqualRect(&inside, &area)) FillRect(target, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (IsRectEmpty(&inside)) return;
  BitBlt(target, inside.left, inside.top, inside.right - inside.left, inside.bottom - inside.top, dc_, inside.left,
         inside.top, SRCCOPY);
}

Colour GdiSurface::PixelAt(int deviceX, int deviceY) const {
  if (bits_ == nullptr || deviceX < 0 || deviceY < 0 || deviceX >= deviceWidth_ || deviceY >= deviceHeight_) {
    return kBlack;
  }
  GdiFlush();
  const std::uint32_t pixel = bits_[static_cast<std::size_t>(deviceY) * deviceWidth_ + deviceX];
  return Colour{static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                static_cast<std::uint8_t>(pixel)};
}
