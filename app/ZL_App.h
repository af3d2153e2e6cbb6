#pragma once
// CZL_App: the game's application object. One instance lives embedded in the engine behaviour (as
// KIV::CGameApp, AppBehaviour.h) and is reached by every subsystem through CZL_App::GetApp(). It
// keeps the engine, window and instance handles, starts the global services on the behaviour's
// second frame (Start) and offers the per-frame logic and presentation steps.
//
// Everything here runs on the engine's main thread.
#include <memory>
#include <string>

#include "genericlib/IObject.h"
#include "genericlib/events/TimerClockRegistry.h"
#include "kiv/core/Types.h"
#include "kiv/input/InputActionMap.h"
#include "net/OnlineServiceManager.h"

namespace KIV {
class CEngine;
}
namespace ResourceManagement {
class GraphicResourceManagerBase;
}
class CGDController;
class CZL_ZPlayer;
class CZL_AppWorldRenderList;
class RaceConfSet;
class CZL_ZFSMTransitionBehaviour;
class DefaultTextsManager;
class OnScreenInfoView;
namespace CollisionLib {
class MaterialsCatalog;
}

class CZL_App : public IObject {
 public:
  CZL_App();
  ~CZL_App() override;
  CZL_App(const CZL_App&) = delete;
  CZL_App& operator=(const CZL_App&) = delete;

  // The game's graphic resource manager, made on first use; it lives until the process ends.
  static ResourceManagement::GraphicResourceManagerBase* GetGraphicResourceManager();

  // The global application object; null before the behaviour's start and after it is destroyed.
  static CZL_App* GetApp();
  static void SetApp(CZL_App* app);

  // Stores the engine and keeps the instance and window handles of its record.
  void SetEngine(KIV::CEngine* engine);
  KIV::CEngine* GetEngine() const { return m_pEngine; }
  // The engine's clock runs in fixed steps: a frame's game time never depends on how long it took, so
  // the pauses a real-time frame makes for other work (loading, leaving a race) are left out.
  bool RunsFixedStep() const;
  void SetInstance(void* instance) { m_hInstance = instance; }
  void SetWnd(void* window) { m_hWnd = window; }
  void* GetInstance() const { return m_hInstance; }
  void* GetWnd() const { return m_hWnd; }

  // The one-time start, on the behaviour's second frame.
  virtual void Start();
  virtual void SetFlagA() { m_bFlagA = 1; }
  virtual void ClearFlagA() { m_bFlagA = 0; }
  // Asks the game to end. A non-zero code is kept. Refused (the previous answer is returned) while
  // an online session runs and the director is not quitting.
  virtual bool RequestExit(int code);
  // The loading manager's hooks: a loading page opens or closes.
  virtual void OnLoadingBegin();
  virtual void OnLoadingEnd();
  // The quit-blocker hook: a loading page opens (true) or closes (false).
  void OnQuitBlocker(bool opening);
  // QA mode only: the debug settings from the file named after "-ini" on the command line, else
  // "Var.ini", with its chained file.
  virtual void LoadDebugIni();
  // The movie player's screen metrics and configuration ("Data\ZOptions.xml").
  void StartMovieSettings();
  // Creates the dialog manager and loads the dialog lists.
  void StartDialogs();
  void StartQAPlaceholder();
  void StartSaveSystem();
  // The input configuration's game and platform files, read once.
  void StartInputConfiguration();
  void StartGraphicSynchronisation();
  void StartDownloadableContent();
  // The back end: the developer and application ids, the back-end system object with the game id and
  // the request-signing key, the launcher's online account handed to the profile, and the RESTful
  // response dispatcher (the online manager comes with the online layers).
  void InitBackEnd();
  // The account texts of the launcher's settings record to profile 0 of the profile manager.
  void HandAccountToProfile();
  PlatformServiceLayer::OnlineServiceManager* GetOnlineServiceManager() const { return m_pOnlineServiceManager.get(); }

  // Hands the set-up record (back-buffer size, multisample level, "Data\RenderTargetConfiguration.xml")
  // to the render-target manager and creates the shared targets with the engine; false when a
  // target cannot be created.
  virtual bool InitRenderTargets();
  // InitRenderTargets, or, when it fails, the out-of-memory message and the end of the process with
  // exit code -1.
  void StartRenderTargets();
  // The movies' menu sounds: the library "Sfx\Common.xml" and the list "Sfx\List.xml" (after the
  // audio manager started).
  void StartMenuSounds();
  // The movie mouse with the standard pointer (icon 0), switched on.
  void StartMoviePointer();
  // The movie player's 2D manager draws into the shared targets: the antialiased pair (8, 9), the
  // plain pair (10, 11), the third pair (4, 5) and the scene picture (3, with the manager's viewport
  // count); then its camera.
  void HandRenderTargetsTo2dManager();

  // The physics start of the start-up work: the collision materials and their groups (the world
  // factory and the physics data files join as their subsystems are built).
  virtual void InitPhysics();
  // Starts the sound library's audio manager on the engine's audio device; false when the library
  // stays silent (no device, muted, or no settings).
  virtual bool InitAudioManager();
  // When the movie player exists, its input manager re-reads its seven pad slots.
  virtual void ResetInputSlots();
  // The collision materials catalogue (created on first use; null only when out of memory).
  virtual CollisionLib::MaterialsCatalog* GetMaterialsCatalog();
  // "Data/Materials.xml", then the three group files; true when all four loaded.
  virtual bool LoadMaterials();

  // The per-frame steps (the behaviour calls them from its frame states).
  virtual void UpdateLogicEarly(float time, float elapsed);
  virtual void Frame(float time, float elapsed);
  virtual void UpdateLogic(float time, float elapsed);
  virtual void UpdatePresentation(float time, float elapsed);

  // True once the game is to close: the director's quit flag, or an exit that was requested and
  // accepted (RequestExit), so that no accepted request is lost.
  bool IsQuitRequested() const;
  // The director's quit flag (clear while there is no director).
  bool IsDirectorQuitting() const;
  // The game director, created by Start; null before.
  CGDController* GetDirector() const { return m_pDirector.get(); }
  // The movie player, created by Start after its settings; null before.
  CZL_ZPlayer* GetPlayer() const { return m_pPlayer.get(); }

  // State read by the frame steps and the window bridge.
  bool IsInitialised() const { return m_bInitialised != 0; }
  bool IsExitRequested() const { return m_bExitRequested != 0; }
  int GetExitCode() const { return m_iExitCode; }
  bool GetSkipTimeOnce() const { return m_bSkipTimeOnce != 0; }
  void SetSkipTimeOnce() { m_bSkipTimeOnce = 1; }
  // Consumes the skip-time request: true (and cleared) when it was set.
  bool TakeSkipTimeOnce();
  bool IsCursorHidden() const { return m_bHideCursor != 0; }
  float GetFrameTimeStep() const { return m_fFrameTimeStep; }
  bool IsSleepWhileLoading() const { return m_bSleepWhileLoading != 0; }
  int GetLoadingOpen() const { return m_iLoadingOpen; }
  bool IsOnlineSuspended() const { return m_bOnlineSuspended != 0; }
  void SetOnlineSuspended(bool suspended) { m_bOnlineSuspended = suspended ? 1 : 0; }
  // The loading page closes after this many distinct engine frames of presentation.
  void SetFramesToLoadingEnd(KIV::uint32 frames) { m_uFramesToLoadingEnd = frames; }
  KIV::uint32 GetFramesToLoadingEnd() const { return m_uFramesToLoadingEnd; }
  TimerClockRegistry& GetClocks() { return m_clocks; }
  // The game's action map ("GameActionMap", a map per device slot) over the engine's input manager;
  // the race switches the slots of the players on and the others off.
  KIV::CInputActionMap& GetInputActionMap();

  // The account strings of the launcher's record are stored inverted byte by byte: out receives the
  // text of the first 64 bytes of source with every byte inverted, or an empty text when source is
  // empty, when the text has no terminator within those bytes or does not fit into outSize bytes.
  // False in the last two cases. The working copy is wiped before returning.
  static bool Unscramble(char* out, int outSize, const char* source);

  // The back end's request-signing key: 16 hexadecimal characters, from the setting
  // REQUEST_SIGNING_KEY of section BACKEND of "Data\BackEnd.ini". out receives it terminated (it
  // needs 17 bytes); false, with out empty, when the setting is missing or malformed. The caller
  // wipes out once the back end took the key; nothing here keeps or logs it.
  static bool LoadRequestSigningKey(char* out, int outSize);
  static constexpr int kRequestSigningKeyLength = 16;
  // The most state changes of the director's machine run in one logic step.
  static constexpr int kMaxDirectorStepsPerFrame = 1000;

 protected:
  KIV::CEngine* m_pEngine = nullptr;
  // The movies' screen transitions go to the director through it (it outlives the player).
  std::unique_ptr<CZL_ZFSMTransitionBehaviour> m_pTransitionBehaviour;
  std::unique_ptr<CZL_ZPlayer> m_pPlayer;
  // The texts manager over the player's text dictionaries (goes before the player).
  std::unique_ptr<DefaultTextsManager> m_pTexts;
  // The testers' on-screen information (official QA mode with "data/ScreenInfo.qaf"); its page goes
  // before the player.
  std::unique_ptr<OnScreenInfoView> m_pScreenInfo;
  void StartScreenInfo();
  bool m_bQAPlaceholder = false;
  // The race configurations the start read; they go with the application, whose races are over by then.
  RaceConfSet* m_pRaceConfigs = nullptr;
  KIV::CInputActionMap m_GameActionMap{"GameActionMap"};
  KIV::uint32 m_uLastFrameId = 0;
  KIV::uint32 m_uFramesToLoadingEnd = 0;
  void* m_hInstance = nullptr;
  void* m_hWnd = nullptr;
  KIV::uint8 m_bHideCursor = 1;
  // Whether the start gave the input-device observer the engine's input manager (taken back at the end).
  bool m_bDeviceObserverAttached = false;
  bool m_bBackEndCreated = false;  // this application made the back-end system object
  bool m_bOnlineManagerCreated = false;  // and the online manager
  std::unique_ptr<PlatformServiceLayer::OnlineServiceManager> m_pOnlineServiceManager;
  // The movies' pads are re-read whenever the input-device observer sees a device come.
  class PadSlotReset;
  std::unique_ptr<PadSlotReset> m_pPadSlotReset;
  KIV::uint8 m_bFlagA = 0;
  KIV::uint8 m_bInitialised = 0;
  float m_fFrameTimeStep = 0.0f;
  KIV::uint8 m_bExitRequested = 0;
  KIV::int32 m_iExitCode = 0;
  KIV::uint8 m_bSkipTimeOnce = 0;
  // The engine's worlds as the menu world joins them; it outlives the director's modules.
  std::unique_ptr<CZL_AppWorldRenderList> m_pWorldRenderList;
  // Owned here so that it is destroyed with the application, after the last frame step used it.
  std::unique_ptr<CGDController> m_pDirector;
  KIV::int32 m_iLoadingOpen = 0;
  KIV::uint8 m_bSleepWhileLoading = 0;
  KIV::uint8 m_bOnlineSuspended = 0;
  TimerClockRegistry m_clocks;
};

// True in official QA mode; false in a release installation.
bool IsQAConfigEnabled();

// The program's command line as one text (the arguments joined by blanks); the entry stores it.
void SetProgramCommandLine(int argc, const char* const* argv);
const std::string& GetProgramCommandLine();

// The file named after "-ini" on a command line: it starts 5 characters after the start of "-ini"
// and ends before the next blank or at the end of the line. False when the line has no "-ini" or
// nothing follows it.
bool FindDebugIniArgument(const char* commandLine, std::string& fileName);

// The launcher's multisample quality as the renderer's level: 2 -> 1, 4 -> 2, 6 -> 3, else 0.
int MapMultiSampleQuality(int quality);

// The engine id of the thread that ran the program's start-up objects.
KIV::uint32 GetStartupThreadId();
