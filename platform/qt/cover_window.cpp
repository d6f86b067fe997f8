#include "platform/qt/cover_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

CoverWindow::CoverWindow(QScreen* screen, Handlers handlers, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint | Qt::Tool),
      screen_(screen),
      handlers_(std::move(handlers)) {
  setWindowTitle(QStringLiteral("Form1"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
}

QPaintEngine* CoverWindow::paintEngine() const {
  return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void CoverWindow::paintEvent(QPaintEvent* event) {
  if (testAttribute(Qt::WA_PaintOnScreen)) return;
  QPainter painter(this);
  for (const QRect& area : event->region()) painter.fillRect(area, Qt::black);
}

void CoverWindow::keyPressEvent(QKeyEvent* /*event*/) { handlers_.keyDown(); }

void CoverWindow::mousePressEvent(QMouseEvent* /*event*/) { handlers_.click(); }

void CoverWindow::mouseDoubleClickEvent(QMouseEvent* /*event*/) { handlers_.click(); }

void CoverWindow::mouseMoveEvent(QMouseEvent* event) { handlers_.mouseMove(event->globalPosition()); }
