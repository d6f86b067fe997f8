#include "shell/saver_window.h"

#include <algorithm>
#include <chrono>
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
#include "platform/image_surface.h"
#include "platform/pointer.h"
#include "platform/screensaver_setting.h"
#include "platform/termination_signals.h"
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

std::int64_t RealtimeNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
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
      services_(std::move(services)),
      reportStats_(std::getenv("VELMORAQ_STATS") != nullptr) {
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
  surface_ = std::make_unique<ImageSurface>(screen.width(), screen.height(),
                                            primary != nullptr ? primary->devicePixelRatio() : 1.0);
  tracked_ = std::make_unique<TrackedSurface>(*surface_);
  pump_ = std::make_unique<PacedEventPump>(stopFlag_, [this] { PostRepaint(); });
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
  rng_ = std::make_unique<SeededRandomSource>(ClockSeed());
  cycle_ = std::make_unique<MatchCycle>(*tracked_, *rng_, *pump_, stopFlag_, services_.pacing);
  cycle_->PrepareMatch();
  stopFlag_ = kStopRun;
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, -1, "", 0);
  ShowCursor(false);
  repaint();
  cycle_->RunMatchCycle();
  if (unloaded_) return;

  tracked_->ClearSurface();
  hide();
  std::int16_t cancel = 0;
  Form_Unload(cancel);
}

void Form1::ShowOverScreen() {
  setGeometry(PrimaryScreenGeometry());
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
  ++framesPosted_;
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
  if (reportStats_) {
    const double seconds = firstFrameNs_ == 0 ? 0.0 : static_cast<double>(RealtimeNs() - firstFrameNs_) / 1e9;
    std::fprintf(stderr, "velmoraq-stats: frames=%ld seconds-since-first-frame=%.3f\n", framesReported_,
                 seconds);
  }
  services_.endProgram();
  // Reached only where ending the program returns (tests): the cycle must end.
  stopFlag_ = kStopRequested;
}

void Form1::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage& image = surface_->Image();
  const qreal ratio = image.devicePixelRatio();
  for (const QRect& area : event->region()) {
    const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio);
    painter.drawImage(QRectF(area), image, source);
  }

  if (reportStats_ && framesPosted_ > framesReported_) {
    framesReported_ = framesPosted_;
    if (firstFrameNs_ == 0) {
      firstFrameNs_ = RealtimeNs();
      std::fprintf(stderr, "velmoraq-stats: first-frame-unix-ns=%lld\n", static_cast<long long>(firstFrameNs_));
    }
  }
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
