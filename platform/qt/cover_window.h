#pragma once

#include <functional>

#include <QPointF>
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

  CoverWindow(Handlers handlers, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  Handlers handlers_;
};
