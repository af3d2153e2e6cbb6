// The online modes' session templates on the sample database and the shipped online tables: each
// mode's session built with its modules and states, two machines' sessions of one template talking
// over loopback, the match's settings turned into this machine's records for the mode's
// configuration, the host's own steps, and the custom rider's team fitted to the match's class.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <new>
#include <algorithm>
#include <string>
#include <vector>

#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/records/RaceRecords.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/tests/DbTestSupport.h"
#include "flow/macro/MacroController.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "modules/ModuleInterfaces.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/online/OnlineModule.h"
#include "modules/profile/MyZEProfileModule.h"
#include "online/ChampionshipSessionTemplate.h"
#include "online/MatchData.h"
#include "online/OnlineManagerBase.h"
#include "online/QuickRaceSessionTemplate.h"
#include "online/SessionTemplateOwnerAccess.h"
#include "online/SprintSeasonSessionTemplate.h"
#include "online/session/ChampionshipSessionDataSessionModule.h"
#include "online/session/ChampionshipSessionModule.h"
#include "online/session/DefaultSessionState.h"
#include "online/session/LobbyPreRaceSessionState.h"
#include "online/session/LobbySessionState.h"
#include "online/session/OnlineSession.h"
#include "online/session/PlayerDataSessionModule.h"
#include "online/session/QuickRaceSessionDataSessionModule.h"
#include "online/session/QuickRaceSessionModule.h"
#include "online/session/RaceSessionState.h"
#include "online/session/SprintSeasonLobbySessionState.h"
#include "online/session/SprintSeasonSessionDataSessionModule.h"
#include "online/session/SprintSeasonSessionModule.h"
#include "online/session/TimerClockModule.h"
#include "online/tests/FakeGameModeConf.h"
#include "online/tests/FakeMatchMaker.h"
#include "online/tests/SessionLoopback.h"

namespace session_templates_tests {
// While set, every allocation without exceptions of exactly this size fails, as when memory runs out.
std::atomic<std::size_t> g_FailingSize{0};
}  // namespace session_templates_tests

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size != 0 && size == session_templates_tests::g_FailingSize.load(std::memory_order_relaxed)) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace session_templates_tests {

using namespace ONLINE;
using onlinetest::FakeMatchMaker;
using onlinetest::kClientId;
using onlinetest::kHostId;

class TemplateManager : public OnlineManagerBase {
 public:
  explicit TemplateManager(FakeMatchMaker* matchMaker) : OnlineManagerBase(matchMaker, 1, 2) {}
  void PostUpdate(float) override {}
  OnlineSessionBase* BuildSession() override { return nullptr; }
  void PrepareCreateFormat() override {}
};

class FakeOnlineModule : public OnlineModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
};
inline const ClassID FakeOnlineModule::s_ClassID("TemplateTestOnlineModule", &IOnlineModule::s_ClassID);

// The player's profile as far as it accepts teams.
class Profile : public MyZEProfileModule {
 public:
  Profile() : MyZEProfileModule(nullptr) {}
  bool IsItemUnlocked(const CObjectId& item) override {
    return std::find(accepted.begin(), accepted.end(), item) != accepted.end();
  }
  std::vector<CObjectId> accepted;
};

// The steps of the session-data records a listener heard.
class StepLog : public SessionDataListener {
 public:
  void OnSessionData(const void*, const OLCommonRaceSessionData& record) override { steps.push_back(record.SessionStep); }
  std::vector<int> steps;
};

// The online race-mode controller: what the template hands its configuration and flow, and what it
// gives the session's modules.
class Owner : public ISessionTemplateOwner {
 public:
  GameData::OLRaceGameModeConf* GetConfiguration() override { return nullptr; }
  IModuleHandler* GetGameModules() override { return modules; }
  void SetLobbyState(KIV::int32 state) override { lobbyStates.push_back(state); }
  void ApplyMatchSettings(const RaceMatchSettings& applied) override {
    settings = applied;
    ++applications;
  }
  void ApplySprintSeasonSettings(KIV::int32 applied, const CObjectId& track) override {
    level = applied;
    sprintTrack = track;
    ++applications;
  }
  void ClearEventAndParticipants() override { ++clears; }
  void PublishSessionProperty(const char* name, KIV::uint32 value) override {
    published.push_back(std::string(name) + "=" + std::to_string(value));
  }
  IGameModeConfAccess* GetGameModeConfAccess() override { return &conf; }
  SessionDataListener* GetSessionDataListener() override { return &listener; }
  UIPlayerSelectionsModule* GetLobbySelections() override { return lobby; }
  void SetSessionData(const NET::TConnectionRef<OLCommonRaceSessionData>& record) override { sessionData = record; }
  KIV::GFunctor1<PlayerData*>* GetPlayerDataFiller() override { return &filler; }
  void Fill(PlayerData* record) { record->RetireRate = retireRate; }

  IModuleHandler* modules = nullptr;
  std::vector<KIV::int32> lobbyStates;
  RaceMatchSettings settings;
  KIV::int32 level = -1;
  CObjectId sprintTrack;
  int applications = 0;
  int clears = 0;
  std::vector<std::string> published;
  SessionLoopback::FakeGameModeConf conf;
  StepLog listener;
  UIPlayerSelectionsModule* lobby = nullptr;
  NET::TConnectionRef<OLCommonRaceSessionData> sessionData;
  KIV::uint8 retireRate = 17;
  KIV::GFunctor1C<Owner, PlayerData*> filler{this, &Owner::Fill};
};

// The class names of a session's game modules, in the order they were added.
std::vector<std::string> GameModuleNames(const OnlineSessionBase& built) {
  static const std::pair<const char*, const ClassID*> known[] = {
      {"QuickRaceSessionModule", &QuickRaceSessionModule::s_ClassID},
      {"ChampionshipSessionModule", &ChampionshipSessionModule::s_ClassID},
      {"SprintSeasonSessionModule", &SprintSeasonSessionModule::s_ClassID},
      {"QuickRaceSessionDataSessionModule", &QuickRaceSessionDataSessionModule::s_ClassID},
      {"ChampionshipSessionDataSessionModule", &ChampionshipSessionDataSessionModule::s_ClassID},
      {"SprintSeasonSessionDataSessionModule", &SprintSeasonSessionDataSessionModule::s_ClassID},
      {"TimerClockModule", &TimerClockModule::s_ClassID},
  };
  std::vector<std::string> names;
  for (const ISessionModule* module : built.GetGameModules()) {
    std::string name = "other";
    for (const auto& [text, id] : known) {
      if (module->GetClassID().GetId() == id->GetId()) name = text;
    }
    names.push_back(name);
  }
  return names;
}

KIV::uint32 Number(const char* key) { return CObjectId(key).GetHash(); }

class SessionTemplatesTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    NamedXmlDataRegistry::GetInstance().Clear();
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "Online.xml", fs::path("Data") / "Online.xml");
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    ASSERT_TRUE(MatchData::LoadRecords());
    // The match data takes its elements from the shipped records when it is made.
    matchData = std::make_unique<MatchData>();
    selections.SetCurrentContext(GameDataIds::kOnlineQuickRace);
    macro.AddModule(&selections);
    macro.AddModule(&profile);
    macro.AddModule(&online);
    owner.modules = &macro;
    lobbySelections.SetCurrentContext(GameDataIds::kOnlineQuickRace);
    owner.lobby = &lobbySelections;
  }
  void TearDown() override {
    session.reset();
    manager.reset();
    NamedXmlDataRegistry::GetInstance().Clear();
    dbtest::DbFolderTest::TearDown();
  }

  // A manager of this machine (host or client) and the template's session built for it.
  OnlineSession& Build(SessionTemplate& sessionTemplate, KIV::uint64 localId) {
    session.reset();
    manager = std::make_unique<TemplateManager>(new FakeMatchMaker(localId));
    sessionTemplate.SetOwner(&owner);
    session.reset(sessionTemplate.BuildSession(*manager));
    return static_cast<OnlineSession&>(*session);
  }
  MatchData& Match() { return *matchData; }
  // The match data of a match the players met in, as its host filled it.
  void Set(const char* key, KIV::uint32 value) {
    KVElement* element = Match().FindElement(key);
    ASSERT_NE(element, nullptr) << key;
    element->value.SetUInt(value);
  }
  // The identifiers of the states the session can enter, and the one it enters first.
  static std::vector<std::string> EnterableStates(OnlineSessionBase& built, std::string& first) {
    built.Update(0.0f);
    first = built.GetCurrentState() != nullptr ? "entered" : "none";
    if (built.GetCurrentState() != nullptr && built.GetCurrentState()->GetId() == CObjectId(DefaultSessionState::kId)) {
      first = DefaultSessionState::kId;
    }
    std::vector<std::string> out;
    for (const char* id : {LobbyPreRaceSessionState::kId, DefaultSessionState::kId, LobbySessionState::kId,
                           RaceSessionState::kId, SprintSeasonLobbySessionState::kId}) {
      built.RequestState(CObjectId(id));
      built.Update(0.0f);
      if (built.GetCurrentState() != nullptr && built.GetCurrentState()->GetId() == CObjectId(id)) out.push_back(id);
    }
    built.RequestState(CObjectId(DefaultSessionState::kId));
    built.Update(0.0f);
    return out;
  }

  Owner owner;
  GameData::UIPlayerSelections remembered;
  UIPlayerSelectionsModule selections{&remembered};
  GameData::UIPlayerSelections lobbyRemembered;
  UIPlayerSelectionsModule lobbySelections{&lobbyRemembered};
  Profile profile;
  FakeOnlineModule online;
  CMacroController macro{nullptr};
  std::unique_ptr<MatchData> matchData;
  std::unique_ptr<TemplateManager> manager;
  std::unique_ptr<OnlineSessionBase> session;
};


// Each mode's session: its game-mode module over the owner's configuration, its session-data module
// (listened to by the owner, reading the lobby's selections, its record kept by the configuration)
// and the clock module, in that order; the local player's data filled by the owner; its states.
TEST_F(SessionTemplatesTest, EachModeBuildsItsSessionWithItsModulesAndStates) {
  QuickRaceSessionTemplate quickRace;
  ChampionshipSessionTemplate championship;
  SprintSeasonSessionTemplate sprintSeason;
  const std::vector<std::string> race = {"LobbyPreRaceSessionState", "DefaultSessionState", "LobbySessionState",
                                         "RaceSessionState"};
  struct Case {
    const char* mode;
    SessionTemplate* built;
    std::vector<std::string> modules;
    std::vector<std::string> states;
    int clears;
  } cases[] = {
      {"quick race", &quickRace, {"QuickRaceSessionModule", "QuickRaceSessionDataSessionModule", "TimerClockModule"}, race, 0},
      {"championship", &championship,
       {"ChampionshipSessionModule", "ChampionshipSessionDataSessionModule", "TimerClockModule"}, race, 0},
      {"sprint season", &sprintSeason,
       {"SprintSeasonSessionModule", "SprintSeasonSessionDataSessionModule", "TimerClockModule"},
       {"LobbyPreRaceSessionState", "DefaultSessionState", "SprintSeasonLobbySessionState"}, 1},
  };
  for (const Case& c : cases) {
    for (KIV::uint64 local : {kHostId, kClientId}) {
      SCOPED_TRACE(testing::Message() << c.mode << (local == kHostId ? ", host" : ", client"));
      owner.clears = 0;
      OnlineSession& built = Build(*c.built, local);
      ASSERT_EQ(GameModuleNames(built), c.modules);
      auto* mode = dynamic_cast<RaceModeSessionModule*>(built.GetGameModules()[0]);
      ASSERT_NE(mode, nullptr);
      EXPECT_EQ(mode->GetConfiguration(), &owner.conf);
      EXPECT_EQ(built.Find<IGameModeSessionModule>(), mode) << "the session's game mode";
      auto* data = dynamic_cast<SessionDataSessionModule*>(built.GetGameModules()[1]);
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(built.Find<ISessionDataSessionModule>(), data) << "the session's session data";
      EXPECT_EQ(data->GetSelections(), &lobbySelections);
      EXPECT_EQ(data->GetListeners().Count(), 1);
      ASSERT_TRUE(data->GetSessionData());
      EXPECT_EQ(owner.sessionData.Get(), data->GetSessionData().Get()) << "the configuration keeps the module's record";

      auto* clocks = dynamic_cast<TimerClockModule*>(built.Find<ITimerClockModule>());
      ASSERT_NE(clocks, nullptr);
      EXPECT_EQ(clocks, built.GetGameModules()[2]);
      EXPECT_EQ(clocks->GetSession(), &built);

      // The session makes the local player's data and the owner fills it.
      built.GetPlayerGameDataModule().OnLocalPlayerKnown(manager->GetMatchMaker()->GetLocalEntry());
      const PlayerDataRef localData = built.GetPlayerData(local);
      ASSERT_TRUE(localData);
      EXPECT_EQ(localData->RetireRate, owner.retireRate);

      std::string first;
      EXPECT_EQ(EnterableStates(built, first), c.states);
      EXPECT_EQ(first, DefaultSessionState::kId);
      EXPECT_EQ(owner.clears, c.clears) << "the sprint season starts from an empty configuration";
    }
  }
}

// Without an owner the session has its modules all the same; they drive no configuration.
TEST_F(SessionTemplatesTest, WithoutAnOwnerTheModulesDriveNothing) {
  QuickRaceSessionTemplate quickRace;
  manager = std::make_unique<TemplateManager>(new FakeMatchMaker(kHostId));
  session.reset(quickRace.BuildSession(*manager));
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(GameModuleNames(*session),
            (std::vector<std::string>{"QuickRaceSessionModule", "QuickRaceSessionDataSessionModule", "TimerClockModule"}));
  EXPECT_EQ(dynamic_cast<RaceModeSessionModule*>(session->GetGameModules()[0])->GetConfiguration(), nullptr);
  EXPECT_EQ(dynamic_cast<SessionDataSessionModule*>(session->GetGameModules()[1])->GetListeners().Count(), 0);
}

// Memory running out for one of the session's modules or states leaves that one out and keeps the
// rest.
TEST_F(SessionTemplatesTest, AModuleOrStateWithoutMemoryIsLeftOut) {
  QuickRaceSessionTemplate quickRace;
  ChampionshipSessionTemplate championship;
  SprintSeasonSessionTemplate sprintSeason;
  struct Case {
    const char* what;
    SessionTemplate* built;
    std::size_t size;
    std::vector<std::string> modules;
    bool sessionData;  // the configuration got a record
  } cases[] = {
      {"quick race without its game-mode module", &quickRace, sizeof(QuickRaceSessionModule),
       {"QuickRaceSessionDataSessionModule", "TimerClockModule"}, true},
      {"championship without its session-data module", &championship, sizeof(ChampionshipSessionDataSessionModule),
       {"ChampionshipSessionModule", "TimerClockModule"}, false},
      {"sprint season without its clock module", &sprintSeason, sizeof(TimerClockModule),
       {"SprintSeasonSessionModule", "SprintSeasonSessionDataSessionModule"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    owner.sessionData = NET::TConnectionRef<OLCommonRaceSessionData>();
    g_FailingSize = c.size;
    OnlineSession& built = Build(*c.built, kHostId);
    g_FailingSize = 0;
    EXPECT_EQ(GameModuleNames(built), c.modules);
    EXPECT_EQ(static_cast<bool>(owner.sessionData), c.sessionData);
    EXPECT_EQ(owner.listener.steps.size(), 0u);
  }

  // A state left out: the others are still there.
  static_assert(sizeof(LobbyPreRaceSessionState) != sizeof(DefaultSessionState));
  g_FailingSize = sizeof(LobbyPreRaceSessionState);
  OnlineSession& built = Build(quickRace, kHostId);
  g_FailingSize = 0;
  std::string first;
  EXPECT_EQ(EnterableStates(built, first),
            (std::vector<std::string>{"DefaultSessionState", "LobbySessionState", "RaceSessionState"}));
  EXPECT_EQ(first, DefaultSessionState::kId);

  // No session at all: none is returned.
  g_FailingSize = sizeof(OnlineSession);
  session.reset(quickRace.BuildSession(*manager));
  g_FailingSize = 0;
  EXPECT_EQ(session, nullptr);
}

// The configuration keeps the session-data record after the session has gone: a change it proposes
// then finds no module.
TEST_F(SessionTemplatesTest, TheRecordTheConfigurationKeepsOutlivesTheSession) {
  QuickRaceSessionTemplate quickRace;
  Build(quickRace, kHostId);
  ASSERT_TRUE(owner.sessionData);
  session.reset();
  auto* record = static_cast<OLQuickRaceSessionData*>(owner.sessionData.Get());
  EXPECT_EQ(record->Observer, nullptr);
  OLQuickRaceSessionData proposed;
  proposed.SessionStep = 5;
  record->ProposeChange(&proposed);
  EXPECT_EQ(record->SessionStep, 0);
  EXPECT_TRUE(owner.listener.steps.empty());
}

// One machine of the game whose session the mode's template built, with the mode's controller as
// the template's owner and the lobby's menu selections.
struct TemplatePeer : SessionLoopback::PeerCore {
  // The mode of the sessions the peers build: 0 quick race, 1 championship, 2 sprint season.
  static inline int s_Mode = 0;

  // The manager as owner of the session; the session talks through this machine's loopback
  // match-maker.
  class LoopManager : public TemplateManager {
   public:
    explicit LoopManager(ISessionMatchMakerAccess* loop) : TemplateManager(new FakeMatchMaker(0)), m_pLoop(loop) {}
    ISessionMatchMakerAccess* GetMatchMaker() override { return m_pLoop; }

   private:
    ISessionMatchMakerAccess* m_pLoop;
  };

  TemplatePeer(SessionLoopback::Loopback* loop, KIV::uint64 id) : PeerCore(loop, id), manager(&matchMaker) {
    lobby.SetCurrentContext(GameDataIds::kOnlineQuickRace);
    modeOwner.lobby = &lobby;
    SessionTemplate* chosen = s_Mode == 0   ? static_cast<SessionTemplate*>(&quickRace)
                              : s_Mode == 1 ? static_cast<SessionTemplate*>(&championship)
                                            : static_cast<SessionTemplate*>(&sprintSeason);
    chosen->SetOwner(&modeOwner);
    NET::SetMessageListenerTableForTests(&table);
    session.reset(static_cast<OnlineSession*>(chosen->BuildSession(manager)));
    NET::SetMessageListenerTableForTests(nullptr);
    if (session != nullptr) session->AddObserver(&recorder);
  }
  ~TemplatePeer() override { session.reset(); }

  GameData::UIPlayerSelections remembered;
  UIPlayerSelectionsModule lobby{&remembered};
  Owner modeOwner;
  QuickRaceSessionTemplate quickRace;
  ChampionshipSessionTemplate championship;
  SprintSeasonSessionTemplate sprintSeason;
  LoopManager manager;
  std::unique_ptr<OnlineSession> session;
};

struct TemplateLoop : SessionLoopback::BasicLoopbackTest<TemplatePeer> {
  void TestBody() override {}
  void Start() { SetUp(); }
  using BasicLoopbackTest::client;
  using BasicLoopbackTest::host;
  using BasicLoopbackTest::Join;
  using BasicLoopbackTest::loop;
};

// Host and client sessions of one template: the client joins with the host's menu selections in its
// lobby and its own player data filled; the host's race setup gives the client's configuration the
// host's order and start time; the owners hear the host's change of the session data.
TEST_F(SessionTemplatesTest, SessionsOfOneTemplateCarryTheHostsRaceSetupAndSessionData) {
  const KIV::uint64 raceStep = RaceModeSessionModule::s_RaceStep.ToUInt64();
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode == 0 ? "quick race" : mode == 1 ? "championship" : "sprint season");
    TemplatePeer::s_Mode = mode;
    TemplateLoop net;
    net.Start();
    TemplatePeer& host = *net.host;
    TemplatePeer& client = *net.client;
    ASSERT_NE(host.session, nullptr);
    ASSERT_NE(client.session, nullptr);
    host.lobby.SetTrack(CObjectId("TRK_ALDORIA_HILLS"));
    client.modeOwner.retireRate = 42;
    net.Join(client);
    EXPECT_EQ(client.lobby.GetTrack(), CObjectId("TRK_ALDORIA_HILLS")) << "the host's track reached the client's lobby";
    const PlayerDataRef seen = host.session->GetPlayerData(kClientId);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->RetireRate, 42) << "the client's filled data reached the host";

    // The race setup.
    host.modeOwner.conf.SetKeys({kClientId, 0xD, kHostId});
    host.modeOwner.conf.step = raceStep;
    client.modeOwner.conf.raceRunning = true;
    client.modeOwner.conf.seasonRaceRunning = true;
    host.session->OnGameInitEnded();
    net.loop.Pump();
    EXPECT_EQ(client.modeOwner.conf.Keys(), (std::vector<KIV::uint64>{kClientId, 0xD, kHostId}));
    ASSERT_EQ(host.modeOwner.conf.startTimes.size(), 1u);
    EXPECT_EQ(client.modeOwner.conf.startTimes, host.modeOwner.conf.startTimes);
    EXPECT_EQ(client.matchMaker.m_stopRequests, 0);

    // The host's configuration moves the session flow on: both owners hear it.
    host.modeOwner.listener.steps.clear();
    client.modeOwner.listener.steps.clear();
    ASSERT_TRUE(host.modeOwner.sessionData);
    OLQuickRaceSessionData proposed;
    proposed.SessionStep = 5;
    host.modeOwner.sessionData->ProposeChange(&proposed);
    net.loop.Pump();
    EXPECT_EQ(host.modeOwner.listener.steps, (std::vector<int>{5}));
    EXPECT_EQ(client.modeOwner.listener.steps, (std::vector<int>{5}));
    EXPECT_EQ(net.loop.refused, 0);
  }
}

// The pre-race state the templates register counts the host's 25 s of rider selection on the
// session's clock module, and the clock leaves the module when the session goes.
TEST_F(SessionTemplatesTest, TheRegisteredPreRaceStateCountsTheRiderSelectionOnTheSessionsClocks) {
  QuickRaceSessionTemplate quickRace;
  OnlineSession& built = Build(quickRace, kHostId);
  built.RequestState(CObjectId(LobbyPreRaceSessionState::kId));
  built.Update(0.0f);
  auto* state = dynamic_cast<LobbyPreRaceSessionState*>(built.GetCurrentState());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->GetClock().GetRemaining(), 25000u);
  EXPECT_EQ(built.Find<ITimerClockModule>()->GetRunningClock(), &state->GetClock());
  session.reset();  // the state leaves while the clock module is there
}

TEST_F(SessionTemplatesTest, TheMatchsSettingsBecomeThisMachinesRecords) {
  QuickRaceSessionTemplate quickRace;
  OnlineSession& built = Build(quickRace, kClientId);
  Match().ResetToDefaults();
  const DB::Category* mx2 = DB::FindCategory(CObjectId("MX2"));
  ASSERT_NE(mx2, nullptr);
  Set("category", Number("MX2"));
  Set("track", Number("TRK_KESTREL_RIDGE"));
  Set("qualifying", 1);
  Set("collisions", 0);
  Set("racelength", 7);
  Set("simlevel", CObjectId("OL_SIMULATION_FREE").GetHash());
  Set("ai", 0x12345678u);  // no such record here
  quickRace.ConfigureFromMatch(built, Match());
  ASSERT_EQ(owner.applications, 1);
  EXPECT_EQ(owner.settings.m_Category, CObjectId("MX2"));
  EXPECT_EQ(owner.settings.m_Track, CObjectId("TRK_KESTREL_RIDGE"));
  EXPECT_TRUE(owner.settings.m_Qualifying);
  EXPECT_FALSE(owner.settings.m_Collisions);
  EXPECT_EQ(owner.settings.m_RaceLength, 7u);
  EXPECT_EQ(owner.settings.m_SimulationLevel, CObjectId("OL_SIMULATION_FREE")) << "the free level, not a record";
  EXPECT_TRUE(owner.settings.m_AiDifficulty.IsEmpty()) << "an unknown record is the null identifier";
  EXPECT_FALSE(owner.settings.m_Spectator);
  // A client neither opens the lobby nor publishes the retire limit.
  EXPECT_TRUE(owner.lobbyStates.empty());
  EXPECT_TRUE(owner.published.empty());

  // A simulation level the match names by its record's number.
  const DB::SimulationLevel* level = DB::FindSimulationLevelByNumber(Number("LowSimMenu"));
  ASSERT_NE(level, nullptr);
  Set("simlevel", Number("LowSimMenu"));
  quickRace.ConfigureFromMatch(built, Match());
  EXPECT_EQ(owner.settings.m_SimulationLevel, level->m_Key);
}

// The championship adds its race count and status; the sprint season takes its level (stored 5 above
// it) and track only.
TEST_F(SessionTemplatesTest, TheChampionshipAndTheSprintSeasonTakeTheirOwnSettings) {
  ChampionshipSessionTemplate championship;
  OnlineSession& champ = Build(championship, kClientId);
  Match().ResetToDefaults();
  Set("category", Number("MX1"));
  Set("numraces", 4);
  Set("champstatus", 2);
  championship.ConfigureFromMatch(champ, Match());
  EXPECT_EQ(owner.settings.m_Category, CObjectId("MX1"));
  EXPECT_EQ(owner.settings.m_NumRaces, 4u);
  EXPECT_EQ(owner.settings.m_ChampionshipStatus, 2u);

  SprintSeasonSessionTemplate sprintSeason;
  struct Case {
    KIV::uint32 stored;
    KIV::int32 level;
    const char* track;
  } cases[] = {{5, 0, "TRK_ALDORIA_HILLS"}, {8, 3, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    OnlineSession& sprint = Build(sprintSeason, kClientId);
    Match().ResetToDefaults();
    Set("ss_level", c.stored);
    Set("track", c.track != nullptr ? Number(c.track) : 0x0badf00du);
    sprintSeason.ConfigureFromMatch(sprint, Match());
    EXPECT_EQ(owner.level, c.level);
    EXPECT_EQ(owner.sprintTrack, c.track != nullptr ? CObjectId(c.track) : CObjectId());
  }
}

// The host opens the lobby and publishes its player's retire limit through the online module; with
// no online module nothing is published.
TEST_F(SessionTemplatesTest, TheHostOpensTheLobbyAndPublishesTheRetireLimit) {
  QuickRaceSessionTemplate quickRace;
  OnlineSession& built = Build(quickRace, kHostId);
  PlayerData record;
  record.Key = kHostId;
  record.RetireRate = 12;
  built.GetPlayerDataModule()->GetContainer()->Insert(record, kHostId);
  Match().ResetToDefaults();
  quickRace.ConfigureFromMatch(built, Match());
  EXPECT_EQ(owner.lobbyStates, (std::vector<KIV::int32>{1}));
  EXPECT_EQ(owner.published, (std::vector<std::string>{"maxretire=12"}));

  macro.RemoveModule(&online);
  owner.published.clear();
  quickRace.ConfigureFromMatch(built, Match());
  EXPECT_TRUE(owner.published.empty());
}

// The rider's team must race in the match's class: a custom rider whose team does not is given
// the first team of the class's online roster that the profile accepts; a rider of the roster is
// never changed in the quick race; the sprint season always fits the custom rider.
TEST_F(SessionTemplatesTest, TheCustomRidersTeamIsFittedToTheMatchsClass) {
  KIV::CGrowableArray<CObjectId> mx2Teams;
  GameData::CollectRosterTeams(GameDataIds::kOnlineQuickRace, CObjectId("MX2"), mx2Teams);
  ASSERT_GE(mx2Teams.Count(), 2);
  KIV::CGrowableArray<CObjectId> mx1Teams;
  GameData::CollectRosterTeams(GameDataIds::kOnlineQuickRace, CObjectId("MX1"), mx1Teams);
  ASSERT_GE(mx1Teams.Count(), 1);
  KIV::CGrowableArray<CObjectId> mx1Riders;
  GameData::CollectTeamPilots(mx1Teams[0], &mx1Riders);
  ASSERT_GE(mx1Riders.Count(), 1);
  const CObjectId marker("TEAM_LEFT_ALONE");

  QuickRaceSessionTemplate quickRace;
  SprintSeasonSessionTemplate sprintSeason;
  struct Case {
    const char* what;
    SessionTemplate* built;
    CObjectId rider;
    std::vector<CObjectId> accepted;
    CObjectId team;  // after the check
  } cases[] = {
      {"custom rider, second team accepted", &quickRace, GameDataIds::kCustomPilot, {mx2Teams[1]}, mx2Teams[1]},
      {"remote custom rider, first team accepted", &quickRace, CObjectId("REMOTE_CUSTOM_PILOT3"), {mx2Teams[0], mx2Teams[1]},
       mx2Teams[0]},
      {"custom rider, no team accepted", &quickRace, GameDataIds::kCustomPilot, {}, CObjectId()},
      {"a roster rider of the other class", &quickRace, mx1Riders[0], {mx2Teams[0]}, marker},
      {"sprint season: the custom rider whatever is selected", &sprintSeason, mx1Riders[0], {mx2Teams[1]}, mx2Teams[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OnlineSession& built = Build(*c.built, kClientId);
    Match().ResetToDefaults();
    Set("category", Number("MX2"));
    selections.SetPilot(c.rider, CObjectId("MX2"));
    selections.SetTeam(marker, CObjectId("MX2"));
    profile.accepted = c.accepted;
    c.built->ConfigureFromMatch(built, Match());
    EXPECT_EQ(selections.GetTeam(CObjectId("MX2")), c.team);
  }
  mx1Riders.Free();
  mx1Teams.Free();
  mx2Teams.Free();
}

}  // namespace session_templates_tests
