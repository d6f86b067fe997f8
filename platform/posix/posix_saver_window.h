#pragma once

#include <functional>

#include "shell/front_end.h"

// A saver window on a POSIX system: SIGTERM, SIGINT and SIGHUP are its
// termination requests (see TerminationSignals), and the process ends through
// EndProgram, which sends what the window system has queued first.
class PosixSaverWindow : public SaverWindowBase {
 public:
  ~PosixSaverWindow() override;

 protected:
  PosixSaverWindow() = default;
  void ServeTermination(const std::function<void()>& unload) override;
  [[noreturn]] void EndProcess() override;
};
