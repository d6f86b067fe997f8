#include "platform/posix/memory_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace {

TEST(MakeMemoryFile, ZeroBytesOfTheSizeInMemoryOnly) {
  constexpr std::size_t kBytes = 3 * 4096 + 5;
  std::string error;
  const int fd = MakeMemoryFile("velmoraq-test", kBytes, error);
  ASSERT_GE(fd, 0) << error;
  struct stat status {};
  ASSERT_EQ(fstat(fd, &status), 0);
  EXPECT_EQ(static_cast<std::size_t>(status.st_size), kBytes);
  char target[256] = {};
  ASSERT_GT(readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target).rfind("/memfd:velmoraq-test", 0), 0U) << target;
  unsigned char byte = 0xFF;
  EXPECT_EQ(pread(fd, &byte, 1, static_cast<off_t>(kBytes - 1)), 1);
  EXPECT_EQ(byte, 0);
  close(fd);
}

// Under a file-size limit (ulimit -f) the default action of SIGXFSZ would end
// the process without a word: the call must fail with a reason instead. In a
// child, whose limit and signal actions die with it.
TEST(MakeMemoryFile, AFileSizeLimitGivesAReasonNotASignal) {
  struct Case {
    std::size_t bytes;
    bool made;
  };
  constexpr rlim_t kLimit = rlim_t{100} * 1024;
  constexpr Case kCases[] = {{kLimit, true}, {kLimit + 1, false}, {std::size_t{8} << 20, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes under a limit of " + std::to_string(kLimit));
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      const rlimit limit{kLimit, kLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::string error;
      const int fd = MakeMemoryFile("velmoraq-test", c.bytes, error);
      const std::string seen = fd >= 0 ? "made" : error;
      [[maybe_unused]] const ssize_t n = write(report[1], seen.data(), seen.size());
      _exit(0);
    }
    close(report[1]);
    std::string seen;
    char ch = 0;
    while (read(report[0], &ch, 1) == 1) seen += ch;
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (c.made) {
      EXPECT_EQ(seen, "made");
    } else {
      EXPECT_EQ(seen, "the file-size limit (ulimit -f) is below the " + std::to_string(c.bytes) +
                          " bytes of the picture's memory file");
    }
  }
}

}  // namespace
