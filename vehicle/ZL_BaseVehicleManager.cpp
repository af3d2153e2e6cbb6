/*
 * Builds the vehicles of a race from its settings and drives them from the first start to the
 * final results. SetVehicles makes and numbers them, StartRace does the one-time race set-up and
 * places them, and PrePhysicsUpdate and PostPhysicsUpdate then run on either side of the physics
 * step. A vehicle's position in m_Vehicles is the index that its physics and play components carry
 * and that the standings refer to, so the order must stay fixed once SetVehicles has run. The
 * manager owns the vehicles, the simulation and the AI, play and graphics managers, but only
 * points to the race and its settings, which must outlive their use here.
 */
#include "vehicle/ZL_BaseVehicleManager.h"

#include "collidables/GrassManager.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

#include <bit>
#include <cstddef>
#include <cstdio>

#include "ai/AIComponent.h"
#include "ai/AIManager.h"
#include "challenges/PhysicsSimulation.h"
#include "cameralib/race/RaceCameraManager.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/track/Markers.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "gclib/vehiclebehaviours/SfxReverbController.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/RenderDevice.h"
#include "net/BitStream.h"
#include "physics/splines/SampledSpline.h"
#include "sound/game/ZL_SoundManager.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/CheckpointLines.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/VehicleSetupFiles.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/dirt/DirtComponent.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
// The constructor adds the manager under this key and the destructor removes it by the same one,
// so the two must stay in step.
constexpr const char* kRegistryName = "Race.VehicleManager";
// The physics flags the start placement clears.
constexpr KIV::uint16 kStartClearedFlags = 0x0740;

// The context is a function-local static, built on first use, so code that runs during start-up
// can log without depending on the order of global objects.
const KIV::LogContext& VehicleLog() {
  static const KIV::LogContext log("/GAME/VEHICLES");
  return log;
}

const KIV::LogContext& VehicleManagerDamageLog() {
  static const KIV::LogContext log("/GAME/VEHICLES/DAMAGE");
  return log;
}
}  // namespace

// ---- CZL_GenericManager -----------------------------------------------------------------------

CZL_GenericManager::~CZL_GenericManager() { m_Vehicles.Free(); }

// Sets the two counts and takes over the vehicle list; a null list empties the array. The counts
// are taken as given and not compared with the length of the list.
void CZL_GenericManager::Init(int count, int extra, bool addExtra, const KIV::CGrowableArray<CZL_BaseVehicle*>* vehicles) {
  m_iVehicleCount = count;
  m_iProcessedCount = count;
  if (vehicles != nullptr) {
    m_Vehicles = *vehicles;
  } else {
    m_Vehicles.Clear();
  }
  // The extra entries count only when asked for: count 8 with extra 2 gives 8 vehicles and 10
  // processed entries with addExtra, and 8 and 8 without it.
  if (addExtra) m_iProcessedCount = count + extra;
}

// ---- CZL_BaseVehicleManager -------------------------------------------------------------------

CZL_BaseVehicleManager::CZL_BaseVehicleManager() {
  KIV::MetadataRegistry::GetInstance()->AddEntry(kRegistryName, this, GetMetadata());
  m_pDirtStore = MemNew<DirtPropertiesStore>();
  m_pReverb = MemNew<SfxReverbController>();
}

CZL_BaseVehicleManager::~CZL_BaseVehicleManager() {
  // The setters double as the release: passing null deletes the manager held and leaves the
  // pointer null while the rest is torn down.
  SetAIManager(nullptr);
  SetPlayManager(nullptr);
  // The race's sounds go before the vehicles that feed them.
  if (CZL_SoundManager* sound = CZL_SoundManager::FindInstance()) sound->ReleaseVehicleSounds();
  // The vehicles go while the manager can still be found: their physics components leave its
  // simulation through it.
  DeleteVehicles();
  KIV::MetadataRegistry::GetInstance()->RemoveEntry(kRegistryName);
  // Has to follow DeleteVehicles, because the simulation must still exist while the physics
  // components are taken out of it.
  SetPhysicsSimulation(nullptr);
  MemDelete(m_pGraphicsManager);
  m_pGraphicsManager = nullptr;
  MemDelete(m_pDirtStore);
  m_pDirtStore = nullptr;
  MemDelete(m_pReverb);
  m_pReverb = nullptr;
  // The tuning records live from the first vehicle that loads them to the end of the race.
  VehicleTuningCatalog::DestroyInstance();
}

// Takes ownership of the simulation and deletes the previous one. The early return matters:
// setting the same pointer again would otherwise delete the object that is being kept. The
// forwarder gets the new pointer each time, null included, so it does not hold on to the deleted
// simulation.
void CZL_BaseVehicleManager::SetPhysicsSimulation(PhysicsSimulation* simulation) {
  if (simulation == m_pPhysicsSimulation) return;
  MemDelete(m_pPhysicsSimulation);
  m_pPhysicsSimulation = simulation;
  m_collidablesForwarder.SetSimulation(simulation);
}

// Ownership passes to this manager, with the same guard against deleting the object that is set
// again.
void CZL_BaseVehicleManager::SetPlayManager(CZL_GenericManager* manager) {
  if (manager == m_pPlayManager) return;
  MemDelete(m_pPlayManager);
  m_pPlayManager = manager;
}

void CZL_BaseVehicleManager::SetAIManager(CZL_GenericManager* manager) {
  if (manager == m_pAIManager) return;
  MemDelete(m_pAIManager);
  m_pAIManager = manager;
}

// Empties the array but leaves m_iVehicleCount and m_iProcessedCount alone; SetVehicles sets both
// again from the new array.
void CZL_BaseVehicleManager::DeleteVehicles() {
  for (CZL_BaseVehicle* vehicle : m_Vehicles) MemDelete(vehicle);
  m_Vehicles.Clear();
}

// Reads the dirt properties once, then creates the dirt parts of each vehicle that has a dirt
// component. It needs the vehicles to exist already; on an empty list only the reading is done.
void CZL_BaseVehicleManager::InitDirt(const Physics::ResourceManager* materialSource) {
  if (m_pDirtStore == nullptr) return;
  if (!m_bDirtRead) {
    // Set before the read, so a failed read is reported once and not tried again on later calls.
    // The parts are still created from the store after a failure.
    m_bDirtRead = true;
    if (!m_pDirtStore->Init(materialSource)) VehicleLog().Warning("CZL_BaseVehicleManager::InitDirt: the dirt properties were not read");
  }
  for (CZL_BaseVehicle* vehicle : m_Vehicles) {
    if (DirtComponent* dirt = vehicle->GetDirtComponent()) dirt->CreateParts(*m_pDirtStore);
  }
}

void CZL_BaseVehicleManager::Init(CAbsRace* race, const CAbsRaceSettings* settings) {
  m_pSettings = settings;
  // Without settings the graphics manager is made for one player. This comes before SetRace, which
  // passes the race on only to a graphics manager that exists.
  CreateSubManagers(settings != nullptr ? settings->SplitScreenPlayers : 1);
  SetRace(race);
}

void CZL_BaseVehicleManager::CreateSubManagers(int splitScreenPlayers) {
  // Only the first call decides the number of split-screen players; later calls keep the graphics
  // manager already made.
  if (m_pGraphicsManager == nullptr) m_pGraphicsManager = MemNew<CZL_GraphicsManager>(splitScreenPlayers);
}

void CZL_BaseVehicleManager::SetRace(CAbsRace* race) {
  m_pRace = race;
  if (m_pGraphicsManager != nullptr) m_pGraphicsManager->SetRace(race);
}

// Replaces the whole list: no existing vehicle survives, even when the count is unchanged. If a
// vehicle cannot be made or stored, the loop stops and the list is shorter than asked for, so
// callers must read the count back from the array.
void CZL_BaseVehicleManager::ResizeVehicles(unsigned count) {
  DeleteVehicles();
  if (m_Vehicles.Capacity() < static_cast<int>(count)) m_Vehicles.Reserve(static_cast<int>(count));
  for (unsigned i = 0; i < count; ++i) {
    CZL_BaseVehicle* vehicle = MemNew<CZL_BaseVehicle>();
    if (vehicle == nullptr || !m_Vehicles.PushBack(vehicle)) {
      MemDelete(vehicle);
      break;
    }
  }
}

// Makes and sets up the vehicles in passes over the list: components, dirt and grass first, then
// indices, then the AI and play managers, which are given the finished list. The settings pointer
// is kept, not copied. Null settings return early and leave the present vehicles as they are.
void CZL_BaseVehicleManager::SetVehicles(const CAbsRaceSettings* settings, bool addGhosts) {
  m_pSettings = settings;
  if (settings == nullptr) return;
  // The count is narrowed in turn: a negative number becomes 0, one above kMaxVehicles becomes
  // that limit, and the participant list caps the rest. With 12 vehicles asked for, a limit of at
  // least 12 and 9 participants, 9 are made.
  int count = settings->NumVehicles > 0 ? settings->NumVehicles : 0;
  if (count > kMaxVehicles) {
    VehicleLog().Warning("CZL_BaseVehicleManager::SetVehicles: Too many vehicles: %i (max. %i)", count, kMaxVehicles);
    count = kMaxVehicles;
  }
  // A participant list shorter than "NumVehicles" gives no configuration to the vehicles past it.
  if (count > settings->Partecipant.Count()) count = settings->Partecipant.Count();
  // The vehicles made and set up here read their settings files from one parse of each.
  VehicleSetupFiles files;
  // Declared after files, so the scope ends before the object it refers to is destroyed.
  const VehicleSetupFiles::Scope filesScope(files);
  ResizeVehicles(static_cast<unsigned>(count));
  // Read back because ResizeVehicles may have stopped early; the loops below index the array with
  // this count.
  count = m_Vehicles.Count();
  m_iVehicleCount = count;
  m_iProcessedCount = count;
  // One grass settings record for every vehicle's bushes; unreadable settings leave the defaults.
  PhysicsAnimators::GrassManagerProperties grass;
  if (PhysicsAnimators::GrassManagerProperties* read =
          PhysicsAnimators::ReadGrassManagerProperties(PhysicsAnimators::GrassManager::kSettingsFile)) {
    // The values are copied out first, as the record read from the file is destroyed through its
    // class's instancer on the next line.
    grass = *read;
    PhysicsAnimators::GrassManagerProperties::GetMetadata()->GetInstancer()->Destroy(read);
  }
  for (int i = 0; i < count; ++i) {
    CZL_BaseVehicle* vehicle = m_Vehicles[i];
    // Comes first for each vehicle: it makes the physics component, and the dirt component created
    // next sits on that component's physics vehicle.
    vehicle->SetUpComponents(settings->Partecipant[i], settings);
    if (m_pDirtStore != nullptr) vehicle->CreateDirtComponent();
    vehicle->SetGrassManager(PhysicsAnimators::GrassManager::Create(grass));
  }
  // Every component knows its vehicle's place in the race.
  int wet = 0;
  for (int i = 0; i < count; ++i) {
    CZL_BaseVehicle* vehicle = m_Vehicles[i];
    vehicle->SetIndex(i);
    if (CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent()) {
      // The same index goes to the vehicle, its physics component and its play component; lookups
      // and standings rely on the three agreeing.
      physics->Index = i;
      physics->m_bWet = settings->WetCondition;
      wet += physics->m_bWet ? 1 : 0;
    }
    if (CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle)) play->VehicleIndex = i;
    CZL_AIManager::SetUpVehicle(*vehicle);
  }
  VehicleLog().Info("the race's track is %s: %d of %d bike(s) ride in the wet tyre condition",
                    settings->WetCondition ? "wet" : "dry", wet, count);
  // The ghost count is passed on even when addGhosts is false; the flag tells the AI and play
  // managers whether to add them. This manager's own counts stay at the vehicles made above.
  const int ghosts = settings->NumGhosts > 0 ? settings->NumGhosts : 0;
  const KIV::uint32 flags = addGhosts ? 1u : 0u;
  CZL_AIManager::SetUpVehicles(*this, ghosts, flags);
  if (CZL_PlayManager* play = CZL_PlayManager::Of(*this)) play->Init(count, ghosts, addGhosts, &m_Vehicles);
  char name[32];
  for (int i = 0; i < count; ++i) {
    // The longest name is "Vehicle_" with ten digits and the terminator, 19 characters, so the
    // buffer of 32 does not cut it.
    std::snprintf(name, sizeof(name), "Vehicle_%d", i);
    m_Vehicles[i]->UniqueName = name;
  }
  // ResetVehiclesToStart casts this pointer back to const CAbsRaceSettings, so no other type may
  // be stored here.
  m_pRaceData = const_cast<CAbsRaceSettings*>(settings);
  SetChallengeSettings(settings->ChallengeSettings);
}

// Linear search over the participant identifiers; with duplicates the lowest index wins, and null
// means no match.
CZL_BaseVehicle* CZL_BaseVehicleManager::FindVehicle(const CObjectId& participant) const {
  for (int i = 0; i < GetLoopCount(); ++i) {
    if (m_Vehicles[i]->GetParticipantObjId() == participant) return m_Vehicles[i];
  }
  return nullptr;
}

int CZL_BaseVehicleManager::FindVehicleIndex(const CZL_PhysicsComponent* component) const {
  // Without this check a null argument would match the first vehicle that has no physics
  // component. FindVehicleIndexOfSender guards its search in the same way.
  if (component == nullptr) return -1;
  for (int i = 0; i < GetLoopCount(); ++i) {
    if (m_Vehicles[i]->GetPhysicsComponent() == component) return i;
  }
  return -1;
}

int CZL_BaseVehicleManager::FindVehicleIndexOfSender(const IObject* sender) const {
  if (sender == nullptr) return -1;
  for (int i = 0; i < GetLoopCount(); ++i) {
    if (m_Vehicles[i]->GetEventSender() == sender) return i;
  }
  return -1;
}

// Returns the human-driven, non-remote vehicle with the lowest index, or null when there is none,
// as in a race that is only watched. With several local players the others are not considered.
CZL_BaseVehicle* CZL_BaseVehicleManager::FindFirstLocalVehicle() const {
  for (int i = 0; i < m_iVehicleCount && i < m_Vehicles.Count(); ++i) {
    if (m_Vehicles[i]->IsLocalHuman()) return m_Vehicles[i];
  }
  return nullptr;
}

int CZL_BaseVehicleManager::GetHighestLap() const {
  // No vehicles gives -1, which keeps an empty race apart from one whose highest lap is 0.
  if (GetLoopCount() == 0) return -1;
  int highest = 0;
  for (int i = 0; i < GetLoopCount(); ++i) {
    const int lap = CZL_PlayComponent::LapOf(*m_Vehicles[i]);
    // The first vehicle's lap replaces the initial 0 even when it is lower, so laps of -2 and -1
    // give -1 and not 0.
    if (i == 0 || lap > highest) highest = lap;
  }
  return highest;
}

// Fills the caller's array, which needs room for the vehicle count. Standings that are empty or
// longer than that count are not used; the fallback then gives each vehicle its own index, so four
// vehicles get 0, 1, 2, 3.
void CZL_BaseVehicleManager::GetStandings(int* positions) const {
  if (positions == nullptr) return;
  const CZL_PlayManager* play = CZL_PlayManager::Existing(*this);
  if (play != nullptr && play->GetStandingsCount() > 0 && play->GetStandingsCount() <= m_iVehicleCount) {
    play->GetPositions(positions);
    return;
  }
  for (int i = 0; i < m_iVehicleCount && i < kMaxVehicles; ++i) positions[i] = i;
}

// Places count from 0. Before there are standings the place itself is the index; afterwards -1
// marks a place beyond the standings or an entry that points outside the array.
int CZL_BaseVehicleManager::GetVehicleAtPlace(int place) const {
  if (place < 0 || place >= m_iVehicleCount || place >= m_Vehicles.Count()) return -1;
  const CZL_PlayManager* play = CZL_PlayManager::Existing(*this);
  if (play == nullptr || play->GetStandingsCount() == 0) return place;
  const int index = place < play->GetStandingsCount() ? play->GetStanding(place).VehicleIndex : -1;
  return index >= 0 && index < m_Vehicles.Count() ? index : -1;
}

// The inverse of GetVehicleAtPlace, found by trying each place in turn; -1 when the vehicle has no
// place.
int CZL_BaseVehicleManager::PlaceOf(int index) const {
  for (int place = 0; place < m_iVehicleCount; ++place) {
    if (GetVehicleAtPlace(place) == index) return place;
  }
  return -1;
}

// Walks the places from a vehicle in the given direction and returns the next vehicle's index, or
// -1. Take standings 2, 0, 3, 1 and vehicle 1 in place 3, stepping by +1: place 4 is past the end,
// so with wrap it becomes 0 and vehicle 2 is returned, and without wrap the result is -1. If
// activeOnly is set and vehicle 2 is inactive, the walk goes on to vehicle 0.
int CZL_BaseVehicleManager::StepPlace(int index, int direction, bool wrap, bool activeOnly) const {
  const int count = m_iVehicleCount < m_Vehicles.Count() ? m_iVehicleCount : m_Vehicles.Count();
  int place = PlaceOf(index);
  if (place < 0 || count <= 0) return -1;
  for (int steps = 0; steps < count; ++steps) {
    place += direction;
    if (place < 0 || place >= count) {
      if (!wrap) return -1;
      place = place < 0 ? count - 1 : 0;
    }
    const int found = GetVehicleAtPlace(place);
    if (found == index) return -1;  // round once
    // A place without a valid vehicle is stepped over and does not end the search. The loop is
    // bounded by count, so it stops even if no place leads back to the start.
    if (found < 0) continue;
    if (!activeOnly || m_Vehicles[found]->IsActive) return found;
  }
  return -1;
}

int CZL_BaseVehicleManager::GetVehicleBehind(int index, bool wrap, bool activeOnly) const {
  // Behind means a higher place number; with wrap, the last vehicle is followed by the leader.
  return StepPlace(index, +1, wrap, activeOnly);
}

int CZL_BaseVehicleManager::GetVehicleAhead(int index, bool wrap, bool activeOnly) const {
  // Ahead means a lower place number; with wrap, the leader finds the last vehicle.
  return StepPlace(index, -1, wrap, activeOnly);
}

void CZL_BaseVehicleManager::SetupSounds(const std::vector<std::string>& environmentScripts,
                                         const CZL_SampledSpline* environmentContext) {
  CZL_SoundManager* sound = CZL_SoundManager::FindInstance();
  if (sound == nullptr) return;
  sound->PrepareVehicleSounds();
  KIV::CGrowableArray<CObjectId> ids;
  ids.Reserve(m_Vehicles.Count());
  // A null vehicle still adds a default identifier, so that position i in ids stays vehicle i.
  for (const CZL_BaseVehicle* vehicle : m_Vehicles) ids.PushBack(vehicle != nullptr ? vehicle->vehicleId : CObjectId());
  // The vehicle heard up close gets the focused sounds at set-up: the first local human's, which the
  // race follows until its cameras say otherwise.
  for (CZL_BaseVehicle* vehicle : m_Vehicles) {
    // A local human without a sound component is passed over, so the highlight may go to a later
    // one, or to nobody.
    if (vehicle == nullptr || !vehicle->IsLocalHuman() || vehicle->GetSoundComponent() == nullptr) continue;
    sound->SetHighlightSoundComponent(vehicle->GetSoundComponent(), false);
    break;
  }
  // The co-driver voice variant: 1 unless the highlighted vehicle says otherwise (with the voices).
  sound->SetupVehicleSounds(ids.Count() > 0 ? &ids[0] : nullptr, ids.Count(),
                            m_pSettings != nullptr && m_pSettings->WetCondition, 1, environmentScripts,
                            environmentContext);
  if (m_pSettings != nullptr) {
    const int song = sound->GetAmbienceSongIndex(m_pSettings->Track, m_pSettings->Weather);
    // A negative index means there is no ambience for this track and weather, and nothing is
    // loaded.
    if (song >= 0) sound->LoadAmbienceSoundsManager(song, 0);
  }
  // The ambience is only prepared here; it is left inactive whether or not a song was loaded.
  sound->SetAmbientSoundsActive(false);
}

// Draws the main spline as a help line when the settings ask for it. True means the drawable was
// made; a missing manager, settings or spline gives false, as does a spline with fewer than two
// samples, which has no segment to draw.
bool CZL_BaseVehicleManager::ShowTrackLine() {
  if (m_pGraphicsManager == nullptr || m_pSettings == nullptr || !m_pSettings->TrajectoryHelp) return false;
  const CZL_PlayManager* play = CZL_PlayManager::Existing(*this);
  const CZL_SampledSpline* main = play != nullptr ? play->GetSpline(0) : nullptr;
  if (main == nullptr || main->SampleCount < 2) return false;
  // The source serves the ribbon's build only: the ribbon keeps its own buffer.
  DeviceResourceSource source(KIV::CRenderDevice::GetDefault());
  return m_pGraphicsManager->AddDrawableSpline(&source, *main, false, 0.0f, 0.0f, 0u) != nullptr;
}

// Runs at each start of the race, restarts included. The components are started each time, the
// simulation, AI, play and graphics set-up runs only the first time, and then the vehicles go back
// to the grid and get their damage factors again.
void CZL_BaseVehicleManager::StartRace(bool live, float value) {
  (void)live;
  CZL_PlayManager* play = CZL_PlayManager::Of(*this);
  // The vehicles' components started here read their settings files from one parse of each.
  VehicleSetupFiles files;
  const VehicleSetupFiles::Scope filesScope(files);
  for (CZL_BaseVehicle* vehicle : m_Vehicles) vehicle->StartComponents();
  // m_bStarted is set at the end of this method, so a restart skips this block and keeps the
  // simulation and race set-up made at the first start.
  if (!m_bStarted) {
    RacePhysicsAccess::Current().InitSimulation(*this, m_pRace, value);
    CZL_AIManager::InitRace(*this, m_pRace);
    if (play != nullptr && m_pSettings != nullptr) play->SetupForRace(*this, *m_pSettings);
    if (m_pGraphicsManager != nullptr) m_pGraphicsManager->StartForRace(m_pPhysicsSimulation);
    CheckpointLinesAtRaceStart(*this);
  }
  ResetVehiclesToStart();
  // The listening vehicle carries the reverb zones from the first one at each start.
  if (m_pReverb != nullptr) m_pReverb->SetVehicle(ListeningPlayComponent());
  // A local human takes the first block of damage factors, every other vehicle the AI block.
  if (m_pSettings != nullptr) {
    const CAbsRaceSettings& s = *m_pSettings;
    for (CZL_BaseVehicle* vehicle : m_Vehicles) {
      // The slot hands out a general component, so the cast picks the vehicles whose damage
      // component is of the type that has these multipliers; the others are skipped.
      auto* damage = dynamic_cast<DamageComponent*>(vehicle->GetDamageComponent());
      if (damage == nullptr) continue;
      const bool human = vehicle->IsLocalHuman();
      damage->SetPerformanceDamagesMultiplier(human ? s.DamageMultiplier : s.AIDamageMultiplier);
      damage->SetGraphicsMultiplier(human ? s.GraphicalDamageMultiplier : s.AIGraphicalDamageMultiplier);
      damage->SetImpulseMultiplier(human ? s.DamageImpulseMultiplier : s.AIDamageImpulseMultiplier);
      damage->SetWreckMultiplier(human ? s.DamageWreckMultiplier : s.AIDamageWreckMultiplier);
      const CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
      VehicleManagerDamageLog().Info("vehicle %d (%s): damage factors performance %.2f, impulse %.2f, graphics %.2f",
                                     physics != nullptr ? physics->Index : -1, human ? "human" : "AI",
                                     damage->GetPerformanceDamagesMultiplier(), damage->GetImpulseMultiplier(),
                                     damage->GetGraphicsMultiplier());
    }
  }
  m_bStarted = true;
}

// Puts the race back to time zero and each vehicle back on its grid spot. The order inside the
// loop counts: the play component is reset, the vehicle is placed, and only then do the parts that
// read its position follow. Steps that concern the whole field come after the loop, when all
// vehicles stand in their places.
void CZL_BaseVehicleManager::ResetVehiclesToStart() {
  m_fAccumulatedTime = 0.0f;
  CZL_PlayManager* play = CZL_PlayManager::Of(*this);
  if (play != nullptr) {
    play->ResetHighlights();
    play->InitStartDistances();
  }
  const auto* raceData = static_cast<const CAbsRaceSettings*>(m_pRaceData);
  for (CZL_BaseVehicle* vehicle : m_Vehicles) {
    CZL_PhysicsComponent* body = vehicle->GetPhysicsComponent();
    if (CZL_PlayComponent* component = CZL_PlayComponent::Of(*vehicle)) component->ResetToStart(raceData, body);
    // Clears bits 6, 8, 9 and 10 and keeps the rest: flags of 0x0751 become 0x0011. The cast is
    // needed because the operation is carried out in int.
    if (body != nullptr) body->m_uiFlags = static_cast<KIV::uint16>(body->m_uiFlags & ~kStartClearedFlags);
    RacePhysicsAccess::Current().PlaceAtStart(*vehicle);
    // The AI's racing-line followers start from the vehicle's grid spot: left where the vehicle
    // stood when the AI was set up, before it was placed, they tracked the far side of the lap.
    if (CZL_AIComponent* ai = CZL_AIManager::ComponentOf(vehicle); ai != nullptr && body != nullptr) {
      KIV::GVector3 main, change;
      // Reads the position that PlaceAtStart has just set, so it cannot move above that call. The
      // two output vectors are not used afterwards.
      ai->ReattachFollowers(body->m_reference.m_position, main, change);
    }
    vehicle->ResetComponentsToStart();
    if (DirtComponent* dirt = vehicle->GetDirtComponent()) dirt->Clean();
  }
  if (play != nullptr) play->InitStandings();
  RacePhysicsAccess::Current().EndFrame(*this);
  if (CZL_AIManager* ai = CZL_AIManager::Existing(*this)) ai->ResetAll();
  if (m_pGraphicsManager != nullptr) m_pGraphicsManager->Reset();
}

// Runs before the physics step, so that the inputs the AI chooses here are in place when
// PrepareStep is called last.
void CZL_BaseVehicleManager::PrePhysicsUpdate(float period) {
  // The AI steers from this frame's track positions, and the standings count the AI's inputs.
  CZL_PlayManager* play = CZL_PlayManager::Existing(*this);
  if (play != nullptr) play->UpdateGapMatrix(period);
  CZL_AIManager::UpdateFrame(*this, period, m_fAccumulatedTime);
  // The play manager gets the race's own clock when there is a race and the accumulated time
  // otherwise, while the AI above is given the accumulated time in both cases.
  if (play != nullptr) play->Update(period, m_pRace != nullptr ? m_pRace->RaceTime : m_fAccumulatedTime);
  RacePhysicsAccess::Current().PrepareStep(*this);
}

// Runs after the physics step. The clock advances last, so the vehicle logic still sees the time
// at which the step began: with steps of 0.01, the third step's logic runs at 0.02. The sum is
// formed in double and rounded once when stored.
void CZL_BaseVehicleManager::PostPhysicsUpdate(float timeStep) {
  RacePhysicsAccess::Current().StepSecondWorld(*this, timeStep);
  ClearHeldInputs();
  UpdateVehicleLogic(timeStep);
  m_fAccumulatedTime = static_cast<float>(static_cast<double>(m_fAccumulatedTime) + static_cast<double>(timeStep));
}

// Empties the controls of human-flagged vehicles whose input is disabled. Vehicles without that
// flag keep theirs, so the AI goes on driving. It has to run at each step, since it does not stop
// new input from arriving.
void CZL_BaseVehicleManager::ClearHeldInputs() {
  for (CZL_BaseVehicle* vehicle : m_Vehicles) {
    CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
    // A null vehicle gives a null physics pointer, so testing that first also protects the
    // IsInputEnabled call.
    if (physics == nullptr || vehicle->IsInputEnabled()) continue;
    if ((physics->m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0) physics->m_sInput.Clear();
  }
}

void CZL_BaseVehicleManager::UpdateRumble(int index, KIV::CInputManager* input, int device, float step) {
  CZL_BaseVehicle* vehicle = GetItem(index);
  if (CZL_PlayComponent* play = vehicle != nullptr ? CZL_PlayComponent::Of(*vehicle) : nullptr) {
    play->UpdateRumble(input, device, step);
  }
}

void CZL_BaseVehicleManager::ApplyRumble(int index, KIV::CInputManager* input, int device, float duration) {
  CZL_BaseVehicle* vehicle = GetItem(index);
  if (CZL_PlayComponent* play = vehicle != nullptr ? CZL_PlayComponent::Of(*vehicle) : nullptr) {
    play->ApplyRumble(input, device, duration);
  }
}

// Updates the vehicles first, then the reverb, and tells the race last, so that its own step works
// on vehicles already brought up to date.
void CZL_BaseVehicleManager::UpdateVehicleLogic(float timeStep) {
  RacePhysicsAccess::Current().PostStepVehicles(*this);
  for (int i = 0; i < GetLoopCount(); ++i) m_Vehicles[i]->UpdateLogic(timeStep);
  if (m_pReverb != nullptr) {
    // The camera may move on to another rider (no local human in a race watched): his zones then.
    const CZL_PlayComponent* listener = ListeningPlayComponent();
    // Only on a change: setting the vehicle starts its zones from the first again, and doing that
    // at each step would lose the progress Update makes.
    if (listener != m_pReverb->GetVehicle()) m_pReverb->SetVehicle(listener);
    m_pReverb->Update();
  }
  if (m_pRace != nullptr) m_pRace->OnLogicStep(timeStep);
}

// Picks whose surroundings are heard. A local human comes first, whatever the camera shows;
// without one it is the vehicle the race camera follows. The result is null if neither exists or
// the vehicle has no play component.
const CZL_PlayComponent* CZL_BaseVehicleManager::ListeningPlayComponent() const {
  const CZL_BaseVehicle* listener = FindFirstLocalVehicle();
  if (listener == nullptr && m_pRace != nullptr) {
    if (const auto* camera = dynamic_cast<const RaceCameraManager*>(m_pRace->GetRaceCameraManager())) {
      listener = camera->GetFollowedVehicle();
    }
  }
  return listener != nullptr ? CZL_PlayComponent::Of(*listener) : nullptr;
}

void CZL_BaseVehicleManager::LoadReverbZones(const char* trackReverbFile) {
  if (m_pReverb != nullptr) m_pReverb->Load(trackReverbFile);
}

void CZL_BaseVehicleManager::OnVehicleTeleported(const CZL_BaseVehicle& vehicle) {
  if (m_pReverb == nullptr) return;
  const CZL_PlayComponent* play = CZL_PlayComponent::Of(vehicle);
  // The null test comes first because a reverb without a vehicle would otherwise match a vehicle
  // without a play component.
  if (play == nullptr || play != m_pReverb->GetVehicle()) return;
  static const KIV::LogContext reverbLog("/GAME/SOUND/REVERB");
  reverbLog.Info("the followed vehicle %d is put back on the track at %.0f m: its reverb zones from the first again",
                 static_cast<int>(vehicle.GetIndex()), static_cast<double>(play->GetTrackPosition()));
  // Sets the vehicle it already has, on purpose: the call restarts the zone search, which the jump
  // along the track has made out of date.
  m_pReverb->SetVehicle(play);
}

// Finalizes each play component's results, except in an online race, where nothing is done.
// Without settings the race counts as offline, and both arguments are ignored.
void CZL_BaseVehicleManager::StoreFinalResults(bool, float) {
  if (m_pSettings != nullptr && m_pSettings->IsOnlineRace()) return;
  for (int i = 0; i < m_iVehicleCount && i < m_Vehicles.Count(); ++i) {
    if (CZL_PlayComponent* play = CZL_PlayComponent::Of(*m_Vehicles[i])) play->FinalizeResults();
  }
}

// Sets the clock between two recorded times: from 10 to 12 with t 0.25 gives 10.5. The factor is
// not clamped, so a t of 1.5 gives 13.
void CZL_BaseVehicleManager::InterpolateAccumulatedTime(float from, float to, float t) {
  m_fAccumulatedTime = static_cast<float>(static_cast<double>(from) +
                                          (static_cast<double>(to) - static_cast<double>(from)) * static_cast<double>(t));
}

// Writes the race's state, if there is a race, and then the bits of the clock. Nothing in the
// stream says whether a race was present, so the reading side must have one exactly when the
// writing side did.
bool CZL_BaseVehicleManager::WriteRaceState(NET::BitStream& stream) const {
  if (m_pRace != nullptr && !m_pRace->WriteSyncState(stream)) return false;
  return stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_fAccumulatedTime));
}

bool CZL_BaseVehicleManager::ReadRaceState(NET::BitStream& stream) {
  if (m_pRace != nullptr && !m_pRace->ReadSyncState(stream)) return false;
  // Read into a local first, so a stream that fails here leaves the clock unchanged. The race's
  // own state has already been read by then and is not rolled back.
  const float time = stream.ReadFloat();
  if (stream.HasFailed()) return false;
  m_fAccumulatedTime = time;
  return true;
}

// The AI state precedes the play state, and ReadManagersState must keep that order. A missing
// manager writes no marker, so both sides need the same managers.
bool CZL_BaseVehicleManager::WriteManagersState(NET::BitStream& stream) const {
  if (m_pAIManager != nullptr) m_pAIManager->WriteState(stream);
  if (m_pPlayManager != nullptr) m_pPlayManager->WriteState(stream);
  return !stream.HasFailed();
}

bool CZL_BaseVehicleManager::ReadManagersState(NET::BitStream& stream) {
  if (m_pAIManager != nullptr) m_pAIManager->ReadState(stream);
  if (m_pPlayManager != nullptr) m_pPlayManager->ReadState(stream);
  return !stream.HasFailed();
}

// The manager is polymorphic; g++ gives its member offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_BaseVehicleManager::GetMetadata() {
  using M = CZL_BaseVehicleManager;
  // Describes the vehicle array by its offset and size in the manager, under the name "Vehicle";
  // the class is marked as one the metadata cannot create.
  return DescribeClass<M, 1, kNotCreatable>({"BaseVehicleManager"}, [](ClassProperties& p) {
    p.AddArray<CZL_BaseVehicle*>("Vehicle", offsetof(M, m_Vehicles), sizeof(M::m_Vehicles));
  });
}

#pragma GCC diagnostic pop

void CZL_BaseVehicleManager::SetFinishLines(const MarkerSection& section) {
  CZL_PlayManager* play = CZL_PlayManager::Of(*this);
  if (play == nullptr) return;
  // The count is set before the lines are filled in by index; an empty section sets it to 0.
  play->SetFinishLineCount(section.Point.Count());
  for (int i = 0; i < section.Point.Count(); ++i) play->SetFinishLine(section.Point[i].Position, i);
}

void CZL_BaseVehicleManager::ApplyStartingGrid(const MarkerSection& section) {
  if (section.Point.IsEmpty()) return;
  for (int i = 0; i < GetVehicleCount(); ++i) {
    CZL_BaseVehicle* vehicle = GetItem(i);
    if (vehicle == nullptr) continue;
    // Vehicles beyond the last grid point share the first one: with 3 points and 5 vehicles,
    // vehicles 3 and 4 get point 0. The empty section was turned away above, so point 0 exists.
    const Marker& entry = i < section.Point.Count() ? section.Point[i] : section.Point[0];
    CZL_PlayComponent::ApplyGridPosition(*vehicle, entry.Position);
  }
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedZL_BaseVehicleManagerClasses[];
// A const array at namespace scope is local to its file by default; the extern declaration before
// it makes it visible to the linker. Filling it calls GetMetadata during start-up.
const KIV::Metadata::Class* const g_forcedZL_BaseVehicleManagerClasses[] = {
    CZL_BaseVehicleManager::GetMetadata()};
