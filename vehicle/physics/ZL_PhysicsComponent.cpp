/*
 * Runs one vehicle on top of the Physics::Vehicle model: it builds the tuning, puts the vehicle on
 * the track and wraps the model's steps. Tuning flows from a catalogue record into the working
 * copy CurrentProperties, through the setting appliers, and then through Configure into
 * suspensions, wheels, hull and model. Setting group 0 is written when that copy is built or
 * settings are reapplied; group 1 is also rewritten by UpdateTerrainFriction. LoadTuning has to
 * supply the records before SetControlFlags can switch between them. A respawn reports its pending
 * impact first, then moves the body, then tells observers and the play component.
 */
#include "challenges/DeformableSkeletonOffsets.h"
#include "collidables/DeformableSkeletonManager.h"
#include "collidables/DeformableSkeletonVehicleElement.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/setup/BoxSettings.h"
#include "gamelib/setup/SettingApplier.h"
#include "gclib/ZL_GameFileMng.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/data/CollisionShapeProperties.h"
#include "physics/data/TyresCatalog.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/input/InputHandler.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/pilot/Rider.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Damper.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/Object.h"
#include "physics/world/World.h"
#include "sound/game/ZL_SoundComponent.h"
#include "vehicle/InputFilter.h"
#include "genericlib/math/MatrixInverse.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleGraphics.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "vehicle/damage/DamageComponent.h"

using namespace physics_math;

// The five reflected actions of the component.
namespace KIV {
namespace Metadata {
template <>
class ActionContainer<CZL_PhysicsComponent> : public ActionContainerBase {
 public:
  // The count must equal the number of entries in the array inside Table(); adding an action means
  // changing both.
  ActionContainer() : ActionContainerBase(Table(), 5) {}

 private:
  // The actions and the array are static because Table() hands out a pointer that has to stay
  // valid after it returns.
  static const Action* const* Table() {
    using C = CZL_PhysicsComponent;
    static const ActionImpl<C> s_place("Place", &C::Place);
    static const ActionImpl<C> s_activate("Activate", &C::Activate);
    static const ActionImpl<C> s_deactivate("Deactivate", &C::Deactivate);
    static const ActionImpl<C> s_save("Save Deformations", &C::SaveDeformations);
    static const ActionImpl<C> s_load("Load Deformations", &C::LoadDeformations);
    static const Action* const s_table[] = {&s_place, &s_activate, &s_deactivate, &s_save, &s_load};
    return s_table;
  }
};
}  // namespace Metadata
}  // namespace KIV

namespace {

constexpr const char* kPcFallEventPath = "PhysicsComponent/Fall";
constexpr const char* kPcSemiHighSideEventPath = "PhysicsComponent/SemiHiSide";
constexpr const char* kPcSemiLowSideEventPath = "PhysicsComponent/SemiLowSide";
constexpr float kPcRpmPerRadPerSecond = 9.549296f;  // 60 / 2 pi
constexpr float kPcDegreesToRadians = 0.017453292f;

// A zero-length vector has no direction, so it gives the fallback unscaled instead of dividing by
// zero; a NaN length fails the same test and also gives the fallback.
GVector3 PcNormalised(const GVector3& v, const GVector3& fallback) {
  const float length = std::sqrt(Dot(v, v));
  return length > 0.0f ? v * (1.0f / length) : fallback;
}

// Null when nothing is registered under the name. The cast is unchecked, so the object registered
// there has to be a CZL_BaseVehicleManager.
CZL_BaseVehicleManager* PcFindVehicleManager() {
  const auto* entry = KIV::MetadataRegistry::GetEntry("Race.VehicleManager");
  return entry != nullptr ? static_cast<CZL_BaseVehicleManager*>(entry->m_pObject) : nullptr;
}

}  // namespace

// ---- CZL_TuningSettingsApplier ----

CZL_TuningSettingsApplier::CZL_TuningSettingsApplier(const BoxSettings* list) {
  // A null list leaves both groups empty, and the other methods then have nothing to loop over.
  if (list == nullptr) return;
  // One dynamic flag on the list puts all of its settings in group 1; otherwise each setting
  // decides for itself. A list that is not dynamic, with three settings of which one is dynamic,
  // gives two entries in group 0 and one in group 1.
  const bool dynamicList = list->GetProperties() != nullptr && list->GetProperties()->Dynamic;
  for (int i = 0; i < list->GetSettingCount(); ++i) {
    const BoxSettings::Setting* setting = list->GetSetting(i);
    if (setting == nullptr) continue;
    const bool dynamic = dynamicList || (setting->GetProperties() != nullptr && setting->GetProperties()->dynamic);
    if (SettingEntry* entry = MemNew<SettingEntry>(setting)) m_groups[dynamic ? 1 : 0].PushBack(entry);
  }
}

// The applier owns its entries but not the BoxSettings they were made from, so only the entries
// are deleted.
CZL_TuningSettingsApplier::~CZL_TuningSettingsApplier() {
  for (auto& group : m_groups) {
    for (SettingEntry* entry : group) MemDelete(entry);
    group.Free();
  }
}

// A failed entry does not stop the loop: the rest are still bound, and false says that at least
// one was not.
bool CZL_TuningSettingsApplier::Bind(int group, GameVehicleProperties& record) {
  bool all = true;
  for (SettingEntry* entry : m_groups[group]) {
    if (!entry->Bind(&record, GameVehicleProperties::GetMetadata())) all = false;
  }
  return all;
}

void CZL_TuningSettingsApplier::Reset(int group) {
  for (SettingEntry* entry : m_groups[group]) entry->Reset();
}

void CZL_TuningSettingsApplier::Apply(int group) {
  for (SettingEntry* entry : m_groups[group]) entry->Apply();
}

// Changes nothing; it only warms the cache. The first loop asks for the entries themselves, so
// that the second, which has to read each entry to find its setting and first target, is less
// likely to wait on memory.
void CZL_TuningSettingsApplier::AskForLines(int group) const {
  for (const SettingEntry* entry : m_groups[group]) __builtin_prefetch(entry);
  for (const SettingEntry* entry : m_groups[group]) {
    __builtin_prefetch(entry->GetSetting());
    if (entry->GetTargetCount() > 0) __builtin_prefetch(&entry->GetTarget(0));
  }
}

// ---- construction ----

CZL_PhysicsComponent::CZL_PhysicsComponent(const CObjectId& physicsPropertiesId, bool wet)
    : Physics::Vehicle(physicsPropertiesId) {
  // With neither the human nor the AI flag set, LoadTuning selects the player record.
  m_uiFlags = 0;
  // The tyre follows the track condition given at construction. Configure uses it for participants
  // with the AI tyre flag, and GetTyreGripOnTerrain looks it up for every vehicle.
  SetAITyre(wet ? "AIWet" : "AIDry");
  if (CollisionLib::MaterialsCatalog* materials = CollisionLib::MaterialsCatalog::GetInstance()) {
    m_nonTerrainMaterials = materials->FindGroup(CObjectId("NonTerrainMaterials"));
    m_hardTerrains = materials->FindGroup(CObjectId("HardTerrains"));
  }
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_fallEvent, kPcFallEventPath);
    events->AssignNode(m_semiHighSideEvent, kPcSemiHighSideEventPath);
    events->AssignNode(m_semiLowSideEvent, kPcSemiLowSideEventPath);
  }
}

// The id is made from the buffer, not from name, so a name cut to fit still gives a text and an id
// that agree.
void CZL_PhysicsComponent::SetAITyre(const char* name) {
  std::snprintf(m_aiTyreType, sizeof(m_aiTyreType), "%s", name);
  m_aiTyreId = CObjectId(m_aiTyreType);
}

CZL_PhysicsComponent::~CZL_PhysicsComponent() {
  DestroyAppliers();
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    // The respawn node is assigned in Reset, not in the constructor, so it may still be null here,
    // like the other three when there was no registry.
    EventRegistry::EventNode** nodes[] = {&m_semiLowSideEvent, &m_semiHighSideEvent, &m_fallEvent, &m_respawnEvent};
    for (EventRegistry::EventNode** node : nodes) {
      if (*node != nullptr) events->ReleaseNode(*node);
      *node = nullptr;
    }
  }
  delete m_terrainFollower;  // terrains make their followers with new
  m_terrainFollower = nullptr;
  // The model reads the working record to its end; it must not keep a pointer into it.
  m_poProperties = nullptr;
}

// The id is worked out on the first call and kept in a static, which is what makes returning a
// reference valid.
const KIV::uint64& CZL_PhysicsComponent::GetComponentClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CZL_PhysicsComponent");
  return s_id;
}

// Frees the list as well as the appliers, so SetConfig can fill it afresh without keeping dangling
// pointers.
void CZL_PhysicsComponent::DestroyAppliers() {
  for (CZL_TuningSettingsApplier* applier : m_tuningSettingsAppliers) MemDelete(applier);
  m_tuningSettingsAppliers.Free();
}

void CZL_PhysicsComponent::SetConfig(CVehicleCfg* config) {
  // A null config is stored, but the appliers of the previous one stay. The new appliers are
  // neither bound nor applied here; that waits for the next ApplyCurrentProperties.
  Config = config;
  if (config == nullptr) return;
  DestroyAppliers();
  // The order matters: within a group the lists are applied in this order, so where two lists set
  // the same value the upgrade settings write after the box settings, and the realism settings
  // write last.
  const BoxSettings* lists[] = {config->m_pBoxSettings, config->m_pUpgradeSettings, config->m_pPhysicsRealismSettings};
  for (const BoxSettings* list : lists) {
    if (auto* applier = MemNew<CZL_TuningSettingsApplier>(list)) m_tuningSettingsAppliers.PushBack(applier);
  }
}

void CZL_PhysicsComponent::SetTerrain(CollisionLib::Terrain* terrain) {
  // The new follower is made before the old one is deleted. A null terrain leaves the component
  // without a follower, and the wheels are handed the null as well.
  CollisionLib::TerrainFollower* follower = terrain != nullptr ? terrain->CreateFollower() : nullptr;
  delete m_terrainFollower;  // terrains make their followers with new
  m_terrainFollower = follower;
  for (KIV::uint32 i = 0; i < GetNumWheels(); ++i) GetWheel(i)->AttachTerrainFollower(terrain);
}

void CZL_PhysicsComponent::SetInputFilter(::InputFilter* filter) {
  // The wheels must exist by now, since the filter is told here whether there are four. Its device
  // properties are not set here but by the next Configure.
  m_inputFilter = filter;
  if (filter == nullptr) return;
  filter->SetVehicle(this);
  filter->SetFourWheeled(GetNumWheels() == 4);
}

// ---- tuning ----

void CZL_PhysicsComponent::LoadTuning(bool reload) {
  // Both records are kept although one is in use, so SetControlFlags can later switch between
  // player and AI tuning without going back to the catalogue.
  FindTuningRecords(reload, m_playerRecord, m_standardRecord);
  m_selectedRecord = (m_uiFlags & kFlagAI) != 0 ? m_standardRecord : m_playerRecord;
  ApplyCurrentProperties();
}

// Called for its side effect: the catalogue reads the files and keeps the records, so a later
// LoadTuning(false) finds them there. The pointers are dropped and the component's own selection
// and working record do not change.
void CZL_PhysicsComponent::ReadTuning() {
  GameVehicleProperties* player = nullptr;
  GameVehicleProperties* standard = nullptr;
  FindTuningRecords(false, player, standard);
}

void CZL_PhysicsComponent::FindTuningRecords(bool reload, GameVehicleProperties*& player,
                                             GameVehicleProperties*& standard) const {
  // Without a catalogue entry both names are empty and there is no override. With the name "bike"
  // and no override, the paths are Data\Physics\Vehicles\PlayerData\bike.xml and
  // Data\Physics\Vehicles\Standard\bike.xml.
  const Physics::VehicleProperties* entry = GetCatalogEntry();
  const char* name = entry != nullptr ? entry->defaultVehicleTuningFile.c_str() : "";
  const char* overrideName = entry != nullptr ? entry->overridingVehicleTuningFile.c_str() : "";
  if (name == nullptr) name = "";
  const bool hasOverride = overrideName != nullptr && overrideName[0] != '\0';
  char playerBase[VehicleTuningEntry::kPathSize];
  char playerOverride[VehicleTuningEntry::kPathSize];
  char standardBase[VehicleTuningEntry::kPathSize];
  char standardOverride[VehicleTuningEntry::kPathSize];
  // A name too long for a path leaves that path empty: the catalogue refuses it and hands out defaults.
  if (!VehicleTuningCatalog::MakeTuningPath(playerBase, "PlayerData", name)) playerBase[0] = '\0';
  if (!VehicleTuningCatalog::MakeTuningPath(standardBase, "Standard", name)) standardBase[0] = '\0';
  // Cleared first because select below reads an empty override path as "no layer".
  playerOverride[0] = standardOverride[0] = '\0';
  if (hasOverride) {
    // An override name too long for a path counts as no override: the path stays empty and the
    // base record is used alone.
    if (!VehicleTuningCatalog::MakeTuningPath(playerOverride, "PlayerData", overrideName)) playerOverride[0] = '\0';
    if (!VehicleTuningCatalog::MakeTuningPath(standardOverride, "Standard", overrideName)) standardOverride[0] = '\0';
  }
  VehicleTuningCatalog& catalog = VehicleTuningCatalog::GetInstance();
  // Player and standard choose separately between the layered and the base record, so one may be
  // layered while the other is not.
  auto select = [&](const char* base, const char* layer) {
    return layer[0] != '\0' ? catalog.GetLayeredRecord(base, layer, reload) : catalog.GetBaseRecord(base, reload);
  };
  player = select(playerBase, playerOverride);
  standard = select(standardBase, standardOverride);
}

void CZL_PhysicsComponent::SetControlFlags(KIV::uint16 flags) {
  // The two flags exclude each other, so setting one clears the other. If both are passed the AI
  // flag wins, because it is handled second; if neither is passed the current one stays.
  if ((flags & kFlagHuman) != 0) m_uiFlags = KIV::uint16((m_uiFlags & ~kFlagAI) | kFlagHuman);
  if ((flags & kFlagAI) != 0) m_uiFlags = KIV::uint16((m_uiFlags & ~kFlagHuman) | kFlagAI);
  m_selectedRecord = (m_uiFlags & kFlagAI) != 0 ? m_standardRecord : m_playerRecord;
  // Null until LoadTuning has run; the flags are then just remembered, and LoadTuning selects by
  // them. Otherwise the whole working record is rebuilt, even when the selection did not change.
  if (m_selectedRecord != nullptr) ApplyCurrentProperties();
}

void CZL_PhysicsComponent::ApplyCurrentProperties() {
  // The model must not read the record while it is rebuilt.
  m_poProperties = nullptr;
  // The shared catalogue record is copied, so settings and Configure change this vehicle's copy
  // and not the record other callers hold. With no record selected the settings go on top of what
  // the copy already holds.
  if (m_selectedRecord != nullptr) CurrentProperties.CopyFrom(*m_selectedRecord);
  // Group 0 is finished before group 1 is bound, so the dynamic settings bind to a record that
  // already carries the static values.
  for (int group = 0; group < 2; ++group) {
    for (CZL_TuningSettingsApplier* applier : m_tuningSettingsAppliers) applier->Bind(group, CurrentProperties);
    for (CZL_TuningSettingsApplier* applier : m_tuningSettingsAppliers) applier->Reset(group);
    for (CZL_TuningSettingsApplier* applier : m_tuningSettingsAppliers) applier->Apply(group);
  }
  Configure();
}

// Renews the settings without copying the catalogue record again. Resets run in the reverse order
// of applying, group 1 before group 0. Group 1 is bound again once the new group 0 values are in;
// group 0 keeps the bindings made by ApplyCurrentProperties, which must therefore have run before.
void CZL_PhysicsComponent::ReapplySettings() {
  for (CZL_TuningSettingsApplier* applier : m_tuningSettingsAppliers) applier->Reset(1);
  for (CZL_TuningSettingsApplier* applier : m_tuningSettingsAppliers) applier->Reset(0);
  for (CZL_TuningSettingsApplier* applier : m_tuningSettingsAppliers) applier->Apply(0);
  for (CZL_TuningSettingsApplier* applier : m_tuningSettingsAppliers) applier->Bind(1, CurrentProperties);
  for (CZL_TuningSettingsApplier* applier : m_tuningSettingsAppliers) applier->Reset(1);
  for (CZL_TuningSettingsApplier* applier : m_tuningSettingsAppliers) applier->Apply(1);
  Configure();
}

// Returns how many records were taken. With none taken nothing has changed, so the costly
// Configure is skipped; otherwise wheelbase, offsets and loads have to be derived again.
int CZL_PhysicsComponent::SetupWheelGeometry(const Physics::SuspensionGeometry* records, int count) {
  const int taken = SetWheelGeometry(records, count);
  if (taken > 0) Configure();
  return taken;
}

// Pushes the working record into the parts of the vehicle. The steps depend on each other: the
// wheelbase reads the suspension offsets, the centre of mass and steering limits read the
// wheelbase, and the mount offsets and rest loads read the centre of mass. Corrected and derived
// values are written back into CurrentProperties.
void CZL_PhysicsComponent::Configure() {
  Physics::Vehicle::Properties& p = CurrentProperties.m_vehicle;
  Physics::Wheel::Properties& front = CurrentProperties.m_front;
  Physics::Wheel::Properties& rear = CurrentProperties.m_rear;
  const int n = GetNumSuspensions();
  const bool twoWheels = GetNumWheels() == 2;
  // Even indices are front and odd ones rear: 0 and 1 on a bike, 0 and 2 against 1 and 3 on four
  // wheels.
  auto axle = [&](int i) -> Physics::Wheel::Properties& { return i % 2 == 0 ? front : rear; };

  // 1-2: the input filter's device blocks, the engine, the suspension records.
  m_bPropertiesModified = true;
  if (m_inputFilter != nullptr) m_inputFilter->SetDeviceProperties(CurrentProperties.inputFilter);
  for (int i = 0; i < n; ++i) GetSuspension(i)->SetProperties(&axle(i).suspension);

  // 3-4: brakes, body, steering linearity, suspension geometry.
  if (p.fRearBrakeForce < 0.0f) p.fRearBrakeForce = p.fBrakeForce;
  SetMassAndInertia(p.fMass, {p.fInertiaX, p.fInertiaY, p.fInertiaZ});
  // Two-wheelers need a linearity above zero; a zero or negative value becomes 0.001.
  if (twoWheels) p.fSteerLinearity = std::max(p.fSteerLinearity, 0.001f);
  for (int i = 0; i < n; ++i) GetSuspension(i)->ApplyGeometry();

  // 5: the wheelbase, from the wheel positions unless the record gives one.
  float wheelbase = p.fWheelbase;
  // Written as a negated test so that a NaN wheelbase is derived as well. With fewer than two
  // suspensions it stays as the record gave it.
  if (!(wheelbase > 0.0f) && n >= 2) {
    const Physics::Suspension& f = *GetSuspension(0);
    const Physics::Suspension& r = *GetSuspension(1);
    const GVector3& s = f.m_spokeToHandleOffset;
    // Distance along z between the two hubs, with the front spoke offset turned by the rake. With
    // rake 0, a front handle at 0.7 with a spoke z of 0.05 and a rear handle at -0.6 with a spoke
    // z of -0.1 give 0.75 - (-0.7) = 1.45.
    wheelbase = f.m_handleToChassisOffset.z + s.y * std::sin(f.m_rake) + s.z * std::cos(f.m_rake) -
                (r.m_handleToChassisOffset.z + r.m_spokeToHandleOffset.z);
  }
  m_wheelbase = wheelbase;

  // 6-7: the centre of mass.
  if (p.fWeightDPFront >= 0.0f && p.fWeightDPFront <= 1.0f) p.fCGPosition = p.fWeightDPFront * wheelbase;
  // A front weight share from 0 to 1 has by now replaced the recorded position: 0.5 on a wheelbase
  // of 1.4 gives 0.7. A share outside that range leaves fCGPosition as recorded.
  m_vCM = {0.0f, p.fCGHeight, p.fCGPosition};
  m_currentCGPosition = p.fCGPosition;
  // Taken from the player record even while the AI runs on the standard one; the working record
  // serves only when no player record is loaded.
  m_playerCGHeight = m_playerRecord != nullptr ? m_playerRecord->m_vehicle.fCGHeight : p.fCGHeight;

  // 9: mount offsets relative to the centre of mass.
  auto offsetsToCM = [&](Physics::Suspension& s) {
    // The order counts: the second line adds m_handleToCMOffset, which must already be measured
    // from the new centre of mass.
    s.SetHandleToCMOffset(s.m_handleToChassisOffset - m_vCM);
    s.SetSpokeToCMOffset(s.m_spokeToHandleOffset + s.m_handleToCMOffset);
  };
  // Four-wheelers wait until step 16, because the track width there still moves their mounts
  // sideways.
  if (twoWheels) {
    for (int i = 0; i < n; ++i) offsetsToCM(*GetSuspension(i));
  }

  // 10: steering limits.
  p.fMinSteerRadius = std::max(p.fMinSteerRadius, 0.1f);
  // Both radii are kept at 0.1 or more, because they are divisors just below.
  p.fMinBackSteerRadius = std::max(p.fMinBackSteerRadius, 0.1f);
  // An angle of zero or more is taken as given; a negative one means the limit follows from the
  // turning radius. A wheelbase of 1.4 and a radius of 3.5 give 1.4 / 3.5 = 0.4.
  m_fMaxSteer = p.fMaxSteerAngle >= 0.0f ? p.fMaxSteerAngle : wheelbase / p.fMinSteerRadius;
  m_fBackMaxSteer = p.fMaxBackSteerAngle >= 0.0f ? p.fMaxBackSteerAngle : wheelbase / p.fMinBackSteerRadius;

  // 11: the brake split over the axles.
  const float k = GetNumWheels() > 0 ? 2.0f / float(GetNumWheels()) : 0.0f;
  // k turns an axle's share into a wheel's: 1 for two wheels, 0.5 for four. With balance 0.6 and
  // force 1000 on four wheels, each front wheel gets 300 and each rear one 200, which adds up to
  // 1000.
  front.brake.brakeForce = p.fBrakeBalance * k * p.fBrakeForce;
  rear.brake.brakeForce = (1.0f - p.fBrakeBalance) * k * p.fBrakeForce;
  // The parking brake acts on the rear wheels alone, with the rear force that was filled in from
  // fBrakeForce if the record left it negative.
  front.brake.parkingBrakeForce = 0.0f;
  rear.brake.parkingBrakeForce = k * p.fRearBrakeForce;

  // 12: the vehicle-aware dampers learn which end they sit on.
  if (twoWheels) {
    // The cast gives null for any other kind of damper and for no damper, and such a suspension is
    // left alone.
    if (auto* d = dynamic_cast<Physics::PLX09Damper::Properties*>(front.suspension.m_damperProperties)) {
      d->bIsFrontWheel = true;
    }
    if (auto* d = dynamic_cast<Physics::PLX09Damper::Properties*>(rear.suspension.m_damperProperties)) {
      d->bIsFrontWheel = false;
    }
  }

  // 13: rest loads.
  const float f = wheelbase != 0.0f ? p.fCGPosition / wheelbase : 0.5f;
  // f is the share of the weight on the front axle, or one half when there is no wheelbase to
  // divide by. With k, a mass of 1200, gravity 10 and four wheels give 6000 per axle pair; at f =
  // 0.5 each wheel rests with 3000.
  const float weight = GetGravity() * p.fMass * k;
  for (int i = 0; i < n; ++i) GetSuspension(i)->SetRestLoad(i % 2 == 0 ? f * weight : (1.0f - f) * weight);

  // 14: tyres of the configuration; AI-driven participants run the AI tyre of the track condition.
  const CObjectId none;
  // Has to come before the wheels are bound below, since they are handed these axle records. An
  // empty id in the configuration keeps the tyre of the tuning record.
  if (Config != nullptr) {
    if (Config->FrontTyre != none) front.tyre = Config->FrontTyre;
    if (Config->RearTyre != none) rear.tyre = Config->RearTyre;
    // Checked last so that the AI tyre replaces both the configured and the recorded tyres.
    if ((Config->Flags & 0x20) != 0) front.tyre = rear.tyre = m_aiTyreId;
  }

  // 15: each wheel's tyre, worn by the share of the race a lap is.
  const float wear = m_fTotalDistance > 1.0f ? m_fLapLength / m_fTotalDistance : 1.0f;
  // A race of five laps gives a wear share of 0.2; without a usable total distance the share is 1.
  // The last argument is 1 for front wheels and 2 for rear ones.
  for (int i = 0; i < n && KIV::uint32(i) < GetNumWheels(); ++i) GetWheel(KIV::uint32(i))->Bind(&axle(i), wear, i % 2 == 0 ? 1 : 2);

  // 16: the wheels and axles of four-wheeled vehicles.
  if (GetNumWheels() == 4) {
    for (int i = 0; i < n; ++i) {
      Physics::Suspension& s = *GetSuspension(i);
      Physics::Wheel& wheel = *GetWheel(KIV::uint32(i));
      const Physics::Wheel::Properties& record = axle(i);
      // Zero or negative radius, track and spacer values mean "not given" and leave what the wheel
      // or suspension already has.
      if (record.fRadius > 0.0f) wheel.SetRadius(record.fRadius);
      // Wheels 0 and 1 stand on the positive x side, 2 and 3 on the negative one. A track of 1.6
      // therefore puts the mounts at 0.8 and -0.8.
      const float side = i < 2 ? 1.0f : -1.0f;
      if (record.track > 0.0f) s.m_handleToChassisOffset.x = side * record.track / 2.0f;
      if (record.spacerWidth > 0.0f) {
        s.m_spokeToSuspensionOffset.x = side * record.spacerWidth;
        s.SetSpokeToSuspensionArm(side * record.spacerWidth);
      }
      // Comes after the track change, because the offsets to the centre of mass are worked out
      // from the mount position just written.
      offsetsToCM(s);
    }
  }
  for (KIV::uint32 i = 0; i < GetNumWheels() && int(i) < n; ++i) GetWheel(i)->SetFlatRadius(axle(int(i)).fFlatRadius);

  // 17-19: the suspensions finish, the shapes, the model adopts the record.
  for (int i = 0; i < n; ++i) GetSuspension(i)->ComputeNeutralPosition();
  CZL_BaseVehicle* owner = GetOwner();
  // Needs the final centre of mass, from which the hull's points are measured, and comes before
  // the model adopts the record.
  if (owner != nullptr && VehicleGraphics::HasVehicleItem(*owner)) BuildCollisionShapes(p);
  ApplyProperties(CurrentProperties);

  // 20-21: the drift limit and the cached elements.
  m_minCosDriftAngle = std::cos(CurrentProperties.minDriftAngle * kPcDegreesToRadians);
  // The cached pointers are renewed on each Configure, once the model has taken the record.
  LookUpElements();
}

// Does nothing unless Configure found a deformable skeleton element and that element has finished
// loading; LoadDeformations has the same condition.
void CZL_PhysicsComponent::SaveDeformations() {
  if (m_deformableSkeleton != nullptr && m_deformableSkeleton->IsLoaded()) {
    WriteDeformableSkeletonOffsets(m_deformableSkeleton->GetSkeleton());
  }
}

void CZL_PhysicsComponent::LoadDeformations() {
  if (m_deformableSkeleton != nullptr && m_deformableSkeleton->IsLoaded()) {
    ReadDeformableSkeletonOffsets(m_deformableSkeleton->GetSkeleton());
  }
}

// An element the vehicle does not have leaves its pointer null, and so does one of another type
// where the result is cast. Code that uses these pointers has to test them.
void CZL_PhysicsComponent::LookUpElements() {
  m_driver = FindElementById(CObjectId("Driver"));
  Rider = dynamic_cast<Physics::Rider*>(FindElementById(CObjectId("Rider")));
  m_deformableSkeleton = dynamic_cast<PhysicsAnimators::DeformableSkeletonVehicleElement*>(
      FindElementById(CObjectId("DeformableSkeletonVehicleElement")));
  m_abs = FindElementById(CObjectId("ABS"));
  m_tcs = FindElementById(CObjectId("TCS"));
  m_esc = FindElementById(CObjectId("ESC"));
  m_inputHandler = FindElementById(CObjectId("InputHandler"));
  m_gfxSteeringWheel = FindElementById(CObjectId("GfxSteeringWheel"));
  m_tricks = FindElementById(CObjectId("TRICKS"));
}

// ---- shapes ----

Physics::ConvexHullCollisionShapeProperties* CZL_PhysicsComponent::CreateHullShapeProperties(
    const CObjectId& itemId, const GVector3& offset, const Physics::VehicleProperties& properties) {
  // The caller owns the returned hull. Null means there is no graphic model, it has no points for
  // the item, or memory ran out; the point array is freed by hand on each path that has filled it.
  CZL_BaseVehicle* owner = GetOwner();
  if (owner == nullptr || !VehicleGraphics::HasVehicleItem(*owner)) return nullptr;
  KIV::CGrowableArray<GVector3> points;
  if (!VehicleGraphics::GetCollisionShapePoints(*owner, itemId, points) || points.Count() == 0) {
    points.Free();
    return nullptr;
  }
  auto* hull = MemNew<Physics::ConvexHullCollisionShapeProperties>();
  if (hull == nullptr) {
    points.Free();
    return nullptr;
  }
  // Starting from the first point relies on the count test above; starting from zero would pull
  // the origin into the bounds.
  GVector3 low = points[0];
  GVector3 high = points[0];
  for (const GVector3& p : points) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  const float centre[3] = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
  const float half[3] = {(high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f};
  const float reduction[3] = {properties.collisionShapeReduction.x, properties.collisionShapeReduction.y,
                              properties.collisionShapeReduction.z};
  const float clamp[3] = {properties.collisionShapeClamp.x, properties.collisionShapeClamp.y,
                          properties.collisionShapeClamp.z};
  // The reduction is a length taken off each side, turned into a factor: a half extent of 0.5 with
  // a reduction of 0.05 gives 0.9, so a point 0.5 from the centre ends at 0.45.
  float scale[3];
  // A flat axis (half extent 0) has nothing to shrink: it keeps its coordinates.
  for (int a = 0; a < 3; ++a) scale[a] = half[a] > 0.0f ? 1.0f - reduction[a] / half[a] : 1.0f;
  const float off[3] = {offset.x, offset.y, offset.z};
  hull->vertices.Reserve(points.Count());
  for (const GVector3& p : points) {
    float c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      // Shrinks towards the middle of the bounds, not towards the origin, so an off-centre shape
      // stays where it is.
      c[a] = (c[a] - centre[a]) * scale[a] + centre[a];
      // A zero clamp switches the limit off for that axis, and the sign does not matter: 0.4 and
      // -0.4 both keep the coordinate between -0.4 and 0.4.
      if (clamp[a] != 0.0f) c[a] = std::clamp(c[a], -std::fabs(clamp[a]), std::fabs(clamp[a]));
    }
    // Applied after the clamp, so the lower height limit wins where the two disagree.
    c[1] = std::max(c[1], properties.heightLowerLimit);
    // The offset comes off last, which means the clamp and the height limit are given in model
    // coordinates, not relative to the centre of mass.
    hull->vertices.PushBack({c[0] - off[0], c[1] - off[1], c[2] - off[2]});
  }
  points.Free();
  return hull;
}

void CZL_PhysicsComponent::BuildCollisionShapes(const Physics::Vehicle::Properties& vehicleRecord) {
  // The result is stored in the catalogue entry, not in this component. A later Configure finds
  // the shape there and returns early, so the points are gathered and shrunk only once for the
  // entry.
  Physics::VehicleProperties* entry = GetCatalogEntry();
  if (entry == nullptr) return;
  // The hull is built from the graphic model only when the entry has none of its own; the detachable
  // parts keep the boxes of their records.
  if (entry->physics.collisionShapeProperties != nullptr) return;
  Physics::ConvexHullCollisionShapeProperties* hull = CreateHullShapeProperties(
      CObjectId("CollisionShape"), {0.0f, vehicleRecord.fCGHeight, vehicleRecord.fCGPosition}, *entry);
  // When no hull could be made the entry keeps its shape data untouched; that is why the release
  // comes after this test.
  if (hull == nullptr) return;
  entry->physics.ReleaseShape();
  entry->physics.collisionShapeProperties = hull;
}

// ---- events ----

void CZL_PhysicsComponent::RaiseVehicleEvent(EventRegistry::EventNode* node) {
  // The one gate for the fall and slide events: a node that was never assigned and a vehicle
  // flagged to raise no events are both silent.
  if (node == nullptr || (m_uiFlags & kNoEventsMask) != 0) return;
  CZL_BaseVehicle* owner = GetOwner();
  // The nodes are shared by name between vehicles, so the parameters say which one it was. They
  // live on the stack and are valid only while Fire runs.
  CAbsRace::VehicleEventParams params(Index, owner != nullptr ? owner->GetParticipantObjId() : CObjectId());
  node->Fire(CAbsRace::VehicleEventParams::GetMetadata(), &params);
}

void CZL_PhysicsComponent::OnRiderFallen() { RaiseVehicleEvent(m_fallEvent); }
void CZL_PhysicsComponent::OnSemiHighSide() { RaiseVehicleEvent(m_semiHighSideEvent); }
void CZL_PhysicsComponent::OnSemiLowSide() { RaiseVehicleEvent(m_semiLowSideEvent); }

// ---- lifecycle ----

void CZL_PhysicsComponent::Reset() {
  // Forgets the place where the vehicle last left the track, so a respawn after a restart cannot
  // return to it.
  m_offTrack = false;
  m_offTrackSample = nullptr;
  CIReference& body = m_reference;
  body.m_force = body.m_torque = {};
  body.m_linearVelocity = body.m_angularVelocity = {};
  body.m_linearAcceleration = body.m_angularAcceleration = {};
  // Follows the clearing of forces and velocities so that the body is refreshed from the zeroed
  // values.
  body.Refresh();
  RepairDamage();
  // Uses the records the catalogue already holds but rebuilds the working copy, so changes made to
  // it since the last reset are dropped.
  LoadTuning(false);
  ResetState();
  if (Config != nullptr) {
    // The instance is fetched only when there is one, so a reset does not bring the manager into
    // being.
    if (CZL_GameFileMng* files = KIV::TSingleton<CZL_GameFileMng>::HasInstance()
                                     ? KIV::TSingleton<CZL_GameFileMng>::GetInstance()
                                     : nullptr) {
      if (const CZL_GameConfig::VehicleRecord* record = files->FindVehicle(Config->Vehicle)) {
        const float maxRpm = float(record->m_Cockpit.MaxRPM);
        // The band runs from half to four fifths of the cockpit's maximum: 15000 gives 7500 to
        // 12000. If no vehicle record is found the old band stays, and UpdateOffTrackAndRevs uses
        // the rev limiter when the low end is not above zero.
        m_revBandHigh = 0.8f * maxRpm;
        m_revBandLow = 0.5f * maxRpm;
      }
    }
  }
  if (CZL_BaseVehicle* owner = GetOwner()) {
    if (EventRegistry* events = EventRegistry::GetInstance()) {
      char path[192];
      // Each vehicle has its own respawn node, named by its unique name; a name too long for the
      // buffer is cut.
      std::snprintf(path, sizeof(path), "Race/Respawn/%s", owner->UniqueName.c_str());
      events->AssignNode(m_respawnEvent, path);
    }
  }
  m_engineNoise = 0.0f;
}

// ---- placement ----

void CZL_PhysicsComponent::SetStartPosition(const GVector3& position, const GVector3& direction) {
  m_startPosition = position;
  // A zero direction becomes the x axis, so the start direction has a length a respawn can work
  // with.
  m_startDirection = PcNormalised(direction, {1.0f, 0.0f, 0.0f});
}

// Finds the ground under the point and sets the point's height to it plus m_groundOffset. The
// search runs on a clone, so the wheels' own followers change only on success; without a follower
// on the first wheel there is nothing to search with.
bool CZL_PhysicsComponent::DropToGround(GVector3& point) {
  CollisionLib::TerrainFollower* first = GetNumWheels() > 0 ? GetWheel(0)->GetTerrainFollower() : nullptr;
  CollisionLib::TerrainFollower* probe = first != nullptr ? first->Clone() : nullptr;
  const GVector3 below{point.x, point.y - 200.0f, point.z};
  // A walk from the wheel's ground stops at the map's border when the point lies across a hole
  // (the infield), or gives up on a triangle's centroid: the ground is then searched afresh, never
  // taken from where the walk ended.
  bool found = false;
  if (probe != nullptr) {
    probe->MoveTo(below);
    found = (probe->GetLastWalkEnd() == CollisionLib::TerrainFollower::WalkEnd::kReached && probe->IsOnTerrain()) ||
            probe->Locate(below);
  }
  if (!found) {
    delete probe;
    // On failure the point keeps its own height plus the offset, and the wheels are left as they
    // were.
    point.y += m_groundOffset;
    return false;
  }
  // The wheels all start from the one ground point found; any follower a wheel has continues from
  // the probe's triangle instead of its old place.
  for (KIV::uint32 i = 0; i < GetNumWheels(); ++i) {
    Physics::Wheel& wheel = *GetWheel(i);
    if (wheel.GetTerrainFollower() != nullptr) wheel.GetTerrainFollower()->CopyFrom(*probe);
    wheel.SetPosition(probe->GetPosition());
  }
  point.y = probe->GetPosition().y + m_groundOffset;
  delete probe;
  return true;
}

// The margins shrink towards the border and go negative beyond it, and the smaller one decides.
// Threshold 0 means past the border, 0.5 includes a strip just inside it, and -30 means more than
// 30 beyond it. A vehicle without margins counts as inside.
bool CZL_PhysicsComponent::IsOutsideTrack(float threshold) {
  CZL_BaseVehicle* owner = GetOwner();
  const CZL_PlayComponent* play = owner != nullptr ? CZL_PlayComponent::Of(*owner) : nullptr;
  float first = 0.0f;
  float second = 0.0f;
  if (play == nullptr || !play->GetTrackMargins(first, second)) return false;
  return first < threshold || second < threshold;
}

namespace {
// A slow vehicle this near a respawn sample's point stands on it: a bike's length and a margin.
constexpr float kFreePlaceRadius = 2.5f;

// A bike put back at a standstill launches at about a quarter of g: a rise steeper than this grade
// ahead of it (a jump's face) holds it where it stands.
constexpr float kStandingClimbGrade = 0.2f;
// Flat ground behind a face, in metres, that a bike put back there rides before it climbs.
constexpr float kFaceRunUp = 5.0f;

// Height is left out on purpose: the grade test compares the rise with the run along the ground.
float HorizontalGap(const CZL_SplineInfo& from, const CZL_SplineInfo& to) {
  const float dx = to.Point.x - from.Point.x, dz = to.Point.z - from.Point.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Over a gap of 5 a rise of 1.5 is too steep, as it exceeds 0.2 * 5 = 1, and a rise of 0.8 is not.
// Multiplying instead of dividing keeps samples at the same spot harmless. The last sample of an
// open spline has no next one and counts as flat.
bool RisesTooSteeply(const CZL_SplineInfo& sample, const CZL_SampledSpline& spline) {
  const CZL_SplineInfo* next = sample.GetNeighbour(spline, 1);
  return next != nullptr && next->Point.y - sample.Point.y > kStandingClimbGrade * HorizontalGap(sample, *next);
}

// A sample on a face, or within a run-up before one, gives way to the sample a run-up before the
// face: put back on it at a standstill, the rider could not climb it and was put back there every
// few seconds by his own blocked test. Every walk is bounded by the spline's samples.
const CZL_SplineInfo* BelowTheFace(const CZL_SplineInfo* sample, const CZL_SampledSpline& spline) {
  // First case: the sample itself lies on a face. The walk goes back while the ground still rises
  // too steeply, which leaves face at the lowest steep sample.
  const CZL_SplineInfo* face = nullptr;
  const CZL_SplineInfo* s = sample;
  for (int i = 0; i <= spline.SampleCount && s != nullptr && RisesTooSteeply(*s, spline); ++i) {
    face = s;
    s = s->GetNeighbour(spline, -1);
  }
  // Second case, skipped if the first found something: look ahead for a face that starts within
  // the run-up distance, stopping at the end of an open spline.
  float ahead = 0.0f;
  for (int i = 0; face == nullptr && i <= spline.SampleCount && ahead < kFaceRunUp; ++i) {
    const CZL_SplineInfo* at = sample->GetNeighbour(spline, i);
    const CZL_SplineInfo* next = at != nullptr ? at->GetNeighbour(spline, 1) : nullptr;
    if (next == nullptr) break;
    if (RisesTooSteeply(*at, spline)) face = at;
    ahead += HorizontalGap(*at, *next);
  }
  if (face == nullptr) return sample;
  // Walks back from the face until the run-up is long enough, the line ends or another steep
  // sample comes up. With samples 2 apart the sum goes 2, 4, 6, so the foot lies three samples
  // back.
  const CZL_SplineInfo* foot = face;
  float behind = 0.0f;
  for (int i = 0; i <= spline.SampleCount && behind < kFaceRunUp; ++i) {
    const CZL_SplineInfo* back = foot->GetNeighbour(spline, -1);
    if (back == nullptr || RisesTooSteeply(*back, spline)) break;
    behind += HorizontalGap(*back, *foot);
    foot = back;
  }
  return foot;
}

// Where a respawn on the sample puts the vehicle: on the line, or a metre inside its wider border.
KIV::GVector3 PlacementOn(const CZL_SplineInfo& sample, bool centreLine) {
  if (centreLine) return sample.Point;
  // Side points to the left border, so a negative offset goes right. With 6 on the right and 4 on
  // the left the offset is -5, a metre inside the right border; equal distances choose the left.
  const float w = sample.RightDistance > sample.LeftDistance ? -(sample.RightDistance - 1.0f) : sample.LeftDistance - 1.0f;
  return sample.Point + sample.Side * w;
}
}  // namespace

void CZL_PhysicsComponent::RespawnAtSample(bool centreLine, int samplesAhead, const CZL_SplineInfo* sample,
                                           const CZL_SampledSpline* spline) {
  // The countdown lasts a fixed time whatever the step length, so it is converted to steps;
  // without a world a step of 1/60 is assumed.
  const float stepTime = m_world != nullptr && m_world->GetFixedTimeStep() > 0.0f ? m_world->GetFixedTimeStep()
                                                                                   : 1.0f / 60.0f;
  const int countdown = int(kRespawnCountdownSeconds / stepTime);
  m_postRespawnSteps = countdown;
  CZL_BaseVehicle* owner = GetOwner();
  const CZL_PlayComponent* play = owner != nullptr ? CZL_PlayComponent::Of(*owner) : nullptr;

  GVector3 position = m_startPosition;
  GVector3 direction = m_startDirection;
  const bool fromStart = RespawnFromStartPosition;
  if (!fromStart) {
    if (play != nullptr) {
      // A caller may leave out the spline, the sample or both; the gaps are filled from what the
      // play component is following now.
      if (spline == nullptr) spline = play->GetFollower().GetSpline();
      if (sample == nullptr) sample = play->GetFollower().GetCurrentSample();
    }
    if (spline == nullptr || spline->SampleCount <= 0) {
      // Nowhere to go but the start.
      PlaceOnGround(position, direction);
      // The countdown is written again after ResetState so that it holds whatever the reset does
      // to it.
      ResetState();
      m_postRespawnSteps = countdown;
      return;
    }
    if (sample == nullptr) sample = spline->GetSample(0);
    if (samplesAhead > 0) {
      const CZL_SplineInfo* ahead = sample->GetNeighbour(*spline, samplesAhead);
      // Past the end of an open spline the last sample is taken.
      sample = ahead != nullptr ? ahead : spline->GetSample(spline->SampleCount - 1);
    }
    // A vehicle more than 30 beyond the border may be following a far part of the track, so the
    // sample noted when it left the track replaces the chosen one, including any samples ahead.
    if (m_offTrackSample != nullptr && IsOutsideTrack(-30.0f)) sample = m_offTrackSample;
    sample = BelowTheFace(sample, *spline);

    // Free the place: no slow vehicle may stand on the chosen sample, nor so near its point that
    // the two bikes overlap. Two riders put back at one spot a moment apart were dropped on top of
    // each other when the first had not yet reached the sample, and rode off inside each other.
    if (CZL_BaseVehicleManager* manager = PcFindVehicleManager()) {
      int moves = 0;
      for (int i = 0; i < manager->GetVehicles().Count() && sample != nullptr; ++i) {
        CZL_BaseVehicle* other = manager->GetItem(i);
        CZL_PhysicsComponent* physics = other != nullptr ? other->GetPhysicsComponent() : nullptr;
        if (physics == nullptr || physics == this || physics->Index == Index) continue;
        const GVector3& at = physics->m_reference.m_position;
        const GVector3 spot = PlacementOn(*sample, centreLine);
        const float dx = at.x - spot.x, dz = at.z - spot.z;
        const bool onIt = CZL_PlayComponent::CurrentSampleOf(other) == sample || dx * dx + dz * dz < kFreePlaceRadius * kFreePlaceRadius;
        // Vehicles at a speed of 5 or more will have left the spot soon and do not block it.
        if (!onIt || !(physics->m_fSpeed < 5.0f)) continue;
        // Limits the moves to one per sample, since on a closed spline full of slow vehicles the
        // search would otherwise go round without end.
        if (++moves > spline->SampleCount) break;
        // Goes two samples back, and the whole list is scanned again because a vehicle already
        // passed over may stand at the new spot. Running off the start of an open spline gives
        // null, which ends the scan and leads to sample 0.
        sample = sample->GetNeighbour(*spline, -2);
        i = -1;  // restart the scan from the first vehicle
      }
      if (sample == nullptr) sample = spline->GetSample(0);
    }

    position = PlacementOn(*sample, centreLine);
    // The body is tried standing on the ground point, its hull's lowest point there: at the point
    // itself the hull lay mostly under the ground, below every other bike's, and nothing was found.
    GVector3 lowest, highest;
    if (m_physicsObject != nullptr) m_physicsObject->GetLocalBounds(lowest, highest);
    // Lifts the tested body so that its lowest point meets the ground: a hull reaching down to
    // -0.6 is raised by 0.6. Empty bounds give no lift.
    const float rise = highest.y > lowest.y ? -lowest.y : 0.0f;
    // Try samples further on (1, 3, 6, 10, ... beyond) until the vehicle fits; a closed spline
    // where nothing fits stops after as many tries as it has samples.
    const CZL_SplineInfo* current = sample;
    for (int k = 0; k <= spline->SampleCount; ++k) {
      if (k != 0) {
        const CZL_SplineInfo* next = current->GetNeighbour(*spline, k);
        // At the end of an open spline the last place tried is kept.
        if (next == nullptr) break;
        current = next;
        // Later tries stand on the line itself, even when the first was beside it.
        position = current->Point;
      }
      const CZL_SplineInfo* following = current->GetNeighbour(*spline, 1);
      // Faces the next sample; the last one of an open spline uses its tangent instead.
      const GVector3 towards = following != nullptr ? following->Point - current->Point : current->Tangent;
      direction = PcNormalised(towards, {0.0f, 0.0f, 1.0f});
      // A sample's side is up x along, so up is along x side (side x along points down, and the
      // body tried with it stood upside down in the ground).
      const GVector3 up = Cross(direction, current->Side);
      // Also sets the wheels' terrain followers, so the try that ends the loop is the one the
      // wheels are left with.
      DropToGround(position);
      // Without a world or a body there is nothing to test against, and the first place is taken.
      if (m_world == nullptr || m_physicsObject == nullptr ||
          !m_world->IsPlacementBlocked(*m_physicsObject, position + up * rise, 3.0f, direction, current->Side, up)) {
        break;
      }
    }
  }

  // The start position is used exactly as it was set, while a place on the spline goes through
  // PlaceOnGround.
  if (fromStart) {
    m_reference.m_position = position;
    Translate({0.0f, 1.0f, 0.0f}, direction);
  } else {
    PlaceOnGround(position, direction);
  }
  ResetState();
  m_postRespawnSteps = countdown;
  if (CZL_SoundComponent* sound = owner != nullptr ? owner->GetSoundComponent() : nullptr) sound->ResetSounds();
}

// Does nothing by itself: the next RespawnVehicleOnSpline reports the impact once and disarms it.
// The target is kept as a plain pointer, so it must live until then.
void CZL_PhysicsComponent::ArmRespawnPush(GameObjectComponent* damage, float factor) {
  m_pendingImpactTarget = damage;
  m_respawnPushFactor = factor;
  m_respawnPushArmed = true;
}

bool CZL_PhysicsComponent::RespawnVehicleOnSpline(bool centreLine, int samplesAhead, const CZL_SplineInfo* sample,
                                                  const CZL_SampledSpline* spline) {
  CZL_BaseVehicle* owner = GetOwner();
  if (m_respawnPushArmed && m_pendingImpactTarget != nullptr) {
    // Disarmed first so that one arming gives one report. The report has to precede the move,
    // because it reads the velocity and pose the vehicle had before being put back.
    m_respawnPushArmed = false;
    ReportRespawnImpact();
  }
  RespawnAtSample(centreLine, samplesAhead, sample, spline);
  // The drift cosine is worked out from the speed and direction of the motion frame, so the frame
  // is updated first.
  UpdateMotionFrame();
  UpdateDriftCosine();
  GetRespawnPublisher().Notify([](Physics::VehicleRespawnObserver& observer) { observer.OnRespawn(); });
  Notify(108, 0);
  if (m_respawnEvent != nullptr) m_respawnEvent->Fire(nullptr, nullptr);
  // The play component follows the vehicle to where it stands now.
  CZL_PlayComponent* play = owner != nullptr ? CZL_PlayComponent::Of(*owner) : nullptr;
  if (play == nullptr) return false;
  play->RelocateOnSpline(m_reference.m_position, false);
  // Whatever looks at him later in this step (the other riders' avoiding and passing, the play rules)
  // sees him where he stands now, not with the offset and margins of where he left the track.
  play->RefreshPlaceAfterPutBack(m_reference.m_position);
  // True only when the play component ended up following a spline; a vehicle that was moved but
  // has no play component gives false.
  return play->GetFollower().GetSpline() != nullptr;
}

// Expects a pending target, which the caller has tested. It moves nothing itself: it describes a
// blow against the motion and hands it to the observers, the damage component and the component
// services.
void CZL_PhysicsComponent::ReportRespawnImpact() {
  const GVector3 v = m_reference.m_linearVelocity;
  const float length = std::sqrt(Dot(v, v));
  // A standing vehicle has no direction of impact, and a vanishing factor no strength; stopping
  // here also keeps the division by length below sound.
  if (length < 1e-8f || m_respawnPushFactor < 1e-8f) return;
  // The point of the main hull that leads along the motion takes the blow.
  const KIV::GMatrix& pose = m_reference.m_pose;
  GVector3 local;
  const Physics::VehicleProperties* entry = GetCatalogEntry();
  const auto* hull = entry != nullptr ? dynamic_cast<const Physics::ConvexHullCollisionShapeProperties*>(
                                            entry->physics.collisionShapeProperties)
                                      : nullptr;
  if (hull != nullptr && hull->vertices.Count() > 0) {
    // The velocity is turned into the body's axes once, so each hull point needs a single dot
    // product. The largest product is the point furthest along the motion: driving straight ahead,
    // that is the one with the greatest z.
    const GVector3 along{Dot(v, Row(pose, 0)), Dot(v, Row(pose, 1)), Dot(v, Row(pose, 2))};
    float best = Dot(hull->vertices[0], along);
    local = hull->vertices[0];
    for (const GVector3& p : hull->vertices) {
      const float d = Dot(p, along);
      if (d > best) {
        best = d;
        local = p;
      }
    }
  }
  if (m_physicsObject != nullptr) {
    Physics::CollisionInfo collision;
    // The normal is the reversed direction of travel, and the strength is momentum times the armed
    // factor: speed 20, mass 200 and factor 0.5 give 2000.
    collision.Set(local, m_reference.m_position + FromRows(pose, local), -v, v * (-1.0f / length),
                  m_fSpeed * m_reference.m_mass * m_respawnPushFactor, 64, Physics::NoCollisionMaterial(), m_physicsObject,
                  nullptr);
    m_physicsObject->NotifyObservers(collision);
  }
  // The damage model knows the impact for what it is until its next update.
  if (auto* damage = dynamic_cast<DamageComponent*>(m_pendingImpactTarget)) damage->SetRespawning();
  CZL_BaseVehicle* owner = GetOwner();
  if (owner == nullptr) return;
  if (VehicleServices::IComponentAccess* components = VehicleServices::GetComponentAccess()) {
    components->OnRespawnImpact(*owner, *m_pendingImpactTarget);
  }
}

// Puts the vehicle at RespawnPosition on the spline, facing the next sample. If no sample is found
// it stays where it is, but a non-zero RespawnSpeed is still applied, after any placing.
void CZL_PhysicsComponent::Place() {
  if (CZL_BaseVehicle* owner = GetOwner()) {
    const CZL_PlayComponent* play = CZL_PlayComponent::Of(*owner);
    const CZL_SplineInfo* sample = nullptr;
    GVector3 ahead;
    if (play != nullptr && play->FindSampleAhead(RespawnPosition, sample, ahead) && sample != nullptr) {
      const CZL_SampledSpline* spline = play->GetFollower().GetSpline();
      const CZL_SplineInfo* next = spline != nullptr ? sample->GetNeighbour(*spline, 1) : nullptr;
      const GVector3 towards = next != nullptr ? next->Point - sample->Point : sample->Tangent;
      PlaceAt(sample->Point, PcNormalised(towards, {0.0f, 0.0f, 1.0f}), -1);
      m_cosDriftAngle = 0.0f;
    }
  }
  if (RespawnSpeed != 0.0f) SetInitialSpeed(RespawnSpeed);
}

// ---- per pass ----

void CZL_PhysicsComponent::UpdateOffTrackAndRevs() {
  if (m_postRespawnSteps > 0) --m_postRespawnSteps;
  // The two thresholds keep the state from flickering at the border: a vehicle goes off when a
  // margin drops below 0 and is back once neither is below 0.5.
  if (m_offTrack) {
    if (!IsOutsideTrack(0.5f)) m_offTrack = false;
  } else if (IsOutsideTrack(0.0f)) {
    m_offTrack = true;
    // Noted only at the moment of leaving, so RespawnAtSample can return a far-strayed vehicle to
    // where it went off.
    m_offTrackSample = CZL_PlayComponent::CurrentSampleOf(GetOwner());
  }
  const Physics::Engine::Properties& engine = CurrentProperties.m_engine;
  float low = m_revBandLow;
  float high = m_revBandHigh;
  // Without a band from the vehicle record the limiter stands in: 10000 gives 6000 to 9500.
  if (!(m_revBandLow > 0.0f)) {
    low = 0.6f * engine.fRpmLimiter;
    high = 0.95f * engine.fRpmLimiter;
  }
  EngineRpm = m_engine.m_sData.fRps * kPcRpmPerRadPerSecond;
  // Position within the band, held to 0 and 1: with 7500 to 12000, 9750 gives 0.5. An empty band
  // gives 0 and no division.
  m_engineRpmFraction = high > low ? std::clamp((EngineRpm - low) / (high - low), 0.0f, 1.0f) : 0.0f;
  EngineRpmOverRev = engine.fRpmOverRev;
}

// Asks for the group 1 entries, the ones UpdateTerrainFriction goes through, so it is of use
// shortly before that call.
void CZL_PhysicsComponent::AskForTerrainFrictionLines() const {
  for (const CZL_TuningSettingsApplier* applier : m_tuningSettingsAppliers) applier->AskForLines(1);
}

void CZL_PhysicsComponent::UpdateTerrainFriction() {
  // All lists are reset before any is applied, so no reset lands on top of a value that another
  // list has just written.
  for (CZL_TuningSettingsApplier* applier : m_tuningSettingsAppliers) applier->Reset(1);
  for (CZL_TuningSettingsApplier* applier : m_tuningSettingsAppliers) applier->Apply(1);
  CZL_BaseVehicle* owner = GetOwner();
  const CZL_PlayComponent* play = owner != nullptr ? CZL_PlayComponent::Of(*owner) : nullptr;
  float first = 0.0f;
  float second = 0.0f;
  if (play == nullptr || !play->GetTrackMargins(first, second)) {
    m_fFrictionModifier = 0.0f;
    return;
  }
  // The smaller margin counts, and it is negative outside the track.
  const float m = std::min(first, second);
  const float minDistance = CurrentProperties.TerrainFrictionMinDistanceFromTrack;
  const float maxDistance = CurrentProperties.TerrainFrictionMaxDistanceFromTrack;
  const float span = minDistance - maxDistance;
  // Rises from 0 at the minimum distance outside the border to 1 at the maximum. With 1 and 5 the
  // span is -4: a margin of -1 gives 0, -3 gives 0.5 and -5 gives 1. Equal distances would divide
  // by zero, so the change is then a single step.
  m_fFrictionModifier = span != 0.0f ? std::clamp((m + minDistance) / span, 0.0f, 1.0f) : (m < -minDistance ? 1.0f : 0.0f);
}

void CZL_PhysicsComponent::ApplyLowSpeedHold(float dt) {
  // Acts below a speed of 0.5 only. The negated tests also turn away NaN, and a step of zero would
  // be divided by further down.
  if (!(m_fSpeed < 0.5f) || !(dt > 0.0f) || GetNumWheels() == 0) return;
  GVector3 c;
  for (KIV::uint32 i = 0; i < GetNumWheels(); ++i) {
    const Physics::Wheel& wheel = *GetWheel(i);
    // One wheel in the air or still turning is enough to leave the vehicle to the normal forces.
    if (!wheel.m_bOnGround || std::fabs(wheel.m_sData.fRotSpeed) > 0.1f) return;
    c = c + wheel.m_sContact.m_normal;
  }
  c = c * (1.0f / float(GetNumWheels()));
  // Four-wheelers lose the whole yaw momentum in a step, two-wheelers half of it.
  const float s = GetNumWheels() == 2 ? -0.5f : -1.0f;
  CIReference& body = m_reference;
  // The yaw spin is cancelled: the vertical torque that stops the angular momentum in one step.
  KIV::GMatrix inertia;
  MatrixInverseTo(body.m_worldInverseInertia, inertia);
  const GVector3 momentum = body.m_angularVelocity * body.m_mass;
  const float vertical = inertia.m[0][1] * momentum.x + inertia.m[1][1] * momentum.y + inertia.m[2][1] * momentum.z;
  // Assigned, not added: it replaces the vertical torque gathered so far in this step.
  body.m_torque.y = s / dt * vertical;
  const GVector3 v = body.m_linearVelocity;
  const float braking = std::max(m_fFrontBrake, m_fRearBrake);
  if (m_engine.GetGear() == 0 && braking > 0.5f) {
    // In gear 0 with a firm brake, all motion along the ground is cancelled; the part along the
    // averaged contact normal is left alone. Mass times velocity over dt stops it in one step: 200
    // * 0.3 / 0.01 = 6000.
    body.m_force = body.m_force - (v - c * Dot(v, c)) * (body.m_mass / dt);
  } else {
    // Otherwise only sideways creep is cancelled, so the vehicle can still roll forwards or back.
    const GVector3 a = body.GetAxis(0);
    body.m_force = body.m_force - a * (Dot(v, a) * (body.m_mass / dt));
  }
}

void CZL_PhysicsComponent::PreStepComponent(float dt) {
  CZL_BaseVehicle* owner = GetOwner();
  if (owner != nullptr && !owner->IsActive) return;
  // Applies to vehicles with at least four suspensions and reads the third and fourth. The
  // hyperbolic tangent keeps a hard bump within 1, and the 0.9 lets the noise fade over several
  // steps.
  if (GetNumSuspensions() > 3) {
    const float speeds = GetSuspension(2)->m_backupable.m_compressionSpeed + GetSuspension(3)->m_backupable.m_compressionSpeed;
    m_engineNoise = 0.9f * m_engineNoise + std::tanh(speeds) * CurrentProperties.EngineNoiseFactor * (m_fThrottle * 0.1f);
  }
  PreStep();
  ApplyForces();
  // Runs last because it adds to the forces, and overwrites the vertical torque, that the calls
  // before it have gathered.
  ApplyLowSpeedHold(dt);
}

void CZL_PhysicsComponent::UpdateDriftCosine() {
  // Cosine of the angle between the direction of travel and the vehicle's forward axis: 1 straight
  // ahead, 0.5 at 60 degrees. At a speed of 1 or less the direction means little, and 1 stands for
  // no drift.
  m_cosDriftAngle = m_fSpeed > 1.0f ? Dot(m_velocityDirection, m_reference.GetAxis(2)) : 1.0f;
}

bool CZL_PhysicsComponent::IsDrifting() const {
  if (GetEngine().GetGear() == -1) return false;
  // A smaller cosine is a larger angle. A limit of 30 degrees is stored as 0.866, so a cosine of
  // 0.8, about 37 degrees, is a drift.
  if (!(m_minCosDriftAngle > m_cosDriftAngle)) return false;
  if (!(m_fSpeed > 1.0f)) return false;
  const auto* input = dynamic_cast<const Physics::InputHandler*>(m_inputHandler);
  const Physics::InputHandler::DrivingSituation* situation = input != nullptr ? input->GetSituation() : nullptr;
  // Spinning the wheels in a burnout does not count as drifting. Without an input handler to ask,
  // the angle and speed tests decide.
  return situation == nullptr || !situation->IsDoingBurnout;
}

void CZL_PhysicsComponent::PostStepComponent() {
  // The model's post-step updates the motion frame first.
  PostStep();
  UpdateDriftCosine();
  // The driver element keeps no dazement of its own yet.
  if (m_driver != nullptr) m_driverDazement = 0.0f;
}

// ---- queries ----

void CZL_PhysicsComponent::GetTyreGripOnTerrain(float (&grip)[4], const CObjectId& terrainId) const {
  // Zeroed first, so that each early return below hands back no grip instead of stale values.
  grip[0] = grip[1] = grip[2] = grip[3] = 0.0f;
  Physics::TyresCatalog* catalog = GetTyreType();
  if (catalog == nullptr) return;
  Physics::TyreProperties* tyre = catalog->FindTyre(m_aiTyreId);
  if (tyre == nullptr) tyre = catalog->GetFirstTyre();
  if (tyre == nullptr) return;
  // The dry condition under the name the tyre files and the wheels use.
  constexpr CObjectId dry("Dry");
  const Physics::TyreProperties::TerrainSpecificProperties* terrain = tyre->FindTerrainProperties(terrainId, dry);
  // A terrain the tyre has no data for falls back to the tyre's default for dry ground.
  if (terrain == nullptr) terrain = tyre->FindDefaultProperties(dry);
  if (terrain == nullptr) return;
  grip[0] = grip[1] = terrain->m_grip.sideGrip.peakValue;
  // The first pair holds the bare sideways peak, while this pair is multiplied by gravity and so
  // is an acceleration; a caller who wants the coefficient has to divide.
  grip[2] = grip[3] = GetGravity() * terrain->m_grip.longitudinalGrip.peakValue;
}

float CZL_PhysicsComponent::GetDecelerationCapacity() const {
  float grip[4];
  // An empty terrain id is passed here, as no particular ground is meant.
  GetTyreGripOnTerrain(grip, CObjectId());
  const float g = GetGravity();
  // Joined brakes hand each brake only its share of the lever, whatever the rider asks for.
  float front = 1.0f, rear = 1.0f;
  for (const Physics::VehicleElement* element : GetElements()) {
    const auto* handler = dynamic_cast<const Physics::InputHandler*>(element);
    const auto* p = handler != nullptr ? handler->GetHandlerProperties() : nullptr;
    // The first handler with joined brakes sets both shares; without one each brake counts in
    // full.
    if (p == nullptr || !p->JoinedBrakes) continue;
    front = std::clamp(p->JoinedBrakesFrontModifier, 0.0f, 1.0f);
    rear = std::clamp(p->JoinedBrakesRearModifier, 0.0f, 1.0f);
    break;
  }
  // Dividing by gravity undoes the factor GetTyreGripOnTerrain put in and gives the plain
  // coefficient.
  const float capacity = g > 0.0f ? GetMaxBrakingDeceleration(grip[2] / g, front, rear) : 0.0f;
  // A capacity of 0.1 or less, such as with no tyre data, is replaced by gravity; the result is at
  // least 0.1, so it can serve as a divisor.
  return capacity > 0.1f ? capacity : std::max(g, 0.1f);
}

float CZL_PhysicsComponent::GetSteeringWheelAngle() const {
  float s = float(m_sInput.cSteer) / 127.0f;
  // The steering wheel's actual angle replaces the raw input, which serves only for vehicles
  // without steering wheels.
  if (GetNumSteeringWheels() > 0) s = GetSteeringWheel(0)->m_sData.fSteer;
  const float m = m_fMaxSteer;
  const float w = CurrentProperties.m_vehicle.maxSteeringWheelAngle;
  // A maximum other than 1 scales the share of full lock: steer 0.2 of a limit of 0.4 with a
  // maximum of 180 gives 90. A maximum of 1 returns the steer value itself, held to -1 and 1.
  if (w != 1.0f) return (m != 0.0f ? std::clamp(s / m, -1.0f, 1.0f) : 0.0f) * w;
  return std::clamp(s, -1.0f, 1.0f);
}

// ---- reflection ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_PhysicsComponent::GetMetadata() {
  using C = CZL_PhysicsComponent;
  // The count of 12 has to match the properties added below, so it changes with them.
  return DescribeClass<C, 12, kNotCreatable>({"PhysicsComponent", Physics::Vehicle::GetMetadata()}, [](ClassProperties& p) {
    p.Add<GInt>("Index", offsetof(C, Index), sizeof(GInt));
    p.Add<GameVehicleProperties>("CurrentProperties", offsetof(C, CurrentProperties), sizeof(GameVehicleProperties));
    p.Add<GReal>("RespawnPosition", offsetof(C, RespawnPosition), sizeof(GReal));
    p.Add<GBool>("RespawnFromStartPosition", offsetof(C, RespawnFromStartPosition), sizeof(GBool));
    p.Add<GReal>("RespawnSpeed", offsetof(C, RespawnSpeed), sizeof(GReal));
    p.Add<Physics::Rider*>("Rider", offsetof(C, Rider), sizeof(void*));
    p.Add<CVehicleCfg*>("Config", offsetof(C, Config), sizeof(void*));
    p.Add<GReal>("EngineRpm", offsetof(C, EngineRpm), sizeof(GReal));
    p.Add<GReal>("EngineRpmOverRev", offsetof(C, EngineRpmOverRev), sizeof(GReal));
    p.Add<GReal>("m_driverDazement", offsetof(C, m_driverDazement), sizeof(GReal));
    p.Add<GReal>("m_minCosDriftAngle", offsetof(C, m_minCosDriftAngle), sizeof(GReal));
    p.Add<GReal>("m_cosDriftAngle", offsetof(C, m_cosDriftAngle), sizeof(GReal));
  });
}

#pragma GCC diagnostic pop

// Start-up object: the component's class is known by name before any data is read.
extern const KIV::Metadata::Class* const g_forcedZL_PhysicsComponentClasses[];
// Initialising the array calls GetMetadata at start-up. The extern declaration above gives this
// const array external linkage, which it would not have by itself.
const KIV::Metadata::Class* const g_forcedZL_PhysicsComponentClasses[] = {CZL_PhysicsComponent::GetMetadata()};
