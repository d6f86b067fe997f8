#include "platform/posix/wait_for_input.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/posix/termination_signals.h"

short WaitForInput(int fd, short events, const TerminationSignals* signals,
                   std::optional<std::chrono::nanoseconds> most) {
  pollfd fds[2] = {{fd, events, 0}, {-1, POLLIN, 0}};
  nfds_t count = 1;
  if (signals != nullptr && signals->ReadFd() >= 0) {
    fds[1].fd = signals->ReadFd();
    count = 2;
  }
  timespec timeout{};
  if (most) {
    const auto ns = std::max(most->count(), std::chrono::nanoseconds::rep{0});
    timeout.tv_sec = static_cast<std::time_t>(ns / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  }
  if (ppoll(fds, count, most ? &timeout : nullptr, nullptr) < 0) {
    if (errno != EINTR) std::perror("velmoraq: waiting for events failed");
    return 0;
  }
  return fds[0].revents;
}
