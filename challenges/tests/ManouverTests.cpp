// The manoeuvre framework: the tracker's creation of its manoeuvres, the start rule, the per-frame
// updates, the race's events and the results records.
#include <gtest/gtest.h>

#include <functional>

#include "challenges/ManouverTracker.h"
#include "challenges/tests/ChallengeTestSupport.h"

namespace {

using challengetest::CountingManouver;
using challengetest::MakeParams;
using challengetest::MakeSettings;
using challengetest::TrackedVehicle;

// Three settings records and four params entries give two manoeuvres. "NoSettings" has no settings
// of its Id, and "Base" has settings but its base params record creates nothing. The survivors
// keep the order of the params list without gaps, so B, the fourth entry, ends up at index 1.
TEST(ManouverTrackerTest, MakesOneManouverPerParamsEntryWithSettings) {
  TrackedVehicle v;
  v.params.Manouvers.PushBack(MakeParams("A"));
  v.params.Manouvers.PushBack(MakeParams("NoSettings"));
  v.params.Manouvers.PushBack(MakeParams<Manouver::Params>("Base"));  // the base record makes none
  v.params.Manouvers.PushBack(MakeParams("B"));
  v.settings.ManouverSettings.PushBack(MakeSettings("A"));
  v.settings.ManouverSettings.PushBack(MakeSettings("B"));
  v.settings.ManouverSettings.PushBack(MakeSettings("Base"));
  ManouverTracker& tracker = v.Build();
  // Asserted rather than expected, since the lines below index both manoeuvres.
  ASSERT_EQ(tracker.GetManouvers().Count(), 2);
  EXPECT_EQ(v.At(0)->GetParams()->Id, CObjectId("A"));
  EXPECT_EQ(v.At(1)->GetParams()->Id, CObjectId("B"));
  EXPECT_TRUE(v.At(0)->IsActive());
  EXPECT_EQ(tracker.FindManouver(CObjectId("B")), v.At(1));
  EXPECT_EQ(tracker.FindManouver(CObjectId("NoSettings")), nullptr);
}

// Both settings records carry the Id "A", so only the search order decides which one the manoeuvre
// gets. The check compares pointers, not values.
TEST(ManouverTrackerTest, TheRunTimeSettingsAreSearchedFirst) {
  TrackedVehicle v;
  v.params.Manouvers.PushBack(MakeParams("A"));
  v.settings.ManouverSettings.PushBack(MakeSettings("A", 1.0f));
  Manouver::Settings* runTime = MakeSettings("A", 2.0f);
  v.settings.m_runTimeSettings.PushBack(runTime);
  v.Build();
  EXPECT_EQ(v.At(0)->GetSettings(), runTime);
  // The manoeuvre still points at the run-time settings, so the tracker has to go before they are
  // freed. The test deletes this record itself.
  v.tracker.reset();
  MemDelete(runTime);
}

// The tracker is initialised by hand instead of through Build, and no settings record is added.
// The entry for "A" is then skipped, and Init has to cope with null for its third and fourth
// arguments.
TEST(ManouverTrackerTest, WithoutSettingsNoManouverIsMade) {
  TrackedVehicle v;
  v.params.Manouvers.PushBack(MakeParams("A"));
  ManouverTracker tracker;
  tracker.Init(v.vehicle.play.get(), v.vehicle.physics, nullptr, nullptr, &v.params);
  EXPECT_EQ(tracker.GetManouvers().Count(), 0);
}

// The third argument of MakeParams makes A exclusive. A manoeuvre counts as running while its
// counter holds a potential increment, so setting A's to 1 is enough to start it.
TEST(ManouverTrackerTest, ARunningExclusiveManouverBlocksTheOthersAndAbortsThemWhenItScores) {
  TrackedVehicle v;
  v.params.Manouvers.PushBack(MakeParams("A", false, true));
  v.params.Manouvers.PushBack(MakeParams("B"));
  v.settings.ManouverSettings.PushBack(MakeSettings("A"));
  v.settings.ManouverSettings.PushBack(MakeSettings("B"));
  v.Build();
  Manouver& a = *v.At(0);
  Manouver& b = *v.At(1);
  // B gets both banked points (2) and a pending increment (3), so the checks below can tell an
  // abort, which drops only the pending part, from a full reset.
  b.GetCounter().AddPoints(2.0f);
  b.GetCounter().SetPotentialIncrement(3.0f);
  a.GetCounter().SetPotentialIncrement(1.0f);
  EXPECT_TRUE(a.IsRunning());
  // The refusal alone does not touch B: its pending 3 is still there afterwards.
  EXPECT_FALSE(b.CanScore());  // blocked while A runs
  EXPECT_EQ(b.GetCounter().GetPotentialIncrement(), 3.0f);
  // CanScore is more than a query. Asked of the running exclusive manoeuvre, it clears the pending
  // increments of the others, so the order of these checks matters. B's pending value goes from 3
  // to 0, while its score of 2 and A's own pending 1 stay.
  EXPECT_TRUE(a.CanScore());   // A scoring again aborts B's action
  EXPECT_EQ(b.GetCounter().GetPotentialIncrement(), 0.0f);
  EXPECT_EQ(b.GetCounter().GetScore(), 2.0f);
  EXPECT_EQ(a.GetCounter().GetPotentialIncrement(), 1.0f);
}

// The block works whichever of the two comes first in the list: A runs and stops B, then the roles
// are swapped.
TEST(ManouverTrackerTest, TwoExclusiveManouversBlockEachOther) {
  TrackedVehicle v;
  v.params.Manouvers.PushBack(MakeParams("A", false, true));
  v.params.Manouvers.PushBack(MakeParams("B", false, true));
  v.settings.ManouverSettings.PushBack(MakeSettings("A"));
  v.settings.ManouverSettings.PushBack(MakeSettings("B"));
  v.Build();
  Manouver& a = *v.At(0);
  Manouver& b = *v.At(1);
  a.GetCounter().SetPotentialIncrement(1.0f);
  EXPECT_FALSE(b.CanScore());
  // Taking A's potential increment back to zero ends its run. Without this step B would still be
  // blocked, and the last check would fail.
  a.GetCounter().SetPotentialIncrement(0.0f);
  b.GetCounter().SetPotentialIncrement(1.0f);
  EXPECT_FALSE(a.CanScore());
  EXPECT_TRUE(b.CanScore());
}

// The second argument of MakeParams marks a manoeuvre as real-time. Two tracker updates reach that
// one twice and the event-driven one not at all, though both are active in the same tracker.
TEST(ManouverTrackerTest, OnlyRealTimeManouversAreUpdated) {
  TrackedVehicle v;
  v.params.Manouvers.PushBack(MakeParams("RealTime", true));
  v.params.Manouvers.PushBack(MakeParams("EventDriven", false));
  v.settings.ManouverSettings.PushBack(MakeSettings("RealTime"));
  v.settings.ManouverSettings.PushBack(MakeSettings("EventDriven"));
  ManouverTracker& tracker = v.Build();
  tracker.Update(0.1f, nullptr, 0);
  tracker.Update(0.1f, nullptr, 0);
  EXPECT_EQ(v.At<CountingManouver>(0)->updates, 2);
  EXPECT_EQ(v.At<CountingManouver>(1)->updates, 0);
}

TEST(ManouverTrackerTest, NothingScoresOrUpdatesWhileTheRaceIsAReplay) {
  challengetest::CurrentRace race;
  TrackedVehicle v;
  v.params.Manouvers.PushBack(MakeParams("RealTime", true));
  v.settings.ManouverSettings.PushBack(MakeSettings("RealTime"));
  ManouverTracker& tracker = v.Build();
  // The flag is raised after Build and lowered again below, with no rebuild or reset in between.
  // Update and CanScore therefore have to look at the race on each call and not keep an answer
  // from creation.
  race.race->Replay = true;
  tracker.Update(0.1f, nullptr, 0);
  EXPECT_EQ(v.At<CountingManouver>(0)->updates, 0);
  EXPECT_FALSE(v.At(0)->CanScore());
  race.race->Replay = false;
  EXPECT_TRUE(v.At(0)->CanScore());
}

// "Appended" leaves AppendVehicleName at its default and listens on the path with the vehicle's
// name added, here Test/Activate/Vehicle_3 for vehicle number 3. "Plain" listens on the bare path.
// The counts are running totals: the first raise gives 0 and 1, the second adds one to each.
TEST(ManouverTest, TheActivationPathCarriesTheVehicleNameWhenAsked) {
  TrackedVehicle v(3);
  Manouver::Params* appended = MakeParams("Appended");
  appended->ActivationMessagePath = "Test/Activate";
  Manouver::Params* plain = MakeParams("Plain");
  plain->ActivationMessagePath = "Test/Activate";
  plain->AppendVehicleName = false;
  v.params.Manouvers.PushBack(appended);
  v.params.Manouvers.PushBack(plain);
  v.settings.ManouverSettings.PushBack(MakeSettings("Appended"));
  v.settings.ManouverSettings.PushBack(MakeSettings("Plain"));
  v.Build();
  challengetest::Raise("Test/Activate");
  EXPECT_EQ(v.At<CountingManouver>(0)->activations, 0);
  EXPECT_EQ(v.At<CountingManouver>(1)->activations, 1);
  challengetest::Raise("Test/Activate/Vehicle_3");  // also heard on the parent path
  EXPECT_EQ(v.At<CountingManouver>(0)->activations, 1);
  EXPECT_EQ(v.At<CountingManouver>(1)->activations, 2);
}

// The second argument of MakeSettings is the damage threshold: 0.2 for A, and a negative value for
// the manoeuvre that damage must not abort.
TEST(ManouverTest, RewindRespawnAndDamageAbortTheAction) {
  TrackedVehicle v(1);
  v.params.Manouvers.PushBack(MakeParams("A"));
  v.params.Manouvers.PushBack(MakeParams("NoThreshold"));
  v.settings.ManouverSettings.PushBack(MakeSettings("A", 0.2f));
  v.settings.ManouverSettings.PushBack(MakeSettings("NoThreshold", -1.0f));
  v.Build();
  Manouver& a = *v.At(0);
  Manouver& none = *v.At(1);
  // The event record lives on the lambda's stack and the counters are read straight after the
  // raise, so the handlers have to run before Raise returns.
  auto damage = [](float quote) {
    DamageComponent::DamageEventParams params;
    params.m_fDamageQuote = quote;
    challengetest::Raise("Race/Damage", DamageComponent::DamageEventParams::GetMetadata(), &params);
  };
  // The comparison with the threshold is strict: damage of exactly 0.2 leaves the action alone,
  // 0.25 aborts it. A respawn counts only when its path names this vehicle, number 1.
  const struct {
    const char* what;
    std::function<void()> raise;
    bool aborts;
  } cases[] = {
      {"damage at the threshold", [&] { damage(0.2f); }, false},
      {"damage above it", [&] { damage(0.25f); }, true},
      {"rewind", [] { challengetest::Raise("Race/Rewind"); }, true},
      {"own respawn", [] { challengetest::Raise("Race/Respawn/Vehicle_1"); }, true},
      {"another's respawn", [] { challengetest::Raise("Race/Respawn/Vehicle_2"); }, false},
  };
  for (const auto& c : cases) {
    // Set again for each case, because an aborting case leaves zero behind. Without it, "another's
    // respawn" would find 0 instead of 4 and fail.
    a.GetCounter().SetPotentialIncrement(4.0f);
    c.raise();
    EXPECT_EQ(a.GetCounter().GetPotentialIncrement(), c.aborts ? 0.0f : 4.0f) << c.what;
  }
  // With the threshold at -1, even damage of 100 keeps the pending 4. The negative value switches
  // the check off and is not compared as a number, since 100 lies above it.
  none.GetCounter().SetPotentialIncrement(4.0f);
  damage(100.0f);
  EXPECT_EQ(none.GetCounter().GetPotentialIncrement(), 4.0f);
}

TEST(ManouverTest, AfterTheRaceEndsNothingScoresAndEveryCommitRan) {
  TrackedVehicle v;
  v.params.Manouvers.PushBack(MakeParams("A"));
  v.params.Manouvers.PushBack(MakeParams("B"));
  v.settings.ManouverSettings.PushBack(MakeSettings("A"));
  v.settings.ManouverSettings.PushBack(MakeSettings("B"));
  ManouverTracker& tracker = v.Build();
  tracker.StartAll();
  EXPECT_TRUE(v.At(0)->HasStarted());
  v.At(0)->GetCounter().SetPotentialIncrement(7.5f);
  tracker.EndAll();
  // The commit runs once for each manoeuvre, also for B, which had nothing pending.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(v.At(i)->HasEnded());
    EXPECT_FALSE(v.At(i)->CanScore());
    EXPECT_EQ(v.At<CountingManouver>(i)->commits, 1);
  }
  // EndAll turns the pending 7.5 into points, and the record reads 7 because the fraction is
  // dropped.
  EXPECT_EQ(v.Points("A"), 7.0f);
  // Reset undoes the ending: scoring is allowed again and the points in the results record go back
  // to zero, so one tracker can serve another run.
  tracker.Reset();
  EXPECT_FALSE(v.At(0)->HasEnded());
  EXPECT_TRUE(v.At(0)->CanScore());
  EXPECT_EQ(v.Points("A"), 0.0f);
}

// One settings record serves both entries, and both manoeuvres point at the same results record,
// so the custom results list grows by one and not two.
TEST(ManouverTest, TwoManouversOfOneIdShareOneResultsRecord) {
  TrackedVehicle v;
  v.params.Manouvers.PushBack(MakeParams("Same"));
  v.params.Manouvers.PushBack(MakeParams("Same"));
  v.settings.ManouverSettings.PushBack(MakeSettings("Same"));
  v.Build();
  ASSERT_EQ(v.tracker->GetManouvers().Count(), 2);
  EXPECT_EQ(v.At(0)->GetResults(), v.At(1)->GetResults());
  EXPECT_EQ(v.vehicle.results.m_CustomResults.Count(), 1);
  v.At(0)->GetCounter().AddPoints(3.0f);
  v.At(1)->GetCounter().AddPoints(-1.5f);
  // The shared record gathers what both counters add: 3.0 - 1.5 = 1.5, read back as 1 without the
  // fraction.
  EXPECT_EQ(v.Points("Same"), 1.0f);
}

// The first call for an Id appends a record and later calls return that same one, so three calls
// with X, X and Y leave two entries.
TEST(ManouverResultsTest, FindOrCreateTakesOnlyAManouverRecordOfThatId) {
  CustomVehicleResultsList list;
  ManouverResults* first = FindOrCreateManouverResults(list, CObjectId("X"));
  ASSERT_NE(first, nullptr);
  first->Points = 5.0f;
  EXPECT_EQ(FindOrCreateManouverResults(list, CObjectId("X")), first);
  EXPECT_NE(FindOrCreateManouverResults(list, CObjectId("Y")), first);
  EXPECT_EQ(list.Count(), 2);
  // The clone is a separate record that carries the points and the Id. It is not in the list, so
  // it needs its own delete.
  CustomVehicleResults* copy = first->Clone();
  EXPECT_EQ(static_cast<ManouverResults*>(copy)->Points, 5.0f);
  EXPECT_EQ(copy->GetId(), CObjectId("X"));
  DeleteCustomVehicleResults(copy);
  // The list holds bare pointers. The records are deleted first and the list's storage freed
  // afterwards; the other way round the pointers would be lost.
  for (CustomVehicleResults* r : list) DeleteCustomVehicleResults(r);
  list.Free();
}

TEST(ManouverTrackerTest, AVehicleWithoutPlayResultsKeepsThePointsInTheCounter) {
  TrackedVehicle v;
  // Cleared before Build, because the manoeuvres look up their results record while they are
  // created. With none to write to, the counter still keeps its score of 2.
  v.vehicle.play->Results = nullptr;
  v.params.Manouvers.PushBack(MakeParams("A"));
  v.settings.ManouverSettings.PushBack(MakeSettings("A"));
  v.Build();
  EXPECT_EQ(v.At(0)->GetResults(), nullptr);
  v.At(0)->GetCounter().AddPoints(2.0f);
  EXPECT_EQ(v.At(0)->GetCounter().GetScore(), 2.0f);
}

}  // namespace
