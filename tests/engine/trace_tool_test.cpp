// The trace tool as a script sees it: its output format and its answer to bad
// arguments.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TraceRun {
  int status;
  std::string out;
};

TraceRun RunTrace(const std::string& args) {
  const std::string command = std::string(VELMORAQ_TRACE_PATH) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string out;
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The games in a trace: pos, cand and move lines repeat, and each game closes
// with one end line after its capture. A line out of place, or a record that
// the output cuts short, is a fault, reported instead of the count.
struct TraceShape {
  int games = 0;
  std::string fault;
};

TraceShape ReadShape(const std::vector<std::string>& lines) {
  TraceShape shape;
  constexpr const char* kRecord[] = {"pos ", "cand ", "move "};
  std::size_t i = 0;
  while (i < lines.size()) {
    for (const char* start : kRecord) {
      if (i == lines.size()) {
        shape.fault = "the output ends before a \"" + std::string(start) + "\" line";
        return shape;
      }
      if (lines[i].rfind(start, 0) != 0) {
        shape.fault = "line " + std::to_string(i) + " is not a \"" + start + "\" line: " + lines[i];
        return shape;
      }
      ++i;
    }
    if (i < lines.size() && lines[i].rfind("end ", 0) == 0) {
      ++shape.games;
      ++i;
    }
  }
  return shape;
}

TEST(TraceShape, CutShortOrOutOfPlaceLinesAreFaults) {
  struct Case {
    std::vector<std::string> lines;
    int games;
    bool fault;
  };
  const Case kCases[] = {
      {{}, 0, false},
      {{"pos a", "cand b", "move c", "end d"}, 1, false},
      {{"pos a", "cand b", "move c", "pos e", "cand f", "move g", "end h"}, 1, false},
      {{"pos a"}, 0, true},
      {{"pos a", "cand b"}, 0, true},
      {{"pos a", "cand b", "move c", "end d", "pos e"}, 0, true},
      {{"pos a", "move c", "cand b"}, 0, true},
      {{"end d"}, 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.lines.size() << " lines, first " << (c.lines.empty() ? "" : c.lines[0]));
    const TraceShape shape = ReadShape(c.lines);
    EXPECT_EQ(!shape.fault.empty(), c.fault) << shape.fault;
    if (!c.fault) {
      EXPECT_EQ(shape.games, c.games);
    }
  }
}

TEST(TraceTool, WritesPositionCandidatesAndMoveForEveryMove) {
  const TraceRun run = RunTrace("--seed 5 --games 2");
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "pos lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  EXPECT_EQ(lines[1],
            "cand 1g1f 1i1h 2g2f 2h1h 2h3h 2h4h 2h5h 2h6h 2h7h 3g3f 3i3h 3i4h 4g4f 4i3h 4i4h 4i5h 5g5f 5i4h "
            "5i5h 5i6h 6g6f 6i5h 6i6h 6i7h 7g7f 7i6h 7i7h 8g8f 9g9f 9i9h");
  EXPECT_EQ(lines[2].rfind("move ", 0), 0u);

  const TraceShape shape = ReadShape(lines);
  EXPECT_EQ(shape.fault, "");
  EXPECT_EQ(shape.games, 2);
  EXPECT_EQ(RunTrace("--seed 5 --games 2").out, run.out);
}

TEST(TraceTool, BadArgumentsGetOneUsageLineAndStatusTwo) {
  for (const char* args :
       {"", "--seed 1", "--games 1", "--seed x --games 1", "--seed 1 --games 0", "--seed 1 --games -3",
        "--seed 1 --games 1 --extra", "--seed 1 --seed 2 --games 1", "--seed 1 --games 99999999999999999999"}) {
    SCOPED_TRACE(args);
    const TraceRun run = RunTrace(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Lines(run.out).size(), 1u);
    EXPECT_EQ(run.out.rfind("usage: velmoraq-trace", 0), 0u);
  }
}

}  // namespace
