#include "shell/idle_starter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// One step of a session as the bus reports it: the idle time reached
// ("idle"), input ("active"), the inhibitors changed ("recheck"), the saver
// ended ("ended"); with what stood in the way then.
struct Step {
  const char* event;
  bool inhibited = false;
  bool locked = false;
  bool idlePastLimit = true;
};

// Runs the steps and names each decision; "-" where the step decides nothing.
std::vector<std::string> Decide(const std::vector<Step>& steps) {
  IdleStarter starter;
  std::vector<std::string> decisions;
  for (const Step& s : steps) {
    const IdleStarter::Obstacles now{s.inhibited, s.locked};
    const std::string_view event = s.event;
    if (event == "idle") {
      decisions.emplace_back(DecisionName(starter.IdleReached(now)));
    } else if (event == "recheck") {
      decisions.emplace_back(DecisionName(starter.InhibitorsChanged(now, s.idlePastLimit)));
    } else if (event == "active") {
      starter.UserActive();
      decisions.emplace_back("-");
    } else if (event == "ended") {
      starter.SaverEnded();
      decisions.emplace_back("-");
    } else {
      ADD_FAILURE() << "unknown step " << event;
    }
  }
  return decisions;
}

TEST(IdleStarter, FollowsTheSessionTable) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  const Case kCases[] = {
      {"idle starts the saver", {{"idle"}}, {"start"}},
      {"again after input and the next idle period",
       {{"idle"}, {"active"}, {"ended"}, {"idle"}},
       {"start", "-", "-", "start"}},
      // The saver may end before Mutter reports the input that ended it.
      {"saver ends before the input is reported",
       {{"idle"}, {"ended"}, {"active"}, {"idle"}},
       {"start", "-", "-", "start"}},
      {"never two savers", {{"idle"}, {"active"}, {"idle"}}, {"start", "-", "wait"}},
      // A saver that failed (no focus, no display) is not retried in a loop
      // while the session stays idle.
      {"a failed saver waits for the next idle period",
       {{"idle"}, {"ended"}, {"recheck"}, {"active"}, {"idle"}},
       {"start", "-", "wait", "-", "start"}},
      {"an inhibitor holds it back", {{"idle", true}}, {"inhibited"}},
      {"the lock screen holds it back", {{"idle", false, true}}, {"locked"}},
      {"an inhibitor wins over the lock screen in the report", {{"idle", true, true}}, {"inhibited"}},
      {"released while still idle past the time: starts then",
       {{"idle", true}, {"recheck", false, false, true}},
       {"inhibited", "start"}},
      // Mutter counts the idle time afresh at the release: its watch decides.
      {"released, the idle time counted afresh: the next idle period starts it",
       {{"idle", true}, {"recheck", false, false, false}, {"recheck", false, false, true}, {"idle"}},
       {"inhibited", "wait", "wait", "start"}},
      {"one of two inhibitors released",
       {{"idle", true}, {"recheck", true}, {"recheck"}},
       {"inhibited", "inhibited", "start"}},
      {"released under the lock screen", {{"idle", true}, {"recheck", false, true}}, {"inhibited", "locked"}},
      {"input after holding back drops the start",
       {{"idle", true}, {"active"}, {"recheck"}},
       {"inhibited", "-", "wait"}},
      {"an inhibitor change with no idle time reached", {{"recheck"}}, {"wait"}},
      {"an inhibitor change while the saver runs", {{"idle"}, {"recheck"}}, {"start", "wait"}},
      {"idle past an inhibitor that is gone by the next period",
       {{"idle", true}, {"active"}, {"idle"}},
       {"inhibited", "-", "start"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decide(c.steps), c.expected);
  }
}

TEST(ReadIdleArguments, TakesOneNumberOfSeconds) {
  struct Case {
    std::vector<std::string_view> arguments;
    int seconds;  // 0: an error
  };
  const Case kCases[] = {
      {{}, 300},           {{"1"}, 1},
      {{"2"}, 2},          {{"0300"}, 300},
      {{"86400"}, 86'400}, {{"86401"}, 0},
      {{"0"}, 0},          {{""}, 0},
      {{"-5"}, 0},         {{"+5"}, 0},
      {{" 5"}, 0},         {{"5s"}, 0},
      {{"1e3"}, 0},        {{"99999999999999999999999999"}, 0},
      {{"5", "6"}, 0},     {{"--help"}, 0},
  };
  for (const Case& c : kCases) {
    std::string shown;
    for (std::string_view a : c.arguments) shown.append("[").append(a).append("]");
    SCOPED_TRACE(shown);
    const IdleArguments read = ReadIdleArguments(c.arguments);
    if (c.seconds == 0) {
      ASSERT_TRUE(read.error.has_value());
      EXPECT_EQ(read.error->find('\n'), std::string::npos);
    } else {
      EXPECT_FALSE(read.error.has_value()) << *read.error;
      EXPECT_EQ(read.seconds, c.seconds);
    }
  }
}

}  // namespace
