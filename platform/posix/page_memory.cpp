#include "display/page_memory.h"

#include <sys/mman.h>

// Fresh anonymous pages read as zero, and a private anonymous mapping reads as
// zero again once its pages are dropped.
void* AllocateZeroPages(std::size_t bytes) {
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return nullptr;
#if defined(MADV_NOHUGEPAGE)
  // With transparent huge pages, one stroke would make 2 MB of black resident.
  madvise(pages, bytes, MADV_NOHUGEPAGE);
#endif
  return pages;
}

PagesCleared ClearPages(void* pages, std::size_t bytes) {
  // Not MADV_FREE: its pages keep what was written until the system wants
  // the memory.
  return madvise(pages, bytes, MADV_DONTNEED) == 0 ? PagesCleared::Zeroed : PagesCleared::Unchanged;
}

void FreePages(void* pages, std::size_t bytes) { munmap(pages, bytes); }
