#include "platform/posix/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// Written by the handler only; a plain int read once is enough here.
volatile std::sig_atomic_t writeEnd = -1;

extern "C" void RelaySignal(int signalNumber) {
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(signalNumber);
  // A full pipe already holds a pending request, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "velmoraq: no pipe for signals, they keep their earlier action: %s\n", std::strerror(errno));
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  writeEnd = pipe_[1];

  struct sigaction action {};
  action.sa_handler = RelaySignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
    const int s = kTerminationSignals[i];
    // A signal the starting process chose to ignore (nohup, a shell's trap '')
    // stays ignored: the saver must not end on a hangup it was started to outlive.
    if (sigaction(s, nullptr, &previous_[i]) != 0) continue;
    if ((previous_[i].sa_flags & SA_SIGINFO) == 0 && previous_[i].sa_handler == SIG_IGN) continue;
    if (sigaction(s, &action, nullptr) == 0) installed_[i] = true;
  }
}

TerminationSignals::~TerminationSignals() {
  if (pipe_[0] < 0) return;
  // Whatever each signal did before comes back, not merely its default action.
  for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
    if (installed_[i]) sigaction(kTerminationSignals[i], &previous_[i], nullptr);
  }
  writeEnd = -1;
  close(pipe_[0]);
  close(pipe_[1]);
}

void TerminationSignals::Drain() {
  if (pipe_[0] < 0) return;
  unsigned char byte = 0;
  int last = 0;
  while (read(pipe_[0], &byte, 1) == 1) last = byte;
  if (last == 0) return;
  try {
    onSignal_(last);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmoraq: signal handling failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "velmoraq: signal handling failed\n");
  }
}
