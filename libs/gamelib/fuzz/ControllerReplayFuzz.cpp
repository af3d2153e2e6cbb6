// Fuzz target of the recorded controls. The first byte chooses what the rest is read as: a run of
// six-byte control samples (each read written back must give the bytes read, the respawn byte as 0 or
// 1, and a sample whose read fails must stay as it was), or the snapshot of a constant or a variable
// frame rate replay element over the controls of a physics vehicle, loaded, then played, stepped back,
// sought, saved and recorded again. Playing may set every control but the weight shift.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gamelib/replay/ControllerVehicleReplay.h"
#include "replay/tests/ReplayTestSupport.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr KIV::int8 kWeight = 33;

void FuzzSamples(const uint8_t* data, size_t size) {
  replaytest::MemoryInput input(data, size);
  ControllerState state;
  for (size_t offset = 0; offset <= size; offset += ControllerState::kRecordSize) {
    ControllerState before;
    before.Assign(state);
    if (!state.Read(input)) {
      if (offset + ControllerState::kRecordSize <= size) __builtin_trap();
      if (!state.Equals(before)) __builtin_trap();
      break;
    }
    replaytest::MemoryOutput out;
    if (!state.Write(out) || out.m_bytes.size() != ControllerState::kRecordSize) __builtin_trap();
    for (size_t i = 0; i < ControllerState::kRecordSize; ++i) {
      const uint8_t expected = i == 4 ? (data[offset + i] != 0 ? 1 : 0) : data[offset + i];
      if (out.m_bytes[i] != expected) __builtin_trap();
    }
    Physics::Vehicle::Input controls;
    controls.Clear();
    state.ApplyToInput(controls);
    ControllerState back;
    back.SetFromInput(controls);
    if (!back.Equals(state)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  ++data;
  --size;
  CZL_PhysicsComponent vehicle(CObjectId("TB"), false);
  vehicle.m_sInput.Clear();
  vehicle.m_sInput.cWeight = kWeight;
  ControllerVehicleReplay recordable(&vehicle);
  const bool overwrite = (choice & 0x40) != 0;
  const auto keepsWeight = [&vehicle] {
    if (vehicle.m_sInput.cWeight != kWeight) __builtin_trap();
  };
  if (choice % 3 == 0) {
    FuzzSamples(data, size);
  } else {
    replaytest::PlayLoadedSnapshotIn(recordable, choice % 3 == 2, (choice & 0x80) != 0, data, size, overwrite,
                                     keepsWeight);
  }
  return 0;
}
