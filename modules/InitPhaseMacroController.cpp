#include "modules/InitPhaseMacroController.h"

#include <cstdio>

#include "ai/AIConfig.h"
#include "cameralib/cameras/PlaylistCamera.h"
#include "cameralib/race/RaceCameraAccess.h"
#include "modules/audio/RaceCameraViewportAccess.h"
#include "modules/RaceControllerCameras.h"
#include "modules/RaceHudCameras.h"
#include "modules/RacePhaseCameras.h"
#include "app/ZL_App.h"
#include "app/content/Reboot.h"
#include "challenges/ReplaySettingsFile.h"
#include "replay/ReplaySettings.h"
#include "db/DataBaseMng.h"
#include "flow/layers/LayerManager.h"
#include "flow/modes/ChampionshipSlotConverter.h"
#include "flow/states/StateServices.h"
#include "gamedata/events/Opponents.h"
#include "gamelib/setup/SettingsPropertiesCatalog.h"
#include "gamelibs/loading/ZE_GraphicResourceManager.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gclib/ZL_GameFileMng.h"
#include "gclib/behaviours/RaceParticleAccess.h"
#include "gclib/behaviours/Textures2DObserverBehaviour.h"
#include "flow/worlds/I3dWorld.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "gamelibs/resources/SetManager.h"
#include "gamelibs/resources/WorkBase.h"
#include "gamelibs/resources/WorkingThread.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/RamDrive.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/World.h"
#include "kiv/meta/GVariant.h"
#include "modules/DefaultInputChoice.h"
#include "net/SteamAchievementWrapper.h"
#include "os/PerformanceCounter.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/selection/SaveItemSelectionUI.h"
#include "screens/frontend/SaveSelectionPageProvider.h"
#include "savesystem/module/SaveSystemModule.h"
#include "genericlib/MemoryHelpers.h"
#include "gclib/rideranimation/AnimKitResource.h"
#include "xmllib/ZL_XmlDoc.h"
#include "gamelib/raceelements/ZeCameraTarget.h"
#include "gamelib/UpdateScheduler.h"

const ClassID CInitPhaseMacroController::s_ClassID("CInitPhaseMacroController", &CMacroController::s_ClassID);

namespace {

const KIV::LogContext& InitPhaseLog() {
  static const KIV::LogContext log("/GAME/MODULES/INIT_PHASE");
  return log;
}

// The world of that name among those the engine runs (the playlist cameras' scenes).
KIV::CWorld* FindRunningWorld(const char* name) {
  CZL_App* app = CZL_App::GetApp();
  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  if (engine == nullptr || name == nullptr || name[0] == '\0') return nullptr;
  const KIV::uint64 id = KIV::Hash64(name);
  for (int i = 0; i < engine->GetWorldCount(); ++i) {
    KIV::CWorld* world = engine->GetWorldAt(i);
    if (world != nullptr && world->GetNameId() == id) return world;
  }
  return nullptr;
}

// The render texture of the movie player's world of that name (the gauges', "gauge" and "gauge1").
KIV::ITexture* FindGaugeRenderTarget(KIV::uint64 id) {
  CZL_App* app = CZL_App::GetApp();
  CZL_ZPlayer* player = app != nullptr ? app->GetPlayer() : nullptr;
  I3dWorld* world = player != nullptr ? player->FindRenderTarget(CObjectId::FromUInt64(id)) : nullptr;
  return world != nullptr ? world->GetRenderTexture() : nullptr;
}

// The steps of the start-up work that exist so far, in their order (see StartGameWork). Without an
// application there is nothing to start, and the steps pass.
// Without the race scheduler no race could be stepped (its load would wait for ever): the file is a
// part of every install, so the start stops naming it.
bool StartGameStepPhysics(CInitPhaseMacroController&) {
  CZL_App* app = CZL_App::GetApp();
  if (app == nullptr) return true;
  app->InitPhysics();
  // A set-up group is given to every bike of its id: refused, it would leave the bikes without it.
  if (const SettingsPropertiesCatalog* setups = SettingsPropertiesCatalog::GetInstance();
      setups != nullptr && !setups->GetRefusal().empty()) {
    std::fprintf(stderr, "zeph: %s; the game ends\n", setups->GetRefusal().c_str());
    return false;
  }
  if (GetUpdateScheduler() != nullptr) return true;
  std::fprintf(stderr,
               "zeph: the race scheduler \"Data/RaceSchedulerConfiguration.xml\" is missing, does not read back as "
               "a document or gives no schedule: no race could be stepped; the game ends\n");
  return false;
}
bool StartGameStepMaterialsCatalog(CInitPhaseMacroController&) {
  CZL_App* app = CZL_App::GetApp();
  return app == nullptr || app->GetMaterialsCatalog() != nullptr;
}
// The replay settings size the replay stream file; settings or a file that cannot be had are
// reported, and the start goes on (the races then record without the sized file). Settings that are
// there but do not read back are damaged data: no race could be recorded (the weekend's results then
// wait for a replay that never comes), so the start stops naming the file. Without the file the races
// are simply not recorded and their results offer no replay; that is said once a run.
bool StartGameStepReplaySettings(CInitPhaseMacroController&) {
  if (LoadReplaySettings()) return true;
  Replay::ReplaySettings* settings = LoadReplaySettingsRecord(kReplaySettingsFileName);
  const bool read = settings != nullptr;
  Replay::DeleteReplaySettings(settings);
  if (!read && DocumentFileExists(kReplaySettingsFileName)) {
    InitPhaseLog().Error("the replay settings \"%s\" cannot be read", kReplaySettingsFileName);
    std::fprintf(stderr,
                 "zeph: the replay settings \"%s\" are damaged: the file is there but does not read back as a "
                 "document; no race could be recorded\n",
                 kReplaySettingsFileName);
    return false;
  }
  if (!read) {
    static bool s_bSaid = false;
    if (!s_bSaid) {
      s_bSaid = true;
      std::fprintf(stderr,
                   "zeph: the replay settings \"%s\" are missing: the races are not recorded and their results "
                   "offer no replay\n",
                   kReplaySettingsFileName);
    }
  }
  InitPhaseLog().Warning("the replay settings did not size the replay stream file");
  return true;
}
// A database file that is there but does not read back is damaged data: the start stops, naming it
// (a missing one only leaves its table empty or its record at its defaults). The database's log has
// already reported each one; the first is said on standard error too.
bool DatabaseFileIsDamaged() {
  const char* damaged = DB::FirstDamagedFile();
  if (damaged == nullptr) return false;
  std::fprintf(stderr, "zeph: \"%s\" is damaged: the file is there but does not read back as a document\n", damaged);
  return true;
}
// The database object with its package catalogue, before the game files and the AI read it.
bool StartGameStepCreateDatabase(CInitPhaseMacroController&) {
  if (DB::CreateDataBase("Data\\DB\\") == nullptr) return false;
  DB::LoadDataContents();
  return !DatabaseFileIsDamaged();
}
// Every table of the database, then its services.
bool StartGameStepLoadDatabase(CInitPhaseMacroController&) {
  DB::Load();
  if (DatabaseFileIsDamaged()) return false;
  DB::InitServices();
  return true;
}
// The game constants and the vehicles' cockpit records. A file that cannot be read leaves the
// defaults: the start goes on.
bool StartGameStepGameFiles(CInitPhaseMacroController&) {
  CZL_GameFileMng* files = CZL_GameFileMng::GetInstance();
  if (files == nullptr) return false;
  if (!files->LoadGameFiles()) InitPhaseLog().Warning("the game files were not read whole: defaults stay");
  return true;
}
// The AI rider skills and difficulty levels, after the database and before the results generator.
bool StartGameStepAIConfig(CInitPhaseMacroController&) {
  AIConfig* config = AIConfig::Instance();
  if (config == nullptr) return false;
  config->LoadDriversAndDifficulties();
  // A rider skill or a difficulty modifier that is not a number would make the AI riders' speeds NaN.
  if (!config->GetStartRefusal().empty()) {
    std::fprintf(stderr, "zeph: the AI riders' data %s: the file is refused; the game ends\n",
                 config->GetStartRefusal().c_str());
    return false;
  }
  return true;
}
// The results generator of simulated sessions, then its configuration file, opened, read and closed
// again: no operation reads a value of it, the records that bind to it by name do. A missing file is
// reported and skipped, as every other optional data file; a damaged one fails the step.
bool StartGameStepOpponentsConfig(CInitPhaseMacroController&) {
  if (Opponents::GetInstance() == nullptr) return false;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  if (xml == nullptr) return true;
  CZL_XmlDoc* doc = xml->OpenDocument("DATA\\OpponentsConfig.xml", true);
  const bool read = doc != nullptr && xml->ReadOrWrite(doc, false);
  if (doc != nullptr) xml->Close(doc);
  if (read) return true;
  // A file that is there but cannot be read is damaged data: the start stops at this step.
  if (FileExists("DATA\\OpponentsConfig.bml")) {
    InitPhaseLog().Error("\"DATA\\OpponentsConfig.xml\" is damaged: its image cannot be read");
    std::fprintf(stderr,
                 "zeph: the opponents configuration \"DATA\\OpponentsConfig.xml\" is damaged: the file is there but "
                 "does not read back as a document; the game ends\n");
    return false;
  }
  InitPhaseLog().Error("\"DATA\\OpponentsConfig.xml\" could not be read");
  return true;
}
// Pad 0 becomes the active device when it is connected (and QA mode does not say otherwise). This
// work runs on the resource worker while the main thread reads the input maps, so the swap is only
// asked for here and made by the application's next presented frame.
bool StartGameStepDefaultInput(CInitPhaseMacroController&) {
  RequestDefaultInputChoice();
  return true;
}
const CInitPhaseMacroController::StartGameStep kDefaultStartGameSteps[] = {
    {"physics", &StartGameStepPhysics},
    {"replay settings", &StartGameStepReplaySettings},
    {"database", &StartGameStepCreateDatabase},
    {"game files", &StartGameStepGameFiles},
    {"database tables", &StartGameStepLoadDatabase},
    {"AI drivers and difficulties", &StartGameStepAIConfig},
    {"opponents configuration", &StartGameStepOpponentsConfig},
    {"materials catalogue", &StartGameStepMaterialsCatalog},
    {"default input choice", &StartGameStepDefaultInput},
};

}  // namespace

// The start-up work item: runs the owner's StartGameWork on the resource worker.
class CInitPhaseStartGameWork
    : public Work<WorkTraits<CInitPhaseMacroController, int, unsigned int, CInitPhaseMacroController::kStartGameWorkId>> {
 public:
  explicit CInitPhaseStartGameWork(unsigned int ticket) : Work(ticket) {}

  bool Execute() override {
    if (m_owner == nullptr) {
      InitPhaseLog().Error("the start-up work has no controller");
      return false;
    }
    return m_owner->StartGameWork();
  }
};

namespace {
struct SaveBinderRow {
  const char* package;
  const char* part;
};
const SaveBinderRow kMetadataBinderRows[CInitPhaseMacroController::kMetadataBinderCount] = {
    {"GameProgression", "Body"}, {"Championship", "Header"}, {"Championship", "Body"}, {"QuickRace", "Header"},
    {"QuickRace", "Body"},       {"Career", "Header"},       {"Career", "Body"},
};
}  // namespace

CInitPhaseMacroController::CInitPhaseMacroController(DynamicMetadataClass* context)
    : CMacroController(context), m_ViewConfigurator(Layers::LayerManager::GetInstance()) {
  // The services of the start-up phase, in this order: the menu-resources preload, the
  // profile-change module, the game audio, 3D resources, query and event-converter modules
  // (members), the save system module; the save system module is added and the save binders of
  // every save package are registered with the save layer; the preload's five resource kinds are
  // enabled and the modules are added, the Lua module, the view configurator (over the layer
  // manager; the menu states' view-configurator behaviour reaches it), the invitation module and the
  // menu music last.
  if (KIV::TSingleton<SaveSystem::SaveSystemLayer>::HasInstance()) {
    m_pSaveSystemModule = MemNew<SaveSystemModule>();
    if (m_pSaveSystemModule == nullptr) InitPhaseLog().Error("the save system module could not be created");
  }
  if (m_pSaveSystemModule != nullptr) AddModule(m_pSaveSystemModule);
  RegisterSaveBinders();
  RegisterSaveSelection();
  m_MenuPreload.SetFilesEnabled(true);
  m_MenuPreload.SetFontsEnabled(true);
  m_MenuPreload.SetTexturesEnabled(true);
  m_MenuPreload.SetPagesEnabled(true);
  m_MenuPreload.SetTextsEnabled(true);
  AddModule(&m_ProfileChange);
  AddModule(&m_MenuPreload);
  AddModule(&m_GameAudio);
  AddModule(&m_Resources3d);
  AddModule(&m_Query);
  AddModule(&m_EventConverter);
  AddModule(&m_Lua);
  AddModule(&m_ViewConfigurator);
  AddModule(&m_Invites);
  AddModule(&m_Music);
  MenuStates::SetViewConfiguratorAccess(GetViewConfiguratorModuleAccess());

  // The start-up work is queued by its type identifier, so its creator must be known to the worker.
  KIV::TRegistry<WorkBase>::Instance().Register(kStartGameWorkId, &CreateWorkItem<CInitPhaseStartGameWork>);
  m_StartGameSteps = kDefaultStartGameSteps;
  AddTask(kStartUpTaskId, &m_StartUpTask);
  if (CZL_App* app = CZL_App::GetApp()) {
    KIV::CEngine* engine = app->GetEngine();
    m_StartUpTask.m_bWaitForWork = engine != nullptr && engine->GetClockMode() == KIV::EClockMode::FixedStep;
  }
}

void CInitPhaseMacroController::StartUpTask::GetState(KIV::GVariant& state) {
  if (m_bWaitForWork && m_pOwner->IsStartGameWorkPending()) {
    const KIV::uint64 start = os::MonotonicMilliseconds();
    while (m_pOwner->IsStartGameWorkPending() && os::MonotonicMilliseconds() - start < kFixedStepPollLimitMs) {
      os::SleepMilliseconds(1);
    }
  }
  state.SetBool(m_pOwner->IsGameDataLoaded());
}

void CInitPhaseMacroController::RegisterSaveSelection() {
  if (m_pSaveSystemModule == nullptr || m_pSaveSystemModule->GetSelectionUI() == nullptr) return;
  auto* provider = MemNew<SaveSelectionPageProvider>();
  if (provider == nullptr ||
      !m_pSaveSystemModule->GetSelectionUI()->RegisterProvider(CObjectId(SaveSelectionPageProvider::kId), provider, true)) {
    MemDelete(provider);
    InitPhaseLog().Error("the save slot page could not be registered");
    return;
  }
  ChampionshipSlotConverter::Register();
  if (!m_pSaveSystemModule->RegisterItemUI(CObjectId("Championship"), CObjectId(SaveSelectionPageProvider::kId),
                                           CObjectId(ChampionshipSlotConverter::kId))) {
    InitPhaseLog().Error("the championship's save slots could not be registered");
  }
}

void CInitPhaseMacroController::RegisterSaveBinders() {
  for (auto*& binder : m_pMetadataBinders) binder = MemNew<SaveSystem::MetadataTargetBinder>();
  m_pPhotoBinder = MemNew<SaveSystem::RawBufferTargetBinder>();
  if (!KIV::TSingleton<SaveSystem::SaveSystemLayer>::HasInstance()) return;
  SaveSystem::SaveSystemLayer* layer = SaveSystem::SaveSystemLayer::GetInstance();
  // The save layer owns a binder once it took it. A package that the save configuration does not
  // describe takes none: it is not saved, and the binder stays the controller's.
  for (int i = 0; i <= kMetadataBinderCount; ++i) {
    const SaveBinderRow row = i < kMetadataBinderCount ? kMetadataBinderRows[i] : SaveBinderRow{"Career", "Photo"};
    SaveSystem::BaseTargetBinder* binder = GetSaveBinder(i);
    m_bBinderTaken[i] = binder != nullptr && layer->RegisterBinder(CObjectId(row.package), CObjectId(row.part), binder);
    if (!m_bBinderTaken[i]) {
      InitPhaseLog().Warning("no save binder for (\"%s\", \"%s\"): the save configuration has no such part",
                             row.package, row.part);
    }
  }
}

void CInitPhaseMacroController::UnregisterSaveBinders() {
  const bool layerLives = KIV::TSingleton<SaveSystem::SaveSystemLayer>::HasInstance();
  for (int i = kMetadataBinderCount; i >= 0; --i) {
    SaveSystem::BaseTargetBinder* binder = GetSaveBinder(i);
    if (binder == nullptr) continue;
    if (m_bBinderTaken[i]) {
      // The layer deletes what it owns (a layer already gone deleted it with itself).
      if (layerLives) SaveSystem::SaveSystemLayer::GetInstance()->UnregisterBinder(binder);
    } else {
      MemDelete(binder);
    }
    m_bBinderTaken[i] = false;
  }
  m_pPhotoBinder = nullptr;
  for (auto*& binder : m_pMetadataBinders) binder = nullptr;
}

SaveSystem::BaseTargetBinder* CInitPhaseMacroController::GetSaveBinder(int index) const {
  if (index >= 0 && index < kMetadataBinderCount) return m_pMetadataBinders[index];
  return index == kMetadataBinderCount ? m_pPhotoBinder : nullptr;
}

CInitPhaseMacroController::~CInitPhaseMacroController() {
  WaitForStartGameWork();
  UnregisterSaveBinders();
  RemoveModule(&m_Music);
  while (RemoveModule(&m_Invites)) {
  }
  if (MenuStates::GetViewConfiguratorAccess() == GetViewConfiguratorModuleAccess()) {
    MenuStates::SetViewConfiguratorAccess(nullptr);
  }
  RemoveModule(&m_ViewConfigurator);
  RemoveModule(&m_EventConverter);
  RemoveModule(&m_Query);
  RemoveModule(&m_Resources3d);
  RemoveModule(&m_GameAudio);
  RemoveModule(&m_MenuPreload);
  RemoveModule(&m_ProfileChange);
  if (m_pSaveSystemModule != nullptr) {
    RemoveModule(m_pSaveSystemModule);
    MemDelete(m_pSaveSystemModule);
    m_pSaveSystemModule = nullptr;
  }
}

void CInitPhaseMacroController::WaitForStartGameWork() {
  if (!m_bStartGameWorkPending.load()) return;
  WorkingThread* worker = WorkingThread::GetInstance();
  if (worker != nullptr && m_iStartGameTicket != WorkingThread::kInvalidTicket &&
      worker->CancelWork(static_cast<unsigned int>(m_iStartGameTicket))) {
    m_bStartGameWorkPending.store(false);
    return;
  }
  // A stopped worker dropped it or ran it: it cannot start any more.
  if (worker == nullptr || !worker->IsStarted()) {
    m_bStartGameWorkPending.store(false);
    return;
  }
  // Not queued any more: the worker has taken it and is about to run it or running it.
  InitPhaseLog().Info("waiting for the start-up work before the controller goes");
  while (m_bStartGameWorkPending.load() && worker->IsStarted()) os::SleepMilliseconds(1);
  m_bStartGameWorkPending.store(false);
}

void CInitPhaseMacroController::AfterIntro() {
  if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
  if (CZL_App* app = CZL_App::GetApp()) app->SetSkipTimeOnce();
  KIV::CGrowableArray<CObjectId> contexts;
  contexts.PushBack(CObjectId(kCommonContext));
  contexts.PushBack(CObjectId(kMenuContext));
  // Said before queueing: the worker may finish the job before PreloadSets returns.
  InitPhaseLog().Info("after the intro: the preload contexts \"%s\" and \"%s\" are loading", kCommonContext,
                      kMenuContext);
  if (!m_MenuPreload.PreloadSets(contexts, true))
    InitPhaseLog().Warning("after the intro: the menu preload job could not be queued");
}

void CInitPhaseMacroController::BeforeLegals() {
  if (CZL_App* app = CZL_App::GetApp()) app->OnLoadingBegin();
}

bool CInitPhaseMacroController::QueueStartGameWork() {
  WorkingThread* worker = WorkingThread::GetInstance();
  if (worker == nullptr) {
    InitPhaseLog().Error("no resource worker: the game data cannot be loaded");
    m_bGameDataLoadFailed.store(true);
    return false;
  }
  // The resource sets start the worker when they could be read; the start-up work needs it anyway.
  if (!worker->IsStarted()) {
    CZL_App* app = CZL_App::GetApp();
    KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
    KIV::CThreadManager* threads = engine != nullptr ? engine->GetThreadManager() : nullptr;
    if (threads == nullptr || !worker->Start(threads)) {
      InitPhaseLog().Error("the resource worker cannot be started: the game data will not be loaded");
      m_bGameDataLoadFailed.store(true);
      return false;
    }
  }
  InitPhaseLog().Info("start-up: the resource worker runs the start-up work");
  // Marked before queueing: the worker may run the work before AddWork returns.
  m_bStartGameWorkPending.store(true);
  const int noParameter = 0;
  m_iStartGameTicket = worker->AddWork(kStartGameWorkId, this, noParameter, 0, nullptr);
  if (m_iStartGameTicket == WorkingThread::kInvalidTicket) {
    m_bStartGameWorkPending.store(false);
    m_bGameDataLoadFailed.store(true);
    InitPhaseLog().Error("the start-up work cannot be queued: the game data will not be loaded");
    return false;
  }
  return true;
}

bool CInitPhaseMacroController::StartGameWork() {
  m_bGameDataLoaded.store(false);
  m_bGameDataLoadFailed.store(false);

  // The steps, in their order (kDefaultStartGameSteps): the physics, the replay settings, the
  // database of "Data\DB\" and its content packages, the game files, the database's tables, the AI
  // drivers and difficulties, the opponents (with their "DATA\OpponentsConfig.xml"), the materials
  // catalogue and the default input device choice.
  bool succeeded = true;
  for (const StartGameStep& step : m_StartGameSteps) {
    if (step.run != nullptr && step.run(*this)) {
      InitPhaseLog().Info("start-up step \"%s\" done", step.name != nullptr ? step.name : "?");
      continue;
    }
    InitPhaseLog().Error("start-up step \"%s\" failed: the game data is not loaded",
                         step.name != nullptr ? step.name : "?");
    // Said without the log too: the run otherwise ends with nothing but its exit code.
    std::fprintf(stderr, "zeph: start-up step \"%s\" failed: the game data is not loaded\n",
                 step.name != nullptr ? step.name : "?");
    succeeded = false;
    break;
  }
  if (succeeded) {
    InitPhaseLog().Info("start-up: the game data is loaded");
    m_bGameDataLoaded.store(true);
    // The camera target builder: every race vehicle set up from now on gets the motocross target.
    static const ZeCameraTargetBuilder s_cameraTargetBuilder;
    cameralib::CZL_CameraTargetBuilder::Install(&s_cameraTargetBuilder);
    InitPhaseLog().Info("start-up step \"camera target builder\" done");
    // The race states and elements switch the race's cameras through its camera holder.
    RaceCameraAccess::Install();
    // The race's sound listeners stand where the race cameras look from.
    RaceCameraViewportAccess::Install();
    // The race pages (HUD, replay, highlights, end sequence) switch the race's views through it.
    RaceHudCameras::Install();
    // The player's camera button steps the race's game cameras through it.
    RaceControllerCameras::Install();
    // The race's phase steps bind the photo mode to the race's cameras through it.
    RacePhaseCameras::Install();
    // The terrain particles seat their ground follower where the race camera looks from.
    GCLib::RaceParticleAccess::Install();
    // Playlist cameras find their scenes among the running worlds.
    cameralib::CZL_PlaylistCamera::SetSceneFinder(&FindRunningWorld);
    // The bikes' cockpit gauges show the render targets the movie player draws the gauges into.
    GCLib::Textures2DObserverBehaviour::SetRenderTargetFinder(&FindGaugeRenderTarget);
  } else {
    m_bGameDataLoadFailed.store(true);
  }
  // The last use of the controller by the work: its destructor may go on from here.
  m_bStartGameWorkPending.store(false);
  return succeeded;
}

bool CGDController::CStartGame::AchievementsAllowStart(IAchievementWrapper* achievements) const {
  if (achievements == nullptr) return true;  // no service: there is nothing to wait for
  int state = achievements->GetState();
  if (state == IAchievementWrapper::kStateStarting) {
    achievements->RequestStart();
    // Bounded: a service that never answers must not hold the main thread; the pre-legals state
    // asks again on its next update.
    const KIV::uint64 start = os::MonotonicMilliseconds();
    for (;;) {
      state = achievements->GetState();
      if (state != IAchievementWrapper::kStateStarting) break;
      if (os::MonotonicMilliseconds() - start >= m_uAchievementsWaitLimitMs) {
        InitPhaseLog().Warning("the achievements service did not start within %u ms; trying again later",
                               static_cast<unsigned>(m_uAchievementsWaitLimitMs));
        return false;
      }
      os::SleepMilliseconds(1);
    }
  }
  return state == IAchievementWrapper::kStateReady || state == IAchievementWrapper::kStateUnavailable;
}

bool CGDController::CStartGame::OnEnter() {
  if (m_pController == nullptr) return false;
  if (!AchievementsAllowStart(STEAM_AchievementWrapper::GetInstance())) return false;

  // Launch data of a reboot: this platform never has any, the answer is not used.
  if (CReboot* reboot = CReboot::GetInstance()) {
    void* launchData = nullptr;
    KIV::uint32 launchSize = 0;
    reboot->GetLaunchData(&launchData, &launchSize);
  }
  // The graphic resources: their descriptions for the application's engine (a list that cannot be
  // read leaves the manager without descriptions, as logged), then the resource sets over them,
  // which start the resource worker.
  if (CZL_App* app = CZL_App::GetApp()) {
    if (ResourceManagement::ZE_GraphicResourceManager* resources = ResourceManagement::ZE_GraphicResourceManager::GetInstance()) {
      // The game's own constructors join the general ones before any resource is built.
      resources->Initialise("Data\\ResourceDescriptors.xml", app->GetEngine());
      ResourceManagement::SetManager::GetInstance()->Init("Data/ResourceSetZe.xml", resources);
    }
  }

  m_pController->QueueStartGameWork();

  m_pController->GetResources3d().Init();

  if (CZL_App* app = CZL_App::GetApp()) {
    app->OnLoadingEnd();
    // The engine has no render device object whose flag would be cleared; its own flag tells it
    // that the first screen is ready.
    if (KIV::CEngine* engine = app->GetEngine()) engine->m_bGameReady = 1;
  }
  return true;
}
