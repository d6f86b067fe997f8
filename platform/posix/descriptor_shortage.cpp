#include "platform/posix/descriptor_shortage.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/end_program.h"

bool IsDescriptorShortage(int error) { return error == EMFILE || error == ENFILE; }

std::string DescribeDescriptorShortage(int error, std::optional<std::uint64_t> softLimit) {
  // The system's table is full: raising this process's limit would not help.
  if (error == ENFILE) return "too many open files in the whole system";
  if (!softLimit) return "too many open files";
  return "too many open files (ulimit -n is " + std::to_string(*softLimit) + ")";
}

std::string DescriptorShortage(int error) {
  rlimit limit{};
  std::optional<std::uint64_t> soft;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) soft = limit.rlim_cur;
  return DescribeDescriptorShortage(error, soft);
}

void EndIfNoDescriptorLeft() {
  // Descriptor 0 is always open: main reopens a closed one on /dev/null.
  const int spare = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (spare >= 0) {
    close(spare);
    return;
  }
  if (IsDescriptorShortage(errno)) EndWithMessage(DescriptorShortage(errno), 1);
}
