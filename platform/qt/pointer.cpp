#include "platform/qt/pointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
int displayCount = 0;
}  // namespace

int ShowCursor(bool show) {
  if (show) {
    if (++displayCount == 0) QGuiApplication::restoreOverrideCursor();
  } else {
    if (--displayCount == -1) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  }
  return displayCount;
}

int PointerDisplayCount() { return displayCount; }
