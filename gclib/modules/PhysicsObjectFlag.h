#pragma once
// The fillers' reaction to the physics object's graphic flag: on each change the input's diffuse
// alpha becomes 1 (set) or 0.5 (clear) and its change counter steps, so the colour behaviour pushes
// the new colour once.
#include "physics/vehicle/Vehicle.h"
#include "physics/world/Object.h"

namespace GraphicModule {

template <class Input>
void FollowPhysicsObjectFlag(const Physics::Vehicle& vehicle, bool& lastSeen, Input& input) {
  const Physics::Object* object = vehicle.GetPhysicsObject();
  const bool flag = object != nullptr && (object->GetFlagWord() & Physics::Object::kFlagGraphicOpaque) != 0;
  if (flag == lastSeen) return;
  lastSeen = flag;
  ++input.m_iChangeCounter;
  input.m_Diffuse[0] = input.m_Diffuse[1] = input.m_Diffuse[2] = 1.0f;
  input.m_Diffuse[3] = flag ? 1.0f : 0.5f;
}

}  // namespace GraphicModule
