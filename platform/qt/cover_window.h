#pragma once

#include <functional>

#include <QPointF>
#include <QPointer>
#include <QScreen>
#include <QWidget>

// Black over a monitor that the match does not play on. Input that reaches it
// goes to the saver window's handlers, as if it had reached that window.
class CoverWindow : public QWidget {
  Q_OBJECT

 public:
  struct Handlers {
    std::function<void()> click;
    std::function<void()> keyDown;
    std::function<void(QPointF globalPosition)> mouseMove;
  };

  CoverWindow(QScreen* screen, Handlers handlers, QWidget* parent);

  // Null once the screen has gone.
  QScreen* Screen() const { return screen_; }

  // For a window that the X server paints black itself: Qt then paints nothing
  // and keeps no backing store, a screen's worth of memory per cover.
  void LeavePaintingToTheServer() { setAttribute(Qt::WA_PaintOnScreen); }
  QPaintEngine* paintEngine() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPointer<QScreen> screen_;
  Handlers handlers_;
};
