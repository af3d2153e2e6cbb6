/*
 * Hands out memory from malloc with a bookkeeping header before each block, so that a returned
 * block can be checked and measured. Allocations end in AllocBlock and frees in FreeBlock, while
 * ReallocBlock combines the two around a copy. They share four atomic counters, which
 * GetMemStatistics reports. IAllocator::Instance gives out the single engine allocator, and the
 * base class supplies defaults for the optional context and dump calls.
 */
#include "kiv/core/Allocator.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace KIV {

IAllocator::~IAllocator() = default;
void IAllocator::PushUserContext(const void*) {}
void IAllocator::PopUserContext() {}
void IAllocator::DumpCurrentUserContext(unsigned) {}
void IAllocator::Dump(int) {}
void IAllocator::DumpUserContext(const void*, unsigned) {}
void IAllocator::Reserved(void*) {}
void IAllocator::GetMemStatistics(MemStatistics* out, unsigned) {
  if (out != nullptr) *out = MemStatistics{};
}

namespace {

// Every block of the engine allocator starts with this header, right in front of the address given
// out. The magic tells our blocks from foreign pointers; the kind is checked on free.
struct BlockHeader {
  uint32 magic;
  int32 kind;
  // The address malloc returned. It lies before the header, by a distance that depends on the
  // alignment, so it has to be stored for the free.
  void* raw;
  // The size the caller asked for, without header or padding; the byte counter and the copy in
  // ReallocBlock depend on it.
  size_t size;
  size_t alignment;
};
static_assert(sizeof(BlockHeader) == 32);

constexpr uint32 kLiveMagic = 0x4B49564Du;  // "KIVM"
constexpr uint32 kDeadMagic = 0x4B49565Au;  // freed block
constexpr size_t kDefaultAlignment = 16;

// 64 & 63 is 0 and passes; 48 & 47 is 32 and fails.
bool IsPowerOfTwo(size_t v) { return v != 0 && (v & (v - 1)) == 0; }

class EngineAllocator final : public IAllocator {
 public:
  void* Allocate(size_t size, const char*, int, const char*, int kind) override {
    return AllocBlock(size, kDefaultAlignment, kind);
  }

  void* AllocateZeroed(size_t count, size_t elementSize, const char*, int, const char*) override {
    // Refuses a product that would wrap and yield a block smaller than the caller expects.
    if (elementSize != 0 && count > SIZE_MAX / elementSize) return nullptr;
    void* p = AllocBlock(count * elementSize, kDefaultAlignment, kAllocObject);
    if (p != nullptr) std::memset(p, 0, count * elementSize);
    return p;
  }

  void* Reallocate(void* p, size_t size, const char*, int, const char*) override {
    // An alignment of 0 tells ReallocBlock to keep the block's own.
    return ReallocBlock(p, size, 0, kAllocObject);
  }

  void Free(void* p, const char*, int, const char*, int kind) override { FreeBlock(p, kind); }

  void* AllocateAligned(size_t size, size_t alignment, const char*, int, const char*, int kind) override {
    return AllocBlock(size, alignment, kind);
  }

  void* ReallocateAligned(void* p, size_t size, size_t alignment, const char*, int, const char*) override {
    return ReallocBlock(p, size, alignment, kAllocAligned);
  }

  void FreeAligned(void* p, const char*, int, const char*, int kind) override { FreeBlock(p, kind); }

  size_t GetCapacity() override { return SIZE_MAX; }

  void GetMemStatistics(MemStatistics* out, unsigned) override {
    if (out == nullptr) return;
    // The counters are loaded one after another, so with other threads allocating they need not
    // describe the same moment.
    out->bytesInUse = m_bytes.load();
    out->blocksInUse = m_blocks.load();
    out->totalAllocations = m_total.load();
    out->kindMismatches = m_mismatches.load();
  }

 private:
  static BlockHeader* HeaderOf(void* p) {
    return reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(p) - sizeof(BlockHeader));
  }

  void* AllocBlock(size_t size, size_t alignment, int kind) {
    // Small values are raised before the power-of-two test, so 0 or 3 becomes 16, while 24 is
    // refused with null.
    if (alignment < kDefaultAlignment) alignment = kDefaultAlignment;
    if (!IsPowerOfTwo(alignment)) return nullptr;
    if (size > SIZE_MAX - alignment - sizeof(BlockHeader)) return nullptr;
    void* raw = std::malloc(size + alignment + sizeof(BlockHeader));
    if (raw == nullptr) return nullptr;
    uintptr_t first = reinterpret_cast<uintptr_t>(raw) + sizeof(BlockHeader);
    // Rounds up past the header. With raw at 0x1010 and an alignment of 64, first is 0x1030, the
    // user address 0x1040 and the header 0x1020. The extra alignment bytes in the malloc leave
    // room for this shift.
    uintptr_t user = (first + alignment - 1) & ~(uintptr_t(alignment) - 1);
    BlockHeader* h = reinterpret_cast<BlockHeader*>(user - sizeof(BlockHeader));
    h->magic = kLiveMagic;
    h->kind = kind;
    h->raw = raw;
    h->size = size;
    h->alignment = alignment;
    m_bytes += size;
    m_blocks += 1;
    m_total += 1;
    return reinterpret_cast<void*>(user);
  }

  // Checks a block given back by the caller; false when it must not be touched.
  bool CheckBlock(void* p, const char* what, int kind, bool checkKind) {
    BlockHeader* h = HeaderOf(p);
    if (h->magic != kLiveMagic) {
      Report(what, h->magic == kDeadMagic ? "block freed twice" : "pointer not from the engine allocator",
             p, kind, -1);
      return false;
    }
    if (checkKind && h->kind != kind) {
      // A wrong kind is only reported: where Report returns, the block is still accepted and the
      // operation goes on.
      Report(what, "freed with another kind than it was allocated with", p, kind, h->kind);
    }
    return true;
  }

  void FreeBlock(void* p, int kind) {
    if (p == nullptr) return;
    if (!CheckBlock(p, "Free", kind, true)) return;
    BlockHeader* h = HeaderOf(p);
    // The header lies inside the memory being freed, so the counters and the magic must be updated
    // before std::free.
    m_bytes -= h->size;
    m_blocks -= 1;
    h->magic = kDeadMagic;
    std::free(h->raw);
  }

  void* ReallocBlock(void* p, size_t size, size_t alignment, int kindForNew) {
    if (p == nullptr) return AllocBlock(size, alignment, kindForNew);
    // The reallocation interface passes no kind, so only the magic is checked here.
    if (!CheckBlock(p, "Reallocate", 0, false)) return nullptr;
    BlockHeader* h = HeaderOf(p);
    // The new block inherits this kind, whichever method reallocates it, so the caller must still
    // free it with the original one.
    const int kind = h->kind;
    // A null result here means the block was freed, unlike the null of a failed allocation below.
    if (size == 0) {
      FreeBlock(p, kind);
      return nullptr;
    }
    size_t align = alignment == 0 ? h->alignment : alignment;
    void* q = AllocBlock(size, align, kind);
    if (q == nullptr) return nullptr;  // the old block stays valid, as with realloc
    // Copies the smaller of both sizes: growing from 100 to 200 bytes copies 100 and leaves the
    // rest uninitialized.
    std::memcpy(q, p, h->size < size ? h->size : size);
    FreeBlock(p, kind);
    return q;
  }

  void Report(const char* what, const char* problem, void* p, int kind, int actualKind) {
    // Foreign pointers and repeated frees count here too, not just wrong kinds.
    m_mismatches += 1;
    std::fprintf(stderr, "KIV::IAllocator::%s: %s (block %p, kind %d, allocated as %d)\n", what, problem, p,
                 kind, actualKind);
#ifndef NDEBUG
    std::abort();
#endif
  }

  std::atomic<uint64> m_bytes{0};
  std::atomic<uint64> m_blocks{0};
  std::atomic<uint64> m_total{0};
  std::atomic<uint64> m_mismatches{0};
};

}  // namespace

IAllocator* IAllocator::Instance() {
  // Built on first use and never destroyed, so static objects may allocate and free at any time.
  alignas(EngineAllocator) static unsigned char storage[sizeof(EngineAllocator)];
  // Placement new into static storage needs no heap, and since only a pointer is static, no
  // destructor is registered for exit.
  static EngineAllocator* instance = new (storage) EngineAllocator();
  return instance;
}

}  // namespace KIV
