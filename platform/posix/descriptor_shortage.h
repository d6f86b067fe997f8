#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Whether a call failed for want of a file descriptor: the process's own limit
// (EMFILE) or the system's (ENFILE). A socket that cannot be made then says so,
// rather than look like a display that is not there.
bool IsDescriptorShortage(int error);

// The reason a line gives for such a failure, with the soft limit the launcher
// set (ulimit -n), or none when the process has no limit:
// "too many open files (ulimit -n is 6)".
std::string DescribeDescriptorShortage(int error, std::optional<std::uint64_t> softLimit);

// The same, with this process's own limit.
std::string DescriptorShortage(int error);

// Ends the process with that line and status 1 when not one more descriptor
// can be had; does nothing otherwise. For a start-up step that would go on
// without the descriptor it needs, only to fail later for the same reason.
void EndIfNoDescriptorLeft();
