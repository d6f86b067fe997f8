#include "platform/win32/message_box.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/memory_font.h"
#include "platform/win32/wide_text.h"

namespace {

// The ID the system gives the static control that holds a message box's text.
constexpr int kMessageTextId = 0xFFFF;

HHOOK hook = nullptr;
HFONT textFont = nullptr;

// The box measures its text in the system's face, where each Japanese
// character may be drawn narrower than ours (or as a box); the text control and
// the box grow so that our face's text fits on one line.
void FitText(HWND box, HWND text) {
  wchar_t buffer[256] = {};
  GetWindowTextW(text, buffer, static_cast<int>(std::size(buffer)));
  HDC dc = GetDC(text);
  const HGDIOBJ previous = SelectObject(dc, textFont);
  RECT needed{};
  DrawTextW(dc, buffer, -1, &needed, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  SelectObject(dc, previous);
  ReleaseDC(text, dc);

  RECT current{};
  GetWindowRect(text, &current);
  const int grow = std::max(0L, needed.right - needed.left - (current.right - current.left));
  const int growDown = std::max(0L, needed.bottom - needed.top - (current.bottom - current.top));
  if (grow == 0 && growDown == 0) return;
  MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&current), 2);
  SetWindowPos(text, nullptr, 0, 0, current.right - current.left + grow, current.bottom - current.top + growDown,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT outer{};
  GetWindowRect(box, &outer);
  SetWindowPos(box, nullptr, outer.left - grow / 2, outer.top, outer.right - outer.left + grow,
               outer.bottom - outer.top + growDown, SWP_NOZORDER | SWP_NOACTIVATE);
  // The OK button keeps its place under the text, centred again.
  HWND ok = GetDlgItem(box, IDOK);
  if (ok == nullptr) return;
  RECT button{};
  GetWindowRect(ok, &button);
  MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&button), 2);
  SetWindowPos(ok, nullptr, button.left + grow / 2, button.top + growDown, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The box is built by the system; its text control is ours to change only once
// the box exists and before it is shown, which is when it is first activated.
LRESULT CALLBACK WatchBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    const auto box = reinterpret_cast<HWND>(wParam);
    HWND text = GetDlgItem(box, kMessageTextId);
    if (text != nullptr && textFont != nullptr) {
      SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(textFont), TRUE);
      FitText(box, text);
    }
    // Once is enough: a box activated again keeps its font.
    UnhookWindowsHookEx(hook);
    hook = nullptr;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The size of the desktop's own message text, in our face.
HFONT MakeTextFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  int emPx = 12;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    emPx = std::max(1, static_cast<int>(metrics.lfMessageFont.lfHeight < 0 ? -metrics.lfMessageFont.lfHeight
                                                                           : metrics.lfMessageFont.lfHeight));
  }
  return CreateBuiltInFont(emPx);
}

}  // namespace

void ShowPlainMessageBox(std::string_view text, std::string_view title) {
  textFont = MakeTextFont();
  hook = SetWindowsHookExW(WH_CBT, WatchBox, nullptr, GetCurrentThreadId());
  const std::wstring wideText = Utf8ToWide(text);
  const std::wstring wideTitle = Utf8ToWide(title);
  MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), MB_OK);
  if (hook != nullptr) UnhookWindowsHookEx(hook);
  hook = nullptr;
  if (textFont != nullptr) DeleteObject(textFont);
  textFont = nullptr;
}
