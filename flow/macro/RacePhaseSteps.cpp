// The race phases of BaseRaceMacroController: what the race flow's states (loading, start, results,
// exit) do to the running race, the game mode's running event and the race's modules.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/ZL_App.h"
#include "app/director/GDController.h"
#include "career/stats/GameStats.h"
#include "career/PortalsManager.h"
#include "career/stats/ZEPHStats.h"
#include "db/RaceLookups.h"
#include "db/conditions/Achievements.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/macro/GameModeMacroController.h"
#include "flow/macro/RacePhaseAccess.h"
#include "gamedata/common/GameDataQueries.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/InRaceResults.h"
#include "gamedata/events/Opponents.h"
#include "gamedata/events/RaceEvent.h"
#include "gamedata/events/Standings.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceElementManager.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/ResultGenerator.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/raceelements/RaceController.h"
#include "gamelib/world/GameWorld.h"
#include "modules/replay/ReplayModules.h"
#include "os/LargePages.h"
#include "sound/game/ZL_SoundManager.h"
#include "genericlib/events/EventRegistry.h"
#include "hud/OverprintManager.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "modules/options/DefaultVehicleBoxSettingsModule.h"

namespace {

IRacePhaseAccess* g_pRacePhaseAccess = nullptr;

const KIV::LogContext& RacePhaseLog() {
  static const KIV::LogContext log("/GAME/MACRO_CONTROLLER/RACE");
  return log;
}

CGDController* RacePhaseDirector() {
  CZL_App* app = CZL_App::GetApp();
  return app != nullptr ? app->GetDirector() : nullptr;
}

void SetRaceMode(int mode) {
  if (CGDController* director = RacePhaseDirector()) director->SetRacePhase(mode);
}

void RacePhaseAudio(CMacroController* controller, const char* command) {
  if (auto* audio = FindModuleOf<IGameAudioModule>(controller)) audio->HandleAudioCommand(CObjectId(command));
}

// The bikes are heard from the race's start to its end: the sound manager updates their sounds only
// while its vehicle part is on. The track's ambience (the song its set-up chose) plays over the same
// span: wanting it ends any music track, which it may never play with.
void RacePhaseVehicleSounds(bool on) {
  CZL_SoundManager* sound = CZL_SoundManager::FindInstance();
  if (sound == nullptr) return;
  sound->SetAmbientSoundsActive(on);
  if (on) {
    sound->SyncMusicChannel();
  } else {
    sound->EnableGameSounds(false);
    sound->SetPaused(false, true);
  }
  sound->m_bVehicleSoundsOn = on;
}

// The game mode's running event for this race (its in-race copy), or null.
GameData::InRaceResults* RunningEvent() {
  GameData::InRaceResults** slot = GetCurrentInRaceResultsSlot();
  return slot != nullptr ? *slot : nullptr;
}

// The results record of the session the running event stands at, or null.
GameData::RaceResult* RunningSessionResults() {
  GameData::InRaceResults* event = RunningEvent();
  GameData::RaceEvent* session = event != nullptr ? event->GetCurrentRaceEvent() : nullptr;
  return session != nullptr ? session->m_Data.Results : nullptr;
}

// The race's vehicle of the first local human (else the one ridden by local player 0's rider), or
// null.
CAbsVehicleData* FirstLocalHuman(CAbsRace* race, CMacroController* controller) {
  if (race == nullptr) return nullptr;
  if (CAbsVehicleData* data = race->GetLocalPlayerData(0)) return data;
  for (int i = 0; i < race->GetParticipantCount(); ++i) {
    CAbsVehicleData* data = race->GetVehicleData(i);
    if (data != nullptr && data->IsFirstHuman) return data;
  }
  auto* choices = controller != nullptr ? FindModuleOf<IPlayerChoices>(controller) : nullptr;
  const CObjectId pilot = choices != nullptr ? choices->GetPilotId(0) : CObjectId();
  if (pilot.IsEmpty()) return nullptr;
  for (int i = 0; i < race->GetParticipantCount(); ++i) {
    CAbsVehicleData* data = race->GetVehicleData(i);
    if (data != nullptr && data->PilotHash == pilot) return data;
  }
  return nullptr;
}

GameModeMacroController* OlderGameMode(CMacroController* from) {
  for (CMacroController* older = from->GetOlder(); older != nullptr; older = older->GetOlder()) {
    if (older->GetClassID().IsA(GameModeMacroController::s_ClassID)) return static_cast<GameModeMacroController*>(older);
  }
  return nullptr;
}

const CObjectId& PauseCameraSetId() {
  static const CObjectId id("Pause Camera");
  return id;
}

}  // namespace

IRacePhaseAccess* GetRacePhaseAccess() { return g_pRacePhaseAccess; }
void SetRacePhaseAccess(IRacePhaseAccess* access) { g_pRacePhaseAccess = access; }

bool BaseRaceMacroController::ResultRow::operator==(const ResultRow& other) const {
  return m_Participant == other.m_Participant && m_fRaceTime == other.m_fRaceTime && m_fBestLap == other.m_fBestLap &&
         m_Key == other.m_Key && m_Flags == other.m_Flags && m_iPosition == other.m_iPosition &&
         m_iIndex == other.m_iIndex && m_iLaps == other.m_iLaps;
}

// ---- the race's observation -----------------------------------------------------------------------

void BaseRaceMacroController::ObserveRace(CAbsRace* race) {
  if (race == m_pObservedRace) return;
  // A race that went first took its observer list with it.
  if (m_pObservedRace != nullptr && GetCurrentRace() == m_pObservedRace) m_pObservedRace->RemoveObserver(this);
  m_pObservedRace = race;
  if (m_pObservedRace != nullptr) m_pObservedRace->AddObserver(this);
  // The leave-box requests follow the same race.
  if (race != nullptr) {
    m_LeaveBox.Subscribe();
  } else {
    m_LeaveBox.Unsubscribe();
  }
}

void BaseRaceMacroController::OnNotify(IObject* source, int code, int argument) {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr || source != static_cast<IObject*>(race)) return;
  (void)argument;
  switch (code) {
    case 228:
    case 237:
      UpdateResults(false);
      break;
    case 200:
      OnRaceResultsFinal();
      break;
    case 236:
      // The finished race has waited its time before the results: the race page's end scene.
      RacePhaseLog().Info("the race is over: its end scene starts");
      Notify(kEventEndScene, 0);
      break;
    default:
      break;
  }
}

// ---- loading ---------------------------------------------------------------------------------------

namespace {
// The set-up the player's bike starts the race with: each setting of its box and its position.
void LogPlayerBox(const CVehicleCfg* config, int player) {
  const BoxSettings* settings = config != nullptr ? config->GetBoxSettings() : nullptr;
  if (settings == nullptr) return;
  std::string line;
  for (int i = 0; i < settings->GetSettingCount(); ++i) {
    const BoxSettings::Setting* setting = settings->GetSetting(i);
    if (setting == nullptr) continue;
    char entry[48];
    std::snprintf(entry, sizeof entry, "%s%016llX=%d", line.empty() ? "" : " ",
                  static_cast<unsigned long long>(setting->GetId().ToUInt64()), static_cast<int>(setting->GetValue()));
    line += entry;
  }
  RacePhaseLog().Info("player %d's bike starts with %d setting(s) in its box: %s", player, settings->GetSettingCount(),
                      line.c_str());
}
}  // namespace

void BaseRaceMacroController::InitRaceModules() {
  CAbsRace* race = GetCurrentRace();
  SetRaceMode(CGDController::kRacePhaseRunning);
  // The pit box works on the players' own race vehicles.
  if (IVehicleBoxSettingsModule* box = DefaultVehicleBoxSettingsModule::GetGlobal(); box != nullptr && race != nullptr) {
    const int players = GetLocalPlayerCount() > 1 ? 2 : 1;
    for (int player = 0; player < players; ++player) {
      CAbsVehicleData* data = race->GetLocalPlayerData(player);
      if (data == nullptr) continue;
      box->AttachVehicle(data->m_pConfig, player);
      LogPlayerBox(data->m_pConfig, player);
    }
  }
  // The race controller polls the buttons of every local player.
  if (RaceController* controller = RaceController::GetInstance()) {
    if (auto* choices = FindModuleOf<IPlayerChoices>(this)) controller->SetPlayerCount(choices->GetNumPlayers());
  }
  if (race != nullptr) {
    if (auto* behaviour = FindModuleOf<IGameModeRaceBehaviourModule>(this)) {
      GameData::InRaceResults* event = RunningEvent();
      behaviour->AttachRace(*race, event != nullptr ? event->GetEvent() : nullptr);
    }
  }
  IRacePhaseAccess* access = GetRacePhaseAccess();
  if (race != nullptr && access != nullptr) {
    access->BindFreeCamera(*race, m_FreeCamera);
    if (auto* options = FindModuleOf<IOptionsModule>(this)) access->ApplyCameraOption(*race, options->GetCameraIndex(0));
  }
  RacePhaseLog().Info("race modules set up (%s race)", race != nullptr ? "a" : "no");
}

void BaseRaceMacroController::OnRaceLoaded() {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr) return;
  // The converter hears this controller's end sequence and end scene, and the race's own events.
  if (auto* converter = FindModuleOf<IEventConverterModule>(this)) converter->Start(this);
  ObserveRace(race);
  // The race's objects are all made: what they take of the heap goes on large pages, so the frames'
  // walks over the riders' objects miss the address cache less.
  os::AdviseLargePages();
  // The race starts running its world: until then the world's frame neither updates nor draws.
  race->OnWorldLoaded();
  if (CGameWorld* world = race->GetWorld()) world->SetEnabledAll(3);
  RacePhaseAudio(this, "DISABLE_GAME_SOUNDS");
  RacePhaseAudio(this, "ENABLE_ENGINE_SOUNDS");
}

// ---- the start -------------------------------------------------------------------------------------

void BaseRaceMacroController::StartRace() {
  PortalsManager::GetInstance().NotifyRace(true);
  if (auto* profile = FindModuleOf<IMyZEProfile>(this)) profile->OpenSessionAward();
  if (CAbsRace* race = GetCurrentRace()) {
    static const CObjectId kResultGenerator("ResultGenerator");
    RaceFsm* fsm = race->GetRaceFsm();
    if (auto* generator = fsm != nullptr ? dynamic_cast<ResultGenerator*>(fsm->GetElements().FindElement(kResultGenerator))
                                         : nullptr) {
      // Laps of riders left on the track are generated only from the track's reference times.
      Opponents* opponents = Opponents::GetInstance();
      generator->SetGenerator(opponents != nullptr && opponents->HasReferenceTimes() ? opponents : nullptr);
    }
    ResetAllDamage(*race);
    SetRaceMode(CGDController::kRacePhaseRunning);
    ObserveRace(race);
  }
  RacePhaseVehicleSounds(true);
  RacePhaseAudio(this, "ENABLE_GAME_SOUNDS");
  // No pause outlives its race: one left from its pause menu (a retirement) never gave the pause's
  // withdrawal of the HUD's draw counter back, and the next race's HUD would stay hidden.
  while (GetOverprintDrawCounter() < 1) EnableOverprintDraw(true);
  UpdateResults(false);
  DB::CheckAchievements("ON_START_RACE", true);
}

void BaseRaceMacroController::PrepareRestart() {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr) return;
  CZL_BaseVehicleManager* vehicles = race->GetVehicleManager();
  if (CZL_PlayManager* play = vehicles != nullptr ? CZL_PlayManager::Existing(*vehicles) : nullptr) {
    play->GetHighlights().Clear();
  }
  if (race->IsPaused()) ResumeGame(true);
  int leaderLap = 0;
  const float before = race->RaceTime;
  for (int i = 0; i < race->GetParticipantCount(); ++i) {
    const CAbsVehicleData* data = race->GetVehicleData(i);
    if (data != nullptr && data->Results != nullptr && data->Results->iLap > leaderLap) leaderLap = data->Results->iLap;
  }
  race->Restart(true);
  // A wrecked or broken-down bike starts again whole: the race's own reset keeps these statistics.
  int onFirstLap = 0;
  for (int i = 0; i < race->GetParticipantCount(); ++i) {
    CAbsVehicleData* data = race->GetVehicleData(i);
    if (data == nullptr || data->Results == nullptr) continue;
    data->Results->ResetRaceStatistics();
    if (data->Results->iLap == 0 && !data->Results->bFinish) ++onFirstLap;
  }
  RacePhaseAudio(this, "DISABLE_GAME_SOUNDS");
  RacePhaseAudio(this, "ENABLE_ENGINE_SOUNDS");
  RacePhaseLog().Info("the race restarts from its grid at %.1f s (the leader on lap %d): %d of %d rider(s) on lap 0",
                      static_cast<double>(before), leaderLap, onFirstLap, race->GetParticipantCount());
}

// ---- results ---------------------------------------------------------------------------------------

void BaseRaceMacroController::SnapshotResults(const CAbsRace* race, ResultSnapshot& out) {
  out.Clear();
  if (race == nullptr) return;
  for (int i = 0; i < race->GetParticipantCount(); ++i) {
    const CAbsVehicleData* data = race->GetVehicleData(i);
    if (data == nullptr || data->Results == nullptr) continue;
    const CAbsVehicleResults& r = *data->Results;
    ResultRow row;
    row.m_Participant = data->ParticipantHash;
    row.m_fRaceTime = r.fRaceTime;
    row.m_fBestLap = r.fBestLap;
    row.m_Key = data->ParticipantHash.GetKey();
    row.m_Flags = (r.bFinish ? ResultRow::kFinished : 0u) | (r.m_bFinishedOnTrack ? ResultRow::kFinishedOnTrack : 0u) |
                  (r.bBlackFlag ? ResultRow::kBlackFlag : 0u) | (r.bDisconnected ? ResultRow::kDisconnected : 0u) |
                  (r.bWreck ? ResultRow::kWrecked : 0u) | (r.HasValidTime() ? ResultRow::kValidTime : 0u);
    row.m_iPosition = r.iPos;
    row.m_iIndex = data->Index;
    row.m_iLaps = r.iLap;
    out.PushBack(row);
  }
}

void BaseRaceMacroController::UpdateResults(bool final) {
  CAbsRace* race = GetCurrentRace();
  // A race that replays what was recorded does not change the results.
  if (race != nullptr && race->Replay) return;
  const CAbsVehicleData* first = race != nullptr ? race->GetVehicleData(0) : nullptr;
  m_CurrentEventId = first != nullptr ? first->GetParticipantHashId() : CObjectId();
  if (GameData::InRaceResults* event = RunningEvent()) m_CurrentEventId = event->GetEventId();
  CollectResults(final);
  if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent("Race/UpdateResults", nullptr, nullptr);
}

void BaseRaceMacroController::CollectResults(bool final) {
  CAbsRace* race = GetCurrentRace();
  SnapshotResults(race, m_Snapshot);
  GameData::RaceResult* results = RunningSessionResults();
  if (race == nullptr || results == nullptr) return;
  GameData::InRaceResults* event = RunningEvent();
  GameData::RaceEvent* session = event != nullptr ? event->GetCurrentRaceEvent() : nullptr;
  if (final && session != nullptr) {
    // The classification: each race entry into its item, the items first put back in race order
    // (an earlier final update sorted them; the session's riders who did not race keep theirs).
    for (int i = 0; i < race->GetParticipantCount() && i < results->GetUsedCount(); ++i) {
      const CAbsVehicleData* data = race->GetVehicleData(i);
      const int at = data != nullptr ? results->IndexOfParticipant(data->ParticipantHash) : -1;
      if (at >= 0 && at != i) results->SwapItems(i, at);
    }
    session->FillResultsFromRace(nullptr);
  } else {
    for (const ResultRow& row : m_Snapshot) {
      const CAbsVehicleData* data = race->GetVehicleData(row.m_iIndex);
      if (data == nullptr || data->Results == nullptr) continue;
      // The session's list is what the session set up; a participant it does not hold is not added.
      results->SetParticipantResult(row.m_Participant, *data->Results, false);
    }
  }
  const GameData::ItemResults* first = results->GetItem(0);
  if (final && first != nullptr && first->IsA(GameData::QuickRaceItemResults::s_ClassID)) {
    // The final results stand in classification order.
    GameData::QuickRaceStandings(nullptr, 0, results);
  }
  if (final && event != nullptr) CarryClassificationIntoCopy(*event, *results);
}

void BaseRaceMacroController::CarryClassificationIntoCopy(GameData::InRaceResults& event, const GameData::RaceResult& results) {
  // The race's session is the game mode's own, but the race's end commits the in-race copy into the
  // game mode's event (its rows are read over): the copy's session takes the classification too, else
  // the commit would leave the weekend with the session's riders and no places or times.
  GameData::EventContainer* live = event.GetEvent();
  GameData::EventContainer* copy = event.GetResultsContainer();
  for (int depth = 0; live != nullptr && copy != nullptr && depth < 64; ++depth) {
    if (live->GetClassKey() != copy->GetClassKey()) return;
    if (live->EventInProgress == nullptr || copy->EventInProgress == nullptr) break;
    live = live->EventInProgress;
    copy = copy->EventInProgress;
  }
  if (live == nullptr || copy == nullptr || live->Results != &results) return;
  if (copy->Results != nullptr && copy->Results != &results) results.CopyTo(*copy->Results);
}

int BaseRaceMacroController::FindPlayerEventIndex() const {
  constexpr int kNotFound = 32;
  auto* self = const_cast<BaseRaceMacroController*>(this);
  auto* choices = FindModuleOf<IPlayerChoices>(self);
  const GameData::RaceResult* results = RunningSessionResults();
  CAbsRace* race = GetCurrentRace();
  if (choices == nullptr || results == nullptr || race == nullptr) return kNotFound;
  const CObjectId& pilot = choices->GetPilotId(0);
  ParticipantId player = GetEmptyParticipant();
  for (int i = 0; i < race->GetParticipantCount(); ++i) {
    const CAbsVehicleData* data = race->GetVehicleData(i);
    if (data != nullptr && data->PilotHash == pilot && !pilot.IsEmpty()) player = data->ParticipantHash;
  }
  if (player == GetEmptyParticipant()) {
    if (const CAbsVehicleData* human = FirstLocalHuman(race, self)) player = human->ParticipantHash;
  }
  if (player == GetEmptyParticipant()) return kNotFound;
  const int searched = results->GetUsedCount() < kNotFound ? results->GetUsedCount() : kNotFound;
  for (int i = 0; i < searched; ++i) {
    const GameData::ItemResults* item = results->GetItem(i);
    if (item != nullptr && item->GetParticipant() == player) return i;
  }
  return kNotFound;
}

void BaseRaceMacroController::OnRaceResultsFinal() {
  UpdateResults(true);
  const int place = FindPlayerEventIndex();
  auto* choices = FindModuleOf<IPlayerChoices>(this);
  auto* raceOptions = FindModuleOf<IRaceOptionsModule>(this);
  bool cutScene = false;
  if (choices != nullptr && raceOptions != nullptr) {
    cutScene = GameData::IsEndRaceCutSceneRequired(choices->GetWeekendSessionSequenceId(), raceOptions->GetWeekendSession(),
                                                   choices->GetCurrentWeekendSessionId());
  }
  SetFSMParameter("GoToParcFerme", cutScene && place < 3 ? 1 : 0);
  RacePhaseLog().Info("the parc ferme: %s (the session %s end cut-scene, the player %s)",
                      cutScene && place < 3 ? "yes" : "no", cutScene ? "has the" : "has no",
                      place < 3 ? "on the podium" : "not on the podium");
  const CAbsVehicleData* human = FirstLocalHuman(GetCurrentRace(), this);
  SetFSMParameter("PlayerBlackFlag", human != nullptr && human->Results != nullptr && human->Results->bBlackFlag ? 1 : 0);
  NotifyGameModeResults();
  HandResultsToSounds(place);
  RacePhaseLog().Info("the race's results are final: %d rider(s), the player %s", m_Snapshot.Count(),
                      place < 32 ? "classified" : "not in the session's results");
  for (const ResultRow& row : m_Snapshot) {
    RacePhaseLog().Info("final result: rider %016llX place %d laps %d time %.3f%s",
                        static_cast<unsigned long long>(row.m_Key), static_cast<int>(row.m_iPosition),
                        static_cast<int>(row.m_iLaps), static_cast<double>(row.m_fRaceTime),
                        (row.m_Flags & ResultRow::kValidTime) != 0 ? "" : " (no time)");
  }
}

void BaseRaceMacroController::HandResultsToSounds(int place) {
  if (m_pSoundProvider == nullptr) {
    RacePhaseLog().Info("the race sounds: no sound provider configuration to hand the results to");
    return;
  }
  const GameData::InRaceResults* inRace = GetInRaceResultsHolder();
  const GameData::EventContainer* event = inRace != nullptr ? inRace->GetEvent() : nullptr;
  const KIV::int32 eventIndex = event != nullptr ? event->CurrentEvent : -1;
  // Places count from 1; a player outside the session's results counts as 1, as online.
  const KIV::int32 position = place < 32 ? place + 1 : 1;
  m_pSoundProvider->SetRaceProgress(true, eventIndex, position);
  m_pSoundProvider->Apply();
  RacePhaseLog().Info("the race sounds: race over, event %d, place %d", static_cast<int>(eventIndex),
                      static_cast<int>(position));
}

// ---- retirement, pause camera, leaving -------------------------------------------------------------

void BaseRaceMacroController::SetPlayerRetired() {
  m_iExitReason = kExitRetiredFromEvent;
  SetFSMParameter("IsPlayerRetired", 1);
  CAbsRace* race = GetCurrentRace();
  CAbsVehicleData* human = FirstLocalHuman(race, this);
  if (human == nullptr || human->Results == nullptr) return;
  // The rider's race is over where he stands: no time on the line, classified retired.
  race->FinishVehicle(human->Index);
  human->Results->bFinish = true;
  human->Results->m_bFinishedOnTrack = false;
  RacePhaseLog().Info("the player retires from the race");
}

void BaseRaceMacroController::UsePauseCamera() {
  CAbsRace* race = GetCurrentRace();
  IRacePhaseAccess* access = GetRacePhaseAccess();
  if (race == nullptr || access == nullptr || access->IsCameraSetCurrent(*race, PauseCameraSetId())) return;
  m_bPauseCameraUsed = access->EnterCameraSet(*race, PauseCameraSetId());
}

void BaseRaceMacroController::LeavePauseCamera() {
  CAbsRace* race = GetCurrentRace();
  IRacePhaseAccess* access = GetRacePhaseAccess();
  if (race == nullptr || access == nullptr || !access->IsCameraSetCurrent(*race, PauseCameraSetId())) return;
  access->LeaveCameraSet(*race);
  m_bPauseCameraUsed = false;
}

void BaseRaceMacroController::SetLeaveMode(KIV::int32 mode) {
  if (mode == kExitForced || mode == kExitForcedToMain) m_iExitReason = mode;
}

void BaseRaceMacroController::EndCurrentSession() {
  if (CAbsRace* race = GetCurrentRace(); race != nullptr && race->IsRunning()) race->EndRaceNormally();
}

// ---- unloading -------------------------------------------------------------------------------------

void BaseRaceMacroController::OnRaceUnload() {
  // The race's cameras go with it: photo mode lets them go first.
  m_FreeCamera.LoadPhotoModeCameras(nullptr);
  m_FreeCamera.SetMode(0);
  CAbsRace* race = GetCurrentRace();
  if (race != nullptr) {
    static const CObjectId kHighlights("HighlightsDetector");
    for (int i = 0; i < race->GetParticipantCount(); ++i) {
      const CAbsVehicleData* data = race->GetVehicleData(i);
      CZL_PlayComponent* play = data != nullptr && data->Vehicle != nullptr ? CZL_PlayComponent::Of(*data->Vehicle) : nullptr;
      if (PlayElement* element = play != nullptr ? play->FindPlayElement(kHighlights) : nullptr) element->SetEnabled(false);
    }
  }
  if (RaceController* controller = RaceController::GetInstance()) {
    if (ReplayModule* replay = controller->GetReplayModule()) replay->Stop();
  }
  if (CZL_App* app = CZL_App::GetApp()) app->ResetInputSlots();
  SetRaceMode(0);
  if (race != nullptr) {
    race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
    race->Pause = false;
  }
  RacePhaseVehicleSounds(false);
  RacePhaseAudio(this, "DISABLE_GAME_SOUNDS");
  if (auto* converter = FindModuleOf<IEventConverterModule>(this)) converter->Stop();
  ObserveRace(nullptr);
}

void BaseRaceMacroController::RaceExitStep() {
  OnRaceUnload();
  ExitRace();
}

int BaseRaceMacroController::ExitRace() {
  // The race's end is handed on first, while the race and its portals are still followed (the
  // statistics' session step starts the portals again; they stop just below). A race left by force
  // is abandoned by the game mode and an error saves nothing: neither is recorded.
  if (m_iExitReason != kExitError && m_iExitReason != kExitForced && m_iExitReason != kExitForcedToMain &&
      OlderGameMode(this) != nullptr) {
    RecordRaceEnd();
  }
  PortalsManager::GetInstance().NotifyRace(false);
  if (auto* behaviour = FindModuleOf<IGameModeRaceBehaviourModule>(this)) behaviour->DetachRace();
  if (auto* converter = FindModuleOf<IEventConverterModule>(this)) converter->Stop();
  if (RaceController* controller = RaceController::GetInstance()) controller->End();
  SetRaceMode(0);
  RacePhaseAudio(this, "DISABLE_GAME_SOUNDS");
  PortalsManager::GetInstance().NotifyRaceLeft();
  // Back in the menus the game mode's menu sets are wanted again, the race's set no more.
  SetMenuSetsKept(false, true);

  GameModeMacroController* mode = OlderGameMode(this);
  if (mode == nullptr) return 0;
  GameData::InRaceResults* event = RunningEvent();
  if (m_iExitReason == kExitError) {
    SetFSMParameter("Save", 0);
    SetFSMParameter("SaveGameMode", 0);
    if (event != nullptr && !event->IsMarked()) event->Mark();
    RaceMacroLogExit("an error", mode);
    return 0;
  }
  if (m_iExitReason == kExitForcedToMain) SetFSMParameter("SaveGameProgression", 1);
  SetFSMParameter("Save", 1);
  const char* label = ReturnLabelOfReason(m_iExitReason);
  mode->OnReturnFromRace(label);
  if (event != nullptr && !event->IsMarked()) {
    event->ReleaseItems();
    event->Mark();
  }
  SetFSMParameter("SaveGameMode", mode->NeedsGameModeSave(label) ? 1 : 0);
  RaceMacroLogExit(label, mode);
  return 0;
}

void BaseRaceMacroController::RaceMacroLogExit(const char* how, GameModeMacroController* mode) {
  (void)how;
  RacePhaseLog().Info("race left: the game mode returns with \"%s\"", mode->GetReturnLabel());
}

// ---- the race's end -------------------------------------------------------------------------------

void BaseRaceMacroController::RecordRaceEnd() {
  if (m_bRaceEndRecorded) return;
  m_bRaceEndRecorded = true;
  CAbsRace* race = GetCurrentRace();
  // The results stand in the in-race copy's session (the final update): into the game mode's event.
  if (auto* inRace = FindModuleOf<IInRaceResults>(this)) {
    const bool committed = inRace->Commit();
    RacePhaseLog().Info("race end: the in-race results %s", committed ? "are committed to the game mode's event"
                                                                      : "could not be committed");
  }
  // The profile reads the session's outcome through this controller's chain (the in-race copy and
  // the game mode's participants), then awards the experience of the game mode's context.
  CObjectId context;
  auto* choices = FindModuleOf<IPlayerChoices>(this);
  if (choices != nullptr) choices->GetGameModeId(context);
  if (auto* profile = FindModuleOf<IMyZEProfile>(this)) {
    // A flow step (CalculateXPState) may have awarded this race already.
    if (profile->IsSessionAwardOpen()) {
      profile->CollectSessionStats(context, this);
      const KIV::int32 before = profile->GetExperiencePoints();
      profile->AwardExperience(context);
      RacePhaseLog().Info("race end: the profile took the session's statistics and %d experience point(s)",
                          profile->GetExperiencePoints() - before);
    } else {
      RacePhaseLog().Info("race end: the session's experience was already awarded");
    }
    // A level the award reached unlocks its items now, so the level-up recap can show them.
    profile->UpdateUnlockables();
    KIV::CGrowableArray<CObjectId> unlocked;
    profile->CollectUnnotifiedUnlocks(unlocked);
    RacePhaseLog().Info("race end: %d unlocked item(s) not shown yet", unlocked.Count());
  }
  // The player's best lap of the race.
  const CAbsVehicleData* human = FirstLocalHuman(race, this);
  const CAbsVehicleResults* mine = human != nullptr ? human->Results : nullptr;
  const float bestLap = mine != nullptr && mine->fBestLap > 0.0f ? mine->fBestLap : -1.0f;
  const CAbsRaceSettings* settings = race != nullptr ? race->GetSettings() : nullptr;
  const CObjectId track = choices != nullptr ? choices->GetTrackId() : (settings != nullptr ? settings->Track : CObjectId());
  if (auto* records = FindModuleOf<IRecordsModule>(this)) {
    records->SubmitTime(track, bestLap);
    RacePhaseLog().Info("race end: best lap %.3f s submitted to the track records (best %.3f s)",
                        static_cast<double>(bestLap), static_cast<double>(records->GetBestTime(track)));
  }
  auto* stats = FindModuleOf<IGameStatsModule>(this);
  if (stats == nullptr) return;
  // A race session's place goes into the track's rows while the statistics still follow the race:
  // the laps' report below lets go of it.
  const bool raceSession = choices != nullptr && DB::IsARaceSession(choices->GetCurrentWeekendSessionId());
  if (raceSession) {
    stats->RecordSession();
    const ZEPHStats::StatsContainer* profile = stats->GetStatsContainer();
    RacePhaseLog().Info("race end: the statistics took the session's place %d",
                        profile != nullptr ? static_cast<int>(profile->m_oRaceStats.m_iPosition) : 0);
  }
  stats->ReportSessionLaps();
  stats->OnWeekendEnd();
  // The race's candidate for the track's ten best: the player's best lap on his bike.
  if (GameStats::StatsContainer* container = GameStats::FindStatsContainer(); container != nullptr && bestLap > 0.0f) {
    container->Race.Track = track.ToUInt64();
    container->Race.TrackTime.RecordTime = bestLap;
    container->Race.TrackTime.UsedCar = human->m_pConfig != nullptr ? human->m_pConfig->Vehicle.ToUInt64() : GameStats::kNullId;
    int position = 0;
    const bool enters = stats->GetTrackRecordPosition(position);
    const char16_t* name = human->m_pConfig != nullptr ? human->m_pConfig->m_PlayerInfo.m_Name.c_str() : u"";
    if (enters) stats->AddTrackRecord(name != nullptr && name[0] != u'\0' ? name : u"PLAYER");
    RacePhaseLog().Info("race end: the track's records %s", enters ? "take the player's lap" : "keep their laps");
  }
  RacePhaseLog().Info("race end: the statistics took the session's laps and the weekend's end");
}

// ---- menu preloads ---------------------------------------------------------------------------------

void BaseRaceMacroController::ReleaseMenuPreloads() {
  IMenuResourcesPreload* preload = FindModuleOf<IMenuResourcesPreload>(this);
  if (preload == nullptr) return;
  if (!m_bKeepCommonSet) preload->UnloadSets(CObjectId("CONTEXT_RACE"));
  if (m_bKeepModeSets || GetOlder() == nullptr) return;
  KIV::CGrowableArray<CObjectId> contexts;
  GetOlder()->CollectMenuContexts(contexts);
  for (const CObjectId& context : contexts) preload->UnloadSets(context);
}

void BaseRaceMacroController::PreloadCommonMenuSet() {
  IMenuResourcesPreload* preload = FindModuleOf<IMenuResourcesPreload>(this);
  if (preload == nullptr || !m_bKeepCommonSet) return;
  KIV::CGrowableArray<CObjectId> contexts;
  contexts.PushBack(CObjectId("CONTEXT_RACE"));
  preload->PreloadSets(contexts, false);
}

void BaseRaceMacroController::PreloadModeMenuSets() {
  IMenuResourcesPreload* preload = FindModuleOf<IMenuResourcesPreload>(this);
  if (preload == nullptr || !m_bKeepModeSets || GetOlder() == nullptr) return;
  KIV::CGrowableArray<CObjectId> contexts;
  GetOlder()->CollectMenuContexts(contexts);
  if (contexts.Count() > 0) preload->PreloadSets(contexts, false);
}
