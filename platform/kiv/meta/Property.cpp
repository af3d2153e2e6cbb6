/*
 * Gives a property its behaviour by forwarding to two optional helpers: the accessor finds, counts
 * and resizes elements inside an object, and the type handler converts them to and from text. The
 * Accessor defaults describe one writable element of fixed number.
 */
#include "kiv/meta/Property.h"

#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"

namespace KIV {
namespace Metadata {

Accessor::~Accessor() = default;
int Accessor::GetCount(const void*) const { return 1; }
bool Accessor::Resize(void*, int) const { return false; }
bool Accessor::IsResizable() const { return false; }
bool Accessor::IsReadOnly() const { return false; }
void Accessor::EndUpdate(void*) const {}

// The index is ignored: the member itself is the only element.
void* MemberAccessor::GetPointer(void* object, int) const { return Member(object); }

const Enum* Property::GetEnum() const {
  if (m_enum != nullptr) return m_enum;
  return m_typeHandler != nullptr ? m_typeHandler->AsEnum() : nullptr;
}

void* Property::GetDataPtr(void* object, int index) const {
  return m_accessor != nullptr ? m_accessor->GetPointer(object, index) : nullptr;
}

// Shares the accessor's non-const route; the result is const again for the caller.
const void* Property::GetDataPtr(const void* object, int index) const {
  return GetDataPtr(const_cast<void*>(object), index);
}

int Property::GetCount(const void* object) const {
  return m_accessor != nullptr ? m_accessor->GetCount(object) : 0;
}

bool Property::Resize(void* object, int count) const {
  return m_accessor != nullptr && m_accessor->Resize(object, count);
}

// The order of the tests matters. An indirect element counts as a pointer even when it is a text
// or has a class: an indirect structure of 64 bytes still gives sizeof(void*). The text codes come
// before class and handler, so a wide text gives 2.
uint32 Property::GetElementSize() const {
  if (IsIndirect()) return sizeof(void*);
  if (m_xmlType == kXmlText) return sizeof(char);
  if (m_xmlType == kXmlWideText) return sizeof(char16_t);
  if (m_class != nullptr) return m_class->GetSize();
  if (m_typeHandler != nullptr) return m_typeHandler->GetSize();
  return 0;
}

void* Property::ParseValue(void* target, const char* text) const {
  return m_typeHandler != nullptr ? m_typeHandler->FromString(target, text, this) : nullptr;
}

bool Property::PrintValue(const void* value, char* out, int outSize) const {
  if (m_typeHandler != nullptr) return m_typeHandler->ToString(value, out, outSize, this);
  return NoText(out, outSize);
}

}  // namespace Metadata
}  // namespace KIV
