#pragma once
// Typed value objects of the kit with a stored form (version byte, then the data) and a text form.
// Created by type id through the factory, which clones registered prototypes.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Memory.h"
#include "animation/mcore/String.h"

namespace MCore {

class Stream;

class Attribute {
 public:
  MCORE_MEMORYOBJECTCATEGORY(22)
  virtual ~Attribute() = default;
  virtual Attribute* Clone() const = 0;
  virtual const char* GetTypeString() const = 0;
  // The type id the class gave at construction; a copy keeps it and assignment never changes it.
  uint32_t GetType() const { return m_typeId; }
  // False for a text that is not valid; the value is then unchanged.
  virtual bool InitFromString(const char* text) = 0;
  // False when the type has no text form.
  virtual bool ConvertToString(String& out) const = 0;
  // Copies the value of an attribute of the same type; false and unchanged for any other type.
  virtual bool InitFrom(const Attribute* other) = 0;
  virtual uint8_t GetClassVersion() const { return 1; }
  // Run after reading: converts from the file's coordinate system with the kit's converter.
  virtual void ConvertCoordinateSystem() {}
  virtual uint32_t GetDataSize() const = 0;
  virtual bool WriteData(Stream& stream, bool swapToBigEndian) const = 0;
  // streamEndian 1: the stream is big-endian.
  virtual bool ReadData(Stream& stream, uint32_t streamEndian, uint8_t version) = 0;

  uint32_t GetStreamSize() const { return GetDataSize() + 1; }
  Attribute& operator=(const Attribute& other) {
    if (this != &other) {
      InitFrom(&other);
    }
    return *this;
  }
  bool Write(Stream& stream, bool swapToBigEndian) const;
  bool Read(Stream& stream, uint32_t streamEndian);

 protected:
  explicit Attribute(uint32_t typeId) : m_typeId(typeId) {}
  Attribute(const Attribute&) = default;

 private:
  const uint32_t m_typeId;
};

// Type id, stored size, then the attribute's stored form; a null slot writes 0xFFFFFFFF and 0.
bool WriteAttributeWithType(Stream& stream, bool swapToBigEndian, const Attribute* attribute);
// Reuses the slot's attribute when its type matches, else replaces it with one from the factory
// (null slot and false for an unknown type). A record whose data does not fill exactly its stored
// size fails, so the stream never gets out of step.
bool ReadAttributeWithType(Stream& stream, uint32_t streamEndian, Attribute*& slot);

class AttributeFactory {
 public:
  MCORE_MEMORYOBJECTCATEGORY(22)
  AttributeFactory();
  ~AttributeFactory() { Clear(true); }
  AttributeFactory(const AttributeFactory&) = delete;
  AttributeFactory& operator=(const AttributeFactory&) = delete;

  // The base types, in their order: Float to Pointer.
  void RegisterStandardTypes();
  // Takes ownership unless a prototype of that type id is registered already (then logs).
  void RegisterAttribute(Attribute* prototype);
  // A fresh prototype of the kit's own: dropped when its type is registered already.
  void RegisterOwned(Attribute* prototype);
  void UnregisterAttribute(const Attribute* prototype, bool deletePrototype);
  Attribute* CreateAttributeByType(uint32_t typeId) const;
  Attribute* CreateAttributeByTypeString(const char* typeString) const;
  Attribute* CreateAttributeByAttribute(const Attribute* attribute) const {
    return attribute ? CreateAttributeByType(attribute->GetType()) : nullptr;
  }
  int32_t FindAttributeIndexByType(uint32_t typeId) const;
  int32_t FindAttributeIndexByTypeString(const char* typeString) const;
  uint32_t GetNumRegistered() const { return m_prototypes.GetLength(); }
  const Attribute* GetRegistered(uint32_t i) const { return m_prototypes[i]; }
  void Clear(bool deletePrototypes);

 private:
  Array<Attribute*> m_prototypes;
};

// The kit's factory; null while the base library is down.
AttributeFactory* GetAttributeFactory();

// Byte-level helpers of the stored forms: swapped when 'swap' is set.
bool WriteU32(Stream& stream, uint32_t value, bool swap);
bool ReadU32(Stream& stream, uint32_t& value, bool swap);
bool WriteF32(Stream& stream, float value, bool swap);
bool ReadF32(Stream& stream, float& value, bool swap);
// u32 length then the bytes; a length beyond the bytes left fails before anything is allocated.
bool WriteText(Stream& stream, const char* text, uint32_t length, bool swap);
bool ReadText(Stream& stream, String& text, bool swap);

}  // namespace MCore
