#include <cstdint>
#include <cstdlib>

#include "shell/front_end.h"

void SaverWindowBase::Run() {
  ServeTermination([this] { Unload(); });
  Parts().session->Form_Load();
  // The session's stop steps end the program; a cycle that came back all the
  // same must not leave a blind window behind.
  EndProgram();
}

void SaverWindowBase::Unload() {
  std::int16_t cancel = 0;
  Parts().session->Form_Unload(cancel);
}

void SaverWindowBase::EndProgram() {
  Parts().stats.ReportEnd();
  EndProcess();
  // The compiler cannot know that an override keeps the promise; a process
  // that went on here would have nothing left to serve its windows.
  std::abort();
}

void SaverWindowBase::ServeTermination(const std::function<void()>& /*unload*/) {}
