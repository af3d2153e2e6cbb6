/*
 * Drives the recursive walk of saved properties, leaving the movement of data to the virtual calls
 * of the derived stream. SerializeProperty passes plain values on directly and turns structures
 * and pointers into object contexts. SerializeObjectContent then runs the serializers of the class
 * and its bases, which may call SerializeProperty again for nested members.
 */
#include "savesystem/stream/Stream.h"

#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "savesystem/stream/BufferStream.h"
#include "savesystem/stream/Serializer.h"

namespace SaveSystem {

Stream::~Stream() = default;

void Stream::SetError(KIV::int32 bits) { m_iErrors |= bits; }
void Stream::SetSkip(bool) {}
bool Stream::IsSkipping() const { return false; }

void Stream::SerializeProperty(const KIV::Metadata::Property& property, void* data, int count) {
  if (!property.HasFlag(KIV::Metadata::kPropertySaved)) return;
  // A single element stores no count here; MetadataSerializer writes its own and then passes
  // elements one by one.
  if (count != 1) {
    KIV::int32 stored = count;
    BufferStream::SerializeValue(*this, stored, "Count");
    // A differing count only raises the flag: the loop below still walks the caller's count, so it
    // stays within the live elements.
    if (m_iMode == kModeRead && stored != count) SetError(kErrorMismatch);
  }
  const KIV::Metadata::Class* declared = property.GetClass();
  if (declared == nullptr) {
    // A pointer to a plain value would store an address: such members are not saved.
    if (!property.IsIndirect()) SerializeValue(property, data, count);
    return;
  }
  if (data == nullptr) return;
  const bool referenceOnly = property.HasFlag(KIV::Metadata::kPropertyReferenceOnly);
  const bool owned = property.HasFlag(KIV::Metadata::kPropertyOwned);
  const KIV::uint32 elementSize = property.GetElementSize();
  for (int i = 0; i < count; ++i) {
    void* element = static_cast<char*>(data) + static_cast<size_t>(elementSize) * static_cast<size_t>(i);
    ObjectContext context;
    context.stream = this;
    context.name = property.GetName();
    context.referenceOnly = referenceOnly;
    if (property.IsIndirect()) {
      // False means the pointer was handled but its object is not walked here.
      if (!EnterPointer(context.name, element, referenceOnly, owned, declared, context.objectClass, context.object)) continue;
    } else {
      context.object = element;
      context.objectClass = declared->ResolveType(element, nullptr);
    }
    if (context.object == nullptr || context.objectClass == nullptr) continue;
    // A refused object gets neither content nor EndObject.
    if (!BeginObject(context)) continue;
    SerializeObjectContent(context);
    EndObject(context);
  }
}

void Stream::SerializeObjectContent(ObjectContext& context) {
  static MetadataSerializer s_fallback;
  auto serializerOf = [this](const KIV::Metadata::Class* c) -> ISerializer* {
    return m_pRegistry != nullptr ? m_pRegistry->Find(c) : &s_fallback;
  };
  serializerOf(context.objectClass)->Serialize(context);
  int index = 1;
  // For C derived from B derived from A, C runs with baseIndex 0, B with 1, A with 2.
  for (const KIV::Metadata::Class* base = context.objectClass->GetParent(); base != nullptr;
       base = base->GetParent(), ++index) {
    ObjectContext baseContext = context;
    baseContext.objectClass = base;
    baseContext.name = "";
    baseContext.baseIndex = index;
    serializerOf(base)->Serialize(baseContext);
  }
}

}  // namespace SaveSystem
