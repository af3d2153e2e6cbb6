#include "app/Launcher.h"

#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/AppBehaviour.h"
#include "app/ZL_App.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/SetManager.h"
#include "gamelibs/resources/WorkingThread.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/qa/QALog.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/files/FileSystem.h"
#include "kiv/files/PCFileSystem.h"
#include "launcher/Vestibule.h"
#include "movieplayer/player/ZL_MenuPreloadQueue.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "sound/library/SoundCommon.h"
#include "steam/SteamApi.h"

namespace {

const KIV::LogContext& LauncherEndLog() {
  static const KIV::LogContext log("/GAME/APP/END");
  return log;
}

const KIV::LogContext& LauncherStartLog() {
  static const KIV::LogContext log("/GAME/APP/START");
  return log;
}

// A step of the start failed: the player is told on standard error.
void ReportStartFailure(const char* what) { std::fprintf(stderr, "zeph: %s\n", what); }

constexpr const char* kLauncherProductName = "ZEPH";
constexpr const char* kLauncherLogConfigFile = "LogManagerConfig.qdl";
constexpr const char* kLauncherAudioSettingsFile = "Media\\Audio\\XACTGlobalSettings.xgs";

// The engine's device record and the launcher's view of it are the same record.
static_assert(sizeof(KIV::SDeviceInfo) == sizeof(EngineDeviceInfo), "device records differ");
static_assert(offsetof(KIV::SDeviceInfo, m_adapters) == offsetof(EngineDeviceInfo, m_adapters),
              "device records differ");
static_assert(offsetof(KIV::SDeviceInfo, m_audioDevices) == offsetof(EngineDeviceInfo, m_audioDevices),
              "device records differ");
static_assert(sizeof(KIV::SAdapterInfo) == sizeof(EngineAdapterInfo), "adapter records differ");
static_assert(offsetof(KIV::SAdapterInfo, m_modes) == offsetof(EngineAdapterInfo, m_modes),
              "adapter records differ");
static_assert(sizeof(KIV::SDisplayMode) == sizeof(EngineDisplayMode), "display mode records differ");

}  // namespace

bool IsWideAspect(KIV::uint32 width, KIV::uint32 height) {
  if (height == 0) return false;
  const float ratio = static_cast<float>(width) / static_cast<float>(height);
  return std::fabs(ratio - 1.7777f) <= 0.0001f;
}

bool ModifyDeviceSettingsCallback(KIV::SDeviceSettings* settings, void* /*user*/) {
  if (settings == nullptr) return true;
  settings->BehaviorFlags |= KIV::kCreateMultithreaded;
  KIV::SPresentParameters& present = settings->PresentParameters;
  present.BackBufferFormat = KIV::kFormatA8R8G8B8;
  present.EnableAutoDepthStencil = 1;
  present.AutoDepthStencilFormat = KIV::kFormatD24S8;
  int windowed = 0;
  GetVideoWindowedState(&windowed);
  if (windowed == 0) {
    int refreshRate = 0;
    if (!GetVideoDeviceRefreshRate(&refreshRate)) refreshRate = 0;
    present.FullScreen_RefreshRateInHz = static_cast<KIV::uint32>(refreshRate);
  }
  return true;
}

namespace {

// The archive opens with its directory and was not refused by its digest check.
bool LauncherArchiveOpens(const char* path, bool resident) {
  CMixerRTLib* archive = CMixerRTLib::Open(path, resident);
  if (archive == nullptr) return false;
  const bool usable = !archive->IsRefused();
  archive->ReleaseUse();
  return usable;
}

bool LauncherIsMainArchive(const char* path) { return strcasecmp(path, "DATA.MIX") == 0; }

// The list holds the patch's archives with the patch root in front, upper case and with '\\'.
bool LauncherIsPatchArchive(const char* path, const char* patchRoot) {
  if (patchRoot == nullptr || patchRoot[0] == '\0') return false;
  for (; *patchRoot != '\0'; ++patchRoot, ++path) {
    const char a = *path == '/' ? '\\' : *path;
    const char b = *patchRoot == '/' ? '\\' : *patchRoot;
    if (a == '\0' || std::toupper(static_cast<unsigned char>(a)) != std::toupper(static_cast<unsigned char>(b))) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool CLauncher::CheckGameData(char* problem, int problemSize) {
  if (problem == nullptr || problemSize <= 0) return false;
  problem[0] = '\0';
  const size_t size = static_cast<size_t>(problemSize);
  const char* patchRoot = GetPatchRoot();
  int entries = 0;
  int listed = 0;
  int usable = 0;
  bool mainListed = false;
  char firstMissing[CMixerRTLib::kPathSize] = {};
  char path[CMixerRTLib::kPathSize];
  bool resident = false;
  for (int i = 0; GetValidLib(i, path, sizeof path, &resident); ++i) {
    ++entries;
    // The patch's archives come on top of the game's own; they never stand for them.
    if (LauncherIsPatchArchive(path, patchRoot)) continue;
    ++listed;
    mainListed = mainListed || LauncherIsMainArchive(path);
    if (LauncherArchiveOpens(path, resident)) {
      ++usable;
      continue;
    }
    if (LauncherIsMainArchive(path)) {
      std::snprintf(problem, size, "the game's data archive \"Data.mix\" is missing or damaged");
      return false;
    }
    if (firstMissing[0] == '\0') std::snprintf(firstMissing, sizeof firstMissing, "%s", path);
  }
  if (listed == 0) {
    // Only a wholly empty list lets the lookup open any archive (then the main one must be there);
    // beside the patch's archives, the lookup opens listed archives only and the game's data is out
    // of its reach.
    if (entries > 0) {
      std::snprintf(problem, size, "\"mixfiles.lst\" lists no archive, and the patch's archives alone do not hold the game's data");
      return false;
    }
    if (LauncherArchiveOpens("DATA.MIX", false)) return true;
    std::snprintf(problem, size, "\"mixfiles.lst\" lists no archive and the data archive \"Data.mix\" is missing or damaged");
    return false;
  }
  if (usable == 0) {
    std::snprintf(problem, size, "no archive of \"mixfiles.lst\" opens (\"%s\" is missing or damaged)", firstMissing);
    return false;
  }
  // The lookup opens listed archives only: a list without the main one (a damaged list) leaves the
  // game's data out of reach, and the start would wait for it for ever.
  if (!mainListed) {
    std::snprintf(problem, size, "\"mixfiles.lst\" does not list the game's data archive \"Data.mix\"");
    return false;
  }
  return true;
}

SLauncherStartSettings CLauncher::ReadLauncherSettings() {
  SLauncherStartSettings settings;
  // Each getter writes only when it succeeds; a failing one leaves the default in place.
  int width = settings.width;
  int height = settings.height;
  if (GetVideoDeviceResolution(&width, &height)) {
    settings.width = width;
    settings.height = height;
  }
  int value = settings.vsync;
  if (GetVideoVSyncState(&value)) settings.vsync = value;
  value = settings.windowed;
  if (GetVideoWindowedState(&value)) settings.windowed = value;
  value = settings.voices;
  if (GetAudioVoices(&value)) settings.voices = value;
  value = settings.mute;
  if (GetAudioMute(&value)) settings.mute = value;
  return settings;
}

void CLauncher::FillEngineParams(KIV::SEngineParams& params, const SLauncherStartSettings& settings,
                                 KIV::uint32& presentInterval, const char* logConfigFile) {
  params = KIV::SEngineParams{};
  params.m_hWnd = nullptr;
  params.m_hInstance = nullptr;
  params.m_uAdapterOrdinal = 0;
  params.m_iBackgroundFrameDelay = -1;
  params.m_bCreateWindow = 1;
  params.m_bWindowVisible = 1;
  params.m_szProductName = kLauncherProductName;
  params.m_uWidth = static_cast<KIV::uint32>(settings.width);
  params.m_uHeight = static_cast<KIV::uint32>(settings.height);
  params.m_uColourBits = 32;
  params.m_uDepthBits = 24;
  params.m_bFullScreen = settings.windowed != 0 ? 0 : 1;
  params.m_bWideScreen = IsWideAspect(params.m_uWidth, params.m_uHeight) ? 1 : 0;
  params.m_bFixedInternalSize = 0;
  params.m_uMultiSampleType = 0;
  params.m_uRefreshRate = 0;
  if (presentInterval == 0) presentInterval = settings.vsync != 0 ? 2 : 0;
  params.m_uPresentInterval = presentInterval;
  params.m_uDebugFlags = 0;
  params.m_szLogConfigFile = logConfigFile;
  params.m_bEnableProfiler = 0;
  params.m_bEnableLog = 1;
  params.m_uStamp = KIV::kEngineParamsStamp;
  params.m_uWorkerThreads = 0;
  params.m_uEntityCapacity = 512;
  params.m_uResourceCapacity = 128;
  params.m_uReserved = 0;
  params.m_uHeapSize = 0x03B00000;
}

bool CLauncher::Setup() {
  if (m_pEngine == nullptr) {
    ReportStartFailure("no engine");
    return false;
  }
  if (!KIV::IFileSystem::MountDefaultFileSystem()) {
    ReportStartFailure("the engine's file system cannot be mounted");
    return false;
  }
  m_uPresentInterval = 0;
  if (KIV::g_pPCFileSystem == nullptr || !KIV::g_pPCFileSystem->MountCacheDrive("cache:\\", kLauncherProductName, true)) {
    ReportStartFailure("the cache drive cannot be mapped to the application-data folder");
    return false;
  }
  if (!MountGameArchives(m_pEngine)) {
    ReportStartFailure("the game's archives cannot be mounted (is \"mixfiles.lst\" in the game folder?)");
    return false;
  }
  // The sound library reports its file errors the way the file layer does.
  SetSoundErrorReporter(GetIOErrorCallback());
  // Without its data the game would sit in its first flow for good.
  char problem[600];
  if (!CheckGameData(problem, sizeof problem)) {
    ReportStartFailure(problem);
    return false;
  }

  const SLauncherStartSettings settings = ReadLauncherSettings();
  m_pEngine->SetCallback(KIV::CEngine::kCallbackDeviceSettings, ModifyDeviceSettingsCallback, m_pEngine);
  // The engine copies the texts of the record during Initialize.
  char logConfigFile[32];
  std::snprintf(logConfigFile, sizeof logConfigFile, "%s", kLauncherLogConfigFile);
  KIV::SEngineParams params;
  FillEngineParams(params, settings, m_uPresentInterval, logConfigFile);
  if (m_pEngine->Initialize(params) != 1) {
    ReportStartFailure("the engine cannot be initialised");
    return false;
  }
  if (m_pEngine->InitRenderDevice(params) != 1) {
    ReportStartFailure("the render device cannot be created");
    return false;
  }
  if (KIV::CRenderDevice* device = m_pEngine->GetRenderDevice()) device->SetGlobalTextureDefaultLODBias(0.0f);
  m_pEngine->ShowLogo(true);
  // The game runs without sound when the audio device cannot start.
  if (!InitAudio(settings.voices, settings.mute != 0)) LauncherStartLog().Warning("the audio device did not start");
  m_pEngine->RegisterInputDevice(1);
  m_pEngine->RegisterInputDevice(4);
  m_pEngine->m_iInputDeviceMode = 2;
  if (!CreateAppBehaviour()) {
    ReportStartFailure("the game's behaviour cannot be created");
    return false;
  }
  return true;
}

bool CLauncher::InitAudio(int voices, bool mute) {
  KIV::SAudioParams audio;
  audio.m_uDeviceFlags = 4;
  audio.m_uDeviceIndex = 0;
  std::snprintf(audio.m_szGlobalSettingsFile, sizeof audio.m_szGlobalSettingsFile, "%s", kLauncherAudioSettingsFile);
  audio.m_bMute = mute ? 1 : 0;
  audio.m_uVoices = voices > 0 ? static_cast<KIV::uint32>(voices) : 0;
  return m_pEngine->InitAudioDevice(audio) == 1;
}

bool CLauncher::CreateAppBehaviour() {
  KIV::IBehaviourBase* behaviour = nullptr;
  if (!CreateInterface(&behaviour, m_pEngine->GetAllocator()) || behaviour == nullptr) return false;
  const bool added = m_pEngine->GetEntityManager()->AddBehaviour(behaviour, kLauncherProductName);
  // The entity manager keeps its own reference.
  behaviour->Release();
  return added;
}

int CLauncher::Terminate() {
  // A save still being written finishes before anything goes.
  if (SaveSystem::SaveSystemLayer::HasInstance()) SaveSystem::SaveSystemLayer::GetInstance()->WaitForOperation();
  // The resource worker's works reach into the game's objects and the engine's thread manager: the
  // running one finishes while they all still exist, the queued ones are dropped.
  // A preload job waiting for the player's next frame would never see it: it is let go first.
  if (CZL_App* app = CZL_App::GetApp()) {
    if (CZL_ZPlayer* player = app->GetPlayer()) player->GetMenuPreloadQueue().Close();
  }
  WorkingThread::StopInstance();
  if (m_pEngine != nullptr) {
    m_pEngine->ShutdownAudioDevice();
    m_pEngine->Terminate();
  }
  // The game is gone: the graphic resources it kept (menu, after effects, cached race resources) go
  // while the engine that made them is still there.
  if (ResourceManagement::GraphicResourceManagerBase* resources = CZL_App::GetGraphicResourceManager()) {
    // The sets' references first: they hold resources by identifier only.
    const int tracked = ResourceManagement::SetManager::GetInstance()->ReleaseAll();
    const int released = resources->ReleaseAllResources();
    LauncherEndLog().Info("%d graphic resource(s) of the sets and %d other(s) torn down at the end", tracked, released);
  }
  return 1;
}

bool GetProgramPath(char* out, int outSize) {
  if (out == nullptr || outSize <= 1) return false;
  const ssize_t length = ::readlink("/proc/self/exe", out, static_cast<size_t>(outSize - 1));
  if (length <= 0 || length >= outSize - 1) {
    out[0] = '\0';
    return false;
  }
  out[length] = '\0';
  return true;
}

bool IsProgramDebugged() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return false;
  char line[256];
  long tracer = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      tracer = std::strtol(line + 10, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return tracer != 0;
}

int ZephMain(int argc, char** argv) {
  if (KIV::CEngine::IsHelpRequested(argc, argv)) {
    std::printf("Usage: zeph [OPTION]... [GAME ARGUMENT]...\n");
    KIV::CEngine::PrintStandInUsage(stdout);
    return 0;
  }
  if (!KIV::CEngine::ParseStandInOptions(argc, argv)) return 2;
  SetProgramCommandLine(argc, argv);

  // The game folder is the working directory (a debugger keeps its own).
  char path[1024];
  if (!GetProgramPath(path, sizeof path)) {
    ReportStartFailure("the program's own path cannot be read");
    return 1;
  }
  if (!IsProgramDebugged()) {
    char folder[1024];
    std::snprintf(folder, sizeof folder, "%s", path);
    char* slash = std::strrchr(folder, '/');
    if (slash != nullptr) {
      *slash = '\0';
      if (folder[0] != '\0' && ::chdir(folder) != 0) {
        std::fprintf(stderr, "zeph: cannot enter the game folder %s: %s\n", folder, std::strerror(errno));
        return 1;
      }
    }
  }

  // Without a Steam client the game runs without the overlay.
  if (SteamAPI_Init()) {
    if (ISteamUtils* utils = SteamUtils()) utils->SetOverlayNotificationPosition(kSteamPositionBottomRight);
  } else {
    std::fprintf(stderr, "zeph: Steam is not available; running without it\n");
  }

  KIV::CEngine* engine = new (std::nothrow) KIV::CEngine;
  if (engine == nullptr) {
    ReportStartFailure("out of memory creating the engine");
    SteamAPI_Shutdown();
    return 1;
  }
  CLauncher launcher(engine);

  const int dialog = ShowConfigurationDialog(false, reinterpret_cast<const EngineDeviceInfo*>(engine->GetDeviceInfo()));
  if (dialog == 2) {
    ReportStartFailure("the launcher ended the start (cancelled, or its settings could not be set up)");
    engine->PrintRunSummary(1);
    delete engine;
    SteamAPI_Shutdown();
    return 1;
  }

  char fullPath[2048];
  std::snprintf(fullPath, sizeof fullPath, "%s", path);
  ModulePathText = fullPath;

  const bool ready = launcher.Setup();
  // A game that asked to end with an error code (its start-up data could not be loaded) ends with it.
  int gameExitCode = 0;
  if (ready) {
    engine->Run();
    if (CZL_App* app = CZL_App::GetApp()) gameExitCode = app->GetExitCode();
  }
  launcher.Terminate();
  int exitCode = ready ? gameExitCode : 1;
  if (exitCode == 0 && engine->InputScriptEndedFirst()) exitCode = KIV::CEngine::kInputScriptEndedExitCode;
  engine->PrintRunSummary(exitCode);
  // Terminate leaves the engine object itself alive; nothing uses it any more.
  delete engine;
  SteamAPI_Shutdown();
  return exitCode;
}
