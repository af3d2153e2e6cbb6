// The highlight detectors: the polling ones of the play element (falls, held overtakes, the start,
// the finish, their scores and events, the file of configurations) and the event-driven ones of the
// race element (scores by podium and position, the finishing lap, the inactivity time).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayElementTestSupport.h"
#include "PlayFieldSupport.h"
#include "gamelib/play/HighlightEventDetectors.h"
#include "gamelib/play/HighlightsDetector.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/raceelements/HighlightsDetectorRaceElement.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/pilot/Rider.h"
#include "replay/ReplayModeLogic.h"
#include "replay/tests/HighlightReplaySupport.h"
#include "vehicle/VehicleCfg.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace highlightdetector_tests {

// The order of the records matters, because the tests pick detectors by index: 0 fall, 1 overtake,
// 2 start, 3 end. The base scores 10, 20, 30 and 40 differ so that a score tells which detector
// reported.
constexpr const char* kDetectors = R"(<?xml version="1.0"?>
<HighlightConfiguration>
  <DetectorsConfig ClassID="FallEventDetector::Configuration" EventTypeID="Fall" EventBaseScore="10"/>
  <DetectorsConfig ClassID="OvertakeEventDetector::Configuration" EventTypeID="Overtake" TimeOffset="2"
                   MultiOvertakeScore="50" EventBaseScore="20" NoDetectTime="10"/>
  <DetectorsConfig ClassID="RaceStartEventDetector::Configuration" EventTypeID="Start" EventBaseScore="30"
                   HighlightDuration="8" TimeOffset="1">
    <Cameras CameraName="Low" ChancePercentage="0.3"/>
    <Cameras CameraName="High" ChancePercentage="0.7"/>
  </DetectorsConfig>
  <DetectorsConfig ClassID="RaceEndEventDetector::Configuration" EventTypeID="End" EventBaseScore="40"/>
</HighlightConfiguration>
)";

// One rider of the race's play manager, its highlights kept by a recording replay, in the race's "Game"
// state.
class HighlightTest : public xmltest::XmlFolderTest {
 protected:
  // Config and Rider are set as plain pointers to fixture members. Both the configuration and the
  // physics flags mark the vehicle as human; tests that need another participant change them
  // afterwards.
  void SetUp() override {
    XmlFolderTest::SetUp();
    ASSERT_TRUE(MakeImage("Detectors.xml", kDetectors));
    config.Flags = CVehicleCfg::kFlagHuman;
    Physics().Config = &config;
    Physics().m_uiFlags = CZL_PhysicsComponent::kFlagHuman;
    Physics().Rider = &rider;
    field.manager.GetHighlights().SetReplaySource(&replay.Mode());
    replay.RecordUntil(100);
    race.Enter("Game");
    race.RaceStarted = true;
  }
  // Members are destroyed in reverse order of declaration, so replay, rider and config go before
  // field. The pointers to them are cleared here so that field is not left with dangling ones, and
  // the detector is deleted while the objects it was initialised with still exist.
  void TearDown() override {
    field.manager.GetHighlights().SetReplaySource(nullptr);
    Physics().Config = nullptr;
    Physics().Rider = nullptr;
    MemDelete(element);
    XmlFolderTest::TearDown();
  }
  CZL_PhysicsComponent& Physics() { return *field.vehicles[0]->physics; }
  CZL_PlayComponent& Play() { return field.Play(0); }
  HighlightsManager& Highlights() { return field.manager.GetHighlights(); }
  // Overwrites element without deleting an earlier one, so a test that calls this twice must
  // delete the first itself. The parameters are a fixture member and so outlive the detector that
  // was initialised with them.
  HighlightsDetector& Make(const char* file = "Detectors.xml") {
    params.ConfigFileName = file;
    element = static_cast<HighlightsDetector*>(params.CreateElement());
    element->Init(&Play(), &Physics(), nullptr, nullptr, &params);
    return *element;
  }
  // The cast is unchecked: the caller must name the class that stands at index i in the file.
  template <class D>
  D& Detector(int i) {
    return *static_cast<D*>(element->GetDetectors()[i]);
  }
  // One step at race time t: every detector polled; the replay and the rider move on so that each
  // report is a highlight of its own.
  void Step(float t, int position) {
    // Tests jump through time by setting the race clock, while Update gets a fixed 1/60 s. Delays
    // therefore have to be measured on RaceTime: the few updates of a test add up to far less than
    // the 2 s overtake delay.
    race.RaceTime = t;
    Play().SetPosition(position);
    replay.Record(1000);
    Play().RealDistanceFromFinishLine += 500.0f;
    element->Update(1.0f / 60.0f, nullptr, 0);
  }
  std::vector<int> Scores() {
    std::vector<int> scores;
    // Rebuilt from the manager at each call, so a result is a snapshot and a later Step does not
    // change it.
    for (int i = 0; i < Highlights().GetEventCount(); ++i) scores.push_back(Highlights().GetEvent(unsigned(i))->Score);
    return scores;
  }

  // Declared first because replay takes its address; being first, it is also destroyed last.
  elementtest::ElementRace race;
  playtest::Field<> field{1, playtest::Package("AIGuidanceSpline", playtest::LinePoints(200, 1.0f), false)};
  CVehicleCfg config;
  Physics::Rider rider;
  replaytest::HighlightReplay replay{&race};
  HighlightsDetector::Params params;
  HighlightsDetector* element = nullptr;
};

TEST_F(HighlightTest, TheFileMakesOneDetectorPerConfigurationInOrderAndAMissingFileNone) {
  HighlightsDetector& e = Make();
  ASSERT_NE(e.ConfigurationSet, nullptr);
  ASSERT_EQ(e.GetDetectors().Count(), 4);
  EXPECT_EQ(e.GetDetectors()[0]->GetClassID(), FallEventDetector::StaticClassID());
  EXPECT_EQ(e.GetDetectors()[1]->GetClassID(), OvertakeEventDetector::StaticClassID());
  EXPECT_EQ(e.GetDetectors()[2]->GetClassID(), RaceStartEventDetector::StaticClassID());
  EXPECT_EQ(e.GetDetectors()[3]->GetClassID(), RaceEndEventDetector::StaticClassID());
  const auto* overtake = static_cast<const OvertakeEventDetector::Configuration*>(e.GetDetectors()[1]->GetConfiguration());
  EXPECT_EQ(overtake->MultiOvertakeScore, 50);
  // The overtake record gives no HighlightDuration, so 6 is the default.
  EXPECT_FLOAT_EQ(overtake->HighlightDuration, 6.0f);
  EXPECT_EQ(e.GetDetectors()[2]->GetConfiguration()->Cameras.Count(), 2);

  HighlightsDetector::Params missing;
  missing.ConfigFileName = "Missing.xml";
  auto* none = static_cast<HighlightsDetector*>(missing.CreateElement());
  // A file that cannot be found leaves the detector usable but empty: a null set, no detectors,
  // and an Update that can still be called.
  none->Init(&Play(), &Physics(), nullptr, nullptr, &missing);
  EXPECT_EQ(none->ConfigurationSet, nullptr);
  EXPECT_TRUE(none->GetDetectors().IsEmpty());
  none->Update(0.1f, nullptr, 0);  // does nothing
  MemDelete(none);
}

TEST_F(HighlightTest, TheCameraDrawWalksTheChances) {
  KIV::CGrowableArray<HighlightEventDetector::Configuration::HighlightCameraParams> cameras;
  for (auto [name, chance] : {std::pair{"Low", 0.3f}, std::pair{"High", 0.7f}}) {
    HighlightEventDetector::Configuration::HighlightCameraParams c;
    c.CameraName = CObjectId(name);
    c.ChancePercentage = chance;
    cameras.PushBack(c);
  }
  EXPECT_EQ(ChooseHighlightCamera(cameras, 0.2f), CObjectId("Low"));
  EXPECT_EQ(ChooseHighlightCamera(cameras, 0.5f), CObjectId("High"));
  cameras[1].ChancePercentage = 0.0f;  // the last takes what is left, whatever its chance
  // The chances now add up to 0.3 only, yet 0.9 still yields a camera and not an empty id.
  EXPECT_EQ(ChooseHighlightCamera(cameras, 0.9f), CObjectId("High"));
  cameras.Clear();
  EXPECT_EQ(ChooseHighlightCamera(cameras, 0.5f), CObjectId());
  cameras.Free();
}

// Positions count from 0, and a position group spans four places up to the last group. The lap
// part is the bonus times highest lap plus one: -1 gives 0, 0 gives 100 and 1 gives 200. The 10 in
// each sum is the base score from the file.
TEST_F(HighlightTest, TheScoreTakesLapPositionGroupBaseAndHumanBonus) {
  HighlightsDetector& e = Make();
  // GetConfiguration returns a const pointer, so the cast is needed to give the loaded
  // configuration its bonuses. The detector reads them at each ComputeScore, so no new Init is
  // needed.
  auto& c = const_cast<HighlightEventDetector::Configuration&>(*e.GetDetectors()[0]->GetConfiguration());
  c.LapBonus = 100;
  c.HumanBonus = 7;
  c.PositionBonus[0] = 1;
  c.PositionBonus[1] = 2;
  c.PositionBonus[2] = 3;
  c.PositionBonus[3] = 4;
  struct Case {
    int position;
    int highestLap;
    bool human;
    int score;
  } cases[] = {
      {3, -1, false, 1 + 10},             // 4th: the first group
      {4, 0, false, 100 + 2 + 10},        // 5th: the second group
      {12, 1, false, 200 + 4 + 10},       // 13th and later: the last group
      {20, 1, true, 200 + 4 + 10 + 7},
  };
  for (const Case& k : cases) {
    Play().SetPosition(k.position);
    Play().SetLaps(k.highestLap, k.highestLap);
    // The human bonus follows the physics flag here; config.Flags stays human through all four
    // cases, and the first three still get no bonus.
    Physics().m_uiFlags = k.human ? CZL_PhysicsComponent::kFlagHuman : 0;
    EXPECT_EQ(e.GetDetectors()[0]->ComputeScore(), k.score) << k.position;
  }
}

// An overtake counts only if the place is still held after TimeOffset, 2 s in the file. The steps
// start at 20 s, well past the NoDetectTime of 10 s.
TEST_F(HighlightTest, AHeldOvertakeAfterItsDelayScoresAndAThreePlaceGainAddsTheMultiScore) {
  config.Flags = CVehicleCfg::kFlagAI;  // no start highlight
  Make();
  Play().SetLaps(0, 0);
  // The first step gives the detector a position to compare with and reports nothing by itself.
  Step(20.0f, 4);  // 5th
  Step(20.5f, 3);  // to 4th
  Step(22.0f, 3);  // still within the delay of 2 s
  EXPECT_TRUE(Scores().empty());
  // The gain came at 20.5 s, so the delay ends at 22.5 s and 22.6 s is just beyond it. The score
  // is the base 20, as a single place was gained.
  Step(22.6f, 3);
  EXPECT_EQ(Scores(), std::vector<int>{20});
  Step(30.0f, 7);  // 8th
  Step(30.1f, 3);  // to 4th in one go
  // From position 7 to 3 is a gain of four places, so MultiOvertakeScore is added: 20 + 50 = 70.
  // The gain at 30.1 s has been held for 2.9 s here.
  Step(33.0f, 3);
  EXPECT_EQ(Scores(), (std::vector<int>{20, 70}));
  // A gain lost within the delay: nothing.
  Step(40.0f, 2);
  // The place won at 40 s is lost one second later, which ends the pending overtake; by 45 s
  // nothing is left to report.
  Step(41.0f, 3);
  Step(45.0f, 3);
  EXPECT_EQ(Scores().size(), 2u);
  EXPECT_FALSE(Detector<OvertakeEventDetector>(1).IsOvertaking);
}

// The gain at 2 s is held beyond its delay, to 5 s, but that is still before NoDetectTime. The
// pending state is dropped while LastPosition moves on to 3, so the same gain cannot be reported
// later.
TEST_F(HighlightTest, AnOvertakeBeforeTheNoDetectTimeResetsWithoutAHighlight) {
  config.Flags = CVehicleCfg::kFlagAI;
  Make();
  Step(1.0f, 4);
  Step(2.0f, 3);
  Step(5.0f, 3);
  EXPECT_TRUE(Scores().empty());
  EXPECT_FALSE(Detector<OvertakeEventDetector>(1).IsOvertaking);
  EXPECT_EQ(Detector<OvertakeEventDetector>(1).LastPosition, 3);
}

// One run through a whole race, so the counts build up: one start, two falls and one end make four
// highlights.
TEST_F(HighlightTest, TheStartOnceForALocalHumanTheEndForAWinnerTwoFallsNeedTheRiderUp) {
  Make();
  Step(1.0f, 2);
  Step(2.0f, 2);
  EXPECT_EQ(Scores(), std::vector<int>{30}) << "the start, once";
  const HighlightEvent& start = *Highlights().GetEvent(0);
  EXPECT_EQ(start.EventTypeID, CObjectId("Start"));
  EXPECT_FLOAT_EQ(start.Duration, 8.0f);
  // The file's TimeOffset is 1, but the event carries 5, which equals half the 8 s duration plus
  // that 1.
  EXPECT_FLOAT_EQ(start.TimeOffset, 5.0f);
  EXPECT_FLOAT_EQ(start.DetectionTime, 1.0f);
  // The camera is drawn at random, so the test accepts either of the two configured names.
  EXPECT_TRUE(start.CameraName == CObjectId("Low") || start.CameraName == CObjectId("High"));

  elementtest::SetFallen(rider, true);
  Step(3.0f, 2);
  Step(4.0f, 2);
  EXPECT_EQ(Scores().size(), 2u) << "one highlight per fall";
  // The detector must see a step with the rider up before it reports again. Without this step the
  // second fall would count as the first one going on.
  elementtest::SetFallen(rider, false);
  Step(5.0f, 2);
  elementtest::SetFallen(rider, true);
  Step(6.0f, 2);
  EXPECT_EQ(Scores().size(), 3u);
  elementtest::SetFallen(rider, false);

  // The finish of a local human in third place.
  Physics().m_uiFlags |= CZL_PlayComponent::kFlagFinished;
  // Position 2 is third place, so a local human need not win to get the end highlight. The second
  // step checks that the finished flag, which stays set, is reported once.
  Step(7.0f, 2);
  Step(8.0f, 2);
  EXPECT_EQ(Scores().back(), 40);
  EXPECT_EQ(Scores().size(), 4u);
}

// The finished flag is set from the first step, so start and end could both report in each case. A
// remote human counts as neither a local human nor an AI winner, even from second place.
TEST_F(HighlightTest, NeitherStartNorEndForOthersButTheEndForAWinningAI) {
  struct Case {
    KIV::uint8 participant;
    int position;
    size_t highlights;  // the end only, for the winner
  } cases[] = {
      {CVehicleCfg::kFlagAI, 1, 0},
      {CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote, 1, 0},
      {CVehicleCfg::kFlagAI, 0, 1},
  };
  for (const Case& k : cases) {
    config.Flags = k.participant;
    Physics().m_uiFlags = CZL_PlayComponent::kFlagFinished;
    HighlightsDetector& e = Make();
    Step(1.0f, k.position);
    Step(2.0f, k.position);
    EXPECT_EQ(Scores().size(), k.highlights) << int(k.participant) << " " << k.position;
    // Each case needs fresh detectors, since they remember what they have reported. The pointer is
    // nulled so that TearDown does not delete the same object again.
    MemDelete(&e);
    element = nullptr;
    // The highlights belong to the manager and outlive the detector, so they would be counted in
    // the next case.
    Highlights().Clear();
  }
}

TEST_F(HighlightTest, NothingIsDetectedBeforeTheRaceInReplaysOrInHighlightRaces) {
  Make();
  race.Enter("SemaphoreCounting");
  Step(1.0f, 2);
  EXPECT_TRUE(Scores().empty());
  // A step outside the "Game" state must not use up the start, or it would be missing once the
  // race begins.
  EXPECT_FALSE(Detector<RaceStartEventDetector>(2).IsRaceStarted);
  race.Enter("Game");
  race.Replay = true;
  Step(2.0f, 2);
  race.Replay = false;
  field.manager.SetPlayHighlights(true);
  Step(3.0f, 2);
  field.manager.SetPlayHighlights(false);
  EXPECT_TRUE(Scores().empty());
  Step(4.0f, 2);
  // The start is reported at the fourth step, so none of the three blocked steps had marked it as
  // done.
  EXPECT_EQ(Scores().size(), 1u);
  // Reset clears the started flag, which allows the start to be detected again.
  element->Reset();
  EXPECT_FALSE(Detector<RaceStartEventDetector>(2).IsRaceStarted);
}

// ---- the event-driven detectors

constexpr const char* kEventDetectors = R"(<?xml version="1.0"?>
<HighlightsDetectorConfiguration>
  <DetectorsConfig ClassID="HighlightRaceEventDetector::Params" EventName="Test/HoleShot" EventTypeID="HoleShot"
                   EventBaseScore="5"/>
  <DetectorsConfig ClassID="HighlightVehicleEventDetector::Params" EventName="Test/Crash" EventTypeID="Crash"
                   PodiumBonus="100;50;25;0" PositionBonus="10;5;0;0" FadeTime="1.5" InactivityTime="5"/>
  <DetectorsConfig ClassID="HighlightVehicleEventDetector::Params" EventName="Test/Overtake" EventTypeID="Overtake"
                   EnableAfterFinishLine="true" HighlightDuration="10" TimeOffset="-1"/>
</HighlightsDetectorConfiguration>
)";

// Adds vehicle data and results to the fixture, because these detectors take position, lap and
// finish from the race's records. Detectors are driven by raised events and not by Step.
class EventDetectorTest : public HighlightTest {
 protected:
  void SetUp() override {
    HighlightTest::SetUp();
    ASSERT_TRUE(MakeImage("Events.xml", kEventDetectors));
    data.Vehicle = field.vehicles[0]->vehicle.get();
    data.Results = &results;
    // The race holds a plain pointer to the fixture's data, so slot 0 is the one vehicle with a
    // record; events for other indices find none.
    race.VehicleData[0] = &data;
    results.iPos = 0;
    results.iLap = 0;
    elementConfig.ConfigFileName = "Events.xml";
  }
  void TearDown() override {
    if (raceElement != nullptr) {
      // Release needs the race and so runs before the base TearDown. Events come through a shared
      // registry, so the element is taken down before the data it reads is gone.
      raceElement->Release(&race);
      MemDelete(raceElement);
    }
    // Derived members are destroyed before those of the base fixture, so without this the race
    // would briefly point to dead data.
    race.VehicleData[0] = nullptr;
    HighlightTest::TearDown();
  }
  // Runs Init but not Setup. Until the test calls Setup with the race, events raised reach no
  // highlight.
  HighlightsDetectorRaceElement& MakeElement() {
    raceElement = static_cast<HighlightsDetectorRaceElement*>(elementConfig.CreateElement());
    raceElement->Init(&elementConfig, nullptr, &race);
    return *raceElement;
  }
  // Moves the replay and the rider on first, as Step does, so that each report is kept separately.
  // The parameters live on the stack, and the tests read the result as soon as RaiseEvent returns.
  void Fire(const char* path, int vehicle) {
    replay.Record(1000);
    Play().RealDistanceFromFinishLine += 500.0f;
    CAbsRace::VehicleEventParams params(vehicle);
    EventRegistry::GetInstance()->RaiseEvent(path, CAbsRace::VehicleEventParams::GetMetadata(), &params);
  }
  // The record sent here names no vehicle, so the receiving detector has to find one itself.
  void FireRace(const char* path) {
    replay.Record(1000);
    Play().RealDistanceFromFinishLine += 500.0f;
    CAbsRace::RaceEventParams params;
    EventRegistry::GetInstance()->RaiseEvent(path, CAbsRace::RaceEventParams::GetMetadata(), &params);
  }

  CAbsVehicleData data;
  CAbsVehicleResults results;
  HighlightsDetectorRaceElement::Config elementConfig;
  HighlightsDetectorRaceElement* raceElement = nullptr;
};

TEST_F(EventDetectorTest, OneRaceAndTwoVehicleRecordsMakeThreeDetectorsInFileOrder) {
  HighlightsDetectorRaceElement& e = MakeElement();
  ASSERT_EQ(e.GetDetectors().Count(), 3);
  EXPECT_EQ(e.GetDetectors()[0]->GetClassID(), HighlightRaceEventDetector::StaticClassID());
  EXPECT_EQ(e.GetDetectors()[1]->GetClassID(), HighlightVehicleEventDetector::StaticClassID());
  EXPECT_EQ(e.GetDetectors()[2]->GetClassID(), HighlightVehicleEventDetector::StaticClassID());
  EXPECT_STREQ(e.GetDetectors()[2]->GetConfiguration()->EventName.c_str(), "Test/Overtake");
  // Before Setup the detectors have no race: events are dropped.
  race.RaceTime = 10.0f;
  Fire("Test/Crash", 0);
  EXPECT_TRUE(Scores().empty());
  e.Setup(&race);
  // The same event as before Setup now counts. At 10 s it is past the Crash record's
  // InactivityTime of 5 s, so all three events are stored.
  Fire("Test/Crash", 0);
  FireRace("Test/HoleShot");
  Fire("Test/Overtake", 0);
  EXPECT_EQ(Scores().size(), 3u);
}

TEST_F(EventDetectorTest, PodiumAndPositionBonusScoreTheVehicle) {
  MakeElement().Setup(&race);
  const HighlightBaseEventDetector& crash = *raceElement->GetDetectors()[1];
  // The leader gets the first podium entry and the first group entry: 100 + 10 = 110. The Crash
  // record sets no base score, and none shows in the sum.
  EXPECT_EQ(crash.ComputeScore(0), 110);
  results.iPos = 5;
  // Position 5 is off the podium and in the second group of four, so only the 5 remains.
  EXPECT_EQ(crash.ComputeScore(0), 5);
  results.iPos = 2;
  results.iLap = 3;
  // Third place takes 25 and is still in the first group, which adds 10. Lap 3 changes nothing, as
  // the record sets no lap bonus.
  EXPECT_EQ(crash.ComputeScore(0), 25 + 10);
  EXPECT_EQ(crash.ComputeScore(7), 0) << "no vehicle";
}

TEST_F(EventDetectorTest, TheInactivityTimeDropsEarlyEventsAndTheEventIsFilled) {
  MakeElement().Setup(&race);
  // Two clocks are in use and are given different values on purpose: the play component's 2 s
  // feeds EventRaceTime, while the race's clock feeds DetectionTime and the inactivity check.
  Play().RaceTime = 2.0f;
  race.RaceTime = 3.0f;
  Fire("Test/Crash", 0);
  // 3 s is below the InactivityTime of 5 s; the same event at 6 s passes.
  EXPECT_TRUE(Scores().empty());
  race.RaceTime = 6.0f;
  Fire("Test/Crash", 0);
  ASSERT_EQ(Scores(), std::vector<int>{110});
  const HighlightEvent& e = *Highlights().GetEvent(0);
  EXPECT_EQ(e.EventTypeID, CObjectId("Crash"));
  EXPECT_FLOAT_EQ(e.DetectionTime, 6.0f);
  EXPECT_FLOAT_EQ(e.FadeTime, 1.5f);
  EXPECT_FLOAT_EQ(e.TimeOffset, 3.0f);
  EXPECT_FLOAT_EQ(e.EventRaceTime, 0.0f) << "2 - 3 is cut to 0";
  EXPECT_EQ(e.VehicleIndex_Target, 0);
  // No vehicle or no results at the index, or a record of another class on the path: ignored.
  FireRace("Test/Crash");
  Fire("Test/Crash", 4);
  data.Results = nullptr;
  Fire("Test/Crash", 0);
  EXPECT_EQ(Scores().size(), 1u);
}

TEST_F(EventDetectorTest, AfterAFinishOnTheFinishingLapOnlyEnabledDetectorsReport) {
  MakeElement().Setup(&race);
  race.RaceTime = 20.0f;
  // Both flags are needed to block a detector: with bFinish alone, as further down, the Crash
  // event is reported again.
  results.bFinish = true;
  results.m_bFinishedOnTrack = true;
  Fire("Test/Crash", 0);
  EXPECT_TRUE(Scores().empty());
  // This record has EnableAfterFinishLine set to true, while the Crash record leaves it out and is
  // blocked.
  Fire("Test/Overtake", 0);
  EXPECT_EQ(Scores().size(), 1u);
  results.m_bFinishedOnTrack = false;  // finished, but not on the finishing lap
  Fire("Test/Crash", 0);
  EXPECT_EQ(Scores().size(), 2u);
  // Replays and highlight races store nothing.
  race.Replay = true;
  Fire("Test/Crash", 0);
  race.Replay = false;
  field.manager.SetPlayHighlights(true);
  Fire("Test/Crash", 0);
  field.manager.SetPlayHighlights(false);
  EXPECT_EQ(Scores().size(), 2u);
}

TEST_F(EventDetectorTest, ARaceEventGoesToTheFirstLocalHumanAndAMissingFileMakesNoDetectors) {
  MakeElement().Setup(&race);
  race.RaceTime = 30.0f;
  results.iPos = 1;
  FireRace("Test/HoleShot");
  // The score is the base 5 alone: the record sets no podium or position bonus, so second place
  // adds nothing.
  ASSERT_EQ(Scores(), std::vector<int>{5});
  EXPECT_EQ(Highlights().GetEvent(0)->VehicleIndex_Target, 0);

  HighlightsDetectorRaceElement::Config missing;
  missing.ConfigFileName = "Missing.xml";
  auto* none = static_cast<HighlightsDetectorRaceElement*>(missing.CreateElement());
  none->Init(&missing, nullptr, &race);
  EXPECT_TRUE(none->GetDetectors().IsEmpty());
  EXPECT_EQ(none->GetConfigurationSet(), nullptr);
  // This element was never given to Setup, and Release still follows Init before the memory is
  // freed.
  none->Release(&race);
  MemDelete(none);
}

}  // namespace highlightdetector_tests
