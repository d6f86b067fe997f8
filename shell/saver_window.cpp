#include "shell/saver_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "engine/random_source.h"
#include "platform/event_pump.h"
#include "platform/pointer.h"
#include "platform/resizing_surface.h"
#include "platform/screensaver_setting.h"
#include "platform/termination_signals.h"
#include "shell/cover_window.h"
#include "shell/tracked_surface.h"

namespace {

// Another program may hold the keyboard or pointer for a moment (an open menu),
// and a window is only grabbable once it is on the screen.
constexpr int kGrabRetryMs = 50;

// Shift, control and alt in the bit order of the desktop's handlers.
std::int16_t ShiftState(Qt::KeyboardModifiers modifiers) {
  return static_cast<std::int16_t>((modifiers & Qt::ShiftModifier ? 1 : 0) |
                                   (modifiers & Qt::ControlModifier ? 2 : 0) |
                                   (modifiers & Qt::AltModifier ? 4 : 0));
}

std::int16_t ButtonState(Qt::MouseButtons buttons) {
  return static_cast<std::int16_t>((buttons & Qt::LeftButton ? 1 : 0) |
                                   (buttons & Qt::RightButton ? 2 : 0) |
                                   (buttons & Qt::MiddleButton ? 4 : 0));
}

QRect PrimaryScreenGeometry() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    std::fprintf(stderr, "velmoraq: no screen reported, assuming 640 x 480\n");
    return QRect(0, 0, 640, 480);
  }
  return screen->geometry();
}

}  // namespace

std::int16_t RoundToInt16(float value) {
  if (std::isnan(value)) return 0;
  // nearbyint follows the default rounding mode, which is half to even.
  const float rounded = std::nearbyint(std::clamp(value, -32768.0f, 32767.0f));
  return static_cast<std::int16_t>(rounded);
}

bool MouseMoveStops(std::int16_t& mouseStartX, std::int16_t& mouseStartY, float x, float y) {
  const std::int16_t xi = RoundToInt16(x);
  const std::int16_t yi = RoundToInt16(y);
  if (mouseStartX == 0 && mouseStartY == 0) {
    mouseStartX = xi;
    mouseStartY = yi;
    return false;
  }
  return xi != mouseStartX || yi != mouseStartY;
}

Form1::Form1(SaverServices services, QWidget* parent)
    : QWidget(parent,
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint | Qt::Tool),
      services_(std::move(services)) {
  setWindowTitle(QStringLiteral("Form1"));
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  // paintEvent copies the screen-sized image over every pixel it is asked for, so
  // Qt need not fill the background first: that fill cost as much as the copy.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);

  const QRect screen = PrimaryScreenGeometry();
  const QScreen* primary = QGuiApplication::primaryScreen();
  surface_ = std::make_unique<ResizingSurface>(screen.width(), screen.height(),
                                               primary != nullptr ? primary->devicePixelRatio() : 1.0);
  tracked_ = std::make_unique<TrackedSurface>(*surface_);
  pump_ = std::make_unique<PacedEventPump>(
      stopFlag_, [this] { PostRepaint(); }, [this] { return tracked_->DrawCount(); });
}

Form1::~Form1() = default;

const QImage& Form1::SurfaceImage() const { return surface_->Image(); }

void Form1::Form_Load() {
  // From here on, a termination request restores the desktop like any other end.
  signals_ = new TerminationSignals(
      [this](int) {
        std::int16_t cancel = 0;
        Form_Unload(cancel);
      },
      this);

  ShowOverScreen();
  const auto follow = [this] { FollowScreens(); };
  connect(qGuiApp, &QGuiApplication::screenAdded, this, follow);
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, follow);
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, follow);
  rng_ = std::make_unique<SeededRandomSource>(ClockSeed());
  cycle_ = std::make_unique<MatchCycle>(*tracked_, *rng_, *pump_, stopFlag_, services_.pacing);
  cycle_->PrepareMatch();
  stopFlag_ = kStopRun;
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, -1, "", 0);
  ShowCursor(false);
  repaint();
  cycle_->RunMatchCycle();
  if (unloaded_) return;

  // The black has to reach the screen before the window leaves it; a repaint
  // merely posted would never be served.
  tracked_->ClearSurface();
  const QRect cleared = tracked_->TakeChangedArea();
  repaint(cleared);
  for (CoverWindow* cover : covers_) cover->hide();
  hide();
  std::int16_t cancel = 0;
  Form_Unload(cancel);
}

void Form1::ShowOverScreen() {
  FollowScreens();
  // Without an X server there is no window that the window manager leaves
  // alone, so elsewhere the compositor is asked for full screen.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    showFullScreen();
  } else {
    show();
  }
  raise();
  // Qt sends key and mouse events to the grabbing widget; the window system
  // grab below makes sure they reach this window at all.
  grabKeyboard();
  grabMouse();
  if (!GrabInput()) {
    grabRetry_ = new QTimer(this);
    connect(grabRetry_, &QTimer::timeout, this, [this] {
      if (GrabInput()) grabRetry_->stop();
    });
    grabRetry_->start(kGrabRetryMs);
  }
}

void Form1::FollowScreens() {
  const QRect primary = PrimaryScreenGeometry();
  setGeometry(primary);
  const QScreen* primaryScreen = QGuiApplication::primaryScreen();
  surface_->RequestSize(primary.width(), primary.height(),
                        primaryScreen != nullptr ? primaryScreen->devicePixelRatio() : 1.0);

  for (CoverWindow* cover : covers_) cover->deleteLater();
  covers_.clear();
  const CoverWindow::Handlers handlers{
      .click = [this] { Form_Click(); },
      .keyDown = [this] { Form_KeyDown(0, 0); },
      .mouseMove =
          [this](QPointF global) {
            const QPointF local = global - QPointF(geometry().topLeft());
            Form_MouseMove(0, 0, static_cast<float>(local.x()), static_cast<float>(local.y()));
          },
  };
  for (QScreen* screen : QGuiApplication::screens()) {
    // A screen's size can change without the set of screens changing.
    connect(screen, &QScreen::geometryChanged, this, &Form1::FollowScreens, Qt::UniqueConnection);
    if (screen == primaryScreen) continue;
    auto* cover = new CoverWindow(handlers, this);
    cover->setGeometry(screen->geometry());
    cover->show();
    cover->raise();
    covers_.push_back(cover);
  }
}

bool Form1::GrabInput() {
  QWindow* window = windowHandle();
  if (window == nullptr || !window->isExposed()) return false;
  const bool keyboard = window->setKeyboardGrabEnabled(true);
  const bool mouse = window->setMouseGrabEnabled(true);
  return keyboard && mouse;
}

void Form1::PostRepaint() {
  const QRect area = tracked_->TakeChangedArea();
  if (area.isEmpty()) return;
  update(area);
  stats_.FramePosted();
}

void Form1::Form_Click() { stopFlag_ = kStopRequested; }

void Form1::Form_KeyDown(std::int16_t /*KeyCode*/, std::int16_t /*Shift*/) { stopFlag_ = kStopRequested; }

void Form1::Form_MouseMove(std::int16_t /*Button*/, std::int16_t /*Shift*/, float x, float y) {
  if (MouseMoveStops(MouseStartX, MouseStartY, x, y)) stopFlag_ = kStopRequested;
}

void Form1::Form_Unload(std::int16_t& /*Cancel*/) {
  if (unloaded_) return;
  unloaded_ = true;
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, "", 0);
  ShowCursor(true);
  stats_.ReportEnd();
  services_.endProgram();
  // Reached only where ending the program returns (tests): the cycle must end.
  stopFlag_ = kStopRequested;
}

void Form1::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage& image = surface_->Image();
  const qreal ratio = image.devicePixelRatio();
  // Until the next game takes a resized screen's size, the image may not cover
  // the window; the rest is black, never what the window held before.
  const QRect pictured(0, 0, static_cast<int>(image.width() / ratio), static_cast<int>(image.height() / ratio));
  for (const QRect& area : event->region()) {
    const QRect inside = area.intersected(pictured);
    if (inside != area) painter.fillRect(area, Qt::black);
    if (inside.isEmpty()) continue;
    const QRectF source(inside.x() * ratio, inside.y() * ratio, inside.width() * ratio, inside.height() * ratio);
    painter.drawImage(QRectF(inside), image, source);
  }
  stats_.FrameShown();
}

void Form1::keyPressEvent(QKeyEvent* event) {
  Form_KeyDown(static_cast<std::int16_t>(event->key()), ShiftState(event->modifiers()));
}

void Form1::mousePressEvent(QMouseEvent* /*event*/) { Form_Click(); }

void Form1::mouseDoubleClickEvent(QMouseEvent* /*event*/) { Form_Click(); }

void Form1::mouseMoveEvent(QMouseEvent* event) {
  const QPointF position = event->position();
  Form_MouseMove(ButtonState(event->buttons()), ShiftState(event->modifiers()),
                 static_cast<float>(position.x()), static_cast<float>(position.y()));
}

void Form1::closeEvent(QCloseEvent* event) {
  event->accept();
  std::int16_t cancel = 0;
  Form_Unload(cancel);
}
