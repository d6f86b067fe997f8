#include "platform/posix/termination_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <vector>

namespace {

extern "C" void LaunchersHandler(int /*signalNumber*/) {}

extern "C" void LaunchersInfoHandler(int /*signalNumber*/, siginfo_t* /*info*/, void* /*context*/) {}

struct Disposition {
  const char* name;
  void (*handler)(int);
  void (*infoHandler)(int, siginfo_t*, void*);
  bool relayed;  // whether SIGINT or SIGHUP reaches the callback while the relay lives
};

// What a launcher may have left a signal with: the default, ignored (nohup, a
// shell's trap ''), or a handler of its own, plain or with SA_SIGINFO.
const Disposition kDispositions[] = {
    {"default", SIG_DFL, nullptr, true},
    {"ignored", SIG_IGN, nullptr, false},
    {"handler", LaunchersHandler, nullptr, true},
    {"siginfo handler", nullptr, LaunchersInfoHandler, true},
};

void Install(int signalNumber, const Disposition& d) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGUSR1);  // a mask of its own, which must come back too
  if (d.infoHandler != nullptr) {
    action.sa_sigaction = d.infoHandler;
    action.sa_flags = SA_SIGINFO;
  } else {
    action.sa_handler = d.handler;
  }
  ASSERT_EQ(sigaction(signalNumber, &action, nullptr), 0);
}

struct sigaction Current(int signalNumber) {
  struct sigaction current {};
  sigaction(signalNumber, nullptr, &current);
  return current;
}

void ExpectSame(const struct sigaction& actual, const Disposition& d) {
  if (d.infoHandler != nullptr) {
    EXPECT_NE(actual.sa_flags & SA_SIGINFO, 0);
    EXPECT_EQ(actual.sa_sigaction, d.infoHandler);
  } else {
    EXPECT_EQ(actual.sa_flags & SA_SIGINFO, 0);
    EXPECT_EQ(actual.sa_handler, d.handler);
  }
  EXPECT_EQ(sigismember(&actual.sa_mask, SIGUSR1), 1);
}

TEST(TerminationSignals, RelaysSigtermAndWhatWasNotIgnoredAndRestoresEachEarlierAction) {
  for (int signalNumber : kTerminationSignals) {
    for (const Disposition& before : kDispositions) {
      SCOPED_TRACE(testing::Message() << "signal " << signalNumber << ", " << before.name);
      Install(signalNumber, before);
      // SIGTERM is served whatever the launcher left: it takes the screen back.
      const bool relayed = before.relayed || signalNumber == SIGTERM;
      int received = 0;
      int calls = 0;
      {
        TerminationSignals relay([&](int s) {
          received = s;
          ++calls;
        });
        if (!relayed) {
          EXPECT_EQ(Current(signalNumber).sa_handler, SIG_IGN) << "an ignored signal must stay ignored";
        }
        std::raise(signalNumber);
        EXPECT_EQ(calls, 0) << "the handler itself must not do the work";
        // What wakes the event loop: the pipe is readable once a signal came.
        pollfd pipe{relay.ReadFd(), POLLIN, 0};
        EXPECT_EQ(poll(&pipe, 1, 0), relayed ? 1 : 0);
        relay.Drain();
        EXPECT_EQ(calls, relayed ? 1 : 0);
        EXPECT_EQ(received, relayed ? signalNumber : 0);
      }
      ExpectSame(Current(signalNumber), before);
    }
    Install(signalNumber, kDispositions[0]);
  }
}

// Signals that come before the loop looks are served once, with the last of
// them; a look that finds nothing calls nothing. A signal served by a call that
// goes on leaves no watchdog behind to end the process later.
TEST(TerminationSignals, ServesWhatCameSinceTheLastLookOnce) {
  std::vector<int> received;
  TerminationSignals relay([&](int s) { received.push_back(s); });
  relay.Drain();
  EXPECT_TRUE(received.empty());
  std::raise(SIGINT);
  std::raise(SIGTERM);
  relay.Drain();
  relay.Drain();
  EXPECT_EQ(received, std::vector<int>{SIGTERM});
  usleep(static_cast<useconds_t>(TerminationSignals::kServeLimitNs / 1000 * 3 / 2));
}

// How a signal ends a process that nothing serves it in: at once, whatever
// the launcher blocked, or by the watchdog when the loop never looks. Each
// case runs in a child, which must end with status 0 and never reach the end.
TEST(TerminationSignalsDeathTest, EndWithStatusZeroWhenNothingServesThem) {
  const sigset_t terminations = [] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    return set;
  }();
  EXPECT_EXIT(
      {
        TerminationSignals relay;
        std::raise(SIGTERM);
        std::exit(3);
      },
      testing::ExitedWithCode(0), "")
      << "before a call is served, the handler itself ends the process";
  EXPECT_EXIT(
      {
        sigprocmask(SIG_BLOCK, &terminations, nullptr);
        std::raise(SIGTERM);
        TerminationSignals relay;
        std::exit(3);
      },
      testing::ExitedWithCode(0), "")
      << "a signal the launcher left blocked and pending ends the process as the relay starts";
  EXPECT_EXIT(
      {
        TerminationSignals relay;
        relay.Serve([](int) { std::exit(3); });
        std::raise(SIGTERM);
        for (;;) pause();
      },
      testing::ExitedWithCode(0), "")
      << "a loop stuck where it never drains the pipe is ended by the watchdog";
}

}  // namespace
