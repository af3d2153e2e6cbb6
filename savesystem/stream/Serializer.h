#pragma once
// Serializers: how one object of a reflected class is written to and read from a save stream.
//
// MetadataSerializer, the default, walks the class's own saved properties in order: for each, its
// element count for this object as "Count", then every element. A class can be given another
// serializer in the SerializerRegistry (identifiers, records that serialise themselves through a
// member function, MethodSerializer). Serializers are not owned by the registry: they live as long as
// the program (static objects).
//
// SerializerContext holds the settings of a stream and its four entry points, each of which builds
// one stream over the caller's buffer:
//   CalculateSize  bytes that Serialize writes
//   Serialize      write; the stream's error flags
//   Verify         true when the stored check values match the layout of the live object
//   Deserialize    read, then point every pointer member at the object read for it; error flags
// A stream that runs past the end of its buffer counts as a mismatch for these entry points.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "savesystem/stream/Stream.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace SaveSystem {

class ISerializer {
 public:
  virtual void Serialize(ObjectContext& context) = 0;
  virtual ~ISerializer();
};

class MetadataSerializer : public ISerializer {
 public:
  void Serialize(ObjectContext& context) override;
};

// Hands the stream to the record's own operation: (object->*Method)(stream). T is the class the
// serializer is registered for; the object address the stream gives is the address of a T.
template <class T, class S, void (T::*Method)(S&)>
class MethodSerializer : public ISerializer {
 public:
  void Serialize(ObjectContext& context) override {
    S* stream = dynamic_cast<S*>(context.stream);
    if (stream == nullptr || context.object == nullptr) return;
    (static_cast<T*>(context.object)->*Method)(*stream);
  }
};

class SerializerRegistry {
 public:
  SerializerRegistry();
  SerializerRegistry(const SerializerRegistry&) = delete;
  SerializerRegistry& operator=(const SerializerRegistry&) = delete;

  // Sets the serializer of a class (replacing one set before); false for a null argument or when the
  // entry cannot be stored. withChain: also for every class after it in its family chain (the
  // classes built later in the family of its root), replacing their entries too.
  bool Register(const KIV::Metadata::Class* objectClass, ISerializer* serializer, bool withChain = false);
  bool Unregister(const KIV::Metadata::Class* objectClass);
  // The class's serializer, else the default one.
  ISerializer* Find(const KIV::Metadata::Class* objectClass) const;
  ISerializer* GetDefault() { return &m_default; }
  int GetCount() const { return m_entries.Count(); }

 private:
  struct Entry {
    const KIV::Metadata::Class* objectClass;
    ISerializer* serializer;
  };
  int LowerBound(const KIV::Metadata::Class* objectClass) const;
  bool Store(const KIV::Metadata::Class* objectClass, ISerializer* serializer);

  KIV::CGrowableArray<Entry> m_entries;
  MetadataSerializer m_default;
};

struct SerializerContext {
  SerializerRegistry* registry = nullptr;
  bool trackObjects = true;
  KIV::int32 byteOrder = 0;  // 0 and 1 little-endian, 2 big-endian

  KIV::int32 CalculateSize(const KIV::Metadata::Class* objectClass, void* object) const;
  KIV::int32 Serialize(const KIV::Metadata::Class* objectClass, void* object, void* buffer, KIV::uint32 size) const;
  bool Verify(const KIV::Metadata::Class* objectClass, void* object, const void* buffer, KIV::uint32 size) const;
  KIV::int32 Deserialize(const KIV::Metadata::Class* objectClass, void* object, const void* buffer,
                         KIV::uint32 size) const;
};

}  // namespace SaveSystem
