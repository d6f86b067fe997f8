// Another program that Windows (here: Wine) lets end a running saver, each way
// a desktop does, and that then reports how the saver ended. It finds the
// saver by its window class, waits at most LIMIT_MS for it to end, and prints
// one line of what it saw; status 0 when the saver ended by itself with status
// 0, else 1 with the fault on that line.
//
//   velmoraq-wine-rival take-foreground LIMIT_MS
//       opens a window of its own, takes the foreground with it, and once the
//       saver has ended (or LIMIT_MS has passed) types `a` and Escape; a key
//       that reaches its window while the saver still runs is a fault.
//   velmoraq-wine-rival activate-app LIMIT_MS
//       sends the saver WM_ACTIVATEAPP(FALSE), as Windows does when another
//       program's window becomes active.
//   velmoraq-wine-rival end-session LIMIT_MS
//       sends WM_QUERYENDSESSION, then WM_ENDSESSION(TRUE), as Windows does
//       when the user signs out, and ends the saver's process as soon as the
//       message has been handled, as Windows may: whatever the saver has to
//       put back must be back by then.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kSaverClass[] = L"VelmoraqSaver";
constexpr wchar_t kOwnClass[] = L"VelmoraqWineRival";
// The status the rival gives a saver that it had to end itself.
constexpr UINT kEndedByRival = 99;

struct Saver {
  HWND window = nullptr;
  HANDLE process = nullptr;
};

BOOL CALLBACK FindPrimary(HWND window, LPARAM found) {
  wchar_t className[64] = L"";
  GetClassNameW(window, className, 64);
  // The covers on other monitors are owned by the window where the match plays.
  if (std::wcscmp(className, kSaverClass) != 0 || GetWindow(window, GW_OWNER) != nullptr) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

Saver FindSaver() {
  Saver saver;
  EnumWindows(FindPrimary, reinterpret_cast<LPARAM>(&saver.window));
  if (saver.window == nullptr) return saver;
  DWORD pid = 0;
  GetWindowThreadProcessId(saver.window, &pid);
  saver.process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
  return saver;
}

bool Runs(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

HANDLE gSaverProcess = nullptr;
// When the rival first saw the saver ended, by GetTickCount64.
ULONGLONG gSaverGoneAt = 0;
// The keys that reached the rival's window while the saver still ran.
std::string gKeysWhileSaverRan;
bool gEscapeReleased = false;

LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && Runs(gSaverProcess)) {
    gKeysWhileSaverRan += wParam == VK_ESCAPE ? " Escape" : wParam == 'A' ? " a" : " other";
  }
  if (message == WM_KEYUP && wParam == VK_ESCAPE) gEscapeReleased = true;
  return DefWindowProcW(window, message, wParam, lParam);
}

// Runs the rival's window's messages until done() or the saver's end (when
// untilSaverEnds), or until limitMs have passed.
template <typename Done>
void PumpUntil(DWORD limitMs, bool untilSaverEnds, Done done) {
  const ULONGLONG until = GetTickCount64() + limitMs;
  for (;;) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (gSaverGoneAt == 0 && !Runs(gSaverProcess)) gSaverGoneAt = GetTickCount64();
    if (done() || (untilSaverEnds && gSaverGoneAt != 0)) return;
    const ULONGLONG now = GetTickCount64();
    if (now >= until) return;
    MsgWaitForMultipleObjects(1, &gSaverProcess, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
  }
}

void Type(WORD key) {
  INPUT inputs[2]{};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof(INPUT));
}

// The fault, if any, of taking the foreground from the saver and typing.
std::string TakeForeground(DWORD limitMs) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = OwnWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kOwnClass;
  RegisterClassExW(&windowClass);
  HWND own = CreateWindowExW(0, kOwnClass, L"Rival", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (own == nullptr) return "no window of its own";
  ShowWindow(own, SW_SHOW);
  // A program started from the console may take the foreground; where the
  // system refuses, the rival's own test would prove nothing.
  if (!SetForegroundWindow(own) || GetForegroundWindow() != own) return "could not take the foreground";
  PumpUntil(limitMs, true, [] { return false; });
  Type('A');
  Type(VK_ESCAPE);
  // The keys reach whichever window holds the foreground: the rival's, once
  // the saver has gone, and also while it runs when it let the foreground go.
  PumpUntil(limitMs, false, [] { return gEscapeReleased; });
  if (!gKeysWhileSaverRan.empty()) return "keys reached the rival's window while the saver ran:" + gKeysWhileSaverRan;
  return {};
}

std::string SendActivateApp(const Saver& saver, DWORD limitMs) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(saver.window, WM_ACTIVATEAPP, FALSE, GetCurrentThreadId(), SMTO_NORMAL, limitMs, &answer) &&
      Runs(saver.process)) {
    return "the saver did not answer WM_ACTIVATEAPP";
  }
  PumpUntil(limitMs, true, [] { return false; });
  return {};
}

std::string EndSession(const Saver& saver, DWORD limitMs) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(saver.window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, limitMs, &answer)) {
    return "the saver did not answer WM_QUERYENDSESSION";
  }
  if (answer == FALSE) return "the saver refused to let the session end";
  // A saver that ends inside its handler never answers this one.
  SendMessageTimeoutW(saver.window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, limitMs, &answer);
  if (Runs(saver.process)) TerminateProcess(saver.process, kEndedByRival);
  if (WaitForSingleObject(saver.process, limitMs) == WAIT_OBJECT_0) gSaverGoneAt = GetTickCount64();
  return {};
}

int Usage() {
  std::fputs("usage: velmoraq-wine-rival take-foreground|activate-app|end-session LIMIT_MS\n", stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return Usage();
  const std::wstring how = argv[1];
  wchar_t* end = nullptr;
  const unsigned long limitMs = std::wcstoul(argv[2], &end, 10);
  if (end == argv[2] || *end != L'\0' || limitMs == 0) return Usage();
  if (how != L"take-foreground" && how != L"activate-app" && how != L"end-session") return Usage();

  const Saver saver = FindSaver();
  if (saver.process == nullptr) {
    std::puts("velmoraq-wine-rival: no saver window, or its process cannot be opened");
    return 1;
  }
  gSaverProcess = saver.process;
  const ULONGLONG start = GetTickCount64();
  std::string fault;
  if (how == L"take-foreground") {
    fault = TakeForeground(limitMs);
  } else if (how == L"activate-app") {
    fault = SendActivateApp(saver, limitMs);
  } else {
    fault = EndSession(saver, limitMs);
  }
  DWORD status = STILL_ACTIVE;
  GetExitCodeProcess(saver.process, &status);
  if (fault.empty() && status == STILL_ACTIVE) fault = "the saver still runs after " + std::to_string(limitMs) + " ms";
  if (fault.empty() && status == kEndedByRival) fault = "the saver was still running when its handler returned";
  if (fault.empty() && status != 0) fault = "the saver ended with status " + std::to_string(status);
  if (gSaverGoneAt == 0) gSaverGoneAt = GetTickCount64();
  if (!fault.empty()) {
    std::printf("velmoraq-wine-rival: %s\n", fault.c_str());
    return 1;
  }
  std::printf("the saver ended by itself, status 0, %llu ms after the rival began\n",
              static_cast<unsigned long long>(gSaverGoneAt - start));
  return 0;
}
