#pragma once

#include <charconv>
#include <string>
#include <vector>

#include "display/drawing_surface.h"
#include "display/game_choices.h"
#include "display/text_format.h"

// A surface that writes every call down as one short line, coordinates relative
// to a given origin, so a test compares a drawing group's work as a list of
// strings, e.g. "box 331,301 356,326 black" or "print  7  7 歩 7  6 ".
class RecordingSurface final : public DrawingSurface {
 public:
  struct Op {
    std::string text;
    long pumpCalls = 0;  // the pump calls made before this operation, if counted
    long draws = 0;      // the random draws made before it, if counted
  };

  explicit RecordingSurface(LayoutOrigin origin = {}, float width = 1920.0f, float height = 1080.0f)
      : origin_(origin), width_(width), height_(height) {}

  // Where the counters live that each operation is stamped with.
  const long* pumpCalls = nullptr;
  const long* draws = nullptr;
  std::vector<Op> ops;
  // Kept up to date for pumps that watch the drawing on every call.
  long clears = 0;
  long closings = 0;

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Op& op : ops) texts.push_back(op.text);
    return texts;
  }

  void ClearSurface() override { Record("clear"); }
  void SetDrawingColour(Colour colour) override {
    drawingColour = colour;
    Record("colour " + Name(colour));
  }
  void SetFontSize(float points) override { Record("font " + Number(points)); }
  void FillBox(float x1, float y1, float x2, float y2, Colour colour) override {
    Record("box " + Point(x1, y1) + " " + Point(x2, y2) + " " + Name(colour));
  }
  void DrawLine(float x1, float y1, float x2, float y2) override {
    Record("line " + Point(x1, y1) + " " + Point(x2, y2));
  }
  void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override {
    Record("line " + Point(x1, y1) + " " + Point(x2, y2) + " " + Name(colour));
  }
  void PlotPoint(float x, float y) override { Record("point " + Point(x, y)); }
  void PrintItems(std::initializer_list<PrintItem> items) override { Record("print " + FormatPrintItems(items)); }
  float ScreenWidthPx() const override { return width_; }
  float ScreenHeightPx() const override { return height_; }

  Colour drawingColour{};

  static std::string Name(Colour c) {
    if (c == kBlack) return "black";
    if (c == kLightGreen) return "green";
    if (c == kLightCyan) return "cyan";
    if (c == kLightMagenta) return "magenta";
    if (c == kYellow) return "yellow";
    return "rgb(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
  }

  // Shortest text that reads back as the same float.
  static std::string Number(float v) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
  }

 private:
  std::string Point(float x, float y) const { return Number(x - origin_.x) + "," + Number(y - origin_.y); }
  void Record(std::string text) {
    if (text == "clear") ++clears;
    if (text.rfind("print 以上 ", 0) == 0) ++closings;
    ops.push_back({std::move(text), pumpCalls ? *pumpCalls : 0, draws ? *draws : 0});
  }

  LayoutOrigin origin_;
  float width_;
  float height_;
};
