// Runs in a process of its own: fontconfig is pointed, before Qt starts, at a
// font set without any Japanese face, as on a desktop with no Japanese font.

#include <gtest/gtest.h>

#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>
#include <string>
#include <string_view>

#include "engine/program_texts.h"
#include "platform/qt/japanese_font.h"

namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QGuiApplication& AppWithoutJapaneseFonts() {
  static int argc = 1;
  static char name[] = "japanese_fallback_test";
  static char* argv[] = {name, nullptr};
  const QString config = QStringLiteral(VELMORAQ_TEST_OUTPUT_DIR "/latin-only-fonts.conf");
  QFile file(config);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
        "  <cachedir>" VELMORAQ_TEST_OUTPUT_DIR
        "/fontconfig-cache</cachedir>\n"
        "</fontconfig>\n");
    file.close();
  }
  qputenv("FONTCONFIG_FILE", config.toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: tearing Qt down after its own statics at exit crashes.
  static QGuiApplication* const app = new QGuiApplication(argc, argv);
  return *app;
}

// The family that each character of text is drawn with in the application font.
std::vector<QString> FamiliesUsedFor(const QString& text) {
  QTextLayout layout(text, QGuiApplication::font());
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  std::vector<QString> families;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (quint32 glyph : run.glyphIndexes()) {
      EXPECT_NE(glyph, 0u) << "a missing glyph in " << text.toStdString();
    }
    families.push_back(run.rawFont().familyName());
  }
  return families;
}

TEST(JapaneseFont, EveryWindowFallsBackToItWhenTheSystemHasNoJapanese) {
  AppWithoutJapaneseFonts();
  const QString japanese = FromUtf8(texts::kPasswordMessage);
  // Without it the desktop's face has no Japanese at all.
  {
    QTextLayout layout(japanese, QGuiApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool missing = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
      for (quint32 glyph : run.glyphIndexes()) missing |= glyph == 0;
    }
    ASSERT_TRUE(missing) << "a Japanese system font is visible; the test proves nothing";
  }

  const QString family = RegisterJapaneseFont();
  ASSERT_FALSE(family.isEmpty());
  for (const std::string_view text : {texts::kSettingsTitle, texts::kNoSettings, texts::kPasswordMessage,
                                      texts::kResultBefore, texts::kResultAfter}) {
    const std::vector<QString> families = FamiliesUsedFor(FromUtf8(text));
    EXPECT_NE(std::find(families.begin(), families.end(), family), families.end()) << text;
  }
}

}  // namespace
