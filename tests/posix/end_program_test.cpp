#include "platform/posix/end_program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int reportTo = -1;

void Report(char what) { [[maybe_unused]] const ssize_t n = write(reportTo, &what, 1); }

// Runs `end` in a child that has an exit handler and output still buffered,
// and returns what the child reported and printed, in order, then its exit
// status.
std::string EndInChild(void (*end)()) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    reportTo = ends[1];
    dup2(ends[1], STDOUT_FILENO);
    std::atexit([] { Report('x'); });
    FlushBeforeEnd([] { Report('f'); });
    // Buffered: stdout is a pipe now.
    std::printf("o");
    end();
    Report('r');  // a statement after the call
    std::exit(7);
  }
  close(ends[1]);
  std::string reported;
  char c = 0;
  while (read(ends[0], &c, 1) == 1) reported += c;
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return reported + " " + (WIFEXITED(status) ? std::to_string(WEXITSTATUS(status)) : "killed");
}

// The window system's queue and the output go out, and then nothing of the
// caller's runs: no statement after the call and no exit handler (nor, the
// same way, a destructor).
TEST(EndProgram, SendsWhatIsQueuedThenRunsNothingMore) {
  EXPECT_EQ(EndInChild([] { EndProgram(); }), "fo 0");
}

TEST(EndWithMessage, RunsNothingMoreAndKeepsItsStatus) {
  EXPECT_EQ(EndInChild([] { EndWithMessage("test end", 3); }), "o 3");
}

}  // namespace
