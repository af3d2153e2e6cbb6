// libFuzzer target of the save stream: any bytes are verified and read into a small object graph
// (pointers, a cycle, owning members, a growable array, a base class, a fixed text, an identifier) and loaded into a
// record that reads itself through ISettingsStream. Nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "db/save/ObjectIdSerializer.h"
#include "savesystem/stream/BufferStream.h"
#include "savesystem/stream/Serializer.h"
#include "savesystem/tests/SaveTestRecords.h"

namespace {

// A record of the options kind: values, a block and a nested object.
class SettingsPart : public ISettingsSerializable {
 public:
  void Serialize(ISettingsStream& stream) override {
    stream.SerializeValue("Count", count);
    stream.SerializeValue("Mask", mask);
    stream.SerializeByteValue("Flag", flag);
    stream.SerializeBytes("Block", block, sizeof(block));
    if (nested != nullptr) stream.SerializeObject("Nested", *nested);
  }
  KIV::int32 count = 0;
  KIV::uint32 mask = 0;
  KIV::uint8 flag = 0;
  KIV::uint8 block[24] = {};
  SettingsPart* nested = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SaveSystem::SerializerRegistry registry;
  DB::ObjectIdSerializer::Register(registry);
  const KIV::uint32 length = static_cast<KIV::uint32>(size);
  for (int order : {0, 2}) {
    // Objects are tracked, as every save does: the graph has cycles.
    SaveSystem::SerializerContext context{&registry, true, order};
    savetest::Node a, b, c;
    a.left = &b;
    a.right = &c;
    b.left = &a;
    c.right = &c;
    context.Verify(savetest::Node::GetMetadata(), &a, data, length);
    context.Deserialize(savetest::Node::GetMetadata(), &a, data, length);

    // Owning members, a record held by value and a pointer to it: a damaged stream must not give
    // an object two owners (the nodes are the record's own, on the stack).
    savetest::Node first, second;
    savetest::Owners owners;
    owners.first = &first;
    owners.second = &second;
    owners.borrowed = &owners.held;
    context.Verify(savetest::Owners::GetMetadata(), &owners, data, length);
    context.Deserialize(savetest::Owners::GetMetadata(), &owners, data, length);
    if ((owners.first != nullptr && owners.first == owners.second) || owners.first == &owners.held ||
        owners.second == &owners.held) {
      __builtin_trap();
    }

    savetest::DerivedRecord record;
    record.list.Resize(4);
    context.Verify(savetest::DerivedRecord::GetMetadata(), &record, data, length);
    context.Deserialize(savetest::DerivedRecord::GetMetadata(), &record, data, length);

    SettingsPart inner;
    SettingsPart outer;
    outer.nested = &inner;
    SaveSystem::BufferStream stream(context, SaveSystem::Stream::kModeRead, const_cast<uint8_t*>(data), length);
    stream.SerializeObject("Settings", outer);
  }
  return 0;
}
