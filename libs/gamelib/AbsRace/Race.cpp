/*
 * Carries a race from set-up to tear-down, mainly by routing: track data goes to the vehicle
 * manager, the play manager, the cameras and the sounds, and vehicle codes become notifications or
 * new time limits. The markers must be loaded before the grid, finish line and zone loaders run,
 * because those look up their sections in m_pMarkers and find nothing without it. Restart requests
 * only raise flags; ApplyPendingRestart later turns them into a state change and a new start.
 * Checkpoint and lap results, local or remote, are written into each participant's Results, and
 * the split table and the standings are worked out from there.
 */
#include "gamelib/AbsRace/Race.h"

#include "cameralib/race/RaceViewManager.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/AIComponent.h"
#include "app/input/InputServices.h"
#include "challenges/PhysicsSimulation.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/input/InputActionTable.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/play/flags/FlagAI.h"
#include "gamelib/race/ChallengePhantomPlayer.h"
#include "gamelib/race/ChallengePhantomRecorder.h"
#include "vehicle/VehicleServices.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/track/Markers.h"
#include "gamelib/world/GameWorld.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/audio/RaceSoundListenerProvider.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/world/World.h"
#include "hud/overprint3d/GuiLayerSet.h"
#include "sound/game/ZL_SoundManager.h"
#include "vehicle/GameObjectComponent.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

// Init and LoadTrackData register the markers under this name and the destructor removes it, so
// all three must use the same string.
constexpr const char* kMarkersRegistryName = "Race.Markers";

// The context is built on the first call, so logging does not depend on the order in which static
// objects are initialised.
const KIV::LogContext& OfflineRaceLog() {
  static const KIV::LogContext log("/GAME/RACE");
  return log;
}

// Vehicle codes carry a plain integer inside the pointer argument. The pointer is never
// dereferenced; going through intptr_t allows the narrowing to int, which a direct cast from a
// 64-bit pointer would not.
int OfflineRaceArgument(const void* argument) { return static_cast<int>(reinterpret_cast<std::intptr_t>(argument)); }

}  // namespace

CRace::CRace() {
  if (GetCurrentRace() != nullptr) OfflineRaceLog().Error("a race exists already: only one race may exist at a time");
  // The new race is not the current one yet: GetCurrentRace gives null until MakeCurrent is
  // called.
  SetCurrentRace(nullptr);
  m_bPrintTrackInfo = IsOfficialQAMode(false);
  EventRegistry::GetInstance()->AssignNode(m_pLoadStartingGridNode, "Race/LoadStartingGrid");
}

CRace::~CRace() {
  // The pages' behaviours hold the race's vehicles: they go before the vehicles do.
  MemDelete(m_pGuiLayers);
  // Cleared so that nothing run later in the destruction can reach the deleted layers through
  // GetGuiLayers.
  m_pGuiLayers = nullptr;
  // The registry was given the m_pMarkers pointer, so its entry goes before the markers are
  // deleted; the other way round it would name freed memory for a moment.
  KIV::MetadataRegistry::RemoveEntry(kMarkersRegistryName);
  KIV::MetadataRegistry::RemoveEntry("Race.AIConfig");
  KIV::MetadataRegistry::RemoveEntry("Race.Track.AIConfig");
  MemDelete(m_pMarkers);
  m_pMarkers = nullptr;
  StopAllRumble();
  // A virtual call from a destructor runs this class's version, even when the object was built as
  // a derived race.
  DestroyChallengeGhost();
  Physics::VehiclePropertiesCatalog::GetInstance().ReleaseInstances();
  // Another race may have been made current in the meantime; that one must stay, so only this
  // race's own registration is cleared.
  if (GetCurrentRace() == this) SetCurrentRace(nullptr);
  EventRegistry::GetInstance()->AssignNode(m_pLoadStartingGridNode, nullptr);
}

// ---- restarts and states ----------------------------------------------------------------------

GuiLayerSet* CRace::MakeGuiLayers() {
  // Made on first demand. Later calls give the same set, and a failed allocation is tried again on
  // the next call.
  if (m_pGuiLayers == nullptr) m_pGuiLayers = MemNew<GuiLayerSet>();
  return m_pGuiLayers;
}

void CRace::Update(float time, float frameTime, float interpolation) {
  CAbsRace::Update(time, frameTime, interpolation);
  // The overprint's fades, pulses and the data source's 0.4 s run on the frame's time.
  if (m_pGuiLayers != nullptr) m_pGuiLayers->Update(frameTime);
}

// The two kinds of restart exclude each other, so the last request made wins. Nothing restarts
// here: the flag waits for ApplyPendingRestart.
void CRace::RequestRestart() {
  m_bRestartRequested = true;
  m_bGridRestartRequested = false;
}

void CRace::RequestRestartToGrid() {
  m_bRestartRequested = false;
  m_bGridRestartRequested = true;
}

// A reset also drops a restart that was requested but not yet applied, so it cannot fire on the
// fresh state machine.
void CRace::ResetStateMachine() {
  CAbsRace::ResetStateMachine();
  m_bRestartRequested = false;
  m_bGridRestartRequested = false;
}

void CRace::ApplyPendingRestart() {
  // An online race returns here with its flags still set, so IsRestartRequested and
  // IsGridRestartRequested go on reporting the request.
  if ((!m_bRestartRequested && !m_bGridRestartRequested) || IsOnlineRace()) return;
  if (CZL_PlayManager* play = m_pVehicleManager != nullptr ? CZL_PlayManager::Existing(*m_pVehicleManager) : nullptr) {
    // The play manager learns which kind of restart this is before the state change and Start,
    // while the grid flag still holds the answer. Only a play manager that already exists is told;
    // none is made for it.
    play->SetGridRestart(m_bGridRestartRequested);
  }
  // The result is not tested: without a state that carries this value the machine keeps its state
  // and the race is started again all the same.
  ChangeToOldRaceState(ERaceState_BeforeSemaphore);
  // Started again as a replay: after a restart in a race the replay flag stays set.
  Start(Trackname, false);
  // Lowered last, so code that runs inside the state change or Start can still ask which restart
  // is under way.
  m_bRestartRequested = false;
  m_bGridRestartRequested = false;
}

int CRace::ChangeToOldRaceState(int value) {
  // States are tried in the machine's own order and the first match is entered. When no state
  // carries the value, the result is 0 as well and the current state is kept.
  if (m_pRaceFsm == nullptr) return 0;
  for (int i = 0; i < m_pRaceFsm->GetStateCount(); ++i) {
    RaceState* state = m_pRaceFsm->GetState(i);
    if (state->GetOldState() == value) {
      m_pRaceFsm->SetState(state);
      return 1;
    }
  }
  return 0;
}

// The lights' remaining time, phase and clock seconds (zeros without start lights).
void CRace::GetSemaphoreInfo(float& startTime, int& phase, int& clockSeconds) const {
  // The outputs are written before the cast is tried, so a caller never reads uninitialised
  // values. A dynamic_cast of a null pointer gives null, which covers a race that has no lights
  // state.
  startTime = 0.0f;
  phase = 0;
  clockSeconds = 0;
  if (const auto* lights = dynamic_cast<const SemaphoreRaceState*>(m_pSemaphoreState)) {
    lights->WriteSync(startTime, phase, clockSeconds);
  }
}

// Without start lights the received values are dropped; nothing keeps them for a state created
// later.
void CRace::SetSemaphoreInfo(float startTime, int phase, int clockSeconds) {
  if (auto* lights = dynamic_cast<SemaphoreRaceState*>(m_pSemaphoreState)) lights->ApplySync(startTime, phase, clockSeconds);
}

// ---- set-up -----------------------------------------------------------------------------------

bool CRace::Init(CAbsRaceSettings* settings, void* constructionContext) {
  const bool ok = CAbsRace::Init(settings, constructionContext);
  if (m_pMarkers != nullptr) KIV::MetadataRegistry::AddEntry(kMarkersRegistryName, m_pMarkers, Markers::GetMetadata());
  // This hook runs whatever the base class answered, so an override cannot take a successful Init
  // for granted; the result only goes back to the caller.
  OnInitialised();
  return ok;
}

void CRace::OnWorldLoaded() {
  if (m_pWorld != nullptr) {
    // A world that is already loaded ends the call before the observers are told, so a repeated
    // call does not announce the same world twice.
    if (m_pWorld->IsLoaded()) return;
    m_pWorld->OnWorldLoaded();
  } else {
    RaceServices::IRaceTrackAccess* track = RaceServices::GetRaceTrackAccess();
    // With no track service, or when its load fails, the observers hear nothing.
    if (track == nullptr || !track->LoadWorld(*this)) return;
  }
  m_LifeCyclePublisher.Notify([](RaceLifeCycleEventsObserver& o) { o.OnWorldLoaded(); });
}

void CRace::MakeCurrent() { SetCurrentRace(this); }

void CRace::LoadTrackData(const char* markersPath, void* trackData) {
  // Without a path the markers of an earlier load, and their registry entry, stay as they are.
  if (markersPath != nullptr && markersPath[0] != '\0') {
    MemDelete(m_pMarkers);
    m_pMarkers = MemNew<Markers>();
    if (m_pMarkers != nullptr) {
      XmlMetadataReader reader;
      if (reader.ReadFile(markersPath, m_pMarkers, Markers::GetMetadata()) != nullptr) {
        // The transformations are derived from what was read, so they are computed only after the
        // whole file has been read successfully.
        m_pMarkers->ComputeTransformations();
      } else {
        // An unreadable file leaves the race without markers; the name stays registered.
        OfflineRaceLog().Warning("the markers file %s cannot be read", markersPath);
        MemDelete(m_pMarkers);
        m_pMarkers = nullptr;
      }
    }
    // Registered again after each load, because the object behind the name has been replaced.
    KIV::MetadataRegistry::AddEntry(kMarkersRegistryName, m_pMarkers, Markers::GetMetadata());
  }
  // The play manager reads the track's spline package.
  CZL_PlayManager* play = trackData != nullptr ? CZL_PlayManager::OfRace(*this) : nullptr;
  // The trackData pointer is cast unchecked: callers must pass a SceneFileTable or null.
  if (play != nullptr) play->LoadSplines(static_cast<const ResourceManagement::SceneFileTable*>(trackData)->GetPath("BufFile"));
  // Only vehicles already in the manager receive the terrain, so they have to be created before
  // this call. Empty slots and vehicles without physics are passed over.
  if (m_pVehicleManager != nullptr && m_pTerrain != nullptr) {
    for (int i = 0; i < m_pVehicleManager->GetVehicleCount(); ++i) {
      CZL_BaseVehicle* vehicle = m_pVehicleManager->GetItem(i);
      if (vehicle != nullptr && vehicle->GetPhysicsComponent() != nullptr) {
        vehicle->GetPhysicsComponent()->SetTerrain(static_cast<CollisionLib::Terrain*>(m_pTerrain));
      }
    }
  }
  // Comes after LoadSplines, so the play manager has been given the track's splines by the time
  // the line is shown.
  if (m_pVehicleManager != nullptr && trackData != nullptr) m_pVehicleManager->ShowTrackLine();
}

void CRace::SetupRaceCameras(void* configuration) {
  // A registered track service takes the whole job, and in that case no view manager is created
  // here.
  if (RaceServices::IRaceTrackAccess* track = RaceServices::GetRaceTrackAccess()) {
    track->SetupRaceCameras(*this, configuration);
    return;
  }
  // The race's own camera holder: the main camera record and the smoothing rules of the camera files,
  // one manager for the race's view.
  auto* views = MemNew<CZL_RaceViewManger>();
  if (views == nullptr) return;
  const CZL_PlayManager* play = CZL_PlayManager::OfRace(*this);
  // Spline 0 is the play manager's main line. It may be null, when there is no play manager, and
  // is passed on as such. The configuration must point to a SceneFileTable, as the cast does not
  // check it.
  views->LoadRaceCameras(this, 1, play != nullptr ? play->GetSpline(0) : nullptr, GetWorld(),
                         static_cast<const ResourceManagement::SceneFileTable*>(configuration), "Data/Cameras/Cameras.xml");
  views->SetInputManager(GetAppInputManager());
  SetRaceViews(views);
}

void CRace::SetupSounds(void* configuration) {
  // The track's environment scripts (those it names) and its main line for the sounds along it.
  std::vector<std::string> environment;
  // Both labels are optional: one with no path, or an empty one, adds nothing, and a null
  // configuration leaves the list empty. The vehicle manager is called in either case.
  if (const auto* files = static_cast<const ResourceManagement::SceneFileTable*>(configuration)) {
    for (const char* label : {"PosedSoundScript", "PosedSoundScriptOptional"}) {
      const char* path = files->GetPath(label);
      if (path != nullptr && path[0] != '\0') environment.emplace_back(path);
    }
  }
  const CZL_PlayManager* play = CZL_PlayManager::OfRace(*this);
  const CZL_SampledSpline* main = play != nullptr ? play->GetSpline(0) : nullptr;
  if (m_pVehicleManager != nullptr) m_pVehicleManager->SetupSounds(environment, main);
  // A listener per view of the race; the provider hands them their cameras every frame.
  if (m_pSoundListenerProvider == nullptr) m_pSoundListenerProvider = MemNew<RaceSoundListenerProvider>(this);
  // The provider has to exist first, as its view count decides how many listeners are created. A
  // second call keeps the provider but asks for the listeners again.
  CZL_SoundManager* sound = CZL_SoundManager::FindInstance();
  if (sound != nullptr && m_pSoundListenerProvider != nullptr) {
    sound->CreateSoundListeners(m_pSoundListenerProvider->GetViewCount());
  }
}

void CRace::InitDirt() {
  // The dirt properties with the materials of the physics world's terrains, then every vehicle's parts.
  if (m_pVehicleManager != nullptr) {
    PhysicsSimulation* simulation = m_pVehicleManager->GetPhysicsSimulation();
    Physics::World* world = simulation != nullptr ? simulation->GetWorld() : nullptr;
    // With no simulation or no world the vehicle manager is still called, with null resources.
    m_pVehicleManager->InitDirt(world != nullptr ? world->GetResources() : nullptr);
  }
  if (RaceServices::IRaceTrackAccess* track = RaceServices::GetRaceTrackAccess()) track->InitDirt(*this);
}

// ---- the track's markers ----------------------------------------------------------------------

const MarkerSection* CRace::FindMarkerSection(const char* name) const {
  // Null stands for both a race without markers and a missing section, so the loaders below need a
  // single test.
  return m_pMarkers != nullptr ? m_pMarkers->FindSection(CObjectId(name)) : nullptr;
}

// Each section is optional and applied on its own, the finish lines before the grid.
void CRace::LoadStartingGridAndFinishLines() {
  const MarkerSection* finish = FindMarkerSection("FinishLines");
  const MarkerSection* grid = FindMarkerSection("StartingGrid");
  if (m_pVehicleManager != nullptr) {
    if (finish != nullptr) m_pVehicleManager->SetFinishLines(*finish);
    if (grid != nullptr) m_pVehicleManager->ApplyStartingGrid(*grid);
  }
  // The event fires even when no section was found or there is no vehicle manager, so a listener
  // cannot conclude from it that a grid was applied.
  if (m_pLoadStartingGridNode != nullptr) m_pLoadStartingGridNode->Fire(nullptr, nullptr);
}

// The zone loaders from here to LoadAutodriveZones share one pattern: find the section, and ask
// for the play manager only when the section exists. A track without the section leaves the play
// manager's earlier data untouched, so nothing is cleared here.
void CRace::LoadJumps() {
  const MarkerSection* section = FindMarkerSection("Jumps");
  CZL_PlayManager* play = section != nullptr ? CZL_PlayManager::OfRace(*this) : nullptr;
  if (play != nullptr) play->BuildJumpLists(*section);
}

void CRace::LoadChangeZones() {
  const MarkerSection* section = FindMarkerSection("ChangeZone");
  CZL_PlayManager* play = section != nullptr ? CZL_PlayManager::OfRace(*this) : nullptr;
  if (play != nullptr) play->SetChangeZones(*section);
}

void CRace::LoadHoleShotZones() {
  const MarkerSection* section = FindMarkerSection("HoleShot");
  CZL_PlayManager* play = section != nullptr ? CZL_PlayManager::OfRace(*this) : nullptr;
  if (play != nullptr) play->SetHoleShotDistance(*section);
}

void CRace::LoadIgnorePaceNotesZones() {
  const MarkerSection* section = FindMarkerSection("IgnorePaceNotes");
  CZL_PlayManager* play = section != nullptr ? CZL_PlayManager::OfRace(*this) : nullptr;
  if (play != nullptr) play->SetIgnorePaceNotesZones(*section);
}

void CRace::LoadAutodriveZones() {
  const MarkerSection* section = FindMarkerSection("AutodriveZone");
  CZL_PlayManager* play = section != nullptr ? CZL_PlayManager::OfRace(*this) : nullptr;
  if (play != nullptr) play->BuildAutodriveZones(*section);
}

// ---- input, pause and the QA print ------------------------------------------------------------

void CRace::ProcessVehicleInput(int vehicleIndex) {
  // Turns the pad's state into one input record for the physics. Every early return leaves the
  // physics component with the input it had, for example once EndRace is set or when the bike has
  // no peripheral.
  if (EndRace || m_pVehicleManager == nullptr) return;
  CZL_BaseVehicle* vehicle = m_pVehicleManager->GetItem(vehicleIndex);
  if (vehicle == nullptr) return;
  InputPeripheral* peripheral = vehicle->GetInputPeripheral();
  CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
  if (peripheral == nullptr || physics == nullptr) return;
  // An AI-driven bike reads its pad only while the AI rides for an idle player, to hand it back.
  const bool aiDrives = (physics->m_uiFlags & (0x2 | 0x20)) != 0;
  // Either flag bit counts as AI-driven. AsAI gives null when the component is no rider AI, and
  // such a bike is left before the pad is read.
  CZL_AIComponent* idleRider = aiDrives ? FlagAI::AsAI(vehicle->GetAIComponent()) : nullptr;
  if (aiDrives && (idleRider == nullptr || !idleRider->IsRidingIdlePlayer())) return;
  // The peripheral reads the game actions of its map (control mode 0) and its record drives the bike.
  float actions[InputPeripheral::kActionSlots] = {};
  bool touched = false;
  // Without an input manager all actions stay 0: a bike ridden by its player then gets a neutral
  // record, and one ridden by the AI stays with the AI.
  if (const KIV::CInputManager* input = GetAppInputManager()) {
    for (int slot = 0; slot < InputPeripheral::kActionSlots; ++slot) {
      const KIV::SInputAction* action =
          input->GetActionByHash(peripheral->GetActionMap(), GetTableCell(slot, 0).ToUInt64());
      // Scales the raw value to a fraction of full deflection: a value of half kInputFullValue
      // gives 0.5. A slot whose action is not in the map keeps 0.
      if (action != nullptr) actions[slot] = static_cast<float>(action->m_iValue) / KIV::kInputFullValue;
      // The camera button changes the view, not the riding: it leaves the bike to the AI.
      touched = touched || (actions[slot] != 0.0f && slot != INPUT_ACTION_CAMERA_CYCLE);
    }
  }
  if (aiDrives) {
    // The AI rides an idle player's bike until the pad gives its first riding input.
    if (!touched) return;
    idleRider->HandIdlePlayerBack();
    // The flags are read again because the hand-back is expected to change them. If the AI still
    // drives, the pad's input is dropped, so it does not compete with the AI's.
    if ((physics->m_uiFlags & (0x2 | 0x20)) != 0) return;
  }
  // The record is filled with the logic period, not with the time of the drawn frame.
  physics->SetInput(peripheral->Fill(actions, InputPeripheral::kActionSlots, GetLogicPeriod()));
}

void CRace::OnPause() {
  CAbsRace::OnPause();
  // The flag stays raised for the whole pause, and StopAllRumble ends what is running at this
  // moment.
  StopRumble = true;
  StopAllRumble();
}

void CRace::OnResume() {
  CAbsRace::OnResume();
  // Only the flag is lowered: rumble that the pause cut off is not started again here.
  StopRumble = false;
}

void CRace::PrintTrackInfo() {
  RaceServices::IRaceTrackAccess* track = RaceServices::GetRaceTrackAccess();
  // Needs both the QA switch, set in the constructor or through SetPrintTrackInfo, and a track
  // service that has an info view.
  if (!m_bPrintTrackInfo || track == nullptr || !track->HasInfoView()) return;
  const int cameras = track->GetCameraCount(*this);
  for (int i = 0; i < cameras; ++i) {
    CZL_BaseVehicle* vehicle = track->GetCameraVehicle(*this, i);
    const CZL_PlayComponent* component = vehicle != nullptr ? CZL_PlayComponent::Of(*vehicle) : nullptr;
    // A camera without a vehicle, or whose vehicle has no play component, prints nothing; the
    // others still do.
    if (component == nullptr) continue;
    const CAbsVehicleResults* results = component->GetResults();
    const double lapTime = results != nullptr ? results->fLapTime : 0.0;
    // The follower's value is its distance to the end of the spline it is on.
    const CZL_CurveFollower& follower = component->GetFollower();
    char text[256];
    if (follower.GetSpline() != nullptr) {
      std::snprintf(text, sizeof text, "%s %.1f ( %.1f ) [%.1f]", Trackname, lapTime,
                    static_cast<double>(follower.GetDistanceToEnd()), 0.0);
    } else {
      std::snprintf(text, sizeof text, "%s %.1f [%.1f]", Trackname, lapTime, 0.0);
    }
    char16_t wide[256];
    int n = 0;
    // Widens byte by byte and stops at 255 characters, leaving room for the terminator. The cast
    // through unsigned char keeps bytes above 127 from being sign-extended into wrong code units.
    for (; n < 255 && text[n] != '\0'; ++n) wide[n] = static_cast<unsigned char>(text[n]);
    wide[n] = u'\0';
    track->ShowInfoText(wide);
  }
}

// ---- vehicle codes ----------------------------------------------------------------------------

void CRace::OnVehicleEvent(CAbsVehicleData* data, int code, const void* argument) {
  // Codes with a case of their own end here, except kVehicleEndRace, which goes on to the base
  // class like the default does. A null data pointer stops every code, the base's included.
  if (data == nullptr) return;
  // Decoded for every code, though only some cases use it. The base class receives the untouched
  // argument, since it may read it differently.
  const int value = OfflineRaceArgument(argument);
  CZL_ChallengeSettings* challenge = m_pSettings != nullptr ? m_pSettings->ChallengeSettings : nullptr;
  switch (code) {
    case kVehicleEndRace: {
      // Only an entry the challenge holds can reset the time limit.
      const CZL_ChallengeSettings::SectionEntry* entry = challenge != nullptr ? challenge->GetSectionEntry(value) : nullptr;
      if (entry != nullptr && (entry->m_Kind == 5 || entry->m_Kind == 6)) MaxRaceTime = challenge->m_fSectionBaseTime;
      CAbsRace::OnVehicleEvent(data, code, argument);
      break;
    }
    case 106:
      Notify(220, 0);
      break;
    case 107:
      Notify(221, 0);
      break;
    case 108:
      if (RaceServices::IRaceTrackAccess* track = RaceServices::GetRaceTrackAccess()) {
        if (data->Vehicle != nullptr) track->ResetCamerasOf(*this, *data->Vehicle);
      }
      // The views that follow a vehicle put back on the track jump with it.
      if (GetRaceViews() != nullptr && data->Vehicle != nullptr) GetRaceViews()->CutFollowing(data->Vehicle);
      // So does the track's reverb, when it follows that vehicle.
      if (GetVehicleManager() != nullptr && data->Vehicle != nullptr) GetVehicleManager()->OnVehicleTeleported(*data->Vehicle);
      break;
    case 109:
      // Packs two numbers into one: the vehicle index in the upper 16 bits, the value in the lower
      // 16. Index 2 with value 5 gives 0x00020005. The mask matters for negative values: -1
      // becomes 0xFFFF instead of overwriting the index with sign bits.
      Notify(223, static_cast<int>((static_cast<KIV::uint32>(data->Index) << 16) | (static_cast<KIV::uint32>(value) & 0xFFFFu)));
      break;
    case 112:
      Notify(214, value);
      break;
    case 113: {
      // The last sector grants no time: with Sectors at 4, values up to 2 pass and 3 is refused.
      // Each early break leaves the limit and the clocks unchanged.
      if (challenge == nullptr || value >= challenge->Sectors - 1) break;
      const CZL_ChallengeSettings::SectionEntry* entry = challenge->GetSectionEntry(value);
      if (entry == nullptr) break;
      if (entry->m_Kind == 5) {
        // Kind 5 replaces the limit, so time left over from the previous section is lost.
        MaxRaceTime = entry->m_fValue;
      } else if (entry->m_Kind == 6) {
        // Kind 6 carries the unused time over. With an entry of 30 s, a limit of 60 s and 50 s
        // raced, the new limit is 30 - 50 + 60 = 40 s: the 30 s plus the 10 s left. RaceTime must
        // therefore be read before it is set to zero below.
        MaxRaceTime = entry->m_fValue - RaceTime + MaxRaceTime;
      } else {
        break;
      }
      // The rider's clocks restart together with RaceTime, because the new limit counts from zero.
      if (data->Results != nullptr) {
        data->Results->fRaceTime = 0.0f;
        data->Results->fLapTime = 0.0f;
      }
      RaceTime = 0.0f;
      break;
    }
    default:
      CAbsRace::OnVehicleEvent(data, code, argument);
      break;
  }
}

// ---- split times ------------------------------------------------------------------------------

namespace {
const KIV::LogContext& SplitTimesLog() {
  static const KIV::LogContext log("/GAME/RACE/SPLITS");
  return log;
}
}  // namespace

int CRace::FillSplitTimes(const CAbsVehicleData* of) {
  // Rows are packed: a participant without results takes no row, so if vehicle 1 has none, vehicle
  // 2 lands in row 1. Use the returned row, not the vehicle index, to find a rider. A null `of`
  // never matches and gives -1.
  int rows = 0, found = -1;
  for (int i = 0; i < GetParticipantCount() && rows < SplitTimeTable::kMaxRows; ++i) {
    const CAbsVehicleData* data = GetVehicleData(i);
    if (data == nullptr || data->Results == nullptr) continue;
    if (data == of) found = rows;
    SplitTimeTable::Row& row = m_SplitTimes.m_Rows[rows++];
    row.fBaseTime = 0.0f;
    row.fTotalTime = data->Results->fRaceTime;
    for (int s = 0; s < 3; ++s) row.fSplitTimes[s] = data->Results->fPartialLapTime[s];
    row.bExcluded = false;
    row.Participant = data->ParticipantHash;
    row.iPoints = 0;
  }
  // Rows beyond this count may still hold values of an earlier fill, so readers must go by the
  // count.
  m_SplitTimes.SetRowCount(rows);
  return found;
}

CRace::SplitStanding CRace::StandingAtSplit(const CAbsVehicleData& data, int split) const {
  SplitStanding standing;
  const CAbsVehicleResults* own = data.Results;
  // Only splits 0 to 2 have a time. Otherwise the default standing goes back: place 1 of 0 riders.
  if (own == nullptr || split < 0 || split > 2) return standing;
  const float at = own->fPartialRaceTime[split];
  const int lap = own->iLap;
  // The last split of a lap is its line when the lap has no more checkpoints: riders a lap up
  // then kept the time they crossed it.
  const auto* play = data.Vehicle != nullptr ? dynamic_cast<const CZL_PlayComponent*>(data.Vehicle->GetPlayComponent()) : nullptr;
  // With NumOfCheckPoint at 2, splits 0 and 1 are checkpoints and split 2 is the line. A bike
  // without a play component is treated as not being at the line.
  const bool line = play != nullptr && play->NumOfCheckPoint == split;
  float nearest = -1.0f;
  bool unknownAhead = false;
  for (int i = 0; i < GetParticipantCount(); ++i) {
    const CAbsVehicleData* other = GetVehicleData(i);
    if (other == nullptr || other->Results == nullptr) continue;
    // Counted before the rider himself is skipped, so the total includes him.
    ++standing.riders;
    if (other == &data) continue;
    const CAbsVehicleResults& r = *other->Results;
    float passed = -1.0f;
    // A time of 0 means the other has not passed this split yet. The comparison is strict, so two
    // riders with the same time do not push each other back.
    if (r.iLap == lap && r.fPartialRaceTime[split] > 0.0f && r.fPartialRaceTime[split] < at) {
      passed = r.fPartialRaceTime[split];
    } else if (r.iLap > lap) {
      // The lap-end history has 16 entries, hence the bound; on later laps the crossing time
      // counts as unknown.
      if (line && lap >= 0 && lap < 16) passed = r.m_LapEndRaceTime[lap];
      if (!(passed >= 0.0f && passed <= at)) {
        unknownAhead = true;
        passed = -1.0f;
      }
      // A rider a lap up is in front whether or not his time is known, so the place goes up in
      // both cases; only the gap needs the time.
      ++standing.place;
      if (passed >= 0.0f && passed > nearest) nearest = passed;
      continue;
    }
    if (passed < 0.0f) continue;
    ++standing.place;
    if (passed > nearest) nearest = passed;
  }
  // The gap is measured to the latest of the earlier passes. For a rider at 62.5 s with others at
  // 61.0 and 62.0, the place is 3 and the gap 0.5 s. One known time is enough; lapsAhead is set
  // only when there is none.
  if (nearest >= 0.0f) {
    standing.gap = static_cast<float>(static_cast<double>(at) - static_cast<double>(nearest));
  } else if (unknownAhead) {
    standing.lapsAhead = true;
  }
  return standing;
}

void CRace::OnCheckpointPassed(CAbsVehicleData* data, int checkpoint) {
  // The table is filled before the checkpoint's listeners (the co-driver's splits) read it.
  if (data != nullptr && data->Results != nullptr && !IsOnlineRace()) {
    // The split goes into the results first, because both the table and the standing read it from
    // there.
    data->Results->SetSplit(checkpoint);
    const int row = FillSplitTimes(data);
    bool local = false;
    for (int i = 0; i < GetLocalHumans().Count(); ++i) local = local || GetLocalHumans()[i] == data;
    // Only riders at this machine are logged. The range test also guards the index into
    // fPartialLapTime below, which has no entry beyond 2.
    if (row >= 0 && checkpoint >= 0 && checkpoint < 3 && local) {
      // What the rider reads at the split: his place on the road there and the time to the rider
      // who passed it before him on the same lap.
      const SplitStanding standing = StandingAtSplit(*data, checkpoint);
      char gap[48];
      if (standing.lapsAhead) {
        std::snprintf(gap, sizeof gap, "the riders ahead a lap up");
      } else {
        std::snprintf(gap, sizeof gap, "%.3f s behind the next ahead", static_cast<double>(standing.gap));
      }
      // Split and lap are stored from 0 and printed from 1: checkpoint 0 on lap 0 reads "split 1
      // ... of lap 1".
      SplitTimesLog().Info("rider %d: split %d at %.3f s of lap %d, position %d of %d, %s", static_cast<int>(data->Index),
                           checkpoint + 1, static_cast<double>(data->Results->fPartialLapTime[checkpoint]),
                           static_cast<int>(data->Results->iLap) + 1, standing.place, standing.riders, gap);
    }
  }
  // The base class is called for every checkpoint, also online or without results, and after the
  // table is ready.
  CAbsRace::OnCheckpointPassed(data, checkpoint);
}

// ---- challenge ghost and the first human ------------------------------------------------------

void CRace::CreateChallengeGhost() {
  if (m_pSettings == nullptr || (m_pSettings->RaceType & EChallenge) == 0) return;
  // An existing recorder or player is kept: DestroyChallengeGhost has to run before another ghost
  // can be made.
  if (m_pGhostRecorder != nullptr || m_pGhostPlayer != nullptr) return;
  CZL_ChallengeSettings* challenge = m_pSettings->ChallengeSettings;
  // The ghost's configuration is an extra participant at the end of the list. With one vehicle and
  // no ghosts, 2 participants are expected and the ghost is entry 1; any other count creates
  // nothing.
  const int expected = m_pSettings->NumVehicles + m_pSettings->NumGhosts + 1;
  if (challenge == nullptr || m_pSettings->Partecipant.Count() != expected) return;
  CVehicleCfg* ghost = m_pSettings->Partecipant[expected - 1];
  CZL_BaseVehicle* local = m_pVehicleManager != nullptr ? m_pVehicleManager->FindFirstLocalVehicle() : nullptr;
  if (ghost == nullptr || local == nullptr) return;
  // Recording takes precedence when the settings ask for both.
  if (challenge->GhostRecorder) {
    m_pGhostRecorder =
        MemNew<ChallengePhantomRecorder>(local, ghost, GetTerrain(), &GetLifeCyclePublisher(), GetPhantomRegistry());
  } else if (challenge->GhostPlayer) {
    RaceServices::IRaceCheckpointsAccess* checkpoints = RaceServices::GetRaceCheckpointsAccess();
    const CZL_SampledSpline* mainSpline = checkpoints != nullptr ? checkpoints->GetMainSpline() : nullptr;
    // The ghost counts its laps on the play manager's main line.
    if (mainSpline == nullptr && m_pVehicleManager != nullptr) {
      if (const CZL_PlayManager* play = CZL_PlayManager::Of(*m_pVehicleManager)) mainSpline = play->GetSpline(0);
    }
    m_pGhostPlayer = MemNew<ChallengePhantomPlayer>(&GetLifeCyclePublisher(), GetPhantomRegistry(), ghost,
                                                    challenge->GhostFilename, GetTerrain(), mainSpline);
  }
}

void CRace::DestroyChallengeGhost() {
  MemDelete(m_pGhostRecorder);
  MemDelete(m_pGhostPlayer);
  // Cleared so that a second call, such as the destructor's, does not delete twice, and so that
  // CreateChallengeGhost can make a new ghost.
  m_pGhostRecorder = nullptr;
  m_pGhostPlayer = nullptr;
}

void CRace::RaiseFirstHumanAIEvent() {
  // Only the first local human is considered: if his entry has no vehicle, the next one is not
  // tried.
  if (m_LocalHumans.IsEmpty() || m_LocalHumans[0] == nullptr || m_LocalHumans[0]->Vehicle == nullptr) return;
  CAbsVehicleData* first = m_LocalHumans[0];
  CZL_BaseVehicle* vehicle = first->Vehicle;
  CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
  GameObjectComponent* ai = vehicle->GetAIComponent();
  OfflineRaceLog().Info("the player's bike (vehicle %d) is put back on the track", static_cast<int>(first->Index));
  // The rider's AI places him from its respawn wait, which tells the race itself; a bike without
  // one is placed at once and the race's notification tells the rest.
  if (FlagAI::AsAI(ai) != nullptr) {
    FlagAI::RequestRespawn(ai, physics, nullptr, 0);
    return;
  }
  if (physics != nullptr) physics->RespawnVehicleOnSpline(true, 0, nullptr, nullptr);
  Notify(240, first->Index);
}

// ---- remote results ---------------------------------------------------------------------------

CAbsVehicleData* CRace::FindRemoteParticipant(const ParticipantId& participant) const {
  // The first entry that has results and the right identity decides. If its vehicle is not
  // accepted, the answer is null at once, without looking further.
  for (int i = 0; i < m_iParticipantCount; ++i) {
    CAbsVehicleData* data = VehicleData[i];
    if (data != nullptr && data->Results != nullptr && data->ParticipantHash == participant) {
      if (data->Vehicle != nullptr && !AcceptsVehicle(data->Vehicle)) return nullptr;
      return data;
    }
  }
  return nullptr;
}

bool CRace::OnRemoteLapResult(const ParticipantId& participant, const RemoteLapResult& result) {
  CAbsVehicleData* data = FindRemoteParticipant(participant);
  if (data == nullptr) return false;
  CAbsVehicleResults* r = data->Results;
  // A negative lap is a reset: the lap counter returns to 0, the recorded history stays, and no
  // end-of-lap event is raised.
  if (result.lap < 0) {
    r->iLap = 0;
    r->fDistanceFromEnd = 0.0f;
  } else {
    // Laps beyond the history keep only the current values.
    if (result.lap < 16) {
      r->fLapTimeHistory[result.lap] = result.lapTime;
      r->m_LapEndRaceTime[result.lap] = result.raceTime;
    }
    r->fLapTime = result.lapTime;
    r->iLap = result.lap;
    r->fDistanceFromEnd = 0.0f;
  }
  // The participant's configuration keeps its own copy of the results. It is refreshed after the
  // last write and before the event, so handlers see both in agreement.
  if (data->m_pConfig != nullptr) data->m_pConfig->Results = *r;
  // The lap is counted from 0 in the result, while the event gets the number of laps done: lap 0
  // is reported as 1.
  if (result.lap >= 0) OnRemoteEndLap(*data, result.lap + 1);
  return true;
}

bool CRace::OnRemoteSectorResult(const ParticipantId& participant, const RemoteSectorResult& result) {
  CAbsVehicleData* data = FindRemoteParticipant(participant);
  if (data == nullptr) return false;
  CAbsVehicleResults* r = data->Results;
  // Sectors 0 to 2 have their times; sector 3 closes the lap.
  if (result.sector >= 0 && result.sector < 3) {
    r->fPartialRaceTime[result.sector] = result.raceTime;
    r->fPartialLapTime[result.sector] = result.lapTime;
    r->fBestPartialTime[result.sector] = result.lapTime;
  } else if (result.sector != 3) {
    // Any other sector number is refused before the copy and the notifications, so the results are
    // unchanged.
    return false;
  }
  if (result.sector == 3) r->fPrevRaceTime = result.raceTime;
  if (data->m_pConfig != nullptr) data->m_pConfig->Results = *r;
  // The record lives on the stack and is passed by pointer: listeners must copy what they need, as
  // it is gone when this method returns.
  CheckpointNotification record{data, result.sector};
  NotifyPointer(208, &record);
  OnRemoteCheckpoint(*data, result.sector, result.lapTime);
  return true;
}
