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

// Pairs of DISPLAY values and whether a saver on one is a saver on the other.
TEST(X11DisplayKey, OneKeyPerHostAndDisplayNumber) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case kCases[] = {
      {":0", ":0.0", true},
      {":0", ":0.1", true},  // another screen of the same display
      {":0", "unix:0", true},
      {":0", "unix/:0", true},
      {":0", "unix/elsewhere:0", true},  // the protocol "unix" always means this machine's socket
      {":0", "/tmp/.X11-unix/X0", true},
      {":0", "/tmp/.X11-unix/X0.1", true},
      {":0", "/tmp//.X11-unix/./X0", true},
      {":0", ":1", false},
      {":1", "/tmp/.X11-unix/X01", false},  // no socket xcb would open for :1
      {":0", "localhost:0", false},         // TCP, perhaps to another server
      {":10", "localhost:10", false},       // ssh's forwarded display beside a local :10
      {"host:0.1", "host:0", true},
      {"host:0", "HOST:0", true},
      {"host:0", "tcp/host:0", true},
      {"host:0", "host:1", false},
      {"host:0", "other:0", false},
      {"host:0", ":0", false},
      {"[::1]:0", "::1:0", true},
      {"[::1]:0", ":0", false},
      {"/private/tmp/launchd-1/org.xquartz:0", "/private/tmp/launchd-1/org.xquartz:0.0", true},
      {"/private/tmp/launchd-1/org.xquartz:0", "/private/tmp/launchd-2/org.xquartz:0", false},
      {"/private/tmp/launchd-1/org.xquartz:0", ":0", false},
      {nullptr, nullptr, true},
      {nullptr, ":0", false},
      {"", ":0", false},
      {"no display", ":0", false},
      {":x", ":0", false},
      {":0.", ":0", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << (c.a ? c.a : "(unset)") << " and " << (c.b ? c.b : "(unset)"));
    EXPECT_EQ(X11DisplayKey(c.a) == X11DisplayKey(c.b), c.same);
  }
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
      X11DisplayKey(":0"),
      X11DisplayKey(":1"),
      X11DisplayKey((longHost + "a:0").c_str()),
      X11DisplayKey((longHost + "b:0").c_str()),
      X11DisplayKey("evil host\n0000000000000000: @velmoraq:0"),
      X11DisplayKey("evil host\n0000000000000000: @velmoraq:1"),
      X11DisplayKey("ho@st:0"),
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
  // A display the tools name by itself keeps a name they can write down.
  EXPECT_EQ(InstanceName(X11DisplayKey(":7.0")), user + "x11:local:7");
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
