/*
 * Supplies the rules that raise and lower the yellow, green and blue flags, while
 * VehicleFlag::Update turns their answers into state changes and events. Yellow searches all the
 * vehicles for a recent fall nearby, and blue examines just the vehicle directly behind. Green
 * looks at no other vehicle: it subscribes to the event that lowering this vehicle's yellow flag
 * fires, goes up from that handler and comes down on its own timer. The limits come from each
 * flag's Params record.
 */
#include "gamelib/play/flags/WarningFlags.h"

#include <bit>
#include <cstddef>

#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/flags/FlagAI.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
// Passes a null vehicle on as a null component, so callers need one test for an empty slot and for
// a vehicle without a play component.
const CZL_PlayComponent* PlayOf(CZL_BaseVehicle* vehicle) {
  return vehicle != nullptr ? CZL_PlayComponent::Of(*vehicle) : nullptr;
}
}  // namespace

// ---- yellow

const CObjectId& YellowFlag::Params::StaticClassID() {
  static const CObjectId s_id("YellowFlagParams");
  return s_id;
}
const CObjectId& YellowFlag::StaticClassID() {
  static const CObjectId s_id("YellowFlag");
  return s_id;
}

YellowFlag::YellowFlag()
    : VehicleFlag("Race/Vehicle/Flags/YellowFlagRaised", "Race/Vehicle/Flags/YellowFlagLowered") {}

// True as soon as one vehicle passes both the time and the distance test. When no fall qualifies
// any more it returns false, and the base Update lowers the flag, which is what sets off the green
// one.
bool YellowFlag::ShouldBeRaised(float, CZL_BaseVehicle* const* vehicles, int count) {
  // Returning the current state makes the base Update see no change, which saves the search for
  // riders whose flag cannot move anyway.
  if (KeepsItsState()) return Raised;
  if (m_pPlayComponent == nullptr || vehicles == nullptr) return false;
  const Params& config = ParamsAs<Params>();
  for (int i = 0; i < count; ++i) {
    const CZL_PlayComponent* other = PlayOf(vehicles[i]);
    // A FallTime of 0 or less counts as no fall. Writing the test as a negated comparison also
    // rejects a NaN.
    if (other == nullptr || !(other->FallTime > 0.0f)) continue;
    const float t = m_pPlayComponent->RaceTime - other->FallTime;
    // With a YellowFlagDuration of 5, a fall at 100 counts from RaceTime 100 up to, but not
    // including, 105. A fall time later than this rider's RaceTime gives a negative t and is
    // ignored.
    if (!(t >= 0.0f && t < config.YellowFlagDuration)) continue;
    const float d = m_pPlayComponent->DistanceFromFinishLine - other->DistanceFromFinishLine;
    // The window is lopsided and excludes both ends. With Front 50 and Back 10, distances of 300
    // here and 260 there give d = 40, which raises the flag; 300 and 320 give d = -20, which does
    // not.
    if (d < config.YellowFlagDistanceFront && d > -config.YellowFlagDistanceBack) return true;
  }
  return false;
}

// ---- green

const CObjectId& GreenFlag::Params::StaticClassID() {
  static const CObjectId s_id("GreenFlagParams");
  return s_id;
}
const CObjectId& GreenFlag::StaticClassID() {
  static const CObjectId s_id("GreenFlag");
  return s_id;
}

// Binding just ties the handler to this object; no event can arrive until Init subscribes it.
GreenFlag::GreenFlag()
    : VehicleFlag("Race/Vehicle/Flags/GreenFlagRaised", "Race/Vehicle/Flags/GreenFlagLowered") {
  m_YellowLoweredHandler.Bind(this, &GreenFlag::OnYellowLowered);
}

// The handler calls into this object, so it leaves the registry before the object's members are
// destroyed.
GreenFlag::~GreenFlag() { m_YellowLoweredHandler.Leave(); }

void GreenFlag::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                     const PlayElement::Settings* settings, const PlayElement::Params* params) {
  // The base Init comes first, since SubscribeOwn writes this vehicle's index into the
  // subscription path.
  VehicleFlag::Init(component, vehicle, ai, settings, params);
  SubscribeOwn(m_YellowLoweredHandler, "Race/Vehicle/Flags/YellowFlagLowered", CAbsRace::VehicleEventParams::GetMetadata());
}

// The event record goes unread because the subscription already filters by vehicle. If the flag is
// up, the handler returns early, so a second yellow does not restart the running time.
void GreenFlag::OnYellowLowered(CAbsRace::VehicleEventParams&) {
  if (Raised) return;
  RaiseIfEnabled();
  m_fGreenTime = 0.0f;
}

void GreenFlag::Reset() {
  VehicleFlag::Reset();
  m_fGreenTime = 0.0f;
}

// The base Update tests the time before dt is added, so the rule sees the total of the previous
// update. With Duration 3 and dt 1 the tests see 0, 1, 2, 3 and 4, and the flag comes down on the
// fifth update after it was raised.
void GreenFlag::Update(float dt, CZL_BaseVehicle* const* vehicles, int count) {
  VehicleFlag::Update(dt, vehicles, count);
  if (Raised) m_fGreenTime += dt;
}

// Can end a raised flag but never start one; raising is left to OnYellowLowered and to state read
// from a stream.
bool GreenFlag::ShouldBeRaised(float, CZL_BaseVehicle* const*, int) {
  if (Raised && m_fGreenTime > ParamsAs<Params>().Duration) return false;
  return Raised;
}

// ReadState takes the fields in this same order, the Raised bit and then the time, so both must
// change together.
void GreenFlag::WriteFields(NET::BitRun& run) const {
  VehicleFlag::WriteFields(run);
  run.Real(m_fGreenTime);
}

void GreenFlag::ReadState(NET::BitStream& stream) {
  const bool raised = stream.ReadBit();
  const float greenTime = stream.ReadFloat();
  // Both values are read before this test, so a stream that fails halfway changes neither the flag
  // nor its time.
  if (stream.HasFailed()) return;
  ApplyReadRaised(raised);
  m_fGreenTime = greenTime;
}

// ---- blue

const CObjectId& BlueFlag::Params::StaticClassID() {
  static const CObjectId s_id("BlueFlagParams");
  return s_id;
}
const CObjectId& BlueFlag::StaticClassID() {
  static const CObjectId s_id("BlueFlag");
  return s_id;
}

BlueFlag::BlueFlag()
    : VehicleFlag("Race/Vehicle/Flags/BlueFlagRaised", "Race/Vehicle/Flags/BlueFlagLowered") {}

// True while the vehicle behind is close and on a higher lap, with neither rider in a state that
// rules the flag out. The answer is worked out afresh on each call, so the flag comes down as soon
// as one condition fails.
bool BlueFlag::ShouldBeRaised(float, CZL_BaseVehicle* const* vehicles, int count) {
  if (KeepsItsState()) return Raised;
  if (m_pPlayComponent == nullptr || vehicles == nullptr || m_pVehicle == nullptr) return false;
  const int behind = m_pPlayComponent->m_iVehicleBehind;
  // The index is checked against the vehicles passed in, because it selects an entry of that
  // array; a negative one means the flag stays down or is lowered.
  if (behind < 0 || behind >= count || vehicles[behind] == nullptr) return false;
  const CZL_PlayComponent* other = PlayOf(vehicles[behind]);
  const CZL_PhysicsComponent* otherVehicle = vehicles[behind]->GetPhysicsComponent();
  if (other == nullptr || otherVehicle == nullptr) return false;
  const float gap = m_pPlayComponent->GetOpponentDistance(behind);
  const int lap = m_pPlayComponent->GetHighestLap();
  // The gap must be negative and strictly inside the limit. With BlueFlagDistance 30 a gap of -12
  // passes, while 0 and -30 fail. A highest lap of 2 here against 3 behind passes; equal laps do
  // not, so a rider fighting for position gets no blue flag.
  return gap < 0.0f && gap > -ParamsAs<Params>().BlueFlagDistance && lap >= 0 && lap < other->GetHighestLap() &&
         (otherVehicle->m_uiFlags & CZL_PlayComponent::kFlagFinished) == 0 &&
         (m_pVehicle->m_uiFlags & CZL_PlayComponent::kFlagGone) == 0 && !FlagAI::IsInPits(m_pAIComponent) &&
         !FlagAI::IsInPitLane(m_pAIComponent);
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* YellowFlag::Params::GetMetadata() {
  using P = YellowFlag::Params;
  // VehicleFlag::Params::GetMetadata() is evaluated as an argument, so the parent record exists
  // before this one is described. The 3 has to match the number of Add calls.
  return DescribeClass<P, 3>(
      {"YellowFlagParams", VehicleFlag::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("YellowFlagDuration", offsetof(P, YellowFlagDuration), sizeof(GReal));
        p.Add<GReal>("YellowFlagDistanceFront", offsetof(P, YellowFlagDistanceFront), sizeof(GReal));
        p.Add<GReal>("YellowFlagDistanceBack", offsetof(P, YellowFlagDistanceBack), sizeof(GReal));
      });
}

KIV::Metadata::Class* YellowFlag::GetMetadata() {
  using E = YellowFlag;
  return DescribeClass<E, 1>({"YellowFlag", VehicleFlag::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(E, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* GreenFlag::Params::GetMetadata() {
  using P = GreenFlag::Params;
  return DescribeClass<P, 1>({"GreenFlagParams", VehicleFlag::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GReal>("Duration", offsetof(P, Duration), sizeof(GReal)); });
}

KIV::Metadata::Class* GreenFlag::GetMetadata() {
  using E = GreenFlag;
  return DescribeClass<E, 1>({"GreenFlag", VehicleFlag::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(E, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* BlueFlag::Params::GetMetadata() {
  using P = BlueFlag::Params;
  return DescribeClass<P, 1>({"BlueFlagParams", VehicleFlag::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("BlueFlagDistance", offsetof(P, BlueFlagDistance), sizeof(GReal));
                             });
}

KIV::Metadata::Class* BlueFlag::GetMetadata() {
  using E = BlueFlag;
  return DescribeClass<E, 1>({"BlueFlag", VehicleFlag::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(E, Dummy), sizeof(GBool)); });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedWarningFlagsClasses[];
// A namespace-scope const has internal linkage in C++ unless declared extern first, as above. With
// external linkage the array has to be emitted, though nothing here reads it.
const KIV::Metadata::Class* const g_forcedWarningFlagsClasses[] = {
    YellowFlag::Params::GetMetadata(),
    YellowFlag::GetMetadata(),
    GreenFlag::Params::GetMetadata(),
    GreenFlag::GetMetadata(),
    BlueFlag::Params::GetMetadata(),
    BlueFlag::GetMetadata()};

#pragma GCC diagnostic pop
