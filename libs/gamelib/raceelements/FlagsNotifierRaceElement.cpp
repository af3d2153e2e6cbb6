/*
 * Announces stretches of track under yellow, green, blue and chequered flags as events carrying a
 * FlagZoneDescriptor. The element's Setup gives three notifiers the vehicle list and their
 * settings. Update then polls blue and chequered zones per vehicle and runs down the yellow
 * timers, while falls and finishes arrive through subscriptions. Yellow and green zones live in
 * lists that grow and shrink; blue and chequered ones sit in arrays indexed by vehicle. Start and
 * end go out on the same event, told apart by ActivationTime, which is positive for an open blue
 * or chequered zone and -1 after EndZone.
 */
#include "gamelib/raceelements/FlagsNotifierRaceElement.h"

#include <cstddef>

#include "gamelib/play/PlayManager.h"
#include "gamelib/RaceServices.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayElement.h"
#include "gamelib/play/flags/VehicleFlag.h"
#include "gamelib/play/flags/WarningFlags.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr KIV::uint16 kFlagsNoYellowZone = 0x08 | 0x40 | 0x2000;  // out of the running, or remote
constexpr KIV::uint16 kFlagFinishedFrozen = 0x100;

// One counter serves every notifier, so a zone id is not repeated between flag colours. Yellow and
// green pairs also depend on its consecutive values.
KIV::int32 g_zoneCounter = 0;

// Without a registry the handle is left as it was. The descriptor metadata set on the node is the
// same type that PublishZone passes when firing.
void DeclareZoneEvent(EventRegistry::EventNode*& handle, const char* path) {
  EventRegistry* events = EventRegistry::GetInstance();
  if (events == nullptr) return;
  events->AssignNode(handle, path);
  if (handle != nullptr) handle->SetParams(FlagZoneDescriptor::GetMetadata());
}

// Assigning a null path gives the node up. The handle is cleared even when the registry is already
// gone, so a second call does nothing.
void ReleaseZoneEvent(EventRegistry::EventNode*& handle) {
  if (handle == nullptr) return;
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(handle, nullptr);
  handle = nullptr;
}

// Zones change all the same when their node was not declared.
void PublishZone(EventRegistry::EventNode* node, FlagZoneDescriptor& zone) {
  if (node != nullptr) node->Fire(FlagZoneDescriptor::GetMetadata(), &zone);
}

// The time is changed before the event fires, so listeners receive the ended zone with its id and
// range intact and ActivationTime at -1.
void EndZone(EventRegistry::EventNode* node, FlagZoneDescriptor& zone) {
  zone.ActivationTime = -1.0f;
  PublishZone(node, zone);
}

// Returns null for a missing list or an index out of range, so callers can pass event data
// straight in and test just the result.
CZL_BaseVehicle* ZoneVehicleAt(const RaceVehicleList* vehicles, int index) {
  return vehicles != nullptr && index >= 0 && index < vehicles->Count() ? (*vehicles)[index] : nullptr;
}

CZL_PlayComponent* ZonePlayOf(CZL_BaseVehicle* vehicle) {
  return vehicle != nullptr ? CZL_PlayComponent::Of(*vehicle) : nullptr;
}

// A vehicle without a physics component reports no flags, so none of the exclusion masks applies
// to it.
KIV::uint16 ZoneVehicleFlags(const CZL_BaseVehicle* vehicle) {
  const CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  return physics != nullptr ? physics->m_uiFlags : 0;
}

// Old entries are dropped without an end event, so zones still open at this point go silently.
void ResizeZones(KIV::CGrowableArray<FlagZoneDescriptor>& zones, int count) {
  zones.Clear();
  for (int i = 0; i < count; ++i) zones.PushBack(FlagZoneDescriptor());
}

}  // namespace

KIV::int32 NextFlagZoneId() { return g_zoneCounter++; }

// ---- yellow and green zones

YellowZoneNotifier::YellowZoneNotifier() {
  DeclareZoneEvent(m_pYellowEvent, "Race/YellowFlag");
  DeclareZoneEvent(m_pGreenEvent, "Race/GreenFlag");
}

YellowZoneNotifier::~YellowZoneNotifier() {
  ReleaseZoneEvent(m_pYellowEvent);
  ReleaseZoneEvent(m_pGreenEvent);
  m_FallHandler.Leave();
}

// Vehicle 0 stands in for the whole field: its YellowFlag parameters supply the duration and
// distances used for any vehicle that falls. If it has no such element, the notifier is switched
// off and this call makes no subscription.
void YellowZoneNotifier::Setup(const RaceVehicleList* vehicles, float greenExtent, KIV::int32 yellowPriority,
                               KIV::int32 greenPriority) {
  m_pVehicles = vehicles;
  const int count = vehicles != nullptr ? vehicles->Count() : 0;
  // Room for one zone per vehicle is only a starting capacity. Nothing stops a vehicle from
  // falling again while its earlier zone is open, and each fall adds a new pair.
  YellowZoneActive.Reserve(count);
  GreenZoneActive.Reserve(count);
  const CZL_PlayComponent* play = ZonePlayOf(ZoneVehicleAt(vehicles, 0));
  const PlayElement* yellow = play != nullptr ? play->FindPlayElement(CObjectId("YellowFlag")) : nullptr;
  if (yellow == nullptr) {
    Active = false;
    return;
  }
  const auto& params = yellow->ParamsAs<YellowFlag::Params>();
  YellowFlagDuration = params.YellowFlagDuration;
  YellowZoneDistanceFront = params.YellowFlagDistanceFront;
  YellowZoneDistanceBack = params.YellowFlagDistanceBack;
  GreenZoneExtent = greenExtent;
  m_iYellowPriority = yellowPriority;
  m_iGreenPriority = greenPriority;
  m_FallHandler.Bind(this, &YellowZoneNotifier::OnFall);
  m_FallHandler.Subscribe("PhysicsComponent/Fall", CAbsRace::VehicleEventParams::GetMetadata());
  Active = true;
}

void YellowZoneNotifier::OnFall(CAbsRace::VehicleEventParams& params) {
  // A vehicle index outside the race's vehicles names no one.
  CZL_BaseVehicle* vehicle = ZoneVehicleAt(m_pVehicles, params.m_iVehicleIndex);
  if (!Active || vehicle == nullptr || (ZoneVehicleFlags(vehicle) & kFlagsNoYellowZone) != 0) return;
  const CZL_PlayComponent* play = ZonePlayOf(vehicle);
  if (play == nullptr) return;
  // With a fall at 1000, 50 back, 100 front and a green extent of 200, yellow covers 950 to 1100
  // and green 1100 to 1300.
  const float p = play->GetTrackPosition();
  FlagZoneDescriptor yellow;
  yellow.Id = NextFlagZoneId();
  yellow.Priority = m_iYellowPriority;
  yellow.StartSplinePoint = p - YellowZoneDistanceBack;
  yellow.EndSplinePoint = p + YellowZoneDistanceFront;
  yellow.ActivationTime = YellowFlagDuration;
  YellowZoneActive.PushBack(yellow);
  PublishZone(m_pYellowEvent, yellow);
  FlagZoneDescriptor green;
  // Update finds the green partner as the yellow id plus one, so no other id may be drawn between
  // the two calls.
  green.Id = NextFlagZoneId();
  green.Priority = m_iGreenPriority;
  green.StartSplinePoint = yellow.EndSplinePoint;
  green.EndSplinePoint = yellow.EndSplinePoint + GreenZoneExtent;
  // This time is never counted down for green; the zone ends together with its yellow partner.
  green.ActivationTime = YellowFlagDuration;
  GreenZoneActive.PushBack(green);
  PublishZone(m_pGreenEvent, green);
}

// Counts down each yellow zone and removes it, with its green partner, on the call after its time
// runs out. With 0.01 left and a dt of 0.02 the time becomes -0.01 now, and the next call ends the
// zone.
void YellowZoneNotifier::Update(float dt) {
  if (!Active) return;
  int i = 0;
  while (i < YellowZoneActive.Count()) {
    FlagZoneDescriptor& yellow = YellowZoneActive[i];
    if (yellow.ActivationTime > 0.0f) {
      yellow.ActivationTime -= dt;
      ++i;
      continue;
    }
    // Green ends before its yellow is erased, because the yellow id is the only link between them.
    // Having no partner is harmless: the loop then finds nothing.
    for (int g = 0; g < GreenZoneActive.Count(); ++g) {
      if (GreenZoneActive[g].Id != yellow.Id + 1) continue;
      FlagZoneDescriptor green = GreenZoneActive[g];
      EndZone(m_pGreenEvent, green);
      GreenZoneActive.EraseAt(g);
      break;
    }
    // A copy is published, still holding its run-down time of zero or less rather than the -1 that
    // EndZone sets. The index does not advance after the erase, because another entry now occupies
    // position i.
    FlagZoneDescriptor expired = yellow;
    PublishZone(m_pYellowEvent, expired);
    YellowZoneActive.EraseAt(i);
  }
}

// Publishes an end for every zone before emptying each list. The fall subscription and Active are
// left alone, so a later fall can open new zones.
void YellowZoneNotifier::Clear() {
  for (FlagZoneDescriptor& zone : YellowZoneActive) EndZone(m_pYellowEvent, zone);
  YellowZoneActive.Clear();
  for (FlagZoneDescriptor& zone : GreenZoneActive) EndZone(m_pGreenEvent, zone);
  GreenZoneActive.Clear();
}

// ---- blue zones

BlueZoneNotifier::BlueZoneNotifier() { DeclareZoneEvent(m_pBlueEvent, "Race/BlueFlag"); }

BlueZoneNotifier::~BlueZoneNotifier() { ReleaseZoneEvent(m_pBlueEvent); }

// Works on an all-or-nothing basis: a single vehicle without a BlueFlag element leaves the
// notifier inactive for the whole field. Otherwise m_BlueFlags and BlueZoneActive line up, entry i
// of both belonging to vehicle i.
void BlueZoneNotifier::Setup(const RaceVehicleList* vehicles, float extent, KIV::int32 priority) {
  m_pVehicles = vehicles;
  const int count = vehicles != nullptr ? vehicles->Count() : 0;
  ResizeZones(BlueZoneActive, count);
  m_BlueFlags.Clear();
  BlueZoneExtent = extent;
  m_iPriority = priority;
  Active = false;
  for (int i = 0; i < count; ++i) {
    const CZL_PlayComponent* play = ZonePlayOf((*vehicles)[i]);
    PlayElement* element = play != nullptr ? play->FindPlayElement(CObjectId("BlueFlag")) : nullptr;
    VehicleFlag* flag = element != nullptr ? element->AsVehicleFlag() : nullptr;
    if (flag == nullptr) {
      m_BlueFlags.Clear();
      return;
    }
    BlueZoneActive[i].ActivationTime = -1.0f;
    m_BlueFlags.PushBack(flag);
  }
  Active = count > 0;
}

// Keeps at most one blue zone per vehicle, opened where the vehicle is when its flag goes up and
// replaced once the vehicle leaves it.
void BlueZoneNotifier::UpdateVehicle(int index) {
  if (!Active || index < 0 || index >= m_BlueFlags.Count() || index >= BlueZoneActive.Count()) return;
  FlagZoneDescriptor& zone = BlueZoneActive[index];
  if (!m_BlueFlags[index]->IsRaised()) {
    if (zone.IsActive()) EndZone(m_pBlueEvent, zone);
    return;
  }
  const CZL_PlayComponent* play = ZonePlayOf(ZoneVehicleAt(m_pVehicles, index));
  if (play == nullptr) return;
  const float p = play->GetTrackPosition();
  if (zone.IsActive()) {
    // With an extent of 200, a zone opened at 1000 holds up to and including 1200. At 1201 it is
    // ended and a new one from 1201 to 1401 is published under a fresh id.
    if (p >= zone.StartSplinePoint && p <= zone.EndSplinePoint) return;
    EndZone(m_pBlueEvent, zone);
  } else {
    zone.Priority = m_iPriority;
  }
  zone.Id = NextFlagZoneId();
  zone.StartSplinePoint = p;
  // Only marks the zone as open. Blue zones have no timer; they end when the flag drops, the
  // vehicle leaves the stretch, or Clear runs.
  zone.ActivationTime = 1.0f;
  zone.EndSplinePoint = p + BlueZoneExtent;
  PublishZone(m_pBlueEvent, zone);
}

// Entries are marked as ended but not removed, because UpdateVehicle needs one slot per vehicle.
void BlueZoneNotifier::Clear() {
  for (FlagZoneDescriptor& zone : BlueZoneActive) {
    if (zone.ActivationTime >= 0.0f) EndZone(m_pBlueEvent, zone);
  }
}

// ---- chequered zones

ChequeredZoneNotifier::ChequeredZoneNotifier() { DeclareZoneEvent(m_pChequeredEvent, "Race/Chequered"); }

ChequeredZoneNotifier::~ChequeredZoneNotifier() {
  ReleaseZoneEvent(m_pChequeredEvent);
  m_FinishHandler.Leave();
}

void ChequeredZoneNotifier::Setup(CAbsRace* race, const RaceVehicleList* vehicles, float startDistance,
                                  KIV::int32 priority) {
  m_pRace = race;
  m_pVehicles = vehicles;
  m_fStartDistance = startDistance;
  m_iPriority = priority;
  // Written as a negated comparison so that NaN disables the notifier as well as zero and negative
  // distances. The return comes before the subscription and before the zones are rebuilt.
  if (!(startDistance > 0.0f)) {
    Active = false;
    return;
  }
  Active = true;
  m_FinishHandler.Bind(this, &ChequeredZoneNotifier::OnFinished);
  m_FinishHandler.Subscribe("Race/Vehicle/Finished", CAbsRace::VehicleEventParams::GetMetadata());
  const float length = race != nullptr ? CZL_PlayManager::MainSplineLengthOf(*race) : 0.0f;
  ResizeZones(m_Zones, vehicles != nullptr ? vehicles->Count() : 0);
  // Each vehicle gets the same fixed stretch up to the finish: a length of 5000 and a start
  // distance of 300 give 4700 to 5000. Later only the id and ActivationTime change.
  for (FlagZoneDescriptor& zone : m_Zones) {
    zone.Priority = priority;
    zone.ActivationTime = -1.0f;
    zone.StartSplinePoint = length - startDistance;
    zone.EndSplinePoint = length;
  }
}

void ChequeredZoneNotifier::UpdateVehicle(int index) {
  if (!Active || m_pRace == nullptr || !m_pRace->RaceStarted || index < 0 || index >= m_Zones.Count()) return;
  CZL_BaseVehicle* vehicle = ZoneVehicleAt(m_pVehicles, index);
  const CZL_PlayComponent* play = ZonePlayOf(vehicle);
  // Vehicles with this flag are passed over, so a zone that OnFinished has ended is not opened
  // again for them.
  if (play == nullptr || (ZoneVehicleFlags(vehicle) & kFlagFinishedFrozen) != 0) return;
  FlagZoneDescriptor& zone = m_Zones[index];
  // Opens once the remaining distance is strictly below the start distance. Nothing here closes
  // the zone if the distance grows again; that is left to OnFinished and Clear.
  if (m_fStartDistance > play->RealDistanceFromFinishLine && !zone.IsActive()) {
    zone.Id = NextFlagZoneId();
    zone.ActivationTime = 1.0f;
    PublishZone(m_pChequeredEvent, zone);
  }
}

// Does not test Active: after a Deactivate, Clear has already ended the zones, so there is nothing
// left to publish.
void ChequeredZoneNotifier::OnFinished(CAbsRace::VehicleEventParams& params) {
  const int index = params.m_iVehicleIndex;
  if (index < 0 || index >= m_Zones.Count()) return;
  if (m_Zones[index].IsActive()) EndZone(m_pChequeredEvent, m_Zones[index]);
}

void ChequeredZoneNotifier::Clear() {
  for (FlagZoneDescriptor& zone : m_Zones) {
    if (zone.IsActive()) EndZone(m_pChequeredEvent, zone);
  }
}

// ---- the element

const KIV::uint64& FlagsNotifierRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("FlagsNotifierRaceElementConfig");
  return s_id;
}
RaceElement* FlagsNotifierRaceElement::Config::CreateElement() const { return MemNew<FlagsNotifierRaceElement>(); }

const KIV::uint64& FlagsNotifierRaceElement::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("FlagsNotifierRaceElement");
  return s_id;
}

void FlagsNotifierRaceElement::Setup(CAbsRace* race) {
  RaceElement::Setup(race);
  CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  // The manager's own list is referenced, not copied, and the notifiers keep the same pointer, so
  // the list has to outlive their use of it.
  m_pVehicles = manager != nullptr ? &manager->GetVehicles() : nullptr;
  // The default settings stand in when there is no configuration or its class id is a different
  // one; the cast below depends on that id check.
  static const Config s_defaults;
  const Config& config = m_pConfig != nullptr && m_pConfig->GetClassID() == Config::StaticClassID()
                             ? *static_cast<const Config*>(m_pConfig)
                             : s_defaults;
  m_YellowZoneNotifier.Setup(m_pVehicles, config.GreenZoneExtent, config.YellowZonePriority, config.GreenZonePriority);
  m_BlueZoneNotifier.Setup(m_pVehicles, config.BlueZoneExtent, config.BlueZonePriority);
  m_ChequeredZoneNotifier.Setup(race, m_pVehicles, config.ChequeredStartDistance, config.ChequeredZonePriority);
}

// Blue and chequered zones are handled vehicle by vehicle, the yellow timers once per step.
// Without step data dt is 0, so running timers hold still.
int FlagsNotifierRaceElement::Update(const StepInfo* step) {
  const int count = m_pVehicles != nullptr ? m_pVehicles->Count() : 0;
  for (int i = 0; i < count; ++i) {
    m_BlueZoneNotifier.UpdateVehicle(i);
    m_ChequeredZoneNotifier.UpdateVehicle(i);
  }
  m_YellowZoneNotifier.Update(step != nullptr ? step->fDeltaTime : 0.0f);
  return 0;
}

// Each Clear comes before its notifier is switched off so that listeners hear the end of every
// open zone. In this code only Setup turns the notifiers on again.
int FlagsNotifierRaceElement::Deactivate(void*) {
  m_BlueZoneNotifier.Clear();
  m_BlueZoneNotifier.Active = false;
  m_YellowZoneNotifier.Clear();
  m_YellowZoneNotifier.Active = false;
  m_ChequeredZoneNotifier.Clear();
  m_ChequeredZoneNotifier.Active = false;
  return 0;
}

// Ends the open zones as Deactivate does but leaves Active as it is, so new zones can open on the
// next Update.
void FlagsNotifierRaceElement::Reset() {
  m_BlueZoneNotifier.Clear();
  m_YellowZoneNotifier.Clear();
  m_ChequeredZoneNotifier.Clear();
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* FlagZoneDescriptor::GetMetadata() {
  using R = FlagZoneDescriptor;
  // This description is also the parameter type of the zone events, so the properties listed here
  // are what listeners can read by name.
  return DescribeClass<R, 5>({"FlagZoneDescriptor"}, [](ClassProperties& p) {
    p.Add<GInt>("Id", offsetof(R, Id), sizeof(GInt));
    p.Add<GInt>("Priority", offsetof(R, Priority), sizeof(GInt));
    p.Add<GReal>("StartSplinePoint", offsetof(R, StartSplinePoint), sizeof(GReal));
    p.Add<GReal>("EndSplinePoint", offsetof(R, EndSplinePoint), sizeof(GReal));
    p.Add<GReal>("ActivationTime", offsetof(R, ActivationTime), sizeof(GReal));
  });
}

KIV::Metadata::Class* YellowZoneNotifier::GetMetadata() {
  using R = YellowZoneNotifier;
  // The 7 equals the number of properties added below and has to change with them. The zone arrays
  // are described through FlagZoneDescriptor as element type.
  return DescribeClass<R, 7, kNotCreatable>({"YellowZoneNotifier"}, [](ClassProperties& p) {
    p.Add<GBool>("Active", offsetof(R, Active), sizeof(GBool));
    p.Add<GReal>("YellowFlagDuration", offsetof(R, YellowFlagDuration), sizeof(GReal));
    p.Add<GReal>("YellowZoneDistanceFront", offsetof(R, YellowZoneDistanceFront), sizeof(GReal));
    p.Add<GReal>("YellowZoneDistanceBack", offsetof(R, YellowZoneDistanceBack), sizeof(GReal));
    p.Add<GReal>("GreenZoneExtent", offsetof(R, GreenZoneExtent), sizeof(GReal));
    p.AddArray<FlagZoneDescriptor>("YellowZoneActive", offsetof(R, YellowZoneActive), sizeof(R::YellowZoneActive));
    p.AddArray<FlagZoneDescriptor>("GreenZoneActive", offsetof(R, GreenZoneActive), sizeof(R::GreenZoneActive));
  });
}

KIV::Metadata::Class* BlueZoneNotifier::GetMetadata() {
  using R = BlueZoneNotifier;
  return DescribeClass<R, 3, kNotCreatable>({"BlueZoneNotifier"}, [](ClassProperties& p) {
    p.Add<GBool>("Active", offsetof(R, Active), sizeof(GBool));
    p.AddArray<FlagZoneDescriptor>("BlueZoneActive", offsetof(R, BlueZoneActive), sizeof(R::BlueZoneActive));
    p.Add<GReal>("BlueZoneExtent", offsetof(R, BlueZoneExtent), sizeof(GReal));
  });
}

KIV::Metadata::Class* FlagsNotifierRaceElement::Config::GetMetadata() {
  using C = FlagsNotifierRaceElement::Config;
  return DescribeClass<C, 7>(
      {"FlagsNotifierRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GInt>("YellowZonePriority", offsetof(C, YellowZonePriority), sizeof(GInt));
        p.Add<GInt>("GreenZonePriority", offsetof(C, GreenZonePriority), sizeof(GInt));
        p.Add<GInt>("BlueZonePriority", offsetof(C, BlueZonePriority), sizeof(GInt));
        p.Add<GReal>("GreenZoneExtent", offsetof(C, GreenZoneExtent), sizeof(GReal));
        p.Add<GReal>("BlueZoneExtent", offsetof(C, BlueZoneExtent), sizeof(GReal));
        p.Add<GInt>("ChequeredZonePriority", offsetof(C, ChequeredZonePriority), sizeof(GInt));
        p.Add<GReal>("ChequeredStartDistance", offsetof(C, ChequeredStartDistance), sizeof(GReal));
      });
}

KIV::Metadata::Class* FlagsNotifierRaceElement::GetMetadata() {
  using E = FlagsNotifierRaceElement;
  // Only the yellow and blue notifiers are described, as nested objects within the element; the
  // chequered one is not reachable through this metadata.
  return DescribeClass<E, 2, kNotCreatable>(
      {"FlagsNotifierRaceElement", RaceElement::GetMetadata(), StaticClassID(), nullptr}, [](ClassProperties& p) {
        p.Add<YellowZoneNotifier>("YellowZoneNotifier", offsetof(E, m_YellowZoneNotifier), sizeof(YellowZoneNotifier));
        p.Add<BlueZoneNotifier>("BlueZoneNotifier", offsetof(E, m_BlueZoneNotifier), sizeof(BlueZoneNotifier));
      });
}

#pragma GCC diagnostic pop
