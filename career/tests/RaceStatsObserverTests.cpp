// The race statistics observer on a race of scripted vehicles: what it measures each frame, what it
// takes from the race's events and results, and how it folds a race into the profile's totals.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "career/PortalsManager.h"
#include "career/stats/RaceStatsObserver.h"
#include "career/stats/ZEPHStats.h"
#include "career/tests/StatsTestSupport.h"
#include "db/conditions/Achievements.h"
#include "db/conditions/Unlockable.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/results/EventResult.h"
#include "modules/results/GameStatsModule.h"

namespace {

using namespace statstest;

// Drives the race statistics observer frame by frame with scripted vehicles and raised events,
// then reads the results from a registered statistics container. A race runs in a fixed order: the
// start portal attaches it and clears the per-race figures, the started state switches measuring
// on, frames and events fill the figures, and the result is set before it is folded into category,
// "Any" and career totals. Figures preset by a test therefore go in after the portal unless the
// clearing itself is tested. The last test reaches the observer through the results module instead
// of calling it directly.
constexpr float kDt = 0.25f;

// Counts how often an event path is raised. The handler is bound to this object's address, so a
// counter must stay where it was built while it is subscribed.
struct EventCount {
  explicit EventCount(const char* path) {
    handler.Bind(this, &EventCount::On);
    handler.Subscribe(path);
  }
  void On() { ++count; }
  RegistryMethodHandler<EventCount, void> handler;
  int count = 0;
};

class RaceStatsObserverTest : public StatsDbTest {
 protected:
  // The container is registered before the observer is made, because the observer looks its
  // container up and has none when nothing is registered. The early return is needed since a fatal
  // assertion in the base set-up leaves just that function.
  void SetUp() override {
    StatsDbTest::SetUp();
    if (HasFatalFailure()) return;
    m_container = std::make_unique<RegisteredContainer>();
    m_observer = std::make_unique<RaceStatsObserver>();
    m_race = std::make_unique<StatsRace>(4);
    m_observer->SetCategory(Id("MX2"));
    m_observer->SetGameMode(Id("QuickRace"));
  }
  // Takes things down in order of use: the observer, which refers to both others, goes first, then
  // the race, then the container.
  void TearDown() override {
    m_observer.reset();
    m_race.reset();
    m_container.reset();
    StatsDbTest::TearDown();
  }
  ZEPHStats::StatsContainer& Stats() { return m_container->stats; }
  ZEPHStats::RaceStats& Race() { return Stats().m_oRaceStats; }
  ZEPHStats::CategoryStats& Category(const char* name) {
    return *Stats().m_oSinglePlayerStats.m_oAllGameModesStats.FindCategory(Id(name));
  }
  ZEPHStats::CareerStats& Career() { return Stats().m_oSinglePlayerStats.m_oCareerStats; }
  ScriptedVehicle& Human() { return m_race->Human(); }
  // The race starts and its clock runs, as the race macro controller and the race states say.
  void StartRace() {
    // The portal has to come first: it attaches the race to the observer, and a state sent by a
    // race that isn't attached is not heard.
    PortalsManager::GetInstance().NotifyRace(true);
    m_race->Notify(RaceStatsObserver::kRaceStateChanged, ERaceState_RaceStarted);
  }
  // The frame time may be zero or negative, which the distance test uses for a standing clock and
  // for rewinding. The default of 0.25 is exact in binary, so a few frames add up without
  // rounding.
  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) m_observer->Update(dt);
  }
  void Raise(const char* path, const KIV::Metadata::Class* cls, void* params) {
    EventRegistry::GetInstance()->RaiseEvent(path, cls, params);
  }
  // The index picks the vehicle the event is about; 0 is the player in these tests and another
  // index is a rival.
  void Holeshot(int vehicle) {
    CAbsRace::VehicleEventParams params(vehicle, CObjectId());
    Raise("Race/HoleShot", CAbsRace::VehicleEventParams::GetMetadata(), &params);
  }

  std::unique_ptr<RegisteredContainer> m_container;
  std::unique_ptr<RaceStatsObserver> m_observer;
  std::unique_ptr<StatsRace> m_race;
};

TEST_F(RaceStatsObserverTest, TheStartPortalAttachesTheRaceAndTheRaceStatesSwitchTheMeasuring) {
  Race().m_fOverallRaceTime = 50.0f;
  Race().m_iFalls = 4;  // left over from the last race
  // In a field of four, slot 3 is expected as start position 3 and, counted from the other end, as
  // 4 - 3 = 1.
  Human().play.play->SetGridSlot(3);
  PortalsManager::GetInstance().NotifyRace(true);
  EXPECT_EQ(m_observer->GetRace(), m_race.get());
  // One fall flag for each of the four vehicles, set up when the race is attached. It has nothing
  // to do with the 4 falls left over above, which are cleared while the overall time of 50 stays.
  EXPECT_EQ(m_observer->GetFallFlagCount(), 4);
  EXPECT_EQ(Race().m_iFalls, 0);
  EXPECT_EQ(Race().m_fOverallRaceTime, 50.0f);
  EXPECT_EQ(Race().m_uiTrack, Id("T2").ToUInt64());
  EXPECT_EQ(Race().m_uiCategory, Id("MX2").ToUInt64());
  EXPECT_EQ(Race().m_oGameMode, GameData::QuickRaceSessionMode()) << "the race settings' mode";
  EXPECT_EQ(Race().m_uiVehicle, Id("BIKE").ToUInt64());
  EXPECT_EQ(Race().m_uiPilot, Id("PIL_0").ToUInt64());
  EXPECT_EQ(Race().m_iHumanStartPosition, 3);
  EXPECT_EQ(Race().m_iHumanStartPositionReverse, 1);
  EXPECT_FALSE(m_observer->IsUpdating());

  m_race->Notify(RaceStatsObserver::kRaceStateChanged, ERaceState_RaceStarted);
  EXPECT_TRUE(m_observer->IsUpdating());
  // Carries the same finished state under a different notification number, so an observer that
  // looked at the state alone would stop measuring here.
  m_race->Notify(227, ERaceState_RaceFinished);
  EXPECT_TRUE(m_observer->IsUpdating()) << "another notification";
  m_race->Notify(RaceStatsObserver::kRaceStateChanged, ERaceState_RaceFinished);
  EXPECT_FALSE(m_observer->IsUpdating());

  // Back at the lights (a restart), the race is measured afresh.
  Race().m_fMaxVelocity = 20.0f;
  // The race stays attached: its per-race maximum is cleared, yet the track is filled in again
  // without a new portal.
  m_race->Notify(RaceStatsObserver::kRaceStateChanged, ERaceState_BeforeSemaphore);
  EXPECT_EQ(Race().m_fMaxVelocity, 0.0f);
  EXPECT_EQ(Race().m_uiTrack, Id("T2").ToUInt64());

  m_race->Notify(RaceStatsObserver::kRaceStateChanged, ERaceState_RaceStarted);
  PortalsManager::GetInstance().NotifyRaceLeft();
  EXPECT_EQ(m_observer->GetRace(), nullptr);
  EXPECT_FALSE(m_observer->IsUpdating());
  m_race->Notify(RaceStatsObserver::kRaceStateChanged, ERaceState_RaceStarted);
  EXPECT_FALSE(m_observer->IsUpdating()) << "a detached race is not heard";
}

TEST_F(RaceStatsObserverTest, ASkidCountsItsStraightLengthWhenItEnds) {
  StartRace();
  Human().Drift(true);
  Frames(1);
  // A point off the straight line to the end. From the origin to (3, 0, 4) is 5, while the way
  // through this point is about 5.02, so summing the frames would give a different record.
  Human().MoveTo(1.0f, 0.0f, 1.0f);
  Frames(1);
  Human().MoveTo(3.0f, 0.0f, 4.0f);
  Human().Drift(false);
  Frames(1);
  EXPECT_FLOAT_EQ(Race().m_fLongestSkid, 5.0f);
  // A shorter skid leaves the record; one still running when the race ends is not counted.
  Human().Drift(true);
  Frames(1);
  // Starts at z = 4 and ends at z = 5, a skid of 1 that must not replace 5.
  Human().MoveTo(3.0f, 0.0f, 5.0f);
  Human().Drift(false);
  Frames(1);
  Human().Drift(true);
  Frames(1);
  // This skid already spans 27 and would be the record if finishing the race closed it.
  Human().MoveTo(30.0f, 0.0f, 5.0f);
  Frames(1);
  m_race->Notify(RaceStatsObserver::kRaceStateChanged, ERaceState_RaceFinished);
  EXPECT_FLOAT_EQ(Race().m_fLongestSkid, 5.0f);
}

TEST_F(RaceStatsObserverTest, AJumpCountsItsLengthAndHeightAndAVoidJumpOnlyItsClearance) {
  StartRace();
  Human().SetGround(false, false, 2.0f);  // take-off at the origin
  Frames(1);
  // The middle of the flight, which gives the height; the length is taken from take-off to
  // landing, z = 0 to z = 12.
  Human().MoveTo(0.0f, 2.0f, 6.0f);
  Frames(1);
  Human().MoveTo(0.0f, 0.0f, 12.0f);
  Human().SetGround(true, true);
  Frames(1);
  EXPECT_FLOAT_EQ(Race().m_fLongestJump, 12.0f);
  // A lift of 2 reads as 2.3 and, further down, a lift of 5 as 5.3: the same 0.3 comes on top of
  // both.
  EXPECT_FLOAT_EQ(Race().m_fHighestJump, 2.3f) << "wheel height over the ground under it";

  // Upside down in the air: a void jump records nothing when it lands.
  Human().SetGround(false, false, 5.0f);
  Frames(1);
  Human().UpsideDown(true);
  Human().MoveTo(0.0f, 5.0f, 40.0f);
  Frames(1);
  // Turned upright again before touching down, so the jump must stay void from the moment of the
  // roll until it lands. Its 48 from z = 12 to z = 60 would otherwise beat the record of 12.
  Human().UpsideDown(false);
  Human().SetGround(true, true);
  Human().MoveTo(0.0f, 0.0f, 60.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(Race().m_fLongestJump, 12.0f);
  EXPECT_FLOAT_EQ(Race().m_fHighestJump, 2.3f);

  // The next jump is measured normally; the race's highest clearance includes the void jump's.
  Human().SetGround(false, false, 1.0f);
  Frames(1);
  // From z = 60 to z = 63 is a jump of 3, too short to change the length record.
  Human().MoveTo(0.0f, 0.0f, 63.0f);
  Human().SetGround(true, true);
  Frames(1);
  EXPECT_FLOAT_EQ(Race().m_fLongestJump, 12.0f);
  EXPECT_FLOAT_EQ(Race().m_fHighestJump, 5.3f);
}

TEST_F(RaceStatsObserverTest, WheeliesAndStoppiesCountOnlyWhileTheRiderIsUp) {
  struct Case {
    bool frontDown, rearDown;
    float lift;
    bool fallen;
    float wheelie, stoppie;
  };
  // Front down means a stoppie and rear down a wheelie, each worth one frame's time. The lifts of
  // 0.2 and 0.5 lie on either side of the needed height, and the fallen row repeats the first with
  // the rider down.
  const Case cases[] = {
      {false, true, 0.5f, false, kDt, 0.0f},
      {true, false, 0.5f, false, 0.0f, kDt},
      {false, true, 0.2f, false, 0.0f, 0.0f},  // not lifted enough
      {false, true, 0.5f, true, 0.0f, 0.0f},
      {true, true, 0.0f, false, 0.0f, 0.0f},
  };
  StartRace();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frontDown << c.rearDown << c.lift << c.fallen);
    // The times add up over the frames of one race, so they are cleared to let each case see just
    // its own frame.
    Race().m_fWheelieTime = Race().m_fStoppieTime = 0.0f;
    Human().SetGround(c.frontDown, c.rearDown, c.lift);
    Human().rider.m_isFallen = c.fallen;
    Frames(1);
    EXPECT_FLOAT_EQ(Race().m_fWheelieTime, c.wheelie);
    EXPECT_FLOAT_EQ(Race().m_fStoppieTime, c.stoppie);
  }
}

TEST_F(RaceStatsObserverTest, TimeInTheAirAndDistanceReachTheirAchievementsOnceAndOnlyOffline) {
  StartRace();
  // Placed just under the limits so that one frame crosses both: 119.9 + 0.25 = 120.15 in the air,
  // and 299.95 + 100 / 1000 = 300.05 in distance.
  Race().m_fOverallJumpTime = 119.9f;
  Race().m_fOverallTotalRacedKMs = 299.95f;
  Human().SetGround(false, false, 1.0f);
  Human().SetRaceDistance(100.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(Race().m_fJumpTime, kDt);
  EXPECT_FLOAT_EQ(Race().m_fRanDistance, 100.0f);
  EXPECT_FLOAT_EQ(Race().m_fTotalRacedKMs, 0.1f);
  EXPECT_FLOAT_EQ(Race().m_fOverallRaceTime, kDt);
  EXPECT_TRUE(Stats().m_oAchievementStats.m_bTimeInAirAchieved);
  EXPECT_TRUE(Stats().m_oAchievementStats.m_bRacedKilometersAchieved);
  // The numbers are in the order of granting, so this also fixes that time in the air is handled
  // before distance.
  EXPECT_EQ(m_wrapper.unlocked, (std::vector<int>{7, 8})) << "granted through the Steam stand-in";

  // Checked once per profile: with the grants taken back, later frames above the limits grant nothing.
  DB::GetAchievementsMng()->LockAll();
  Human().SetRaceDistance(200.0f);
  Frames(2);
  EXPECT_EQ(m_wrapper.unlocked.size(), 2u);

  // Online, nothing goes into the overall totals, so no achievement is checked there.
  RaceStatsObserverTest::TearDown();
  // Builds a new container, observer and race inside the same test, so the achieved flags start
  // out unset and can't be what holds the grants back.
  RaceStatsObserverTest::SetUp();
  m_wrapper.unlocked.clear();
  // Set before the start so that no frame of this race is measured as offline.
  m_race->SetOnline(true);
  StartRace();
  Race().m_fOverallJumpTime = 119.9f;
  Race().m_fOverallTotalRacedKMs = 299.95f;
  Human().SetGround(false, false, 1.0f);
  Human().SetRaceDistance(500.0f);
  Frames(4);
  // The per-race figures still run online, 4 x 0.25 = 1 second in the air; it is the overall ones
  // below that stand still.
  EXPECT_FLOAT_EQ(Race().m_fJumpTime, 4 * kDt);
  EXPECT_FLOAT_EQ(Race().m_fRanDistance, 500.0f);
  EXPECT_FLOAT_EQ(Race().m_fOverallJumpTime, 119.9f);
  EXPECT_FLOAT_EQ(Race().m_fOverallTotalRacedKMs, 299.95f);
  EXPECT_FLOAT_EQ(Race().m_fOverallRaceTime, 0.0f);
  EXPECT_FALSE(Stats().m_oAchievementStats.m_bTimeInAirAchieved);
  EXPECT_TRUE(m_wrapper.unlocked.empty());
}

TEST_F(RaceStatsObserverTest, DistanceRunsWithTheClockForwardsOrBackwardsAndNotFromBehindTheLine) {
  struct Step {
    float distance, dt, ran;
  };
  // The steps run on from each other, with the total carried along. Distance is added when its
  // change and the frame time have the same sign: 10 to 30 adds 20, 30 to 25 with a forward clock
  // adds nothing, and 25 to 15 with a backward clock adds another 10, making 30. Rewinding adds
  // length and does not take it away.
  const Step steps[] = {
      {-5.0f, kDt, 0.0f},     // behind the start line
      {10.0f, kDt, 0.0f},     // the previous distance was negative
      {30.0f, kDt, 20.0f},
      {25.0f, kDt, 20.0f},    // going back while the clock runs forwards
      {15.0f, -kDt, 30.0f},   // rewinding
      {20.0f, 0.0f, 30.0f},   // no time, going forwards
  };
  StartRace();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.distance);
    Human().SetRaceDistance(s.distance);
    Frames(1, s.dt);
    EXPECT_FLOAT_EQ(Race().m_fRanDistance, s.ran);
  }
  // Paused or replaying, nothing is measured.
  const float time = Race().m_fOverallRaceTime;
  // The jump from 20 to 100 would add 80 if either the paused or the replayed frame were measured.
  m_race->Pause = true;
  Human().SetRaceDistance(100.0f);
  Frames(1);
  m_race->Pause = false;
  m_race->Replay = true;
  Frames(1);
  EXPECT_FLOAT_EQ(Race().m_fRanDistance, 30.0f);
  // Compared exactly, because the time must not have been touched at all.
  EXPECT_EQ(Race().m_fOverallRaceTime, time);
}

TEST_F(RaceStatsObserverTest, AFallCountsOncePerFallAndInTheCareerWithTheCareerFlag) {
  m_observer->SetCareerMode(true);
  StartRace();
  Human().rider.m_isFallen = true;
  // Three frames on the ground are one fall: the flag set in the first frame keeps the next two
  // from counting.
  Frames(3);
  EXPECT_EQ(Race().m_iFalls, 1);
  Human().rider.m_isFallen = false;
  // A frame with the rider up clears his flag, and without it the next fall would not count as a
  // new one.
  Frames(1);
  Human().rider.m_isFallen = true;
  m_race->vehicles[2]->rider.m_isFallen = true;  // an AI rider's fall is his own
  Frames(1);
  EXPECT_EQ(Race().m_iFalls, 2);
  EXPECT_EQ(Career().m_uiFalls, 2);

  // A rider who joined after the start has no fall flag: his falls are skipped.
  ScriptedVehicle& late = m_race->AddRider(false);
  late.rider.m_isFallen = true;
  Frames(2);
  EXPECT_EQ(m_observer->GetFallFlagCount(), 4);
  EXPECT_EQ(Race().m_iFalls, 2);

  // The career flag is read when the fall happens: the race goes on to 3 falls while the career
  // stays at 2.
  m_observer->SetCareerMode(false);
  Human().rider.m_isFallen = false;
  Frames(1);
  Human().rider.m_isFallen = true;
  Frames(1);
  EXPECT_EQ(Race().m_iFalls, 3);
  EXPECT_EQ(Career().m_uiFalls, 2);
}

TEST_F(RaceStatsObserverTest, HoleshotsAndCheckpointPassesComeFromTheRaceEvents) {
  EventCount first("RaceAchievement/FirstHoleshot");
  EventCount occurred("RaceAchievement/HoleshotOccurred");
  m_observer->SetCareerMode(true);
  StartRace();
  Holeshot(1);  // another rider's
  EXPECT_EQ(Race().m_uiHoleshots, 0);
  EXPECT_EQ(occurred.count, 0);
  Holeshot(0);
  EXPECT_EQ(Race().m_uiHoleshots, 1);
  EXPECT_EQ(Race().m_uiOverallHoleshots, 1);
  EXPECT_EQ(Career().m_uiHoleshots, 1);
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(occurred.count, 1);

  // Switched online during the race. The per-race count still rises and the general event is still
  // raised, but the overall count and the first-holeshot event belong to offline races.
  m_race->SetOnline(true);
  m_observer->SetCareerMode(false);
  Holeshot(0);
  EXPECT_EQ(Race().m_uiHoleshots, 2);
  EXPECT_EQ(Race().m_uiOverallHoleshots, 1);
  EXPECT_EQ(Career().m_uiHoleshots, 1);
  EXPECT_EQ(first.count, 1) << "offline only";
  EXPECT_EQ(occurred.count, 2);

  // The challenge's counter declares its vehicle's path.
  EventRegistry::EventNode* node = nullptr;
  EventRegistry::GetInstance()->AssignNode(node, "Race/Checkpoint/CheckpointChallengeElement/Vehicle_0");
  CheckpointsCounter::CheckPointEventParams pass;
  pass.m_iCheckpointId = 2;
  Raise("Race/Checkpoint/CheckpointChallengeElement/Vehicle_0", CheckpointsCounter::CheckPointEventParams::GetMetadata(),
        &pass);
  // A second pass with a negative checkpoint number, which must not count; the total below stays
  // at 1.
  pass.m_iCheckpointId = -1;
  Raise("Race/Checkpoint/CheckpointChallengeElement/Vehicle_0", CheckpointsCounter::CheckPointEventParams::GetMetadata(),
        &pass);
  EXPECT_EQ(Race().m_iCheckpoints, 1);
  // Lets the path go before the local pointer to it disappears.
  EventRegistry::GetInstance()->AssignNode(node, nullptr);
}

// The player's results at the end of the race.
void Results(StatsRace& race, float raceTime, float bestLap, float distance) {
  // A reference, so the values land in the vehicle's own results, where the observer reads them.
  CAbsVehicleResults& r = race.Human().play.results;
  r.fRaceTime = raceTime;
  r.fBestLap = bestLap;
  r.fDistanceRun = distance;
}

TEST_F(RaceStatsObserverTest, TheResultTakesThePlayersTimesAndPolePositions) {
  m_observer->SetCareerMode(true);
  StartRace();
  Results(*m_race, -1.0f, 61.5f, 1650.7f);
  m_race->vehicles[1]->play.results.fBestLap = 0.0f;   // no lap
  m_race->vehicles[2]->play.results.fBestLap = 62.0f;
  // The best lap is compared with the rivals' here, so their laps have to be set first. The lap of
  // 0 on vehicle 1 must not win as the quickest, and 61.5 beats 62.
  m_observer->SetRaceResult(1, true, true);
  EXPECT_EQ(Race().m_iPosition, 1);
  EXPECT_FLOAT_EQ(Race().m_fLapTime, 61.5f);
  EXPECT_EQ(Race().m_fRacedTime, 0.0f) << "a negative time is taken as 0";
  EXPECT_FLOAT_EQ(Race().m_fDistanceRun, 1650.7f);
  EXPECT_TRUE(Race().m_bPlayerFinished);
  EXPECT_TRUE(Race().m_bHasCrossedFinishLine);
  EXPECT_TRUE(Race().m_bHumanHasBestLap);
  EXPECT_EQ(Category("Any").FindTrack(Id("T2"))->m_uiPolePositions, 1);
  EXPECT_EQ(Category("Any").m_uiPolePositions, 1);
  EXPECT_EQ(Category("MX2").m_uiPolePositions, 0) << "poles go to \"Any\"";
  EXPECT_EQ(Career().m_uiPolePositions, 1);

  // A rival's 60 is now quicker than the player's 61.5, so the best-lap flag must be taken back
  // and not just left from the first result.
  m_race->vehicles[3]->play.results.fBestLap = 60.0f;
  m_observer->SetCareerMode(false);
  m_observer->SetRaceResult(2, false, true);
  EXPECT_FALSE(Race().m_bHumanHasBestLap);
  EXPECT_FALSE(Race().m_bHasCrossedFinishLine);
  // Second place without crossing the line adds no pole; the 1 is still the one from the first
  // result.
  EXPECT_EQ(Category("Any").m_uiPolePositions, 1);

  m_race->SetOnline(true);
  // The same arguments as the first result, which did count a pole offline.
  m_observer->SetRaceResult(1, true, true);
  EXPECT_EQ(Category("Any").m_uiPolePositions, 1) << "no pole online";
}

TEST_F(RaceStatsObserverTest, TheFinishedRaceIsFoldedIntoItsCategoryAndAnyWithTheCareerOnlyOnce) {
  m_observer->SetCareerMode(true);
  StartRace();
  // Written after the start because attaching the race clears the falls.
  Race().m_iFalls = 2;
  Race().m_fWheelieTime = 1.5f;
  Race().m_fLongestJump = 20.0f;
  Category("MX2").m_fLongestJump = 25.0f;
  Results(*m_race, 300.0f, 60.0f, 1650.9f);
  m_observer->SetRaceResult(2, true, false);
  // The end portal comes before the folding, so the race's figures have to outlive the race's
  // departure in the container.
  PortalsManager::GetInstance().NotifyRace(false);
  m_observer->UpdateCategoryStats();

  for (const char* name : {"MX2", "Any"}) {
    SCOPED_TRACE(name);
    ZEPHStats::CategoryStats& c = Category(name);
    EXPECT_EQ(c.m_uiFalls, 2);
    EXPECT_FLOAT_EQ(c.m_fRacedTime, 300.0f);
    // The distance is counted in whole units with the fraction cut off: 1650.9 becomes 1650, not
    // 1651.
    EXPECT_EQ(c.m_uiDistanceRun, 1650);
    EXPECT_FLOAT_EQ(c.m_fWheelieTime, 1.5f);
    EXPECT_EQ(c.FindTrack(Id("T2"))->m_uiRacedTimes, 1);
    EXPECT_EQ(c.FindTrack(Id("T2"))->m_uiRaceSecond, 1);
    EXPECT_EQ(c.m_uiRacedTimes, 1);
    EXPECT_EQ(c.m_uiRaceSecond, 1);
  }
  // Lengths are folded as maxima and not as sums. The race's 20 leaves the 25 in MX2 and replaces
  // the empty record in "Any".
  EXPECT_FLOAT_EQ(Category("MX2").m_fLongestJump, 25.0f);
  EXPECT_FLOAT_EQ(Category("Any").m_fLongestJump, 20.0f);
  // A category that wasn't raced gets nothing.
  EXPECT_EQ(Category("MX1").m_uiRacedTimes, 0);
  EXPECT_EQ(Career().GetTrackAt(1)->m_uiRaceSecond, 1) << "the row of T2, once, through \"Any\"";
  EXPECT_EQ(Career().m_uiRaceSecond, 1);
  EXPECT_EQ(Career().m_uiRacedTimes, 0) << "raced times are the category rows'";

  // The observer has no race now: a late result changes nothing.
  EXPECT_EQ(m_observer->GetRace(), nullptr);
  m_observer->SetRaceResult(1, true, true);
  // The late call offered place 1, and the 2 from the real result stays.
  EXPECT_EQ(Race().m_iPosition, 2);
}

TEST_F(RaceStatsObserverTest, WhichRacesCountOnTheTrackRows) {
  // The observer's mode and the race settings' mode are separate inputs, and both decide what is
  // counted. The last three fields are the expected raced times and wins on the track's row and
  // the falls in the category's totals.
  struct Case {
    const char* name;
    const char* observerMode;
    const char* raceMode;  // the race settings' mode
    bool online;
    bool crossed;
    int position;
    int racedTimes, won, falls;
  };
  // Rows and totals follow different rules. The academy and an unfinished race count no row but
  // still add the fall, while an online race counts its row even without crossing the line and
  // adds no fall.
  const Case cases[] = {
      {"a quick race won", "QuickRace", "Quickrace", false, true, 1, 1, 1, 1},
      {"a single quick race", "QuickRace", "QuickRace", false, true, 1, 1, 1, 1},
      {"a career's race counts as a race too", "Career", "Quickrace", false, true, 2, 1, 0, 1},
      {"a qualifying session: placings but no raced times", "Championship", "Qualification", false, true, 1, 0, 1, 1},
      {"the academy counts no rows", "Academy", "Quickrace", false, true, 1, 0, 0, 1},
      {"not across the line", "QuickRace", "Quickrace", false, false, 1, 0, 0, 1},
      {"online: rows but no totals", "QuickRace", "Quickrace", true, false, 1, 1, 1, 0},
      {"fourth place", "QuickRace", "Quickrace", false, true, 4, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs empty rows and a fresh observer, or the counts of earlier cases would add
    // up.
    RaceStatsObserverTest::TearDown();
    RaceStatsObserverTest::SetUp();
    m_observer->SetGameMode(Id(c.observerMode));
    // The race's mode is taken over when the race is attached, so it has to be set before the
    // start, and so does the online flag.
    m_race->m_settings->GameMode = Id(c.raceMode);
    m_race->SetOnline(c.online);
    StartRace();
    // Set after the start, which would clear it.
    Race().m_iFalls = 1;
    Results(*m_race, 100.0f, 50.0f, 1000.0f);
    m_observer->SetRaceResult(c.position, c.crossed, false);
    m_observer->UpdateCategoryStats();
    const ZEPHStats::TrackStats& row = *Category("MX2").FindTrack(Id("T2"));
    EXPECT_EQ(row.m_uiRacedTimes, c.racedTimes);
    EXPECT_EQ(row.m_uiRaceWon, c.won);
    EXPECT_EQ(Category("MX2").m_uiFalls, c.falls);
  }
}

TEST_F(RaceStatsObserverTest, WeekendPlacingsCountOfflineAfterCrossingTheLine) {
  m_observer->SetCareerMode(true);
  StartRace();
  Results(*m_race, 100.0f, 50.0f, 1000.0f);
  m_observer->SetRaceResult(3, true, false);
  // The place is the weekend's and comes from the argument: the race itself ended in third, yet
  // this counts as a weekend win.
  m_observer->UpdateWeekendPlacing(1);
  EXPECT_EQ(Category("MX2").FindTrack(Id("T2"))->m_uiGPWon, 1);
  EXPECT_EQ(Category("Any").m_uiGPWon, 1);
  EXPECT_EQ(Career().GetTrackAt(1)->m_uiGPWon, 1);
  EXPECT_EQ(Career().m_uiGPWon, 1);
  EXPECT_EQ(m_observer->GetRace(), nullptr);

  // The observer let the race go in the call above, but the race still exists and is picked up
  // again.
  m_observer->UpdateWeekendPlacing(3);
  EXPECT_EQ(Category("MX2").m_uiGPThird, 1) << "the current race is taken again";
  m_observer->UpdateWeekendPlacing(5);
  // Places beyond third have no column, so the sum stays at the one win and the one third place.
  EXPECT_EQ(Category("MX2").m_uiGPWon + Category("MX2").m_uiGPSecond + Category("MX2").m_uiGPThird, 2);

  // Changed in the container directly, which shows that the condition is read from there for each
  // placing and not remembered by the observer.
  Race().m_bHasCrossedFinishLine = false;
  m_observer->UpdateWeekendPlacing(2);
  EXPECT_EQ(Category("MX2").m_uiGPSecond, 0);
  Race().m_bHasCrossedFinishLine = true;
  m_race->SetOnline(true);
  m_observer->UpdateWeekendPlacing(2);
  EXPECT_EQ(Category("MX2").m_uiGPSecond, 0);
}

TEST_F(RaceStatsObserverTest, RecomputeAllTotalsRefreshesEveryCategoryAndTheCareer) {
  Category("MX1").FindTrack(Id("T3"))->m_uiGPSecond = 4;
  Category("Any").FindTrack(Id("T1"))->m_uiRacedTimes = 9;
  Category("Any").m_uiRaceWon = 50;
  Career().GetTrackAt(0)->m_uiPolePositions = 2;
  // Totals are replaced by the sums of their rows: the 50 wins have no row behind them and fall to
  // 0, while the 4, 9 and 2 set on rows come up in totals that were never written.
  m_observer->RecomputeAllTotals();
  EXPECT_EQ(Category("MX1").m_uiGPSecond, 4);
  EXPECT_EQ(Category("Any").m_uiRacedTimes, 9);
  EXPECT_EQ(Category("Any").m_uiRaceWon, 0);
  EXPECT_EQ(Career().m_uiPolePositions, 2);
}

TEST_F(RaceStatsObserverTest, WithoutAProfileTheObserverStaysInert) {
  // The observer goes before the container it points to. The one made below finds nothing
  // registered and must get through every call without a container.
  m_observer.reset();
  m_container.reset();
  RaceStatsObserver observer;
  EXPECT_EQ(observer.GetContainer(), nullptr);
  PortalsManager::GetInstance().NotifyRace(true);
  m_race->Notify(RaceStatsObserver::kRaceStateChanged, ERaceState_RaceStarted);
  Human().SetGround(false, false, 1.0f);
  Human().SetRaceDistance(1.0e6f);
  // 200 seconds in the air and a distance of 1000 kilometres are far beyond the amounts that grant
  // achievements in the offline test, so a grant here would mean the limits were checked without a
  // profile.
  observer.Update(200.0f);
  Holeshot(0);
  observer.SetRaceResult(1, true, true);
  observer.UpdateCategoryStats();
  observer.UpdateWeekendPlacing(1);
  observer.RecomputeAllTotals();
  EXPECT_TRUE(m_wrapper.unlocked.empty());
}

TEST_F(RaceStatsObserverTest, ARaceThatIsGoneWithoutTheEndPortalIsLetGo) {
  StartRace();
  // Destroyed without telling the observer through a portal, so the next frame must notice that
  // the race is gone before it reads a vehicle.
  m_race.reset();
  m_observer->Update(kDt);
  EXPECT_EQ(m_observer->GetRace(), nullptr);
  EXPECT_FALSE(m_observer->IsUpdating());
}

// The race's classification with the local player at one place; nothing else is asked of it.
class PlacedPlayerResults : public IInRaceResults {
 public:
  // The place is counted from 1 and has to lie within the four participants, otherwise no entry
  // would be the player.
  PlacedPlayerResults(int place, bool retired, bool blackFlag)
      : m_place(place), m_retired(retired), m_blackFlag(blackFlag) {}
  bool CreateWorkingCopy() override { return false; }
  void DropWorkingCopy() override {}
  void SetCommitWithName() override {}
  bool Commit() override { return false; }
  bool HasParticipantResult(const ClassID&, int) override { return false; }
  bool HoldsEvent(const ClassID&, bool) override { return false; }
  int GetNextSessionIndex(const ClassID&) override { return 0; }
  int GetCurrentSessionIndex(const ClassID&) override { return 0; }
  int GetCompletedSessions(const ClassID&) override { return 0; }
  GameData::ItemResults* FindParticipantResult(const ClassID&, const ParticipantId&) override { return nullptr; }
  GameData::ItemResults* FindParticipantSessionResult(const ClassID&, const ParticipantId&, int) override { return nullptr; }
  bool GetSessionResult(const ClassID&, GameData::EventResult*, int, bool) override { return false; }
  bool RunResultGenerator(const ClassID&, GameData::EventResult*, int) override { return false; }
  bool GetEventResult(const ClassID& eventId, GameData::EventResult* out, bool) override {
    // Compares addresses, so it answers for that one container object and not for an equal
    // identifier elsewhere.
    if (&eventId != &GameData::ContainerClass::RaceEventContainer || out == nullptr) return false;
    out->InitQuickRaceResults(4);
    for (int i = 1; i <= 4; ++i) {
      // Participants are added in finishing order, which makes the position in the list the place.
      // With place 2 the order is AI1, Player0, AI3, AI4.
      out->AddParticipant(ParticipantId(CObjectId(i == m_place ? "Player0" : ("AI" + std::to_string(i)).c_str())));
    }
    // List indexes start at 0, so place 2 is entry 1. The flags are set after the participants are
    // in, since the entry must exist first.
    GameData::QuickRaceItemResults* player = out->GetQuickRaceItemResults(m_place - 1);
    player->Retired = m_retired;
    player->BlackFlag = m_blackFlag;
    return true;
  }
  void SetTargetContainer(GameData::EventContainer*) override {}
  void AdvanceSessions() override {}

 private:
  int m_place;
  bool m_retired;
  bool m_blackFlag;
};

// The race's end hands the player's place to the statistics: a place counts on the track's rows only
// when the player rode the race to its end, not when he was retired or black-flagged.
TEST_F(RaceStatsObserverTest, ARaceSessionsPlaceCountsOnlyWhenThePlayerCrossedTheLine) {
  // All three cases put the player second. The last field is both the expected raced and
  // second-place count and, compared with 1, whether he crossed the line.
  const struct {
    const char* name;
    bool retired;
    bool blackFlag;
    int raced;
  } cases[] = {{"finished", false, false, 1},
               {"retired: classified, never crossed the line", true, false, 0},
               {"black-flagged", false, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_observer.reset();
    m_race.reset();
    m_container = std::make_unique<RegisteredContainer>();
    m_observer = std::make_unique<RaceStatsObserver>();
    m_race = std::make_unique<StatsRace>(4);
    m_observer->SetCategory(Id("MX2"));
    m_observer->SetGameMode(Id("QuickRace"));
    // Declared before the module that keeps a pointer to it, so it is destroyed after the module
    // at the end of each round.
    PlacedPlayerResults results(2, c.retired, c.blackFlag);
    GameStatsModule stats(m_observer.get(), &Stats());
    stats.SetContext(nullptr, &results, nullptr, nullptr);
    StartRace();
    Results(*m_race, 300.0f, 60.0f, 1650.0f);
    // Nothing here calls the observer's result or folding methods directly; the module has to read
    // the place, pass it on and have the race folded in this one call.
    stats.RecordSession();
    // The place is recorded even when he was retired or black-flagged. It is the crossing flag
    // that keeps it off the rows.
    EXPECT_EQ(Race().m_iPosition, 2);
    EXPECT_EQ(Race().m_bHasCrossedFinishLine, c.raced == 1);
    EXPECT_EQ(Category("MX2").FindTrack(Id("T2"))->m_uiRacedTimes, c.raced);
    EXPECT_EQ(Category("MX2").FindTrack(Id("T2"))->m_uiRaceSecond, c.raced);
    EXPECT_EQ(Category("Any").m_uiRaceSecond, c.raced);
  }
}

}  // namespace
