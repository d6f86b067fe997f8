#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Each front end brings its own full case mapping; no lower-case letter but a, c
// and p maps to A, C or P, so ASCII decides the same rows.
char32_t AsciiUpper(char32_t c) { return c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c; }

// Records what start-up asks of the desktop, in order.
class RecordingPlatform final : public Module1::StartPlatform {
 public:
  RecordingPlatform(const std::vector<const char*>& arguments, bool otherInstance)
      : otherInstance_(otherInstance),
        argumentText_(Module1::JoinArguments(std::vector<std::string_view>(arguments.begin(), arguments.end()))) {}

  bool AnotherInstanceRunning() override {
    trace.push_back("instance?");
    return otherInstance_;
  }
  std::string ArgumentText() override {
    trace.push_back("arguments");
    return argumentText_;
  }
  char32_t UpperCase(char32_t c) override { return AsciiUpper(c); }
  void ShowMessageBox(std::string_view text, std::string_view title) override {
    trace.push_back("box " + std::string(title) + ": " + std::string(text));
  }
  void EndProgram() override { trace.push_back("end"); }
  void LoadSaverWindow() override { trace.push_back("saver"); }
  void LoadSettingsDialog() override { trace.push_back("dialog"); }
  HostRequest HostWindow() override { return host; }
  void LoadHostedSaver(const HostRequest& request) override {
    trace.push_back(request.kind == HostRequest::Kind::RootWindow ? "hosted root"
                                                                  : "hosted " + std::to_string(request.window));
  }
  void EndWithMessage(std::string_view text, int status) override {
    trace.push_back("failed " + std::to_string(status) + ": " + std::string(text));
  }

  HostRequest host;
  std::vector<std::string> trace;

 private:
  bool otherInstance_;
  std::string argumentText_;
};

using Trace = std::vector<std::string>;
const Trace kSettings{"instance?", "arguments", "dialog"};
const Trace kPreview{"instance?", "arguments", "end"};
const Trace kSaver{"instance?", "arguments", "saver"};
const Trace kPassword{"instance?", "arguments", "box Velmoraq: パスワードには対応していませんm(_ _)m", "end"};
const Trace kSecondInstance{"instance?", "end"};

struct DispatchCase {
  std::vector<const char*> arguments;
  bool otherInstance;
  const Trace* expected;
};

TEST(ProgramStart, FollowsTheSwitchTable) {
  const DispatchCase kCases[] = {
      {{}, false, &kSettings},
      {{""}, false, &kSettings},
      {{"/c:1234"}, false, &kSettings},
      {{"/c"}, false, &kSettings},
      {{"/C"}, false, &kSettings},
      {{"/cXYZ"}, false, &kSettings},
      {{"/C:0"}, false, &kSettings},
      {{"/p", "5678"}, false, &kPreview},
      {{"/P"}, false, &kPreview},
      {{"/a", "1234"}, false, &kPassword},
      {{"/A"}, false, &kPassword},
      {{"/s"}, false, &kSaver},
      {{"/S"}, false, &kSaver},
      {{"-s"}, false, &kSaver},
      {{"-c"}, false, &kSaver},
      {{"-p"}, false, &kSaver},
      {{"-a"}, false, &kSaver},
      {{"/"}, false, &kSaver},
      {{"s"}, false, &kSaver},
      {{"/ c"}, false, &kSaver},
      {{"/", "c"}, false, &kSaver},
      {{" /c"}, false, &kSaver},
      {{"", ""}, false, &kSaver},
      // Not UTF-8 at all, and a slash followed by a cut-off character.
      {{"\xff\xfe\x80"}, false, &kSaver},
      {{"/\xc3"}, false, &kSaver},
      {{"/a"}, true, &kSecondInstance},
      {{"/c"}, true, &kSecondInstance},
      {{}, true, &kSecondInstance},
      {{"/p"}, true, &kSecondInstance},
      {{"/s"}, true, &kSecondInstance},
  };
  for (const DispatchCase& c : kCases) {
    std::string shown;
    for (const char* a : c.arguments) shown += std::string("[") + a + "]";
    SCOPED_TRACE(testing::Message() << "arguments " << shown << (c.otherInstance ? ", another instance" : ""));
    RecordingPlatform platform(c.arguments, c.otherInstance);
    Module1::ProgramStart(platform);
    EXPECT_EQ(platform.trace, *c.expected);
  }
}

// A daemon's window wins over every switch and over another instance: the
// daemon runs one saver per monitor and a preview beside them. A request that
// cannot be read is one line and status 2, before anything else is asked.
TEST(ProgramStart, HostedModeComesFirstAndClaimsNothing) {
  // The request's text as a plain pointer: a table of std::string members
  // trips the Windows build's -O3 into a false "maybe uninitialized".
  struct Case {
    HostRequest::Kind kind;
    std::uint32_t window;
    const char* error;
    const char* argument;
    Trace expected;
  };
  const Case kCases[] = {
      {HostRequest::Kind::Window, 0x1c00007, "", "/s", {"hosted 29360135"}},
      {HostRequest::Kind::Window, 42, "", "/c", {"hosted 42"}},
      {HostRequest::Kind::RootWindow, 0, "", "/p", {"hosted root"}},
      {HostRequest::Kind::Invalid, 0, "not a window id: \"zz\"", "/s", {"failed 2: not a window id: \"zz\""}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected.front());
    for (const bool otherInstance : {false, true}) {
      RecordingPlatform platform({c.argument}, otherInstance);
      platform.host.kind = c.kind;
      platform.host.window = c.window;
      platform.host.error = c.error;
      Module1::ProgramStart(platform);
      EXPECT_EQ(platform.trace, c.expected);
    }
  }
}

TEST(SwitchOf, TakesTwoCharactersAndUpperCasesThem) {
  struct Case {
    const char* argumentText;
    std::u32string expected;
  };
  const Case kCases[] = {
      {"", U""},
      {"a", U"A"},
      {"/c:1234", U"/C"},
      {"-p", U"-P"},
      {" /c", U" /"},
      // Characters, not bytes or UTF-16 units: a letter outside the basic plane
      // is one character.
      {"𝐚bc", U"𝐚B"},
      {"é1", U"é1"},
      // Bytes that are no UTF-8 are a replacement character each; a sequence cut
      // short, overlong or naming a surrogate is no character either.
      {"\xff\xfe\x80", U"\xFFFD\xFFFD"},
      {"/\xc3", U"/\xFFFD"},
      {"\xc0\xaf"
       "c",
       U"\xFFFD\xFFFD"},
      {"\xed\xa0\x80", U"\xFFFD\xFFFD"},
      {"\xf4\x90\x80\x80", U"\xFFFD\xFFFD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.argumentText);
    EXPECT_EQ(Module1::SwitchOf(c.argumentText, AsciiUpper), c.expected);
  }
}

TEST(JoinArguments, JoinsWithSingleBlanks) {
  EXPECT_EQ(Module1::JoinArguments({"/p", "", "5678"}), "/p  5678");
  EXPECT_EQ(Module1::JoinArguments({}), "");
}

}  // namespace
