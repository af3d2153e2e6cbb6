// Fuzz target of the phantom slots' save form: the first two bytes choose the number of slots and
// their buffer size, the rest is read as a save stream into them, once through the save system's
// entry point and once as one slot's own read. Nothing may crash or write past a slot's buffer.
#include <cstddef>
#include <cstdint>

#include "db/save/ObjectIdSerializer.h"
#include "gamedata/profile/PhantomDataSlots.h"
#include "savesystem/stream/BufferStream.h"
#include "savesystem/stream/Serializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static SaveSystem::SerializerRegistry* s_registry = [] {
    auto* registry = new SaveSystem::SerializerRegistry();
    DB::ObjectIdSerializer::Register(*registry);
    GameData::PhantomDataSlots::RegisterSerializer(*registry);
    return registry;
  }();
  SaveSystem::SerializerContext context;
  context.registry = s_registry;

  GameData::PhantomDataSlots slots;
  slots.BufferSize = data[1];
  if (!slots.CreateSlots(1 + data[0] % 4)) return 0;
  const KIV::uint32 length = static_cast<KIV::uint32>(size - 2);
  context.Deserialize(GameData::PhantomDataSlots::GetMetadata(), &slots, data + 2, length);

  GameData::PhantomDataSlots::PhantomDataStruct slot;
  if (!slot.AllocateBuffer(data[1] / 2)) return 0;
  slot.BufferSize = data[1] % 3 == 0 ? data[1] : slot.GetCapacity();  // sometimes more than it holds
  SaveSystem::BufferStream stream(context, SaveSystem::Stream::kModeRead, const_cast<uint8_t*>(data + 2), length);
  slot.Serialize(stream);
  return 0;
}
