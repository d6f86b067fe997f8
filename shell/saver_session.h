#pragma once

#include <cstdint>
#include <memory>

#include "display/drawing_surface.h"
#include "display/match_cycle.h"
#include "shell/saver_desktop.h"

class SeededRandomSource;

// Round half to even, as the desktop's conversion to a 16-bit integer does;
// values beyond the 16-bit range saturate instead of overflowing.
std::int16_t RoundToInt16(float value);

// The first-sample rule: the first position recorded is the reference, (0, 0)
// meaning none yet; true when this event has to stop the saver.
bool MouseMoveStops(std::int16_t& mouseStartX, std::int16_t& mouseStartY, float x, float y);

// The saver window's handlers, the same on every front end. Form_Load is the
// saver's main routine: start steps, the match cycle, stop steps; it ends the
// program through Form_Unload. The front end calls the input handlers from its
// window's events, which only ever run inside the pump.
class SaverSession {
 public:
  // The stop flag is the front end's, so that its pump can watch it too.
  SaverSession(SaverDesktop& desktop, DrawingSurface& surface, EventPump& pump, StopFlag& stopFlag, Pacing pacing = {});
  ~SaverSession();

  void Form_Load();
  void Form_Click();
  void Form_KeyDown(std::int16_t KeyCode, std::int16_t Shift);
  void Form_MouseMove(std::int16_t Button, std::int16_t Shift, float x, float y);
  void Form_Unload(std::int16_t& Cancel);

  // The stop steps at once, from inside a handler: for a system that may end
  // the process as soon as the handler returns (a session that ends), where a
  // raised stop flag would be acted on too late. Does nothing once unloaded.
  void StopNow();

  bool Unloaded() const { return unloaded_; }

 private:
  SaverDesktop& desktop_;
  // ShowCursor and SystemParametersInfoA, called as the desktop names them.
  DesktopCalls desktopCalls_;
  DrawingSurface& surface_;
  EventPump& pump_;
  StopFlag& stopFlag_;
  Pacing pacing_;
  std::int16_t MouseStartX = 0;
  std::int16_t MouseStartY = 0;
  bool unloaded_ = false;
  std::unique_ptr<SeededRandomSource> rng_;
  std::unique_ptr<MatchCycle> cycle_;
};
