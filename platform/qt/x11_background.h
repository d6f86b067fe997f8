#pragma once

#include <memory>

#include "platform/qt/x11_picture.h"

class QWidget;

// Makes the X server itself paint the window black wherever it is exposed or
// grows, before the program gets round to painting: a cover that grows with its
// monitor otherwise shows the desktop through the new part until the next
// repaint is served. Does nothing off X11, and then returns false.
bool UseBlackWindowBackground(QWidget& window);

// The widget's own X window as an X11Picture over Qt's connection, so that
// pixels go to the screen without passing through Qt's backing store. Null off
// X or for a window an RGB32 image does not fit. Makes the native window.
std::unique_ptr<X11Picture> PictureOfWindow(QWidget& window);
