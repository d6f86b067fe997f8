#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "display/drawing_surface.h"

// The text of one print, UTF-8: a number gets a blank where a plus sign would
// stand (a minus sign when negative) and one blank after it; a string stands as
// it is; the items follow each other with nothing between them.
std::string FormatPrintItems(std::initializer_list<PrintItem> items);

// The first `most` characters of UTF-8 text as code points. Each byte that does
// not belong to a well-formed sequence becomes U+FFFD, so any bytes are some text.
std::u32string DecodeUtf8(std::string_view text, std::size_t most = std::u32string::npos);
