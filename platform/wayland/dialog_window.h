#pragma once

#include <cstdint>

#include "platform/wayland/shm_picture.h"
#include "platform/wayland/wayland_connection.h"
#include "shell/dialog_frame.h"

class DrawnDialog;
class GlyphSource;
struct wl_surface_listener;
struct xdg_surface;
struct xdg_surface_listener;
struct xdg_toplevel;
struct xdg_toplevel_listener;
struct zxdg_toplevel_decoration_v1;

// A drawn dialog (the settings dialog, the message box) as an xdg-shell
// toplevel: its title, a fixed size (the smallest and largest size the same),
// drawn at the density of the output it is on, in a frame of its own. Some
// compositors draw frames and some do not, and those that do add buttons the
// dialog must not have; so the frame is always ours (a title bar, a close box,
// dragging the title bar moves the window), and a compositor that offers to
// draw frames is asked to leave them to us. Keys, the primary button and the
// compositor's close request reach the dialog; its picture is shown again
// after every change.
class WaylandDialogWindow final : private InputSink {
 public:
  // scale: device pixels per 96-dpi pixel of the output the dialog will most
  // likely open on; it follows the output it is really shown on.
  WaylandDialogWindow(WaylandConnection& connection, DrawnDialog& dialog, GlyphSource& glyphs, int scale);
  ~WaylandDialogWindow() override;
  WaylandDialogWindow(const WaylandDialogWindow&) = delete;
  WaylandDialogWindow& operator=(const WaylandDialogWindow&) = delete;

  void Show();
  void Hide();

 private:
  void Configured(std::uint32_t serial);
  void EnteredOutput(wl_output* output);
  void SetSizeLimits();
  void Repaint();
  void Answer(bool changed);
  int Device(double logical) const;

  void KeyPressed(wl_surface* surface, std::uint32_t key, std::uint32_t keysym, KeyModifiers modifiers) override;
  void PointerEntered(wl_surface* surface, double x, double y) override;
  void PointerMoved(wl_surface* surface, double x, double y) override;
  void PointerButton(wl_surface* surface, std::uint32_t button, bool pressed, double x, double y,
                     ButtonOrigin origin) override;

  static const wl_surface_listener kSurfaceListener;
  static const xdg_surface_listener kXdgSurfaceListener;
  static const xdg_toplevel_listener kToplevelListener;

  WaylandConnection& wl_;
  DrawnDialog& dialog_;
  DialogFrame frame_;
  ShmPicture picture_;
  int scale_;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  bool configured_ = false;
};
