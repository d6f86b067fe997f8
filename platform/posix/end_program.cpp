#include "platform/posix/end_program.h"

#include <unistd.h>

#include <cstdio>

namespace {

std::function<void()> flushBeforeEnd;

}  // namespace

void FlushBeforeEnd(std::function<void()> flush) { flushBeforeEnd = std::move(flush); }

void EndProgram() {
  // Exiting the usual way would run the destructors of the windows and the
  // session from inside a handler still using them; ending the process hands
  // every window and grab back to the window system in one step, once the
  // queued requests are out.
  if (flushBeforeEnd) flushBeforeEnd();
  std::fflush(nullptr);
  _exit(0);
}

void EndWithMessage(std::string_view message, int status) {
  std::fprintf(stderr, "velmoraq: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(nullptr);
  _exit(status);
}
