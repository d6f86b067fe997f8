// Shows the saver's typical frame, a board region of 700 x 550 pixels, again
// and again in a 1920 x 1080 window through X11Picture, and prints the CPU time
// it took here and in the X server: what one picture costs through shared
// memory and through PutImage strips. bench/x11_picture_cpu.sh runs it on a
// private Xvfb.
// Usage: x11_picture_load shm|strips FRAMES FRAMES_PER_SECOND SERVER_PID
// (0 frames a second: as fast as the pictures go).

#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "display/glyph_source.h"
#include "display/pixel_surface.h"
#include "platform/x11/x11_picture.h"

namespace {

class NoGlyphs final : public GlyphSource {
 public:
  FaceMetrics Metrics() const override { return {}; }
  GlyphImage Render(char32_t, int) override { return {}; }
};

// Nanoseconds the process has run on a CPU, from the scheduler's own count,
// which is far finer than the clock ticks of /proc/PID/stat.
long long CpuNs(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/schedstat");
  long long ns = -1;
  stat >> ns;
  return ns;
}

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool ParseCount(std::string_view text, int& value) {
  const auto [rest, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc{} && rest == text.data() + text.size() && value >= 0;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "x11_picture_load: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: x11_picture_load shm|strips FRAMES FRAMES_PER_SECOND SERVER_PID");
  const std::string_view mode = argv[1];
  int frames = 0;
  int perSecond = 0;
  int serverPid = 0;
  if (mode != "shm" && mode != "strips") return Fail("the mode is shm or strips, not " + std::string(mode));
  if (!ParseCount(argv[2], frames) || !ParseCount(argv[3], perSecond) || !ParseCount(argv[4], serverPid)) {
    return Fail("frames, frames a second and the server's pid are whole numbers");
  }
  const std::string server = std::to_string(serverPid);
  if (CpuNs(server) < 0) return Fail("no process " + server + " to measure");

  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c) != 0) return Fail("cannot connect to the X server");
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return Fail("the X server has no screen " + std::to_string(screenNumber));
  const xcb_screen_t* screen = screens.data;
  constexpr int kWidth = 1920;
  constexpr int kHeight = 1080;
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t black = 0;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, kWidth, kHeight, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &black);
  xcb_map_window(c, window);
  std::string error;
  auto picture = X11Picture::ForWindow(
      c, window, error, mode == "shm" ? X11Picture::SharedMemory::IfOffered : X11Picture::SharedMemory::Never);
  if (!picture) return Fail(error);

  // A board region at a place a game might choose, every pixel of it drawn on.
  NoGlyphs glyphs;
  PixelSurface surface(glyphs, {kWidth, kHeight});
  const PixelRect board{610, 265, 1310, 815};
  const auto f = [](int pixel) { return static_cast<float>(pixel); };
  surface.FillBox(f(board.left), f(board.top), f(board.right - 1), f(board.bottom - 1), Colour{40, 40, 40});
  for (int x = board.left; x < board.right; x += 70) {
    surface.DrawLine(f(x), f(board.top), f(x), f(board.bottom - 1), kYellow);
  }
  picture->ShowArea(surface, {0, 0, kWidth, kHeight}, board);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

  const long long clientStart = CpuNs("self");
  const long long serverStart = CpuNs(server);
  const double start = Now();
  for (int frame = 0; frame < frames; ++frame) {
    // Something changes on the board each move, as the pieces do.
    const auto shade = static_cast<std::uint8_t>(frame);
    surface.FillBox(f(board.left + 35), f(board.top + 35), f(board.left + 104), f(board.top + 89),
                    Colour{shade, 255, 100});
    picture->ShowArea(surface, board, board);
    picture->Flush();
    if (perSecond > 0) {
      const double due = start + static_cast<double>(frame + 1) / perSecond;
      const double wait = due - Now();
      if (wait > 0) usleep(static_cast<useconds_t>(wait * 1e6));
    }
  }
  // Every picture taken in by the server before its clock is read.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  const double seconds = Now() - start;
  const double client = static_cast<double>(CpuNs("self") - clientStart) / 1e6;
  const double serverMs = static_cast<double>(CpuNs(server) - serverStart) / 1e6;
  std::printf(
      "%-6s %s  %d frames in %.1f s: client %.3f ms/frame, server %.3f ms/frame, together %.2f %% of one core\n",
      std::string(mode).c_str(), picture->UsesSharedMemory() ? "(shared memory)" : "(PutImage)     ", frames, seconds,
      client / frames, serverMs / frames, 100 * (client + serverMs) / 1000 / seconds);
  picture.reset();
  xcb_disconnect(c);
  return 0;
}
