// The championship's controller between its menus and its races: the season moved on after each
// race, the last weekend and the last race told to the menus, the retirement from a weekend, the race
// left for the main menu, and the choice between a new and a saved season.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "flow/modes/ChampionshipMacroController.h"
#include "flow/tests/GameModeTestFakes.h"
#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/tests/SampleDbTest.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "modules/ModuleInterfaces.h"
#include "savesystem/layer/SaveState.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/module/SaveSystemModule.h"

namespace championship_flow_tests {

using Labels = std::vector<std::string>;

using flowtest::FakeMenu;

using flowtest::FakeResources;

class ChampionshipFlowTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    m_menu.AddModule(&m_resources);
  }
  void TearDown() override {
    m_menu.RemoveModule(&m_resources);
    gdtest::SampleDbTest::TearDown();
  }
  // The sample MX1 season (two weekends) with the session set, started as the menus start it.
  void Start(ChampionshipMacroController& mode, const char* sessionSet) {
    m_fsm.labels.clear();
    m_fsm.list.Parameters.Clear();
    mode.SetLabelHandler(&m_fsm);
    mode.SetParameterHandler(&m_fsm);
    GameData::PlayerChoice& choice = mode.GetConfig().m_PlayerChoice;
    choice.SetCategoryId(CObjectId("MX1"));
    choice.NumPlayers = 1;
    choice.SetPilotId(0, CObjectId("PIL_01"));
    mode.GetConfig().m_oRaceOptions.SetWeekendSession(CObjectId(sessionSet));
    FSMText64 out;
    EXPECT_FALSE(mode.HandleMenuLabel("PRE_START_CHAMPIONSHIP", out));
    EXPECT_EQ(m_fsm.labels, Labels{"SaveBeforeStartChamp"});
    m_fsm.labels.clear();
  }
  // To the race of the current session and back from it; the return label.
  std::string Race(ChampionshipMacroController& mode, const char* entry = "FromRace") {
    FSMText64 out;
    EXPECT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE_CHAMPIONSHIP", out));
    EXPECT_STREQ(out.c_str(), "EXIT_TO_RACE_SESSION_CHAMP");
    m_lastRace.push_back(m_fsm.Get("IsGPLastRace"));
    mode.OnReturnFromRace(entry);
    return mode.GetReturnLabel();
  }

  CMacroController m_menu{nullptr};
  FakeResources m_resources;
  FakeMenu m_fsm;
  std::vector<int> m_lastRace;
};

// What the pause menu's retirement does: the weekend's remaining sessions are to be simulated, then
// the chain hears that the player retired.
void RetireFromWeekend(ChampionshipMacroController& mode) {
  auto* skip = FindModuleOf<ISkipSessionsModule>(&mode);
  ASSERT_NE(skip, nullptr);
  skip->SkipRemaining();
  mode.PassAlongChain(FSMText32Notification("RetiredFromWeekend"), true);
}

TEST_F(ChampionshipFlowTest, ASeasonRunsRaceByRaceToItsEnd) {
  struct Case {
    const char* sessionSet;
    Labels returns;             // the label of each return from a race
    std::vector<int> lastRace;  // "IsGPLastRace" as each race starts
    std::vector<int> lastWeekend;  // "IsLastWeekend" after each return
  };
  const Case cases[] = {
      {"OWSS_RACE_ONLY", {"GoToNextWeekend", "GoToEndChampionship"}, {1, 1}, {1, 1}},
      {"SESSION_SET_RACE",
       {"GoToNextSession", "GoToNextWeekend", "GoToNextSession", "GoToEndChampionship"},
       {0, 1, 0, 1},
       {0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sessionSet);
    m_resources.calls.clear();
    m_lastRace.clear();
    ChampionshipMacroController mode(nullptr);
    Start(mode, c.sessionSet);
    EXPECT_TRUE(mode.GetSaveHeader().IsStarted);
    EXPECT_EQ(mode.GetConfig().GetWeekendCount(), 2u) << "the category's calendar";
    Labels returns;
    std::vector<int> lastWeekend;
    for (size_t i = 0; i < c.returns.size() + 1; ++i) {
      returns.push_back(Race(mode));
      lastWeekend.push_back(m_fsm.Get("IsLastWeekend"));
      m_fsm.labels.clear();
      mode.ClearExitTransition("FromRace");
      EXPECT_EQ(m_fsm.labels, Labels{returns.back()}) << "the menus hear the return once";
      if (returns.back() == "GoToEndChampionship") break;
    }
    EXPECT_EQ(returns, c.returns);
    EXPECT_EQ(m_lastRace, c.lastRace);
    EXPECT_EQ(lastWeekend, c.lastWeekend);
    EXPECT_FALSE(mode.GetSaveHeader().IsStarted) << "an ended season is not offered to be taken up";
    EXPECT_EQ(m_fsm.Get("IsFirstSessionLoadInChamp"), 0);
    // The menu's 3D resources go only while the weekend's next session follows.
    ASSERT_EQ(m_resources.calls.size(), c.returns.size());
    for (size_t i = 0; i < c.returns.size(); ++i) {
      EXPECT_EQ(m_resources.calls[i], c.returns[i] == "GoToNextSession" ? "release" : "keep") << i;
    }
  }
}

TEST_F(ChampionshipFlowTest, ARetiredPlayerGoesStraightToTheNextWeekendOrTheSeasonsEnd) {
  ChampionshipMacroController mode(nullptr);
  Start(mode, "SESSION_SET_RACE");
  // The first race of the first weekend: the player retires from the weekend from its pause menu.
  FSMText64 out;
  ASSERT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE_CHAMPIONSHIP", out));
  RetireFromWeekend(mode);
  EXPECT_TRUE(mode.IsRetired());
  EXPECT_TRUE(mode.GetResults().IsWeekendRetired());
  EXPECT_EQ(m_fsm.Get("IsPlayerRetired"), 1);
  mode.OnReturnFromRace("FromRace");
  EXPECT_STREQ(mode.GetReturnLabel(), "GoToNextWeekend") << "the weekend's second race is not ridden";
  EXPECT_EQ(mode.GetConfig().GetCurrentEventIndex(), 1);
  EXPECT_EQ(mode.GetConfig().m_PlayerChoice.CurrentWeekendSessionId, CObjectId("Race1"));
  EXPECT_FALSE(mode.IsRetired()) << "the next weekend is his again";
  EXPECT_FALSE(mode.GetResults().IsWeekendRetired());
  // Retired on the last weekend, the season ends.
  ASSERT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE_CHAMPIONSHIP", out));
  RetireFromWeekend(mode);
  mode.OnReturnFromRace("FromRace");
  EXPECT_STREQ(mode.GetReturnLabel(), "GoToEndChampionship");
  EXPECT_EQ(mode.GetConfig().GetChampionshipState(), GameData::FSM_END);
  // Any other name only passes along the chain.
  ChampionshipMacroController other(nullptr);
  Start(other, "SESSION_SET_RACE");
  other.PassAlongChain(FSMText32Notification("SomethingElse"), true);
  EXPECT_FALSE(other.IsRetired());
}

TEST_F(ChampionshipFlowTest, ARaceLeftForTheMainMenuGivesTheSeasonUp) {
  ChampionshipMacroController mode(nullptr);
  Start(mode, "OWSS_RACE_ONLY");
  EXPECT_EQ(Race(mode, "FromRace_ForcedToMain"), "ExitRace_ForcedToMain");
  EXPECT_EQ(mode.GetConfig().GetChampionshipState(), GameData::FSM_END);
  EXPECT_EQ(m_fsm.Get("IsLastWeekend"), -1) << "untouched";
  EXPECT_TRUE(mode.GetSaveHeader().IsStarted) << "the season saved before the race stays to be taken up";
  ASSERT_EQ(m_resources.calls.size(), 1u);
  EXPECT_EQ(m_resources.calls[0], "keep");
}

TEST_F(ChampionshipFlowTest, TheSavedHeaderChoosesBetweenANewAndALoadedSeason) {
  struct Case {
    const char* name;
    bool started;
    const char* savedRider;
    const char* label;
  };
  const Case cases[] = {
      {"no season saved or an ended one", false, "PIL_01", "GoToNewChampionship"},
      {"a season in progress", true, "PIL_01", "GoToNewOrLoadSelection"},
      {"its rider is gone from the database", true, "PIL_GONE", "GoToMissingSavedDLC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChampionshipMacroController mode(nullptr);
    mode.SetLabelHandler(&m_fsm);
    SaveGame::ChampSaveHeader& header = mode.GetSaveHeader();
    header.IsStarted = c.started;
    header.PilotHash = CObjectId(c.savedRider);
    header.TeamId = CObjectId("TEAM_VORTA");
    m_fsm.labels.clear();
    FSMText64 out;
    EXPECT_FALSE(mode.HandleMenuLabel("HEADERS_LOADED", out));
    EXPECT_EQ(m_fsm.labels, Labels{c.label});
    m_fsm.labels.clear();
    EXPECT_FALSE(mode.HandleMenuLabel("RESET_HEADERS", out));
    EXPECT_EQ(m_fsm.labels, Labels{"GoToHeadersResetDone"});
    EXPECT_FALSE(header.IsStarted);
  }
}

// The save module as far as the mode's slot adapter goes: it keeps the adapter the mode registers.
class AdapterKeeper : public ISaveSystemModule {
 public:
  static inline const ClassID s_ClassID{"ChampionshipFlowSaves", &ISaveSystemModule::s_ClassID};
  const ClassID& GetClassID() const override { return s_ClassID; }
  SaveSystem::BaseTargetBinder* GetBinder(const CObjectId&, const CObjectId&) override { return nullptr; }
  bool RegisterItemUI(const CObjectId&, const CObjectId&, const CObjectId&) override { return true; }
  bool QueueAdaptedOperation(const CObjectId&, const CObjectId&, const CObjectId&, const CObjectId&,
                             const CObjectId&) override {
    return true;
  }
  bool QueueOperation(const CObjectId&, const CObjectId&, const CObjectId&, const char*, KIV::int32,
                      ISaveOperationAdapter*, const CObjectId&) override {
    return true;
  }
  void SetResultListener(KIV::GFunctor1<CObjectId>*) override {}
  void RegisterAdapter(const CObjectId&, ISaveOperationAdapter* registered) override { adapter = registered; }
  void UnregisterAdapter(const CObjectId&) override { adapter = nullptr; }
  void Update() override {}
  void Reset() override {}
  bool AddListener(ISaveOperationListener*, const CObjectId&, const CObjectId&, KIV::int32) override { return false; }
  void RemoveListenerEverywhere(ISaveOperationListener*) override {}
  bool RemoveListener(ISaveOperationListener*, const CObjectId&, const CObjectId&, KIV::int32) override {
    return false;
  }
  void SetSelectionViewParameter(KIV::int32) override {}
  ISaveOperationAdapter* adapter = nullptr;
};

// The package's slots share one header, written by the last save. A season loaded from another slot
// than that one makes the header describe the loaded season and its slot (the slot page's rows read
// it so too); a load left on the slot page leaves the header as it was.
TEST_F(ChampionshipFlowTest, ASeasonLoadedFromAnotherSlotIsWhatTheSharedHeaderDescribes) {
  AdapterKeeper saves;
  m_menu.AddModule(&saves);
  SaveSystem::SaveState* state = SaveSystem::SaveSystemLayer::GetInstance()->GetState();
  ASSERT_NE(state, nullptr);
  const CObjectId package("Championship");
  struct Case {
    const char* name;
    bool loaded;  // the load went through to the season
  };
  for (const Case& c : {Case{"loaded", true}, Case{"left on the slot page", false}}) {
    SCOPED_TRACE(c.name);
    ChampionshipMacroController mode(nullptr);
    ASSERT_NE(saves.adapter, nullptr);
    Start(mode, "OWSS_RACE_ONLY");
    // The last save wrote the season of slot 2: PIL_01 on its first weekend.
    SaveGame::ChampSaveHeader& header = mode.GetSaveHeader();
    header.Slot = 1;
    header.OnPreSave();
    ASSERT_EQ(header.PilotHash, CObjectId("PIL_01"));
    // Slot 1's body holds another rider's season, a weekend further on.
    ASSERT_EQ(Race(mode), "GoToNextWeekend");
    mode.ClearExitTransition("FromRace");
    mode.GetConfig().m_PlayerChoice.SetPilotId(0, CObjectId("PIL_02"));
    const int weekend = mode.GetConfig().GetCurrentEventIndex();
    ASSERT_EQ(weekend, 1);
    saves.adapter->Begin(CObjectId("Load"));
    state->m_Selections.InsertOrAssign(package, SaveSystem::PackageSelection{"", 0});
    saves.adapter->End();
    FSMText64 out;
    if (c.loaded) mode.HandleMenuLabel("CHAMPIONSHIP_LOADED", out);
    EXPECT_EQ(header.Slot, c.loaded ? 0 : 1);
    EXPECT_EQ(header.PilotHash, CObjectId(c.loaded ? "PIL_02" : "PIL_01"));
    EXPECT_EQ(header.CurrentWeekendIndex, c.loaded ? weekend : 0);
    EXPECT_EQ(header.NumWeekends, 2);
    EXPECT_TRUE(header.IsStarted);
    const ChampionshipSlotConverter::SavedSeason* rows = ChampionshipSlotConverter::GetSavedSeason();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->m_iSlot, c.loaded ? 0 : 1);
    EXPECT_EQ(rows->m_PilotHash, CObjectId(c.loaded ? "PIL_02" : "PIL_01"));
    state->m_Selections.InsertOrAssign(package, SaveSystem::PackageSelection{});
  }
  m_menu.RemoveModule(&saves);
}

// At the season's end no weekend is left: any lead of the standings' leader decides the title now;
// a tie decides nothing.
TEST_F(ChampionshipFlowTest, AtTheSeasonsEndTheLeadersLeadDecidesTheTitle) {
  struct Case {
    KIV::uint32 lead;
    int verdict;
  };
  for (const Case& c : {Case{0, -1}, Case{1, 1}, Case{30, 1}}) {
    SCOPED_TRACE(c.lead);
    ChampionshipMacroController mode(nullptr);
    Start(mode, "OWSS_RACE_ONLY");
    ASSERT_EQ(Race(mode), "GoToNextWeekend");
    mode.ClearExitTransition("FromRace");
    ASSERT_EQ(Race(mode), "GoToEndChampionship");
    // Back in the menus the standings are the season's own (the race's copy is let go).
    mode.ClearExitTransition("FromRace");
    GameData::EventResult& table = mode.GetConfig().m_oChampResult;
    ASSERT_GT(table.GetUsedCount(), 2);
    table.GetChampItem(0)->ChampPoints = 50 + c.lead;
    table.GetChampItem(1)->ChampPoints = 50;
    EXPECT_EQ(mode.CheckChampionshipWon(), c.verdict);
  }
}

// The title over a season of four weekends (the sample calendar twice), checked after each weekend as
// the menus check it: between weekends the season already points at the coming weekend, but only the
// weekends played count. A lead decides when the runner-up can no longer make it up, not even to a tie,
// with every race left won (25 points a race).
TEST_F(ChampionshipFlowTest, TheTitleIsCheckedOverTheWeekendsPlayed) {
  using Points = std::pair<KIV::uint32, KIV::uint32>;  // a weekend's points of the leader, the runner-up
  struct Case {
    const char* name;
    const char* sessionSet;
    std::vector<Points> weekends;
    std::vector<int> verdicts;  // after each weekend
  };
  const Case cases[] = {
      // 50 ahead with two races left is caught up to a tie; 75 with one left is not.
      {"a leader who wins every race", "OWSS_RACE_ONLY", {{25, 0}, {25, 0}, {25, 0}, {25, 0}}, {-1, -1, 1, 2}},
      {"a runner-up who stays in reach", "OWSS_RACE_ONLY", {{25, 0}, {25, 0}, {0, 25}, {25, 0}}, {-1, -1, -1, 1}},
      {"a tie at the end", "OWSS_RACE_ONLY", {{25, 0}, {0, 25}, {25, 0}, {0, 25}}, {-1, -1, -1, -1}},
      // Two races a weekend: 100 ahead with two weekends left is not enough.
      {"two races a weekend", "SESSION_SET_RACE", {{50, 0}, {50, 0}, {0, 0}, {0, 0}}, {-1, -1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChampionshipMacroController mode(nullptr);
    KIV::CGrowableArray<CObjectId>& calendar = mode.GetConfig().m_PlayerChoice.m_ChampionshipWeekends;
    for (const char* weekend : {"WE_ALDORIA", "WE_BRENNLAND", "WE_ALDORIA", "WE_BRENNLAND"}) calendar.PushBack(CObjectId(weekend));
    Start(mode, c.sessionSet);
    ASSERT_EQ(mode.GetConfig().GetWeekendCount(), 4u);
    EXPECT_EQ(mode.GetResults().GetEventValue(GameData::ContainerClass::ChampionshipContainer), 4)
        << "the season's weekends, not the category's calendar";
    GameData::ChampionshipContainer* champ = mode.GetConfig().m_pChampionshipContainer;
    GameData::EventResult& table = mode.GetConfig().m_oChampResult;
    ASSERT_GT(table.GetUsedCount(), 2);
    const ParticipantId leader = table.GetItem(0)->GetParticipant();
    const ParticipantId second = table.GetItem(1)->GetParticipant();
    std::vector<int> verdicts;
    for (int weekend = 0; weekend < static_cast<int>(c.weekends.size()); ++weekend) {
      std::string back;
      while ((back = Race(mode)) == "GoToNextSession") mode.ClearExitTransition("FromRace");
      mode.ClearExitTransition("FromRace");
      ASSERT_EQ(back, weekend + 1 < static_cast<int>(c.weekends.size()) ? "GoToNextWeekend" : "GoToEndChampionship");
      // The weekend's points as its races gave them, and the standings summed up to it.
      GameData::EventResult* row = champ->GetRowResults(weekend);
      ASSERT_NE(row, nullptr);
      for (int i = 0; i < row->GetUsedCount(); ++i) {
        GameData::WeekendItemResults* item = row->GetWeekendItem(i);
        ASSERT_NE(item, nullptr);
        const ParticipantId& who = item->GetParticipant();
        item->Points.Clear();
        item->Points.PushBack(who == leader ? c.weekends[weekend].first : who == second ? c.weekends[weekend].second : 0u);
        item->Points.PushBack(0u);
      }
      champ->ComputeChampionshipResult(table, weekend);
      EXPECT_EQ(mode.GetResults().GetEventValue(GameData::ContainerClass::ChampionshipContainer), 4) << weekend;
      verdicts.push_back(mode.CheckChampionshipWon());
    }
    EXPECT_EQ(verdicts, c.verdicts);
  }
}

}  // namespace championship_flow_tests
