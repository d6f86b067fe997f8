#include "platform/wayland/wayland_connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/posix/descriptor_shortage.h"
#include "platform/posix/end_program.h"
#include "platform/posix/termination_signals.h"
#include "platform/posix/wait_for_input.h"
#include "shell/shown_text.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// The newest version of each global whose requests and events the program
// knows; a compositor's newer ones would send events it has no handler for.
constexpr std::uint32_t kCompositorVersion = 4;  // damage in buffer pixels
constexpr std::uint32_t kOutputVersion = 3;      // scale and done, release
constexpr std::uint32_t kLayerShellVersion = 4;
constexpr std::uint32_t kWmBaseVersion = 2;
constexpr std::uint32_t kXdgOutputVersion = 3;

// A compositor answers its first requests in milliseconds; one that takes this
// long has accepted the connection without serving it (hung, or not a
// compositor at all) and counts as absent.
constexpr std::chrono::seconds kFirstAnswerLimit{10};

// What libwayland logged while the connection was being made; null at other
// times.
std::string* connectionLog = nullptr;
// The last thing libwayland logged once connected.
std::string lastLog;

// libwayland writes lines of its own to stderr ("error: XDG_RUNTIME_DIR is
// invalid or not set in the environment."), beside the program's. Its messages
// go into the program's line instead: while connecting, into the reason the
// connection failed; later, into the line that says the connection broke,
// which is what its messages come before ("error marshalling arguments...",
// then a broken connection). They may quote WAYLAND_DISPLAY, whatever it
// holds, so they are cut and made harmless.
__attribute__((format(printf, 1, 0))) void LogFromLibwayland(const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  std::string_view message(text);
  if (message.starts_with("error: ")) message.remove_prefix(std::string_view("error: ").size());
  while (!message.empty() && (message.back() == '\n' || message.back() == '.')) message.remove_suffix(1);
  constexpr std::size_t kLongestShown = 160;
  std::string shown = ShownText(message, kLongestShown);
  *(connectionLog != nullptr ? connectionLog : &lastLog) = std::move(shown);
}

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t known) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, known)));
}

}  // namespace

const wl_registry_listener WaylandConnection::kRegistryListener{
    .global =
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
          RunGuarded([&] { static_cast<WaylandConnection*>(data)->Global(registry, name, interface, version); });
        },
    .global_remove =
        [](void* data, wl_registry* /*registry*/, std::uint32_t name) {
          RunGuarded([&] { static_cast<WaylandConnection*>(data)->GlobalRemoved(name); });
        },
};

const wl_output_listener WaylandConnection::kOutputListener{
    .geometry =
        [](void* data, wl_output* output, std::int32_t x, std::int32_t y, std::int32_t /*mmWidth*/,
           std::int32_t /*mmHeight*/, std::int32_t /*subpixel*/, const char* /*make*/, const char* /*model*/,
           std::int32_t /*transform*/) {
          auto* self = static_cast<WaylandConnection*>(data);
          WaylandOutput* described = self->FindOutput(output);
          if (described == nullptr || described->placedByXdgOutput) return;
          described->place.x = x;
          described->place.y = y;
        },
    .mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
    .done =
        [](void* data, wl_output* output) {
          auto* self = static_cast<WaylandConnection*>(data);
          if (WaylandOutput* described = self->FindOutput(output)) self->OutputDescribed(*described);
        },
    .scale =
        [](void* data, wl_output* output, std::int32_t factor) {
          auto* self = static_cast<WaylandConnection*>(data);
          if (WaylandOutput* described = self->FindOutput(output)) {
            described->place.scale = std::max(factor, 1);
          }
        },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

namespace {

// xdg-output's description of an output, with the connection as its data.
WaylandOutput* FindXdgOutput(void* data, const zxdg_output_v1* xdgOutput) {
  for (const std::unique_ptr<WaylandOutput>& output : static_cast<WaylandConnection*>(data)->Outputs()) {
    if (output->xdgOutput == xdgOutput) return output.get();
  }
  return nullptr;
}

const zxdg_output_v1_listener kXdgOutputListener{
    .logical_position =
        [](void* data, zxdg_output_v1* xdgOutput, std::int32_t x, std::int32_t y) {
          if (WaylandOutput* output = FindXdgOutput(data, xdgOutput)) {
            output->place.x = x;
            output->place.y = y;
            output->placedByXdgOutput = true;
          }
        },
    .logical_size = [](void*, zxdg_output_v1*, std::int32_t, std::int32_t) {},
    // From version 3 on, wl_output's done closes xdg-output's description too.
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

const xdg_wm_base_listener kWmBaseListener{
    .ping = [](void*, xdg_wm_base* wmBase, std::uint32_t serial) { xdg_wm_base_pong(wmBase, serial); },
};

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::Open(std::string& error) {
  wl_log_set_handler_client(LogFromLibwayland);
  std::string logged;
  connectionLog = &logged;
  wl_display* display = wl_display_connect(nullptr);
  const int failure = errno;
  connectionLog = nullptr;
  if (display == nullptr) {
    if (IsDescriptorShortage(failure)) {
      error = DescriptorShortage(failure);
    } else {
      error = logged.empty() ? std::strerror(failure) : logged;
    }
    return nullptr;
  }
  std::unique_ptr<WaylandConnection> connection(new WaylandConnection);
  connection->display_ = display;
  connection->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(connection->registry_, &kRegistryListener, connection.get());
  // The first answer lists the globals; the second, what the outputs and seats
  // bound in the first say about themselves.
  const auto deadline = std::chrono::steady_clock::now() + kFirstAnswerLimit;
  for (int i = 0; i < 2; ++i) {
    switch (connection->AwaitAnswer(deadline)) {
      case Answer::Came:
        continue;
      case Answer::Late:
        error = "it did not answer within " + std::to_string(kFirstAnswerLimit.count()) + " s";
        return nullptr;
      case Answer::Broken:
        error = "it broke the connection as it started";
        return nullptr;
    }
  }
  return connection;
}

WaylandConnection::~WaylandConnection() {
  seats_.Clear();
  for (const std::unique_ptr<WaylandOutput>& output : outputs_) {
    if (output->xdgOutput != nullptr) zxdg_output_v1_destroy(output->xdgOutput);
    wl_output_destroy(output->output);
  }
  if (xdgOutputs_ != nullptr) zxdg_output_manager_v1_destroy(xdgOutputs_);
  if (decorations_ != nullptr) zxdg_decoration_manager_v1_destroy(decorations_);
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
  if (wmBase_ != nullptr) xdg_wm_base_destroy(wmBase_);
  if (layerShell_ != nullptr) zwlr_layer_shell_v1_destroy(layerShell_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (subcompositor_ != nullptr) wl_subcompositor_destroy(subcompositor_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

void WaylandConnection::Global(wl_registry* registry, std::uint32_t name, const char* interface,
                               std::uint32_t version) {
  const auto is = [interface](const wl_interface& known) { return std::strcmp(interface, known.name) == 0; };
  if (is(wl_compositor_interface) && compositor_ == nullptr) {
    compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
  } else if (is(wl_subcompositor_interface) && subcompositor_ == nullptr) {
    subcompositor_ = Bind<wl_subcompositor>(registry, name, &wl_subcompositor_interface, version, 1);
  } else if (is(wl_shm_interface) && shm_ == nullptr) {
    shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (is(zwlr_layer_shell_v1_interface) && layerShell_ == nullptr) {
    layerShell_ =
        Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion);
  } else if (is(xdg_wm_base_interface) && wmBase_ == nullptr) {
    wmBase_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, kWmBaseVersion);
    xdg_wm_base_add_listener(wmBase_, &kWmBaseListener, this);
  } else if (is(wp_viewporter_interface) && viewporter_ == nullptr) {
    viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (is(zxdg_decoration_manager_v1_interface) && decorations_ == nullptr) {
    decorations_ = Bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
  } else if (is(zxdg_output_manager_v1_interface) && xdgOutputs_ == nullptr) {
    xdgOutputs_ =
        Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, kXdgOutputVersion);
    for (const std::unique_ptr<WaylandOutput>& output : outputs_) WatchOutputPlace(*output);
  } else if (is(wl_output_interface)) {
    AddOutput(registry, name, version);
  } else if (is(wl_seat_interface)) {
    seats_.Add(registry, name, version);
  }
}

void WaylandConnection::AddOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
  auto output = std::make_unique<WaylandOutput>();
  output->name = name;
  output->output = Bind<wl_output>(registry, name, &wl_output_interface, version, kOutputVersion);
  wl_output_add_listener(output->output, &kOutputListener, this);
  // Before version 2 no done event closes a description: it is complete as sent.
  output->described = version < WL_OUTPUT_DONE_SINCE_VERSION;
  WatchOutputPlace(*output);
  outputs_.push_back(std::move(output));
}

void WaylandConnection::WatchOutputPlace(WaylandOutput& output) {
  if (xdgOutputs_ == nullptr || output.xdgOutput != nullptr) return;
  output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, output.output);
  zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, this);
}

void WaylandConnection::OutputDescribed(WaylandOutput& output) {
  output.described = true;
  if (outputsChanged_) RunGuarded([&] { outputsChanged_(nullptr); });
}

WaylandOutput* WaylandConnection::FindOutput(const wl_output* output) const {
  for (const std::unique_ptr<WaylandOutput>& known : outputs_) {
    if (known->output == output) return known.get();
  }
  return nullptr;
}

void WaylandConnection::GlobalRemoved(std::uint32_t name) {
  const auto output = std::find_if(outputs_.begin(), outputs_.end(),
                                   [name](const std::unique_ptr<WaylandOutput>& o) { return o->name == name; });
  if (output != outputs_.end()) {
    // The surfaces on it go first, while the output can still be named.
    std::unique_ptr<WaylandOutput> going = std::move(*output);
    outputs_.erase(output);
    if (outputsChanged_) RunGuarded([&] { outputsChanged_(going.get()); });
    if (going->xdgOutput != nullptr) zxdg_output_v1_destroy(going->xdgOutput);
    if (wl_output_get_version(going->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
      wl_output_release(going->output);
    } else {
      wl_output_destroy(going->output);
    }
    return;
  }
  seats_.Remove(name);
}

void WaylandConnection::Roundtrip() {
  if (AwaitAnswer(std::nullopt) == Answer::Broken) {
    EndIfBroken();
    EndOnLostWaylandConnection();
  }
}

WaylandConnection::Answer WaylandConnection::AwaitAnswer(
    std::optional<std::chrono::steady_clock::time_point> deadline) {
  // wl_display_roundtrip's exchange, on the program's own wait: a sync whose
  // done event comes once the compositor has handled everything before it.
  bool done = false;
  static const wl_callback_listener kDone{
      .done = [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; },
  };
  wl_callback* sync = wl_display_sync(display_);
  wl_callback_add_listener(sync, &kDone, &done);
  Answer answer = Answer::Came;
  while (!done) {
    std::optional<std::chrono::nanoseconds> most;
    if (deadline) {
      most = *deadline - std::chrono::steady_clock::now();
      if (most->count() <= 0) {
        answer = Answer::Late;
        break;
      }
    }
    if (!ReadOnce(most)) {
      answer = Answer::Broken;
      break;
    }
  }
  // An answer that comes after all goes to a proxy that is gone, and is dropped.
  wl_callback_destroy(sync);
  return answer;
}

bool WaylandConnection::ReadOnce(std::optional<std::chrono::nanoseconds> most) {
  // libwayland's way to read without blocking: events already queued are
  // dispatched first, then this thread announces it will read, sleeps on the
  // socket, and either reads or withdraws.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return false;
  }
  // Anything the listeners asked of the compositor goes out before we sleep;
  // with the socket full, what is left goes once it can take more.
  short socketEvents = POLLIN;
  if (wl_display_flush(display_) < 0) {
    if (errno != EAGAIN) {
      wl_display_cancel_read(display_);
      return false;
    }
    socketEvents = POLLIN | POLLOUT;
  }
  TerminationSignals* signals = TerminationSignals::Current();
  const short revents = WaitForInput(wl_display_get_fd(display_), socketEvents, signals, most);
  // A compositor that has gone shows as a socket to read, whose read fails.
  if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    if (wl_display_read_events(display_) < 0) return false;
  } else {
    wl_display_cancel_read(display_);
  }
  if (wl_display_dispatch_pending(display_) < 0) return false;
  if (signals != nullptr) signals->Drain();
  return true;
}

void WaylandConnection::EndIfBroken() const {
  const int error = wl_display_get_error(display_);
  if (error == 0) return;
  // A descriptor the compositor sent (a keymap, a buffer's memory) that could
  // not be received for want of a number breaks the connection too.
  if (IsDescriptorShortage(error)) EndWithMessage(DescriptorShortage(error), 1);
  if (error == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    EndWithMessage("the Wayland compositor ended the connection: protocol error " + std::to_string(code) + " on " +
                       (interface != nullptr ? interface->name : "an unknown object"),
                   1);
  }
  EndOnLostWaylandConnection();
}

void EndOnLostWaylandConnection() {
  EndWithMessage(
      "the connection to the Wayland compositor broke" + (lastLog.empty() ? "" : " (libwayland: " + lastLog + ")"), 1);
}
