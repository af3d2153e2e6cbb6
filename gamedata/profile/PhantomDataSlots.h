#pragma once
// Recorded phantom rides kept for saving: slots of a header (whose ride it is and how it ended) and a
// byte buffer of the recording. The ghost code records, replays and sizes them; this is the record
// and its save form. A slot is saved as "Header", "Buffer" (BufferSize bytes) and "Size", in that
// order, by its own serializer.
#include "gamelib/race/VehicleResults.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}
namespace SaveSystem {
class BufferStream;
class SerializerRegistry;
}  // namespace SaveSystem

namespace GameData {

class PhantomDataSlots {
 public:
  struct Header {
    CAbsVehicleResults VehicleResults;
    CObjectId PilotHash;
    CObjectId VehicleHash;
    CObjectId TeamHash;
    bool m_bUsed = false;  // readers ignore a slot without a recorded phantom

    static KIV::Metadata::Class* GetMetadata();
  };

  class PhantomDataStruct {
   public:
    PhantomDataStruct() = default;
    ~PhantomDataStruct();
    PhantomDataStruct(const PhantomDataStruct&) = delete;
    PhantomDataStruct& operator=(const PhantomDataStruct&) = delete;

    // A zeroed buffer of capacity bytes owned by the slot (the previous one is freed), BufferSize
    // the whole of it; false (no buffer, size 0) when the memory is not there or capacity < 0.
    bool AllocateBuffer(KIV::int32 capacity);
    KIV::int32 GetCapacity() const { return m_iCapacity; }
    // While set, a write passes over the slot's place without touching its bytes.
    void SetSkip(bool skip) { m_bSkip = skip; }
    bool IsSkipping() const { return m_bSkip; }

    // The slot's save form in write, read and size mode. A read needs a buffer of at least
    // BufferSize bytes and a stored size that fits it; otherwise the stream is told of a mismatch
    // and the buffer and its size stay as they were.
    void Serialize(SaveSystem::BufferStream& stream);

    static KIV::Metadata::Class* GetMetadata();

    Header m_Header;
    KIV::uint8* Buffer = nullptr;
    KIV::int32 BufferSize = 0;

   private:
    bool m_bSkip = false;
    KIV::int32 m_iCapacity = 0;
  };

  PhantomDataSlots() = default;
  // Destroys the slots it holds.
  ~PhantomDataSlots();
  PhantomDataSlots(const PhantomDataSlots&) = delete;
  PhantomDataSlots& operator=(const PhantomDataSlots&) = delete;

  // count slots, each with a buffer of BufferSize bytes, appended to Data; false when memory runs out
  // (the slots made so far stay). The slots belong to this record whatever a load later writes into
  // Data's pointers.
  bool CreateSlots(int count);
  // Destroys the slots CreateSlots made and empties Data.
  void DestroySlots();

  // The slot serializer of the save system.
  static bool RegisterSerializer(SaveSystem::SerializerRegistry& registry);
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<PhantomDataStruct*> Data;
  KIV::int32 BufferSize = 0;

 private:
  KIV::CGrowableArray<PhantomDataStruct*> m_OwnedSlots;
};

}  // namespace GameData
