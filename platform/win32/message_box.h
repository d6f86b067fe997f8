#pragma once

#include <string_view>

// The desktop's message box with one OK button and no icon, its text set in the
// built-in Japanese font, so that it reads where the system has no Japanese
// font. Returns once the user has closed it.
void ShowPlainMessageBox(std::string_view text, std::string_view title);
