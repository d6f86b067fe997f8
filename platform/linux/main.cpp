#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/linux/linux_start.h"
#include "platform/posix/standard_streams.h"
#include "platform/posix/termination_signals.h"
#include "platform/x11/hosted_saver.h"
#include "shell/command_line.h"
#include "shell/host_request.h"

// The Linux program: hosted inside an X saver daemon's window, or on its own
// on Wayland or X11 (see ChooseDisplay).
int main(int argc, char** argv) {
  IgnoreBrokenPipes();
  OpenClosedStandardStreams();
  // As early as can be, before anything can wait or change the screen: from
  // here on a termination signal is never blocked nor lost (see
  // TerminationSignals). Only reopening closed standard streams may come
  // before, so that the signal pipe never takes fd 0, 1 or 2.
  TerminationSignals signals;
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const HostRequest host = ReadHostRequest(args, std::getenv("XSCREENSAVER_WINDOW"));
  if (host.kind == HostRequest::Kind::Invalid) {
    std::fprintf(stderr, "velmoraq: %s\n", host.error.c_str());
    return 2;
  }
  // The daemons that host a saver are X11's: hosted mode never looks at Wayland.
  if (host.kind != HostRequest::Kind::NotHosted) RunHostedSaver(host);

  LinuxStart start(argc, argv);
  Module1::ProgramStart(start);
  start.ServeWindows();
  return 0;
}
