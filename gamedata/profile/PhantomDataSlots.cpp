/*
 * Manages the memory of recorded phantom slots and moves each slot through the save stream.
 * CreateSlots gives every new slot a buffer of the record's BufferSize, so that size must be set
 * first, and a load needs those buffers in place because reading fills existing memory and
 * allocates none. Each slot is tracked in two lists: Data, which is reflected, and m_OwnedSlots,
 * which decides what gets destroyed. The reflected classes describe the same members for code that
 * works through metadata, with an accessor that exposes the buffer byte by byte.
 */
#include "gamedata/profile/PhantomDataSlots.h"

#include <cstddef>
#include <cstring>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/Property.h"
#include "savesystem/stream/BufferStream.h"
#include "savesystem/stream/Serializer.h"

namespace GameData {

namespace {

constexpr KIV::uint8 kPhantomSaved = KIV::Metadata::kPropertySaved;

// "Buffer": the slot's bytes in use, as many elements as its BufferSize.
class PhantomBufferAccessor : public KIV::Metadata::Accessor {
 public:
  void* GetPointer(void* object, int index) const override {
    auto* slot = static_cast<PhantomDataSlots::PhantomDataStruct*>(object);
    // GetCount supplies the upper bound, so an index at or past the bytes in use gives null even
    // when the allocation is larger.
    if (slot == nullptr || slot->Buffer == nullptr || index < 0 || index >= GetCount(object)) return nullptr;
    return slot->Buffer + index;
  }
  int GetCount(const void* object) const override {
    const auto* slot = static_cast<const PhantomDataSlots::PhantomDataStruct*>(object);
    if (slot == nullptr || slot->Buffer == nullptr || slot->BufferSize < 0) return 0;
    // BufferSize is public and can be set apart from the allocation, so the capacity caps it: a
    // size of 500 on a 400-byte buffer counts 400 elements.
    return slot->BufferSize < slot->GetCapacity() ? slot->BufferSize : slot->GetCapacity();
  }
};

}  // namespace

PhantomDataSlots::PhantomDataStruct::~PhantomDataStruct() {
  if (Buffer != nullptr) AllocatorFree(Buffer, 0, "", 0, "");
}

bool PhantomDataSlots::PhantomDataStruct::AllocateBuffer(KIV::int32 capacity) {
  if (Buffer != nullptr) AllocatorFree(Buffer, 0, "", 0, "");
  // All three fields are reset before the capacity is examined, so each early return leaves a
  // consistent empty slot. A capacity of 0 succeeds with a null Buffer.
  Buffer = nullptr;
  BufferSize = 0;
  m_iCapacity = 0;
  if (capacity < 0) return false;
  if (capacity == 0) return true;
  Buffer = static_cast<KIV::uint8*>(MemAlloc(static_cast<size_t>(capacity), 0, "", 0, ""));
  if (Buffer == nullptr) return false;
  std::memset(Buffer, 0, static_cast<size_t>(capacity));
  BufferSize = capacity;
  m_iCapacity = capacity;
  return true;
}

void PhantomDataSlots::PhantomDataStruct::Serialize(SaveSystem::BufferStream& stream) {
  const KIV::int32 mode = stream.GetStreamMode();
  const bool writing = mode == SaveSystem::Stream::kModeWrite;
  const bool reading = mode == SaveSystem::Stream::kModeRead;
  bool streamSkip = false;
  if (writing) {
    // The stream's own skip state is remembered and put back at the end, so one slot's setting
    // does not carry over to whatever is written next.
    streamSkip = stream.IsSkipping();
    stream.SetSkip(m_bSkip);
  }
  stream.SerializeRecord("Header", Header::GetMetadata(), &m_Header);
  if (reading && (BufferSize < 0 || BufferSize > m_iCapacity || (BufferSize > 0 && Buffer == nullptr))) {
    // The buffer cannot take what the slot says it holds.
    stream.SetError(SaveSystem::Stream::kErrorMismatch);
    return;
  }
  // The bytes come before the stored size, so a read takes its length from the BufferSize the slot
  // already has.
  stream.SerializeBytes("Buffer", Buffer, static_cast<KIV::uint32>(BufferSize));
  // The stored size is read into a local, so a value outside 0 to m_iCapacity is refused before it
  // can reach BufferSize.
  KIV::int32 size = BufferSize;
  SaveSystem::BufferStream::SerializeValue(stream, size, "Size");
  if (reading) {
    if (size < 0 || size > m_iCapacity) {
      stream.SetError(SaveSystem::Stream::kErrorMismatch);
    } else {
      BufferSize = size;
    }
  }
  if (writing) stream.SetSkip(streamSkip);
}

PhantomDataSlots::~PhantomDataSlots() { DestroySlots(); }

bool PhantomDataSlots::CreateSlots(int count) {
  for (int i = 0; i < count; ++i) {
    PhantomDataStruct* slot = MemNew<PhantomDataStruct>();
    if (slot == nullptr) return false;
    // Until m_OwnedSlots has accepted the slot nothing else refers to it, so it is deleted here on
    // failure.
    if (!slot->AllocateBuffer(BufferSize) || !m_OwnedSlots.PushBack(slot)) {
      MemDelete(slot);
      return false;
    }
    // The slot is already owned at this point, so a failure must not delete it; DestroySlots will.
    if (!Data.PushBack(slot)) return false;
  }
  return true;
}

void PhantomDataSlots::DestroySlots() {
  // Deletion goes through m_OwnedSlots because the pointers in Data may have been overwritten by a
  // load. Both lists are emptied afterwards, which makes a second call, such as the destructor's,
  // harmless.
  for (PhantomDataStruct* slot : m_OwnedSlots) MemDelete(slot);
  m_OwnedSlots.Clear();
  Data.Clear();
}

bool PhantomDataSlots::RegisterSerializer(SaveSystem::SerializerRegistry& registry) {
  static SaveSystem::MethodSerializer<PhantomDataStruct, SaveSystem::BufferStream, &PhantomDataStruct::Serialize>
      s_serializer;
  return registry.Register(PhantomDataStruct::GetMetadata(), &s_serializer);
}

// CAbsVehicleResults and the slot are not standard-layout; g++ gives their member offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* PhantomDataSlots::Header::GetMetadata() {
  using T = Header;
  return DescribeClass<T, 5>({"GameData::PhantomDataSlots::Header"}, [](ClassProperties& p) {
    p.Add<CAbsVehicleResults>("VehicleResults", offsetof(T, VehicleResults), sizeof(CAbsVehicleResults)).SetFlag(kPhantomSaved, true);
    p.Add<CObjectId>("PilotHash", offsetof(T, PilotHash), sizeof(CObjectId)).SetFlag(kPhantomSaved, true);
    p.Add<CObjectId>("VehicleHash", offsetof(T, VehicleHash), sizeof(CObjectId)).SetFlag(kPhantomSaved, true);
    p.Add<CObjectId>("TeamHash", offsetof(T, TeamHash), sizeof(CObjectId)).SetFlag(kPhantomSaved, true);
    p.Add<GBool>("m_bUsed", offsetof(T, m_bUsed), sizeof(GBool)).SetFlag(kPhantomSaved, true);
  });
}

KIV::Metadata::Class* PhantomDataSlots::PhantomDataStruct::GetMetadata() {
  using T = PhantomDataStruct;
  return DescribeClass<T, 3>({"GameData::PhantomDataSlots::PhantomDataStruct"}, [](ClassProperties& p) {
    p.Add<Header>("Header", offsetof(T, m_Header), sizeof(Header)).SetFlag(kPhantomSaved, true);
    // The offset is that of the pointer member, not of the bytes, so the custom accessor is needed
    // to follow it and apply the bounds.
    p.Add<GUInt8>("Buffer", offsetof(T, Buffer), sizeof(GUInt8), false,
                  meta_detail::NewAccessor<PhantomBufferAccessor>()).SetFlag(kPhantomSaved, true);
    p.Add<GInt>("BufferSize", offsetof(T, BufferSize), sizeof(GInt)).SetFlag(kPhantomSaved, true);
  });
}

KIV::Metadata::Class* PhantomDataSlots::GetMetadata() {
  using T = PhantomDataSlots;
  return DescribeClass<T, 2>({"GameData::PhantomDataSlots"}, [](ClassProperties& p) {
    p.AddArray<PhantomDataStruct*>("Data", offsetof(T, Data), sizeof(T::Data)).SetFlag(kPhantomSaved, true);
    p.Add<GInt>("BufferSize", offsetof(T, BufferSize), sizeof(GInt)).SetFlag(kPhantomSaved, true);
  });
}

#pragma GCC diagnostic pop

// A const object at namespace scope has internal linkage by default; this declaration gives the
// array external linkage.
extern const KIV::Metadata::Class* const g_PhantomSlotClasses[];
const KIV::Metadata::Class* const g_PhantomSlotClasses[] = {
    PhantomDataSlots::Header::GetMetadata(), PhantomDataSlots::PhantomDataStruct::GetMetadata(),
    PhantomDataSlots::GetMetadata()};

}  // namespace GameData
