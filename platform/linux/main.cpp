#include "platform/linux/linux_start.h"
#include "platform/posix/standard_streams.h"
#include "platform/posix/termination_signals.h"
#include "shell/command_line.h"

// The Linux program: hosted inside an X saver daemon's window, or on its own
// on Wayland or X11 (see ChooseDisplay); the shared start-up tells which.
int main(int argc, char** argv) {
  IgnoreBrokenPipes();
  OpenClosedStandardStreams();
  // As early as can be, before anything can wait or change the screen: from
  // here on a termination signal is never blocked nor lost (see
  // TerminationSignals). Only reopening closed standard streams may come
  // before, so that the signal pipe never takes fd 0, 1 or 2.
  TerminationSignals signals;
  LinuxStart start(argc, argv);
  Module1::ProgramStart(start);
  start.ServeWindows();
  return 0;
}
