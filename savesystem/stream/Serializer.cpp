#include "savesystem/stream/Serializer.h"

#include <vector>

#include "kiv/meta/Accessor.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "savesystem/stream/BufferStream.h"

namespace SaveSystem {

ISerializer::~ISerializer() = default;

namespace {

bool IsResizableProperty(const KIV::Metadata::Property& property) {
  const KIV::Metadata::Accessor* accessor = property.GetAccessor();
  return accessor != nullptr && accessor->IsResizable() && !accessor->IsReadOnly();
}

// A stored length the buffer can hold: every element takes at least one byte of what is left.
bool IsPlausibleStoredCount(const BufferStream* buffer, KIV::int32 stored) {
  return buffer != nullptr && stored >= 0 && static_cast<KIV::uint32>(stored) <= buffer->GetRemainingBytes();
}

// Verify of a resizable member whose stored length differs from the live one: the live elements
// first, then as many default elements as the buffer holds beyond them (the walk of verify moves no
// data, so a record read into this member later takes the stored length). False when the extra
// elements cannot be made.
bool VerifyLongerMember(Stream& stream, const KIV::Metadata::Property& property, void* object, KIV::int32 live,
                        KIV::int32 stored) {
  const KIV::int32 walked = live < stored ? live : stored;
  for (KIV::int32 e = 0; e < walked; ++e) {
    void* element = property.GetDataPtr(object, e);
    if (element != nullptr) stream.SerializeProperty(property, element, 1);
  }
  const KIV::int32 extra = stored - walked;
  if (extra <= 0) return true;
  const KIV::Metadata::Class* elementClass = property.IsIndirect() ? nullptr : property.GetClass();
  if (elementClass == nullptr) {
    // Plain values and pointers: verify reads only their size, never the element itself.
    alignas(16) unsigned char scratch[64] = {};
    void* nullPointer = nullptr;
    void* element = property.IsIndirect() ? static_cast<void*>(&nullPointer) : static_cast<void*>(scratch);
    for (KIV::int32 e = 0; e < extra; ++e) stream.SerializeProperty(property, element, 1);
    return true;
  }
  const KIV::Metadata::Instancer* instancer = elementClass->GetInstancer();
  // All at once, so that no two of them share an address the stream already marked as walked.
  void* first = instancer != nullptr ? instancer->CreateArray(extra) : nullptr;
  if (first == nullptr) return false;
  const KIV::uint32 size = elementClass->GetSize();
  for (KIV::int32 e = 0; e < extra; ++e) {
    stream.SerializeProperty(property, static_cast<char*>(first) + static_cast<size_t>(size) * static_cast<size_t>(e), 1);
  }
  if (auto* buffer = dynamic_cast<BufferStream*>(&stream)) {
    buffer->KeepScratchArray(first, elementClass);
  } else {
    instancer->DestroyArray(first);
  }
  return true;
}

}  // namespace

void MetadataSerializer::Serialize(ObjectContext& context) {
  Stream* stream = context.stream;
  const KIV::Metadata::Class* objectClass = context.objectClass;
  if (stream == nullptr || objectClass == nullptr || context.object == nullptr) return;
  auto* buffer = dynamic_cast<BufferStream*>(stream);
  const KIV::int32 mode = stream->GetStreamMode();
  for (int i = 0; i < objectClass->GetPropertyCount(); ++i) {
    const KIV::Metadata::Property* property = objectClass->GetPropertyAt(i);
    if (property == nullptr || !property->HasFlag(KIV::Metadata::kPropertySaved)) continue;
    KIV::int32 count = property->GetCount(context.object);
    KIV::int32 stored = count;
    if (mode == Stream::kModeVerify && buffer != nullptr) {
      buffer->VerifyStoredValue("Count", stored);
    } else {
      BufferStream::SerializeValue(*stream, stored, "Count");
    }
    if (stored != count) {
      // A growable member (a list of records, laps, entries) keeps the length it was saved with; a
      // fixed one must match the class.
      const bool resizable = IsResizableProperty(*property) && IsPlausibleStoredCount(buffer, stored);
      if (mode == Stream::kModeRead) {
        if (resizable && stored < count) {
          buffer->DeferShrink(*property, context.object, stored);
          count = stored;
        } else if (resizable && property->Resize(context.object, stored)) {
          count = property->GetCount(context.object);
          if (count != stored) stream->SetError(Stream::kErrorMismatch);
        } else {
          stream->SetError(Stream::kErrorMismatch);
        }
      } else if (mode == Stream::kModeVerify) {
        if (!resizable || !VerifyLongerMember(*stream, *property, context.object, count, stored)) {
          stream->SetError(Stream::kErrorMismatch);
        }
        continue;
      }
    }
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

bool SerializerRegistry::Register(const KIV::Metadata::Class* objectClass, ISerializer* serializer, bool withChain) {
  if (objectClass == nullptr || serializer == nullptr) return false;
  bool stored = Store(objectClass, serializer);
  if (!withChain) return stored;
  for (const KIV::Metadata::Class* next = objectClass->GetNextInFamily(); next != nullptr; next = next->GetNextInFamily()) {
    stored = Store(next, serializer) && stored;
  }
  return stored;
}

bool SerializerRegistry::Store(const KIV::Metadata::Class* objectClass, ISerializer* serializer) {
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
  return stream.IsEqual() && !stream.HasOverflow() && (stream.GetErrors() & Stream::kErrorMismatch) == 0;
}

namespace {

// One read and its fix-up; the pointers are linked and the shorter lists cut only when both found
// nothing wrong.
KIV::int32 ReadAndLink(const SerializerContext& context, const KIV::Metadata::Class* objectClass, void* object,
                       const void* buffer, KIV::uint32 size) {
  BufferStream read(context, Stream::kModeRead, const_cast<void*>(buffer), size);
  read.SerializeRoot(objectClass, object);
  KIV::int32 errors = read.GetErrors() | (read.HasOverflow() ? Stream::kErrorMismatch : 0);
  // The fix-up pass walks without a buffer: its overflow is expected, only its mismatches count.
  BufferStream fixup(context, Stream::kModeFixup, nullptr, 0);
  fixup.SetFixupSource(&read);
  fixup.SerializeRoot(objectClass, object);
  fixup.CheckOwnedLinks();
  errors |= fixup.GetErrors();
  if (errors == 0) {
    fixup.ApplyLinks();
    read.ApplyShrinks();
  }
  return errors;
}

}  // namespace

KIV::int32 SerializerContext::Deserialize(const KIV::Metadata::Class* objectClass, void* object, const void* buffer,
                                          KIV::uint32 size) const {
  // What the object holds now, read back over it when the stored data is refused: a refused read
  // leaves no value half read (its links and cuts are never made).
  std::vector<KIV::uint8> before;
  const KIV::int32 beforeSize = objectClass != nullptr && object != nullptr ? CalculateSize(objectClass, object) : 0;
  if (beforeSize > 0) {
    before.resize(static_cast<size_t>(beforeSize));
    if (Serialize(objectClass, object, before.data(), static_cast<KIV::uint32>(beforeSize)) != 0) before.clear();
  }
  const KIV::int32 errors = ReadAndLink(*this, objectClass, object, buffer, size);
  if (errors != 0 && !before.empty()) {
    ReadAndLink(*this, objectClass, object, before.data(), static_cast<KIV::uint32>(before.size()));
  }
  return errors;
}

}  // namespace SaveSystem
