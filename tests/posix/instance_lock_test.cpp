#include "platform/posix/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

namespace {

// A name of this test process's own, so a saver running beside the tests is
// not disturbed.
std::string TestName(const char* what) { return "velmoraq-test-" + std::to_string(getpid()) + "-" + what; }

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

TEST(WaylandDisplayKey, OneKeyPerCompositorSocket) {
  // WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
  struct Environment {
    const char* waylandDisplay;
    const char* runtimeDir;
  };
  struct Case {
    Environment a;
    Environment b;
    bool same;
  };
  const Case kCases[] = {
      {{"wayland-0", "/run/user/1000"}, {"/run/user/1000/wayland-0", nullptr}, true},
      {{nullptr, "/run/user/1000"}, {"wayland-0", "/run/user/1000"}, true},
      {{"wayland-0", "/run/user/1000/"}, {"wayland-0", "/run/user/1000"}, true},
      {{"/run/user/1000//wayland-0", "/elsewhere"}, {"wayland-0", "/run/user/1000"}, true},
      {{"wayland-1", "/run/user/1000"}, {"wayland-0", "/run/user/1000"}, false},
      {{"wayland-0", "/run/user/1000"}, {"wayland-0", "/run/user/1001"}, false},
      {{"wayland-0", nullptr}, {"wayland-0", "/run/user/1000"}, false},
      {{"wayland-0", ""}, {"wayland-0", nullptr}, true},
  };
  for (const Case& c : kCases) {
    const auto shown = [](Environment s) {
      return std::string(s.waylandDisplay ? s.waylandDisplay : "(unset)") + " in " +
             (s.runtimeDir ? s.runtimeDir : "(unset)");
    };
    SCOPED_TRACE(shown(c.a) + " and " + shown(c.b));
    EXPECT_EQ(
        WaylandDisplayKey(c.a.waylandDisplay, c.a.runtimeDir) == WaylandDisplayKey(c.b.waylandDisplay, c.b.runtimeDir),
        c.same);
  }
}

// Whatever the display's text, the name fits the abstract namespace, is one
// word of harmless characters, and still tells displays apart.
TEST(InstanceName, FitsAndStaysApartForAnyDisplay) {
  const std::string user = "velmoraq-screensaver-uid-" + std::to_string(getuid()) + "-";
  const std::string longHost(300, 'h');
  const std::vector<std::string> keys = {
      "x11:local:0",
      "x11:local:1",
      "x11:tcp:" + longHost + "a:0",
      "x11:tcp:" + longHost + "b:0",
      "x11:unreadable:evil host\n0000000000000000: @velmoraq:0",
      "x11:unreadable:evil host\n0000000000000000: @velmoraq:1",
      "x11:tcp:ho@st:0",
      WaylandDisplayKey(("/" + longHost + "/wayland-0").c_str(), nullptr),
      WaylandDisplayKey(("/" + longHost + "/wayland-1").c_str(), nullptr),
      WaylandDisplayKey("wayland 0", "/run/user/1000"),
  };
  std::set<std::string> names;
  for (const std::string& key : keys) {
    const std::string name = InstanceName(key);
    SCOPED_TRACE(name);
    EXPECT_LE(name.size(), 107u);
    EXPECT_EQ(name.rfind(user, 0), 0u);
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._:/+-#"),
              std::string::npos);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), keys.size());
  // A key of plain characters is the name's tail as it stands, so the tools can write it down.
  EXPECT_EQ(InstanceName("x11:local:7"), user + "x11:local:7");
}

// Each process checks once, so every check runs in a child of its own.
bool OtherInstanceSeenByChild(const std::string& key) {
  const pid_t child = fork();
  if (child == 0) _exit(AnotherInstanceRunning(key) ? 1 : 0);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(AnotherInstanceRunning, OnlyOnTheSameDisplay) {
  const std::string display = "test-" + std::to_string(getpid()) + "-display";
  InstanceClaim running(InstanceName(display + "-a"));
  ASSERT_TRUE(running.Held());
  EXPECT_TRUE(OtherInstanceSeenByChild(display + "-a"));
  EXPECT_FALSE(OtherInstanceSeenByChild(display + "-b"));
}

}  // namespace
