// Asks Windows (here: Wine) what the end-to-end test cannot see from X: the
// screen-saver setting, whether the pointer is shown, and the texts and places
// of the top-level windows and their controls, and the screen savers Windows'
// Screen Saver Settings dialog lists. Output is UTF-8, one line per item.
//
//   velmoraq-wine-probe screensaver-active        prints 0 or 1
//   velmoraq-wine-probe set-screensaver-active 0|1
//   velmoraq-wine-probe cursor                    prints shown or hidden
//   velmoraq-wine-probe windows                   one line per visible top-level
//       window, one for its close button and one per control in it, tab-separated:
//       window|close-button|control  class  left top right bottom (screen pixels)  text
//   velmoraq-wine-probe screen-savers             one line per saver the dialog
//       lists, tab-separated: its full path, then the name it shows

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Straight to the handle: the C runtime would turn UTF-8 into the console's code page.
void Print(const std::string& utf8) {
  const std::string line = utf8 + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::string Describe(const char* kind, HWND window) {
  wchar_t className[256] = L"";
  GetClassNameW(window, className, 256);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  RECT r{};
  GetWindowRect(window, &r);
  char place[96];
  std::snprintf(place, sizeof place, "%ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
  return std::string(kind) + "\t" + Utf8(className) + "\t" + place + "\t" + Utf8(text);
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
  if (IsWindowVisible(control)) Print(Describe("control", control));
  return TRUE;
}

BOOL CALLBACK PrintTopLevel(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  Print(Describe("window", window));
  // The close button as the window itself answers a hit test along its title bar.
  TITLEBARINFO bar{};
  bar.cbSize = sizeof bar;
  if (GetTitleBarInfo(window, &bar) && !IsRectEmpty(&bar.rcTitleBar)) {
    const LONG y = (bar.rcTitleBar.top + bar.rcTitleBar.bottom) / 2;
    LONG left = -1, right = -1;
    for (LONG x = bar.rcTitleBar.left; x < bar.rcTitleBar.right; ++x) {
      DWORD_PTR hit = HTNOWHERE;
      if (!SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 1000, &hit)) break;
      if (hit == HTCLOSE) {
        if (left < 0) left = x;
        right = x + 1;
      }
    }
    if (left >= 0) {
      char place[96];
      std::snprintf(place, sizeof place, "%ld %ld %ld %ld", left, y, right, y + 1);
      Print(std::string("close-button\t\t") + place + "\t");
    }
  }
  EnumChildWindows(window, PrintControl, 0);
  return TRUE;
}

// The savers in one folder as the Screen Saver Settings dialog finds them:
// every *.scr that is not hidden, named by string 1 of its resources, or by its
// file name when it has none.
void PrintScreenSavers(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L"\\*.scr").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY)) continue;
    const std::wstring path = folder + L"\\" + found.cFileName;
    std::wstring name = found.cFileName;
    if (const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
      wchar_t text[256] = L"";
      if (LoadStringW(module, 1, text, 256) > 0) name = text;
      FreeLibrary(module);
    }
    Print(Utf8(path) + "\t" + Utf8(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

std::wstring SystemFolder(UINT(WINAPI* get)(LPWSTR, UINT)) {
  wchar_t folder[MAX_PATH] = L"";
  const UINT length = get(folder, MAX_PATH);
  return std::wstring(folder, length < MAX_PATH ? length : 0);
}

// Under Wine a process that uses the display, as the saver does, reads and
// writes the screen-saver setting as the X server's own; one that never does
// sees only a registry value. The probe asks as the saver would.
void UseTheDisplay() { ReleaseDC(nullptr, GetDC(nullptr)); }

int Failed(const char* call) {
  std::fprintf(stderr, "velmoraq-wine-probe: %s failed (error %lu)\n", call, GetLastError());
  return 1;
}

int Usage() {
  std::fputs(
      "usage: velmoraq-wine-probe screensaver-active | set-screensaver-active 0|1 | cursor | windows | "
      "screen-savers\n",
      stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::wstring> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == L"screensaver-active") {
    UseTheDisplay();
    BOOL active = FALSE;
    if (!SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0)) return Failed("SystemParametersInfoW");
    Print(active ? "1" : "0");
    return 0;
  }
  if (args.size() == 2 && args[0] == L"set-screensaver-active" && (args[1] == L"0" || args[1] == L"1")) {
    UseTheDisplay();
    // The setting as a user's control panel leaves it: saved, and announced.
    const BOOL value = args[1] == L"1" ? TRUE : FALSE;
    BOOL active = !value;
    // Reading it back also makes Wine send the change to the X server before
    // the probe ends.
    if (!SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, static_cast<UINT>(value), nullptr,
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) ||
        !SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0) || active != value) {
      std::fputs("velmoraq-wine-probe: the screen-saver setting did not change\n", stderr);
      return 1;
    }
    return 0;
  }
  if (args.size() == 1 && args[0] == L"cursor") {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    if (!GetCursorInfo(&info)) return Failed("GetCursorInfo");
    Print(info.flags & CURSOR_SHOWING ? "shown" : "hidden");
    return 0;
  }
  if (args.size() == 1 && args[0] == L"windows") {
    EnumWindows(PrintTopLevel, 0);
    return 0;
  }
  if (args.size() == 1 && args[0] == L"screen-savers") {
    // The folders the dialog searches: System32, then the Windows folder.
    PrintScreenSavers(SystemFolder(GetSystemDirectoryW));
    PrintScreenSavers(SystemFolder(GetWindowsDirectoryW));
    return 0;
  }
  return Usage();
}
