/*
 * Runs the raise-and-lower cycle that the concrete flags build on. Each Update asks the virtual
 * ShouldBeRaised for the wanted state and calls RaiseIfEnabled or Lower just when it differs from
 * Raised, so an event marks a change and not a state. State read from a stream takes the same two
 * calls through ApplyReadRaised, which wants two raised readings in a row before it raises. Init
 * has to run before events can go out, because it declares the event handles that Raise and Lower
 * fire.
 */
#include "gamelib/play/flags/VehicleFlag.h"

#include <cstddef>
#include <cstdio>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/VehicleEvents.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "net/BitStream.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

// The id is a function-local static, built on the first call, so the start-up array at the end can
// use it whatever order other files initialise in.
const CObjectId& VehicleFlag::Params::StaticClassID() {
  static const CObjectId s_id("VehicleFlagParams");
  return s_id;
}

// A flag made here has no event paths and keeps the base rule, so Update by itself does not change
// it.
PlayElement* VehicleFlag::Params::CreateElement() const { return MemNew<VehicleFlag>(); }

const CObjectId& VehicleFlag::StaticClassID() {
  static const CObjectId s_id("VehicleFlag");
  return s_id;
}

// Gives both handles a null path, the counterpart of DeclareFlagEvents.
VehicleFlag::~VehicleFlag() {
  DeclareVehicleEvent(m_pLoweredEvent, nullptr);
  DeclareVehicleEvent(m_pRaisedEvent, nullptr);
}

void VehicleFlag::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                       const PlayElement::Settings* settings, const PlayElement::Params* params) {
  PlayElement::Init(component, vehicle, ai, settings, params);
  bool disabled = false;
  // The setting is looked up in QA mode alone, and both GetBool's result and the value it writes
  // must be true. Clearing Enabled after the base Init gives this switch the last word here; it
  // stops raises but not lowering.
  if (IsOfficialQAMode() && QASettingsIni.GetBool("CONFIG", "DISABLE_RACE_FLAGS", disabled) && disabled) {
    Enabled = false;
  }
  if (m_szRaisedPath != nullptr) DeclareFlagEvents(m_szRaisedPath, m_szLoweredPath);
}

void VehicleFlag::DeclareFlagEvents(const char* raisedPath, const char* loweredPath) {
  DeclareVehicleEvent(m_pRaisedEvent, raisedPath);
  DeclareVehicleEvent(m_pLoweredEvent, loweredPath);
}

// The index is written into the path as a filter when subscribing: for vehicle 3 the path ends in
// "[m_iVehicleIndex=3]". Path and filter together must fit in 127 characters, as snprintf cuts off
// the rest.
void VehicleFlag::SubscribeOwn(EventRegistry::AbstractHandler& handler, const char* path,
                               const KIV::Metadata::Class* paramClass) const {
  char filtered[128];
  std::snprintf(filtered, sizeof(filtered), "%s[m_iVehicleIndex=%i]", path, VehicleIndex());
  handler.Subscribe(filtered, paramClass);
}

// Clears the state directly instead of calling Lower, so a reset sends no lowered event.
void VehicleFlag::Reset() {
  Raised = false;
  m_uiConfirmCount = 0;
}

bool VehicleFlag::RaceHasStarted() {
  const CAbsRace* race = GetCurrentRace();
  return race != nullptr && race->RaceStarted;
}

void VehicleFlag::Update(float dt, CZL_BaseVehicle* const* vehicles, int count) {
  if (!RaceHasStarted()) return;
  const bool up = ShouldBeRaised(dt, vehicles, count);
  if (up && !Raised) {
    RaiseIfEnabled();
  } else if (!up && Raised) {
    Lower();
  }
}

bool VehicleFlag::ShouldBeRaised(float dt, CZL_BaseVehicle* const* vehicles, int count) {
  (void)dt;
  (void)vehicles;
  (void)count;
  return Raised;
}

void VehicleFlag::RaiseIfEnabled() {
  if (Enabled) Raise();
}

void VehicleFlag::FireVehicleEvent(EventRegistry::EventNode* node) const {
  if (node == nullptr) return;
  CAbsRace::VehicleEventParams params(VehicleIndex());
  node->Fire(CAbsRace::VehicleEventParams::GetMetadata(), &params);
}

// The event is fired before Raised changes; Lower keeps the same order. For a vehicle that is not
// a local human's, neither the event nor the change happens.
void VehicleFlag::Raise() {
  if (!IsLocalHuman()) return;
  FireVehicleEvent(m_pRaisedEvent);
  Raised = true;
}

void VehicleFlag::Lower() {
  if (!IsLocalHuman()) return;
  FireVehicleEvent(m_pLoweredEvent);
  Raised = false;
}

void VehicleFlag::WriteFields(NET::BitRun& run) const { run.Bit(Raised); }

// With the flag down, the bits 1, 0, 1, 1 give counts of 1, 0, 1, 2, so it goes up on the fourth.
// A single 0 bit is enough to lower it.
void VehicleFlag::ApplyReadRaised(bool raised) {
  const bool wasRaised = Raised;
  m_uiConfirmCount = raised ? m_uiConfirmCount + 1 : 0;
  if (m_uiConfirmCount >= 2 && !wasRaised) {
    RaiseIfEnabled();
  } else if (m_uiConfirmCount == 0 && wasRaised) {
    Lower();
  }
}

void VehicleFlag::ReadState(NET::BitStream& stream) {
  const bool raised = stream.ReadBit();
  // Checked before anything is applied, so a failed read leaves the flag and its count as they
  // were.
  if (stream.HasFailed()) return;
  ApplyReadRaised(raised);
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* VehicleFlag::Params::GetMetadata() {
  using P = VehicleFlag::Params;
  // The second template argument equals the number of Add calls in the lambda; change the two
  // together.
  return DescribeClass<P, 1>({"VehicleFlagParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(P, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* VehicleFlag::GetMetadata() {
  using E = VehicleFlag;
  return DescribeClass<E, 1>({"VehicleFlag", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GBool>("Raised", offsetof(E, Raised), sizeof(GBool)); });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedVehicleFlagClasses[];
const KIV::Metadata::Class* const g_forcedVehicleFlagClasses[] = {
    VehicleFlag::Params::GetMetadata(),
    VehicleFlag::GetMetadata()};

#pragma GCC diagnostic pop
