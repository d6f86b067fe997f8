#pragma once

#include <signal.h>

#include <array>
#include <functional>

inline constexpr std::array<int, 3> kTerminationSignals{SIGTERM, SIGINT, SIGHUP};

// Turns SIGTERM, SIGINT and SIGHUP into a call on the program's one thread. The
// handler only writes the signal number into a pipe; the event loop watches
// ReadFd() and calls Drain(), where the call may do anything. A signal that was
// ignored when the object was made is left ignored. Only one object may exist at
// a time; each signal's earlier action comes back when it is destroyed.
class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void(int signalNumber)> onSignal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // Readable once a signal has come; -1 when no pipe could be made, and the
  // signals then keep their earlier actions.
  int ReadFd() const { return pipe_[0]; }
  // Calls back once for whatever came since the last call, with the last signal;
  // does nothing when none came. Never blocks.
  void Drain();

 private:
  std::function<void(int)> onSignal_;
  std::array<struct sigaction, kTerminationSignals.size()> previous_{};
  std::array<bool, kTerminationSignals.size()> installed_{};
  int pipe_[2] = {-1, -1};
};
