#pragma once

#include <wayland-client.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wayland/output_layout.h"
#include "platform/wayland/wayland_seats.h"

struct wp_viewporter;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

// An output as the compositor describes it.
struct WaylandOutput {
  wl_output* output = nullptr;
  std::uint32_t name = 0;  // the registry's
  OutputPlace place;
  // Its first description is complete.
  bool described = false;
  zxdg_output_v1* xdgOutput = nullptr;
  // wlroots leaves wl_output's own position at 0, 0; xdg-output gives the real one.
  bool placedByXdgOutput = false;
};

// The program's connection to the Wayland compositor and the globals it uses:
// all talk to the registry, the outputs and the seats is here, so the windows
// see surfaces, outputs and input in plain terms. A connection that breaks
// ends the program with one line and status 1.
class WaylandConnection {
 public:
  // The compositor in WAYLAND_DISPLAY, with its globals and outputs described.
  // Null when it cannot be reached or has not answered within seconds, with the
  // reason in error: one line that follows "cannot reach the Wayland compositor
  // NAME: ".
  static std::unique_ptr<WaylandConnection> Open(std::string& error);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  wl_display* Display() const { return display_; }
  wl_compositor* Compositor() const { return compositor_; }
  wl_subcompositor* Subcompositor() const { return subcompositor_; }
  wl_shm* Shm() const { return shm_; }
  // Null when the compositor does not offer them.
  zwlr_layer_shell_v1* LayerShell() const { return layerShell_; }
  xdg_wm_base* WmBase() const { return wmBase_; }
  wp_viewporter* Viewporter() const { return viewporter_; }
  zxdg_decoration_manager_v1* Decorations() const { return decorations_; }
  // What the saver and the dialogs each need beyond surfaces and shared memory.
  bool OffersLayerShell() const {
    return compositor_ != nullptr && subcompositor_ != nullptr && shm_ != nullptr && layerShell_ != nullptr;
  }
  bool OffersXdgShell() const { return compositor_ != nullptr && shm_ != nullptr && wmBase_ != nullptr; }

  // In the order the compositor announced them.
  const std::vector<std::unique_ptr<WaylandOutput>>& Outputs() const { return outputs_; }
  const WaylandOutput* OutputOf(const wl_output* output) const { return FindOutput(output); }
  // Runs when an output has been described, anew or for the first time, with
  // null; and with the output just before it goes away.
  void OnOutputsChanged(std::function<void(const WaylandOutput* going)> changed) {
    outputsChanged_ = std::move(changed);
  }

  // Null for none: input is dropped.
  void SetInputSink(InputSink* sink) { seats_.SetInputSink(sink); }
  // While hidden, the pointer is set to no image whenever it enters one of the
  // program's surfaces, and at once where it is over one already.
  void HidePointer(bool hide) { seats_.HidePointer(hide); }
  KeyModifiers Modifiers() const { return seats_.Modifiers(); }

  // Sends everything and dispatches until the compositor has answered it,
  // however long that takes, serving termination signals meanwhile.
  void Roundtrip();
  // One turn of the program's wait: dispatches what is queued, sends what was
  // asked, sleeps until the compositor sends something, a termination signal
  // comes or `most` has passed (no limit when empty), then dispatches what came
  // and serves the signal. False when the connection broke.
  bool ReadOnce(std::optional<std::chrono::nanoseconds> most);
  // Ends the program when the connection has broken.
  void EndIfBroken() const;

 private:
  enum class Answer : std::uint8_t { Came, Late, Broken };

  WaylandConnection() = default;
  // The same exchange, given up at the deadline when there is one.
  Answer AwaitAnswer(std::optional<std::chrono::steady_clock::time_point> deadline);
  WaylandOutput* FindOutput(const wl_output* output) const;
  void Global(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
  void GlobalRemoved(std::uint32_t name);
  void AddOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version);
  void WatchOutputPlace(WaylandOutput& output);
  void OutputDescribed(WaylandOutput& output);

  static const wl_registry_listener kRegistryListener;
  static const wl_output_listener kOutputListener;

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_subcompositor* subcompositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  zxdg_decoration_manager_v1* decorations_ = nullptr;
  zxdg_output_manager_v1* xdgOutputs_ = nullptr;
  std::vector<std::unique_ptr<WaylandOutput>> outputs_;
  WaylandSeats seats_;
  std::function<void(const WaylandOutput*)> outputsChanged_;
};

// One line on stderr, status 1: the compositor that held our surfaces is gone,
// so nothing is left to restore.
[[noreturn]] void EndOnLostWaylandConnection();
