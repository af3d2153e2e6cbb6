#pragma once
// KIV::CEngine: the engine object the program creates at start-up. It owns the window, the frame
// loop, the entity manager with the game's behaviours and the thread manager whose synchronisation
// point runs once per frame.
//
// The engine is headless: there is no screen, GPU or sound card. Initialize opens a virtual window
// (kiv/engine/VirtualWindow.h), InitRenderDevice hands the device settings to the game's callback and
// keeps what comes back, InitAudioDevice keeps its record. Everything the game hands over is kept
// and can be read back.
//
// One frame of Run:
//   1. the window's queued messages are delivered: the game's window hook (callback kind 5) first,
//      then, unless the hook handled the message, the window's default processing (WM_CLOSE closes
//      the window, an activation calls callback kind 1, Alt+Enter switches full screen);
//   2. when the window was closed (or PostQuit was called) the loop ends here;
//   3. the frame id changes and the clock advances one step;
//   3a. the input manager, once there is one: the scripted source's events of this frame, then the
//      input state and the device events (CInputManager::BeginFrame);
//   3b. the audio device's voices advance by the frame's milliseconds;
//   4. the behaviours' secondary updates, then their updates, then the worlds' updates;
//   5. the thread manager's synchronisation point, then the worlds' SyncRenderState;
//   6. the worlds render, unless the frame's race step asked for its render to be held (below);
//   7. with a frame limit, the loop ends once that many frames ran.
//
// The render side of a race frame. The render reads only what reached the render side at the
// synchronisation point, and a race step (physics, riders, recording) touches no render object:
// objects reach the render side through their buffered stores. So a race frame's render waits for the
// next frame's race step and runs on the render thread alongside it. The game wraps each race step in
// a CEngine::StepRenderOverlap: the render it finds held starts on the render thread, the step runs,
// the game thread waits for the render (or does it itself when the thread has not taken it yet), and
// this frame's render is held in turn. The synchronisation point of a frame whose render is held
// leaves the render-side objects (ThreadSync::RunsWithRender: what they write only the render reads,
// and game code reaches what they touch only after a FinishHeldRender) and the worlds' SyncRenderState
// to the held render, which runs them first in the point's order, the objects and then the worlds, so
// they too run alongside the next step: a world's synchronisation reads nothing a step writes, and the
// game's entries to its command queues finish a held render first. A held
// render that no step takes is done on the game thread before anything else could see the difference:
// before the window's messages are delivered, before a state machine changes state (FinishHeldRender),
// before the behaviours' updates and when the loop ends. So a frame's results are those of the
// one-thread order.
//
// Options of the stand-in (not of the game), read by ParseStandInOptions from the command line:
//   --frames N    end the run after N frames (N >= 1)
//   --fixed-step  run the clock in fixed 1/60 s steps (the default is real time)
//   --input-script FILE
//                 replay the timed inputs of FILE (format in kiv/input/ScriptedInputSource.h); the
//                 file is checked when the option is read
//   --help        list these options (PrintStandInUsage)
// Any other argument that begins with "--" is refused; the game's own arguments begin with one '-'.
//
// There is no window to close: while the loop runs, an interrupt or termination signal (SIGINT,
// SIGTERM) stands for the player closing the window and posts WM_CLOSE to it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/engine/EngineParams.h"
#include "kiv/engine/EntityManager.h"
#include "kiv/engine/FrameClock.h"
#include "kiv/engine/VirtualWindow.h"
#include "kiv/engine/WindowMessages.h"

namespace KIV {

class IAllocator;
class CThreadManager;
class CRenderDevice;
class CWorld;
class CInputManager;
class CAudioDevice;

// What the stand-in options ask for; taken by every engine constructed afterwards.
struct SStandInOptions {
  uint32 m_frameLimit = 0;  // 0: no limit
  bool m_fixedStep = false;
  std::string m_inputScript;  // empty: none
};

class KIV_API CEngine {
 public:
  enum ECallbackKind : int {
    kCallbackActivation = 1,
    kCallbackWindowMessage = 5,
    kCallbackDeviceSettings = 11,
  };

  // Kind 1: the window became active (WM_ACTIVATE reached the default processing with an active low
  // word). Arguments: the low and high words of the message's first argument.
  using ActivationCallback = int (*)(int activation, int minimised, void* user);
  // Kind 5: every message of the window, before its default processing. *handled starts false;
  // setting it true keeps the message from the default processing.
  using WindowMessageCallback = WindowResult (*)(void* window, uint32 message, WindowParam wParam,
                                                 WindowLParam lParam, bool* handled, void* user);
  // Kind 11: the device settings before the render device is created; false refuses the device.
  using DeviceSettingsCallback = bool (*)(SDeviceSettings* settings, void* user);

  CEngine();
  ~CEngine();
  CEngine(const CEngine&) = delete;
  CEngine& operator=(const CEngine&) = delete;

  // Reads the stand-in options from a command line (argv[0] is the program); arguments that do not
  // begin with "--" are left to the game. False, with a message on standard error, for a malformed
  // or unknown option (the list of options follows); the options in force are then unchanged.
  static bool ParseStandInOptions(int argc, const char* const* argv);
  // True when the command line asks for the list of options ("--help").
  static bool IsHelpRequested(int argc, const char* const* argv);
  // The list of the stand-in's options.
  static void PrintStandInUsage(std::FILE* out);
  static SStandInOptions GetStandInOptions();
  static void SetStandInOptions(const SStandInOptions& options);

  // Takes the start-up record: opens the window and fills the record's window and instance
  // handles. 1 on success; 0 when already initialised or the record is unusable (no stamp, no
  // back-buffer size).
  int Initialize(SEngineParams& params);
  // Creates the render device: builds the device settings from the record, hands them to the
  // device-settings callback when there is one and keeps the result. 1 on success; 0 before
  // Initialize, for an unusable record, or when the callback refuses.
  int InitRenderDevice(SEngineParams& params);
  // Starts the audio device with the record (its settings file name is kept). 1 on success; 0
  // before Initialize or when the settings file name is empty or not terminated within its field.
  int InitAudioDevice(const SAudioParams& params);
  // Shuts the audio device down when there is one.
  void ShutdownAudioDevice();

  // Installs (or with a null function removes) the callback of a kind. False when the kind does not
  // take a function of this form.
  bool SetCallback(int kind, ActivationCallback function, void* user);
  bool SetCallback(int kind, WindowMessageCallback function, void* user);
  bool SetCallback(int kind, DeviceSettingsCallback function, void* user);

  // Adds an input device kind; a kind is registered once. False for a negative kind. The first
  // registration creates the input manager (with the stand-in options' input script, if any).
  bool RegisterInputDevice(int kind);
  // The engine's start-up logo.
  void ShowLogo(bool show);

  // The frame loop; returns when it ends (see above). 1 when frames ran; 0 before Initialize or
  // when called from inside the loop.
  int Run();
  // Ends the frame loop after the current frame.
  void PostQuit();
  // Releases the behaviours, closes the window and shuts the devices down. Called inside the loop it
  // ends the loop and terminates once the loop has returned. Safe to call more than once; the
  // object itself stays valid (and can be initialised again). The thread manager and the objects
  // registered with it live until the engine is destroyed.
  void Terminate();

  // How the last frame loop ended.
  enum class ERunEnd { NotRun, FrameLimit, Quit };
  ERunEnd GetRunEnd() const { return m_runEnd; }
  // Frames run by every loop of this engine so far.
  uint32 GetFramesRun() const { return m_framesRun; }
  // Whether the last loop ran to its frame limit after the input script had played its last event
  // (a script that only plugs devices in and out does not count): the game waited for input that
  // never came, which the loop said on standard error.
  bool InputScriptEndedFirst() const { return m_inputScriptEndedFirst; }
  // The exit code of such a run, so that it is not taken for one the frame limit cut as asked.
  static constexpr int kInputScriptEndedExitCode = 3;
  // The run's one-line summary on standard error: frames run, clock mode, why the run ended (the
  // frame limit, a quit, or an error: any other non-zero exit code or no loop at all) and the exit
  // code.
  void PrintRunSummary(int exitCode) const;

  // The engine's copy of the start-up record (a default record before Initialize).
  void GetEngineParameters(SEngineParams& out) const;
  // Changes once per frame: 0 before the first frame, then 1, 2, ...
  uint32 GetFrameId() const { return m_frameId; }

  // The engine's allocator, through which behaviours are made.
  IAllocator* GetAllocator() const;
  CEntityManager* GetEntityManager() { return &m_entityManager; }
  CThreadManager* GetThreadManager() { return m_threadManager.get(); }
  // Owned by the render and input areas of the engine; null until they exist. The input manager
  // exists from the first RegisterInputDevice until the engine is destroyed.
  // The headless device every engine shares.
  CRenderDevice* GetRenderDevice() const;
  CInputManager* GetInputManager() const { return m_inputManager.get(); }
  // The window, null before Initialize and after Terminate.
  CVirtualWindow* GetWindow() const { return m_window.get(); }
  // The devices found (one headless adapter with its display modes, one audio output).
  const SDeviceInfo* GetDeviceInfo() const;

  // Clock and frame limit; the constructor takes them from the stand-in options.
  EClockMode GetClockMode() const { return m_clock.GetMode(); }
  void SetClockMode(EClockMode mode) { m_clock.SetMode(mode); }
  uint32 GetFrameLimit() const { return m_frameLimit; }
  void SetFrameLimit(uint32 frames) { m_frameLimit = frames; }
  // Time and step of the current frame, as given to the behaviours.
  float GetFrameTime() const { return m_clock.GetTime(); }
  float GetFrameElapsed() const { return m_clock.GetElapsed(); }

  // Worlds the engine runs every frame (added and removed by CThreadWorldHelper at the
  // synchronisation point): each one's Update after the behaviours, its SyncRenderState after the
  // thread manager's synchronisation point and its Render with the render device last. The engine
  // holds a reference to each; false for null or a world it holds already (Add) or does not (Remove).
  bool AddWorld(CWorld* world);
  bool RemoveWorld(CWorld* world);
  int GetWorldCount() const { return static_cast<int>(m_worlds.size()); }
  CWorld* GetWorldAt(int index) const {
    return index >= 0 && index < GetWorldCount() ? m_worlds[static_cast<size_t>(index)] : nullptr;
  }
  // Each of these first finishes a held render.
  void UpdateWorlds(float time, float frameTime);
  void SyncWorlds();
  void RenderWorlds(float frameTime);

  // The render overlap of a race step (see the frame above): one around each race step of the frame
  // loop's running engine; nothing without one.
  class StepRenderOverlap {
   public:
    StepRenderOverlap();
    ~StepRenderOverlap();
    StepRenderOverlap(const StepRenderOverlap&) = delete;
    StepRenderOverlap& operator=(const StepRenderOverlap&) = delete;

   private:
    CEngine* m_pEngine;
  };
  // The running engine's held render, done now (nothing without one, from inside a held render's work or
  // on a thread other than the game's).
  static void FinishHeldRender();
  // Whether a held render runs on the render thread (the default) or on the game thread when its step
  // begins (the same order, one thread).
  void SetRenderThreadEnabled(bool enabled);
  bool IsRenderHeld() const { return m_renderHeld; }
  // Frames the worlds were rendered so far.
  uint32 GetWorldFramesRendered() const { return m_worldFramesRendered; }

  // What the game handed over.
  bool IsInitialized() const { return m_initialised; }
  bool IsRunning() const { return m_running; }
  bool HasRenderDevice() const { return m_renderDeviceReady; }
  // The settings the render device was created with; null before InitRenderDevice.
  const SDeviceSettings* GetDeviceSettings() const;
  bool HasAudioDevice() const { return m_audioReady; }
  // The audio record the device was started with; null without an audio device.
  const SAudioParams* GetAudioParams() const;
  const std::string& GetAudioSettingsFile() const { return m_audioSettingsFile; }
  // The headless audio device (kiv/audio/AudioDevice.h); null without one.
  CAudioDevice* GetAudioDevice() const { return m_audioDevice.get(); }
  const std::vector<int>& GetInputDevices() const { return m_inputDevices; }
  bool IsLogoShown() const { return m_logoShown; }
  const std::string& GetProductName() const { return m_productName; }
  const std::string& GetLogConfigFile() const { return m_logConfigFile; }

  // Cleared by the game's behaviour before its start and set by the game once its first screen is
  // ready; the engine keeps its logo up while it is clear.
  uint8 m_bGameReady = 0;
  // How the input devices are polled; the game sets it after registering its devices. Kept.
  int32 m_iInputDeviceMode = 0;

 private:
  void DeliverWindowMessages();
  void DefaultProcessing(const SWindowMessage& message);
  // holdRenderSide: the render-side synchronisation objects wait for the held render.
  void RunSyncPoint(bool holdRenderSide);
  void TerminateNow();
  void SyncWorldsNow();
  void RenderWorldsNow(float frameTime);
  // The held render's work: the synchronisation objects the point held for it, the worlds'
  // synchronisation when the point left it, then the worlds' render.
  void RunHeldJob(float frameTime);
  // The held render: started (on the render thread) by a step, finished by the game thread.
  void StartHeldRender();
  void FinishRender();

  class RenderThread;
  std::unique_ptr<RenderThread> m_renderThread;
  bool m_renderThreadEnabled = true;
  bool m_renderHeld = false;      // a frame's render waits for the next step
  bool m_renderStarted = false;   // ... and runs on the render thread
  bool m_holdNextRender = false;  // asked by this frame's step
  bool m_worldSyncHeld = false;   // the point left the worlds' SyncRenderState to the held render
  float m_heldFrameTime = 0.0f;

  SEngineParams m_params;
  std::string m_productName;
  std::string m_logConfigFile;
  std::unique_ptr<CVirtualWindow> m_window;
  CEntityManager m_entityManager;
  std::unique_ptr<CThreadManager> m_threadManager;
  std::vector<CWorld*> m_worlds;  // a reference held to each
  uint32 m_worldFramesRendered = 0;
  std::unique_ptr<CInputManager> m_inputManager;
  std::unique_ptr<CAudioDevice> m_audioDevice;
  std::string m_inputScript;
  CFrameClock m_clock;
  uint32 m_frameId = 0;
  uint32 m_frameLimit = 0;
  uint32 m_framesRun = 0;
  ERunEnd m_runEnd = ERunEnd::NotRun;
  bool m_inputScriptEndedFirst = false;

  SDeviceSettings m_deviceSettings;
  SAudioParams m_audioParams;
  std::string m_audioSettingsFile;
  std::vector<int> m_inputDevices;

  ActivationCallback m_activationCallback = nullptr;
  void* m_activationUser = nullptr;
  WindowMessageCallback m_windowCallback = nullptr;
  void* m_windowUser = nullptr;
  DeviceSettingsCallback m_deviceSettingsCallback = nullptr;
  void* m_deviceSettingsUser = nullptr;

  bool m_initialised = false;
  bool m_renderDeviceReady = false;
  bool m_audioReady = false;
  bool m_logoShown = false;
  bool m_running = false;
  bool m_quitPosted = false;
  bool m_terminatePending = false;
};

}  // namespace KIV
