// A time attack's start from the pit box, on the real race objects and the sample track at a fixed
// step: the player waits in his box with his bike switched off and the race clock stopped; put back
// on the track (the box page's way out) his bike comes on, the clock starts as it leaves the box, and
// in an automated run the AI rides it a timed lap.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/MotoXAIComponent.h"
#include "tests/startup/tests/AIRaceFixture.h"

namespace ai_race {

namespace {

class BoxStartTest : public AIRaceFixture {
 protected:
  CAbsRaceSettings* TimeAttackSettings() {
    CAbsRaceSettings* settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}});
    settings->Partecipant[0]->Vehicle = CObjectId("MX250");
    settings->Partecipant[0]->PhysicsVehicleProperties = CObjectId("MX250");
    settings->Track = CObjectId("SampleTrack");
    settings->GameMode = CObjectId("TimeAttack");
    settings->Category = CObjectId("MX2");
    settings->StartType = EBox;
    settings->RaceType = ETimeAttack;
    settings->UseLowFreqWorld = false;
    return settings;
  }
};

TEST_F(BoxStartTest, TheBikeLeavesTheBoxOntoTheTrackAndRidesATimedLap) {
  CAbsRaceSettings* settings = TimeAttackSettings();
  m_bIdlePlayerAutopilot = true;

  constexpr int kLeaveAt = 120;
  int startedAt = -1;
  int lapAt = -1;
  float lapTime = 0.0f;
  float boxX = 0.0f;
  float fastest = 0.0f;
  RideWith(settings, 9000, [&](int f, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    CZL_BaseVehicle* bike = vehicles.GetItem(0);
    auto* ai = dynamic_cast<MotoXAIComponent*>(bike->GetAIComponent());
    CZL_PhysicsComponent* physics = bike->GetPhysicsComponent();
    CAbsVehicleData* data = race.GetVehicleData(0);
    if (ai == nullptr || physics == nullptr || data == nullptr || data->Results == nullptr) {
      ADD_FAILURE() << "the player's bike has no AI, physics or results";
      return false;
    }
    if (f < kLeaveAt) {
      // In the box: switched off, standing, the clock waiting for him.
      EXPECT_TRUE(ai->IsInBox()) << f;
      EXPECT_FALSE(bike->IsActive) << f;
      EXPECT_FALSE(race.RaceStarted) << f;
      EXPECT_FALSE(ai->IsRidingIdlePlayer()) << f;
      if (f == 0) boxX = physics->m_reference.m_position.x;
      EXPECT_NEAR(physics->m_reference.m_position.x, boxX, 0.01f) << f;
      if (f == kLeaveAt - 1) race.RaiseFirstHumanAIEvent();  // as the box page's OK does
      return true;
    }
    EXPECT_FALSE(ai->IsInBox()) << f;
    EXPECT_TRUE(bike->IsActive) << f;
    EXPECT_TRUE(ai->IsRidingIdlePlayer()) << f;
    if (race.RaceStarted && startedAt < 0) startedAt = f;
    fastest = std::max(fastest, physics->m_fSpeed);
    if (data->Results->iLap >= 1 && lapAt < 0) {
      lapAt = f;
      lapTime = data->Results->fPrevLapTime;
      return false;
    }
    return true;
  });
  racetest::DeleteSettings(settings);
  EXPECT_GE(startedAt, kLeaveAt) << "the race clock starts once the bike is out";
  EXPECT_LT(startedAt, kLeaveAt + 60);
  EXPECT_GT(fastest, 10.0f) << "ridden, not pushed";
  ASSERT_GT(lapAt, 0) << "no lap in 150 s";
  // A lap of the sample track's kilometre at race pace, timed from the line.
  EXPECT_GT(lapTime, 45.0f);
  EXPECT_LT(lapTime, 90.0f);
  EXPECT_LE(lapTime, (lapAt - startedAt) * kStep + 0.05f);
}

// Without the automation the bike out of the box is the player's pad's: the clock starts all the
// same as it leaves, and nothing rides it for him.
TEST_F(BoxStartTest, APlayerAtHisPadGetsHisBikeBackOutOfTheBox) {
  CAbsRaceSettings* settings = TimeAttackSettings();
  m_bIdlePlayerAutopilot = true;  // the start as in a run without a pad, then the pad is there
  int startedAt = -1;
  RideWith(settings, 300, [&](int f, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    if (f == 0) CZL_AIComponent::SetIdlePlayerAutopilot(false);
    CZL_BaseVehicle* bike = vehicles.GetItem(0);
    auto* ai = dynamic_cast<MotoXAIComponent*>(bike->GetAIComponent());
    if (ai == nullptr) {
      ADD_FAILURE() << "the player's bike has no AI";
      return false;
    }
    if (f == 60) race.RaiseFirstHumanAIEvent();
    if (f < 60) {
      EXPECT_FALSE(race.RaceStarted) << f;
      return true;
    }
    if (race.RaceStarted && startedAt < 0) startedAt = f;
    if (f == 100) {
      EXPECT_FALSE(ai->IsInBox());
      EXPECT_TRUE(bike->IsActive);
      EXPECT_FALSE(ai->IsRidingIdlePlayer());
      const CZL_PhysicsComponent* physics = bike->GetPhysicsComponent();
      EXPECT_TRUE(physics != nullptr && (physics->m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0)
          << "the pad drives the bike";
    }
    return true;
  });
  racetest::DeleteSettings(settings);
  EXPECT_GE(startedAt, 60);
  EXPECT_LT(startedAt, 120);
}

}  // namespace

}  // namespace ai_race
