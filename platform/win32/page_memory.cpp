#include "display/page_memory.h"

#include <windows.h>

// Committed pages read as zero until written.
void* AllocateZeroPages(std::size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

PagesCleared ClearPages(void* pages, std::size_t bytes) {
  // Decommitting and committing again hands the pages back and brings them
  // back as zeros, at the same address; not MEM_RESET, which keeps what was
  // written until the system wants the memory.
  if (VirtualFree(pages, bytes, MEM_DECOMMIT) == 0) return PagesCleared::Unchanged;
  return VirtualAlloc(pages, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr ? PagesCleared::Zeroed : PagesCleared::Lost;
}

void FreePages(void* pages, std::size_t /*bytes*/) { VirtualFree(pages, 0, MEM_RELEASE); }
