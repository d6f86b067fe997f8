#include "platform/x11/screen_density.h"

#include <unistd.h>
#include <xcb/xcb_xrm.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "platform/x11/x11_replies.h"

namespace {

constexpr double kBaseDpi = 96.0;
constexpr double kSmallestScale = 1.25;
constexpr double kLargestScale = 16.0;

struct FreeDatabase {
  void operator()(xcb_xrm_database_t* database) const { xcb_xrm_database_free(database); }
};
using Database = std::unique_ptr<xcb_xrm_database_t, FreeDatabase>;

// Xft reads the value as a number with a fraction ("Xft.dpi: 96.5" is what
// some desktops write), which xrm's own conversion to a long would refuse.
// A resource's value keeps the blanks after it.
double ScaleFromDpi(std::string_view value) {
  value = value.substr(0, value.find_last_not_of(" \t") + 1);
  double dpi = 0.0;
  const auto [rest, failure] = std::from_chars(value.data(), value.data() + value.size(), dpi);
  if (value.empty() || failure != std::errc{} || rest != value.data() + value.size() || !std::isfinite(dpi) ||
      dpi <= 0.0) {
    return 1.0;
  }
  const double scale = dpi / kBaseDpi;
  return scale < kSmallestScale || scale > kLargestScale ? 1.0 : scale;
}

double ScaleFromDatabase(xcb_xrm_database_t* database) {
  char* value = nullptr;
  // Asked by name and class as Xft asks, so an entry such as "*dpi" counts
  // for it as for every Xft program.
  if (database == nullptr || xcb_xrm_resource_get_string(database, "Xft.dpi", "Xft.Dpi", &value) < 0) return 1.0;
  const std::unique_ptr<char, FreeFromXcb> held(value);
  return ScaleFromDpi(value);
}

Database FromFile(const std::string& path) { return Database(xcb_xrm_database_from_file(path.c_str())); }

// The user's resource files where no RESOURCE_MANAGER property holds the
// resources, and those for this machine (XENVIRONMENT, else
// ~/.Xdefaults-<host>) over either, as xcb_xrm_database_from_default takes
// them. That function itself would read the property by a wait of xcb's own,
// which a termination signal cannot cut short (see AwaitReply).
Database WithUserFiles(Database database) {
  const char* home = std::getenv("HOME");
  const std::string folder = home != nullptr ? home : "";
  if (!database && !folder.empty()) database = FromFile(folder + "/.Xresources");
  if (!database && !folder.empty()) database = FromFile(folder + "/.Xdefaults");
  Database machine;
  if (const char* environment = std::getenv("XENVIRONMENT"); environment != nullptr) {
    machine = FromFile(environment);
  } else if (std::array<char, 256> host{}; !folder.empty() && gethostname(host.data(), host.size() - 1) == 0) {
    machine = FromFile(folder + "/.Xdefaults-" + host.data());
  }
  if (machine && !database) return machine;
  if (machine) {
    xcb_xrm_database_t* target = database.release();
    xcb_xrm_database_combine(machine.get(), &target, true);
    database.reset(target);
  }
  return database;
}

}  // namespace

double ScaleFromResources(std::string_view resources) {
  const Database database(xcb_xrm_database_from_string(std::string(resources).c_str()));
  return ScaleFromDatabase(database.get());
}

double ScreenScale(xcb_connection_t* connection, xcb_window_t root) {
  // As many 4-byte units as Xlib asks for when it reads the same property: all
  // of it, in one reply.
  constexpr std::uint32_t kAllOfIt = 100'000'000;
  const XReply<xcb_get_property_reply_t> reply(
      connection,
      xcb_get_property(connection, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_GET_PROPERTY_TYPE_ANY, 0, kAllOfIt));
  Database database;
  if (reply && reply->format == 8) {
    // xrm reads a C string; the property has no terminator of its own.
    const std::string text(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    database.reset(xcb_xrm_database_from_string(text.c_str()));
  }
  return ScaleFromDatabase(WithUserFiles(std::move(database)).get());
}
