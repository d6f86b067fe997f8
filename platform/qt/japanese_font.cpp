#include "platform/qt/japanese_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

namespace {

QString LoadFont() {
  const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/velmoraq/fonts/velmoraq-jp.otf"));
  const QStringList families = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) {
    std::fprintf(stderr, "velmoraq: the built-in Japanese font could not be loaded\n");
    return {};
  }
  const QString family = families.front();

  // Listed after the system's own face, ours serves every character the system
  // face lacks, before any system fallback is consulted: Latin text keeps the
  // desktop's look and Japanese never falls to empty boxes.
  QFont font = QGuiApplication::font();
  QStringList chain = font.families();
  if (chain.isEmpty()) chain.append(font.family());
  if (!chain.contains(family)) chain.append(family);
  font.setFamilies(chain);
  QGuiApplication::setFont(font);
  return family;
}

}  // namespace

QString RegisterJapaneseFont() {
  static const QString family = LoadFont();
  return family;
}
