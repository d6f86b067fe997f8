#include "platform/win32/process_life.h"

#include <windows.h>

#include <cstdio>

namespace {

// Local\: one saver per signed-in session; another user's saver on the same
// machine (fast user switching) is no reason to end.
constexpr wchar_t kMutexName[] = L"Local\\Velmoraq-ScreenSaver-Instance";

bool ClaimInstance() {
  // Never closed: the handle is the claim.
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
  const DWORD error = GetLastError();
  if (mutex == nullptr) {
    // The name taken by some other kind of object is no instance of ours;
    // running beside it beats not running at all.
    std::fprintf(stderr, "velmoraq: instance check failed (error %lu)\n", static_cast<unsigned long>(error));
    return false;
  }
  return error == ERROR_ALREADY_EXISTS;
}

}  // namespace

bool AnotherInstanceRunning() {
  static const bool taken = ClaimInstance();
  return taken;
}

void EndProgram() {
  // The saver's main routine is deep inside the match cycle when it ends, and
  // nothing on the way back up needs to run.
  std::fflush(nullptr);
  ExitProcess(0);
}
