/*
 * Sorts a vehicle's light items into lists by their tags and switches them from the brake, the
 * gearbox state, the view input and the damage model. Attach fills the lists once, SetGameObject
 * then binds the vehicle and subscribes to its damage events, and Update writes the light states
 * each time it runs. Broken states travel a separate path: the damage callbacks set them for a
 * whole corner, independently of the light state. The lists point at the same items as the
 * behaviour's own item array, so one item can be in several of them.
 */
#include "gclib/behaviours/LightBehaviour.h"

#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"
#include "physics/vehicle/Vehicle.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GCLib {

namespace {

const KIV::LogContext& LightLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/Lights");
  return log;
}

constexpr KIV::uint64 kStopTag = KIV::Hash64("LIGHT_STOP");
constexpr KIV::uint64 kBackupTag = KIV::Hash64("LIGHT_BACKUP");
constexpr KIV::uint64 kLightTag = KIV::Hash64("LIGHT");
constexpr KIV::uint64 kFrontTag = KIV::Hash64("FRONT");
constexpr KIV::uint64 kRearTag = KIV::Hash64("REAR");
constexpr KIV::uint64 kLeftTag = KIV::Hash64("LEFT");
constexpr KIV::uint64 kRightTag = KIV::Hash64("RIGHT");
constexpr KIV::uint64 kCenterTag = KIV::Hash64("CENTER");

}  // namespace

// No execution condition is set: Update tests its input for null itself and can drive the brake
// and backup lights without one.
LightBehaviour::LightBehaviour() : m_Subscription(this) { m_uiExecutionFlags = 0; }

// Unsubscribing comes first, so no damage event can reach the corner lists while they are being
// freed.
LightBehaviour::~LightBehaviour() {
  m_Subscription.UnsubscribeAll();
  m_StopLights.Free();
  m_BackupLights.Free();
  m_Lights.Free();
  for (auto& side : m_Corners) {
    for (auto& cell : side) cell.Free();
  }
}

bool LightBehaviour::Attach(GraphicComponentInterface* component) {
  // A second call must not run the loop again, or each item would enter its lists twice.
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  for (GraphicItem* item : m_GraphicItems) {
    if (item == nullptr) continue;
    item->Setup();
    item->SetLightState(1);
    item->SetBrokenState(0);
    if (item->HasTag(kStopTag)) m_StopLights.PushBack(item);
    if (item->HasTag(kBackupTag)) m_BackupLights.PushBack(item);
    if (item->HasTag(kLightTag)) m_Lights.PushBack(item);
    // A centre light counts as a right one. LEFT is tested before this, and FRONT before REAR, so
    // an item joins one corner at most, and none if it lacks either kind of tag.
    const bool right = item->HasTag(kRightTag) || item->HasTag(kCenterTag);
    if (item->HasTag(kFrontTag)) {
      if (item->HasTag(kLeftTag)) m_Corners[kFront][kLeft].PushBack(item);
      else if (right) m_Corners[kFront][kRight].PushBack(item);
    } else if (item->HasTag(kRearTag)) {
      if (item->HasTag(kLeftTag)) m_Corners[kRear][kLeft].PushBack(item);
      else if (right) m_Corners[kRear][kRight].PushBack(item);
    }
  }
  return true;
}

void LightBehaviour::SwitchAll(const KIV::CGrowableArray<GraphicItem*>& items, int state) {
  for (GraphicItem* item : items) item->SetLightState(state);
}

void LightBehaviour::ResetItems() {
  for (GraphicItem* item : m_GraphicItems) {
    if (item == nullptr) continue;
    item->SetLightState(2);
    item->SetBrokenState(2);
    item->SetLightState(0);
    item->SetBrokenState(0);
  }
}

void LightBehaviour::Reset() { ResetItems(); }

void LightBehaviour::SetVehicle(const Physics::Vehicle* vehicle) {
  m_pVehicle = vehicle;
  // This points into the vehicle's engine data, so Update sees the current gear state without
  // asking again. It must be cleared before the vehicle goes away, which ClearGameObject does.
  m_pGearboxState = vehicle != nullptr ? &vehicle->GetEngine().m_sData.gearState : nullptr;
}

void LightBehaviour::BindEvents(DamageComponent* damage) {
  // The old subscription goes before the new one is made, so binding again never leaves two
  // publishers calling this object.
  m_Subscription.UnsubscribeAll();
  m_pDamage = damage;
  if (damage != nullptr) m_Subscription.Subscribe(&damage->GetPublisher());
}

void LightBehaviour::SetGameObject(void* gameObject) {
  auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  if (vehicle == nullptr) return ClearGameObject();
  const CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
  SetVehicle(physics);
  // A damage component of another type casts to null, which detaches the events and leaves the
  // lights without breakage.
  BindEvents(dynamic_cast<DamageComponent*>(vehicle->GetDamageComponent()));
  m_iVehicle = physics != nullptr ? physics->Index : -1;
  SwitchAll(m_Lights, 0);
  LightLog().Info("vehicle %d: lights bound: %d stop, %d backup, corners %d %d %d %d", m_iVehicle, m_StopLights.Count(),
                  m_BackupLights.Count(), m_Corners[kFront][kLeft].Count(), m_Corners[kFront][kRight].Count(),
                  m_Corners[kRear][kLeft].Count(), m_Corners[kRear][kRight].Count());
}

void LightBehaviour::ClearGameObject() {
  SetVehicle(nullptr);
  BindEvents(nullptr);
}

void LightBehaviour::UpdateViews(const BehaviourInput& input) {
  int lightsOn = 0;
  // The class id is checked before the cast; any other kind of input counts as headlights off.
  if (input.GetClassId() == BehaviourInputVehicle::kClassId) lightsOn = static_cast<const BehaviourInputVehicle&>(input).m_bLightsOn ? 1 : 0;
  for (int view = 0; view < input.m_iViewCount && view < BehaviourInput::kMaxViews; ++view) {
    if (!input.m_bHide[view]) {
      SwitchAll(m_Corners[kFront][kLeft], lightsOn);
      SwitchAll(m_Corners[kFront][kRight], lightsOn);
      // At the front every item of a corner is switched, at the rear only the first item of each
      // list.
      for (int position = 0; position < 2; ++position) {
        if (!m_Corners[kRear][position].IsEmpty()) m_Corners[kRear][position][0]->SetLightState(lightsOn);
      }
    } else {
      SwitchAll(m_StopLights, 0);
      SwitchAll(m_BackupLights, 0);
      SwitchAll(m_Lights, 0);
    }
  }
}

void LightBehaviour::Update(BehaviourInput* input) {
  if (m_bReadBack) {
    // The hidden flag the last frame drew the stop light with.
    m_bReadBack = false;
    // Index 0 exists here because the flag is raised only when the stop list is not empty, and the
    // list is not refilled after Attach.
    const KIV::CObject3d* object = m_StopLights[0]->GetObject(0);
    LightLog().Info("vehicle %d: stop light %s, drawn %s", m_iVehicle, m_iLoggedStop != 0 ? "on" : "off",
                    object == nullptr ? "nothing"
                    : (object->GetFlags() & KIV::CObject3d::kFlagHidden) != 0 ? "hidden"
                                                                              : "shown");
  }
  // The views come first: with a vehicle bound, the brake and gearbox states below are written
  // after them and decide the stop and backup items.
  if (input != nullptr) UpdateViews(*input);
  if (m_pVehicle != nullptr) {
    const int stop = m_pVehicle->m_fFrontBrake > 0.0f ? 1 : 0;
    SwitchAll(m_StopLights, stop);
    // The logged state starts at -1, which equals neither 0 nor 1, so the first update with a
    // vehicle logs its state too.
    if (stop != m_iLoggedStop && !m_StopLights.IsEmpty()) {
      m_iLoggedStop = stop;
      m_bReadBack = true;
    }
  }
  if (m_pGearboxState != nullptr) SwitchAll(m_BackupLights, (*m_pGearboxState & kReversingBit) != 0 ? 1 : 0);
}

// Lights 3 and 4 share the rear right corner. An unknown code returns false and leaves both
// outputs as they were.
bool LightBehaviour::CornerOfLight(int light, int& side, int& position) {
  switch (light) {
    case 0: side = kFront, position = kLeft; return true;
    case 1: side = kFront, position = kRight; return true;
    case 2: side = kRear, position = kLeft; return true;
    case 3:
    case 4: side = kRear, position = kRight; return true;
    default: return false;
  }
}

void LightBehaviour::OnLightBroken(const int& light) {
  int side = -1, position = -1;
  if (!CornerOfLight(light, side, position)) return;
  for (GraphicItem* item : m_Corners[side][position]) item->SetBrokenState(1);
}

void LightBehaviour::Repair() {
  // The damage model also tells of changes that repair no light (a part's damage set or restored):
  // a corner whose light it still has broken stays out.
  bool broken[2][2] = {{false, false}, {false, false}};
  // With no damage model bound the table stays all false, and every corner is repaired.
  if (m_pDamage != nullptr) {
    for (int light = 0; light < DamageComponent::kLightCount; ++light) {
      int side = -1, position = -1;
      // Flags are only ever raised here, so a shared corner stays out while either of its lights
      // is broken: light 3 whole and light 4 broken still gives true.
      if (m_pDamage->IsLightBroken(light) && CornerOfLight(light, side, position)) broken[side][position] = true;
    }
  }
  for (int side = 0; side < 2; ++side) {
    for (int position = 0; position < 2; ++position) {
      for (GraphicItem* item : m_Corners[side][position]) item->SetBrokenState(broken[side][position] ? 1 : 0);
    }
  }
}

}  // namespace GCLib
