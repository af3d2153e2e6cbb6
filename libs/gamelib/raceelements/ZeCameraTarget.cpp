/*
 * Publishes four values of a vehicle to the race cameras by wrapping one getter of the target in
 * each state variable. Values are computed when asked for, and the elements behind them are looked
 * up on first need and then kept. GetStateVariable reaches the same getters by name.
 */
#include "gamelib/raceelements/ZeCameraTarget.h"

#include "gamelib/play/PlayComponent.h"
#include "gamelib/playelements/Stamina.h"
#include "gamelib/raceelements/ScrubVehicleElement.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/pilot/Rider.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

// The order is shared with the reader table in the constructor and the indices in
// GetStateVariable; all three have to change together.
const char* const ZeCameraTarget::kStateVariableNames[kStateVariableCount] = {"Turbo", "EnergyDrink", "RiderFalling",
                                                                              "KmhVelocityAndTurbo"};

namespace {

// A variable read through one of the target's getters.
class ZeStateVar : public cameralib::BaseStateVar {
 public:
  using Reader = float (ZeCameraTarget::*)() const;
  ZeStateVar(const char* name, const ZeCameraTarget& target, Reader reader)
      : BaseStateVar(CObjectId(name)), m_target(target), m_reader(reader) {}
  // Ignores the source it is given and calls the getter anew each time, so nothing is stored here.
  float GetValue(const cameralib::CZL_FunctionalDependencySource&) const override { return (m_target.*m_reader)(); }

 private:
  // A reference to the target that adds this variable, which therefore must not outlive it.
  const ZeCameraTarget& m_target;
  Reader m_reader;
};

}  // namespace

ZeCameraTarget::ZeCameraTarget(CZL_BaseVehicle* vehicle) : CZL_HvrCameraTarget(vehicle) {
  const ZeStateVar::Reader readers[kStateVariableCount] = {&ZeCameraTarget::GetTurbo, &ZeCameraTarget::GetEnergyDrink,
                                                           &ZeCameraTarget::GetRiderFalling,
                                                           &ZeCameraTarget::GetKmhVelocityAndTurbo};
  for (int i = 0; i < kStateVariableCount; ++i) {
    AddOwnedStateVar(MemNew<ZeStateVar>(kStateVariableNames[i], *this, readers[i]));
  }
}

float ZeCameraTarget::GetTurbo() const {
  // The search is repeated on each call until the element turns up, so one added late is still
  // found. After that the pointer is kept without a further check and relies on the element
  // staying alive.
  if (m_pScrub == nullptr) {
    CZL_PhysicsComponent* physics = GetVehicle() != nullptr ? GetVehicle()->GetPhysicsComponent() : nullptr;
    m_pScrub = physics != nullptr ? dynamic_cast<ScrubVehicleElement*>(physics->FindElementById(CObjectId("Scrub"))) : nullptr;
  }
  return m_pScrub != nullptr ? m_pScrub->GetTurbo() : 0.0f;
}

float ZeCameraTarget::GetEnergyDrink() const {
  if (m_pStamina == nullptr) {
    auto* play = GetVehicle() != nullptr ? dynamic_cast<CZL_PlayComponent*>(GetVehicle()->GetPlayComponent()) : nullptr;
    m_pStamina = play != nullptr ? play->FindPlayElement(CObjectId("Stamina")) : nullptr;
  }
  // The lookup goes by name only, so the class is checked before the cast below.
  if (m_pStamina == nullptr || m_pStamina->GetClassID() != Stamina::StaticClassID()) return 0.0f;
  return static_cast<const Stamina*>(m_pStamina)->EnergyDrinkCountdown > 0.0f ? 1.0f : 0.0f;
}

float ZeCameraTarget::GetRiderFalling() const {
  const CZL_PhysicsComponent* physics = GetVehicle() != nullptr ? GetVehicle()->GetPhysicsComponent() : nullptr;
  // A vehicle without physics or without a rider counts as not falling.
  return physics != nullptr && physics->Rider != nullptr && physics->Rider->IsFallen() ? 1.0f : 0.0f;
}

float ZeCameraTarget::GetKmhVelocityAndTurbo() const {
  const CZL_PhysicsComponent* physics = GetVehicle() != nullptr ? GetVehicle()->GetPhysicsComponent() : nullptr;
  const float speed = physics != nullptr ? physics->m_fSpeed : 0.0f;
  // The factor 3.6 turns metres per second into km/h: a speed of 20 with turbo 0.5 gives 0.5 * 72
  // = 36. Without turbo the result is 0 at any speed.
  return GetTurbo() * speed * 3.6f;
}

bool ZeCameraTarget::GetStateVariable(const CObjectId& name, float& value) const {
  if (name == CObjectId(kStateVariableNames[0])) {
    value = GetTurbo();
  } else if (name == CObjectId(kStateVariableNames[1])) {
    value = GetEnergyDrink();
  } else if (name == CObjectId(kStateVariableNames[2])) {
    value = GetRiderFalling();
  } else if (name == CObjectId(kStateVariableNames[3])) {
    value = GetKmhVelocityAndTurbo();
  } else {
    // The caller's value is left untouched for an unknown name.
    return false;
  }
  return true;
}

ZeCameraTarget* ZeCameraTargetBuilder::CreateTarget(CZL_BaseVehicle* vehicle) const {
  return vehicle != nullptr ? MemNew<ZeCameraTarget>(vehicle) : nullptr;
}
