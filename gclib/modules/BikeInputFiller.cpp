#include "gclib/modules/BikeInputFiller.h"

#include <algorithm>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/modules/PhysicsObjectFlag.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/CachedCast.h"
#include "kiv/core/Hash.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "physics/data/Terrain.h"
#include "physics/wheels/Suspension.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GraphicModule {

namespace {

const KIV::uint64 kVehicleRole = KIV::Hash64("Vehicle");
const KIV::uint64 kCockpitRole = KIV::Hash64("Cockpit");

IGraphicModule* NewBikeInputFiller() { return new BikeInputFiller(); }

const bool g_bikeFillerRegistered = [] {
  RegisterBikeInputFiller();
  return true;
}();

void Copy3(float out[3], const KIV::GVector3& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// A wheel without a suspension puts back the record's resting mount: no offset, hub at the origin,
// the identity transform (the record's defaults).
void ClearSuspension(GCLib::VehicleWheelInput& wheel) {
  for (int i = 0; i < 3; ++i) {
    wheel.m_SuspensionOffset[i] = 0.0f;
    wheel.m_Hub[i] = 0.0f;
  }
  wheel.m_SuspensionMatrix = KIV::GMatrix::IDENTITY;
}

// The steering-wheel angle the behaviours draw: the steering angle scaled to the tuning's largest
// wheel angle (a largest angle of exactly 1 takes the angle itself, clamped).
float SteeringWheelAngle(const CZL_PhysicsComponent& physics) {
  const Physics::Wheel* steering = physics.GetSteeringWheel(0);
  const float angle = steering != nullptr ? steering->m_sData.fSteer : 0.0f;
  const float largest = physics.GetProperties() != nullptr ? physics.GetProperties()->maxSteeringWheelAngle : 1.0f;
  if (largest == 1.0f) return std::clamp(angle, -1.0f, 1.0f);
  if (physics.m_fMaxSteer == 0.0f) return 0.0f;
  return largest * std::clamp(angle / physics.m_fMaxSteer, -1.0f, 1.0f);
}

}  // namespace

void RegisterBikeInputFiller() {
  (void)g_bikeFillerRegistered;
  ModuleRegistry::Instance().Register(BikeInputFiller::kClassId, &NewBikeInputFiller);
}

void BikeInputFiller::OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) { Add(vehicle, sender); }
void BikeInputFiller::OnVehicleRemoved(CZL_BaseVehicle* vehicle) { Remove(vehicle); }
void BikeInputFiller::OnWorldSet(KIV::CWorld* world) { m_pWorld = reinterpret_cast<CGameWorld*>(world); }
void BikeInputFiller::OnWorldCleared() { m_pWorld = nullptr; }
void BikeInputFiller::OnRaceSet(CAbsRace* race) { m_pRace = race; }

void BikeInputFiller::Add(CZL_BaseVehicle* vehicle, const void* set) {
  if (vehicle == nullptr || set == nullptr) return;
  GCLib::GraphicComponentInterface* component = vehicle->GetComponentSlot0();
  GCLib::GraphicComponentInterface* sub = component != nullptr ? component->FindChildByRole(kVehicleRole) : nullptr;
  if (sub == nullptr) return;
  // The sender is the module set; its entry of the sub-component holds the input made for it.
  auto* modules = static_cast<CZL_GraphicsManager*>(const_cast<void*>(set));
  CZL_GraphicsManager::ComponentEntry* found = modules->FindEntry(sub);
  if (found == nullptr || found->input == nullptr || found->input->GetClassId() != GCLib::BehaviourInputVehicle::kClassId) return;
  Entry entry;
  entry.vehicle = vehicle;
  entry.subComponent = sub;
  entry.input = static_cast<GCLib::BehaviourInputVehicle*>(found->input);
  const auto* wheels = dynamic_cast<const GCLib::GraphicComponentVehicle*>(sub);
  entry.input->m_Wheels.Clear();
  entry.input->m_Wheels.Resize(wheels != nullptr ? wheels->GetWheelRecordCount() : 0);
  entry.viewIndex = vehicle->GetConfig() != nullptr ? vehicle->GetConfig()->PlayerIndex : 0;
  if (GCLib::GraphicComponentInterface* cockpit = component->FindChildByRole(kCockpitRole)) {
    CZL_GraphicsManager::ComponentEntry* hands = modules->FindEntry(cockpit);
    if (hands != nullptr && hands->input != nullptr && hands->input->GetClassId() == GCLib::CockpitBehaviourInput::kClassId) {
      entry.cockpit = static_cast<GCLib::CockpitBehaviourInput*>(hands->input);
    }
  }
  m_Entries.PushBack(entry);
}

void BikeInputFiller::Remove(CZL_BaseVehicle* vehicle) {
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].vehicle != vehicle) continue;
    m_Entries[i] = m_Entries[m_Entries.Count() - 1];
    m_Entries.PopBack();
    return;
  }
}

void BikeInputFiller::Update(float, float) {
  for (Entry& entry : m_Entries) Fill(entry);
}

void BikeInputFiller::Fill(Entry& entry) const {
  CZL_BaseVehicle& vehicle = *entry.vehicle;
  GCLib::BehaviourInputVehicle& input = *entry.input;
  const CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();

  // Visibility per view of the world.
  const int views = m_pWorld != nullptr ? std::min(m_pWorld->GetNumberOfCameras(), int(GCLib::BehaviourInput::kMaxViews)) : 0;
  if (input.m_uiFreeze == 0) {
    const CAbsVehicleResults* results = vehicle.GetPlayResults();
    const bool disconnected = results != nullptr && results->bDisconnected;
    for (int i = 0; i < views; ++i) input.m_bHide[i] = disconnected || !vehicle.IsVisible;
  }
  // The world's lighting for the dynamic objects, and its version.
  if (m_pWorld != nullptr) {
    input.m_pWorldEnvironment = &m_pWorld->GetEnvironmentRecord();
    input.m_iWorldCounter = m_pWorld->GetEnvironmentCounter();
  }
  if (physics == nullptr) return;

  // The body matrix.
  const bool remote = vehicle.GetConfig() != nullptr && vehicle.GetConfig()->IsRemote();
  KIV::GMatrix body = input.m_ExternalMatrix;
  if (!remote) {
    const KIV::GMatrix& pose = physics->m_reference.m_pose;
    const KIV::GVector3& c = physics->m_vCM;
    const KIV::GVector3& p = physics->m_reference.m_position;
    body = KIV::GMatrix::IDENTITY;
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) body.m[row][column] = pose.m[row][column];
    }
    const float position[3] = {p.x, p.y, p.z};
    for (int column = 0; column < 3; ++column) {
      body.m[3][column] = position[column] - (c.x * pose.m[0][column] + c.y * pose.m[1][column] + c.z * pose.m[2][column]);
    }
  }
  input.SetPhysicsMatrix(body, 0);
  FollowPhysicsObjectFlag(*physics, entry.lastPhysicsFlag, input);

  input.m_iStatus = 1;
  input.m_fSpeed = physics->m_fSpeed;
  input.m_fSteeringWheelAngle = SteeringWheelAngle(*physics);
  input.m_fMaxSteeringWheelAngle = physics->GetProperties() != nullptr ? physics->GetProperties()->maxSteeringWheelAngle : 0.0f;
  if (entry.cockpit != nullptr) FillCockpit(entry);

  // Wheels: the records of the wheels the vehicle component lists.
  const auto* wheels = KIV::CachedDynamicCast<const GCLib::GraphicComponentVehicle>(entry.subComponent);
  if (wheels == nullptr) return;
  // The race fills the wheel list after the vehicles are added: the records follow the list's size.
  if (input.m_Wheels.Count() != wheels->GetWheelRecordCount()) {
    input.m_Wheels.Clear();
    input.m_Wheels.Resize(wheels->GetWheelRecordCount());
  }
  const bool paused = m_pRace != nullptr && m_pRace->IsPaused();
  const int count = std::min(int(physics->GetNumWheels()), input.m_Wheels.Count());
  const bool two = physics->GetNumWheels() == 2;
  for (int j = 0; j < count; ++j) {
    const GCLib::GraphicComponentVehicle::WheelRecord* record = wheels->FindWheelRecord(j);
    const Physics::Wheel* wheel = physics->GetWheel(KIV::uint32(j));
    if (record == nullptr || record->item == nullptr || wheel == nullptr) continue;
    // Filled in place: only this filler writes the records. The suspension fields are put back to
    // their defaults when the wheel has none; m_fConstant, m_GraphicWheelPair and m_fSurfaceValue
    // are never written and keep the defaults the records were made with.
    GCLib::VehicleWheelInput& fresh = input.m_Wheels[j];
    // A car's wheel is drawn half a tyre width out along its side axis (left pair in, right pair
    // out); a bike's tyre sits on its plane.
    const float lateral = two ? 0.0f : (j < 2 ? -0.5f : 0.5f) * wheel->m_width;
    const KIV::GVector3& side = wheel->m_vSide;
    Copy3(fresh.m_Position, KIV::GVector3{wheel->m_vPos.x + side.x * lateral, wheel->m_vPos.y + side.y * lateral,
                                          wheel->m_vPos.z + side.z * lateral});
    Copy3(fresh.m_ContactPosition, wheel->m_sContact.m_positionNoBump);
    Copy3(fresh.m_ContactNormal, wheel->m_sContact.m_normal);
    fresh.m_fWetness = wheel->m_sContact.m_wetPercentage;
    Copy3(fresh.m_Direction, wheel->m_vDir);
    Copy3(fresh.m_Up, wheel->m_vUp);
    if (const Physics::Suspension* suspension = physics->GetSuspension(KIV::uint32(j))) {
      Copy3(fresh.m_SuspensionOffset, suspension->m_spokeToSuspensionOffset);
      // A bike's hub is drawn relative to its handle (the fork and swing arm hang from it); a car's
      // relative to the body's origin.
      const KIV::GVector3& h = suspension->m_hubPosition;
      const KIV::GVector3& o = two ? suspension->m_spokeToHandleOffset : physics->m_vCM;
      const float sign = two ? -1.0f : 1.0f;
      const KIV::GVector3 hub{h.x + sign * o.x, h.y + sign * o.y, h.z + sign * o.z};
      Copy3(fresh.m_Hub, hub);
      // The suspension's transform: its mount rotation (steering about the raked axis, or the swing
      // arm's swing) at the hub.
      KIV::GMatrix& m = fresh.m_SuspensionMatrix;
      m = KIV::GMatrix::IDENTITY;
      for (int r = 0; r < 3; ++r) {
        m.m[r][0] = suspension->m_localRotation[r].x;
        m.m[r][1] = suspension->m_localRotation[r].y;
        m.m[r][2] = suspension->m_localRotation[r].z;
      }
      m.m[3][0] = hub.x;
      m.m[3][1] = hub.y;
      m.m[3][2] = hub.z;
    } else {
      ClearSuspension(fresh);
    }
    fresh.m_fRotationAngle = wheel->m_sData.fAngle;
    fresh.m_fRotationSpeed = paused ? 0.0f : wheel->m_sData.fRotSpeed;
    fresh.m_fRadius = wheel->m_fWheelRadius;
    fresh.m_fBrakeGlow = wheel->m_brake.GetDiscHeat();
    fresh.m_fGraphicWheelValue = record->radius;
    fresh.m_fSlipRatio = wheel->m_fSlipRatio;
    fresh.m_bOnGround = wheel->m_bOnGround;
    // The surface a wheel marks is its ground's collision material.
    const Physics::Terrain* ground = wheel->m_sContact.m_terrain;
    fresh.m_uiSurfaceId = ground != nullptr ? ground->material.id.ToUInt64() : KIV::kEmptyNameHash64;
    fresh.m_uiGraphicItemId = record->item->GetId();
  }
}

void BikeInputFiller::FillCockpit(Entry& entry) {
  const CZL_PhysicsComponent* physics = entry.vehicle != nullptr ? entry.vehicle->GetPhysicsComponent() : nullptr;
  if (entry.cockpit == nullptr || entry.input == nullptr || physics == nullptr) return;
  GCLib::CockpitBehaviourInput& cockpit = *entry.cockpit;
  const GCLib::BehaviourInputVehicle& vehicle = *entry.input;
  // The hands are seen where the bike is.
  for (int i = 0; i < GCLib::BehaviourInput::kMaxViews; ++i) cockpit.m_bHide[i] = vehicle.m_bHide[i];
  cockpit.SetPhysicsMatrix(vehicle.m_PhysicsMatrix, 0);
  const Physics::Engine& engine = physics->GetEngine();
  const KIV::int32 gear = engine.GetGear();
  cockpit.m_bShiftRequest = entry.lastGear != kNoGear && gear != entry.lastGear;
  entry.lastGear = gear;
  cockpit.m_iGear = gear;
  cockpit.m_fRoadSpeed = physics->m_fSpeed;
  cockpit.m_fSteeringAngle = vehicle.m_fSteeringWheelAngle;
  cockpit.m_fMaxSteeringAngle = vehicle.m_fMaxSteeringWheelAngle;
  const float rps = engine.m_sData.fRps;
  cockpit.m_fEngineSpeed = rps * Physics::Engine::kRpsToRpm;
  cockpit.m_fRevLightFraction = engine.m_rpsLimiter > 0.0f ? std::clamp(rps / engine.m_rpsLimiter, 0.0f, 1.0f) : 0.0f;
  cockpit.m_fClutch = engine.m_sData.clutch;
  cockpit.m_fThrottle = physics->m_fThrottle;
  cockpit.m_fBrake = physics->m_fFrontBrake;
}

}  // namespace GraphicModule
