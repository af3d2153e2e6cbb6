#pragma once
// SaveSystem::BufferStream: the save stream over a memory buffer, in one of five modes (read, write,
// measure, verify, pointer fix-up). It also serves the saved parts of the options record through
// ISettingsStream (modes 1 to 3 are the interface's load, save and measure).
//
// Object identities. Every object walked gets a token, 1, 2 ... in the order in which the stream first
// meets it (as a pointer value or as the object itself); the token is the object's 4-byte identity
// and the 4-byte value of every pointer to it (0 is the null pointer). Addresses never reach the
// buffer. With object tracking on, an object is written once per stream; later pointers to it carry
// only its token.
//
// Reading never takes an address from the buffer: the walk follows the live object graph, records the
// token stored for each pointer member and maps each identity read to the live object that received
// it; the fix-up pass (Deserialize's second stream) then writes each pointer member: the object that
// received the stored token, null for a stored null, and null with a mismatch for a token that no
// object received. A stored object where the live pointer is null (the record does not hold that
// object now: an options record it was given, say) is read into a scratch object of the member's
// class, which the stream owns and destroys, so that what follows stays in step; the member stays
// null, and so does every pointer to that object. Verification walks the same scratch object. A
// member class that cannot be created makes it a mismatch. A live object that a damaged stream names
// again under another identity is not read twice (its lists would be sized again under what was
// read into them): the stored one goes to a scratch object and the member keeps what it holds.
//
// The fix-up pass checks every stored pointer before it writes one: a token that names nothing the
// read met (or an object of another class), or that would give an owning member an object another
// owner keeps or one held by value, is a mismatch and is never followed; the members are written
// (ApplyLinks) only when the read and the whole fix-up found nothing wrong.
//
// Stream layout of SerializeRoot: 'B', 'S', 0, the byte-order letter ('L' or 'B'), four reserved
// 32-bit zeros, then the root object as a structure property named "Root". An object is its identity,
// the content written by the serializer of its class and of each base class, then its check value:
// the running signature of the names and sizes of what it holds.
#include <cstdint>

#include "savesystem/stream/SettingsStream.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"
#include "savesystem/stream/Stream.h"

namespace KIV {
class CObjectId;
}

namespace SaveSystem {

struct SerializerContext;

class BufferStream : public Stream, public ISettingsStream {
 public:
  // Deepest nesting of objects the stream walks; deeper objects are refused as a mismatch.
  static constexpr int kMaxDepth = 512;

  BufferStream(const SerializerContext& context, KIV::int32 mode, void* buffer, KIV::uint32 size);
  ~BufferStream() override;

  // Stream
  void SerializeObjectRef(const char* name, void* field) override;
  void SetError(KIV::int32 bits) override;
  void SetSkip(bool skip) override;
  bool IsSkipping() const override;
  bool BeginObject(ObjectContext& context) override;
  void EndObject(ObjectContext& context) override;
  void SerializeValue(const KIV::Metadata::Property& property, void* data, int count) override;
  bool SerializeBytes(const char* name, void* data, KIV::uint32 length) override;

  // ISettingsStream
  int GetMode() const override { return m_iMode; }
  void SerializeValue(const char* name, KIV::int32& value) override;
  void SerializeValue(const char* name, KIV::uint32& value) override;
  void SerializeByteValue(const char* name, KIV::uint8& value) override;
  void SerializeObject(const char* name, ISettingsSerializable& object) override;

  // The header and the root object.
  void SerializeRoot(const KIV::Metadata::Class* rootClass, void* object);
  // A structure property of class over record, flagged saved (and with flags' reference-only bit).
  void SerializeRecord(const char* name, const KIV::Metadata::Class* recordClass, void* record, KIV::uint8 flags = 0);
  template <class R>
  void SerializeRecord(const char* name, R& record, KIV::uint8 flags = 0) {
    SerializeRecord(name, R::GetMetadata(), &record, flags);
  }

  // The single-value family: one named value through a temporary property of its type ("Unnamed"
  // without a name), flagged saved, with the reference-only bit as asked.
  static void SerializeValue(Stream& stream, KIV::int32& value, const char* name, bool referenceOnly = false);
  static void SerializeValue(Stream& stream, KIV::uint32& value, const char* name, bool referenceOnly = false);
  static void SerializeValue(Stream& stream, KIV::uint64& value, const char* name, bool referenceOnly = false);
  static void SerializeValue(Stream& stream, KIV::CObjectId& value, const char* name, bool referenceOnly = false);
  static void SerializeByteValue(Stream& stream, KIV::uint8& value, const char* name, bool referenceOnly = false);
  static void SerializeByteValue(Stream& stream, KIV::int8& value, const char* name, bool referenceOnly = false);
  static void SerializeShortValue(Stream& stream, KIV::int16& value, const char* name, bool referenceOnly = false);
  static void SerializeBoolValue(Stream& stream, bool& value, const char* name, bool referenceOnly = false);
  static void SerializeCharValue(Stream& stream, char& value, const char* name, bool referenceOnly = false);
  // A fixed-length array of records of one class, as one property of count elements ("Count" first).
  static void SerializeRecordArray(Stream& stream, const KIV::Metadata::Class* recordClass, void* first, int count,
                                   const char* name, bool referenceOnly = false);

  // Read pass whose maps the fix-up pass uses (mode 5).
  void SetFixupSource(const BufferStream* readPass) { m_pFixupSource = readPass; }
  // Fix-up: the pointer members are written only by ApplyLinks, once the whole walk has found every
  // stored pointer good; CheckOwnedLinks refuses, as a mismatch, an object two owning members would
  // take (each would destroy it).
  void CheckOwnedLinks();
  void ApplyLinks();
  // Read: a stored list shorter than the live one is cut only by ApplyShrinks, once the read is taken,
  // so that a refused read leaves every element the object had (a grown list is cut back by reading
  // the object's own copy over it).
  void DeferShrink(const KIV::Metadata::Property& property, void* object, int count);
  void ApplyShrinks();

  bool IsTrackingObjects() const { return m_bTrackObjects; }
  KIV::int32 GetByteOrder() const { return m_iByteOrder; }
  bool HasOverflow() const { return m_bOverflow; }
  bool IsEqual() const { return m_bEqual; }
  KIV::int32 GetTotalBytes() const { return m_iTotalBytes; }
  const KIV::uint8* GetCursor() const { return m_pCursor; }
  // Bytes of the buffer not taken yet.
  // Verify: default elements made to walk a stored list longer than the live one, freed with the
  // stream, so that no later list's elements take an address the walk has marked already.
  void KeepScratchArray(void* first, const KIV::Metadata::Class* elementClass);
  KIV::uint32 GetRemainingBytes() const {
    return m_pCursor != nullptr && m_pEnd > m_pCursor ? static_cast<KIV::uint32>(m_pEnd - m_pCursor) : 0;
  }
  // Verify mode: the 32-bit value stored where SerializeValue(stream, value, name) stands, signed and
  // taken as that call does, into value (a walk of a member whose stored length may differ from the
  // live object's needs it); nothing of the object moves. False when the buffer ends there.
  bool VerifyStoredValue(const char* name, KIV::int32& value);

 protected:
  bool EnterPointer(const char* name, void* field, bool referenceOnly, bool owned, const KIV::Metadata::Class* declared,
                    const KIV::Metadata::Class*& objectClass, void*& object) override;

 private:
  struct VisitKey {
    std::uintptr_t address;
    KIV::uint64 classId;
    bool operator<(const VisitKey& other) const {
      return address != other.address ? address < other.address : classId < other.classId;
    }
  };
  struct Mark {
    KIV::uint32 token = 0;
    bool visited = false;
    bool referenceOnly = false;  // made by a pointer that only names the object
    const KIV::Metadata::Class* objectClass = nullptr;
  };

  // Whether a stored object follows a pointer whose live value is null: verification and reading
  // take the scratch object for it (object receives it), else a mismatch.
  bool EnterScratchObject(KIV::uint32 token, bool referenceOnly, const KIV::Metadata::Class* declared,
                          const KIV::Metadata::Class*& objectClass, void*& object);
  bool IsScratch(const void* object) const;

  static VisitKey KeyOf(const void* object, const KIV::Metadata::Class* objectClass);
  static bool IsTracked(const KIV::Metadata::Class* objectClass);
  // The mark of an object, with a new token when the stream meets it for the first time.
  Mark* MarkOf(const void* object, const KIV::Metadata::Class* objectClass);
  // A mark of the object at that address under another class of its family (a record held by value
  // is walked under its own class, a pointer to it may be declared with a base class that cannot tell
  // the record's class from the object); with onlyNamed, one made by a pointer that only names it
  // and not walked yet. Null when there is none.
  Mark* FindRelatedMark(const void* object, const KIV::Metadata::Class* objectClass, bool onlyNamed);
  // The token of a reference-only pointer: the object's under any class of its family.
  KIV::uint32 NamedToken(const void* object, const KIV::Metadata::Class* objectClass);
  KIV::uint32 NewToken() { return ++m_uiLastToken; }

  // n bytes of the buffer, or null (overflow set) when they are not there.
  KIV::uint8* Take(KIV::uint32 n);
  // 4 bytes of identity or check value, moved in the stream's byte order and outside the signature.
  bool MoveWord(KIV::uint32& value);
  void Sign(const char* name, KIV::uint32 size);
  void CheckValue(KIV::uint32 signature);
  void Mismatch();

  bool m_bTrackObjects = true;
  KIV::int32 m_iByteOrder = 0;
  KIV::uint8* m_pStart = nullptr;
  KIV::uint8* m_pCursor = nullptr;
  KIV::uint8* m_pEnd = nullptr;
  bool m_bOverflow = false;
  bool m_bEqual = true;
  bool m_bInCheckValue = false;
  bool m_bByteSwap = false;
  bool m_bSkip = false;
  KIV::int32 m_iTotalBytes = 0;
  KIV::int32 m_iSignatureLevel = 0;
  KIV::CGrowableArray<KIV::uint32> m_signatures;
  struct ReadTarget {
    void* object;
    const KIV::Metadata::Class* objectClass;
    bool held = false;  // read as a member held by value (or the root), not behind a pointer
  };
  struct Link {
    void* field;
    void* target;
    bool owned;  // an owning member that was null: its object must be no other owner's
  };
  struct Shrink {
    const KIV::Metadata::Property* property;
    void* object;
    int count;
  };
  KIV::MapArray<KIV::uint32, ReadTarget> m_readMap;    // identity read -> live object and its class
  KIV::MapArray<VisitKey, Mark> m_marks;                // objects met: token, walked
  KIV::MapArray<std::uintptr_t, KIV::uint32> m_fieldTokens;  // pointer member -> token stored for it (read)
  KIV::MapArray<std::uintptr_t, bool> m_keptFields;          // pointer members the fix-up leaves as they are
  const BufferStream* m_pFixupSource = nullptr;
  // Objects made to read stored objects that the live record does not hold, with their classes.
  KIV::CGrowableArray<ReadTarget> m_scratch;
  KIV::CGrowableArray<ReadTarget> m_scratchArrays;
  // Verification: the identities of the stored objects passed so far.
  KIV::MapArray<KIV::uint32, bool> m_verifiedIdentities;
  KIV::uint32 m_uiLastToken = 0;
  KIV::uint32 m_uiExpectedToken = 0;  // token of the pointed object the read is entering
  KIV::CGrowableArray<Link> m_links;
  KIV::MapArray<std::uintptr_t, bool> m_ownedLive;  // objects that owning members hold and keep (fix-up)
  KIV::CGrowableArray<Shrink> m_shrinks;
};

}  // namespace SaveSystem
