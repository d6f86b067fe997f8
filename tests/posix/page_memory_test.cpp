#include "display/page_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace {

std::size_t ResidentPages(void* pages, std::size_t bytes, std::size_t pageBytes) {
  std::vector<unsigned char> state((bytes + pageBytes - 1) / pageBytes);
  if (mincore(pages, bytes, state.data()) != 0) return static_cast<std::size_t>(-1);
  std::size_t resident = 0;
  for (const unsigned char s : state) resident += s & 1u;
  return resident;
}

// The reason for pages of our own: a picture is mostly black, and black must
// cost no memory, neither before anything is drawn nor after a clear. Counted
// in pages, over 4 MB, so that a huge page (512 of them) or a clear that
// writes zeros shows.
TEST(PageMemory, OnlyWrittenPagesCostMemoryAndAClearGivesThemBack) {
  const auto pageBytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t bytes = std::size_t{4} << 20;
  auto* pages = static_cast<unsigned char*>(AllocateZeroPages(bytes));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(ResidentPages(pages, bytes, pageBytes), 0u);
  pages[3 * pageBytes] = 1;
  pages[bytes / 2 + 7] = 2;
  EXPECT_EQ(ResidentPages(pages, bytes, pageBytes), 2u);
  EXPECT_EQ(ClearPages(pages, bytes), PagesCleared::Zeroed);
  EXPECT_EQ(ResidentPages(pages, bytes, pageBytes), 0u);
  EXPECT_EQ(pages[3 * pageBytes], 0);
  EXPECT_EQ(pages[bytes / 2 + 7], 0);
  FreePages(pages, bytes);
}

}  // namespace
