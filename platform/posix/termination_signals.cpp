#include "platform/posix/termination_signals.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/posix/descriptor_shortage.h"
#include "platform/posix/end_program.h"

namespace {

// Shared with the handlers, which may run between any two instructions.
volatile std::sig_atomic_t writeEnd = -1;
volatile std::sig_atomic_t served = 0;
volatile std::sig_atomic_t pending = 0;
volatile std::sig_atomic_t watchdogReady = 0;
timer_t watchdog{};

TerminationSignals* current = nullptr;

extern "C" void EndNow(int /*signalNumber*/) { _exit(0); }

extern "C" void RelaySignal(int signalNumber) {
  // Nothing to put back yet: ending here is the whole of the stop steps.
  if (served == 0) _exit(0);
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(signalNumber);
  // A full pipe already holds a pending request, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
  pending = 1;
  // The loop serves the pipe within milliseconds, unless the program is stuck
  // where no wait of its own runs: xcb writing to an X server that has stopped
  // reading sleeps in a poll of its own until the server reads again. Then the
  // watchdog ends the process; the server takes the windows and grabs back
  // whenever it runs again, so the screen comes back all the same.
  if (watchdogReady != 0) {
    itimerspec limit{};
    limit.it_value.tv_nsec = TerminationSignals::kServeLimitNs;
    timer_settime(watchdog, 0, &limit, nullptr);
  }
  errno = savedErrno;
}

bool Ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

sigset_t SignalSet(bool withAlarm) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kTerminationSignals) sigaddset(&set, s);
  if (withAlarm) sigaddset(&set, SIGALRM);
  return set;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
  // A launcher may hand on a mask that blocks them; a signal already pending
  // is served as soon as they are unblocked, at the end of this constructor.
  const sigset_t unblocked = SignalSet(true);
  sigprocmask(SIG_BLOCK, nullptr, &previousMask_);
  // Made before anything can block the program, and never in place of 0-2:
  // main reopens those first.
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    // Without two descriptors the program cannot reach any display either:
    // one line that says why, rather than this one and the display's.
    if (IsDescriptorShortage(errno)) EndWithMessage(DescriptorShortage(errno), 1);
    std::fprintf(stderr, "velmoraq: no pipe for signals, they keep their earlier action: %s\n", std::strerror(errno));
    struct sigaction launchers {};
    if (sigaction(SIGTERM, nullptr, &launchers) == 0 && Ignored(launchers)) std::signal(SIGTERM, SIG_DFL);
    pipe_[0] = pipe_[1] = -1;
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    return;
  }
  current = this;
  writeEnd = pipe_[1];
  served = onSignal_ ? 1 : 0;
  pending = 0;

  sigevent expiry{};
  expiry.sigev_notify = SIGEV_SIGNAL;
  expiry.sigev_signo = SIGALRM;
  struct sigaction end {};
  end.sa_handler = EndNow;
  sigemptyset(&end.sa_mask);
  if (sigaction(SIGALRM, &end, &previousAlarm_) == 0) {
    alarmInstalled_ = true;
    if (timer_create(CLOCK_MONOTONIC, &expiry, &watchdog) == 0) watchdogReady = 1;
  }

  struct sigaction action {};
  action.sa_handler = RelaySignal;
  // One signal at a time: a second one must not interrupt the first handler.
  action.sa_mask = SignalSet(false);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
    const int s = kTerminationSignals[i];
    // SIGINT or SIGHUP that the starting process chose to ignore (nohup, a
    // shell's background job, trap '') stays ignored: the saver must not end on
    // a hangup it was started to outlive. SIGTERM is how a daemon or a session
    // takes the screen back: it always ends the saver, whatever the launcher left.
    if (sigaction(s, nullptr, &previous_[i]) != 0) continue;
    if (s != SIGTERM && Ignored(previous_[i])) continue;
    if (sigaction(s, &action, nullptr) == 0) installed_[i] = true;
  }
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (pipe_[0] < 0) return;
  // Whatever each signal did before comes back, not merely its default action.
  const sigset_t set = SignalSet(true);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
    if (installed_[i]) sigaction(kTerminationSignals[i], &previous_[i], nullptr);
  }
  if (watchdogReady != 0) timer_delete(watchdog);
  watchdogReady = 0;
  if (alarmInstalled_) sigaction(SIGALRM, &previousAlarm_, nullptr);
  writeEnd = -1;
  served = 0;
  current = nullptr;
  close(pipe_[0]);
  close(pipe_[1]);
  sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
}

TerminationSignals* TerminationSignals::Current() { return current; }

void TerminationSignals::Serve(std::function<void(int)> onSignal) {
  onSignal_ = std::move(onSignal);
  served = onSignal_ ? 1 : 0;
}

void TerminationSignals::Drain() {
  if (pending == 0 || pipe_[0] < 0) return;
  // Cleared before reading: a signal that comes in between leaves its byte to
  // this read and the flag to a later call, which then finds nothing.
  pending = 0;
  unsigned char byte = 0;
  int last = 0;
  while (read(pipe_[0], &byte, 1) == 1) last = byte;
  if (last == 0 || !onSignal_) return;
  try {
    onSignal_(last);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmoraq: signal handling failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "velmoraq: signal handling failed\n");
  }
  // The call went on instead of ending the program (tests do): it was served.
  if (watchdogReady != 0) {
    const itimerspec off{};
    timer_settime(watchdog, 0, &off, nullptr);
  }
}
