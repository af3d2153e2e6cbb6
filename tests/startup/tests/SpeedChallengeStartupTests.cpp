// The "SpeedChallenge" race configuration of the game folder with its rider's settings: the play
// elements it lists are read with their manoeuvres and mechanic, the rider's file gives every bonus,
// the speed phases and the values to beat, and the elements made from both score a ride.
#include <gtest/gtest.h>

#include "challenges/AccuracyManouver.h"
#include "challenges/ChallengePlayElement.h"
#include "challenges/CheckpointManouver.h"
#include "challenges/ManouverTracker.h"
#include "challenges/SpeedManouver.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "tests/startup/tests/ChallengeConfigTest.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"

namespace {

constexpr const char kRiderFile[] = "Data\\Race\\Challenges\\SpeedChallengeRider.xml";

// Hands the configuration name and the rider's file to the base fixture; the tests then work on
// the race side through m_config and Params, and on the rider's side through m_rider. Both sides
// are joined by the play elements' ids.
class SpeedChallengeStartupTest : public startuptest::ChallengeConfigTest {
 protected:
  SpeedChallengeStartupTest() : ChallengeConfigTest("SpeedChallenge", kRiderFile) {}
};

TEST_F(SpeedChallengeStartupTest, TheConfigurationListsTheTrackerAndTheChallenge) {
  if (IsSkipped()) return;
  const auto* tracker = dynamic_cast<const ManouverTracker::Params*>(Params("ChallengeManouvers"));
  ASSERT_NE(tracker, nullptr);
  ASSERT_EQ(tracker->Manouvers.Count(), 3);
  // The index matters as well as the type: speed, accuracy and checkpoints must stand in this
  // order in the file.
  EXPECT_NE(dynamic_cast<const SpeedManouver::Params*>(tracker->Manouvers[0]), nullptr);
  EXPECT_TRUE(tracker->Manouvers[0]->RealTime);
  EXPECT_NE(dynamic_cast<const AccuracyManouver::Params*>(tracker->Manouvers[1]), nullptr);
  EXPECT_NE(dynamic_cast<const CheckpointManouver::Params*>(tracker->Manouvers[2]), nullptr);
  const auto* challenge = dynamic_cast<const ChallengePlayElement::Params*>(Params("SpeedChallenge"));
  ASSERT_NE(challenge, nullptr);
  // The challenge names its tracker by id, so this must match the id under which the tracker was
  // looked up above.
  EXPECT_EQ(challenge->ManouverTrackerID, CObjectId("ChallengeManouvers"));
  ASSERT_EQ(challenge->Mechanics.Count(), 1);
  // Compares the exact class, because a dynamic_cast would also accept a mechanic derived from the
  // plain one.
  EXPECT_EQ(challenge->Mechanics[0]->GetClassID(), ChallengeMechanic::Params::StaticClassID());
  EXPECT_EQ(challenge->Mechanics[0]->ManouverID, CObjectId("Speed"));
  EXPECT_GT(challenge->StartParticleOffset, 0.0f);
  EXPECT_GT(challenge->FinishLineParticleTriggerOffset, 0.0f);
}

TEST_F(SpeedChallengeStartupTest, TheRidersSettingsGiveEveryValue) {
  if (IsSkipped()) return;
  const auto* tracker =
      dynamic_cast<const ManouverTrackerSettings*>(m_rider->FindPlayElement(CObjectId("ChallengeManouvers")));
  ASSERT_NE(tracker, nullptr);
  // Settings are found by the manoeuvre's id, so a renamed id on the rider's side would give null
  // here even with its values intact.
  const auto* speed = dynamic_cast<const SpeedManouver::Settings*>(tracker->Find(CObjectId("Speed")));
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->CounterSettings.Phase.Count(), 3);
  // The checks from here on mostly compare values with each other or with zero, so the data can be
  // retuned without touching the test as long as ranges stay in order and bonuses stay positive.
  EXPECT_LT(speed->MinTargetSpeed, speed->MaxTargetSpeed);
  EXPECT_GT(speed->MaxSpeedMult, speed->MinSpeedMult);
  const auto* accuracy = dynamic_cast<const AccuracyManouver::Settings*>(tracker->Find(CObjectId("Accuracy")));
  ASSERT_NE(accuracy, nullptr);
  for (float bonus : {accuracy->NoRewindBonus, accuracy->NoRespawnBonus, accuracy->NoDamageBonus,
                      accuracy->CleanSectorBonus, accuracy->CleanStageBonus}) {
    EXPECT_GT(bonus, 0.0f);
  }
  EXPECT_GT(accuracy->DamageThreshold, 0.0f);
  const auto* checkpoints =
      dynamic_cast<const CheckpointManouver::Settings*>(tracker->Find(CObjectId("Checkpoints")));
  ASSERT_NE(checkpoints, nullptr);
  EXPECT_EQ(checkpoints->SectorRankingBonus.Count(), 3);
  EXPECT_EQ(checkpoints->RaceRankingBonus.Count(), 3);
  EXPECT_GT(checkpoints->GreatStageBonus, 0.0f);
  const auto* challenge =
      dynamic_cast<const ChallengePlayElementSettings*>(m_rider->FindPlayElement(CObjectId("SpeedChallenge")));
  ASSERT_NE(challenge, nullptr);
  EXPECT_GT(challenge->ScoreToBeat, 0.0f);
  EXPECT_GT(challenge->TimeToBeat, 0.0f);
  ASSERT_NE(challenge->Find(CObjectId("Gates")), nullptr);
}

TEST_F(SpeedChallengeStartupTest, ElementsMadeFromTheDataScoreARide) {
  if (IsSkipped()) return;
  playtest::PlayVehicle<> rider(0);
  CZL_PlayComponent& play = *rider.play;
  for (const PlayElement::Params* params : m_config->PlayElement) {
    // Each element gets two sources: params from the race configuration and, found by the same id,
    // the rider's settings.
    play.AddPlayElement(params->CreateElement(), m_rider->FindPlayElement(params->Id), params);
  }
  auto* challenge = dynamic_cast<ChallengePlayElement*>(play.FindPlayElement(CObjectId("SpeedChallenge")));
  ASSERT_NE(challenge, nullptr);
  ASSERT_NE(challenge->GetTracker(), nullptr);
  EXPECT_EQ(challenge->GetTracker()->GetManouvers().Count(), 3);
  ASSERT_EQ(challenge->GetMechanics().Count(), 1);
  // Compares pointers: the mechanic must refer to the tracker's own manoeuvre, because points
  // scored on another instance would not reach it.
  EXPECT_EQ(challenge->GetMechanics()[0]->GetManouver(), challenge->GetTracker()->FindManouver(CObjectId("Speed")));
  // The elements are reset before the start event, so the ride begins from a clean state.
  for (PlayElement* element : play.GetPlayElements()) element->Reset();
  EventRegistry::GetInstance()->RaiseEvent("Race/LifeTime/Start", nullptr, nullptr);
  rider.physics->m_fSpeed = 24.0f;
  // 60 steps of 1/30 s hold the speed at 24 for two seconds. One slower step and the end event
  // follow, so the points are read after the fast stretch is over and must have survived it.
  for (int i = 0; i < 60; ++i) play.UpdatePlayElements(1.0f / 30.0f, nullptr, 0);
  rider.physics->m_fSpeed = 5.0f;
  play.UpdatePlayElements(1.0f / 30.0f, nullptr, 0);
  EventRegistry::GetInstance()->RaiseEvent("Race/LifeTime/End", nullptr, nullptr);
  const Manouver* speed = challenge->GetTracker()->FindManouver(CObjectId("Speed"));
  ASSERT_NE(speed->GetResults(), nullptr);
  EXPECT_GT(speed->GetResults()->Points, 0.0f);
  ASSERT_NE(challenge->GetResults(), nullptr);
  EXPECT_EQ(challenge->GetResults()->Points, 0.0f);  // the plain mechanic scores nothing
  // Unlike the checks above this is an exact value from the rider's file, and it shows that the
  // settings reached the live element; changing the score there means changing it here.
  EXPECT_EQ(challenge->GetScoreToBeat(), 2500.0f);
  // Must come last: challenge and speed point into the elements deleted here.
  play.DeletePlayElements();
}

}  // namespace
