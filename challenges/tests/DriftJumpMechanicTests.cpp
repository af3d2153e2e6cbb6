// The drift barrels and the jump targets on the loop track: barrel sets, the drift modulation by the
// nearest standing barrel, markers and emitters, knocked barrels; the landing judgement on the jump
// targets and the nearest target ahead.
#include <gtest/gtest.h>

#include <cmath>

#include "challenges/DriftManouver.h"
#include "challenges/DriftMechanic.h"
#include "challenges/JumpManouver.h"
#include "challenges/JumpMechanic.h"
#include "challenges/tests/TrackObjectChallengeSupport.h"

namespace {

using trackchallenge::Recorder;

// Places barrels and landing targets on a loop track, builds the mechanic that watches them, and
// drives it by setting wheel positions, lap distance and contacts by hand. The build gathers the
// placed objects, so a test places them, and opens any recorder for start-up messages, before it
// calls BuildDrift or BuildJump. After that, Update works out distances, modulation and markers,
// while touches and landing signals act at once on the manoeuvre's counter. The checks read the
// mechanic, its manoeuvre and the recorded messages side by side.
class DriftMechanicTest : public trackchallenge::TrackChallengeTest {
 protected:
  // The tests vary only the reach and the minimum. With the maximum of 2, a barrel at distance d
  // gives minimum + 2 x (1 - d / reach), and beyond the reach the minimum alone remains. The race
  // is started here too, so the returned mechanic is ready for Update.
  DriftMechanic& BuildDrift(float reach = 10.0f, float minMultiplier = 1.0f) {
    m_trackerParams.Manouvers.PushBack(challengetest::MakeParams<DriftManouver::Params>("Drift", true));
    m_trackerSettings.ManouverSettings.PushBack(challengetest::MakeSettings<DriftManouver::Settings>("Drift"));
    auto* params = MemNew<DriftMechanic::Params>();
    params->Id = CObjectId("Barrels");
    params->ManouverID = CObjectId("Drift");
    params->TargetCollisionBehaviourType = CObjectId("TestBarrel");
    params->ParticleInnerSideOffset = {1.0f, 0.5f, 0.0f};
    params->ParticleOuterSideOffset = {2.0f, 0.5f, 0.0f};
    params->MinParticleEmission = 0.1f;
    params->MaxParticleEmission = 0.9f;
    m_elementParams.Mechanics.PushBack(params);
    auto* settings = MemNew<DriftMechanic::Settings>();
    settings->Id = CObjectId("Barrels");
    settings->MaxTargetDistance = reach;
    settings->MinOverprintIndicatorDistance = 5.0f;
    settings->MinTargetMultiplier = minMultiplier;
    settings->MaxTargetMultiplier = 2.0f;
    settings->SetRadiusThreshold = 4.0f;
    m_elementSettings.Mechanic.PushBack(settings);
    DriftMechanic& drift = Build<DriftMechanic>();
    StartRace();
    return drift;
  }
  Manouver& DriftOf(DriftMechanic& drift) { return *drift.GetManouver(); }
};

TEST_F(DriftMechanicTest, BarrelsJoinTheFirstSetWithinTheThresholdAndSetsNeverMerge) {
  // Across the loop from its start; 4 is the threshold.
  for (const auto& [name, z] : {std::pair{"A", 0.0f}, {"B", -4.0f}, {"C", -8.0f}, {"F", -16.0f}, {"H", -12.0f}}) {
    Place(name, {-50.0f, 0.0f, z}, "TestBarrel");
  }
  // It stands only 2 from A, inside the threshold, but has another behaviour type. The five
  // markers below show that it is left out.
  Place("Gate", {-50.0f, 0.0f, 2.0f}, "TestGate");
  // Both recorders must listen before BuildDrift, since the markers and emitters are announced
  // while the mechanic is built and the race starts.
  Recorder<InitDriftObjectActivationParams> markers(DriftMechanic::kInitActivationPath);
  Recorder<StartParticleEffectParams> emitters("Race/Challenge/StartParticles");
  DriftMechanic& drift = BuildDrift();
  ASSERT_EQ(drift.GetSets().Count(), 2);
  // In placing order, A opens the first set, B is 4 from A and C is 4 from B, while F is 8 from C
  // and opens the second. H is 4 from both C and F: it goes to the first set and does not join the
  // two.
  EXPECT_EQ(drift.GetSets()[0].Barrels.Count(), 4) << "B exactly at the threshold, C through B, H the first set";
  EXPECT_EQ(drift.GetSets()[1].Barrels.Count(), 1);
  EXPECT_EQ(markers.records.size(), 5u);
  EXPECT_EQ(markers.records[0].m_fRadius, 10.0f);
  int barrelEmitters = 0;
  // Only emitters of the barrel type are counted, so other objects' emitters cannot upset the
  // total of 5 x 2.
  for (const auto& e : emitters.records) barrelEmitters += e.m_oType == CObjectId("TestBarrel") ? 1 : 0;
  EXPECT_EQ(barrelEmitters, 10) << "inner and outer emitter of each barrel";
  const auto& set = drift.GetSets()[0];
  EXPECT_LE(set.MinLapDistance, set.MaxLapDistance);
  for (const auto& barrel : set.Barrels) {
    EXPECT_GE(barrel.LapDistance, set.MinLapDistance);
    EXPECT_LE(barrel.LapDistance, set.MaxLapDistance);
    ASSERT_EQ(barrel.Emitters.Count(), 2);
    // The second emitter needs an identifier of its own beside the barrel's, and the fixed step of
    // 10000 provides it.
    EXPECT_EQ(barrel.Emitters[1].m_oIdentifier, barrel.Identifier + 10000u);
  }
}

TEST_F(DriftMechanicTest, TheModulationFollowsTheNearestStandingBarrel) {
  Place("Barrel", {-50.0f, 0.0f, 0.0f}, "TestBarrel");
  DriftMechanic& drift = BuildDrift();
  // With a minimum of 1, a maximum of 2 and a reach of 10, 5 away gives 1 + 2 x 0.5 = 2. At 10 the
  // share is already 0, and at 40 it stays there instead of going negative.
  const struct {
    float away;
    float modulation;
  } cases[] = {{0.0f, 3.0f}, {5.0f, 2.0f}, {10.0f, 1.0f}, {40.0f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.away);
    // The second position lies 1 further along z, so the first one is the nearer and its distance
    // is exactly the one in the table.
    SetWheels({-50.0f + c.away, 0.0f, 0.0f}, {-50.0f + c.away, 0.0f, 1.0f});
    drift.Update(0.016f);
    EXPECT_NEAR(drift.GetModulation(), c.modulation, 1e-4f);
    EXPECT_TRUE(DriftOf(drift).IsActive());
    EXPECT_NEAR(DriftOf(drift).GetCounter().GetMultiplier(), c.modulation, 1e-4f);
  }
}

TEST_F(DriftMechanicTest, KnockedBarrelsCountNoMoreAndTouchingOneStillAbortsTheDrift) {
  Place("Barrel0", {-50.0f, 0.0f, 0.0f}, "TestBarrel");
  Place("Barrel1", {-50.0f, 0.0f, -3.0f}, "TestBarrel");
  // The minimum is 0 here so that losing the last barrel brings the modulation down to the value
  // that switches the drift off.
  DriftMechanic& drift = BuildDrift(10.0f, 0.0f);
  Recorder<UpdateDriftObjectActivationParams> activation(DriftMechanic::kUpdateActivationPath);
  SetWheels({-50.0f, 0.0f, 0.0f}, {-50.0f, 0.0f, 1.0f});
  Touch(drift, m_objects[0].get());
  Touch(drift, m_objects[1].get());
  // One message for each knocked barrel, sent by the touch itself before any Update.
  ASSERT_EQ(activation.records.size(), 2u);
  EXPECT_FALSE(activation.records[0].m_bActivate);
  drift.Update(0.016f);
  EXPECT_EQ(drift.GetModulation(), 0.0f) << "every barrel down: the minimum";
  EXPECT_FALSE(DriftOf(drift).IsActive()) << "a minimum of 0 switches the drift off";
  // The pending amount is set by hand because the drift is switched off by now and would earn
  // nothing itself.
  DriftOf(drift).GetCounter().SetPotentialIncrement(25.0f);
  // This barrel is already down. It no longer counts for the modulation, but the contact must
  // still cost the rider the unfinished drift.
  Touch(drift, m_objects[0].get());
  EXPECT_EQ(DriftOf(drift).GetCounter().GetPotentialIncrement(), 0.0f) << "the unfinished drift is lost";
  // A reset stands them up again.
  drift.Reset();
  // The race is started again after the reset and before the next Update.
  StartRace();
  drift.Update(0.016f);
  // The first wheel is still on Barrel0, so the full share applies: 0 + 2 x 1 = 2.
  EXPECT_NEAR(drift.GetModulation(), 2.0f, 1e-4f);
}

TEST_F(DriftMechanicTest, AReachOfZeroPutsEveryBarrelOutOfReach) {
  Place("Barrel", {-50.0f, 0.0f, 0.0f}, "TestBarrel");
  // At a barrel distance of 0, a reach of 0 would make the plain ratio 0 / 0, and a negative reach
  // would turn its sign. Both must end at the minimum multiplier.
  for (float reach : {0.0f, -3.0f}) {
    SCOPED_TRACE(reach);
    DriftMechanic& drift = BuildDrift(reach);
    Recorder<UpdateParticleEffectParams> glow("Race/Challenge/UpdateParticles");
    SetWheels({-50.0f, 0.0f, 0.0f}, {-50.0f, 0.0f, 0.0f});
    // The rider is put level with the set along the lap, so the emitters are updated and the reach
    // alone decides the result.
    m_vehicle.vehicle.play->DistanceFromFinishLine = drift.GetSets()[0].MinLapDistance;
    drift.Update(0.016f);
    drift.Update(0.016f);
    EXPECT_EQ(drift.GetModulation(), 1.0f);
    ASSERT_FALSE(glow.records.empty());
    // 0.1 is the minimum emission, so a barrel out of reach never glows brighter.
    for (const auto& g : glow.records) EXPECT_EQ(g.m_fIntesity, 0.1f);
    // The track is emptied and the barrel placed again so that the next reach also meets exactly
    // one barrel.
    ClearTrack();
    Place("Barrel", {-50.0f, 0.0f, 0.0f}, "TestBarrel");
  }
}

TEST_F(DriftMechanicTest, ASetInReachShowsItsMarkersAndItsEmittersIdleWithoutADrift) {
  Place("Barrel", {-50.0f, 0.0f, 0.0f}, "TestBarrel");
  DriftMechanic& drift = BuildDrift();
  Recorder<UpdateDriftObjectActivationParams> activation(DriftMechanic::kUpdateActivationPath);
  Recorder<UpdateParticleEffectParams> glow("Race/Challenge/UpdateParticles");
  CZL_PlayComponent& play = *m_vehicle.vehicle.play;
  // With a single barrel the set's smallest and largest lap distance are the same, so this one
  // value serves for both ends. The distance to the finish falls as the rider advances: larger
  // values lie before the barrel, smaller ones past it.
  const float at = drift.GetSets()[0].MinLapDistance;
  // 5 away is within the reach of 10, so the emitters stay idle for want of a drift and not
  // because of the distance.
  SetWheels({-45.0f, 0.0f, 0.0f}, {-45.0f, 0.0f, 0.0f});
  play.DistanceFromFinishLine = at + 20.0f;  // before the stretch
  drift.Update(0.016f);
  EXPECT_TRUE(activation.records.empty()) << "not reached yet";
  // The indicator distance is 5 and the comparison is strict, so exactly 5 does not yet count as
  // reached.
  play.DistanceFromFinishLine = at + 5.0f;  // on the bound: no change
  drift.Update(0.016f);
  EXPECT_TRUE(activation.records.empty());
  play.DistanceFromFinishLine = at + 2.0f;
  drift.Update(0.016f);
  ASSERT_EQ(activation.records.size(), 1u);
  EXPECT_TRUE(activation.records[0].m_bActivate);
  // One record for each of the barrel's two emitters.
  ASSERT_EQ(glow.records.size(), 2u);
  EXPECT_EQ(glow.records[0].m_fIntesity, 0.1f) << "no drift yet";
  play.DistanceFromFinishLine = at - 20.0f;
  // Cleared so that the next count covers only the messages sent on leaving the set.
  glow.records.clear();
  drift.Update(0.016f);
  ASSERT_EQ(activation.records.size(), 2u);
  EXPECT_FALSE(activation.records[1].m_bActivate);
  ASSERT_EQ(glow.records.size(), 2u);
  EXPECT_EQ(glow.records[0].m_fIntesity, 0.1f) << "back to idle as the set is left";
}

TEST_F(DriftMechanicTest, ABorderOnTheCentrePointTurnsNoEmitterOffset) {
  // The borders are moved before BuildDrift because the emitter transformations are worked out
  // from the track samples during the build. With both distances at 0 the border falls on the
  // centre point and gives no sideways direction to turn the offsets by.
  for (int i = 0; i < m_line->SampleCount; ++i) {
    m_line->Sample[i].LeftDistance = 0.0f;
    m_line->Sample[i].RightDistance = 0.0f;
  }
  Place("Barrel", {-50.0f, 0.0f, 0.0f}, "TestBarrel");
  Recorder<StartParticleEffectParams> emitters("Race/Challenge/StartParticles");
  DriftMechanic& drift = BuildDrift();
  ASSERT_EQ(drift.GetSets().Count(), 1);
  const auto& barrel = drift.GetSets()[0].Barrels[0];
  const KIV::GVector3 centre = barrel.Sample->Point;
  ASSERT_EQ(barrel.Emitters.Count(), 2);
  // Elements 12 to 14 hold the position. The inner offset of 1 is added along the world's x axis,
  // unturned, and the outer one below adds 2.
  EXPECT_FLOAT_EQ(barrel.Emitters[0].m_fTransformation[12], centre.x + 1.0f);
  // The height is that of the centre point, the offset's 0.5 does not show in it.
  EXPECT_FLOAT_EQ(barrel.Emitters[0].m_fTransformation[13], centre.y);
  EXPECT_FLOAT_EQ(barrel.Emitters[1].m_fTransformation[12], centre.x + 2.0f);
  EXPECT_FLOAT_EQ(barrel.Emitters[1].m_fTransformation[14], centre.z);
}

class JumpMechanicTest : public trackchallenge::TrackChallengeTest {
 protected:
  // Unlike BuildDrift this does not start the race. The wheels are set at (-50, 0, 0), where most
  // of the landing tests put their target.
  JumpMechanic& BuildJump(float multiplier = 2.0f) {
    m_trackerParams.Manouvers.PushBack(challengetest::MakeParams<JumpManouver::Params>("Jump", true));
    m_trackerSettings.ManouverSettings.PushBack(challengetest::MakeSettings<JumpManouver::Settings>("Jump"));
    auto* params = MemNew<JumpMechanic::Params>();
    params->Id = CObjectId("Landing");
    params->ManouverID = CObjectId("Jump");
    params->TargetCollisionBehaviourType = CObjectId("TestLanding");
    m_elementParams.Mechanics.PushBack(params);
    auto* settings = MemNew<JumpMechanic::Settings>();
    settings->Id = CObjectId("Landing");
    settings->ScoreMultiplier = multiplier;
    m_elementSettings.Mechanic.PushBack(settings);
    JumpMechanic& jump = Build<JumpMechanic>();
    SetWheels({-50, 0, 0}, {-50, 0, 1});
    return jump;
  }
  // The cast is to a reference, so a manoeuvre of another type throws here instead of giving a
  // null pointer.
  JumpManouver& JumpOf(JumpMechanic& mechanic) { return dynamic_cast<JumpManouver&>(*mechanic.GetManouver()); }
  // The wheels come down: on the object under each (null for the ground).
  void Land(JumpMechanic& mechanic, KIV::CObject3d* front, KIV::CObject3d* rear, bool judgeNow = true) {
    CZL_PhysicsComponent& p = *m_vehicle.vehicle.physics;
    p.m_wheels[0].m_sContact.m_hitObject = front != nullptr ? BodyOf(front) : nullptr;
    p.m_wheels[1].m_sContact.m_hitObject = rear != nullptr ? BodyOf(rear) : nullptr;
    JumpManouver& jump = JumpOf(mechanic);
    // The order matters: the first signal makes the mechanic count the wheels on a target, then
    // the points are banked, and the second signal judges the landing with the new score in place.
    jump.LandingEvaluated.Emit(nullptr);
    jump.GetCounter().AddPoints(120.0f);
    // A caller that passes false can run Update between the points and the judgement, as the
    // second evaluation needs.
    if (judgeNow) jump.LandingScored.Emit(nullptr);
  }
};

TEST_F(JumpMechanicTest, BothWheelsOnATargetAcceptTheLanding) {
  Place("Landing", {-50, 0, 0}, "TestLanding", {2.0f, 0.5f, 4.0f});
  JumpMechanic& jump = BuildJump();
  ASSERT_EQ(jump.GetTargets().Count(), 1) << "the processor reported the target";
  JumpOf(jump).GetCounter().SetPotentialIncrement(10.0f);
  Land(jump, m_objects[0].get(), m_objects[0].get());
  EXPECT_EQ(jump.GetFirstCount(), 2u);
  EXPECT_FALSE(jump.IsSecondEvaluationPending());
  EXPECT_EQ(jump.GetScore(), JumpOf(jump).GetCounter().GetScore() * 2.0f);
  EXPECT_EQ(JumpOf(jump).GetCounter().GetPotentialIncrement(), 10.0f) << "not aborted";
  // The score is replaced, not added.
  Land(jump, m_objects[0].get(), m_objects[0].get());
  // The counter now holds 2 x 120 = 240, and doubled that is 480. Adding it to the earlier 240
  // would give 720.
  EXPECT_EQ(jump.GetScore(), 480.0f);
}

TEST_F(JumpMechanicTest, OneWheelOnTheTargetStartsTheSecondEvaluationAndThisLandingFails) {
  Place("Landing", {-50, 0, 0}, "TestLanding", {2.0f, 0.5f, 4.0f});
  JumpMechanic& jump = BuildJump();
  JumpOf(jump).GetCounter().SetPotentialIncrement(10.0f);
  Land(jump, m_objects[0].get(), nullptr);
  EXPECT_EQ(jump.GetFirstCount(), 1u);
  EXPECT_TRUE(jump.IsSecondEvaluationPending());
  EXPECT_EQ(jump.GetScore(), 0.0f);
  EXPECT_EQ(JumpOf(jump).GetCounter().GetPotentialIncrement(), 0.0f) << "aborted";
  // From now on the count once back on the ground judges: both wheels on the target accept.
  Land(jump, m_objects[0].get(), m_objects[0].get(), false);
  jump.Update(0.016f);
  EXPECT_EQ(jump.GetSecondCount(), 2u);
  // The first count failed the previous landing. This signal is judged by the second count of 2,
  // so the landing is accepted.
  JumpOf(jump).LandingScored.Emit(nullptr);
  EXPECT_GT(jump.GetScore(), 0.0f);
  jump.Reset();
  EXPECT_FALSE(jump.IsSecondEvaluationPending());
}

TEST_F(JumpMechanicTest, NoWheelOnATargetAbortsTheManoeuvresAction) {
  // Both rows score 0 for different reasons: the first landing misses the target, the second is
  // accepted but multiplied by 0. Only the pending amount tells them apart, as a miss aborts it
  // and an accepted landing keeps its 10.
  const struct {
    float multiplier;
    bool onTarget;
    float score;
  } cases[] = {{2.0f, false, 0.0f}, {0.0f, true, 0.0f}};
  for (const auto& c : cases) {
    Place("Landing", {-50, 0, 0}, "TestLanding", {2.0f, 0.5f, 4.0f});
    JumpMechanic& jump = BuildJump(c.multiplier);
    JumpOf(jump).GetCounter().SetPotentialIncrement(10.0f);
    KIV::CObject3d* target = c.onTarget ? m_objects[0].get() : nullptr;
    Land(jump, target, target);
    EXPECT_EQ(jump.GetScore(), c.score);
    EXPECT_EQ(JumpOf(jump).GetCounter().GetPotentialIncrement() == 0.0f, !c.onTarget);
    ClearTrack();
  }
}

TEST_F(JumpMechanicTest, TheNearestJumpIsTheClosestTargetAheadFacingAlongTheTrack) {
  // The lap starts at angle 0 and runs round through +z; the rider starts there.
  Place("Ahead", {0, 0, 50}, "TestLanding", {2.0f, 0.75f, 4.0f});
  Place("Farther", {-50, 0, 0}, "TestLanding");
  JumpMechanic& jump = BuildJump();
  ASSERT_EQ(jump.GetTargets().Count(), 2);
  jump.Update(0.016f);
  const JumpMechanic::JumpInformation& nearest = jump.GetNearestJump();
  const CZL_SplineInfo* rider = CZL_PlayComponent::CurrentSampleOf(m_vehicle.vehicle.vehicle.get());
  ASSERT_NE(rider, nullptr);
  // EndDistance falls along the lap, so the rider's value less the target's is positive for a
  // target ahead.
  const float expected = rider->EndDistance - m_line->FindNearestSample({0, 0, 50})->EndDistance;
  EXPECT_FLOAT_EQ(nearest.Distance, expected);
  EXPECT_FLOAT_EQ(nearest.Transformation.m[3][2], 50.0f);
  // The box was placed with 0.75 as its half height, so the full height is 1.5.
  EXPECT_FLOAT_EQ(nearest.Offset.y, 1.5f) << "the box's height";
}

TEST_F(JumpMechanicTest, WithNoTargetAheadTheDistanceStaysMinusOne) {
  Place("Behind", {0, 0, 50}, "TestLanding");
  JumpMechanic& jump = BuildJump();
  jump.Update(0.016f);
  // A positive distance first shows that the -1 below is written by the later Update and is not
  // just a starting value.
  ASSERT_GT(jump.GetNearestJump().Distance, 0.0f);
  // Half a lap on, the target lies behind the rider.
  m_vehicle.vehicle.play->RelocateOnSpline({-50, 0, 0}, true);
  jump.Update(0.016f);
  // The search does not wrap past the finish, so a target that only comes round again on the next
  // lap does not count as ahead.
  EXPECT_EQ(jump.GetNearestJump().Distance, -1.0f);
}

}  // namespace
