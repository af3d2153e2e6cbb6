// The target challenge on the loop track: targets reported by the processors form sets, strikes
// score by kind, a set struck in time pays its bonus with the strike effects on both borders.
#include <gtest/gtest.h>

#include "challenges/TargetMechanic.h"
#include "challenges/tests/TrackObjectChallengeSupport.h"

namespace {

using trackchallenge::Recorder;

// Objects are placed before BuildTargets, because Build binds the collidable manager to the world
// and that is when the processors report the targets to the mechanic. The returned reference
// belongs to the challenge element and ends with ClearTrack or TearDown.
class TargetMechanicTest : public trackchallenge::TrackChallengeTest {
 protected:
  TargetMechanic& BuildTargets(int minForSet = 3, bool sameOnly = false) {
    // ClearTrack frees both records with MemDelete, so they have to come from MemNew. They must be
    // in the element's lists before Build, which makes the mechanics from them.
    auto* params = MemNew<TargetMechanic::Params>();
    params->Id = CObjectId("Targets");
    params->StrikeParticleType = CObjectId("Strike");
    params->StrikeParticleForwardSamples = 0;
    m_elementParams.Mechanics.PushBack(params);
    auto* settings = MemNew<TargetMechanic::Settings>();
    settings->Id = CObjectId("Targets");
    settings->SetRadiusThreshold = 5.0f;
    settings->MinNumTargetsForSet = minForSet;
    settings->OnlySameTargetsInSet = sameOnly;
    settings->SetTimingThreshold = 2.0f;
    settings->SetMultiplier = 2.0f;
    settings->Types.Targets.PushBack({CObjectId("TestTarget"), 100.0f});
    settings->Types.Targets.PushBack({CObjectId("TestBigTarget"), 250.0f});
    m_elementSettings.Mechanic.PushBack(settings);
    return Build<TargetMechanic>();
  }
  // Holds names for at most four objects. At the default step of 3, T0 and T2 stand 6 apart,
  // beyond the radius of 5, yet the row forms one set: not every pair has to be within the radius.
  void PlaceRow(int count, float step = 3.0f, const char* kind = "TestTarget") {
    static const char* names[] = {"T0", "T1", "T2", "T3"};
    for (int i = 0; i < count; ++i) Place(names[i], {50.0f, 0.0f, step * static_cast<float>(i)}, kind);
  }
  // The strike effects: the start events of the strike kind.
  static int Strikes(const Recorder<StartParticleEffectParams>& particles) {
    int n = 0;
    for (const auto& p : particles.records) n += p.m_oType == CObjectId("Strike") ? 1 : 0;
    return n;
  }
};

// Three strikes of 100 come 1 s apart, inside the 2 s threshold. The third completes the set,
// which pays 3 x 100 x 2 = 600 on top of the 300 already scored, so 900.
TEST_F(TargetMechanicTest, ASetStruckInTimePaysTheBonusOnceWithTwoStrikeEffects) {
  PlaceRow(3);
  // A barrel is not among the configured target types, so the live targets stay at three.
  Place("Post", {50, 0, 30}, "TestBarrel");
  TargetMechanic& targets = BuildTargets();
  ASSERT_EQ(targets.GetLiveTargets().Count(), 3) << "the processor reported them";
  ASSERT_EQ(targets.GetSets().Count(), 1);
  Recorder<TargetMechanic::TargetTakenParams> points(TargetMechanic::kPointsGivenPath);
  Recorder<TargetMechanic::BonusTakenParams> bonus(TargetMechanic::kBonusGivenPath);
  Recorder<StartParticleEffectParams> particles("Race/Challenge/StartParticles");
  for (int i = 0; i < 3; ++i) {
    Touch(targets, m_objects[i].get());
    targets.Update(1.0f);
  }
  ASSERT_EQ(points.records.size(), 3u);
  for (const auto& p : points.records) {
    EXPECT_EQ(p.GivenScore, 100.0f);
    EXPECT_EQ(p.TargetType, CObjectId("TestTarget"));
  }
  ASSERT_EQ(bonus.records.size(), 1u);
  EXPECT_EQ(bonus.records[0].GivenScore, 600.0f);
  EXPECT_EQ(bonus.records[0].BonusMultiplier, 2.0f);
  EXPECT_EQ(targets.GetScore(), 900.0f);
  EXPECT_EQ(Strikes(particles), 2);
  // The effects stand on the borders of the sample nearest the bike (no samples ahead asked).
  const CZL_SplineInfo* sample = m_line->FindNearestSample(m_vehicle.vehicle.physics->m_reference.m_position);
  const KIV::GVector3 left = sample->GetLeftPoint(*m_line);
  for (const auto& p : particles.records) {
    // Identifier 0 is the effect on the left border; elements 12 and 14 of its transformation are
    // the x and z of its position.
    if (p.m_oType != CObjectId("Strike") || p.m_oIdentifier != 0) continue;
    EXPECT_FLOAT_EQ(p.m_fTransformation[12], left.x);
    EXPECT_FLOAT_EQ(p.m_fTransformation[14], left.z);
  }
  // A fourth strike on the same set pays no second bonus.
  Touch(targets, m_objects[0].get());
  EXPECT_EQ(bonus.records.size(), 1u);
  EXPECT_EQ(targets.GetScore(), 1000.0f);
}

TEST_F(TargetMechanicTest, AGapLongerThanTheTimingThresholdForgetsTheStrikes) {
  PlaceRow(3);
  TargetMechanic& targets = BuildTargets();
  Recorder<TargetMechanic::BonusTakenParams> bonus(TargetMechanic::kBonusGivenPath);
  Touch(targets, m_objects[0].get());
  targets.Update(1.0f);
  Touch(targets, m_objects[1].get());
  // 2.5 s exceeds the threshold of 2, so the set's strikes drop to 0 and the third touch counts as
  // a first one. The points of the single strikes are kept, hence 300.
  targets.Update(2.5f);
  EXPECT_EQ(targets.GetStrikeCount(targets.GetSets()[0].Key), 0);
  Touch(targets, m_objects[2].get());
  EXPECT_TRUE(bonus.records.empty());
  EXPECT_EQ(targets.GetScore(), 300.0f);
}

TEST_F(TargetMechanicTest, ASetSmallerThanTheMinimumNeverPays) {
  PlaceRow(2);
  TargetMechanic& targets = BuildTargets(3);
  Recorder<TargetMechanic::BonusTakenParams> bonus(TargetMechanic::kBonusGivenPath);
  for (int round = 0; round < 2; ++round) {
    Touch(targets, m_objects[0].get());
    Touch(targets, m_objects[1].get());
    // The 3 s pause clears the strikes, so the second round starts afresh: four strikes of 100 and
    // still no bonus, as two members are fewer than the three required.
    targets.Update(3.0f);
  }
  EXPECT_TRUE(bonus.records.empty());
  EXPECT_EQ(targets.GetScore(), 400.0f);
}

TEST_F(TargetMechanicTest, SetsJoinByRadiusAndOnlyLikeKindsWhenAsked) {
  const struct {
    bool sameOnly;
    int sets;
  } cases[] = {{false, 1}, {true, 2}};
  // The two kinds stand exactly 5 apart, and the radius includes its limit. Mixed kinds join into
  // one set worth 100 + 250 = 350; when only like kinds may join, each target has its own set.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sameOnly);
    Place("A", {50, 0, 0}, "TestTarget");
    Place("B", {50, 0, 5}, "TestBigTarget");  // exactly the radius away
    TargetMechanic& targets = BuildTargets(2, c.sameOnly);
    EXPECT_EQ(targets.GetSets().Count(), c.sets);
    if (c.sets == 1) {
      EXPECT_EQ(targets.GetSetScore(targets.GetSets()[0].Key), 350.0f);
    }
    // A key that no set has gives zeros.
    EXPECT_EQ(targets.GetSetSize(99), 0);
    EXPECT_EQ(targets.GetSetScore(99), 0.0f);
    // Without this the next pass would add a second pair of records to the element and place A and
    // B again.
    ClearTrack();
  }
}

TEST_F(TargetMechanicTest, ATargetRemovedBeforeItIsStruckShrinksItsSet) {
  PlaceRow(3);
  TargetMechanic& targets = BuildTargets(2);
  Recorder<TargetMechanic::BonusTakenParams> bonus(TargetMechanic::kBonusGivenPath);
  CollidablePoolSlot* last = SlotOf(m_objects[2].get());
  ASSERT_NE(last, nullptr);
  // The release is reported straight to the mechanic, so the processor keeps its slot and the
  // pointer can be used again below.
  static_cast<ProcessorObserver&>(targets).OnObjectReleased(*last);
  EXPECT_EQ(targets.GetLiveTargets().Count(), 2);
  EXPECT_EQ(targets.GetSetSize(targets.GetSets()[0].Key), 2);
  Touch(targets, m_objects[0].get());
  Touch(targets, m_objects[1].get());
  ASSERT_EQ(bonus.records.size(), 1u);
  // The shrunken set is complete with two strikes: 2 x 100 x 2 = 400.
  EXPECT_EQ(bonus.records[0].GivenScore, 400.0f);
  // A removal of something that is no target changes nothing; the last member takes its set along.
  static_cast<ProcessorObserver&>(targets).OnObjectReleased(*last);
  static_cast<ProcessorObserver&>(targets).OnObjectReleased(*SlotOf(m_objects[0].get()));
  static_cast<ProcessorObserver&>(targets).OnObjectReleased(*SlotOf(m_objects[1].get()));
  EXPECT_TRUE(targets.GetSets().IsEmpty());
}

TEST_F(TargetMechanicTest, ATargetOfNoSetStillScores) {
  Place("Lone", {50, 0, 0}, "TestTarget");
  TargetMechanic& targets = BuildTargets();
  targets.Reset();  // the reports are forgotten until the processors report again
  ASSERT_TRUE(targets.GetSets().IsEmpty());
  // The score depends on the object's kind, not on a set, so the strike pays its 100 even with no
  // sets left.
  Touch(targets, m_objects[0].get());
  EXPECT_EQ(targets.GetScore(), 100.0f);
}

}  // namespace
