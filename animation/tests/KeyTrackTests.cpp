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

// The ordered flag follows every edit: an edit that keeps each time no smaller than the one before
// keeps it, one that breaks the order (or brings a NaN) clears it, a key handed out for writing
// clears it, and StartAtZero or SetNumKeys looks at all the times again.
TEST(KeyTrack, TheOrderedFlagFollowsEveryEdit) {
  AnimKitSamples::KitScope kit;
  using Edit = void (*)(VectorKeyTrack&);
  struct Case {
    const char* name;
    Edit edit;
    bool ordered;
  };
  const Case cases[] = {
      {"append in order", [](VectorKeyTrack& t) { t.AppendKey({Vector3(), 3.0f}); }, true},
      {"append a tie", [](VectorKeyTrack& t) { t.AppendKey({Vector3(), 2.0f}); }, true},
      {"append earlier", [](VectorKeyTrack& t) { t.AppendKey({Vector3(), 1.5f}); }, false},
      {"append a NaN", [](VectorKeyTrack& t) { t.AppendKey({Vector3(), std::nanf("")}); }, false},
      {"insert between", [](VectorKeyTrack& t) { t.InsertKey(1, {Vector3(), 0.5f}); }, true},
      {"insert first", [](VectorKeyTrack& t) { t.InsertKey(0, {Vector3(), -1.0f}); }, true},
      {"insert out of place", [](VectorKeyTrack& t) { t.InsertKey(1, {Vector3(), 5.0f}); }, false},
      {"insert before a later key", [](VectorKeyTrack& t) { t.InsertKey(0, {Vector3(), 0.5f}); }, false},
      {"add anywhere", [](VectorKeyTrack& t) { t.AddKey(0.5f, Vector3()); t.AddKey(-3.0f, Vector3()); t.AddKey(9.0f, Vector3()); }, true},
      {"add a NaN", [](VectorKeyTrack& t) { t.AddKey(std::nanf(""), Vector3()); }, false},
      {"write a key", [](VectorKeyTrack& t) { t.GetKey(1).value = Vector3(1, 2, 3); }, false},
      {"write a key, then start at zero", [](VectorKeyTrack& t) { t.GetKey(1).time = 1.5f; t.StartAtZero(); }, true},
      {"write a key out of order, then start at zero", [](VectorKeyTrack& t) { t.GetKey(0).time = 3.0f; t.StartAtZero(); }, false},
      {"grow with time-0 keys", [](VectorKeyTrack& t) { t.SetNumKeys(5); }, false},
      {"shrink", [](VectorKeyTrack& t) { t.SetNumKeys(1); }, true},
      {"shrink an unordered track", [](VectorKeyTrack& t) { t.AppendKey({Vector3(), 0.0f}); t.SetNumKeys(2); }, true},
  };
  for (const Case& c : cases) {
    VectorKeyTrack t = Track({0.0f, 1.0f, 2.0f});
    ASSERT_TRUE(t.IsOrdered());
    c.edit(t);
    EXPECT_EQ(t.IsOrdered(), c.ordered) << c.name;
    // An unordered track stays so through edits that would keep an ordered one.
    if (!c.ordered) {
      t.AppendKey({Vector3(), 100.0f});
      EXPECT_FALSE(t.IsOrdered()) << c.name;
    }
  }
}

// The cached search answers as FindKey at every time, whatever key the cache holds: ordered tracks
// (uneven, with equal times, one or two keys) and unordered ones, made by appending or by writing a
// key, where a cached key may bracket the time although FindKey gives another. The sample through
// the cache has the bits of the sample without one.
TEST(KeyTrack, TheCachedSearchAnswersAsFindKey) {
  AnimKitSamples::KitScope kit;
  struct Case {
    const char* name;
    VectorKeyTrack track;
  };
  VectorKeyTrack written = Track({0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
  written.GetKey(3).time = 0.5f;
  Case cases[] = {
      {"uneven", Track({0.0f, 0.01f, 0.02f, 5.0f, 9.0f, 9.5f})},
      {"equal times", Track({0.0f, 1.0f, 1.0f, 1.0f, 2.0f, 2.0f, 3.0f})},
      {"one key", Track({0.5f})},
      {"two keys", Track({0.5f, 1.5f})},
      {"empty", VectorKeyTrack()},
      {"appended out of order", Track({0.0f, 3.0f, 1.0f, 2.0f, 4.0f})},
      {"written out of order", written},
  };
  const float nan = std::nanf("");
  const float times[] = {-1.0f, 0.0f, 0.005f, 0.01f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f,
                         5.0f,  7.0f, 9.0f,   9.25f, 9.5f, 20.0f, nan, 0.75f, 0.0f};
  for (const Case& c : cases) {
    const VectorKeyTrack& t = c.track;
    const int32_t n = static_cast<int32_t>(t.GetNumKeys());
    for (float time : times) {
      const int32_t expected = t.FindKey(time);
      // Every key the cache may hold, and ones it never should.
      for (int32_t cached = -2; cached <= n + 1; ++cached) {
        int32_t cache = cached;
        EXPECT_EQ(t.FindKeyFrom(time, cache), expected) << c.name << " time " << time << " cache " << cached;
        EXPECT_EQ(cache, expected) << c.name;
      }
      int32_t huge = 2147483647;
      EXPECT_EQ(t.FindKeyFrom(time, huge), expected) << c.name;
    }
    // A cache carried from sample to sample, forwards, backwards and across the ends.
    int32_t cache = -1;
    for (float time : times) {
      Vector3 plain(-7.0f, -7.0f, -7.0f);
      Vector3 cachedOut = plain;
      t.Sample(time, plain);
      t.SampleFrom(time, cachedOut, cache);
      EXPECT_EQ(std::memcmp(&plain, &cachedOut, sizeof(Vector3)), 0) << c.name << " time " << time;
    }
  }
}

// A cached rotation search that misses answers as FindKey and caches that key, whatever key the cache
// held; a hit is a segment at or after the cached key that holds the time, ends included. Ordered
// tracks (uneven, equal times) and unordered ones, where a segment further on may hold the time
// although FindKey gives another.
TEST(KeyTrack, ACachedRotationSearchThatMissesAnswersAsFindKey) {
  AnimKitSamples::KitScope kit;
  auto rotations = [](std::initializer_list<float> times, bool writeOne) {
    QuaternionKeyTrack t;
    for (float time : times) {
      t.AppendKey({CompressedQuaternion(), time});
    }
    if (writeOne) {
      t.GetKey(4).time = 0.25f;
    }
    return t;
  };
  struct Case {
    const char* name;
    QuaternionKeyTrack track;
  };
  Case cases[] = {
      {"uneven", rotations({0.0f, 0.01f, 0.02f, 5.0f, 9.0f, 9.5f, 12.0f}, false)},
      {"equal times", rotations({0.0f, 1.0f, 1.0f, 1.0f, 2.0f, 2.0f, 3.0f}, false)},
      {"appended out of order", rotations({0.0f, 3.0f, 1.0f, 2.0f, 0.5f, 1.5f, 4.0f}, false)},
      {"written out of order", rotations({0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}, true)},
  };
  const float times[] = {-1.0f, 0.0f, 0.005f, 0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f,
                         4.0f,  5.0f, 5.5f,   7.0f,  9.0f, 9.25f, 9.5f, 11.0f, 12.0f, 20.0f};
  for (const Case& c : cases) {
    const QuaternionKeyTrack& t = c.track;
    const int32_t n = static_cast<int32_t>(t.GetNumKeys());
    for (float time : times) {
      for (int32_t cached = 0; cached < n; ++cached) {
        int32_t cache = cached;
        bool hit = false;
        const int32_t b = t.FindSampleIndex(time, &cache, &hit);
        if (hit) {
          EXPECT_EQ(cache, cached) << c.name;
          ASSERT_GE(b, 0);
          ASSERT_LT(b + 1, n);
          EXPECT_LE(t.GetKey(static_cast<uint32_t>(b)).time, time) << c.name;
          EXPECT_LE(time, t.GetKey(static_cast<uint32_t>(b + 1)).time) << c.name;
        } else {
          EXPECT_EQ(b, t.FindKey(time)) << c.name << " time " << time << " cache " << cached;
          EXPECT_EQ(cache, b) << c.name;
        }
      }
    }
  }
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
