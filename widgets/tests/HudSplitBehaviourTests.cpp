// The HUD's split box and gap box on a small current race: the sector colours and the gap to the
// reference at each split, and the riders ahead and behind the player with their gaps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gamelib/race/VehicleData.h"
#include "widgets/hud/CheckpointBehaviour.h"
#include "widgets/hud/GapBehaviour.h"
#include "widgets/tests/HudTestSupport.h"

namespace hud_split_behaviour_tests {

using namespace Widgets;
using hudtest::HudBox;
using hudtest::HudRace;
using hudtest::Raise;
using Strings = std::vector<std::string>;

CAbsRace::CheckpointEventParams Passed(int vehicle, int checkpoint, float lapTime = 0.0f) {
  CAbsRace::CheckpointEventParams params(vehicle);
  params.checkpoint = checkpoint;
  params.checkpointLapTime = lapTime;
  return params;
}

// ---- split box: vehicle 0 leads the race (the reference), vehicle 1 is followed.

struct SplitBox {
  SplitBox() {
    for (const char* name : {"Position", "Time", "GapText"}) box.box.AddChild(new Label(name, nullptr));
    box.box.AddChild(new Widget("Gap", nullptr));
    for (const char* name : {"Sector0", "Sector1", "Sector2", "Sector3"}) box.box.AddChild(new Widget(name, nullptr));
    checkpoint = new CheckpointBehaviour("split", nullptr);
    EXPECT_TRUE(box.box.AddChild(checkpoint));
    checkpoint->SetPositionField("Position");
    checkpoint->SetTimeField("Time");
    checkpoint->SetGapField("Gap");
    checkpoint->SetGapTxtField("GapText");
    CheckpointBehaviour::NameList sectors;
    for (const char* name : {"Sector0", "Sector1", "Sector2"}) sectors.PushBack(name);
    checkpoint->SetSectorFields(sectors);
    checkpoint->target.Set(CObjectId("RIDER_1"));
    race.Results(1).iPos = 1;
    for (int i = 0; i < 2; ++i) {
      data[i].Index = i;
      data[i].Results = &race.Results(i);
      race.VehicleData[i] = &data[i];
    }
  }
  ~SplitBox() {
    for (auto*& entry : race.VehicleData) entry = nullptr;
  }
  std::string SectorState(const char* name) {
    return static_cast<Widget*>(box.box.FindChildOfClass(name, WidgetClassId(), false))->GetState();
  }
  HudRace race{2};
  HudBox box{"Row", 0, {}, {"FillDataFinishedFL", "FillDataFinishedCheckpoint", "Default", "0Best", "0Rising",
                            "0NotRising", "1Best", "1Rising", "1NotRising", "2Best", "2Rising", "2NotRising"}};
  CheckpointBehaviour* checkpoint = nullptr;
  CAbsVehicleData data[2];
};

TEST(HudSplitBox, SectorStatesAgainstTheReferenceAndOwnBest) {
  struct Case {
    float own;
    float referenceBest;
    float ownBest;
    const char* action;
    const char* state;
  };
  const Case cases[] = {
      {31.0f, 30.0f, 32.0f, "1Rising", "State_SplitRising"},     // slower than the reference, faster than himself
      {33.0f, 30.0f, 32.0f, "1NotRising", "State_SplitNotRising"},
      {29.5f, 30.0f, 32.0f, "1Best", "State_SplitBest"},
      {31.0f, 0.0f, 32.0f, "1Best", "State_SplitBest"},          // no reference time yet
      {31.0f, 30.0f, 0.0f, "1Rising", "State_SplitRising"},      // no own best yet
  };
  for (const Case& c : cases) {
    SplitBox s;
    s.race.Results(1).fPartialLapTime[1] = c.own;
    s.race.Results(1).fBestPartialTime[1] = c.ownBest;
    s.race.Results(0).fBestPartialTime[1] = c.referenceBest;
    Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 1));
    EXPECT_STREQ(s.checkpoint->GetSectorAction(1), c.action) << c.own << " " << c.referenceBest << " " << c.ownBest;
    EXPECT_EQ(s.SectorState("Sector1"), c.state);
    EXPECT_EQ(s.box.actions, (Strings{"Default", c.action, "Default", "FillDataFinishedCheckpoint"}));
    EXPECT_EQ(hudtest::TextOf(static_cast<Label*>(s.box.box.FindChildOfClass("Position", LabelClassId(), false))), "2");
  }
}

TEST(HudSplitBox, OtherRidersAndTheFinishCheckpointAreNotItsOwn) {
  SplitBox s;
  Raise("Race/Vehicle/PassedCheckpoint", Passed(0, 0));
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 2));
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 5));
  EXPECT_TRUE(s.box.actions.empty());

  // Four sector names are never applied; the slots are computed all the same.
  CheckpointBehaviour::NameList four;
  for (const char* name : {"Sector0", "Sector1", "Sector2", "Sector3"}) four.PushBack(name);
  s.checkpoint->SetSectorFields(four);
  s.race.Results(1).fPartialLapTime[0] = 20.0f;
  s.race.Results(0).fBestPartialTime[0] = 19.0f;
  s.race.Results(1).fBestPartialTime[0] = 25.0f;
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 0));
  EXPECT_EQ(s.box.actions, Strings{"FillDataFinishedCheckpoint"});
  EXPECT_STREQ(s.checkpoint->GetSectorAction(0), "0Rising");
  EXPECT_EQ(s.SectorState("Sector0"), "");
}

TEST(HudSplitBox, FinishLineOnlyForAValidTimedLap) {
  SplitBox s;
  s.race.Results(0).fBestLap = 60.0f;
  s.race.Results(0).fBestLapBackup = 60.0f;
  s.race.Results(1).fBestLapBackup = 70.0f;
  // A lap time of 0, then an invalid lap: nothing.
  Raise("Race/Session/Vehicle/EndLap", CAbsRace::VehicleEventParams(1, CObjectId("RIDER_1")));
  s.race.Results(1).fPrevLapTime = 65.0f;
  s.data[1].ValidLap = false;
  Raise("Race/Session/Vehicle/EndLap", CAbsRace::VehicleEventParams(1, CObjectId("RIDER_1")));
  EXPECT_TRUE(s.box.actions.empty());
  s.data[1].ValidLap = true;
  Raise("Race/Session/Vehicle/EndLap", CAbsRace::VehicleEventParams(1, CObjectId("RIDER_1")));
  EXPECT_EQ(s.box.actions, (Strings{"Default", "Default", "2Rising", "FillDataFinishedFL"}));
  auto* gap = static_cast<Widget*>(s.box.box.FindChildOfClass("Gap", WidgetClassId(), false));
  EXPECT_TRUE(gap->IsElementEnabled());
  auto* gapText = static_cast<Label*>(s.box.box.FindChildOfClass("GapText", LabelClassId(), false));
  EXPECT_EQ(gapText->GetText().GetKey(), CObjectId("TIME_GAP_FORMAT_2"));
}

TEST(HudSplitBox, TheNewBestLapIsComparedWithThePreviousOne) {
  SplitBox s;
  // The followed rider leads and has just set the best lap (59.5, before it 61.0).
  s.checkpoint->target.Set(CObjectId("RIDER_0"));
  s.race.Results(0).fPrevLapTime = 59.5f;
  s.race.Results(0).fBestLap = 59.5f;
  s.race.Results(0).fBestLapBackup = 61.0f;
  Raise("Race/Session/Vehicle/EndLap", CAbsRace::VehicleEventParams(0, CObjectId("RIDER_0")));
  auto* gapText = static_cast<Label*>(s.box.box.FindChildOfClass("GapText", LabelClassId(), false));
  bool negative = false;
  for (const auto& param : gapText->GetText().GetParams()) {
    if (hudtest::Narrow(param.name.c_str()) == "sign") negative = hudtest::Narrow(param.value.text.c_str()) == "-";
  }
  EXPECT_TRUE(negative) << "1.5 s under his previous best, not 0";
  EXPECT_STREQ(s.checkpoint->GetSectorAction(2), "2Best");
}

// ---- gap box: vehicle index = place, player chosen per test.

struct GapBox {
  explicit GapBox(int player, int riders = 4) : race(riders) {
    gap = new GapBehaviour("gap", nullptr);
    EXPECT_TRUE(box.box.AddChild(gap));
    gap->SetPrefix("Row");
    gap->SetPositionField("Pos");
    gap->SetTimeField("Time");
    gap->SetTitleField("Title");
    gap->SetTarget("HudGap");
    gap->targetIndex.Set(player);
    for (int i = 0; i < riders; ++i) {
      race.Results(i).iPos = i;
      race.Results(i).iLap = 2;
      race.Results(i).fPartialRaceTime[0] = 100.0f + 1.5f * float(i);
    }
  }
  void Show() { EventRegistry::GetInstance()->RaiseEvent("UI/HudGap/Race/Vehicle/PassedCheckpoint", nullptr, nullptr); }
  HudRace race;
  HudBox box{"Row", 3, {"State_Default", "State_Player", "State_VS"},
             {"FillDataPoleFinished", "FillDataLastPositionFinished", "FillDataMiddleFinished",
              "FillDataNextVehiclePoleFinished", "FillDataNextVehicleMiddleFinished", "UndoGapAnimation"}};
  GapBehaviour* gap = nullptr;
};

TEST(HudGapBox, TheLeadersBoxWaitsForTheRiderBehind) {
  GapBox g(0);
  Raise("Race/Vehicle/PassedCheckpoint", Passed(0, 0, 40.0f));
  EXPECT_EQ(g.box.State("Row00"), "State_Player");
  EXPECT_EQ(g.box.Text("Row00", "State_Player", "Pos"), "1");
  EXPECT_EQ(g.box.State("Row01"), "");
  g.Show();
  EXPECT_EQ(g.box.actions, Strings{"FillDataPoleFinished"});
  // The third rider's split is not the one behind; the second's is.
  Raise("Race/Vehicle/PassedCheckpoint", Passed(2, 0));
  EXPECT_EQ(g.box.State("Row01"), "");
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 0));
  EXPECT_EQ(g.box.State("Row01"), "State_Default");
  EXPECT_EQ(g.box.Text("Row01", "State_Default", "Pos"), "2");
  auto* time = Hud::FindRowLabel(&g.box.box, "Row01", "State_Default", "Time");
  EXPECT_EQ(time->GetText().GetKey(), CObjectId("TIME_GAP_FORMAT_2"));
  EXPECT_EQ(g.box.actions, (Strings{"FillDataPoleFinished", "FillDataNextVehiclePoleFinished"}));
  auto* title = static_cast<Label*>(g.box.box.FindChildOfClass("Title", LabelClassId(), false));
  EXPECT_EQ(title->GetText().GetKey(), CObjectId("BOX_TITLE_SPLIT_TIME"));
}

TEST(HudGapBox, TheRiderBehindBeforeTheShowFillsButSendsNothing) {
  GapBox g(1);
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 0, 41.0f));
  Raise("Race/Vehicle/PassedCheckpoint", Passed(2, 0));
  EXPECT_EQ(g.box.State("Row02"), "State_Default") << "the rider behind is filled";
  EXPECT_FALSE(g.gap->IsAwaitingNext());
  g.Show();
  Raise("Race/Vehicle/PassedCheckpoint", Passed(3, 0));
  EXPECT_EQ(g.box.actions, Strings{"FillDataMiddleFinished"});
  EXPECT_EQ(g.box.State("Row00"), "State_Default");
  EXPECT_EQ(g.box.State("Row01"), "State_Player");
}

// The player's next split while the box still shows (the queue showed it late) leaves the box as
// it is, waiting for the rider behind at the split it was filled at; once the box has ended his
// next split fills it afresh.
TEST(HudGapBox, APlayerSplitWhileTheBoxShowsLeavesItAsItIs) {
  GapBox g(1);
  for (int i = 0; i < 4; ++i) g.race.Results(i).fPartialRaceTime[1] = 130.0f + 1.5f * float(i);
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 0, 41.0f));
  g.Show();
  ASSERT_TRUE(g.gap->IsRunning());
  EXPECT_EQ(g.box.actions, Strings{"FillDataMiddleFinished"});
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 1, 30.0f));
  EXPECT_TRUE(g.gap->IsAwaitingNext());
  EXPECT_EQ(g.box.actions, Strings{"FillDataMiddleFinished"}) << "nothing filled or sent again";
  // The rider behind at the first checkpoint completes the box filled there.
  Raise("Race/Vehicle/PassedCheckpoint", Passed(2, 0));
  EXPECT_EQ(g.box.State("Row02"), "State_Default");
  EXPECT_EQ(g.box.actions, (Strings{"FillDataMiddleFinished", "FillDataNextVehicleMiddleFinished"}));
  g.box.box.PostAction(CObjectId("END"), Behaviour::NoValue(), CObjectId());
  ASSERT_FALSE(g.gap->IsRunning());
  g.box.actions.clear();
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 1, 30.0f));
  EXPECT_TRUE(g.gap->IsAwaitingNext()) << "filled afresh at his next split";
  g.Show();
  EXPECT_EQ(g.box.actions, Strings{"FillDataMiddleFinished"});
}

TEST(HudGapBox, ALappedRiderAheadShowsTheLapGap) {
  GapBox g(3);
  g.race.Results(2).iLap = 3;  // a lap ahead of the player
  Raise("Race/Vehicle/PassedCheckpoint", Passed(3, 0, 44.0f));
  g.Show();
  EXPECT_EQ(g.box.actions, Strings{"FillDataLastPositionFinished"});
  auto* time = Hud::FindRowLabel(&g.box.box, "Row00", "State_Default", "Time");
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->GetText().GetKey(), CObjectId("FORMAT_SIGN_LAP_GAP"));
  std::string sign, laps;
  for (const auto& param : time->GetText().GetParams()) {
    const std::string name = hudtest::Narrow(param.name.c_str());
    if (name == "sign") sign = hudtest::Narrow(param.value.text.c_str());
    if (name == "laps") laps = hudtest::Narrow(param.value.text.c_str());
  }
  EXPECT_EQ(sign, "-");
  EXPECT_EQ(laps, "1");
}

TEST(HudGapBox, NoGapNoShowAndLateCheckpointsIgnored) {
  GapBox g(2);
  g.race.Results(1).fPartialRaceTime[0] = 0.0f;  // the rider ahead has no time yet
  Raise("Race/Vehicle/PassedCheckpoint", Passed(2, 0, 42.0f));
  g.Show();
  EXPECT_EQ(g.box.actions, Strings{"UndoGapAnimation"});
  g.box.box.PostAction(CObjectId("END"), Behaviour::NoValue(), CObjectId());
  EXPECT_FALSE(g.gap->IsRunning());
  // Checkpoint 2 and above come only from the end of the lap.
  g.box.actions.clear();
  Raise("Race/Vehicle/PassedCheckpoint", Passed(2, 2, 42.0f));
  EXPECT_EQ(g.gap->GetPositionClass(), 3);
  // The finish line from the end of the lap.
  g.race.Results(2).fPrevRaceTime = 300.0f;
  g.race.Results(1).fPrevRaceTime = 298.0f;
  g.race.Results(2).fPrevLapTime = 75.0f;
  Raise("Race/Vehicle/PostEndLap", CAbsRace::VehicleEventParams(2, CObjectId()));
  g.Show();
  EXPECT_EQ(g.box.actions, Strings{"FillDataMiddleFinished"});
  auto* title = static_cast<Label*>(g.box.box.FindChildOfClass("Title", LabelClassId(), false));
  EXPECT_EQ(title->GetText().GetKey(), CObjectId("BOX_TITLE_LAP_TIME"));
}

// ---- gap rows as the player reads them

struct GapRows : GapBox {
  explicit GapRows(int player, int riders = 4) : GapBox(player, riders) {
    gap->SetNamePilotField("Name");
    for (int i = 0; i < riders; ++i) {
      const std::string id = "RIDER_" + std::to_string(i);
      queries.names[CObjectId(id.c_str()).ToUInt64()] = "Rider " + std::to_string(i);
    }
  }
  // Place, name and time of a row in the state it shows.
  std::string Row(const char* row) {
    const std::string state = box.State(row);
    auto label = [&](const char* field) {
      return hudtest::Shown(Hud::FindRowLabel(&box.box, row, state.c_str(), field));
    };
    return state + " " + label("Pos") + " " + label("Name") + " " + label("Time");
  }
  hudtest::FakeQueries queries;
};

// The riders' split times are 100 + 1.5 s per place; the player sees the rider ahead 1.5 s ahead
// of him, and the rider behind 1.5 s behind once he reaches the same checkpoint. (The race rounds a
// difference by adding a half and truncating, so a gap ahead reads a thousandth short.)
TEST(HudGapRows, TheBoxReadsAsThePlayerSeesIt) {
  struct Case {
    const char* what;
    int player;
    int lapsOfRiderAhead;  // 0: the player's laps
    Strings rows;          // after the player's split and the next rider's
  };
  const Case cases[] = {
      {"leader", 0, 0,
       {"State_Player 1 Rider 0 +00:40.500", "State_Default 2 Rider 1 +1.500", "<none>"}},
      {"middle", 1, 0,
       {"State_Default 1 Rider 0 -1.499", "State_Player 2 Rider 1 +00:40.500", "State_Default 3 Rider 2 +1.500"}},
      {"lapped by the rider ahead", 3, 3,
       {"State_Default 3 Rider 2 -1 lap", "State_Player 4 Rider 3 +00:40.500", "<none>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GapRows g(c.player);
    if (c.lapsOfRiderAhead != 0) g.race.Results(c.player - 1).iLap = c.lapsOfRiderAhead;
    Raise("Race/Vehicle/PassedCheckpoint", Passed(c.player, 0, 40.5f));
    if (c.player + 1 < 4) Raise("Race/Vehicle/PassedCheckpoint", Passed(c.player + 1, 0));
    Strings rows;
    for (const char* row : {"Row00", "Row01", "Row02"}) rows.push_back(g.box.State(row).empty() ? "<none>" : g.Row(row));
    EXPECT_EQ(rows, c.rows);
  }
}

// One row at a time, as the box's handlers fill it: the player's row shows his place and time at
// his split whatever gap comes with it; another rider's row his place and gap, in laps across laps.
TEST(HudGapRows, FillRowWritesTheRowOfItsRider) {
  struct Case {
    int row;
    int rider;
    int laps;
    float gap;
    bool player;
    const char* shows;
  };
  const Case cases[] = {
      {2, 3, 0, 1.5f, false, "State_Default 4 Rider 3 +1.500"},
      {0, 0, -2, 9.0f, false, "State_Default 1 Rider 0 -2 laps"},
      {0, 2, 1, 0.0f, false, "State_Default 3 Rider 2 +1 lap"},
      {1, 0, 0, -0.25f, false, "State_VS 1 Rider 0 -0.250"},  // the career's rival
      {1, 1, 3, 7.0f, true, "State_Player 2 Rider 1 +00:41.250"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    GapRows g(1);
    if (std::string(c.shows).rfind("State_VS", 0) == 0) g.queries.special = CObjectId("RIDER_0");
    // The player's split keeps his place and time; he has moved up since.
    Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 0, 41.25f));
    g.race.Results(1).iPos = 0;
    char row[8];
    std::snprintf(row, sizeof(row), "Row%02d", c.row);
    g.gap->FillRow(c.row, g.race.vehicles[c.rider]->vehicle.get(), c.laps, c.gap, c.player);
    EXPECT_EQ(g.Row(row), c.shows);
  }
}

TEST(HudGapRows, NothingIsWrittenWithoutARiderOrWhileDisabled) {
  GapRows g(1);
  g.gap->FillRow(0, nullptr, 0, 1.0f, false);
  EXPECT_EQ(g.box.State("Row00"), "");
  g.gap->SetEnabled(false);
  g.gap->FillRow(0, g.race.vehicles[0]->vehicle.get(), 0, 1.0f, false);
  EXPECT_EQ(g.box.State("Row00"), "");
  EXPECT_EQ(g.box.Text("Row00", "State_Default", "Pos"), "");
  // An empty prefix names no row: nothing is found to write.
  g.gap->SetEnabled(true);
  g.gap->SetPrefix("");
  g.gap->FillRow(0, g.race.vehicles[0]->vehicle.get(), 0, 1.0f, false);
  EXPECT_EQ(g.box.State("Row00"), "");
}

}  // namespace hud_split_behaviour_tests
