#pragma once
// RenderLib::BlockList<T>: a list member of the world records, a pointer to a counted block of
// elements (KIV::Metadata::AlignedNewArray, 32-byte aligned) and a 32-bit count, as the world XML
// reader sizes it; BlockListAccessor<T> is its reflection accessor. The record owns the block.
//
// Text lists hold OwnedText elements: one text pointer each (the reader stores its new copies
// there), freed with the block.
#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/TypeHandlers.h"

namespace RenderLib {

struct OwnedText {
  char* text = nullptr;
  OwnedText() = default;
  OwnedText(const OwnedText&) = delete;
  OwnedText& operator=(const OwnedText&) = delete;
  ~OwnedText() { KIV::Metadata::FreeText(text); }
  const char* Get() const { return text != nullptr ? text : ""; }
};
static_assert(sizeof(OwnedText) == sizeof(char*), "a text list element is one text pointer");

template <class T>
struct BlockList {
  T* data = nullptr;
  KIV::uint32 count = 0;

  BlockList() = default;
  BlockList(const BlockList&) = delete;
  BlockList& operator=(const BlockList&) = delete;
  ~BlockList() { Clear(); }

  int Count() const { return static_cast<int>(count); }
  T& operator[](int i) { return data[i]; }
  const T& operator[](int i) const { return data[i]; }
  T* begin() { return data; }
  T* end() { return data + count; }
  const T* begin() const { return data; }
  const T* end() const { return data + count; }

  void Clear() {
    KIV::Metadata::DeleteArray(data);
    data = nullptr;
    count = 0;
  }
  // A new block of n default elements replaces the old one (destroyed first); false when it cannot
  // be made (the list is then empty).
  bool Resize(int n) {
    Clear();
    if (n <= 0) return n == 0;
    data = KIV::Metadata::AlignedNewArray<T>(n, KIV::Metadata::kArrayAlignment);
    if (data == nullptr) return false;
    count = static_cast<KIV::uint32>(n);
    return true;
  }
};

template <class T>
class BlockListAccessor : public KIV::Metadata::MemberAccessor {
 public:
  explicit BlockListAccessor(size_t offset) : KIV::Metadata::MemberAccessor(offset) {}

  void* GetPointer(void* object, int index) const override {
    auto* list = static_cast<BlockList<T>*>(Member(object));
    if (list == nullptr || list->data == nullptr || index < 0 || index >= list->Count()) return nullptr;
    return list->data + index;
  }
  int GetCount(const void* object) const override {
    const auto* list = static_cast<const BlockList<T>*>(Member(object));
    return list != nullptr ? list->Count() : 0;
  }
  bool Resize(void* object, int count) const override {
    auto* list = static_cast<BlockList<T>*>(Member(object));
    return list != nullptr && list->Resize(count);
  }
  bool IsResizable() const override { return true; }
};

// A block-list member whose elements are described as Element (a record, or GChar* for OwnedText).
template <class Element, class Stored>
KIV::Metadata::Property& MakeBlockListProperty(KIV::Metadata::Property& property, const char* name, size_t offset) {
  using namespace meta_detail;
  return Fill(property, name, Describe<Element>(), false, NewAccessor<BlockListAccessor<Stored>>(offset));
}

}  // namespace RenderLib
