/*
 * Runs the career mode: it ties one career config to the modules, the save system and the
 * voice-over, and drives the season from menu labels and returns from the track. The constructor
 * hands the modules pointers into m_Config, so they work on the same data, and the destructor
 * undoes the outside registrations. Menu labels load or start a career, open a season, move to the
 * next event and start a session. ExitToRace then publishes the in-race record, OnReturnFromRace
 * decides what follows, and SendReturnLabel sends that decision to the menus. Standings and
 * results hang on the player's championship container, which is rebound after a load and on a
 * category change.
 */
#include "career/CareerMacroController.h"

#include "db/RaceLookups.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/macro/PackageRecords.h"
#include "flow/modes/GameModeSupport.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/InRaceResults.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/ModuleInterfaces.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/module/SaveSystemModule.h"

const ClassID CareerMacroController::s_ClassID("CareerMacroController", &GameModeMacroController::s_ClassID);

namespace {

// The context is built on the first call, so it does not depend on the initialisation order of
// other statics.
const KIV::LogContext& CareerLog() {
  static const KIV::LogContext log("/GAME/MODES/CAREER");
  return log;
}

// This one name keys the package in the save layer and its parts in the save system, so attaching
// and detaching must both use it.
const char* const kCareerPackage = "Career";
const CObjectId kCareerContext("CareerContext");
const char* const kCategoryChangedEvent = "GameLogic/Career/PlayerCategoryChanged";
// The player's session start: his event has finished.
constexpr KIV::int32 kEventFinished = GameData::kEventFinished;

}  // namespace

CareerMacroController::CareerMacroController(DynamicMetadataClass* context) : GameModeMacroController(context) {
  // The modules receive addresses of m_Config's members, not copies made here. m_Config must
  // therefore stay in place for as long as the modules can be called.
  m_PlayerChoices.SetPlayerChoices(&m_Config.m_oPlayerChoices);
  m_RaceOptions.SetRaceOptions(&m_Config.m_oRaceOptions);
  // The saved options and the menu's choice go into the config before StartCareer runs below.
  BindContextObjects(context);
  m_Config.SetProfileModule(FindModuleOf<IMyZEProfile>(this));
  m_Config.AddCareerParticipants();
  m_Config.StartCareer(true);
  m_Magazine.SetData(&m_Config.m_oCareerMagazineData, &m_Config.GetTextNews());
  m_Mails.SetData(&m_Config.m_oCareerMailsData);
  m_Save.Bind(&m_Config.m_oCareerSaveCheckpointData);
  m_SeasonInfo.Bind(&m_Config.m_oCareerPlayerData, &m_Config.m_oCareerSeason);
  m_SocialNetwork.Bind(&m_Config.m_oCareerSocialNetworkData, &m_Config.GetTextNews());
  m_Teams.Bind(&m_Config.m_oCareerTeamsData);
  m_TextNews.SetDataProxy(m_Config.GetTextNewsProxy());
  // The creator holds a reference to this controller and fills m_pInRaceRecord through it, so it
  // must not be used once the controller is gone.
  m_InRaceResults.SetCreator(std::make_unique<InRaceCreator>(*this));
  m_Participants.SetParticipantsList(&m_Config.m_oParticipantsList);
  // This has to follow StartCareer, because the container is looked up from the config's season
  // and player category.
  m_Results.SetEventContainer(PlayerChampionship());
  m_Weather.SetConditions(&m_Config.m_oCareerSeason.m_oWeatherConditions);
  for (IModule* module : std::initializer_list<IModule*>{
           &m_BikeDamage, &m_TextNews, &m_DynamicQueries, &m_Magazine, &m_Mails, &m_Rewards, &m_Save, &m_SeasonInfo,
           &m_SocialNetwork, &m_Teams, &m_PlayerChoices, &m_RaceOptions, &m_InRaceResults, &m_Participants, &m_Results,
           &m_SkipSessions, &m_Weather, &m_MenuCheats}) {
    AddModule(module);
  }
  // The controller registers itself as a query source here; the destructor has to remove the same
  // pointer.
  if (auto* queries = FindModuleOf<IDataQueryModule>(this)) queries->AddQuery(this);
  // The registry keeps a pointer to the rewards module's record under a shared key, which is why
  // the destructor compares the pointer before removing the entry.
  KIV::MetadataRegistry::AddEntry(CareerRewardsModule::kOutcomeEntry, m_Rewards.GetOutcomeRecord(),
                                  CareerRewardsModule::EventOutcome::GetMetadata(), nullptr);
  if (auto* stats = FindModuleOf<IGameStatsModule>(this)) stats->BeginCareerStep(&m_Config.GetTextNews(), &m_TextNews, &m_Teams);
  m_PlayerChoices.SetGameMode(GameDataIds::kCareer);
  m_TextNews.Initialise(m_Config.GetTextNewsProxy());
  m_CategoryChangedHandler.Subscribe(kCategoryChangedEvent);
  m_CategoryChangedHandler.Bind(this, &CareerMacroController::OnPlayerCategoryChanged);
  // Saving is attached only after the config is set up and the modules are bound to it, since the
  // package's body is m_Config itself.
  AttachSaveSystem();
  AttachVoiceOver();
  if (auto* stats = FindModuleOf<IGameStatsModule>(this)) stats->SetStatsGameMode(GameDataIds::kCareer);
  GameModes::MarkStatsGameMode("Career");
  CareerLog().Info("career created: team %016llX",
                   static_cast<unsigned long long>(m_Config.m_oCareerPlayerData.m_oCurrentTeamId.ToUInt64()));
}

CareerMacroController::~CareerMacroController() {
  // The statistics module outlives the career: it must not keep the career's modules.
  if (auto* stats = FindModuleOf<IGameStatsModule>(this)) stats->EndCareerStep();
  m_TextNews.Shutdown();
  // The entry is removed only if it still points to this career's record; one put there by another
  // owner under the same key stays.
  if (const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(CareerRewardsModule::kOutcomeEntry);
      entry != nullptr && entry->m_pObject == m_Rewards.GetOutcomeRecord()) {
    KIV::MetadataRegistry::RemoveEntry(CareerRewardsModule::kOutcomeEntry);
  }
  if (auto* queries = FindModuleOf<IDataQueryModule>(this)) queries->RemoveQuery(this);
  DetachSaveSystem();
  DetachVoiceOver();
  GameModes::ClearStatsGameMode();
  // The slot is shared, so it is cleared only when it holds this controller's pointer. It must be
  // cleared before the record is deleted below.
  if (GetCurrentInRaceResultsSlot() == &m_pInRaceRecord) SetCurrentInRaceResultsSlot(nullptr);
  // The working copy is the container inside m_pInRaceRecord, so the results module lets go of it
  // before the record is destroyed.
  m_InRaceResults.DropWorkingCopy();
  DestroyInRaceRecord();
  if (EventRegistry* registry = EventRegistry::GetInstance()) registry->RaiseEvent("Career/Exit", nullptr, nullptr);
  // The handler is bound to this object, so it has to leave the event before the object's memory
  // goes away.
  m_CategoryChangedHandler.Leave();
}

void CareerMacroController::BindContextObjects(DynamicMetadataClass* context) {
  m_Config.SetOptions(GameModes::ReadSavedOptions(context));
  m_RaceOptions.SelectContext(kCareerContext, GameModes::ReadSavedRaceOptionsContexts(context));
  // The record is looked up by name and cast without a type check, so the name and the type in the
  // cast must be kept in step.
  auto* menuChoice = static_cast<GameData::PlayerChoice*>(ReadPackageRecord(context, "PlayerChoice"));
  m_PlayerChoices.SetPlayerChoices(&m_Config.m_oPlayerChoices, menuChoice);
  m_Config.m_pMyZEProfileData = static_cast<GameData::MyZEProfileData*>(ReadPackageRecord(context, "MyZEProfileData"));
}

// Picks the container by the current season and the player's category. The pointer goes stale as a
// choice when either changes, so holders such as m_Results must be given it again; ExitToRace also
// allows for null.
GameData::ChampionshipContainer* CareerMacroController::PlayerChampionship() {
  return m_Config.m_oCareerSeason.GetChampionshipContainer(m_Config.GetPlayerCategory());
}

bool CareerMacroController::GetMenuContext(CObjectId& out) const {
  out = CObjectId("CONTEXT_CAREER");
  return true;
}

// False means the label was dealt with here and the reply goes out through SendLabel, leaving out
// untouched. Labels not known here go to the base class, whose answer is returned.
bool CareerMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  using GameModes::LabelIs;
  // HandleLoadLabels returns true when the label is not one of its own, so false here means that
  // it has already replied.
  if (!HandleLoadLabels(label)) return false;
  if (LabelIs(label, "START_NEW_CAREER")) {
    // NEW_LOAD_CHECK reads this flag: until it is cleared, a stored package is still reported as
    // no saved career.
    m_SaveHeader.IsEmpty = false;
    CareerLog().Info("a new career starts");
    SendLabel("GoToCareerStarted");
    return false;
  }
  if (LabelIs(label, "START_NEW_SEASON")) {
    // A failed preparation is logged but does not stop the flow: the reset, the walk to an event
    // and the label still follow.
    if (!m_Config.PrepareNewSeason()) CareerLog().Error("the career seasons table holds no season");
    // The reset comes before the walk, so that AdvanceToNextEvent starts from the new season's
    // state and not from the one just finished.
    StartNewSeason();
    AdvanceToNextEvent();
    CareerLog().Info("season %016llX started (%u completed), event %d",
                     static_cast<unsigned long long>(m_Config.m_oCareerSeason.m_oCareerSeasonId.ToUInt64()),
                     m_Config.m_oCareerPlayerData.m_uiCompletedSeasonCount,
                     m_Config.m_oCareerSeason.m_iCurrentCareerEventIndex);
    SendLabel("GoToSeasonStarted");
    return false;
  }
  if (LabelIs(label, "START_CAREER_RACE")) {
    StartPlayerSession();
    SendLabel("GoToCareerRaceStarted");
    return false;
  }
  if (LabelIs(label, "GO_TO_NEXT_CAREER_SEASON_EVENT")) {
    // The request is written twice: to the config, which is the saved body, and to the menu state
    // machine, which needs it before the label below arrives.
    m_Config.m_oFSMParameters.m_bGoToMagazine = true;
    SetFSMParameter("GoToMagazine", 1);
    AdvanceToNextEvent();
    SendLabel("GoToNextSeasonEvent");
    return false;
  }
  return GameModeMacroController::HandleMenuLabel(label, out);
}

bool CareerMacroController::HandleLoadLabels(const char* label) {
  using GameModes::LabelIs;
  if (LabelIs(label, "NEW_LOAD_CHECK")) {
    SaveSystem::SaveSystemLayer* layer =
        KIV::TSingleton<SaveSystem::SaveSystemLayer>::HasInstance() ? SaveSystem::SaveSystemLayer::GetInstance() : nullptr;
    const int instances = layer != nullptr ? layer->CountInstances(CObjectId(kCareerPackage)) : 0;
    // Both signs are needed. With one stored instance but an empty header, saved is false and the
    // player is sent to a new career.
    const bool saved = instances > 0 && !m_SaveHeader.IsEmpty;
    bool reset = false;
    if (auto* profile = FindModuleOf<IMyZEProfile>(this)) {
      reset = profile->GetNeedCareerReset();
      // The reset request is used up by this check, even when there is no save for it to override.
      if (reset) profile->SetNeedCareerReset(false);
    }
    CareerLog().Info("the saved career: %s (%d saved, header %s)%s", saved ? "found" : "none", instances,
                     m_SaveHeader.IsEmpty ? "empty" : "started", reset ? ", reset asked" : "");
    if (!saved || reset) {
      SendLabel("GoToStartNewCareer");
    } else {
      if (auto* headers = FindModuleOf<ISaveHeaderModule>(this)) headers->SetLoadable(true);
      SendLabel("GoToLoadCareer");
    }
    return false;
  }
  if (LabelIs(label, "CHECK_EVENT_IN_PROGRESS_AFTER_LOAD")) {
    // The loaded season or category may differ from the one bound in the constructor, so the
    // results module is pointed at the right championship before anything reads standings.
    m_Results.SetEventContainer(PlayerChampionship());
    UpdateDebutParameters();
    UpdateLastSeasonEvent();
    SetFSMParameter("IsSeasonEnded", m_SeasonInfo.IsSeasonEnded() ? 1 : 0);
    if (m_Config.IsPlayerWeekendRunning()) {
      StartPlayerSession();
      // Tells the menus that the session comes straight from a load; OnReturnFromRace sets it back
      // to 0.
      SetFSMParameter("IsFirstSessionLoadInCareer", 1);
      CareerLog().Info("the loaded career goes on inside event %d", m_Config.m_oCareerSeason.m_iCurrentCareerEventIndex);
      SendLabel("GoToContinueEventAfterLoad");
    } else {
      // The label is built from the checkpoint's name: a checkpoint called "Mails" would give
      // "GoToMails", and a null name leaves plain "GoTo".
      FSMText64 resume("GoTo");
      const char* checkpoint = m_Save.GetCheckpointName();
      if (checkpoint != nullptr) resume.Append(checkpoint);
      // A checkpoint the menus do not know (another version's save, or damage) would leave the
      // player on an empty page: the career resumes at its event, as one saved without a checkpoint.
      if (GetLabelHandler() != nullptr && !GetLabelHandler()->HasLabel(resume.c_str())) {
        CareerLog().Error("the saved career's checkpoint \"%s\" is none of the menus': it resumes at its event",
                          checkpoint != nullptr ? checkpoint : "");
        resume.Assign("GoTo");
      }
      CareerLog().Info("the loaded career resumes at \"%s\"", resume.c_str());
      SendLabel(resume.c_str());
    }
    return false;
  }
  return true;
}

// The result is only logged here; callers that must react to it call the config directly. The
// session id is read after the start, so the log shows the session that was chosen.
void CareerMacroController::StartPlayerSession() {
  const KIV::int32 result = m_Config.StartPlayerSession();
  CareerLog().Info("the player's session start: %d, session %016llX", result,
                   static_cast<unsigned long long>(m_Config.m_oPlayerChoices.CurrentWeekendSessionId.ToUInt64()));
}

// Walks the season until an event includes the player's category. If the next two events lack it,
// their other categories are played and the walk stops at the third, where StartEvent runs. At the
// season's end it closes the season instead.
void CareerMacroController::AdvanceToNextEvent() {
  int ended = 0;
  // Each pass moves one event on, so the walk ends within the season record's events; a season
  // whose record is unknown does not move, and stops it.
  for (;;) {
    // Kept to detect a season that reports progress without moving; without this comparison the
    // endless loop could repeat on the same event.
    const KIV::int32 before = m_Config.m_oCareerSeason.m_iCurrentCareerEventIndex;
    const GameData::CareerSeason::EState state = m_Config.AdvanceSeason();
    if (state == GameData::CareerSeason::eEnded) {
      EndSeason();
      ended = 1;
      break;
    }
    if (state != GameData::CareerSeason::eInProgress ||
        m_Config.m_oCareerSeason.m_iCurrentCareerEventIndex == before) {
      CareerLog().Warning("the season has no event to go to (season %016llX, state %d)",
                          static_cast<unsigned long long>(m_Config.m_oCareerSeason.m_oCareerSeasonId.ToUInt64()),
                          static_cast<int>(state));
      break;
    }
    if (m_Config.IsPlayerEventInChampionship()) {
      StartEvent();
      break;
    }
    // The player has no race here, so the event's other categories are played before the walk
    // moves past it.
    m_Config.PlayOtherCategories();
  }
  // Written on each way out of the loop, so a 1 left from the previous season is cleared when a
  // new event starts.
  SetFSMParameter("IsSeasonEnded", ended);
}

// Opens the history entry that EndEvent later completes, and clears what the last weekend left
// behind: the retirement, held in three places that must agree, and the starting grid.
void CareerMacroController::StartEvent() {
  m_SeasonInfo.AddCurrentEventInfo();
  m_bRetired = false;
  m_Results.SetWeekendRetired(false);
  SetFSMParameter("IsPlayerRetired", 0);
  m_Config.m_oPlayerChoices.ClearStartingGrid();
  CareerLog().Info("event %d of the season: weekend %016llX", m_Config.m_oCareerSeason.m_iCurrentCareerEventIndex,
                   static_cast<unsigned long long>(m_Config.GetCurrentEventWeekendId().ToUInt64()));
}

void CareerMacroController::EndSeason() {
  m_Config.IncrementCompletedSeasonCount();
  // Best positions are stored at the season's end, before the reset that START_NEW_SEASON
  // performs.
  m_Teams.StorePrevSeasonBestPositions();
  CareerLog().Info("the season has ended: %u season(s) completed", m_Config.m_oCareerPlayerData.m_uiCompletedSeasonCount);
}

void CareerMacroController::StartNewSeason() {
  m_Config.NewSeasonReset();
  UpdateDebutParameters();
}

void CareerMacroController::UpdateDebutParameters() {
  const bool debut = m_DynamicQueries.IsDebutSeason();
  // Index 0 is the season's first event. In a debut season this is 1 while event 0 is the last one
  // ended, and falls to 0 once event 1 has ended, while IsDebutSeason stays 1.
  SetFSMParameter("IsFirstDebutSeasonEventEnded", debut && m_DynamicQueries.GetLastEndedEventIndex() == 0 ? 1 : 0);
  SetFSMParameter("IsDebutSeason", debut ? 1 : 0);
}

void CareerMacroController::UpdateLastSeasonEvent() {
  SetFSMParameter("IsLastSeasonEvent", m_DynamicQueries.GetRemainingEventCount(-1) == 0 ? 1 : 0);
}

// The event's history entry is completed first, because the parameters updated below depend on
// which events have ended. The other categories are played here, as they are for events the walk
// passes over.
void CareerMacroController::EndEvent() {
  m_SeasonInfo.CompleteCurrentEventInfo(true);
  m_Config.PlayOtherCategories();
  UpdateLastSeasonEvent();
  UpdateDebutParameters();
  CareerLog().Info("event %d has ended, %u event(s) left", m_Config.m_oCareerSeason.m_iCurrentCareerEventIndex,
                   m_DynamicQueries.GetRemainingEventCount(-1));
}

// Drives the weekend to its end without the player. A start that returns 0 has its sessions
// skipped, and the next start shows whether the event is finished; a run of 0 and then
// kEventFinished takes two passes.
void CareerMacroController::RetireFromEvent() {
  // Each start decides one more session; a weekend holds no more than the bound, and nothing to
  // start (-1) cannot end it either.
  constexpr int kMaxSessions = 32;
  KIV::int32 result = -1;
  for (int guard = 0; guard < kMaxSessions; ++guard) {
    result = m_Config.StartPlayerSession();
    if (result == kEventFinished) break;
    if (result == 0) m_Config.SkipAllSessions();
    if (result == -1) break;
  }
  // Set whatever the loop's result was. OnReturnFromRace reads this flag to tell a retirement from
  // an ordinary return.
  m_bRetired = true;
  m_Results.SetWeekendRetired(true);
  SetFSMParameter("IsPlayerRetired", 1);
  CareerLog().Info("the player retired from the event (session start %d)", result);
}

int CareerMacroController::PassAlongChain(const FSMText32Notification& name, bool towardsOlder) {
  // The retirement is settled before the notification travels on, so later receivers in the chain
  // find the flags and results already updated.
  if (GameModes::LabelIs(name.c_str(), "RetiredFromWeekend")) RetireFromEvent();
  return GameModeMacroController::PassAlongChain(name, towardsOlder);
}

void CareerMacroController::ExitToRace(FSMText64& out) {
  const CObjectId session = m_Config.m_oPlayerChoices.CurrentWeekendSessionId;
  // The session's id and the championship are given to the results module before the slot is
  // published, so that the race finds a prepared record.
  m_InRaceResults.SetNameId(session);
  GameModes::PrepareInRaceCopy(m_InRaceResults, PlayerChampionship());
  // The slot takes the address of the pointer, not the record, so a record rebuilt by CreateCopy
  // is seen through the same slot.
  SetCurrentInRaceResultsSlot(&m_pInRaceRecord);
  const char* transition = DB::GetExitToRaceTransition(session);
  if (transition == nullptr || transition[0] == '\0') {
    // "_CAREER" alone leads nowhere: the director refuses it and the career stays in its menus.
    CareerLog().Error("the player's session %016llX has no race transition",
                      static_cast<unsigned long long>(session.ToUInt64()));
  }
  out.Assign(transition != nullptr ? transition : "");
  out.Append("_CAREER");
  GameData::ChampionshipContainer* champ = PlayerChampionship();
  // With no championship container the race counts as the last one, so the parameter is 1.
  SetFSMParameter("IsGPLastRace", champ == nullptr || champ->IsLastRace() ? 1 : 0);
  GameModes::MarkStatsInRace();
  CareerLog().Info("to the race of event %d: %s", m_Config.m_oCareerSeason.m_iCurrentCareerEventIndex, out.c_str());
}

// Second half of the return: OnReturnFromRace has chosen the label, and here the in-race data is
// dropped before the menus hear of it. An empty label sends nothing.
void CareerMacroController::SendReturnLabel() {
  SetCurrentInRaceResultsSlot(nullptr);
  m_InRaceResults.DropWorkingCopy();
  if (GetLabelHandler() != nullptr && !m_szReturnLabel.IsEmpty()) SendLabel(m_szReturnLabel.c_str());
}

void CareerMacroController::OnReturnFromRace(const char* label) {
  using GameModes::LabelIs;
  // Stays true when the weekend is over or abandoned and becomes false only when another session
  // follows; SetMenuResources receives it at the end.
  bool release = true;
  // Going to the main menu does not end the event, so its history entry is left open and EndEvent
  // is not called.
  if (LabelIs(label, "FromRace_ForcedToMain")) {
    m_szReturnLabel.Assign("GoToExitCareer");
  } else if (m_bRetired && (LabelIs(label, "FromRace_Forced") || LabelIs(label, "FromRace_RetiredFromEvent"))) {
    EndEvent();
    m_szReturnLabel.Assign("GoToRetiredFromEvent");
  } else {
    // This call moves the weekend on as well as asking about it, so it must run once per return.
    // Its result separates "GoToNextSession" from "GoToEventEnd".
    const KIV::int32 result = m_Config.StartPlayerSession();
    if (result != kEventFinished) {
      m_szReturnLabel.Assign("GoToNextSession");
      m_bRetired = false;
      m_Results.SetWeekendRetired(false);
      release = false;
    } else {
      EndEvent();
      m_szReturnLabel.Assign("GoToEventEnd");
    }
  }
  SetFSMParameter("IsFirstSessionLoadInCareer", 0);
  GameModes::SetMenuResources(this, release);
  CareerLog().Info("back from the race (%s): %s", label != nullptr ? label : "", m_szReturnLabel.c_str());
}

void CareerMacroController::OnPlayerCategoryChanged() { m_Results.SetEventContainer(PlayerChampionship()); }

// Activates the career package and binds its parts: the header, the whole config as the body, and
// a photo buffer. DetachSaveSystem must mirror each step, since the bindings point into this
// object.
void CareerMacroController::AttachSaveSystem() {
  m_SaveHeader.SetModuleHandler(this);
  m_SaveHeader.SetCareer(&m_Config);
  if (KIV::TSingleton<SaveSystem::SaveSystemLayer>::HasInstance()) {
    SaveSystem::SaveSystemLayer::GetInstance()->SetPackageActive(CObjectId(kCareerPackage), true);
  }
  GameModes::BindSavePackagePart(this, kCareerPackage, "Header", &m_SaveHeader, SaveGame::CareerSaveHeader::GetMetadata(),
                                 true);
  GameModes::BindSavePackagePart(this, kCareerPackage, "Body", &m_Config, GameData::CareerConfig::GetMetadata(), true);
  if (auto* saves = FindModuleOf<ISaveSystemModule>(this)) {
    SaveSystem::BaseTargetBinder* photo = saves->GetBinder(CObjectId(kCareerPackage), CObjectId("Photo"));
    // The cast below is valid only for a raw buffer binder, so the class is checked first; with
    // another kind the photo is left unbound.
    if (photo != nullptr && photo->GetClassID().IsA(SaveSystem::RawBufferTargetBinder::s_ClassID)) {
      m_Photo.assign(kPhotoSize, 0);
      m_uiPhotoSize = 0;
      // The binder is given the vector's raw memory and the address of the size, so m_Photo must
      // not be resized or reassigned while it is bound.
      static_cast<SaveSystem::RawBufferTargetBinder*>(photo)->SetBuffer(m_Photo.data(), kPhotoSize, &m_uiPhotoSize);
    }
  }
  if (auto* headers = FindModuleOf<ISaveHeaderModule>(this)) headers->SetHeader(&m_SaveHeader);
}

void CareerMacroController::DetachSaveSystem() {
  if (auto* headers = FindModuleOf<ISaveHeaderModule>(this)) {
    // Another mode may have set its own header in the meantime; only this career's is withdrawn.
    if (headers->GetHeader() == &m_SaveHeader) headers->SetHeader(nullptr);
  }
  if (KIV::TSingleton<SaveSystem::SaveSystemLayer>::HasInstance()) {
    SaveSystem::SaveSystemLayer::GetInstance()->SetPackageActive(CObjectId(kCareerPackage), false);
  }
  GameModes::BindSavePackagePart(this, kCareerPackage, "Header", &m_SaveHeader, SaveGame::CareerSaveHeader::GetMetadata(),
                                 false);
  GameModes::BindSavePackagePart(this, kCareerPackage, "Body", &m_Config, GameData::CareerConfig::GetMetadata(), false);
  if (auto* saves = FindModuleOf<ISaveSystemModule>(this)) {
    SaveSystem::BaseTargetBinder* photo = saves->GetBinder(CObjectId(kCareerPackage), CObjectId("Photo"));
    if (photo != nullptr && photo->GetClassID().IsA(SaveSystem::RawBufferTargetBinder::s_ClassID)) {
      // Takes back the pointers to m_Photo and m_uiPhotoSize, which are about to be destroyed with
      // the controller.
      static_cast<SaveSystem::RawBufferTargetBinder*>(photo)->SetBuffer(nullptr, 0, nullptr);
    }
  }
}

void CareerMacroController::AttachVoiceOver() {
  auto* voiceOver = FindModuleOf<IVoiceOver>(this);
  if (voiceOver != nullptr) voiceOver->SetReferenceId(GameDataIds::kCareer);
  // The cut scenes and the name resolver share one objective provider, so both speak of the same
  // team objective. DetachVoiceOver has to clear both.
  m_CutScenePlugin.SetObjectiveProvider(&m_TeamObjective);
  if (auto* resolver = FindModuleOf<IVoiceOverNameResolverModule>(this)) resolver->SetObjectiveProvider(&m_TeamObjective);
  GameModes::AttachVoiceOver(this, &m_PlayerChoices, &m_InRaceResults, m_TrackPreviewPlugin, m_CutScenePlugin);
  // The plugin gets its source of season answers before it is added, so it is never registered
  // here without one.
  m_CareerPlugin.SetDynamicQueries(&m_DynamicQueries);
  if (voiceOver != nullptr) voiceOver->AddPlugin(&m_CareerPlugin);
}

void CareerMacroController::DetachVoiceOver() {
  auto* voiceOver = FindModuleOf<IVoiceOver>(this);
  // The plugin is removed before its queries are cleared, the reverse of attaching, so the
  // voice-over does not hold a plugin without a source.
  if (voiceOver != nullptr) voiceOver->RemovePlugin(&m_CareerPlugin);
  m_CareerPlugin.SetDynamicQueries(nullptr);
  if (auto* resolver = FindModuleOf<IVoiceOverNameResolverModule>(this)) resolver->SetObjectiveProvider(nullptr);
  m_CutScenePlugin.SetObjectiveProvider(nullptr);
  GameModes::DetachVoiceOver(this, m_TrackPreviewPlugin, m_CutScenePlugin);
  if (voiceOver != nullptr) voiceOver->SetReferenceId(CObjectId());
}

// Replaces any earlier record, then returns the container inside the new one. The controller owns
// the record, so the returned pointer is valid only until DestroyInRaceRecord; null means that no
// record was created.
GameData::EventContainer* CareerMacroController::InRaceCreator::CreateCopy() {
  m_owner.DestroyInRaceRecord();
  m_owner.m_Config.CreateInRaceResults(&m_owner.m_pInRaceRecord);
  return m_owner.m_pInRaceRecord != nullptr ? m_owner.m_pInRaceRecord->GetResultsContainer() : nullptr;
}

// The argument is not needed: the copy is part of the controller's record and goes with it, so it
// must not be deleted separately.
void CareerMacroController::InRaceCreator::DestroyCopy(GameData::EventContainer* /*copy*/) { m_owner.DestroyInRaceRecord(); }

void CareerMacroController::DestroyInRaceRecord() {
  MemDelete(m_pInRaceRecord);
  // The published slot refers to this variable and CreateCopy tests it, so it must not keep the
  // address of a deleted record.
  m_pInRaceRecord = nullptr;
}
