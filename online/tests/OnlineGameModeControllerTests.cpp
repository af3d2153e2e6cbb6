// The online game modes' controllers over two machines on loopback, each machine's session built by
// its manager from its controller's own session template: the host's lobby state, carried to both
// machines by the mode's session-data module, turns into the mode's session states and menu labels
// (lobby, track vote, rider selection, race), the host's track vote and its winner, the race's exit
// label, the local player's data the controller fills, the host leaving and the lone host, and the
// director reaching each mode's controller by its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/director/DirectorTables.h"
#include "app/director/GDController.h"
#include "career/stats/ZEPHStats.h"
#include "db/statistics/StatisticsRegistry.h"
#include "db/DBLookups.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/tests/DbTestSupport.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "online/MatchData.h"
#include "flow/tests/GameModeTestFakes.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/online/OLSessionData.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/RaceOptions.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/TimerClockRegistry.h"
#include "net/BitStream.h"
#include "modules/online/OnlineLobbyPagesAccess.h"
#include "modules/online/OnlineModule.h"
#include "modules/errors/BlockingDialogErrorHandler.h"
#include "modules/errors/ErrorModule.h"
#include "online/CZL_OnlineManager.h"
#include "online/OnlineChampionshipMacroController.h"
#include "gamedata/events/RaceEvent.h"
#include "gamedata/events/RaceSessionSetup.h"
#include "gamedata/online/OLChampionshipGameModeConf.h"
#include "gamedata/options/ParticipantsList.h"
#include "online/OnlineManagerBase.h"
#include "online/OnlineQuickRaceMacroController.h"
#include "online/OnlineSprintSeasonMacroController.h"
#include "gamelib/AbsRace/Race.h"
#include "online/OLRaceStateChangeHelper.h"
#include "online/OnlineTrackDominationMacroController.h"
#include "online/OnlineTrackDominationMacroController.h"
#include "online/SessionTemplate.h"
#include "online/Stopwatch.h"
#include "online/session/DefaultSessionState.h"
#include "online/session/LobbyPreRaceSessionState.h"
#include "online/session/LobbySessionState.h"
#include "online/session/OnlineSession.h"
#include "online/session/RaceModeSessionModule.h"
#include "online/session/RaceSessionState.h"
#include "online/session/SessionDataSessionModule.h"
#include "online/session/SessionMessages.h"
#include "online/session/SprintSeasonLobbySessionState.h"
#include "online/session/TimerClockModule.h"
#include "online/session/VotingModule.h"
#include "online/records/OnlineSprintSeasonStatsRow.h"
#include "online/records/OnlineTimeStatsRow.h"
#include "online/tests/FakeMatchMaker.h"
#include "gamedata/online/OLSprintSeasonGameModeConf.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "online/tests/SessionLoopback.h"
#include "screens/online/OL_BaseVotingController.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/tests/PageTestSupport.h"
#include "modules/online/SprintSeasonPagesAccess.h"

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

// The manager of one machine: it builds its session with the template it was handed, as the
// game's does, and the session talks through the machine's loopback match-maker.
class LoopManager : public ONLINE::OnlineManagerBase {
 public:
  explicit LoopManager(ONLINE::ISessionMatchMakerAccess* loop)
      : OnlineManagerBase(new onlinetest::FakeMatchMaker(0), 1, 2), m_pLoop(loop) {}
  ONLINE::ISessionMatchMakerAccess* GetMatchMaker() override { return m_pLoop; }
  void PostUpdate(float) override {}
  ONLINE::OnlineSessionBase* BuildSession() override {
    return GetTemplate() != nullptr ? GetTemplate()->BuildSession(*this) : nullptr;
  }
  void PrepareCreateFormat() override {}

 private:
  ONLINE::ISessionMatchMakerAccess* m_pLoop;
};

// One machine of the game in a mode: its controller, and the session its manager built from the
// controller's template.
struct ModePeer : PeerCore {
  static inline Mode s_Mode = Mode::kQuickRace;

  ModePeer(Loopback* loop, KIV::uint64 id) : PeerCore(loop, id), manager(&matchMaker) {
    controller = MakeController(s_Mode);
    controller->SetLabelHandler(&menu);
    controller->SetParameterHandler(&menu);
    controller->Start();
    controller->HandTemplateTo(manager);
    NET::SetMessageListenerTableForTests(&table);
    session.reset(static_cast<ONLINE::OnlineSession*>(manager.BuildSession()));
    NET::SetMessageListenerTableForTests(nullptr);
    if (session == nullptr) return;
    session->AddObserver(&recorder);
    // The clocks the game's application would give the session's clock module.
    if (auto* clocks = dynamic_cast<TimerClockModule*>(session->Find<ONLINE::ITimerClockModule>())) clocks->SetClockList(&clockList);
  }
  ~ModePeer() override {
    controller.reset();
    session.reset();
  }
  ONLINE::SessionDataSessionModule* DataModule() const {
    return session != nullptr ? dynamic_cast<ONLINE::SessionDataSessionModule*>(session->Find<ONLINE::ISessionDataSessionModule>())
                              : nullptr;
  }
  int HostStep() const {
    ONLINE::SessionDataSessionModule* data = DataModule();
    return data != nullptr && data->GetSessionData() ? data->GetSessionData()->SessionStep : -1;
  }

  TimerClockRegistry clockList;
  flowtest::FakeMenu menu;
  LoopManager manager;
  std::unique_ptr<ONLINE::OnlineSession> session;
  std::unique_ptr<OnlineGameModeMacroController> controller;
};

class OnlineModeTest : public BasicLoopbackTest<ModePeer> {
 protected:
  struct DbFolder : dbtest::DbFolderTest {
    void TestBody() override {}
  };

  void SetUp() override {
    m_db.SetUp();
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    // The shipped online settings: the match data's elements.
    NamedXmlDataRegistry::GetInstance().Clear();
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "Online.xml", fs::path("Data") / "Online.xml");
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    ASSERT_TRUE(ONLINE::MatchData::LoadRecords());
    Stopwatch::UseManualClock(true);
    dblib::GetStatisticsRegistry().Register(ZEPHStats::kStatsContainerName, &stats, ZEPHStats::StatsContainer::GetMetadata());
  }
  void TearDown() override {
    StopMode();
    dblib::GetStatisticsRegistry().Unregister(&stats);
    NamedXmlDataRegistry::GetInstance().Clear();
    Stopwatch::UseManualClock(false);
    m_db.TearDown();
  }

  // Both machines run the mode's controller, each following the session its manager built; the
  // client joins the host's.
  void StartMode(Mode mode) {
    StopMode();
    ModePeer::s_Mode = mode;
    BasicLoopbackTest::SetUp();
    for (ModePeer* peer : {host.get(), client.get()}) {
      ASSERT_NE(peer->session, nullptr) << ModeName(mode);
      // The match elements the shipped online settings give the sessions.
      for (const char* name : {"track", "current_session", "maxretire"}) {
        if (peer->session->GetMatchData().FindElement(name) != nullptr) continue;
        KVElement element;
        element.name = name;
        element.value.SetUInt(0xffffffffu);
        peer->session->GetMatchData().GetRoot().children.PushBack(element);
      }
      // The lobby module's choice.
      peer->controller->GetLobbyChoice().CategoryId = GameDataIds::kMX1;
    }
    host->controller->OnSessionReached(host->session.get(), false);
    Join(*client);
    client->controller->OnSessionReached(client->session.get(), true);
  }
  void StopMode() {
    third.reset();
    client.reset();
    host.reset();
    m_joined.clear();
    loop.m_peers.clear();
    loop.m_queue.clear();
    loop.delivered.clear();
    loop.refused = 0;
  }
  OnlineGameModeMacroController& Of(ModePeer& peer) { return *peer.controller; }
  flowtest::FakeMenu& MenuOf(ModePeer& peer) { return peer.menu; }
  // Frames of the sessions and clocks, with each controller's update.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      for (ModePeer* peer : m_joined) {
        if (peer->controller != nullptr) peer->controller->Update(static_cast<float>(KIV::CFrameClock::kFixedStep));
      }
      Frames(1);
      for (ModePeer* peer : m_joined) peer->clockList.Advance(static_cast<float>(KIV::CFrameClock::kFixedStep));
    }
  }
  void RunMs(KIV::uint32 ms) { Run(static_cast<int>(ms / 16) + 2); }
  static std::string StateOf(ModePeer& peer) {
    const auto* state = peer.session->GetCurrentState();
    if (state == nullptr) return "none";
    for (const char* id : {ONLINE::LobbyPreRaceSessionState::kId, ONLINE::DefaultSessionState::kId,
                           ONLINE::LobbySessionState::kId, ONLINE::RaceSessionState::kId,
                           ONLINE::SprintSeasonLobbySessionState::kId}) {
      if (state->GetId() == CObjectId(id)) return id;
    }
    return "other";
  }
  // The session-data records the host sent (message 83).
  int SessionDataSent() const {
    return static_cast<int>(std::count_if(loop.delivered.begin(), loop.delivered.end(), [](const Loopback::Delivery& d) {
      return d.from == kHostId && d.id == ONLINE::kMsgSessionData;
    }));
  }
  // The label the vote pages raise when their vote has been shown to its end.
  static void RaiseVotingEnded(KIV::int32 id) {
    VotingEndedParam param;
    param.m_VotingId = id;
    EventRegistry::GetInstance()->RaiseEvent(OL_BaseVotingController::kVotingEndedEvent, VotingEndedParam::GetMetadata(),
                                             &param);
  }
  std::vector<std::string> TakeLabels(ModePeer& peer) {
    std::vector<std::string> labels = std::move(MenuOf(peer).labels);
    MenuOf(peer).labels.clear();
    return labels;
  }

  // Lobby, the host's track vote won by the client's choice, rider selection: what each machine
  // shows on the way. Returns the voted track.
  CObjectId PlayLobbyToRiderSelection(Mode mode) {
    const char* lobbyState = mode == Mode::kSprintSeason ? ONLINE::SprintSeasonLobbySessionState::kId
                                                         : ONLINE::LobbySessionState::kId;
    // The client hears each state a frame later, as the host's record reaches it.
    Of(*host).SetLobbyState(OnlineGameModeMacroController::kLobby);
    Run(2);
    for (ModePeer* peer : {host.get(), client.get()}) EXPECT_EQ(StateOf(*peer), lobbyState) << ModeName(mode);

    Of(*host).SetLobbyState(OnlineGameModeMacroController::kLobbyTrackVoteStart);
    Run(2);
    ONLINE::VotingModule& votes = *host->session->GetVotingModule();
    EXPECT_TRUE(votes.HasStage(OnlineGameModeMacroController::kTrackVotingId)) << "the host opens the track vote";
    const DB::Championship* championship = DB::FindChampionshipOfCategory(GameDataIds::kMX1);
    EXPECT_NE(championship, nullptr);
    KIV::CGrowableArray<CObjectId> calendar;
    if (championship != nullptr) GameData::CollectChampionshipTracks(calendar, championship->m_Key);
    EXPECT_GE(calendar.Count(), 2);
    EXPECT_EQ(votes.GetOptionCount(OnlineGameModeMacroController::kTrackVotingId), static_cast<KIV::uint32>(calendar.Count()));
    for (ModePeer* peer : {host.get(), client.get()}) EXPECT_EQ(StateOf(*peer), ONLINE::DefaultSessionState::kId);

    // The announcement runs out: the vote opens on both, and the host moves the lobby to voting.
    RunMs(OnlineGameModeMacroController::kVoteAnnounceMs + 100);
    for (ModePeer* peer : {host.get(), client.get()}) {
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
    for (ModePeer* peer : {host.get(), client.get()}) {
      EXPECT_EQ(TakeLabels(*peer), std::vector<std::string>{"LobbyPreRaceLabel"}) << ModeName(mode);
      EXPECT_EQ(StateOf(*peer), ONLINE::LobbyPreRaceSessionState::kId) << ModeName(mode);
    }
    return voted;
  }

  DbFolder m_db;
  ZEPHStats::StatsContainer stats;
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
    // The sessions are the template's: the controller hears its session-data module.
    for (ModePeer* peer : {host.get(), client.get()}) {
      EXPECT_EQ(peer->manager.GetTemplate(), peer->controller->GetSessionTemplate());
      EXPECT_EQ(peer->controller->GetSessionTemplate()->GetOwner(), peer->controller.get());
      ASSERT_NE(peer->DataModule(), nullptr);
      EXPECT_EQ(peer->DataModule()->GetListeners().Count(), 1);
    }
    EXPECT_EQ(MenuOf(*host).Get("IsLocalPlayerHost"), 1);
    EXPECT_EQ(MenuOf(*client).Get("IsLocalPlayerHost"), 0);
    EXPECT_EQ(MenuOf(*host).Get("IsOnlineSkipMenu"), 0);
    const int sent = SessionDataSent();
    const CObjectId voted = PlayLobbyToRiderSelection(c.mode);
    EXPECT_GE(SessionDataSent() - sent, 4) << "each lobby state went to the client in the host's session data";
    EXPECT_EQ(host->HostStep(), OnlineGameModeMacroController::kLobbyRiderSelection);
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
    EXPECT_EQ(host->HostStep(), OnlineGameModeMacroController::kLobbyRace);
    EXPECT_EQ(StateOf(*host), c.raceState);
    EXPECT_EQ(StateOf(*client), c.raceState);
    EXPECT_EQ(loop.refused, 0);
  }
}

// What the lobby pages, the race and the season pages find of a race mode: its lobby with the mode's
// configuration, its race-event module over the configuration's participants, its in-race results
// over the configuration's event, and the sprint
// season's standing, whose race result is recorded once.
TEST_F(OnlineModeTest, EachRaceModeOwnsItsLobbyAndRaceEventModulesAndTheSeasonItsStanding) {
  for (const Mode mode : {Mode::kQuickRace, Mode::kChampionship, Mode::kSprintSeason}) {
    SCOPED_TRACE(ModeName(mode));
    StartMode(mode);
    OnlineGameModeMacroController& controller = Of(*host);
    GameData::OLRaceGameModeConf* configuration = controller.GetConfiguration();
    ASSERT_NE(configuration, nullptr);
    auto* lobby = static_cast<IOnlineLobbyModule*>(controller.FindModule(IOnlineLobbyModule::s_ClassID));
    ASSERT_EQ(lobby, &controller.GetLobbyModule());
    EXPECT_EQ(lobby->GetConfiguration(), configuration);
    auto* events = static_cast<IRaceEventModule*>(controller.FindModule(IRaceEventModule::s_ClassID));
    ASSERT_EQ(events, &controller.GetRaceEventModule());
    EXPECT_EQ(events->GetParticipants(), configuration->GetParticipantsList());
    auto* results = static_cast<IInRaceResults*>(controller.FindModule(IInRaceResults::s_ClassID));
    ASSERT_EQ(results, &controller.GetInRaceResultsModule());
    EXPECT_EQ(controller.GetInRaceResultsModule().GetEventContainer(), configuration->GetEventContainer());
    auto* season = static_cast<IOnlineSprintSeasonModule*>(controller.FindModule(IOnlineSprintSeasonModule::s_ClassID));
    IModule* raceBehaviour = controller.FindModule(IGameModeRaceBehaviourModule::s_ClassID);
    if (mode != Mode::kSprintSeason) {
      EXPECT_EQ(season, nullptr);
      EXPECT_EQ(raceBehaviour, nullptr);
      continue;
    }
    ASSERT_NE(season, nullptr);
    EXPECT_EQ(raceBehaviour, &static_cast<OnlineSprintSeasonMacroController&>(controller).GetRaceStateChangeHelper());
    auto& conf = static_cast<GameData::OLSprintSeasonGameModeConf&>(*configuration);
    EXPECT_EQ(season->GetSeasonData(), &conf.GetSeasonState());
    // A won race in the first division: the standing moves once, however often it is recorded.
    conf.GetSeasonState().Before = {0, 0, 0};
    conf.GetLocalRaceItem().IsTimeValid = true;
    conf.GetLocalRaceItem().m_DidNotFinish = false;
    conf.GetLocalRaceItem().Position = 0;
    season->RecordRaceResult();
    EXPECT_FALSE(season->IsResultRecorded()) << "no race has left a result";
    conf.SetRaceResultPending(true);
    season->RecordRaceResult();
    EXPECT_TRUE(season->IsResultRecorded());
    EXPECT_EQ(conf.GetSeasonState().After.Races, 1);
    EXPECT_GT(conf.GetSeasonState().After.Points, 0);
    EXPECT_EQ(stats.m_oOnlineStats.SS_evo_Races, 1) << "into the player's statistics";
    stats.m_oOnlineStats.SS_evo_Races = 0;
    season->RecordRaceResult();
    EXPECT_EQ(stats.m_oOnlineStats.SS_evo_Races, 0) << "recorded already";
  }
}

class RaceSounds : public ISoundProviderConfig {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetMode(KIV::int32 value) override { mode = value; }
  void SetRaceProgress(bool over, KIV::int32 index, KIV::int32 place) override {
    raceOver = over;
    eventIndex = index;
    position = place;
  }
  void Apply() override { ++applied; }
  bool raceOver = false;
  KIV::int32 mode = -1, eventIndex = -7, position = 0;
  int applied = 0;
};
const ClassID RaceSounds::s_ClassID("OnlineModeTestRaceSounds", &ISoundProviderConfig::s_ClassID);

// The race's end steps reach each race mode's controller through its race-event module, as the
// online race finds it: the pre-finish timer's close is kept until the way back from the race.
TEST_F(OnlineModeTest, TheRaceEventModuleHandsTheRacesEndToTheModesController) {
  for (const Mode mode : {Mode::kQuickRace, Mode::kChampionship, Mode::kSprintSeason}) {
    SCOPED_TRACE(ModeName(mode));
    StartMode(mode);
    OnlineGameModeMacroController& controller = Of(*host);
    auto* events = static_cast<IRaceEventModule*>(controller.FindModule(IRaceEventModule::s_ClassID));
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(controller.GetRaceEventModule().GetTarget(), &controller);
    GameData::OLRaceGameModeConf* configuration = controller.GetConfiguration();
    ASSERT_NE(configuration, nullptr);
    configuration->m_ReservedIndex = 3;
    // The championship and the season tell the race sounds where they stand once the race is over.
    RaceSounds sounds;
    ASSERT_TRUE(controller.AddModule(&sounds));
    events->OnRaceOver();
    EXPECT_TRUE(configuration->m_bRaceOver);
    if (mode == Mode::kQuickRace) {
      EXPECT_EQ(sounds.applied, 0);
    } else {
      EXPECT_EQ(sounds.applied, 1);
      EXPECT_TRUE(sounds.raceOver);
      const GameData::EventContainer* event = configuration->GetEventContainer();
      EXPECT_EQ(sounds.eventIndex, event != nullptr ? event->CurrentEvent : -1);
      EXPECT_GE(sounds.position, 1);
    }
    controller.RemoveModule(&sounds);
    controller.OnEnterLabel("FromRace");
    EXPECT_FALSE(configuration->m_bRaceOver);
    EXPECT_EQ(configuration->m_ReservedIndex, -1);
  }
}

// A season race on both machines: the host's ends normally and costs nothing; the client leaves it
// before the end, so it counts for her as run without points and her level page shows the penalty
// once. The pages read her standing before and after it.
TEST_F(OnlineModeTest, ASeasonRaceMovesTheStandingOnceAndLeavingItEarlyCostsThePenalty) {
  StartMode(Mode::kSprintSeason);
  PlayLobbyToRiderSelection(Mode::kSprintSeason);
  for (ModePeer* peer : {host.get(), client.get()}) {
    FSMText64 out;
    out.Assign("EXIT_TO_RACE");
    ASSERT_TRUE(Of(*peer).HandleMenuLabel("EXIT_TO_RACE", out));
  }
  Run(2);
  SprintSeasonPagesAccess pages;
  auto seasonOf = [](ModePeer& peer) -> GameData::OLSprintSeasonGameModeConf& {
    return static_cast<GameData::OLSprintSeasonGameModeConf&>(*peer.controller->GetConfiguration());
  };
  auto eventsOf = [](ModePeer& peer) {
    return static_cast<IRaceEventModule*>(peer.controller->FindModule(IRaceEventModule::s_ClassID));
  };

  // The host's race ends normally; his rider has no result in it (the loopback sessions race no
  // weekend): nothing moves, and finishing is no penalty.
  stats.m_oOnlineStats.SS_evo_Races = 2;
  stats.m_oOnlineStats.SS_evo_Points = 10;
  eventsOf(*host)->OnRaceCompleted(0);
  Of(*host).OnEnterLabel("FromRace");
  EXPECT_EQ(stats.m_oOnlineStats.SS_evo_Races, 2);
  EXPECT_EQ(stats.m_oOnlineStats.SS_evo_Points, 10);
  EXPECT_FALSE(pages.HasPenalty(&Of(*host)));

  // The client's race: she leaves it before its end (her statistics are the same container here).
  stats.m_oOnlineStats.SS_evo_Races = 1;
  stats.m_oOnlineStats.SS_evo_Points = 20;
  eventsOf(*client)->OnRaceAbandoned(0);
  Of(*client).OnEnterLabel("FromRace_Forced");
  const GameData::SprintSeasonState& hers = seasonOf(*client).GetSeasonState();
  EXPECT_EQ(hers.After.Races, 2) << "the race she left counts";
  EXPECT_EQ(hers.After.Points, 20) << "without points";
  EXPECT_EQ(stats.m_oOnlineStats.SS_evo_Races, 2);
  EXPECT_TRUE(pages.HasPenalty(&Of(*client)));
  const Screens::SprintSeasonProgress* progress = pages.GetProgress(&Of(*client));
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->m_Previous.m_Races, 1);
  EXPECT_EQ(progress->m_Current.m_Races, 2);
  EXPECT_EQ(progress->m_Current.m_Points, 20u);
  EXPECT_EQ(progress->m_EarnedPoints, 0u);
  EXPECT_FALSE(progress->m_PositionValid) << "a race she left has no place";
  pages.ClearPenalty(&Of(*client));
  EXPECT_FALSE(pages.HasPenalty(&Of(*client)));
  Of(*client).OnEnterLabel("FromRace");
  EXPECT_EQ(stats.m_oOnlineStats.SS_evo_Races, 2) << "one race, one count";
  EXPECT_FALSE(pages.HasPenalty(&Of(*client)));

  // Her next race ends because everyone else left: no penalty, nothing counted.
  FSMText64 out;
  out.Assign("EXIT_TO_RACE");
  ASSERT_TRUE(Of(*client).HandleMenuLabel("EXIT_TO_RACE", out));
  eventsOf(*client)->OnRaceAbandoned(0);
  Of(*client).OnEnterLabel("FromRace_ErrorHostAlone");
  EXPECT_EQ(stats.m_oOnlineStats.SS_evo_Races, 2);
  EXPECT_FALSE(pages.HasPenalty(&Of(*client)));
  EXPECT_EQ(pages.GetProgress(nullptr), nullptr);
}

TEST_F(OnlineModeTest, TheHostsRaceSetUpReachesTheClientsConfiguration) {
  StartMode(Mode::kQuickRace);
  Run(5);  // the players' data goes round
  for (ModePeer* peer : {host.get(), client.get()}) {
    ASSERT_NE(peer->controller->GetConfiguration(), nullptr);
    ASSERT_NE(peer->controller->GetGameModeConfAccess(), nullptr);
  }
  // The client's configuration holds both players (the host's, from the welcome).
  EXPECT_EQ(client->controller->GetConfiguration()->GetParticipantsList()->GetUsed(), 2);
  EXPECT_EQ(client->controller->GetConfiguration()->GetLocalParticipantId(), ParticipantId(client->Id()));

  // The host's game is ready: it orders the grid and sends it with the start time.
  host->session->OnGameInitEnded();
  Run(2);
  const auto* hostGrid = host->controller->GetGameModeConfAccess()->GetParticipantList();
  const auto* clientGrid = client->controller->GetGameModeConfAccess()->GetParticipantList();
  ASSERT_GE(hostGrid->Count(), 1);
  ASSERT_EQ(clientGrid->Count(), hostGrid->Count());
  for (int i = 0; i < hostGrid->Count(); ++i) {
    EXPECT_EQ((*clientGrid)[i], (*hostGrid)[i]) << "grid place " << i;
  }
  auto* hostSide = static_cast<GameData::OLRaceModeAccess*>(host->controller->GetGameModeConfAccess());
  auto* clientSide = static_cast<GameData::OLRaceModeAccess*>(client->controller->GetGameModeConfAccess());
  EXPECT_EQ(clientSide->GetStartTime(), hostSide->GetStartTime());
  EXPECT_TRUE(clientSide->IsGridPending()) << "the client applies the host's order to its next event";
  EXPECT_EQ(loop.refused, 0);
}

// The match's settings as the service hands them to each machine that reaches the session: the
// template sets the configuration up from them, as the manager has it do.
void ConfigureFromMatch(ModePeer& peer, const std::vector<std::pair<const char*, KIV::uint32>>& elements) {
  ONLINE::MatchData& match = peer.session->GetMatchData();
  for (const auto& [name, value] : elements) {
    KVElement* element = match.FindElement(name);
    if (element == nullptr) {
      KVElement added;
      added.name = name;
      match.GetRoot().children.PushBack(added);
      element = match.FindElement(name);
    }
    ASSERT_NE(element, nullptr) << name;
    element->value.SetUInt(value);
  }
  peer.controller->GetSessionTemplate()->ConfigureFromMatch(*peer.session, match);
}

// The pages of one machine at a time: the session and the manager of the machine whose page acts.
class PeerPagesAccess : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override { return session; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return nullptr; }
  ONLINE::OnlineManagerBase* GetOnlineManager() override { return manager; }
  ONLINE::OnlineSessionBase* session = nullptr;
  ONLINE::OnlineManagerBase* manager = nullptr;
};

// Two players in the quick race's lobby: the client's "START" only says he is ready, the host's
// starts the match; the lobby state the host writes takes both machines through the track vote
// (its page shown to the winner) and the rider recap, whose clock sends everybody to the race; once
// the match-making service has both machines in game, each one's wait for the race goes on and its
// menus leave for the online quick race's race.
TEST_F(OnlineModeTest, TheHostsStartWithAClientInTheLobbyTakesBothMachinesToTheRace) {
  StartMode(Mode::kQuickRace);
  Run(5);
  for (ModePeer* peer : {host.get(), client.get()}) {
    ConfigureFromMatch(*peer, {{"category", GameDataIds::kMX1.GetHash()}, {"qualifying", 0}, {"racelength", 3}});
  }
  // Each machine's online module, which the online menus' controller holds in the game.
  OnlineModule hostOnline, clientOnline;
  ASSERT_TRUE(Of(*host).AddModule(&hostOnline));
  ASSERT_TRUE(Of(*client).AddModule(&clientOnline));
  PeerPagesAccess access;
  Screens::SetOnlinePagesAccess(&access);
  // The game's view of the mode for the lobby's pages.
  OnlineLobbyPagesAccess lobbyPages;
  Screens::SetOnlineLobbyAccess(&lobbyPages);
  auto on = [&](ModePeer& peer) {
    access.session = peer.session.get();
    access.manager = &peer.manager;
  };
  Of(*host).SetLobbyState(OnlineGameModeMacroController::kLobby);
  Run(2);
  pagetest::LabelSink hostSink, clientSink;
  on(*host);
  pagetest::PagePtr hostLobby = pagetest::MakePage("OL_LobbyMainController", host->controller.get(), &hostSink);
  ASSERT_NE(hostLobby, nullptr);
  hostLobby->OnEnter();
  on(*client);
  pagetest::PagePtr clientLobby = pagetest::MakePage("OL_LobbyMainController", client->controller.get(), &clientSink);
  ASSERT_NE(clientLobby, nullptr);
  clientLobby->OnEnter();

  pagetest::Act(*clientLobby, "START");
  Run(2);
  EXPECT_EQ(host->session->GetPlayerStatus(kClientId), ONLINE::kStatusReady);
  EXPECT_EQ(host->HostStep(), OnlineGameModeMacroController::kLobby) << "a client starts nothing";
  EXPECT_EQ(client->matchMaker.m_startRequests, 0);
  on(*host);
  pagetest::Act(*hostLobby, "START");
  pagetest::Act(*hostLobby, "START");
  EXPECT_EQ(host->matchMaker.m_startRequests, 1) << "one start";
  Run(2);
  EXPECT_EQ(host->HostStep(), OnlineGameModeMacroController::kLobbyTrackVoteStart);

  // The vote opens on both machines; its clock runs out and the host's page shows the winner.
  RunMs(OnlineGameModeMacroController::kVoteAnnounceMs + 100);
  for (ModePeer* peer : {host.get(), client.get()}) {
    EXPECT_EQ(TakeLabels(*peer), std::vector<std::string>{"TrackSelectionLabel"}) << std::hex << peer->Id();
  }
  RunMs(OnlineGameModeMacroController::kVoteTimeMs + 200);
  const CObjectId voted = Of(*host).GetLobbyChoice().TrackId;
  EXPECT_FALSE(voted.IsEmpty()) << "the vote's winner is the lobby's track";
  on(*host);
  pagetest::PagePtr vote = pagetest::MakePage("OL_TrackVotingSelectionController", host->controller.get(), &hostSink);
  ASSERT_NE(vote, nullptr);
  vote->OnEnter();
  pagetest::Act(*vote, "WINNER_END");
  Run(2);
  for (ModePeer* peer : {host.get(), client.get()}) {
    EXPECT_EQ(TakeLabels(*peer), std::vector<std::string>{"LobbyPreRaceLabel"}) << std::hex << peer->Id();
    EXPECT_EQ(StateOf(*peer), ONLINE::LobbyPreRaceSessionState::kId);
  }
  // The host's race is ridden on the vote's winner (the clients hear it through the session's data,
  // whose send asks the process's one online manager whether it hosts: played by the program test).
  GameData::OLRaceGameModeConf* configuration = host->controller->GetConfiguration();
  ASSERT_NE(configuration, nullptr);
  ASSERT_NE(configuration->GetPlayerChoice(), nullptr);
  EXPECT_EQ(configuration->GetPlayerChoice()->TrackId, voted);

  // The rider recap's clock runs out on the host, whose session goes to the race first.
  RunMs(ONLINE::SessionTemplate::kRiderSelectionMs - 1000);
  EXPECT_TRUE(TakeLabels(*host).empty()) << "not before the recap's clock has run out";
  RunMs(1500);
  EXPECT_EQ(TakeLabels(*host), std::vector<std::string>{"GotoRaceExitLabel"});
  EXPECT_EQ(host->matchMaker.m_startRequests, 2) << "the match is started again for the race";
  // The service has both machines start the game: the client follows, the host confirms the
  // start once he has both riders' race data. The race's loading gets half a minute before a
  // machine that never confirms it is kicked.
  struct LoadingTimeout {
    KIV::uint32 kept = ONLINE::OnlineSession::s_GoToRaceTimeout;
    ~LoadingTimeout() { ONLINE::OnlineSession::s_GoToRaceTimeout = kept; }
  } loadingTimeout;
  ONLINE::OnlineSession::s_GoToRaceTimeout = 30000;
  SetState(ONLINE::kMMStartSent);
  host->session->OnGameStarting();
  client->session->OnGameStarting();
  Run(2);
  EXPECT_EQ(TakeLabels(*client), std::vector<std::string>{"GotoRaceExitLabel"});
  SetState(ONLINE::kMMInGame);

  // Each machine's wait for the race goes on, and its menus leave for the quick race's race.
  for (ModePeer* peer : {host.get(), client.get()}) {
    SCOPED_TRACE(peer == host.get() ? "host" : "client");
    on(*peer);
    pagetest::LabelSink sink;
    pagetest::PagePtr wait = pagetest::MakePage("OL_GoingToRaceMainController", peer->controller.get(), &sink);
    ASSERT_NE(wait, nullptr);
    wait->Update(1.0f / 60.0f);
    EXPECT_EQ(sink.labels, pagetest::Labels{"PROCEED"});
    EXPECT_NE(peer->session->FindSyncTask(ONLINE::OnlineSession::kGoToRaceTask), nullptr)
        << "the barrier the race's loading confirms";
    EXPECT_TRUE(peer->controller->IsConfigurationEventOpen()) << "the rider recap opened the race's event";
    FSMText64 out;
    out.Assign("EXIT_TO_RACE");
    EXPECT_TRUE(peer->controller->HandleMenuLabel("EXIT_TO_RACE", out));
    EXPECT_STREQ(out.c_str(), "EXIT_TO_RACE_ONLINE_QR_RACE");
  }
  Run(2);
  EXPECT_EQ(host->HostStep(), OnlineGameModeMacroController::kLobbyRace);
  for (ModePeer* peer : {host.get(), client.get()}) EXPECT_EQ(StateOf(*peer), ONLINE::RaceSessionState::kId);
  EXPECT_EQ(loop.refused, 0);
  // Back from the race the next wait waits for the next race start.
  on(*host);
  Of(*host).OnEnterLabel("FromRace");
  EXPECT_EQ(TakeLabels(*host), std::vector<std::string>{"BackLevelUPLabel"});
  pagetest::LabelSink after;
  pagetest::PagePtr nextWait = pagetest::MakePage("OL_GoingToRaceMainController", host->controller.get(), &after);
  nextWait->Update(1.0f / 60.0f);
  EXPECT_TRUE(after.labels.empty());
  nextWait.reset();
  vote.reset();
  hostLobby.reset();
  clientLobby.reset();
  Screens::SetOnlinePagesAccess(nullptr);
  Screens::SetOnlineLobbyAccess(nullptr);
  StopMode();
}


std::vector<KIV::uint64> AIKeys(const GameData::ParticipantsList& list) {
  std::vector<KIV::uint64> keys;
  for (int i = 0; i < list.GetUsed(); ++i) {
    if (list.GetParticipant(i)->HasAllFlagBits(GameData::OLGameModeConf::kFlagAI)) keys.push_back(list.GetParticipant(i)->GetId().GetKey());
  }
  return keys;
}

// What the lobby pages read of the mode in the game: the match's settings as the configuration took
// them (mode, category, laps, qualifying, collisions, the computer riders and their level), the
// session's record of the mode and the race event's riders; nothing without a mode.
TEST_F(OnlineModeTest, TheLobbyPagesReadTheMatchSettingsTheModesConfigurationTook) {
  StartMode(Mode::kQuickRace);
  Run(5);
  // The race options the online menus' controller hands the mode in the game (the main menu's).
  GameData::RaceOptions raceOptions;
  // The mode goes before the options it was handed.
  struct AtEnd {
    std::function<void()> run;
    ~AtEnd() { run(); }
  } modeGoesFirst{[this] { StopMode(); }};
  host->controller->GetConfiguration()->m_pRaceOptions = &raceOptions;
  ConfigureFromMatch(*host, {{"category", GameDataIds::kMX1.GetHash()}, {"ai", CObjectId("AI_MEDIUM").GetHash()},
                             {"qualifying", 1}, {"collisions", 0}, {"racelength", 4}});
  OnlineLobbyPagesAccess access;
  const Screens::OnlineLobbyConfiguration* config = access.GetLobbyConfiguration(host->controller.get());
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->m_GameModeId, GameDataIds::kOnlineQuickRace);
  EXPECT_EQ(config->m_CategoryId, GameDataIds::kMX1);
  EXPECT_EQ(config->m_RaceLength, 4u);
  EXPECT_EQ(config->m_Laps, 4u);
  EXPECT_TRUE(config->m_Qualifying);
  EXPECT_FALSE(config->m_Collisions);
  EXPECT_TRUE(config->m_AiEnabled);
  const DB::AiDifficulty* level = DB::FindAiDifficulty(config->m_AiLevelId);
  ASSERT_NE(level, nullptr) << "a level the header can name";
  EXPECT_EQ(level->m_Value, DB::FindAiDifficulty(CObjectId("AI_MEDIUM"))->m_Value);
  GameData::ParticipantsList* riders = host->controller->GetConfiguration()->GetParticipantsList();
  EXPECT_EQ(config->m_pParticipants, riders);
  EXPECT_EQ(config->m_NumAIRiders, static_cast<KIV::uint32>(AIKeys(*riders).size()));
  EXPECT_GT(config->m_NumAIRiders, 0u);
  EXPECT_EQ(access.GetSessionData(host->session.get()), host->DataModule()->GetSessionData().Get());
  EXPECT_EQ(access.GetRaceEventParticipants(host->controller.get()), riders);
  EXPECT_EQ(access.GetLobbyConfiguration(nullptr), nullptr);
  EXPECT_EQ(access.GetSessionData(nullptr), nullptr);
}

TEST_F(OnlineModeTest, TheQuickRaceFillsItsFieldWithTheRostersAIRidersAndTheHostsGridOfThemReachesTheClient) {
  StartMode(Mode::kQuickRace);
  Run(5);
  const std::vector<std::pair<const char*, KIV::uint32>> match = {
      {"category", GameDataIds::kMX1.GetHash()}, {"ai", CObjectId("AI_MEDIUM").GetHash()},
      {"qualifying", 0}, {"collisions", 1}, {"racelength", 3}};
  for (ModePeer* peer : {host.get(), client.get()}) ConfigureFromMatch(*peer, match);
  auto* hostConf = dynamic_cast<GameData::OLQuickRaceGameModeConf*>(host->controller->GetConfiguration());
  auto* clientConf = dynamic_cast<GameData::OLQuickRaceGameModeConf*>(client->controller->GetConfiguration());
  ASSERT_NE(hostConf, nullptr);
  ASSERT_NE(clientConf, nullptr);

  // Each machine fills the same field from the sample database's MX1 roster: its first twelve fixed
  // riders, named after them.
  std::vector<KIV::uint64> field;
  for (const char* rider : {"PIL_01", "PIL_02", "PIL_03", "PIL_04", "PIL_05", "PIL_07", "PIL_08", "PIL_09", "PIL_10",
                            "PIL_11", "PIL_12", "PIL_13"}) {
    field.push_back(CObjectId(rider).ToUInt64());
  }
  EXPECT_EQ(AIKeys(*hostConf->GetParticipantsList()), field);
  EXPECT_EQ(AIKeys(*clientConf->GetParticipantsList()), field);
  EXPECT_TRUE(clientConf->GetSessionInfo()->IsAiEnabled());
  EXPECT_EQ(clientConf->GetSessionInfo()->GetCategoryId(), GameDataIds::kMX1);

  // The host's race takes the players and fills the twelve places with AI riders by priority (the
  // roster's order without a qualifying); its grid puts the players first, by key. Each machine's
  // configuration holds both players, the host's own among them.
  std::vector<KIV::uint64> players;
  const GameData::ParticipantsList& hostList = *hostConf->GetParticipantsList();
  for (int i = 0; i < hostList.GetUsed(); ++i) {
    if (hostList.GetParticipant(i)->HasAllFlagBits(GameData::OLGameModeConf::kFlagHuman)) players.push_back(hostList.GetParticipant(i)->GetId().GetKey());
  }
  std::sort(players.begin(), players.end());
  EXPECT_EQ(players, (std::vector<KIV::uint64>{host->Id(), client->Id()}));
  EXPECT_EQ(hostConf->GetLocalParticipantId(), ParticipantId(host->Id()));
  GameData::RaceEvent race;
  race.GetData().AllParticipantsList = hostConf->GetParticipantsList();
  GameData::PickOnlineRacers(race, &hostConf->GetRaceAIPriority());
  ASSERT_EQ(race.GetData().SessionParticipants.Count(), GameData::kOnlineRacers);
  hostConf->m_pCurrentRaceEvent = &race;
  host->session->OnGameInitEnded();
  Run(2);
  const KIV::CGrowableArray<ParticipantId>& grid = race.GetData().GridOrder;
  ASSERT_EQ(grid.Count(), GameData::kOnlineRacers);
  const int humans = static_cast<int>(players.size());
  for (int i = 0; i < grid.Count(); ++i) {
    EXPECT_EQ(grid[i].GetKey(), i < humans ? players[i] : field[i - humans]) << "grid place " << i;
  }

  // The client prepares its race: the host's grid, every place a rider its own field holds.
  auto* clientSide = static_cast<GameData::OLRaceModeAccess*>(client->controller->GetGameModeConfAccess());
  ASSERT_TRUE(clientSide->IsGridPending());
  GameData::RaceEvent clientRace;
  clientConf->m_pCurrentRaceEvent = &clientRace;
  clientSide->ApplyPendingGrid();
  ASSERT_EQ(clientRace.GetData().GridOrder.Count(), grid.Count());
  for (int i = 0; i < grid.Count(); ++i) {
    EXPECT_EQ(clientRace.GetData().GridOrder[i], grid[i]) << "grid place " << i;
    EXPECT_NE(clientConf->GetParticipantsList()->FindParticipant(grid[i]), nullptr) << "grid place " << i;
  }
  EXPECT_FALSE(clientSide->IsGridPending());
  hostConf->m_pCurrentRaceEvent = nullptr;
  clientConf->m_pCurrentRaceEvent = nullptr;
  EXPECT_EQ(loop.refused, 0);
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
  const int sent = SessionDataSent();
  Of(*client).SetLobbyState(OnlineGameModeMacroController::kLobby);
  Run(2);
  EXPECT_EQ(SessionDataSent(), sent);
  EXPECT_EQ(host->HostStep(), OnlineGameModeMacroController::kLobbyRiderSelection);
  EXPECT_EQ(StateOf(*client), ONLINE::LobbyPreRaceSessionState::kId);
  // A lobby state no mode has puts every machine in the default state, with no label.
  Of(*host).SetLobbyState(9);
  Run(2);
  for (ModePeer* peer : {host.get(), client.get()}) {
    EXPECT_EQ(StateOf(*peer), ONLINE::DefaultSessionState::kId);
    EXPECT_TRUE(TakeLabels(*peer).empty());
  }
}

// A player joining a lobby already under way hears the host's lobby state from the session data
// the host sends him, and his pages follow it.
TEST_F(OnlineModeTest, APlayerJoiningLateFollowsTheLobbyStateAlreadyWritten) {
  StartMode(Mode::kChampionship);
  Of(*host).SetLobbyState(OnlineGameModeMacroController::kLobby);
  Run(1);
  ModePeer& late = AddThird();
  ASSERT_NE(late.session, nullptr);
  late.controller->GetLobbyChoice().CategoryId = GameDataIds::kMX1;
  late.controller->OnSessionReached(late.session.get(), true);
  Join(late, u"Late Lenny");
  Run(2);
  EXPECT_EQ(StateOf(late), ONLINE::LobbySessionState::kId);
  FSMText64 out;
  late.controller->HandleMenuLabel("DECIDE_TRANS_AFT_L_LOAD", out);
  EXPECT_EQ(TakeLabels(late), std::vector<std::string>{"LobbyLabel"});
  EXPECT_EQ(loop.refused, 0);
}

// The session asks the controller for the local player's data: his online record goes with it to
// the others, and the host publishes his retire percentage as the match's limit.
TEST_F(OnlineModeTest, EachMachineSendsTheLocalPlayersFilledDataAndTheHostPublishesItsRetireLimit) {
  stats.m_oOnlineStats.m_uiHeader1 = 10;  // started
  stats.m_oOnlineStats.m_uiHeader0 = 7;   // finished
  stats.m_oOnlineStats.RaceVictories = 4;
  stats.m_oOnlineStats.SecondsPlayed = 3600;
  StartMode(Mode::kSprintSeason);
  const ONLINE::PlayerDataRef seen = host->session->GetPlayerData(kClientId);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->RetireRate, 30);
  EXPECT_EQ(seen->RaceVictories, 4);
  EXPECT_EQ(seen->SecondsPlayed, 3600u);
  const KVElement* limit = host->session->GetMatchData().FindElement("maxretire");
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->value.GetUInt(), 30u);
  // A broken counter (finishes above starts) shows the worst rate, never a wrapped one.
  stats.m_oOnlineStats.m_uiHeader0 = 12;
  ONLINE::PlayerData record;
  Of(*client).FillLocalPlayerData(&record);
  EXPECT_EQ(record.RetireRate, 100);
  EXPECT_EQ(limit->value.GetUInt(), 30u) << "a client publishes nothing";
  // The session may outlive its controller: it fills nothing more through the controller gone, and
  // its game-mode module no longer drives the configuration that went with it.
  const auto raceModeConfiguration = [](ONLINE::OnlineSessionBase& session) -> ONLINE::IGameModeConfAccess* {
    for (ONLINE::ISessionModule* module : session.GetGameModules()) {
      if (auto* raceMode = dynamic_cast<ONLINE::RaceModeSessionModule*>(module)) return raceMode->GetConfiguration();
    }
    return nullptr;
  };
  EXPECT_NE(raceModeConfiguration(*client->session), nullptr) << "the sprint season's configuration is driven";
  client->controller.reset();
  EXPECT_EQ(raceModeConfiguration(*client->session), nullptr);
  client->session->GetPlayerGameDataModule().FillLocalPlayerData();
  const ONLINE::PlayerDataRef own = client->session->GetPlayerData(kClientId);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->RetireRate, 30);
}

// The controller gives the game's online manager its template and takes it back when it goes; a
// controller without a template (track domination) gives none.
TEST_F(OnlineModeTest, TheGamesOnlineManagerBuildsWithTheTemplateOfTheLivingController) {
  NET::MessageListenerTable table;
  NET::SetMessageListenerTableForTests(&table);
  auto manager = std::make_unique<ONLINE::CZL_OnlineManager>(new onlinetest::FakeMatchMaker(onlinetest::kHostId));
  NET::SetMessageListenerTableForTests(nullptr);
  ASSERT_EQ(ONLINE::CZL_OnlineManager::GetInstance(), manager.get());
  for (Mode mode : {Mode::kQuickRace, Mode::kChampionship, Mode::kSprintSeason}) {
    SCOPED_TRACE(ModeName(mode));
    auto controller = MakeController(mode);
    ASSERT_NE(controller->GetSessionTemplate(), nullptr);
    EXPECT_EQ(manager->GetTemplate(), controller->GetSessionTemplate());
    EXPECT_EQ(controller->GetSessionTemplate()->GetOwner(), controller.get());
    controller.reset();
    EXPECT_EQ(manager->GetTemplate(), nullptr);
  }
  OnlineQuickRaceMacroController quickRace(nullptr);
  {
    OnlineTrackDominationMacroController domination(nullptr);
    EXPECT_EQ(domination.GetSessionTemplate(), nullptr);
  }
  EXPECT_EQ(manager->GetTemplate(), quickRace.GetSessionTemplate()) << "another controller's going keeps it";
}

// The director starts a mode's controller before it builds the mode's menu machine: how the match
// was entered still reaches the machine once it is attached, for the quick race and the
// championship ("IsJoiningSession" after the session list, "IsQuickJoiningSession" after the quick
// match, "IsCreatingSession" after match creation).
TEST_F(OnlineModeTest, TheSessionEntryReachesTheMenusAttachedAfterTheStart) {
  NET::MessageListenerTable table;
  NET::SetMessageListenerTableForTests(&table);
  auto manager = std::make_unique<ONLINE::CZL_OnlineManager>(new onlinetest::FakeMatchMaker(onlinetest::kClientId));
  NET::SetMessageListenerTableForTests(nullptr);
  struct Case {
    KIV::int32 kind;
    const char* set;
  };
  for (Mode mode : {Mode::kQuickRace, Mode::kChampionship}) {
    for (const Case& c : {Case{ONLINE::OnlineManagerBase::kEntrySearchResults, "IsJoiningSession"},
                          Case{ONLINE::OnlineManagerBase::kEntryQuickMatch, "IsQuickJoiningSession"},
                          Case{ONLINE::OnlineManagerBase::kEntryCreated, "IsCreatingSession"}}) {
      SCOPED_TRACE(std::string(ModeName(mode)) + " " + c.set);
      manager->SetEntryKind(c.kind);
      auto controller = MakeController(mode);
      controller->Start();
      flowtest::FakeMenu menu;
      controller->SetParameterHandler(&menu);
      for (const char* name : {"IsJoiningSession", "IsQuickJoiningSession", "IsCreatingSession"}) {
        const FSMParameter* parameter = menu.GetParameters().Find(name);
        ASSERT_NE(parameter, nullptr) << name;
        EXPECT_EQ(parameter->Value, std::string(name) == c.set) << name;
      }
      controller->SetParameterHandler(nullptr);
    }
  }
}

// The host's machine goes: the client's session loses its host and the error module posts the lost
// connection to the controller there.
TEST_F(OnlineModeTest, TheHostLeavingSendsTheClientOut) {
  for (Mode mode : {Mode::kQuickRace, Mode::kChampionship, Mode::kSprintSeason}) {
    SCOPED_TRACE(ModeName(mode));
    StartMode(mode);
    PlayLobbyToRiderSelection(mode);
    // (One process holds both machines: the host's controller goes with its machine.)
    host->controller.reset();
    Leave(*host);
    EXPECT_TRUE(client->recorder.Saw(ONLINE::kNotePlayerLost, kHostId)) << "the client's session lost its host";
    EventRegistry::GetInstance()->RaiseEvent("ERROR_POST/Online/HostConnection/Lost", nullptr, nullptr);
    EXPECT_EQ(TakeLabels(*client), std::vector<std::string>{"ErrorSessionLeave"});
  }
}

// The client's machine goes: the host is alone. The quick race and championship take the lobby back
// (written to the session data), the sprint season goes back to the online menus.
TEST_F(OnlineModeTest, ALoneHostGoesBackToItsLobbyOrToTheOnlineMenus) {
  struct Case {
    Mode mode;
    std::vector<std::string> labels;
    int lobbyState;
    const char* sessionState;
  };
  const Case cases[] = {
      {Mode::kQuickRace, {"LobbyLabel"}, OnlineGameModeMacroController::kLobby, ONLINE::LobbySessionState::kId},
      {Mode::kChampionship, {"LobbyLabel"}, OnlineGameModeMacroController::kLobby, ONLINE::LobbySessionState::kId},
      {Mode::kSprintSeason, {"ExitToOnlineMenuLabel"}, OnlineGameModeMacroController::kLobbyRiderSelection,
       ONLINE::LobbyPreRaceSessionState::kId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeName(c.mode));
    StartMode(c.mode);
    PlayLobbyToRiderSelection(c.mode);
    client->controller.reset();
    Leave(*client);
    EXPECT_TRUE(host->recorder.Saw(ONLINE::kNotePlayerLost, kClientId));
    TakeLabels(*host);
    EventRegistry::GetInstance()->RaiseEvent("ERROR_POST/Online/HostConnection/HostAlone", nullptr, nullptr);
    EXPECT_EQ(TakeLabels(*host), c.labels);
    EXPECT_EQ(host->HostStep(), c.lobbyState);
    Run(1);
    EXPECT_EQ(StateOf(*host), c.sessionState);
  }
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
}

// The lobby's rider selection starts the configuration's next event on both machines, so the race
// leaves for the event that runs and the configuration has a race event to take its results; the
// way back from the race ends it once, however many of the return steps come.
TEST_F(OnlineModeTest, TheRiderSelectionStartsTheConfigurationsEventAndTheReturnFromTheRaceEndsIt) {
  struct Case {
    Mode mode;
    const char* raceLabel;
  };
  const Case cases[] = {
      {Mode::kQuickRace, "EXIT_TO_RACE_ONLINE_QR_RACE"},
      {Mode::kChampionship, "EXIT_TO_RACE_ONLINE_CH_RACE"},
      {Mode::kSprintSeason, "EXIT_TO_RACE_ONLINE_SS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeName(c.mode));
    StartMode(c.mode);
    Run(5);
    for (ModePeer* peer : {host.get(), client.get()}) {
      ConfigureFromMatch(*peer, {{"category", GameDataIds::kMX1.GetHash()}, {"qualifying", 0}, {"racelength", 3}});
      EXPECT_FALSE(Of(*peer).IsConfigurationEventOpen()) << "the lobby alone starts no event";
    }
    PlayLobbyToRiderSelection(c.mode);
    for (ModePeer* peer : {host.get(), client.get()}) {
      GameData::OLRaceGameModeConf* configuration = Of(*peer).GetConfiguration();
      ASSERT_NE(configuration, nullptr);
      EXPECT_TRUE(Of(*peer).IsConfigurationEventOpen());
      EXPECT_NE(configuration->m_pCurrentRaceEvent, nullptr) << "the event tree reached its race event";
    }
    GameData::RaceEvent* const raced = Of(*host).GetConfiguration()->m_pCurrentRaceEvent;
    FSMText64 out;
    out.Assign("EXIT_TO_RACE");
    EXPECT_TRUE(Of(*host).HandleMenuLabel("EXIT_TO_RACE", out));
    EXPECT_STREQ(out.c_str(), c.raceLabel);
    Run(2);
    // The race's exit step and then the director's entry label.
    for (int i = 0; i < 2; ++i) Of(*host).OnEnterLabel("FromRace");
    EXPECT_FALSE(Of(*host).IsConfigurationEventOpen());
    EXPECT_EQ(Of(*host).GetConfiguration()->m_pCurrentRaceEvent, raced) << "ending the event advances nothing";
    EXPECT_EQ(loop.refused, 0);
  }
}

// The championship's tree is the online module's current event, which the lobby's table and its
// points column read, from the rider selection on; the mode's end lets the module go of it, and a
// quick race sets none.
TEST_F(OnlineModeTest, TheChampionshipsTreeIsTheOnlineModulesCurrentEventUntilTheModeStops) {
  for (Mode mode : {Mode::kChampionship, Mode::kQuickRace}) {
    SCOPED_TRACE(ModeName(mode));
    StartMode(mode);
    Run(5);
    for (ModePeer* peer : {host.get(), client.get()}) {
      ConfigureFromMatch(*peer, {{"category", GameDataIds::kMX1.GetHash()}, {"qualifying", 0}, {"racelength", 3}});
    }
    OnlineModule hostOnline, clientOnline;
    ASSERT_TRUE(Of(*host).AddModule(&hostOnline));
    ASSERT_TRUE(Of(*client).AddModule(&clientOnline));
    PlayLobbyToRiderSelection(mode);
    Run(1);
    for (auto [peer, online] : {std::pair{host.get(), &hostOnline}, std::pair{client.get(), &clientOnline}}) {
      SCOPED_TRACE(peer == host.get() ? "host" : "client");
      GameData::EventContainer* tree = Of(*peer).GetConfiguration()->GetEventContainer();
      if (mode == Mode::kChampionship) {
        ASSERT_NE(tree, nullptr) << "the rider selection made the championship's tree";
        EXPECT_EQ(online->GetCurrentEventContainer(), tree);
        Of(*peer).Stop();
      }
      EXPECT_EQ(online->GetCurrentEventContainer(), nullptr);
    }
    StopMode();
  }
}

// After a finished race in game the quick race and championship save the player's statistics: a
// write that succeeds leaves no result pending, one that fails keeps it pending and unsaved.
TEST_F(OnlineModeTest, AFinishedRaceSavesTheStatisticsAndAFailedWriteKeepsTheResultPending) {
  struct Case {
    Mode mode;
    bool writesEnabled;  // off: the write is skipped and reported as a success at once
    bool saved;
  };
  const Case cases[] = {
      {Mode::kQuickRace, false, true},
      {Mode::kQuickRace, true, false},  // no profile storage here: the write fails
      {Mode::kChampionship, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeName(c.mode));
    StartMode(c.mode);
    OnlineModule online;
    online.SetStatsWritesEnabled(c.writesEnabled);
    OnlineGameModeMacroController& mode = Of(*client);
    ASSERT_TRUE(mode.AddModule(&online));
    mode.OnNotify(client->session.get(), OnlineGameModeMacroController::kNoteGameEnded, 0);
    EXPECT_FALSE(mode.IsResultPending()) << "outside the match's race nothing is saved";
    EXPECT_TRUE(online.IsStatsSaved());
    SetState(ONLINE::kMMInGame);
    mode.OnNotify(client->session.get(), OnlineGameModeMacroController::kNoteGameEnded, 0);
    EXPECT_TRUE(online.HasStatsWriteEnded());
    EXPECT_EQ(online.IsStatsSaved(), c.saved);
    EXPECT_EQ(mode.IsResultPending(), !c.saved);
    mode.RemoveModule(&online);
  }
}

TEST_F(OnlineModeTest, TheChampionshipHostsGridOrderReachesTheClientsConfiguration) {
  StartMode(Mode::kChampionship);
  Run(10);
  auto* hostConf = dynamic_cast<GameData::OLChampionshipGameModeConf*>(host->controller->GetConfiguration());
  auto* clientConf = dynamic_cast<GameData::OLChampionshipGameModeConf*>(client->controller->GetConfiguration());
  ASSERT_NE(hostConf, nullptr);
  ASSERT_NE(clientConf, nullptr);
  EXPECT_EQ(host->controller->GetGameModeConfAccess(), hostConf);
  // The client's player joined the host's championship.
  GameData::ParticipantsList* list = hostConf->GetParticipantsList();
  ASSERT_NE(list, nullptr);
  const ONLINE::PlayerDataRef joined = host->session->GetPlayerData(kClientId);
  ASSERT_TRUE(joined);
  ASSERT_NE(list->FindParticipant(ParticipantId(joined->Key)), nullptr);
  // A stand-in AI rider so that the order has more than one place.
  GameData::Participant* ai = list->AddParticipant(ParticipantId(0x7700));
  ASSERT_NE(ai, nullptr);
  ai->AddFlagBits(GameData::OLGameModeConf::kFlagAI);

  // The host's race event lists its participants last first (the AI rider first); with no standings
  // yet the grid puts the players first, by key.
  GameData::RaceEvent race;
  for (int i = list->GetUsed() - 1; i >= 0; --i) race.AddSessionParticipant(list->GetParticipant(i)->GetId());
  hostConf->m_pCurrentRaceEvent = &race;
  // The game's init end: the host orders its grid and sends the race set-up.
  host->session->OnGameInitEnded();
  ASSERT_EQ(race.GetData().GridOrder.Count(), list->GetUsed());
  EXPECT_EQ(race.GetData().GridOrder[race.GetData().GridOrder.Count() - 1].GetKey(), 0x7700u);
  for (int i = 1; i + 1 < race.GetData().GridOrder.Count(); ++i) {
    EXPECT_LT(race.GetData().GridOrder[i - 1].GetKey(), race.GetData().GridOrder[i].GetKey()) << "players by key";
  }
  Run(3);

  // The client has no race event yet: the order waits, then goes to its grid once it has one.
  ASSERT_TRUE(clientConf->m_bGridPending);
  GameData::RaceEvent clientRace;
  clientConf->m_pCurrentRaceEvent = &clientRace;
  clientConf->ApplyStartingGrid(clientConf->m_aPendingGridKeys);
  ASSERT_EQ(clientRace.GetData().GridOrder.Count(), race.GetData().GridOrder.Count());
  for (int i = 0; i < race.GetData().GridOrder.Count(); ++i) {
    EXPECT_EQ(clientRace.GetData().GridOrder[i].GetKey(), race.GetData().GridOrder[i].GetKey()) << "grid slot " << i;
  }
  hostConf->m_pCurrentRaceEvent = nullptr;
  clientConf->m_pCurrentRaceEvent = nullptr;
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

// A game mode shows the session's errors through "OnlineSessionErrors" while it lives and the race's
// through "OnlineRaceErrors" from its race exit until the return from the race.
TEST(OnlineGameModeController, TheSessionAndRaceErrorContextsComeAndGoWithTheModeAndItsRaces) {
  ErrorModule errors;
  CMacroController menus(nullptr);
  menus.AddModule(&errors);
  {
    OnlineQuickRaceMacroController mode(nullptr);
    const ErrorContext* session = mode.GetSessionErrorContext();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetId(), CObjectId("OnlineSessionErrors"));
    EXPECT_EQ(errors.GetContexts(), std::vector<IErrorContext*>{const_cast<ErrorContext*>(session)});
    const auto text = [](const ErrorContext* context, const char* error) -> std::string {
      const auto* dialog = dynamic_cast<const BlockingDialogErrorHandler*>(context->FindById(CObjectId(error)));
      return dialog != nullptr ? dialog->GetTextKey() : "";
    };
    EXPECT_EQ(text(session, "Error_Online_HostConnection_HostAlone"), "DIALOG_OL_HOST_ALONE");
    EXPECT_EQ(text(session, "Error_Online_PSVITAResume"), "DIALOG_OL_HOST_ON_RESUME");
    EXPECT_EQ(session->GetHandlerCount(), 3);
    EXPECT_EQ(mode.GetRaceErrorContext(), nullptr);

    for (const char* back : {"FromRace", "FromRace_Error"}) {
      FSMText64 out;
      mode.ExitToRace(out);
      const ErrorContext* race = mode.GetRaceErrorContext();
      ASSERT_NE(race, nullptr);
      EXPECT_EQ(race->GetId(), CObjectId("OnlineRaceErrors"));
      EXPECT_EQ(race->GetHandlerCount(), 5);
      EXPECT_EQ(text(race, "Error_Online_HostConnection_Lost"), "DIALOG_OL_HOST_CONN_GAME");
      EXPECT_EQ(text(race, "Error_Online_Service_Cable"), "DIALOG_OL_NETWORK_ERROR_GAME");
      ASSERT_EQ(errors.GetContexts().size(), 2u);
      EXPECT_EQ(errors.GetContexts().back(), race) << "the race's is the newest";
      EXPECT_TRUE(mode.ClearExitTransition(back));
      EXPECT_EQ(mode.GetRaceErrorContext(), nullptr) << back;
      EXPECT_EQ(errors.GetContexts().size(), 1u) << back;
    }

    mode.OnProfileChangeRequest();
    EXPECT_TRUE(errors.IsIgnoringHandlerNotifications());
    errors.SetIgnoreHandlerNotifications(false);
    mode.OnInviteRequest();
    EXPECT_TRUE(errors.IsIgnoringHandlerNotifications());
    FSMText64 out;
    mode.ExitToRace(out);
  }
  EXPECT_TRUE(errors.GetContexts().empty()) << "both contexts go with the mode";
  menus.RemoveModule(&errors);
}

// The sprint season's race helper follows the race it was handed, and only while it runs: the
// race's state-change request switches it to its game state (the race tells of the switch, 228).
TEST(OLRaceStateChangeHelperTest, TheRaceHandedOverSwitchesToItsGameStateOnItsRequest) {
  struct Changes : IObject {
    void OnNotify(IObject*, int code, int) override { codes.push_back(code); }
    std::vector<int> codes;
  };
  OLRaceStateChangeHelper helper;
  {
    CRace race;
    race.MakeCurrent();
    Changes changes;
    race.AddObserver(&changes);
    race.Notify(OLRaceStateChangeHelper::kNoteStateChange, 0);
    EXPECT_EQ(changes.codes, std::vector<int>{OLRaceStateChangeHelper::kNoteStateChange}) << "not handed over yet";
    helper.AttachRace(race, nullptr);
    changes.codes.clear();
    race.Notify(OLRaceStateChangeHelper::kNoteStateChange - 1, 0);
    race.Notify(OLRaceStateChangeHelper::kNoteStateChange, 0);
    EXPECT_EQ(changes.codes, (std::vector<int>{OLRaceStateChangeHelper::kNoteStateChange - 1,
                                               OLRaceStateChangeHelper::kNoteStateChange, 228}));
    helper.DetachRace();
    changes.codes.clear();
    race.Notify(OLRaceStateChangeHelper::kNoteStateChange, 0);
    EXPECT_EQ(changes.codes, std::vector<int>{OLRaceStateChangeHelper::kNoteStateChange}) << "let go";
    helper.AttachRace(race, nullptr);
    race.RemoveObserver(&changes);
  }
  // The race went first: letting it go later touches nothing.
  EXPECT_EQ(GetCurrentRace(), nullptr);
  helper.DetachRace();
  EXPECT_EQ(helper.GetRace(), nullptr);
}

// The track domination's configuration is the lobby's once the mode starts.
TEST(OnlineTrackDominationTest, TheLobbyHoldsTheModesConfigurationOnceStarted) {
  OnlineTrackDominationMacroController controller(nullptr);
  controller.Start();
  EXPECT_EQ(controller.GetLobbyModule().GetConfiguration(), &controller.GetTrackDominationConfiguration());
  EXPECT_EQ(controller.GetLobbyModule().GetPlayerChoice(), controller.GetTrackDominationConfiguration().GetPlayerChoice());
  EXPECT_EQ(controller.GetConfiguration(), nullptr) << "no race configuration: the mode runs no event";
}

}  // namespace online_game_mode_tests

namespace online_game_mode_tests {

// After a quick race finished in game, the result step offers the player's best lap of the race to
// the track's leaderboard record; a race he gave up, or one without a lap of his, offers nothing.
TEST_F(OnlineModeTest, TheQuickRacesResultStepOffersThePlayersBestLapOfTheFinishedRace) {
  struct Case {
    const char* name;
    float bestLap;
    bool abandoned;
    bool offered;
  };
  const Case cases[] = {
      {"a best lap", 75.5f, false, true},
      {"no lap", -1.0f, false, false},
      {"the race given up", 75.5f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartMode(Mode::kQuickRace);
    const CObjectId track("TRK_ALDORIA_HILLS");
    for (ModePeer* peer : {host.get(), client.get()}) {
      ConfigureFromMatch(*peer, {{"category", GameDataIds::kMX1.GetHash()}, {"track", track.GetHash()},
                                 {"qualifying", 0}, {"racelength", 3}});
    }
    PlayLobbyToRiderSelection(Mode::kQuickRace);
    GameData::OLRaceGameModeConf& conf = *Of(*host).GetConfiguration();
    ASSERT_NE(conf.m_pCurrentRaceEvent, nullptr);
    GameData::EventResult* results = conf.m_pCurrentRaceEvent->GetData().Results;
    ASSERT_NE(results, nullptr);
    auto* line = dynamic_cast<GameData::QuickRaceItemResults*>(results->FindParticipant(ParticipantId(host->Id())));
    ASSERT_NE(line, nullptr) << "the race's table holds the host";
    line->BestLapTime = c.bestLap;
    line->TotalTime = 230.0f;
    line->LapsDone = 3;
    line->IsTimeValid = true;
    OnlineModule online;
    online.SetStatsWritesEnabled(false);
    ASSERT_TRUE(Of(*host).AddModule(&online));
    auto* events = static_cast<IRaceEventModule*>(Of(*host).FindModule(IRaceEventModule::s_ClassID));
    ASSERT_NE(events, nullptr);
    if (c.abandoned) {
      events->OnRaceAbandoned(0);
    } else {
      events->OnRaceCompleted(0);
    }
    SetState(ONLINE::kMMInGame);
    Of(*host).OnNotify(host->session.get(), OnlineGameModeMacroController::kNoteGameEnded, 0);
    const OnlineTimeStatUpload& upload = Of(*host).GetTimeStatUpload();
    EXPECT_FALSE(upload.IsPending()) << "sent at once";
    if (c.offered) {
      // The lobby's vote chose the track the race ran on, not the match's first one.
      EXPECT_FALSE(Of(*host).GetLobbyChoice().TrackId.IsEmpty());
      EXPECT_EQ(upload.GetTrack(), Of(*host).GetLobbyChoice().TrackId) << "the track the race ran on";
      EXPECT_EQ(upload.GetCategory(), GameDataIds::kMX1);
      EXPECT_FLOAT_EQ(ONLINE::TimeOfPackedValue(upload.GetValue()), c.bestLap);
      EXPECT_FALSE(online.HasStatsWriteEnded()) << "the best time goes instead of the statistics blob";
    } else {
      EXPECT_EQ(upload.GetValue(), 0u);
      EXPECT_TRUE(online.HasStatsWriteEnded()) << "the statistics blob is written";
    }
    Of(*host).RemoveModule(&online);
  }
}

// The sprint season's result step sends the season's standing once the race moved it, the
// statistics blob otherwise.
TEST_F(OnlineModeTest, TheSeasonsResultStepSendsTheStandingOnlyOnceTheRaceMovedIt) {
  for (const bool counted : {true, false}) {
    SCOPED_TRACE(counted ? "counted" : "not counted");
    StartMode(Mode::kSprintSeason);
    auto& mode = static_cast<OnlineSprintSeasonMacroController&>(Of(*host));
    static_cast<GameData::OLSprintSeasonGameModeConf*>(mode.GetConfiguration())->GetSeasonState().Counted = counted;
    stats.m_oOnlineStats.SSCompletedChamps = 3;
    OnlineModule online;
    online.SetStatsWritesEnabled(false);
    ASSERT_TRUE(mode.AddModule(&online));
    mode.OnNotify(host->session.get(), OnlineGameModeMacroController::kNoteGameEnded, 0);
    EXPECT_EQ(mode.GetSeasonStatUpload().GetValue(), 0u) << "outside the match's race nothing is sent";
    SetState(ONLINE::kMMInGame);
    mode.OnNotify(host->session.get(), OnlineGameModeMacroController::kNoteGameEnded, 0);
    // Writes switched off end the blob's write at once; the standing's write has no manager to end it.
    EXPECT_EQ(mode.IsResultPending(), counted);
    EXPECT_FALSE(mode.GetSeasonStatUpload().IsPending());
    EXPECT_EQ(mode.GetSeasonStatUpload().GetValue(), counted ? ONLINE::PackSprintSeasonValue(3, 0, 0, 0) : 0u);
    EXPECT_EQ(online.HasStatsWriteEnded(), !counted);
    mode.RemoveModule(&online);
  }
}

}  // namespace online_game_mode_tests
