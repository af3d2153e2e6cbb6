// The start rating: held brakes, the drop at the start signal, the level and its effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayElementTestSupport.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/playelements/BurningStart.h"
#include "genericlib/events/MethodEventHandler.h"
#include "genericlib/events/RegistryMethodHandler.h"

namespace {

using elementtest::ElementRace;
using elementtest::ElementRider;

// The baseline for the ratings: a drop within 0.1 s of the signal earns the full level of 1, one
// 1.0 s or more away earns 0, and errors in between fall off in a straight line. The brakes must
// also have been held for 1 s and the engine must reach 3000 rpm. Tests change single fields of
// the copy they get.
BurningStart::Params StartParams() {
  BurningStart::Params params;
  params.TergetStateName = CObjectId("Game");
  params.ChallengePhaseDuration = 1.0f;
  params.MinEngineRpm = 3000.0f;
  params.MinTimeError = 0.1f;
  params.MaxTimeError = 1.0f;
  return params;
}

// Every level published on the rider's event path and to the element's own listeners.
struct LevelLog {
  // Both handlers are bound to this object, so a log has to stay at one address while it listens.
  // The subscription covers the path of vehicle 0 only; the direct handler hears nothing until
  // StartCase adds it to the element's listeners.
  LevelLog() {
    m_event.Bind(this, &LevelLog::OnEvent);
    m_event.Subscribe("Race/BurningStart/Vehicle_0", BurningStart::BurningStartEventParams::GetMetadata());
    m_direct.Bind(this, &LevelLog::OnDirect);
  }
  void OnEvent(BurningStart::BurningStartEventParams& p) {
    events.push_back(p.m_fLevel);
    indices.push_back(p.m_iVehicleIndex);
  }
  void OnDirect(BurningStart::BurningStartEventParams& p) { direct.push_back(p.m_fLevel); }
  std::vector<float> events, direct;
  std::vector<int> indices;
  RegistryMethodHandler<LevelLog, BurningStart::BurningStartEventParams> m_event;
  MethodEventHandler<LevelLog, BurningStart::BurningStartEventParams> m_direct;
};

// One rider with one element, ready to be rated. Members are built in the order they are declared,
// so the race exists before the rider, and the params member given to Make lives as long as the
// case itself.
template <class C = CZL_PlayComponent>
struct StartCase {
  explicit StartCase(const BurningStart::Params& p, KIV::uint16 flags = CZL_PhysicsComponent::kFlagHuman)
      : rider(0, flags), params(p) {
    // The race stands in a state other than the target before the element is made, so a later
    // Enter("Game") is a real change of state.
    race.Enter("SemaphoreCounting");
    element = rider.template Make<BurningStart>(params);
    element->Reset();
    element->GetListeners().Add(&log.m_direct);
  }
  void Brakes(int front, int rear) {
    rider.bike.physics->m_sInputCopy.cFrontBrake = KIV::uint8(front);
    rider.bike.physics->m_sInputCopy.cRearBrake = KIV::uint8(rear);
  }
  // The engine holds its speed in radians per second, so the rpm figure is divided by the
  // element's own conversion constant.
  void Rpm(float rpm) { rider.bike.physics->GetEngine().m_sData.fRps = rpm / BurningStart::kRpmPerRadPerSecond; }
  // The clock is set before the update, so the element sees the new time. The step dt is separate:
  // it stays 0.1 s by default, however far the clock has jumped.
  void At(float t, float dt = 0.1f) {
    race.SetClock(t);
    element->Update(dt, nullptr, 0);
  }
  // Brakes on from hold, the signal at target, the drop at release (ordered by time).
  void Run(float hold, float target, float release) {
    Brakes(127, 127);
    At(hold);
    struct Moment {
      float t;
      bool signal;
    } moments[2] = {{target, true}, {release, false}};
    // Only a release strictly before the signal is moved to the front. At equal times the signal
    // comes first and the brakes are still held when the state changes.
    if (release < target) std::swap(moments[0], moments[1]);
    for (const Moment& m : moments) {
      race.SetClock(m.t);
      if (m.signal) {
        // No update follows the signal here. After an early release the rating must therefore come
        // out of the state change itself, since no later update would deliver it.
        race.Enter("Game");
      } else {
        Brakes(0, 0);
        At(m.t);
      }
    }
  }
  ElementRace race;
  ElementRider<C> rider;
  BurningStart::Params params;
  LevelLog log;
  BurningStart* element = nullptr;
};

// The level is 1 - (error - min) / (max - min), kept between 0 and 1. A drop at 2.55 has an error
// of 0.55, and 0.45 / 0.9 gives 0.5. Pressing at 1.5 leaves only 0.5 s of hold, which rates 0,
// while 0.9 leaves 1.1 s, which is enough. In the last two rows the window is only 0.0005 s wide,
// so the result is simply 1 or 0.
TEST(BurningStart, TheLevelFollowsTheTimingErrorTheHoldAndTheEngine) {
  struct Case {
    const char* what;
    float hold, release, rpm, minError, maxError, level;
  } cases[] = {
      {"a drop exactly at the signal", 0.0f, 2.0f, 3000.0f, 0.1f, 1.0f, 1.0f},
      {"half way through the window", 0.0f, 2.55f, 3000.0f, 0.1f, 1.0f, 0.5f},
      {"an error of the maximum", 0.0f, 3.0f, 3000.0f, 0.1f, 1.0f, 0.0f},
      {"a drop before the signal", 0.0f, 1.5f, 3000.0f, 0.1f, 1.0f, 1.0f - 0.4f / 0.9f},
      {"the engine too slow", 0.0f, 2.0f, 2999.0f, 0.1f, 1.0f, 0.0f},
      {"held too short before the rating", 1.5f, 2.0f, 3000.0f, 0.1f, 1.0f, 0.0f},
      {"held just long enough", 0.9f, 2.0f, 3000.0f, 0.1f, 1.0f, 1.0f},
      {"no window: a hit", 0.0f, 2.1f, 3000.0f, 0.1f, 0.1005f, 1.0f},
      {"no window: a miss", 0.0f, 2.2f, 3000.0f, 0.1f, 0.1005f, 0.0f},
  };
  for (const Case& c : cases) {
    BurningStart::Params params = StartParams();
    params.MinTimeError = c.minError;
    params.MaxTimeError = c.maxError;
    StartCase<> t(params);
    t.Rpm(c.rpm);
    t.Run(c.hold, 2.0f, c.release);
    EXPECT_NEAR(t.element->BurningStartFactors, c.level, 1e-4f) << c.what;
    // This has to be an ASSERT, because the lines below index the first entry of the logs.
    ASSERT_EQ(t.log.events.size(), 1u) << c.what << ": the event is raised whatever the level";
    EXPECT_NEAR(t.log.events[0], c.level, 1e-4f) << c.what;
    EXPECT_EQ(t.log.direct, t.log.events) << c.what;
    EXPECT_EQ(t.log.indices[0], 0) << c.what;
    // Rated once: a second start sequence changes nothing until Reset.
    t.Run(3.0f, 5.0f, 5.0f);
    EXPECT_EQ(t.log.events.size(), 1u) << c.what;
  }
}

// A factor of -1 means not rated, which differs from a rating of 0. The first case keeps the
// brakes on until 5.5, well past the 1 s error limit, and running out of time still produces no
// rating. The second makes a perfect drop, but its target state does not exist in the race.
TEST(BurningStart, WithoutADropOrATargetStateNothingIsRated) {
  StartCase<> held(StartParams());
  held.Rpm(5000.0f);
  held.Brakes(127, 127);
  held.At(0.0f);
  held.race.SetClock(2.0f);
  held.race.Enter("Game");
  for (float t = 2.0f; t < 6.0f; t += 0.5f) held.At(t);
  EXPECT_FLOAT_EQ(held.element->BurningStartFactors, -1.0f);

  BurningStart::Params params = StartParams();
  params.TergetStateName = CObjectId("Nowhere");
  StartCase<> lost(params);
  lost.Rpm(5000.0f);
  lost.Run(0.0f, 2.0f, 2.0f);
  EXPECT_FALSE(lost.element->HasTargetState());
  EXPECT_TRUE(lost.log.events.empty());
}

// The press at 0.5 gives 1.5 s of hold, and the drop at 2.05 is 0.05 s off, inside the 0.1 s
// allowance. Had the release at 0.0 been used, the error would be 2 s and the level 0.
TEST(BurningStart, AStartBelowTheThresholdWaitsForAPressAndALaterDrop) {
  StartCase<> t(StartParams());
  t.Rpm(5000.0f);
  t.Brakes(0, 0);
  t.At(0.0f);  // a release is recorded first
  t.Brakes(127, 0);
  t.At(0.5f);
  t.race.SetClock(2.0f);
  t.race.Enter("Game");
  EXPECT_TRUE(t.log.events.empty()) << "held through the signal: no drop yet";
  t.Brakes(0, 0);
  t.At(2.05f);
  ASSERT_EQ(t.log.events.size(), 1u);
  EXPECT_FLOAT_EQ(t.log.events[0], 1.0f) << "the drop after the press counts, not the first release";
}

// The run is one that would rate 1 for a local rider, so the remote flag alone accounts for the
// missing rating, even with the human flag set.
TEST(BurningStart, RemoteVehiclesAreNeverRated) {
  StartCase<> t(StartParams(), CZL_PhysicsComponent::kFlagHuman | CZL_PhysicsComponent::kFlagRemote);
  t.Rpm(5000.0f);
  t.Run(0.0f, 2.0f, 2.0f);
  EXPECT_FLOAT_EQ(t.element->BurningStartFactors, -1.0f);
  EXPECT_TRUE(t.log.events.empty());
}

// The input is (front + rear) / 127, limited to 1, and counts as held from 0.2. A sum of 26 gives
// 0.205 and passes, 25 gives 0.197 and does not; 13 and 13 pass only because the brakes are added.
// Both at 127 would give 2 without the limit.
TEST(BurningStart, TheStartInputIsBothBrakesOver127) {
  struct Case {
    int front, rear;
    bool held;
  } cases[] = {{26, 0, true}, {25, 0, false}, {0, 26, true}, {13, 13, true}, {127, 127, true}, {0, 0, false}};
  for (const Case& c : cases) {
    StartCase<> t(StartParams());
    t.Brakes(c.front, c.rear);
    EXPECT_EQ(t.element->StartInput() >= 0.2f, c.held) << c.front << " " << c.rear;
  }
  StartCase<> full(StartParams());
  full.Brakes(127, 127);
  EXPECT_FLOAT_EQ(full.element->StartInput(), 1.0f) << "clamped";
}

// The setting name has to match the modifier that the effect tests add to the rider, or the effect
// would have no entry to scale.
BurningStart::Params EffectParams(float duration) {
  BurningStart::Params params = StartParams();
  params.EffectSettingName = CObjectId("Boost");
  params.EffectDuration = duration;
  params.EffectForceIntensity = 2000.0f;
  return params;
}

// The modifier is added before the element is made and reset, an order StartCase cannot give
// because it builds the element in its constructor.
TEST(BurningStart, TheEffectDrivesTheModifierAndPushesTheBikeThenFades) {
  ElementRace race;
  ElementRider<CZL_MotoXPlayComponent> rider;
  rider.bike.play->GetModifiers().Add(CObjectId("Boost"), 100);
  const BurningStart::Params params = EffectParams(1.5f);
  BurningStart* element = rider.Make<BurningStart>(params);
  element->Reset();
  CZL_PhysicsComponent& bike = *rider.bike.physics;
  bike.GetEngine().m_sData.fRps = 5000.0f / BurningStart::kRpmPerRadPerSecond;
  bike.m_sInputCopy.cFrontBrake = 127;
  race.SetClock(0.0f);
  element->Update(0.1f, nullptr, 0);
  race.SetClock(2.0f);
  race.Enter("Game");
  bike.m_sInputCopy.cFrontBrake = 0;
  // This single update records the drop, rates it and already applies the effect at full level,
  // push included.
  element->Update(0.1f, nullptr, 0);
  ASSERT_FLOAT_EQ(element->BurningStartFactors, 1.0f);
  // The entry is fetched once and read again after later updates, so it shows the element changing
  // the value in place.
  const VehicleModifierList::Entry* boost = rider.bike.play->GetModifiers().Find(CObjectId("Boost"));
  EXPECT_EQ(boost->Value, 100);
  // The push: along the body's forward axis (the bike stands still), intensity x level x dt x 1/mass.
  EXPECT_NEAR(bike.m_reference.m_linearVelocity.z, 2000.0f * 0.1f * bike.m_reference.m_inverseMass, 1e-3f);

  // 0.75 s of the 1.5 s duration leaves a level of 0.5, and 100 x 0.5 is 50. The 0.1 s of the
  // rating update does not count towards the fade; otherwise the level would be about 0.43.
  element->Update(0.75f, nullptr, 0);
  EXPECT_NEAR(element->GetEffectLevel(), 0.5f, 1e-5f);
  EXPECT_EQ(boost->Value, 50);
  element->Update(0.75f, nullptr, 0);
  // By now 2.25 s have passed, which without a lower limit would give a level of -0.5 and a value
  // of -50.
  element->Update(0.75f, nullptr, 0);
  EXPECT_EQ(boost->Value, 0) << "faded out, never below 0";
}

// With no duration there is nothing to divide the elapsed time by, so the level must drop straight
// to 0. The first update after the signal makes the rating; the second one ends the effect and
// leaves the modifier at 0.
TEST(BurningStart, AnEffectDurationOfZeroEndsTheEffectAtOnce) {
  ElementRace race;
  ElementRider<CZL_MotoXPlayComponent> rider;
  rider.bike.play->GetModifiers().Add(CObjectId("Boost"), 100);
  const BurningStart::Params params = EffectParams(0.0f);
  BurningStart* element = rider.Make<BurningStart>(params);
  element->Reset();
  rider.bike.physics->GetEngine().m_sData.fRps = 5000.0f / BurningStart::kRpmPerRadPerSecond;
  rider.bike.physics->m_sInputCopy.cRearBrake = 127;
  race.SetClock(0.0f);
  element->Update(0.1f, nullptr, 0);
  race.SetClock(2.0f);
  race.Enter("Game");
  rider.bike.physics->m_sInputCopy.cRearBrake = 0;
  element->Update(0.1f, nullptr, 0);
  element->Update(0.1f, nullptr, 0);
  EXPECT_FLOAT_EQ(element->GetEffectLevel(), 0.0f);
  EXPECT_EQ(rider.bike.play->GetModifiers().Find(CObjectId("Boost"))->Value, 0);
}

}  // namespace
