#pragma once
// CInitPhaseMacroController: the macro controller of the start-up phase, created by the director's
// "IntroFlow" state on its first entry and kept for the whole run. It owns the services that must
// exist before any menu and runs the start-up: the start-game step (CGDController::CStartGame), which
// waits for the achievements service and queues the loading of the game data on the resource worker
// thread (StartGameWork), and the steps that the start-up flow states call around the legal screens
// and the intro.
//
// The start-up flow polls IsGameDataLoaded from the main thread while the work runs on the worker;
// HasGameDataLoadFailed tells it that the work stopped at a failing step and will not finish.
#include <atomic>
#include <span>

#include "app/director/GDController.h"
#include "flow/macro/MacroController.h"
#include "gamelibs/loading/DefaultMenuResourcesPreload.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "modules/audio/GameAudioModule.h"
#include "modules/game/EventConverterModule.h"
#include "modules/game/QueryModule.h"
#include "modules/online/InviteModule.h"
#include "modules/profile/ProfileChangeModule.h"
#include "modules/services/LuaModule.h"
#include "modules/services/MusicGame.h"
#include "modules/services/ViewConfiguratorModule.h"
#include "kiv/core/Types.h"

class CInitPhaseMacroController;
class IAchievementWrapper;
class SaveSystemModule;
namespace SaveSystem {
class BaseTargetBinder;
class MetadataTargetBinder;
class RawBufferTargetBinder;
}  // namespace SaveSystem

// The start-game step of the init phase, run by the pre-legals state until it answers true.
class CGDController::CStartGame {
 public:
  // The longest the step waits, in one call, for the achievements service to leave its starting
  // state; then it answers false and is asked again on the next frame.
  static constexpr KIV::uint32 kAchievementsWaitLimitMs = 2000;

  explicit CStartGame(CInitPhaseMacroController* controller) : m_pController(controller) {}

  // False while the achievements service is busy (nothing else is done then); true once the
  // loading of the game data has been launched.
  bool OnEnter();

  void SetAchievementsWaitLimit(KIV::uint32 milliseconds) { m_uAchievementsWaitLimitMs = milliseconds; }
  KIV::uint32 GetAchievementsWaitLimit() const { return m_uAchievementsWaitLimitMs; }

 private:
  // Whether the service is ready (or has given up, or is absent) so that the start may go on.
  bool AchievementsAllowStart(IAchievementWrapper* achievements) const;

  CInitPhaseMacroController* m_pController;
  KIV::uint32 m_uAchievementsWaitLimitMs = kAchievementsWaitLimitMs;
};

class CInitPhaseMacroController : public CMacroController {
 public:
  // "CInitPhaseMacroController", parent CMacroController.
  static const ClassID s_ClassID;
  // The work type of the start-up work on the resource worker.
  static constexpr KIV::uint64 kStartGameWorkId = 556441900;

  // One step of the start-up work: false reports that the step failed (the work stops there).
  struct StartGameStep {
    const char* name;
    bool (*run)(CInitPhaseMacroController& controller);
  };

  explicit CInitPhaseMacroController(DynamicMetadataClass* context);
  // Waits for a start-up work that is running (one still queued is cancelled): the work uses the
  // controller.
  ~CInitPhaseMacroController() override;

  const ClassID& GetClassID() const override { return s_ClassID; }

  // After the intro: the RAM drive lets go of its files and the next frame's time step is zero.
  void AfterIntro();
  // Before the legal screens: the application's frame loop idles while the start-up loads.
  void BeforeLegals();

  CGDController::CStartGame& GetStartGame() { return m_StartGame; }

  // The start-up work (resource worker thread): loads the game data step by step. True when every
  // step succeeded; the game data then counts as loaded. A failing step is logged, the rest is
  // skipped and the failure is kept (HasGameDataLoadFailed).
  bool StartGameWork();

  // The start-up-done flag: cleared when the work begins, set when every step succeeded.
  bool IsGameDataLoaded() const { return m_bGameDataLoaded.load(); }
  bool HasGameDataLoadFailed() const { return m_bGameDataLoadFailed.load(); }
  // True from the queueing of the start-up work until it has finished with the controller.
  bool IsStartGameWorkPending() const { return m_bStartGameWorkPending.load(); }

  // Replaces the steps that StartGameWork runs (the array must outlive the work).
  void SetStartGameSteps(std::span<const StartGameStep> steps) { m_StartGameSteps = steps; }

  // The task under which the start-up flow polls the start-up work (PollTask): done once the game
  // data is loaded. In a fixed-step run the poll waits for the work to end, so that the same run
  // always takes the same frames.
  static constexpr KIV::uint32 kStartUpTaskId = 0;
  // The longest one poll waits in a fixed-step run; a work still running then is polled again.
  static constexpr KIV::uint32 kFixedStepPollLimitMs = 120000;
  void SetWaitForWorkOnPoll(bool wait) { m_StartUpTask.m_bWaitForWork = wait; }

  // The save binders of the save packages, registered with the save layer: ("GameProgression",
  // "Body"), ("Championship" | "QuickRace" | "Career", "Header" | "Body"), all reflected objects,
  // and ("Career", "Photo"), a byte buffer. The game phases point them at their records.
  static constexpr int kMetadataBinderCount = 7;
  SaveSystem::BaseTargetBinder* GetSaveBinder(int index) const;
  // The save system module (owned; null when the save layer does not exist).
  SaveSystemModule* GetSaveSystemModule() const { return m_pSaveSystemModule; }
  DefaultMenuResourcesPreload& GetMenuPreload() { return m_MenuPreload; }
  ProfileChangeModule& GetProfileChange() { return m_ProfileChange; }
  Resources3dModule& GetResources3d() { return m_Resources3d; }
  LuaModule& GetLua() { return m_Lua; }
  MusicGame& GetMusic() { return m_Music; }
  InviteModule& GetInviteModule() { return m_Invites; }
  ViewConfiguratorModule& GetViewConfigurator() { return m_ViewConfigurator; }

  // The preload contexts AfterIntro loads.
  static constexpr const char* kCommonContext = "CONTEXT_COMMON";
  static constexpr const char* kMenuContext = "CONTEXT_MENU";

 private:
  class StartUpTask : public IMacroControllerTask {
   public:
    explicit StartUpTask(CInitPhaseMacroController* owner) : m_pOwner(owner) {}
    void GetState(KIV::GVariant& state) override;
    CInitPhaseMacroController* m_pOwner;
    bool m_bWaitForWork = false;
  };

  friend class CGDController::CStartGame;

  // Queues StartGameWork on the resource worker; false (with the failure kept) when it cannot.
  bool QueueStartGameWork();

  void RegisterSaveBinders();
  // The save-slot selection page and the rows of the packages whose flows let the player choose a slot.
  void RegisterSaveSelection();
  void UnregisterSaveBinders();
  // Cancels a queued start-up work, or waits for a running one.
  void WaitForStartGameWork();

  DefaultMenuResourcesPreload m_MenuPreload;
  ProfileChangeModule m_ProfileChange;
  GameAudioModule m_GameAudio;
  Resources3dModule m_Resources3d;
  QueryModule m_Query;
  EventConverterModule m_EventConverter;
  LuaModule m_Lua;
  ViewConfiguratorModule m_ViewConfigurator;
  InviteModule m_Invites;
  MusicGame m_Music;
  CGDController::CStartGame m_StartGame{this};
  StartUpTask m_StartUpTask{this};
  SaveSystemModule* m_pSaveSystemModule = nullptr;
  SaveSystem::MetadataTargetBinder* m_pMetadataBinders[kMetadataBinderCount] = {};
  SaveSystem::RawBufferTargetBinder* m_pPhotoBinder = nullptr;
  // Per binder (the photo binder last): the save layer took it and owns it now.
  bool m_bBinderTaken[kMetadataBinderCount + 1] = {};
  std::span<const StartGameStep> m_StartGameSteps;
  std::atomic<bool> m_bGameDataLoaded{false};
  std::atomic<bool> m_bGameDataLoadFailed{false};
  std::atomic<bool> m_bStartGameWorkPending{false};
  KIV::int32 m_iStartGameTicket = -1;
};
