/*
 * Routes the save walk of a reflected record into the record's own virtual Serialize, through one
 * static serializer registered for the base class.
 */
#include "savesystem/stream/Serializable.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "savesystem/stream/Serializer.h"

namespace SaveSystem {

namespace {

class SerializableSerializer : public ISerializer {
 public:
  void Serialize(ObjectContext& context) override {
    auto* stream = dynamic_cast<ISettingsStream*>(context.stream);
    if (stream == nullptr || context.object == nullptr) return;
    // The walk passes a derived record's address unchanged for its bases, so this cast from void*
    // needs Serializable at offset zero.
    static_cast<Serializable*>(context.object)->Serialize(*stream);
  }
};

SerializableSerializer s_serializer;

}  // namespace

KIV::Metadata::Class* Serializable::GetMetadata() {
  return DescribeClass<Serializable, 1, kNotCreatable>({"save_game_Serializable"}, [](ClassProperties& p) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    p.Add<GBool>("m_bFakeBool", offsetof(Serializable, m_bFakeBool), sizeof(bool));
#pragma GCC diagnostic pop
  });
}

// Only this class gets the entry; derived classes reach it when Stream::SerializeObjectContent
// walks their parents.
bool Serializable::RegisterSerializer(SerializerRegistry& registry) { return registry.Register(GetMetadata(), &s_serializer); }

// Built before the program's entry, like every reflected record the save system relies on.
static const KIV::Metadata::Class* const s_forcedSerializable = Serializable::GetMetadata();

}  // namespace SaveSystem
