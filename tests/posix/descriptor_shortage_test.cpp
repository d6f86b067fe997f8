#include "platform/posix/descriptor_shortage.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>

namespace {

TEST(DescriptorShortage, NamesTheLimitThatWasReached) {
  struct Case {
    int error;
    std::optional<std::uint64_t> limit;
    const char* said;
  };
  const Case cases[] = {
      {EMFILE, 6, "too many open files (ulimit -n is 6)"},
      {EMFILE, 1048576, "too many open files (ulimit -n is 1048576)"},
      {EMFILE, std::nullopt, "too many open files"},
      // The system's table: the process's limit is beside the point.
      {ENFILE, 6, "too many open files in the whole system"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(IsDescriptorShortage(c.error));
    EXPECT_EQ(DescribeDescriptorShortage(c.error, c.limit), c.said);
  }
  for (const int other : {0, ECONNREFUSED, ENOENT, EACCES}) EXPECT_FALSE(IsDescriptorShortage(other)) << other;
}

TEST(DescriptorShortage, ReadsTheProcessesOwnSoftLimit) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit lowered{7, limit.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const std::string said = DescriptorShortage(EMFILE);
  setrlimit(RLIMIT_NOFILE, &limit);
  EXPECT_EQ(said, "too many open files (ulimit -n is 7)");
}

}  // namespace
