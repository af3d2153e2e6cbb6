#pragma once
// SaveSystem::Serializable: the save base of records that write their own values (the options
// record's parts): its reflected class "save_game_Serializable" is served by a serializer that hands
// the save stream to the record's Serialize. Derived records put this base first, so that the
// object address the stream walks is also the address of this base.
#include "savesystem/stream/SettingsStream.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace SaveSystem {

class SerializerRegistry;

class Serializable : public ISettingsSerializable {
 public:
  static KIV::Metadata::Class* GetMetadata();
  // Registers the serializer of "save_game_Serializable" in a registry.
  static bool RegisterSerializer(SerializerRegistry& registry);

  bool m_bFakeBool = false;
};

}  // namespace SaveSystem
