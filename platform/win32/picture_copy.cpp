#include "platform/win32/picture_copy.h"

#include <cstddef>
#include <cstdint>

#include "display/pixel_surface.h"

void CopyPicture(HDC target, const RECT& area, const PixelSurface& picture, const RECT& drawn) {
  const std::uint32_t* pixels = picture.Pixels();
  const RECT pictured{0, 0, pixels != nullptr ? picture.DeviceWidth() : 0,
                      pixels != nullptr ? picture.DeviceHeight() : 0};
  RECT inside{};
  RECT copied{};
  IntersectRect(&inside, &area, &pictured);
  IntersectRect(&copied, &inside, &drawn);
  if (!EqualRect(&copied, &area)) {
    // Black around the copied part only: black under it first would flash
    // before the picture covered it.
    const int saved = SaveDC(target);
    if (!IsRectEmpty(&copied)) ExcludeClipRect(target, copied.left, copied.top, copied.right, copied.bottom);
    FillRect(target, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RestoreDC(target, saved);
  }
  if (IsRectEmpty(&copied)) return;

  // The copied rows alone, described as a top-down bitmap of their own, so
  // that no row above or below them is read. 0x00RRGGBB is, byte by byte,
  // what a 32-bit DIB holds: blue, green, red, unused.
  const int rows = copied.bottom - copied.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = picture.DeviceWidth();
  info.bmiHeader.biHeight = -rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const std::uint32_t* firstRow = pixels + static_cast<std::size_t>(copied.top) * picture.DeviceWidth();
  SetDIBitsToDevice(target, copied.left, copied.top, static_cast<DWORD>(copied.right - copied.left),
                    static_cast<DWORD>(rows), copied.left, 0, 0, static_cast<UINT>(rows), firstRow, &info,
                    DIB_RGB_COLORS);
}
