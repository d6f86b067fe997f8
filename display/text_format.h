#pragma once

#include <initializer_list>
#include <string>

#include "display/drawing_surface.h"

// The text of one print, UTF-8: a number gets a blank where a plus sign would
// stand (a minus sign when negative) and one blank after it; a string stands as
// it is; the items follow each other with nothing between them.
std::string FormatPrintItems(std::initializer_list<PrintItem> items);
