#pragma once

#include <chrono>
#include <optional>

class TerminationSignals;

// The one sleep of the front ends' event loops: until the window system's
// socket `fd` shows one of `events`, a termination signal comes (when
// `signals` is given), or `most` has passed (no limit when empty). A signal
// that interrupts the sleep has written to the pipe already, so whoever drains
// the pipe next serves it either way. Returns the socket's revents, 0 when
// nothing came for it.
short WaitForInput(int fd, short events, const TerminationSignals* signals,
                   std::optional<std::chrono::nanoseconds> most);
