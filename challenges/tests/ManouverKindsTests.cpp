// The accuracy, checkpoint and speed manoeuvres over a current race, a tracked vehicle and the
// race's notifications and split-time events.
#include <gtest/gtest.h>

#include <vector>

#include "challenges/AccuracyManouver.h"
#include "challenges/CheckpointManouver.h"
#include "challenges/SpeedManouver.h"
#include "challenges/tests/ChallengeTestSupport.h"
#include "gamelib/race/VehicleData.h"
#include "net/BitStream.h"

namespace {

using challengetest::MakeParams;
using challengetest::MakeSettings;
using challengetest::Raise;
using challengetest::TrackedVehicle;

// Records the "DeltaPoints" of the bonus events under a path.
struct BonusEvents {
  // The metadata names the payload type, so the handler can receive the parameters and not just
  // the fact that an event was raised.
  explicit BonusEvents(const char* path) {
    handler.Bind(this, &BonusEvents::On);
    handler.Subscribe(path, ActionCounter::PointsUpdateParams::GetMetadata());
  }
  void On(ActionCounter::PointsUpdateParams& params) { values.push_back(params.DeltaPoints); }
  RegistryMethodHandler<BonusEvents, ActionCounter::PointsUpdateParams> handler;
  std::vector<float> values;
};

// A tracked vehicle in the current race, with its race data entry for the notifications.
class KindsTest : public ::testing::Test {
 protected:
  // The notifications carry race data and not a vehicle, so this link is what lets a manoeuvre
  // recognise its own vehicle.
  void SetUp() override { m_data.Vehicle = m_v.vehicle.vehicle.get(); }

  // Without data the checkpoint is this vehicle's own. The record lives on the stack, so it is
  // valid only during the notification.
  void Checkpoint(int index, CAbsVehicleData* data = nullptr) {
    CAbsRace::CheckpointNotification record{data != nullptr ? data : &m_data, index};
    m_race.race->NotifyPointer(208, &record);
  }
  // Unlike the checkpoint message, this one carries the vehicle data itself and no record around
  // it.
  void Finish() { m_race.race->NotifyPointer(201, &m_data); }

  // Declared before the tracked vehicle, so it is constructed first and destroyed last.
  challengetest::CurrentRace m_race;
  TrackedVehicle m_v;
  CAbsVehicleData m_data;
};

// The bonuses are chosen so that sums can be told apart: a clean sector pays 3 * 100 + 200 = 500,
// and a clean stage adds 500. The threshold is the damage up to which a sector still counts as
// undamaged.
AccuracyManouver::Settings* AccuracySettings(float threshold) {
  auto* s = MakeSettings<AccuracyManouver::Settings>("Accuracy", threshold);
  s->NoRewindBonus = 100.0f;
  s->NoRespawnBonus = 100.0f;
  s->NoDamageBonus = 100.0f;
  s->CleanSectorBonus = 200.0f;
  s->CleanStageBonus = 500.0f;
  return s;
}

class AccuracyTest : public KindsTest {
 protected:
  // Parameters and settings must be queued under the same name before m_v.Build(), which creates
  // the manoeuvre.
  AccuracyManouver& Build(float threshold) {
    m_v.params.Manouvers.PushBack(MakeParams<AccuracyManouver::Params>("Accuracy"));
    m_v.settings.ManouverSettings.PushBack(AccuracySettings(threshold));
    m_v.Build();
    return *m_v.At<AccuracyManouver>(0);
  }
  void Damage(float quote) {
    DamageComponent::DamageEventParams params;
    params.m_fDamageQuote = quote;
    Raise("Race/Damage", DamageComponent::DamageEventParams::GetMetadata(), &params);
  }
};

// The checkpoint pays 500. The finish closes one more sector for another 500 and adds the stage
// bonus, which makes 1500.
TEST_F(AccuracyTest, ACleanSectorPaysEveryBonusAndAStageStaysCleanToTheFinish) {
  Build(5.0f);
  BonusEvents clean("Race/Manouvers/Accuracy/CleanSectorBonus");
  BonusEvents stage("Race/Manouvers/Accuracy/CleanStageBonus");
  Checkpoint(0);
  EXPECT_EQ(m_v.Points("Accuracy"), 500.0f);
  EXPECT_EQ(clean.values, std::vector<float>{200.0f});
  Finish();  // the last sector, then the clean stage
  EXPECT_EQ(m_v.Points("Accuracy"), 1500.0f);
  EXPECT_EQ(stage.values, std::vector<float>{500.0f});
}

// Damage of 2 stays below the threshold of 5, so the no-damage bonus is still paid; the respawn
// costs its own bonus and the clean sector, leaving 100 + 100.
TEST_F(AccuracyTest, ARespawnAndSomeDamageLoseTheirBonusesAndTheStage) {
  AccuracyManouver& m = Build(5.0f);
  Raise("Race/Respawn/Vehicle_0");
  Damage(2.0f);
  EXPECT_EQ(m.GetRespawnCount(), 1u);
  EXPECT_FLOAT_EQ(m.GetDamageAmount(), 2.0f);
  Checkpoint(0);
  EXPECT_EQ(m_v.Points("Accuracy"), 200.0f);  // no rewind + no damage, no clean sector
  // The counts belong to a sector and start again at the checkpoint, while the stage flag stays
  // lost. The last sector therefore pays its full 500, but the finish adds no stage bonus.
  EXPECT_EQ(m.GetRespawnCount(), 0u);
  EXPECT_FALSE(m.IsStageClean());
  Finish();
  EXPECT_EQ(m_v.Points("Accuracy"), 700.0f);  // a clean last sector, but no stage bonus
}

// Even zero damage lies above a threshold of -1, so the sector counts as damaged: the no-damage
// and clean-sector bonuses both fall away.
TEST_F(AccuracyTest, WithTheDefaultThresholdNoDamageBonusIsEverPaid) {
  Build(-1.0f);
  Checkpoint(0);
  EXPECT_EQ(m_v.Points("Accuracy"), 200.0f);  // no rewind + no respawn
}

// The fraction is cut off when the bonus is banked, 50.7 becoming 50, while the event still
// reports 50.7.
TEST_F(AccuracyTest, ABonusBanksWholePointsAndItsEventCarriesTheValue) {
  m_v.params.Manouvers.PushBack(MakeParams<AccuracyManouver::Params>("Accuracy"));
  auto* settings = MakeSettings<AccuracyManouver::Settings>("Accuracy");
  settings->NoRewindBonus = 50.7f;
  m_v.settings.ManouverSettings.PushBack(settings);
  m_v.Build();
  BonusEvents events("Race/Manouvers/Accuracy/NoRewindBonus");
  Checkpoint(0);
  EXPECT_EQ(m_v.Points("Accuracy"), 50.0f);
  EXPECT_EQ(events.values, std::vector<float>{50.7f});
}

TEST_F(AccuracyTest, OtherVehiclesAndOtherSendersAreIgnored) {
  Build(5.0f);
  CAbsVehicleData other;
  playtest::PlayVehicle<> another(1);
  other.Vehicle = another.vehicle.get();
  Checkpoint(0, &other);
  CAbsRace::CheckpointNotification record{&m_data, 0};
  // The manoeuvre is called directly here because a notification sent through the race would have
  // the race as its sender. The record itself is valid, so the sender alone must be what rejects
  // it.
  IObject stranger;
  m_v.At<AccuracyManouver>(0)->OnNotifyPointer(&stranger, 208, &record);
  EXPECT_EQ(m_v.Points("Accuracy"), 0.0f);
}

TEST_F(AccuracyTest, TheSnapshotIsAppliedOnlyWhenReadWhole) {
  AccuracyManouver& m = Build(5.0f);
  Raise("Race/Respawn/Vehicle_0");
  Raise("Race/Rewind");
  Damage(1.5f);
  m.GetCounter().AddPoints(40.0f);
  NET::BitStream stream;
  m.WriteState(stream);
  // Respawn count and damage take 32 bits each, the clean-stage flag one bit and the counter seven
  // words of 32. A change to this layout must be made in WriteState and ReadState together.
  EXPECT_EQ(stream.GetLength(), 32u + 32u + 1u + 7u * 32u);

  // Wipes the live values so that what is found afterwards can only have come from the stream,
  // which then has to be moved back to its start.
  m.Reset();
  stream.SetPosition(0);
  EXPECT_TRUE(m.ReadState(stream));
  EXPECT_EQ(m.GetRespawnCount(), 1u);
  EXPECT_EQ(m.GetRewindCount(), 0u);  // not part of the snapshot
  EXPECT_FLOAT_EQ(m.GetDamageAmount(), 1.5f);
  EXPECT_FALSE(m.IsStageClean());
  EXPECT_EQ(m.GetCounter().GetScore(), 40.0f);

  m.Reset();
  NET::BitStream cut;
  // Respawn count 7, damage 0 and a lost stage are complete, but only one of the counter's seven
  // words follows. The read has to fail without letting the 7 or the flag through, so values may
  // be applied only after the last one was read.
  cut.WriteUInt32(7u);
  cut.WriteUInt32(0u);
  cut.WriteBit(false);
  cut.WriteUInt32(0u);
  cut.SetPosition(0);
  EXPECT_FALSE(m.ReadState(cut));
  EXPECT_EQ(m.GetRespawnCount(), 0u);
  EXPECT_TRUE(m.IsStageClean());
}

class CheckpointTest : public KindsTest {
 protected:
  // The lists are indexed by rank, starting at 0 for the fastest; a rank past the end of its list
  // earns nothing.
  CheckpointManouver& Build(std::vector<float> sectorBonus, std::vector<float> raceBonus) {
    m_v.params.Manouvers.PushBack(MakeParams<CheckpointManouver::Params>("Checkpoints"));
    auto* s = MakeSettings<CheckpointManouver::Settings>("Checkpoints");
    for (float b : sectorBonus) s->SectorRankingBonus.PushBack(b);
    for (float b : raceBonus) s->RaceRankingBonus.PushBack(b);
    s->GreatStageBonus = 1000.0f;
    m_v.settings.ManouverSettings.PushBack(s);
    m_v.Build();
    return *m_v.At<CheckpointManouver>(0);
  }
  // Two rows: this vehicle and a rival, with split times and totals.
  void Table(const float own[4], const float rival[4]) {
    SplitTimeTable& table = m_race.race->GetSplitTimes();
    table.SetRowCount(2);
    // The rival takes row 0 and this vehicle row 1, so the manoeuvre has to find its row by
    // participant id and cannot rely on the first one.
    m_v.vehicle.vehicle->ParticipantId = ParticipantId(CObjectId("Own"));
    table.m_Rows[0].Participant = ParticipantId(CObjectId("Rival"));
    table.m_Rows[1].Participant = m_v.vehicle.vehicle->ParticipantId;
    // The split times are cumulative: a sector's time is the difference between two neighbouring
    // entries, and the last sector ends with the total.
    for (int i = 0; i < 3; ++i) {
      table.m_Rows[1].fSplitTimes[i] = own[i];
      table.m_Rows[0].fSplitTimes[i] = rival[i];
    }
    table.m_Rows[1].fTotalTime = own[3];
    table.m_Rows[0].fTotalTime = rival[3];
  }
  // The order matters: the checkpoint notification comes first and the updated times second,
  // because an update without a checkpoint of its own pays nothing.
  void PassCheckpoint(int index) {
    CZL_PlayComponent& play = *m_v.vehicle.play;
    play.NextCheckPoint = 0;
    play.CurrentSector = static_cast<KIV::uint8>(index + 1);
    Checkpoint(index);
    Raise("Race/PartialTimesUpdated/Vehicle_0");
  }
};

TEST_F(CheckpointTest, RanksPayTheirBonusesAndRanksBeyondTheTablePayNothing) {
  CheckpointManouver& m = Build({300.0f, 200.0f, 100.0f}, {});
  const struct {
    int rank;
    float paid;
  } cases[] = {{0, 300.0f}, {1, 200.0f}, {3, 0.0f}};
  float total = 0.0f;
  for (const auto& c : cases) {
    m.AwardRankingBonuses(c.rank, 99);
    total += c.paid;
    EXPECT_EQ(m_v.Points("Checkpoints"), total) << c.rank;
  }
  // A sector counts as scored even when its rank paid nothing, but only rank 0 makes it a green
  // one. The rank of 99 passed for the race has an empty list to look in.
  EXPECT_EQ(m.GetSectorsScored(), 3);
  EXPECT_EQ(m.GetGreenSectors(), 1);
  // Award once more after the reset: a count of 1 and not 2 shows that the green sectors were
  // cleared.
  m.Reset();
  m.AwardRankingBonuses(0, 0);
  EXPECT_EQ(m.GetGreenSectors(), 1);
}

// This vehicle needs 10 in each of the four sectors against 11, so each pays 300 + 50 = 350. The
// fourth is settled after the finish, together with the bonus of 1000 for having been fastest
// throughout.
TEST_F(CheckpointTest, TheFastestInEverySectorAndTheStageEarnsTheGreatStageBonus) {
  Build({300.0f, 200.0f}, {50.0f, 20.0f});
  const float own[4] = {10.0f, 20.0f, 30.0f, 40.0f};
  const float rival[4] = {11.0f, 22.0f, 33.0f, 44.0f};
  Table(own, rival);
  BonusEvents great("Race/Manouvers/Checkpoints/GreatStageBonus");
  Raise("Race/PartialTimesUpdated/Vehicle_0");  // before its own checkpoint: nothing
  EXPECT_EQ(m_v.Points("Checkpoints"), 0.0f);
  for (int i = 0; i < 3; ++i) PassCheckpoint(i);
  EXPECT_EQ(m_v.Points("Checkpoints"), 3 * 350.0f);
  Raise("Race/LapTimesUpdated");  // not finished yet
  EXPECT_EQ(m_v.Points("Checkpoints"), 3 * 350.0f);
  // The lap times count only once the vehicle has finished; the same event just before this line
  // paid nothing.
  Finish();
  Raise("Race/LapTimesUpdated");
  EXPECT_EQ(m_v.Points("Checkpoints"), 4 * 350.0f + 1000.0f);
  EXPECT_EQ(great.values, std::vector<float>{1000.0f});
}

// The second sector takes 25 - 10 = 15 against 22 - 11 = 11 and pays the 200 of rank 1. The other
// three are still won, but one lost sector is enough to forfeit the 1000.
TEST_F(CheckpointTest, ASlowSectorLosesTheGreatStageBonus) {
  Build({300.0f, 200.0f}, {});
  const float own[4] = {10.0f, 25.0f, 30.0f, 40.0f};  // sector 2 takes 15 against 11
  const float rival[4] = {11.0f, 22.0f, 33.0f, 44.0f};
  Table(own, rival);
  for (int i = 0; i < 3; ++i) PassCheckpoint(i);
  Finish();
  Raise("Race/LapTimesUpdated");
  EXPECT_EQ(m_v.Points("Checkpoints"), 300.0f + 200.0f + 300.0f + 300.0f);
}

TEST_F(CheckpointTest, TheSnapshotCarriesTheSectorCounts) {
  CheckpointManouver& m = Build({300.0f}, {});
  m.AwardRankingBonuses(0, 5);
  // Rank 2 lies beyond the single entry, so it adds a scored sector without points: two scored,
  // one green, 300 in total.
  m.AwardRankingBonuses(2, 5);
  NET::BitStream stream;
  m.WriteState(stream);
  m.Reset();
  stream.SetPosition(0);
  EXPECT_TRUE(m.ReadState(stream));
  EXPECT_EQ(m.GetSectorsScored(), 2);
  EXPECT_EQ(m.GetGreenSectors(), 1);
  EXPECT_EQ(m.GetCounter().GetScore(), 300.0f);
}

class SpeedTest : public KindsTest {
 protected:
  // The factor rises in a straight line from 1 at a speed of 20 to 3 at 30. The counter's phase
  // gives 10 points a second and drains nothing, so a run ends through the speed or the gear and
  // not by running empty.
  SpeedManouver& Build() {
    m_v.params.Manouvers.PushBack(MakeParams<SpeedManouver::Params>("Speed", true));
    auto* s = MakeSettings<SpeedManouver::Settings>("Speed");
    s->MinTargetSpeed = 20.0f;
    s->MaxTargetSpeed = 30.0f;
    s->MinSpeedMult = 1.0f;
    s->MaxSpeedMult = 3.0f;
    s->CounterSettings.Phase.PushBack(ActionCounter::Phase(0.0f, 10.0f, 0.0f));
    m_v.settings.ManouverSettings.PushBack(s);
    m_v.Build();
    return *m_v.At<SpeedManouver>(0);
  }
  // Steps of 0.125 s are exact in binary, so eight of them add up to 1 s without rounding.
  void Ride(float speed, int steps) {
    m_v.vehicle.physics->m_fSpeed = speed;
    for (int i = 0; i < steps; ++i) m_v.tracker->Update(0.125f, nullptr, 0);
  }
};

// 25 is halfway between the target speeds and gives a factor of 2: 10 * 2 * 1 s = 20. One step at
// 19, below the lower target, banks the sum and empties the counter.
TEST_F(SpeedTest, AboveTheTargetThePotentialGrowsWithTheMarginAndIsBankedBelowIt) {
  SpeedManouver& m = Build();
  Ride(25.0f, 8);
  EXPECT_FLOAT_EQ(m.GetCounter().GetPotentialIncrement(), 20.0f);
  EXPECT_FLOAT_EQ(m.GetTotalTimeAboveTargetSpeed(), 1.0f);
  EXPECT_EQ(m_v.Points("Speed"), 0.0f);
  Ride(19.0f, 1);
  EXPECT_EQ(m_v.Points("Speed"), 20.0f);
  EXPECT_EQ(m.GetCounter().GetPotentialIncrement(), 0.0f);
}

TEST_F(SpeedTest, ReverseGearEndsTheRunAndBanksIt) {
  SpeedManouver& m = Build();
  Ride(40.0f, 4);  // clamped to the largest factor 3: 10 * 3 * 0.5
  EXPECT_FLOAT_EQ(m.GetCounter().GetPotentialIncrement(), 15.0f);
  // The speed stays at 40, so it is the gear alone that ends the run here.
  m_v.vehicle.physics->GetEngine().m_sData.iGear = -1;
  Ride(40.0f, 1);
  EXPECT_EQ(m_v.Points("Speed"), 15.0f);
}

// Two steps at a factor of 2 make 10 * 2 * 0.25 = 5. The amount is still potential after the
// respawn, so the run has been neither banked nor dropped.
TEST_F(SpeedTest, ARespawnDoesNotEndTheRun) {
  SpeedManouver& m = Build();
  Ride(25.0f, 2);
  Raise("Race/Respawn/Vehicle_0");
  EXPECT_FLOAT_EQ(m.GetCounter().GetPotentialIncrement(), 5.0f);
}

}  // namespace
