#include "savesystem/stream/BufferStream.h"

#include <cstring>

#include "genericlib/CObjectId.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "physics/common/ByteSwap.h"
#include "savesystem/stream/Serializer.h"

namespace SaveSystem {

namespace {

using KIV::Metadata::Property;

constexpr KIV::uint32 Ror1(KIV::uint32 v) { return (v >> 1) | (v << 31); }

KIV::uint32 NameHash(const char* name) { return (name == nullptr || name[0] == '\0') ? 0u : KIV::Hash32(name); }

const char* OrUnnamed(const char* name) { return (name == nullptr || name[0] == '\0') ? "Unnamed" : name; }

KIV::uint8 SingleValueFlags(bool referenceOnly) {
  return static_cast<KIV::uint8>(KIV::Metadata::kPropertySaved |
                                 (referenceOnly ? KIV::Metadata::kPropertyReferenceOnly : 0));
}

// A temporary property of a basic type over one value; nothing is allocated for it.
template <class T>
void SerializeBasic(Stream& stream, T& value, const char* name, KIV::Metadata::XmlType xmlType, bool referenceOnly) {
  Property property(OrUnnamed(name), xmlType);
  property.SetTypeHandler(KIV::Metadata::MetadataTypeHandler<T>::Instance());
  property.SetFlags(SingleValueFlags(referenceOnly));
  stream.SerializeProperty(property, &value, 1);
}

// Bytes of one element as SerializeValue moves it: a fixed text moves all its characters.
KIV::uint32 ValueBytes(const Property& property) {
  const KIV::uint32 size = property.GetElementSize();
  const KIV::Metadata::XmlType type = property.GetXmlType();
  if (!property.IsIndirect() && (type == KIV::Metadata::kXmlText || type == KIV::Metadata::kXmlWideText) &&
      property.GetCount() > 1) {
    return size * static_cast<KIV::uint32>(property.GetCount());
  }
  return size;
}

void SwapElements(void* data, KIV::uint32 elementSize, KIV::uint32 count) {
  if (elementSize == 2) {
    SwapBytes16Array(data, count);
  } else if (elementSize == 4) {
    SwapBytes32Array(data, count);
  } else if (elementSize == 8) {
    auto* bytes = static_cast<KIV::uint8*>(data);
    for (KIV::uint32 i = 0; i < count; ++i, bytes += 8) {
      for (int b = 0; b < 4; ++b) {
        const KIV::uint8 t = bytes[b];
        bytes[b] = bytes[7 - b];
        bytes[7 - b] = t;
      }
    }
  }
}

}  // namespace

BufferStream::BufferStream(const SerializerContext& context, KIV::int32 mode, void* buffer, KIV::uint32 size)
    : Stream(context.registry, mode),
      m_bTrackObjects(context.trackObjects),
      m_iByteOrder(context.byteOrder),
      m_pStart(static_cast<KIV::uint8*>(buffer)),
      m_pCursor(static_cast<KIV::uint8*>(buffer)),
      m_pEnd(buffer != nullptr ? static_cast<KIV::uint8*>(buffer) + size : nullptr),
      m_bByteSwap(context.byteOrder == 2) {
  m_signatures.Reserve(64);
  m_signatures.PushBack(0u);
}

BufferStream::~BufferStream() {
  for (const ReadTarget& scratch : m_scratch) {
    const KIV::Metadata::Instancer* instancer = scratch.objectClass != nullptr ? scratch.objectClass->GetInstancer() : nullptr;
    if (instancer != nullptr) instancer->Destroy(scratch.object);
  }
  for (const ReadTarget& scratch : m_scratchArrays) {
    const KIV::Metadata::Instancer* instancer = scratch.objectClass != nullptr ? scratch.objectClass->GetInstancer() : nullptr;
    if (instancer != nullptr) instancer->DestroyArray(scratch.object);
  }
}

void BufferStream::KeepScratchArray(void* first, const KIV::Metadata::Class* elementClass) {
  if (first == nullptr) return;
  if (!m_scratchArrays.PushBack(ReadTarget{first, elementClass})) {
    if (const KIV::Metadata::Instancer* instancer = elementClass != nullptr ? elementClass->GetInstancer() : nullptr) {
      instancer->DestroyArray(first);
    }
  }
}

bool BufferStream::IsScratch(const void* object) const {
  for (const ReadTarget& scratch : m_scratch) {
    if (scratch.object == object) return true;
  }
  return false;
}

bool BufferStream::EnterScratchObject(KIV::uint32 token, bool referenceOnly, const KIV::Metadata::Class* declared,
                                      const KIV::Metadata::Class*& objectClass, void*& object) {
  if (token == 0 || referenceOnly) return false;
  const KIV::Metadata::Instancer* instancer = declared != nullptr ? declared->GetInstancer() : nullptr;
  void* scratch = instancer != nullptr ? instancer->Create() : nullptr;
  if (scratch == nullptr) {
    Mismatch();
    return false;
  }
  // The instancer makes an object of the declared class itself: it is destroyed as one.
  if (!m_scratch.PushBack(ReadTarget{scratch, declared})) {
    instancer->Destroy(scratch);
    Mismatch();
    return false;
  }
  objectClass = declared->ResolveType(scratch, nullptr);
  object = scratch;
  return objectClass != nullptr;
}

void BufferStream::SetError(KIV::int32 bits) { m_iErrors |= bits; }
void BufferStream::SetSkip(bool skip) { m_bSkip = skip; }
bool BufferStream::IsSkipping() const { return m_bSkip; }

void BufferStream::Mismatch() {
  m_bEqual = false;
  m_iErrors |= kErrorMismatch;
}

KIV::uint8* BufferStream::Take(KIV::uint32 n) {
  m_iTotalBytes += static_cast<KIV::int32>(n);
  if (m_pCursor == nullptr || static_cast<size_t>(m_pEnd - m_pCursor) < n) {
    m_bOverflow = true;
    return nullptr;
  }
  KIV::uint8* bytes = m_pCursor;
  m_pCursor += n;
  return bytes;
}

bool BufferStream::MoveWord(KIV::uint32& value) {
  KIV::uint8* bytes = Take(4);
  if (bytes == nullptr) return false;
  if (m_bSkip) return false;
  if (m_iMode == kModeWrite) {
    KIV::uint32 v = value;
    if (m_bByteSwap) SwapBytes32Array(&v, 1);
    std::memcpy(bytes, &v, 4);
  } else {
    std::memcpy(&value, bytes, 4);
    if (m_bByteSwap) SwapBytes32Array(&value, 1);
  }
  return true;
}

void BufferStream::Sign(const char* name, KIV::uint32 size) {
  KIV::uint32& s = m_signatures[m_iSignatureLevel];
  s = Ror1(Ror1(s ^ NameHash(name)) ^ size);
}

void BufferStream::CheckValue(KIV::uint32 signature) {
  if (m_bInCheckValue) return;
  m_bInCheckValue = true;
  if (m_iMode == kModeWrite) {
    MoveWord(signature);
  } else if (m_iMode == kModeVerify) {
    KIV::uint8* bytes = Take(4);
    KIV::uint32 stored = 0;
    if (bytes != nullptr) {
      std::memcpy(&stored, bytes, 4);
      if (m_bByteSwap) SwapBytes32Array(&stored, 1);
    }
    if (bytes == nullptr || stored != signature) Mismatch();
  } else {
    Take(4);
  }
  m_bInCheckValue = false;
}

BufferStream::VisitKey BufferStream::KeyOf(const void* object, const KIV::Metadata::Class* objectClass) {
  return VisitKey{reinterpret_cast<std::uintptr_t>(object), objectClass != nullptr ? objectClass->GetId() : 0};
}

bool BufferStream::IsTracked(const KIV::Metadata::Class* objectClass) {
  // Identifiers and strings are values: the same variable may hold a new value at each call.
  return dynamic_cast<const KIV::Metadata::BasicTypeHandler*>(objectClass) == nullptr;
}

BufferStream::Mark* BufferStream::MarkOf(const void* object, const KIV::Metadata::Class* objectClass) {
  const VisitKey key = KeyOf(object, objectClass);
  Mark* mark = m_marks.Find(key);
  if (mark != nullptr) return mark;
  KIV::uint32 token = 0;
  if (Mark* named = FindRelatedMark(object, objectClass, true)) {
    // Met before only through pointers that named it under another class of its family: the object
    // takes their token, so that they find it when the save is read.
    named->visited = true;
    token = named->token;
  } else {
    token = NewToken();
  }
  auto inserted = m_marks.Insert(key, Mark{token, false, false, objectClass});
  return inserted.first != nullptr ? &inserted.first->value : nullptr;
}

BufferStream::Mark* BufferStream::FindRelatedMark(const void* object, const KIV::Metadata::Class* objectClass,
                                                  bool onlyNamed) {
  if (objectClass == nullptr) return nullptr;
  // A member at the start of an object of an unrelated class is another object at the same address.
  // Of two, the one whose class the pointer's is (the load checks that the class fits).
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(object);
  Mark* found = nullptr;
  for (int i = m_marks.LowerBound(VisitKey{address, 0}); i < m_marks.Count() && m_marks[i].key.address == address; ++i) {
    Mark& mark = m_marks[i].value;
    if (onlyNamed && (!mark.referenceOnly || mark.visited)) continue;
    if (mark.objectClass == nullptr) continue;
    if (mark.objectClass->IsA(objectClass)) return &mark;
    if (found == nullptr && objectClass->IsA(mark.objectClass)) found = &mark;
  }
  return found;
}

KIV::uint32 BufferStream::NamedToken(const void* object, const KIV::Metadata::Class* objectClass) {
  const VisitKey key = KeyOf(object, objectClass);
  if (const Mark* mark = m_marks.Find(key)) return mark->token;
  if (const Mark* related = FindRelatedMark(object, objectClass, false)) return related->token;
  auto inserted = m_marks.Insert(key, Mark{NewToken(), false, true, objectClass});
  return inserted.first != nullptr ? inserted.first->value.token : 0;
}

bool BufferStream::EnterPointer(const char* name, void* field, bool referenceOnly, bool owned,
                                const KIV::Metadata::Class* declared, const KIV::Metadata::Class*& objectClass,
                                void*& object) {
  void* live = nullptr;
  std::memcpy(&live, field, sizeof(live));
  const std::uintptr_t fieldKey = reinterpret_cast<std::uintptr_t>(field);

  if (m_iMode == kModeRead) {
    KIV::uint32 token = 0;
    if (!SerializeBytes(name, &token, 4)) return false;
    if (m_bByteSwap) SwapBytes32Array(&token, 1);
    m_fieldTokens.InsertOrAssign(fieldKey, token);
    if (token == 0 || referenceOnly) return false;
    if (m_bTrackObjects) {
      // The writer put the object here only when it met it for the first time, and a token is
      // either one met before or the next new one: any other names no object of the stream.
      if (m_readMap.Find(token) != nullptr) return false;
      if (token > m_uiLastToken + 1) {
        Mismatch();
        return false;
      }
    }
    if (token > m_uiLastToken) m_uiLastToken = token;
    const KIV::Metadata::Class* liveClass = live != nullptr ? declared->ResolveType(live, nullptr) : nullptr;
    // A live object read once already (a damaged stream names it again under a new identity) is not
    // read twice: its lists would be sized again under the objects read into them. The stored one is
    // read over, and the member keeps what it holds.
    const bool readBefore =
        live != nullptr && m_bTrackObjects && IsTracked(liveClass) &&
        (m_marks.Find(KeyOf(live, liveClass)) != nullptr || FindRelatedMark(live, liveClass, false) != nullptr);
    if (live == nullptr || readBefore) {
      if (!EnterScratchObject(token, referenceOnly, declared, objectClass, object)) return false;
      if (readBefore) m_keptFields.InsertOrAssign(fieldKey, true);
      m_uiExpectedToken = token;
      return true;
    }
    objectClass = liveClass;
    object = live;
    m_uiExpectedToken = token;
    return true;
  }

  if (m_iMode == kModeFixup) {
    const KIV::uint32* token = m_pFixupSource != nullptr ? m_pFixupSource->m_fieldTokens.Find(fieldKey) : nullptr;
    if (token == nullptr) return false;  // the read pass did not reach this member
    if (m_pFixupSource->m_keptFields.Find(fieldKey) != nullptr) return false;
    void* target = nullptr;
    const ReadTarget* found = nullptr;
    if (*token != 0) {
      found = m_pFixupSource->m_readMap.Find(*token);
      // Only an object of the member's class (or a class derived from it) may be pointed at: a
      // stored token can name any object the read met, the root or a member of another kind.
      if (found != nullptr && m_pFixupSource->IsScratch(found->object)) {
        // An object the live record did not hold: read over and dropped, the member stays null.
        target = nullptr;
      } else if (found != nullptr &&
                 (declared == nullptr || (found->objectClass != nullptr && found->objectClass->IsA(declared)))) {
        target = found->object;
      } else {
        // Never followed: nothing the read met answers to it.
        Mismatch();
        return false;
      }
    }
    if (owned && !referenceOnly && *token != 0) {
      // An owning member keeps the object it holds; the one it would take instead would have two
      // owners, and its own would be lost. One that held none takes no object held by value.
      if (live != nullptr) m_ownedLive.InsertOrAssign(reinterpret_cast<std::uintptr_t>(live), true);
      if ((live != nullptr && target != live) || (live == nullptr && target != nullptr && found->held)) {
        Mismatch();
        return false;
      }
    } else if (owned && live != nullptr) {
      m_ownedLive.InsertOrAssign(reinterpret_cast<std::uintptr_t>(live), true);
    }
    if (target != live && !m_links.PushBack(Link{field, target, owned && !referenceOnly && live == nullptr})) {
      Mismatch();
      return false;
    }
    if (target == nullptr || referenceOnly) return false;
    objectClass = declared->ResolveType(target, nullptr);
    object = target;
    return true;
  }

  // Write, measure, verify: the pointer's token.
  KIV::uint32 token = 0;
  if (live != nullptr) {
    objectClass = declared != nullptr ? declared->ResolveType(live, nullptr) : nullptr;
    if (m_bTrackObjects && IsTracked(objectClass) && referenceOnly) {
      token = NamedToken(live, objectClass);
    } else if (m_bTrackObjects && IsTracked(objectClass)) {
      Mark* mark = MarkOf(live, objectClass);
      token = mark != nullptr ? mark->token : 0;
    } else {
      // Untracked objects are written at each pointer: the identity that follows is the next token.
      token = m_uiLastToken + 1;
    }
  }
  KIV::uint32 stored = token;
  if (m_bByteSwap) SwapBytes32Array(&stored, 1);
  if (m_iMode == kModeVerify && live == nullptr) {
    // The stored token tells whether the writer put an object here: one whose identity has not
    // passed yet (any stored object without tracking).
    KIV::uint32 saved = 0;
    const KIV::uint8* at = m_pCursor;
    SerializeBytes(name, &saved, 4);
    if (at == nullptr || m_pCursor != at + 4) return false;
    std::memcpy(&saved, at, 4);
    if (m_bByteSwap) SwapBytes32Array(&saved, 1);
    if (saved == 0 || (m_bTrackObjects && m_verifiedIdentities.Find(saved) != nullptr)) return false;
    return EnterScratchObject(saved, referenceOnly, declared, objectClass, object);
  }
  const KIV::uint8* at = m_pCursor;
  SerializeBytes(name, &stored, 4);
  if (live == nullptr || referenceOnly) return false;
  if (m_iMode == kModeVerify && at != nullptr && m_pCursor == at + 4) {
    // A save that holds no object here (one written before the member pointed at one) is walked as
    // the read walks it: the object is not read.
    KIV::uint32 saved = 0;
    std::memcpy(&saved, at, 4);
    if (saved == 0) return false;
  }
  object = live;
  return true;
}

void BufferStream::SerializeObjectRef(const char* name, void* field) {
  const KIV::Metadata::Class* objectClass = nullptr;
  void* object = nullptr;
  // Without a class the pointed object cannot be walked: only the pointer passes.
  EnterPointer(name, field, true, false, nullptr, objectClass, object);
}

void BufferStream::CheckOwnedLinks() {
  KIV::MapArray<std::uintptr_t, bool> taken;
  for (const Link& link : m_links) {
    if (!link.owned || link.target == nullptr) continue;
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(link.target);
    if (m_ownedLive.Find(key) != nullptr || taken.Find(key) != nullptr) {
      Mismatch();
      return;
    }
    taken.InsertOrAssign(key, true);
  }
}

void BufferStream::ApplyLinks() {
  for (const Link& link : m_links) std::memcpy(link.field, &link.target, sizeof(link.target));
  m_links.Clear();
}

void BufferStream::DeferShrink(const KIV::Metadata::Property& property, void* object, int count) {
  if (!m_shrinks.PushBack(Shrink{&property, object, count})) Mismatch();
}

void BufferStream::ApplyShrinks() {
  // Inner lists were met after the lists holding them: cut first, while their holders are whole.
  for (int i = m_shrinks.Count() - 1; i >= 0; --i) {
    m_shrinks[i].property->Resize(m_shrinks[i].object, m_shrinks[i].count);
  }
  m_shrinks.Clear();
}

bool BufferStream::BeginObject(ObjectContext& context) {
  const KIV::uint32 expected = m_uiExpectedToken;
  m_uiExpectedToken = 0;
  if (context.referenceOnly || context.object == nullptr) return false;
  if (m_iSignatureLevel + 1 >= kMaxDepth) {
    Mismatch();
    return false;
  }
  const bool tracked = m_bTrackObjects && IsTracked(context.objectClass);
  const VisitKey key = KeyOf(context.object, context.objectClass);

  if (m_iMode == kModeRead) {
    // An object behind a pointer is read when the stored token says it follows (EnterPointer);
    // a structure member when it has not been walked yet.
    if (expected == 0 && tracked && context.baseIndex == 0) {
      const Mark* mark = m_marks.Find(key);
      if (mark != nullptr && mark->visited) return false;
    }
    KIV::uint32 identity = 0;
    if (MoveWord(identity)) {
      if (expected != 0 && identity != expected) Mismatch();
      if (identity != 0) m_readMap.Insert(identity, ReadTarget{context.object, context.objectClass, expected == 0});
      if (identity > m_uiLastToken) m_uiLastToken = identity;
    }
    if (expected != 0) m_readMap.Insert(expected, ReadTarget{context.object, context.objectClass, false});
    if (tracked) m_marks.InsertOrAssign(key, Mark{identity, true, false, context.objectClass});
  } else {
    KIV::uint32 identity = 0;
    if (tracked) {
      Mark* mark = MarkOf(context.object, context.objectClass);
      if (mark == nullptr) return false;
      if (mark->visited && context.baseIndex == 0) return false;
      mark->visited = true;
      identity = mark->token;
    } else {
      identity = NewToken();
    }
    // Verification reads the stored identity over the live one.
    MoveWord(identity);
    if (m_iMode == kModeVerify && identity != 0) m_verifiedIdentities.InsertOrAssign(identity, true);
  }

  if (!m_signatures.PushBack(NameHash(context.name))) {
    Mismatch();
    return false;
  }
  ++m_iSignatureLevel;
  return true;
}

void BufferStream::EndObject(ObjectContext&) {
  if (m_iSignatureLevel <= 0) return;
  const KIV::uint32 signature = m_signatures.Back();
  m_signatures.PopBack();
  --m_iSignatureLevel;
  CheckValue(signature);
}

void BufferStream::SerializeValue(const KIV::Metadata::Property& property, void* data, int count) {
  if (count <= 0) return;
  const KIV::uint32 elementSize = ValueBytes(property);
  const KIV::uint32 length = elementSize * static_cast<KIV::uint32>(count);
  Sign(property.GetName(), length);
  KIV::uint8* bytes = Take(length);
  if (bytes == nullptr || m_bSkip || data == nullptr) return;
  const KIV::uint32 swapSize = property.GetElementSize() == elementSize ? elementSize : 1;
  if (m_iMode == kModeRead) {
    std::memcpy(data, bytes, length);
    if (m_bByteSwap) SwapElements(data, swapSize, length / swapSize);
    // A flag holds 0 or 1 whatever byte a damaged stream carries (any other is no valid bool).
    if (property.GetXmlType() == KIV::Metadata::kXmlBool && elementSize == 1) {
      auto* flags = static_cast<KIV::uint8*>(data);
      for (KIV::uint32 i = 0; i < length; ++i) flags[i] = flags[i] != 0 ? 1 : 0;
    }
  } else if (m_iMode == kModeWrite) {
    std::memcpy(bytes, data, length);
    if (m_bByteSwap) SwapElements(bytes, swapSize, length / swapSize);
  }
}

bool BufferStream::SerializeBytes(const char* name, void* data, KIV::uint32 length) {
  Sign(name, length);
  KIV::uint8* bytes = Take(length);
  if (bytes == nullptr || m_bSkip || data == nullptr) return false;
  if (m_iMode == kModeRead) {
    std::memcpy(data, bytes, length);
    return true;
  }
  if (m_iMode == kModeWrite) {
    std::memcpy(bytes, data, length);
    return true;
  }
  return false;
}

bool BufferStream::VerifyStoredValue(const char* name, KIV::int32& value) {
  Sign(OrUnnamed(name), 4);
  const KIV::uint8* bytes = Take(4);
  if (bytes == nullptr) return false;
  KIV::uint32 stored = 0;
  std::memcpy(&stored, bytes, 4);
  if (m_bByteSwap) SwapBytes32Array(&stored, 1);
  value = static_cast<KIV::int32>(stored);
  return true;
}

void BufferStream::SerializeValue(const char* name, KIV::int32& value) { SerializeValue(*this, value, name); }
void BufferStream::SerializeValue(const char* name, KIV::uint32& value) { SerializeValue(*this, value, name); }
void BufferStream::SerializeByteValue(const char* name, KIV::uint8& value) { SerializeByteValue(*this, value, name); }

void BufferStream::SerializeObject(const char* name, ISettingsSerializable& object) {
  // A nested object without a class: identity, its own values, check value.
  if (m_iSignatureLevel + 1 >= kMaxDepth) {
    Mismatch();
    return;
  }
  KIV::uint32 identity = m_iMode == kModeRead ? 0 : NewToken();
  MoveWord(identity);
  if (!m_signatures.PushBack(NameHash(name))) {
    Mismatch();
    return;
  }
  ++m_iSignatureLevel;
  object.Serialize(*this);
  ObjectContext context;
  EndObject(context);
}

void BufferStream::SerializeRoot(const KIV::Metadata::Class* rootClass, void* object) {
  static const char kMagic[3] = {'B', 'S', 0};
  for (char expected : kMagic) {
    char c = expected;
    SerializeCharValue(*this, c, nullptr);
    if (m_iMode == kModeRead && c != expected) SetError(kErrorMismatch);
  }
  char order = m_iByteOrder == 2 ? 'B' : 'L';
  SerializeCharValue(*this, order, nullptr);
  if (m_iMode == kModeRead && order != 'L' && order != 'B') SetError(kErrorMismatch);
  // A stream is read in the byte order its letter names, whatever the reader's context asked for.
  if (m_iMode == kModeRead && (order == 'L' || order == 'B')) {
    m_bByteSwap = order == 'B';
    m_iByteOrder = order == 'B' ? 2 : 1;
  }
  static const char* const kReserved[4] = {"Reserved_1", "Reserved_2", "Reserved_3", "Reserved_4"};
  for (const char* name : kReserved) {
    KIV::int32 reserved = 0;
    SerializeValue(*this, reserved, name);
    if (m_iMode == kModeRead && reserved != 0) SetError(kErrorMismatch);
  }
  if (rootClass == nullptr || object == nullptr) return;
  SerializeRecord("Root", rootClass, object, 0);
}

void BufferStream::SerializeRecord(const char* name, const KIV::Metadata::Class* recordClass, void* record,
                                   KIV::uint8 flags) {
  if (recordClass == nullptr || record == nullptr) return;
  Property property(OrUnnamed(name), KIV::Metadata::kXmlStruct);
  property.SetClass(recordClass);
  property.SetFlags(static_cast<KIV::uint8>(KIV::Metadata::kPropertySaved | (flags & KIV::Metadata::kPropertyReferenceOnly)));
  SerializeProperty(property, record, 1);
}

void BufferStream::SerializeValue(Stream& stream, KIV::int32& value, const char* name, bool referenceOnly) {
  SerializeBasic<KIV::GInt>(stream, value, name, KIV::Metadata::kXmlInt, referenceOnly);
}

void BufferStream::SerializeValue(Stream& stream, KIV::uint32& value, const char* name, bool referenceOnly) {
  // Stored like a signed value of the same bits.
  SerializeBasic<KIV::GInt>(stream, reinterpret_cast<KIV::GInt&>(value), name, KIV::Metadata::kXmlInt, referenceOnly);
}

void BufferStream::SerializeValue(Stream& stream, KIV::uint64& value, const char* name, bool referenceOnly) {
  SerializeBasic<KIV::GUInt64>(stream, value, name, KIV::Metadata::kXmlUInt64, referenceOnly);
}

void BufferStream::SerializeValue(Stream& stream, KIV::CObjectId& value, const char* name, bool referenceOnly) {
  Property property(OrUnnamed(name), KIV::Metadata::kXmlStruct);
  auto* handler = KIV::Metadata::MetadataTypeHandler<KIV::CObjectId>::Instance();
  property.SetClass(handler);
  property.SetTypeHandler(handler);
  property.SetFlags(SingleValueFlags(referenceOnly));
  stream.SerializeProperty(property, &value, 1);
}

void BufferStream::SerializeByteValue(Stream& stream, KIV::uint8& value, const char* name, bool referenceOnly) {
  SerializeBasic<KIV::GUInt8>(stream, value, name, KIV::Metadata::kXmlInt8, referenceOnly);
}

void BufferStream::SerializeByteValue(Stream& stream, KIV::int8& value, const char* name, bool referenceOnly) {
  SerializeBasic<KIV::GInt8>(stream, value, name, KIV::Metadata::kXmlInt8, referenceOnly);
}

void BufferStream::SerializeShortValue(Stream& stream, KIV::int16& value, const char* name, bool referenceOnly) {
  SerializeBasic<KIV::GInt16>(stream, value, name, KIV::Metadata::kXmlInt16, referenceOnly);
}

void BufferStream::SerializeBoolValue(Stream& stream, bool& value, const char* name, bool referenceOnly) {
  // Read as a byte first: a stored byte other than 0 and 1 must not land in a bool.
  KIV::uint8 byte = value ? 1 : 0;
  Property property(OrUnnamed(name), KIV::Metadata::kXmlBool);
  property.SetTypeHandler(KIV::Metadata::MetadataTypeHandler<KIV::GBool>::Instance());
  property.SetFlags(SingleValueFlags(referenceOnly));
  stream.SerializeProperty(property, &byte, 1);
  if (stream.GetStreamMode() == kModeRead) value = byte != 0;
}

void BufferStream::SerializeCharValue(Stream& stream, char& value, const char* name, bool referenceOnly) {
  // A fixed text of length 1.
  Property property(OrUnnamed(name), KIV::Metadata::kXmlText);
  property.SetTypeHandler(KIV::Metadata::MetadataTypeHandler<KIV::GChar*>::Instance());
  property.SetCount(1);
  property.SetFlags(SingleValueFlags(referenceOnly));
  stream.SerializeProperty(property, &value, 1);
}

void BufferStream::SerializeRecordArray(Stream& stream, const KIV::Metadata::Class* recordClass, void* first,
                                        int count, const char* name, bool referenceOnly) {
  if (recordClass == nullptr || first == nullptr || count < 0) return;
  Property property(OrUnnamed(name), KIV::Metadata::kXmlStruct);
  property.SetClass(recordClass);
  property.SetCount(count);
  property.SetFlags(SingleValueFlags(referenceOnly));
  stream.SerializeProperty(property, first, count);
}

}  // namespace SaveSystem
