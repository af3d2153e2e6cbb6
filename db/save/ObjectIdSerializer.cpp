/*
 * Streams an identifier as a single 64-bit number in both directions: the same SerializeValue call
 * serves reading and writing, and the object is assigned only when the stream is in read mode.
 * Register ties the shared instance to the identifier's metadata type.
 */
#include "db/save/ObjectIdSerializer.h"

#include "genericlib/CObjectId.h"
#include "kiv/meta/TypeHandlers.h"
#include "savesystem/stream/BufferStream.h"

namespace DB {

void ObjectIdSerializer::Serialize(SaveSystem::ObjectContext& context) {
  // A context without a stream or an object is skipped without an error.
  if (context.stream == nullptr || context.object == nullptr) return;
  auto* id = static_cast<CObjectId*>(context.object);
  // Through a copy: a read that fails half-way leaves the member as it was.
  KIV::uint64 value = id->ToUInt64();
  SaveSystem::BufferStream::SerializeValue(*context.stream, value, "ObjectIdHash");
  if (context.stream->GetStreamMode() == SaveSystem::Stream::kModeRead) *id = CObjectId::FromUInt64(value);
}

ObjectIdSerializer& ObjectIdSerializer::GetInstance() {
  static ObjectIdSerializer s_instance;
  return s_instance;
}

bool ObjectIdSerializer::Register(SaveSystem::SerializerRegistry& registry) {
  return registry.Register(KIV::Metadata::MetadataTypeHandler<CObjectId>::Instance(), &GetInstance());
}

}  // namespace DB
