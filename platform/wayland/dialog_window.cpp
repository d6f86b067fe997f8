#include "platform/wayland/dialog_window.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "shell/drawn_dialogs.h"
#include "shell/key_input.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

const wl_surface_listener WaylandDialogWindow::kSurfaceListener{
    .enter =
        [](void* data, wl_surface* /*surface*/, wl_output* output) {
          auto* self = static_cast<WaylandDialogWindow*>(data);
          RunGuarded([&] { self->EnteredOutput(output); });
        },
    .leave = [](void*, wl_surface*, wl_output*) {},
};

const xdg_surface_listener WaylandDialogWindow::kXdgSurfaceListener{
    .configure =
        [](void* data, xdg_surface* /*surface*/, std::uint32_t serial) {
          auto* self = static_cast<WaylandDialogWindow*>(data);
          RunGuarded([&] { self->Configured(serial); });
        },
};

const xdg_toplevel_listener WaylandDialogWindow::kToplevelListener{
    // The dialog keeps its one size whatever the compositor suggests.
    .configure = [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {},
    .close =
        [](void* data, xdg_toplevel* /*toplevel*/) {
          auto* self = static_cast<WaylandDialogWindow*>(data);
          RunGuarded([&] { self->dialog_.CloseRequest(); });
        },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

namespace {

const zxdg_toplevel_decoration_v1_listener kDecorationListener{
    .configure = [](void*, zxdg_toplevel_decoration_v1*, std::uint32_t) {},
};

}  // namespace

WaylandDialogWindow::WaylandDialogWindow(WaylandConnection& connection, DrawnDialog& dialog, GlyphSource& glyphs,
                                         int scale)
    : wl_(connection), dialog_(dialog), frame_(dialog, glyphs), picture_(connection.Shm()), scale_(std::max(scale, 1)) {
  frame_.SetScale(scale_);
  picture_.released = [this] {
    if (picture_.HasChanges()) Repaint();
  };
}

WaylandDialogWindow::~WaylandDialogWindow() { Hide(); }

void WaylandDialogWindow::Show() {
  if (surface_ != nullptr) return;
  surface_ = wl_compositor_create_surface(wl_.Compositor());
  wl_surface_add_listener(surface_, &kSurfaceListener, this);
  xdgSurface_ = xdg_wm_base_get_xdg_surface(wl_.WmBase(), surface_);
  xdg_surface_add_listener(xdgSurface_, &kXdgSurfaceListener, this);
  toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
  xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
  xdg_toplevel_set_title(toplevel_, std::string(dialog_.Title()).c_str());
  xdg_toplevel_set_app_id(toplevel_, "velmoraq");
  SetSizeLimits();
  // The frame is ours: a compositor that would draw one is asked not to.
  if (wl_.Decorations() != nullptr) {
    decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(wl_.Decorations(), toplevel_);
    zxdg_toplevel_decoration_v1_add_listener(decoration_, &kDecorationListener, this);
    zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
  }
  // The first commit carries no buffer; the picture follows the configure.
  wl_surface_commit(surface_);
  wl_.SetInputSink(this);
  wl_display_flush(wl_.Display());
}

void WaylandDialogWindow::Hide() {
  if (surface_ == nullptr) return;
  wl_.SetInputSink(nullptr);
  if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
  xdg_toplevel_destroy(toplevel_);
  xdg_surface_destroy(xdgSurface_);
  wl_surface_destroy(surface_);
  decoration_ = nullptr;
  toplevel_ = nullptr;
  xdgSurface_ = nullptr;
  surface_ = nullptr;
  configured_ = false;
  wl_display_flush(wl_.Display());
}

void WaylandDialogWindow::SetSizeLimits() {
  const int width = frame_.DeviceWidth() / scale_;
  const int height = frame_.DeviceHeight() / scale_;
  xdg_toplevel_set_min_size(toplevel_, width, height);
  xdg_toplevel_set_max_size(toplevel_, width, height);
}

void WaylandDialogWindow::Configured(std::uint32_t serial) {
  xdg_surface_ack_configure(xdgSurface_, serial);
  configured_ = true;
  // The acknowledgement takes effect with the next commit, which a repaint makes.
  Repaint();
}

void WaylandDialogWindow::EnteredOutput(wl_output* output) {
  const WaylandOutput* entered = wl_.OutputOf(output);
  if (entered == nullptr || entered->place.scale == scale_) return;
  scale_ = entered->place.scale;
  if (!frame_.SetScale(scale_)) return;
  SetSizeLimits();
  Repaint();
}

void WaylandDialogWindow::Repaint() {
  if (!configured_) return;
  const PixelSurface& surface = frame_.Paint();
  picture_.SetArea({0, 0, surface.DeviceWidth(), surface.DeviceHeight()});
  picture_.Changed({}, true);
  if (picture_.Attach(surface_, surface, {0, 0, surface.DeviceWidth(), surface.DeviceHeight()})) {
    // The buffer's scale and the window geometry describe this buffer, so they
    // go with the commit that attaches it: the compositor checks the geometry
    // against the surface as that commit leaves it, and a geometry on a
    // surface with no buffer yet, or with a buffer of another size, lies
    // outside it (Mutter warns that it will end the client for that). All of
    // the surface is the window, frame included: nothing to trim for shadows.
    wl_surface_set_buffer_scale(surface_, scale_);
    xdg_surface_set_window_geometry(xdgSurface_, 0, 0, surface.DeviceWidth() / scale_, surface.DeviceHeight() / scale_);
  }
  wl_surface_commit(surface_);
  wl_display_flush(wl_.Display());
}

void WaylandDialogWindow::Answer(bool changed) {
  if (changed) Repaint();
}

int WaylandDialogWindow::Device(double logical) const { return static_cast<int>(std::floor(logical * scale_)); }

void WaylandDialogWindow::KeyPressed(wl_surface* surface, std::uint32_t /*key*/, std::uint32_t keysym,
                                     KeyModifiers modifiers) {
  if (surface != surface_) return;
  const DialogKeyPress press = DialogKeyOf(keysym, modifiers.shift);
  Answer(frame_.KeyPress(press.key, press.shift));
}

void WaylandDialogWindow::PointerEntered(wl_surface* surface, double x, double y) { PointerMoved(surface, x, y); }

void WaylandDialogWindow::PointerMoved(wl_surface* surface, double x, double y) {
  if (surface == surface_) Answer(frame_.PointerMotion(Device(x), Device(y)));
}

void WaylandDialogWindow::PointerButton(wl_surface* surface, std::uint32_t button, bool pressed, double x, double y,
                                        ButtonOrigin origin) {
  if (surface != surface_ || button != BTN_LEFT) return;
  if (!pressed) {
    Answer(frame_.PointerRelease(Device(x), Device(y)));
    return;
  }
  const DialogFrame::PressAnswer answer = frame_.PointerPress(Device(x), Device(y));
  // The compositor moves the window until the button comes up, and keeps that
  // release to itself.
  if (answer.startMove && origin.seat != nullptr) {
    xdg_toplevel_move(toplevel_, origin.seat, origin.serial);
    wl_display_flush(wl_.Display());
  }
  Answer(answer.changed);
}
