#pragma once
// BaseRaceMacroController: the controller the director's race state creates for every race (the
// offline form below, the online one with the online sessions). It maps the ways of leaving a race
// to the director's exit transitions, watches the race's loading phases and asks the player what to
// do when the second pad goes during a two-player race.
//
// Exit reasons and the transition "EXIT_LEAVE_RACE" leaves with:
//   0 none ("EXIT_LEAVE_RACE" itself)  1 "FORCED_EXIT"        2 "FORCED_EXIT_TO_MAIN"
//   3 "RETIRED_FROM_EVENT"             4 "EXIT_PROFILE"       5 "EXIT_INVITE"
//   6 "EXIT_SESSION_ERROR"             7 "EXIT_ERROR"         8 "EXIT_ERROR_HOST_ALONE"
//
// Also here: PauseGame / ResumeGame (the race and the HUD's draw counter), AsMacroController, and
// the in-race results slot that a game mode publishes for its race.
#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/MessageDispatcher.h"
#include "flow/macro/MacroController.h"
#include "genericlib/IObject.h"
#include "genericlib/events/RegistryMethodHandler.h"

namespace GameData {
class InRaceResults;
}
class DefaultVehicleBoxSettingsModule;
class IOptionsListener;
class IOptionsModule;
class IResources3dCallback;

class BaseRaceMacroController : public CMacroController, public IObject {
 public:
  // "BaseRaceMacroController", parent CMacroController.
  static const ClassID s_ClassID;

  enum ExitReason : KIV::int32 {
    kExitNone = 0,
    kExitForced = 1,
    kExitForcedToMain = 2,
    kExitRetiredFromEvent = 3,
    kExitProfileChange = 4,
    kExitInvite = 5,
    kExitSessionError = 6,
    kExitError = 7,
    kExitHostAlone = 8,
  };
  // The transition "EXIT_LEAVE_RACE" leaves with for a reason; null for reason 0 and unknown ones.
  static const char* ExitTransitionOfReason(KIV::int32 reason);

  explicit BaseRaceMacroController(DynamicMetadataClass* context);
  ~BaseRaceMacroController() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  // The race's events and modules are taken up (loading flags, the HUD's context, the parameters of
  // the package, the pit box's settings), then PrepareRaceModules.
  void Start() override;
  // The reverse of Start.
  void Stop() override;
  // Keeps the handler and replays the parameters.
  void SetParameterHandler(IFSMParameterHandler* handler) override;
  // "EXIT_LEAVE_RACE" by the exit reason; "END_RACE_RETIRED" starts the retired flow (false).
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  // The answers of the two race dialogs.
  void Update(float elapsed) override;
  void OnProfileChangeRequest() override;
  void OnInviteRequest() override;
  virtual void ReleaseRace();
  virtual void PrepareRaceModules() = 0;
  virtual void OnRaceModulesHook() {}

  // The race's steps that the flow states run; empty until the race screens fill them.
  virtual void PrepareRace() {}
  // Starts the loading of the race set-up (and, on the way out, tears it down).
  virtual void StartRaceLoading() {}
  virtual void RaceLoadingStepOne() {}
  virtual void RaceLoadingStepTwo() {}
  // The race's resources: the 3D resources module takes this race's settings (the program's race
  // settings record, filled at Start; the whole track) and loads what they name. False without
  // that module (nothing to load: the callback is not called).
  virtual bool LoadRaceResources(IResources3dCallback* callback);
  // The race build from the same settings. False without that module.
  virtual bool BuildRace();
  // Vehicle boxes, race options, in-race results and replay cameras.
  virtual void FinaliseRace() {}
  // Saves, and the game mode's return label from the exit reason: the game mode behind this race
  // hears how the race was left ("FromRace", "FromRace_Forced", "FromRace_ForcedToMain",
  // "FromRace_RetiredFromEvent") and chooses its return label; "SaveGameMode" follows its answer.
  // A profile change, an invitation or an error leave the game mode out ("Save" and "SaveGameMode" 0).
  virtual void RaceExitStep();
  // The entry label of the game mode for an exit reason.
  static const char* ReturnLabelOfReason(KIV::int32 reason);
  virtual void StartRace() {}
  virtual void ResetStage() {}
  // The end scene's camera (by name).
  virtual void SwitchToEndCamera(const char* /*camera*/) {}
  // Whether the player's results hold a valid time (the end scene's camera depends on it).
  virtual bool HasPlayerValidTime() const { return true; }
  // The ambience off and "Race/GoToResults" fired.
  virtual void ResumeGameSound() {}
  // The name of the race's track for the QA log; null when it is not known.
  virtual const char* GetRaceTrackName() const { return nullptr; }

  // The second pad went (the pad event's argument is the pad index).
  void OnPadDisconnected(int pad);
  // The local players of the race: the player choices' count, or the race controller's without
  // that module.
  virtual int GetLocalPlayerCount() const;
  // The race's input: every map of the game's action map off but the players' (slot 0, and slot 1
  // with two players).
  void ConfigureRaceInput();

  KIV::int32 GetExitReason() const { return m_iExitReason; }
  void SetExitReason(KIV::int32 reason) { m_iExitReason = reason; }
  bool IsLoading() const { return m_bLoading; }
  bool IsUnloading() const { return m_bUnloading; }
  bool IsPadDialogOpen() const { return !m_PadDialog.IsNone(); }
  bool IsLeaveDialogOpen() const { return !m_LeaveDialog.IsNone(); }
  AsyncMessageResponse& GetPadResponse() { return m_PadResponse; }
  AsyncMessageResponse& GetLeaveResponse() { return m_LeaveResponse; }
  bool IsFromRace() const { return m_bFromRace; }
  bool IsToRace() const { return m_bToRace; }
  // Sets the direction flags from a direction identifier ("FromRace" or "ToRace"); both are cleared first.
  void SetRaceDirection(const CObjectId& direction);
  const FSMParameterList& GetParameters() const { return m_Parameters; }
  KIV::int32 GetPlayerPosition() const { return m_iPlayerPosition; }
  // The listener the race registers with the options module from Start to Stop; null outside.
  IOptionsListener* GetVideoOptionsListener() const { return m_pListenedOptions != nullptr ? m_pVideoListener : nullptr; }
  // The pit box's set-up values for this race (made at Start, gone at Stop).
  DefaultVehicleBoxSettingsModule* GetVehicleBoxSettings() const { return m_pBoxSettings; }

 protected:
  void OpenPadDialog();
  void OpenLeaveDialog();
  // A FSM parameter of the attached machine; `absent` when it has none of that name.
  bool ReadFSMParameter(const char* name, bool absent) const;

 private:
  // The program's race settings afresh, then filled by the game mode's in-race record from its session.
  void PrepareRaceSettings();
  void CreateBoxSettings();
  void DestroyBoxSettings();
  void ListenToVideoOptions();
  void StopListeningToVideoOptions();
  void OnStartLoading() { m_bLoading = true; }
  void OnEndLoading() { m_bLoading = false; }
  void OnStartUnloading() { m_bUnloading = true; }
  void OnEndUnloading() { m_bUnloading = false; }

  KIV::int32 m_iExitReason = kExitNone;
  FSMParameterList m_Parameters;
  DynamicMetadataClass* m_pContext;
  bool m_bFromRace = false;
  bool m_bToRace = false;
  bool m_bLoading = false;
  bool m_bUnloading = false;
  KIV::int32 m_iPlayerPosition = 0;
  DefaultVehicleBoxSettingsModule* m_pBoxSettings = nullptr;  // owned, one race long
  IOptionsListener* m_pVideoListener = nullptr;              // owned
  IOptionsModule* m_pListenedOptions = nullptr;               // where it is registered
  DialogRequestId m_PadDialog;
  DialogRequestId m_LeaveDialog;
  AsyncMessageResponse m_PadResponse;
  AsyncMessageResponse m_LeaveResponse;
  RegistryMethodHandler<BaseRaceMacroController, void> m_StartLoading;
  RegistryMethodHandler<BaseRaceMacroController, void> m_EndLoading;
  RegistryMethodHandler<BaseRaceMacroController, void> m_StartUnloading;
  RegistryMethodHandler<BaseRaceMacroController, void> m_EndUnloading;
  RegistryMethodHandler<BaseRaceMacroController, int> m_PadDisconnected;
};

class OfflineRaceMacroController : public BaseRaceMacroController {
 public:
  // "OfflineRaceMacroController", parent BaseRaceMacroController.
  static const ClassID s_ClassID;

  explicit OfflineRaceMacroController(DynamicMetadataClass* context) : BaseRaceMacroController(context) {}
  const ClassID& GetClassID() const override { return s_ClassID; }
  // The statistics module takes the race's player choices, in-race results, participants and race
  // options (it needs the first two).
  void PrepareRaceModules() override;
};

// The controller when it is a race controller, else null.
BaseRaceMacroController* AsRaceMacroController(CMacroController* controller);

// The controller itself when its class is, or derives from, CMacroController; else null.
CMacroController* AsMacroController(CMacroController* controller);

// Pauses the current race with the reason (when there is one) and withdraws one grant of the HUD's
// draw counter. True when the race was running before (not paused).
bool PauseGame(KIV::int32 reason);
// Un-pauses the current race; the draw counter gets a grant when grant is set, a withdrawal
// otherwise.
void ResumeGame(bool grant);
// The current race puts the first local human's rider back (the rider waits for its respawn, race
// notification 240); nothing outside an offline-kind race.
void ResetPlayerVehicle();

// The game mode's in-race results for its race: the address of its configuration's pointer, set when
// it leaves for a race, cleared when it sends its return label.
void SetCurrentInRaceResultsSlot(GameData::InRaceResults** slot);
GameData::InRaceResults** GetCurrentInRaceResultsSlot();
// The copy the race controller keeps from Start to Stop (null outside a race).
GameData::InRaceResults* GetInRaceResultsHolder();
