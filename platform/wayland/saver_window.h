#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "display/glyph_source.h"
#include "platform/posix/posix_saver_window.h"
#include "platform/wayland/shm_picture.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_events.h"
#include "shell/saver_parts.h"

struct wl_callback_listener;
struct zwlr_layer_surface_v1_listener;

// The saver's surfaces on Wayland (Form1): one layer-shell surface on the
// overlay layer of every output, anchored to all four edges, over every panel,
// taking the keyboard, black. The match plays on the first output the
// compositor listed, in a surface of its own over the black that is just as
// large as what is drawn, so that the shared memory behind it stays small.
// Keys, clicks and motions over any output go to the session's handlers,
// motions in the match's output's logical pixels. Outputs that come, go or
// change size or scale are followed: the surfaces at once, the picture from
// the next game on.
class WaylandSaverWindow final : public PosixSaverWindow, private InputSink {
 public:
  // Makes the surfaces and waits until the compositor has sized them, so that
  // the first game is laid out for its output; nothing shows before
  // ShowWindow.
  WaylandSaverWindow(WaylandConnection& connection, GlyphSource& glyphs, Pacing pacing = {});
  ~WaylandSaverWindow() override;
  WaylandSaverWindow(const WaylandSaverWindow&) = delete;
  WaylandSaverWindow& operator=(const WaylandSaverWindow&) = delete;

  void ShowWindow() override;
  void RefreshWindow() override;
  void HideWindow() override;
  void SetPointerVisible(bool visible) override;
  void SetScreenSaverActive(bool active) override;

 private:
  struct OutputSurface;
  struct Board;

  void FollowOutputs(const WaylandOutput* going);
  void MakeSurface(const WaylandOutput& output);
  void DropSurface(OutputSurface& surface);
  void AwaitSizes();
  void ChoosePrimary();
  SurfaceSize PrimarySize() const;
  void Configured(OutputSurface& surface, std::uint32_t serial, std::uint32_t width, std::uint32_t height);
  void Closed(OutputSurface& surface);
  void SizePrimary();
  void ShowBlack(OutputSurface& surface);
  void KeepPointerHidden();
  void ShowChanged();
  void Present();
  void FrameDone();
  OutputSurface* SurfaceOf(const wl_surface* surface) const;
  SaverParts& Parts() override { return *parts_; }

  static const zwlr_layer_surface_v1_listener kLayerListener;
  static const wl_callback_listener kFrameListener;

  void KeyPressed(wl_surface* surface, std::uint32_t key, std::uint32_t keysym, KeyModifiers modifiers) override;
  void KeyboardEntered(wl_surface* surface) override;
  void PointerEntered(wl_surface* surface, double x, double y) override;
  void PointerMoved(wl_surface* surface, double x, double y) override;
  void PointerButton(wl_surface* surface, std::uint32_t button, bool pressed, double x, double y,
                     ButtonOrigin origin) override;

  WaylandConnection& wl_;
  WaylandEvents events_;
  std::vector<std::unique_ptr<OutputSurface>> surfaces_;
  OutputSurface* primary_ = nullptr;
  // The registry names of outputs whose surface the compositor took away: it
  // is not made again.
  std::set<std::uint32_t> closedOutputs_;
  // A black pixel, stretched over every output where the compositor can
  // stretch a buffer (wp_viewporter).
  std::unique_ptr<ShmBuffer> blackPixel_;
  std::optional<SaverParts> parts_;
  bool shown_ = false;
  bool pointerVisible_ = true;
};
