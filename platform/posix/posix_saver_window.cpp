#include "platform/posix/posix_saver_window.h"

#include "platform/posix/end_program.h"
#include "platform/posix/termination_signals.h"

PosixSaverWindow::~PosixSaverWindow() {
  // Nothing is left to serve a signal with; from here on one ends the program.
  PosixSaverWindow::ServeTermination({});
}

void PosixSaverWindow::ServeTermination(const std::function<void()>& unload) {
  TerminationSignals* signals = TerminationSignals::Current();
  if (signals == nullptr) return;
  if (unload) {
    signals->Serve([unload](int /*signalNumber*/) { unload(); });
  } else {
    signals->Serve({});
  }
}

void PosixSaverWindow::EndProcess() { ::EndProgram(); }
