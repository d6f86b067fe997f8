#include "platform/win32/memory_font.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>

#include "platform/win32/resource_ids.h"

namespace {

std::uint32_t Read16(const unsigned char* p) { return static_cast<std::uint32_t>(p[0] << 8 | p[1]); }

std::uint32_t Read32(const unsigned char* p) { return Read16(p) << 16 | Read16(p + 2); }

struct Table {
  std::size_t offset;
  std::size_t length;
};

// A table of an OpenType file whose bytes all lie inside the file.
std::optional<Table> FindTable(const unsigned char* data, std::size_t size, const char (&tag)[5]) {
  constexpr std::size_t kHeader = 12;
  constexpr std::size_t kRecord = 16;
  if (size < kHeader) return std::nullopt;
  const std::size_t count = Read16(data + 4);
  if (size < kHeader + count * kRecord) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* record = data + kHeader + i * kRecord;
    if (std::memcmp(record, tag, 4) != 0) continue;
    const Table table{Read32(record + 8), Read32(record + 12)};
    if (table.offset > size || table.length > size - table.offset) return std::nullopt;
    return table;
  }
  return std::nullopt;
}

std::wstring LoadFromResources() {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(VELMORAQ_FONT_RESOURCE), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = found != nullptr ? LoadResource(self, found) : nullptr;
  const auto* bytes = loaded != nullptr ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
  const DWORD size = found != nullptr ? SizeofResource(self, found) : 0;
  if (bytes == nullptr || size == 0) {
    std::fprintf(stderr, "velmoraq: the built-in Japanese font is missing from the program\n");
    return {};
  }
  DWORD added = 0;
  // AddFontMemResourceEx takes a writable pointer but copies the font.
  if (AddFontMemResourceEx(const_cast<unsigned char*>(bytes), size, nullptr, &added) == nullptr || added == 0) {
    std::fprintf(stderr, "velmoraq: the built-in Japanese font could not be loaded\n");
    return {};
  }
  // The handle is never given back: the font serves until the process ends.
  std::wstring family = OpenTypeFamilyName(bytes, size);
  if (family.empty()) std::fprintf(stderr, "velmoraq: the built-in Japanese font has no family name\n");
  return family;
}

}  // namespace

const std::wstring& LoadBuiltInFont() {
  static const std::wstring family = LoadFromResources();
  return family;
}

HFONT CreateBuiltInFont(int emPx) {
  LOGFONTW font{};
  // A negative height asks for the em, not the cell, in pixels.
  font.lfHeight = -(emPx > 0 ? emPx : 1);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  // Grey antialiasing, like FreeType's on Linux: ClearType's colour fringes would
  // depend on the panel's subpixel order, which a saved frame cannot know.
  font.lfQuality = ANTIALIASED_QUALITY;
  const std::wstring& family = LoadBuiltInFont();
  wcsncpy(font.lfFaceName, family.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

std::wstring OpenTypeFamilyName(const unsigned char* data, std::size_t size) {
  const std::optional<Table> table = FindTable(data, size, "name");
  if (!table || table->length < 6) return {};
  const unsigned char* name = data + table->offset;
  const std::size_t count = Read16(name + 2);
  const std::size_t strings = Read16(name + 4);
  constexpr std::size_t kRecord = 12;
  if (table->length < 6 + count * kRecord) return {};

  constexpr std::uint32_t kWindows = 3;
  constexpr std::uint32_t kUnicodeBmp = 1;
  constexpr std::uint32_t kFamily = 1;
  constexpr std::uint32_t kUsEnglish = 0x409;
  std::wstring first;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* record = name + 6 + i * kRecord;
    if (Read16(record) != kWindows || Read16(record + 2) != kUnicodeBmp || Read16(record + 6) != kFamily) continue;
    const std::size_t length = Read16(record + 8);
    const std::size_t offset = strings + Read16(record + 10);
    if (offset > table->length || length > table->length - offset) continue;
    // UTF-16 big-endian, as every Windows-platform name is stored.
    std::wstring family;
    for (std::size_t k = 0; k + 1 < length; k += 2) {
      family += static_cast<wchar_t>(Read16(name + offset + k));
    }
    if (Read16(record + 4) == kUsEnglish) return family;
    if (first.empty()) first = family;
  }
  return first;
}
