#pragma once
// Backing the program's memory with large pages. A race frame walks the objects of some twenty riders
// spread over the heap: with small pages most of its memory reads also miss the address cache, and
// large pages save those misses. Nothing in memory changes, only how the system maps it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace os {

struct MemoryRange {
  uintptr_t begin;
  uintptr_t end;  // one past the last byte
};

// The parts of a process's memory worth large pages of `largePage` bytes, read from the text of its
// /proc/<pid>/smaps: the heap and the private, writable, anonymous mappings that are at least half
// resident (thread stacks and reserved space mostly are not, and large pages would make them
// resident), each cut to the whole large pages inside it. In the text's order; lines it cannot read
// are passed over.
std::vector<MemoryRange> LargePageCandidates(const std::string& smaps, size_t largePage);

// Asks the system to back those parts of this process's memory with large pages, at once for what is
// there and as they grow. Returns the bytes asked for; 0 where the system has no large pages.
size_t AdviseLargePages();

}  // namespace os
