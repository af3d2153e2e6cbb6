// Fuzz target: any bytes as the AI's part of a race snapshot: the AI manager's generator word, then the
// state record of a motocross AI component (the base component's record followed by the motocross
// fields) on a rider with a closed racing line and an open starting line. A read never crashes; the
// component then runs one frame on the manager's generator and both records are written again.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "ai/AIManager.h"
#include "ai/AIParameters.h"
#include "ai/MotoXAIComponent.h"
#include "net/BitStream.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

struct AIStateRig {
  AI_Parameters params;
  CZL_SampledSpline loop;
  CZL_SampledSpline start;
  CZL_BaseVehicle vehicle;
  CZL_PhysicsComponent physics{CObjectId("TB"), false};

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
    vehicle.m_poPhysicsComponent = &physics;
    physics.SetOwner(&vehicle);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AIStateRig* rig = new AIStateRig();  // lives for the whole run
  MotoXAIComponent component;
  component.SetOwner(&rig->vehicle);
  component.m_poAIParams = &rig->params;
  CZL_SampledSpline* splines[] = {&rig->loop, &rig->start};
  component.Init(nullptr, splines, 2, nullptr, {0.0f, 0.0f, 0.0f});
  CZL_AIManager manager(1);
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  manager.ReadState(stream);
  component.ReadState(stream);
  component.Update(manager.GetRandom(), 1.0f / 60.0f);
  NET::BitStream out = NET::BitStream::BitStreamSized(4096);
  manager.WriteState(out);
  component.WriteState(out);
  out.ReleaseHeapBuffer();
  rig->physics.m_sInput.Clear();
  return 0;
}
