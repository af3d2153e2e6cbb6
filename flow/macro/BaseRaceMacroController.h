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
#include "gamelib/race/ParticipantId.h"
#include "modules/game/FreeCameraModule.h"
#include "modules/game/LeaveBoxDispatcher.h"
#include "modules/game/SkipTimeModule.h"
#include "modules/online/OnlineBoxModule.h"

namespace GameData {
class InRaceResults;
class RaceResult;
}
class DefaultVehicleBoxSettingsModule;
class IOptionsListener;
class IOptionsModule;
class ISoundProviderConfig;
class IResources3dCallback;

class CAbsRace;
class GameModeMacroController;

class BaseRaceMacroController : public CMacroController, public IObject {
 public:
  // "BaseRaceMacroController", parent CMacroController.
  static const ClassID s_ClassID;

  // The event this controller sends its observers when the race's end scene starts (the race
  // page's GameState plays it, then posts "FINISHED").
  static constexpr int kEventEndScene = 1;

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

  // The race's steps that the flow states run.
  // The race is there: its modules take it up (OnRaceLoaded).
  virtual void PrepareRace() { OnRaceLoaded(); }
  // Loading steps 0 to 2 (and unloading steps 7 to 9): the menu preloads the race does not keep go,
  // then the ones it keeps are loaded.
  virtual void StartRaceLoading() { ReleaseMenuPreloads(); }
  virtual void RaceLoadingStepOne() { PreloadCommonMenuSet(); }
  virtual void RaceLoadingStepTwo() { PreloadModeMenuSets(); }
  // The race's resources: the 3D resources module takes this race's settings (the program's race
  // settings record, filled at Start; the whole track) and loads what they name. False without
  // that module (nothing to load: the callback is not called).
  virtual bool LoadRaceResources(IResources3dCallback* callback);
  // The race build from the same settings. False without that module.
  virtual bool BuildRace();
  // The race is built: the race's modules are set up for it (InitRaceModules).
  virtual void FinaliseRace() { InitRaceModules(); }
  // The race is unloaded (OnRaceUnload), then left (ExitRace): saves, and the game mode's return
  // label from the exit reason.
  virtual void RaceExitStep();
  // The entry label of the game mode for an exit reason.
  static const char* ReturnLabelOfReason(KIV::int32 reason);
  // The start of the race: portals, the opponents' lap times, damage reset, the race's start, the
  // race sound, the results listener and statistics, a first results update, "ON_START_RACE".
  virtual void StartRace();
  // Before a full restart of the running race: its highlights are dropped, a paused race runs again
  // (the pause's withdrawal of the HUD's draw counter is given back), the race goes back to its grid
  // with its laps, times and race states from the start, and the game sounds are reset until the
  // start (StartRace) switches them on again. Nothing without a race.
  virtual void PrepareRestart();
  // Before a restart of the stage: the race is unloaded as on the way out (OnRaceUnload).
  virtual void ResetStage() { OnRaceUnload(); }
  // The end scene's camera (by name).
  virtual void SwitchToEndCamera(const char* /*camera*/) {}
  // Whether the player's results hold a valid time (the end scene's camera depends on it).
  virtual bool HasPlayerValidTime() const { return true; }
  // The ambience off and "Race/GoToResults" fired.
  virtual void ResumeGameSound() {}
  // The name of the track chosen in the player choices, for the loading log; null when no track is
  // chosen or the database does not know it.
  virtual const char* GetRaceTrackName() const;

  // ---- the race's phase steps
  // One row of the race's results as the race holds them: the participant, race time and best lap,
  // the participant's key, the state flags, the race position (0 = first) and the vehicle index.
  struct ResultRow {
    enum Flags : KIV::uint32 {
      kFinished = 1u << 0,
      kFinishedOnTrack = 1u << 1,
      kBlackFlag = 1u << 2,
      kDisconnected = 1u << 3,
      kWrecked = 1u << 4,
      kValidTime = 1u << 5,
    };
    ParticipantId m_Participant = GetEmptyParticipant();
    float m_fRaceTime = 0.0f;
    float m_fBestLap = 0.0f;
    KIV::uint64 m_Key = 0;
    KIV::uint32 m_Flags = 0;
    KIV::int32 m_iPosition = 0;
    KIV::int32 m_iIndex = 0;
    KIV::int32 m_iLaps = 0;
    bool operator==(const ResultRow& other) const;
  };
  using ResultSnapshot = KIV::CGrowableArray<ResultRow>;

  // The racing flag, the default vehicle boxes, the free camera and the game mode's race behaviour
  // bound to the race, the camera option and the world's player count.
  void InitRaceModules();
  // The event converter attached, the race observed and started in its world, the render passes on,
  // the weather option applied, the game audio reset for the race.
  void OnRaceLoaded();
  // The results update: nothing while the race replays; the current event from the race's first
  // participant, the race's results into the game mode's running event, then "Race/UpdateResults".
  void UpdateResults(bool final);
  void CollectResults(bool final);
  // The final classification of the game mode's session into the in-race copy's same session.
  static void CarryClassificationIntoCopy(GameData::InRaceResults& event, const GameData::RaceResult& results);
  // Every participant of the race, in race order (empty without a race).
  static void SnapshotResults(const CAbsRace* race, ResultSnapshot& out);
  // The last snapshot the results update took.
  const ResultSnapshot& GetResultsSnapshot() const { return m_Snapshot; }
  // The chained game mode hears the results (the game modes that keep their own results override).
  virtual void NotifyGameModeResults() {}
  // The race's results are final (race notification 200): the final update, the player's place,
  // "GoToParcFerme" and "PlayerBlackFlag", the game mode's results.
  void OnRaceResultsFinal();
  // The parc-ferme step's part for the race sounds: the race is over, the event's index and the
  // player's place (`place` counts from 0, 32 when not classified), then applied.
  void HandResultsToSounds(int place);
  // The player's place in the results of the running weekend session, 0 to 31; 32 when not found.
  int FindPlayerEventIndex() const;
  // Tears the race's modules down before the race goes (or restarts).
  void OnRaceUnload();
  // Leaves the race: modules finished, the race controller ended, the world released, the game mode
  // told how the race was left ("Save", "SaveGameMode", "SaveGameProgression"). Returns 0.
  int ExitRace();
  // The player gives up: exit reason 3, "IsPlayerRetired", the race's human rider retired.
  void SetPlayerRetired();
  // The pause page's camera: the set "Pause Camera" becomes current (unless it is), and is left.
  void UsePauseCamera();
  void LeavePauseCamera();
  // The pause menu's ways out: 1 leaves to the game mode, 2 to the main menu.
  void SetLeaveMode(KIV::int32 mode);
  // The session is ended now (the pause menu's "finish qualifying").
  void EndCurrentSession();
  // The menu preloads around the race: "CONTEXT_RACE" is kept while racing, the game mode's sets
  // while in the menus. Release drops what is not kept; the two preloads load what is.
  void ReleaseMenuPreloads();
  void PreloadCommonMenuSet();
  void PreloadModeMenuSets();
  bool KeepsCommonMenuSet() const { return m_bKeepCommonSet; }
  bool KeepsModeMenuSets() const { return m_bKeepModeSets; }
  void SetMenuSetsKept(bool common, bool mode) {
    m_bKeepCommonSet = common;
    m_bKeepModeSets = mode;
  }
  // The current event (the race's first participant's session), set by the results update.
  const CObjectId& GetCurrentEventId() const { return m_CurrentEventId; }
  // What the race's end hands on, run once per race by the race exit (not for an error or a forced
  // leave): the in-race copy committed to the game mode's event, the profile's session statistics
  // and experience, the player's best lap to the track records and the statistics hooks.
  void RecordRaceEnd();
  // The race's notifications: 228 and 237 update the results, 200 makes them final, 236 (the
  // finished race waited its time) starts the race page's end scene (this controller's event 1).
  void OnNotify(IObject* source, int code, int argument) override;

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
  // The photo mode's module, bound to the race's camera manager while the race runs.
  FreeCameraModule& GetFreeCamera() { return m_FreeCamera; }
  LeaveBoxDispatcher& GetLeaveBoxDispatcher() { return m_LeaveBox; }
  SkipTimeModule& GetSkipTime() { return m_SkipTime; }
  OnlineBoxModule& GetOnlineBoxModule() { return m_OnlineBox; }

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

  // The race observed from OnRaceLoaded to OnRaceUnload (or Stop).
  void ObserveRace(CAbsRace* race);
  void RaceMacroLogExit(const char* how, GameModeMacroController* mode);

  KIV::int32 m_iExitReason = kExitNone;
  CAbsRace* m_pObservedRace = nullptr;
  // The race's end was recorded (RecordRaceEnd runs once).
  bool m_bRaceEndRecorded = false;
  ResultSnapshot m_Snapshot;
  CObjectId m_CurrentEventId;
  bool m_bKeepCommonSet = true;
  bool m_bKeepModeSets = false;
  bool m_bPauseCameraUsed = false;
  FSMParameterList m_Parameters;
  DynamicMetadataClass* m_pContext;
  bool m_bFromRace = false;
  bool m_bToRace = false;
  bool m_bLoading = false;
  bool m_bUnloading = false;
  KIV::int32 m_iPlayerPosition = 0;
  DefaultVehicleBoxSettingsModule* m_pBoxSettings = nullptr;  // owned, one race long
  FreeCameraModule m_FreeCamera;
  SkipTimeModule m_SkipTime;  // the time the player skips inside the race
  LeaveBoxDispatcher m_LeaveBox;
  OnlineBoxModule m_OnlineBox;
  IOptionsListener* m_pVideoListener = nullptr;              // owned
  IOptionsModule* m_pListenedOptions = nullptr;               // where it is registered
  ISoundProviderConfig* m_pSoundProvider = nullptr;           // the game mode's, found at the start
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

// Every participant's bike with a damage component is repaired (the start of each race).
void ResetAllDamage(CAbsRace& race);

// The game mode's in-race results for its race: the address of its configuration's pointer, set when
// it leaves for a race, cleared when it sends its return label.
void SetCurrentInRaceResultsSlot(GameData::InRaceResults** slot);
GameData::InRaceResults** GetCurrentInRaceResultsSlot();
// The copy the race controller keeps from Start to Stop (null outside a race).
GameData::InRaceResults* GetInRaceResultsHolder();
