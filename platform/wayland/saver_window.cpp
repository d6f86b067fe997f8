#include "platform/wayland/saver_window.h"

#include <wayland-client.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/posix/screensaver_setting.h"
#include "platform/wayland/output_layout.h"
#include "shell/key_input.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace {

// The compositor answers a new surface's first commit with its size at once;
// a few answers are enough for every surface made together.
constexpr int kMostSizeRoundtrips = 4;

constexpr std::uint32_t kAllEdges = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;

}  // namespace

// The match's picture over the black of its output, at the pixel surface's
// density; the part of the output it covers is in the picture's device pixels.
struct WaylandSaverWindow::Board {
  explicit Board(wl_shm* shm) : picture(shm) {}
  wl_surface* surface = nullptr;
  wl_subsurface* place = nullptr;
  ShmPicture picture;
  bool mapped = false;
};

struct WaylandSaverWindow::OutputSurface {
  WaylandSaverWindow* owner = nullptr;
  const WaylandOutput* output = nullptr;
  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layer = nullptr;
  // The black: one pixel stretched over the output, or without a viewporter a
  // black buffer of the output's size, which costs no memory until read.
  wp_viewport* viewport = nullptr;
  std::unique_ptr<ShmBuffer> black;
  // Only on the match's output, with the frame the compositor has yet to show.
  std::unique_ptr<Board> board;
  wl_callback* frame = nullptr;
  // In logical pixels, as the compositor sized the surface.
  int width = 0;
  int height = 0;
  bool configured = false;
};

namespace {

// Out to whole logical pixels: a surface's place is given in them, and its
// buffer must be a whole number of them.
PixelRect ToWholeLogical(const PixelRect& device, int scale) {
  const auto down = [scale](int v) { return (v >= 0 ? v : v - (scale - 1)) / scale * scale; };
  const auto up = [&](int v) { return down(v + scale - 1); };
  return {down(device.left), down(device.top), up(device.right), up(device.bottom)};
}

}  // namespace

const zwlr_layer_surface_v1_listener WaylandSaverWindow::kLayerListener{
    .configure =
        [](void* data, zwlr_layer_surface_v1* /*layer*/, std::uint32_t serial, std::uint32_t width,
           std::uint32_t height) {
          auto* surface = static_cast<WaylandSaverWindow::OutputSurface*>(data);
          RunGuarded([&] { surface->owner->Configured(*surface, serial, width, height); });
        },
    .closed =
        [](void* data, zwlr_layer_surface_v1* /*layer*/) {
          auto* surface = static_cast<WaylandSaverWindow::OutputSurface*>(data);
          RunGuarded([&] { surface->owner->Closed(*surface); });
        },
};

const wl_callback_listener WaylandSaverWindow::kFrameListener{
    .done =
        [](void* data, wl_callback* /*callback*/, std::uint32_t /*time*/) {
          auto* surface = static_cast<WaylandSaverWindow::OutputSurface*>(data);
          RunGuarded([&] { surface->owner->FrameDone(); });
        },
};

WaylandSaverWindow::WaylandSaverWindow(WaylandConnection& connection, GlyphSource& glyphs, Pacing pacing)
    : wl_(connection), events_(connection) {
  wl_.OnOutputsChanged([this](const WaylandOutput* going) { FollowOutputs(going); });
  FollowOutputs(nullptr);
  AwaitSizes();
  parts_.emplace(
      *this, glyphs, PrimarySize(), [this] { ShowChanged(); },
      [this](const StopFlag& stopFlag, std::function<void()> beforeDispatch,
             std::function<std::uint64_t()> drawingCount) {
        return std::make_unique<WaylandEventPump>(stopFlag, events_, std::move(beforeDispatch),
                                                  std::move(drawingCount));
      },
      pacing);
  wl_.SetInputSink(this);
}

WaylandSaverWindow::~WaylandSaverWindow() {
  wl_.SetInputSink(nullptr);
  wl_.OnOutputsChanged({});
  for (const std::unique_ptr<OutputSurface>& surface : surfaces_) DropSurface(*surface);
  surfaces_.clear();
  blackPixel_.reset();
  wl_display_flush(wl_.Display());
}

void WaylandSaverWindow::FollowOutputs(const WaylandOutput* going) {
  if (going != nullptr) {
    const auto gone = std::find_if(surfaces_.begin(), surfaces_.end(),
                                   [going](const std::unique_ptr<OutputSurface>& s) { return s->output == going; });
    if (gone != surfaces_.end()) {
      DropSurface(**gone);
      surfaces_.erase(gone);
    }
    closedOutputs_.erase(going->name);
  }
  for (const std::unique_ptr<WaylandOutput>& output : wl_.Outputs()) {
    if (!output->described || closedOutputs_.count(output->name) != 0) continue;
    const auto known = std::find_if(surfaces_.begin(), surfaces_.end(),
                                    [&](const std::unique_ptr<OutputSurface>& s) { return s->output == output.get(); });
    if (known == surfaces_.end()) MakeSurface(*output);
  }
  ChoosePrimary();
  // A new scale comes with the output's description, not with a new size.
  if (primary_ != nullptr && primary_->configured) SizePrimary();
  KeepPointerHidden();
}

void WaylandSaverWindow::MakeSurface(const WaylandOutput& output) {
  auto made = std::make_unique<OutputSurface>();
  made->owner = this;
  made->output = &output;
  made->surface = wl_compositor_create_surface(wl_.Compositor());
  made->layer = zwlr_layer_shell_v1_get_layer_surface(wl_.LayerShell(), made->surface, output.output,
                                                      ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "velmoraq");
  zwlr_layer_surface_v1_add_listener(made->layer, &kLayerListener, made.get());
  // No size of its own: anchored to every edge, the compositor gives it the
  // whole output, and -1 lays it over the panels instead of beside them.
  zwlr_layer_surface_v1_set_size(made->layer, 0, 0);
  zwlr_layer_surface_v1_set_anchor(made->layer, kAllEdges);
  zwlr_layer_surface_v1_set_exclusive_zone(made->layer, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(made->layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  // The first commit carries no buffer; the compositor answers with the size.
  wl_surface_commit(made->surface);
  surfaces_.push_back(std::move(made));
}

void WaylandSaverWindow::DropSurface(OutputSurface& surface) {
  if (primary_ == &surface) primary_ = nullptr;
  if (surface.frame != nullptr) wl_callback_destroy(surface.frame);
  surface.frame = nullptr;
  if (surface.board) {
    // Its buffers go with the picture.
    wl_subsurface_destroy(surface.board->place);
    wl_surface_destroy(surface.board->surface);
    surface.board.reset();
  }
  if (surface.viewport != nullptr) wp_viewport_destroy(surface.viewport);
  surface.viewport = nullptr;
  if (surface.layer != nullptr) zwlr_layer_surface_v1_destroy(surface.layer);
  surface.layer = nullptr;
  if (surface.surface != nullptr) wl_surface_destroy(surface.surface);
  surface.surface = nullptr;
  surface.black.reset();
}

void WaylandSaverWindow::AwaitSizes() {
  const auto unsized = [this] {
    return std::any_of(surfaces_.begin(), surfaces_.end(),
                       [](const std::unique_ptr<OutputSurface>& s) { return !s->configured; });
  };
  for (int i = 0; i < kMostSizeRoundtrips && unsized(); ++i) wl_.Roundtrip();
}

void WaylandSaverWindow::ChoosePrimary() {
  // The first output the compositor listed that has a surface.
  OutputSurface* first = nullptr;
  for (const std::unique_ptr<WaylandOutput>& output : wl_.Outputs()) {
    const auto on = std::find_if(surfaces_.begin(), surfaces_.end(),
                                 [&](const std::unique_ptr<OutputSurface>& s) { return s->output == output.get(); });
    if (on != surfaces_.end()) {
      first = on->get();
      break;
    }
  }
  if (first == primary_) return;
  primary_ = first;
  if (primary_ == nullptr) return;
  auto board = std::make_unique<Board>(wl_.Shm());
  board->surface = wl_compositor_create_surface(wl_.Compositor());
  // Synchronised with the black underneath, so that a board's new place and
  // its new picture show together.
  board->place = wl_subcompositor_get_subsurface(wl_.Subcompositor(), board->surface, primary_->surface);
  // Input goes to the output's surface underneath, wherever the board lies.
  wl_region* none = wl_compositor_create_region(wl_.Compositor());
  wl_surface_set_input_region(board->surface, none);
  wl_region_destroy(none);
  board->picture.released = [this] { Present(); };
  primary_->board = std::move(board);
  if (primary_->configured) SizePrimary();
}

SurfaceSize WaylandSaverWindow::PrimarySize() const {
  if (primary_ == nullptr || !primary_->configured) return {};
  const int scale = primary_->output->place.scale;
  return SurfaceForWindow(primary_->width * scale, primary_->height * scale, scale);
}

void WaylandSaverWindow::Configured(OutputSurface& surface, std::uint32_t serial, std::uint32_t width,
                                    std::uint32_t height) {
  zwlr_layer_surface_v1_ack_configure(surface.layer, serial);
  const int w = static_cast<int>(std::min<std::uint32_t>(width, INT32_MAX));
  const int h = static_cast<int>(std::min<std::uint32_t>(height, INT32_MAX));
  // A zero leaves the size to us, which we left to the compositor: not sized yet.
  if (w <= 0 || h <= 0) return;
  surface.width = w;
  surface.height = h;
  surface.configured = true;
  ShowBlack(surface);
  if (&surface == primary_) SizePrimary();
  KeepPointerHidden();
}

void WaylandSaverWindow::Closed(OutputSurface& surface) {
  closedOutputs_.insert(surface.output->name);
  const auto gone = std::find_if(surfaces_.begin(), surfaces_.end(),
                                 [&](const std::unique_ptr<OutputSurface>& s) { return s.get() == &surface; });
  DropSurface(surface);
  if (gone != surfaces_.end()) surfaces_.erase(gone);
  ChoosePrimary();
}

void WaylandSaverWindow::SizePrimary() {
  // The next game is drawn for the output's size at its density, so glyphs
  // are drawn at its own pixels instead of being stretched by the compositor.
  if (parts_) parts_->surface.RequestSize(PrimarySize());
  Present();
}

void WaylandSaverWindow::ShowBlack(OutputSurface& surface) {
  if (!shown_ || !surface.configured) return;
  wl_buffer* black = nullptr;
  std::string error;
  if (wl_.Viewporter() != nullptr) {
    if (!blackPixel_) blackPixel_ = ShmBuffer::Create(wl_.Shm(), 3, 3, error);
    if (blackPixel_) {
      if (surface.viewport == nullptr) surface.viewport = wp_viewporter_get_viewport(wl_.Viewporter(), surface.surface);
      // The middle pixel, stretched: a compositor that filters as it stretches
      // reads the black around it, where a lone pixel's edges would fade
      // into whatever lies below.
      wp_viewport_set_source(surface.viewport, wl_fixed_from_int(1), wl_fixed_from_int(1), wl_fixed_from_int(1),
                             wl_fixed_from_int(1));
      wp_viewport_set_destination(surface.viewport, surface.width, surface.height);
      black = blackPixel_->Buffer();
    }
  } else {
    if (!surface.black || surface.black->Width() != surface.width || surface.black->Height() != surface.height) {
      surface.black = ShmBuffer::Create(wl_.Shm(), surface.width, surface.height, error);
    }
    if (surface.black) black = surface.black->Buffer();
  }
  if (black == nullptr) {
    std::fprintf(stderr, "velmoraq: %s; an output stays uncovered\n", error.c_str());
    return;
  }
  wl_surface_attach(surface.surface, black, 0, 0);
  wl_surface_damage(surface.surface, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(surface.surface);
}

void WaylandSaverWindow::ShowWindow() {
  shown_ = true;
  for (const std::unique_ptr<OutputSurface>& surface : surfaces_) ShowBlack(*surface);
  Present();
  wl_display_flush(wl_.Display());
}

void WaylandSaverWindow::RefreshWindow() {
  parts_->tracked.TakeChangedArea();
  if (primary_ != nullptr) primary_->board->picture.Changed({}, true);
  Present();
  wl_display_flush(wl_.Display());
}

void WaylandSaverWindow::HideWindow() {
  shown_ = false;
  for (const std::unique_ptr<OutputSurface>& surface : surfaces_) DropSurface(*surface);
  surfaces_.clear();
  wl_display_flush(wl_.Display());
}

void WaylandSaverWindow::SetPointerVisible(bool visible) {
  // Over a surface of ours the pointer shows what we set; once our surfaces
  // are gone, the compositor's own image comes back by itself.
  pointerVisible_ = visible;
  wl_.HidePointer(!visible);
  wl_display_flush(wl_.Display());
}

void WaylandSaverWindow::KeepPointerHidden() {
  // sway puts its own pointer image back whenever outputs change, without a
  // new enter to tell us: the pointer is hidden again after every such change.
  if (!pointerVisible_) wl_.HidePointer(true);
}

void WaylandSaverWindow::SetScreenSaverActive(bool active) { ::SetScreenSaverActive(active); }

void WaylandSaverWindow::ShowChanged() {
  const PixelRect area = parts_->tracked.TakeChangedArea();
  if (area.IsEmpty() || primary_ == nullptr) return;
  const PixelSurface& surface = parts_->surface;
  const PixelRect device = surface.ToDevice(area);
  const bool whole = device == PixelRect{0, 0, surface.DeviceWidth(), surface.DeviceHeight()};
  primary_->board->picture.Changed(device, whole);
  Present();
}

void WaylandSaverWindow::Present() {
  // One picture at a time: the next waits until the compositor has shown this
  // one, so no picture is drawn that nobody sees, and a hidden output costs
  // nothing.
  if (!shown_ || !parts_ || primary_ == nullptr || !primary_->configured || primary_->frame != nullptr) return;
  Board& board = *primary_->board;
  if (!board.picture.HasChanges()) return;
  const PixelSurface& surface = parts_->surface;
  // The board is at the picture's density, which a new scale reaches only
  // with the next game.
  const int scale = std::max(1, static_cast<int>(std::lround(surface.Scale())));
  const PixelRect drawn = surface.ToDevice(parts_->tracked.DrawnArea());
  const PixelRect output{0, 0, primary_->width * scale, primary_->height * scale};
  const PixelRect wanted = Intersection(ToWholeLogical(drawn, scale), output);
  if (wanted.IsEmpty()) {
    // All black: the board goes until something is drawn again.
    if (!board.mapped) return;
    wl_surface_attach(board.surface, nullptr, 0, 0);
    board.mapped = false;
  } else {
    if (!Contains(board.picture.Area(), wanted)) {
      board.picture.SetArea(wanted);
      wl_subsurface_set_position(board.place, wanted.left / scale, wanted.top / scale);
    }
    wl_surface_set_buffer_scale(board.surface, scale);
    if (!board.picture.Attach(board.surface, surface, drawn)) return;
    board.mapped = true;
  }
  wl_surface_commit(board.surface);
  // The board's state is applied with its output surface's commit.
  primary_->frame = wl_surface_frame(primary_->surface);
  wl_callback_add_listener(primary_->frame, &kFrameListener, primary_);
  wl_surface_commit(primary_->surface);
  parts_->stats.FramePosted();
}

void WaylandSaverWindow::FrameDone() {
  if (primary_ == nullptr || primary_->frame == nullptr) return;
  wl_callback_destroy(primary_->frame);
  primary_->frame = nullptr;
  parts_->stats.FrameShown();
  Present();
}

WaylandSaverWindow::OutputSurface* WaylandSaverWindow::SurfaceOf(const wl_surface* surface) const {
  for (const std::unique_ptr<OutputSurface>& known : surfaces_) {
    if (known->surface == surface) return known.get();
  }
  return nullptr;
}

void WaylandSaverWindow::KeyPressed(wl_surface* /*surface*/, std::uint32_t key, std::uint32_t /*keysym*/,
                                    KeyModifiers modifiers) {
  parts_->session->Form_KeyDown(static_cast<std::int16_t>(std::min<std::uint32_t>(key, INT16_MAX)),
                                ShiftState(modifiers));
}

void WaylandSaverWindow::KeyboardEntered(wl_surface* surface) {
  // The layer surface asks for the keyboard exclusively; once one of ours has
  // it, no key reaches a window beneath.
  if (SurfaceOf(surface) != nullptr) parts_->stats.HoldsInput();
}

void WaylandSaverWindow::PointerEntered(wl_surface* surface, double x, double y) {
  // Where the pointer comes over a surface is the first position that surface
  // reports: the first-sample rule takes it like a motion.
  PointerMoved(surface, x, y);
}

void WaylandSaverWindow::PointerMoved(wl_surface* surface, double x, double y) {
  const OutputSurface* over = SurfaceOf(surface);
  if (over == nullptr) return;
  // Wherever the pointer is, over a cover too, the position is the match's
  // surface's, as if it reached over every output.
  const OutputPlace& primary = primary_ != nullptr ? primary_->output->place : over->output->place;
  const PointerPoint point = ToPrimaryPosition(over->output->place, primary, x, y);
  parts_->stats.PointerSeen();
  parts_->session->Form_MouseMove(0, ShiftState(wl_.Modifiers()), point.x, point.y);
}

void WaylandSaverWindow::PointerButton(wl_surface* surface, std::uint32_t /*button*/, bool pressed, double /*x*/,
                                       double /*y*/, ButtonOrigin /*origin*/) {
  if (pressed && SurfaceOf(surface) != nullptr) parts_->session->Form_Click();
}
