#include "savesystem/stream/Serializer.h"

#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "savesystem/stream/BufferStream.h"

namespace SaveSystem {

ISerializer::~ISerializer() = default;

void MetadataSerializer::Serialize(ObjectContext& context) {
  Stream* stream = context.stream;
  const KIV::Metadata::Class* objectClass = context.objectClass;
  if (stream == nullptr || objectClass == nullptr || context.object == nullptr) return;
  for (int i = 0; i < objectClass->GetPropertyCount(); ++i) {
    const KIV::Metadata::Property* property = objectClass->GetPropertyAt(i);
    if (property == nullptr || !property->HasFlag(KIV::Metadata::kPropertySaved)) continue;
    const KIV::int32 count = property->GetCount(context.object);
    KIV::int32 stored = count;
    BufferStream::SerializeValue(*stream, stored, "Count");
    if (stream->GetStreamMode() == Stream::kModeRead && stored != count) stream->SetError(Stream::kErrorMismatch);
    for (KIV::int32 e = 0; e < count; ++e) {
      void* element = property->GetDataPtr(context.object, e);
      if (element != nullptr) stream->SerializeProperty(*property, element, 1);
    }
  }
}

SerializerRegistry::SerializerRegistry() = default;

int SerializerRegistry::LowerBound(const KIV::Metadata::Class* objectClass) const {
  int first = 0;
  int count = m_entries.Count();
  while (count > 0) {
    const int half = count / 2;
    if (m_entries[first + half].objectClass < objectClass) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

bool SerializerRegistry::Register(const KIV::Metadata::Class* objectClass, ISerializer* serializer) {
  if (objectClass == nullptr || serializer == nullptr) return false;
  const int index = LowerBound(objectClass);
  if (index < m_entries.Count() && m_entries[index].objectClass == objectClass) {
    m_entries[index].serializer = serializer;
    return true;
  }
  return m_entries.Insert(index, Entry{objectClass, serializer});
}

bool SerializerRegistry::Unregister(const KIV::Metadata::Class* objectClass) {
  const int index = LowerBound(objectClass);
  if (index >= m_entries.Count() || m_entries[index].objectClass != objectClass) return false;
  return m_entries.EraseAt(index);
}

ISerializer* SerializerRegistry::Find(const KIV::Metadata::Class* objectClass) const {
  const int index = LowerBound(objectClass);
  if (index < m_entries.Count() && m_entries[index].objectClass == objectClass) return m_entries[index].serializer;
  return const_cast<MetadataSerializer*>(&m_default);
}

KIV::int32 SerializerContext::CalculateSize(const KIV::Metadata::Class* objectClass, void* object) const {
  BufferStream stream(*this, Stream::kModeMeasure, nullptr, 0);
  stream.SerializeRoot(objectClass, object);
  return stream.GetTotalBytes();
}

KIV::int32 SerializerContext::Serialize(const KIV::Metadata::Class* objectClass, void* object, void* buffer,
                                        KIV::uint32 size) const {
  BufferStream stream(*this, Stream::kModeWrite, buffer, size);
  stream.SerializeRoot(objectClass, object);
  return stream.GetErrors() | (stream.HasOverflow() ? Stream::kErrorMismatch : 0);
}

bool SerializerContext::Verify(const KIV::Metadata::Class* objectClass, void* object, const void* buffer,
                               KIV::uint32 size) const {
  // Verification moves no data: the buffer is only read.
  BufferStream stream(*this, Stream::kModeVerify, const_cast<void*>(buffer), size);
  stream.SerializeRoot(objectClass, object);
  return stream.IsEqual() && !stream.HasOverflow();
}

KIV::int32 SerializerContext::Deserialize(const KIV::Metadata::Class* objectClass, void* object, const void* buffer,
                                          KIV::uint32 size) const {
  BufferStream read(*this, Stream::kModeRead, const_cast<void*>(buffer), size);
  read.SerializeRoot(objectClass, object);
  KIV::int32 errors = read.GetErrors() | (read.HasOverflow() ? Stream::kErrorMismatch : 0);
  // The fix-up pass walks without a buffer: its overflow is expected, only its mismatches count.
  BufferStream fixup(*this, Stream::kModeFixup, nullptr, 0);
  fixup.SetFixupSource(&read);
  fixup.SerializeRoot(objectClass, object);
  return errors | fixup.GetErrors();
}

}  // namespace SaveSystem
