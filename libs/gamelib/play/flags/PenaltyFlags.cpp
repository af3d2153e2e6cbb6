/*
 * Raises and lowers three penalty flags in answer to race events. A cut event reaches the OnCut of
 * all three, which count it or raise at once, while ShouldBeRaised gives the state a flag should
 * have in the current step. The flags influence each other in two ways: the black flag listens to
 * the ride-through flag's raise and lower events, and the black-and-white flag asks its
 * ride-through sibling directly. Counters and flag state go through WriteFields and ReadState,
 * which must keep the same field order. The last part describes the classes and their parameters
 * as metadata.
 */
#include "gamelib/play/flags/PenaltyFlags.h"

#include <bit>
#include <cstddef>

#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/flags/FlagAI.h"
#include "gamelib/playelements/Respawn.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
constexpr const char* kCutPath = "Race/Vehicle/CutTrack";
}  // namespace

// ---- ride-through

const CObjectId& RideThroughFlag::Params::StaticClassID() {
  static const CObjectId s_id("RideThroughFlagParams");
  return s_id;
}
const CObjectId& RideThroughFlag::StaticClassID() {
  static const CObjectId s_id("RideThroughFlag");
  return s_id;
}

// The constructor only ties the handler to its method; the subscription follows in Init, once the
// base class has its component and vehicle.
RideThroughFlag::RideThroughFlag()
    : VehicleFlag("Race/Vehicle/Flags/RideThroughFlagRaised", "Race/Vehicle/Flags/RideThroughFlagLowered") {
  m_CutHandler.Bind(this, &RideThroughFlag::OnCut);
}
RideThroughFlag::~RideThroughFlag() { m_CutHandler.Leave(); }

void RideThroughFlag::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                           const PlayElement::Settings* settings, const PlayElement::Params* params) {
  VehicleFlag::Init(component, vehicle, ai, settings, params);
  SubscribeOwn(m_CutHandler, kCutPath, CutTrackDetector::TrackCutEventParams::GetMetadata());
}

void RideThroughFlag::OnCut(CutTrackDetector::TrackCutEventParams&) {
  ++CurrentNumCuts;
  // With the default of 2 the first cut gives 1 and nothing happens, the second gives 2 and
  // raises. Testing with >= lets a later cut raise the flag if it could not go up at exactly 2. A
  // limit of 0 raises at the first cut, unlike in BlackFlag, and a negative one becomes a huge
  // unsigned number that is practically out of reach.
  if (CurrentNumCuts >= static_cast<KIV::uint32>(ParamsAs<Params>().NumCutsToRaise) && !Raised) RaiseIfEnabled();
}

bool RideThroughFlag::ShouldBeRaised(float, CZL_BaseVehicle* const*, int) {
  // Entering the pit lane serves the penalty. Elsewhere the current state is returned, so this
  // test keeps a raised flag up but cannot raise one; that is left to OnCut.
  return FlagAI::IsInPitLane(m_pAI) ? false : Raised;
}

void RideThroughFlag::Lower() {
  VehicleFlag::Lower();
  // Counting starts afresh after a served penalty, so with the default limit it takes two new cuts
  // to raise the flag again.
  CurrentNumCuts = 0;
}

void RideThroughFlag::Reset() {
  VehicleFlag::Reset();
  CurrentNumCuts = 0;
}

void RideThroughFlag::WriteFields(NET::BitRun& run) const {
  // The base class writes first; ReadState expects the raised bit ahead of the count.
  VehicleFlag::WriteFields(run);
  run.UInt32(CurrentNumCuts);
}

void RideThroughFlag::ReadState(NET::BitStream& stream) {
  const bool raised = stream.ReadBit();
  const KIV::uint32 cuts = stream.ReadUInt32();
  // Both values are read before either is applied, so a stream that ends early leaves the flag as
  // it was.
  if (stream.HasFailed()) return;
  ApplyReadRaised(raised);
  CurrentNumCuts = cuts;
}

// ---- black

const CObjectId& BlackFlag::Params::StaticClassID() {
  static const CObjectId s_id("BlackFlagParams");
  return s_id;
}
const CObjectId& BlackFlag::StaticClassID() {
  static const CObjectId s_id("BlackFlag");
  return s_id;
}

BlackFlag::BlackFlag()
    : VehicleFlag("Race/Vehicle/Flags/BlackFlagRaised", "Race/Vehicle/Flags/BlackFlagLowered") {
  m_CutHandler.Bind(this, &BlackFlag::OnCut);
  m_EndLapHandler.Bind(this, &BlackFlag::OnEndLap);
  m_RideThroughRaisedHandler.Bind(this, &BlackFlag::OnRideThroughRaised);
  m_RideThroughLoweredHandler.Bind(this, &BlackFlag::OnRideThroughLowered);
  m_WrongWayHandler.Bind(this, &BlackFlag::OnWrongWayRespawned);
}

// The handlers leave in the reverse order of their binding, before the members themselves are
// destroyed.
BlackFlag::~BlackFlag() {
  m_WrongWayHandler.Leave();
  m_RideThroughLoweredHandler.Leave();
  m_RideThroughRaisedHandler.Leave();
  m_EndLapHandler.Leave();
  m_CutHandler.Leave();
}

void BlackFlag::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                     const PlayElement::Settings* settings, const PlayElement::Params* params) {
  VehicleFlag::Init(component, vehicle, ai, settings, params);
  const KIV::Metadata::Class* vehicleEvent = CAbsRace::VehicleEventParams::GetMetadata();
  SubscribeOwn(m_CutHandler, kCutPath, CutTrackDetector::TrackCutEventParams::GetMetadata());
  SubscribeOwn(m_EndLapHandler, "Race/Session/Vehicle/EndLap", CAbsRace::EndLapEventParams::GetMetadata());
  // These two paths are the ones RideThroughFlag passes to its base constructor. They are the sole
  // link from that flag to this one, so a renamed path must change in both places.
  SubscribeOwn(m_RideThroughRaisedHandler, "Race/Vehicle/Flags/RideThroughFlagRaised", vehicleEvent);
  SubscribeOwn(m_RideThroughLoweredHandler, "Race/Vehicle/Flags/RideThroughFlagLowered", vehicleEvent);
  SubscribeOwn(m_WrongWayHandler, "Race/Vehicle/Flags/WrongWayRespawned", vehicleEvent);
}

void BlackFlag::OnCut(CutTrackDetector::TrackCutEventParams&) {
  ++CurrentNumCuts;
  // A limit of 0 switches disqualification by cuts off. With the default limits of 2 and 3, the
  // second cut raises the ride-through and the third the black flag, unless the ride-through was
  // served in between, which puts the count back to 0.
  const KIV::uint32 limit = static_cast<KIV::uint32>(ParamsAs<Params>().NumCutsToRaise);
  if (limit != 0 && CurrentNumCuts >= limit && !Raised) RaiseIfEnabled();
}

void BlackFlag::OnEndLap(CAbsRace::EndLapEventParams&) {
  // Laps count only while a ride-through is owed. The lap in which it was raised counts too, as
  // soon as it ends.
  if (NeedsRideThrough) ++LapsDoneWithRideThrough;
}

void BlackFlag::OnRideThroughRaised(CAbsRace::VehicleEventParams&) { NeedsRideThrough = true; }

void BlackFlag::OnRideThroughLowered(CAbsRace::VehicleEventParams&) {
  // Serving the ride-through also forgives the cuts counted here.
  NeedsRideThrough = false;
  CurrentNumCuts = 0;
  LapsDoneWithRideThrough = 0;
}

void BlackFlag::OnWrongWayRespawned(CAbsRace::VehicleEventParams&) {
  // One such respawn is enough; no count is kept for it.
  if (!Raised) RaiseIfEnabled();
}

bool BlackFlag::ShouldBeRaised(float, CZL_BaseVehicle* const*, int) {
  const Params& config = ParamsAs<Params>();
  // With the defaults, a rider who owes a ride-through and has ended one lap since gets the flag
  // once less than 30 from the finish line; at exactly 30 the test still fails. A rider in the pit
  // lane is spared, because that is where the penalty is served.
  if (NeedsRideThrough && LapsDoneWithRideThrough >= static_cast<KIV::uint32>(config.MaxAllowedRideThroughLaps) &&
      m_pPlayComponent != nullptr && config.FinishLineCheckDistance > m_pPlayComponent->RealDistanceFromFinishLine &&
      !FlagAI::IsInPitLane(m_pAI)) {
    return true;
  }
  // Without an overdue ride-through the flag keeps its state, so one raised by cuts or by a
  // wrong-way respawn stays up.
  return Raised;
}

void BlackFlag::Update(float dt, CZL_BaseVehicle* const* vehicles, int count) {
  // The base step comes first, so the test below sees the flag's state after it, and a flag that
  // goes up there already collects this step's dt.
  VehicleFlag::Update(dt, vehicles, count);
  if (!Raised) return;
  m_fRaisedTime += dt;
  const Params& config = ParamsAs<Params>();
  // With a delay of 2.0 and steps of 0.5 the first three raised steps return here and the fourth
  // goes on. A delay of 0 ends the race in the first raised step.
  if (!config.EndRaceWhenRaised || m_bRaceEndRequested || m_fRaisedTime < config.EndRaceDelay) return;
  const CAbsRace* race = GetCurrentRace();
  SessionRaceElement* session = race != nullptr ? race->GetSessionElement() : nullptr;
  // The request is not marked as done here, so the next step tries again.
  if (session == nullptr || m_pPlayComponent == nullptr) return;
  session->FinishVehicle(m_pPlayComponent->GetVehicle());
  // This keeps FinishVehicle from being called in every later step. Lower leaves it set, so a flag
  // raised a second time does not finish the vehicle again; Reset clears it.
  m_bRaceEndRequested = true;
}

void BlackFlag::Raise() {
  VehicleFlag::Raise();
  if (m_pPlayComponent != nullptr) {
    // The mark in the results outlives the flag: neither Lower nor Reset of this class takes it
    // back.
    if (CAbsVehicleResults* results = m_pPlayComponent->GetResults()) results->bBlackFlag = true;
  }
  if (m_pVehicle != nullptr) m_pVehicle->SetCollisionsBetweenVehicles(false);
}

void BlackFlag::RestoreCollisions() {
  if (m_pVehicle == nullptr) return;
  const CAbsRace* race = GetCurrentRace();
  const CAbsRaceSettings* settings = race != nullptr ? race->GetSettings() : nullptr;
  // Without a race or its settings, collisions are switched on.
  m_pVehicle->SetCollisionsBetweenVehicles(settings == nullptr || settings->AllowVehicleCollision);
}

// A bike just put back rides untouchable until the place about it is clear: its respawn element's
// check turns it solid then (and leaves it apart while a black flag is up).
bool BlackFlag::IsPutBackCheckRunning() const {
  return m_pPlayComponent != nullptr &&
         m_pPlayComponent->AnyPlayElementOf<Respawn>([](const Respawn& respawn) { return respawn.IsAfterRespawnCheckRunning(); });
}

void BlackFlag::Lower() {
  VehicleFlag::Lower();
  // The delay before the race end is measured anew for each raising.
  m_fRaisedTime = 0.0f;
  // While the respawn check runs, collisions are left to it; switching them on here could make the
  // bike solid inside another one.
  if (!IsPutBackCheckRunning()) RestoreCollisions();
}

void BlackFlag::Reset() {
  VehicleFlag::Reset();
  CurrentNumCuts = 0;
  NeedsRideThrough = false;
  LapsDoneWithRideThrough = 0;
  m_fRaisedTime = 0.0f;
  m_bRaceEndRequested = false;
  // Unlike Lower, a reset restores collisions without asking whether a respawn check is running.
  RestoreCollisions();
}

void BlackFlag::WriteFields(NET::BitRun& run) const {
  // The base part and the five fields below must stay in the order in which ReadState takes them.
  VehicleFlag::WriteFields(run);
  run.UInt32(CurrentNumCuts);
  run.Bit(NeedsRideThrough);
  run.UInt32(LapsDoneWithRideThrough);
  run.Real(m_fRaisedTime);
  run.Bit(m_bRaceEndRequested);
}

void BlackFlag::ReadState(NET::BitStream& stream) {
  const bool raised = stream.ReadBit();
  const KIV::uint32 cuts = stream.ReadUInt32();
  const bool needs = stream.ReadBit();
  const KIV::uint32 laps = stream.ReadUInt32();
  const float raisedTime = stream.ReadFloat();
  const bool ended = stream.ReadBit();
  // All five fields or none.
  if (stream.HasFailed()) return;
  // The raised state is applied before the other fields, so whatever it changes in them, such as
  // the time that Lower zeroes, is overwritten with the values read.
  ApplyReadRaised(raised);
  CurrentNumCuts = cuts;
  NeedsRideThrough = needs;
  LapsDoneWithRideThrough = laps;
  m_fRaisedTime = raisedTime;
  m_bRaceEndRequested = ended;
}

// ---- black and white

const CObjectId& BlackAndWhiteFlag::Params::StaticClassID() {
  static const CObjectId s_id("BlackAndWhiteFlagParams");
  return s_id;
}
const CObjectId& BlackAndWhiteFlag::StaticClassID() {
  static const CObjectId s_id("BlackAndWhiteFlag");
  return s_id;
}

BlackAndWhiteFlag::BlackAndWhiteFlag()
    : VehicleFlag("Race/Vehicle/Flags/BlackAndWhiteFlagRaised", "Race/Vehicle/Flags/BlackAndWhiteFlagLowered") {
  m_CutHandler.Bind(this, &BlackAndWhiteFlag::OnCut);
}
BlackAndWhiteFlag::~BlackAndWhiteFlag() { m_CutHandler.Leave(); }

void BlackAndWhiteFlag::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                             const PlayElement::Settings* settings, const PlayElement::Params* params) {
  VehicleFlag::Init(component, vehicle, ai, settings, params);
  SubscribeOwn(m_CutHandler, kCutPath, CutTrackDetector::TrackCutEventParams::GetMetadata());
}

void BlackAndWhiteFlag::OnPlayElementsCreated() {
  // The sibling is looked up here and not in Init, because it may be created after this flag. The
  // name must equal the one in RideThroughFlag::StaticClassID.
  static const CObjectId s_rideThrough("RideThroughFlag");
  PlayElement* sibling = m_pPlayComponent != nullptr ? m_pPlayComponent->FindPlayElement(s_rideThrough) : nullptr;
  // A vehicle without a ride-through flag leaves this null, which then counts as not raised.
  m_pRideThrough = sibling != nullptr ? sibling->AsVehicleFlag() : nullptr;
}

bool BlackAndWhiteFlag::IsRideThroughRaised() const { return m_pRideThrough != nullptr && m_pRideThrough->IsRaised(); }

void BlackAndWhiteFlag::OnCut(CutTrackDetector::TrackCutEventParams&) {
  // The warning gives way to the heavier penalty, and a cut while the warning is already up
  // changes nothing here.
  if (IsRideThroughRaised() || Raised) return;
  RaiseIfEnabled();
  if (!ParamsAs<Params>().InvalidatesLap) return;
  const CAbsRace* race = GetCurrentRace();
  CAbsVehicleData* data =
      race != nullptr && m_pPlayComponent != nullptr ? race->GetVehicleDataOf(m_pPlayComponent->GetVehicle()) : nullptr;
  // Without a race, play component or vehicle data there is no lap to mark, and the flag's own
  // state is unaffected.
  if (data == nullptr) return;
  data->ValidLap = false;
  data->NoBestLap = true;
}

bool BlackAndWhiteFlag::ShouldBeRaised(float, CZL_BaseVehicle* const*, int) {
  // With the ride-through's default limit of 2, the first cut shows this warning and the second
  // raises the ride-through, whereupon this answer turns false.
  return IsRideThroughRaised() ? false : Raised;
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RideThroughFlag::Params::GetMetadata() {
  using P = RideThroughFlag::Params;
  // The number in the template arguments matches the count of p.Add calls, here and in the records
  // below, so a new property has to change both. The base class's record is passed as the parent.
  return DescribeClass<P, 1>(
      {"RideThroughFlagParams", VehicleFlag::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GInt>("NumCutsToRaise", offsetof(P, NumCutsToRaise), sizeof(GInt)); });
}

KIV::Metadata::Class* RideThroughFlag::GetMetadata() {
  using E = RideThroughFlag;
  return DescribeClass<E, 1>({"RideThroughFlag", VehicleFlag::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GInt>("CurrentNumCuts", offsetof(E, CurrentNumCuts), sizeof(GInt));
                             });
}

KIV::Metadata::Class* BlackFlag::Params::GetMetadata() {
  using P = BlackFlag::Params;
  return DescribeClass<P, 5>({"BlackFlagParams", VehicleFlag::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GInt>("NumCutsToRaise", offsetof(P, NumCutsToRaise), sizeof(GInt));
                               p.Add<GInt>("MaxAllowedRideThroughLaps", offsetof(P, MaxAllowedRideThroughLaps),
                                           sizeof(GInt));
                               p.Add<GReal>("FinishLineCheckDistance", offsetof(P, FinishLineCheckDistance),
                                            sizeof(GReal));
                               p.Add<GBool>("EndRaceWhenRaised", offsetof(P, EndRaceWhenRaised), sizeof(GBool));
                               p.Add<GReal>("EndRaceDelay", offsetof(P, EndRaceDelay), sizeof(GReal));
                             });
}

KIV::Metadata::Class* BlackFlag::GetMetadata() {
  using E = BlackFlag;
  // The raised time and the race-end mark are not described here, though WriteFields carries them.
  return DescribeClass<E, 3>({"BlackFlag", VehicleFlag::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GInt>("CurrentNumCuts", offsetof(E, CurrentNumCuts), sizeof(GInt));
                               p.Add<GBool>("NeedsRideThrough", offsetof(E, NeedsRideThrough), sizeof(GBool));
                               p.Add<GInt>("LapsDoneWithRideThrough", offsetof(E, LapsDoneWithRideThrough),
                                           sizeof(GInt));
                             });
}

KIV::Metadata::Class* BlackAndWhiteFlag::Params::GetMetadata() {
  using P = BlackAndWhiteFlag::Params;
  return DescribeClass<P, 1>(
      {"BlackAndWhiteFlagParams", VehicleFlag::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GBool>("InvalidatesLap", offsetof(P, InvalidatesLap), sizeof(GBool)); });
}

KIV::Metadata::Class* BlackAndWhiteFlag::GetMetadata() {
  using E = BlackAndWhiteFlag;
  return DescribeClass<E, 1>({"BlackAndWhiteFlag", VehicleFlag::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(E, Dummy), sizeof(GBool)); });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedPenaltyFlagsClasses[];
// A const array at namespace scope has internal linkage by default; the extern declaration before
// it makes it visible to other translation units. Its initialisers build the records in the order
// listed.
const KIV::Metadata::Class* const g_forcedPenaltyFlagsClasses[] = {
    RideThroughFlag::Params::GetMetadata(),
    RideThroughFlag::GetMetadata(),
    BlackFlag::Params::GetMetadata(),
    BlackFlag::GetMetadata(),
    BlackAndWhiteFlag::Params::GetMetadata(),
    BlackAndWhiteFlag::GetMetadata()};

#pragma GCC diagnostic pop
