#include "platform/gnome_idle/saver_child.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <systemd/sd-event.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Generous: a sanitizer build on a loaded machine ends in well under a second.
constexpr int kStopLimitMs = 5000;

constexpr std::array<int, 3> kEndSignals{SIGTERM, SIGINT, SIGHUP};

// The running saver, for the signal handler.
volatile std::sig_atomic_t runningSaver = 0;

extern "C" void EndWithSaver(int /*signalNumber*/) {
  const pid_t saver = runningSaver;
  if (saver > 0) kill(saver, SIGTERM);
  _exit(0);
}

}  // namespace

std::optional<std::string> SaverChild::FindBeside(std::string& whyNot) {
  std::array<char, 4096> self{};
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0 || static_cast<std::size_t>(length) >= self.size() - 1) {
    whyNot = std::string("cannot tell where this program is (/proc/self/exe): ") + std::strerror(errno);
    return std::nullopt;
  }
  std::string path(self.data(), static_cast<std::size_t>(length));
  path.erase(path.rfind('/') + 1);
  path += "velmoraq";
  if (access(path.c_str(), X_OK) != 0) {
    whyNot = "no saver to run at " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return path;
}

void SaverChild::EndTogetherOnSignals() {
  struct sigaction action {};
  action.sa_handler = EndWithSaver;
  sigemptyset(&action.sa_mask);
  for (int s : kEndSignals) sigaddset(&action.sa_mask, s);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  for (int s : kEndSignals) {
    sigaction(s, &action, nullptr);
    sigaddset(&unblocked, s);
  }
  // A launcher may hand on a mask that blocks them.
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
}

SaverChild::~SaverChild() { Stop(); }

bool SaverChild::Start(const std::string& path, sd_event* loop, std::function<void(int)> ended) {
  const pid_t parent = getpid();
  // Blocked across the fork, so that the handler never sees a pid half set,
  // and the child starts with the handlers' signals as the launcher gave them.
  sigset_t ends;
  sigset_t before;
  sigemptyset(&ends);
  for (int s : kEndSignals) sigaddset(&ends, s);
  sigprocmask(SIG_BLOCK, &ends, &before);
  const pid_t pid = fork();
  if (pid == 0) {
    for (int s : kEndSignals) signal(s, SIG_DFL);
    // Should the starter die, even by SIGKILL, the saver is told to end.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(0);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    char* const argv[] = {const_cast<char*>("velmoraq"), const_cast<char*>("/s"), nullptr};
    execve(path.c_str(), argv, environ);
    std::fprintf(stderr, "velmoraq-idle: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
    _exit(127);
  }
  if (pid > 0) runningSaver = pid;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (pid < 0) {
    std::fprintf(stderr, "velmoraq-idle: cannot start the saver: %s\n", std::strerror(errno));
    return false;
  }
  pid_ = pid;
  ended_ = std::move(ended);
  // Through syscall: Debian 12 declares pidfd_open without C linkage for C++.
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidFd_ < 0 || sd_event_add_io(loop, &watch_, pidFd_, EPOLLIN, &OnExit, this) < 0) {
    // Nothing would tell the loop when it ends: a saver not waited for is one
    // nobody answers for.
    std::fprintf(stderr, "velmoraq-idle: cannot wait for the saver: %s\n", std::strerror(errno));
    Stop();
    return false;
  }
  return true;
}

int SaverChild::OnExit(sd_event_source* /*source*/, int /*fd*/, std::uint32_t /*events*/, void* self) {
  auto* child = static_cast<SaverChild*>(self);
  int status = 0;
  if (waitpid(child->pid_, &status, WNOHANG) != child->pid_) return 0;
  child->Reap();
  if (child->ended_) child->ended_(status);
  return 0;
}

void SaverChild::Reap() {
  runningSaver = 0;
  pid_ = -1;
  watch_ = sd_event_source_disable_unref(watch_);
  if (pidFd_ >= 0) close(pidFd_);
  pidFd_ = -1;
}

void SaverChild::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // The saver ends within milliseconds of SIGTERM; one that does not is
  // killed, so that the starter's end never waits on it.
  if (pidFd_ >= 0) {
    pollfd end{pidFd_, POLLIN, 0};
    if (poll(&end, 1, kStopLimitMs) == 0) kill(pid_, SIGKILL);
  }
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  Reap();
}
