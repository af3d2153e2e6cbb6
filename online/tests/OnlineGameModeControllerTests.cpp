// The online game modes' controllers over two sessions on loopback: the host's lobby state carried
// to both machines turns into the mode's session states and menu labels (lobby, track vote, rider
// selection, race), the host's track vote and its winner, the race's exit label, the host leaving
// and the lone host, and the director reaching each mode's controller by its table.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/director/DirectorTables.h"
#include "app/director/GDController.h"
#include "career/stats/ZEPHStats.h"
#include "db/statistics/StatisticsRegistry.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/tests/DbTestSupport.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "flow/tests/GameModeTestFakes.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/online/OLSessionData.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/TimerClockRegistry.h"
#include "net/BitStream.h"
#include "online/GameModeSessionDataAccess.h"
#include "online/OnlineChampionshipMacroController.h"
#include "online/OnlineQuickRaceMacroController.h"
#include "online/OnlineSprintSeasonMacroController.h"
#include "online/OnlineTrackDominationMacroController.h"
#include "online/Stopwatch.h"
#include "online/session/DefaultSessionState.h"
#include "online/session/LobbyPreRaceSessionState.h"
#include "online/session/LobbySessionState.h"
#include "online/session/RaceSessionState.h"
#include "online/session/SprintSeasonLobbySessionState.h"
#include "online/session/TimerClockModule.h"
#include "online/session/VotingModule.h"
#include "online/tests/SessionLoopback.h"
#include "screens/online/OL_BaseVotingController.h"

namespace online_game_mode_tests {

namespace fs = std::filesystem;
using namespace SessionLoopback;
using ONLINE::OLCommonRaceSessionData;
using ONLINE::TimerClockModule;

enum class Mode { kQuickRace, kChampionship, kSprintSeason };

const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::kQuickRace: return "quick race";
    case Mode::kChampionship: return "championship";
    default: return "sprint season";
  }
}

std::unique_ptr<OnlineGameModeMacroController> MakeController(Mode mode) {
  switch (mode) {
    case Mode::kQuickRace: return std::make_unique<OnlineQuickRaceMacroController>(nullptr);
    case Mode::kChampionship: return std::make_unique<OnlineChampionshipMacroController>(nullptr);
    default: return std::make_unique<OnlineSprintSeasonMacroController>(nullptr);
  }
}

// Stands for the mode's session-data module: each session has its record; the host's commit
// reaches every machine's record in its stream form, and each record hands it to its handler.
class LoopSessionData : public ONLINE::IGameModeSessionDataAccess {
 public:
  struct Record : ONLINE::OLModeSessionData<0> {};
  OLCommonRaceSessionData* GetSessionData(ONLINE::OnlineSessionBase& session) override { return &records[&session]; }
  void Commit(ONLINE::OnlineSessionBase& session) override {
    NET::BitStream stream;
    records[&session].Serialize(stream);
    const Bytes bytes(stream.GetData(), stream.GetData() + stream.GetByteLength());
    ++commits;
    for (auto& [peer, record] : records) {
      Record arrived;
      NET::BitStream in;
      in.SetBuffer(const_cast<KIV::uint8*>(bytes.data()), static_cast<KIV::uint32>(bytes.size()));
      arrived.Deserialize(in);
      record.SessionStep = arrived.SessionStep;
      record.ProposeChange(&arrived);
    }
  }
  std::map<ONLINE::OnlineSessionBase*, Record> records;
  int commits = 0;
};

class OnlineModeTest : public LoopbackSessionTest {
 protected:
  struct DbFolder : dbtest::DbFolderTest {
    void TestBody() override {}
  };

  void SetUp() override {
    m_db.SetUp();
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    Stopwatch::UseManualClock(true);
    LoopbackSessionTest::SetUp();
    ONLINE::SetGameModeSessionDataAccess(&m_data);
    for (Peer* peer : {host.get(), client.get()}) {
      TimerClockModule* clocks = peer->Embed<TimerClockModule>(true);
      clocks->SetClockList(&lists[peer->Id()]);
      clocks->SetSynchronize(peer->Id() == kHostId ? 1 : 0);
      // The states the mode's session template registers.
      auto& owned = states[peer->Id()];
      owned.push_back(std::make_unique<ONLINE::LobbyPreRaceSessionState>(25000));
      owned.push_back(std::make_unique<ONLINE::DefaultSessionState>());
      owned.push_back(std::make_unique<ONLINE::LobbySessionState>());
      owned.push_back(std::make_unique<ONLINE::RaceSessionState>());
      owned.push_back(std::make_unique<ONLINE::SprintSeasonLobbySessionState>());
      for (auto& state : owned) peer->session->RegisterState(state.get());
    }
    Join(*client);
    // The match elements the shipped online settings give the sessions.
    for (Peer* peer : {host.get(), client.get()}) {
      for (const char* name : {"track", "current_session"}) {
        KVElement element;
        element.name = name;
        element.value.SetUInt(0xffffffffu);
        peer->session->GetMatchData().GetRoot().children.PushBack(element);
      }
    }
  }
  // A machine's controller goes; its session's record no longer hands it anything.
  std::unique_ptr<OnlineGameModeMacroController> TakeController(Peer& peer) {
    m_data.records[peer.session.get()].Observer = nullptr;
    auto controller = std::move(controllers[peer.Id()]);
    controllers.erase(peer.Id());
    return controller;
  }
  void TearDown() override {
    controllers.clear();
    ONLINE::SetGameModeSessionDataAccess(nullptr);
    third.reset();
    client.reset();
    host.reset();
    Stopwatch::UseManualClock(false);
    m_db.TearDown();
  }

  // Both machines run the mode's controller, each following its own session.
  void StartMode(Mode mode) {
    for (Peer* peer : {host.get(), client.get()}) {
      auto controller = MakeController(mode);
      controller->SetLabelHandler(&menus[peer->Id()]);
      controller->SetParameterHandler(&menus[peer->Id()]);
      controller->Start();
      m_data.records[peer->session.get()].Observer = controller.get();
      controller->GetLobbyChoice().CategoryId = GameDataIds::kMX1;
      controller->OnSessionReached(peer->session.get(), peer != host.get());
      controllers[peer->Id()] = std::move(controller);
    }
  }
  OnlineGameModeMacroController& Of(Peer& peer) { return *controllers[peer.Id()]; }
  flowtest::FakeMenu& MenuOf(Peer& peer) { return menus[peer.Id()]; }
  // Frames of the sessions and clocks, with each controller's update.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      for (auto& [id, controller] : controllers) controller->Update(static_cast<float>(KIV::CFrameClock::kFixedStep));
      Frames(1);
      for (Peer* peer : m_joined) lists[peer->Id()].Advance(static_cast<float>(KIV::CFrameClock::kFixedStep));
    }
  }
  void RunMs(KIV::uint32 ms) { Run(static_cast<int>(ms / 16) + 2); }
  static std::string StateOf(Peer& peer) {
    const auto* state = peer.session->GetCurrentState();
    if (state == nullptr) return "none";
    for (const char* id : {ONLINE::LobbyPreRaceSessionState::kId, ONLINE::DefaultSessionState::kId,
                           ONLINE::LobbySessionState::kId, ONLINE::RaceSessionState::kId,
                           ONLINE::SprintSeasonLobbySessionState::kId}) {
      if (state->GetId() == CObjectId(id)) return id;
    }
    return "other";
  }
  // The label the vote pages raise when their vote has been shown to its end.
  static void RaiseVotingEnded(KIV::int32 id) {
    VotingEndedParam param;
    param.m_VotingId = id;
    EventRegistry::GetInstance()->RaiseEvent(OL_BaseVotingController::kVotingEndedEvent, VotingEndedParam::GetMetadata(),
                                             &param);
  }
  std::vector<std::string> TakeLabels(Peer& peer) {
    std::vector<std::string> labels = std::move(MenuOf(peer).labels);
    MenuOf(peer).labels.clear();
    return labels;
  }

  // Lobby, the host's track vote won by the client's choice, rider selection: what each machine
  // shows on the way. Returns the voted track.
  CObjectId PlayLobbyToRiderSelection(Mode mode) {
    const char* lobbyState = mode == Mode::kSprintSeason ? ONLINE::SprintSeasonLobbySessionState::kId
                                                         : ONLINE::LobbySessionState::kId;
    Of(*host).SetLobbyState(OnlineGameModeMacroController::kLobby);
    Run(1);
    for (Peer* peer : {host.get(), client.get()}) EXPECT_EQ(StateOf(*peer), lobbyState) << ModeName(mode);

    Of(*host).SetLobbyState(OnlineGameModeMacroController::kLobbyTrackVoteStart);
    Run(1);
    ONLINE::VotingModule& votes = *host->session->GetVotingModule();
    EXPECT_TRUE(votes.HasStage(OnlineGameModeMacroController::kTrackVotingId)) << "the host opens the track vote";
    const DB::Championship* championship = DB::FindChampionshipOfCategory(GameDataIds::kMX1);
    EXPECT_NE(championship, nullptr);
    KIV::CGrowableArray<CObjectId> calendar;
    if (championship != nullptr) GameData::CollectChampionshipTracks(calendar, championship->m_Key);
    EXPECT_GE(calendar.Count(), 2);
    EXPECT_EQ(votes.GetOptionCount(OnlineGameModeMacroController::kTrackVotingId), static_cast<KIV::uint32>(calendar.Count()));
    for (Peer* peer : {host.get(), client.get()}) EXPECT_EQ(StateOf(*peer), ONLINE::DefaultSessionState::kId);

    // The announcement runs out: the vote opens on both, and the host moves the lobby to voting.
    RunMs(OnlineGameModeMacroController::kVoteAnnounceMs + 100);
    for (Peer* peer : {host.get(), client.get()}) {
      EXPECT_EQ(TakeLabels(*peer), std::vector<std::string>{"TrackSelectionLabel"}) << ModeName(mode) << std::hex << peer->Id();
    }
    EXPECT_EQ(client->session->GetVotingModule()->GetOptionCount(OnlineGameModeMacroController::kTrackVotingId),
              static_cast<KIV::uint32>(calendar.Count()));

    // Both vote for the calendar's second track; the clock runs out and the host takes the winner.
    EXPECT_TRUE(host->session->GetVotingModule()->CastVote(OnlineGameModeMacroController::kTrackVotingId, 1));
    EXPECT_TRUE(client->session->GetVotingModule()->CastVote(OnlineGameModeMacroController::kTrackVotingId, 1));
    RunMs(OnlineGameModeMacroController::kVoteTimeMs + 200);
    const CObjectId voted = calendar.Count() > 1 ? calendar[1] : CObjectId();
    EXPECT_EQ(Of(*host).GetLobbyChoice().TrackId, voted) << "the winner, not the track numbered by its index";

    // The pages showed the result: the host publishes the track and moves to rider selection.
    RaiseVotingEnded(static_cast<KIV::int32>(OnlineGameModeMacroController::kTrackVotingId));
    Run(2);
    for (Peer* peer : {host.get(), client.get()}) {
      EXPECT_EQ(TakeLabels(*peer), std::vector<std::string>{"LobbyPreRaceLabel"}) << ModeName(mode);
      EXPECT_EQ(StateOf(*peer), ONLINE::LobbyPreRaceSessionState::kId) << ModeName(mode);
    }
    return voted;
  }

  void CheckHostLeaving(Mode mode, const std::vector<std::string>& loneHostLabels, KIV::uint8 loneHostLobbyState);

  DbFolder m_db;
  LoopSessionData m_data;
  std::map<KIV::uint64, TimerClockRegistry> lists;
  std::map<KIV::uint64, std::vector<std::unique_ptr<ONLINE::OnlineSessionBase::SessionState>>> states;
  std::map<KIV::uint64, flowtest::FakeMenu> menus;
  std::map<KIV::uint64, std::unique_ptr<OnlineGameModeMacroController>> controllers;
};

TEST_F(OnlineModeTest, EachRaceModeRunsFromTheLobbyThroughTheVoteAndRiderSelectionToTheRaceOnBothMachines) {
  struct Case {
    Mode mode;
    const char* raceState;  // the sessions' state once the host starts the race
  };
  const Case cases[] = {
      {Mode::kQuickRace, ONLINE::RaceSessionState::kId},
      {Mode::kChampionship, ONLINE::RaceSessionState::kId},
      {Mode::kSprintSeason, ONLINE::DefaultSessionState::kId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeName(c.mode));
    StartMode(c.mode);
    EXPECT_EQ(MenuOf(*host).Get("IsLocalPlayerHost"), 1);
    EXPECT_EQ(MenuOf(*client).Get("IsLocalPlayerHost"), 0);
    EXPECT_EQ(MenuOf(*host).Get("IsOnlineSkipMenu"), 0);
    const CObjectId voted = PlayLobbyToRiderSelection(c.mode);
    const KVElement* track = host->session->GetMatchData().FindElement("track");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->value.GetUInt(), voted.GetHash()) << "the host publishes the voted track";

    // The host's menus leave for the race: the race mode's label, and the race state everywhere.
    FSMText64 out;
    out.Assign("EXIT_TO_RACE");
    EXPECT_TRUE(Of(*host).HandleMenuLabel("EXIT_TO_RACE", out));
    EXPECT_STREQ(out.c_str(), c.mode == Mode::kSprintSeason ? "EXIT_TO_RACE_ONLINE_SS" : "EXIT_TO_RACE")
        << "without a running event the quick race and championship leave the label as it is";
    Run(2);
    EXPECT_EQ(StateOf(*host), c.raceState);
    EXPECT_EQ(StateOf(*client), c.raceState);
    EXPECT_EQ(loop.refused, 0);
    controllers.clear();
    for (auto& [session, record] : m_data.records) record = LoopSessionData::Record();
    host->session->GetVotingModule()->ClearResults();
    client->session->GetVotingModule()->ClearResults();
  }
}

TEST_F(OnlineModeTest, TheLobbyPagesGetTheLabelOfTheLobbyStateTheHostWrote) {
  StartMode(Mode::kQuickRace);
  FSMText64 out;
  Of(*client).HandleMenuLabel("DECIDE_TRANS_AFT_L_LOAD", out);
  EXPECT_EQ(TakeLabels(*client), std::vector<std::string>{"LobbyLabel"}) << "before any lobby state";
  PlayLobbyToRiderSelection(Mode::kQuickRace);
  // A client whose lobby pages load again during rider selection goes back to it.
  client->session->RequestState(CObjectId(ONLINE::DefaultSessionState::kId));
  Run(1);
  Of(*client).HandleMenuLabel("DECIDE_TRANS_AFT_L_LOAD", out);
  EXPECT_EQ(TakeLabels(*client), std::vector<std::string>{"LobbyPreRaceLabel"});
  Run(1);
  EXPECT_EQ(StateOf(*client), ONLINE::LobbyPreRaceSessionState::kId);
  // Only the host writes the lobby state; a client's write changes nothing anywhere.
  const int commits = m_data.commits;
  Of(*client).SetLobbyState(OnlineGameModeMacroController::kLobby);
  EXPECT_EQ(m_data.commits, commits);
  EXPECT_EQ(m_data.records[host->session.get()].SessionStep, OnlineGameModeMacroController::kLobbyRiderSelection);
  // A lobby state no mode has puts every machine in the default state, with no label.
  Of(*host).SetLobbyState(9);
  Run(1);
  for (Peer* peer : {host.get(), client.get()}) {
    EXPECT_EQ(StateOf(*peer), ONLINE::DefaultSessionState::kId);
    EXPECT_TRUE(TakeLabels(*peer).empty());
  }
}

// The host's machine goes: the client's session loses its host and the error module posts the lost
// connection to the controller there. On the host's machine the client went instead: it is alone.
// (One process holds both machines' controllers, so each hears the event with the other one gone.)
void OnlineModeTest::CheckHostLeaving(Mode mode, const std::vector<std::string>& loneHostLabels,
                                      KIV::uint8 loneHostLobbyState) {
  StartMode(mode);
  PlayLobbyToRiderSelection(mode);
  TakeController(*host);
  Leave(*host);
  EXPECT_TRUE(client->recorder.Saw(ONLINE::kNotePlayerLost, kHostId)) << "the client's session lost its host";
  EventRegistry::GetInstance()->RaiseEvent("ERROR_POST/Online/HostConnection/Lost", nullptr, nullptr);
  EXPECT_EQ(TakeLabels(*client), std::vector<std::string>{"ErrorSessionLeave"});

  TakeController(*client);
  auto lone = MakeController(mode);
  lone->SetLabelHandler(&menus[kHostId]);
  lone->SetParameterHandler(&menus[kHostId]);
  m_data.records[host->session.get()].Observer = lone.get();
  lone->OnSessionReached(host->session.get(), false);
  controllers[kHostId] = std::move(lone);
  TakeLabels(*host);
  EventRegistry::GetInstance()->RaiseEvent("ERROR_POST/Online/HostConnection/HostAlone", nullptr, nullptr);
  EXPECT_EQ(TakeLabels(*host), loneHostLabels);
  EXPECT_EQ(m_data.records[host->session.get()].SessionStep, loneHostLobbyState);
}

TEST_F(OnlineModeTest, TheHostLeavingSendsTheQuickRaceClientOutAndTheLoneHostBackToItsLobby) {
  CheckHostLeaving(Mode::kQuickRace, {"LobbyLabel"}, OnlineGameModeMacroController::kLobby);
  host->session->Update(static_cast<float>(KIV::CFrameClock::kFixedStep));
  EXPECT_EQ(StateOf(*host), ONLINE::LobbySessionState::kId);
}

TEST_F(OnlineModeTest, ALoneSprintSeasonHostGoesBackToTheOnlineMenus) {
  CheckHostLeaving(Mode::kSprintSeason, {"ExitToOnlineMenuLabel"}, OnlineGameModeMacroController::kLobbyRiderSelection);
}

TEST_F(OnlineModeTest, DuringARaceTheMenuErrorsWaitAndTheRaceStartIsReplayedOnceTheMenusAreBack) {
  StartMode(Mode::kChampionship);
  OnlineGameModeMacroController& mode = Of(*host);
  {
    // The race's controller runs newer in the chain.
    OfflineRaceMacroController race(nullptr);
    ASSERT_FALSE(mode.AreOnlineMenusActive());
    EventRegistry::GetInstance()->RaiseEvent("ERROR_POST/Online/HostConnection/HostAlone", nullptr, nullptr);
    EventRegistry::GetInstance()->RaiseEvent("ERROR_POST/Online/Service", nullptr, nullptr);
    EXPECT_TRUE(TakeLabels(*host).empty()) << "the race controller handles them";
    mode.OnNotify(host->session.get(), ONLINE::kNoteGoingToRace, 0);
    mode.OnNotify(host->session.get(), ONLINE::kNoteRaceStartConfirmed, 0);
    mode.OnNotify(host->session.get(), ONLINE::kNoteRaceStartConfirmed, 0);
    EXPECT_EQ(mode.GetPendingNotices(), (std::vector<KIV::uint32>{1, 2})) << "each once";
    EXPECT_TRUE(TakeLabels(*host).empty());
  }
  ASSERT_TRUE(mode.AreOnlineMenusActive());
  MenuOf(*host).list.Parameters.Clear();
  mode.ReplayPendingNotices();
  EXPECT_TRUE(mode.GetPendingNotices().empty());
  EXPECT_EQ(MenuOf(*host).Get("IsLocalPlayerHost"), 1) << "the race start ran";
  EXPECT_EQ(mode.GetRaceResultStep(), 2);
  // With the menus active the notices act at once.
  mode.OnNotify(host->session.get(), ONLINE::kNoteGoingToRace, 0);
  EXPECT_EQ(TakeLabels(*host), std::vector<std::string>{"GotoRaceExitLabel"});
}

TEST_F(OnlineModeTest, AnOnlineErrorStopsTheVoteReactionsUntilTheReturnFromTheRace) {
  StartMode(Mode::kQuickRace);
  OnlineGameModeMacroController& mode = Of(*host);
  mode.GetLobbyChoice().TrackId = CObjectId("TRK_ALDORIA_HILLS");
  EventRegistry::GetInstance()->RaiseEvent("ERROR/Online/Kicked", nullptr, nullptr);
  EXPECT_TRUE(mode.IsForcedLeave());
  RaiseVotingEnded(static_cast<KIV::int32>(OnlineGameModeMacroController::kTrackVotingId));
  EXPECT_EQ(mode.GetPendingLobbyAction(), OnlineGameModeMacroController::kLobbyNone);
  // Back from the race: the flag goes and the menus get their label.
  EXPECT_TRUE(mode.ClearExitTransition("FromRace"));
  EXPECT_FALSE(mode.IsForcedLeave());
  EXPECT_EQ(TakeLabels(*host), std::vector<std::string>{"BackLevelUPLabel"});
  EXPECT_TRUE(mode.GetLobbyChoice().TrackId.IsEmpty()) << "a lobby without qualifying chooses its track again";
  mode.GetLobbyChoice().TrackId = CObjectId("TRK_ALDORIA_HILLS");
  RaiseVotingEnded(static_cast<KIV::int32>(OnlineGameModeMacroController::kTrackVotingId));
  RaiseVotingEnded(999);
  EXPECT_EQ(mode.GetPendingLobbyAction(), OnlineGameModeMacroController::kLobbyRiderSelection);
}

TEST_F(OnlineModeTest, TheEntryLabelsFromTheRaceGiveTheOnlineMenusTheirWayBack) {
  StartMode(Mode::kQuickRace);
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"FromRace", {"BackLevelUPLabel"}},
      {"FromRace_Forced", {"BackMainPageLabel"}},
      {"FromRace_ErrorHostAlone", {"BackLobbyPageLabel"}},
      {"FromRace_ForcedToMain", {"ExitToOnlineMenuLabel"}},
      {"FromRace_SessionError", {"ErrorSessionLeave"}},
      {"FromRace_Error", {"ExitBackLabel"}},
      {"SOMETHING_ELSE", {}},
  };
  for (const auto& [label, expected] : cases) {
    EXPECT_TRUE(Of(*client).ClearExitTransition(label));
    EXPECT_EQ(TakeLabels(*client), expected) << label;
  }
}

TEST_F(OnlineModeTest, AnOnlineRaceCountsAsStartedAndItsEndAddsTheRaceIntoTheOnlineStatistics) {
  ZEPHStats::StatsContainer stats;
  dblib::GetStatisticsRegistry().Register(ZEPHStats::kStatsContainerName, &stats, ZEPHStats::StatsContainer::GetMetadata());
  StartMode(Mode::kQuickRace);
  OnlineGameModeMacroController& mode = Of(*client);
  mode.OnNotify(client->session.get(), ONLINE::kNoteRaceStartConfirmed, 0);
  EXPECT_EQ(stats.m_oOnlineStats.m_uiHeader1, 1u) << "started";
  ZEPHStats::RaceStats& race = stats.m_oRaceStats;
  race.m_oGameMode = CObjectId("OnlineQuickrace");
  race.m_fRacedTime = 125.7f;
  race.m_uiLaps = 3;
  race.m_fDistanceRun = 4567.8f;
  race.m_iFalls = 2;
  stats.m_oOnlineStats.Falls = 44999;
  // Outside the match's race nothing is counted.
  mode.OnNotify(client->session.get(), OnlineGameModeMacroController::kNoteGameEnded, 0);
  EXPECT_EQ(stats.m_oOnlineStats.m_uiHeader0, 0u);
  SetState(ONLINE::kMMInGame);
  mode.OnNotify(client->session.get(), OnlineGameModeMacroController::kNoteGameEnded, 0);
  const ZEPHStats::OnlineStats& online = stats.m_oOnlineStats;
  EXPECT_EQ(online.m_uiHeader0, 1u) << "finished";
  EXPECT_EQ(online.SecondsPlayed, 125);
  EXPECT_EQ(online.CompletedLaps, 3);
  EXPECT_EQ(online.CoveredMeters, 4567);
  EXPECT_EQ(static_cast<KIV::uint16>(online.Falls), 45000) << "capped, as the 16-bit counter it is";
  EXPECT_EQ(OnlineGameModeMacroController::RetirePercentage(static_cast<KIV::int32>(online.m_uiHeader1),
                                                            static_cast<KIV::int32>(online.m_uiHeader0)),
            0u);
  // A broken race record adds no time or distance.
  race.m_fRacedTime = std::numeric_limits<float>::quiet_NaN();
  race.m_fDistanceRun = std::numeric_limits<float>::infinity();
  race.m_oGameMode = CObjectId("OnlineChampionship");
  mode.OnNotify(client->session.get(), OnlineGameModeMacroController::kNoteGameEnded, 0);
  EXPECT_EQ(online.SecondsPlayed, 125);
  EXPECT_EQ(online.CoveredMeters, 4567);
  EXPECT_EQ(online.CompletedLaps, 3) << "laps count in the quick race only";
  EXPECT_EQ(online.m_uiHeader0, 2u);
  dblib::GetStatisticsRegistry().Unregister(&stats);
}

TEST(OnlineGameModeController, TheRetirePercentageOfStartedAndFinishedRaces) {
  struct Case {
    KIV::int32 started, finished;
    KIV::uint32 percent;
  };
  const Case cases[] = {{10, 7, 30}, {0, 0, 0}, {3, 3, 0}, {3, 0, 100}, {3, 4, 100}, {7, 5, 28}};
  for (const Case& c : cases) {
    EXPECT_EQ(OnlineGameModeMacroController::RetirePercentage(c.started, c.finished), c.percent)
        << c.started << " started, " << c.finished << " finished";
  }
}

TEST(OnlineGameModeController, TheDirectorMakesEachOnlineModesControllerFromItsTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"ONLINE_QUICKRACE", "OnlineQuickRaceMacroController"},
      {"ONLINE_CHAMPIONSHIP", "OnlineChampionshipMacroController"},
      {"ONLINE_SPRINT_SEASON", "OnlineSprintSeasonMacroController"},
      {"ONLINE_TRACK_DOMINATION", "OnlineTrackDominationMacroController"},
  };
  for (const auto& [label, controllerClass] : cases) {
    const DirectorGameModeEntry* entry = FindDirectorGameModeEntry(label);
    ASSERT_NE(entry, nullptr) << label;
    EXPECT_STREQ(entry->controllerClass, controllerClass);
    DirectorControllerCreator create = DirectorGameModeControllerCreator(entry->controllerClass);
    ASSERT_NE(create, nullptr) << label;
    CMacroController* made = create(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassID().GetId(), CObjectId(controllerClass));
    EXPECT_NE(dynamic_cast<OnlineGameModeMacroController*>(made), nullptr);
    MemDelete(made);
  }
  // Track domination writes no lobby state and leaves the race label as it is, even in a session.
  OnlineTrackDominationMacroController domination(nullptr);
  FSMText64 out;
  out.Assign("EXIT_TO_RACE");
  EXPECT_FALSE(domination.HandleMenuLabel("EXIT_TO_RACE", out)) << "no session";
  EXPECT_STREQ(out.c_str(), "EXIT_TO_RACE");
}

}  // namespace online_game_mode_tests
