// Which parts of a process's memory go on large pages: the heap and private anonymous writable
// mappings at least half resident, cut to whole large pages; and asking for them leaves memory as it was.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/LargePages.h"

namespace {

constexpr size_t kLarge = 0x200000;  // 2 MiB

// One smaps entry: its header line and its Rss line (with a few of the other lines around it).
std::string Entry(const char* header, unsigned long long rssKilobytes) {
  return std::string(header) + "\nSize:            99999 kB\nKernelPageSize:        4 kB\nRss:  " +
         std::to_string(rssKilobytes) + " kB\nPss:                 0 kB\nVmFlags: rd wr mr mw me ac\n";
}

TEST(LargePages, TakesTheHeapAndResidentAnonymousMemoryCutToWholeLargePages) {
  struct Case {
    const char* what;
    std::string smaps;
    std::vector<os::MemoryRange> expected;
  };
  const Case cases[] = {
      {"the heap, its ends cut to whole large pages",
       Entry("55d000100000-55d000a00000 rw-p 00000000 00:00 0                          [heap]", 9216),
       {{0x55d000200000, 0x55d000a00000}}},
      {"an anonymous mapping just half resident",
       Entry("7f0000000000-7f0000800000 rw-p 00000000 00:00 0 ", 4096), {{0x7f0000000000, 0x7f0000800000}}},
      {"less than half resident (a thread's stack, reserved space)",
       Entry("7f0000000000-7f0000800000 rw-p 00000000 00:00 0 ", 4092), {}},
      {"smaller than one whole large page once cut",
       Entry("7f0000100000-7f0000300000 rw-p 00000000 00:00 0 ", 2048), {}},
      {"a file's pages", Entry("7f0000000000-7f0000800000 rw-p 00000000 08:01 123456   /usr/lib/libc.so.6", 8192), {}},
      {"shared memory", Entry("7f0000000000-7f0000800000 rw-s 00000000 00:01 77 ", 8192), {}},
      {"read-only memory", Entry("7f0000000000-7f0000800000 r--p 00000000 00:00 0 ", 8192), {}},
      {"the main thread's stack", Entry("7ffc00000000-7ffc00800000 rw-p 00000000 00:00 0   [stack]", 8192), {}},
      {"two entries, in order",
       Entry("7f0000000000-7f0000400000 rw-p 00000000 00:00 0 ", 4096) +
           Entry("7f0000400000-7f0000500000 rw-p 00000000 00:00 0 ", 1024) +
           Entry("7f1000000000-7f1000600000 rw-p 00000000 00:00 0 ", 6144),
       {{0x7f0000000000, 0x7f0000400000}, {0x7f1000000000, 0x7f1000600000}}},
      {"an entry without an Rss line counts as not resident",
       "7f0000000000-7f0000800000 rw-p 00000000 00:00 0 \nSize: 8192 kB\n", {}},
      {"lines it cannot read are passed over",
       "garbage\n7f0000000000-\nffff-0000 rw-p 00000000 00:00 0\nRss: 99 kB\n" +
           Entry("7f0000000000-7f0000400000 rw-p 00000000 00:00 0 ", 4096),
       {{0x7f0000000000, 0x7f0000400000}}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<os::MemoryRange> got = os::LargePageCandidates(c.smaps, kLarge);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].begin, c.expected[i].begin) << i;
      EXPECT_EQ(got[i].end, c.expected[i].end) << i;
    }
  }
  // A large page size that is not a power of two takes nothing.
  EXPECT_TRUE(os::LargePageCandidates(cases[0].smaps, 3 * 1024 * 1024).empty());
  EXPECT_TRUE(os::LargePageCandidates(cases[0].smaps, 0).empty());
}

TEST(LargePages, AskingForThemLeavesTheMemoryAsItWas) {
  // Eight large pages of a pattern, resident: after the advice every byte reads the same.
  std::vector<unsigned char> block(8 * kLarge);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 131 + 7);
  const std::vector<unsigned char> copy = block;
  os::AdviseLargePages();
  EXPECT_EQ(std::memcmp(block.data(), copy.data(), block.size()), 0);
}

}  // namespace
