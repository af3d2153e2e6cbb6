#pragma once
// OnlineGameModeMacroController: the base of the controllers of the online game modes (quick race,
// championship, sprint season, track domination). It runs behind the online menus' controller from
// the choice of a mode through the lobby, the track vote, the rider selection and the races until
// the player goes back to the online menus. The session and its modules run the match; this
// controller follows the session's notifications, the lobby state the host writes into the mode's
// session data (carried by the session's session-data module, which this controller listens to),
// the pages' named events and the director's entry labels, and answers with menu labels, session
// states and (host only) the lobby state and the session's "track" property.
//
// The race modes embed their mode's session template: the controller is its owner and the online
// manager builds the mode's sessions with it.
//
// Lobby states: 1 lobby, 2 track vote starts, 3 voting, 4 between, 5 rider selection, 6 race.
#include <span>
#include <vector>

#include "flow/macro/GameModeMacroController.h"
#include "gamedata/online/OLSessionData.h"
#include "gamedata/options/PlayerChoice.h"
#include "genericlib/IObject.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Functor.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/errors/ErrorContext.h"
#include "modules/online/OnlineLobbyModule.h"
#include "modules/online/OnlineRaceEventModule.h"
#include "modules/results/OnlineInRaceResultsModule.h"
#include "modules/services/ParticipantsModule.h"
#include "online/SessionTemplateOwnerAccess.h"
#include "online/session/SessionDataSessionModule.h"
#include "online/stats/OnlineSprintSeasonStatUpload.h"
#include "online/stats/OnlineTimeStatUpload.h"

namespace GameData {
class InRaceResults;
class OLRaceGameModeConf;
}

namespace ONLINE {
class OnlineManagerBase;
class OnlineSessionBase;
class SessionTemplate;
}

class OnlineMacroController;

class OnlineGameModeMacroController : public GameModeMacroController,
                                      public IObject,
                                      public ONLINE::ISessionTemplateOwner,
                                      public IOnlineRaceEventTarget {
 public:
  static const ClassID s_ClassID;  // "OnlineGameModeMacroController", parent GameModeMacroController
  static constexpr KIV::uint32 kTrackVotingId = 1000;
  static constexpr KIV::uint32 kVoteAnnounceMs = 3000;
  static constexpr KIV::uint32 kVoteTimeMs = 10000;
  enum LobbyState : KIV::int32 {
    kLobbyNone = 0,
    kLobby = 1,
    kLobbyTrackVoteStart = 2,
    kLobbyVoting = 3,
    kLobbyAfterVote = 4,
    kLobbyRiderSelection = 5,
    kLobbyRace = 6,
  };
  // Session notifications this controller reacts to beyond the session's own list.
  static constexpr int kNoteGameEnded = 35;
  static constexpr int kNoteManagerError = 39;

  explicit OnlineGameModeMacroController(DynamicMetadataClass* descriptor);
  ~OnlineGameModeMacroController() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  // The skip-menu parameters off.
  void Start() override;
  // A return from a race, a session error ("ErrorSessionLeave") or a race error (the online
  // manager reset, "ExitBackLabel"). True.
  bool ClearExitTransition(const char* entryLabel) override { return OnEnterLabel(entryLabel); }
  bool OnEnterLabel(const char* label);
  // "START_GAME" stays in the menus; "EXIT_TO_RACE" leaves for the race when a session exists; any
  // other label becomes the exit transition.
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  // The pending lobby state is written, then the track published when asked for.
  void Update(float elapsed) override;
  // Sets up the race's error context.
  void ExitToRace(FSMText64& out) override;
  void OnReturnFromRace(const char* label) override;
  // The lost service of a profile change or an invite is expected: the error module posts nothing
  // of the dialogs closed meanwhile.
  void OnProfileChangeRequest() override;
  void OnInviteRequest() override;
  // The session's ("OnlineSessionErrors") and the race's ("OnlineRaceErrors") error contexts; null
  // when absent.
  const ErrorContext* GetSessionErrorContext() const { return m_pSessionErrors; }
  const ErrorContext* GetRaceErrorContext() const { return m_pRaceErrors; }

  // The manager's and the session's notifications.
  void OnNotify(IObject* source, int code, int value) override;
  // The session was reached (the manager's notifications 1 and 2): the controller follows it.
  void OnSessionReached(ONLINE::OnlineSessionBase* session, bool asClient);
  // The mode's session data arrived or changed (the session-data module hands it on).
  void OnSessionDataChange(const ONLINE::OLCommonRaceSessionData& newData);

  // The mode's session template (null for a mode without one); the online manager builds the
  // mode's sessions with the template it is handed.
  virtual ONLINE::SessionTemplate* GetSessionTemplate() { return nullptr; }
  void HandTemplateTo(ONLINE::OnlineManagerBase& manager);

  // The session template's owner.
  GameData::OLRaceGameModeConf* GetConfiguration() override { return nullptr; }
  IModuleHandler* GetGameModules() override { return this; }
  void SetLobbyState(KIV::int32 state) override;
  void ApplyMatchSettings(const ONLINE::RaceMatchSettings& settings) override;
  void ApplySprintSeasonSettings(KIV::int32 level, const CObjectId& track) override;
  void ClearEventAndParticipants() override;
  void PublishSessionProperty(const char* name, KIV::uint32 value) override;
  ONLINE::IGameModeConfAccess* GetGameModeConfAccess() override { return nullptr; }
  ONLINE::SessionDataListener* GetSessionDataListener() override { return &m_SessionDataListener; }
  // The lobby's menu selections, which the session-data module carries from the host to the clients.
  UIPlayerSelectionsModule* GetLobbySelections() override { return &m_LobbySelections; }
  void SetSessionData(const NET::TConnectionRef<ONLINE::OLCommonRaceSessionData>& record) override;
  KIV::GFunctor1<ONLINE::PlayerData*>* GetPlayerDataFiller() override { return &m_FillLocalPlayerData; }
  // The local player's data as the session makes it: his online statistics and retire percentage
  // (published as "maxretire" on the host).
  void FillLocalPlayerData(ONLINE::PlayerData* record);

  virtual void RefreshLobbyChoices() {}
  virtual void OnVotingResult(KIV::uint32 votingId);
  virtual void OnVotingOpened(KIV::uint32 votingId);
  virtual void OnBackInLobby(bool spectator);
  virtual void OnVotingEnded(KIV::int32 votingId);
  virtual void OnHostAlone();
  // While the match is in game: the race's time, laps, distance and falls join the online
  // statistics, and the finished online races count one more.
  void OnRaceFinished() override;

  // The quick race's and championship's step after a finished race, while in game: the player's
  // statistics are saved (the pending best time sent instead when there is one) and
  // "ONLINE_RACE_FINISHED" checked, always or only for a race closed by its pre-finish timer.
  void RaceResultStep(bool achievementAlways);
  // The championship and season's step of a race that is over, once its result step is done:
  // "ONLINE_RACE_FINISHED" checked (always, or only for a race closed by its pre-finish timer), and
  // the race sounds told where the mode stands.
  void RaceOverSoundStep(bool achievementAlways);
  // The sprint season's step after a finished race, while in game: the season's standing is sent
  // once the race moved it (else the statistics are saved), "ONLINE_RACE_FINISHED" checked for a
  // race closed by its pre-finish timer; the error contexts go while the track is to be published.
  void SeasonResultStep(OnlineSprintSeasonStatUpload& upload);
  // The statistics write succeeded: no result is pending any more.
  void OnRaceResultsSaved();
  bool IsResultPending() const { return m_bResultPending != 0; }

  // The online race's end steps, through the race-event module. A finished race is the event's
  // completion; a race the local rider did not finish is its abandon. (The value is the race's
  // and changes nothing here.)
  void OnRaceCompleted(KIV::int32 value) override;
  void OnRaceAbandoned(KIV::int32 value) override;
  // The long pre-finish timer closed the race: the configuration keeps it until the way back.
  void OnRaceOver() override;
  // The race keeps its own participant table: nothing to take from it here yet.
  void SnapshotRaceParticipants() override {}

  // A fresh session error context ("OnlineSessionErrors") joins the error module.
  void SetupSessionErrorContext();

  // The post-error handlers of the race modes (nothing while a newer controller, the race's, runs).
  void OnPostServiceError();
  void OnPostSessionError();
  virtual void OnPostHostAlone();
  void OnOnlineError(EventRegistry::EventNode* node);

  // Host only: the lobby's track as the session property "track".
  void PublishTrack();
  void ResetLobbyTrack();
  // The host's configuration takes the lobby's chosen track.
  void ApplyLobbySelections();
  // The lobby keeps its track only for a race session after qualifying.
  void RefreshTrackChoice();
  // Host only: the tracks of the category's championship put to the vote.
  void StartTrackVoting();
  // The race start confirmed: the started online races count one more.
  void ProceedToRace();
  void ReplayPendingNotices();
  // (S - F) x 100 / S of S started and F finished online races, at most 100; 0 without a start.
  static KIV::uint32 RetirePercentage(KIV::int32 started, KIV::int32 finished);

  ONLINE::OnlineSessionBase* GetSession() const { return m_pSession; }
  bool IsHost() const;
  // The menus are active while no newer race controller runs.
  bool AreOnlineMenusActive() const { return !IsRaceRunning(); }
  bool IsRaceRunning() const;
  const std::vector<KIV::uint32>& GetPendingNotices() const { return m_PendingNotices; }
  KIV::int32 GetPendingLobbyAction() const { return m_PendingLobbyAction; }
  KIV::int32 GetPreviousLobbyState() const { return m_PreviousLobbyState; }
  KIV::int32 GetRaceResultStep() const { return m_RaceResultStep; }
  bool IsConfigurationEventOpen() const { return m_bEventOpen; }
  bool IsForcedLeave() const { return m_bForcedLeave != 0; }
  OnlineTimeStatUpload& GetTimeStatUpload() { return m_TimeStat; }
  // The lobby's choice: the track (also "Random" for a random track) and whether it has qualifying.
  GameData::OLPlayerChoice& GetLobbyChoice() { return m_LobbyChoice; }
  bool m_bLobbyQualifying = false;
  OnlineLobbyModule& GetLobbyModule() { return m_Lobby; }
  OnlineRaceEventModule& GetRaceEventModule() { return m_RaceEvents; }
  OnlineInRaceResultsModule& GetInRaceResultsModule() { return m_InRaceResults; }
  // The record the race fills its settings from: the configuration's event as it stands when the
  // menus leave for the race (null before).
  GameData::InRaceResults* GetRaceRecord() const { return m_pRaceRecord; }

 protected:
  // The race record goes once the race is gone: at the director's entry label from the race, and
  // before a derived controller's configuration, whose event it copies.
  void DropRaceRecord();
  // The mode's own session state for the lobby (the sprint season has its own).
  virtual const char* LobbySessionStateId() const;
  virtual const char* RaceSessionStateId() const;
  // The label the menus get after the lobby pages loaded: "LobbyPreRaceLabel" in rider selection
  // (true), else "LobbyLabel".
  bool DecideAfterLobbyLoad();
  // The race modes' lobby-state write: host only, through the session-data module's record,
  // committed to the peers.
  void WriteLobbyState(KIV::int32 state);
  // A race mode's own template: owned by this controller and handed to the game's online manager;
  // the lobby's selections are the mode's.
  void AdoptTemplate(ONLINE::SessionTemplate& sessionTemplate, const CObjectId& gameMode);
  // The quick race's and championship's host-alone recovery: back to the lobby.
  void RecoverHostAlone();
  // The race step of the race modes: lobby state 6 on the next update; the out label when given.
  void RaceExitLabel(FSMText64& out, const char* label);
  // The quick race's and championship's start parameters: how the session was entered.
  static void PublishSessionEntry(OnlineGameModeMacroController& controller);
  // The lobby's weekend session: the race unless the lobby has qualifying still to run; the host
  // publishes it as "current_session".
  void PublishCurrentSession();
  void RequestSessionState(const char* id);
  void AddPendingNotice(KIV::uint32 notice);
  void FollowSession(ONLINE::OnlineSessionBase* session);
  void RaceEndStep();
  // The configuration's next event, started when the lobby reaches the rider selection; it ends on
  // the way back from the race.
  void StartConfigurationEvent();
  void EndConfigurationEvent();
  OnlineMacroController* FindOnlineController() const;
  // The online flow's options and race options, which the configuration's set-up writes and its
  // events read; nothing without the online controller.
  void HandOptionsTo(GameData::OLRaceGameModeConf& configuration) const;
  // The race modes' lobby, race-event and in-race results modules join the controller's modules.
  void AddLobbyModules();

  ONLINE::OnlineSessionBase* m_pSession = nullptr;  // followed, not owned

 private:
  class SessionDataHandler : public ONLINE::SessionDataListener {
   public:
    explicit SessionDataHandler(OnlineGameModeMacroController* controller) : m_pController(controller) {}
    void OnSessionData(const void* anchor, const ONLINE::OLCommonRaceSessionData& record) override;

   private:
    OnlineGameModeMacroController* m_pController;
  };
  // The session's session-data module (null without a session or module).
  ONLINE::ISessionDataSessionModule* SessionDataModule() const;
  struct ErrorDialog {
    const char* error;
    const char* text;
  };
  // A context of error dialogs handed to the error module (kept without one, for the tests).
  ErrorContext* MakeErrorContext(const char* name, std::span<const ErrorDialog> dialogs);
  void SetupRaceErrorContext();
  // The online menus' overlay, when there is one, learns whether the player races.
  void TellOverlayInRace(bool inRace);
  static void DeleteErrorContext(ErrorContext*& context);
  void SetErrorSuppression(bool suppressed);

  SessionDataHandler m_SessionDataListener{this};
  // Until the online lobby module holds them.
  GameData::UIPlayerSelections m_LobbyRemembered;
  UIPlayerSelectionsModule m_LobbySelections{&m_LobbyRemembered};
  KIV::GFunctor1C<OnlineGameModeMacroController, ONLINE::PlayerData*> m_FillLocalPlayerData{
      this, &OnlineGameModeMacroController::FillLocalPlayerData};
  ONLINE::SessionTemplate* m_pOwnTemplate = nullptr;
  bool m_bEventOpen = false;
  KIV::uint8 m_bResultPending = 0;
  OnlineTimeStatUpload m_TimeStat;
  KIV::int32 m_RaceResultStep = 2;
  std::vector<KIV::uint32> m_PendingNotices;
  KIV::int32 m_PendingLobbyAction = kLobbyNone;
  KIV::int32 m_PreviousLobbyState = kLobbyNone;
  GameData::OLPlayerChoice m_LobbyChoice;
  RegistryMethodHandler<OnlineGameModeMacroController, KIV::int32> m_VotingEndedHandler;
  RegistryMethodHandler<OnlineGameModeMacroController, void> m_HostAloneHandler;
  RegistryMethodHandlerMultiple<OnlineGameModeMacroController> m_OnlineErrorHandlers[3];
  RegistryMethodHandler<OnlineGameModeMacroController, void> m_PostHandlers[6];
  KIV::uint8 m_bForcedLeave = 0;
  KIV::uint8 m_bPublishTrack = 0;
  // The race's record of the configuration's event, published to the race controller (owned).
  GameData::InRaceResults* m_pRaceRecord = nullptr;
  ErrorContext* m_pSessionErrors = nullptr;
  ErrorContext* m_pRaceErrors = nullptr;
  OnlineLobbyModule m_Lobby;
  OnlineRaceEventModule m_RaceEvents;
  OnlineInRaceResultsModule m_InRaceResults;
  // The configuration's participants, as the lobby's, the race's and the results' pages ask for them.
  ParticipantsModule m_Participants;
};
