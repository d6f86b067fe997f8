#include "platform/posix/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/posix/descriptor_shortage.h"

int MakeMemoryFile(const char* name, std::size_t bytes, std::string& error) {
  // A file-size limit counts files in memory too. Past it ftruncate raises
  // SIGXFSZ, whose default action ends the process without a word; ignored,
  // the call fails with EFBIG and the caller can say so in its own line. The
  // program writes no files of its own; a stderr that goes to a file past the
  // limit only loses the line.
  std::signal(SIGXFSZ, SIG_IGN);
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) {
    const int failure = errno;
    error = "no memory file for the picture: " +
            (IsDescriptorShortage(failure) ? DescriptorShortage(failure) : std::string(std::strerror(failure)));
    return -1;
  }
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    const int failure = errno;
    close(fd);
    error = failure == EFBIG ? "the file-size limit (ulimit -f) is below the " + std::to_string(bytes) +
                                   " bytes of the picture's memory file"
                             : std::string("no memory file for the picture: ") + std::strerror(failure);
    return -1;
  }
  return fd;
}
