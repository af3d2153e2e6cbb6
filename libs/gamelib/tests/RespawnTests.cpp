// The respawn element's rules (button, automatic, fall, upside down, after-respawn check, borders,
// triggers) and the out-of-track message.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "PlayElementTestSupport.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/play/flags/PenaltyFlags.h"
#include "gamelib/playelements/Respawn.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/GQuaternion.h"
#include "net/BitStream.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/pilot/Rider.h"
#include "physics/world/Object.h"

namespace {

using elementtest::ElementRace;
using elementtest::ElementRider;
using elementtest::FakeElementAI;
using flagtest::FakeFlagAI;
using elementtest::SetFallen;
using playtest::V3;

// The element's notifications arrive as plain numbers in race.Codes(), in the order sent, so a
// test compares the whole list and an extra or missing notification fails it too.
constexpr int kCountdown = Respawn::kNotifyCountdownStarted;
constexpr int kRespawned = Respawn::kNotifyManualRespawn;
constexpr int kReleased = Respawn::kNotifyReleasedAfterCountdown;

// Switches on the button rule alone and leaves the other switches at their defaults, which the
// test with every switch off relies on being off. The button has to be held for 1 s at a speed of
// no more than 2.
Respawn::Params ManualParams() {
  Respawn::Params params;
  params.EnableManualRespawn = true;
  params.PressingTime = 1.0f;
  params.SpeedMax = 2.0f;
  params.RespawnDisplacement = 3;
  return params;
}

// A rider whose respawn requests go to a fake AI, in a started race.
struct RespawnCase {
  // The element gets the fixture's own copy of the parameters and keeps a pointer to it, so a test
  // may change t.params after construction and the next call sees the new value.
  explicit RespawnCase(const Respawn::Params& p, KIV::uint16 flags = CZL_PhysicsComponent::kFlagHuman)
      : rider(0, flags), params(p) {
    race.Enter("Game");
    element = rider.Make<Respawn>(params, &ai);
    element->Reset();
    rider.bike.play->RaceTime = 10.0f;
  }
  // One update of dt with the button as given.
  void Step(bool button, float dt = 0.1f) {
    // The input is written before each update because the update may itself clear it. The race
    // clock moves by hand, and only after the update: the first update runs at 10.0 s, the sixth
    // at 10.5 s.
    rider.bike.physics->m_sInput.bRespawn = button ? 1 : 0;
    element->Update(dt, nullptr, 0);
    rider.bike.play->RaceTime += dt;
  }
  ElementRace race;
  ElementRider<> rider;
  Respawn::Params params;
  aitest::TestAIComponent ai;
  // Both references name the one ai object: flagAI exposes the recorded respawn requests,
  // elementAI the blocked counter and the AI step that the element reads.
  FakeFlagAI& flagAI = ai;
  FakeElementAI& elementAI = ai;
  Respawn* element = nullptr;
};

// Five updates of 0.1 s fall short of the 1 s pressing time, so the countdown starts and is called
// off by the release. Fifteen updates pass it and give exactly one request. At speed 3, above the
// limit of 2, not even the countdown starts.
TEST(Respawn, TheButtonCountsOnlyWhenHeldLongEnoughWhileSlow) {
  struct Case {
    const char* what;
    float speed;
    int steps;  // updates held, 0.1 s each
    std::vector<int> codes;
    size_t requests;
  } cases[] = {
      {"short press, slow", 1.0f, 5, {kCountdown, kReleased}, 0},
      {"long press, fast", 3.0f, 15, {}, 0},
      {"long press, slow", 1.0f, 15, {kCountdown, kRespawned}, 1},
  };
  for (const Case& c : cases) {
    RespawnCase t(ManualParams());
    t.rider.bike.physics->m_fSpeed = c.speed;
    for (int i = 0; i < c.steps; ++i) t.Step(true);
    // The update with the button up matters: it is what sends kReleased after a short press. After
    // a completed press it must add no further code.
    t.Step(false);
    EXPECT_EQ(t.race.Codes(), c.codes) << c.what;
    // This is an ASSERT because the lines below index the first request, which must not happen on
    // an empty list.
    ASSERT_EQ(t.flagAI.requests.size(), c.requests) << c.what;
    if (c.requests > 0) {
      EXPECT_EQ(t.flagAI.requests[0].displacement, 3) << c.what;
      EXPECT_EQ(t.flagAI.requests[0].sample, nullptr) << c.what;
    }
  }
}

// Twenty updates are 2 s, twice the pressing time, and the bike stands still, so the race state is
// the only thing left that can hold the respawn back.
TEST(Respawn, TheButtonDoesNothingDuringTheLights) {
  RespawnCase t(ManualParams());
  t.race.Enter("SemaphoreCounting");
  t.rider.bike.physics->m_fSpeed = 0.0f;
  for (int i = 0; i < 20; ++i) t.Step(true);
  EXPECT_TRUE(t.race.Codes().empty());
  EXPECT_TRUE(t.flagAI.requests.empty());
  // Step wrote 1 into the input just before the last update, so a 0 here can only come from the
  // update itself.
  EXPECT_EQ(t.rider.bike.physics->m_sInput.bRespawn, 0) << "the input is forced off";
}

TEST(Respawn, WithEverySwitchOffOnlyTriggerContactsAndBorderCollisionsAct) {
  // The extra parentheses are needed: without them the line would declare a function named t
  // instead of an object.
  RespawnCase t((Respawn::Params()));
  t.rider.AddWheels();
  Physics::Rider rider;
  t.rider.bike.physics->Rider = &rider;
  SetFallen(rider, true);
  // The rider is fallen, long blocked, standing still, far off the track and holding the button,
  // so the silence that follows is owed to the switches and not to a condition that was not met.
  t.elementAI.blocked = 1000;
  t.rider.bike.physics->m_fSpeed = 0.0f;
  t.rider.MoveTo({40.0f, 0.0f, 50.0f});  // far outside the borders
  t.rider.bike.play->UpdateTracking(t.rider.bike.physics->m_reference.m_position);
  for (int i = 0; i < 30; ++i) t.Step(true);
  t.element->OnBorderCollision(t.rider.bike.physics->m_wheels[0]);
  EXPECT_TRUE(t.flagAI.requests.empty());
  EXPECT_TRUE(t.race.Codes().empty());

  // A contact with an object of the respawn category respawns at the next update.
  Physics::Object trigger;
  // The element tells a respawn trigger from other objects by this mask; the wall further down
  // keeps its default mask and is ignored.
  trigger.SetBehaviourMask(Physics::g_collisionCategoryRespawn.mask);
  Physics::CollisionInfo contact;
  contact.otherObject = &trigger;
  // OnCollision only records the contact. The request is made by the next Update, which also
  // clears the record, so one contact gives one respawn.
  t.element->OnCollision(contact);
  EXPECT_TRUE(t.element->m_bRespawnCollision);
  t.Step(false);
  ASSERT_EQ(t.flagAI.requests.size(), 1u);
  EXPECT_FALSE(t.element->m_bRespawnCollision);

  // Other objects do nothing; the border rule once switched on.
  Physics::Object wall;
  contact.otherObject = &wall;
  t.element->OnCollision(contact);
  EXPECT_FALSE(t.element->m_bRespawnCollision);
  // The changed switch and displacement reach the element through its pointer to t.params. Unlike
  // a trigger contact, a border collision makes its request at once, with no update in between.
  t.params.EnableRespawnOnBorderCollision = true;
  t.params.RespawnDisplacement = 4;
  t.element->OnBorderCollision(t.rider.bike.physics->m_wheels[0]);
  ASSERT_EQ(t.flagAI.requests.size(), 2u);
  EXPECT_EQ(t.flagAI.requests[1].displacement, 4);
  // The local Rider is destroyed before t, as it was declared later, so the pointer to it is taken
  // back first.
  t.rider.bike.physics->Rider = nullptr;
}

// While the held button fast-forwards the bike along the track, re-placing the play side on the
// track leaves its distances as they were; once the button is let go, a re-placement brings them to
// where the bike now is.
TEST(Respawn, AFastForwardLeavesTheDistancesAsTheyWere) {
  // RespawnCase is not used here because the test needs the MotoX play component, whose distances
  // and follower it inspects.
  ElementRace race;
  race.Enter("Game");
  ElementRider<CZL_MotoXPlayComponent> rider;
  aitest::TestAIComponent ai;
  const Respawn::Params params = ManualParams();  // the element keeps a pointer
  Respawn* element = rider.Make<Respawn>(params, &ai);
  element->Reset();
  element->FastForward = true;
  CZL_MotoXPlayComponent& play = *rider.bike.play;
  play.RaceTime = 10.0f;
  play.UpdateDistanceFromFinish();
  const float before = play.DistanceFromFinishLine;
  // Does the same as RespawnCase::Step: set the input, update, then move the clock.
  auto hold = [&](bool down, int updates) {
    for (int i = 0; i < updates; ++i) {
      rider.bike.physics->m_sInput.bRespawn = down ? 1 : 0;
      element->Update(0.1f, nullptr, 0);
      play.RaceTime += 0.1f;
    }
  };
  // Speed 10 is far above SpeedMax, which rules out a plain manual respawn, yet it does not stop
  // the fast-forward. Fifteen updates hold the button for longer than the 1 s pressing time.
  rider.bike.physics->m_fSpeed = 10.0f;
  hold(true, 15);
  ASSERT_TRUE(element->IsFastForwardUnderWay());
  play.RelocateOnSpline({0.0f, 0.0f, 80.0f}, false);
  // The straight ends at z = 199, so z = 80 leaves 119 and z = 90 below leaves 109.
  EXPECT_NEAR(play.GetFollower().GetDistanceToEnd(), 119.0f, 1e-3f) << "the follower is moved";
  EXPECT_EQ(play.DistanceFromFinishLine, before) << "the distances are not";
  // A single update with the button up is enough to end the fast-forward; until that update has
  // run, a re-placement would still leave the distances alone.
  hold(false, 1);
  EXPECT_FALSE(element->IsFastForwardUnderWay());
  play.RelocateOnSpline({0.0f, 0.0f, 90.0f}, false);
  EXPECT_NEAR(play.DistanceFromFinishLine, 109.0f, 1e-3f) << "the button let go";
}

TEST(Respawn, TheForbiddenZoneAlwaysRespawnsFiveSamplesAhead) {
  Respawn::Params params;
  params.EnableAutoRespawn = true;
  params.RespawnForbiddenZone = 20.0f;
  params.MinTimeInForbiddenZone = 0.5f;
  // Set to a value other than the zone's own displacement, so the check below shows that the zone
  // ignores this parameter.
  params.RespawnDisplacement = 2;
  RespawnCase t(params);
  CZL_PlayComponent& play = *t.rider.bike.play;
  play.StartPosDistanceFromFinish = 100.0f;
  // The zone begins beyond the start's distance plus its depth, 100 + 20 = 120. The comparison is
  // strict: 120 is outside and 121 inside. The step of 1 s is twice the minimum time, so any time
  // counted here would show.
  play.DistanceFromFinishLine = 120.0f;  // on the zone's edge: outside
  t.Step(false, 1.0f);
  EXPECT_FLOAT_EQ(t.element->m_fTimeInForbiddenZone, 0.0f);
  play.DistanceFromFinishLine = 121.0f;
  // 0.125 is exact in binary, so four steps add up to exactly 0.5 and the test can tell that
  // reaching the minimum time is enough, without passing it.
  for (int i = 0; i < 4; ++i) t.Step(false, 0.125f);
  ASSERT_EQ(t.flagAI.requests.size(), 1u) << "at 0.5 s";
  EXPECT_EQ(t.flagAI.requests[0].displacement, Respawn::kForbiddenZoneDisplacement);
  t.Step(false, 0.125f);
  EXPECT_EQ(t.flagAI.requests.size(), 2u) << "the time is not cleared by the request";

  // The end of the race both stops the requests and clears the time already gathered, although the
  // bike is still inside the zone.
  t.race.EndRace = true;
  t.Step(false, 0.125f);
  EXPECT_FLOAT_EQ(t.element->m_fTimeInForbiddenZone, 0.0f);
  EXPECT_EQ(t.flagAI.requests.size(), 2u);
}

// On a circuit the zone holds until the first passage of the line after the start: from a grid
// before the line (lap -1) the first lap is lap 0, which lies wholly beyond the start's distance.
TEST(Respawn, OnACircuitTheZoneEndsAtTheFirstPassageOfTheLineAfterTheStart) {
  struct Case {
    int startLap, lap;
    bool inZone;
  };
  // The zone holds only while the current lap is still the start lap; one lap further, -1 to 0 or
  // 0 to 1, it is over.
  const Case cases[] = {{-1, -1, true}, {-1, 0, false}, {-1, 1, false}, {0, 0, true}, {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start lap " << c.startLap << ", lap " << c.lap);
    Respawn::Params params;
    params.EnableAutoRespawn = true;
    params.RespawnForbiddenZone = 20.0f;
    params.MinTimeInForbiddenZone = 0.5f;
    RespawnCase t(params);
    CZL_SampledSpline loop;
    playtest::BuildSpline(loop, playtest::LoopPoints(100, 1000.0f), true, "AIGuidanceSpline");
    KIV::CGrowableArray<CZL_SampledSpline*> splines;
    splines.PushBack(&loop);
    CZL_PlayComponent& play = *t.rider.bike.play;
    play.SetupSplines(splines, nullptr, 1, loop.Sample[0].Point, nullptr);
    // The list is needed only for the set-up call and can be released here; the spline itself
    // stays alive in the local variable.
    splines.Free();
    play.SetStartLaps(c.startLap);
    play.SetLaps(c.lap, c.lap);
    play.StartPosDistanceFromFinish = 10.0f;
    // 900 is far beyond the zone's edge at 10 + 20 = 30, so by distance alone all the cases would
    // be inside and only the laps can tell them apart.
    play.DistanceFromFinishLine = 900.0f;
    t.Step(false, 1.0f);
    EXPECT_EQ(t.flagAI.requests.size(), c.inZone ? 1u : 0u);
  }
}

TEST(Respawn, TwoFinishLinesSwitchTheAutomaticRuleOff) {
  // One finish line is the control: the same bike in the same place gives a request, so its
  // absence with two lines is due to the line count.
  for (int lines : {1, 2}) {
    // The manager is not passed to the case; the element finds it by itself, so it has to exist
    // before the update runs.
    CZL_PlayManager manager;
    manager.m_iNOfFinishLines = lines;
    Respawn::Params params;
    params.EnableAutoRespawn = true;
    RespawnCase t(params);
    t.rider.MoveTo({40.0f, 0.0f, 50.0f});
    t.rider.bike.play->UpdateTracking(t.rider.bike.physics->m_reference.m_position);
    // Makes sure that the bike really counts as outside, as otherwise the case with two lines
    // would pass for the wrong reason.
    ASSERT_TRUE(t.rider.bike.play->IsOutsideTrackEdges(0.0f));
    t.Step(false);
    EXPECT_EQ(t.flagAI.requests.size(), lines == 1 ? 1u : 0u) << lines;
  }
}

// The wait is turned into AI steps and the counter has to exceed it. For the human 0.25 / 0.1 =
// 2.5, so the third update respawns; for the computer rider 1.0 / 0.1 = 10, so the eleventh does.
// The limit of 15 updates leaves room for both.
TEST(Respawn, AFallRespawnsAfterTheWaitInAISteps) {
  Respawn::Params params;
  params.EnableFallRespawn = true;
  params.RespawnWaitTime = 0.25f;
  params.RespawnWaitTimeAI = 1.0f;
  struct Case {
    KIV::uint8 configFlags;
    float step;
    int firstRequestUpdate;  // 0: never
  } cases[] = {
      {CVehicleCfg::kFlagHuman, 0.1f, 3},  // 3 > 2.5
      {CVehicleCfg::kFlagAI, 0.1f, 11},    // the computer rider's wait
      {CVehicleCfg::kFlagHuman, 0.0f, 0},  // no AI step: no fall rule
  };
  for (const Case& c : cases) {
    RespawnCase t(params);
    // The wait is chosen by the vehicle configuration's flags: the physics component is flagged
    // human in all three cases.
    t.rider.config.Flags = c.configFlags;
    t.elementAI.step = c.step;
    Physics::Rider rider;
    t.rider.bike.physics->Rider = &rider;
    SetFallen(rider, true);
    int first = 0;
    for (int i = 1; i <= 15 && first == 0; ++i) {
      t.Step(false);
      if (!t.flagAI.requests.empty()) first = i;
    }
    EXPECT_EQ(first, c.firstRequestUpdate) << int(c.configFlags) << " " << c.step;
    // One update with the rider no longer fallen sets the counter back to zero, so a later fall
    // waits its full time again.
    SetFallen(rider, false);
    t.Step(false);
    EXPECT_EQ(t.element->m_iAfterFallStepCounter, 0);
    t.rider.bike.physics->Rider = nullptr;
  }
}

// All three conditions must hold together: a tilt of at least about 90 degrees, more than 10
// blocked steps, and both wheels off the ground. Each failing case misses just one of them.
TEST(Respawn, UpsideDownNeedsTheTiltTheBlockAndTwoWheelsInTheAir) {
  Respawn::Params params;
  params.EnableUpsideDownRespawn = true;
  params.RespawnUpsideDown = 1.0f;  // 10 steps of 0.1
  struct Case {
    const char* what;
    float degrees;
    KIV::uint32 blocked;
    int wheelsDown;
    bool respawn;
  } cases[] = {
      {"on its side, both wheels down", 90.0f, 11, 2, false},
      {"on its side, in the air", 90.0f, 11, 0, true},
      {"upside down, one wheel down", 180.0f, 11, 1, false},
      {"tilted 80 degrees", 80.0f, 11, 0, false},
      {"not blocked long enough", 120.0f, 10, 0, false},
  };
  for (const Case& c : cases) {
    RespawnCase t(params);
    t.rider.AddWheels();
    // With wheelsDown 1 only wheel 0 touches the ground, with 2 both do, and with 0 neither.
    for (int w = 0; w < 2; ++w) t.rider.bike.physics->m_wheels[w].m_bOnGround = w < c.wheelsDown;
    const float a = c.degrees * 3.14159265f / 180.0f;
    KIV::GMatrix& pose = t.rider.bike.physics->m_reference.m_pose;
    // Fills the pose's up axis. Its vertical part is the cosine of the tilt: about 0.17 at 80
    // degrees, about 0 at 90 and -1 at 180, so the rule turns on where this part falls to zero.
    pose.m[1][0] = std::sin(a);
    pose.m[1][1] = std::cos(a);
    pose.m[1][2] = 0.0f;
    t.elementAI.blocked = c.blocked;
    t.Step(false);
    EXPECT_EQ(!t.flagAI.requests.empty(), c.respawn) << c.what;
    // The counter is used up once it passes the limit, even if the wheels or the tilt then prevent
    // the respawn. At 10 it is left alone and goes on counting.
    EXPECT_EQ(t.elementAI.blocked, c.blocked > 10 ? 0u : c.blocked) << c.what << ": blocked clears the counter";
  }
}

// Three riders on the straight: rider 0 respawned, linked ahead 0 -> 1 -> 2 -> 0 and behind the
// other way round.
struct CheckField {
  // Only rider 0 gets a respawn element; the other two are there to be found near it or not. A
  // check time of 0 lets the check end at the first update that finds the place clear.
  CheckField() : riders{ElementRider<>(0), ElementRider<>(1, 0, 0), ElementRider<>(2, 0, 0)} {
    race.Enter("Game");
    params.EnableAfterRespawnCheck = true;
    params.CollisionCheckTime = 0.0f;
    params.CollisionCheckDistance = 5.0f;
    params.CollisionSplineRange = 30.0f;
    KIV::CGrowableArray<CZL_SampledSpline*> splines;
    splines.PushBack(&riders[0].spline);
    riders[0].bike.play->SetupSplines(splines, nullptr, 3, riders[0].spline.Sample[0].Point, nullptr);
    element = riders[0].Make<Respawn>(params, &ai);
    element->Reset();
    for (int i = 0; i < 3; ++i) {
      vehicles[i] = riders[i].bike.vehicle.get();
      // For i = 0, 1, 2 the rider ahead is 1, 2, 0 and the rider behind is 2, 0, 1, so a walk in
      // either direction passes everyone and comes back to rider 0.
      riders[i].bike.play->m_iVehicleAhead = KIV::int8((i + 1) % 3);
      riders[i].bike.play->m_iVehicleBehind = KIV::int8((i + 2) % 3);
    }
  }
  // Rider i at z[i]; rider 0's along-track gaps from z.
  void Place(const std::vector<float>& z) {
    for (int i = 0; i < 3; ++i) riders[i].MoveTo({0.0f, 0.0f, z[size_t(i)]});
    // A positive gap lies ahead of rider 0 and a negative one behind: z of 50, 54, 20 gives 0, 4,
    // -30. The gaps of riders 1 and 2 are not filled in, so a test that runs a check for one of
    // them sets them itself.
    for (int i = 0; i < 3; ++i) riders[0].bike.play->OpponentDistance[i] = z[size_t(i)] - z[0];
  }
  void Step() { element->Update(0.1f, vehicles, 3); }
  ElementRace race;
  ElementRider<> riders[3];
  CZL_BaseVehicle* vehicles[3] = {};
  Respawn::Params params;
  aitest::TestAIComponent ai;
  FakeFlagAI& flagAI = ai;
  FakeElementAI& elementAI = ai;
  Respawn* element = nullptr;
};

// In the third case the next rider ahead is 10 m off and clear, but the one after him is only 3 m
// away, so looking at the nearest link ahead would not be enough.
TEST(Respawn, TheAfterRespawnCheckKeepsCollisionsOffUntilNobodyIsNear) {
  struct Case {
    const char* what;
    std::vector<float> z;
    bool ends;
  } cases[] = {
      {"nobody near", {50.0f, 80.0f, 20.0f}, true},
      {"the next one ahead within 5 m", {50.0f, 54.0f, 20.0f}, false},
      {"near, reached through the one ahead", {50.0f, 60.0f, 53.0f}, false},
      {"the one behind within 5 m", {50.0f, 90.0f, 47.0f}, false},
  };
  for (const Case& c : cases) {
    CheckField f;
    f.Place(c.z);
    CZL_PhysicsComponent& own = *f.riders[0].bike.physics;
    // OnRespawn alone starts the check and switches the collisions off, before any update has run.
    f.element->OnRespawn();
    EXPECT_TRUE(f.element->IsAfterRespawnCheckRunning()) << c.what;
    EXPECT_FALSE(own.m_enableCollisionsBetweenVehicles) << c.what;
    f.Step();
    EXPECT_EQ(!f.element->IsAfterRespawnCheckRunning(), c.ends) << c.what << ": CollisionCheckTime 0 ends at once";
    EXPECT_EQ(own.m_enableCollisionsBetweenVehicles, c.ends) << c.what;
  }
}

// The black flag a respawn may raise keeps collisions off past the check; lowered, it restores them.
TEST(Respawn, TheCheckLeavesCollisionsToARaisedBlackFlag) {
  CheckField f;
  BlackFlag::Params blackParams;
  BlackFlag* black = f.riders[0].Make<BlackFlag>(blackParams);
  CZL_PhysicsComponent& own = *f.riders[0].bike.physics;
  f.Place({50.0f, 80.0f, 20.0f});
  f.element->OnRespawn();
  // The check ends at the next step since nobody is near, but it must not switch the collisions on
  // over the raised flag. Lowering the flag does so, as no check is running any more.
  black->Raise();
  f.Step();
  EXPECT_FALSE(f.element->IsAfterRespawnCheckRunning());
  EXPECT_FALSE(own.m_enableCollisionsBetweenVehicles);
  black->Lower();
  EXPECT_TRUE(own.m_enableCollisionsBetweenVehicles);
}

// A black flag lowered while the bike just put back is still near another one (by its Lower, or
// by a read state that has it down) leaves the bike untouchable: the check turns it solid once
// the place about it is clear.
TEST(Respawn, ABlackFlagLoweredDuringTheCheckLeavesTheBikeUntouchableUntilItIsClear) {
  for (const bool read : {false, true}) {
    SCOPED_TRACE(read ? "lowered by a read state" : "lowered");
    CheckField f;
    BlackFlag::Params blackParams;
    BlackFlag* black = f.riders[0].Make<BlackFlag>(blackParams);
    CZL_PhysicsComponent& own = *f.riders[0].bike.physics;
    // The gap of 2 m is below the 5 m check distance, so the check cannot end until rider 1 is
    // moved away.
    f.Place({50.0f, 52.0f, 20.0f});
    black->Raise();
    f.element->OnRespawn();
    f.Step();
    ASSERT_TRUE(f.element->IsAfterRespawnCheckRunning());
    if (read) {
      NET::BitStream stream;
      // The fields must be written in the order in which BlackFlag::ReadState takes them; the
      // first bit says whether the flag is raised. The HasFailed test below confirms that the
      // hand-made state is long enough.
      stream.WriteBit(false);  // down
      stream.WriteUInt32(0);
      stream.WriteBit(false);
      stream.WriteUInt32(0);
      stream.WriteUInt32(std::bit_cast<KIV::uint32>(0.0f));
      stream.WriteBit(false);
      stream.SetPosition(0);
      black->ReadState(stream);
      ASSERT_FALSE(stream.HasFailed());
    } else {
      black->Lower();
    }
    ASSERT_FALSE(black->IsRaised());
    EXPECT_FALSE(own.m_enableCollisionsBetweenVehicles) << "the bike ahead is still 2 m away";
    f.Step();
    EXPECT_TRUE(f.element->IsAfterRespawnCheckRunning());
    EXPECT_FALSE(own.m_enableCollisionsBetweenVehicles);
    f.Place({50.0f, 80.0f, 20.0f});
    f.Step();
    EXPECT_FALSE(f.element->IsAfterRespawnCheckRunning());
    EXPECT_TRUE(own.m_enableCollisionsBetweenVehicles) << "clear and without a flag: solid again";
  }
}

// With a step of 0.1 the wait is 0.25 / 0.1 = 2.5 steps, so the third update ends the check. A
// step of 0 gives no wait to count, and the first update decides. The neighbours are 40 m off on
// both sides, so only the time matters.
TEST(Respawn, TheCheckWaitsItsTimeInAIStepsAndWithoutAIStepTestsAtOnce) {
  for (float step : {0.1f, 0.0f}) {
    CheckField f;
    f.params.CollisionCheckTime = 0.25f;
    f.elementAI.step = step;
    f.Place({50.0f, 90.0f, 10.0f});
    f.element->OnRespawn();
    int updates = 0;
    // The cap of 10 keeps a check that never ends from hanging the test.
    while (f.element->IsAfterRespawnCheckRunning() && updates < 10) {
      f.Step();
      ++updates;
    }
    EXPECT_EQ(updates, step > 0.0f ? 3 : 1) << step;
  }
}

// A bike's body as the physics world holds it: a box 0.5 m wide, 0.7 m high and 1.8 m long about
// the bike's position, turned by a yaw.
class BoxBody : public Physics::Object {
 public:
  // Keeps a reference to the bike's placement, not a copy, so the body follows each later MoveTo.
  // The placement must therefore outlive the body.
  BoxBody(const CReference& bike, float yaw) : m_bike(bike), m_yaw(yaw) {}
  void GetLocalBounds(KIV::GVector3& min, KIV::GVector3& max) const override {
    min = {-0.25f, -0.35f, -0.9f};
    max = {0.25f, 0.35f, 0.9f};
  }
  void GetTransform(KIV::GVector3& position, KIV::GQuaternion& rotation) const override {
    position = m_bike.m_position;
    // A rotation about the vertical axis takes half the angle: yaw 0 gives the identity (0, 0, 0,
    // 1), a quarter turn gives about 0.707 in both the second and the last part.
    rotation = {0.0f, std::sin(0.5f * m_yaw), 0.0f, std::cos(0.5f * m_yaw)};
  }

 private:
  const CReference& m_bike;
  float m_yaw;
};

// With bodies, a neighbour within the distance keeps the re-placed bike untouchable only while the
// two bodies are about to touch (closer than 0.3 m), and only when it collides itself.
TEST(Respawn, TheAfterRespawnCheckWaitsOnlyForBodiesAboutToTouch) {
  // The gaps follow from the box: alongside 0.6 - 0.5 = 0.1, nose to tail 2.0 - 1.8 = 0.2, across
  // 1.35 - 0.9 - 0.25 = 0.2. At 45 degrees the nearest corner is about 0.24 m away in the first
  // case and about 0.46 m in the second. In the crossing case the other body covers z 50.35 to
  // 50.85 while the own nose reaches 50.9, so a test of corners alone would miss it.
  struct Case {
    const char* what;
    V3 other;  // rider 1, the others far away
    float yaw;
    bool otherCollides;
    bool ends;
  } cases[] = {
      {"alongside, 0.1 m between the bodies", {0.6f, 0.0f, 50.0f}, 0.0f, true, false},
      {"alongside, 0.5 m between the bodies", {1.0f, 0.0f, 50.0f}, 0.0f, true, true},
      {"nose to tail, 0.2 m apart", {0.0f, 0.0f, 52.0f}, 0.0f, true, false},
      {"nose to tail, 0.4 m apart", {0.0f, 0.0f, 52.2f}, 0.0f, true, true},
      {"across its path, the bodies crossing with no corner inside the other", {0.0f, 0.0f, 50.6f}, 1.5707964f, true, false},
      {"across, its nose 0.2 m beside", {1.35f, 0.0f, 50.0f}, 1.5707964f, true, false},
      {"turned 45 degrees beside its front, within the margin", {1.3f, 0.0f, 51.3f}, 0.7853982f, true, false},
      {"turned 45 degrees beside its front, clear", {1.5f, 0.0f, 51.5f}, 0.7853982f, true, true},
      {"on top of it but re-placed itself", {0.3f, 0.0f, 50.0f}, 0.0f, false, true},
  };
  for (const Case& c : cases) {
    CheckField f;
    for (int i = 0; i < 3; ++i) {
      CZL_PhysicsComponent& bike = *f.riders[i].bike.physics;
      bike.m_physicsObject = MemNew<BoxBody>(bike.m_reference, i == 1 ? c.yaw : 0.0f);
    }
    f.Place({50.0f, 0.0f, 20.0f});
    f.riders[1].MoveTo(c.other);
    // Place knows only positions along the track, so the sideways offset needs its own MoveTo, and
    // the gap has to be brought into line with it. Every gap used here is below 5 m, which leaves
    // the decision to the bodies.
    f.riders[0].bike.play->OpponentDistance[1] = c.other.z - 50.0f;
    f.element->OnRespawn();
    // Set after OnRespawn, which switches off rider 0's collisions only. False stands for a
    // neighbour who has just been put back himself.
    f.riders[1].bike.physics->m_enableCollisionsBetweenVehicles = c.otherCollides;
    f.Step();
    EXPECT_EQ(!f.element->IsAfterRespawnCheckRunning(), c.ends) << c.what;
    EXPECT_EQ(f.riders[0].bike.physics->m_enableCollisionsBetweenVehicles, c.ends) << c.what;
  }
}

// Two bikes re-placed on top of each other: the first to be checked turns solid (the other cannot
// touch it), the second then waits for the first to ride clear.
TEST(Respawn, OfTwoRePlacedBikesSideBySideOneTurnsSolidAndTheOtherWaits) {
  CheckField f;
  for (int i = 0; i < 3; ++i) {
    CZL_PhysicsComponent& bike = *f.riders[i].bike.physics;
    bike.m_physicsObject = MemNew<BoxBody>(bike.m_reference, 0.0f);
  }
  KIV::CGrowableArray<CZL_SampledSpline*> splines;
  splines.PushBack(&f.riders[1].spline);
  // Rider 1 needs the same set-up for three vehicles that the fixture gives rider 0, because here
  // he runs a check of his own.
  f.riders[1].bike.play->SetupSplines(splines, nullptr, 3, f.riders[1].spline.Sample[0].Point, nullptr);
  Respawn* second = f.riders[1].Make<Respawn>(f.params, &f.ai);
  second->Reset();
  f.Place({50.0f, 50.5f, 20.0f});
  f.riders[1].MoveTo({0.3f, 0.0f, 50.5f});
  // Gaps as seen from rider 1 at 50.5: 50 - 50.5 = -0.5 and 20 - 50.5 = -30.5.
  f.riders[1].bike.play->OpponentDistance[0] = -0.5f;
  f.riders[1].bike.play->OpponentDistance[2] = -30.5f;
  f.element->OnRespawn();
  second->OnRespawn();
  // The order decides who wins. Rider 0 is updated while rider 1 cannot collide and so turns
  // solid; rider 1 then finds a solid body overlapping his own and has to wait.
  f.Step();
  second->Update(0.1f, f.vehicles, 3);
  EXPECT_TRUE(f.riders[0].bike.physics->m_enableCollisionsBetweenVehicles) << "the first turned solid";
  EXPECT_TRUE(second->IsAfterRespawnCheckRunning()) << "the second waits";
  EXPECT_FALSE(f.riders[1].bike.physics->m_enableCollisionsBetweenVehicles);
  // The gap along the track stays at 0.5 m, but the bodies are now 3.0 - 0.5 = 2.5 m apart
  // sideways, well past the 0.3 m margin.
  f.riders[1].MoveTo({3.0f, 0.0f, 50.5f});
  second->Update(0.1f, f.vehicles, 3);
  EXPECT_FALSE(second->IsAfterRespawnCheckRunning()) << "clear of it";
  EXPECT_TRUE(f.riders[1].bike.physics->m_enableCollisionsBetweenVehicles);
}

// A lapped rider put back on the same spot sits far from this one in the standings: the standings
// neighbours are far off along the track, yet his body beside this one keeps it untouchable.
TEST(Respawn, ALappedBikeOnTheSameSpotKeepsTheRePlacedBikeUntouchable) {
  CheckField f;
  for (int i = 0; i < 3; ++i) {
    CZL_PhysicsComponent& bike = *f.riders[i].bike.physics;
    bike.m_physicsObject = MemNew<BoxBody>(bike.m_reference, 0.0f);
  }
  f.Place({50.0f, 120.0f, 50.0f});
  // At 0.2 m to the side the two boxes, each 0.5 m wide, overlap.
  f.riders[2].MoveTo({0.2f, 0.0f, 50.0f});
  // The standings ring holds riders 0 and 1 only: rider 2, a lap down, is reached through neither.
  f.riders[0].bike.play->m_iVehicleAhead = f.riders[0].bike.play->m_iVehicleBehind = 1;
  f.riders[1].bike.play->m_iVehicleAhead = f.riders[1].bike.play->m_iVehicleBehind = 0;
  // The only standings neighbour is 70 m ahead, so a check that looked at the linked riders alone
  // would end here and make the bike solid.
  f.riders[0].bike.play->OpponentDistance[1] = 70.0f;
  f.riders[0].bike.play->OpponentDistance[2] = 0.0f;
  f.element->OnRespawn();
  f.Step();
  EXPECT_TRUE(f.element->IsAfterRespawnCheckRunning());
  EXPECT_FALSE(f.riders[0].bike.physics->m_enableCollisionsBetweenVehicles) << "solid inside the other bike";
  f.riders[2].MoveTo({3.0f, 0.0f, 50.0f});
  f.Step();
  EXPECT_FALSE(f.element->IsAfterRespawnCheckRunning()) << "clear of it";
  EXPECT_TRUE(f.riders[0].bike.physics->m_enableCollisionsBetweenVehicles);
}

TEST(Respawn, ANeighbourWalkThatNeverComesBackStopsAfterTheVehicleCount) {
  CheckField f;
  f.Place({50.0f, 60.0f, 70.0f});
  // 1 and 2 point at each other: the walk ahead never returns to rider 0.
  f.riders[1].bike.play->m_iVehicleAhead = 2;
  f.riders[2].bike.play->m_iVehicleAhead = 1;
  f.riders[1].bike.play->m_iVehicleBehind = 2;
  f.riders[2].bike.play->m_iVehicleBehind = 1;
  f.riders[0].bike.play->m_iVehicleBehind = 1;
  // With zero gaps no rider is ruled out by distance along the track, so the walk is not cut short
  // that way. Without a limit on its steps it would go back and forth between 1 and 2 and the
  // update would not return.
  for (int i = 0; i < 3; ++i) f.riders[0].bike.play->OpponentDistance[i] = 0.0f;
  f.element->OnRespawn();
  f.Step();
  EXPECT_FALSE(f.element->IsAfterRespawnCheckRunning());
}

TEST(Respawn, NoCheckWhenTheRaceForbidsCollisionsAnywayAndResetEndsIt) {
  CheckField f;
  CAbsRaceSettings* settings = racetest::MakeSettings({});
  settings->AllowVehicleCollision = false;
  Respawn::Params params = f.params;
  Respawn other;
  f.race.SetSettingsForTests(settings);
  // A second element is set up by hand on the same bike, so the fixture's own element plays no
  // part in the first half. The race settings are in place before OnRespawn, which is where they
  // are consulted.
  other.Init(f.riders[0].bike.play.get(), f.riders[0].bike.physics, nullptr, nullptr, &params);
  other.OnRespawn();
  EXPECT_FALSE(other.IsAfterRespawnCheckRunning());
  // The race lets go of the settings before they are deleted, so that it holds no pointer to freed
  // memory while the second half runs.
  f.race.SetSettingsForTests(nullptr);
  racetest::DeleteSettings(settings);

  f.element->OnRespawn();
  // Reset has to give the collisions back as well as stop the check; otherwise nothing would
  // switch them on again for the new start.
  f.element->Reset();
  EXPECT_FALSE(f.element->IsAfterRespawnCheckRunning());
  EXPECT_TRUE(f.riders[0].bike.physics->m_enableCollisionsBetweenVehicles);
}

// The delta is taken off the sample's distance: 2 - (-1) = 3 m to either side. So 2.5 is still
// inside, while 3.5 and -3.5 are outside.
TEST(Respawn, TheRespawnBordersUseTheRespawnDistancesOfTheSamples) {
  Respawn::Params params;
  params.EnableRespawnBorders = true;
  params.RespawnBordersDelta = -1.0f;
  for (float x : {0.0f, 2.5f, 3.5f, -3.5f}) {
    RespawnCase t(params);
    for (int i = 0; i < t.rider.spline.SampleCount; ++i) {
      t.rider.spline.Sample[i].LeftRespawnDistance = 2.0f;
      t.rider.spline.Sample[i].RightRespawnDistance = 2.0f;
    }
    // Takes the bike's own side offset out of the sum, so that x alone is compared with the
    // border.
    t.rider.bike.physics->m_fSideToCMDistance = 0.0f;
    t.rider.MoveTo({x, 0.0f, 50.0f});
    t.Step(false);
    EXPECT_EQ(!t.flagAI.requests.empty(), std::fabs(x) > 3.0f) << x;
  }
}

TEST(Respawn, StateRoundTripsAndACutStreamChangesNothing) {
  RespawnCase t(ManualParams());
  Respawn& e = *t.element;
  // Each value differs from what a fresh element holds, so a field that was not carried over would
  // show up in the second element.
  e.RespawnPressed_PrevFrame = true;
  e.RespawnPressedTime = 12.5f;
  e.m_iAfterFallStepCounter = 7;
  e.m_bRespawnCollision = true;
  e.m_fTimeInForbiddenZone = 0.75f;
  NET::BitStream stream;
  e.WriteState(stream);
  stream.SetPosition(0);
  RespawnCase u(ManualParams());
  u.element->ReadState(stream);
  EXPECT_FALSE(stream.HasFailed());
  EXPECT_TRUE(u.element->RespawnPressed_PrevFrame);
  EXPECT_FLOAT_EQ(u.element->RespawnPressedTime, 12.5f);
  EXPECT_EQ(u.element->m_iAfterFallStepCounter, 7);
  EXPECT_TRUE(u.element->m_bRespawnCollision);
  EXPECT_FLOAT_EQ(u.element->m_fTimeInForbiddenZone, 0.75f);

  // The stream ends after the first two fields, and both differ from what the element holds (true
  // and 12.5). ReadState must therefore read everything before it assigns anything, or these two
  // would already be overwritten when the failure is noticed.
  NET::BitStream cut;
  cut.WriteBit(false);
  cut.WriteUInt32(0);
  cut.SetPosition(0);
  u.element->ReadState(cut);
  EXPECT_TRUE(cut.HasFailed());
  EXPECT_TRUE(u.element->RespawnPressed_PrevFrame) << "nothing applied";
  EXPECT_FLOAT_EQ(u.element->RespawnPressedTime, 12.5f);
}

// A read state gives the bike the collisions of the after-respawn check it restores: untouchable
// when the check ran, solid when it did not (unless a raised black flag keeps the bike apart).
TEST(Respawn, AReadStateGivesTheBikeTheCollisionsOfTheCheckItRestores) {
  struct Case {
    const char* what;
    bool written;  // the check ran when the state was written
    bool blackFlag;
    bool collides;  // afterwards
  } cases[] = {
      {"back to a moment the check ran", true, false, false},
      {"back to a moment before the put-back", false, false, true},
      {"back before the put-back under a raised black flag", false, true, false},
  };
  for (const Case& c : cases) {
    NET::BitStream stream;
    {
      // The writing field is gone before the reading one is made, so the stream is all that passes
      // between them.
      CheckField then;
      then.Place({50.0f, 52.0f, 20.0f});
      if (c.written) then.element->OnRespawn();
      then.element->WriteState(stream);
    }
    stream.SetPosition(0);
    CheckField f;
    f.Place({50.0f, 52.0f, 20.0f});
    CZL_PhysicsComponent& own = *f.riders[0].bike.physics;
    BlackFlag::Params blackParams;
    BlackFlag* black = f.riders[0].Make<BlackFlag>(blackParams);
    if (c.written) {
      ASSERT_TRUE(own.m_enableCollisionsBetweenVehicles) << c.what;
    } else {
      // The reading field starts in the opposite condition from the written one, so the state
      // afterwards can only come from ReadState and not from what was there before.
      f.element->OnRespawn();
      ASSERT_FALSE(own.m_enableCollisionsBetweenVehicles) << c.what;
    }
    // The flag goes up before the read: the restored state says that no check runs, which by
    // itself would make the bike solid, and the raised flag has to prevent that.
    if (c.blackFlag) black->Raise();
    f.element->ReadState(stream);
    ASSERT_FALSE(stream.HasFailed()) << c.what;
    EXPECT_EQ(f.element->IsAfterRespawnCheckRunning(), c.written) << c.what;
    EXPECT_EQ(own.m_enableCollisionsBetweenVehicles, c.collides) << c.what;
  }
}

// Read step counts at or past the top of the count stay there: the running check still ends at its
// first free update instead of counting on from below zero.
TEST(Respawn, ReadStepCountsAtTheTopStillEndTheCheck) {
  // Taken as signed 32-bit numbers these are the largest value, the smallest value and -1. All
  // three must be held at INT32_MAX, as a negative count would look like a wait that has hardly
  // begun.
  for (KIV::uint32 count : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    CheckField f;
    f.elementAI.step = 0.1f;
    f.Place({50.0f, 80.0f, 20.0f});
    NET::BitStream stream;
    stream.WriteBit(false);
    stream.WriteUInt32(std::bit_cast<KIV::uint32>(-1.0f));
    stream.WriteBit(true);
    stream.WriteUInt32(count);
    stream.WriteUInt32(count);
    stream.WriteBit(false);
    stream.WriteBit(true);
    stream.WriteUInt32(0);
    stream.SetPosition(0);
    f.element->ReadState(stream);
    ASSERT_FALSE(stream.HasFailed());
    EXPECT_EQ(f.element->m_iAfterFallStepCounter, INT32_MAX) << count;
    ASSERT_TRUE(f.element->IsAfterRespawnCheckRunning()) << count;
    // This step must not count past the top either, since adding one to INT32_MAX overflows.
    f.Step();
    EXPECT_FALSE(f.element->IsAfterRespawnCheckRunning()) << count;
  }
}

// As with the other waits, the blocked count must exceed the wait in steps: 3.0 / 0.1 = 30, so 30
// is silent and 31 notifies. With a wait of 0, one blocked step is enough but none is not.
TEST(OutOfTrackMessage, NotifiesEveryUpdateWhileBlockedOutsideTheTrack) {
  struct Case {
    float wait;
    KIV::uint32 blocked;
    float x;
    bool notified;
  } cases[] = {
      {0.0f, 1, 8.0f, true},   // wait 0: one blocked update is enough
      {0.0f, 0, 8.0f, false},
      {0.0f, 5, 0.0f, false},  // on the track
      {3.0f, 30, 8.0f, false},
      {3.0f, 31, -8.0f, true},
  };
  for (const Case& c : cases) {
    ElementRace race;
    ElementRider<> rider;
    FakeElementAI ai;
    FakeElementAI& component = ai;
    OutOfTrackMessage::Params params;
    params.RespawnWaitTime = c.wait;
    OutOfTrackMessage* element = rider.Make<OutOfTrackMessage>(params, &component);
    // The wait is held in the element's own field, filled from the parameters when the element is
    // set up.
    EXPECT_FLOAT_EQ(element->RespawnWaitTime, c.wait);
    rider.MoveTo({c.x, 0.0f, 50.0f});
    rider.bike.play->UpdateTracking(rider.bike.physics->m_reference.m_position);
    ai.blocked = c.blocked;
    element->Update(0.1f, nullptr, 0);
    element->Update(0.1f, nullptr, 0);
    // Two updates give two codes: the message is not limited to once per stay outside, and the
    // blocked counter is not used up by it as it is by the upside-down rule.
    EXPECT_EQ(race.Codes(), c.notified ? (std::vector<int>{235, 235}) : std::vector<int>{}) << c.wait << " " << c.x;
  }
}

}  // namespace
