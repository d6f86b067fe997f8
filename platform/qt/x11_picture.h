#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QPoint>
#include <QRect>

class QImage;
struct xcb_connection_t;

// Copies RGB32 pixels straight into an X window over a connection that someone
// else owns: the host's window in hosted mode, and the saver's own window, where
// Qt's backing store would otherwise keep a second copy of the whole screen.
class X11Picture {
 public:
  // Null, with a one-line reason in error, when the id names no window or the
  // window's pixels are not ones an RGB32 image can be copied into. The size is
  // the window's at this moment.
  static std::unique_ptr<X11Picture> ForWindow(xcb_connection_t* connection, std::uint32_t window,
                                               std::string& error);
  ~X11Picture();
  X11Picture(const X11Picture&) = delete;
  X11Picture& operator=(const X11Picture&) = delete;

  std::uint32_t Window() const { return window_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // What drawing is clipped to, in the window's pixels.
  void SetSize(int width, int height);

  // Copies the source rectangle of an RGB32 image to `at` in the window.
  void PutImage(const QImage& image, QRect source, QPoint at);
  void FillBlack(QRect area);
  // Shows `area` of an RGB32 image at the same place in the window, where the
  // image is known to be black outside `drawn`: only the drawn part is read and
  // copied, the rest is filled black.
  void ShowArea(const QImage& image, QRect area, QRect drawn);
  // Sends what was queued; drawing requests need no answer, so none is awaited.
  void Flush();

 private:
  X11Picture() = default;

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t window_ = 0;
  std::uint32_t gc_ = 0;
  std::uint8_t depth_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::size_t largestRequestBytes_ = 0;
  std::vector<std::uint8_t> rows_;  // one strip of pixels on its way out
};
