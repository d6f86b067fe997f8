#include "shell/saver_session.h"

#include <algorithm>
#include <cmath>

#include "engine/random_source.h"

std::int16_t RoundToInt16(float value) {
  if (std::isnan(value)) return 0;
  // nearbyint follows the default rounding mode, which is half to even.
  const float rounded = std::nearbyint(std::clamp(value, -32768.0f, 32767.0f));
  return static_cast<std::int16_t>(rounded);
}

bool MouseMoveStops(std::int16_t& mouseStartX, std::int16_t& mouseStartY, float x, float y) {
  const std::int16_t xi = RoundToInt16(x);
  const std::int16_t yi = RoundToInt16(y);
  if (mouseStartX == 0 && mouseStartY == 0) {
    mouseStartX = xi;
    mouseStartY = yi;
    return false;
  }
  return xi != mouseStartX || yi != mouseStartY;
}

SaverSession::SaverSession(SaverDesktop& desktop, DrawingSurface& surface, EventPump& pump, StopFlag& stopFlag,
                           Pacing pacing)
    : desktop_(desktop), desktopCalls_(desktop), surface_(surface), pump_(pump), stopFlag_(stopFlag), pacing_(pacing) {}

SaverSession::~SaverSession() = default;

void SaverSession::Form_Load() {
  desktop_.ShowWindow();
  rng_ = std::make_unique<SeededRandomSource>(ClockSeed());
  cycle_ = std::make_unique<MatchCycle>(surface_, *rng_, pump_, stopFlag_, pacing_);
  cycle_->PrepareMatch();
  stopFlag_.Clear();
  desktopCalls_.SystemParametersInfoA(kSpiSetScreenSaveActive, -1, "", 0);
  desktopCalls_.ShowCursor(0);
  desktop_.RefreshWindow();
  cycle_->RunMatchCycle();
  // A close by the window system or a signal ends the program from inside the
  // pump; only where ending returns (tests) does the cycle come back here.
  StopNow();
}

void SaverSession::StopNow() {
  if (unloaded_) return;
  // The cycle, when this runs inside its pump, stops at its next test.
  stopFlag_.Raise();
  // The black has to reach the screen before the window leaves it.
  surface_.ClearSurface();
  desktop_.RefreshWindow();
  desktop_.HideWindow();
  std::int16_t cancel = 0;
  Form_Unload(cancel);
}

void SaverSession::Form_Click() { stopFlag_.Raise(); }

void SaverSession::Form_KeyDown(std::int16_t /*KeyCode*/, std::int16_t /*Shift*/) { stopFlag_.Raise(); }

void SaverSession::Form_MouseMove(std::int16_t /*Button*/, std::int16_t /*Shift*/, float x, float y) {
  if (MouseMoveStops(MouseStartX, MouseStartY, x, y)) stopFlag_.Raise();
}

void SaverSession::Form_Unload(std::int16_t& /*Cancel*/) {
  if (unloaded_) return;
  unloaded_ = true;
  desktopCalls_.SystemParametersInfoA(kSpiSetScreenSaveActive, 0, "", 0);
  desktopCalls_.ShowCursor(-1);
  desktop_.EndProgram();
  // Reached only where ending the program returns (tests): the cycle must end.
  stopFlag_.Raise();
}
