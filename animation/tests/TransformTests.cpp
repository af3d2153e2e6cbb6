// Transforms, their blending rules, poses and the affine decomposition of matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/AffineDecomposition.h"
#include "animation/actor/Pose.h"
#include "animation/kit/AnimKitManager.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::AffineDecomposition;
using AnimKit::Transform;
using MCore::Matrix;
using MCore::Quaternion;
using MCore::Vector3;

constexpr float kPi = 3.14159265f;

// Compares component by component, so q and -q differ here although they are the same rotation. A
// caller that accepts either sign has to align them first.
void ExpectNear(const Quaternion& a, const Quaternion& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
  EXPECT_NEAR(a.w, b.w, eps);
}
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
// Stricter than comparing floats: 0.0 and -0.0 differ, and a NaN equals a NaN with the same bits.
// Tests use it where a value must be copied rather than recomputed.
bool SameBits(const Transform& a, const Transform& b) { return std::memcmp(&a, &b, sizeof(Transform)) == 0; }

// Both rotations turn about slanted axes, so no quaternion component is zero and a swapped or
// negated one cannot go unnoticed.
const Transform kA(Vector3(1.0f, 2.0f, 3.0f), Quaternion::FromAxisAngle(Vector3(0.3f, 1.0f, 0.2f), 0.7f));
const Transform kB(Vector3(-4.0f, 0.5f, 9.0f), Quaternion::FromAxisAngle(Vector3(1.0f, -0.4f, 0.1f), 2.1f));

// The same bits, or a NaN where the other has a NaN (a NaN's sign is not kept).
bool SameElement(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

// A transform's matrix has the engine's rotation rows of its quaternion, bit for bit, for unit and
// other quaternions, negative zeros (each sum of two terms keeps the sign the scalar sum gives),
// tiny products that round to denormals, components whose doubles overflow, infinities and NaNs.
TEST(Transform, ToMatrixHasTheEnginesQuaternionRows) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Quaternion cases[] = {
      kA.rotation, kB.rotation, Quaternion(), Quaternion(0.0f, 0.0f, 0.0f, 0.0f),
      Quaternion(-0.0f, -0.0f, -0.0f, -0.0f), Quaternion(-0.0f, 0.0f, -0.0f, 1.0f), Quaternion(0.0f, -0.0f, 0.0f, -1.0f),
      Quaternion(-0.0f, 0.5f, -0.0f, -0.5f), Quaternion(1.0f, 2.0f, -3.0f, 4.0f), Quaternion(0.6f, -0.8f, 0.0f, -0.0f),
      Quaternion(1e-20f, -3e-21f, 2e-22f, 1.0f), Quaternion(1e-30f, 1e-30f, -1e-30f, 1e-30f),
      Quaternion(2e38f, 0.5f, -1e-3f, 0.25f), Quaternion(0.5f, -3e38f, 0.0f, 1.0f), Quaternion(inf, 0.0f, 0.5f, 1.0f),
      Quaternion(0.0f, -inf, 0.0f, 0.0f), Quaternion(0.3f, 0.1f, 0.2f, inf), Quaternion(nan, 0.5f, 0.5f, 0.5f),
      Quaternion(0.1f, 0.2f, 0.3f, nan)};
  const Vector3 positions[] = {Vector3(), Vector3(-0.0f, 1.5f, -2e-40f), Vector3(inf, -inf, nan)};
  for (size_t c = 0; c < std::size(cases); ++c) {
    const Quaternion& q = cases[c];
    // The cases cycle through the three positions: case 4 takes index 4 % 3 = 1, the one with a
    // negative zero and a denormal.
    const Vector3& p = positions[c % std::size(positions)];
    Matrix want;
    // The reference rows come from the library's own conversion, with the translation set
    // afterwards. Comparing all 16 elements covers the constant column as well.
    KIV::QuaternionToMatrix(q.x, q.y, q.z, q.w, want);
    want.SetTranslation(p);
    const Matrix got = Transform(p, q).ToMatrix();
    // Element i sits at row i / 4, column i % 4. Element 14, for instance, is m[3][2], the z
    // translation in this row-vector layout.
    for (int i = 0; i < 16; ++i) {
      EXPECT_TRUE(SameElement(got.m[i / 4][i % 4], want.m[i / 4][i % 4]))
          << "case " << c << " element " << i << ": " << got.m[i / 4][i % 4] << " want " << want.m[i / 4][i % 4];
    }
  }
}

TEST(Transform, BlendIntoIsExactAtTheEndsAndBlendsBetween) {
  struct Case {
    float w;
    const Transform* expected;  // null: a blend between
  };
  const Case cases[] = {{0.0f, &kA}, {-0.5f, &kA}, {1.0f, &kB}, {1.0001f, &kB}, {0.25f, nullptr}};
  for (const Case& c : cases) {
    Transform out;
    kA.BlendInto(kB, c.w, out);
    if (c.expected) {
      EXPECT_TRUE(SameBits(out, *c.expected)) << "w = " << c.w;
    } else {
      // At a quarter weight x is 1 * 0.75 + -4 * 0.25 = -0.25. For the rotation only unit length
      // is asked, which a blend without normalising would miss.
      ExpectNear(out.position, kA.position * 0.75f + kB.position * 0.25f);
      EXPECT_NEAR(out.rotation.Length(), 1.0f, 1e-6f);
    }
  }
}

TEST(Transform, BlendTakesTheShorterArcAndDoesNotClamp) {
  const Quaternion a = Quaternion::FromAxisAngle(Vector3(0, 0, 1), 0.2f);
  // The quaternions' dot product is about -0.98, so the blend has to negate one of them. The
  // result is then midway between 0.2 and 0.6; a plain sum would nearly cancel and point to a
  // different rotation.
  const Quaternion b = -Quaternion::FromAxisAngle(Vector3(0, 0, 1), 0.6f);  // same rotation, far sign
  Transform t(Vector3(), a);
  t.Blend(Transform(Vector3(2.0f, 0.0f, 0.0f), b), 0.5f);
  ExpectNear(t.rotation, Quaternion::FromAxisAngle(Vector3(0, 0, 1), 0.4f));
  Transform far;
  // Blend extrapolates where BlendInto stops at the end: 0 + 1.5 * (2 - 0) = 3.
  far.Blend(Transform(Vector3(2.0f, 0.0f, 0.0f), Quaternion()), 1.5f);
  EXPECT_FLOAT_EQ(far.position.x, 3.0f);
}

// The addition is the step from the bind pose to the motion, scaled by the weight. Here that step
// is 0.7 - 0.3 = 0.4 about x and one unit up. The base turns about y, so the order of the product
// matters: the step multiplies the base rotation from the right.
TEST(Transform, AdditiveBlendAddsTheMotionsDifferenceToTheBindPose) {
  const Transform bind(Vector3(0.0f, 1.0f, 0.0f), Quaternion::FromAxisAngle(Vector3(1, 0, 0), 0.3f));
  const Transform base(Vector3(5.0f, 0.0f, 0.0f), Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.5f));
  for (float w : {0.3f, 1.0f}) {
    Transform out;
    base.BlendAdditive(bind, bind, w, out);  // the motion equals the bind pose: nothing added
    ExpectNear(out.rotation, base.rotation);
    ExpectNear(out.position, base.position);
  }
  // The motion turns 0.4 further about x and moves up by 1.
  const Transform motion(Vector3(0.0f, 2.0f, 0.0f), Quaternion::FromAxisAngle(Vector3(1, 0, 0), 0.7f));
  Transform full;
  base.BlendAdditive(bind, motion, 1.0f, full);
  ExpectNear(full.rotation, (base.rotation * Quaternion::FromAxisAngle(Vector3(1, 0, 0), 0.4f)).Normalize());
  ExpectNear(full.position, Vector3(5.0f, 1.0f, 0.0f));
  // Half the weight gives half the step, 0.2 about x and 0.5 up, on an unchanged base. The
  // rotation is compared with a wider tolerance than at full weight.
  Transform half;
  base.BlendAdditive(bind, motion, 0.5f, half);
  ExpectNear(half.rotation, (base.rotation * Quaternion::FromAxisAngle(Vector3(1, 0, 0), 0.2f)).Normalize(), 1e-4f);
  ExpectNear(half.position, Vector3(5.0f, 0.5f, 0.0f));
  Transform inPlace = base;
  // The argument order differs between the two methods: ApplyAdditive takes the motion first and
  // the bind pose second, BlendAdditive the other way round. Both parameters are transforms, so
  // the compiler does not notice a swap.
  inPlace.ApplyAdditive(motion, bind, 0.5f);
  ExpectNear(inPlace.rotation, half.rotation);
  Transform none;
  // A zero weight must return the base's bits, untouched by any multiplication or normalising.
  base.BlendAdditive(bind, motion, 0.0f, none);
  EXPECT_TRUE(SameBits(none, base));
}

TEST(Transform, MultiplyInverseAndMirrorAgreeWithMatrices) {
  Transform ab;
  kA.MultiplyInto(kB, ab);
  const Vector3 p(0.3f, -0.2f, 0.9f);
  // A o B applies B's placement inside A: the row-vector matrix product B x A.
  ExpectNear((kB.ToMatrix() * kA.ToMatrix()).TransformPoint(p), ab.ToMatrix().TransformPoint(p), 1e-4f);
  Transform inv = kA;
  inv.Inverse();
  Transform id;
  // The inverse is composed inside kA, so both the rotation and the rotated translation have to
  // cancel for the result to be the identity.
  kA.MultiplyInto(inv, id);
  ExpectNear(id.position, Vector3(), 1e-5f);
  ExpectNear(id.rotation, Quaternion(), 1e-5f);
  Transform inv2;
  // Doubling the quaternion makes its squared length 4. The conjugate is also doubled, so dividing
  // gives 2 / 4, half of the unit inverse.
  Transform(kA.position, kA.rotation * 2.0f).InverseInto(inv2);  // not unit: divided by the square length
  ExpectNear(inv2.rotation, inv.rotation * 0.5f);
  Transform m;
  // Mirroring along x negates the position's x. The expected rotation equals (0.1, -0.2, -0.3,
  // 0.9) with every sign turned: the part along the mirror axis stays and the other two flip.
  // ExpectNear compares components, so the stored sign is fixed here as well.
  Transform(Vector3(1.0f, 2.0f, 3.0f), Quaternion(0.1f, 0.2f, 0.3f, 0.9f)).MirrorInto(Vector3(1, 0, 0), m);
  ExpectNear(m.position, Vector3(-1.0f, 2.0f, 3.0f));
  ExpectNear(m.rotation, Quaternion(-0.1f, 0.2f, 0.3f, -0.9f));
}

// Takes translation, rotation, scale but passes them on in the opposite order. Translation and
// scale share a type, so a mix-up would still compile.
Matrix TRS(const Vector3& t, const Quaternion& r, const Vector3& s) { return Matrix::FromScaleRotTrans(s, r, t); }

TEST(AffineDecomposition, SplitsTheKnownMatrices) {
  {
    // The extra parentheses are needed: without them C++ reads the line as the declaration of a
    // function.
    const AffineDecomposition d((Matrix()));
    ExpectNear(d.GetRotation(), Quaternion());
    ExpectNear(d.GetStretchRotation(), Quaternion());
    EXPECT_EQ(d.GetScale(), Vector3(1, 1, 1));
    EXPECT_EQ(d.GetTranslation(), Vector3());
    EXPECT_EQ(d.GetSign(), 1.0f);
  }
  {
    const Quaternion z90 = Quaternion::FromAxisAngle(Vector3(0, 0, 1), kPi / 2);
    const AffineDecomposition d(TRS(Vector3(1, 2, 3), z90, Vector3(1, 1, 1)));
    ExpectNear(d.GetRotation(), z90);
    EXPECT_EQ(d.GetScale(), Vector3(1, 1, 1));  // exactly, by the clean-up
    EXPECT_EQ(d.GetTranslation(), Vector3(1, 2, 3));
  }
  {
    // Equal scales leave the stretch without a preferred axis, so its rotation has to be exactly
    // the identity and not an arbitrary one.
    const AffineDecomposition d(TRS(Vector3(), Quaternion(), Vector3(2, 2, 2)));
    ExpectNear(d.GetScale(), Vector3(2, 2, 2));
    EXPECT_EQ(d.GetStretchRotation(), Quaternion());
  }
  {
    // One negative scale makes the determinant negative, which no rotation can express. The sign
    // is reported separately and also carried by the scale, so that rebuilding still sends (1, 2,
    // 3) to (-1, 2, 3).
    const AffineDecomposition d(TRS(Vector3(), Quaternion(), Vector3(-1, 1, 1)));
    EXPECT_EQ(d.GetSign(), -1.0f);
    EXPECT_LT(d.GetScale().x, 0.0f);
    ExpectNear(d.ToMatrix().TransformPoint(Vector3(1, 2, 3)), Vector3(-1, 2, 3));
  }
  {
    // A new matrix is the identity; only its 3x3 part is cleared. With no direction left to take a
    // rotation from, the decomposition must fall back to the identity.
    Matrix zero;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        zero.m[i][j] = 0.0f;
      }
    }
    const AffineDecomposition d(zero);
    ExpectNear(d.GetRotation(), Quaternion());
  }
}

TEST(AffineDecomposition, RebuildsARotatedNonUniformlyScaledMatrix) {
  const Quaternion r = Quaternion::FromAxisAngle(Vector3(0.2f, 1.0f, -0.5f), 1.1f);
  const Matrix m = TRS(Vector3(4, -1, 2), r, Vector3(1.5f, 0.5f, 3.0f));
  const AffineDecomposition d(m);
  // Both sides are turned to a non-negative w, since the decomposition may return either of the
  // two quaternions for the same rotation.
  ExpectNear(d.GetRotation().w < 0 ? -d.GetRotation() : d.GetRotation(), r.w < 0 ? -r : r, 1e-4f);
  EXPECT_TRUE(d.ToMatrix().IsNear(m, 1e-4f));
  // A rank-2 matrix (flattened along y) still gives a rotation.
  const AffineDecomposition flat(TRS(Vector3(), r, Vector3(1.0f, 0.0f, 2.0f)));
  // No particular rotation is expected once an axis is lost, only one of unit length, which rules
  // out NaN and zero results.
  EXPECT_NEAR(flat.GetRotation().Length(), 1.0f, 1e-4f);
}

// Gives each test a rider actor and one instance of it. TearDown deletes the instance before the
// actor it was created from, and the kit member outlives both because members are destroyed after
// TearDown.
class PoseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rider = AnimKitSamples::BuildSampleRider();
    AnimKit::GetActorManager()->RegisterActor(rider, 0);
    instance = AnimKit::GetActorManager()->CreateInstance(rider, 31, true);
  }
  void TearDown() override {
    delete instance;
    delete rider;
  }
  AnimKitSamples::KitScope kit;
  AnimKit::Actor* rider = nullptr;
  AnimKit::ActorInstance* instance = nullptr;
};

TEST_F(PoseTest, NormalisingAZeroedPoseGivesIdentityRotations) {
  AnimKit::Pose pose;
  pose.InitFromActorInstance(instance);
  // Zero clears the rotations to four zeros, not to the identity, so that weighted sums can start
  // from it. Normalising such a quaternion would divide zero by zero; the rule is that it becomes
  // the identity instead.
  pose.Zero(instance);
  EXPECT_EQ(pose.GetTransform(3).rotation, Quaternion(0, 0, 0, 0));
  pose.NormalizeRotations(instance);
  for (uint32_t i = 0; i < pose.GetNumTransforms(); ++i) {
    EXPECT_EQ(pose.GetTransform(i).rotation, Quaternion()) << i;
    EXPECT_FALSE(std::isnan(pose.GetTransform(i).rotation.w));
  }
}

TEST_F(PoseTest, AddWeightedFlipsFarRotationsAndNormalisesToTheAverage) {
  AnimKit::Pose a(rider->GetNumNodes());
  AnimKit::Pose b(rider->GetNumNodes());
  a.GetTransform(2).rotation = Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.2f);
  b.GetTransform(2).rotation = -Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.6f);
  AnimKit::Pose sum(rider->GetNumNodes());
  // The sum has to start from zero, because any rotation already in the pose would count as one
  // more term.
  sum.Zero(instance);
  sum.AddWeighted(a, 0.5f, instance);
  // The second rotation points away from the sum so far and must be flipped before it is added.
  // The halves of 0.2 and 0.6 then add up to a quaternion slightly shorter than one, which
  // normalising turns into 0.4 about y.
  sum.AddWeighted(b, 0.5f, instance);
  sum.NormalizeRotations(instance);
  ExpectNear(sum.GetTransform(2).rotation, Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.4f));
}

// A pose blend gives every enabled node the bits of Transform::Blend: rotations on the far arc,
// a pair that cancels to no length (the identity), weights outside [0, 1], and a pose blended with
// itself.
TEST_F(PoseTest, BlendGivesEachNodeTheTransformBlendsBits) {
  const uint32_t n = rider->GetNumNodes();
  AnimKit::Pose a(n);
  AnimKit::Pose b(n);
  for (uint32_t i = 0; i < n; ++i) {
    // Counting from one keeps 2.0f / f finite for the first node and gives each node different
    // values.
    const float f = static_cast<float>(i + 1);
    a.GetTransform(i) = Transform(Vector3(0.1f * f, -0.3f, 2.0f / f), Quaternion::FromAxisAngle(Vector3(0.2f, 1.0f, -0.1f * f), 0.3f * f));
    b.GetTransform(i) = Transform(Vector3(-1.0f, 0.7f * f, 0.5f), Quaternion::FromAxisAngle(Vector3(1.0f, 0.1f * f, 0.4f), -0.9f * f));
  }
  b.GetTransform(1).rotation = -a.GetTransform(1).rotation;  // far arc: turned back onto a
  a.GetTransform(2).rotation = Quaternion(0.0f, 0.0f, 0.75f, 0.0f);
  // At w = 1.5 the z components give -0.5 * 0.75 + 1.5 * 0.25 = 0. All the numbers are exact in
  // binary, so the length is truly zero and not merely small.
  b.GetTransform(2).rotation = Quaternion(0.0f, 0.0f, 0.25f, 0.0f);  // cancels to no length at w = 1.5
  a.GetTransform(3).rotation = Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
  b.GetTransform(3).rotation = Quaternion(0.0f, 0.0f, 0.0f, 0.0f);  // no length at any weight
  // Positions with negative zeros, a denormal, an infinity (a NaN at the weights that take none of it)
  // and a NaN.
  a.GetTransform(4).position = Vector3(-0.0f, 1e-40f, std::numeric_limits<float>::infinity());
  b.GetTransform(4).position = Vector3(-0.0f, -3e-39f, 2.0f);
  a.GetTransform(5).position = Vector3(std::numeric_limits<float>::quiet_NaN(), -0.0f, 0.0f);
  for (const float w : {0.0f, 0.3f, 0.5f, 1.0f, 1.5f, -0.2f}) {
    AnimKit::Pose blended = a;
    blended.Blend(b, w, instance);
    AnimKit::Pose self = a;
    // Source and destination are the same pose here, so an implementation that reads a transform
    // after writing part of it gives other bits.
    self.Blend(self, w, instance);
    for (uint16_t node : instance->GetEnabledNodes()) {
      Transform want = a.GetTransform(node);
      // Transform::Blend is the reference, so a change to its arithmetic has to be matched in the
      // pose blend, down to rounding and the treatment of NaN.
      want.Blend(b.GetTransform(node), w);
      EXPECT_TRUE(SameBits(blended.GetTransform(node), want)) << "weight " << w << " node " << node;
      Transform same = a.GetTransform(node);
      same.Blend(a.GetTransform(node), w);
      EXPECT_TRUE(SameBits(self.GetTransform(node), same)) << "weight " << w << " node " << node;
    }
  }
  AnimKit::Pose cancelled = a;
  cancelled.Blend(b, 1.5f, instance);
  // The loop above only shows that the two blends agree. These checks pin down what they agree on:
  // a rotation without length becomes the identity.
  EXPECT_EQ(cancelled.GetTransform(2).rotation, Quaternion());
  EXPECT_EQ(cancelled.GetTransform(3).rotation, Quaternion());
}

TEST_F(PoseTest, ApplyWritesTheBindPoseForNodesOutsideTheSkeletalLevel) {
  AnimKit::Pose pose(rider->GetNumNodes());
  for (uint32_t i = 0; i < pose.GetNumTransforms(); ++i) {
    pose.GetTransform(i).position = Vector3(9.0f, 9.0f, 9.0f);
  }
  const uint32_t head = static_cast<uint32_t>(rider->FindNodeIndexByName("Head"));
  // Each bit of the mask stands for one skeletal level; clearing bit 0 takes the head out at level
  // 0 while the node itself stays enabled.
  rider->GetNode(head)->SetSkeletalLODMask(~1u);  // not animated at level 0
  pose.ApplyToActorInstance(instance);
  EXPECT_EQ(instance->GetLocalTransform(head).position, rider->GetBindPose()[head].position);
  EXPECT_EQ(instance->GetLocalTransform(2).position, Vector3(9.0f, 9.0f, 9.0f));
  AnimKit::Pose copy;
  pose.CopyEnabledTransformsTo(copy, instance);
  EXPECT_EQ(copy.GetNumTransforms(), pose.GetNumTransforms());
  // The empty copy is sized by the call, and without spare capacity.
  EXPECT_EQ(copy.GetTransformCapacity(), copy.GetNumTransforms());
}

// An apply writes each enabled node's transform bit for bit, from a pose of as many transforms as
// nodes or of more, and leaves a node that is not enabled as it was.
TEST_F(PoseTest, ApplyWritesEachEnabledNodesTransformBits) {
  struct Case {
    const char* name;
    uint32_t extraTransforms;
    bool disableHead;
  };
  const Case cases[] = {{"every node", 0, false}, {"longer pose", 3, false}, {"head disabled", 0, true}};
  const uint32_t n = rider->GetNumNodes();
  const uint16_t head = static_cast<uint16_t>(rider->FindNodeIndexByName("Head"));
  // A value that no pose below contains, so a head that was skipped can be told from one that was
  // written.
  const Transform kept(Vector3(1.0f, 2.0f, 3.0f), Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
  for (const Case& c : cases) {
    // A fresh instance for each case keeps the disabled head of one case from reaching another. It
    // is deleted at the end of the pass, before TearDown deletes the rider.
    AnimKit::ActorInstance* target = AnimKit::GetActorManager()->CreateInstance(rider, 25, false);
    if (c.disableHead) {
      target->DisableNode(head);
    }
    target->SetLocalTransform(head, kept);
    AnimKit::Pose pose(n + c.extraTransforms);
    for (uint32_t i = 0; i < pose.GetNumTransforms(); ++i) {
      const float f = static_cast<float>(i);
      // The rotations are deliberately not of unit length: node 0 has (0, -0, 0.2, 1), with a
      // squared length of 1.04. An apply that normalised or recomputed values would fail the bit
      // comparison.
      pose.GetTransform(i) = Transform(Vector3(-0.0f, 0.5f * f, -f), Quaternion(0.1f * f, -0.0f, 0.2f, 1.0f - 0.01f * f));
    }
    pose.ApplyToActorInstance(target);
    for (uint32_t i = 0; i < n; ++i) {
      const bool enabled = !(c.disableHead && i == head);
      EXPECT_TRUE(SameBits(target->GetLocalTransform(i), enabled ? pose.GetTransform(i) : kept)) << c.name << " node " << i;
    }
    delete target;
  }
}

// An apply with every enabled node inside the level writes the pose straight through; a later change
// of a node's mask, of the instance's level or of its enabled nodes brings the bind pose back for a
// node that falls outside.
TEST_F(PoseTest, ApplyFollowsChangesOfTheSkeletalLevelAfterAnApply) {
  enum Change { kMask, kLevel, kEnabledNodes };
  const uint32_t head = static_cast<uint32_t>(rider->FindNodeIndexByName("Head"));
  AnimKit::Pose pose(rider->GetNumNodes());
  for (uint32_t i = 0; i < pose.GetNumTransforms(); ++i) {
    pose.GetTransform(i).position = Vector3(9.0f, 9.0f, 9.0f);
  }
  const Vector3 animated(9.0f, 9.0f, 9.0f);
  // Each round applies the pose, makes one change and applies it again. Anything an apply
  // remembers about all nodes being inside the level must therefore be dropped on each of the
  // three changes.
  for (const Change change : {kMask, kLevel, kEnabledNodes}) {
    rider->GetNode(head)->SetSkeletalLODMask(change == kLevel ? ~2u : ~0u);  // kLevel: off at level 1 only
    // Set anew in every round, because the kLevel round leaves the instance at level 1.
    instance->SetSkeletalLODLevel(0);
    if (change == kEnabledNodes) {
      // The head is outside level 0 from the start of this round, but being disabled it is not
      // written at all. Only enabling it later makes the mask count.
      rider->GetNode(head)->SetSkeletalLODMask(~1u);
      instance->DisableNode(static_cast<uint16_t>(head));
    }
    // A marker that shows whether the first apply wrote the head: it becomes the animated position
    // in two rounds and survives in the round with the disabled head.
    instance->SetLocalPosition(head, Vector3(1.0f, 2.0f, 3.0f));
    pose.ApplyToActorInstance(instance);
    EXPECT_EQ(instance->GetLocalTransform(head).position, change == kEnabledNodes ? Vector3(1.0f, 2.0f, 3.0f) : animated)
        << change;
    switch (change) {
      case kMask: rider->GetNode(head)->SetSkeletalLODMask(~1u); break;
      case kLevel: instance->SetSkeletalLODLevel(1); break;
      case kEnabledNodes: instance->EnableNode(static_cast<uint16_t>(head)); break;
    }
    pose.ApplyToActorInstance(instance);
    EXPECT_EQ(instance->GetLocalTransform(head).position, rider->GetBindPose()[head].position) << change;
    EXPECT_EQ(instance->GetLocalTransform(2).position, animated) << change;
  }
}

}  // namespace
