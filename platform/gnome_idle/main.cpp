#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/gnome_idle/idle_loop.h"
#include "platform/gnome_idle/saver_child.h"
#include "platform/posix/standard_streams.h"
#include "shell/idle_starter.h"

// velmoraq-idle [SECONDS]: runs the saver beside it each time the GNOME
// session has been idle for SECONDS (300 by default).
int main(int argc, char** argv) {
  IgnoreBrokenPipes();
  OpenClosedStandardStreams();
  SaverChild::EndTogetherOnSignals();
  const IdleArguments arguments =
      ReadIdleArguments(std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (arguments.error) {
    std::fprintf(stderr, "velmoraq-idle: %s\n", arguments.error->c_str());
    return 2;
  }
  return RunIdleStarter(arguments.seconds);
}
