// The race HUD's boxes and finish list on a small current race: what each row shows when a race
// event names a rider, and when the box tells its movie to start, pause and close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/properties/PropertiesRegister.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/hud/CommonFillOverprintBehaviour.h"
#include "widgets/hud/HudBehaviourClasses.h"
#include "widgets/hud/OvertakeBehaviour.h"
#include "widgets/hud/StandingsBehaviour.h"
#include "widgets/tests/HudTestSupport.h"

namespace hud_box_behaviour_tests {

using namespace Widgets;
using hudtest::HudBox;
using hudtest::HudRace;
using hudtest::Raise;
using Strings = std::vector<std::string>;

const Strings kRowStates = {"State_Default", "State_Player", "State_VS"};
// The common box and the overtake box use different timer actions, so a recorded name also tells
// which kind of box sent it. Both share "FillDataFinished" and "Timeout".
const Strings kBoxActions = {"FillDataFinished", "StartCommonTimer", "PauseCommonTimer", "StartOverTimer",
                             "PauseOverTimer", "Timeout"};

// The action goes to the box element and not to a behaviour, and the element passes it on to the
// behaviours attached to it.
void PostEnd(HudBox& box) { box.box.PostAction(CObjectId("END"), Behaviour::NoValue(), CObjectId()); }

// Each behaviour under its own name: a box keeps one child per name.
std::string NextHudName() {
  // The counter runs on through the whole program, so names stay unique even when a test attaches
  // two behaviours to one box.
  static int s_made = 0;
  return "hud" + std::to_string(++s_made);
}

// The name is a local string, so its text is valid just until this function returns; a behaviour
// that needs it later must have taken its own copy or id. Tests use the returned pointer to reach
// the behaviour and do not delete it.
template <class B>
B* Attach(HudBox& box) {
  const std::string name = NextHudName();
  B* behaviour = new B(name.c_str(), nullptr);
  EXPECT_TRUE(box.box.AddChild(behaviour));
  return behaviour;
}

TEST(HudCommonFillBox, FillsRowZeroAndWithoutTimeoutNeverTimes) {
  HudRace race(3);
  // Places count from zero in the results and from one on screen, so place 1 is shown as "2".
  race.Results(2).iPos = 1;
  hudtest::FakeQueries queries;
  queries.names[CObjectId("RIDER_2").ToUInt64()] = "Carla";
  HudBox box("Row", 1, kRowStates, kBoxActions);
  auto* fill = Attach<CommonFillOverprintBehaviour>(box);
  fill->SetPrefix("Row");
  fill->SetPositionField("Pos");
  fill->SetNamePilotField("Name");
  fill->SetEventPath("Race/Test/HudFill");
  // The target index marks the player's vehicle. It equals the vehicle in the first event, which
  // gives State_Player, and differs in the second, which gives State_Default.
  fill->SetTargetIndex(2);
  fill->SetTimeout(-1.0f);

  Raise("Race/Test/HudFill", CAbsRace::VehicleEventParams(2, CObjectId("RIDER_2")));
  EXPECT_EQ(box.State("Row00"), "State_Player");
  EXPECT_EQ(box.Text("Row00", "State_Player", "Pos"), "2");
  EXPECT_EQ(box.Text("Row00", "State_Player", "Name"), "Carla");
  EXPECT_TRUE(fill->IsRunning());
  // Five seconds pass without a timer action. A negative time-out switches the common box's timer
  // off altogether, although the box counts as running.
  for (int i = 0; i < 10; ++i) fill->Update(0.5f);
  EXPECT_EQ(box.actions, Strings{"FillDataFinished"});

  // Another rider is a default row; a vehicle that does not exist fills nothing but the box still plays.
  Raise("Race/Test/HudFill", CAbsRace::VehicleEventParams(0, CObjectId("RIDER_0")));
  EXPECT_EQ(box.State("Row00"), "State_Default");
  EXPECT_EQ(box.Text("Row00", "State_Default", "Pos"), "1");
  // The race has vehicles 0 to 2. For vehicle 7 the row keeps what the previous rider left there,
  // yet the box still reports its fill, which makes three reports for three events.
  Raise("Race/Test/HudFill", CAbsRace::VehicleEventParams(7, CObjectId()));
  EXPECT_EQ(box.State("Row00"), "State_Default");
  EXPECT_EQ(box.Count("FillDataFinished"), 3);
}

// The timer of a running box, frame by frame: which of its actions each update sends.
struct TimedCase {
  // This becomes the end of the generated test's name, so it must be unique and made of letters
  // and digits.
  const char* name;
  bool overtake;
  float timeout;
  Strings expected;  // per update: the timer action sent ("" none)
};

class HudBoxTimerTable : public ::testing::TestWithParam<TimedCase> {};

TEST_P(HudBoxTimerTable, ActionsPerUpdate) {
  const TimedCase& c = GetParam();
  HudRace race(2);
  HudBox box("Row", 2, kRowStates, kBoxActions);
  Strings perUpdate;
  auto run = [&](Behaviour* b, int updates) {
    for (int i = 0; i < updates; ++i) {
      // Remembering the size before the update separates this frame's actions from earlier ones.
      // Several actions in one frame are joined with "+", in the order in which they were sent.
      const size_t before = box.actions.size();
      b->Update(0.5f);
      std::string sent;
      for (size_t k = before; k < box.actions.size(); ++k) sent += (sent.empty() ? "" : "+") + box.actions[k];
      perUpdate.push_back(sent);
    }
  };
  if (c.overtake) {
    auto* overtake = Attach<OvertakeBehaviour>(box);
    overtake->SetTarget("HudTimer");
    // The target must be set before the event is raised, as it forms part of the event path:
    // "HudTimer" listens under "UI/HudTimer/".
    overtake->SetTimeout(c.timeout);
    Raise("UI/HudTimer/Race/Vehicle/Overtake", CAbsRace::VehiclePairEventParams(1, 0));
    run(overtake, static_cast<int>(c.expected.size()));
  } else {
    auto* fill = Attach<CommonFillOverprintBehaviour>(box);
    fill->SetEventPath("Race/Test/HudTimer");
    fill->SetTimeout(c.timeout);
    Raise("Race/Test/HudTimer", CAbsRace::VehicleEventParams(0, CObjectId()));
    // The event has already filled the box by now, so its "FillDataFinished" lies before the first
    // remembered size and does not show up in the table.
    run(fill, static_cast<int>(c.expected.size()));
  }
  EXPECT_EQ(perUpdate, c.expected);
}

// With a time-out of 2 and frames of 0.5, the sixth update finds 2.5 elapsed and sends both the
// start action and "Timeout". The box then stops, so later updates send nothing. A negative
// time-out differs by kind: the overtake box goes on sending its start action, while the common
// box sends none.
INSTANTIATE_TEST_SUITE_P(
    Boxes, HudBoxTimerTable,
    ::testing::Values(
        // Elapsed is compared before the frame is added: 0, .5, 1, 1.5, 2 are not past 2; 2.5 is.
        TimedCase{"CommonTimeoutTwo", false, 2.0f,
                  {"StartCommonTimer", "StartCommonTimer", "StartCommonTimer", "StartCommonTimer",
                   "StartCommonTimer", "StartCommonTimer+Timeout", "", ""}},
        TimedCase{"OvertakeTimeoutTwo", true, 2.0f,
                  {"StartOverTimer", "StartOverTimer", "StartOverTimer", "StartOverTimer", "StartOverTimer",
                   "StartOverTimer+Timeout", ""}},
        // Without a time-out an overtake box keeps asking its movie to play until "END".
        TimedCase{"OvertakeWithoutTimeout", true, -1.0f,
                  Strings(12, "StartOverTimer")}),
    [](const ::testing::TestParamInfo<TimedCase>& info) { return std::string(info.param.name); });

TEST(HudBoxTimer, PauseKeepsElapsedAndEndStopsTheBox) {
  HudRace race(2);
  HudBox box("Row", 2, kRowStates, kBoxActions);
  auto* overtake = Attach<OvertakeBehaviour>(box);
  overtake->SetTarget("HudPause");
  Raise("UI/HudPause/Race/Vehicle/Overtake", CAbsRace::VehiclePairEventParams(1, 0));
  overtake->Update(0.5f);
  overtake->Update(0.5f);
  EXPECT_FLOAT_EQ(overtake->GetElapsed(), 1.0f);

  race.Pause = true;
  // The start actions of the first two updates are dropped here, so the comparison below sees
  // nothing but what the paused frames send.
  box.actions.clear();
  for (int i = 0; i < 4; ++i) overtake->Update(0.5f);
  // The pause action is repeated on each paused update, not sent once on the change, so four
  // updates give four entries while the elapsed time stays at 1.
  EXPECT_EQ(box.actions, Strings(4, "PauseOverTimer"));
  EXPECT_FLOAT_EQ(overtake->GetElapsed(), 1.0f);
  race.Pause = false;

  // A new overtake while the box runs fills again and keeps the time.
  Raise("UI/HudPause/Race/Vehicle/Overtake", CAbsRace::VehiclePairEventParams(0, 1));
  EXPECT_FLOAT_EQ(overtake->GetElapsed(), 1.0f);
  // "END" both stops the box and sets its time back to zero, so a later event starts from the
  // beginning. An event that arrives while the box is running does not reset the time.
  PostEnd(box);
  EXPECT_FALSE(overtake->IsRunning());
  EXPECT_FLOAT_EQ(overtake->GetElapsed(), 0.0f);
  box.actions.clear();
  overtake->Update(0.5f);
  EXPECT_TRUE(box.actions.empty());

  // The same for a common box with a time-out.
  auto* fill = Attach<CommonFillOverprintBehaviour>(box);
  fill->SetEventPath("Race/Test/HudPause");
  // A time-out that is not negative is needed here, since without one a common box sends no timer
  // actions and the pause would not be visible.
  fill->SetTimeout(3.0f);
  Raise("Race/Test/HudPause", CAbsRace::VehicleEventParams(0, CObjectId()));
  fill->Update(0.25f);
  race.Pause = true;
  box.actions.clear();
  fill->Update(0.25f);
  fill->Update(0.25f);
  EXPECT_EQ(box.actions, (Strings{"PauseCommonTimer", "PauseCommonTimer"}));
  // Only the first update counted. The two paused ones added nothing, so 0.25 remains and not
  // 0.75.
  EXPECT_FLOAT_EQ(fill->GetElapsed(), 0.25f);
}

TEST(HudOvertakeBox, OvertakerFillsRowOneAndTheOvertakenRowZero) {
  HudRace race(3);
  // The overtaker now holds place 0 and the overtaken rider place 1, so the rows show "1" and "2".
  race.Results(1).iPos = 0;
  race.Results(0).iPos = 1;
  HudBox box("Row", 2, kRowStates, kBoxActions);
  auto* overtake = Attach<OvertakeBehaviour>(box);
  overtake->SetPrefix("Row");
  overtake->SetPositionField("Pos");
  overtake->SetTarget("Hud");
  overtake->targetIndex.Set(0);
  // An overtake outside the box's scope is not its own.
  Raise("UI/Other/Race/Vehicle/Overtake", CAbsRace::VehiclePairEventParams(1, 0));
  // The path differs from the box's own in its second part alone, "Other" instead of "Hud", and
  // that is enough for the event to be ignored.
  EXPECT_TRUE(box.actions.empty());
  Raise("UI/Hud/Race/Vehicle/Overtake", CAbsRace::VehiclePairEventParams(1, 0));
  EXPECT_EQ(box.State("Row01"), "State_Default");
  EXPECT_EQ(box.Text("Row01", "State_Default", "Pos"), "1");
  EXPECT_EQ(box.State("Row00"), "State_Player");
  EXPECT_EQ(box.Text("Row00", "State_Player", "Pos"), "2");
  // Two rows were filled, but the box reports once per event and not once per row.
  EXPECT_EQ(box.actions, Strings{"FillDataFinished"});
}

TEST(HudEndLapBox, ShowsTitleAndLapTimeOfTheRider) {
  HudRace race(2);
  race.Results(1).iPos = 0;
  HudBox box("Lap", 1, kRowStates, kBoxActions);
  auto* lap = Attach<EndLapOverprintBehaviour>(box);
  lap->SetPrefix("Lap");
  lap->SetPositionField("Pos");
  lap->SetTimeField("Time");
  lap->SetTitleField(CommonFillOverprintBehaviour::TitleList());  // too short: nothing changes
  // The list needs two entries in this order: the name of the label, then the key of its text. The
  // label is looked up in the box itself, not inside a row.
  CommonFillOverprintBehaviour::TitleList title;
  title.PushBack("Title");
  title.PushBack("HUD_LAP_TITLE");
  lap->SetTitleField(title);
  lap->SetEventPathTime("Race/Test/HudEndLap");
  // The lap time travels in the event's own parameters, so this event needs the end-lap type and
  // not the plain vehicle one.
  CAbsRace::EndLapEventParams params(1);
  params.lapTime = 83.25f;
  Raise("Race/Test/HudEndLap", params);
  // The cast relies on the search being limited to the label class. A missing label gives null,
  // which the next line checks before use.
  auto* label = static_cast<Label*>(box.box.FindChildOfClass("Title", LabelClassId(), false));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetText().GetKey(), CObjectId("HUD_LAP_TITLE"));
  auto* time = Hud::FindRowLabel(&box.box, "Lap00", "State_Default", "Time");
  ASSERT_NE(time, nullptr);
  // The label gets a format key plus parameters, not finished text, so the test checks the key and
  // that at least one parameter came with it.
  EXPECT_EQ(time->GetText().GetKey(), CObjectId("TIME_FORMAT_2"));
  EXPECT_FALSE(time->GetText().GetParams().Count() == 0);
  EXPECT_EQ(box.Text("Lap00", "State_Default", "Pos"), "1");
  EXPECT_EQ(box.actions, Strings{"FillDataFinished"});
}

// The row state of the player's vehicle against the special opponent.
TEST(HudRowState, SpecialOpponentWinsOverThePlayer) {
  struct Case {
    int vehicle;
    int target;
    const char* special;
    const char* state;
  };
  // In the second row vehicle 1 is both target and special opponent, and State_VS wins. In the
  // last row it is neither, as both point to vehicle 0, so the default state is used.
  const Case cases[] = {{1, 1, "", "State_Player"},
                        {1, 1, "RIDER_1", "State_VS"},
                        {1, 0, "RIDER_1", "State_VS"},
                        {1, 0, "RIDER_0", "State_Default"}};
  HudRace race(2);
  for (const Case& c : cases) {
    hudtest::FakeQueries queries;
    // An empty text means that there is no special opponent, so the queries keep their initial
    // value instead of getting the id of an empty string.
    if (c.special[0] != '\0') queries.special = CObjectId(c.special);
    HudBox box("Row", 1, kRowStates, kBoxActions);
    Hud::RowFill fill;
    fill.prefix = "Row";
    fill.targetIndex = c.target;
    // The row is filled by a direct call, with row 0 and the vehicle passed separately, so no
    // behaviour or event takes part.
    EXPECT_TRUE(Hud::FillHudRow(&box.box, race.GetVehicleManager(), 0, c.vehicle, fill));
    EXPECT_EQ(box.State("Row00"), c.state) << c.vehicle << " " << c.target << " " << c.special;
  }
}

// ---- finish list

struct Finish {
  // The race is declared before the box, so it already exists when the box is built and when the
  // constructor attaches the list.
  HudRace race{5};
  HudBox box{"Item", 3, {"State_End", "State_End_Player", "State_Default", "State_First", "State_First_Player"},
             {"START_TIMER", "FILL_DATA_FINISHED_0", "FILL_DATA_FINISHED_1", "FILL_DATA_FINISHED_2",
              "FILL_DATA_FINISHED_3"}};
  StandingsBehaviour* standings = nullptr;
  Finish() {
    standings = Attach<StandingsBehaviour>(box);
    standings->SetPrefixItem("Item");
    standings->SetPosField("Pos");
    standings->SetNamePilotField("Name");
    standings->SetMaxItemCount(3);
    // Places: vehicle 3 won, then 1, 4, 0, 2.
    const int places[] = {3, 1, 4, 0, 2};
    // The index is the vehicle and the value its place from zero: places[3] is 0, so vehicle 3
    // won, and places[0] is 3, so vehicle 0 came fourth.
    for (int i = 0; i < 5; ++i) race.Results(i).iPos = places[i];
  }
  void Cross(int vehicle, bool finished = true) {
    // The finish flag is written before the event is raised, because the list fills its row while
    // the event is being handled.
    race.Results(vehicle).bFinish = finished;
    Raise("Race/Session/Vehicle/PostEndLap", CAbsRace::VehicleEventParams(vehicle, CObjectId()));
  }
};

TEST(HudStandings, RowsFillInPositionOrderFromTheWinnerOn) {
  Finish f;
  // This makes vehicle 1 the player, which is why its row below shows State_End_Player while
  // vehicle 4 gets State_End.
  f.race.SetLocalHuman(1);
  // Nobody before the winner: the rider in second crossing first fills nothing.
  f.Cross(1);
  // The next row stands for the place the list is waiting for. It waits for place 0 here, so the
  // rider in place 1 does not fit and nothing is armed.
  EXPECT_EQ(f.standings->GetNextRow(), 0u);
  EXPECT_FALSE(f.standings->IsArmed());
  // The winner on his last lap, not finished yet: first row, timer started.
  f.Cross(3, false);
  EXPECT_EQ(f.box.State("Item00"), "State_First");
  EXPECT_EQ(f.box.Text("Item00", "State_First", "Pos"), "1");
  // Out of order: fourth before second is ignored; then second (the player) and third.
  f.Cross(0);
  // The ignored crossing of vehicle 0 is not kept for later. Once rows 1 and 2 are filled, it has
  // to cross again to be considered, and by then the list is full.
  f.Cross(1);
  f.Cross(4);
  EXPECT_EQ(f.box.State("Item01"), "State_End_Player");
  EXPECT_EQ(f.box.Text("Item01", "State_End_Player", "Pos"), "2");
  EXPECT_EQ(f.box.State("Item02"), "State_End");
  EXPECT_EQ(f.box.Text("Item02", "State_End", "Pos"), "3");
  // "MaxItemCount" 3: the fourth finisher has no row.
  f.Cross(0);
  // The next row stays at 3, so the fourth finisher adds neither a row nor an action, and
  // "FILL_DATA_FINISHED_3" is absent from the list below.
  EXPECT_EQ(f.standings->GetNextRow(), 3u);
  EXPECT_EQ(f.box.actions,
            (Strings{"START_TIMER", "FILL_DATA_FINISHED_0", "FILL_DATA_FINISHED_1", "FILL_DATA_FINISHED_2"}));

  // The player's finish of the race empties the list; "STANDING_FINISHED" does the same.
  EventRegistry::GetInstance()->RaiseEvent("UI/EventConverted/Player/FinishRace", nullptr, nullptr);
  EXPECT_EQ(f.standings->GetNextRow(), 0u);
  EXPECT_FALSE(f.standings->IsArmed());
  // After the reset the winner's crossing is taken again as row 0, so the list can be used for
  // another finish without being rebuilt.
  f.Cross(3);
  EXPECT_EQ(f.standings->GetNextRow(), 1u);
  f.box.box.PostAction(CObjectId("STANDING_FINISHED"), Behaviour::NoValue(), CObjectId());
  EXPECT_EQ(f.standings->GetNextRow(), 0u);
}

TEST(HudStandings, DisabledListOrMissingRowFillsNothing) {
  Finish f;
  // A disabled list ignores the event completely and does not catch up later, so the winner must
  // cross again after it is enabled.
  f.standings->SetEnabled(false);
  f.Cross(3);
  EXPECT_EQ(f.standings->GetNextRow(), 0u);
  f.standings->SetEnabled(true);
  f.standings->SetPrefixItem("Missing");
  f.Cross(3);
  // A row that cannot be found does not use up its place. The list goes on waiting for the winner,
  // and no timer is started.
  EXPECT_EQ(f.standings->GetNextRow(), 0u) << "no row of that name";
  EXPECT_TRUE(f.box.actions.empty());
}

// ---- registration

TEST(HudRegistration, PageFactoryCreatesTheBoxesWithTheirKeys) {
  RegisterWidgetClasses();
  Descriptors::CPageFactory* pages = Descriptors::CPageFactory::GetInstance();
  ASSERT_NE(pages, nullptr);
  // The behaviours are registered between the begin and end calls, and the property maps are read
  // after the end call.
  pages->BeginPropertyClasses();
  Hud::RegisterHudBehaviours(pages);
  pages->EndPropertyClasses();
  const CPropertiesRegister& r = pages->GetPropertiesRegister();
  const struct {
    const char* className;
    Strings keys;
  } rows[] = {
      {"CommonFillOverprintBehaviour",
       {"NamePilotField", "PositionField", "TitleField", "EventPath", "Prefix", "TargetIndex", "Timeout", "Enabled"}},
      {"EndLapOverprintBehaviour", {"TimeField", "EventPathTime", "Prefix", "TitleField", "Timeout", "Priority"}},
      {"OvertakeBehaviour", {"NamePilotField", "PositionField", "Prefix", "Timeout", "Target", "Enabled"}},
      {"StandingsBehaviour", {"NamePilotField", "PosField", "PrefixItem", "MaxItemCount", "Enabled"}},
  };
  for (const auto& row : rows) {
    EXPECT_NE(pages->FindPluginCreator(CObjectId(row.className)), nullptr) << row.className;
    const CPropertiesRegister::PropertyMap* map = r.FindMap(CObjectId(row.className));
    ASSERT_NE(map, nullptr) << row.className;
    // Find() gives an index, negative when the key is missing, so index 0 is a valid hit and the
    // result must not be tested as true or false.
    for (const std::string& key : row.keys) EXPECT_GE(map->Find(CObjectId(key.c_str())), 0) << row.className << " " << key;
    EXPECT_LT(map->Find(CObjectId("Visible")), 0) << row.className;
  }

  // A descriptor's texts reach the behaviour: the bound "TargetIndex" and the time-out.
  Plugin* plugin = pages->FindPluginCreator(CObjectId("EndLapOverprintBehaviour"))("lap", nullptr);
  ASSERT_NE(plugin, nullptr);
  // The creator returns the base type, so the checked cast shows that the name is tied to the
  // right class and gives access to targetIndex.
  auto* lap = dynamic_cast<EndLapOverprintBehaviour*>(plugin);
  ASSERT_NE(lap, nullptr);
  const CObjectId classId = EndLapOverprintBehaviourClassId().GetId();
  CPropertiesRegister& w = pages->GetPropertiesRegister();
  // The property arrives as text and is converted on the way: "4" is stored as 4, and
  // "USE_DEFAULT" puts back -1 instead of failing as a number.
  EXPECT_TRUE(w.SetProperty(classId, plugin, CObjectId("TargetIndex"), "4"));
  EXPECT_EQ(lap->targetIndex.GetStored(), 4);
  EXPECT_TRUE(w.SetProperty(classId, plugin, CObjectId("TargetIndex"), "USE_DEFAULT"));
  EXPECT_EQ(lap->targetIndex.GetStored(), -1);
  // The plugin was not added to a parent, so the test has to delete it itself.
  delete plugin;
}

}  // namespace hud_box_behaviour_tests
