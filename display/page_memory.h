#pragma once

#include <cstddef>
#include <cstdint>

// Whole pages of memory for a picture, which read as zero (black) until
// written and cost nothing until then. Only the system gives such pages, so
// the platform defines these functions (platform/posix, platform/win32) and
// display stays plain C++.

// Null when the system has no memory to give.
void* AllocateZeroPages(std::size_t bytes);

enum class PagesCleared : std::uint8_t {
  Zeroed,     // they read as zero again, and what was written gave its memory back
  Unchanged,  // the system would not: they still hold what was written
  Lost,       // they cannot be used any more; only FreePages may touch them
};
PagesCleared ClearPages(void* pages, std::size_t bytes);

void FreePages(void* pages, std::size_t bytes);
