// Key tracks: ordered insertion, the interpolation search (also over bad key times), sampling with
// the key cache and compressed rotations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "animation/actor/Actor.h"
#include "animation/motion/KeyTrack.h"
#include "animation/motion/SkeletalMotion.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::CompressedQuaternion;
using AnimKit::QuaternionKeyTrack;
using AnimKit::VectorKeyTrack;
using MCore::Quaternion;
using MCore::Vector3;

VectorKeyTrack Track(std::initializer_list<float> times) {
  VectorKeyTrack t;
  float v = 0.0f;
  for (float time : times) {
    t.AppendKey({Vector3(v, 0.0f, 0.0f), time});
    v += 10.0f;
  }
  return t;
}

TEST(KeyTrack, FindKeyBracketsTheTime) {
  AnimKitSamples::KitScope kit;
  const VectorKeyTrack t = Track({0.0f, 1.0f, 2.0f});
  struct Case {
    float time;
    int32_t key;
  };
  for (const Case& c : {Case{0.5f, 0}, Case{1.0f, 1}, Case{2.0f, -1}, Case{-0.1f, -1}, Case{0.0f, 0}, Case{1.999f, 1}}) {
    EXPECT_EQ(t.FindKey(c.time), c.key) << c.time;
  }
  EXPECT_EQ(VectorKeyTrack().FindKey(0.0f), -1);
  const VectorKeyTrack uneven = Track({0.0f, 0.01f, 0.02f, 5.0f, 9.0f, 9.5f});
  for (uint32_t i = 0; i + 1 < uneven.GetNumKeys(); ++i) {
    const float mid = 0.5f * (uneven.GetKey(i).time + uneven.GetKey(i + 1).time);
    EXPECT_EQ(uneven.FindKey(mid), static_cast<int32_t>(i)) << mid;
  }
}

TEST(KeyTrack, EqualOrUnorderedTimesNeitherDivideByZeroNorLeaveTheTrack) {
  AnimKitSamples::KitScope kit;
  const VectorKeyTrack equal = Track({1.0f, 1.0f, 1.0f, 2.0f});
  EXPECT_EQ(equal.FindKey(1.0f), 2);
  EXPECT_EQ(equal.FindKey(1.5f), 2);
  const VectorKeyTrack unordered = Track({0.0f, 3.0f, 1.0f, 2.0f, 4.0f});
  for (float time : {0.5f, 1.5f, 2.5f, 3.5f}) {
    const int32_t k = unordered.FindKey(time);
    EXPECT_GE(k, -1);
    EXPECT_LT(k, 4);
  }
}

TEST(KeyTrack, AddKeyKeepsTheOrderAndStartAtZeroShifts) {
  AnimKitSamples::KitScope kit;
  VectorKeyTrack t;
  t.AddKey(2.0f, Vector3(2, 0, 0));
  t.AddKey(1.0f, Vector3(1, 0, 0));
  t.AddKey(3.0f, Vector3(3, 0, 0));
  t.AddKey(1.5f, Vector3(1.5f, 0, 0));
  t.AddKey(3.0f, Vector3(4, 0, 0));
  ASSERT_EQ(t.GetNumKeys(), 5u);
  const float expected[] = {1.0f, 1.5f, 2.0f, 3.0f, 3.0f};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(t.GetKey(i).time, expected[i]);
  }
  EXPECT_EQ(t.GetKey(4).value.x, 4.0f);  // a tie goes after the last
  t.StartAtZero();
  EXPECT_EQ(t.GetFirstTime(), 0.0f);
  EXPECT_EQ(t.GetLastTime(), 2.0f);
  QuaternionKeyTrack q;
  q.SetNumKeys(2);
  EXPECT_EQ(q.GetKey(1).value.w, 32767);
  EXPECT_EQ(q.GetKey(1).time, 0.0f);
}

TEST(KeyTrack, SamplingInterpolatesUsesTheCacheAndFallsBackToTheLastKey) {
  AnimKitSamples::KitScope kit;
  const VectorKeyTrack t = Track({0.0f, 1.0f, 2.0f, 3.0f});
  Vector3 out(-1, -1, -1);
  t.Sample(1.25f, out);
  EXPECT_FLOAT_EQ(out.x, 12.5f);
  t.Sample(-1.0f, out);  // before the first key: the last key
  EXPECT_FLOAT_EQ(out.x, 30.0f);
  int32_t cache = -1;
  bool hit = true;
  t.Sample(0.5f, out, &cache, &hit);
  EXPECT_FALSE(hit);
  EXPECT_EQ(cache, 0);
  t.Sample(1.5f, out, &cache, &hit);  // the next segment still hits
  EXPECT_TRUE(hit);
  t.Sample(2.9f, out, &cache, &hit);
  EXPECT_FALSE(hit);
  EXPECT_EQ(cache, 2);
  const VectorKeyTrack one = Track({0.5f});
  cache = 0;
  one.Sample(0.7f, out, &cache, &hit);
  EXPECT_FLOAT_EQ(out.x, 0.0f);  // the only key
  Vector3 untouched(7, 7, 7);
  VectorKeyTrack().Sample(0.5f, untouched);
  EXPECT_EQ(untouched, Vector3(7, 7, 7));

  QuaternionKeyTrack q;
  EXPECT_EQ(q.Sample(0.3f), Quaternion());
  q.AppendKey({CompressedQuaternion::FromQuaternion(Quaternion()), 0.0f});
  q.AppendKey({CompressedQuaternion::FromQuaternion(Quaternion::FromAxisAngle(Vector3(0, 1, 0), 1.0f)), 1.0f});
  const Quaternion half = q.Sample(0.5f);
  EXPECT_NEAR(half.y, std::sin(0.25f), 1e-3f);
  EXPECT_NEAR(half.Length(), 1.0f, 1e-6f);
}

// A rotation sample between two keys is the bits of NLerp of the two decompressed keys: components
// of both signs and the extremes, a pair on the far arc, and a pair with no length (the identity).
TEST(KeyTrack, ARotationSampleIsTheNLerpOfTheDecompressedKeys) {
  struct Pair {
    CompressedQuaternion a, b;
  };
  const Pair pairs[] = {
      {{1200, -32768, 32767, 5}, {-7, 30000, -15000, 20000}},
      {{16000, 2000, -9000, 24000}, {-16000, -2000, 9000, -24000}},  // far arc
      {{0, 0, 0, 0}, {0, 0, 0, 0}},                                  // no length
      {{-1, 1, -1, 1}, {3, -3, 3, -3}},
  };
  for (const Pair& p : pairs) {
    QuaternionKeyTrack track;
    track.AppendKey({p.a, 0.25f});
    track.AppendKey({p.b, 1.5f});
    for (const float time : {0.25f, 0.3f, 0.875f, 1.49f}) {
      const float f = (time - 0.25f) / 1.25f;
      const Quaternion want = Quaternion::NLerp(p.a.ToQuaternion(), p.b.ToQuaternion(), f);
      const Quaternion got = track.Sample(time);
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << p.a.x << " at " << time;
    }
  }
}

TEST(CompressedQuaternion, TruncatesTowardsZeroAndDoesNotRenormalise) {
  const CompressedQuaternion c = CompressedQuaternion::FromQuaternion(Quaternion(0.5f, -0.5f, 0.00002f, 0.7f));
  EXPECT_EQ(c.x, 16383);
  EXPECT_EQ(c.y, -16383);
  EXPECT_EQ(c.z, 0);
  EXPECT_EQ(c.w, 22936);
  EXPECT_FLOAT_EQ(c.ToQuaternion().x, 16383.0f / 32767.0f);
}

}  // namespace

namespace {

TEST(SkeletalMotion, MaxTimeLoopingAndErrors) {
  AnimKitSamples::KitScope kit;
  AnimKit::SkeletalMotion* motion = new AnimKit::SkeletalMotion("Ride");
  AnimKit::SkeletalSubMotion* pelvis = new AnimKit::SkeletalSubMotion("Pelvis");
  motion->AddSubMotion(pelvis);
  VectorKeyTrack* pos = pelvis->CreatePositionTrack();
  pos->AppendKey({Vector3(1, 0, 0), 0.2f});
  pos->AppendKey({Vector3(2, 0, 0), 1.0f});
  motion->UpdateMaxTime();
  EXPECT_FLOAT_EQ(motion->GetMaxTime(), 1.0f);
  motion->MakeLoopable(0.5f);
  ASSERT_EQ(pos->GetNumKeys(), 3u);
  EXPECT_FLOAT_EQ(pos->GetKey(0).time, 0.0f);
  EXPECT_FLOAT_EQ(pos->GetKey(1).time, 0.8f);
  EXPECT_FLOAT_EQ(pos->GetKey(2).time, 1.3f);
  EXPECT_EQ(pos->GetKey(2).value, Vector3(1, 0, 0));
  EXPECT_FLOAT_EQ(motion->GetMaxTime(), 1.3f);
  EXPECT_EQ(motion->FindSubMotionByName("Pelvis"), pelvis);
  EXPECT_EQ(motion->FindSubMotionByName("pelvis"), nullptr);

  AnimKit::SkeletalSubMotion* spine = new AnimKit::SkeletalSubMotion("Spine");
  motion->AddSubMotion(spine);
  pelvis->maxError = -1.0f;
  spine->maxError = -2.0f;
  motion->UpdateMaxError();
  EXPECT_FLOAT_EQ(motion->GetMaxError(), 100000.0f);
  EXPECT_FLOAT_EQ(spine->maxError, 100000.0f);
  pelvis->maxError = 0.5f;
  spine->maxError = -1.0f;
  motion->UpdateMaxError();
  EXPECT_FLOAT_EQ(motion->GetMaxError(), 0.5f);
  EXPECT_FLOAT_EQ(spine->maxError, 0.5f);
  delete motion;
}

TEST(SkeletalMotion, FilteredSubMotionKeepsTheChosenComponentsAndTheHeading) {
  AnimKitSamples::KitScope kit;
  AnimKit::SkeletalMotion motion("Ride");
  AnimKit::SkeletalSubMotion* pelvis = new AnimKit::SkeletalSubMotion("Pelvis");
  motion.AddSubMotion(pelvis);
  pelvis->bindPosePosition = Vector3(1, 2, 3);
  pelvis->bindPoseRotation = CompressedQuaternion{32767, 0, 0, 0};  // no heading at all: y = w = 0
  VectorKeyTrack* pos = pelvis->CreatePositionTrack();
  pos->AppendKey({Vector3(1, 2, 3), 0.5f});
  pos->AppendKey({Vector3(4, 5, 6), 1.5f});
  EXPECT_FALSE(motion.CreateFilteredSubMotion(5, "Nothing", "Trajectory"));
  ASSERT_TRUE(motion.CreateFilteredSubMotion(5, "Pelvis", "Trajectory"));
  const AnimKit::SkeletalSubMotion* traj = motion.FindSubMotionByName("Trajectory");
  ASSERT_NE(traj, nullptr);
  EXPECT_EQ(traj->bindPosePosition, Vector3(1, 0, 3));
  EXPECT_EQ(traj->poseRotation.w, 32767);
  EXPECT_EQ(traj->poseRotation.y, 0);
  ASSERT_NE(traj->GetPositionTrack(), nullptr);
  EXPECT_EQ(traj->GetPositionTrack()->GetKey(1).value, Vector3(4, 0, 6));
  EXPECT_FLOAT_EQ(traj->GetPositionTrack()->GetKey(0).time, 0.0f);
  EXPECT_EQ(traj->GetRotationTrack(), nullptr);
}

TEST(SkeletalMotion, BindPoseCheckWarnsForAMovedNode) {
  AnimKitSamples::KitScope kit;
  AnimKit::Actor* rider = AnimKitSamples::BuildSampleRider();
  AnimKit::SkeletalMotion motion("Ride");
  for (const char* name : {"Pelvis", "Head"}) {
    AnimKit::SkeletalSubMotion* s = new AnimKit::SkeletalSubMotion(name);
    const AnimKit::Transform& b = rider->GetBindPose()[rider->FindNodeIndexByName(name)];
    s->bindPoseRotation = CompressedQuaternion::FromQuaternion(b.rotation);
    motion.AddSubMotion(s);
  }
  motion.SetBindPosePositionsFromActor(rider);
  kit.messages.clear();
  // The compressed rotations lose precision: compare with the decompressed ones on the actor.
  for (const char* name : {"Pelvis", "Head"}) {
    const uint32_t n = static_cast<uint32_t>(rider->FindNodeIndexByName(name));
    AnimKit::Transform b = rider->GetBindPose()[n];
    b.rotation = motion.FindSubMotionByName(name)->bindPoseRotation.ToQuaternion();
    rider->SetBindTransform(n, b);
  }
  EXPECT_TRUE(motion.CheckIfIsMatchingActorBindPose(rider));
  motion.FindSubMotionByName("Head")->bindPosePosition.y += 0.1f;
  EXPECT_FALSE(motion.CheckIfIsMatchingActorBindPose(rider));
  EXPECT_EQ(kit.CountContaining("Bind pose translation of the node 'Head'"), 1u);
  EXPECT_EQ(kit.CountContaining("Bind pose rotation"), 0u);
  delete rider;
}

}  // namespace
