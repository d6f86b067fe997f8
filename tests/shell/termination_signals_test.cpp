#include "platform/qt/termination_signals.h"

#include <csignal>

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(TerminationSignals, EachSignalBecomesOneCallOnTheEventLoop) {
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    int received = 0;
    int calls = 0;
    {
      TerminationSignals relay([&](int s) {
        received = s;
        ++calls;
      });
      std::raise(signalNumber);
      EXPECT_EQ(calls, 0) << "the handler itself must not do the work";
      QCoreApplication::processEvents();
      EXPECT_EQ(calls, 1);
      EXPECT_EQ(received, signalNumber);
    }
    struct sigaction restored {};
    sigaction(signalNumber, nullptr, &restored);
    EXPECT_EQ(restored.sa_handler, SIG_DFL);
  }
}

}  // namespace
