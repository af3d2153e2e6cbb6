#include "savesystem/stream/Serializable.h"

#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "savesystem/stream/Serializer.h"

namespace SaveSystem {

namespace {

class SerializableSerializer : public ISerializer {
 public:
  void Serialize(ObjectContext& context) override {
    auto* stream = dynamic_cast<ISettingsStream*>(context.stream);
    if (stream == nullptr || context.object == nullptr) return;
    static_cast<Serializable*>(context.object)->Serialize(*stream);
  }
};

SerializableSerializer s_serializer;

}  // namespace

KIV::Metadata::Class* Serializable::GetMetadata() {
  static KIV::Metadata::ActionContainer<Serializable> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Serializable), nullptr, 0, "save_game_Serializable", nullptr, 0, nullptr,
                                      nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    MakeProperty<GBool>(s_properties[0], "m_bFakeBool", offsetof(Serializable, m_bFakeBool), sizeof(bool), false);
#pragma GCC diagnostic pop
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

bool Serializable::RegisterSerializer(SerializerRegistry& registry) { return registry.Register(GetMetadata(), &s_serializer); }

// Built before the program's entry, like every reflected record the save system relies on.
static const KIV::Metadata::Class* const s_forcedSerializable = Serializable::GetMetadata();

}  // namespace SaveSystem
