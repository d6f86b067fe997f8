// Paints the drawn dialogs with the built-in font, in the states a user sees,
// into PPM images for a person to look at:
//   velmoraq-dialog-pictures <directory> [scale]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/program_texts.h"
#include "platform/fonts/freetype_glyphs.h"
#include "shell/drawn_dialogs.h"
#include "shell/settings_session.h"

namespace {

class NoDesktop final : public SettingsDesktop {
 public:
  void UnloadDialog() override {}
  void EndProgram() override {}
};

bool WritePpm(const PixelSurface& picture, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.DeviceWidth() << ' ' << picture.DeviceHeight() << "\n255\n";
  for (int y = 0; y < picture.DeviceHeight(); ++y) {
    for (int x = 0; x < picture.DeviceWidth(); ++x) {
      const Colour c = picture.PixelAt(x, y);
      out.put(static_cast<char>(c.red)).put(static_cast<char>(c.green)).put(static_cast<char>(c.blue));
    }
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <directory> [scale]\n", argv[0]);
    return 2;
  }
  const std::string directory = argv[1];
  double scale = 1.0;
  if (argc == 3) {
    char* end = nullptr;
    scale = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(scale > 0.0 && scale <= 16.0)) {
      std::fprintf(stderr, "%s: the scale must be a number above 0 and at most 16, not '%s'\n", argv[0], argv[2]);
      return 2;
    }
  }

  FreeTypeGlyphs glyphs;
  if (!glyphs.IsOpen()) return 1;
  NoDesktop desktop;
  SettingsSession session(desktop);
  const std::string suffix = argc == 3 ? std::string("-") + argv[2] : std::string();
  const auto write = [&](const PixelSurface& picture, const char* name) {
    const std::string path = directory + "/" + name + suffix + ".ppm";
    if (!WritePpm(picture, path)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
      return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
  };

  SettingsDialogView settings(session, glyphs, scale);
  if (!write(settings.Paint(), "settings")) return 1;
  settings.KeyPress(DialogKey::Tab);
  const PixelRect cancel = settings.Paint().ToDevice(settings.Buttons().Rect(1));
  settings.PointerPress((cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
  if (!write(settings.Paint(), "settings-cancel-pressed")) return 1;

  MessageBoxView box(texts::kPasswordMessage, texts::kProgramTitle, glyphs, scale);
  return write(box.Paint(), "message-box") ? 0 : 1;
}
