#include "platform/posix/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/posix/end_program.h"

void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened without close-on-exec: it stands for a standard stream, which a
    // program started from here inherits.
    const int null = open("/dev/null", O_RDWR);
    // Without /dev/null no stand-in is safe; stderr, if it is open, says why.
    if (null < 0) EndWithMessage("cannot open /dev/null in place of a closed standard stream", 1);
    // Every lower number is open by now, so this is the one that was closed.
    if (null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }
