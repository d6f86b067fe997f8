#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/x11/desktop_start.h"
#include "platform/x11/hosted_saver.h"
#include "shell/command_line.h"
#include "shell/host_request.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const HostRequest host = ReadHostRequest(args, std::getenv("XSCREENSAVER_WINDOW"));
  if (host.kind == HostRequest::Kind::Invalid) {
    std::fprintf(stderr, "velmoraq: %s\n", host.error.c_str());
    return 2;
  }
  if (host.kind != HostRequest::Kind::NotHosted) RunHostedSaver(host);

  DesktopStart desktop(argc, argv);
  Module1::ProgramStart(desktop);
  return desktop.ServeWindows();
}
