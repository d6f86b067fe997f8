#include "platform/posix/standard_streams.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

std::string LinkOf(int fd) {
  char target[256] = {};
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "closed";
}

// Closes `closed` in a child, makes the streams safe, then opens a socket as
// the X or Wayland connection would. Returns what descriptors 0 to 2 then lead
// to, and the socket's number, as the child saw them.
std::string InChild(std::initializer_list<int> closed) {
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    for (const int fd : closed) close(fd);
    OpenClosedStandardStreams();
    const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
    const std::string seen =
        LinkOf(0) + " " + LinkOf(1) + " " + LinkOf(2) + " socket " + (connection > 2 ? "above 2" : "in 0-2");
    [[maybe_unused]] const ssize_t n = write(report[1], seen.data(), seen.size());
    _exit(0);
  }
  close(report[1]);
  std::string seen;
  char c = 0;
  while (read(report[0], &c, 1) == 1) seen += c;
  close(report[0]);
  waitpid(child, nullptr, 0);
  return seen;
}

// Whichever of the three a launcher closed, /dev/null stands in for it, the
// others are left as they were, and a connection opened next cannot take their
// numbers.
TEST(OpenClosedStandardStreams, DevNullInEveryClosedOneAndNothingElseChanged) {
  const std::vector<std::string> inherited = {LinkOf(0), LinkOf(1), LinkOf(2)};
  const std::initializer_list<int> kCases[] = {{}, {0}, {1}, {2}, {1, 2}, {0, 2}, {0, 1, 2}};
  for (const std::initializer_list<int>& closed : kCases) {
    std::vector<std::string> expected = inherited;
    std::string shown;
    for (const int fd : closed) {
      expected[static_cast<std::size_t>(fd)] = "/dev/null";
      shown += std::to_string(fd) + " ";
    }
    SCOPED_TRACE("closed: " + shown);
    EXPECT_EQ(InChild(closed), expected[0] + " " + expected[1] + " " + expected[2] + " socket above 2");
  }
}

}  // namespace
