#pragma once

#include <string>
#include <vector>

#include "shell/saver_desktop.h"

using Trace = std::vector<std::string>;

// Writes down every call of a front end's window and desktop, in one trace that
// the test may share with a surface.
class RecordingDesktop final : public SaverDesktop {
 public:
  explicit RecordingDesktop(Trace& trace) : trace_(trace) {}
  void ShowWindow() override { trace_.push_back("show"); }
  void RefreshWindow() override { trace_.push_back("refresh"); }
  void HideWindow() override { trace_.push_back("hide"); }
  void SetPointerVisible(bool visible) override { trace_.push_back(visible ? "pointer shown" : "pointer hidden"); }
  void SetScreenSaverActive(bool active) override { trace_.push_back(active ? "setting active" : "setting inactive"); }
  void EndProgram() override { trace_.push_back("end"); }

 private:
  Trace& trace_;
};
