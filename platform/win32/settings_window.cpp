#include "platform/win32/settings_window.h"

#include <cstdio>
#include <exception>
#include <string>

#include "platform/win32/memory_font.h"
#include "platform/win32/process_life.h"
#include "platform/win32/wide_text.h"

namespace {

using settings_dialog::ControlKind;
using settings_dialog::kControls;

constexpr wchar_t kWindowClass[] = L"VelmoraqSettings";
// A thin fixed frame: a caption with the window menu and its close button, no
// sizing border, no minimise or maximise box.
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = 0;
// Control IDs past IDOK and IDCANCEL: the dialog manager sends those two for
// Enter and Escape pressed elsewhere, and neither button may answer them.
constexpr int kFirstControlId = 100;
// The desktop's usual dialog text size.
constexpr int kFontPoints = 9;

int Scaled(int px, UINT dpi) { return MulDiv(px, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

UINT DpiOf(HWND window) {
  const UINT dpi = window != nullptr ? GetDpiForWindow(window) : 0;
  return dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// The outer size that gives the client area its exact size at this dpi.
SIZE OuterSize(UINT dpi) {
  RECT frame{0, 0, Scaled(settings_dialog::kInnerWidth, dpi), Scaled(settings_dialog::kInnerHeight, dpi)};
  if (!AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi)) {
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  }
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace

SettingsWindow::SettingsWindow() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    std::fprintf(stderr, "velmoraq: the settings window class could not be registered\n");
  }
}

SettingsWindow::~SettingsWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
}

void SettingsWindow::Load() {
  const std::wstring title = Utf8ToWide(settings_dialog::kTitle);
  window_ = CreateWindowExW(kExStyle, kWindowClass, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) {
    std::fprintf(stderr, "velmoraq: no settings window (error %lu)\n", static_cast<unsigned long>(GetLastError()));
    return;
  }
  // Created in tab order: the dialog manager moves the focus in the order the
  // controls were made, and only the buttons take it.
  for (int order = 0; order < static_cast<int>(kControls.size()); ++order) {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
      const settings_dialog::Control& control = kControls[i];
      if (control.tabIndex != order) continue;
      const bool button = control.kind == ControlKind::PushButton;
      const std::wstring caption = Utf8ToWide(control.caption);
      const DWORD style = WS_CHILD | WS_VISIBLE | (button ? BS_PUSHBUTTON | WS_TABSTOP : SS_LEFT | SS_NOPREFIX);
      controls_[i] = CreateWindowExW(0, button ? L"BUTTON" : L"STATIC", caption.c_str(), style, 0, 0, 0, 0, window_,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)),
                                     GetModuleHandleW(nullptr), nullptr);
    }
  }
  LayOut(DpiOf(window_));

  // Centred on the monitor the system chose for it, inside its work area.
  RECT outer{};
  GetWindowRect(window_, &outer);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  lastFocus_ = Control("Command1");
  SetFocus(lastFocus_);
}

void SettingsWindow::LayOut(UINT dpi) {
  const SIZE outer = OuterSize(dpi);
  SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Our own Japanese face: the system may have none, and a label in a face
  // without its glyphs shows empty boxes.
  HFONT font = CreateBuiltInFont(MulDiv(kFontPoints, static_cast<int>(dpi), 72));
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const settings_dialog::Control& control = kControls[i];
    SetWindowPos(controls_[i], nullptr, Scaled(control.left, dpi), Scaled(control.top, dpi), Scaled(control.width, dpi),
                 Scaled(control.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
}

HWND SettingsWindow::Control(std::string_view name) const {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (kControls[i].name == name) return controls_[i];
  }
  return nullptr;
}

bool SettingsWindow::HandleDialogKey(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_CHAR) return false;
  if (message.wParam == VK_ESCAPE) return true;
  if (message.wParam != VK_RETURN) return false;
  const HWND focus = GetFocus();
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (kControls[i].kind == ControlKind::PushButton && controls_[i] == focus) {
      if (message.message == WM_KEYDOWN) SendMessageW(focus, BM_CLICK, 0, 0);
      return true;
    }
  }
  // From anywhere else Enter presses nothing.
  return true;
}

void SettingsWindow::ServeUntilClosed() {
  MSG message{};
  while (window_ != nullptr && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (HandleDialogKey(message)) continue;
    if (IsDialogMessageW(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  std::int16_t cancel = 0;
  session_.Form_Unload(cancel);
}

void SettingsWindow::UnloadDialog() {
  if (window_ != nullptr) DestroyWindow(window_);
}

void SettingsWindow::EndProgram() {
  if (window_ != nullptr) DestroyWindow(window_);
  ::EndProgram();
}

LRESULT CALLBACK SettingsWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* self = static_cast<SettingsWindow*>(create->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<SettingsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // Nothing may unwind into the system's code that called this.
  try {
    return self->Handle(message, wParam, lParam);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmoraq: settings window message %u failed: %s\n", message, e.what());
  } catch (...) {
    std::fprintf(stderr, "velmoraq: settings window message %u failed\n", message);
  }
  return 0;
}

LRESULT SettingsWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      if (HIWORD(wParam) != BN_CLICKED) break;
      const int index = LOWORD(wParam) - kFirstControlId;
      if (index < 0 || index >= static_cast<int>(kControls.size())) return 0;
      if (kControls[index].name == "Command1") session_.Command1_Click();
      if (kControls[index].name == "Command2") session_.Command2_Click();
      return 0;
    }
    case DM_GETDEFID:
      // No default button: Enter from elsewhere presses nothing.
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ != nullptr) {
        SetFocus(lastFocus_);
      }
      return 0;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      LayOut(HIWORD(wParam));
      return 0;
    }
    case WM_NCDESTROY: {
      const HWND window = window_;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}
