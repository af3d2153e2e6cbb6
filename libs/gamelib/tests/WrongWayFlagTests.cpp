// The wrong-way flag: the facing test, the time before raising, and both kinds of respawn.
#include <gtest/gtest.h>

#include "FlagTestSupport.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/flags/WrongWayFlag.h"
#include "net/BitStream.h"

namespace {

using flagtest::FakeFlagAI;
using flagtest::FlagEventLog;
using flagtest::FlagRider;

FlagEventLog WrongWayLog() {
  return FlagEventLog({"WrongWayFlagRaised", "WrongWayFlagLowered", "WrongWayRespawned"});
}

// The minimum time is in the unit of Update's first argument. Tests pass a large time or distance,
// such as 100 or 1000, to keep that limit out of reach while they look at something else.
WrongWayFlag::Params Config(float minTime, float distance, bool respawn = true) {
  WrongWayFlag::Params params;
  params.Id = CObjectId("WrongWayFlag");
  params.MinTimeBeforeRaise = minTime;
  params.MaxWrongWayDistanceBeforeRespawn = distance;
  params.Respawn = respawn;
  return params;
}

// The track runs along +z, so the dot product is simply the z of the facing: -0.8 is wrong, while
// exactly -0.5 is not, as the comparison is strict.
TEST(WrongWayFlag, OnlyFacingFurtherBackThanHalfCountsAsWrong) {
  struct Case {
    playtest::V3 forward;
    bool wrong;
  } cases[] = {
      {{0.0f, 0.0f, 1.0f}, false},        // along the track
      {{1.0f, 0.0f, 0.0f}, false},        // a right angle: dot 0
      {{0.8660254f, 0.0f, -0.5f}, false},  // dot exactly -0.5
      {{0.6f, 0.0f, -0.8f}, true},
      {{0.0f, 0.0f, -1.0f}, true},
  };
  for (const Case& c : cases) {
    // A new rider for each case, so that no wrong-way time carries over from the case before.
    FlagRider rider;
    const WrongWayFlag::Params params = Config(100.0f, 1000.0f);
    WrongWayFlag* flag = rider.MakeFlag<WrongWayFlag>(params);
    rider.Face(c.forward);
    flag->Update(0.25f, nullptr, 0);
    // -1 means not going the wrong way. The first wrong update counts from 0, not from -1, and so
    // gives 0.25 rather than -0.75.
    EXPECT_FLOAT_EQ(flag->CurrentWrongWayTime, c.wrong ? 0.25f : -1.0f) << c.forward.x << " " << c.forward.z;
  }
}

TEST(WrongWayFlag, RisesTheUpdateAfterTheTimeReachesTheMinimumAndFallsOnceFacingForward) {
  FlagRider rider;
  const WrongWayFlag::Params params = Config(2.0f, 1000.0f);
  WrongWayFlag* flag = rider.MakeFlag<WrongWayFlag>(params);
  FlagEventLog log = WrongWayLog();
  rider.Face({0.0f, 0.0f, -1.0f});
  std::vector<float> times;
  // The fourth update brings the time to 2.0, yet the flag stays down: the check uses the time
  // left by earlier updates, so the fifth one raises it.
  for (int i = 0; i < 4; ++i) {
    flag->Update(0.5f, nullptr, 0);
    times.push_back(flag->CurrentWrongWayTime);
    EXPECT_FALSE(flag->IsRaised()) << i;
  }
  // Exact comparison of floats works here because multiples of 0.5 have no rounding error.
  EXPECT_EQ(times, (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f}));
  flag->Update(0.5f, nullptr, 0);
  EXPECT_TRUE(flag->IsRaised());
  // The rider has not been moved, so the start point is where it was placed, at z 50.
  EXPECT_FLOAT_EQ(flag->WrongWayStartPoint.z, 50.0f);
  rider.Face({0.0f, 0.0f, 1.0f});
  // Facing forward resets the time at once, but the flag is lowered only by an update that finds
  // the time already reset.
  flag->Update(0.5f, nullptr, 0);
  EXPECT_FLOAT_EQ(flag->CurrentWrongWayTime, -1.0f);
  EXPECT_TRUE(flag->IsRaised()) << "lowered one update later";
  flag->Update(0.5f, nullptr, 0);
  EXPECT_FALSE(flag->IsRaised());
  EXPECT_EQ(log.events, (std::vector<std::string>{"WrongWayFlagRaised", "WrongWayFlagLowered"}));
}

TEST(WrongWayFlag, WithoutRespawnItOnlyWarns) {
  FlagRider rider;
  FakeFlagAI ai;
  ai.mayRespawn = ai.mayRespawnHere = true;
  FakeFlagAI& component = ai;
  // With both limits at 0 a respawn would be due as early as possible, and the AI permits it as
  // well, so only the false in the last argument holds it back.
  const WrongWayFlag::Params params = Config(0.0f, 0.0f, false);
  WrongWayFlag* flag = rider.MakeFlag<WrongWayFlag>(params, &component);
  FlagEventLog log = WrongWayLog();
  rider.Face({0.0f, 0.0f, -1.0f});
  for (int i = 0; i < 4; ++i) {
    // Moves backwards through z 50, 40, 30 and 20, so that wrong-way distance builds up beyond the
    // limit of 0.
    rider.MoveTo({0.0f, 0.0f, 50.0f - 10.0f * float(i)});
    flag->Update(0.5f, nullptr, 0);
  }
  EXPECT_TRUE(flag->IsRaised());
  EXPECT_GT(flag->CountedWrongWayDistance, 0.0f);
  EXPECT_TRUE(ai.requests.empty());
  EXPECT_EQ(log.events, std::vector<std::string>{"WrongWayFlagRaised"});
}

TEST(WrongWayFlag, AtDistanceZeroTheRespawnIsRequestedInTheUpdateThatRaises) {
  FlagRider rider;
  FakeFlagAI ai;
  FakeFlagAI& component = ai;
  const WrongWayFlag::Params params = Config(0.0f, 0.0f);
  WrongWayFlag* flag = rider.MakeFlag<WrongWayFlag>(params, &component);
  FlagEventLog log = WrongWayLog();
  rider.Face({0.0f, 0.0f, -1.0f});
  flag->Update(0.5f, nullptr, 0);  // the time becomes 0.5
  // Finds 0.5 against a minimum of 0, so it raises the flag. The distance limit of 0 is then met
  // at once, and the respawn lowers the flag again, all in this one call.
  flag->Update(0.5f, nullptr, 0);
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"WrongWayFlagRaised", "WrongWayRespawned", "WrongWayFlagLowered"}));
  EXPECT_FALSE(flag->IsRaised());
  ASSERT_EQ(ai.requests.size(), 1u);
  EXPECT_EQ(ai.requests[0].sample, &rider.spline.Sample[50]) << "the sample nearest the start point";
  EXPECT_EQ(ai.requests[0].displacement, 0);
  EXPECT_FLOAT_EQ(flag->CountedWrongWayDistance, 0.0f);
}

TEST(WrongWayFlag, WhereTheAIAllowsItALocalHumanIsPutBackAtOnce) {
  FlagRider rider;
  FakeFlagAI ai;
  ai.mayRespawn = ai.mayRespawnHere = true;
  ai.inPitLane = false;
  FakeFlagAI& component = ai;
  // A single update of 0.5 reaches neither the 5 nor the 1000, so the respawn can come only from
  // what the AI permits.
  const WrongWayFlag::Params params = Config(5.0f, 1000.0f);
  WrongWayFlag* flag = rider.MakeFlag<WrongWayFlag>(params, &component);
  FlagEventLog log = WrongWayLog();
  rider.Face({0.0f, 0.0f, -1.0f});
  flag->Update(0.5f, nullptr, 0);
  EXPECT_EQ(log.events, std::vector<std::string>{"WrongWayRespawned"}) << "no raised flag needed";
  // After this respawn the time is 0, not the -1 of a rider facing forward.
  EXPECT_FLOAT_EQ(flag->CurrentWrongWayTime, 0.0f);
  EXPECT_EQ(ai.pitLaneSets, 1);

  // In the pits, or not allowed: no respawn; the time counts on.
  log.events.clear();
  // Sets position and facing again, because the respawn has put the rider back on the track.
  rider.MoveTo({0.0f, 0.0f, 50.0f});
  rider.Face({0.0f, 0.0f, -1.0f});
  ai.inPits = true;
  flag->Update(0.5f, nullptr, 0);
  ai.inPits = false;
  // The pits are switched off first, so each of the two updates is held back by a different
  // condition.
  ai.mayRespawnHere = false;
  flag->Update(0.5f, nullptr, 0);
  EXPECT_TRUE(log.events.empty());
  // Counted from the 0 left by the respawn: 0 + 0.5 + 0.5.
  EXPECT_FLOAT_EQ(flag->CurrentWrongWayTime, 1.0f);
}

TEST(WrongWayFlag, ThePitLaneHoldsTheTimeAtMinusOne) {
  FlagRider rider;
  FakeFlagAI ai;
  ai.inPitLane = true;
  FakeFlagAI& component = ai;
  const WrongWayFlag::Params params = Config(0.0f, 1000.0f);
  WrongWayFlag* flag = rider.MakeFlag<WrongWayFlag>(params, &component);
  rider.Face({0.0f, 0.0f, -1.0f});
  // Two updates, because even with a minimum of 0 the flag could rise only in the second. The time
  // held at -1 stays below that minimum.
  flag->Update(0.5f, nullptr, 0);
  flag->Update(0.5f, nullptr, 0);
  EXPECT_FLOAT_EQ(flag->CurrentWrongWayTime, -1.0f);
  EXPECT_FALSE(flag->IsRaised());
}

TEST(WrongWayFlag, AnAIVehicleCountsTimeButIsNeverFlaggedOrRespawned) {
  FlagRider rider(0, CZL_PhysicsComponent::kFlagAI);
  FakeFlagAI ai;
  ai.mayRespawn = ai.mayRespawnHere = true;
  FakeFlagAI& component = ai;
  const WrongWayFlag::Params params = Config(0.5f, 0.0f);
  WrongWayFlag* flag = rider.MakeFlag<WrongWayFlag>(params, &component);
  FlagEventLog log = WrongWayLog();
  rider.Face({0.0f, 0.0f, -1.0f});
  for (int i = 0; i < 4; ++i) flag->Update(0.5f, nullptr, 0);
  // Four updates of 0.5 make 2.0, well past the minimum of 0.5, so the flag stays down because of
  // the AI vehicle and not for lack of time.
  EXPECT_FLOAT_EQ(flag->CurrentWrongWayTime, 2.0f);
  EXPECT_FALSE(flag->IsRaised());
  EXPECT_TRUE(log.events.empty());
  EXPECT_TRUE(ai.requests.empty());
}

TEST(WrongWayFlag, StateRoundTripsAndACutStreamChangesNothing) {
  FlagRider rider;
  const WrongWayFlag::Params params = Config(2.0f, 1000.0f);
  WrongWayFlag* flag = rider.MakeFlag<WrongWayFlag>(params);
  flag->Raise();
  flag->CurrentWrongWayTime = 1.5f;
  flag->WrongWayStartPoint = {1.0f, 2.0f, 3.0f};
  flag->CountedWrongWayDistance = 7.0f;
  NET::BitStream stream;
  flag->WriteState(stream);
  // Written twice because the reader raises its flag only on the second raised state in a row. The
  // two reads below use up exactly these two copies.
  flag->WriteState(stream);
  stream.SetPosition(0);
  FlagRider other;
  WrongWayFlag* copy = other.MakeFlag<WrongWayFlag>(params);
  copy->ReadState(stream);
  EXPECT_FALSE(copy->IsRaised()) << "one raised state is not confirmed";
  copy->ReadState(stream);
  EXPECT_TRUE(copy->IsRaised());
  EXPECT_FALSE(stream.HasFailed());
  EXPECT_FLOAT_EQ(copy->CurrentWrongWayTime, 1.5f);
  EXPECT_FLOAT_EQ(copy->WrongWayStartPoint.y, 2.0f);
  EXPECT_FLOAT_EQ(copy->CountedWrongWayDistance, 7.0f);
  // Changes the value from the 1.5 just read, so that a read which stored anything in the time
  // would show.
  copy->CurrentWrongWayTime = -1.0f;

  // Holds just one bit and one 32-bit number, less than a full state, so the read runs out partway
  // and has to leave the time as it was.
  NET::BitStream cut;
  cut.WriteBit(true);
  cut.WriteUInt32(0);
  cut.SetPosition(0);
  copy->ReadState(cut);
  EXPECT_FLOAT_EQ(copy->CurrentWrongWayTime, -1.0f);
}

TEST(WrongWayFlag, TheComponentAndTheChallengeSideAnswerFromTheWrongWayFlag) {
  FlagRider rider;
  EXPECT_EQ(rider.bike.play->GetWrongWayFlag(), nullptr) << "no flag yet";
  // Without a flag the answer is plain false, so callers need not look for one first.
  EXPECT_FALSE(rider.bike.play->IsWrongWayRaised());
  const WrongWayFlag::Params params = Config(0.0f, 1000.0f);
  WrongWayFlag* flag = rider.MakeFlag<WrongWayFlag>(params);
  ASSERT_EQ(rider.bike.play->GetWrongWayFlag(), flag);
  EXPECT_FALSE(rider.bike.play->IsWrongWayRaised());
  // Raised directly, without any update, so the change in the component's answer can come only
  // from the flag's own state.
  flag->Raise();
  EXPECT_TRUE(rider.bike.play->GetWrongWayFlag()->IsRaised());
  EXPECT_TRUE(rider.bike.play->IsWrongWayRaised());
}

}  // namespace
