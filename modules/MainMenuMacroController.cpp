/*
 * Builds and runs the main menu: the constructor creates the configuration, then the modules that
 * work on records inside it, and binds it as the saved progression. Labels from the menu machine
 * reach HandleMenuLabel, which reads or changes the configuration and mostly answers with the next
 * label. For the exit transition the same records are declared and then stored by pointer under
 * the names of one shared table, so both steps depend on that table's order. Because modules and
 * outside services hold pointers into the controller and its configuration, the destructor
 * withdraws those pointers first, then destroys the modules, and frees the configuration last.
 */
#include "modules/MainMenuMacroController.h"

#include "career/stats/ZEPHStats.h"

#include <cstring>
#include <utility>

#include "app/VEKSettings.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/macro/PackageRecords.h"
#include "gamedata/profile/MainMenuConfig.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/OnlineSaveModules.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/choices/OnlinePlayerChoicesModule.h"
#include "modules/choices/PlayerCustomDataModule.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/options/DefaultDynamicPhotoAfxPresetModule.h"
#include "modules/options/DefaultGlobalVehicleSettingsModule.h"
#include "modules/options/DefaultOptionsModule.h"
#include "modules/options/DefaultRaceOptionsModule.h"
#include "gamedata/GameDataIds.h"
#include "modules/results/GameStatsModule.h"
#include "modules/results/PlayerStatsModule.h"
#include "modules/results/RecordsModule.h"
#include "modules/MenuCheatModule.h"
#include "modules/audio/CutSceneModule.h"
#include "modules/game/ChallengesModule.h"
#include "modules/game/MarketPlaceModule.h"
#include "modules/game/DLCInfoModule.h"
#include "modules/game/ShowRoomModule.h"
#include "modules/audio/VoiceOverModule.h"
#include "modules/audio/VoiceOverNameResolverModule.h"
#include "modules/profile/MyZEProfileModule.h"
#include "modules/saves/SaveHeaderModule.h"
#include "modules/services/PlayerProfileModule.h"
#include "online/LoginModule.h"
#include "app/input/InputDeviceObserver.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "net/ZL_ProfileMng.h"
#include "online/LoginOnlineAccess.h"
#include "modules/errors/BlockingDialogErrorHandler.h"
#include "modules/errors/ErrorModule.h"
#include "modules/errors/NoUIErrorHandler.h"
#include "app/ZL_App.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/module/SaveSystemModule.h"

const ClassID CMainMenuMacroController::s_ClassID("CMainMenuMacroController", &CMacroController::s_ClassID);

namespace {

// The context is a function-local static, built on the first call, so even a call made during
// static initialisation finds it constructed.
const KIV::LogContext& MainMenuLog() {
  static const KIV::LogContext log("/GAME/MODULES/MAIN_MENU");
  return log;
}

// The constructor adds the entry under this key and the destructor removes it by the same key, so
// both must go on using this constant.
constexpr const char* kMainMenuInfoEntry = "Menu.MainMenuInfo";

// Not owned. While it is null, OnInviteRequest treats the invited user's slot as -1.
IMainMenuProfileAccess* g_pProfileAccess = nullptr;

// CreateErrorModule makes one handler per row, in this order. A message may be empty but never
// null, because its first character is read to choose the handler. Several errors may share one
// message, as the two authentication errors do, but each error id is registered separately.
const CMainMenuMacroController::LoginErrorRow kLoginErrors[] = {
    {"Error_Login", "DIALOG_OL_GENERIC_LOGIN_ERROR"},
    {"Error_Login_GenericError", "DIALOG_OL_GENERIC_LOGIN_ERROR"},
    {"Error_Login_InvalidConfiguration", "DIALOG_OL_CONF_PROFILE"},
    {"Error_Login_InvalidProfile", "DIALOG_OL_INVALID_PROFILE"},
    {"Error_Login_InvalidEMail", "DIALOG_OL_INVALID_EMAIL"},
    {"Error_Login_InvalidPassword", "DIALOG_OL_INVALID_PWD"},
    {"Error_Login_InvalidNickname", "DIALOG_OL_PSN_INVALID_NICK"},
    {"Error_Login_NoProfileSignedIn", "DIALOG_OL_NO_PROFILE"},
    {"Error_Login_Cancelled", ""},
    {"Error_Email_Not_Confirmed", "OL_ACCOUNT_ERROR"},
    {"Error_Login_ProfileAlreadySignedIn", "DIALOG_OL_ALREADY_SIGNIN"},
    {"Error_Login_OnlineServiceAuthenticationError", "DIALOG_OL_PSN_AUTH_ERROR"},
    {"Error_Login_AuthenticationError", "DIALOG_OL_PSN_AUTH_ERROR"},
    {"Error_Login_InvalidTicket", "DIALOG_OL_LOGIN_SIGNIN_GEN_ERR"},
    {"Error_Login_OnlineServiceNotAvailable", "DIALOG_OL_SERVICE_DOWN"},
    {"Error_Login_OnlineServiceTemporarilyNotAvailable", "DIALOG_OL_SERVICE_TEMP_DOWN"},
    {"Error_Login_AccountClosed", "DIALOG_OL_PSN_ACCOUNT_CLOSED"},
    {"Error_Login_AccountSuspended", "DIALOG_OL_PSN_ACCOUNT_SUSPEND"},
    {"Error_Login_SigninFromSystem", "DIALOG_OL_LOGIN_SIGNIN_GEN_ERR"},
    {"Error_Login_AgeRestrictionNotMet", "DIALOG_OL_PSN_AGE_RESTRICTION"},
    {"Error_Login_CableNotConnected", "DIALOG_OL_LOGIN_CABLE"},
    {"Error_Login_CorruptDataCRC", "DIALOG_OL_SHA1_FAILED"},
};

// The match is exact and case-sensitive, and a null label matches nothing, so callers need no null
// check of their own.
bool LabelIs(const char* label, const char* expected) { return label != nullptr && std::strcmp(label, expected) == 0; }

// The records the game modes read from the main menu's package, each held there by pointer.
struct PackageRecord {
  const char* name;
  // A function pointer rather than its result, so the table can be filled without building any
  // class description; the call happens when the records are declared.
  KIV::Metadata::Class* (*metadata)();
};
// The order is a contract with the values array in StoreExitTransition, which pairs entries by
// index: row 4, "FSMParams", receives values[4], the menu machine's parameters. A row added here
// needs its value at the same position there. With a row too many here, its property would be
// declared but never filled; with a value too many there, the loop would read past this table.
const PackageRecord kPackageRecords[] = {
    {"Options", &GameData::Options::GetMetadata},
    {"RaceOptions", &GameData::RaceOptions::GetMetadata},
    {"RaceOptionsContextSettingsSet", &GameData::RaceOptionsContextSettingsSet::GetMetadata},
    {"PlayerChoice", &GameData::PlayerChoice::GetMetadata},
    {"FSMParams", &FSMParameterList::GetMetadata},
    {"MyZEProfileData", &GameData::MyZEProfileData::GetMetadata},
    {"VoiceOverData", &GameData::VoiceOverData::GetMetadata},
};

}  // namespace

// Only the pointer is kept, so the object must outlive its use here or be replaced by calling this
// again with null.
void SetMainMenuProfileAccess(IMainMenuProfileAccess* access) { g_pProfileAccess = access; }

KIV::Metadata::Class* CMainMenuMacroController::MainMenuInfo::GetMetadata() {
  return DescribeClass<MainMenuInfo, 1, kNotCreatable>({"CMainMenuMacroController::MainMenuInfo"}, [](ClassProperties& p) {
    // The offset follows the field if the structure is rearranged, but the property type and size
    // are written out here and must change together with the field's type.
    p.Add<GUInt8>("m_bisOnlineMCExist", offsetof(MainMenuInfo, m_bisOnlineMCExist), sizeof(GUInt8));
  });
}

// The span views a static array, so a caller may keep it for as long as the program runs.
std::span<const CMainMenuMacroController::LoginErrorRow> CMainMenuMacroController::GetLoginErrorTable() {
  return kLoginErrors;
}

// The order of creation matters: some modules look up others while being set up, and lookups only
// find what has already been added. If the configuration cannot be created, none of the modules
// are made either, yet the controller still registers its menu information, and the other methods
// test m_pConfig before using it.
CMainMenuMacroController::CMainMenuMacroController(DynamicMetadataClass* context) : CMacroController(context) {
  m_pConfig = MemNew<GameData::MainMenuConfig>(CVEKSettings::GetInstance());
  if (m_pConfig == nullptr) MainMenuLog().Error("the main-menu configuration could not be created");
  // The modules every game mode finds behind it, in their order, each on its part of the
  // configuration. (The data-registry, data-query, player profile and
  // market-place modules take their places in this order as they join the game, and the online
  // state is registered with the data-registry module.)
  if (m_pConfig != nullptr) {
    CreateModule<DLCInfoModule>();
    CreateModule<GameStatsModule>(m_pConfig->GetRaceStatsObserver(), &m_pConfig->m_ZEPHStats);
    CreateModule<DefaultOptionsModule>(&m_pConfig->m_Options);
    // The options' race and realism pages edit the quick race's rules: its context of the saved set.
    if (auto* race = CreateModule<DefaultRaceOptionsModule>(&m_pConfig->GetRaceOptions())) {
      race->SelectContext(GameDataIds::kOfficialQuickRaceContext, &m_pConfig->GetRaceOptionsContextSettings());
    }
    CreateModule<OnlinePlayerChoicesModule>(&m_pConfig->m_OLCustomData);
    CreateModule<DefaultPlayerChoicesModule>(&m_pConfig->m_PlayerChoice, true);
    CreateModule<PlayerStatsModule>();
    CreateModule<DefaultGlobalVehicleSettingsModule>(&m_pConfig->m_DynamicPresetAddon);
    CreateModule<DefaultDynamicPhotoAfxPresetModule>(&m_pConfig->m_DynamicPhotoAfxPresetAddon);
    CreateModule<VoiceOverModule>(&m_pConfig->GetVoiceOverData());
    // The resolver is given the player choices found at this moment, which is why the modules for
    // player choices are created above it.
    if (auto* resolver = CreateModule<VoiceOverNameResolverModule>()) {
      resolver->SetPlayerChoices(FindModuleOf<IPlayerChoices>(this));
    }
    CreateModule<PlayerCustomDataModule>(&m_pConfig->m_CustomData);
    CreateModule<UIPlayerSelectionsModule>(&m_pConfig->m_UIPlayerSelections);
    if (auto* cheats = CreateModule<MenuCheatModule>()) cheats->RegisterMenuCheats();
    CreateModule<SaveHeaderModule>();
    CreateModule<ChallengesModule>();
    CreateModule<CutSceneModule>();
    CreateModule<GameComponentLib::MarketPlaceModule>();
    CreateModule<RecordsModule>();
    // Without an application the profile module is still created, with a null player.
    CZL_App* app = CZL_App::GetApp();
    CreateModule<PlayerProfileModule>(app != nullptr ? app->GetPlayer() : nullptr);
    CreateModule<ONLINE::LoginModule>();
    CreateModule<MyZEProfileModule>(&m_pConfig->GetMyZEProfileData());
    CreateModule<ShowRoomModule>();
    // Last of the modules, because it looks up the login module created above in order to connect
    // to it. Being last, it is also the first to be destroyed.
    CreateErrorModule();
  }
  // The saved game progression is the configuration.
  if (SaveSystem::MetadataTargetBinder* binder = GetProgressionBinder()) {
    if (m_pConfig != nullptr) binder->SetObject(m_pConfig, GameData::MainMenuConfig::GetMetadata(), false);
  }
  // The plugin is a member registered by address, so the destructor has to take it out again
  // before the member goes away.
  if (auto* voice = FindModuleOf<IVoiceOver>(this)) {
    voice->AddPlugin(&m_VoiceOverPlugin);
    voice->FillPlugins();
  }
  // The registry receives the address of m_Info itself, so the entry must not outlive this
  // controller; the destructor removes it first.
  KIV::MetadataRegistry::AddEntry(kMainMenuInfoEntry, &m_Info, MainMenuInfo::GetMetadata());
  MainMenuLog().Info("main-menu controller created");
}

// Ownership is recorded before the module joins the chain, so a module that can be found is always
// one that DestroyModules will delete. Callers must be ready for null, which comes back both when
// the allocation fails and when the list cannot grow.
template <class Module, class... Args>
Module* CMainMenuMacroController::CreateModule(Args&&... args) {
  Module* module = MemNew<Module>(std::forward<Args>(args)...);
  if (module == nullptr) {
    MainMenuLog().Error("a module of the main menu could not be created");
    return nullptr;
  }
  // The lambda remembers the concrete type: it casts the stored IModule pointer back to Module
  // before deleting, so the right destructor runs and any pointer adjustment from the base
  // conversion is undone. It captures nothing, which is what lets it become a plain function
  // pointer.
  if (!m_OwnedModules.PushBack(OwnedModule{module, [](IModule* owned) { MemDelete(static_cast<Module*>(owned)); }})) {
    // Nobody else has seen the module yet, so it can be deleted here without being removed from
    // the chain.
    MemDelete(module);
    return nullptr;
  }
  AddModule(module);
  return module;
}

// Runs from the last module created to the first, so one that was handed an earlier module goes
// before it: the name resolver, for example, before the player choices. With three modules the
// index goes 2, 1, 0; with none it starts at -1 and the loop is skipped.
void CMainMenuMacroController::DestroyModules() {
  for (int i = m_OwnedModules.Count() - 1; i >= 0; --i) {
    // Taken out of the chain before deletion, so that a lookup made during a later module's
    // destruction cannot return a deleted one.
    RemoveModule(m_OwnedModules[i].module);
    m_OwnedModules[i].destroy(m_OwnedModules[i].module);
  }
  m_OwnedModules.Free();
}

void CMainMenuMacroController::CreateErrorModule() {
  auto* errors = CreateModule<ErrorModule>();
  // A second, non-owning pointer to a module in the owned list, kept so that UpdateChain needs no
  // lookup each frame. It is null when creation failed.
  m_pErrorModule = errors;
  if (errors == nullptr) return;
  m_LoginErrors.SetId(CObjectId("LoginErrors"));
  m_LoginErrors.SetModule(errors);
  const CObjectId dialog(kLoginErrorTitle);
  for (const LoginErrorRow& row : kLoginErrors) {
    // An empty message selects the handler without a dialog: "Error_Login_Cancelled" gets
    // NoUIErrorHandler, while "Error_Login_InvalidEMail" gets a blocking dialog with its own
    // message. The casts give both branches the common type the conditional operator needs.
    ErrorHandler* handler = row.message[0] != '\0'
                                ? static_cast<ErrorHandler*>(MemNew<BlockingDialogErrorHandler>(dialog, row.message))
                                : static_cast<ErrorHandler*>(MemNew<NoUIErrorHandler>());
    m_LoginErrors.AddHandler(CObjectId(row.error), handler);
  }
  // The context is handed over only once its id, module and handlers are in place, and before the
  // online and login sources are connected, so errors arriving from them meet a complete table.
  errors->AddContext(&m_LoginErrors);
  errors->SubscribeOnline(ONLINE::GetLoginOnlineManager());
  errors->ConnectLogin(FindModuleOf<ONLINE::ILoginModule>(this));
  // Said with the error module's own lines, not among the main menu's.
  static const KIV::LogContext errorsLog("/GAME/ERRORS");
  errorsLog.Info("the main menu's error module shows %d login errors (\"LoginErrors\")%s", m_LoginErrors.GetHandlerCount(),
                 errors->IsLoginConnected() ? ", login module connected" : "");
}

// Each step may fail, and null then stands for all the cases: no save system module, no such
// binder, or a binder of another class. Callers therefore need just one test.
SaveSystem::MetadataTargetBinder* CMainMenuMacroController::GetProgressionBinder() {
  auto* saves = static_cast<ISaveSystemModule*>(FindModule(ISaveSystemModule::s_ClassID));
  SaveSystem::BaseTargetBinder* binder =
      saves != nullptr ? saves->GetBinder(CObjectId("GameProgression"), CObjectId("Body")) : nullptr;
  // GetBinder returns the base type, so the class id is checked before the downcast, which itself
  // verifies nothing.
  if (binder == nullptr || !binder->GetClassID().IsA(SaveSystem::MetadataTargetBinder::s_ClassID)) return nullptr;
  return static_cast<SaveSystem::MetadataTargetBinder*>(binder);
}

void CMainMenuMacroController::OnStartPadChosen() {
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  if (profiles == nullptr) return;
  const int pad = profiles->GetActivePad();
  // A negative pad means none was chosen, and a pad equal to the previous one has already been
  // handled. With active pad 1 and previous pad 0 the work goes on; once pad 1 is stored as
  // previous, the next call returns here.
  if (pad < 0 || pad == profiles->GetPreviousPad()) return;
  CZL_App* app = CZL_App::GetApp();
  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  KIV::CInputManager* input = engine != nullptr ? engine->GetInputManager() : nullptr;
  if (input == nullptr) return;
  const int device = input->GetMainPhysicalDevice(input->FindActionMap("FLINX_MENU_SCRIPT", 0));
  // The device number becomes the user number, so it must lie from 0 up to but not including
  // kNoUser, the value reserved for no user. Returning before SetPreviousPad leaves the pad
  // counted as new, and a later call tries again.
  if (device < 0 || device >= CZL_ProfileMng::kNoUser) {
    MainMenuLog().Warning("pad %d chosen, but the menus' slot 0 holds no device: no active user", pad);
    return;
  }
  profiles->SetActiveUser(static_cast<KIV::uint8>(device));
  profiles->SetPreviousPad(pad);
  MainMenuLog().Info("pad %d chosen: device %d is the active user", pad, device);
  if (InputDeviceObserver::HasInstance()) InputDeviceObserver::GetInstance()->RestoreSavedDevice();
}

CMainMenuMacroController::~CMainMenuMacroController() {
  KIV::MetadataRegistry::RemoveEntry(kMainMenuInfoEntry);
  // The plugin must leave while the voice module still exists, hence before DestroyModules.
  if (auto* voice = FindModuleOf<IVoiceOver>(this)) voice->RemovePlugin(&m_VoiceOverPlugin);
  // The binder outlives the configuration: it lets go of it.
  if (SaveSystem::MetadataTargetBinder* binder = GetProgressionBinder()) {
    binder->ReleaseObject();
    binder->SetObject(nullptr, GameData::MainMenuConfig::GetMetadata(), false);
  }
  if (auto* saves = static_cast<ISaveSystemModule*>(FindModule(ISaveSystemModule::s_ClassID))) saves->Reset();
  // (The session reset of the online services joins here with them.)
  m_pErrorModule = nullptr;
  // Must come before the configuration is freed, since many modules were constructed with pointers
  // to its records.
  DestroyModules();
  MemDelete(m_pConfig);
  m_pConfig = nullptr;
}

void CMainMenuMacroController::UpdateChain(float elapsed) {
  // The error module's update is the one per-frame work of the main menu; nothing older runs.
  Update(elapsed);
  // Null when the configuration or the error module could not be created; the base update above
  // still runs.
  if (m_pErrorModule != nullptr) m_pErrorModule->UpdateTrackedHandlers();
}

// What the player's saved game progression brought back (a first run has none): the profile's
// experience and level and the laps kept in the tracks' records.
void CMainMenuMacroController::LogLoadedProgression() const {
  if (m_pConfig == nullptr) return;
  GameData::MyZEProfileData& profile = m_pConfig->GetMyZEProfileData();
  int records = 0;
  for (const GameStats::SingleTrackRecordStats& track : m_pConfig->GetRecordsStats().TrackRecords) {
    for (const GameStats::TrackRecord& record : track.Records) {
      // Only a positive time counts as a lap: times of 0, 83.4 and 91.2 add two.
      if (record.RecordTime > 0.0f) ++records;
    }
  }
  MainMenuLog().Info("game progression read back: %d experience point(s), level %d, %d track record lap(s), first run %s",
                     static_cast<int>(profile.ExperiencePoints), static_cast<int>(profile.Level), records,
                     m_pConfig->IsFirstTimeDone() ? "done" : "not done");
  const ZEPHStats::StatsContainer& statistics = m_pConfig->GetZEPHStats();
  const ZEPHStats::CareerStats& career = statistics.m_oSinglePlayerStats.m_oCareerStats;
  MainMenuLog().Info("career statistics read back: races won %d, second %d, third %d, Grand Prix won %d, second %d, "
                     "third %d, falls %d, holeshots %d (%d in all races, %.0f s raced), team objectives %d met and %d "
                     "missed, special opponent %d beaten and %d not, %d season(s) ended, %d team change(s)",
                     career.m_uiRaceWon, career.m_uiRaceSecond, career.m_uiRaceThird, career.m_uiGPWon, career.m_uiGPSecond,
                     career.m_uiGPThird, career.m_uiFalls, career.m_uiHoleshots, statistics.m_oRaceStats.m_uiOverallHoleshots,
                     static_cast<double>(statistics.m_oRaceStats.m_fOverallRaceTime), career.m_uiRaceObjectiveWon,
                     career.m_uiRaceObjectiveLost, career.m_uiSpecialOpponentWon, career.m_uiSpecialOpponentLost,
                     career.m_uiSeasonsEnded, career.m_uiTeamChanges);
  // The career's rows of the tracks raced: what the statistics page lists per track.
  for (int i = 0; i < career.m_aoTrackStats.Count(); ++i) {
    const ZEPHStats::TrackStats* row = &career.m_aoTrackStats[i];
    const int counted = row->m_uiRaceWon + row->m_uiRaceSecond + row->m_uiRaceThird + row->m_uiGPWon + row->m_uiGPSecond +
                        row->m_uiGPThird + row->m_uiPolePositions + row->m_uiRacedTimes;
    // The sum is used only to tell whether the row holds anything. A track raced once without a
    // podium gives 1 and is listed; a row of zeros is skipped.
    if (counted == 0) continue;
    // A track id that is not found does not drop the row; it is listed as "unknown track".
    const DB::Track* track = DB::FindTrack(row->m_oTrackId);
    MainMenuLog().Info("career track row %d (%s): raced %d, races won %d, second %d, third %d, Grand Prix won %d, second %d, "
                       "third %d, pole positions %d",
                       i, track != nullptr ? track->m_OnlineServiceName.c_str() : "unknown track", row->m_uiRacedTimes,
                       row->m_uiRaceWon, row->m_uiRaceSecond, row->m_uiRaceThird, row->m_uiGPWon, row->m_uiGPSecond,
                       row->m_uiGPThird, row->m_uiPolePositions);
  }
  const GameData::RaceOptions& race = m_pConfig->GetRaceOptions();
  GameData::Options& options = m_pConfig->GetOptions();
  const GameData::Options::SoundOptions& sound = options.m_SoundOptions;
  MainMenuLog().Info("options read back: race length %.2f, AI difficulty %d, rewinds %d, tyre wear %s, disciplinary flags %s, "
                     "volumes %d %d %d %d %d %d %d, brightness %.1f, camera distance %.2f",
                     static_cast<double>(race.RaceLengthPercentage), static_cast<int>(race.AiDifficulty),
                     static_cast<int>(race.RewindsCount), race.TyreWear ? "on" : "off", race.DisciplinaryFlags ? "on" : "off",
                     static_cast<int>(sound.EngineVolume), static_cast<int>(sound.RaceEffectsVolume),
                     static_cast<int>(sound.SpecialEffectsVolume), static_cast<int>(sound.MusicMenuVolume),
                     static_cast<int>(sound.MusicRaceVolume), static_cast<int>(sound.MenuEffectsVolume),
                     static_cast<int>(sound.SpeechVolume), static_cast<double>(options.GetGammaCorrection(0)),
                     static_cast<double>(options.GetCustomCameraDist(0)));
}

bool CMainMenuMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  // The base class sees every label first, and its answer is not used: the result comes from the
  // branches below. It is also the one place here that receives out.
  CMacroController::HandleMenuLabel(label, out);
  // Read once, before any branch can set the flag, so each branch works with the state as it was
  // when the label arrived. Without a configuration the set-up counts as not done.
  const bool firstTimeDone = m_pConfig != nullptr && m_pConfig->IsFirstTimeDone();
  if (LabelIs(label, "AFTER_START_PAGE")) {
    SendLabel(firstTimeDone ? "GoToMainMenu" : "GoToFirstBootInit");
    return true;
  }
  if (LabelIs(label, "FIRST_TIME_CHECK")) {
    // Uses the value read above: on a first run the parameter becomes 1 and the flag is set right
    // after, so the next check gives 0.
    SetFSMParameter("IsFirstTime", firstTimeDone ? 0 : 1);
    if (m_pConfig != nullptr) m_pConfig->SetFirstTimeDone(true);
    SendLabel("AfterFirstTimeCheck");
    return true;
  }
  // Only later runs send a label from here. The first run just marks the set-up as done, so its
  // next visit takes the other branch.
  if (LabelIs(label, "SELECT_ENTER_FLOW")) {
    if (firstTimeDone) {
      ++m_uEnterFlowCount;
      SendLabel("GoToCheckInvite");
    } else if (m_pConfig != nullptr) {
      // The online configuration's mode and category are chosen here once the online modes exist.
      m_pConfig->SetFirstTimeDone(true);
    }
    return false;
  }
  if (LabelIs(label, "OPTIONS_EXIT")) {
    const CVEKSettings* settings = CVEKSettings::GetInstance();
    // Either source is enough. The settings' flag is the one "GAMEPROGRESSION_SAVE" resets, so
    // after that save only changed options, or a new change to the progression, lead to the save
    // page.
    const bool changed = (m_pConfig != nullptr && m_pConfig->HasChangedOptions()) ||
                         (settings != nullptr && settings->GetGameProgressionChanged() != 0);
    SendLabel(changed ? "SAVE_GoToSaveOptions" : "GoToMainMenu");
    return false;
  }
  if (LabelIs(label, "GAMEPROGRESSION_SAVE")) {
    if (CVEKSettings* settings = CVEKSettings::GetInstance()) settings->SetGameProgressionChanged(0);
    SendLabel("GAMEPROGRESSION_SAVED");
    return true;
  }
  if (LabelIs(label, "APPLY_LOADED_OPTIONS")) {
    // The loaded set replaces the one the race options were chosen from: the quick race's context is
    // taken again from it (a progression saved without one gets its defaults).
    if (auto* race = FindModuleOf<IRaceOptionsModule>(this); race != nullptr && m_pConfig != nullptr &&
                                                             race->GetClassID().IsA(DefaultRaceOptionsModule::s_ClassID)) {
      static_cast<DefaultRaceOptionsModule*>(race)->SelectContext(GameDataIds::kOfficialQuickRaceContext,
                                                                  &m_pConfig->GetRaceOptionsContextSettings());
      // Comes after SelectContext, so the race options just loaded start out as unchanged.
      m_pConfig->GetRaceOptions().ClearChanged();
    }
    if (m_pConfig != nullptr) m_pConfig->GetOptions().KeepControllerBindingsSaved();
    LogLoadedProgression();
    // Gamma and the volumes of the options just loaded reach the screen and the mixer.
    if (IOptionsModule* options = FindModuleOf<IOptionsModule>(this)) {
      // The index counts from 0 and the log from 1: index 0 is written as scheme 1.
      MainMenuLog().Info("controls read back: scheme %d, motion control %s, sensitivity %d",
                         static_cast<int>(options->GetControlSchemeIndex()) + 1, options->GetMotionEnabled() ? "on" : "off",
                         static_cast<int>(options->GetMotionSensitivity()));
      options->ApplyAll();
    }
    // Sent last, so the menu machine moves on only after the loaded options have been applied.
    SendLabel("OPTIONS_APPLIED");
    return true;
  }
  // A label not named above gets only the base handling; no further label is sent.
  return true;
}

// Declares the properties that StoreExitTransition later fills by the same names. One refused
// property is logged and the rest are still declared. A null record ends the call before the base
// class, whereas StoreExitTransition calls its base in every case.
void CMainMenuMacroController::DeclareExitTransitionProperty(DynamicMetadataClass* record) {
  if (record == nullptr) return;
  for (const PackageRecord& entry : kPackageRecords) {
    if (!DeclarePackageRecord(record, entry.name, entry.metadata())) {
      MainMenuLog().Error("DeclareExitTransitionProperty: %s could not take \"%s\"", record->GetName(), entry.name);
    }
  }
  CMacroController::DeclareExitTransitionProperty(record);
}

void CMainMenuMacroController::StoreExitTransition(DynamicMetadataClass* record, IPackageDecorator* decorator) {
  if (record != nullptr && m_pConfig != nullptr) {
    IFSMParameterHandler* parameters = GetParameterHandler();
    // The values are untyped, so the compiler cannot notice two of them swapped: a record would
    // then be stored under another record's name and metadata. Keep the order of kPackageRecords.
    // The parameters entry alone can be null, when there is no parameter handler.
    void* const values[] = {
        &m_pConfig->GetOptions(),
        &m_pConfig->GetRaceOptions(),
        &m_pConfig->GetRaceOptionsContextSettings(),
        &m_pConfig->GetPlayerChoice(),
        parameters != nullptr ? &parameters->GetParameters() : nullptr,
        &m_pConfig->GetMyZEProfileData(),
        &m_pConfig->GetVoiceOverData(),
    };
    // The bound comes from the values, not from the table, so both must have the same length. A
    // property the record lacks is only warned about, and the remaining ones are still stored.
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) {
      if (!StorePackageRecord(record, kPackageRecords[i].name, values[i])) {
        MainMenuLog().Warning("StoreExitTransition: %s has no \"%s\"", record->GetName(), kPackageRecords[i].name);
      }
    }
  }
  CMacroController::StoreExitTransition(record, decorator);
}

void CMainMenuMacroController::ProcessInvite() {
  auto* invites = static_cast<IInviteModule*>(FindModule(IInviteModule::s_ClassID));
  if (invites != nullptr && invites->HasPendingInvitation()) {
    // The lost service of the profile change that follows is expected: no error dialog closing
    // posts it.
    if (auto* errors = FindModuleOf<IErrorModule>(this)) errors->SetIgnoreHandlerNotifications(true);
    SendLabel("InviteRequestLabel");
  } else {
    SendLabel("GotoPendingInviteCheck");
  }
}

void CMainMenuMacroController::OnInvite() { ProcessInvite(); }

void CMainMenuMacroController::OnInviteRequest() {
  const int slot = g_pProfileAccess != nullptr ? g_pProfileAccess->GetInvitedUserSlot() : -1;
  // Without profile access the slot is -1, so the first test stops the expression before the
  // pointer is used. A slot whose test gives -1 is treated like no slot.
  if (slot < 0 || g_pProfileAccess->TestUser(slot) == -1) {
    // This sends a label to the menu machine and does not call the method of the same name; the
    // method runs directly only when the invited slot holds a usable user.
    SendLabel("ProcessInvite");
    return;
  }
  ProcessInvite();
}

// The answer is the same on whichever menu page is open, and out is always written.
bool CMainMenuMacroController::GetMenuContext(CObjectId& out) const {
  out = CObjectId("CONTEXT_MENU");
  return true;
}
