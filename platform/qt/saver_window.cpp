#include "platform/qt/saver_window.h"

#include <algorithm>
#include <cstdio>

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
#include <QtMath>

#include "display/tracked_surface.h"
#include "platform/qt/cover_window.h"
#include "platform/qt/event_pump.h"
#include "platform/qt/pointer.h"
#include "platform/qt/resizing_surface.h"
#include "platform/qt/screensaver_setting.h"
#include "platform/qt/termination_signals.h"
#include "platform/qt/x11_background.h"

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

qreal PrimaryPixelRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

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
  surface_ = std::make_unique<ResizingSurface>(screen.width(), screen.height(), PrimaryPixelRatio());
  tracked_ = std::make_unique<TrackedSurface>(*surface_);
  pump_ = std::make_unique<PacedEventPump>(
      stopFlag_, [this] { PostRepaint(); }, [this] { return tracked_->DrawCount(); });
  SaverDesktop& desktop = *this;
  session_ = std::make_unique<SaverSession>(desktop, *tracked_, *pump_, stopFlag_, services_.pacing);
}

Form1::~Form1() = default;

const QImage& Form1::SurfaceImage() const { return surface_->Image(); }

void Form1::Form_Load() {
  // From here on, a termination request restores the desktop like any other end.
  signals_ = new TerminationSignals([this](int) { Unload(); }, this);
  session_->Form_Load();
}

void Form1::ShowWindow() {
  UseBlackWindowBackground(*this);
  // Straight from the surface into the window: through Qt, a backing store as
  // large as the screen would hold a second copy of the picture.
  if (!screen_) {
    screen_ = PictureOfWindow(*this);
    if (screen_) setAttribute(Qt::WA_PaintOnScreen);
  }
  FollowScreens();
  const auto follow = [this] { FollowScreens(); };
  connect(qGuiApp, &QGuiApplication::screenAdded, this, follow);
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, follow);
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, follow);
  // Without an X server there is no window that the window manager leaves
  // alone, so elsewhere the compositor is asked for full screen.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    showFullScreen();
  } else {
    show();
  }
  raise();
  // Qt sends key and mouse events to the grabbing widget, wherever they happen;
  // the window system grab below makes sure they reach this program at all.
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

void Form1::RefreshWindow() {
  tracked_->TakeChangedArea();
  repaint();
}

void Form1::HideWindow() {
  for (CoverWindow* cover : covers_) cover->hide();
  hide();
}

int Form1::SystemParametersInfoA(std::uint32_t action, std::int32_t param, const void* pvParam,
                                 std::uint32_t winIni) {
  return ::SystemParametersInfoA(action, param, pvParam, winIni);
}

int Form1::ShowCursor(std::int32_t show) { return ::ShowCursor(show != 0); }

void Form1::EndProgram() {
  stats_.ReportEnd();
  services_.endProgram();
}

void Form1::Unload() {
  std::int16_t cancel = 0;
  session_->Form_Unload(cancel);
}

void Form1::FollowScreens() {
  const QRect primary = PrimaryScreenGeometry();
  setGeometry(primary);
  surface_->RequestSize(primary.width(), primary.height(), PrimaryPixelRatio());

  // One cover per other screen, kept while its screen stays so that a change
  // elsewhere does not blink it. A cover of a screen that went is deleted at
  // once: the saver's pump never returns to the event loop that would carry out
  // a deferred delete.
  const QScreen* primaryScreen = QGuiApplication::primaryScreen();
  std::vector<CoverWindow*> kept;
  for (CoverWindow* cover : covers_) {
    const QScreen* screen = cover->Screen();
    if (screen == nullptr || screen == primaryScreen || !QGuiApplication::screens().contains(screen)) {
      delete cover;
    } else {
      kept.push_back(cover);
    }
  }
  covers_ = std::move(kept);

  const CoverWindow::Handlers handlers{
      .click = [this] { session_->Form_Click(); },
      .keyDown = [this] { session_->Form_KeyDown(0, 0); },
      .mouseMove =
          [this](QPointF global) {
            const QPointF local = global - QPointF(geometry().topLeft());
            session_->Form_MouseMove(0, 0, static_cast<float>(local.x()), static_cast<float>(local.y()));
          },
  };
  for (QScreen* screen : QGuiApplication::screens()) {
    // A screen's size can change without the set of screens changing.
    connect(screen, &QScreen::geometryChanged, this, &Form1::FollowScreens, Qt::UniqueConnection);
    if (screen == primaryScreen) continue;
    auto found = std::find_if(covers_.begin(), covers_.end(), [screen](const CoverWindow* cover) {
      return cover->Screen() == screen;
    });
    CoverWindow* cover = found != covers_.end() ? *found : nullptr;
    if (cover == nullptr) {
      cover = new CoverWindow(screen, handlers, this);
      if (UseBlackWindowBackground(*cover)) cover->LeavePaintingToTheServer();
      covers_.push_back(cover);
    }
    cover->setGeometry(screen->geometry());
    cover->show();
    cover->raise();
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
  const PixelRect area = tracked_->TakeChangedArea();
  if (area.IsEmpty()) return;
  update(ToQRect(area));
  stats_.FramePosted();
}

QPaintEngine* Form1::paintEngine() const { return screen_ ? nullptr : QWidget::paintEngine(); }

void Form1::PaintOnScreen(const QRegion& region) {
  const QImage& image = surface_->Image();
  const qreal ratio = devicePixelRatio();
  // In the window's own pixels, which are the image's.
  const auto toPixels = [ratio](const QRect& r) {
    return QRect(QPoint(qFloor(r.left() * ratio), qFloor(r.top() * ratio)),
                 QPoint(qCeil((r.right() + 1) * ratio) - 1, qCeil((r.bottom() + 1) * ratio) - 1));
  };
  const PixelRect drawn = tracked_->DrawnArea();
  const QRect drawnPixels = drawn.IsEmpty() ? QRect() : toPixels(ToQRect(drawn));
  screen_->SetSize(qCeil(width() * ratio), qCeil(height() * ratio));
  for (const QRect& area : region) screen_->ShowArea(image, toPixels(area), drawnPixels);
  screen_->Flush();
}

void Form1::paintEvent(QPaintEvent* event) {
  if (screen_) {
    PaintOnScreen(event->region());
    stats_.FrameShown();
    return;
  }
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
  session_->Form_KeyDown(static_cast<std::int16_t>(event->key()), ShiftState(event->modifiers()));
}

void Form1::mousePressEvent(QMouseEvent* /*event*/) { session_->Form_Click(); }

void Form1::mouseDoubleClickEvent(QMouseEvent* /*event*/) { session_->Form_Click(); }

void Form1::mouseMoveEvent(QMouseEvent* event) {
  const QPointF position = event->position();
  session_->Form_MouseMove(ButtonState(event->buttons()), ShiftState(event->modifiers()),
                           static_cast<float>(position.x()), static_cast<float>(position.y()));
}

void Form1::closeEvent(QCloseEvent* event) {
  event->accept();
  Unload();
}
