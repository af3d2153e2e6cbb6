#pragma once
// How the camera records are made and released by the reflection layer: counted arrays with the
// header in front of the first element, single records, records held by value in growable arrays.
//
// A counted array is one block from the engine allocator (array kind): an alignment gap, the
// KIV::Metadata::ArrayHeader (count, element size, the block's address) directly before the first
// element, then the elements. The first element sits at (block + alignment + header size - 1) rounded
// down to the alignment, so the header always fits in the gap.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "cameralib/SharedHelpers.h"
#include "hud/ArrayRelease.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/Instancer.h"

namespace cameralib {

// count default-constructed records, constructed in index order, the first aligned to alignment
// (rounded up to a power of two that the header's own alignment allows). Null when the allocator
// refuses or the size does not fit; nothing is constructed then.
template <class T>
T* CreateRecordArray(int count, const char* file, int line, const char* function, size_t alignment) {
  size_t align = alignof(KIV::Metadata::ArrayHeader);
  while (align < alignment || align < alignof(T)) align <<= 1;
  if (count < 0) return nullptr;
  const size_t n = static_cast<size_t>(count);
  const size_t extra = align + sizeof(KIV::Metadata::ArrayHeader) - 1;
  if (n > (SIZE_MAX - extra) / sizeof(T) || n > UINT32_MAX) return nullptr;
  void* block = KIV::IAllocator::Instance()->Allocate(n * sizeof(T) + extra, file, line, function, KIV::kAllocArray);
  if (block == nullptr) return nullptr;
  const uintptr_t address = (reinterpret_cast<uintptr_t>(block) + extra) & ~(uintptr_t{align} - 1);
  T* first = reinterpret_cast<T*>(address);
  KIV::Metadata::ArrayHeader* header = KIV::Metadata::GetArrayHeader(first);
  header->count = static_cast<KIV::uint32>(n);
  header->elementSize = static_cast<KIV::uint32>(sizeof(T));
  header->block = block;
  for (size_t i = 0; i < n; ++i) new (first + i) T();
  return first;
}

// Records without a virtual destructor: each element's own destructor, last to first, then the
// block (array kind). Null is ignored.
template <class T>
void DestroyRecordArray(T* first, const char* file, int line, const char* function) {
  KIV::Metadata::ArrayHeader* header = KIV::Metadata::GetArrayHeader(first);
  if (header == nullptr) return;
  void* block = header->block;
  for (KIV::uint32 i = header->count; i > 0; --i) first[i - 1].~T();
  KIV::IAllocator::Instance()->Free(block, file, line, function, KIV::kAllocArray);
}

// One record: its destructor, then its memory back (object kind). Null is ignored.
template <class T>
void DestroyRecord(T* record, const char* file, int line, const char* function) {
  if (record == nullptr) return;
  if constexpr (std::has_virtual_destructor_v<T>) {
    DeleteWithAllocator(record, nullptr, file, line, function);
  } else {
    record->~T();
    KIV::IAllocator::Instance()->Free(record, file, line, function, KIV::kAllocObject);
  }
}

// The instancer of a camera record: records that answer GetClassID (virtual destructor) share the
// polymorphic release (DeleteWithAllocator, DestroyArrayWithHeader); plain records destroy inline.
template <class T>
class RecordInstancer final : public KIV::Metadata::Instancer {
 public:
  void* Create() const override {
    void* block = KIV::IAllocator::Instance()->Allocate(sizeof(T), "", 0, "", KIV::kAllocObject);
    return block != nullptr ? new (block) T() : nullptr;
  }
  void* CreateArray(int count) const override {
    return CreateRecordArray<T>(count, "", 0, "", KIV::Metadata::kArrayAlignment);
  }
  void Destroy(void* object) const override { DestroyRecord(static_cast<T*>(object), "", 0, ""); }
  void DestroyArray(void* first) const override {
    if constexpr (std::has_virtual_destructor_v<T>) {
      DestroyArrayWithHeader(static_cast<T*>(first));
    } else {
      DestroyRecordArray(static_cast<T*>(first), "", 0, "");
    }
  }
};

// Records held by value: each element's destructor in index order, the count becomes 0 (the block
// stays for reuse).
template <class T>
void DestroyRecordsInPlace(KIV::CGrowableArray<T>& records) {
  records.Clear();
}

// The wave list of the wave-effect record: growing makes the block exactly n long and
// default-constructs the new waves; shrinking only lowers the count. False when the block cannot grow
// (the list is then unchanged).
template <class T>
bool ResizeWaveArray(KIV::CGrowableArray<T>& waves, int n) {
  static_assert(std::is_trivially_destructible_v<T>, "shrinking drops waves without destroying them");
  return waves.Resize(n);
}

}  // namespace cameralib
