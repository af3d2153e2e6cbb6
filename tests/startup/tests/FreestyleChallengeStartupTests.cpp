// The "FreestyleChallenge" race configuration of the game folder with its rider's settings: the
// drift, jump, malus and stunt manoeuvres and the spare-time mechanic are read with every value, and
// the play elements made from both take their settings.
#include <gtest/gtest.h>

#include "challenges/ChallengePlayElement.h"
#include "challenges/DriftManouver.h"
#include "challenges/JumpManouver.h"
#include "challenges/MalusManouver.h"
#include "challenges/ManouverTracker.h"
#include "challenges/SpareTimeMechanic.h"
#include "challenges/StuntManouver.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "tests/startup/tests/ChallengeConfigTest.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"

namespace {

constexpr const char kRiderFile[] = "Data\\Race\\Challenges\\FreestyleChallengeRider.xml";

// The base fixture gets the configuration's name and the rider's file. The tests then read two
// sides under the same element ids: Params() for the race configuration, m_rider for the rider's
// own settings.
class FreestyleChallengeStartupTest : public startuptest::ChallengeConfigTest {
 protected:
  FreestyleChallengeStartupTest() : ChallengeConfigTest("FreestyleChallenge", kRiderFile) {}
  // Gives null both when the rider has no such element and when it is of another type, since
  // dynamic_cast passes a null through.
  const ManouverTrackerSettings* Tracker() const {
    return dynamic_cast<const ManouverTrackerSettings*>(m_rider->FindPlayElement(CObjectId("FreestyleManouvers")));
  }
};

TEST_F(FreestyleChallengeStartupTest, TheConfigurationListsTheFourManoeuvresAndTheSpareTime) {
  if (IsSkipped()) return;
  const auto* tracker = dynamic_cast<const ManouverTracker::Params*>(Params("FreestyleManouvers"));
  ASSERT_NE(tracker, nullptr);
  // The count is asserted before the indexed reads below. The order matters too: drift is 0, jump
  // 1, malus 2 and stunt 3, so reordering the configuration breaks these checks.
  ASSERT_EQ(tracker->Manouvers.Count(), 4);
  const auto* drift = dynamic_cast<const DriftManouver::Params*>(tracker->Manouvers[0]);
  ASSERT_NE(drift, nullptr);
  // 0.5 has an exact float form, as have the other values compared with EXPECT_EQ in these tests,
  // so no tolerance is needed.
  EXPECT_EQ(drift->StraightRoadMult, 0.5f);
  EXPECT_NE(dynamic_cast<const JumpManouver::Params*>(tracker->Manouvers[1]), nullptr);
  EXPECT_NE(dynamic_cast<const MalusManouver::Params*>(tracker->Manouvers[2]), nullptr);
  const auto* stunt = dynamic_cast<const StuntManouver::Params*>(tracker->Manouvers[3]);
  ASSERT_NE(stunt, nullptr);
  EXPECT_EQ(stunt->MinWheelieSpeed, 10.0f);
  for (const Manouver::Params* p : tracker->Manouvers) EXPECT_TRUE(p->RealTime);
  const auto* challenge = dynamic_cast<const ChallengePlayElement::Params*>(Params("FreestyleChallenge"));
  ASSERT_NE(challenge, nullptr);
  ASSERT_EQ(challenge->Mechanics.Count(), 2);
  EXPECT_NE(dynamic_cast<const SpareTimeMechanic::Params*>(challenge->Mechanics[1]), nullptr);
}

TEST_F(FreestyleChallengeStartupTest, TheRidersSettingsGiveTheTablesAndThePenalties) {
  if (IsSkipped()) return;
  const ManouverTrackerSettings* tracker = Tracker();
  ASSERT_NE(tracker, nullptr);
  const auto* jump = dynamic_cast<const JumpManouver::Settings*>(tracker->Find(CObjectId("Jump")));
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(jump->PitchBonus.Count(), 3);
  EXPECT_EQ(jump->YawBonus.Count(), 3);
  ASSERT_EQ(jump->RollBonus.Count(), 3);
  // Tries the roll table by its answers and not by its entries: a roll of -10 gives the full 1.0
  // and one of 25 gives 0.0.
  EXPECT_EQ(LookupThresholdValue(jump->RollBonus, -10.0f), 1.0f);
  EXPECT_EQ(LookupThresholdValue(jump->RollBonus, 25.0f), 0.0f);
  const auto* malus = dynamic_cast<const MalusManouver::Settings*>(tracker->Find(CObjectId("Malus")));
  ASSERT_NE(malus, nullptr);
  ASSERT_EQ(malus->RewindMalus.Count(), 3);
  // The malus is stored with its minus sign, so whoever applies it must add the value, not
  // subtract it.
  EXPECT_EQ(malus->RewindMalus[0], -50.0f);
  const auto* stunt = dynamic_cast<const StuntManouver::Settings*>(tracker->Find(CObjectId("Stunt")));
  ASSERT_NE(stunt, nullptr);
  EXPECT_EQ(stunt->RolloverStart.m_fThreshold, 60.0f);
  EXPECT_EQ(stunt->RolloverStep.Value, 150.0f);
  EXPECT_EQ(stunt->PoleActionCounterSettings.Phase.Count(), 2);
  const auto* drift = dynamic_cast<const DriftManouver::Settings*>(tracker->Find(CObjectId("Drift")));
  ASSERT_NE(drift, nullptr);
  EXPECT_EQ(drift->PostDamageDelay, 2.0f);
  EXPECT_EQ(drift->CounterSettings.Phase.Count(), 2);
  const auto* challenge =
      dynamic_cast<const ChallengePlayElementSettings*>(m_rider->FindPlayElement(CObjectId("FreestyleChallenge")));
  ASSERT_NE(challenge, nullptr);
  bool spare = false;
  for (const ChallengeMechanic::Settings* s : challenge->Mechanic) {
    // Mechanics of other types fail the cast and leave spare as it was. It starts false, so the
    // check below fails both for a missing spare-time entry and for one paying anything but 10 a
    // second.
    if (const auto* st = dynamic_cast<const SpareTimeMechanic::Settings*>(s)) spare = st->BonusForSpareSeconds == 10.0f;
  }
  EXPECT_TRUE(spare);
}

TEST_F(FreestyleChallengeStartupTest, TheTrackerMakesEveryManoeuvreWithItsSettings) {
  if (IsSkipped()) return;
  // Declared before the tracker, which is given pointers to its play component and physics: locals
  // are destroyed in reverse order, so the vehicle outlives the tracker.
  playtest::PlayVehicle<> vehicle(0);
  const auto* params = Params("FreestyleManouvers");
  ASSERT_NE(params, nullptr);
  ManouverTracker tracker;
  // The tracker takes both sides at once, the rider's settings and the configuration's parameters.
  // The four manoeuvres counted below match the four entries of the configuration.
  tracker.Init(vehicle.play.get(), vehicle.physics, nullptr, Tracker(), params);
  ASSERT_EQ(tracker.GetManouvers().Count(), 4);
  EXPECT_NE(dynamic_cast<DriftManouver*>(tracker.FindManouver(CObjectId("Drift"))), nullptr);
  EXPECT_NE(dynamic_cast<StuntManouver*>(tracker.FindManouver(CObjectId("Stunt"))), nullptr);
  tracker.StartAll();
  // Three steps of 0.1 make 0.3 seconds between StartAll and EndAll. Nothing is compared
  // afterwards: this part shows that the manoeuvres run through start, update and end with these
  // settings.
  for (int i = 0; i < 3; ++i) tracker.Update(0.1f, nullptr, 0);
  tracker.EndAll();
}

}  // namespace
