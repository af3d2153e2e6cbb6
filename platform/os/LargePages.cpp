#include "os/LargePages.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace os {

namespace {

struct Mapping {
  uintptr_t begin = 0;
  uintptr_t end = 0;
  bool wanted = false;  // heap or private anonymous writable memory
  uint64_t residentBytes = 0;
};

// "begin-end perms offset device inode [path]"; false for any other line.
bool ReadMappingHeader(const std::string& line, Mapping& out) {
  unsigned long long begin = 0, end = 0, offset = 0, inode = 0;
  char perms[8] = {};
  char device[16] = {};
  int pathAt = 0;
  if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %15s %llu %n", &begin, &end, perms, &offset, device, &inode,
                  &pathAt) < 6 ||
      end <= begin || std::strlen(perms) != 4) {
    return false;
  }
  const std::string path = pathAt > 0 && size_t(pathAt) <= line.size() ? line.substr(size_t(pathAt)) : std::string();
  const bool privateWritable = perms[0] == 'r' && perms[1] == 'w' && perms[3] == 'p';
  out = Mapping{};
  out.begin = uintptr_t(begin);
  out.end = uintptr_t(end);
  out.wanted = privateWritable && inode == 0 && (path.empty() || path == "[heap]");
  return true;
}

void TakeMapping(const Mapping& mapping, size_t largePage, std::vector<MemoryRange>& out) {
  if (!mapping.wanted || mapping.residentBytes * 2 < uint64_t(mapping.end - mapping.begin)) return;
  const uintptr_t mask = uintptr_t(largePage) - 1;
  const uintptr_t begin = (mapping.begin + mask) & ~mask;
  const uintptr_t end = mapping.end & ~mask;
  if (begin < end) out.push_back(MemoryRange{begin, end});
}

size_t SystemLargePageSize() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
  unsigned long long size = 0;
  if (!(in >> size)) return 0;
  // A power of two of at least a small page, or no large pages at all.
  if (size < 4096 || (size & (size - 1)) != 0) return 0;
  return size_t(size);
}

}  // namespace

std::vector<MemoryRange> LargePageCandidates(const std::string& smaps, size_t largePage) {
  std::vector<MemoryRange> ranges;
  if (largePage == 0 || (largePage & (largePage - 1)) != 0) return ranges;
  std::istringstream in(smaps);
  Mapping current;
  bool open = false;
  for (std::string line; std::getline(in, line);) {
    Mapping next;
    if (ReadMappingHeader(line, next)) {
      if (open) TakeMapping(current, largePage, ranges);
      current = next;
      open = true;
      continue;
    }
    unsigned long long kilobytes = 0;
    if (open && std::sscanf(line.c_str(), "Rss: %llu kB", &kilobytes) == 1) current.residentBytes = kilobytes * 1024;
  }
  if (open) TakeMapping(current, largePage, ranges);
  return ranges;
}

size_t AdviseLargePages() {
  const size_t largePage = SystemLargePageSize();
  if (largePage == 0) return 0;
  std::ifstream in("/proc/self/smaps");
  if (!in) return 0;
  std::stringstream text;
  text << in.rdbuf();
  size_t advised = 0;
  for (const MemoryRange& range : LargePageCandidates(text.str(), largePage)) {
    void* const at = reinterpret_cast<void*>(range.begin);
    const size_t length = range.end - range.begin;
    // Later growth inside the range faults in large pages; what is resident now is gathered into
    // them at once (older systems refuse that, and the pages are gathered over time instead).
    if (::madvise(at, length, MADV_HUGEPAGE) != 0) continue;
    ::madvise(at, length, MADV_COLLAPSE);
    advised += length;
  }
  return advised;
}

}  // namespace os
