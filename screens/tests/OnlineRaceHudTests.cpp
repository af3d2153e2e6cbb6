// The online race HUD on a small current race: the local player's split box against the best
// sector times of every rider, his flags and nobody else's, and the riders of players who left
// taken off the track when the menu state asks for it; the page factory and the state machine
// factory make them by class name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/factory/FSMFactory.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/descriptors/Descriptor.h"
#include "online/race/NetRaceMng.h"
#include "online/tests/FakeNetRace.h"
#include "screens/online/OL_CheckpointBehaviour.h"
#include "screens/online/OL_FlagsBehaviour.h"
#include "screens/online/OL_HideDisconnectedPlayerBehaviour.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlineRaceHudAccess.h"
#include "vehicle/VehicleCfg.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/hud/HudBehaviourClasses.h"
#include "widgets/tests/HudTestSupport.h"

namespace online_race_hud_tests {

using namespace Widgets;
using hudtest::HudBox;
using hudtest::HudRace;
using hudtest::Raise;
using Strings = std::vector<std::string>;

// The online race's side: its best sectors and its manager, while the test runs.
struct FakeOnlineRace : Screens::IOnlineRaceHudAccess {
  // The access is installed for exactly as long as this object lives. Keep one at a time: the
  // destructor sets the global to null whatever was installed before.
  FakeOnlineRace() { Screens::SetOnlineRaceHudAccess(this); }
  ~FakeOnlineRace() override { Screens::SetOnlineRaceHudAccess(nullptr); }
  ONLINE::NetRaceMng* GetNetRaceManager() override { return manager; }
  // Null means that the race keeps no record at all, which the split box treats differently from a
  // record whose time is still 0.
  const Screens::OnlineBestSectors* GetBestSectors() override { return hasBest ? &best : nullptr; }
  Screens::OnlineBestSectors best;
  bool hasBest = true;
  ONLINE::NetRaceMng* manager = nullptr;
};

// The checkpoint is passed on unchecked, so tests can also send numbers that no sector has.
CAbsRace::CheckpointEventParams Passed(int vehicle, int checkpoint) {
  CAbsRace::CheckpointEventParams params(vehicle);
  params.checkpoint = checkpoint;
  return params;
}

// ---- split box: vehicle 0 rides on another machine, vehicle 1 is the local player.

const Strings kSplitEvents = {"FillDataFinishedFL", "FillDataFinishedCheckpoint", "Default", "0Best", "0Rising",
                              "0NotRising", "1Best", "1Rising", "1NotRising", "2Best", "2Rising", "2NotRising",
                              "3Best", "3Rising", "3NotRising"};

// A complete split box, ready for checkpoint events. The member order counts: the access and the
// race exist before the box and are destroyed after it, so the behaviour never runs without them.
struct SplitBox {
  SplitBox() {
    // The roles are given out before the behaviour is made and added, because the box already
    // knows its local player from the start.
    race.SetRemoteHuman(0);
    race.SetLocalHuman(1);
    // The labels and sector widgets go in ahead of the behaviour, which looks them up by name and
    // sets the sectors to their default as it joins.
    for (const char* name : {"Position", "Time", "GapText"}) box.box.AddChild(new Label(name, nullptr));
    box.box.AddChild(new Widget("Gap", nullptr));
    for (const char* name : {"Sector0", "Sector1", "Sector2", "Sector3"}) box.box.AddChild(new Widget(name, nullptr));
    split = new OL_CheckpointBehaviour("split", nullptr);
    split->SetPositionField("Position");
    split->SetTimeField("Time");
    split->SetGapField("Gap");
    split->SetGapTxtField("GapText");
    OL_CheckpointBehaviour::NameList sectors;
    for (const char* name : {"Sector0", "Sector1", "Sector2", "Sector3"}) sectors.PushBack(name);
    split->SetSectorFields(sectors);
    EXPECT_TRUE(box.box.AddChild(split));
    // Forgets what was sent to the movie while the box was put together, so each test sees its own
    // actions only.
    box.actions.clear();
    // Positions count from 0, so this one is shown as "2".
    race.Results(1).iPos = 1;
  }
  // Gives null for a name that is not in the box, and the callers use the result unchecked, so ask
  // only for children added in the constructor.
  Widget* Child(const char* name) { return static_cast<Widget*>(box.box.FindChildOfClass(name, WidgetClassId(), false)); }
  std::string Read(const char* label) {
    return hudtest::Shown(static_cast<Label*>(box.box.FindChildOfClass(label, LabelClassId(), false)));
  }
  Strings SectorStates() {
    Strings states;
    for (const char* name : {"Sector0", "Sector1", "Sector2", "Sector3"}) states.push_back(Child(name)->GetState());
    return states;
  }

  FakeOnlineRace online;
  HudRace race{3};
  HudBox box{"Row", 0, {}, kSplitEvents};
  // A shortcut to the behaviour that was added to the box as a child; it is not deleted here.
  OL_CheckpointBehaviour* split = nullptr;
};

TEST(OnlineSplitBox, TracksTheLocalPlayerFromTheStart) {
  SplitBox s;
  EXPECT_EQ(s.split->GetTrackedIndex(), 1);
  // Made with its widget, the box starts with every sector at its default.
  EXPECT_EQ(s.SectorStates(), Strings(4, "State_SplitDefault"));
}

// Each row is one checkpoint of the local player: his time, his own best and the best of every
// rider for that sector, and what the box then shows.
TEST(OnlineSplitBox, SectorColourTimeAndGapAgainstTheBestOfEveryRider) {
  // The sector is also the checkpoint number: 0 to 2 are the splits and 3 is the finish line. An
  // empty shownGap goes with a gap that is not shown.
  struct Case {
    const char* what;
    int sector;
    float time;
    float ownBest;
    float best;
    const char* event;
    const char* state;
    const char* shownTime;
    bool gapShown;
    const char* shownGap;
  };
  // The best is tested first, then his own best. In the second row 31.2 misses 31.0 but beats his
  // 31.5, so it is rising with a gap of 31.2 - 31.0 = +0.200; in the third, 33.0 misses both. A
  // tie counts in his favour both times: 31.0 against a best of 31.0 is the best, and a lap of
  // 60.0 against his own 60.0 is rising. A best of 0 means that nobody has one yet, so there is no
  // gap.
  const Case cases[] = {
      {"first checkpoint, nobody has a best", 0, 20.0f, 20.0f, 0.0f, "0Best", "State_SplitBest", "+00:20.000", false, ""},
      {"0.2 s off the best, his own best", 1, 31.2f, 31.5f, 31.0f, "1Rising", "State_SplitRising", "+00:31.200", true,
       "+0.200"},
      {"slower than both", 2, 33.0f, 32.0f, 31.0f, "2NotRising", "State_SplitNotRising", "+00:33.000", true, "+2.000"},
      {"the best, as the record stands", 1, 31.0f, 31.5f, 31.0f, "1Best", "State_SplitBest", "+00:31.000", true,
       "+0.000"},
      // (The race's rounding of a difference truncates after adding a half: -0.5 reads -0.499.)
      {"faster than the record", 1, 30.5f, 31.5f, 31.0f, "1Best", "State_SplitBest", "+00:30.500", true, "-0.499"},
      // At the line: his lap against the best lap; the time is his race time.
      {"finish, his new best lap", 3, 60.0f, 60.0f, 59.5f, "3Rising", "State_SplitRising", "+03:05.500", true, "+0.500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new box for each row, so no sector colour or action carries over from the row before.
    SplitBox s;
    CAbsVehicleResults& own = s.race.Results(1);
    if (c.sector == 3) {
      // At the line the lap just ended is already the previous one, so the comparison reads the
      // lap fields instead of the partial times. The time label shows the race time: 185.5 s is 3
      // min 5.5 s, "+03:05.500".
      own.fPrevLapTime = c.time;
      own.fBestLap = c.ownBest;
      own.fRaceTime = 185.5f;
    } else {
      own.fPartialLapTime[c.sector] = c.time;
      own.fBestPartialTime[c.sector] = c.ownBest;
    }
    s.online.best.time[c.sector] = c.best;
    // Starts the gap in the opposite state to the one expected, so the check below passes only if
    // the box really switched it.
    s.Child("Gap")->SetEnable(!c.gapShown);
    Raise("Race/Vehicle/PassedCheckpoint", Passed(1, c.sector));

    EXPECT_STREQ(s.split->GetSectorEvent(c.sector), c.event);
    Strings states(4, "State_SplitDefault");
    states[c.sector] = c.state;
    EXPECT_EQ(s.SectorStates(), states);
    // Every checkpoint sends one action for each of the four sectors and then the closing one. For
    // a rising sector 1 that gives "Default", "1Rising", "Default", "Default",
    // "FillDataFinishedCheckpoint".
    Strings events(4, "Default");
    events[c.sector] = c.event;
    events.push_back(c.sector == 3 ? "FillDataFinishedFL" : "FillDataFinishedCheckpoint");
    EXPECT_EQ(s.box.actions, events);
    EXPECT_EQ(s.Read("Position"), "2");
    EXPECT_EQ(s.Read("Time"), c.shownTime);
    EXPECT_EQ(s.Child("Gap")->IsElementEnabled(), c.gapShown);
    EXPECT_EQ(s.Read("GapText"), c.shownGap);
  }
}

TEST(OnlineSplitBox, OtherRidersAndUnknownCheckpointsChangeNothing) {
  SplitBox s;
  // Gives the other player a real time, so a box that followed him by mistake would have something
  // to show.
  s.race.Results(0).fPartialLapTime[0] = 20.0f;
  Raise("Race/Vehicle/PassedCheckpoint", Passed(0, 0));  // the other machine's player
  // The sectors run from 0 to 3; 4 and -1 lie just outside at either end and must be turned away
  // before they are used as an index.
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 4));
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, -1));
  EXPECT_TRUE(s.box.actions.empty());
  // Not even the position is written, so the event is dropped before anything is filled in.
  EXPECT_EQ(s.Read("Position"), "");
}

TEST(OnlineSplitBox, ThePitsClearTheSectorsOfTheLocalPlayerOnly) {
  SplitBox s;
  // Sector 0 takes 21.0 against 20.0 for both his own best and the record, so it is not rising.
  // Sector 1 has no record set and therefore counts as the best. That leaves two coloured sectors
  // for the pits to clear.
  s.race.Results(1).fPartialLapTime[0] = 21.0f;
  s.race.Results(1).fBestPartialTime[0] = 20.0f;
  s.online.best.time[0] = 20.0f;
  s.race.Results(1).fPartialLapTime[1] = 30.0f;
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 0));
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 1));
  const Strings ridden = {"State_SplitNotRising", "State_SplitBest", "State_SplitDefault", "State_SplitDefault"};
  // Makes sure that there is something to clear; with all sectors at their default the checks
  // after the pits would prove nothing.
  ASSERT_EQ(s.SectorStates(), ridden);

  // Another rider in the pits leaves the local player's colours as they are.
  Raise("Race/Vehicle/EnterPit", CAbsRace::VehicleEventParams(0, CObjectId("RIDER_0")));
  EXPECT_EQ(s.SectorStates(), ridden);
  s.box.actions.clear();
  Raise("Race/Vehicle/EnterPit", CAbsRace::VehicleEventParams(1, CObjectId("RIDER_1")));
  EXPECT_EQ(s.SectorStates(), Strings(4, "State_SplitDefault"));
  // Clearing sends one "Default" for each sector and no closing action, since no new split was
  // filled in.
  EXPECT_EQ(s.box.actions, Strings(4, "Default"));
  EXPECT_STREQ(s.split->GetSectorEvent(0), "Default");
  // The movie's "Reset" does the same.
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 1));
  // The action is posted to the box widget, not to the behaviour, and has to find its way to it
  // from there.
  s.box.box.PostAction(CObjectId("Reset"), Behaviour::NoValue(), CObjectId());
  EXPECT_EQ(s.SectorStates(), Strings(4, "State_SplitDefault"));
}

TEST(OnlineSplitBox, FiveSectorNamesLeaveTheSectorWidgetsAlone) {
  SplitBox s;
  OL_CheckpointBehaviour::NameList five;
  for (const char* name : {"Sector0", "Sector1", "Sector2", "Sector3", "Sector3"}) five.PushBack(name);
  // The list replaces the four names set in the constructor. Five names do not match the four
  // sectors, so the box touches no sector widget and sends no sector action.
  s.split->SetSectorFields(five);
  s.race.Results(1).fPartialLapTime[0] = 25.0f;
  s.race.Results(1).fBestPartialTime[0] = 20.0f;
  s.online.best.time[0] = 19.0f;
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 0));
  // The split itself is still worked out: 25.0 is slower than his own 20.0 and the record's 19.0.
  // Only the closing action goes out to the movie.
  EXPECT_STREQ(s.split->GetSectorEvent(0), "0NotRising");
  EXPECT_EQ(s.SectorStates(), Strings(4, "State_SplitDefault"));
  EXPECT_EQ(s.box.actions, Strings{"FillDataFinishedCheckpoint"});
}

TEST(OnlineSplitBox, WithoutTheRacesRecordEverySplitIsTheBestWithoutAGap) {
  SplitBox s;
  s.online.hasBest = false;
  // 40.0 is slower than his own 35.0, yet it counts as the best: with no record to compare with,
  // his own best is not looked at.
  s.race.Results(1).fPartialLapTime[2] = 40.0f;
  s.race.Results(1).fBestPartialTime[2] = 35.0f;
  // Switched on beforehand to show the difference from a record of 0, which hides the gap; with no
  // record at all the gap widget is not touched.
  s.Child("Gap")->SetEnable(true);
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 2));
  EXPECT_STREQ(s.split->GetSectorEvent(2), "2Best");
  EXPECT_EQ(s.Read("Time"), "+00:40.000");
  EXPECT_TRUE(s.Child("Gap")->IsElementEnabled()) << "the gap is left as it was";
  EXPECT_EQ(s.Read("GapText"), "");
  // Disabled, the box writes nothing and tells the movie nothing.
  s.box.actions.clear();
  s.split->SetEnabled(false);
  // An enabled box would now show "3", so the "2" still read below proves that nothing was
  // written.
  s.race.Results(1).iPos = 2;
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 0));
  EXPECT_TRUE(s.box.actions.empty());
  EXPECT_EQ(s.Read("Position"), "2");
}

TEST(OnlineSplitBox, APlayerWhoJoinsTheRaceLateIsFoundAtHisFirstCheckpoint) {
  SplitBox s;
  // Turns the local player into a remote one and starts the box again. The search for a local
  // player is repeated and finds nobody, hence -1.
  s.race.SetRemoteHuman(1);
  s.split->Start();
  EXPECT_EQ(s.split->GetTrackedIndex(), -1);
  s.box.actions.clear();
  // With nobody tracked, a checkpoint makes the box look again; vehicle 1 is still remote, so the
  // event is ignored.
  Raise("Race/Vehicle/PassedCheckpoint", Passed(1, 0));
  EXPECT_TRUE(s.box.actions.empty());
  s.race.SetLocalHuman(2);
  // The same event both finds the new local player and fills in his split, so his first checkpoint
  // is not lost.
  Raise("Race/Vehicle/PassedCheckpoint", Passed(2, 0));
  EXPECT_EQ(s.split->GetTrackedIndex(), 2);
  EXPECT_EQ(s.box.actions.back(), "FillDataFinishedCheckpoint");
}

// ---- flags

TEST(OnlineFlags, OnlyTheLocalPlayersVehicleRaisesItsFlags) {
  FakeOnlineRace online;
  HudRace race(3);
  race.SetRemoteHuman(0);
  race.SetLocalHuman(1);  // vehicle 2 is a computer rider
  HudBox box("Row", 0, {}, {"FLAG_YELLOW", "FLAG_NONE", "FLAG_CHEQUERED", ""});
  auto* flags = new OL_FlagsBehaviour("flags", nullptr);
  ASSERT_TRUE(box.box.AddChild(flags));
  // Builds one entry from its texts: the event's name first, then the action to send. A single
  // text makes a pair without its action.
  auto entry = [](std::initializer_list<const char*> texts) {
    OL_FlagsBehaviour::Entry e;
    for (const char* text : texts) e.PushBack(text);
    return e;
  };
  flags->AddActionByEvent(entry({"Race/Vehicle/Flags/YellowFlagRaised", "FLAG_YELLOW"}));
  flags->AddActionByEvent(entry({"Race/Vehicle/Flags/YellowFlagLowered", "FLAG_NONE"}));
  flags->AddActionByEvent(entry({"Race/Vehicle/Finished", "FLAG_CHEQUERED"}));
  flags->AddActionByEvent(entry({"Race/Vehicle/Finished", ""}));  // a second action, the empty name's
  flags->AddActionByEvent(entry({"Race/Vehicle/Flags/BlueFlagRaised"}));
  // Five entries give three handlers: both "Race/Vehicle/Finished" entries share one, and the blue
  // flag without an action gets none.
  EXPECT_EQ(flags->GetHandlerCount(), 3);

  // sent is the full list of actions expected, in order; an empty list means that the event is
  // ignored.
  struct Case {
    const char* event;
    int vehicle;
    Strings sent;
  };
  const Case cases[] = {
      {"Race/Vehicle/Flags/YellowFlagRaised", 1, {"FLAG_YELLOW"}},
      {"Race/Vehicle/Flags/YellowFlagRaised", 0, {}},  // the other machine's player
      {"Race/Vehicle/Flags/YellowFlagRaised", 2, {}},  // a computer rider
      {"Race/Vehicle/Flags/YellowFlagLowered", 1, {"FLAG_NONE"}},
      {"Race/Vehicle/Flags/BlueFlagRaised", 1, {}},  // a pair without its action
      {"Race/Vehicle/Finished", 1, {"FLAG_CHEQUERED", ""}},
      {"Race/Vehicle/Finished", 7, {}},  // no such vehicle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " of vehicle " + std::to_string(c.vehicle));
    box.actions.clear();
    // The vehicle's id is left empty, so the choice of rider can rest on the index alone.
    Raise(c.event, CAbsRace::VehicleEventParams(c.vehicle, CObjectId()));
    EXPECT_EQ(box.actions, c.sent);
  }
}

// ---- riders of players who left

struct OnlineRaceOfThree {
  static constexpr KIV::uint64 kLocal = 0x11, kRemote = 0x22, kComputer = 0x33;
  // Builds a three-rider race as the online manager sees it. The order of the ids fixes the
  // indexes used by the test: 0 is the local player, 1 the player on another machine, 2 the
  // computer rider.
  OnlineRaceOfThree() : settings(MemNew<CAbsRaceSettings>()) {
    for (KIV::uint64 id : {kLocal, kRemote, kComputer}) {
      auto* cfg = MemNew<CVehicleCfg>();
      // A remote player carries both the human and the remote flag, the local one the human flag
      // alone. These flags, the two bools and the participant key describe the same rider and have
      // to agree.
      cfg->Flags = id == kComputer ? CVehicleCfg::kFlagAI
                                   : (id == kLocal ? CVehicleCfg::kFlagHuman : CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote);
      cfg->m_PlayerInfo.m_ParticipantKey = id;
      cfg->m_PlayerInfo.m_bComputerControlled = id == kComputer;
      cfg->m_PlayerInfo.LocalPlayer = id == kLocal;
      cfg->ParticipantHash = ParticipantId::ParticipantIdFromGuid(id);
      settings->Partecipant.PushBack(cfg);
    }
    // Has to equal the number of participants pushed above.
    settings->NumVehicles = 3;
    race = std::make_unique<NetRaceTest::FakeNetRace>(*settings);
    // Without a session every other player counts as gone from the start.
    manager = std::make_unique<ONLINE::NetRaceMng>(static_cast<ONLINE::OnlineSessionBase*>(nullptr), race.get());
    manager->Start(*settings);
  }
  // Takes things down from the top: the manager points to the race, and both were set up from the
  // settings. Members would only be destroyed after this body, too late for the settings deleted
  // in it.
  ~OnlineRaceOfThree() {
    manager.reset();
    race.reset();
    MemDelete(settings);
  }
  CAbsRaceSettings* settings;
  std::unique_ptr<NetRaceTest::FakeNetRace> race;
  std::unique_ptr<ONLINE::NetRaceMng> manager;
};

TEST(OnlineHideDisconnected, EnteringTheStateTakesTheRidersOfAbsentPlayersOffTheTrack) {
  OnlineRaceOfThree online;
  // The premise of the whole test: the remote player already counts as gone, so any rider left
  // alone below is left alone for another reason.
  ASSERT_FALSE(online.manager->GetEntry(1)->IsConnected());
  // Forgets any rider taken off while the manager started, so the list shows only what the states
  // do.
  online.race->deactivated.clear();

  // Nothing installed: no online race, nobody taken off, the state goes on.
  OL_HideDisconnectedPlayerBehaviour alone;
  // Each stage enters a new behaviour, because IsDone is false only before the first entry. Done
  // at once even with nothing to do, the state cannot hold up the flow.
  alone.OnEnter();
  EXPECT_TRUE(alone.IsDone());
  EXPECT_TRUE(online.race->deactivated.empty());

  FakeOnlineRace access;
  // The manager is now within reach, so what still keeps the riders on the track in the next stage
  // is the missing current race alone.
  access.manager = online.manager.get();
  // Between races (no current race) the state leaves the riders alone too.
  OL_HideDisconnectedPlayerBehaviour between;
  between.OnEnter();
  EXPECT_TRUE(between.IsDone());
  EXPECT_TRUE(online.race->deactivated.empty());

  // Never used by name: while it lives there is a current race, the last condition the state
  // needs.
  racetest::TestRace current;
  OL_HideDisconnectedPlayerBehaviour hide;
  EXPECT_FALSE(hide.IsDone());
  hide.OnEnter();
  EXPECT_TRUE(hide.IsDone());
  // The absent player's rider goes; the local player and the computer rider stay on the track.
  EXPECT_EQ(online.race->deactivated, std::vector<int>{1});
  // Both count as connected although there is no session at all, which is why they are not taken
  // off.
  EXPECT_TRUE(online.manager->GetEntry(0)->IsConnected());
  EXPECT_TRUE(online.manager->GetEntry(2)->IsConnected());
}

// ---- made by class name

TEST(OnlineRaceHudRegistration, TheFactoriesMakeTheBehavioursWithTheirKeys) {
  RegisterWidgetClasses();
  Descriptors::CPageFactory* pages = Descriptors::CPageFactory::GetInstance();
  ASSERT_NE(pages, nullptr);
  // The behaviours' property classes are registered between the begin and end calls, before the
  // register is asked for them below.
  pages->BeginPropertyClasses();
  Hud::RegisterHudBehaviours(pages);
  RegisterOnlineHudBehaviours(pages);
  pages->EndPropertyClasses();
  const struct {
    const char* className;
    Strings keys;
  } rows[] = {
      {"OL_FlagsBehaviour", {"ActionByEvent", "Enabled", "Priority"}},
      {"OL_CheckpointBehaviour", {"GapTxtField", "GapField", "TimeField", "PositionField", "SectorFields", "Enabled"}},
  };
  CPropertiesRegister& r = pages->GetPropertiesRegister();
  for (const auto& row : rows) {
    const CPropertiesRegister::PropertyMap* map = r.FindMap(CObjectId(row.className));
    ASSERT_NE(map, nullptr) << row.className;
    // Find gives the key's index, or a negative number when it is missing. Only the listed keys
    // are required; further ones do not fail the test.
    for (const std::string& key : row.keys) EXPECT_GE(map->Find(CObjectId(key.c_str())), 0) << row.className << " " << key;
  }

  // A descriptor's texts reach the made behaviours.
  Plugin* made = pages->FindPluginCreator(CObjectId("OL_FlagsBehaviour"))("flags", nullptr);
  // The creator returns a plain Plugin, so the cast proves that the name led to the right class.
  auto* flags = dynamic_cast<OL_FlagsBehaviour*>(made);
  ASSERT_NE(flags, nullptr);
  EXPECT_TRUE(r.SetProperty(OL_FlagsBehaviourClassId().GetId(), made, CObjectId("ActionByEvent"),
                            "Race/Vehicle/Flags/YellowFlagRaised,FLAG_YELLOW"));
  // The text is split at its comma into an event and an action; left in one piece it would be a
  // pair without its action and give no handler.
  EXPECT_EQ(flags->GetHandlerCount(), 1);
  // This one was never added to a widget, so it is deleted by hand; the split box made next is
  // handed to its parent instead.
  delete made;

  made = pages->FindPluginCreator(CObjectId("OL_CheckpointBehaviour"))("split", nullptr);
  auto* split = dynamic_cast<OL_CheckpointBehaviour*>(made);
  ASSERT_NE(split, nullptr);
  EXPECT_TRUE(r.SetProperty(OL_CheckpointBehaviourClassId().GetId(), made, CObjectId("SectorFields"), "S0,S1,S2,S3"));
  Widget box("Box", nullptr);
  // The sector widgets join before the behaviour, and Reset then finds them by the names that came
  // from the text.
  for (const char* name : {"S0", "S1", "S2", "S3"}) box.AddChild(new Widget(name, nullptr));
  box.AddChild(made);
  split->Reset();
  auto* sector = static_cast<Widget*>(box.FindChildOfClass("S3", WidgetClassId(), false));
  // S3 is the last name in the text, so its state shows that the list was split right to the end.
  EXPECT_STREQ(sector->GetState(), "State_SplitDefault");

  RegisterOnlineStateBehaviours(CFSMFactory::GetInstance());
  Descriptor state;
  const PropertyData* entry =
      state.AddProperty("StateBehaviour", "OL_HideDisconnectedPlayerBehaviour", "", MergeAction::None);
  StateBehaviour* behaviour = CFSMFactory::GetInstance()->CreateStateBehaviour(entry);
  ASSERT_NE(behaviour, nullptr);
  // Compares class ids through IsA, so a class derived from the behaviour would pass as well.
  EXPECT_TRUE(behaviour->GetClassID().IsA(OL_HideDisconnectedPlayerBehaviour::s_ClassID));
  // Destroy is the counterpart of the factory's CreateStateBehaviour and is used here in place of
  // a plain delete.
  StateBehaviour::Destroy(behaviour);
}

}  // namespace online_race_hud_tests
