#include "app/ZL_App.h"

#include <cstdio>

#include "cameralib/cameras/CameraSetVariants.h"
#include "cameralib/ShakeBehaviours.h"
#include "flow/automation/AutomationManager.h"
#include "flow/controllers/LoadingManager.h"
#include "gamelib/raceelements/GridAnimationElements.h"
#include "gamelib/elements/states/GateSelectionRaceState.h"
#include "screens/frontend/LoadingViews.h"
#include "modules/DefaultInputChoice.h"
#include "net/CRN_System.h"
#include "net/PC_TUSTask.h"
#include "net/ZL_PCProfile.h"
#include "net/ZL_ProfileMng.h"
#include "modules/MainMenuMacroController.h"
#include "screens/frontend/StartPageController.h"
#include "online/CZL_OnlineManager.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/AppBehaviour.h"
#include "app/AppWorldRenderList.h"
#include "app/WindowAppBridge.h"
#include "app/content/DownloadableContentLoader.h"
#include "app/director/GDController.h"
#include "app/input/InputConfigurationManager.h"
#include "app/input/InputDeviceObserver.h"
#include "genericlib/events/Subscriber.h"
#include "movieplayer/input/ZL_ZMouse.h"
#include "db/cheats/Cheats.h"
#include "db/statistics/StatisticsRegistry.h"
#include "flow/automation/AutomationManager.h"
#include "flow/dialogs/DialogManager.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/race/RaceMetadata.h"
#include "gamelibs/loading/MoviePreloaderAccess.h"
#include "gamelibs/input/CheatInputList.h"
#include "flow/worlds/OnScreenInfoView.h"
#include "app/ScreenInfoRows.h"
#include "genericlib/qa/QALog.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "gclib/modules/BenderVolumeModule.h"
#include "gclib/modules/CameraObserverModule.h"
#include "gclib/modules/WaterInteractionModule.h"
#include "gclib/modules/PhantomModule.h"
#include "gclib/modules/RealtimeScreenModule.h"
#include "gclib/modules/HeightMapDeformationModule.h"
#include "gclib/modules/WiperGraphicModule.h"
#include "gclib/modules/AttachablePartModule.h"
#include "gclib/modules/StateAnimationModule.h"
#include "gclib/modules/HeatModule.h"
#include "gclib/behaviours/CrowdBehaviours.h"
#include "gclib/behaviours/CrewBehaviours.h"
#include "gclib/modules/SkidMarkBuildAccess.h"
#include "gclib/modules/SkidModule.h"
#include "gclib/modules/StartingRaceEventModule.h"
#include "gclib/modules/SwitchTextureModule.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gamelibs/input/GlobalSettings.h"
#include "gamelibs/objects/LightProbeSet.h"
#include "gamelibs/loading/ZE_GraphicResourceManager.h"
#include "gamelibs/resources/ResourceGlobals.h"
#include "gamelibs/resources/WorkingThread.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/ini/ZL_IniFile.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/engine/VirtualWindow.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/threads/Scheduler.h"
#include "kiv/threads/Thread.h"
#include "kiv/threads/ThreadManager.h"
#include "launcher/Vestibule.h"
#include "renderlib/world/WorldSettings.h"
#include "modules/options/OptionsAccess.h"
#include "modules/online/SprintSeasonPagesAccess.h"
#include "modules/online/OnlineLobbyPagesAccess.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/player/ZL_FlinxPreloader.h"
#include "movieplayer/player/ZL_MenuPreloadQueue.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "genericlib/files/RamDrive.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/textures/TextureLibrarySets.h"
#include "widgets/dialogs/DialogViewBase.h"
#include "flow/worlds/WorldInterfaces.h"
#include "db/DataBaseMng.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/player/ZL_ZScreenMetrics.h"
#include "kiv/render/RenderDevice.h"
#include "savesystem/content/ContentBrowser.h"
#include "savesystem/dlc/ContentHelper.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "screens/common/CommonHelpers.h"
#include "screens/online/OnlinePagesAccess.h"
#include "online/CZL_OnlineSearchManager.h"
#include "online/LoginOnlineAccess.h"
#include "kiv/core/SeedClock.h"
#include "os/PerformanceCounter.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_AudioManager.h"
#include "ui/fonts/FontManager.h"
#include "ui/textures/TextureManager.h"

namespace {

// The online pages' side of the game's online manager: its current session and search manager,
// asked afresh each time (the manager makes and drops sessions as matches come and go).
class OnlinePagesFromManager : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override {
    ONLINE::CZL_OnlineManager* online = ONLINE::CZL_OnlineManager::GetInstance();
    return online != nullptr ? online->GetSession() : nullptr;
  }
  ONLINE::SearchManagerBase* GetSearchManager() override {
    ONLINE::CZL_OnlineManager* online = ONLINE::CZL_OnlineManager::GetInstance();
    return online != nullptr ? online->GetOnlineSearchManager() : nullptr;
  }
  ONLINE::OnlineManagerBase* GetOnlineManager() override { return ONLINE::CZL_OnlineManager::GetInstance(); }
};
OnlinePagesFromManager g_onlinePages;

// The title page's pad choice, kept by the profile manager; the main menu's pad step makes the
// chosen pad's device the active user, the profile the online login signs in.
class StartPadToProfiles : public IStartPagePadAccess {
 public:
  void SetActivePad(int pad) override {
    if (CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance()) profiles->SetActivePad(pad);
  }
  void OnStartPadChosen() override { CMainMenuMacroController::OnStartPadChosen(); }
};
StartPadToProfiles g_startPad;
SprintSeasonPagesAccess g_sprintSeasonPages;
OnlineLobbyPagesAccess g_onlineLobbyPages;

// The player's application-data folder as the launcher gives it; empty when it gives none.
std::string LauncherApplicationDataPath() {
  int length = 0;
  std::string folder;
  if (GetApplicationDataPath(nullptr, &length) && length > 0) {
    folder.resize(static_cast<size_t>(length) + 1);
    char* buffer = folder.data();
    if (GetApplicationDataPath(&buffer, &length)) {
      folder.resize(static_cast<size_t>(length));
    } else {
      folder.clear();
    }
  }
  return folder;
}

const KIV::LogContext& ZLAppLog() {
  static const KIV::LogContext log("/GAME/APP");
  return log;
}

CZL_App* g_pZLApp = nullptr;

// The thread that runs the program's start-up objects (the main thread of the game).
const KIV::uint32 g_uZLAppStartupThreadId = KIV::CThread::GetCurrentId();

constexpr const char* kCheatInputFile = "Data\\Cheats.xml";
constexpr const char* kQAPlaceholderPicture = "GfxPak\\Pictures\\Never_Shown\\Never_Shown.dds";
constexpr const char* kInputSettingsEntry = "Input.GlobalSettingsManager";
constexpr const char* kInputConfigurationFile = "Data\\InputConfiguration.xml";
constexpr const char* kInputIconConfigurationFile = "Data\\InputIconConfiguration.xml";

// Lives until exit: the metadata registry refers to it.
Input::GlobalSettingsManager& AppInputSettings() {
  static Input::GlobalSettingsManager* settings = new Input::GlobalSettingsManager;
  return *settings;
}

// The loader of downloaded packages' data. It lives until exit: the content helper, a process-wide
// object, keeps it.
DownloadableContentLoader& ZLAppContentLoader() {
  static DownloadableContentLoader* loader = new DownloadableContentLoader;
  return *loader;
}

std::string& ZLAppCommandLine() {
  static std::string* line = new std::string;
  return *line;
}

// Wipes memory that held a secret; the compiler may not drop these stores.
void ZLAppWipe(void* block, size_t size) {
  volatile unsigned char* p = static_cast<volatile unsigned char*>(block);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

// The online manager's match-making state; offline (0) while there is no manager.
constexpr int kZLAppOfflineState = 0;
int ZLAppOnlineState() {
  const ONLINE::CZL_OnlineManager* online = ONLINE::CZL_OnlineManager::GetInstance();
  return online != nullptr ? static_cast<int>(online->GetLastMatchMakerState()) : kZLAppOfflineState;
}

}  // namespace

KIV::uint32 GetStartupThreadId() { return g_uZLAppStartupThreadId; }

void SetProgramCommandLine(int argc, const char* const* argv) {
  std::string& line = ZLAppCommandLine();
  line.clear();
  for (int i = 0; i < argc && argv != nullptr; ++i) {
    if (argv[i] == nullptr) continue;
    if (!line.empty()) line.push_back(' ');
    line += argv[i];
  }
}

const std::string& GetProgramCommandLine() { return ZLAppCommandLine(); }

bool FindDebugIniArgument(const char* commandLine, std::string& fileName) {
  fileName.clear();
  if (commandLine == nullptr) return false;
  const char* found = std::strstr(commandLine, "-ini");
  if (found == nullptr) return false;
  // The name starts after "-ini" and its blank; a line that ends before that has no name.
  const size_t rest = std::strlen(found);
  if (rest <= 5) return false;
  const char* start = found + 5;
  const char* end = std::strchr(start, ' ');
  fileName.assign(start, end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start));
  return !fileName.empty();
}

int MapMultiSampleQuality(int quality) {
  switch (quality) {
    case 2:
      return 1;
    case 4:
      return 2;
    case 6:
      return 3;
    default:
      return 0;
  }
}

bool IsQAConfigEnabled() { return IsOfficialQAMode(true); }

// The movies' input manager re-reads its pads when a device comes. A pad that goes is left to the
// manager's own frame, which must still see it connected to raise "Flinx/DisconnectedPadEvent".
class CZL_App::PadSlotReset : public InputDeviceObserver::IInputDeviceEvent {
 public:
  explicit PadSlotReset(CZL_App* app) : m_pApp(app) {}
  void OnDeviceConnected(const InputDeviceEntry&) override { m_pApp->ResetInputSlots(); }
  void OnDeviceDisconnected(const InputDeviceEntry&) override {}
  SubscriberHelper<InputDeviceObserver::IInputDeviceEvent> m_subscription{this};

 private:
  CZL_App* m_pApp;
};

CZL_App::CZL_App() {
  // The loading pages put the application into its loading mode and count while they are up.
  LoadingHooks::Hooks hooks;
  hooks.enterLoadingMode = [this] { OnLoadingBegin(); };
  hooks.leaveLoadingMode = [this] { OnLoadingEnd(); };
  hooks.raiseCounter = [this](bool opening) { OnQuitBlocker(opening); };
  hooks.lowerCounter = [this](bool opening) { OnQuitBlocker(opening); };
  LoadingHooks::Install(hooks);
}

namespace {
KIV::CEngine* g_pSaveClockEngine = nullptr;

KIV::int64 FixedSaveClock() {
  return g_pSaveClockEngine != nullptr ? static_cast<KIV::int64>(g_pSaveClockEngine->GetFrameTime() * 1000000.0) : 0;
}
}  // namespace

CZL_App::~CZL_App() {
  // The resource worker's works reach into this application's objects and its engine's thread
  // manager, both about to go: a preload waiting for the player's next frame is let go, the running
  // work finishes, the queued ones are dropped, and the graphic resource pool (which outlives the
  // application) forgets the engine.
  if (m_pPlayer) m_pPlayer->GetMenuPreloadQueue().Close();
  WorkingThread::StopInstance();
  if (m_pEngine != nullptr) {
    if (auto* resources = ResourceManagement::ZE_GraphicResourceManager::GetInstance()) {
      resources->GetPool().DetachEngine(m_pEngine);
    }
  }
  // The fixed clock of the saves and seeds reads this application's engine: it goes with it.
  if (g_pSaveClockEngine == m_pEngine) g_pSaveClockEngine = nullptr;
  KIV::CScheduler::SetImmediateSchedulers(false);
  LoadingHooks::Uninstall();
  if (GetOnScreenInfoView() == m_pScreenInfo.get()) SetOnScreenInfoView(nullptr);
  m_pScreenInfo.reset();
  m_pPadSlotReset.reset();
  // The engine releases the application before it destroys its input manager; the observer that the
  // start attached to it goes with the application (its destructor lets go of the manager).
  if (m_bDeviceObserverAttached) KIV::TSingleton<InputDeviceObserver>::DestroyInstance();
  // The material synchroniser outlives the application; its synchronisation object goes with this
  // engine's thread manager, so the writers of a later engine must not find it.
  if (m_pEngine != nullptr) GCLib::MaterialSynchronizerController::GetInstance()->Detach(m_pEngine->GetThreadManager());
  if (m_pTexts && TextLib::GetTextsManager() == m_pTexts.get()) TextLib::SetTextsManager(nullptr);
  // The placeholder lives in the player's textures, which go with the application.
  if (m_bQAPlaceholder) UI::TextureManager::SetPlaceholder("never_shown", nullptr);
  // The preloads of the player's movies go while the player is there; the preloader outlives it.
  if (m_pPlayer && CZL_FlinxPreloader::GetPlayer() == m_pPlayer.get()) {
    // The menu preload reaches the preloader no more; a worker still waiting is let go.
    if (MenuPreload::GetMoviePreloaderAccess() == &m_pPlayer->GetMenuPreloadQueue()) {
      MenuPreload::SetMoviePreloaderAccess(nullptr);
    }
    m_pPlayer->GetMenuPreloadQueue().Close();
    if (CZL_FlinxPreloader* preloader = CZL_FlinxPreloader::GetInstance()) preloader->UnloadAll();
    CZL_FlinxPreloader::SetPlayer(nullptr, nullptr);
  }
  if (m_pPlayer) m_pPlayer->SetTransitionBehaviour(nullptr);
  // No dialog view is opened in the player that goes with the application.
  if (m_pPlayer && DialogManager::HasInstance()) DialogManager::GetInstance()->SetUIPlayer(nullptr);
  if (m_pPlayer && Widgets::GetDialogPlayer() == m_pPlayer.get()) Widgets::SetDialogPlayer(nullptr);
  Widgets::UninstallDialogViewAccess();
  // The flow goes before the race configurations: a race still built when the program ends is torn
  // down with its states, and its state machine still reads its configuration.
  m_pDirector.reset();
  // The race configurations the start read, unless something else has replaced them since.
  if (m_pRaceConfigs != nullptr && RaceConfigManager::HasInstance()) {
    RaceConfigManager* races = RaceConfigManager::GetInstance();
    if (races->GetSet() == m_pRaceConfigs) {
      races->Adopt(nullptr);
      RaceConfSet::Destroy(m_pRaceConfigs);
    }
  }
  if (Screens::GetOnlinePagesAccess() == &g_onlinePages) Screens::SetOnlinePagesAccess(nullptr);
  if (GetStartPagePadAccess() == &g_startPad) SetStartPagePadAccess(nullptr);
  if (Screens::GetOnlineSprintSeasonAccess() == &g_sprintSeasonPages) Screens::SetOnlineSprintSeasonAccess(nullptr);
  if (Screens::GetOnlineLobbyAccess() == &g_onlineLobbyPages) Screens::SetOnlineLobbyAccess(nullptr);
  if (ONLINE::GetLoginOnlineManager() == ONLINE::CZL_OnlineManager::GetInstance()) ONLINE::SetLoginOnlineManager(nullptr);
  if (m_bOnlineManagerCreated) ONLINE::CZL_OnlineManager::Destroy();
  if (m_bBackEndCreated) RakNet::CRN_System::Destroy();
  m_pOnlineServiceManager.reset();
  if (g_pZLApp == this) g_pZLApp = nullptr;
}

CZL_App* CZL_App::GetApp() { return g_pZLApp; }
void CZL_App::SetApp(CZL_App* app) { g_pZLApp = app; }

void CZL_App::SetEngine(KIV::CEngine* engine) {
  m_pEngine = engine;
  if (engine == nullptr) return;
  KIV::SEngineParams params;
  engine->GetEngineParameters(params);
  SetInstance(params.m_hInstance);
  SetWnd(params.m_hWnd);
}

KIV::CInputActionMap& CZL_App::GetInputActionMap() {
  // The input manager appears with the first input device the engine registers.
  m_GameActionMap.SetInputManager(m_pEngine != nullptr ? m_pEngine->GetInputManager() : nullptr);
  return m_GameActionMap;
}

void CZL_App::Start() {
  // The metadata classes of the race records (the race elements, overprints and tricks join them
  // with their code).
  RegisterRaceMetadataClasses();
  // The world-settings files name these setting classes.
  RenderLib::WorldHeightmapSettings::GetMetadata();
  RenderLib::WorldLighSettings::GetMetadata();
  RenderLib::AmbientDiffuseSettings::GetMetadata();

  // The low texture setting of the launcher limits the composed textures.
  if (const GameSettingsStruct* settings = GetGameSettingsStruct()) {
    if (settings->m_iHiResTextures == 0) ResourceManagement::SetComposedTextureSize(512);
  }
  // Track archives carry light-probe sets.
  LightProbeSet::RegisterType();

  GlobalCheats::GetInstance();
  KIV::CInputManager* input = m_pEngine != nullptr ? m_pEngine->GetInputManager() : nullptr;
  // The wheel settings record, published so that data (debug keys among them) can apply it.
  AppInputSettings().SetInputManager(input);
  KIV::MetadataRegistry::AddEntry(kInputSettingsEntry, &AppInputSettings(), Input::GlobalSettingsManager::GetMetadata());
  // The testers' debug keys (official QA mode only).
  CheatInputList::Instance().Load(kCheatInputFile, input);

  SetMainThreadId(KIV::CThread::GetCurrentId());
  SetInitThreadId(g_uZLAppStartupThreadId);

  LoadDebugIni();
  SetDefaultFileDevice(kFileDeviceArchives);

  if (IsQAConfigEnabled()) {
    bool qaTexts = true;
    DebugIni.GetBool("CONFIG", "ENABLE_UI_QA_TEXTS", qaTexts);
    if (qaTexts) TextLib::EnableQATexts();
  }

  StartMovieSettings();

  m_bSkipTimeOnce = 1;
  m_bExitRequested = 0;
  m_iExitCode = 0;
  m_bFlagA = 0;
  m_bInitialised = 1;
  // The engine has no render device object of its own: the cursor is hidden as when the device
  // asks for it.
  m_bHideCursor = 1;
  if (m_bHideCursor != 0 && m_pEngine != nullptr) {
    if (KIV::CVirtualWindow* window = m_pEngine->GetWindow()) window->ShowCursor(false);
  }

  // A fixed-step run's schedulers (the worlds' among them) run their tasks on the main thread, as its
  // sequences run their worker steps: a frame's few short tasks then never wait on a worker that the
  // machine's other load keeps from starting (that waking and waiting doubled the demo play's
  // processor time).
  KIV::CScheduler::SetImmediateSchedulers(m_pEngine != nullptr &&
                                          m_pEngine->GetClockMode() == KIV::EClockMode::FixedStep);

  // The shared render targets exist before anything draws; a device that cannot hold them ends the game.
  StartRenderTargets();
  // The player was made with its settings, before the targets: its 2D manager gets them now.
  HandRenderTargetsTo2dManager();

  std::srand(1999);
  InitAudioManager();
  ResetInputSlots();
  // The player was made before the audio manager: its menu sounds load now.
  StartMenuSounds();
  m_fFrameTimeStep = 0.04f;

  // A second start keeps the director that runs.
  const bool newDirector = !m_pDirector;
  if (newDirector) m_pDirector = std::make_unique<CGDController>();
  // The director made the profile manager: the title page's pad choice reaches it.
  SetStartPagePadAccess(&g_startPad);
  // The movies' transitions are the director's.
  if (!m_pTransitionBehaviour) m_pTransitionBehaviour = std::make_unique<CZL_ZFSMTransitionBehaviour>(m_pDirector.get());
  if (m_pPlayer) m_pPlayer->SetTransitionBehaviour(m_pTransitionBehaviour.get());
  // The 2D front end, the save system, the content browser, the race configurations and the input
  // configuration start here in this order; the director's Init follows them, as its phases use
  // their services.
  StartDialogs();
  StartMoviePointer();
  // The input devices are followed from here on; the movies re-read their pads at each change.
  if (input != nullptr) {
    InputDeviceObserver::GetInstance()->AttachInputManager(input);
    m_bDeviceObserverAttached = true;
    if (!m_pPadSlotReset) {
      m_pPadSlotReset = std::make_unique<PadSlotReset>(this);
      InputDeviceObserver::GetInstance()->Subscribe(&m_pPadSlotReset->m_subscription);
    }
  }
  // The UI library: the sprite folder, the testers' placeholder picture for textures that should
  // never show, and the default font, drawn upside down in QA mode.
  UI::TextureManager::SetTextureFolder("GfxPak");
  StartQAPlaceholder();
  if (UI::FontManager* fonts = UI::FontManager::GetInstance()) {
    fonts->SetEngineAndDefaultFont(m_pEngine, "FlinxDefaultFont", IsOfficialQAMode());
  }
  // The event sounds of the base game (the director's game model made the sound manager).
  CZL_SoundManager::GetInstance()->AddEventSoundSettingsFile(CZL_SoundManager::kDefaultEventSettingsFile,
                                                             CObjectId("DEFAULT_CONTENT"));
  StartSaveSystem();
  // The content browser's sources, configured after the save system whose flows they run.
  if (ContentBrowser* browser = ContentBrowser::GetInstance()) browser->LoadSources(m_pEngine, ContentBrowser::kConfigFile);
  // The race configurations, kept for the program's life: every race finds its own among them.
  if (RaceConfigManager* races = RaceConfigManager::GetInstance()) {
    if (races->Load(RaceConfigManager::kFileName)) {
      m_pRaceConfigs = races->GetSet();
    } else if (DocumentFileExists(RaceConfigManager::kFileName)) {
      // There but unreadable: no race could ever start (its load would wait for its configuration
      // for ever), so the game ends naming it. A missing file leaves the game without races.
      ZLAppLog().Error("the race configurations \"%s\" cannot be read", RaceConfigManager::kFileName);
      std::fprintf(stderr,
                   "zeph: the race configurations \"%s\" are damaged: the file is there but does not read back as a "
                   "document; no race could start and the game ends\n",
                   RaceConfigManager::kFileName);
      RequestExit(1);
    }
  }
  StartInputConfiguration();
  if (newDirector) m_pDirector->Init();
  // Its page comes from the page descriptors the director has read.
  StartScreenInfo();

  m_bSkipTimeOnce = 1;
  StartGraphicSynchronisation();
  StartDownloadableContent();
  // The loading pages' manager lives from here to the end of the program.
  if (CZL_LoadingManager::GetInstance() == nullptr) ZLAppLog().Error("the loading manager cannot be created");
  InitBackEnd();
  if (ONLINE::CZL_OnlineManager::GetInstance() == nullptr) {
    m_bOnlineManagerCreated = ONLINE::CZL_OnlineManager::Create() != nullptr;
  }
  // The login and the online pages reach the manager from now on.
  if (ONLINE::CZL_OnlineManager* online = ONLINE::CZL_OnlineManager::GetInstance()) {
    ONLINE::SetLoginOnlineManager(online);
    Screens::SetOnlinePagesAccess(&g_onlinePages);
    Screens::SetOnlineSprintSeasonAccess(&g_sprintSeasonPages);
    Screens::SetOnlineLobbyAccess(&g_onlineLobbyPages);
    ZLAppLog().Info("the login and the online pages reach the online manager");
  }
  ZLAppLog().Info("application started");
}

// The input configuration, read once: the controller options and the choice of each device's
// scripts look their controllers up in it. A file that cannot be read leaves its half empty; the
// game goes on.
void CZL_App::StartInputConfiguration() {
  InputConfigurationManager* inputs = InputConfigurationManager::GetInstance();
  if (inputs == nullptr) {
    ZLAppLog().Error("the input configuration cannot be created");
    return;
  }
  const bool game = inputs->LoadGameConfigurations(kInputConfigurationFile);
  if (!game) ZLAppLog().Warning("the input configuration %s could not be read", kInputConfigurationFile);
  const bool platform = inputs->LoadPlatformConfigurations(kInputIconConfigurationFile);
  if (!platform) ZLAppLog().Warning("the input configuration %s could not be read", kInputIconConfigurationFile);
  if (game && platform) ZLAppLog().Info("the input configuration read");
}

namespace {
// The options' gamma reaches the movies' 2D world as the exponent of its renderers.
class OptionsWorld : public IOptionsWorldAccess {
 public:
  bool HasApplication() override { return CZL_App::GetApp() != nullptr; }
  void ApplyWorldOption(float value) override {
    if (CZL_Z2dManager* world = CZL_Z2dManager::GetInstance()) world->SetGamma(value);
  }
};
OptionsWorld g_optionsWorld;
}  // namespace

// The movie player's settings, before the player is made: the screen metrics from the render target
// (the movie stage is 1280 x 720 whatever the screen), asynchronous texture loading, then the
// player's configuration file, which may change the logical size.
void CZL_App::StartMovieSettings() {
  KIV::uint32 width = 1280, height = 720;
  KIV::CRenderDevice* device = m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : nullptr;
  if (device == nullptr) device = KIV::CRenderDevice::GetDefault();
  if (device != nullptr) device->GetTargetSize(width, height);
  if (width == 0 || height == 0) {
    width = 1280;
    height = 720;
  }
  ZScreenMetrics::SetRenderSize(static_cast<float>(width), static_cast<float>(height));
  CZL_ZPlayerCfg::SetLogicalSize(1280.0f, 720.0f);
  CZL_ZPlayer::SetAsyncTextureLoading(true);
  CZL_ZPlayerCfg::LoadOptions("Data\\ZOptions.xml");
  // The player, with its 2D manager (no render-target textures made at its start), and the colour
  // table the texts and skins read.
  if (!m_pPlayer) {
    CZL_Z2dManager::SetInitialPoolTextures(0);
    m_pPlayer = std::make_unique<CZL_ZPlayer>(m_pEngine);
    g_NavigationDirectionMode = g_NoConflictDirections;
    if (!m_pPlayer->GetColorTable().Load(CZL_ZColorTable::kFileName)) {
      ZLAppLog().Warning("the colour table %s could not be read", CZL_ZColorTable::kFileName);
    }
    SetOptionsWorldAccess(&g_optionsWorld);
    m_pPlayer->LoadNavigationInputConfigurations(CZL_ZPlayer::kNavigationConfigurationsFile);
    // The texture library sets of the base game; content packages add theirs later.
    if (TextureLibrarySets* sets = TextureLibrarySets::GetInstance()) {
      if (!sets->LoadContent(TextureLibrarySets::kFileName, DB::DefaultContentId(), nullptr)) {
        ZLAppLog().Warning("the texture library sets %s could not be read", TextureLibrarySets::kFileName);
      }
    }
    // The menu preloads of the base game; content packages add theirs as "MenuPreload".
    if (CZL_FlinxPreloader* preloader = CZL_FlinxPreloader::GetInstance()) {
      CZL_FlinxPreloader::SetPlayer(m_pPlayer.get(), CZL_RamDrive::GetInstance());
      // The menu preload's job runs on the resource worker: its loads wait for the player's frame.
      MenuPreload::SetMoviePreloaderAccess(&m_pPlayer->GetMenuPreloadQueue());
      if (!preloader->LoadContent(CZL_FlinxPreloader::kFileName, DB::DefaultContentId(), nullptr)) {
        ZLAppLog().Warning("the preload file %s could not be read", CZL_FlinxPreloader::kFileName);
      }
    }
    // The 3D worlds movies show: the menu and game scenes, and the two gauges' render textures.
    const auto keep = [this](const char* name, I3dWorld* world) {
      if (!m_pPlayer->RegisterWorldInterface(CObjectId(name), world)) delete world;
    };
    for (const char* name : {"MenuWorld", "GameWorld"}) keep(name, new UIWorldInterface(m_pEngine, CObjectId(name)));
    for (const char* name : {"gauge", "gauge1"}) {
      keep(name, new RTWorldInterface(m_pPlayer->Get2dManager(), CObjectId(name)));
    }
    // The game's texts come from the player's dictionaries (the director loads their list), unless
    // a texts manager is current already.
    m_pTexts = std::make_unique<DefaultTextsManager>(&m_pPlayer->GetTextDictionaries());
    if (TextLib::GetTextsManager() == nullptr) TextLib::SetTextsManager(m_pTexts.get());
  }
}

void CZL_App::ResetInputSlots() {
  if (m_pPlayer) m_pPlayer->GetInputMng().ResetAll();
}

void CZL_App::StartMenuSounds() {
  if (!m_pPlayer) return;
  CZL_ZPlayerSndMng& sounds = m_pPlayer->GetSoundMng();
  if (sounds.LoadLibrary(CZL_ZPlayerSndMng::kCommonLibrary, 0) == nullptr) {
    ZLAppLog().Warning("the menu sound library %s could not be loaded", CZL_ZPlayerSndMng::kCommonLibrary);
  }
  if (!sounds.LoadFileList(CZL_ZPlayerSndMng::kLibraryList)) {
    ZLAppLog().Warning("the menu sound library list %s could not be read", CZL_ZPlayerSndMng::kLibraryList);
  }
}

void CZL_App::StartMoviePointer() {
  if (!m_pPlayer) return;
  CZL_ZMouse* mouse = m_pPlayer->GetInputMng().GetMouse();
  if (mouse == nullptr) return;
  mouse->AddIcon(0);
  mouse->SetFrameEnabled(true);
}

// QA mode only: "never_shown" names the placeholder picture in the movie player's textures.
void CZL_App::StartQAPlaceholder() {
  if (!IsOfficialQAMode() || !m_pPlayer) return;
  UI::TextureManager* textures = m_pPlayer->GetTextureManager();
  if (textures == nullptr) return;
  if (!textures->LoadTexture(kQAPlaceholderPicture, 4, false)) {
    ZLAppLog().Warning("the QA placeholder picture %s could not be loaded", kQAPlaceholderPicture);
    return;
  }
  UI::TextureManager::SetPlaceholder("never_shown", textures->FindSprite(CObjectId(kQAPlaceholderPicture)));
  m_bQAPlaceholder = true;
  ZLAppLog().Info("the QA placeholder picture is \"never_shown\"");
}

// The dialog manager with the dialog lists, in their order: later lists replace earlier dialogs.
// The movie player is handed to it for the dialog views.
void CZL_App::StartDialogs() {
  DialogManager* dialogs = DialogManager::GetInstance();
  if (dialogs == nullptr) {
    ZLAppLog().Error("the dialog manager cannot be created");
    return;
  }
  // Every dialog the game asks for opens as a dialog view of its dialog movie.
  Widgets::InstallDialogViewAccess();
  if (m_pPlayer) m_pPlayer->AttachCBView(&Widgets::CreateDialogView);
  dialogs->SetUIPlayer(m_pPlayer.get());
  for (const char* list : {"Data\\SaveDialogs.xml", "Data\\OLDialogs.xml", "Data\\GenericDialogs.xml",
                           "Data\\PlatformGenericDialogs.xml"}) {
    if (!dialogs->LoadDialogList(list)) ZLAppLog().Warning("the dialog list %s is missing", list);
  }
}

// The save system layer: the dialog manager, the save folder under the launcher's application-data
// folder, the configuration files, then the state of every configured package.
void CZL_App::StartSaveSystem() {
  // Reproducible runs name new saves from the engine's fixed clock.
  if (m_pEngine != nullptr && m_pEngine->GetClockMode() == KIV::EClockMode::FixedStep) {
    g_pSaveClockEngine = m_pEngine;
    SetFixedTimeSource(&FixedSaveClock);
    AnimationSetterRaceElement::SetSeedClock(&FixedSaveClock);
    // Timed camera sets draw their random cameras from the same clock.
    cameralib::CZL_TimedCameraSet::SetSeedClock([]() -> long long { return FixedSaveClock(); });
    cameralib::CZL_BehavTargetNoise::SetSeedClock([]() -> long long { return FixedSaveClock(); });
    // The game modes' events draw their seeds (grids, opponents, weather) from it too.
    GameData::SetModeSeedClock([]() -> long long { return FixedSaveClock(); });
    // The start gate's holes and the loading pages' tips too.
    GateSelectionRaceState::SetClock([]() -> int64_t { return FixedSaveClock(); });
    SetLoadingSeedClock([]() -> long long { return FixedSaveClock(); });
    // The dialogs' close times follow the same clock, so that they close on the same frame each run.
    Widgets::SetDialogClock([]() -> std::int64_t { return FixedSaveClock(); });
    // And every other random sequence seeded from the time (sound variations, cloth, menu pictures).
    KIV::SetSeedClockSource(&FixedSaveClock);
  }
  SaveSystem::SaveSystemLayer* layer = SaveSystem::SaveSystemLayer::GetInstance();
  if (layer == nullptr) {
    ZLAppLog().Error("the save system cannot be created");
    return;
  }
  layer->SetDialogManager(DialogManager::GetInstance());
  layer->SetSavePath(LauncherApplicationDataPath().c_str());
  layer->Init(0);
  // A reproducible run saves on the main thread, so that a save takes the same frames each time.
  if (layer->GetCore() != nullptr) {
    layer->GetCore()->SetRunOnCallingThread(m_pEngine != nullptr && m_pEngine->GetClockMode() == KIV::EClockMode::FixedStep);
  }
  // The layer file there but unreadable, or a file it names that cannot be read, leaves the save
  // system without its saves or flows: a weekend was played and nothing of it saved, exit 0. A broken
  // install: the game ends naming the file. (Without the layer file the game has no saves at all.)
  const char* const layerFile = SaveSystem::SaveSystemLayer::kLayerFile;
  const bool loaded = layer->Load(layerFile);
  const char* unread = !loaded ? (DocumentFileExists(layerFile) ? layerFile : "") : layer->GetUnreadFile();
  if (!loaded && unread[0] == '\0') ZLAppLog().Warning("the save system has no configuration");
  if (unread[0] != '\0') {
    ZLAppLog().Error("the save system's file \"%s\" cannot be read", unread);
    std::fprintf(stderr,
                 "zeph: the save system's file \"%s\" is missing or does not read back as a document: nothing the "
                 "player does would be saved; the game ends\n",
                 unread);
    RequestExit(1);
  }
  layer->PrepareState();
}

// The graphic components' deferred writes reach the engine objects at the engine's synchronisation
// point: the graphic command pool's queue and the material synchroniser join the thread manager.
void CZL_App::StartGraphicSynchronisation() {
  // The race's graphic manager creates the race start's module that "Data/GraphicManager.xml" lists.
  GraphicModule::StartingRaceEventModule::Register();
  // The animation kit's frame step, which "Data/GraphicManager.xml" lists by its class identifier.
  GraphicModule::AnimKitModule::Register();
  // The camera-target texture switch, listed in "Data/GraphicManager.xml" by its class identifier.
  GraphicModule::CameraTargetSwitchTextureModule::Register();
  // The race's ghosts, faded and limited to the nearest few ("Phantom" of "Data/GraphicManager.xml").
  GraphicModule::PhantomModule::Register();
  // The world's view of the bikes: the followed one's box, the wheels in the water, the player's
  // vegetation bender ("CameraObserver", "WaterInteraction", "BenderVolume").
  GraphicModule::CameraObserverModule::Register();
  GraphicModule::WaterInteractionModule::Register();
  GraphicModule::BenderVolumeModule::Register();
  // The track's live video walls ("RealtimeScreen").
  GraphicModule::RealtimeScreenModule::Register();
  // The ruts the wheels dig, the drops and wipers of the player's view, the parts that come off
  // ("HeightMapDeformation", "Wiper", "AttachablePart").
  GraphicModule::HeightMapDeformationModule::Register();
  GraphicModule::WiperGraphicModule::Register();
  GraphicModule::AttachablePartModule::Register();
  // The marshals' flag animations and the heat haze of the track and the exhausts ("StateAnimation",
  // "Heat"); the crowd's and the crew's behaviours, created by class identifier from behaviour documents.
  GraphicModule::StateAnimationModule::Register();
  GraphicModule::HeatModule::Register();
  GCLib::RegisterCrowdBehaviours();
  GCLib::RegisterCrewBehaviours();
  // The bikes' tyre tracks, skid marks and furrows ("SkidModule"), built when the race loads.
  GraphicModule::SkidModule::Register();
  GraphicModule::SkidMarkBuildAccess::Install();
  // The menu world joins the engine's worlds when the 3D resources module takes it.
  if (!m_pWorldRenderList) {
    m_pWorldRenderList = std::make_unique<CZL_AppWorldRenderList>(m_pEngine);
    m_pWorldRenderList->Install();
  }
  KIV::CThreadManager* threads = m_pEngine != nullptr ? m_pEngine->GetThreadManager() : nullptr;
  if (threads == nullptr) {
    ZLAppLog().Warning("the engine has no thread manager: graphic changes are not synchronised");
    return;
  }
  const bool pool = GCLib::GetGraphicCommandPool()->Init(threads, 2500);
  const bool materials = GCLib::MaterialSynchronizerController::GetInstance()->Attach(threads);
  if (pool && materials) {
    ZLAppLog().Info("graphic command pool and material synchroniser attached");
  } else {
    ZLAppLog().Warning("graphic synchronisation incomplete (command pool %d, materials %d)", pool ? 1 : 0, materials ? 1 : 0);
  }
}

// The downloadable-content folders present under "DLC" are found here; the menus' content-loading
// state mounts them once the game data is loaded (their data goes into its database and texts).
void CZL_App::StartDownloadableContent() {
  PCContentHelper* helper = PCContentHelper::GetInstance();
  if (helper == nullptr) {
    ZLAppLog().Error("the content helper cannot be created");
    return;
  }
  helper->Init(&ZLAppContentLoader());
  const int folders = helper->ScanFolders();
  if (folders > 0) ZLAppLog().Info("%d downloadable-content folder(s) found", folders);
}

bool CZL_App::RequestExit(int code) {
  if (code != 0) m_iExitCode = code;
  const int online = ZLAppOnlineState();
  if (!IsDirectorQuitting() && online != 0 && online != 17) return m_bExitRequested != 0;
  m_bExitRequested = 1;
  // The player's quit (the director's quit dialog or the window's close) ends the play.
  if (code == 0 && m_pDirector) m_pDirector->GetStageLog().Enter("quit");
  return true;
}

bool CZL_App::IsDirectorQuitting() const { return m_pDirector && m_pDirector->IsQuitRequested(); }

bool CZL_App::IsQuitRequested() const { return IsDirectorQuitting() || m_bExitRequested != 0; }

bool CZL_App::TakeSkipTimeOnce() {
  if (m_bSkipTimeOnce == 0) return false;
  m_bSkipTimeOnce = 0;
  return true;
}

bool CZL_App::RunsFixedStep() const {
  return m_pEngine != nullptr && m_pEngine->GetClockMode() == KIV::EClockMode::FixedStep;
}

void CZL_App::OnLoadingBegin() {
  m_bSleepWhileLoading = 1;
  m_iLoadingOpen = 0;
  SetThreadReadCallbackEnabled(true);
}

void CZL_App::OnLoadingEnd() {
  m_bSleepWhileLoading = 0;
  m_iLoadingOpen = 1;
  SetThreadReadCallbackEnabled(false);
}

void CZL_App::OnQuitBlocker(bool opening) {
  if (opening)
    ++g_iQuitBlockers;
  else
    --g_iQuitBlockers;
}

void CZL_App::StartScreenInfo() {
  if (!IsOfficialQAMode() || m_pScreenInfo) return;
  SetDefaultFileDevice(kFileDeviceFolders);
  CZL_IniFile info;
  const bool found = info.Load(OnScreenInfoView::kMarkerFile);
  SetDefaultFileDevice(kFileDeviceArchives);
  if (!found) return;
  m_pScreenInfo = std::make_unique<OnScreenInfoView>();
  SetOnScreenInfoView(m_pScreenInfo.get());
  ScreenInfoRows rows;
  rows.Read(info, QAClock::Now());
  QALog::GetInstance().Printf("%s\n", rows.GetLogLine().c_str());
  for (int i = 0; i < ScreenInfoRows::kRowCount; ++i) {
    // The settings file is plain bytes: each one stands for its own character.
    std::u16string text;
    for (const char c : rows.GetRow(i)) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    m_pScreenInfo->SetLine(text.c_str(), static_cast<unsigned int>(i), IScreenInfo::kInfoLine);
    ZLAppLog().Info("on-screen information row %d: \"%s\"", i, rows.GetRow(i).c_str());
  }
  ZLAppLog().Info("on-screen information: %u lines, %u code boxes", m_pScreenInfo->Count(IScreenInfo::kInfoLine),
                  m_pScreenInfo->Count(IScreenInfo::kCodeBox));
}

void CZL_App::LoadDebugIni() {
  if (!IsQAConfigEnabled()) return;
  SetDefaultFileDevice(kFileDeviceFolders);
  std::string file;
  if (!FindDebugIniArgument(GetProgramCommandLine().c_str(), file)) file = "Var.ini";
  if (!LoadIniWithChainedFile(DebugIni, file.c_str())) ZLAppLog().Info("no debug settings in %s", file.c_str());
}

void CZL_App::UpdateLogicEarly(float /*time*/, float /*elapsed*/) {}

void CZL_App::Frame(float time, float elapsed) {
  if (!HasLogicRunEarly()) UpdateLogic(time, elapsed);
  UpdatePresentation(time, elapsed);
  if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance()) audio->Update(static_cast<int>(elapsed * 1000.0f));
  m_clocks.Advance(elapsed);
}

void CZL_App::UpdateLogic(float time, float elapsed) {
  if (FindWindowAppBridge() == nullptr && GetWindowAppBridge() == nullptr) {
    ZLAppLog().Error("the window bridge cannot be created");
  }
  // The menu automation comes first (it exists only once the director enabled it).
  if (AutomationManager::HasInstance()) AutomationManager::GetInstance()->Update(elapsed);
  // Every state change of this frame happens before the director's update sees the frame.
  // Menu data whose states hand over to each other without end would hold the frame for ever: the
  // steps of one frame are bounded, the rest go on in the next frame.
  if (m_pDirector) {
    int steps = 0;
    while (m_pDirector->Tick(elapsed)) {
      if (++steps >= kMaxDirectorStepsPerFrame) {
        ZLAppLog().Error("the director's machine still changes after %d steps in one frame", steps);
        break;
      }
    }
  }
  if (IsQAConfigEnabled() && m_pEngine != nullptr) {
    if (KIV::CInputManager* input = m_pEngine->GetInputManager()) GetCheatActions().Update(*input);
  }
  if (!IsOnlineSuspended()) {
    if (ONLINE::CZL_OnlineManager* online = ONLINE::CZL_OnlineManager::GetInstance()) online->Update(elapsed);
  }
  if (SaveSystem::SaveSystemLayer::HasInstance()) SaveSystem::SaveSystemLayer::GetInstance()->Update();
  if (ContentBrowser::HasInstance()) ContentBrowser::GetInstance()->Update(elapsed);
  if (m_pDirector) m_pDirector->Update(time, elapsed);
}

void CZL_App::UpdatePresentation(float time, float elapsed) {
  if (m_pDirector) m_pDirector->UpdatePresentation(time, elapsed);
  // The movies' steps; the dialogs requested during the frame are shown after them.
  if (m_pPlayer) m_pPlayer->Update(elapsed);
  if (DialogManager::HasInstance()) DialogManager::GetInstance()->Update();
  // A loading view kept on screen goes once the loading page is no longer open.
  if (CZL_LoadingManager* loading = CZL_LoadingManager::FindInstance()) loading->CloseHeldView();
  if (m_uFramesToLoadingEnd != 0 && m_pEngine != nullptr) {
    const KIV::uint32 frame = m_pEngine->GetFrameId();
    if (frame != m_uLastFrameId) {
      --m_uFramesToLoadingEnd;
      m_uLastFrameId = frame;
      if (m_uFramesToLoadingEnd == 0) ZLAppLog().Info("the loading page may close");
    }
  }
  // The profile manager's request slots, platform tasks and profile upload.
  if (CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance()) profiles->Update();
  if (m_bDeviceObserverAttached && InputDeviceObserver::HasInstance()) InputDeviceObserver::GetInstance()->Update(false);
  // The start-up work's default input device choice, made here on the main thread.
  ApplyRequestedDefaultInputChoice();
  CheatInputList::Instance().Update();
  if (m_pPlayer) m_pPlayer->Draw(elapsed);
  dblib::GetObserverRegistry().Update(elapsed);
  if (CZL_SoundManager* sound = CZL_SoundManager::FindInstance()) sound->Update(elapsed, false);
  ReleasePendingArchives();
  // A real-time frame under the loading page leaves the processor to the loading work for a while; a
  // fixed-step run does its loading on its own frames, where the pause only waits.
  if (m_bSleepWhileLoading != 0 && !RunsFixedStep()) os::SleepMilliseconds(10);
}

void CZL_App::InitBackEnd() {
  if (RakNet::CRN_System::GetInstance() != nullptr) return;
  SetBackEndDevId("Trelmo");
  SetBackEndAppId("TrelmoApp");
  SetUserStorageFolder(LauncherApplicationDataPath().c_str());
  char key[kRequestSigningKeyLength + 1];
  // Without a valid key the system still exists; its signed requests are refused by the service.
  if (!LoadRequestSigningKey(key, sizeof key)) key[0] = '\0';
  m_bBackEndCreated = RakNet::CRN_System::Create("Trelmo", key);
  ZLAppWipe(key, sizeof key);
  if (m_bBackEndCreated) ZLAppLog().Info("back-end system created");
  HandAccountToProfile();
  // No platform service answers RESTful requests on PC: Register hands the dispatcher to nobody.
  if (m_pOnlineServiceManager == nullptr) {
    m_pOnlineServiceManager = std::make_unique<PlatformServiceLayer::OnlineServiceManager>();
    m_pOnlineServiceManager->Register();
    ZLAppLog().Info("RESTful response dispatcher created (no platform service attached)");
  }
}

void CZL_App::HandAccountToProfile() {
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  auto* profile = profiles != nullptr ? dynamic_cast<CZL_PCProfile*>(profiles->GetProfile(0)) : nullptr;
  const GameSettingsStruct* settings = GetGameSettingsStruct();
  if (profile == nullptr || settings == nullptr) return;
  char userId[CZL_Profile::kMaxText + 1];
  char eMail[CZL_Profile::kMaxText + 1];
  char password[CZL_Profile::kMaxText + 1];
  // A field that does not read back is handed over empty (Unscramble clears it).
  Unscramble(userId, sizeof userId, settings->m_szAccountId);
  Unscramble(eMail, sizeof eMail, settings->m_szAccountEmail);
  Unscramble(password, sizeof password, settings->m_szAccountPassword);
  profile->SetAccountData(userId, eMail, password);
  ZLAppWipe(password, sizeof password);
  ZLAppLog().Info("the profile's online account: %s", userId[0] != '\0' ? "set" : "none");
}

bool CZL_App::LoadRequestSigningKey(char* out, int outSize) {
  if (out == nullptr || outSize <= 0) return false;
  out[0] = '\0';
  if (outSize <= kRequestSigningKeyLength) return false;
  CZL_IniFile settings;
  char value[64] = "";
  bool valid = settings.Load("Data\\BackEnd.ini") &&
               settings.GetString("BACKEND", "REQUEST_SIGNING_KEY", value, sizeof value) &&
               std::strlen(value) == static_cast<size_t>(kRequestSigningKeyLength);
  for (int i = 0; valid && i < kRequestSigningKeyLength; ++i) {
    const char c = value[i];
    valid = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  }
  if (valid) {
    std::memcpy(out, value, static_cast<size_t>(kRequestSigningKeyLength) + 1);
  } else {
    ZLAppLog().Error("the back end's request-signing key is missing or malformed in Data\\BackEnd.ini");
  }
  ZLAppWipe(value, sizeof value);
  settings.Clear();
  return valid;
}

bool CZL_App::Unscramble(char* out, int outSize, const char* source) {
  if (out == nullptr || outSize <= 0) return false;
  out[0] = '\0';
  if (source == nullptr || source[0] == '\0') return true;
  constexpr int kStoredBytes = 64;
  char text[kStoredBytes];
  int length = -1;
  for (int i = 0; i < kStoredBytes; ++i) {
    text[i] = static_cast<char>(~static_cast<unsigned char>(source[i]));
    if (length < 0 && text[i] == '\0') length = i;
  }
  bool copied = false;
  if (length >= 0 && length < outSize) {
    std::memcpy(out, text, static_cast<size_t>(length) + 1);
    copied = true;
  }
  ZLAppWipe(text, sizeof text);
  return copied;
}
