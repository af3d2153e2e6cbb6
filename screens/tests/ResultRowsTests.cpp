// The session result pages: the rows of a race classification (winner, gaps, laps gaps, retired,
// disqualified and never-started riders), of qualifying and free-practice lists (gaps to the best
// lap), the row state names, and where the race page goes after the race.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/menu/MenuInterfaces.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "flow/macro/MacroController.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/results/GameStatsModule.h"
#include "screens/results/ResultControllers.h"
#include "screens/results/ResultRows.h"
#include "screens/tests/PageTestSupport.h"

namespace result_rows_tests {

ParticipantId Rider(int i) { return ParticipantId::ParticipantIdFromId(CObjectId(("RIDER_" + std::to_string(i)).c_str())); }

struct RaceItem {
  int position;
  int laps;
  float total;
  bool valid;
  bool retired;
  bool blackFlag;
  bool unfinished;
};

void FillRace(GameData::EventResult& result, const std::vector<RaceItem>& items) {
  result.InitQuickRaceResults(32);
  for (size_t i = 0; i < items.size(); ++i) {
    ASSERT_TRUE(result.AddParticipant(Rider(static_cast<int>(i))));
    auto* item = dynamic_cast<GameData::QuickRaceItemResults*>(result.GetItem(static_cast<int>(i)));
    ASSERT_NE(item, nullptr);
    item->Position = items[i].position;
    item->LapsDone = items[i].laps;
    item->TotalTime = items[i].total;
    item->IsTimeValid = items[i].valid;
    item->Retired = items[i].retired;
    item->BlackFlag = items[i].blackFlag;
    item->m_DidNotFinish = items[i].unfinished;
  }
}

TEST(ResultRowsTest, ARaceOfFiveWithAWinnerARetiredAndADisqualifiedRider) {
  GameData::EventResult result;
  FillRace(result, {{0, 3, 300.1234f, true, false, false, false},
                    {1, 3, 302.5f, true, false, false, false},
                    {2, 2, 290.0f, true, false, false, false},
                    {-1, 1, -1.0f, false, true, false, false},   // retired
                    {-1, 0, -1.0f, false, true, true, false}});  // black flag: out of the classification
  ResultRows::Rows rows;
  ResultRows::BuildRaceRows(result, [](const ParticipantId& id) { return id == Rider(1); }, rows);
  ASSERT_EQ(rows.Count(), 5);
  // The winner: his time, no gap.
  EXPECT_STREQ(rows[0].state, "First_");
  EXPECT_EQ(rows[0].position, 1u);
  EXPECT_EQ(rows[0].timeKind, ResultRows::Row::kTimeValue);
  EXPECT_FLOAT_EQ(rows[0].time, 300.123f);
  // The player on the winner's lap: the gap to the winner's rounded time.
  EXPECT_STREQ(rows[1].state, "Player_");
  EXPECT_TRUE(rows[1].player);
  EXPECT_EQ(rows[1].position, 2u);
  EXPECT_EQ(rows[1].timeKind, ResultRows::Row::kTimeGap);
  EXPECT_NEAR(rows[1].time, 2.377f, 1e-4f);
  // One lap down.
  EXPECT_EQ(rows[2].timeKind, ResultRows::Row::kTimeLapsGap);
  EXPECT_STREQ(rows[2].timeKey, "FORMAT_SIGN_LAP_GAP");
  EXPECT_EQ(rows[2].lapsBehind, 1);
  // Retired and disqualified: "NC" and an empty time.
  for (int i : {3, 4}) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(rows[i].state, "Out_");
    EXPECT_STREQ(rows[i].positionKey, "NC");
    EXPECT_EQ(rows[i].timeKind, ResultRows::Row::kTimeKey);
    EXPECT_STREQ(rows[i].timeKey, "EMPTY_STRING");
    EXPECT_EQ(rows[i].timeKeyIndex, 5);
  }
}

TEST(ResultRowsTest, LapsGapsNeverStartedRidersAndGapsWithoutATime) {
  GameData::EventResult result;
  FillRace(result, {{0, 5, 400.0f, true, false, false, false},
                    {1, 2, 380.0f, true, false, false, false},   // three laps down
                    {2, 5, 0.0f, true, false, false, false},     // on the lap, no positive time
                    {3, 5, 410.0f, true, false, false, true},    // unfinished: "NC" with its gap
                    {-1, 0, -1.0f, false, false, false, false},  // never started
                    {-1, 0, -1.0f, false, false, false, false}});
  ResultRows::Rows rows;
  ResultRows::BuildRaceRows(result, nullptr, rows);
  ASSERT_EQ(rows.Count(), 4) << "the riders who never started are not listed";
  EXPECT_STREQ(rows[1].timeKey, "FORMAT_SIGN_LAPS_GAP");
  EXPECT_EQ(rows[1].lapsBehind, 3);
  EXPECT_EQ(rows[2].timeKind, ResultRows::Row::kTimeGap);
  EXPECT_EQ(rows[2].time, 0.0f);
  EXPECT_STREQ(rows[3].positionKey, "NC");
  EXPECT_STREQ(rows[3].state, "Out_");
  EXPECT_EQ(rows[3].timeKind, ResultRows::Row::kTimeGap);
  EXPECT_FLOAT_EQ(rows[3].time, 10.0f);

  // A never-started rider among the first rows is shown as "NS".
  FillRace(result, {{0, 1, 60.0f, true, false, false, false},
                    {-1, 0, -1.0f, false, false, false, false},
                    {-1, 0, -1.0f, false, true, false, false}});
  ResultRows::BuildRaceRows(result, nullptr, rows);
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_STREQ(rows[1].positionKey, "NS");
}

TEST(ResultRowsTest, QualifyingGapsToTheBestTimeAndTheRidersWithoutOne) {
  GameData::EventResult result;
  result.InitUniqueQualifyingResults(32);
  const float best[] = {61.2344f, 61.9f, 60.0f, -1.0f, -1.0f};
  const bool black[] = {false, false, true, false, false};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(result.AddParticipant(Rider(i)));
    auto* item = dynamic_cast<GameData::BaseQualifyingItemResults*>(result.GetItem(i));
    ASSERT_NE(item, nullptr);
    item->BestLapTime = best[i];
    item->BlackFlag = black[i];
  }
  ResultRows::Rows rows;
  auto inRace = [](const ParticipantId& id) { return !(id == Rider(4)); };
  ResultRows::BuildLapRows(result, 5, true, [](const ParticipantId& id) { return id == Rider(0); }, inRace, rows);
  ASSERT_EQ(rows.Count(), 5);
  EXPECT_STREQ(rows[0].state, "P_First_");
  EXPECT_FLOAT_EQ(rows[0].time, 61.234f);
  EXPECT_EQ(rows[1].timeKind, ResultRows::Row::kTimeGap);
  EXPECT_NEAR(rows[1].time, 0.666f, 1e-4f);
  EXPECT_EQ(rows[1].position, 2u);
  // Disqualified: "DS", no position.
  EXPECT_STREQ(rows[2].timeKey, "DS");
  EXPECT_FALSE(rows[2].hasPosition);
  EXPECT_STREQ(rows[2].state, "Out_");
  // No lap yet: still riding, the row's place and an empty time; gone, "NS".
  EXPECT_EQ(rows[3].position, 4u);
  EXPECT_STREQ(rows[3].timeKey, "EMPTY_STRING");
  EXPECT_EQ(rows[3].timeKeyIndex, 2);
  EXPECT_STREQ(rows[4].timeKey, "NS");
  EXPECT_FALSE(rows[4].hasPosition);
  // The second set of state names.
  ResultRows::BuildLapRows(result, 3, false, nullptr, inRace, rows);
  EXPECT_STREQ(rows[0].state, "State_DefaultFirst");
  EXPECT_STREQ(rows[1].state, "State_Default");
  EXPECT_STREQ(rows[2].state, "State_Default") << "an out rider takes its row's name";
  // At most 32 rows, however many participants.
  ResultRows::BuildLapRows(result, 500, true, nullptr, inRace, rows);
  EXPECT_EQ(rows.Count(), ResultRows::kMaxRows);
}

TEST(ResultRowsTest, TheStateNames) {
  struct Case {
    bool player, out, first, firstSet;
    const char* name;
  };
  const Case cases[] = {{true, true, false, true, "P_Out_"},      {true, false, true, true, "P_First_"},
                        {true, false, false, true, "Player_"},    {false, true, true, true, "Out_"},
                        {false, false, true, true, "First_"},     {false, false, false, true, ""},
                        {true, true, true, false, "State_PlayerFirst"}, {true, false, false, false, "State_Player"},
                        {false, false, true, false, "State_DefaultFirst"}, {false, true, false, false, "State_Default"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(ResultRows::RowStateName(c.player, c.out, c.first, c.firstSet), c.name);
  }
}

class LabelSink : public IFSMTransitionHandler {
 public:
  void PostLabel(const char*) override {}
  void ProcessLabel(const char* label) override { sent.push_back(label); }
  void SendAction(const char*) override {}
  std::vector<std::string> sent;
};

TEST(RaceResultControllerTest, TheNextStepAfterTheRaceDependsOnTheGameMode) {
  struct Case {
    const char* params;  // which flags the page has
    const char* label;
  };
  const Case cases[] = {{"", "PROCEED_XP"}, {"IsQuickRace", "PROCEED_XP"}, {"IsInChamp", "PROCEED"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    LabelSink sink;
    ViewControllerCreationArgs args;
    args.actionSink = &sink;
    RaceResultController page(args);
    ViewParams params;
    if (c.params[0] != '\0') {
      KIV::GVariant on;
      on.SetBool(true);
      SetViewParam(params, c.params, on);
    }
    page.SetParams(&params);
    page.OnEnter();
    page.OnAction(ViewController::ActionName("SOMETHING"), KIV::GVariant());
    // No race controller, so no recorded race: the page does not offer the replay.
    EXPECT_FALSE(page.IsReplayAvailable());
    page.OnAction(ViewController::ActionName("REPLAY"), KIV::GVariant());
    page.OnAction(ViewController::ActionName("PROCEED"), KIV::GVariant());
    EXPECT_EQ(sink.sent, std::vector<std::string>{c.label});
  }
}

// A statistics module that keeps what it was told of the race won.
class RaceWonRecorder : public GameStatsModule {
 public:
  RaceWonRecorder() : GameStatsModule(nullptr, nullptr) {}
  void OnRaceWon(const CObjectId& raceId, bool flag) override { told.push_back({raceId, flag}); }
  std::vector<std::pair<CObjectId, bool>> told;
};

// Going on from the race's results tells the statistics the race's track (and that player 0 did not
// win it here: no rows); the pit box's results page tells them nothing.
TEST(RaceResultControllerTest, GoingOnTellsTheStatisticsTheRaceOutsideTheBox) {
  for (const bool inBox : {false, true}) {
    SCOPED_TRACE(inBox ? "in the box" : "after the race");
    GameData::PlayerChoice choice;
    DefaultPlayerChoicesModule choices;
    choices.SetPlayerChoices(&choice);
    ASSERT_TRUE(choices.SetTrackId(CObjectId("TRK_A")) || choices.GetTrackId() == CObjectId("TRK_A"));
    RaceWonRecorder stats;
    CMacroController macro(nullptr);
    ASSERT_TRUE(macro.AddModule(&choices));
    ASSERT_TRUE(macro.AddModule(&stats));
    LabelSink sink;
    ViewControllerCreationArgs args;
    args.actionSink = &sink;
    args.macroController = &macro;
    RaceResultController page(args);
    ViewParams params;
    KIV::GVariant on;
    on.SetBool(inBox);
    SetViewParam(params, "IsInBox", on);
    page.SetParams(&params);
    page.OnEnter();
    page.OnAction(ViewController::ActionName("PROCEED"), KIV::GVariant());
    if (inBox) {
      EXPECT_TRUE(stats.told.empty());
    } else {
      ASSERT_EQ(stats.told.size(), 1u);
      EXPECT_EQ(stats.told[0].first, CObjectId("TRK_A"));
      EXPECT_TRUE(stats.told[0].second) << "no winning player";
    }
    EXPECT_EQ(sink.sent.size(), 1u);
  }
}

TEST(RaceResultControllerTest, TheWinningPlayerIsKnownOnlyWhenThePlayersRiderWins) {
  GameData::EventResult result;
  FillRace(result, {{0, 1, 60.0f, true, false, false, false}});
  ViewControllerCreationArgs args;
  RaceResultController page(args);
  page.FillRows(result);
  EXPECT_EQ(page.GetRows().Count(), 1);
  EXPECT_EQ(page.GetWinningPlayerIndex(), -1) << "no race: no player's rider";
}

// The page's list items: a place as a number or a key, the winner's time, a gap, a laps gap, and
// no item for a rider who never started.
TEST(RaceResultControllerTest, TheRowsGoIntoTheResultsViewsListItems) {
  pagetest::DataViews views;
  Widgets::DataView::IModel* view =
      views.Add("ResultsDataView", "Title:text,Sources:[Position:text,Time:text,State:string,Name:text]");
  GameData::EventResult result;
  FillRace(result, {{0, 3, 305.9031f, true, false, false, false},
                    {1, 3, 308.435f, true, false, false, false},
                    {2, 1, 190.0f, true, false, false, false},
                    {-1, 1, -1.0f, false, true, false, false},    // retired
                    {-1, 0, -1.0f, false, false, false, false}});  // never started
  ViewControllerCreationArgs args;
  RaceResultController page(args);
  page.FillRows(result);
  Widgets::DataView::IArrayModel* sources = Screens::FindArrayChild(view, "Sources");
  ASSERT_NE(sources, nullptr);
  ASSERT_EQ(sources->GetCount(), 4u);
  const auto entry = [sources](unsigned row, const char* field) {
    TextLib::TextEntry out;
    Widgets::DataView::IModel* item = sources->GetItem(row);
    Widgets::DataView::IModel* model = item != nullptr ? item->GetChild(CObjectId(field)) : nullptr;
    EXPECT_TRUE(model != nullptr && Widgets::DataView::GetModelValue<TextLib::TextEntry>(model, &out)) << field;
    return out;
  };
  const auto ownText = [](const TextLib::TextEntry& text) {
    return text.HasText() ? std::string(KIV::TStringW(text.GetOwnText()->c_str()).ToUtf8().c_str()) : std::string();
  };
  struct Case {
    const char* place;     // the number shown, or the key
    const char* timeKey;   // the time's text
  };
  const Case cases[] = {{"1", "TIME_FORMAT_2"}, {"2", "TIME_GAP_FORMAT_2"}, {"3", "FORMAT_SIGN_LAPS_GAP"},
                        {"NC", "EMPTY_STRING"}};
  for (unsigned i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TextLib::TextEntry place = entry(i, "Position");
    if (i < 3) {
      EXPECT_EQ(ownText(place), cases[i].place);
    } else {
      EXPECT_EQ(place.GetKey(), CObjectId(cases[i].place));
    }
    EXPECT_EQ(entry(i, "Time").GetKey(), CObjectId(cases[i].timeKey));
  }
  EXPECT_EQ(entry(3, "Time").GetRow(), 5);
  EXPECT_EQ(pagetest::ValueAt<KIV::TString<char>>(sources->GetItem(0), "State"), KIV::TString<char>("First_"));
  EXPECT_EQ(pagetest::ValueAt<KIV::TString<char>>(sources->GetItem(3), "State"), KIV::TString<char>("Out_"));
}

}  // namespace result_rows_tests
