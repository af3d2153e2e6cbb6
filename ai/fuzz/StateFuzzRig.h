#pragma once
// The rig of the AI components' state-record fuzz targets: any bytes as the component's state
// record on a rider with a closed racing line. A read never crashes; the component then runs one
// frame and writes its record again.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "ai/AIParameters.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace aifuzz {

struct StateRig {
  AI_Parameters params;
  CZL_SampledSpline loop;
  CZL_BaseVehicle vehicle;
  CZL_PhysicsComponent* physics = nullptr;  // the vehicle's
  CZL_PhysicsComponent* field[1] = {};

  StateRig() {
    loop.Setup("AIGuidanceSpline", 0.0f, true);
    loop.Allocate(60);
    for (int i = 0; i < 60; ++i) {
      const float a = float(i) * 6.2831853f / 60.0f;
      loop.Sample[i].Point = {40.0f * std::sin(a), 0.0f, 40.0f * std::cos(a)};
      loop.Sample[i].LeftDistance = loop.Sample[i].RightDistance = 4.0f;
    }
    loop.ComputeFrames();
    vehicle.SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false));
    physics = field[0] = vehicle.GetPhysicsComponent();
    physics->SetOwner(&vehicle);
    physics->m_uiFlags = CZL_PhysicsComponent::kFlagAI;
  }
};

// Reads the bytes into a fresh component of that class, runs one frame (and the extra step the
// caller gives) and writes the record again.
template <class Component, class Extra>
int RunStateRecord(const uint8_t* data, size_t size, Extra extra) {
  static StateRig* rig = new StateRig();  // lives for the whole run
  Component component;
  component.SetOwner(&rig->vehicle);
  component.m_poAIParams = &rig->params;
  CZL_SampledSpline* splines[] = {&rig->loop};
  component.Init(nullptr, splines, 1, nullptr, {0.0f, 0.0f, 0.0f});
  component.SetVehicles(rig->field, 1, 0);
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  component.ReadState(stream);
  KIV::int32 random = 1;
  component.Update(&random, 1.0f / 60.0f);
  extra(component);
  NET::BitStream out = NET::BitStream::BitStreamSized(4096);
  component.WriteState(out);
  out.ReleaseHeapBuffer();
  rig->physics->m_sInput.Clear();
  return 0;
}

}  // namespace aifuzz
