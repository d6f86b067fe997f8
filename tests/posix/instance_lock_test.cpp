#include "platform/posix/instance_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

namespace {

// A name of this test process's own, so a saver running beside the tests is
// not disturbed.
std::string TestName(const char* what) {
  return "velmoraq-test-" + std::to_string(getpid()) + "-" + what;
}

TEST(InstanceClaim, OneHolderAtATimeAndFreeAgainAfterwards) {
  const std::string name = TestName("holder");
  {
    InstanceClaim first(name);
    ASSERT_TRUE(first.Held());
    EXPECT_FALSE(first.TakenByOther());
    InstanceClaim second(name);
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(second.TakenByOther());
    InstanceClaim unrelated(TestName("other"));
    EXPECT_TRUE(unrelated.Held());
  }
  InstanceClaim later(name);
  EXPECT_TRUE(later.Held());
}

TEST(InstanceClaim, EndsWithAProcessKilledOutright) {
  const std::string name = TestName("killed");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceClaim claim(name);
    const char held = claim.Held() ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = write(ready[1], &held, 1);
    pause();
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  EXPECT_TRUE(InstanceClaim(name).TakenByOther());

  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(InstanceClaim(name).Held());
  close(ready[0]);
  close(ready[1]);
}

TEST(InstanceName, BelongsToTheUser) {
  EXPECT_NE(InstanceName().find("uid-" + std::to_string(getuid())), std::string::npos);
}

}  // namespace
