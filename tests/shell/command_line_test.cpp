#include "shell/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records what start-up asks of the desktop, in order.
class RecordingPlatform final : public Module1::StartPlatform {
 public:
  RecordingPlatform(std::vector<const char*> arguments, bool otherInstance) : otherInstance_(otherInstance) {
    arguments.insert(arguments.begin(), "velmoraq");
    argumentText_ = Module1::ArgumentText(static_cast<int>(arguments.size()), arguments.data());
  }

  bool AnotherInstanceRunning() override {
    trace.push_back("instance?");
    return otherInstance_;
  }
  QString ArgumentText() override {
    trace.push_back("arguments");
    return argumentText_;
  }
  void ShowMessageBox(const QString& text, const QString& title) override {
    trace.push_back("box " + title.toStdString() + ": " + text.toStdString());
  }
  void EndProgram() override { trace.push_back("end"); }
  void LoadSaverWindow() override { trace.push_back("saver"); }
  void LoadSettingsDialog() override { trace.push_back("dialog"); }

  std::vector<std::string> trace;

 private:
  bool otherInstance_;
  QString argumentText_;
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

TEST(SwitchOf, TakesTwoCharactersAndUpperCasesLetters) {
  struct Case {
    const char* argumentText;
    const char* expected;
  };
  const Case kCases[] = {
      {"", ""},
      {"a", "A"},
      {"/c:1234", "/C"},
      {"-p", "-P"},
      {" /c", " /"},
      // Characters, not bytes or UTF-16 units: a full-width letter is upper-cased
      // whole, and a letter outside the basic plane is one character.
      {"/ｃx", "/Ｃ"},
      {"𝐚bc", "𝐚B"},
      {"é1", "É1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.argumentText);
    EXPECT_EQ(Module1::SwitchOf(QString::fromUtf8(c.argumentText)), QString::fromUtf8(c.expected));
  }
}

TEST(ArgumentText, JoinsArgumentsWithSingleBlanks) {
  const char* arguments[] = {"velmoraq", "/p", "", "5678"};
  EXPECT_EQ(Module1::ArgumentText(4, arguments), QStringLiteral("/p  5678"));
  EXPECT_EQ(Module1::ArgumentText(1, arguments), QString());
}

}  // namespace
