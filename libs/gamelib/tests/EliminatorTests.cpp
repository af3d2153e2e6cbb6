// The elimination schedule and who leaves the race at each tranche.
#include <gtest/gtest.h>

#include <vector>

#include "PlayElementTestSupport.h"
#include "gamelib/playelements/Eliminator.h"
#include "genericlib/events/RegistryMethodHandler.h"

namespace {

using elementtest::ElementRace;
using elementtest::ElementRider;
using elementtest::FakeElementAI;

// Each tranche is a time in seconds of the race and the number of riders it takes out. The
// interval and the number per tranche apply once the list is used up.
Eliminator::Params Schedule(std::vector<Eliminator::Tranche> tranches, float interval = 60.0f, int perTranche = 1) {
  Eliminator::Params params;
  params.DefaultInterval = interval;
  params.DefaultNumToKill = perTranche;
  for (const Eliminator::Tranche& t : tranches) params.EliminationTranche.PushBack(t);
  return params;
}

// Collects the announcements for the tests. The handler is bound to this object's address, so the
// log must stay where it was created; being declared last, the handler is destroyed before the
// vectors it writes to.
struct AnnounceLog {
  AnnounceLog() {
    handler.Bind(this, &AnnounceLog::OnEvent);
    handler.Subscribe("Race/Elimination", Eliminator::EliminationEventParams::GetMetadata());
  }
  void OnEvent(Eliminator::EliminationEventParams& p) {
    positions.push_back(p.m_uiPosition);
    sizes.push_back(p.m_uiEliminatedItemNumber);
  }
  std::vector<int> positions, sizes;
  RegistryMethodHandler<AnnounceLog, Eliminator::EliminationEventParams> handler;
};

TEST(Eliminator, TheScheduleContinuesEveryDefaultIntervalPastTheList) {
  ElementRace race;
  ElementRider<> rider;
  const Eliminator::Params params = Schedule({{30.0f, 2}, {50.0f, 1}}, 20.0f, 3);
  Eliminator* e = rider.Make<Eliminator>(params);
  EXPECT_FLOAT_EQ(e->TrancheTime(0), 30.0f);
  EXPECT_FLOAT_EQ(e->TrancheTime(1), 50.0f);
  // Past the list, the last listed time is the base: index 2 gives 50 + 20 = 70 and index 4 gives
  // 50 + 3 * 20 = 110.
  EXPECT_FLOAT_EQ(e->TrancheTime(2), 70.0f);
  EXPECT_FLOAT_EQ(e->TrancheTime(4), 110.0f);
  EXPECT_EQ(e->TrancheSize(3), 3);
  // The sum includes the tranche asked for: 2 + 1 from the list and the default 3.
  EXPECT_EQ(e->EliminatedUpTo(2), 6);

  const Eliminator::Params empty = Schedule({}, 45.0f, 1);
  Eliminator* none = rider.Make<Eliminator>(empty);
  EXPECT_FLOAT_EQ(none->TrancheTime(0), 45.0f) << "an empty list counts from 0";
}

TEST(Eliminator, SettingsReplaceTheConfiguredTranches) {
  ElementRace race;
  ElementRider<> rider;
  const Eliminator::Params params = Schedule({{30.0f, 2}});
  EliminatorSettings settings;
  settings.EliminationTranches.PushBack({10.0f, 1});
  settings.EliminationTranches.PushBack({15.0f, 1});
  Eliminator* e = rider.Make<Eliminator>(params, nullptr, &settings);
  // The configured list would have given 30 + 60 = 90 for index 1, so 15 shows that the settings
  // replaced it and were not appended.
  EXPECT_FLOAT_EQ(e->TrancheTime(1), 15.0f);
}

TEST(Eliminator, TwoTranchesPassedInOneStepFallOnTwoUpdates) {
  ElementRace race;
  ElementRider<> rider(0, 0, 0);
  const Eliminator::Params params = Schedule({{10.0f, 1}, {11.0f, 1}});
  Eliminator* e = rider.Make<Eliminator>(params);
  rider.bike.results.iPos = 0;  // safe: 10 riders
  race.RaceTime = 9.0f;
  e->Update(0.1f, nullptr, 10);
  EXPECT_EQ(e->GetNextTranche(), 0u);
  EXPECT_FLOAT_EQ(e->GetTimeToNext(), 1.0f);
  // At 12 s both 10 and 11 have passed, but an update handles one tranche, so the second waits for
  // the next call.
  race.RaceTime = 12.0f;
  e->Update(0.1f, nullptr, 10);
  EXPECT_EQ(e->GetNextTranche(), 1u);
  e->Update(0.1f, nullptr, 10);
  EXPECT_EQ(e->GetNextTranche(), 2u);
  e->Update(0.1f, nullptr, 10);
  // The list ends at 11 and the default interval is 60, so nothing is due at 12 s and the index
  // stays.
  EXPECT_EQ(e->GetNextTranche(), 2u) << "the next falls at 71";
}

TEST(Eliminator, EachPositionMeetsItsFateAtATranche) {
  // Positions count from 0. With 6 riders and 2 to leave, places 4 and 5 are out and place 6 - 2 -
  // 1 = 3 is the last safe one, which makes the announcement. With 4 riders and 3 to leave, that
  // place is 0, and the race ends although the leader is not eliminated.
  struct Case {
    const char* what;
    int count, tranche, position;
    KIV::uint16 flags;
    bool eliminated, deactivated, raceEnds, announced;
  } cases[] = {
      {"a computer rider in the zone", 6, 2, 5, CZL_PhysicsComponent::kFlagAI, true, true, false, false},
      {"the human in the zone", 6, 2, 4, CZL_PhysicsComponent::kFlagHuman, true, false, true, false},
      {"the last safe place announces", 6, 2, 3, CZL_PhysicsComponent::kFlagAI, false, false, false, true},
      {"a safe rider further ahead", 6, 2, 1, CZL_PhysicsComponent::kFlagHuman, false, false, false, false},
      {"4 riders, 3 out: the leader announces and the race ends", 4, 3, 0, CZL_PhysicsComponent::kFlagHuman, false,
       false, true, true},
  };
  for (const Case& c : cases) {
    // Built anew for each case, because the end of the race and the tranche index would carry
    // over.
    ElementRace race;
    ElementRider<> rider(0, c.flags, 0);
    FakeElementAI ai;
    FakeElementAI& component = ai;
    AnnounceLog log;
    const Eliminator::Params params = Schedule({{10.0f, c.tranche}});
    Eliminator* e = rider.Make<Eliminator>(params, &component);
    rider.bike.results.iPos = c.position;
    // Just past the tranche at 10 s, so the single update below handles it.
    race.RaceTime = 10.5f;
    e->Update(0.1f, nullptr, c.count);
    EXPECT_EQ(ai.eliminated, c.eliminated) << c.what;
    EXPECT_EQ(!rider.bike.vehicle->IsActive, c.deactivated) << c.what;
    EXPECT_EQ(race.EndRace, c.raceEnds) << c.what;
    // A rider that does not announce must leave the log empty, so the whole list is compared.
    EXPECT_EQ(log.positions, c.announced ? std::vector<int>{c.position} : std::vector<int>{}) << c.what;
    if (c.announced) {
      // The event carries the number of riders leaving, not the number left.
      EXPECT_EQ(log.sizes[0], c.tranche) << c.what;
    }
    // The index moves on whatever happened to the rider, so the same tranche is not judged twice.
    EXPECT_EQ(e->GetNextTranche(), 1u) << c.what;
  }
}

}  // namespace
