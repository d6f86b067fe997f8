#pragma once

// Shared by the resource script and the code, so both name the same entries.
// Plain macros: the resource compiler understands nothing else.
#define VELMORAQ_STRING_DESCRIPTION 1
#define VELMORAQ_FONT_RESOURCE 101
