/*
 * Builds a record layout one property at a time, then supplies a reflected class describing it and
 * one zeroed block of memory matching it. AddProperty advances the running size and marks the
 * class stale; Update and Allocate each work from that size, so properties are added before either
 * is called. Pointers obtained from Update or GetInstance last only until the next rebuild,
 * reallocation or Reset.
 */
#include "flow/fsm/DynamicMetadataClass.h"

#include <cstring>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/Allocator.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/TypeHandlers.h"

// Values are placed at offsets aligned to their element size (at most 8), so that pointers and
// numbers in the record are read and written at their natural alignment.
static KIV::uint32 DynamicClassAlignment(KIV::uint32 elementSize) {
  // The result is always a power of two, which the rounding mask in AddProperty depends on; an
  // element of 12 bytes gets 8, one of 3 bytes gets 2.
  if (elementSize >= 8) return 8;
  if (elementSize >= 4) return 4;
  if (elementSize >= 2) return 2;
  return 1;
}

DynamicMetadataClass::DynamicMetadataClass(const char* name) : m_name(name != nullptr ? name : "") {}

DynamicMetadataClass::~DynamicMetadataClass() {
  FreeInstance();
  DestroyClass();
  ReleaseAccessors();
  m_properties.Free();
}

KIV::uint32 DynamicMetadataClass::AddProperty(const KIV::Metadata::Property& description) {
  const bool byPointer = description.IsIndirect();
  const int count = description.GetCount() > 0 ? description.GetCount() : 1;
  const KIV::uint32 elementSize = byPointer ? static_cast<KIV::uint32>(sizeof(void*)) : description.GetElementSize();
  if (elementSize == 0) return 0;
  const KIV::uint32 alignment = DynamicClassAlignment(elementSize);
  // Rounds the current size up to the alignment: with size 5 and two 4-byte elements, the offset
  // is 8, the new size 16 and the answer 11, padding included.
  const KIV::uint32 offset = (m_size + alignment - 1) & ~(alignment - 1);
  const KIV::uint32 bytes = elementSize * static_cast<KIV::uint32>(count);

  KIV::Metadata::Property property = description;
  property.SetAccessor(meta_detail::NewAccessor<KIV::Metadata::MemberAccessor>(static_cast<size_t>(offset)));
  if (property.GetAccessor() == nullptr) return 0;
  if (!m_properties.PushBack(property)) {
    // The list did not take the property, so the accessor made above must be released here; size
    // and dirty flag stay unchanged.
    ReleasePropertyAccessor(property);
    return 0;
  }
  const KIV::uint32 added = offset + bytes - m_size;
  m_size = offset + bytes;
  m_dirty = true;
  return added;
}

KIV::Metadata::Class* DynamicMetadataClass::Update() {
  // Without changes the same class pointer is handed out again; otherwise the old class is
  // destroyed first.
  if (!m_dirty && m_class != nullptr) return m_class;
  DestroyClass();
  m_class = MemNew<KIV::Metadata::Class>(m_size, m_properties.Data(), m_properties.Count(), m_name, nullptr,
                                         KIV::uint64{0}, nullptr, nullptr, nullptr);
  if (m_class != nullptr) m_dirty = false;
  return m_class;
}

void DynamicMetadataClass::Reset() {
  FreeInstance();
  DestroyClass();
  // Must precede Clear, which would drop the entries through which the accessors are reached.
  ReleaseAccessors();
  m_properties.Clear();
  m_size = 0;
  m_dirty = true;
}

bool DynamicMetadataClass::Allocate() {
  FreeInstance();
  if (m_size == 0) return false;
  m_instance = KIV::IAllocator::Instance()->Allocate(m_size, "", 0, "", KIV::kAllocRaw);
  if (m_instance == nullptr) return false;
  std::memset(m_instance, 0, m_size);
  return true;
}

void DynamicMetadataClass::FreeInstance() {
  if (m_instance != nullptr) KIV::IAllocator::Instance()->Free(m_instance, "", 0, "", KIV::kAllocRaw);
  m_instance = nullptr;
}

const KIV::Metadata::Property* DynamicMetadataClass::FindProperty(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const KIV::Metadata::Property& property : m_properties) {
    if (std::strcmp(property.GetName(), name) == 0) return &property;
  }
  return nullptr;
}

void DynamicMetadataClass::DestroyClass() {
  MemDelete(m_class);
  m_class = nullptr;
}

void DynamicMetadataClass::ReleaseAccessors() {
  for (KIV::Metadata::Property& property : m_properties) ReleasePropertyAccessor(property);
}

template <>
KIV::Metadata::Property MakeDynamicProperty<char*>(const char* name) {
  KIV::Metadata::Property property(name, KIV::Metadata::kXmlText);
  property.SetTypeHandler(KIV::Metadata::MetadataTypeHandler<KIV::GChar*>::Instance());
  // This flag makes AddProperty reserve one pointer per element instead of the handler's element
  // size.
  property.SetFlag(KIV::Metadata::kPropertyIndirect, true);
  return property;
}
