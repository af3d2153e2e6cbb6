#pragma once
// SaveSystem::Stream: the walk of an object graph, property by property, that every save stream
// performs; SaveSystem::ObjectContext: one object met on the way.
//
// The walk is the byte layout: only values, element counts, object identities and 32-bit check
// values are stored, in the order in which the reflected properties are met. A property is walked
// only when it is flagged saved (KIV::Metadata::kPropertySaved). Objects (structure members and
// pointed objects) are serialised by the serializer that the registry gives for their class, then
// by the serializers of each of their base classes in turn.
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
class Property;
}  // namespace Metadata
}  // namespace KIV

namespace SaveSystem {

class SerializerRegistry;
class Stream;

struct ObjectContext {
  Stream* stream = nullptr;
  const KIV::Metadata::Class* objectClass = nullptr;
  const char* name = nullptr;
  void* object = nullptr;
  int baseIndex = 0;  // 0 for the object itself, 1, 2 ... for its base classes
  bool referenceOnly = false;
};

class Stream {
 public:
  enum EMode : KIV::int32 {
    kModeNone = 0,
    kModeRead = 1,
    kModeWrite = 2,
    kModeMeasure = 3,
    kModeVerify = 4,
    kModeFixup = 5,
  };
  // Error flag bits.
  static constexpr KIV::int32 kErrorMismatch = 1;

  Stream(SerializerRegistry* registry, KIV::int32 mode) : m_pRegistry(registry), m_iMode(mode) {}
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // A pointer to an object; field is the address of the pointer member.
  virtual void SerializeObjectRef(const char* name, void* field) = 0;
  virtual void SetError(KIV::int32 bits);
  // While set, values are counted and passed over but no data moves.
  virtual void SetSkip(bool skip);
  virtual bool IsSkipping() const;
  virtual ~Stream();
  virtual bool BeginObject(ObjectContext& context) = 0;
  virtual void EndObject(ObjectContext& context) = 0;
  // count plain values of the property's element type.
  virtual void SerializeValue(const KIV::Metadata::Property& property, void* data, int count) = 0;
  // length raw bytes, never swapped; true when data moved.
  virtual bool SerializeBytes(const char* name, void* data, KIV::uint32 length) = 0;

  // Walks count elements of a property at data (the address of the first element).
  void SerializeProperty(const KIV::Metadata::Property& property, void* data, int count);
  // The serializer of the class and then of each of its base classes, over one object.
  void SerializeObjectContent(ObjectContext& context);

  KIV::int32 GetStreamMode() const { return m_iMode; }
  KIV::int32 GetErrors() const { return m_iErrors; }
  SerializerRegistry* GetRegistry() const { return m_pRegistry; }

 protected:
  // A pointer element: passes the pointer value and says whether the object it leads to is walked
  // here (objectClass and object receive it). owned: the member owns the object it points at.
  virtual bool EnterPointer(const char* name, void* field, bool referenceOnly, bool owned,
                            const KIV::Metadata::Class* declared, const KIV::Metadata::Class*& objectClass,
                            void*& object) = 0;

  SerializerRegistry* m_pRegistry;
  KIV::int32 m_iMode;
  KIV::int32 m_iErrors = 0;
};

}  // namespace SaveSystem
