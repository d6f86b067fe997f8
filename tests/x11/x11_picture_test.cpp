#include "platform/x11/x11_picture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "display/glyph_source.h"
#include "display/pixel_surface.h"
#include "platform/x11/screen_density.h"
#include "platform/x11/x11_replies.h"

namespace {

// One Xvfb for the whole program, on a display number it picks itself, listening
// on its Unix socket and on TCP, with screens of 24, 16 and 30 bits. It never resets: a server that resets when its
// last client leaves refuses the next test's connection for a moment.
class PrivateXvfb final : public testing::Environment {
 public:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    // Only the write end goes to Xvfb, which writes its display number there
    // once it listens.
    fcntl(ends[1], F_SETFD, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = testing::TempDir() + "x11_picture_test_xvfb.log";
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> words = {"Xvfb",    "-displayfd", std::to_string(ends[1]),
                                      "-screen", "0",          "400x300x24",
                                      "-screen", "1",          "400x300x16",
                                      "-screen", "2",          "400x300x30",
                                      "-listen", "tcp",        "-ac",
                                      "-noreset"};
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
      close(ends[0]);
      pid_ = -1;
      FAIL() << "cannot start Xvfb: " << std::strerror(spawned);
    }

    // Up to a minute: a loaded machine may take seconds to start a server.
    std::string number;
    pollfd readable{ends[0], POLLIN, 0};
    char c = 0;
    while (poll(&readable, 1, 60'000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n') number += c;
    close(ends[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start; its log is " << log;
    display_ = std::stoi(number);
  }

  void TearDown() override {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  int Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  int display_ = -1;
};

PrivateXvfb* const server = static_cast<PrivateXvfb*>(testing::AddGlobalTestEnvironment(new PrivateXvfb));

// A reply of xcb, freed however the test leaves.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using XReplyOf = std::unique_ptr<T, FreeReply>;

// No text is drawn here.
class NoGlyphs final : public GlyphSource {
 public:
  FaceMetrics Metrics() const override { return {}; }
  GlyphImage Render(char32_t, int) override { return {}; }
};

// What the window shows where nothing of ours was put: a colour no picture
// here contains, so that a pixel wrongly left alone, or wrongly painted, shows.
constexpr std::uint32_t kMarker = 0xC0FFEE;

class X11Test : public testing::Test {
 protected:
  void SetUp() override {
    c_ = Connect(":" + std::to_string(server->Display()));
    ASSERT_NE(c_, nullptr);
  }
  void TearDown() override {
    if (c_ == nullptr) return;
    DropHeldEvents(c_);
    xcb_disconnect(c_);
  }

  static xcb_connection_t* Connect(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c) == 0) return c;
    xcb_disconnect(c);
    return nullptr;
  }
  static xcb_screen_t* Screen(xcb_connection_t* c, int number = 0) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem > 0; ++i) xcb_screen_next(&it);
    return it.data;
  }

  // A visual of this depth and class on the screen, or none; TrueColor at 24
  // and 32 bits with the usual 8-bit masks.
  static std::optional<xcb_visualtype_t> VisualOf(const xcb_screen_t* screen, int depth, std::uint8_t visualClass) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0; xcb_depth_next(&d)) {
      if (d.data->depth != depth) continue;
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
        const bool usualMasks =
            v.data->red_mask == 0xFF0000 && v.data->green_mask == 0x00FF00 && v.data->blue_mask == 0x0000FF;
        if (v.data->_class == visualClass && (depth < 24 || depth > 32 || depth == 30 || usualMasks)) return *v.data;
      }
    }
    return std::nullopt;
  }

  // A window, the visual it has and its own colormap.
  struct TestWindow {
    xcb_window_t id = XCB_NONE;
    int depth = 0;
    xcb_visualtype_t visual{};
    xcb_colormap_t colormap = XCB_NONE;
  };

  // A mapped window at the top-left corner whose background is the marker.
  static TestWindow MakeWindow(xcb_connection_t* c, const xcb_screen_t* screen, int width, int height,
                               const xcb_visualtype_t& visual, int depth) {
    TestWindow window{xcb_generate_id(c), depth, visual, xcb_generate_id(c)};
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, window.colormap, screen->root, visual.visual_id);
    // The marker exactly at levels of the fields, as the picture would show it:
    // a server rounds other values its own way, and a DirectColor marker off
    // the picture's levels would take a cell the picture's greys need.
    std::array<std::uint16_t, 3> marker16{};
    const std::uint32_t levels = Levels(window, kMarker);
    const std::uint32_t masks[] = {visual.red_mask, visual.green_mask, visual.blue_mask};
    for (int i = 0; i < 3; ++i) {
      const std::uint32_t top = masks[i] >> std::countr_zero(masks[i]);
      const std::uint32_t level = levels >> (20 - 10 * i) & 0x3FF;
      marker16[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>((level * 65535 + top / 2) / top);
    }
    XReplyOf<xcb_alloc_color_reply_t> marker(
        xcb_alloc_color_reply(c, xcb_alloc_color(c, window.colormap, marker16[0], marker16[1], marker16[2]), nullptr));
    EXPECT_NE(marker, nullptr) << "no cell for the marker";
    const std::uint32_t values[] = {(marker ? marker->pixel : 0) | UnusedBits(window), 0, window.colormap};
    xcb_create_window(c, static_cast<std::uint8_t>(depth), window.id, screen->root, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual.visual_id,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
    xcb_map_window(c, window.id);
    return window;
  }

  // The bits of the depth no field uses: a 32-bit window's alpha.
  static std::uint32_t UnusedBits(const TestWindow& window) {
    const std::uint32_t depthBits = window.depth == 32 ? 0xFFFFFFFFu : (1u << window.depth) - 1;
    return depthBits & ~(window.visual.red_mask | window.visual.green_mask | window.visual.blue_mask);
  }

  // A colour as the window shows it: each component in the levels of its
  // field, packed ten bits apart. A 0x00RRGGBB colour goes to a field of n
  // bits as round(v * (2^n - 1) / 255).
  static std::uint32_t Levels(const TestWindow& window, std::uint32_t rgb) {
    std::uint32_t levels = 0;
    for (const auto& [mask, shift] : {std::pair{window.visual.red_mask, 16}, std::pair{window.visual.green_mask, 8},
                                      std::pair{window.visual.blue_mask, 0}}) {
      const std::uint32_t top = mask >> std::countr_zero(mask);
      levels = levels << 10 | ((rgb >> shift & 0xFF) * top + 127) / 255;
    }
    return levels;
  }

  // What the window shows, each pixel as Levels gives it: from the fields of a
  // TrueColor pixel; through the colormap for DirectColor, whose fields name
  // cells. Every pixel must have the unused bits set.
  static std::vector<std::uint32_t> ReadWindow(xcb_connection_t* c, const TestWindow& window, int width, int height) {
    xcb_generic_error_t* error = nullptr;
    XReplyOf<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window.id, 0, 0, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0xFFFFFFFF),
        &error));
    std::free(error);
    int bytesPerPixel = 0;
    int padBytes = 4;
    for (auto it = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); it.rem > 0; xcb_format_next(&it)) {
      if (it.data->depth != window.depth) continue;
      bytesPerPixel = it.data->bits_per_pixel / 8;
      padBytes = it.data->scanline_pad / 8;
    }
    const int rowBytes = (width * bytesPerPixel + padBytes - 1) / padBytes * padBytes;
    std::vector<std::uint32_t> raw;
    if (image == nullptr || xcb_get_image_data_length(image.get()) != rowBytes * height) {
      ADD_FAILURE() << "no image of the window";
      return raw;
    }
    const bool lsbFirst = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const std::uint32_t unused = UnusedBits(window);
    int opaqueMissing = 0;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* bytes = xcb_get_image_data(image.get()) + static_cast<std::ptrdiff_t>(y) * rowBytes;
      for (int x = 0; x < width; ++x, bytes += bytesPerPixel) {
        std::uint32_t pixel = 0;
        for (int b = 0; b < bytesPerPixel; ++b) {
          pixel |= static_cast<std::uint32_t>(bytes[b]) << (lsbFirst ? 8 * b : 8 * (bytesPerPixel - 1 - b));
        }
        if ((pixel & unused) != unused) ++opaqueMissing;
        raw.push_back(pixel);
      }
    }
    EXPECT_EQ(opaqueMissing, 0) << "pixels without their unused bits set";

    const xcb_visualtype_t& v = window.visual;
    std::vector<std::uint32_t> shown;
    if (v._class == XCB_VISUAL_CLASS_TRUE_COLOR) {
      for (const std::uint32_t pixel : raw) {
        std::uint32_t levels = 0;
        for (const std::uint32_t mask : {v.red_mask, v.green_mask, v.blue_mask}) {
          levels = levels << 10 | (pixel & mask) >> std::countr_zero(mask);
        }
        shown.push_back(levels);
      }
      return shown;
    }
    std::vector<std::uint32_t> distinct = raw;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // In parts, each well inside the longest request a server takes.
    std::vector<xcb_rgb_t> rgb;
    for (std::size_t from = 0; from < distinct.size(); from += 16384) {
      const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(16384, distinct.size() - from));
      XReplyOf<xcb_query_colors_reply_t> colours(
          xcb_query_colors_reply(c, xcb_query_colors(c, window.colormap, count, distinct.data() + from), nullptr));
      if (colours == nullptr || xcb_query_colors_colors_length(colours.get()) != static_cast<int>(count)) {
        ADD_FAILURE() << "no colours for the window's pixels";
        return shown;
      }
      rgb.insert(rgb.end(), xcb_query_colors_colors(colours.get()), xcb_query_colors_colors(colours.get()) + count);
    }
    for (const std::uint32_t pixel : raw) {
      const auto at = std::lower_bound(distinct.begin(), distinct.end(), pixel) - distinct.begin();
      std::uint32_t levels = 0;
      for (const auto& [mask, value] : {std::pair{v.red_mask, rgb[at].red}, std::pair{v.green_mask, rgb[at].green},
                                        std::pair{v.blue_mask, rgb[at].blue}}) {
        const std::uint32_t top = mask >> std::countr_zero(mask);
        levels = levels << 10 | (value * top + 32767) / 65535;
      }
      shown.push_back(levels);
    }
    return shown;
  }

  // Errors of requests nobody checked arrive as events; ours must cause none.
  static void ExpectNoErrors(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // Through the program's own way in: events read while it awaited a reply
    // are held there.
    while (xcb_generic_event_t* event = NextEvent(c)) {
      if (event->response_type == 0) {
        const auto* error = reinterpret_cast<xcb_generic_error_t*>(event);
        ADD_FAILURE() << "X error " << int(error->error_code) << " from request " << int(error->major_code) << "."
                      << int(error->minor_code);
      }
      std::free(event);
    }
  }

  xcb_connection_t* c_ = nullptr;
};

// What the window should show: the marker until a picture is shown, then, inside
// the area shown and the picture's size, the surface where it was drawn and
// black elsewhere.
class ExpectedWindow {
 public:
  // `shown` turns a 0x00RRGGBB colour into what the window shows for it.
  ExpectedWindow(int width, int height, std::function<std::uint32_t(std::uint32_t)> shown)
      : width_(width), height_(height), shown_(std::move(shown)), pixels_(static_cast<std::size_t>(width * height)) {
    Reset();
  }
  void Reset() { pixels_.assign(pixels_.size(), kMarker); }
  void Show(const PixelSurface& surface, PixelRect area, PixelRect drawn, int pictureWidth, int pictureHeight) {
    Put(area, pictureWidth, pictureHeight, [&](int x, int y) -> std::uint32_t {
      if (x < drawn.left || x >= drawn.right || y < drawn.top || y >= drawn.bottom) return 0;
      const Colour colour = surface.PixelAt(x, y);
      return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
    });
  }
  // Raw pixels: rows of `width`, black past the picture's own size.
  void ShowPixels(const std::vector<std::uint32_t>& pixels, int width, int height, PixelRect area, int windowWidth,
                  int windowHeight) {
    Put(area, windowWidth, windowHeight, [&](int x, int y) -> std::uint32_t {
      return x < width && y < height
                 ? pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]
                 : 0;
    });
  }
  // One failure naming the first wrong pixel and how many there are.
  void ExpectEqual(const std::vector<std::uint32_t>& actual, const char* when) const {
    if (actual.size() != pixels_.size()) return;
    int wrong = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      if (actual[i] == shown_(pixels_[i])) continue;
      if (wrong++ == 0) first = i;
    }
    if (wrong == 0) return;
    char hex[96];
    std::snprintf(hex, sizeof hex, "levels 0x%08x instead of 0x%08x (0x%06x)", actual[first], shown_(pixels_[first]),
                  pixels_[first]);
    ADD_FAILURE() << when << ": " << wrong << " pixels wrong, the first at (" << first % width_ << ", "
                  << first / width_ << "): " << hex;
  }

 private:
  // Inside the area and the size the picture is clipped to, the window takes
  // rgb(x, y).
  template <typename Rgb>
  void Put(PixelRect area, int clipWidth, int clipHeight, Rgb rgb) {
    for (int y = std::max(area.top, 0); y < std::min({area.bottom, clipHeight, height_}); ++y) {
      for (int x = std::max(area.left, 0); x < std::min({area.right, clipWidth, width_}); ++x) {
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
            rgb(x, y);
      }
    }
  }

  int width_;
  int height_;
  std::function<std::uint32_t(std::uint32_t)> shown_;
  std::vector<std::uint32_t> pixels_;  // 0x00RRGGBB
};

// A kind of window: its screen on the private server, depth and visual class.
struct WindowKind {
  const char* name;
  int screen;
  int depth;
  std::uint8_t visualClass;
};
void PrintTo(const WindowKind& kind, std::ostream* os) { *os << kind.name; }
constexpr WindowKind kWindowKinds[] = {
    {"Depth24", 0, 24, XCB_VISUAL_CLASS_TRUE_COLOR},         {"Depth32", 0, 32, XCB_VISUAL_CLASS_TRUE_COLOR},
    {"Depth16", 1, 16, XCB_VISUAL_CLASS_TRUE_COLOR},         {"Depth30", 2, 30, XCB_VISUAL_CLASS_TRUE_COLOR},
    {"DirectColor24", 0, 24, XCB_VISUAL_CLASS_DIRECT_COLOR}, {"DirectColor16", 1, 16, XCB_VISUAL_CLASS_DIRECT_COLOR},
};

class X11PictureShows : public X11Test,
                        public testing::WithParamInterface<std::tuple<X11Picture::SharedMemory, WindowKind>> {
 protected:
  void SetUp() override {
    c_ = Connect(":" + std::to_string(server->Display()) + "." + std::to_string(Kind().screen));
    ASSERT_NE(c_, nullptr);
    visual_ = VisualOf(Screen(c_, Kind().screen), Kind().depth, Kind().visualClass);
    if (!visual_) GTEST_SKIP() << "this server has no visual for " << Kind().name;
  }
  // The picture still talks over the connection as it goes.
  void TearDown() override {
    picture_.reset();
    X11Test::TearDown();
  }

  X11Picture::SharedMemory SharedMemoryUse() const { return std::get<0>(GetParam()); }
  const WindowKind& Kind() const { return std::get<1>(GetParam()); }
  // What the window shows for a colour.
  std::function<std::uint32_t(std::uint32_t)> Shown() const {
    return [window = window_](std::uint32_t rgb) { return Levels(window, rgb); };
  }
  std::vector<std::uint32_t> Read(int width, int height) const { return ReadWindow(c_, window_, width, height); }

  // A window of the parameter's depth, and a picture that sends to it as the
  // parameter says.
  void OpenWindow(int width, int height) {
    window_ = MakeWindow(c_, Screen(c_, Kind().screen), width, height, *visual_, Kind().depth);
    std::string error;
    picture_ = X11Picture::ForWindow(c_, window_.id, error, SharedMemoryUse());
    ASSERT_NE(picture_, nullptr) << error;
  }

  std::optional<xcb_visualtype_t> visual_;
  TestWindow window_;
  std::unique_ptr<X11Picture> picture_;
};

// The surface is wider than the window and shorter than it, and something is
// drawn outside the area declared drawn, which must come out black: a picture
// that reads it has read what it was told to leave alone. Areas grow and shrink
// from one picture to the next, so a shared segment is made, grown and reused.
TEST_P(X11PictureShows, TheDrawnPartOfTheSurfaceBlackAroundItAndNothingPastItsSize) {
  constexpr int kWidth = 300;
  constexpr int kHeight = 200;
  ASSERT_NO_FATAL_FAILURE(OpenWindow(kWidth, kHeight));
  EXPECT_EQ(picture_->Width(), kWidth);
  EXPECT_EQ(picture_->Height(), kHeight);

  NoGlyphs glyphs;
  PixelSurface surface(glyphs, {320, 160});
  surface.FillBox(10, 10, 100, 60, Colour{0x12, 0x34, 0x56});
  surface.DrawLine(0, 0, 319, 159, Colour{0xFE, 0x01, 0x80});
  surface.FillBox(250, 70, 319, 100, Colour{0xAB, 0xCD, 0xEF});
  surface.FillBox(150, 125, 200, 150, kYellow);
  PixelRect drawn{0, 0, 320, 120};

  ExpectedWindow expected(kWidth, kHeight, Shown());
  const auto show = [&](PixelRect area, const char* when) {
    picture_->ShowArea(surface, area, drawn);
    picture_->Flush();
    expected.Show(surface, area, drawn, picture_->Width(), picture_->Height());
    expected.ExpectEqual(Read(kWidth, kHeight), when);
  };
  show({5, 5, 60, 40}, "a small area first");
  show({0, 0, 320, 200}, "the whole surface and below it");
  surface.FillBox(20, 20, 50, 40, Colour{0x01, 0x02, 0x03});
  show({15, 15, 55, 45}, "a small area again");

  // A picture smaller than its window leaves the rest of the window alone.
  xcb_clear_area(c_, 0, window_.id, 0, 0, 0, 0);
  expected.Reset();
  picture_->SetSize(280, 150);
  drawn = {0, 0, 320, 160};
  surface.FillBox(200, 100, 319, 159, Colour{0x80, 0x90, 0xA0});
  show({0, 0, 320, 200}, "a picture smaller than the window");

  EXPECT_EQ(picture_->UsesSharedMemory(), SharedMemoryUse() != X11Picture::SharedMemory::Never)
      << "the private server offers MIT-SHM over its Unix socket";
  picture_.reset();
  ExpectNoErrors(c_);
}

// A shrunk preview: a picture narrower and shorter than its window, whose rows
// are its own width apart, not the window's. Every pixel differs from its
// neighbours, so a row read at the wrong stride or place shows. An area reaching
// past the picture is black there, and the window around it keeps the marker.
TEST_P(X11PictureShows, RawPixelsSmallerThanTheWindowAtTheirOwnPlace) {
  constexpr int kWindowWidth = 120;
  constexpr int kWindowHeight = 90;
  ASSERT_NO_FATAL_FAILURE(OpenWindow(kWindowWidth, kWindowHeight));

  constexpr int kWidth = 37;
  constexpr int kHeight = 23;
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels.push_back(static_cast<std::uint32_t>(x << 16 | y << 8 | (x * y & 0xFF)));
  }

  ExpectedWindow expected(kWindowWidth, kWindowHeight, Shown());
  const auto show = [&](PixelRect area, const char* when) {
    picture_->ShowPixels(pixels.data(), kWidth, kHeight, area);
    picture_->Flush();
    expected.ShowPixels(pixels, kWidth, kHeight, area, picture_->Width(), picture_->Height());
    expected.ExpectEqual(Read(kWindowWidth, kWindowHeight), when);
  };
  show({0, 0, kWidth, kHeight}, "the whole picture");
  for (std::uint32_t& pixel : pixels) pixel ^= 0x808080;
  show({10, 5, 20, 15}, "a part of it inside");
  show({30, 20, 50, 40}, "an area reaching past its corner");

  picture_.reset();
  ExpectNoErrors(c_);
}

// A new game repaints the whole board at once, more than a shared segment holds
// (a quarter megabyte), so it goes through the segment band after band. A band
// written before the server has read the one before, or put at the wrong rows,
// shows here: every row differs from every other.
TEST_P(X11PictureShows, APictureLargerThanTheSegmentArrivesWhole) {
  constexpr int kWidth = 400;   // the whole screen, which GetImage needs
  constexpr int kHeight = 300;  // 480 KB: two bands
  ASSERT_NO_FATAL_FAILURE(OpenWindow(kWidth, kHeight));
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      pixels.push_back(static_cast<std::uint32_t>((y & 0xFF) << 16 | (y >> 8) << 8 | (x & 0xFF)));
  }
  ExpectedWindow expected(kWidth, kHeight, Shown());
  const auto show = [&](PixelRect area, const char* when) {
    picture_->ShowPixels(pixels.data(), kWidth, kHeight, area);
    picture_->Flush();
    expected.ShowPixels(pixels, kWidth, kHeight, area, picture_->Width(), picture_->Height());
    expected.ExpectEqual(Read(kWidth, kHeight), when);
  };
  show({0, 0, kWidth, kHeight}, "the whole picture");
  for (std::uint32_t& pixel : pixels) pixel ^= 0x00FF00;
  show({3, 7, kWidth - 5, kHeight - 2}, "again, off the band boundaries");

  picture_.reset();
  ExpectNoErrors(c_);
}

// The changes of a move come as several areas at once. Together they may be
// more than the segment holds, one of them alone too: what fits goes first,
// the rest once the server is done with the segment. Each area lands at its
// place, and its part outside the drawn area is black.
TEST_P(X11PictureShows, SeveralAreasAtOnceEachAtItsPlace) {
  constexpr int kWidth = 400;
  constexpr int kHeight = 300;
  ASSERT_NO_FATAL_FAILURE(OpenWindow(kWidth, kHeight));
  NoGlyphs glyphs;
  PixelSurface surface(glyphs, {kWidth, kHeight});
  for (int y = 0; y < kHeight; y += 10) {
    for (int x = 0; x < kWidth; x += 10) {
      surface.FillBox(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 9),
                      static_cast<float>(y + 9),
                      Colour{static_cast<std::uint8_t>(x / 2), static_cast<std::uint8_t>(y), 0x80});
    }
  }
  ExpectedWindow expected(kWidth, kHeight, Shown());
  const auto show = [&](const std::vector<PixelRect>& areas, PixelRect drawn, const char* when) {
    picture_->ShowAreas(surface, areas, drawn);
    picture_->Flush();
    for (const PixelRect& area : areas) expected.Show(surface, area, drawn, kWidth, kHeight);
    expected.ExpectEqual(Read(kWidth, kHeight), when);
  };
  // 4 KB, 302 KB and 4 KB, and a last one past the window's corner.
  show({{5, 5, 60, 25}, {100, 20, 380, 290}, {300, 0, 400, 10}, {350, 280, 420, 320}}, {0, 0, kWidth, kHeight},
       "more than the segment holds");
  surface.FillBox(0, 0, 399, 299, kYellow);
  show({{150, 50, 250, 100}, {0, 0, 20, 20}}, {0, 0, 200, 300}, "partly outside the drawn area");

  picture_.reset();
  ExpectNoErrors(c_);
}

INSTANTIATE_TEST_SUITE_P(TransfersAndDepths, X11PictureShows,
                         testing::Combine(testing::Values(X11Picture::SharedMemory::IfOffered,
                                                          X11Picture::SharedMemory::SystemVSegment,
                                                          X11Picture::SharedMemory::Never),
                                          testing::ValuesIn(kWindowKinds)),
                         [](const testing::TestParamInfo<X11PictureShows::ParamType>& instance) {
                           const X11Picture::SharedMemory use = std::get<0>(instance.param);
                           return std::string(use == X11Picture::SharedMemory::IfOffered        ? "SharedMemory"
                                              : use == X11Picture::SharedMemory::SystemVSegment ? "SystemV"
                                                                                                : "Strips") +
                                  std::get<1>(instance.param).name;
                         });

// The System V segments this process made, as the system lists them, each
// with whether it is marked for removal (freed once the last process lets go).
std::vector<bool> OurSegmentsMarkedForRemoval() {
  std::vector<bool> marked;
  std::FILE* list = std::fopen("/proc/sysvipc/shm", "r");
  if (list == nullptr) return marked;
  char line[512];
  std::fgets(line, sizeof line, list);  // the heading
  long key = 0;
  long id = 0;
  unsigned mode = 0;
  unsigned long size = 0;
  long creator = 0;
  while (std::fgets(line, sizeof line, list) != nullptr) {
    if (std::sscanf(line, "%ld %ld %o %lu %ld", &key, &id, &mode, &size, &creator) == 5 && creator == getpid()) {
      constexpr unsigned kMarkedForRemoval = 01000;  // SHM_DEST
      marked.push_back((mode & kMarkedForRemoval) != 0);
    }
  }
  std::fclose(list);
  return marked;
}

// A segment a kill can leak stays in the system until it reboots. A server of
// MIT-SHM 1.2, as this Xvfb, takes a memory file, which goes with the process
// that maps it: no System V segment at all. The segment that older servers
// need is marked for removal while it is in use, so that the system frees it
// however the process ends.
TEST_F(X11Test, NoSharedMemorySegmentOutlivesItsProcess) {
  struct Case {
    X11Picture::SharedMemory use;
    std::vector<bool> segmentsInUse;
  };
  const Case kCases[] = {{X11Picture::SharedMemory::IfOffered, {}}, {X11Picture::SharedMemory::SystemVSegment, {true}}};
  ASSERT_EQ(OurSegmentsMarkedForRemoval(), std::vector<bool>{});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.use == X11Picture::SharedMemory::IfOffered ? "as offered" : "System V");
    const std::optional<xcb_visualtype_t> visual = VisualOf(Screen(c_), 24, XCB_VISUAL_CLASS_TRUE_COLOR);
    ASSERT_TRUE(visual.has_value());
    const TestWindow window = MakeWindow(c_, Screen(c_), 64, 48, *visual, 24);
    std::string error;
    auto picture = X11Picture::ForWindow(c_, window.id, error, c.use);
    ASSERT_NE(picture, nullptr) << error;
    ASSERT_TRUE(picture->UsesSharedMemory());
    NoGlyphs glyphs;
    PixelSurface surface(glyphs, {64, 48});
    surface.FillBox(5, 5, 20, 20, Colour{0x12, 0x34, 0x56});
    picture->ShowArea(surface, {0, 0, 64, 48}, {0, 0, 64, 48});
    picture->Flush();
    ExpectedWindow expected(64, 48, [&](std::uint32_t rgb) { return Levels(window, rgb); });
    expected.Show(surface, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48);
    expected.ExpectEqual(ReadWindow(c_, window, 64, 48), "through shared memory");
    EXPECT_TRUE(picture->UsesSharedMemory()) << "the server took the memory";
    EXPECT_EQ(OurSegmentsMarkedForRemoval(), c.segmentsInUse);
    picture.reset();
    ExpectNoErrors(c_);
    EXPECT_EQ(OurSegmentsMarkedForRemoval(), std::vector<bool>{}) << "once both sides let go";
  }
}

// A segment id names memory on the server's machine, and a TCP connection may
// lead to another machine: the picture goes in strips, and still arrives.
TEST_F(X11Test, APictureOverTcpGoesInStrips) {
  xcb_connection_t* remote = Connect("127.0.0.1:" + std::to_string(server->Display()));
  if (remote == nullptr) GTEST_SKIP() << "the private server takes no TCP connection here";
  const std::optional<xcb_visualtype_t> visual = VisualOf(Screen(remote), 24, XCB_VISUAL_CLASS_TRUE_COLOR);
  ASSERT_TRUE(visual.has_value());
  const TestWindow window = MakeWindow(remote, Screen(remote), 40, 30, *visual, 24);
  std::string error;
  auto picture = X11Picture::ForWindow(remote, window.id, error);
  ASSERT_NE(picture, nullptr) << error;
  EXPECT_FALSE(picture->UsesSharedMemory());

  NoGlyphs glyphs;
  PixelSurface surface(glyphs, {40, 30});
  surface.FillBox(5, 5, 20, 20, Colour{0x12, 0x34, 0x56});
  picture->ShowArea(surface, {0, 0, 40, 30}, {0, 0, 40, 30});
  ExpectedWindow expected(40, 30, [&](std::uint32_t rgb) { return Levels(window, rgb); });
  expected.Show(surface, {0, 0, 40, 30}, {0, 0, 40, 30}, 40, 30);
  expected.ExpectEqual(ReadWindow(remote, window, 40, 30), "over TCP");
  picture.reset();
  ExpectNoErrors(remote);
  DropHeldEvents(remote);
  xcb_disconnect(remote);
}

// A picture of two bands waits for the server to finish the first before it
// writes the second, reading the connection meanwhile: the window's own events
// read on the way wait for its event loop, in order, and the completions the
// picture asked for never reach that loop.
TEST_F(X11Test, APictureWaitingForTheServerKeepsTheWindowsEventsAndOnlyThose) {
  const std::optional<xcb_visualtype_t> visual = VisualOf(Screen(c_), 24, XCB_VISUAL_CLASS_TRUE_COLOR);
  ASSERT_TRUE(visual.has_value());
  constexpr int kWidth = 400;
  constexpr int kHeight = 300;  // 480 KB: two bands
  const TestWindow window = MakeWindow(c_, Screen(c_), kWidth, kHeight, *visual, 24);
  std::string error;
  auto picture = X11Picture::ForWindow(c_, window.id, error);
  ASSERT_NE(picture, nullptr) << error;
  ASSERT_TRUE(picture->UsesSharedMemory());

  // Sent to the client that made the window, as its owner's events come.
  const auto sendMessage = [&](std::uint32_t number) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window.id;
    message.type = XCB_ATOM_INTEGER;
    message.data.data32[0] = number;
    xcb_send_event(c_, 0, window.id, 0, reinterpret_cast<const char*>(&message));
  };
  const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0x123456);
  for (std::uint32_t round = 0; round < 3; ++round) {
    sendMessage(round);
    picture->ShowPixels(pixels.data(), kWidth, kHeight, {0, 0, kWidth, kHeight});
    picture->Flush();
  }
  sendMessage(3);
  std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));

  const std::uint8_t shmEvents = xcb_get_extension_data(c_, &xcb_shm_id)->first_event;
  std::vector<std::uint32_t> messages;
  int completions = 0;
  while (xcb_generic_event_t* event = NextEvent(c_)) {
    const int type = event->response_type & 0x7F;
    if (type == XCB_CLIENT_MESSAGE) {
      messages.push_back(reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0]);
    }
    if (type == shmEvents + XCB_SHM_COMPLETION) ++completions;
    EXPECT_NE(type, 0) << "an X error";
    std::free(event);
  }
  EXPECT_EQ(messages, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(completions, 0);
  picture.reset();
}

TEST_F(X11Test, ForWindowRefusesWhatIsNoWindowToDrawIn) {
  xcb_screen_t* screen = Screen(c_);
  const xcb_pixmap_t pixmap = xcb_generate_id(c_);
  xcb_create_pixmap(c_, screen->root_depth, pixmap, screen->root, 8, 8);
  const xcb_window_t inputOnly = xcb_generate_id(c_);
  xcb_create_window(c_, 0, inputOnly, screen->root, 0, 0, 8, 8, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                    nullptr);
  const std::uint32_t neverMade = xcb_generate_id(c_);
  const auto hex = [](std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return std::string(text);
  };
  struct Case {
    const char* what;
    xcb_window_t id;
    std::string error;
  };
  const Case kCases[] = {
      {"a pixmap", pixmap, "no window " + hex(pixmap) + " on this display"},
      {"an id nobody made", neverMade, "no window " + hex(neverMade) + " on this display"},
      {"an input-only window", inputOnly,
       "window " + hex(inputOnly) + " has a pixel format this saver cannot draw in (depth 0)"},
  };
  for (const Case& c : kCases) {
    std::string error;
    EXPECT_EQ(X11Picture::ForWindow(c_, c.id, error), nullptr) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  ExpectNoErrors(c_);
}

// The user's resource files count only where no resources are on the root
// window; a home of the test's own keeps the developer's files out.
TEST_F(X11Test, ScreenScaleReadsXftDpiFromTheRootWindowElseTheUserFiles) {
  const xcb_window_t root = Screen(c_)->root;
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome != nullptr ? oldHome : "";
  std::string home = testing::TempDir() + "screen_scale_home_XXXXXX";
  ASSERT_NE(mkdtemp(home.data()), nullptr);
  setenv("HOME", home.c_str(), 1);
  unsetenv("XENVIRONMENT");
  EXPECT_DOUBLE_EQ(ScreenScale(c_, root), 1.0) << "no resources yet";

  const std::string file = home + "/.Xresources";
  std::FILE* xresources = std::fopen(file.c_str(), "w");
  ASSERT_NE(xresources, nullptr);
  std::fputs("Xft.dpi: 144\n", xresources);
  std::fclose(xresources);
  EXPECT_DOUBLE_EQ(ScreenScale(c_, root), 1.5) << "only the user's file";

  const char* resources = "Xcursor.size:\t48\nXft.dpi:\t192\n";
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(std::strlen(resources)), resources);
  EXPECT_DOUBLE_EQ(ScreenScale(c_, root), 2.0) << "the root window's over the file";
  xcb_delete_property(c_, root, XCB_ATOM_RESOURCE_MANAGER);
  std::remove(file.c_str());
  EXPECT_DOUBLE_EQ(ScreenScale(c_, root), 1.0) << "resources gone";
  ExpectNoErrors(c_);

  rmdir(home.c_str());
  if (oldHome != nullptr) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

}  // namespace
