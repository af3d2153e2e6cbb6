#pragma once
// DB::ObjectIdSerializer: saves an identifier as its one 64-bit value "ObjectIdHash". The database's
// service start-up registers the single instance for the identifier type in the save system.
#include "savesystem/stream/Serializer.h"

namespace DB {

class ObjectIdSerializer : public SaveSystem::ISerializer {
 public:
  void Serialize(SaveSystem::ObjectContext& context) override;
  static ObjectIdSerializer& GetInstance();
  // Registers the instance for the identifier type.
  static bool Register(SaveSystem::SerializerRegistry& registry);
};

}  // namespace DB
