// The penalty flags: cuts counted by the ride-through and black flags, the warning that may void a
// lap, serving the ride-through in the pit lane, and the black flag's marks on the rider.
#include <gtest/gtest.h>

#include "FlagTestSupport.h"
#include "gamelib/play/flags/PenaltyFlags.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "net/BitStream.h"

namespace {

using flagtest::FakeFlagAI;
using flagtest::FlagEventLog;
using flagtest::FlagRider;

// Raises the cut on the shared event registry instead of calling a flag, so one call reaches
// whichever flags a test has made. The tests check the flags straight after it and so rely on the
// handlers running before RaiseEvent returns.
void Cut(int vehicle) {
  CutTrackDetector::TrackCutEventParams params(vehicle);
  params.m_fCutSeverity = 1.0f;
  EventRegistry::GetInstance()->RaiseEvent("Race/Vehicle/CutTrack", CutTrackDetector::TrackCutEventParams::GetMetadata(),
                                           &params);
}

// Fits paths whose handlers take VehicleEventParams. The end of a lap has its own parameter type,
// so the test that needs it raises that event by hand.
void VehicleEvent(const char* path, int vehicle) {
  CAbsRace::VehicleEventParams params(vehicle, CObjectId());
  EventRegistry::GetInstance()->RaiseEvent(path, CAbsRace::VehicleEventParams::GetMetadata(), &params);
}

// F can't be deduced from the argument and has to be named in the call. Apart from Id, the
// parameters keep their defaults, and several tests depend on those, such as the black flag's cut
// count and check distance.
template <class F>
typename F::Params WithId(const char* id) {
  typename F::Params params;
  params.Id = CObjectId(id);
  return params;
}

// The same zero is read in two ways: the ride-through goes up on the vehicle's first cut, while
// the black flag goes on counting but never acts on the count.
TEST(PenaltyFlags, ZeroCutsToRaiseRaisesTheRideThroughAtOnceButSwitchesTheBlackFlagRuleOff) {
  FlagRider rider;
  auto rideParams = WithId<RideThroughFlag>("RideThroughFlag");
  rideParams.NumCutsToRaise = 0;
  auto blackParams = WithId<BlackFlag>("BlackFlag");
  blackParams.NumCutsToRaise = 0;
  RideThroughFlag* ride = rider.MakeFlag<RideThroughFlag>(rideParams);
  BlackFlag* black = rider.MakeFlag<BlackFlag>(blackParams);
  Cut(1);
  EXPECT_FALSE(ride->IsRaised()) << "another vehicle's cut";
  Cut(0);
  EXPECT_TRUE(ride->IsRaised());
  // With the earlier Cut(0) these make six. Cut(1) is not among them, so a count of seven would
  // mean that another vehicle's cut had been booked.
  for (int i = 0; i < 5; ++i) Cut(0);
  EXPECT_FALSE(black->IsRaised());
  EXPECT_EQ(black->CurrentNumCuts, 6u);
}

TEST(PenaltyFlags, ACutInThePitLaneRaisesTheRideThroughAndTheNextUpdateLowersIt) {
  FlagRider rider;
  FakeFlagAI ai;
  ai.inPitLane = true;
  FakeFlagAI& component = ai;
  auto params = WithId<RideThroughFlag>("RideThroughFlag");
  params.NumCutsToRaise = 1;
  RideThroughFlag* ride = rider.MakeFlag<RideThroughFlag>(params, &component);
  auto blackParams = WithId<BlackFlag>("BlackFlag");
  BlackFlag* black = rider.MakeFlag<BlackFlag>(blackParams, &component);
  // Has to be listening before the cut, because the raise happens inside Cut and not in the later
  // Update.
  FlagEventLog log({"RideThroughFlagRaised", "RideThroughFlagLowered"});
  Cut(0);
  EXPECT_TRUE(black->NeedsRideThrough);
  // The AI component reports the pit lane, so this one update lowers the flag and clears its
  // count. The black flag is never updated here: its values change through the ride-through being
  // lowered.
  ride->Update(0.1f, nullptr, 0);
  EXPECT_FALSE(ride->IsRaised());
  EXPECT_EQ(ride->CurrentNumCuts, 0u);
  EXPECT_EQ(log.events, (std::vector<std::string>{"RideThroughFlagRaised", "RideThroughFlagLowered"}));
  EXPECT_FALSE(black->NeedsRideThrough) << "served";
  EXPECT_EQ(black->CurrentNumCuts, 0u) << "serving forgives the black flag's cuts";
}

// A raised ride-through holds outside the pit lane: the flag asks the AI component it was last set up
// with, set up again with another one or none, and not the one of an earlier set-up.
TEST(PenaltyFlags, TheRideThroughAsksThePitLaneOfTheAIComponentOfItsLastSetUp) {
  FlagRider rider;
  FakeFlagAI inLane;
  inLane.inPitLane = true;
  FakeFlagAI onTrack;
  auto params = WithId<RideThroughFlag>("RideThroughFlag");
  params.NumCutsToRaise = 1;
  RideThroughFlag* ride = rider.MakeFlag<RideThroughFlag>(params, &onTrack);
  Cut(0);
  ASSERT_TRUE(ride->IsRaised());
  // The field holds is the answer expected from ShouldBeRaised while the flag is up: false means
  // the ride-through counts as served.
  struct Case {
    const char* name;
    GameObjectComponent* ai;
    bool holds;
  };
  // The answers alternate, so a flag that kept the component of an earlier set-up would fail on
  // the next case.
  for (const Case& c : {Case{"in the pit lane", &inLane, false}, Case{"on the track", &onTrack, true},
                        Case{"in the pit lane again", &inLane, false}, Case{"without an AI component", nullptr, true}}) {
    // Asks the rule directly, since Update would lower the flag in the first case and leave
    // nothing raised for the others.
    ride->Init(rider.bike.play.get(), rider.bike.physics, c.ai, nullptr, &params);
    EXPECT_EQ(ride->ShouldBeRaised(0.1f, nullptr, 0), c.holds) << c.name;
  }
}

// The rider is flagged as AI, so the penalty shows only in the results and the collision switch;
// the flag itself stays down and sends no event.
TEST(PenaltyFlags, AnAICuttingThreeTimesIsMarkedAndLosesCollisionsButHearsNoFlag) {
  FlagRider rider(0, CZL_PhysicsComponent::kFlagAI);
  auto params = WithId<BlackFlag>("BlackFlag");
  BlackFlag* black = rider.MakeFlag<BlackFlag>(params);
  FlagEventLog log({"BlackFlagRaised", "BlackFlagLowered"});
  // NumCutsToRaise is not set here, so the third cut reaches the default limit.
  for (int i = 0; i < 3; ++i) Cut(0);
  EXPECT_FALSE(black->IsRaised());
  EXPECT_TRUE(log.events.empty());
  EXPECT_TRUE(rider.bike.results.bBlackFlag);
  EXPECT_FALSE(rider.bike.physics->m_enableCollisionsBetweenVehicles);
  // An update must not give the collisions back just because the flag is down; only the Reset
  // below does that.
  black->Update(0.1f, nullptr, 0);
  EXPECT_FALSE(rider.bike.physics->m_enableCollisionsBetweenVehicles) << "never lowered";
  black->Reset();
  EXPECT_TRUE(rider.bike.physics->m_enableCollisionsBetweenVehicles) << "the race settings' value";
}

TEST(PenaltyFlags, AWrongWayRespawnRaisesTheBlackFlagForGood) {
  FlagRider rider;
  auto params = WithId<BlackFlag>("BlackFlag");
  BlackFlag* black = rider.MakeFlag<BlackFlag>(params);
  VehicleEvent("Race/Vehicle/Flags/WrongWayRespawned", 0);
  EXPECT_TRUE(black->IsRaised());
  EXPECT_TRUE(rider.bike.results.bBlackFlag);
  EXPECT_FALSE(rider.bike.physics->m_enableCollisionsBetweenVehicles);
  black->Update(0.1f, nullptr, 0);
  EXPECT_TRUE(black->IsRaised()) << "the rule never lowers it";
}

// Two conditions must hold together: a lap completed since the ride-through was raised, and the
// finish line close enough. Each is first tested with the other missing.
TEST(PenaltyFlags, AnUnservedRideThroughRaisesTheBlackFlagNearTheEnd) {
  FlagRider rider;
  auto params = WithId<BlackFlag>("BlackFlag");
  BlackFlag* black = rider.MakeFlag<BlackFlag>(params);
  // No ride-through flag exists in this test; the black flag learns of one from the event alone.
  VehicleEvent("Race/Vehicle/Flags/RideThroughFlagRaised", 0);
  // 20 is already inside the check distance, so only the missing lap keeps the flag down.
  rider.bike.play->RealDistanceFromFinishLine = 20.0f;
  black->Update(0.1f, nullptr, 0);
  EXPECT_FALSE(black->IsRaised()) << "no lap done with it yet";
  CAbsRace::EndLapEventParams lap(0);
  EventRegistry::GetInstance()->RaiseEvent("Race/Session/Vehicle/EndLap", CAbsRace::EndLapEventParams::GetMetadata(),
                                           &lap);
  EXPECT_EQ(black->LapsDoneWithRideThrough, 1u);
  // The limit is exclusive: at 30 the flag stays down, at 29 it goes up.
  rider.bike.play->RealDistanceFromFinishLine = 30.0f;
  black->Update(0.1f, nullptr, 0);
  EXPECT_FALSE(black->IsRaised()) << "not yet within the check distance";
  rider.bike.play->RealDistanceFromFinishLine = 29.0f;
  black->Update(0.1f, nullptr, 0);
  EXPECT_TRUE(black->IsRaised());
}

TEST(PenaltyFlags, TheWarningVoidsOnlyTheFirstLapAndGivesWayToTheRideThrough) {
  FlagRider rider;
  CAbsVehicleData data;
  data.Vehicle = rider.bike.vehicle.get();
  data.Results = &rider.bike.results;
  // The flag reaches the lap data through the race's slot for vehicle 0, so the slot must be
  // filled before the first cut.
  rider.race.VehicleData[0] = &data;
  auto params = WithId<BlackAndWhiteFlag>("BlackAndWhiteFlag");
  params.InvalidatesLap = true;
  BlackAndWhiteFlag* warning = rider.MakeFlag<BlackAndWhiteFlag>(params);
  Cut(0);
  EXPECT_TRUE(warning->IsRaised());
  EXPECT_FALSE(data.ValidLap);
  EXPECT_TRUE(data.NoBestLap);
  // Put back by hand so that a second voiding would show up.
  data.ValidLap = true;
  data.NoBestLap = false;
  Cut(0);
  EXPECT_TRUE(data.ValidLap) << "the flag is already up";

  // A ride-through flag added later is found; once it is up the warning is lowered.
  auto rideParams = WithId<RideThroughFlag>("RideThroughFlag");
  rideParams.NumCutsToRaise = 1;
  RideThroughFlag* ride = rider.MakeFlag<RideThroughFlag>(rideParams);
  Cut(0);
  ASSERT_TRUE(ride->IsRaised());
  warning->Update(0.1f, nullptr, 0);
  EXPECT_FALSE(warning->IsRaised());
  // data is declared after rider and therefore destroyed first; clearing the slot keeps the race
  // from holding a dangling pointer while rider is torn down.
  rider.race.VehicleData[0] = nullptr;
}

TEST(PenaltyFlags, StatesRoundTripAndACutStreamChangesNothing) {
  FlagRider rider;
  auto params = WithId<BlackFlag>("BlackFlag");
  BlackFlag* black = rider.MakeFlag<BlackFlag>(params);
  // Values a new flag would not hold, so the copy can only have them from the stream.
  black->CurrentNumCuts = 2;
  black->NeedsRideThrough = true;
  black->LapsDoneWithRideThrough = 4;
  NET::BitStream stream;
  black->WriteState(stream);
  stream.SetPosition(0);
  FlagRider other;
  BlackFlag* copy = other.MakeFlag<BlackFlag>(params);
  copy->ReadState(stream);
  EXPECT_FALSE(stream.HasFailed());
  EXPECT_EQ(copy->CurrentNumCuts, 2u);
  EXPECT_TRUE(copy->NeedsRideThrough);
  EXPECT_EQ(copy->LapsDoneWithRideThrough, 4u);

  // Holds three of the five fields: a bit, a 32-bit count of 9 and another bit. A reader that
  // stored fields as they arrived would leave 9 in place of the 2 restored above.
  NET::BitStream cut;
  cut.WriteBit(false);
  cut.WriteUInt32(9);
  cut.WriteBit(false);
  cut.SetPosition(0);
  copy->ReadState(cut);
  EXPECT_EQ(copy->CurrentNumCuts, 2u) << "the five fields are applied only together";
  EXPECT_TRUE(copy->NeedsRideThrough);
}

}  // namespace
