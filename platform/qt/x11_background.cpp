#include "platform/qt/x11_background.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <QGuiApplication>
#include <QWidget>

namespace {

// Qt's own X connection; null off X.
xcb_connection_t* QtConnection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

bool UseBlackWindowBackground(QWidget& window) {
  xcb_connection_t* connection = QtConnection();
  if (connection == nullptr) return false;
  // The default visual's black is pixel 0 on every true-colour screen.
  const std::uint32_t black = 0;
  xcb_change_window_attributes(connection, static_cast<xcb_window_t>(window.winId()), XCB_CW_BACK_PIXEL,
                               &black);
  return true;
}

std::unique_ptr<X11Picture> PictureOfWindow(QWidget& window) {
  xcb_connection_t* connection = QtConnection();
  if (connection == nullptr) return nullptr;
  std::string error;
  auto picture = X11Picture::ForWindow(connection, static_cast<std::uint32_t>(window.winId()), error);
  if (!picture) std::fprintf(stderr, "velmoraq: %s; drawing through Qt\n", error.c_str());
  return picture;
}
