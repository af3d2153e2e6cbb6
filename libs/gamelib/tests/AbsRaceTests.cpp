// The race object: its pause table and pauses, the clock with its time limit and extra time, the end of
// a race, its events and notifications, its participants and input binding, and its snapshots.
#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "genericlib/events/MethodEventHandler.h"
#include "kiv/meta/MetadataRegistry.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "net/BitStream.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using racetest::RaceRecorder;
using racetest::Rider;
using racetest::TestRace;

constexpr KIV::uint8 kHuman = CVehicleCfg::kFlagHuman;
constexpr KIV::uint8 kAI = CVehicleCfg::kFlagAI;
// A remote rider carries the human flag as well, so the human flag alone does not tell a local
// player from a remote one.
constexpr KIV::uint8 kRemote = CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote;

// A race of the riders, initialised (no race states: Init reports failure but keeps the participants)
// and started on a track.
class RaceTest : public xmltest::XmlFolderTest {
 protected:
  // The race was initialised with this settings object and registers its address as
  // "Race.Settings", so the race has to go before the settings are deleted. The base class comes
  // last because the race may still use what its set-up provided.
  void TearDown() override {
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    m_settings = nullptr;
    xmltest::XmlFolderTest::TearDown();
  }

  // The limits are written before Init so that the race is built with them. The race is started on
  // the track but its clock is not: tests that need running time call StartRace themselves. A
  // second call would overwrite m_settings, so a test that needs another race first resets m_race
  // and deletes the settings, as MoreThanTwentyNineParticipantsAreCut does. The returned reference
  // dies with m_race.
  TestRace& MakeRace(const std::vector<Rider>& riders, float maxTime = -1.0f, float extraTime = -1.0f) {
    m_settings = racetest::MakeSettings(riders);
    m_settings->MaxRaceTime = maxTime;
    m_settings->MaxRaceExtraTime = extraTime;
    m_race = std::make_unique<TestRace>();
    EXPECT_FALSE(m_race->Init(m_settings, nullptr));  // no race configuration without the race states
    m_race->Start("TRK_Test", true);
    return *m_race;
  }

  // n logic steps as the post-physics updater runs them.
  static void Steps(CAbsRace& race, int n) {
    // The limit is checked before the clock moves, so a limit reached by the tick of one step is
    // noticed only at the check of the next one. The time limit tests count on this order.
    for (int i = 0; i < n; ++i) {
      race.CheckTimeLimit();
      race.TickRaceClock();
    }
  }

  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<TestRace> m_race;
};

TEST_F(RaceTest, PauseTableRowsAfterStart) {
  TestRace& race = MakeRace({{kHuman, 0}});
  using R = CAbsRace;
  // Rows follow the PauseType values and columns the PauseColumn values. The fifth column is true
  // in the box row alone, and the fourth row must read false throughout.
  const bool kRows[R::ePAUSETYPE_NUM][R::kPauseColumnCount] = {
      {true, true, true, true, false},     // no pause
      {true, false, false, false, false},  // in race: cameras and graphics only
      {false, false, false, false, true},  // in the box: the clock from the frame update
      {false, false, false, false, false},
  };
  for (int type = 0; type < R::ePAUSETYPE_NUM; ++type) {
    for (int column = 0; column < R::kPauseColumnCount; ++column) {
      EXPECT_EQ(race.GetPauseTableEntry(static_cast<R::PauseType>(type), static_cast<R::PauseColumn>(column)),
                kRows[type][column])
          << "type " << type << " column " << column;
    }
  }
  // Before Start every row runs everything but the logic in the frame.
  TestRace fresh;
  // This race has been neither initialised nor started, so it still shows the table it was built
  // with. The same box entry that a started race has as false or true can therefore differ here.
  EXPECT_TRUE(fresh.GetPauseTableEntry(R::ePAUSETYPE_ALL, R::kScheduledFrame));
  EXPECT_FALSE(fresh.GetPauseTableEntry(R::ePAUSETYPE_INBOX, R::kLogicInFrame));
}

TEST_F(RaceTest, PauseNotifiesOnceAndResumeClearsTheType) {
  TestRace& race = MakeRace({{kHuman, 0}});
  RaceRecorder recorder(race);
  // The first pause wins: a second SetPause(true) on a paused race neither changes the type nor
  // notifies again, so 217 is counted once and the type stays INBOX.
  race.SetPause(true, CAbsRace::ePAUSETYPE_INBOX);
  race.SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  EXPECT_EQ(recorder.CountOf("N217"), 1);
  EXPECT_EQ(race.m_PauseType, CAbsRace::ePAUSETYPE_INBOX);
  EXPECT_TRUE(race.IsPaused());
  // Resuming ignores the type it is given. ALL is passed here although the race was paused as
  // INBOX, and the result is still NOPAUSE.
  race.SetPause(false, CAbsRace::ePAUSETYPE_ALL);
  EXPECT_EQ(race.m_PauseType, CAbsRace::ePAUSETYPE_NOPAUSE);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"N217", "L:Paused", "N218", "L:Resumed"}));
  // PauseAll tells nobody.
  race.PauseAll();
  EXPECT_EQ(race.m_PauseType, CAbsRace::ePAUSETYPE_ALL);
  // The log still has the four entries of the pause and the resume, which shows that PauseAll
  // changed the type without adding a notification or an observer call.
  EXPECT_EQ(recorder.log.size(), 4u);
}

TEST_F(RaceTest, InTheBoxTheClockRunsFromTheFrameAndTheScheduledFrameStops) {
  TestRace& race = MakeRace({{kHuman, 0}});
  race.StartRace();
  race.SetPause(true, CAbsRace::ePAUSETYPE_INBOX);
  // One frame update in the box moves the clock by exactly one logic period, while
  // RunScheduledFrame leaves ActualFrameCount at 0.
  race.Update(0.04f, 0.04f, 0.0f);
  EXPECT_FLOAT_EQ(race.RaceTime, GetLogicPeriod());
  race.RunScheduledFrame();
  EXPECT_EQ(race.ActualFrameCount, 0);
  // The box pause has to be lifted before the race pause is set, because SetPause(true) on a
  // paused race keeps the old type. Without this line the second half would test the box again.
  race.SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
  race.SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  race.Update(0.04f, 0.04f, 0.0f);
  race.RunScheduledFrame();
  // The clock still shows the single period gained in the box, so under the race pause neither the
  // frame update nor the scheduled frame moves it.
  EXPECT_FLOAT_EQ(race.RaceTime, GetLogicPeriod());
  EXPECT_EQ(race.ActualFrameCount, 0);
}

TEST_F(RaceTest, TimeLimitWithoutExtraTimeEndsAtOnce) {
  TestRace& race = MakeRace({{kHuman, 0}, {kAI}}, 1.0f, -1.0f);
  RaceRecorder recorder(race);
  race.StartRace();
  EXPECT_FLOAT_EQ(race.VehicleData[0]->Results->fRaceTime, 1.0f);  // counts down from the limit
  // Adding one half before the cast rounds to the nearest whole step. With a period of 1/60 the
  // quotient is about 60, and a result a hair below 60 would otherwise be cut to 59.
  const int toLimit = static_cast<int>(1.0f / GetLogicPeriod() + 0.5f);
  Steps(race, toLimit);
  // After these steps the clock stands at the limit, but the last check ran before the last tick,
  // so the race is still on. The separate CheckTimeLimit call below is the one that sees the
  // limit.
  EXPECT_FALSE(race.EndRace);
  race.CheckTimeLimit();  // the limit is reached: the race ends through EndCurrentRace
  EXPECT_TRUE(race.EndRace);
  // An extra time of -1 means no countdown: notification 230 is not sent, and the end is told once
  // through 219.
  EXPECT_EQ(recorder.CountOf("N230"), 0);
  EXPECT_EQ(recorder.CountOf("N219"), 1);
  EXPECT_NEAR(race.VehicleData[0]->Results->fRaceTime, 0.0f, 1e-3f);
}

// The limit of 1 second starts a countdown of 2.5 seconds instead of ending the race. The test
// steps to the start of the countdown, then to the end of the race, and measures the distance
// between the two in frames.
TEST_F(RaceTest, ExtraTimeNotifiesItsSecondsAndEndsWhenItRunsOut) {
  TestRace& race = MakeRace({{kHuman, 0}, {kAI}}, 1.0f, 2.5f);
  RaceRecorder recorder(race);
  race.StartRace();
  int steps = 0;
  // The cap on steps lets a race that misses its limit fail at the assertion below instead of
  // looping for ever. The counter runs on into the second loop, so its cap of 2000 covers both.
  while (!race.CountdownStarted && steps < 1000) {
    Steps(race, 1);
    ++steps;
  }
  ASSERT_TRUE(race.CountdownStarted);
  EXPECT_EQ(recorder.CountOf("N230"), 1);
  // The notification carries whole seconds: 2.5 arrives as 2. The countdown itself still lasts the
  // full 2.5 seconds, as the frame count below shows.
  EXPECT_EQ(recorder.lastArgument, 2);
  const int startedAt = race.FrameCount;
  while (!race.EndRace && steps < 2000) {
    Steps(race, 1);
    ++steps;
  }
  ASSERT_TRUE(race.EndRace);
  // The end can only fall on a step, and the check comes before the tick, so the measured time may
  // be off by a step. One and a half periods allow for that and for rounding.
  EXPECT_NEAR((race.FrameCount - startedAt) * GetLogicPeriod(), 2.5f, GetLogicPeriod() * 1.5f);
  EXPECT_EQ(recorder.CountOf("N231"), 1);
  EXPECT_TRUE(race.VehicleData[0]->Results->bFinish || !race.CountdownStarted);
  EXPECT_FALSE(race.CountdownStarted);
}

TEST_F(RaceTest, TimeLimitInTheBoxNotifiesOnceWithoutExtraTime) {
  TestRace& race = MakeRace({{kHuman, 0}}, 0.5f, 2.5f);
  RaceRecorder recorder(race);
  race.StartRace();
  race.SetPause(true, CAbsRace::ePAUSETYPE_INBOX);
  // In the box the clock is driven by Update, so the limit is met there and not in Steps. The
  // updates go on past the limit to show that notification 226 is not repeated.
  for (int i = 0; i < 40; ++i) race.Update(0.04f, 0.04f, 0.0f);
  EXPECT_GE(race.RaceTime, 0.5f);
  EXPECT_EQ(recorder.CountOf("N226"), 1);
  // The end is only noted in EndRaceInBox. EndRace stays false and no countdown starts, although
  // the settings allow 2.5 seconds of extra time.
  EXPECT_TRUE(race.EndRaceInBox);
  EXPECT_FALSE(race.CountdownStarted);
  EXPECT_FALSE(race.EndRace);
  EXPECT_EQ(recorder.CountOf("N230"), 0);
}

TEST_F(RaceTest, NoTimeLimitNeverEndsByTime) {
  // A limit of 0 counts as no limit, and extra time without a limit has no effect.
  TestRace& race = MakeRace({{kHuman, 0}}, 0.0f, 2.0f);
  race.StartRace();
  Steps(race, 500);
  EXPECT_FALSE(race.EndRace);
  // Without a limit the participant's race time counts up from 0. With one it counts down, as
  // TimeLimitWithoutExtraTimeEndsAtOnce shows.
  EXPECT_NEAR(race.VehicleData[0]->Results->fRaceTime, 500 * GetLogicPeriod(), 1e-2f);
}

// Standing by freezes the race time and the participants' times, but the logic steps are still
// counted: five steps give FrameCount 5 and time 0.
TEST_F(RaceTest, StandByStopsTheClockButNotTheFrameCount) {
  TestRace& race = MakeRace({{kHuman, 0}});
  race.StartRace();
  race.StandBy = true;
  race.SetFrameSkip(3.0f);  // ignored while standing by
  Steps(race, 5);
  EXPECT_EQ(race.RaceTime, 0.0f);
  EXPECT_EQ(race.VehicleData[0]->Results->fPreciseRaceTime, 0.0f);
  EXPECT_EQ(race.FrameCount, 5);
  race.ClearStandBy();
  Steps(race, 1);
  // One step after standing by adds exactly one period, so neither the five waiting steps nor the
  // ignored frame skip is made up for later.
  EXPECT_FLOAT_EQ(race.RaceTime, GetLogicPeriod());
}

TEST_F(RaceTest, LapSyncGivesNoTimeToAnInvalidLap) {
  TestRace& race = MakeRace({{kHuman, 0}, {kAI}});
  // The flag is set on the settings object after Init and Start, and the race still obeys it, so
  // it is not fixed at initialisation.
  m_settings->LapSync = true;
  race.StartRace();
  // Only the AI rider's lap is made invalid. Its lap time stays at 0 while the human's lap runs
  // for all ten steps, so the rule works for each participant and not for the race as a whole.
  race.VehicleData[1]->ValidLap = false;
  Steps(race, 10);
  EXPECT_EQ(race.VehicleData[1]->Results->fPreciseLapTime, 0.0f);
  EXPECT_NEAR(race.VehicleData[0]->Results->fPreciseLapTime, 10 * GetLogicPeriod(), 1e-5f);
}

TEST_F(RaceTest, EndNotificationsComeBeforeTheObserversAndTheEndEvent) {
  TestRace& race = MakeRace({{kHuman, 0}});
  race.StartRace();
  // The recorder is attached after StartRace, so its log begins with the end of the race and can
  // be compared as a whole.
  RaceRecorder recorder(race);
  race.EndRaceNow(false);
  // The order is part of the contract: the PreEnd event, the notifications 200, 241, 242 and 219,
  // the observers' end call, and the End event last. Code that reacts to End can rely on the
  // others having been told.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"E:Race/LifeTime/PreEnd", "N200", "N241", "N242", "N219", "L:End",
                                                     "E:Race/LifeTime/End"}));
  EXPECT_FALSE(race.UpdateRaceResults);
  EXPECT_FALSE(race.IsRunning());
}

TEST_F(RaceTest, AHandlerOfRaceHearsEveryEvent) {
  TestRace& race = MakeRace({{kHuman, 0}, {kAI}});
  RaceRecorder recorder(race);
  race.StartRace();
  // The argument is a small number carried in a pointer, not an address, so nothing may read
  // through it.
  race.OnVehicleEvent(race.VehicleData[1], CAbsRace::kVehicleCheckpoint, reinterpret_cast<const void*>(1));
  race.OnVehicleEvent(race.VehicleData[1], CAbsRace::kVehicleLapCompleted, reinterpret_cast<const void*>(1));
  race.Restart(false);
  race.EndRaceNow(false);
  // Only the event entries are compared here; the notifications and observer calls in between are
  // filtered out. One completed lap raises two events, EndLap and then PostEndLap, and a restart
  // raises Reset before Restart.
  EXPECT_EQ(recorder.Only("E:"),
            (std::vector<std::string>{"E:Race/LifeTime/Start", "E:Race/Vehicle/PassedCheckpoint", "E:Race/Vehicle/EndLap",
                                      "E:Race/Vehicle/PostEndLap", "E:Race/LifeTime/Reset", "E:Race/LifeTime/Restart",
                                      "E:Race/LifeTime/PreEnd", "E:Race/LifeTime/End"}));
  EXPECT_EQ(recorder.CountOf("N208"), 1);
  EXPECT_EQ(recorder.CountOf("L:Restart"), 1);
}

TEST_F(RaceTest, VehicleCodesBecomeNotifications) {
  TestRace& race = MakeRace({{kHuman, 0}, {kAI}});
  RaceRecorder recorder(race);
  CAbsVehicleData* data = race.VehicleData[1];
  // The two codes that report a change read two words through their argument, so they need a real
  // array; the other three cases are called with null.
  const KIV::int32 lapChange[2] = {3, 1};
  const struct {
    int code;
    const void* argument;
    const char* notification;
  } kCases[] = {
      {CAbsRace::kVehicleLapChanged, lapChange, "N205"},
      {CAbsRace::kVehicleSectorChanged, lapChange, "N209"},
      {CAbsRace::kVehicleCode110, nullptr, "N212"},
      {CAbsRace::kVehicleCode111, nullptr, "N213"},
      {CAbsRace::kVehicleNewLap, nullptr, "N204"},
  };
  for (const auto& c : kCases) {
    // The log is cleared for each case, so the comparison also fails if a code sends a second
    // notification or raises an event.
    recorder.log.clear();
    race.OnVehicleEvent(data, c.code, c.argument);
    ASSERT_EQ(recorder.log, std::vector<std::string>{c.notification}) << c.code;
  }
  // The lap-change record carries the two words and the vehicle's data.
  race.OnVehicleEvent(data, CAbsRace::kVehicleLapChanged, lapChange);
  // The recorder keeps the pointer it was handed last. The record is only checked for being there,
  // because its lifetime belongs to the notification.
  const auto* record = static_cast<const CAbsRace::ChangeNotification*>(recorder.lastPointer);
  ASSERT_NE(record, nullptr);
  recorder.log.clear();
  race.OnVehicleEvent(data, 107, nullptr);  // not one of the race's codes
  race.OnVehicleEvent(data, CAbsRace::kVehicleEndRace, nullptr);
  // The log was emptied before code 107 was sent, so finding PreEnd at the front shows that 107
  // left no entry, and that the end code went through the normal end of the race.
  EXPECT_EQ(recorder.log.front(), "E:Race/LifeTime/PreEnd");
  EXPECT_TRUE(race.EndRace);
}

TEST_F(RaceTest, ParticipantsAndTheFirstLocalHuman) {
  // Two local humans in participant order on player indices 1 and 0, a remote human and an AI rider.
  TestRace& race = MakeRace({{kHuman, 1}, {kAI}, {kHuman, 0}, {kRemote, 2}});
  EXPECT_EQ(race.GetParticipantCount(), 4);
  // The remote human is left out of this number but is part of GetHumanParticipants, which
  // therefore gives 3 where this gives 2.
  EXPECT_EQ(race.NumHumanPlayers, 2);
  ASSERT_EQ(race.GetLocalHumans().Count(), 2);
  // Local humans are listed by player index and not by participant order: participant 2 has player
  // index 0 and so comes before participant 0, which has index 1. The first in this list is also
  // the one marked IsFirstHuman.
  EXPECT_EQ(race.GetLocalHumans()[0], race.VehicleData[2]);
  EXPECT_TRUE(race.VehicleData[2]->IsFirstHuman);
  EXPECT_FALSE(race.VehicleData[0]->IsFirstHuman);
  EXPECT_EQ(race.GetHumanParticipants().Count(), 3);
  EXPECT_NE(race.GetInputPeripheral(0), nullptr);
  EXPECT_EQ(race.GetInputPeripheral(1), nullptr);
  EXPECT_EQ(race.GetInputPeripheral(3), nullptr);
  // Without an input manager no local human has a device.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(race.VehicleData[i]->Device, -1) << i;
  EXPECT_EQ(race.GetPlayerDevice(0), -1);
  EXPECT_EQ(race.GetPlayerDeviceType(0), -1);
  // The participant records, the vehicle manager's items and the lookup from a vehicle back to its
  // record must all agree on the same index.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(race.VehicleData[i]->Index, i);
    EXPECT_EQ(race.VehicleData[i]->Vehicle, race.GetVehicleManager()->GetItem(i));
    EXPECT_EQ(race.GetVehicleDataOf(race.GetVehicleManager()->GetItem(i)), race.VehicleData[i]);
  }
  // Entries past the last participant are null, so a loop over the whole array has to test each
  // one.
  EXPECT_EQ(race.VehicleData[4], nullptr);
  // The special opponent is the first vehicle that is not the primary human's.
  const auto* opponent = KIV::MetadataRegistry::GetInstance()->GetEntry("Physics.Vehicles.SpecialOpponent");
  ASSERT_NE(opponent, nullptr);
  // The primary human rides vehicle 2, so vehicle 0 qualifies although a local human rides it too.
  EXPECT_EQ(opponent->m_pObject, race.GetVehicleManager()->GetItem(0));
}

TEST_F(RaceTest, PositionsAndLookups) {
  TestRace& race = MakeRace({{kHuman, 0}, {kAI}, {kAI}});
  // Positions count from 0, so with three riders 2 is the last valid one. Both -1 and 3 give null
  // rather than the nearest vehicle.
  EXPECT_EQ(race.GetVehicleInPosition(-1), nullptr);
  EXPECT_EQ(race.GetVehicleInPosition(3), nullptr);
  EXPECT_EQ(race.GetVehicleInPosition(2), race.GetVehicleManager()->GetItem(2));
  // Before anything is ridden, the positions follow the order of the participants.
  EXPECT_EQ(race.VehicleData[2]->Results->iPos, 2);
  // The participant array has 29 entries, so 29 is the first index past its end.
  EXPECT_EQ(race.GetVehicleData(29), nullptr);
  EXPECT_EQ(race.GetVehicleData(-1), nullptr);
}

TEST_F(RaceTest, MoreThanTwentyNineParticipantsAreCut) {
  // Two riders more than the race can hold. The first is made human so that the race has a local
  // player.
  std::vector<Rider> riders(31, Rider{kAI});
  riders[0] = {kHuman, 0};
  TestRace& race = MakeRace(riders);
  EXPECT_EQ(race.GetParticipantCount(), CAbsRace::kMaxVehicles);
  EXPECT_EQ(race.GetVehicleManager()->GetVehicleCount(), CAbsRace::kMaxVehicles);
  // Index 28 is the last entry of the array, so the cut keeps it full and does not stop one short.
  EXPECT_NE(race.VehicleData[28], nullptr);
  // "NumVehicles" above the list: only the listed participants.
  m_race.reset();
  racetest::DeleteSettings(m_settings);
  m_settings = racetest::MakeSettings({{kHuman, 0}, {kAI}});
  // The count in the settings claims five riders while the list holds two. The race must take the
  // smaller number, or it would read past the list.
  m_settings->NumVehicles = 5;
  m_race = std::make_unique<TestRace>();
  m_race->Init(m_settings, nullptr);
  EXPECT_EQ(m_race->GetParticipantCount(), 2);
}

TEST_F(RaceTest, VehicleEventParamsFindTheParticipantOfTheCurrentRace) {
  TestRace& race = MakeRace({{kHuman, 0}, {kAI}});
  EXPECT_EQ(CAbsRace::VehicleEventParams(1).m_ParticipantId, CObjectId("PIL_1"));
  // The values cover both sides of the range: below zero, just past the two participants, just
  // past the 29 entries of the array, and far outside. Each gives an empty identifier.
  for (int index : {-1, 2, 29, 1000}) EXPECT_TRUE(CAbsRace::VehicleEventParams(index).m_ParticipantId.IsEmpty()) << index;
  const CAbsRace::VehiclePairEventParams pair(0, 1);
  EXPECT_EQ(pair.m_ParticipantId, CObjectId("PIL_0"));
  EXPECT_EQ(pair.secondParticipantId, CObjectId("PIL_1"));
  // The event parameters look their participant up in the current race, so the race is freed here
  // to show the same calls without one. From this point the reference above must not be used.
  m_race.reset();
  (void)race;
  EXPECT_EQ(GetCurrentRace(), nullptr);
  EXPECT_TRUE(CAbsRace::VehicleEventParams(0).m_ParticipantId.IsEmpty());
  EndCurrentRace();  // no race: nothing happens
  EXPECT_FALSE(CheckCurrentRaceOldState());
}

// Writes the state, changes the race, and then reads the state back twice: first from a stream
// that is too short, which must change nothing, and then from the full one, which must restore
// every saved value.
TEST_F(RaceTest, SyncStateRoundTripsAndAShortStreamChangesNothing) {
  TestRace& race = MakeRace({{kHuman, 0}, {kAI}, {kAI}});
  race.StartRace();
  Steps(race, 30);
  // These values differ from those of a fresh race, so a field missing from the stream could not
  // come back right by chance.
  race.VehicleData[1]->Results->iLap = 3;
  race.VehicleData[1]->Results->fPrevLapTime = 71.25f;
  race.VehicleData[2]->Results->bFinish = true;
  race.VehicleData[2]->ValidLap = false;
  KIV::uint8 buffer[512] = {};
  NET::BitStream out;
  out.SetBuffer(buffer, sizeof(buffer));
  ASSERT_TRUE(race.WriteSyncState(out));
  const KIV::uint32 bits = out.GetPosition();

  // Laps and flags are stored as floats beside the times, so one comparison covers eight values
  // for each of the three vehicles.
  struct Saved {
    float raceTime;
    int frames;
    std::vector<float> times;
  };
  auto save = [&] {
    Saved s{race.RaceTime, race.FrameCount, {}};
    for (int i = 0; i < 3; ++i) {
      const CAbsVehicleResults* r = race.VehicleData[i]->Results;
      s.times.insert(s.times.end(), {r->fLapTime, r->fPreciseLapTime, r->fPrevLapTime, r->fRaceTime, r->fPreciseRaceTime,
                                     static_cast<float>(r->iLap), r->bFinish ? 1.0f : 0.0f,
                                     race.VehicleData[i]->ValidLap ? 1.0f : 0.0f});
    }
    return s;
  };
  const Saved written = save();
  // The race is moved away from the written state first. Otherwise a read that did nothing would
  // pass as well.
  Steps(race, 7);
  race.VehicleData[1]->Results->iLap = 0;
  race.VehicleData[2]->Results->bFinish = false;
  race.VehicleData[2]->ValidLap = true;
  const Saved changed = save();

  // A stream that stops one bit short leaves the race as it was.
  NET::BitStream shortStream = NET::BitStream::BitStreamOnBuffer(buffer, (bits - 1) / 8);
  // Dividing (bits - 1) by 8 gives the largest number of whole bytes that cannot hold the state:
  // 97 bits leave 12 bytes, which is 96 bits. The read has to notice the missing end before it has
  // stored anything.
  EXPECT_FALSE(race.ReadSyncState(shortStream));
  EXPECT_EQ(save().times, changed.times);
  EXPECT_EQ(save().frames, changed.frames);

  // Here the division rounds up, so the last started byte is included: 97 bits need 13 bytes.
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(buffer, (bits + 7) / 8);
  ASSERT_TRUE(race.ReadSyncState(in));
  const Saved read = save();
  // The comparisons are exact on purpose. The stream has to return the same values, not ones that
  // are merely close.
  EXPECT_EQ(read.raceTime, written.raceTime);
  EXPECT_EQ(read.frames, written.frames);
  EXPECT_EQ(read.times, written.times);
}

// The sync state after a few bits of other data, with room to spare (the vehicles' records gathered
// in one run), with just its room (too little for a run: the single writes) and with a byte too few
// (the single writes, refused): the same bits as at the start of a stream, moved down by those bits.
TEST_F(RaceTest, ASyncStateAfterOtherBitsOrAtTheEndOfTheRoomIsTheSameBits) {
  TestRace& race = MakeRace({{kHuman, 0}, {kAI}, {kAI}});
  race.StartRace();
  Steps(race, 30);
  race.VehicleData[1]->Results->iLap = 3;
  race.VehicleData[1]->Results->fPrevLapTime = 71.25f;
  race.VehicleData[2]->Results->bFinish = true;
  // This stream starts at bit 0 and has ample room; its bits are the reference for all the
  // combinations below.
  NET::BitStream aligned = NET::BitStream::BitStreamSized(1024);
  ASSERT_TRUE(race.WriteSyncState(aligned));
  const std::vector<KIV::uint8> state(aligned.GetData(), aligned.GetData() + aligned.GetByteLength());
  auto bytes = [](const NET::BitStream& s) {
    return std::vector<KIV::uint8>(s.GetData(), s.GetData() + s.GetByteLength());
  };
  for (KIV::uint32 lead : {0u, 1u, 5u, 11u}) {
    const auto writeLead = [lead](NET::BitStream& stream) {
      // The lead bits are the low bits of a fixed pattern: 5 bits of 0x5A5 are 00101. With a lead
      // of 0 nothing is written, so the first round tests an aligned start.
      if (lead != 0) stream.WriteUIntBits(0x5A5u & ((1u << lead) - 1), lead);
    };
    // The expected stream is put together without the race: the same lead bits, followed by the
    // reference state copied bit by bit.
    NET::BitStream expected = NET::BitStream::BitStreamSized(1024);
    writeLead(expected);
    ASSERT_TRUE(expected.WriteBits(state.data(), aligned.GetLength()));
    // The length in whole bytes is the smallest room that can hold lead and state, so one byte
    // less must make the write fail.
    const KIV::uint32 exact = expected.GetByteLength();
    for (KIV::uint32 room : {1024u, exact, exact - 1}) {
      NET::BitStream stream = NET::BitStream::BitStreamSized(room);
      writeLead(stream);
      const bool written = race.WriteSyncState(stream);
      EXPECT_EQ(written, room != exact - 1) << lead << " " << room;
      // A refused write promises nothing about what is left in the stream, so only successful ones
      // are compared.
      if (!written) continue;
      EXPECT_EQ(stream.GetLength(), expected.GetLength()) << lead << " " << room;
      EXPECT_EQ(bytes(stream), bytes(expected)) << lead << " " << room;
    }
  }
}

TEST_F(RaceTest, StateHeaderRoundTripsAndAShortStreamChangesNothing) {
  TestRace& race = MakeRace({{kHuman, 0}});
  // Only EndRaceInBox is set before writing, yet reading sets EndRace below: a race that ended in
  // the box is passed on as ended.
  race.EndRaceInBox = true;
  KIV::uint8 buffer[16] = {};
  NET::BitStream out;
  out.SetBuffer(buffer, sizeof(buffer));
  ASSERT_TRUE(race.WriteStateHeader(out));
  // 65 bits need nine bytes, which is why the full stream below is given 9. The short one gets 4
  // bytes, or 32 bits, and must leave EndRace false.
  EXPECT_EQ(out.GetPosition(), 65u);
  NET::BitStream shortStream = NET::BitStream::BitStreamOnBuffer(buffer, 4);
  EXPECT_FALSE(race.ReadStateHeader(shortStream));
  EXPECT_FALSE(race.EndRace);
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(buffer, 9);
  ASSERT_TRUE(race.ReadStateHeader(in));
  EXPECT_TRUE(race.EndRace);
}

TEST_F(RaceTest, RegistrationsOfTheRace) {
  TestRace& race = MakeRace({{kHuman, 0}});
  auto* registry = KIV::MetadataRegistry::GetInstance();
  ASSERT_NE(registry->GetEntry("Race"), nullptr);
  // The entries hold plain addresses, so they stay valid only while the race and its settings
  // live.
  EXPECT_EQ(registry->GetEntry("Race")->m_pObject, static_cast<void*>(&race));
  EXPECT_EQ(registry->GetEntry("Race.Settings")->m_pObject, static_cast<void*>(m_settings));
  EXPECT_NE(registry->GetEntry("Race.PhantomRegistry"), nullptr);
  EXPECT_NE(registry->GetEntry("Race.VehicleManager"), nullptr);
  // Without the race states: no machine and no configuration.
  EXPECT_EQ(registry->GetEntry("Race.FSM"), nullptr);
  EXPECT_EQ(race.GetRaceFsm(), nullptr);
  EXPECT_EQ(race.GetOldRaceState(), 0);
  // Freeing the race must remove its names. "Race.Settings" goes as well, although the settings
  // object itself lives on until TearDown.
  m_race.reset();
  for (const char* name : {"Race", "Race.Settings", "Race.PhantomRegistry", "Race.VehicleManager",
                           "Physics.Vehicles.SpecialOpponent"}) {
    EXPECT_EQ(registry->GetEntry(name), nullptr) << name;
  }
}

TEST_F(RaceTest, ReflectedRaceClass) {
  const KIV::Metadata::Class* cls = CAbsRace::GetMetadata();
  EXPECT_STREQ(cls->GetName(), "CAbsRace");
  // The count and the names at 0, 12 and 25 pin the order of the properties; inserting or moving
  // one shifts these positions and fails here.
  ASSERT_EQ(cls->GetPropertyCount(), 26);
  EXPECT_STREQ(cls->GetPropertyAt(0)->GetName(), "ClassID");
  EXPECT_STREQ(cls->GetPropertyAt(12)->GetName(), "PauseType");
  EXPECT_STREQ(cls->GetPropertyAt(25)->GetName(), "VehicleData");
  EXPECT_EQ(cls->GetPropertyAt(25)->GetCount(), 29);
  TestRace& race = MakeRace({{kHuman, 0}});
  race.StartRace();
  Steps(race, 3);
  // The value is read through the reflected property and compared with the member, which shows
  // that the property points at the right field.
  const auto* time = static_cast<const float*>(cls->GetProperty("RaceTime")->GetDataPtr(&race, 0));
  EXPECT_EQ(*time, race.RaceTime);
  EXPECT_STREQ(static_cast<const char*>(cls->GetProperty("Trackname")->GetDataPtr(&race, 0)), "TRK_Test");
  const auto* id = static_cast<const KIV::uint64*>(cls->GetProperty("ClassID")->GetDataPtr(&race, 0));
  // The class identifier is that of CAbsRace, although the object is a TestRace.
  EXPECT_EQ(*id, CObjectId("CAbsRace").ToUInt64());
  EXPECT_EQ(CAbsRace::EndLapEventParams::GetMetadata()->GetParent(), CAbsRace::VehicleEventParams::GetMetadata());
}

// Destroy frees the race itself, so the race is made with MemNew and kept out of m_race, whose
// deleter would free it a second time. The settings still belong to the fixture.
TEST_F(RaceTest, DestroyTellsTheObserversAndFreesTheRace) {
  m_settings = racetest::MakeSettings({{kHuman, 0}});
  TestRace* race = MemNew<TestRace>();
  race->Init(m_settings, nullptr);
  std::vector<std::string> log;
  // The race raises "Destroy" without declaring it: it is heard once someone holds its node.
  EventRegistry::EventNode* destroyNode = nullptr;
  EventRegistry::GetInstance()->AssignNode(destroyNode, "Race/LifeTime/Destroy");
  {
    RaceRecorder recorder(*race);
    // The recorder is taken off the observer list before the race goes, and "L:Destroyed" is still
    // expected in its log.
    race->RemoveObserver(&recorder);
    race->Destroy();
    // The log is copied out because the recorder ends with this block, while the comparison comes
    // after the event node is released.
    log = recorder.log;
  }
  EventRegistry::GetInstance()->ReleaseNode(destroyNode);
  EXPECT_EQ(log, (std::vector<std::string>{"E:Race/LifeTime/Destroy", "L:Destroyed"}));
  EXPECT_EQ(GetCurrentRace(), nullptr);
}

// The race of the 22-participant fixture through a whole run at the sample scheduler's rate.
class RaceRunTest : public RaceTest {
 protected:
  // The loaded scheduler is not held by the fixture, so it is reset here; otherwise later tests
  // would run with its rate.
  void TearDown() override {
    ResetUpdateScheduler();
    RaceTest::TearDown();
  }
};

TEST_F(RaceRunTest, TwentyTwoParticipantsRunAndEnd) {
  ASSERT_TRUE(MakeImage("RaceSchedulerConfiguration.xml", R"(<?xml version="1.0"?>
<UpdateScheduler Frequency="60">
  <Updater ClassID="PrePhysicsUpdater" Frequency="60"/>
  <Updater ClassID="PhysicsUpdater" Frequency="60"/>
  <Updater ClassID="PostPhysicsUpdater" Frequency="60"/>
</UpdateScheduler>)"));
  // The scheduler is loaded before the race is built, so that the logic period is 1/60 second from
  // the start.
  ASSERT_TRUE(LoadUpdateScheduler("RaceSchedulerConfiguration.xml"));
  ASSERT_TRUE(MakeImage("RaceSettings22.xml", racetest::ReadTestFile("RaceSettings22.xml")));
  XmlMetadataReader reader;
  // With no object given the reader creates the settings. They are kept in m_settings, so the
  // fixture deletes them like those of MakeSettings.
  m_settings = static_cast<CAbsRaceSettings*>(reader.ReadFile("RaceSettings22.xml", nullptr, CAbsRaceSettings::GetMetadata()));
  ASSERT_NE(m_settings, nullptr);
  m_settings->MaxRaceTime = -1.0f;  // the fixture's limit is 10 minutes: the run ends by itself here
  m_race = std::make_unique<TestRace>();
  TestRace& race = *m_race;
  // This recorder is attached before Init and Start, so unlike in most tests above its log also
  // holds the Reset event and the start of the race.
  RaceRecorder recorder(race);
  EXPECT_FALSE(race.Init(m_settings, nullptr));
  EXPECT_EQ(race.GetVehicleManager()->GetVehicleCount(), 22);
  EXPECT_EQ(race.GetLocalHumans().Count(), 1);
  EXPECT_EQ(race.GetVehicleManager()->FindFirstLocalVehicle(), race.GetVehicleManager()->GetItem(0));
  EXPECT_STREQ(race.GetVehicleManager()->GetItem(21)->UniqueName.c_str(), "Vehicle_21");
  race.Start("TRK_Sample", true);
  race.StartRace();
  // The frame time equals the logic period, so each frame runs one step: 600 frames of 1/60 second
  // make 10 seconds, and steps, frames and FrameCount must all be 600.
  for (int frame = 0; frame < 600; ++frame) {
    race.Update(1.0f / 60, 1.0f / 60, 0.0f);
    race.RunScheduledFrame();
  }
  EXPECT_NEAR(race.RaceTime, 10.0f, 1e-3f);
  EXPECT_EQ(race.ActualFrameCount, 600);
  EXPECT_EQ(race.FrameCount, 600);
  EXPECT_NEAR(race.GetSimulatedTime(), 10.0f, 1e-3f);
  EXPECT_EQ(recorder.steps, 600);
  EXPECT_EQ(recorder.frames, 600);
  EXPECT_FLOAT_EQ(race.VehicleData[21]->Results->fRaceTime, 10.0f);
  race.SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  // Thirty frames under the race pause must leave the clock at 10 seconds.
  for (int frame = 0; frame < 30; ++frame) {
    race.Update(1.0f / 60, 1.0f / 60, 0.0f);
    race.RunScheduledFrame();
  }
  EXPECT_NEAR(race.RaceTime, 10.0f, 1e-3f);
  race.SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
  // One more step after the pause takes every vehicle past 10 seconds. The strict comparison at
  // the end of the test depends on it.
  race.Update(1.0f / 60, 1.0f / 60, 0.0f);
  race.RunScheduledFrame();
  race.EndRaceNow(false);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"E:Race/LifeTime/Reset", "L:Start", "E:Race/LifeTime/Start", "N217", "L:Paused", "N218",
                                                     "L:Resumed", "E:Race/LifeTime/PreEnd", "N200", "N241", "N242",
                                                     "N219", "L:End", "E:Race/LifeTime/End"}));
  for (int i = 0; i < 22; ++i) EXPECT_GT(race.VehicleData[i]->Results->fRaceTime, 10.0f) << i;
}

}  // namespace

namespace {

using racetest::HeldRaceConfigs;

// What a counting element was told, kept in its configuration (elements are freed with the machine).
struct ElementLog {
  std::vector<std::string>* log = nullptr;
  float lastStep = 0.0f;
  CAbsRace* lastRace = nullptr;
  float lastFrame = 0.0f;
};

// A global element that logs its calls and carries one byte in the race snapshot.
class CountingElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    // The machine asks the configuration for its elements, so the test does not hold the element
    // and looks at the configuration's record instead.
    RaceElement* CreateElement() const override { return MemNew<CountingElement>(); }
    // The element reaches its configuration through a const pointer, so the record has to be
    // mutable to be written.
    mutable ElementLog record;
  };
  void Setup(CAbsRace*) override { Log("Setup"); }
  void Reset() override { Log("Reset"); }
  void Activate(void*) override { Log("Activate"); }
  int Deactivate(void*) override {
    Log("Deactivate");
    return 0;
  }
  // The entry is logged before the base class takes over, and nothing of the element is touched
  // after that call.
  int Release(CAbsRace* race) override {
    Log("Release");
    return RaceElement::Release(race);
  }
  // Steps are kept as last values and not logged, so the call log stays short enough to compare as
  // a whole.
  int Update(const StepInfo* step) override {
    Record().lastStep = step->fDeltaTime;
    Record().lastRace = step->pRace;
    return 0;
  }
  void FrameUpdate(float frameTime) override { Record().lastFrame = frameTime; }
  void WriteState(NET::BitStream& stream) override { stream.WriteUInt8(0x5A); }
  void ReadState(NET::BitStream& stream) override {
    // A wrong byte marks the whole stream as failed, which is how one element can make the race
    // refuse a snapshot.
    if (stream.ReadUInt8() != 0x5A) stream.MarkFailed();
  }

 private:
  ElementLog& Record() { return static_cast<const Config*>(m_pConfig)->record; }
  void Log(const char* what) {
    if (m_pConfig != nullptr && Record().log != nullptr) Record().log->push_back(std::string("G:") + what);
  }
};

// A listener of the machine that writes into the recorder's log.
class LoggingListener {
 public:
  explicit LoggingListener(std::vector<std::string>& log) : m_log(log) {
    m_handler.Bind(this, &LoggingListener::OnChange);
  }
  // A null new state means that the machine has left its state without entering another; a forced
  // restart passes through this.
  void OnChange(RaceFsm::EventParams& params) { m_log.push_back(params.newState != nullptr ? "F:state" : "F:none"); }
  MethodEventHandler<LoggingListener, RaceFsm::EventParams> m_handler;

 private:
  std::vector<std::string>& m_log;
};

// The race built from an in-memory configuration: "BeforeSemaphore" 1, "SemaphoreCounting" 2,
// "Game" 3 (initial state "BeforeSemaphore") and a counting global element.
class RaceStatesTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    m_config = &m_configs.Add(CObjectId());
    m_config->FSM.InitialState = CObjectId("BeforeSemaphore");
    HeldRaceConfigs::AddState(*m_config, "BeforeSemaphore", ERaceState_BeforeSemaphore);
    HeldRaceConfigs::AddState(*m_config, "SemaphoreCounting", ERaceState_SemaphoreCounting);
    HeldRaceConfigs::AddState(*m_config, "Game", ERaceState_RaceStarted);
    m_counting = HeldRaceConfigs::AddElement<CountingElement::Config>(*m_config, "Counter");
    // The element writes into the fixture's own vector. TearDown frees the race before the members
    // go, so the last entries of the elements still find it alive.
    m_counting->record.log = &m_elementLog;
  }
  // Unlike MakeRace this expects Init to succeed, because a configuration exists, and it does not
  // start the race. Each test calls Start itself, so it can attach listeners first.
  TestRace& Make(const std::vector<Rider>& riders) {
    m_settings = racetest::MakeSettings(riders);
    m_race = std::make_unique<TestRace>();
    EXPECT_TRUE(m_race->Init(m_settings, nullptr));
    return *m_race;
  }
  static CObjectId StateName(const CAbsRace& race) {
    // An empty identifier stands for no current state, which is the case before the machine is
    // first restarted.
    return race.GetCurrentRaceState() != nullptr ? race.GetCurrentRaceState()->GetName() : CObjectId();
  }

  HeldRaceConfigs m_configs;
  RaceConfig* m_config = nullptr;
  CountingElement::Config* m_counting = nullptr;
  std::vector<std::string> m_elementLog;
};

TEST_F(RaceStatesTest, InitBuildsTheMachineStartSetsItUpAndTheRaceLetsItGo) {
  TestRace& race = Make({{kHuman, 0}, {kAI}});
  RaceFsm* fsm = race.GetRaceFsm();
  ASSERT_NE(fsm, nullptr);
  EXPECT_EQ(fsm->GetConfig(), &m_config->FSM);
  EXPECT_EQ(race.GetSemaphoreState(), fsm->FindState(CObjectId("SemaphoreCounting")));
  EXPECT_EQ(race.GetSessionElement(), nullptr);
  EXPECT_EQ(race.GetPerformanceFeedbackElement(), nullptr);
  EXPECT_TRUE(race.UseOldRaceLogics);
  EXPECT_EQ(race.GetCurrentRaceState(), nullptr);  // no state before the machine is restarted
  auto* registry = KIV::MetadataRegistry::GetInstance();
  ASSERT_NE(registry->GetEntry("Race.FSM"), nullptr);
  EXPECT_EQ(registry->GetEntry("Race.FSM")->m_pObject, static_cast<void*>(fsm));
  ASSERT_NE(registry->GetEntry("Race.FSMConfig"), nullptr);
  EXPECT_EQ(registry->GetEntry("Race.FSMConfig")->m_pObject, static_cast<void*>(&m_config->FSM));
  // Init only activates the elements; Reset and Setup wait for Start.
  EXPECT_EQ(m_elementLog, std::vector<std::string>{"G:Activate"});
  // Every start resets the global elements, then sets the machine up.
  race.Start("TRK", true);
  race.Restart(false);
  race.Start("TRK", true);
  // The first start gives Reset and Setup, the restart only Reset, and the second start both
  // again. Setup may therefore run more than once for one element.
  EXPECT_EQ(m_elementLog, (std::vector<std::string>{"G:Activate", "G:Reset", "G:Setup", "G:Reset", "G:Reset", "G:Setup"}));
  m_elementLog.clear();
  m_race.reset();
  // Each element is deactivated before it is released, and the machine's registry entries go with
  // it.
  EXPECT_EQ(m_elementLog, (std::vector<std::string>{"G:Deactivate", "G:Release"}));
  EXPECT_EQ(registry->GetEntry("Race.FSM"), nullptr);
  EXPECT_EQ(registry->GetEntry("Race.FSMConfig"), nullptr);
}

TEST_F(RaceStatesTest, AModeWithoutConfigurationBuildsNoMachine) {
  m_settings = racetest::MakeSettings({{kHuman, 0}});
  m_settings->GameMode = CObjectId("NoSuchMode");
  m_race = std::make_unique<TestRace>();
  // An unknown mode makes Init report failure, but the race stays usable without a machine.
  EXPECT_FALSE(m_race->Init(m_settings, nullptr));
  EXPECT_EQ(m_race->GetRaceFsm(), nullptr);
  EXPECT_EQ(m_race->GetVehicleManager()->GetVehicleCount(), 1);  // the participants are kept
  m_race->SetRaceState(CObjectId("Game"));                       // without a machine: 228 with 0 only
  EXPECT_EQ(m_race->GetOldRaceState(), ERaceState_NotValid);
}

TEST_F(RaceStatesTest, StateChangesRestartsAndTheRaceListenerFirst) {
  TestRace& race = Make({{kHuman, 0}});
  RaceRecorder recorder(race);
  LoggingListener other(recorder.log);
  // The other listener is added before Start. As the race puts its own at the head of the list,
  // 228 still comes before "F:state" in the log below.
  race.GetRaceFsm()->AddListener(&other.m_handler);
  race.Start("TRK", true);  // the race's listener goes to the head
  recorder.log.clear();
  race.SetRaceState(CObjectId("Game"));
  // The race's listener (228), the other listener, the event, then SetRaceState's own 228.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"N228", "F:state", "E:Race/FSM/StateChanged", "N228"}));
  EXPECT_EQ(recorder.lastArgument, ERaceState_RaceStarted);
  EXPECT_TRUE(race.IsInPlayableState());
  EXPECT_FALSE(race.IsInStartSequence());
  // An unknown name changes nothing but still tells the current state.
  recorder.log.clear();
  // The change is refused, but SetRaceState sends its own 228 in any case, so a receiver must not
  // take 228 as proof of a change.
  race.SetRaceState(CObjectId("NoSuchState"));
  EXPECT_EQ(recorder.log, std::vector<std::string>{"N228"});
  EXPECT_EQ(StateName(race), CObjectId("Game"));
  recorder.log.clear();
  race.Restart(false);  // keeps the state
  EXPECT_EQ(StateName(race), CObjectId("Game"));
  EXPECT_EQ(recorder.CountOf("N228"), 0);
  recorder.log.clear();
  // A forced restart makes two changes, first to no state and then to the initial one. Each gives
  // 228, the listener's entry and the event; the third 228 follows the observers' state reset.
  race.Restart(true);
  // Through no state to the initial one, then the observers' reset and 228 with its old state.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"L:Restart", "E:Race/LifeTime/Reset", "N228", "F:none",
                                                     "E:Race/FSM/StateChanged", "N228", "F:state",
                                                     "E:Race/FSM/StateChanged", "L:StateReset", "N228",
                                                     "E:Race/LifeTime/Restart"}));
  EXPECT_EQ(recorder.lastArgument, ERaceState_BeforeSemaphore);
  EXPECT_TRUE(race.IsInStartSequence());
  // A second start does not link the race's listener twice.
  race.Start("TRK", true);
  recorder.log.clear();
  race.SetRaceState(CObjectId("Game"));
  // One 228 comes from the race's listener and one from SetRaceState. A listener linked twice
  // would make it three.
  EXPECT_EQ(recorder.CountOf("N228"), 2);
}

TEST_F(RaceStatesTest, TheStateHeaderCarriesTheCurrentStateByName) {
  TestRace& race = Make({{kHuman, 0}});
  race.Start("TRK", true);
  race.SetRaceState(CObjectId("SemaphoreCounting"));
  KIV::uint8 buffer[16] = {};
  NET::BitStream out;
  out.SetBuffer(buffer, sizeof(buffer));
  ASSERT_TRUE(race.WriteStateHeader(out));
  // The race moves on to another state after writing, so only the header can bring
  // "SemaphoreCounting" back.
  race.SetRaceState(CObjectId("Game"));
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(buffer, 9);
  ASSERT_TRUE(race.ReadStateHeader(in));
  EXPECT_EQ(StateName(race), CObjectId("SemaphoreCounting"));
  EXPECT_EQ(race.GetOldRaceState(), ERaceState_SemaphoreCounting);
}

TEST_F(RaceStatesTest, UpdatersDriveTheMachineWithTheStepAndTheFrameTime) {
  TestRace& race = Make({{kHuman, 0}});
  race.Start("TRK", true);
  PrePhysicsUpdater updater;
  // The updater is run by hand and no scheduler is loaded; the step it passes on must carry the
  // logic period and the race itself.
  updater.Update(&race);
  EXPECT_FLOAT_EQ(m_counting->record.lastStep, GetLogicPeriod());
  EXPECT_EQ(m_counting->record.lastRace, &race);
  // The program hands the race its running time first and the frame's time second.
  race.Update(300.0f, 0.02f, 0.0f);
  EXPECT_FLOAT_EQ(m_counting->record.lastFrame, 0.02f);
}

TEST_F(RaceStatesTest, TheSnapshotCarriesTheGlobalElementsAndASessionTakesOverFinishes) {
  // The session element is added before Make because Init creates the elements from the
  // configuration; added later it would not be part of this race.
  HeldRaceConfigs::AddElement<SessionRaceElement::Config>(*m_config, "RaceSession");
  TestRace& race = Make({{kHuman, 0}, {kAI}, {kAI}});
  race.Start("TRK", true);
  ASSERT_NE(race.GetSessionElement(), nullptr);
  EXPECT_FALSE(race.UseOldRaceLogics);
  // Position 7 cannot occur among three riders, so any code that worked out the positions again
  // would replace it.
  race.VehicleData[2]->Results->iPos = 7;
  race.OnVehicleEvent(race.VehicleData[2], CAbsRace::kVehicleLapCompleted, reinterpret_cast<const void*>(1));
  EXPECT_EQ(race.VehicleData[2]->Results->iPos, 7);  // the session element keeps the positions
  race.StartRace();
  race.EndRaceNow(false);
  // With a session element the end of the race marks all participants as finished, also those that
  // completed no lap.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(race.VehicleData[i]->Results->bFinish) << i;
  KIV::uint8 buffer[256] = {};
  NET::BitStream out;
  out.SetBuffer(buffer, sizeof(buffer));
  ASSERT_TRUE(race.WriteSyncState(out));
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(buffer, (out.GetPosition() + 7) / 8);
  EXPECT_TRUE(race.ReadSyncState(in));
  // Flipping these bits turns 0x5A into 0x25, which CountingElement::ReadState rejects, so the
  // whole snapshot is refused.
  buffer[0] ^= 0x7F;  // the counting element's byte no longer reads
  NET::BitStream damaged = NET::BitStream::BitStreamOnBuffer(buffer, (out.GetPosition() + 7) / 8);
  EXPECT_FALSE(race.ReadSyncState(damaged));
}

}  // namespace

namespace {

class RacePlayTest : public RaceTest {};

TEST_F(RacePlayTest, StandingsPositionsAndFinalResults) {
  TestRace& race = MakeRace({{kHuman, 0}, {kAI}, {kAI}});
  CZL_BaseVehicleManager& vehicles = *race.GetVehicleManager();
  CZL_PlayManager* play = CZL_PlayManager::Existing(vehicles);
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->GetRaceSettings(), m_settings) << "the first start set the play manager up";
  // The vehicles' play components from here on, their lap counters twice the index; the standings
  // as a replay state gives them, in reverse vehicle order.
  CZL_PlayComponent components[3];
  for (int i = 0; i < 3; ++i) {
    vehicles.GetItem(i)->m_poPlayComponent = &components[i];
    components[i].Results = race.VehicleData[i]->Results;
    // The lap counters become 0, 2 and 4, so the highest lap expected below is 4.
    components[i].SetLaps(2 * i, 2 * i);
  }
  KIV::uint8 buffer[8] = {};
  NET::BitStream order;
  order.SetBuffer(buffer, sizeof(buffer));
  // Three indices of 6 bits each take 18 bits, well within the 8 bytes of the buffer. Vehicle 2 is
  // named first and so leads.
  for (int index : {2, 1, 0}) order.WriteInt32Bits(index, 6);
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(buffer, sizeof(buffer));
  ASSERT_TRUE(play->ReadStandings(in));

  // The standings reach the results only through this event. Reversing the order puts vehicle 0 in
  // position 2 and vehicle 2 in position 0.
  race.OnVehicleEvent(race.VehicleData[0], CAbsRace::kVehiclePositionsChanged, nullptr);
  EXPECT_EQ(race.VehicleData[0]->Results->iPos, 2);
  EXPECT_EQ(race.VehicleData[2]->Results->iPos, 0);
  EXPECT_EQ(race.GetVehicleInPosition(0), vehicles.GetItem(2));
  EXPECT_EQ(vehicles.GetHighestLap(), 4);
  EXPECT_EQ(vehicles.GetVehicleAhead(2, false, false), -1);  // the leader
  // The second argument makes the search wrap: ahead of the leader then comes the last placed,
  // vehicle 0.
  EXPECT_EQ(vehicles.GetVehicleAhead(2, true, false), 0);    // wraps to the last placed
  race.Restart(false);
  // The components were attached after the first start, so an index of -1 shows that the restart
  // did not set them up.
  EXPECT_EQ(components[0].VehicleIndex, -1) << "the sub-managers start once per race";
  race.StartRace();
  // Each vehicle gets its own distance, 100 to 102, so a result stored for the wrong vehicle would
  // show.
  for (int i = 0; i < 3; ++i) components[i].DistanceFromFinishLine = 100.0f + static_cast<float>(i);
  race.EndRaceNow(false);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(race.VehicleData[i]->Results->fDistanceFromEnd, 100.0f + static_cast<float>(i));
  // An online race stores nothing.
  race.ResetRaceData();
  m_settings->RaceType = EOnlineQuickRace;
  for (int i = 0; i < 3; ++i) {
    // The value -1 marks the field as untouched. Were the distances stored for this race type too,
    // 100 to 102 would replace it.
    race.VehicleData[i]->Results->fDistanceFromEnd = -1.0f;
    components[i].Results = race.VehicleData[i]->Results;
  }
  race.EndRaceNow(false);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(race.VehicleData[i]->Results->fDistanceFromEnd, -1.0f);
  // The components live on this test's stack and the vehicles live until TearDown, so the pointers
  // are cleared before the components go.
  for (int i = 0; i < 3; ++i) vehicles.GetItem(i)->m_poPlayComponent = nullptr;
}

TEST_F(RaceTest, TheRaceSetsTheControlBitsOfItsVehiclesAndHearsTheirPhysics) {
  TestRace& race = MakeRace({{kHuman, 0}, {kAI}, {kRemote}});
  RaceRecorder recorder(race);
  // The local human has bit 0x0001 and the AI rider 0x0002. The remote human has the AI rider's
  // bit together with 0x2000, and not the local human's.
  const int bits[] = {0x0001, 0x0002, 0x2002};
  for (int i = 0; i < 3; ++i) {
    CZL_PhysicsComponent* physics = race.GetVehicleManager()->GetItem(i)->GetPhysicsComponent();
    ASSERT_NE(physics, nullptr) << i;
    EXPECT_EQ(physics->m_uiFlags, bits[i]) << i;
  }
  // What the vehicle's physics tells reaches the race as an event of that vehicle (110 becomes 212).
  CZL_PhysicsComponent* second = race.GetVehicleManager()->GetItem(1)->GetPhysicsComponent();
  second->Notify(CAbsRace::kVehicleCode110, 0);
  EXPECT_EQ(recorder.CountOf("N212"), 1);
  // The notification carries the participant's record and not the vehicle, so the race has found
  // the record that belongs to the vehicle whose physics spoke.
  EXPECT_EQ(recorder.lastPointer, race.VehicleData[1]);
  m_race.reset();
}

}  // namespace
