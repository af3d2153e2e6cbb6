// The yellow, green and blue flags: falls close by, the green flag after a yellow one, and riders a
// lap ahead closing in.
#include <gtest/gtest.h>

#include "FlagTestSupport.h"
#include "gamelib/play/flags/WarningFlags.h"

namespace {

using flagtest::FakeFlagAI;
using flagtest::FlagEventLog;
using flagtest::FlagRider;

// Two riders of one race: list index = vehicle index.
struct Pair {
  // The list holds raw pointers to vehicles owned by the two members, so it is valid only as long
  // as this Pair.
  Pair() : other(1, CZL_PhysicsComponent::kFlagAI) {
    other.play->VehicleIndex = 1;
    list[0] = rider.bike.vehicle.get();
    list[1] = other.vehicle.get();
  }
  FlagRider rider;
  playtest::PlayVehicle<> other;
  CZL_BaseVehicle* list[2] = {};
};

// The cases pin the window as -20 < d < 50 and 0 <= sinceFall < 5. A positive d means this rider
// has further to go, so the fallen one is in front and the front distance of 50 applies; a
// negative d uses the back distance of 20.
TEST(YellowFlag, AFallRaisesItOnlyStrictlyInsideTheWindowAndForItsDuration) {
  struct Case {
    float d;         // this rider's distance from the line minus the fallen rider's
    float sinceFall;
    bool raised;
  } cases[] = {
      {0.0f, 1.0f, true},   {49.9f, 1.0f, true},   {50.0f, 1.0f, false}, {-19.9f, 1.0f, true},
      {-20.0f, 1.0f, false}, {10.0f, 0.0f, true},  {10.0f, 4.9f, true},  {10.0f, 5.0f, false},
      {10.0f, -0.1f, false},
  };
  for (const Case& c : cases) {
    // Each case gets fresh riders and a fresh flag, so a flag raised by one case cannot carry over
    // into the next.
    Pair pair;
    YellowFlag::Params params;
    params.YellowFlagDuration = 5.0f;
    params.YellowFlagDistanceFront = 50.0f;
    params.YellowFlagDistanceBack = 20.0f;
    YellowFlag* flag = pair.rider.MakeFlag<YellowFlag>(params);
    pair.other.play->FallTime = 10.0f;
    pair.other.play->DistanceFromFinishLine = 100.0f;
    pair.rider.bike.play->DistanceFromFinishLine = 100.0f + c.d;
    // The fall is at 10 s, so a sinceFall of 4.9 gives race time 14.9, still inside, and -0.1
    // gives 9.9, before the fall happened.
    pair.rider.bike.play->RaceTime = 10.0f + c.sinceFall;
    flag->Update(0.1f, pair.list, 2);
    EXPECT_EQ(flag->IsRaised(), c.raised) << "d " << c.d << " t " << c.sinceFall;
  }
}

TEST(YellowFlag, NoFallOrDefaultParametersRaiseNothing) {
  Pair pair;
  YellowFlag::Params defaults;
  YellowFlag* flag = pair.rider.MakeFlag<YellowFlag>(defaults);
  pair.other.play->FallTime = 10.0f;
  // The fall is half a second old, an age that the 5 s duration of the test above would accept.
  pair.rider.bike.play->RaceTime = 10.5f;
  flag->Update(0.1f, pair.list, 2);
  EXPECT_FALSE(flag->IsRaised()) << "duration 0 leaves no window";
}

TEST(YellowFlag, AFallCloseByRaisesNoFlagOfAnAIOrRemoteRider) {
  for (KIV::uint16 flags : {KIV::uint16(CZL_PhysicsComponent::kFlagAI),
                            KIV::uint16(CZL_PhysicsComponent::kFlagHuman | CZL_PhysicsComponent::kFlagRemote)}) {
    Pair pair;
    // The rider's kind is changed before the flag is made, so both its Init and its update see the
    // new bits.
    pair.rider.bike.physics->m_uiFlags = flags;
    YellowFlag::Params params;
    params.YellowFlagDuration = 5.0f;
    params.YellowFlagDistanceFront = params.YellowFlagDistanceBack = 50.0f;
    YellowFlag* flag = pair.rider.MakeFlag<YellowFlag>(params);
    FlagEventLog log({"YellowFlagRaised", "YellowFlagLowered"});
    pair.other.play->FallTime = 10.0f;
    // One second after the fall and well inside the 5 s window, so time is not what keeps the flag
    // down.
    pair.rider.bike.play->RaceTime = 11.0f;
    flag->Update(0.1f, pair.list, 2);
    EXPECT_FALSE(flag->IsRaised()) << "flags " << flags;
    EXPECT_TRUE(log.events.empty()) << "flags " << flags;
  }
}

TEST(GreenFlag, RisesWhenTheYellowIsLoweredAndFallsAfterItsDuration) {
  Pair pair;
  YellowFlag::Params yellowParams;
  yellowParams.YellowFlagDuration = 5.0f;
  yellowParams.YellowFlagDistanceFront = yellowParams.YellowFlagDistanceBack = 50.0f;
  GreenFlag::Params greenParams;
  greenParams.Duration = 3.0f;
  YellowFlag* yellow = pair.rider.MakeFlag<YellowFlag>(yellowParams);
  GreenFlag* green = pair.rider.MakeFlag<GreenFlag>(greenParams);
  FlagEventLog log({"GreenFlagRaised", "GreenFlagLowered"});
  pair.other.play->FallTime = 1.0f;
  // One second after the fall, so this update raises the yellow flag. Without that there would be
  // no lowering for the green flag to hear.
  pair.rider.bike.play->RaceTime = 2.0f;
  yellow->Update(1.0f, pair.list, 2);
  // Six seconds after the fall, past the yellow flag's 5 s. The green flag must still be down
  // until the yellow one is updated and lowered.
  pair.rider.bike.play->RaceTime = 7.0f;
  EXPECT_FALSE(green->IsRaised());
  yellow->Update(1.0f, pair.list, 2);
  ASSERT_FALSE(yellow->IsRaised());
  ASSERT_TRUE(green->IsRaised());
  std::vector<float> times;
  // The time kept from earlier updates has to exceed the duration of 3. The fourth update starts
  // at 3.0, which is not more, and goes on to 4.0; the fifth starts at 4.0 and lowers the flag.
  for (int i = 0; i < 4; ++i) {
    green->Update(1.0f, pair.list, 2);
    times.push_back(green->GetGreenTime());
    EXPECT_TRUE(green->IsRaised()) << i;
  }
  EXPECT_EQ(times, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
  green->Update(1.0f, pair.list, 2);
  EXPECT_FALSE(green->IsRaised()) << "the fifth update";
  EXPECT_EQ(log.events, (std::vector<std::string>{"GreenFlagRaised", "GreenFlagLowered"}));
}

TEST(GreenFlag, HearsOnlyItsOwnVehiclesYellowFlag) {
  Pair pair;
  GreenFlag::Params params;
  GreenFlag* green = pair.rider.MakeFlag<GreenFlag>(params);
  // The third rider has to be a local human: for another kind Raise would do nothing, no event
  // would be sent and the test would prove nothing.
  playtest::PlayVehicle<> third(2, CZL_PhysicsComponent::kFlagHuman);
  third.play->VehicleIndex = 2;
  YellowFlag::Params yellowParams;
  // MakeFlag belongs to FlagRider and this is a bare PlayVehicle, so the flag is created,
  // initialised and added by hand.
  auto* yellow = static_cast<YellowFlag*>(yellowParams.CreateElement());
  yellow->Init(third.play.get(), third.physics, nullptr, nullptr, &yellowParams);
  third.play->PlayElements.PushBack(yellow);
  // Raising first gives Lower a change to report.
  yellow->Raise();
  yellow->Lower();
  EXPECT_FALSE(green->IsRaised());
}

// The rider is lapped by the other one when it is behind by gap and a lap ahead.
struct BlueCase {
  Pair pair;
  FakeFlagAI ai;
  // Refers to this object's own ai, so a copied BlueCase would still point at the original's.
  FakeFlagAI& component = ai;
  BlueFlag::Params params;
  BlueFlag* flag = nullptr;
  BlueCase(float gap, int ownLap, int otherLap) {
    params.BlueFlagDistance = 30.0f;
    flag = pair.rider.MakeFlag<BlueFlag>(params, &component);
    CZL_PlayComponent& play = *pair.rider.bike.play;
    KIV::CGrowableArray<CZL_SampledSpline*> noSplines;
    // Called ahead of the assignments below, so its set-up cannot overwrite the opponent and lap
    // values they put in place.
    play.SetupSplines(noSplines, nullptr, 2, {}, nullptr);
    play.m_iVehicleBehind = 1;
    // A negative gap puts the other rider behind this one.
    play.OpponentDistance[1] = gap;
    play.SetLaps(ownLap, ownLap);
    pair.other.play->SetLaps(otherLap, otherLap);
  }
  bool Step() {
    flag->Update(0.1f, pair.list, 2);
    return flag->IsRaised();
  }
};

// The distance of 30 is exclusive: -29.9 raises, -30 does not. Equal laps or a rider in front
// raise nothing, and neither does an own lap of -1, although the other rider is then three laps
// further on.
TEST(BlueFlag, RisesForARiderALapAheadCloseBehind) {
  struct Case {
    float gap;
    int ownLap, otherLap;
    bool raised;
  } cases[] = {
      {-10.0f, 1, 2, true}, {-29.9f, 1, 3, true}, {-30.0f, 1, 2, false}, {-10.0f, 2, 2, false},
      {10.0f, 1, 2, false}, {-10.0f, -1, 2, false},
  };
  for (const Case& c : cases) {
    BlueCase blue(c.gap, c.ownLap, c.otherLap);
    EXPECT_EQ(blue.Step(), c.raised) << c.gap << " " << c.ownLap << " " << c.otherLap;
  }
}

// A computer or remote rider's flag is not judged, and is judged again once he rides as the local
// human. This pins what the rider sees, not the early return for other riders: Raise and Lower leave
// such a flag alone anyway, so the test passes with or without that shortcut.
TEST(BlueFlag, RisesOnlyForTheLocalHuman) {
  for (KIV::uint16 flags : {KIV::uint16(CZL_PhysicsComponent::kFlagAI),
                            KIV::uint16(CZL_PhysicsComponent::kFlagHuman | CZL_PhysicsComponent::kFlagRemote)}) {
    BlueCase blue(-10.0f, 1, 2);
    FlagEventLog log({"BlueFlagRaised", "BlueFlagLowered"});
    blue.pair.rider.bike.physics->m_uiFlags = flags;
    EXPECT_FALSE(blue.Step()) << "flags " << flags;
    EXPECT_TRUE(log.events.empty()) << "flags " << flags;
    // Changing the bits on the same flag and stepping again shows that the rider's kind is looked
    // up at each update and not kept from Init.
    blue.pair.rider.bike.physics->m_uiFlags = CZL_PhysicsComponent::kFlagHuman;
    EXPECT_TRUE(blue.Step()) << "flags " << flags;
  }
}

TEST(BlueFlag, IsLoweredInThePitLaneAndWhenTheOtherHasFinished) {
  BlueCase blue(-10.0f, 1, 2);
  // The flag is seen raised before each condition is applied, so the false that follows is a real
  // lowering and not a flag that never rose.
  ASSERT_TRUE(blue.Step());
  blue.ai.inPitLane = true;
  EXPECT_FALSE(blue.Step());
  blue.ai.inPitLane = false;
  EXPECT_TRUE(blue.Step()) << "raised again after the pit lane";
  // The finished bit is added with |=, so the other rider keeps the AI bit and nothing else about
  // him changes.
  blue.pair.other.physics->m_uiFlags |= CZL_PlayComponent::kFlagFinished;
  EXPECT_FALSE(blue.Step());
}

}  // namespace
