// Progressive morph motions: weight keys, submotion lookups, the maximum time and looping, and how
// the morph layer pass turns the playing motions into the instance's morph weights.
#include <gtest/gtest.h>

#include "animation/actor/MorphSetup.h"
#include "animation/mcore/Core.h"
#include "animation/morph/MorphTargetStandard.h"
#include "animation/motion/MotionLayerSystem.h"
#include "animation/motion/PMorphMotion.h"
#include "support/MotionScene.h"

namespace {

using AnimKit::ActorInstance;
using AnimKit::MotionInstance;
using AnimKit::PlayBackInfo;
using AnimKit::PMorphMotion;
using AnimKit::PMorphSubMotion;
using AnimKit::PMorphTargetStandard;

// Keys are appended as given, so list them in rising time. The motion's maximum time and phoneme
// flag are not updated here; callers that need them must call UpdateMaxTime and
// UpdateHasPhonemeSubMotions after adding their tracks. The returned pointer is only borrowed, for
// further settings.
PMorphSubMotion* AddWeightTrack(PMorphMotion* motion, const char* name, std::initializer_list<std::pair<float, float>> keys,
                     uint32_t phonemeSet = 0) {
  PMorphSubMotion* s = new PMorphSubMotion(name);
  for (const auto& [time, weight] : keys) {
    s->AppendKey({PMorphSubMotion::EncodeWeight(weight), time});
  }
  s->SetPhonemeSet(phonemeSet);
  motion->AddSubMotion(s);
  return s;
}

TEST(MorphMotionTest, WeightsInterpolateAndHoldTheLastKeyOutsideTheKeys) {
  AnimKitSamples::KitScope kit;
  PMorphMotion* motion = new PMorphMotion("Smile");
  PMorphSubMotion* s = AddWeightTrack(motion, "Smile", {{0.5f, 0.2f}, {1.0f, 1.0f}, {2.0f, 0.6f}});
  struct Case {
    float time, weight;
  };
  // At 0.75, halfway between 0.2 and 1.0, the weight is 0.6. At 0.1, before the first key, it is
  // also 0.6, but that is the last key's weight and not the first one's 0.2.
  for (const Case c : {Case{0.75f, 0.6f}, Case{1.5f, 0.8f}, Case{0.1f, 0.6f}, Case{3.0f, 0.6f}, Case{2.0f, 0.6f}}) {
    SCOPED_TRACE(c.time);
    EXPECT_NEAR(s->SampleWeight(c.time), c.weight, 1e-4f);
  }
  // -1 means that no key is remembered yet, so the first sample misses and stores its position.
  // The second, at 0.8, lies between the same two keys and hits: 0.2 + 0.6 x 0.8 = 0.68.
  int32_t cache = -1;
  bool hit = true;
  EXPECT_NEAR(s->SampleWeight(0.75f, &cache, &hit), 0.6f, 1e-4f);
  EXPECT_FALSE(hit);
  EXPECT_NEAR(s->SampleWeight(0.8f, &cache, &hit), 0.68f, 1e-4f);
  EXPECT_TRUE(hit);
  EXPECT_EQ(PMorphSubMotion("Empty").SampleWeight(1.0f), 0.0f);
  EXPECT_EQ(motion->GetTypeString(), std::string("PMorphMotion"));
  EXPECT_FALSE(motion->HasNodeTransforms());
}

TEST(MorphMotionTest, LookupsMaximumTimeAndLooping) {
  AnimKitSamples::KitScope kit;
  PMorphMotion* motion = new PMorphMotion("Talk");
  AddWeightTrack(motion, "Plain", {{0.0f, 0.0f}, {1.0f, 1.0f}});
  AddWeightTrack(motion, "Ah", {{0.5f, 1.0f}, {1.5f, 0.0f}}, 4);
  EXPECT_EQ(motion->FindSubMotionByPhonemeSet(0), -1);  // even with a plain submotion present
  EXPECT_EQ(motion->FindSubMotionByPhonemeSet(4), 1);
  // The lookup wants the exact set: 5 shares bit 4 with the track but does not match.
  EXPECT_EQ(motion->FindSubMotionByPhonemeSet(5), -1);
  EXPECT_EQ(motion->FindSubMotionByTargetId(static_cast<uint32_t>(MCore::GenerateStringId("Ah"))), 1);
  // The flag is stored, not computed on demand, so it stays false until it is updated.
  EXPECT_FALSE(motion->HasPhonemeSubMotions());
  motion->UpdateHasPhonemeSubMotions();
  EXPECT_TRUE(motion->HasPhonemeSubMotions());

  motion->SetMaxTime(5.0f);
  motion->UpdateMaxTime();
  EXPECT_EQ(motion->GetMaxTime(), 5.0f);  // never lowered
  // The update only raises the value, so it must be reset to 0 before the longest track, 1.5, can
  // show.
  motion->SetMaxTime(0.0f);
  motion->UpdateMaxTime();
  EXPECT_EQ(motion->GetMaxTime(), 1.5f);

  // Looping closes every track with its first weight after the fade and starts it at 0.
  motion->MakeLoopable(0.25f);
  const PMorphSubMotion* ah = motion->GetSubMotion(1);
  ASSERT_EQ(ah->GetNumKeys(), 3u);
  EXPECT_EQ(ah->GetKey(0).time, 0.0f);
  // The keys at 0.5 and 1.5 move to 0 and 1.0; the closing key follows 0.25 later.
  EXPECT_FLOAT_EQ(ah->GetKey(2).time, 1.25f);
  EXPECT_EQ(ah->GetKey(2).value, ah->GetKey(0).value);
  // Still the old maximum, although the longest track now ends at 1.25.
  EXPECT_FLOAT_EQ(motion->GetMaxTime(), 1.5f);
  motion->RemoveSubMotion(0, true);
  EXPECT_EQ(motion->GetNumSubMotions(), 1u);
}

// The rider with targets "Smile", "Frown" and the phoneme target "Talk" (phoneme set 4 | 8).
class MorphLayerTest : public ::testing::Test {
 protected:
  // The setup goes onto the rider before the instance is created, so that the instance starts with
  // a weight entry for each of the three targets.
  void SetUp() override {
    auto* setup = new AnimKit::MorphSetup();
    for (const char* name : {"Smile", "Frown", "Talk"}) {
      setup->AddMorphTarget(PMorphTargetStandard::Create(name));
    }
    setup->GetMorphTarget(2)->SetPhonemeSets(4 | 8);
    scene.rider->SetMorphSetup(0, setup);
    instance = scene.CreateInstance();
  }
  // The result is used unchecked, so the name must be one of the three targets.
  float Weight(const char* name) {
    return instance->GetMorphSetupInstance().FindMorphTargetByID(static_cast<uint32_t>(MCore::GenerateStringId(name)))->weight;
  }
  // No blend-in time, so the layer has its full weight from the first update.
  MotionInstance* Play(AnimKit::Motion* motion, float weight, bool mix = false, uint32_t priority = 0) {
    PlayBackInfo info;
    info.blendInTime = 0.0f;
    info.targetWeight = weight;
    info.mix = mix ? 1 : 0;
    info.priorityLevel = priority;
    return instance->GetMotionSystem()->PlayMotion(motion, &info);
  }

  AnimKitSamples::MotionScene scene;
  ActorInstance* instance = nullptr;
};

TEST_F(MorphLayerTest, MorphMotionsSetTheWeightsTheyAnimate) {
  PMorphMotion* motion = new PMorphMotion("Face");
  AddWeightTrack(motion, "Smile", {{0.0f, 0.0f}, {1.0f, 1.0f}});
  AddWeightTrack(motion, "Frown", {})->SetPoseWeight(0.4f);  // no keys: its pose weight
  AddWeightTrack(motion, "Ah", {{0.0f, 0.2f}, {1.0f, 0.2f}}, 4);
  AddWeightTrack(motion, "Oh", {{0.0f, 0.6f}, {1.0f, 0.6f}}, 8);
  AddWeightTrack(motion, "Ee", {{0.0f, 1.0f}, {1.0f, 1.0f}}, 16);  // shares no flag with "Talk"
  // Must follow the tracks, or the pass would take the motion for one without phonemes.
  motion->UpdateHasPhonemeSubMotions();
  motion->UpdateMaxTime();
  Play(motion, 1.0f);
  instance->UpdateTransformations(0.5f, true);
  EXPECT_NEAR(Weight("Smile"), 0.5f, 1e-3f);
  EXPECT_NEAR(Weight("Frown"), 0.4f, 1e-4f);
  // (0.2 + 0.6) / 2 = 0.4. Had "Ee" been counted, the average would be 0.6.
  EXPECT_NEAR(Weight("Talk"), 0.4f, 1e-4f);  // the average of "Ah" and "Oh"
}

TEST_F(MorphLayerTest, SkeletalLayersFadeTheWeightsAndManualOnesAreLeftAlone) {
  PMorphMotion* motion = new PMorphMotion("Face");
  AddWeightTrack(motion, "Smile", {{0.0f, 1.0f}, {1.0f, 1.0f}});
  motion->UpdateMaxTime();
  auto* frown = instance->GetMorphSetupInstance().FindMorphTargetByID(static_cast<uint32_t>(MCore::GenerateStringId("Frown")));
  frown->isInManualMode = true;
  frown->weight = 0.7f;
  // Mixed, so that this layer stays when the skeletal one is played above it.
  Play(motion, 1.0f, true);
  instance->UpdateTransformations(0.1f, true);
  EXPECT_NEAR(Weight("Smile"), 1.0f, 1e-4f);
  // A skeletal layer on top at weight 1 drives the non-manual weights to 0.
  Play(scene.motions.lean, 1.0f, true, 5);
  instance->UpdateTransformations(0.1f, true);
  // The track itself is at 1.0 throughout, so the 0 comes from the layer above: 1.0 x (1 - 1).
  EXPECT_EQ(Weight("Smile"), 0.0f);
  EXPECT_EQ(Weight("Frown"), 0.7f);
}

TEST_F(MorphLayerTest, AFullWeightMorphLayerRemovesLowerMorphLayersOnly) {
  PMorphMotion* low = new PMorphMotion("Low");
  AddWeightTrack(low, "Smile", {{0.0f, 1.0f}, {1.0f, 1.0f}});
  PMorphMotion* high = new PMorphMotion("High");
  AddWeightTrack(high, "Frown", {{0.0f, 1.0f}, {1.0f, 1.0f}});
  for (PMorphMotion* m : {low, high}) {
    m->UpdateMaxTime();
  }
  // All three have the same priority and do not mix; each one played later goes on top.
  Play(scene.motions.ride, 1.0f);
  Play(low, 1.0f);
  Play(high, 1.0f);
  instance->UpdateTransformations(0.1f, true);
  AnimKit::MotionLayerSystem* layers = instance->GetMotionSystem();
  ASSERT_EQ(layers->GetNumMotionInstances(), 2u);
  // Layer 0 is the top one. The full morph layer removed "Low" but kept the motion that moves
  // nodes, which it does not replace.
  EXPECT_EQ(layers->GetMotionInstance(0)->GetMotion(), high);
  EXPECT_EQ(layers->GetMotionInstance(1)->GetMotion(), scene.motions.ride);
  EXPECT_NEAR(Weight("Frown"), 1.0f, 1e-4f);
  EXPECT_EQ(Weight("Smile"), 0.0f);
}

}  // namespace
