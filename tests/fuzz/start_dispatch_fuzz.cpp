// Start-up with any argument bytes at all: whatever the desktop or a person hands
// over, the program ends up in exactly one row of the switch table.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/program_texts.h"
#include "shell/command_line.h"

namespace {

using Trace = std::vector<std::string>;

// What start-up asked of the desktop, in order. Nothing here opens a window.
class RecordingPlatform final : public Module1::StartPlatform {
 public:
  RecordingPlatform(std::string argumentText, bool otherInstance)
      : argumentText_(std::move(argumentText)), otherInstance_(otherInstance) {}

  bool AnotherInstanceRunning() override {
    trace.push_back("instance?");
    return otherInstance_;
  }
  std::string ArgumentText() override {
    trace.push_back("arguments");
    return argumentText_;
  }
  // Both front ends map a, c and p to A, C and P, and no other character to
  // those; the rest of their case mapping cannot change a row of the table.
  char32_t UpperCase(char32_t c) override { return c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c; }
  void ShowMessageBox(std::string_view text, std::string_view title) override {
    trace.push_back("box " + std::string(title) + ": " + std::string(text));
  }
  void EndProgram() override { trace.push_back("end"); }
  void LoadSaverWindow() override { trace.push_back("saver"); }
  void LoadSettingsDialog() override { trace.push_back("dialog"); }

  Trace trace;

 private:
  std::string argumentText_;
  bool otherInstance_;
};

// The table, from the bytes alone. A '/' and an ASCII letter are one byte and one
// character each in UTF-8, and neither can be the tail of a longer sequence, so
// the first two bytes decide whenever they are such characters; any other byte
// makes a first or second character that is none of the switches, and every
// byte, well-formed or not, makes at least one character, so only empty text
// has an empty switch.
Trace Expected(std::string_view text) {
  const Trace begin{"instance?", "arguments"};
  auto with = [&begin](std::initializer_list<std::string> rest) {
    Trace t = begin;
    t.insert(t.end(), rest);
    return t;
  };
  if (text.empty()) return with({"dialog"});
  if (text.size() >= 2 && text[0] == '/') {
    switch (text[1]) {
      case 'a':
      case 'A':
        return with({"box " + std::string(texts::kProgramTitle) + ": " + std::string(texts::kPasswordMessage), "end"});
      case 'c':
      case 'C':
        return with({"dialog"});
      case 'p':
      case 'P':
        return with({"end"});
      default:
        break;
    }
  }
  return with({"saver"});
}

std::string Shown(const Trace& trace) {
  std::string s;
  for (const std::string& step : trace) s += "[" + step + "]";
  return s;
}

void Check(const std::string& argumentText, bool otherInstance) {
  RecordingPlatform platform(argumentText, otherInstance);
  Module1::ProgramStart(platform);
  const Trace expected = otherInstance ? Trace{"instance?", "end"} : Expected(argumentText);
  if (platform.trace != expected) {
    std::fprintf(stderr, "start-up went %s, the table says %s (argument text of %zu bytes%s)\n",
                 Shown(platform.trace).c_str(), Shown(expected).c_str(), argumentText.size(),
                 otherInstance ? ", another instance running" : "");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // An argument vector as Linux passes it: a NUL ends each argument, so the NULs
  // are where the input splits.
  std::vector<std::string_view> arguments;
  for (std::size_t start = 0;;) {
    const std::size_t nul = input.find('\0', start);
    arguments.push_back(input.substr(start, nul == std::string_view::npos ? nul : nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }
  if (size == 0) arguments.clear();  // no argument at all, not one empty one
  Check(Module1::JoinArguments(arguments), false);

  // The whole input as one command line, NULs included, as a front end holding a
  // counted string could hand it over.
  Check(std::string(input), false);
  Check(std::string(input), true);
  return 0;
}
