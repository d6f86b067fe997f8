#include "platform/win32/saver_window.h"

#include <windowsx.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/win32/message_pump.h"
#include "platform/win32/picture_copy.h"
#include "platform/win32/process_life.h"
#include "shell/key_input.h"

namespace {

constexpr wchar_t kWindowClass[] = L"VelmoraqSaver";

// Windows keeps the modifiers in effect with the message being handled.
KeyModifiers HeldModifiers() {
  const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  return {down(VK_SHIFT), down(VK_CONTROL), down(VK_MENU)};
}

std::int16_t ButtonState(WPARAM keys) {
  return static_cast<std::int16_t>((keys & MK_LBUTTON ? 1 : 0) | (keys & MK_RBUTTON ? 2 : 0) |
                                   (keys & MK_MBUTTON ? 4 : 0));
}

// The 96-dpi length of a monitor's side, as the surface measures it.
int Logical(LONG devicePx, UINT dpi) { return MulDiv(devicePx, USER_DEFAULT_SCREEN_DPI, static_cast<int>(dpi)); }

int WidthOf(const RECT& r) { return r.right - r.left; }

int HeightOf(const RECT& r) { return r.bottom - r.top; }

// The device pixels that hold everything drawn in this area of 96-dpi pixels:
// a glyph's edges may fall on a device pixel that the area covers only in part.
RECT DeviceArea(const PixelRect& area, double scale) {
  if (area.IsEmpty()) return RECT{};
  return RECT{static_cast<LONG>(std::floor(area.left * scale)), static_cast<LONG>(std::floor(area.top * scale)),
              static_cast<LONG>(std::ceil(area.right * scale)), static_cast<LONG>(std::ceil(area.bottom * scale))};
}

}  // namespace

SaverWindow::SaverWindow(Pacing pacing)
    : monitor_(PrimaryMonitor()),
      parts_(
          *this, glyphs_,
          {Logical(WidthOf(monitor_.rect), monitor_.dpi), Logical(HeightOf(monitor_.rect), monitor_.dpi),
           ScaleOf(monitor_)},
          [this] { InvalidateChanged(); },
          [](const StopFlag& stopFlag, std::function<void()> beforeDispatch,
             std::function<std::uint64_t()> drawingCount) {
            return std::make_unique<MessagePump>(stopFlag, std::move(beforeDispatch), std::move(drawingCount));
          },
          pacing) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kWindowClass;
  // A second saver window in one process (tests) finds the class there already.
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    std::fprintf(stderr, "velmoraq: the saver's window class could not be registered\n");
  }
}

SaverWindow::~SaverWindow() {
  // Owned covers go with the primary window.
  if (primary_ != nullptr) DestroyWindow(primary_);
}

HWND SaverWindow::MakeWindow(const RECT& area, HWND owner) {
  // A tool window gets no task-bar button; top-most keeps other windows,
  // including ones that open while the saver runs, underneath.
  return CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kWindowClass, L"Velmoraq", WS_POPUP, area.left, area.top,
                         WidthOf(area), HeightOf(area), owner, nullptr, GetModuleHandleW(nullptr), this);
}

void SaverWindow::ShowWindow() {
  primary_ = MakeWindow(monitor_.rect, nullptr);
  if (primary_ == nullptr) {
    // Without a window no input could ever stop the saver. It ends here, before
    // the session has touched the pointer or the screen-saver setting.
    std::fprintf(stderr, "velmoraq: no saver window (error %lu)\n", static_cast<unsigned long>(GetLastError()));
    ::EndProgram();
  }
  FollowMonitors();
  ::ShowWindow(primary_, SW_SHOW);
  SetForegroundWindow(primary_);
  SetFocus(primary_);
}

void SaverWindow::RefreshWindow() {
  if (primary_ == nullptr) return;
  // UpdateWindow paints before it returns: the stop steps' black must reach
  // the screen before the window hides, and a posted paint would come too late.
  InvalidateRect(primary_, nullptr, FALSE);
  UpdateWindow(primary_);
  GdiFlush();
}

void SaverWindow::HideWindow() {
  for (HWND cover : covers_) ::ShowWindow(cover, SW_HIDE);
  if (primary_ != nullptr) ::ShowWindow(primary_, SW_HIDE);
}

static_assert(kSpiSetScreenSaveActive == SPI_SETSCREENSAVEACTIVE);

void SaverWindow::SetPointerVisible(bool visible) { ::ShowCursor(visible ? TRUE : FALSE); }

void SaverWindow::SetScreenSaverActive(bool active) {
  if (!activeBefore_) {
    BOOL before = FALSE;
    if (::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &before, 0)) activeBefore_ = before;
  }
  // The session turns the setting off as it ends. On a real desktop that would
  // switch the user's screen saver off for the rest of the session, so the
  // setting gets back the value it had before the saver started instead.
  const BOOL value = !active && activeBefore_ ? *activeBefore_ : (active ? TRUE : FALSE);
  // Neither stored in the user's profile nor announced: no SPIF_ flags.
  ::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, static_cast<UINT>(value), nullptr, 0);
  // Wine keeps the setting in the X server, and the change waits in a buffer
  // that ending the program right after it may drop; reading the setting back
  // sends it.
  BOOL now = FALSE;
  ::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &now, 0);
}

void SaverWindow::EndProcess() {
  if (primary_ != nullptr) DestroyWindow(primary_);
  primary_ = nullptr;
  covers_.clear();
  ::EndProgram();
}

void SaverWindow::FollowMonitors() {
  std::vector<HWND> old;
  old.swap(covers_);
  for (HWND cover : old) DestroyWindow(cover);
  const std::vector<MonitorArea> monitors = ListMonitors();
  for (const MonitorArea& monitor : monitors) {
    if (monitor.primary) monitor_ = monitor;
  }
  SetWindowPos(primary_, HWND_TOPMOST, monitor_.rect.left, monitor_.rect.top, WidthOf(monitor_.rect),
               HeightOf(monitor_.rect), SWP_NOACTIVATE);
  parts_.surface.RequestSize({Logical(WidthOf(monitor_.rect), monitor_.dpi),
                              Logical(HeightOf(monitor_.rect), monitor_.dpi), ScaleOf(monitor_)});
  for (const MonitorArea& monitor : monitors) {
    if (monitor.primary) continue;
    // Owned by the primary window: they go when it goes.
    HWND cover = MakeWindow(monitor.rect, primary_);
    if (cover == nullptr) continue;
    ::ShowWindow(cover, SW_SHOWNOACTIVATE);
    covers_.push_back(cover);
  }
}

void SaverWindow::InvalidateChanged() {
  const PixelRect area = parts_.tracked.TakeChangedArea();
  if (area.IsEmpty() || primary_ == nullptr) return;
  const RECT device = DeviceArea(area, parts_.surface.Scale());
  InvalidateRect(primary_, &device, FALSE);
  parts_.stats.FramePosted();
}

LRESULT CALLBACK SaverWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<SaverWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // Nothing may unwind into the system's code that called this.
  try {
    return self->Handle(window, message, wParam, lParam);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmoraq: saver window message %u failed: %s\n", message, e.what());
  } catch (...) {
    std::fprintf(stderr, "velmoraq: saver window message %u failed\n", message);
  }
  return 0;
}

LRESULT SaverWindow::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // An extra button's message answered with TRUE: otherwise the system also
  // sends it on as a command (browser back or forward) to whoever listens.
  if (HandleInput(window, message, wParam, lParam)) return message == WM_XBUTTONDOWN ? TRUE : 0;
  const bool primary = window == primary_;
  switch (message) {
    case WM_PAINT:
      if (!primary) break;
      {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        const RECT drawn = DeviceArea(parts_.tracked.DrawnArea(), parts_.surface.Scale());
        CopyPicture(dc, paint.rcPaint, parts_.surface, drawn);
        EndPaint(window, &paint);
        parts_.stats.FrameShown();
      }
      return 0;
    case WM_ERASEBKGND:
      // The picture paints every pixel it is asked for, black included.
      if (primary) return 1;
      break;
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
      // Every top-level window hears of a change; the primary one follows it
      // for all. A monitor's new dots per inch come with its area, so the
      // suggested rectangle of WM_DPICHANGED is not needed.
      if (primary) FollowMonitors();
      return 0;
    case WM_SETFOCUS:
      // Keys come to the saver from now on, and the pointer's events to
      // whichever of its windows, one on every monitor, it is over.
      if (primary) parts_.stats.HoldsInput();
      break;
    case WM_ACTIVATEAPP:
      FollowActivation(wParam != FALSE);
      break;
    case WM_ENDSESSION:
      // Windows may end the process as soon as this message has been handled,
      // so a stop flag for the cycle to act on later would come too late.
      if (wParam != FALSE) parts_.session->StopNow();
      return 0;
    case WM_CLOSE:
      Unload();
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      if (primary) primary_ = nullptr;
      std::erase(covers_, window);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void SaverWindow::FollowActivation(bool active) {
  // Windows tells the thread whose window was active that another program's
  // window is active now (a move between the saver's own windows is no such
  // news). Keys go there from now on, so the saver stops as on a key. While
  // its windows are still coming up they have lost nothing.
  if (active) {
    wasActive_ = true;
  } else if (wasActive_) {
    parts_.stopFlag.Raise();
  }
}

bool SaverWindow::HandleInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      parts_.session->Form_KeyDown(static_cast<std::int16_t>(wParam), ShiftState(HeldModifiers()));
      return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      parts_.session->Form_Click();
      return true;
    case WM_MOUSEMOVE: {
      // Positions on a cover are taken in the primary window's coordinates, so
      // the first-sample rule compares like with like.
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (window != primary_ && primary_ != nullptr) MapWindowPoints(window, primary_, &at, 1);
      parts_.session->Form_MouseMove(ButtonState(wParam), ShiftState(HeldModifiers()), static_cast<float>(at.x),
                                     static_cast<float>(at.y));
      return true;
    }
    default:
      return false;
  }
}
