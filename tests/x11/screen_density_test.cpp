#include "platform/x11/screen_density.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenDensity, ScaleFromTheXftDpiResource) {
  struct Case {
    const char* resources;
    double scale;
  };
  constexpr Case kCases[] = {
      {"", 1.0},
      {"Xft.dpi:\t192\n", 2.0},
      {"Xft.dpi: 144", 1.5},
      {"  Xft.dpi :  288  \n", 3.0},
      {"Xcursor.size:\t48\nXft.dpi:\t192\nXft.antialias:\t1\n", 2.0},
      {"Xft.dpi:\t192\nXft.dpi:\t144\n", 1.5},
      // X's resource rules, as every Xft program reads them: patterns count,
      // the closer match over the looser whatever their order, and a comment
      // does not.
      {"*dpi:\t192\n", 2.0},
      {"Xft*dpi:\t144\n", 1.5},
      {"Xft.dpi:\t192\n*dpi:\t144\n", 2.0},
      {"! Xft.dpi:\t192\n", 1.0},
      // A fraction, as some desktops write it.
      {"Xft.dpi:\t144.5\n", 144.5 / 96},
      // Only the name itself: neither a longer one nor a value on another line.
      {"Xft.dpi.extra:\t192\nMyXft.dpi:\t192\n", 1.0},
      {"Xft.dpi:\nXcursor.size: 192\n", 1.0},
      // Under 1.25 a screen is taken as misconfigured, not dense.
      {"Xft.dpi:\t96\n", 1.0},
      {"Xft.dpi:\t119.9\n", 1.0},
      {"Xft.dpi:\t120\n", 1.25},
      {"Xft.dpi:\t1536\n", 16.0},
      {"Xft.dpi:\t1537\n", 1.0},
      {"Xft.dpi:\t0\n", 1.0},
      {"Xft.dpi:\t-192\n", 1.0},
      {"Xft.dpi:\tabc\n", 1.0},
      {"Xft.dpi:\t192dpi\n", 1.0},
      {"Xft.dpi:\tinf\n", 1.0},
      {"Xft.dpi:\tnan\n", 1.0},
  };
  for (const Case& c : kCases) {
    EXPECT_DOUBLE_EQ(ScaleFromResources(c.resources), c.scale) << '"' << c.resources << '"';
  }
}

}  // namespace
