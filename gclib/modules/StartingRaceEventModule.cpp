/*
 * Turns race state changes into start-sequence events and animation commands for the vehicles.
 * OnRaceSet puts m_RaceHandler in the listener list of the race's state machine, and from then on
 * OnRaceStateChanged first fires the registry events and then drives the vehicles gathered by
 * OnVehicleAdded. The animation side is reached through one shared pointer that is read anew in
 * each call. It has to be installed before a vehicle is added for that vehicle's gate nodes and
 * rider to be collected.
 */
#include "gclib/modules/StartingRaceEventModule.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/events/EventRegistry.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace GraphicModule {

namespace {

// Borrowed: nothing here deletes it, so whoever installs it keeps it alive until it is replaced or
// set to null.
IStartingRaceAnimationAccess* g_animationAccess = nullptr;

const CObjectId kGateSelection("GateSelection");
const CObjectId kBeforeSemaphore("BeforeSemaphore");
const CObjectId kBoxState("BoxState");
const CObjectId kGame("Game");
const CObjectId kTrackPreview("TrackPreview");
const CObjectId kParkFerme("ParkFermeState");

// A null vehicle or one without a configuration counts as not local, so at the park ferme it takes
// the same path as the other riders.
bool IsLocallyControlled(const CZL_BaseVehicle* vehicle) {
  const CVehicleCfg* config = vehicle != nullptr ? vehicle->GetConfig() : nullptr;
  return config != nullptr && config->IsLocalHuman();
}

}  // namespace

void SetStartingRaceAnimationAccess(IStartingRaceAnimationAccess* access) { g_animationAccess = access; }
IStartingRaceAnimationAccess* GetStartingRaceAnimationAccess() { return g_animationAccess; }

StartingRaceEventModule::StartingRaceEventModule() {
  m_RaceHandler.Bind(this, &StartingRaceEventModule::OnRaceStateChanged);
}

StartingRaceEventModule::~StartingRaceEventModule() {
  // Detached first, so that no state change can reach the handler once the arrays are freed.
  DetachRace();
  m_Nodes.Free();
  m_Vehicles.Free();
  m_Riders.Free();
}

void StartingRaceEventModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new StartingRaceEventModule(); });
}

void StartingRaceEventModule::OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) {
  (void)sender;
  if (vehicle == nullptr) return;
  // The vehicle is kept even with no access installed: state changes will still animate it if one
  // is installed later, though its nodes and rider are not collected afterwards.
  m_Vehicles.PushBack(vehicle);
  if (IStartingRaceAnimationAccess* access = g_animationAccess) {
    access->CollectTaggedNodes(vehicle, kGateNodeTag, m_Nodes);
    if (IStartingRaceAnimationAccess::Node rider = access->FindDriverEntry(vehicle)) m_Riders.PushBack(rider);
  }
}
void StartingRaceEventModule::OnVehicleRemoved(CZL_BaseVehicle* vehicle) {
  // A vehicle that leaves the race is not animated any more.
  const int index = m_Vehicles.Find(vehicle);
  if (index >= 0) m_Vehicles.EraseAt(index);
}
// Only whether the value is zero matters, for IsReady; the world is not used through it.
void StartingRaceEventModule::OnWorldSet(KIV::CWorld* world) { m_ReadyValue = reinterpret_cast<std::uintptr_t>(world); }
void StartingRaceEventModule::OnRaceSet(CAbsRace* race) { AttachRace(race); }

void StartingRaceEventModule::AttachRace(CAbsRace* race) {
  // Leaving the old list first keeps the handler in one list at a time; a null race therefore just
  // detaches.
  DetachRace();
  m_pRace = race;
  RaceFsm* fsm = race != nullptr ? race->GetRaceFsm() : nullptr;
  if (fsm != nullptr) fsm->AddListener(&m_RaceHandler);
}

void StartingRaceEventModule::DetachRace() {
  // The handler leaves whatever list it is in, also one of a race already gone.
  if (EventList* list = m_RaceHandler.GetList()) list->Remove(&m_RaceHandler);
  m_pRace = nullptr;
}

void StartingRaceEventModule::Fire(const char* path) {
  EventRegistry* registry = EventRegistry::GetInstance();
  if (registry == nullptr) return;
  // An event whose node cannot be acquired is dropped silently; an acquired node is always given
  // back after firing.
  if (EventRegistry::EventNode* node = registry->AcquireNode(path, 0, false)) {
    node->Fire(nullptr, nullptr);
    registry->ReleaseNode(node);
  }
}

void StartingRaceEventModule::ResetNodes(int value) {
  if (g_animationAccess == nullptr) return;
  for (IStartingRaceAnimationAccess::Node node : m_Nodes) g_animationAccess->SetNodeState(node, 0, value);
}

void StartingRaceEventModule::OnRaceStateChanged(RaceFsm::EventParams& params) {
  const CObjectId state = params.newState != nullptr ? params.newState->GetName() : CObjectId("");
  if (state == kGateSelection) {
    Fire("/Box/Hide");
    Fire("/Race/StartSequence/GateReset");
    Fire("/Race/StartSequence/GateSelection/Begin");
    ResetNodes(0);
  } else if (state == kBeforeSemaphore) {
    Fire("/Box/Hide");
    Fire("/Race/StartSequence/GateReset");
    Fire("/Race/StartSequence/GateSelection/End");
    ResetNodes(0);
  } else if (state == kBoxState) {
    Fire("/Box/Show");
  } else if (state == kGame) {
    Fire("/Box/Hide");
    Fire("/Race/StartSequence/GateDown");
    ResetNodes(1);
  }

  IStartingRaceAnimationAccess* access = g_animationAccess;
  if (access == nullptr) return;
  // Every state but gate selection and park ferme selects "Race", the box included; the track
  // preview holds the animation and leaves the set alone.
  const KIV::uint64 set = state == kGateSelection ? KIV::Hash64("GateSelection")
                          : state == kParkFerme   ? KIV::Hash64("EndRace")
                                                  : KIV::Hash64("Race");
  for (CZL_BaseVehicle* vehicle : m_Vehicles) {
    if (state == kTrackPreview) {
      access->HoldAnimation(vehicle);
    } else {
      access->SetAnimationSet(vehicle, set);
    }
  }
  // A second pass, so the sets above are already assigned when an animation is played.
  if (state == kBoxState) {
    for (CZL_BaseVehicle* vehicle : m_Vehicles) {
      if (!IsLocallyControlled(vehicle)) continue;
      access->PlayAnimation(vehicle, "Box", 2);
      access->PlaceInBox(vehicle);
    }
  } else if (state == kParkFerme) {
    for (CZL_BaseVehicle* vehicle : m_Vehicles) {
      const bool local = IsLocallyControlled(vehicle);
      access->SetVehicleActive(vehicle, local);
      access->PlayAnimation(vehicle, local ? "EndRace" : "EndRaceNPC", 2);
    }
  }
}

}  // namespace GraphicModule
