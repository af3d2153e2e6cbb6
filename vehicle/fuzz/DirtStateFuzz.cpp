// Fuzz target: any bytes as the replay state of a dirt component with a tread and a rim on each of a
// bike's two wheels and three dirt types. A read applies a whole record of finite levels or changes
// nothing; what is applied is exactly what the stream held.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/dirt/DirtComponent.h"
#include "vehicle/dirt/DirtProperties.h"

namespace {

struct DirtStateRig {
  DirtPropertiesStore store;
  Physics::Wheel wheels[2];

  DirtStateRig() {
    store.AddDirtType(CObjectId("Mud"));
    store.AddDirtType(CObjectId("Sand"));
    store.AddDirtType(CObjectId("Dust"));
  }
};

constexpr int kSlots[4] = {0, 1, 4, 5};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DirtStateRig* rig = new DirtStateRig();  // lives for the whole run
  DirtComponent dirt(nullptr);
  dirt.SetPart(0, MemNew<DistanceCoveredDirtyPart>(&rig->store, &rig->wheels[0]));
  dirt.SetPart(1, MemNew<DistanceCoveredDirtyPart>(&rig->store, &rig->wheels[1]));
  dirt.SetPart(4, MemNew<TimeAndSpeedDirtyPart>(&rig->store, &rig->wheels[0]));
  dirt.SetPart(5, MemNew<TimeAndSpeedDirtyPart>(&rig->store, &rig->wheels[1]));
  for (int slot : kSlots) {
    for (int i = 0; i < 3; ++i) dirt.GetPart(slot)->SetLevel(i, 0.125f * static_cast<float>(slot + i));
  }
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  dirt.ReadState(stream);

  // The record as the stream holds it: twelve levels, slot by slot.
  NET::BitStream again = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  float expected[12];
  bool complete = true;
  for (float& value : expected) {
    value = again.ReadFloat();
    complete = complete && std::isfinite(value) && value >= 0.0f;
  }
  complete = complete && !again.HasFailed();
  int k = 0;
  for (int slot : kSlots) {
    for (int i = 0; i < 3; ++i, ++k) {
      const float level = dirt.GetPart(slot)->GetLevel(i);
      const float before = 0.125f * static_cast<float>(slot + i);
      if (level != (complete ? expected[k] : before)) std::abort();
    }
  }
  dirt.Update(1.0f / 60.0f);
  uint8_t out[64] = {};
  NET::BitStream written;
  written.SetBuffer(out, sizeof out);
  dirt.WriteState(written);
  if (written.HasFailed()) std::abort();
  return 0;
}
