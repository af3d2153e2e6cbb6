// Fuzz target: any bytes as the AI's part of a race snapshot: the AI manager's generator word, then the
// state record of every motocross AI component of a two-rider field (the base component's record
// followed by the motocross fields) on riders with a closed racing line and an open starting line. A
// read never crashes; the components then run one frame on the manager's generator and every record
// is written again.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "ai/AIManager.h"
#include "ai/AIParameters.h"
#include "ai/MotoXAIComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

struct AIStateRig {
  AI_Parameters params;
  CZL_SampledSpline loop;
  CZL_SampledSpline start;
  CZL_BaseVehicle vehicle[2];
  CZL_PhysicsComponent* physics[2] = {};  // the vehicles'

  AIStateRig() {
    loop.Setup("AIGuidanceSpline", 0.0f, true);
    loop.Allocate(60);
    for (int i = 0; i < 60; ++i) {
      const float a = float(i) * 6.2831853f / 60.0f;
      loop.Sample[i].Point = {40.0f * std::sin(a), 0.0f, 40.0f * std::cos(a)};
      loop.Sample[i].LeftDistance = loop.Sample[i].RightDistance = 4.0f;
    }
    loop.ComputeFrames();
    start.Setup("AIStartingSpline", 0.0f, false);
    start.Allocate(20);
    for (int i = 0; i < 20; ++i) start.Sample[i].Point = {0.0f, 0.0f, 2.0f * float(i)};
    start.ComputeFrames();
    for (int i = 0; i < 2; ++i) {
      vehicle[i].SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false));
      physics[i] = vehicle[i].GetPhysicsComponent();
      physics[i]->SetOwner(&vehicle[i]);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AIStateRig* rig = new AIStateRig();  // lives for the whole run
  MotoXAIComponent components[2];
  CZL_SampledSpline* splines[] = {&rig->loop, &rig->start};
  CZL_PhysicsComponent* field[] = {rig->physics[0], rig->physics[1]};
  for (int i = 0; i < 2; ++i) {
    components[i].SetOwner(&rig->vehicle[i]);
    components[i].m_poAIParams = &rig->params;
    components[i].Init(nullptr, splines, 2, nullptr, {0.0f, 0.0f, 0.0f});
    components[i].SetVehicles(field, 2, i);
  }
  CZL_AIManager manager(1);
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  manager.ReadState(stream);
  for (MotoXAIComponent& component : components) component.ReadState(stream);
  for (MotoXAIComponent& component : components) component.Update(manager.GetRandom(), 1.0f / 60.0f);
  NET::BitStream out = NET::BitStream::BitStreamSized(8192);
  manager.WriteState(out);
  for (const MotoXAIComponent& component : components) component.WriteState(out);
  out.ReleaseHeapBuffer();
  for (CZL_PhysicsComponent* physics : rig->physics) physics->m_sInput.Clear();
  return 0;
}
