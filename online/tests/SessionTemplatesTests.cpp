// The online modes' session templates on the sample database and the shipped online tables: each
// mode's session built with its clock module and states, the match's settings turned into this
// machine's records for the mode's configuration, the host's own steps, and the custom rider's team
// fitted to the match's class.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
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
#include "modules/profile/MyZEProfileModule.h"
#include "online/ChampionshipSessionTemplate.h"
#include "online/MatchData.h"
#include "online/OnlineManagerBase.h"
#include "online/QuickRaceSessionTemplate.h"
#include "online/SessionTemplateOwnerAccess.h"
#include "online/SprintSeasonSessionTemplate.h"
#include "online/session/DefaultSessionState.h"
#include "online/session/LobbyPreRaceSessionState.h"
#include "online/session/LobbySessionState.h"
#include "online/session/OnlineSession.h"
#include "online/session/PlayerDataSessionModule.h"
#include "online/session/RaceSessionState.h"
#include "online/session/SprintSeasonLobbySessionState.h"
#include "online/session/TimerClockModule.h"
#include "online/tests/FakeMatchMaker.h"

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

class FakeOnlineModule : public IOnlineModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool IsAntiCheatEnabled() override { return false; }
  void DownloadAntiCheatData() override {}
  bool IsAntiCheatDataReady() override { return false; }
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

// The online race-mode controller: what the template hands its configuration and flow.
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
  IModuleHandler* modules = nullptr;
  std::vector<KIV::int32> lobbyStates;
  RaceMatchSettings settings;
  KIV::int32 level = -1;
  CObjectId sprintTrack;
  int applications = 0;
  int clears = 0;
  std::vector<std::string> published;
};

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
  Profile profile;
  FakeOnlineModule online;
  CMacroController macro{nullptr};
  std::unique_ptr<MatchData> matchData;
  std::unique_ptr<TemplateManager> manager;
  std::unique_ptr<OnlineSessionBase> session;
};


TEST_F(SessionTemplatesTest, EachModeBuildsItsSessionWithItsClockAndStates) {
  QuickRaceSessionTemplate quickRace;
  ChampionshipSessionTemplate championship;
  SprintSeasonSessionTemplate sprintSeason;
  const std::vector<std::string> race = {"LobbyPreRaceSessionState", "DefaultSessionState", "LobbySessionState",
                                         "RaceSessionState"};
  struct Case {
    const char* mode;
    SessionTemplate* built;
    std::vector<std::string> states;
    int clears;
  } cases[] = {
      {"quick race", &quickRace, race, 0},
      {"championship", &championship, race, 0},
      {"sprint season", &sprintSeason, {"LobbyPreRaceSessionState", "DefaultSessionState", "SprintSeasonLobbySessionState"}, 1},
  };
  for (const Case& c : cases) {
    for (KIV::uint64 local : {kHostId, kClientId}) {
      SCOPED_TRACE(testing::Message() << c.mode << (local == kHostId ? ", host" : ", client"));
      owner.clears = 0;
      OnlineSession& built = Build(*c.built, local);
      auto* clocks = dynamic_cast<TimerClockModule*>(built.Find<ITimerClockModule>());
      ASSERT_NE(clocks, nullptr);
      EXPECT_EQ(clocks->GetSession(), &built);
      std::string first;
      EXPECT_EQ(EnterableStates(built, first), c.states);
      EXPECT_EQ(first, DefaultSessionState::kId);
      EXPECT_EQ(owner.clears, c.clears) << "the sprint season starts from an empty configuration";
    }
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
