// The instance claim's display key reads DISPLAY the way xcb does, so that it
// names the display the program then connects to.

#include <gtest/gtest.h>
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

}  // namespace
