#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

typedef struct sd_event sd_event;
typedef struct sd_event_source sd_event_source;

// The saver that the starter runs: velmoraq beside the starter's own
// executable, as `velmoraq /s`, a child that is waited for. Never looked up
// in PATH nor run through a shell: nothing outside the package may change what
// runs. The saver ends itself on input; the starter only ever ends it with
// SIGTERM, and a saver whose starter died gets SIGTERM from the kernel, so that
// none is left over the screen with nobody to answer for it.
class SaverChild {
 public:
  SaverChild() = default;
  ~SaverChild();
  SaverChild(const SaverChild&) = delete;
  SaverChild& operator=(const SaverChild&) = delete;

  // The saver beside this program; nullopt, with one line in whyNot, when
  // there is none that can run.
  static std::optional<std::string> FindBeside(std::string& whyNot);
  // From now on SIGTERM, SIGINT and SIGHUP end this program at once, whatever
  // it waits for, after sending SIGTERM to a running saver.
  static void EndTogetherOnSignals();

  // Runs the saver; ended is called on the loop with its wait status once it
  // has ended. False, with a line on stderr, when it could not be started.
  bool Start(const std::string& path, sd_event* loop, std::function<void(int waitStatus)> ended);
  // SIGTERM to a running saver, and waits for it to end.
  void Stop();
  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

 private:
  static int OnExit(sd_event_source* source, int fd, std::uint32_t events, void* self);
  void Reap();

  pid_t pid_ = -1;
  int pidFd_ = -1;
  sd_event_source* watch_ = nullptr;
  std::function<void(int)> ended_;
};
