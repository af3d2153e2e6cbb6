/*
 * Stores the element data of enumerated save instances and empties the list that carries them. An
 * instance owns one buffer per element id, created through AllocateElementBuffer and freed with
 * the instance, so pointers from GetElementData must not outlive it.
 */
#include "savesystem/core/Enumeration.h"

#include <cstring>

#include "genericlib/MemoryHelpers.h"

namespace SaveSystem {

class EnumeratedInstance::ElementBuffer {
 public:
  ~ElementBuffer() { Release(); }
  // Size 0 frees the bytes and fails; any other size gives that many zeroed bytes.
  bool Resize(KIV::uint64 size) {
    // The old bytes go first, so after a failure the buffer is empty: Data gives null and Size
    // gives 0.
    Release();
    if (size == 0) return false;
    m_pData = static_cast<KIV::uint8*>(MemAlloc(static_cast<size_t>(size), 0, "", 0, ""));
    if (m_pData == nullptr) return false;
    std::memset(m_pData, 0, static_cast<size_t>(size));
    m_uiSize = size;
    m_bHasData = true;
    return true;
  }
  KIV::uint8* Data() const { return m_bHasData ? m_pData : nullptr; }
  KIV::uint64 Size() const { return m_bHasData ? m_uiSize : 0; }

 private:
  void Release() {
    AllocatorFree(m_pData, 0, "", 0, "");
    m_pData = nullptr;
    m_uiSize = 0;
    m_bHasData = false;
  }

  KIV::uint8* m_pData = nullptr;
  KIV::uint64 m_uiSize = 0;
  bool m_bHasData = false;
};

EnumeratedInstance::EnumeratedInstance(const CObjectId& packageId, bool withTexts) : m_PackageId(packageId) {
  if (withTexts) m_pTexts = MemNew<HeaderTexts>();
}

EnumeratedInstance::~EnumeratedInstance() {
  MemDelete(m_pTexts);
  for (auto& entry : m_Buffers) MemDelete(entry.value);
}

KIV::uint8* EnumeratedInstance::AllocateElementBuffer(const CObjectId& elementId, KIV::uint64 size) {
  ElementBuffer* buffer = MemNew<ElementBuffer>();
  if (buffer == nullptr) return nullptr;
  // The new buffer is complete before the old one is touched, so a failed request, size 0
  // included, leaves the element's earlier data in place.
  if (!buffer->Resize(size)) {
    MemDelete(buffer);
    return nullptr;
  }
  if (ElementBuffer** old = m_Buffers.Find(elementId)) {
    MemDelete(*old);
    *old = buffer;
  } else if (m_Buffers.Insert(elementId, buffer).first == nullptr) {
    MemDelete(buffer);
    return nullptr;
  }
  return buffer->Data();
}

const KIV::uint8* EnumeratedInstance::GetElementData(const CObjectId& elementId) const {
  ElementBuffer* const* found = m_Buffers.Find(elementId);
  return found != nullptr ? (*found)->Data() : nullptr;
}

KIV::uint64 EnumeratedInstance::GetElementSize(const CObjectId& elementId) const {
  ElementBuffer* const* found = m_Buffers.Find(elementId);
  return found != nullptr ? (*found)->Size() : 0;
}

void EnumerationList::DeleteAll() {
  // Going from the last entry down keeps the remaining indexes valid while entries are taken out.
  for (int i = Count() - 1; i >= 0; --i) {
    SaveListEntry* entry = TakeAt(static_cast<unsigned>(i));
    MemDelete(entry);
  }
}

}  // namespace SaveSystem
