#pragma once

#include <array>
#include <cstdint>
#include <optional>

struct PointerPosition {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const PointerPosition&, const PointerPosition&) = default;
};

// What a window system's pointer reports mean to the saver's mouse-move
// handler. A report says where the pointer is. The window system sends one
// when a window appears under a resting pointer, and the first-sample rule
// takes the first such report for the place a move starts from. Some window
// systems also say whether a device moved: a report that follows a device's
// motion is a move even when it is the window's first, so the handler gets
// the place where the pointer rested before it. Where the compositor routes
// the pointer to the saver only some time after the window shows (Xwayland),
// the reports until then only tell where the pointer rests; none is a move
// unless a device moved.
class PointerReports {
 public:
  // routed: the window system sends the pointer to the saver from the start.
  explicit PointerReports(bool routed) : routed_(routed) {}

  // Where the pointer rests, as asked of the window system at the start.
  void Rests(PointerPosition at) { rest_ = at; }
  void Route() { routed_ = true; }
  bool Routed() const { return routed_; }

  // The positions to give the mouse-move handler for one report, in order.
  struct Passed {
    int count = 0;
    std::array<PointerPosition, 2> at{};
  };
  Passed Report(PointerPosition at, bool deviceMoved);

 private:
  bool routed_;
  bool firstGiven_ = false;
  std::optional<PointerPosition> rest_;
};
