#include <windows.h>

#include "platform/win32/memory_font.h"
#include "platform/win32/start_platform.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*arguments*/, int /*show*/) {
  // wWinMain's own argument text drops the program's name by rules of its own;
  // the whole command line is split in one place.
  Win32Start start(GetCommandLineW());
  LoadBuiltInFont();
  Module1::ProgramStart(start);
  start.ServeWindows();
  return 0;
}
