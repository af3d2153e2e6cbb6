// The motion layer system and skeletal sampling: layer order, overwriting, removal at weight 0,
// early blend-out, the queue, blending into the instance, motion extraction, mirroring, retargeting,
// the motion level of detail and the error measure.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "animation/actor/Pose.h"
#include "animation/motion/MotionLayerSystem.h"
#include "animation/motion/SkeletalMotion.h"
#include "support/MotionScene.h"

namespace {

using AnimKit::ActorInstance;
using AnimKit::MotionInstance;
using AnimKit::MotionLayerSystem;
using AnimKit::PlayBackInfo;
using AnimKit::SkeletalMotion;
using AnimKit::SkeletalSubMotion;
using AnimKit::Transform;
using AnimKitSamples::MotionScene;
using MCore::Quaternion;
using MCore::Vector3;

// With the default of 0 a requested layer carries its full weight from the first update, so a test
// that needs a fade passes its length in seconds. The fields not set here keep the defaults of
// PlayBackInfo.
PlayBackInfo Request(float blendIn = 0.0f) {
  PlayBackInfo info;
  info.blendInTime = blendIn;
  return info;
}

// The members are initialised in the order they are declared, and each one needs the one before
// it: the scene creates the instance, and the instance hands out its layer system. Reordering them
// would read an uninitialised member. GoogleTest builds a new fixture for each test, so event
// counts and layers start afresh.
class MotionLayerTest : public ::testing::Test {
 protected:
  MotionScene scene;
  ActorInstance* instance = scene.CreateInstance();
  MotionLayerSystem* layers = instance->GetMotionSystem();
};

TEST_F(MotionLayerTest, EqualPrioritiesPutTheNewestOnTopAndHigherOnesAbove) {
  PlayBackInfo low = Request(0.3f);
  PlayBackInfo high = Request(0.3f);
  high.priorityLevel = 2;
  MotionInstance* first = layers->PlayMotion(scene.motions.ride, &low);
  MotionInstance* top = layers->PlayMotion(scene.motions.wave, &high);
  // Played last but with the lower priority, this one lands between the other two: above the older
  // layer of equal priority, below the layer with priority 2. Index 0 is the top of the stack.
  MotionInstance* second = layers->PlayMotion(scene.motions.lean, &low);
  ASSERT_EQ(layers->GetNumMotionInstances(), 3u);
  EXPECT_EQ(layers->GetMotionInstance(0u), top);
  EXPECT_EQ(layers->GetMotionInstance(1u), second);
  EXPECT_EQ(layers->GetMotionInstance(2u), first);
  EXPECT_EQ(layers->PlayMotion(nullptr, &low), nullptr);
  // The null request above returned no instance and must not have raised a start event either, so
  // the count stays at the three real motions.
  EXPECT_EQ(scene.Count("Start"), 3u);
}

TEST_F(MotionLayerTest, AFullWeightLayerRemovesTheLayersItHidesUnlessItMixesOrAdds) {
  struct Case {
    uint8_t mix;
    int32_t blendMode;
    uint32_t left;
  };
  // A plain overwriting layer leaves only itself. With mix set, or with blend mode 1, the lower
  // layer still contributes to the pose, so both stay.
  for (const Case& c : {Case{0, 0, 1u}, Case{1, 0, 2u}, Case{0, 1, 2u}}) {
    layers->PlayMotion(scene.motions.ride, nullptr);
    PlayBackInfo info = Request(0.2f);
    info.mix = c.mix;
    info.blendMode = c.blendMode;
    layers->PlayMotion(scene.motions.lean, &info);
    // 0.1 s of the 0.2 s blend-in brings the layer to about half weight, so the one below still
    // shows through and must not be removed yet.
    instance->UpdateTransformations(0.1f, true);
    EXPECT_EQ(layers->GetNumMotionInstances(), 2u);  // still blending in
    instance->UpdateTransformations(0.1f, true);     // reaches weight 1
    EXPECT_EQ(layers->GetNumMotionInstances(), c.left);
    // The next case counts from an empty stack. Removing index 0 moves the rest up, so the loop
    // keeps taking the top one until none is left.
    while (layers->GetNumMotionInstances() > 0) {
      layers->RemoveMotionInstance(layers->GetMotionInstance(0u));
    }
  }
}

TEST_F(MotionLayerTest, WeightZeroRemovesOnlyWhenAskedOrStopped) {
  PlayBackInfo keep = Request();
  keep.deleteOnZeroWeight = 0;
  // The layer starts at weight 0 and stays there. That alone would make it a candidate for
  // removal, and only the cleared deleteOnZeroWeight keeps it.
  keep.targetWeight = 0.0f;
  MotionInstance* kept = layers->PlayMotion(scene.motions.lean, &keep);
  instance->UpdateTransformations(0.1f, true);
  EXPECT_EQ(layers->GetNumMotionInstances(), 1u);
  // Stopping overrides the request to keep the layer: the next update finds it stopping at weight
  // 0 and removes it, although deleteOnZeroWeight is still 0.
  kept->Stop(0.0f);
  instance->UpdateTransformations(0.1f, true);
  EXPECT_EQ(layers->GetNumMotionInstances(), 0u);
  EXPECT_EQ(scene.Count("Delete"), 1u);
}

TEST_F(MotionLayerTest, ACountedLayerFadesOutBeforeItsLastLoopEnds) {
  PlayBackInfo info = Request();
  info.numLoops = 2;
  info.blendOutTime = 0.3f;
  MotionInstance* m = layers->PlayMotion(scene.motions.lean, &info);  // 1 s per loop
  float t = 0.0f;
  const float dt = 0.05f;
  // The limit on t ends the loop even if the layer never starts to stop, so a failure shows up in
  // the checks below rather than as a hang.
  while (!m->IsStopping() && t < 3.0f) {
    instance->UpdateTransformations(dt, true);
    t += dt;
  }
  // Two loops of 1 s end at 2 s, and a fade of 0.3 s has to begin at 1.7 s. The tolerance is a
  // little more than one 0.05 s step, because the start can only be noticed on an update.
  EXPECT_NEAR(t, 1.7f, 0.06f);  // 0.3 s of the second loop left
  // Read the instance here, before the loop below, which runs until the layer has been removed.
  EXPECT_NEAR(m->GetBlendOutTime(), 0.3f, 0.06f);
  // Ten steps cover 0.5 s, more than the 0.3 s fade needs. The last check allows one step beyond
  // the 2 s at which the motion itself ends.
  for (int i = 0; i < 10 && layers->GetNumMotionInstances() > 0; ++i) {
    instance->UpdateTransformations(dt, true);
    t += dt;
  }
  EXPECT_EQ(layers->GetNumMotionInstances(), 0u);
  EXPECT_LE(t, 2.05f);
}

TEST_F(MotionLayerTest, QueuedMotionsStartWhenTheCurrentOneBeginsItsLastSeconds) {
  PlayBackInfo queued = Request(0.2f);
  queued.playNow = 0;
  // Nothing plays: the next update starts it.
  MotionInstance* first = layers->PlayMotion(scene.motions.lean, &queued);
  EXPECT_EQ(scene.Count("Queue"), 1u);
  // A queued request already has its instance, but that instance is inactive and not counted among
  // the layers until an update takes it from the queue.
  EXPECT_FALSE(first->IsActive());
  EXPECT_EQ(layers->GetNumMotionInstances(), 0u);
  instance->UpdateTransformations(0.05f, true);
  EXPECT_EQ(layers->GetNumMotionInstances(), 1u);
  EXPECT_TRUE(first->IsActive());
  EXPECT_FALSE(first->IsPaused());
  // The second half needs an empty layer system again, so that the ride is the current motion and
  // the wave has to wait for it.
  layers->RemoveMotionInstance(first);

  PlayBackInfo once = Request();
  once.numLoops = 1;
  once.blendOutTime = 0.3f;
  MotionInstance* current = layers->PlayMotion(scene.motions.ride, &once);  // 2 s
  layers->PlayMotion(scene.motions.wave, &queued);
  float t = 0.0f;
  // The loop ends on the update that brings in the wave as a second layer. The ride is then still
  // there, since the wave has only begun its blend-in, so its time can be read.
  while (layers->GetNumMotionInstances() < 2 && t < 3.0f) {
    instance->UpdateTransformations(0.05f, true);
    t += 0.05f;
  }
  // The ride lasts 2 s, so the wave should join at 1.5 s. The tolerance is just over one step of
  // 0.05 s.
  EXPECT_NEAR(current->GetCurrentTime(), 2.0f - 0.5f, 0.051f);  // blend-in 0.2 + blend-out 0.3
  EXPECT_EQ(layers->GetMotionQueue()->GetNumEntries(), 0u);
}

TEST_F(MotionLayerTest, RideMovesTheInstanceByMotionExtractionAcrossTheLoop) {
  PlayBackInfo info = Request();  // at full weight from the start: the blend-in scales the delta
  layers->PlayMotion(scene.motions.ride, &info);
  const uint32_t pelvis = scene.Node("Pelvis");
  for (int frame = 0; frame < 150; ++frame) {  // 2.5 s
    instance->UpdateTransformations(1.0f / 60.0f, true);
  }
  // 2.5 s is one and a quarter rounds of the 2 s ride, so the instance has passed the loop point
  // once. If the step across the wrap were taken as end to start, the instance would be thrown
  // back by a whole ride distance.
  EXPECT_NEAR(instance->GetLocalPosition().z, 2.5f / AnimKitSamples::kRideLength * AnimKitSamples::kRideDistance, 1e-3f);
  // The pelvis itself stays over the trajectory.
  EXPECT_NEAR(instance->GetLocalTransform(pelvis).position.z, 0.0f, 1e-4f);

  // Without an extraction node the instance stays where it is.
  scene.rider->SetMotionExtractionNodeIndex(-1, false, true);
  // The position is compared with itself before the update, not with zero, because the instance
  // has already travelled during the first half of the test.
  const Vector3 before = instance->GetLocalPosition();
  instance->UpdateTransformations(0.1f, true);
  EXPECT_EQ(instance->GetLocalPosition(), before);
}

TEST_F(MotionLayerTest, NodesWithoutASubmotionKeepTheInputInUpdateButTheirLocalTransformWhenSampledAlone) {
  MotionInstance* m = layers->PlayMotion(scene.motions.wave, nullptr);
  const uint32_t head = scene.Node("Head");
  // The rest of the test depends on the wave having no submotion for this node; a link of -1 marks
  // that.
  ASSERT_EQ(m->GetMotionLinks()[head], -1);
  AnimKit::Pose in(scene.rider->GetNumNodes());
  AnimKit::Pose out;
  // The input pose and the instance's local transform get different positions, so each result
  // tells which of the two sources it came from.
  in.GetTransform(head) = Transform(Vector3(1, 2, 3), Quaternion());
  scene.motions.wave->Update(&in, &out, m);
  EXPECT_EQ(out.GetTransform(head).position, Vector3(1, 2, 3));
  instance->SetLocalTransform(head, Transform(Vector3(4, 5, 6), Quaternion()));
  Transform sampled;
  // Sampling a single node gets no input pose, so an unlinked node falls back on the local
  // transform of the instance, set just above to (4, 5, 6).
  scene.motions.wave->CalcNodeTransform(m, sampled, scene.rider, head, 0.5f, false);
  EXPECT_EQ(sampled.position, Vector3(4, 5, 6));
}

// Sampled into the pose it reads, an instance visits only its linked enabled nodes, from a list it
// keeps between updates: changed links and enabled nodes must reach that list.
TEST_F(MotionLayerTest, SamplingInPlaceFollowsLinksAndEnabledNodesChangedSinceTheLastUpdate) {
  SkeletalMotion* wave = scene.motions.wave;
  MotionInstance* m = layers->PlayMotion(wave, nullptr);
  // At this time the wave turns the forearm away from the identity rotation of the marker. The
  // marked checks rely on that difference to tell a sampled node from an untouched one.
  m->SetCurrentTime(0.4f, true);
  const uint32_t numNodes = scene.rider->GetNumNodes();
  const Transform marker(Vector3(7, 8, 9), Quaternion());
  const auto markedPose = [&] {
    AnimKit::Pose pose(numNodes);
    for (uint32_t i = 0; i < numNodes; ++i) {
      pose.GetTransform(i) = marker;
    }
    return pose;
  };
  const uint32_t forearm = scene.Node("L_Forearm");  // animated by the wave
  const uint32_t head = scene.Node("Head");          // not animated by it
  struct Expect {
    uint32_t node;
    bool marked;
  };
  // Against a new instance with the same links sampled into a separate pose, which walks every
  // enabled node and copies the input at the unlinked ones.
  const auto expectAsFresh = [&](const char* step, std::initializer_list<Expect> expects) {
    SCOPED_TRACE(step);
    AnimKit::Pose inPlace = markedPose();
    // Passing the same pose as input and output is what selects the sampling in place, with the
    // list kept in m from earlier steps.
    wave->Update(&inPlace, &inPlace, m);
    MotionInstance fresh(wave, instance, -1);
    // The steps below edit the links of m by hand, so the new instance must take them over, or the
    // two would be sampling different nodes.
    fresh.EditMotionLinks() = m->GetMotionLinks();
    fresh.SetCurrentTime(m->GetCurrentTime(), true);
    const AnimKit::Pose in = markedPose();
    // The output starts out marked too, because disabled nodes are not visited: they keep what the
    // pose held, which has to be the marker on both sides.
    AnimKit::Pose out = markedPose();
    wave->Update(&in, &out, &fresh);
    for (uint32_t i = 0; i < numNodes; ++i) {
      // The comparison is exact, with no tolerance: both ways must run the same sampling and
      // differ only in which nodes they visit.
      EXPECT_EQ(inPlace.GetTransform(i).position, out.GetTransform(i).position) << i;
      EXPECT_EQ(inPlace.GetTransform(i).rotation, out.GetTransform(i).rotation) << i;
    }
    for (const Expect& e : expects) {
      // A rotation still equal to the marker's means that the node was not sampled.
      EXPECT_EQ(inPlace.GetTransform(e.node).rotation == marker.rotation, e.marked) << e.node;
    }
  };
  expectAsFresh("first update", {{forearm, false}, {head, true}});
  instance->DisableNode(static_cast<uint16_t>(forearm));
  expectAsFresh("a linked node disabled", {{forearm, true}});
  instance->EnableNode(static_cast<uint16_t>(forearm));
  expectAsFresh("enabled again", {{forearm, false}});
  // The head borrows the submotion of the forearm, so both nodes now sample the same tracks. The
  // number of linked nodes changes, but no node is enabled or disabled.
  m->EditMotionLinks()[head] = m->GetMotionLinks()[forearm];
  expectAsFresh("an unlinked node linked", {{head, false}});
  m->EditMotionLinks()[forearm] = -1;
  expectAsFresh("a linked node unlinked", {{forearm, true}, {head, false}});
  // Making the links again from the node names undoes both manual edits: the forearm is linked and
  // the head is not.
  wave->CreateMotionLinks(scene.rider, m);
  expectAsFresh("links made again", {{forearm, false}, {head, true}});
  instance->ReleaseEnabledNodes();
  expectAsFresh("no enabled nodes", {{forearm, true}});
  instance->EnableNode(static_cast<uint16_t>(forearm));  // no enabled parent: it goes first
  expectAsFresh("one node enabled alone", {{forearm, false}, {head, true}});
  instance->EnableAllNodes();
  expectAsFresh("all enabled again", {{forearm, false}, {head, true}});
}

TEST_F(MotionLayerTest, AMirroredMotionDrivesTheOtherSideAsItsReflection) {
  PlayBackInfo plain = Request();
  PlayBackInfo mirrored = Request();
  mirrored.mirrorMotion = 1;
  MotionInstance* a = layers->PlayMotion(scene.motions.wave, &plain);
  // No update runs in this test, so this second layer at full weight does not remove the first,
  // and both instances stay valid for sampling.
  MotionInstance* b = layers->PlayMotion(scene.motions.wave, &mirrored);
  const uint32_t left = scene.Node("L_Forearm");
  const uint32_t right = scene.Node("R_Forearm");
  EXPECT_NE(a->GetMotionLinks()[left], -1);
  EXPECT_EQ(a->GetMotionLinks()[right], -1);
  EXPECT_EQ(b->GetMotionLinks()[left], -1);
  // Mirroring swaps only the node that is driven. The right forearm points at the very submotion
  // that drives the left one in the plain instance.
  EXPECT_EQ(b->GetMotionLinks()[right], a->GetMotionLinks()[left]);
  Transform l;
  Transform r;
  scene.motions.wave->CalcNodeTransform(a, l, scene.rider, left, 0.4f, false);
  scene.motions.wave->CalcNodeTransform(b, r, scene.rider, right, 0.4f, false);
  Transform reflected;
  // The expected value is the left arm's sample reflected across the plane whose normal is the X
  // axis.
  l.MirrorInto(Vector3(1, 0, 0), reflected);
  EXPECT_NEAR(r.position.x, reflected.position.x, 1e-5f);
  EXPECT_NEAR(r.position.y, reflected.position.y, 1e-5f);
  // A quaternion and its negative describe the same rotation, so the absolute dot product is
  // compared with 1.
  EXPECT_NEAR(std::fabs(r.rotation.Dot(reflected.rotation)), 1.0f, 1e-4f);
}

TEST_F(MotionLayerTest, RetargetingShiftsSampledPositionsByTheBindPoseDifference) {
  SkeletalMotion* motion = new SkeletalMotion("Shifted");
  SkeletalSubMotion* s = new SkeletalSubMotion("Neck");
  s->posePosition = Vector3(0, 1, 0);
  s->bindPosePosition = Vector3(0, 0.5f, 0);
  motion->AddSubMotion(s);
  PlayBackInfo info = Request();
  info.retarget = 1;
  MotionInstance* m = layers->PlayMotion(motion, &info);
  const uint32_t neck = scene.Node("Neck");
  Transform out;
  motion->CalcNodeTransform(m, out, scene.rider, neck, 0.0f, true);
  const Vector3 bind = instance->GetTransformData().GetBindTransforms()[neck].position;
  // The submotion has its position 0.5 above its own bind pose, and that offset is carried over to
  // the actor's bind pose. With a bind height of 1.5 the result would be 1.5 + (1.0 - 0.5) = 2.0.
  EXPECT_NEAR(out.position.y, 1.0f + bind.y - 0.5f, 1e-6f);
}

TEST_F(MotionLayerTest, TheMotionLevelOfDetailSamplesBlendsOrRestsBySubmotionError) {
  SkeletalMotion* motion = new SkeletalMotion("Lod");
  SkeletalSubMotion* s = new SkeletalSubMotion("Neck");
  // The resting pose has x = 0 and the track has x = 1 throughout, so the resulting x is directly
  // the share of the sampled value, whatever the time.
  s->posePosition = Vector3(0, 0, 0);
  AnimKit::VectorKeyTrack* track = s->CreatePositionTrack();
  track->AddKey(0.0f, Vector3(1, 0, 0));
  track->AddKey(1.0f, Vector3(1, 0, 0));
  s->maxError = 1.0f;
  motion->AddSubMotion(s);
  // The error of the whole motion lies above all the distances tried below, so the outcome depends
  // on the submotion's error of 1.
  motion->SetMaxError(10.0f);
  motion->UpdateMaxTime();
  MotionInstance* m = layers->PlayMotion(motion, nullptr);
  instance->SetFlags(instance->GetFlags() & ~ActorInstance::FLAG_MOTIONLOD_MAXERROR);
  const uint32_t neck = scene.Node("Neck");
  struct Case {
    float distance;
    float x;
  };
  // Factor 0.8: sampled below 0.8, resting from 1.0, half way between at 0.9.
  for (const Case& c : {Case{-1.0f, 1.0f}, Case{0.5f, 1.0f}, Case{0.9f, 0.5f}, Case{1.0f, 0.0f}, Case{5.0f, 0.0f}}) {
    // A negative distance samples in full. At 0.9 the blend is (0.9 - 0.8) / (1.0 - 0.8) = 0.5
    // towards the resting pose, which gives x = 0.5.
    instance->SetMotionLODDistance(c.distance);
    AnimKit::Pose in(scene.rider->GetNumNodes());
    AnimKit::Pose out;
    motion->Update(&in, &out, m);
    EXPECT_NEAR(out.GetTransform(neck).position.x, c.x, 1e-5f) << c.distance;
  }
  AnimKit::MotionLODStatistics stats;
  EXPECT_EQ(motion->CalcLODStatistics(scene.rider, 0.9f, 0.8f, false, stats), 1u);
  EXPECT_EQ(stats.numBlended, 1u);
  // A submotion that is being blended still has to be sampled, so it counts as animated as well.
  EXPECT_EQ(stats.numAnimated, 1u);
  EXPECT_EQ(motion->CalcLODStatistics(scene.rider, 2.0f, 0.8f, false, stats), 1u);
  EXPECT_EQ(stats.numResting, 1u);
  EXPECT_FLOAT_EQ(stats.skippedPercentage, 100.0f);
}

TEST_F(MotionLayerTest, ErrorsMeasureTheMovementOfTheNodeAndItsDescendants) {
  SkeletalMotion* motion = new SkeletalMotion("Errors");
  const uint32_t neck = scene.Node("Neck");
  const Transform bind = scene.rider->GetBindPose()[neck];
  SkeletalSubMotion* moved = new SkeletalSubMotion("Neck");
  // The neck is held 0.1 away from its bind position and keeps its rotation, so the expected error
  // is 0.1.
  moved->posePosition = bind.position + Vector3(0.1f, 0, 0);
  moved->poseRotation = AnimKit::CompressedQuaternion::FromQuaternion(bind.rotation);
  SkeletalSubMotion* still = new SkeletalSubMotion("Spine");
  still->posePosition = scene.rider->GetBindPose()[scene.Node("Spine")].position;
  still->poseRotation = AnimKit::CompressedQuaternion::FromQuaternion(scene.rider->GetBindPose()[scene.Node("Spine")].rotation);
  // The only key repeats the pose rotation, so this node does not leave its own bind pose. Its
  // error therefore cannot come from a movement of its own.
  still->CreateRotationTrack()->AppendKey({still->poseRotation, 0.0f});
  SkeletalSubMotion* stranger = new SkeletalSubMotion("NoSuchNode");
  motion->AddSubMotion(moved);
  motion->AddSubMotion(still);
  motion->AddSubMotion(stranger);
  motion->CalcMaxErrors(scene.rider, 0.0f);  // a step of 0 samples once
  EXPECT_NEAR(moved->maxError, 0.1f, 1e-3f);
  EXPECT_NEAR(still->maxError, moved->maxError, 1e-6f);  // negative ones take the largest
  EXPECT_EQ(stranger->maxError, FLT_MAX);
  // The submotion without a node has an error of FLT_MAX, and this must not reach the error of the
  // whole motion.
  EXPECT_NEAR(motion->GetMaxError(), 0.1f, 1e-3f);
}

TEST_F(MotionLayerTest, BlendingAMotionPoseFollowsMixPerNodeWeightsAndWeight) {
  MotionInstance* m = layers->PlayMotion(scene.motions.wave, nullptr);
  const uint32_t n = scene.rider->GetNumNodes();
  const uint32_t linked = scene.Node("L_Hand");
  const uint32_t free = scene.Node("Head");
  AnimKit::Pose base(n);
  AnimKit::Pose motion(n);
  for (uint32_t i = 0; i < n; ++i) {
    motion.GetTransform(i).position = Vector3(2, 0, 0);
  }
  AnimKit::Pose out = base;
  // Without the mix flag the links are ignored and every node is blended: 0 + (2 - 0) * 0.5 = 1,
  // even for the head, which the wave does not animate.
  base.BlendMotionInstance(motion, 0.5f, m, &out);
  EXPECT_FLOAT_EQ(out.GetTransform(free).position.x, 1.0f);
  m->SetFlag(MotionInstance::FLAG_MIX, true);
  out = base;
  base.BlendMotionInstance(motion, 0.5f, m, &out);
  EXPECT_FLOAT_EQ(out.GetTransform(linked).position.x, 1.0f);
  EXPECT_FLOAT_EQ(out.GetTransform(free).position.x, 0.0f);  // not animated: left alone
  m->SetNodeWeight(linked, 0.5f);
  out = base;
  base.BlendMotionInstance(motion, 1.0f, m, &out);
  // Node weights are stored in a byte, and 0.5 * 255 = 127.5 is cut to 127. The node thus gets 127
  // / 255 of the way to 2, about 0.996, not exactly 1.
  EXPECT_NEAR(out.GetTransform(linked).position.x, 2.0f * 127.0f / 255.0f, 1e-6f);
  m->SetFlag(MotionInstance::FLAG_MIX, false);
  AnimKit::Pose same = base;
  same.GetTransform(free).position = Vector3(7, 7, 7);
  const AnimKit::Pose before = same;
  m->GetNodeWeights();
  MotionInstance plain(scene.motions.wave, instance, -1);
  // With no output given, the pose is blended into itself, and a weight of 0 must leave it as it
  // was.
  same.BlendMotionInstance(motion, 0.0f, &plain);
  EXPECT_EQ(same.GetTransform(free).position, before.GetTransform(free).position);
}

TEST_F(MotionLayerTest, RemovingAMotionTakesItsInstancesFromEveryActorInstance) {
  ActorInstance* other = scene.CreateInstance();
  layers->PlayMotion(scene.motions.lean, nullptr);
  other->GetMotionSystem()->PlayMotion(scene.motions.lean, nullptr);
  PlayBackInfo queued = Request();
  queued.playNow = 0;
  other->GetMotionSystem()->PlayMotion(scene.motions.lean, &queued);
  // Deleting the motion has to clear playing and queued instances alike, in both actor instances,
  // because each of them refers to the motion.
  delete scene.motions.lean;
  EXPECT_EQ(layers->GetNumMotionInstances(), 0u);
  EXPECT_EQ(other->GetMotionSystem()->GetNumMotionInstances(), 0u);
  EXPECT_EQ(other->GetMotionSystem()->GetMotionQueue()->GetNumEntries(), 0u);
  // An instance left behind in either system would be sampled here from a deleted motion.
  instance->UpdateTransformations(0.1f, true);
  other->UpdateTransformations(0.1f, true);
}

}  // namespace
