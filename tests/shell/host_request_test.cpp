#include "shell/host_request.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Kind = HostRequest::Kind;

TEST(HostRequest, CommandLinesAndTheDaemonsVariable) {
  struct Case {
    std::vector<std::string_view> args;
    const char* variable;  // XSCREENSAVER_WINDOW, null when unset
    Kind kind;
    std::uint32_t window;
  };
  const Case kCases[] = {
      // The desktop switches stay the desktop's.
      {{}, nullptr, Kind::NotHosted, 0},
      {{"/s"}, nullptr, Kind::NotHosted, 0},
      {{"/c:1234"}, nullptr, Kind::NotHosted, 0},
      {{"-s"}, nullptr, Kind::NotHosted, 0},
      {{"-r"}, nullptr, Kind::NotHosted, 0},
      {{"/s"}, "", Kind::NotHosted, 0},
      // The daemon's forms.
      {{"--root"}, nullptr, Kind::RootWindow, 0},
      {{"-root"}, nullptr, Kind::RootWindow, 0},
      {{"--root"}, "0x1c00007", Kind::Window, 0x1c00007},
      {{"-root"}, "29360135", Kind::Window, 29360135},
      {{"-window-id", "0x400001"}, nullptr, Kind::Window, 0x400001},
      {{"--window-id", "4194305"}, nullptr, Kind::Window, 4194305},
      {{"--window-id=0X2A"}, nullptr, Kind::Window, 42},
      {{"-fps", "--root", "-visual", "default"}, nullptr, Kind::RootWindow, 0},
      // An explicit window beats the variable and --root, whatever their order.
      {{"--root", "-window-id", "77"}, "0x1c00007", Kind::Window, 77},
      // Started by the daemon with a desktop switch: still its window, never a
      // full-screen window of our own over the daemon's.
      {{"/s"}, "0x1c00007", Kind::Window, 0x1c00007},
      {{}, "12345", Kind::Window, 12345},
  };
  for (const Case& c : kCases) {
    std::string shown;
    for (std::string_view a : c.args) shown += std::string(a) + " ";
    SCOPED_TRACE(testing::Message() << "args '" << shown << "' variable " << (c.variable ? c.variable : "unset"));
    const HostRequest request = ReadHostRequest(c.args, c.variable);
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.window, c.window);
    EXPECT_TRUE(request.error.empty());
  }
}

TEST(HostRequest, BadWindowIdsGiveOneLineNamingTheValue) {
  const std::string huge(1 << 20, '7');
  struct Case {
    std::vector<std::string_view> args;
    const char* variable;
    std::string error;
  };
  const Case kCases[] = {
      {{"-window-id"}, nullptr, "-window-id needs a window id"},
      {{"--root", "--window-id"}, nullptr, "--window-id needs a window id"},
      {{"-window-id", "zz"}, nullptr, "not a window id: \"zz\""},
      {{"-window-id", "0"}, nullptr, "not a window id: \"0\""},
      {{"-window-id", "0x"}, nullptr, "not a window id: \"0x\""},
      {{"-window-id", "-5"}, nullptr, "not a window id: \"-5\""},
      {{"-window-id", " 5"}, nullptr, "not a window id: \" 5\""},
      {{"-window-id", "5 "}, nullptr, "not a window id: \"5 \""},
      {{"--window-id="}, nullptr, "not a window id: \"\""},
      // Past the 29 bits of an X resource id, and past 64 bits.
      {{"-window-id", "0x20000000"}, nullptr, "not a window id: \"0x20000000\""},
      {{"-window-id", "99999999999999999999999"}, nullptr, "not a window id: \"99999999999999999999999\""},
      {{"-window-id", "1\n2"}, nullptr, "not a window id: \"1?2\""},
      {{"-window-id", huge}, nullptr, "not a window id: \"" + huge.substr(0, 40) + "...\""},
      {{"--root"}, "garbage", "XSCREENSAVER_WINDOW is not a window id: \"garbage\""},
      {{"/s"}, "0x", "XSCREENSAVER_WINDOW is not a window id: \"0x\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.error.substr(0, 60));
    const HostRequest request = ReadHostRequest(c.args, c.variable);
    EXPECT_EQ(request.kind, Kind::Invalid);
    EXPECT_EQ(request.error, c.error);
    EXPECT_EQ(request.error.find('\n'), std::string::npos);
  }
}

TEST(ParseWindowId, BoundsOfAnXResourceId) {
  struct Case {
    std::string_view text;
    bool valid;
    std::uint32_t window;
  };
  constexpr Case kCases[] = {{"1", true, 1},
                             {"0x1", true, 1},
                             {"0x1fffffff", true, 0x1FFFFFFF},
                             {"536870911", true, 0x1FFFFFFF},
                             {"536870912", false, 0},
                             {"0x0", false, 0},
                             {"", false, 0},
                             {"+5", false, 0},
                             {"0b101", false, 0},
                             {"12abc", false, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::uint32_t window = 0;
    EXPECT_EQ(ParseWindowId(c.text, window), c.valid);
    if (c.valid) {
      EXPECT_EQ(window, c.window);
    }
  }
}

}  // namespace
