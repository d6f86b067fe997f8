#include "shell/command_line.h"
#include "shell/desktop_start.h"

int main(int argc, char** argv) {
  DesktopStart desktop(argc, argv);
  Module1::ProgramStart(desktop);
  return desktop.ServeWindows();
}
