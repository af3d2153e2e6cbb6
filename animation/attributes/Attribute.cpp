/*
 * Stores attributes as binary records and makes new ones by cloning registered prototypes. The
 * U32, F32 and text helpers do the byte work and return false as soon as the stream fails them.
 * Attribute::Write and Read put a version byte before a class's own data, and the WithType
 * functions put a type id and a size before that. When a record's type does not match the slot,
 * reading asks the factory for a new object, so a type has to be registered before a stream that
 * holds it is read.
 */
#include "animation/attributes/Attribute.h"

#include <cstring>

#include "animation/attributes/Attributes.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Stream.h"

namespace MCore {
namespace {
uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }
}  // namespace

bool WriteU32(Stream& stream, uint32_t value, bool swap) {
  // The swap is relative to the machine's own byte order. On a little-endian machine the value 1
  // becomes 0x01000000, which lands in the stream as 00 00 00 01.
  const uint32_t v = swap ? Swap32(value) : value;
  return stream.WriteExact(&v, 4);
}

bool ReadU32(Stream& stream, uint32_t& value, bool swap) {
  uint32_t v = 0;
  if (!stream.ReadExact(&v, 4)) {
    return false;
  }
  value = swap ? Swap32(v) : v;
  return true;
}

bool WriteF32(Stream& stream, float value, bool swap) {
  uint32_t bits;
  // The swap works on the integer bits, so a byte-reversed pattern is never held in a float, where
  // it could be a NaN that changes when copied.
  std::memcpy(&bits, &value, 4);
  return WriteU32(stream, bits, swap);
}

bool ReadF32(Stream& stream, float& value, bool swap) {
  uint32_t bits = 0;
  if (!ReadU32(stream, bits, swap)) {
    return false;
  }
  std::memcpy(&value, &bits, 4);
  return true;
}

bool WriteText(Stream& stream, const char* text, uint32_t length, bool swap) {
  return WriteU32(stream, length, swap) && stream.WriteExact(text, length);
}

bool ReadText(Stream& stream, String& text, bool swap) {
  uint32_t length = 0;
  if (!ReadU32(stream, length, swap) || length > stream.GetBytesLeft()) {
    return false;
  }
  if (length == 0) {
    text.Clear();
    return true;
  }
  // The bytes go to a buffer first, so a failed read leaves the caller's text as it was.
  Array<char> bytes(String::kStringCategory);
  bytes.Resize(length);
  if (!stream.ReadExact(bytes.GetPtr(), length)) {
    return false;
  }
  text.Assign(bytes.GetPtr(), length);
  return true;
}

// ---------------------------------------------------------------------------------------------

bool Attribute::Write(Stream& stream, bool swapToBigEndian) const {
  const uint8_t version = GetClassVersion();
  return stream.WriteExact(&version, 1) && WriteData(stream, swapToBigEndian);
}

bool Attribute::Read(Stream& stream, uint32_t streamEndian) {
  uint8_t version = 0;
  if (!stream.ReadExact(&version, 1) || !ReadData(stream, streamEndian, version)) {
    return false;
  }
  // Runs only after the data was read in full, so a half-read value is never converted.
  ConvertCoordinateSystem();
  return true;
}

bool WriteAttributeWithType(Stream& stream, bool swapToBigEndian, const Attribute* attribute) {
  if (!attribute) {
    return WriteU32(stream, 0xFFFFFFFFu, swapToBigEndian) && WriteU32(stream, 0, swapToBigEndian);
  }
  // The stored size counts the version byte but not these eight header bytes. A float attribute
  // stores size 5 and takes 13 bytes in all.
  return WriteU32(stream, attribute->GetType(), swapToBigEndian) &&
         WriteU32(stream, attribute->GetStreamSize(), swapToBigEndian) && attribute->Write(stream, swapToBigEndian);
}

bool ReadAttributeWithType(Stream& stream, uint32_t streamEndian, Attribute*& slot) {
  const bool swap = streamEndian == 1;
  uint32_t typeId = 0;
  uint32_t size = 0;
  if (!ReadU32(stream, typeId, swap) || !ReadU32(stream, size, swap)) {
    return false;
  }
  // Size 0 can only mean a null slot, because the version byte makes every real record at least 1
  // byte long. The type id is ignored here.
  if (size == 0) {
    delete slot;
    slot = nullptr;
    return true;
  }
  if (!slot || slot->GetType() != typeId) {
    delete slot;
    AttributeFactory* factory = GetAttributeFactory();
    slot = factory ? factory->CreateAttributeByType(typeId) : nullptr;
    if (!slot) {
      return false;
    }
  }
  if (size > stream.GetBytesLeft()) {
    return false;
  }
  // Taken after the header, because the stored size covers only the version byte and the data.
  const uint32_t start = stream.GetPos();
  if (!slot->Read(stream, streamEndian)) {
    return false;
  }
  // The data must fill exactly its stored size.
  return stream.GetPos() - start == size;
}

// ---------------------------------------------------------------------------------------------

AttributeFactory::AttributeFactory() : m_prototypes(22) { m_prototypes.Reserve(20); }

void AttributeFactory::RegisterStandardTypes() {
  RegisterOwned(new AttributeFloat());
  RegisterOwned(new AttributeInt32());
  RegisterOwned(new AttributeString());
  RegisterOwned(new AttributeBool());
  RegisterOwned(new AttributeVector2());
  RegisterOwned(new AttributeVector3());
  RegisterOwned(new AttributeVector4());
  RegisterOwned(new AttributeQuaternion());
  RegisterOwned(new AttributeMatrix());
  RegisterOwned(new AttributeColor());
  RegisterOwned(new AttributePointer());
}

void AttributeFactory::RegisterAttribute(Attribute* prototype) {
  if (!prototype) {
    return;
  }
  // On a duplicate the first prototype stays and the caller still owns the rejected one.
  const int32_t i = FindAttributeIndexByType(prototype->GetType());
  if (i >= 0) {
    const Attribute* old = m_prototypes[static_cast<uint32_t>(i)];
    LogWarning(
        "MCore::AttributeFactory::RegisterAttribute() - There is already an attribute of the same type registered "
        "(typeID %d vs %d - typeString '%s' vs '%s')",
        static_cast<int>(prototype->GetType()), static_cast<int>(old->GetType()), prototype->GetTypeString(),
        old->GetTypeString());
    return;
  }
  m_prototypes.Add(prototype);
}

void AttributeFactory::UnregisterAttribute(const Attribute* prototype, bool deletePrototype) {
  if (!prototype) {
    return;
  }
  const int32_t i = FindAttributeIndexByType(prototype->GetType());
  if (i < 0) {
    LogWarning("MCore::AttributeFactory::UnregisterAttribute() - No attribute with the given type found (typeID=%d - "
               "typeString='%s'",
               static_cast<int>(prototype->GetType()), prototype->GetTypeString());
    return;
  }
  // The match is by type id, so the object removed and deleted is the registered one, which need
  // not be the object passed in. If it is the same object, the caller's pointer dangles after a
  // delete.
  Attribute* registered = m_prototypes[static_cast<uint32_t>(i)];
  m_prototypes.Remove(static_cast<uint32_t>(i));
  if (deletePrototype) {
    delete registered;
  }
}

void AttributeFactory::RegisterOwned(Attribute* prototype) {
  // Checked before RegisterAttribute, which would warn and leave the duplicate without an owner.
  // This lets RegisterStandardTypes run twice with no change and no log.
  if (prototype && FindAttributeIndexByType(prototype->GetType()) >= 0) {
    delete prototype;
    return;
  }
  RegisterAttribute(prototype);
}

Attribute* AttributeFactory::CreateAttributeByType(uint32_t typeId) const {
  const int32_t i = FindAttributeIndexByType(typeId);
  // The caller gets a clone to own, while the prototype stays in the factory.
  return i < 0 ? nullptr : m_prototypes[static_cast<uint32_t>(i)]->Clone();
}

Attribute* AttributeFactory::CreateAttributeByTypeString(const char* typeString) const {
  const int32_t i = FindAttributeIndexByTypeString(typeString);
  return i < 0 ? nullptr : m_prototypes[static_cast<uint32_t>(i)]->Clone();
}

int32_t AttributeFactory::FindAttributeIndexByType(uint32_t typeId) const {
  for (uint32_t i = 0; i < m_prototypes.GetLength(); ++i) {
    if (m_prototypes[i]->GetType() == typeId) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t AttributeFactory::FindAttributeIndexByTypeString(const char* typeString) const {
  for (uint32_t i = 0; i < m_prototypes.GetLength(); ++i) {
    // The comparison is case-sensitive, and a null text matches nothing and ends in -1.
    if (typeString && std::strcmp(m_prototypes[i]->GetTypeString(), typeString) == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void AttributeFactory::Clear(bool deletePrototypes) {
  if (deletePrototypes) {
    for (Attribute* a : m_prototypes) {
      delete a;
    }
  }
  m_prototypes.Clear(true);
}

}  // namespace MCore
