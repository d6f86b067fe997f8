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
// handler. A report says where the pointer is. The first-sample rule takes the
// first position the window gets for the place a move starts from: a desktop
// that reports the pointer's place as a window appears under it gives it that
// way. Where the window system sends nothing then (X), the place asked of it
// at the start stands in. Where the compositor routes the pointer to the saver
// only some time after the window shows (Xwayland), that place may be stale:
// until the hand-over the reports only tell where the pointer rests, and the
// first report after it is the first sample. A window system that also says
// whether a device moved makes a report that follows a device's motion a move
// even when it is the first: the handler then gets the place where the pointer
// rested before it.
class PointerReports {
 public:
  // routed: the window system sends the pointer to the saver from the start.
  explicit PointerReports(bool routed) : routed_(routed) {}

  // The positions to give the mouse-move handler, in order.
  struct Passed {
    int count = 0;
    std::array<PointerPosition, 2> at{};
  };

  // Where the pointer rests, as asked of the window system at the start.
  Passed Rests(PointerPosition at);
  void Route() { routed_ = true; }
  bool Routed() const { return routed_; }
  // One pointer report.
  Passed Report(PointerPosition at, bool deviceMoved);

 private:
  bool routed_;
  bool firstGiven_ = false;
  std::optional<PointerPosition> rest_;
};
