#include "kiv/engine/Engine.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "kiv/audio/AudioDevice.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "kiv/files/AsyncFile.h"
#include "kiv/input/InputManager.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/World.h"
#include "kiv/threads/Thread.h"
#include "kiv/threads/ThreadManager.h"
#include "kiv/video/VideoManager.h"

namespace KIV {

namespace {

const LogContext g_engineLog("/ENGINE/CORE");
// A mark every 100 frames of the run, so that a log of a long run can be cut where a shorter run
// ("--frames N") would have stopped.
const LogContext g_engineFrameLog("/ENGINE/FRAMES");
constexpr uint32 kEngineFrameMarkPeriod = 100;

// The stand-in options in force; every engine constructed afterwards takes them.
struct EngineStandInOptionsStore {
  std::mutex mutex;
  SStandInOptions options;
};

EngineStandInOptionsStore& GetEngineStandInOptionsStore() {
  static EngineStandInOptionsStore* store = new EngineStandInOptionsStore;
  return *store;
}

// Whole decimal number from 1 to 2^32 - 1, digits only.
bool ParseEngineFrameCount(const char* text, uint32& out) {
  if (text == nullptr || text[0] == '\0') return false;
  uint64 value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<uint64>(*p - '0');
    if (value > 0xFFFFFFFFull) return false;
  }
  if (value == 0) return false;
  out = static_cast<uint32>(value);
  return true;
}

// Signals that stand for the window's close while a loop runs (the handler only counts them).
std::atomic<int> g_engineCloseSignals{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");

extern "C" void EngineCloseSignalHandler(int) { g_engineCloseSignals.fetch_add(1); }

// Takes SIGINT and SIGTERM for the length of one frame loop and gives back what was there before.
class EngineCloseSignals {
 public:
  EngineCloseSignals() {
    g_engineCloseSignals.store(0);
    struct sigaction action {};
    action.sa_handler = EngineCloseSignalHandler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &m_previousInterrupt);
    sigaction(SIGTERM, &action, &m_previousTerminate);
  }
  ~EngineCloseSignals() {
    sigaction(SIGINT, &m_previousInterrupt, nullptr);
    sigaction(SIGTERM, &m_previousTerminate, nullptr);
  }
  EngineCloseSignals(const EngineCloseSignals&) = delete;
  EngineCloseSignals& operator=(const EngineCloseSignals&) = delete;

  // Signals received since the last call.
  static int Take() { return g_engineCloseSignals.exchange(0); }

 private:
  struct sigaction m_previousInterrupt {};
  struct sigaction m_previousTerminate {};
};

const char* EngineClockModeName(EClockMode mode) {
  return mode == EClockMode::FixedStep ? "fixed-step" : "real-time";
}

// Texts the program hands over by pointer are copied; this bounds a text that is not terminated.
constexpr size_t kEngineMaxRecordText = 1024;

std::string CopyEngineRecordText(const char* text) {
  if (text == nullptr) return std::string();
  size_t length = 0;
  while (length < kEngineMaxRecordText && text[length] != '\0') ++length;
  return std::string(text, length);
}

// Stands for the module instance handle of the original platform.
char g_engineInstanceToken = 0;

// The headless machine: one adapter with the usual modes at 60 Hz, one audio output.
const SDisplayMode g_engineDisplayModes[] = {
    {800, 600, 60, {0, 0}},   {1024, 768, 60, {0, 0}}, {1280, 720, 60, {0, 0}},
    {1280, 1024, 60, {0, 0}}, {1366, 768, 60, {0, 0}}, {1600, 900, 60, {0, 0}},
    {1920, 1080, 60, {0, 0}},
};

const SAdapterInfo g_engineAdapters[] = {
    {"Headless display adapter", 0, 512ull << 20, 0, 512ull << 20,
     static_cast<uint32>(sizeof(g_engineDisplayModes) / sizeof(g_engineDisplayModes[0])),
     g_engineDisplayModes},
};

const SAudioDeviceInfo g_engineAudioDevices[] = {{"Headless audio output"}};

const SDeviceInfo g_engineDeviceInfo = {
    0,
    {1, 1, g_engineAdapters},
    {1, 1, g_engineAudioDevices},
};

}  // namespace

CEngine::CEngine()
    : m_entityManager(this), m_threadManager(std::make_unique<CThreadManager>()) {
  SStandInOptions options = GetStandInOptions();
  m_clock.SetMode(options.m_fixedStep ? EClockMode::FixedStep : EClockMode::RealTime);
  m_frameLimit = options.m_frameLimit;
  m_inputScript = options.m_inputScript;
  // Asynchronous file reads complete at this engine's synchronisation point.
  CAsyncFileService::Instance().AttachThreadManager(m_threadManager.get());
}

CEngine::~CEngine() {
  CAsyncFileService& async = CAsyncFileService::Instance();
  if (async.GetThreadManager() == m_threadManager.get()) async.AttachThreadManager(nullptr);
  m_terminatePending = false;
  m_running = false;
  TerminateNow();
  while (!m_worlds.empty()) RemoveWorld(m_worlds.back());
}

bool CEngine::AddWorld(CWorld* world) {
  if (world == nullptr) return false;
  FinishRender();
  for (CWorld* held : m_worlds) {
    if (held == world) return false;
  }
  world->AddRef();
  m_worlds.push_back(world);
  return true;
}

bool CEngine::RemoveWorld(CWorld* world) {
  FinishRender();
  for (size_t i = 0; i < m_worlds.size(); ++i) {
    if (m_worlds[i] != world) continue;
    m_worlds.erase(m_worlds.begin() + static_cast<std::ptrdiff_t>(i));
    world->Release();
    return true;
  }
  return false;
}

namespace {
// A world's frame may add or remove worlds: the walk runs over the worlds held when it began, each
// held by a reference of the walk's own so that a world removed on the way (its last reference gone
// with the engine's) is still there when its turn comes. Such a world keeps its turn in the order it
// had, but is destroyed when the walk ends rather than in RemoveWorld.
// The list is copied to the stack while it is short, as it always is: no allocation every frame.
template <class Visit>
void ForEachHeldWorld(const std::vector<CWorld*>& worlds, Visit&& visit) {
  constexpr size_t kFew = 8;
  CWorld* few[kFew];
  std::vector<CWorld*> many;
  CWorld** held = few;
  const size_t count = worlds.size();
  if (count > kFew) {
    many = worlds;
    held = many.data();
  } else {
    std::copy(worlds.begin(), worlds.end(), few);
  }
  for (size_t i = 0; i < count; ++i) held[i]->AddRef();
  for (size_t i = 0; i < count; ++i) visit(held[i]);
  for (size_t i = 0; i < count; ++i) held[i]->Release();
}
}  // namespace

// The render thread: one frame's render at a time, handed over by Start and waited for by Wait.
class CEngine::RenderThread {
 public:
  explicit RenderThread(CEngine* engine) : m_pEngine(engine), m_thread([this] { Main(); }) {}
  ~RenderThread() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
  }

  void Start(float frameTime) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_frameTime = frameTime;
      m_busy.store(true, std::memory_order_relaxed);
      m_work = true;
    }
    m_wake.notify_one();
  }

  // Returns once the render handed over last is done, by the render thread or, when that thread has
  // not taken it yet (a busy machine), by the caller itself; what it threw is thrown here.
  void Wait() {
    // The step mostly outlasts the render: a short spin before sleeping covers the rest.
    for (int i = 0; i < 2000 && m_busy.load(std::memory_order_acquire); ++i) __builtin_ia32_pause();
    if (m_busy.load(std::memory_order_acquire)) {
      std::unique_lock<std::mutex> guard(m_lock);
      if (m_work) {
        m_work = false;
        m_busy.store(false, std::memory_order_relaxed);
        guard.unlock();
        m_pEngine->RunHeldJob(m_frameTime);
        return;
      }
      m_done.wait(guard, [this] { return !m_busy.load(std::memory_order_relaxed); });
    }
    if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
  }

 private:
  void Main() {
    // It draws while the game thread steps, which touches no render object: the objects' kept products
    // are its own meanwhile.
    CThread::SetRendersForProgramThread(true);
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
      m_wake.wait(guard, [this] { return m_work || m_stop; });
      if (m_stop) return;
      m_work = false;
      const float frameTime = m_frameTime;
      guard.unlock();
      try {
        m_pEngine->RunHeldJob(frameTime);
      } catch (...) {
        m_error = std::current_exception();
      }
      guard.lock();
      m_busy.store(false, std::memory_order_release);
      m_done.notify_one();
    }
  }

  CEngine* m_pEngine;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  std::atomic<bool> m_busy{false};
  bool m_work = false;
  bool m_stop = false;
  float m_frameTime = 0.0f;
  std::exception_ptr m_error;
  std::thread m_thread;  // last: it starts once the rest is made
};

namespace {
// The engine whose frame loop runs (the step overlaps and state machines find it here).
CEngine* g_runningEngine = nullptr;
// Set while the calling thread does a held render's work, whose entries finish nothing.
constinit thread_local bool t_inHeldJob = false;
}  // namespace

CEngine::StepRenderOverlap::StepRenderOverlap() : m_pEngine(g_runningEngine) {
  if (m_pEngine != nullptr) m_pEngine->StartHeldRender();
}

CEngine::StepRenderOverlap::~StepRenderOverlap() {
  if (m_pEngine == nullptr) return;
  m_pEngine->FinishRender();
  m_pEngine->m_holdNextRender = true;
}

void CEngine::FinishHeldRender() {
  // The held render's own work and other threads than the game's have none to finish.
  if (g_runningEngine == nullptr || t_inHeldJob || !CThread::IsProgramThread()) return;
  g_runningEngine->FinishRender();
}

void CEngine::SetRenderThreadEnabled(bool enabled) {
  FinishRender();
  m_renderThreadEnabled = enabled;
  if (!enabled) m_renderThread.reset();
}

void CEngine::StartHeldRender() {
  if (!m_renderHeld || m_renderStarted) return;
  if (!m_renderThreadEnabled) {
    FinishRender();
    return;
  }
  if (!m_renderThread) m_renderThread = std::make_unique<RenderThread>(this);
  m_renderStarted = true;
  m_renderThread->Start(m_heldFrameTime);
}

void CEngine::FinishRender() {
  if (!m_renderHeld) return;
  m_renderHeld = false;
  if (m_renderStarted) {
    m_renderStarted = false;
    m_renderThread->Wait();
  } else {
    RunHeldJob(m_heldFrameTime);
  }
}

void CEngine::RunHeldJob(float frameTime) {
  const bool outer = !std::exchange(t_inHeldJob, true);
  // The order of the point: its objects, then the worlds' synchronisation, then the draw.
  if (m_threadManager) m_threadManager->RunHeldSyncs();
  if (std::exchange(m_worldSyncHeld, false)) SyncWorldsNow();
  RenderWorldsNow(frameTime);
  if (outer) t_inHeldJob = false;
}

void CEngine::UpdateWorlds(float time, float frameTime) {
  FinishRender();
  ForEachHeldWorld(m_worlds, [&](CWorld* world) {
    float t = time;
    float dt = frameTime;
    world->Update(t, dt);
  });
}

void CEngine::SyncWorlds() {
  FinishRender();
  SyncWorldsNow();
}

void CEngine::SyncWorldsNow() {
  ForEachHeldWorld(m_worlds, [](CWorld* world) { world->SyncRenderState(); });
}

void CEngine::RenderWorlds(float frameTime) {
  FinishRender();
  RenderWorldsNow(frameTime);
}

void CEngine::RenderWorldsNow(float frameTime) {
  if (m_worlds.empty()) return;
  ForEachHeldWorld(m_worlds, [&](CWorld* world) { world->Render(GetRenderDevice(), nullptr, frameTime); });
  ++m_worldFramesRendered;
}

bool CEngine::ParseStandInOptions(int argc, const char* const* argv) {
  SStandInOptions options = GetStandInOptions();
  for (int i = 1; i < argc && argv != nullptr; ++i) {
    const char* arg = argv[i];
    if (arg == nullptr) continue;
    if (std::strcmp(arg, "--fixed-step") == 0) {
      options.m_fixedStep = true;
      continue;
    }
    const char* script = nullptr;
    if (std::strcmp(arg, "--input-script") == 0) {
      if (i + 1 >= argc || argv[i + 1] == nullptr || argv[i + 1][0] == '\0') {
        std::fprintf(stderr, "--input-script needs a file name\n");
        return false;
      }
      script = argv[++i];
    } else if (std::strncmp(arg, "--input-script=", 15) == 0) {
      script = arg + 15;
      if (script[0] == '\0') {
        std::fprintf(stderr, "--input-script needs a file name\n");
        return false;
      }
    }
    if (script != nullptr) {
      // Read now so that a broken script stops the run before it starts.
      CScriptedInputSource check;
      std::string error;
      if (!check.LoadFile(script, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
      }
      // The game makes its own folder the working directory before it reads the script again, so a
      // name relative to where the run was started is kept as the full path it named here.
      std::error_code ec;
      const std::filesystem::path full = std::filesystem::absolute(script, ec);
      options.m_inputScript = ec ? std::string(script) : full.string();
      continue;
    }
    const char* count = nullptr;
    if (std::strcmp(arg, "--frames") == 0) {
      if (i + 1 >= argc || argv[i + 1] == nullptr) {
        std::fprintf(stderr, "--frames needs a number of frames\n");
        return false;
      }
      count = argv[++i];
    } else if (std::strncmp(arg, "--frames=", 9) == 0) {
      count = arg + 9;
    } else if (std::strncmp(arg, "--", 2) == 0) {
      std::fprintf(stderr, "zeph: unknown option \"%s\"\n", arg);
      PrintStandInUsage(stderr);
      return false;
    } else {
      continue;  // the game's own argument
    }
    uint32 frames = 0;
    if (!ParseEngineFrameCount(count, frames)) {
      std::fprintf(stderr, "--frames takes a whole number from 1 to 4294967295, not \"%s\"\n", count);
      return false;
    }
    options.m_frameLimit = frames;
  }
  SetStandInOptions(options);
  return true;
}

bool CEngine::IsHelpRequested(int argc, const char* const* argv) {
  for (int i = 1; i < argc && argv != nullptr; ++i) {
    if (argv[i] == nullptr) continue;
    if (std::strcmp(argv[i], "--help") == 0) return true;
    // The value of an option is not an option of its own.
    if (std::strcmp(argv[i], "--frames") == 0 || std::strcmp(argv[i], "--input-script") == 0) ++i;
  }
  return false;
}

void CEngine::PrintStandInUsage(std::FILE* out) {
  if (out == nullptr) return;
  std::fputs(
      "Options of the headless engine (the game's own arguments begin with a single '-'):\n"
      "  --frames N           end the run after N frames (1 to 4294967295; default: no limit)\n"
      "  --fixed-step         run the clock in fixed 1/60 s steps (default: real time)\n"
      "  --input-script FILE  replay the timed inputs of FILE (kiv/input/ScriptedInputSource.h)\n"
      "  --help               show this list\n"
      "An interrupt (Ctrl+C) or SIGTERM closes the game's window. At the end of a run one line on\n"
      "standard error tells the frames run, the clock mode, why the run ended and the exit code.\n"
      "A run that reaches its frame limit after its input script's last press, release or mouse\n"
      "event (the game waiting for input that never came) says so and ends with exit code 3.\n",
      out);
}

SStandInOptions CEngine::GetStandInOptions() {
  EngineStandInOptionsStore& store = GetEngineStandInOptionsStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  return store.options;
}

void CEngine::SetStandInOptions(const SStandInOptions& options) {
  EngineStandInOptionsStore& store = GetEngineStandInOptionsStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  store.options = options;
}

int CEngine::Initialize(SEngineParams& params) {
  if (m_initialised) {
    g_engineLog.Error("Initialize: the engine is already initialised");
    return 0;
  }
  if (params.m_uStamp != kEngineParamsStamp) {
    g_engineLog.Error("Initialize: the start-up record has the stamp 0x%08X, not 0x%08X", params.m_uStamp,
                      kEngineParamsStamp);
    return 0;
  }
  if (params.m_uWidth == 0 || params.m_uHeight == 0) {
    g_engineLog.Error("Initialize: no back-buffer size (%ux%u)", params.m_uWidth, params.m_uHeight);
    return 0;
  }
  m_params = params;
  m_productName = CopyEngineRecordText(params.m_szProductName);
  m_logConfigFile = CopyEngineRecordText(params.m_szLogConfigFile);
  // The program's texts may live in buffers that go away after start-up: the record points at ours.
  m_params.m_szProductName = m_productName.c_str();
  m_params.m_szLogConfigFile = m_logConfigFile.c_str();

  m_window = std::make_unique<CVirtualWindow>(m_productName.c_str(), params.m_uWidth, params.m_uHeight);
  m_params.m_hWnd = m_window->GetHandle();
  m_params.m_hInstance = &g_engineInstanceToken;
  params.m_hWnd = m_params.m_hWnd;
  params.m_hInstance = m_params.m_hInstance;

  constexpr uint32 kMaxReservedBehaviours = 4096;
  m_entityManager.Reserve(static_cast<int>(
      params.m_uEntityCapacity < kMaxReservedBehaviours ? params.m_uEntityCapacity : kMaxReservedBehaviours));
  m_initialised = true;
  g_engineLog.Info("initialised: \"%s\" %ux%u, %s", m_productName.c_str(), params.m_uWidth, params.m_uHeight,
                   params.m_bFullScreen ? "full screen" : "windowed");
  return 1;
}

int CEngine::InitRenderDevice(SEngineParams& params) {
  if (!m_initialised) {
    g_engineLog.Error("InitRenderDevice: the engine is not initialised");
    return 0;
  }
  if (params.m_uWidth == 0 || params.m_uHeight == 0) {
    g_engineLog.Error("InitRenderDevice: no back-buffer size (%ux%u)", params.m_uWidth, params.m_uHeight);
    return 0;
  }
  // The display values of the record given here are the ones the device is made for.
  m_params.m_uAdapterOrdinal = params.m_uAdapterOrdinal;
  m_params.m_uWidth = params.m_uWidth;
  m_params.m_uHeight = params.m_uHeight;
  m_params.m_uColourBits = params.m_uColourBits;
  m_params.m_uDepthBits = params.m_uDepthBits;
  m_params.m_bFullScreen = params.m_bFullScreen;
  m_params.m_bWideScreen = params.m_bWideScreen;
  m_params.m_bFixedInternalSize = params.m_bFixedInternalSize;
  m_params.m_uMultiSampleType = params.m_uMultiSampleType;
  m_params.m_uRefreshRate = params.m_uRefreshRate;
  m_params.m_uPresentInterval = params.m_uPresentInterval;
  GetRenderDevice()->SetDisplaySize(params.m_uWidth, params.m_uHeight);
  params.m_hWnd = m_params.m_hWnd;
  params.m_hInstance = m_params.m_hInstance;
  if (m_window) m_window->SetClientSize(params.m_uWidth, params.m_uHeight);

  SDeviceSettings settings;
  settings.AdapterOrdinal = params.m_uAdapterOrdinal;
  settings.DeviceType = kDeviceTypeHal;
  settings.AdapterFormat = kFormatX8R8G8B8;
  settings.BehaviorFlags = kCreateHardwareVertexProcessing;
  SPresentParameters& present = settings.PresentParameters;
  present.BackBufferWidth = params.m_uWidth;
  present.BackBufferHeight = params.m_uHeight;
  present.BackBufferFormat = kFormatX8R8G8B8;
  present.BackBufferCount = 1;
  present.MultiSampleType = params.m_uMultiSampleType;
  present.SwapEffect = kSwapEffectDiscard;
  present.hDeviceWindow = m_params.m_hWnd;
  present.Windowed = params.m_bFullScreen ? 0 : 1;
  present.EnableAutoDepthStencil = params.m_uDepthBits != 0 ? 1 : 0;
  present.AutoDepthStencilFormat = params.m_uDepthBits >= 24 ? kFormatD24X8 : kFormatD16;
  present.FullScreen_RefreshRateInHz = params.m_bFullScreen ? params.m_uRefreshRate : 0;
  present.PresentationInterval = params.m_uPresentInterval;

  if (m_deviceSettingsCallback != nullptr && !m_deviceSettingsCallback(&settings, m_deviceSettingsUser)) {
    g_engineLog.Error("InitRenderDevice: the device settings were refused");
    m_renderDeviceReady = false;
    return 0;
  }
  m_deviceSettings = settings;
  m_renderDeviceReady = true;
  return 1;
}

int CEngine::InitAudioDevice(const SAudioParams& params) {
  if (!m_initialised) {
    g_engineLog.Error("InitAudioDevice: the engine is not initialised");
    return 0;
  }
  const char* file = params.m_szGlobalSettingsFile;
  size_t length = 0;
  while (length < static_cast<size_t>(SAudioParams::kSettingsFileSize) && file[length] != '\0') ++length;
  if (length == static_cast<size_t>(SAudioParams::kSettingsFileSize)) {
    g_engineLog.Error("InitAudioDevice: the settings file name is not terminated");
    return 0;
  }
  m_audioParams = params;
  m_audioSettingsFile.assign(file, length);
  m_audioReady = true;
  m_audioDevice.reset();
  m_audioDevice = std::make_unique<CAudioDevice>(params);
  g_engineLog.Info("audio device: \"%s\", %u voices%s", m_audioSettingsFile.c_str(), params.m_uVoices,
                   params.m_bMute ? ", muted" : "");
  return 1;
}

void CEngine::ShutdownAudioDevice() {
  m_audioReady = false;
  m_audioDevice.reset();
  m_audioParams = SAudioParams{};
  m_audioSettingsFile.clear();
}

bool CEngine::SetCallback(int kind, ActivationCallback function, void* user) {
  if (kind != kCallbackActivation) return false;
  m_activationCallback = function;
  m_activationUser = function != nullptr ? user : nullptr;
  return true;
}

bool CEngine::SetCallback(int kind, WindowMessageCallback function, void* user) {
  if (kind != kCallbackWindowMessage) return false;
  m_windowCallback = function;
  m_windowUser = function != nullptr ? user : nullptr;
  return true;
}

bool CEngine::SetCallback(int kind, DeviceSettingsCallback function, void* user) {
  if (kind != kCallbackDeviceSettings) return false;
  m_deviceSettingsCallback = function;
  m_deviceSettingsUser = function != nullptr ? user : nullptr;
  return true;
}

bool CEngine::RegisterInputDevice(int kind) {
  if (kind < 0) return false;
  if (!m_inputManager) {
    m_inputManager = std::make_unique<CInputManager>();
    if (!m_inputScript.empty()) {
      std::string error;
      if (!m_inputManager->GetScriptedSource().LoadFile(m_inputScript.c_str(), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
      }
    }
  }
  m_inputManager->RegisterDeviceKind(kind);
  for (int registered : m_inputDevices) {
    if (registered == kind) return true;
  }
  m_inputDevices.push_back(kind);
  return true;
}

void CEngine::ShowLogo(bool show) { m_logoShown = show; }

int CEngine::Run() {
  if (!m_initialised || !m_window || m_running) return 0;
  if (!m_window->IsOpen()) return 0;
  m_running = true;
  m_quitPosted = false;
  m_runEnd = ERunEnd::Quit;
  m_inputScriptEndedFirst = false;
  const EngineCloseSignals closeSignals;
  m_clock.Start();
  uint32 frames = 0;
  g_runningEngine = this;
  for (;;) {
    for (int i = EngineCloseSignals::Take(); i > 0; --i) {
      g_engineLog.Info("close requested by a signal before frame %u", m_frameId + 1);
      if (!m_window->PostMessage(WM_CLOSE, kCloseBySystem, 0)) g_engineLog.Warning("the window takes no close request");
    }
    // The game's window hook may reach anything: a held render goes first.
    if (m_window->GetQueuedCount() != 0) FinishRender();
    DeliverWindowMessages();
    if (m_quitPosted || !m_window->IsOpen()) break;
    const float elapsed = m_clock.Tick();
    ++m_frameId;
    if (m_frameId == 0) m_frameId = 1;  // 0 stays "no frame yet"
    if (m_inputManager) {
      m_inputManager->SetWindow(m_window.get());
      m_inputManager->BeginFrame(m_frameId, elapsed);
    }
    if (m_audioDevice) m_audioDevice->AdvanceFrame(static_cast<double>(elapsed) * 1000.0);
    const size_t behaviours = m_entityManager.SecondaryUpdateAll(m_clock.GetTime(), elapsed);
    FinishRender();
    m_entityManager.UpdateAll(behaviours, m_clock.GetTime(), elapsed);
    UpdateWorlds(m_clock.GetTime(), elapsed);
    // Videos move on by one frame per engine frame, after the game looked at them in this frame.
    CVideoManager::Instance().AdvanceFrame();
    // A render held for the next step takes the render-side synchronisation objects with it.
    RunSyncPoint(m_holdNextRender);
    if (std::exchange(m_holdNextRender, false) && !m_worlds.empty()) {
      m_renderHeld = true;
      m_heldFrameTime = elapsed;
    } else {
      RunHeldJob(elapsed);
    }
    ++frames;
    ++m_framesRun;
    if (frames % kEngineFrameMarkPeriod == 0) g_engineFrameLog.Info("frame %u run", frames);
    if (m_quitPosted) break;
    if (m_frameLimit != 0 && frames >= m_frameLimit) {
      m_runEnd = ERunEnd::FrameLimit;
      break;
    }
  }
  FinishRender();
  g_runningEngine = nullptr;
  m_running = false;
  g_engineLog.Info("frame loop ended after %u frames", frames);
  // A script that stopped playing before the limit (cut short, or the game never got where it
  // led): the frames after it only waited, so the run did not end the way the limit ends one.
  if (m_runEnd == ERunEnd::FrameLimit && m_inputManager) {
    const CScriptedInputSource& script = m_inputManager->GetScriptedSource();
    if (script.HasPlayEvents() && script.GetPendingCount() == 0 && script.GetLastFrame() < m_frameId) {
      m_inputScriptEndedFirst = true;
      std::fprintf(stderr,
                   "zeph: the input script \"%s\" ended at frame %u, %u frame(s) before the frame limit, and the "
                   "game had not ended: it waited for input that never came\n",
                   script.GetSourceName().c_str(), script.GetLastFrame(), m_frameId - script.GetLastFrame());
    }
  }
  if (m_terminatePending) TerminateNow();
  return 1;
}

void CEngine::PrintRunSummary(int exitCode) const {
  const char* reason = "quit";
  if (m_runEnd == ERunEnd::FrameLimit && m_inputScriptEndedFirst && exitCode == kInputScriptEndedExitCode) {
    reason = "frame limit";
  } else if (exitCode != 0 || m_runEnd == ERunEnd::NotRun) {
    reason = "error";
  } else if (m_runEnd == ERunEnd::FrameLimit) {
    reason = "frame limit";
  }
  std::fprintf(stderr, "%s: %u frames, %s clock, ended by %s, exit code %d\n",
               "zeph", m_framesRun, EngineClockModeName(m_clock.GetMode()), reason,
               exitCode);
}

void CEngine::PostQuit() {
  if (m_running) m_quitPosted = true;
}

void CEngine::Terminate() {
  if (m_running) {
    m_terminatePending = true;
    m_quitPosted = true;
    return;
  }
  TerminateNow();
}

void CEngine::TerminateNow() {
  m_terminatePending = false;
  FinishRender();
  // Behaviours first: they may still take their objects off the thread manager. The manager itself
  // and the objects it holds stay until the engine is destroyed, since code may keep its pointer.
  m_entityManager.ReleaseAll();
  ShutdownAudioDevice();
  m_renderDeviceReady = false;
  m_deviceSettings = SDeviceSettings{};
  m_window.reset();
  m_activationCallback = nullptr;
  m_activationUser = nullptr;
  m_windowCallback = nullptr;
  m_windowUser = nullptr;
  m_deviceSettingsCallback = nullptr;
  m_deviceSettingsUser = nullptr;
  m_inputDevices.clear();
  m_logoShown = false;
  m_params = SEngineParams{};
  m_productName.clear();
  m_logConfigFile.clear();
  m_initialised = false;
}

void CEngine::GetEngineParameters(SEngineParams& out) const { out = m_params; }

IAllocator* CEngine::GetAllocator() const { return IAllocator::Instance(); }

const SDeviceInfo* CEngine::GetDeviceInfo() const { return &g_engineDeviceInfo; }

CRenderDevice* CEngine::GetRenderDevice() const { return CRenderDevice::GetDefault(); }

const SDeviceSettings* CEngine::GetDeviceSettings() const {
  return m_renderDeviceReady ? &m_deviceSettings : nullptr;
}

const SAudioParams* CEngine::GetAudioParams() const { return m_audioReady ? &m_audioParams : nullptr; }

void CEngine::DeliverWindowMessages() {
  // Only what is queued now: messages posted while these are handled wait for the next frame.
  const size_t count = m_window->GetQueuedCount();
  for (size_t i = 0; i < count; ++i) {
    SWindowMessage message;
    if (!m_window->PopMessage(message)) break;
    if (message.m_message == WM_ACTIVATE) {
      // The focus has changed by the time the window is told.
      m_window->SetActivationState(LoWord(message.m_wParam) != WA_INACTIVE, HiWord(message.m_wParam) != 0);
    }
    bool handled = false;
    if (m_windowCallback != nullptr) {
      m_windowCallback(m_window->GetHandle(), message.m_message, message.m_wParam, message.m_lParam, &handled,
                       m_windowUser);
    }
    if (!handled) DefaultProcessing(message);
    if (!m_window->IsOpen()) break;
  }
}

void CEngine::DefaultProcessing(const SWindowMessage& message) {
  m_window->RecordDefaultProcessed(message);
  switch (message.m_message) {
    case WM_CLOSE:
      m_window->Close();
      break;
    case WM_ACTIVATE:
      if (m_audioDevice) m_audioDevice->SetActive(LoWord(message.m_wParam) != WA_INACTIVE);
      if (LoWord(message.m_wParam) != WA_INACTIVE && m_activationCallback != nullptr) {
        m_activationCallback(static_cast<int>(LoWord(message.m_wParam)),
                             static_cast<int>(HiWord(message.m_wParam)), m_activationUser);
      }
      break;
    case WM_SYSKEYDOWN:
      // Alt+Enter switches between full screen and a window.
      if (message.m_wParam == VK_RETURN) {
        m_params.m_bFullScreen = m_params.m_bFullScreen ? 0 : 1;
        if (m_renderDeviceReady) {
          m_deviceSettings.PresentParameters.Windowed = m_params.m_bFullScreen ? 0 : 1;
        }
      }
      break;
    default:
      break;
  }
}

void CEngine::RunSyncPoint(bool holdRenderSide) {
  if (m_threadManager) m_threadManager->RunSyncPoint(holdRenderSide);
  // A held render synchronises the worlds itself, after the objects held for it.
  if (holdRenderSide) {
    m_worldSyncHeld = true;
  } else {
    SyncWorlds();
  }
}

}  // namespace KIV
