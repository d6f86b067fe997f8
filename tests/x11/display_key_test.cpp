// The instance claim's display key reads DISPLAY the way xcb does, so that it
// names the display the program then connects to.

#include "platform/x11/display_key.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include "platform/posix/instance_lock.h"

namespace {

TEST(X11DisplayKey, ReadsEveryDisplayAsXcbDoes) {
  // Odd numbers included: xcb reads them with strtoul, sign, blanks and all.
  const char* const kDisplays[] = {":0",    ":0.3",    "unix:2",       "host:5", "HOST:5.1",    "[::1]:4",
                                   "::1:4", ":+1",     ": 1",          ":-1",    ":4294967297", "host::0",
                                   ":",     "",        "no display",   ":1.",    ":1.x",        ":1 ",
                                   "a:b",   "tcp/h:3", "inet6/[::1]:9"};
  for (const char* display : kDisplays) {
    SCOPED_TRACE(display);
    char* host = nullptr;
    int number = -1;
    const bool readable = xcb_parse_display(display, &host, &number, nullptr) != 0;
    if (readable) {
      // The same display written plainly: xcb's host (local when empty) and number.
      const std::string plain = std::string(host) + ":" + std::to_string(number);
      EXPECT_EQ(X11DisplayKey(display), X11DisplayKey(plain.c_str())) << "plainly " << plain;
    } else {
      for (const char* display2 : {":0", ":1", "host:0"}) EXPECT_NE(X11DisplayKey(display), X11DisplayKey(display2));
    }
    std::free(host);
  }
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

// The tools find a saver's claim by the name of the display it covers
// (tools/saver-turn.sh, saver_claim).
TEST(X11DisplayKey, NamesTheClaimAsTheToolsWriteIt) {
  const std::string user = "velmoraq-screensaver-uid-" + std::to_string(getuid()) + "-";
  EXPECT_EQ(InstanceName(X11DisplayKey(":7.0")), user + "x11:local:7");
  EXPECT_EQ(InstanceName(X11DisplayKey(":7")), user + "x11:local:7");
}

}  // namespace
