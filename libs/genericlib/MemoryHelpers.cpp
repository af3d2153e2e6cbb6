#include "genericlib/MemoryHelpers.h"
#include "genericlib/BaseLogContexts.h"
#include "kiv/core/LogContext.h"

void* MemAlloc(size_t size, int, const char* file, int line, const char* function) {
  return KIV::IAllocator::Instance()->Allocate(size, file, line, function, KIV::kAllocObject);
}

void MemFreeTagged(void* p, const char* file, int line, const char* function, int kind) {
  KIV::IAllocator::Instance()->Free(p, file, line, function, kind);
}

void AllocatorFree(void* p, int, const char* file, int line, const char* function) {
  if (p == nullptr) return;
  KIV::IAllocator::Instance()->Free(p, file, line, function, KIV::kAllocObject);
}

void* MemReallocate(void* p, size_t size, size_t alignment, const char* file, int line, const char* function) {
  KIV::IAllocator* a = KIV::IAllocator::Instance();
  return alignment != 0 ? a->ReallocateAligned(p, size, alignment, file, line, function)
                        : a->Reallocate(p, size, file, line, function);
}

void* MemAllocAligned(size_t size, size_t alignment) {
  return KIV::IAllocator::Instance()->AllocateAligned(size, alignment, "", 0, "", KIV::kAllocAligned);
}

void* MemReallocAligned(void* p, size_t size, size_t alignment) { return MemReallocate(p, size, alignment, "", 0, ""); }

void MemFree(void* p) {
  if (p == nullptr) return;
  KIV::IAllocator::Instance()->FreeAligned(p, "", 0, "", KIV::kAllocAligned);
}

namespace AlignedArray {

void* AllocateRaw(size_t count, size_t elementSize, size_t alignment, const char* file, int line,
                  const char* function) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) return nullptr;
  if (elementSize != 0 && count > (SIZE_MAX - alignment - sizeof(Header)) / elementSize) return nullptr;
  // Room for the elements, the header and the alignment slack. The data address is the last multiple
  // of the alignment at or before raw + alignment + header - 1, so the header always fits in front of
  // it and the elements end inside the block.
  const size_t total = count * elementSize + alignment + sizeof(Header) - 1;
  void* raw = KIV::IAllocator::Instance()->Allocate(total, file, line, function, KIV::kAllocArray);
  if (raw == nullptr) return nullptr;
  uintptr_t data = (reinterpret_cast<uintptr_t>(raw) + alignment + sizeof(Header) - 1) & ~(uintptr_t(alignment) - 1);
  Header* h = HeaderOf(reinterpret_cast<void*>(data));
  h->count = count;
  h->elementSize = elementSize;
  h->raw = raw;
  return reinterpret_cast<void*>(data);
}

void FreeRaw(void* data, const char* file, int line, const char* function) {
  if (data == nullptr) return;
  KIV::IAllocator::Instance()->Free(HeaderOf(data)->raw, file, line, function, KIV::kAllocArray);
}

}  // namespace AlignedArray

namespace {
const KIV::LogContext g_GameMemoryStatsLog("/GAME_MEMORY_STATS");
}  // namespace

const KIV::LogContext& GameMemoryStatsLog() { return g_GameMemoryStatsLog; }
