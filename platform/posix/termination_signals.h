#pragma once

#include <signal.h>

#include <array>
#include <functional>

inline constexpr std::array<int, 3> kTerminationSignals{SIGTERM, SIGINT, SIGHUP};

// SIGTERM, SIGINT and SIGHUP for the whole process, from the top of main on.
// The signals are unblocked, whatever mask the launcher left, and caught:
// 1. until the program has changed anything that must be put back (no window
//    shown yet, a dialog, hosted mode before it draws), the handler itself
//    ends the process with status 0;
// 2. once Serve has named a call, the handler only writes the signal number
//    into a pipe. Every wait of the program watches ReadFd() and calls Drain(),
//    where the call may do anything (run the stop steps, report, end). Should
//    the program not get there within kServeLimitNs, stuck in a library's own
//    wait, a watchdog (SIGALRM) ends the process with status 0 all the same.
// SIGINT or SIGHUP ignored when the object was made is left ignored (nohup);
// SIGTERM ignored is served all the same, whatever the launcher meant: it is
// how the screen is taken back. Only one object may exist at a time; each
// signal's earlier action and blocking come back when it is destroyed. Without
// descriptors for the pipe the process ends at once, with one line that says so.
class TerminationSignals {
 public:
  // A fraction of a second: a loop that is not stuck serves a signal in
  // milliseconds, a sanitizer build on a busy machine included.
  static constexpr long kServeLimitNs = 500'000'000;

  // onSignal: as for Serve; empty ends the process at once.
  explicit TerminationSignals(std::function<void(int signalNumber)> onSignal = {});
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The object that exists now; null when none does.
  static TerminationSignals* Current();

  // From now on a signal is served by Drain with this call; an empty function
  // goes back to ending the process at once from the handler.
  void Serve(std::function<void(int signalNumber)> onSignal);

  // Readable once a signal has come; -1 when no pipe could be made, and the
  // signals then keep their earlier actions.
  int ReadFd() const { return pipe_[0]; }
  // Calls back once for whatever came since the last call, with the last signal;
  // does nothing when none came. Never blocks, and costs no system call while
  // nothing has come, so loops may call it between any two events.
  void Drain();

 private:
  std::function<void(int)> onSignal_;
  std::array<struct sigaction, kTerminationSignals.size()> previous_{};
  std::array<bool, kTerminationSignals.size()> installed_{};
  sigset_t previousMask_{};
  struct sigaction previousAlarm_ {};
  bool alarmInstalled_ = false;
  int pipe_[2] = {-1, -1};
};
