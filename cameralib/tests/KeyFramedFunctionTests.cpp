/*
 * Checks curves made of keys with tangents, first as plain numbers, then as vectors, and last the
 * handlers through which generic code edits arrays of records by their metadata. The curve tests
 * build a function from keys, evaluate it at parameters inside and outside the key range and
 * compare with values worked out by hand. Tangents are either given with the key or filled in by
 * ComputeTangents from the neighbouring keys, which has to run after the kinds and tensions are
 * set. The handler test registers the handlers first, since the lookups by property depend on it,
 * and then inserts, reads and removes elements to pin down order and ownership.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/Behaviour.h"
#include "cameralib/BehaviourCollection.h"
#include "cameralib/Camera.h"
#include "cameralib/CameraSet.h"
#include "cameralib/KeyFramedFunction.h"
#include "cameralib/SharedHelpers.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/Class.h"

namespace keyframed_tests {

using cameralib::KeyFramedFunction_GReal;
using cameralib::KeyFramedFunction_GVector3;

KeyFramedFunction_GReal::KeyFrame Key(float t, float value, float left = 0.0f, float right = 0.0f) {
  KeyFramedFunction_GReal::KeyFrame key;
  key.m_fUnitParameter = t;
  key.m_Value = value;
  key.m_LeftTangent = left;
  key.m_RightTangent = right;
  return key;
}

// A new function already has two keys, at 0 and 1, so they are dropped first; otherwise the given
// keys would be appended behind them. Keys are kept in the order given, so pass them with rising
// parameters.
KeyFramedFunction_GReal Function(std::initializer_list<KeyFramedFunction_GReal::KeyFrame> keys) {
  KeyFramedFunction_GReal f;
  f.ResizeKeyFrames(0);
  for (const auto& key : keys) f.AppendKeyFrame(key);
  return f;
}

TEST(KeyFramedFunction, EvaluatesTheHermiteCurveBetweenKeysAndHoldsTheEnds) {
  // 0 -> 1 over [0, 1] with tangents 0: the smooth step 3s^2 - 2s^3.
  const KeyFramedFunction_GReal step = Function({Key(0.0f, 0.0f), Key(1.0f, 1.0f)});
  // At t = 0.25 the smooth step is 3 x 0.0625 - 2 x 0.015625 = 0.15625. Parameters outside [0, 1]
  // hold the value of the nearest end key.
  struct Case {
    float t, expected;
  } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
  for (const Case& c : cases) EXPECT_NEAR(step.Evaluate(c.t), c.expected, 1e-6f) << "t " << c.t;

  // Tangents are per unit of parameter: 2 -> 4 over [1, 3] with slope 1 at both ends is a line.
  const KeyFramedFunction_GReal line = Function({Key(1.0f, 2.0f, 1.0f, 1.0f), Key(3.0f, 4.0f, 1.0f, 1.0f)});
  // This point shows that the slopes are scaled by the span of 2: unscaled they would give about
  // 2.406 here. At the middle, t = 2, the two tangent terms cancel and the result is 3 either way.
  EXPECT_NEAR(line.Evaluate(1.5f), 2.5f, 1e-5f);
  EXPECT_NEAR(line.Evaluate(2.0f), 3.0f, 1e-5f);

  // The segment is the first whose end is at or past t.
  const KeyFramedFunction_GReal three = Function({Key(0.0f, 0.0f), Key(1.0f, 10.0f), Key(2.0f, 20.0f)});
  // A parameter that falls exactly on an inner key must give that key's value, with no jump
  // between the two segments that meet there.
  EXPECT_NEAR(three.Evaluate(1.0f), 10.0f, 1e-6f);
  EXPECT_NEAR(three.Evaluate(1.5f), 15.0f, 1e-5f);

  EXPECT_EQ(Function({Key(0.5f, 7.0f)}).Evaluate(100.0f), 7.0f);
  EXPECT_EQ(Function({}).Evaluate(0.5f), 0.0f) << "no keys evaluate to 0";
  EXPECT_EQ(KeyFramedFunction_GReal().Evaluate(0.5f), 0.0f) << "a new function is 0 on [0, 1]";
}

TEST(KeyFramedFunction, TangentLengthsBendTheParameterNotTheEnds) {
  // A line stays a line whatever the lengths: its value follows the parameter.
  KeyFramedFunction_GReal line = Function({Key(0.0f, 0.0f, 1.0f, 1.0f), Key(1.0f, 1.0f, 1.0f, 1.0f)});
  // Value and parameter have the same ends and slopes here, so unequal lengths bend both alike and
  // 0.25 still reads as 0.25.
  line.m_KeyFrames[0].m_RightTangentLength = 3.0f;
  line.m_KeyFrames[1].m_LeftTangentLength = 0.2f;
  EXPECT_NEAR(line.Evaluate(0.25f), 0.25f, 1e-4f);

  // A flat start: a long outgoing length makes the parameter leave the first key slowly.
  KeyFramedFunction_GReal f = Function({Key(0.0f, 0.0f), Key(1.0f, 1.0f)});
  // With equal default lengths this is the smooth step's 0.15625, the mark that the bent curve has
  // to stay below.
  const float plain = f.Evaluate(0.25f);
  f.m_KeyFrames[0].m_RightTangentLength = 3.0f;
  f.m_KeyFrames[1].m_LeftTangentLength = 0.2f;
  EXPECT_LT(f.Evaluate(0.25f), plain);
  EXPECT_NEAR(f.Evaluate(0.0f), 0.0f, 1e-6f);
  EXPECT_NEAR(f.Evaluate(1.0f), 1.0f, 1e-6f);
  for (float t = 0.0f; t <= 1.0f; t += 0.05f) EXPECT_TRUE(std::isfinite(f.Evaluate(t))) << t;
}

TEST(KeyFramedFunction, CardinalAndSmoothTangents) {
  // Values 0, 2, 6 at 0, 1, 3.
  KeyFramedFunction_GReal f = Function({Key(0.0f, 0.0f), Key(1.0f, 2.0f), Key(3.0f, 6.0f)});
  for (auto& key : f.m_KeyFrames) {
    key.m_TangentKind = cameralib::eTangentCardinal;
    key.m_fTension = 0.5f;
  }
  // A cardinal tangent is the tension times the slope between the two neighbours; an end key uses
  // itself in place of the missing one. For the middle key that is 0.5 x (6 - 0) / (3 - 0) = 1.
  f.ComputeTangents();
  EXPECT_FLOAT_EQ(f.m_KeyFrames[0].m_RightTangent, 0.5f * 2.0f);
  EXPECT_FLOAT_EQ(f.m_KeyFrames[1].m_LeftTangent, 0.5f * 6.0f / 3.0f);
  EXPECT_FLOAT_EQ(f.m_KeyFrames[1].m_RightTangent, 1.0f);
  EXPECT_FLOAT_EQ(f.m_KeyFrames[2].m_LeftTangent, 0.5f * 4.0f / 2.0f);

  for (auto& key : f.m_KeyFrames) key.m_TangentKind = cameralib::eTangentSmooth;
  f.m_KeyFrames[2].m_TangentKind = cameralib::eTangentFree;
  // Computed as smooth, this tangent would be 4 / 2 = 2, so a 9 that survives shows the key was
  // left alone.
  f.m_KeyFrames[2].m_LeftTangent = 9.0f;
  f.ComputeTangents();
  EXPECT_FLOAT_EQ(f.m_KeyFrames[0].m_LeftTangent, 2.0f);
  // A smooth inner tangent is the mean of the slopes on both sides, here half of 4 / 2 plus half
  // of 2 / 1.
  EXPECT_FLOAT_EQ(f.m_KeyFrames[1].m_RightTangent, 4.0f / (2.0f * 2.0f) + 2.0f / 2.0f);
  EXPECT_FLOAT_EQ(f.m_KeyFrames[2].m_LeftTangent, 9.0f) << "free keys keep their tangents";

  KeyFramedFunction_GReal same = Function({Key(1.0f, 0.0f), Key(1.0f, 5.0f)});
  for (auto& key : same.m_KeyFrames) key.m_TangentKind = cameralib::eTangentSmooth;
  same.ComputeTangents();
  EXPECT_EQ(same.m_KeyFrames[0].m_RightTangent, 0.0f) << "a zero span gives 0";
  // A lone key has no neighbour to take a slope from, so its given tangent of 4 is replaced by 0.
  KeyFramedFunction_GReal one = Function({Key(0.0f, 3.0f, 4.0f, 4.0f)});
  one.m_KeyFrames[0].m_TangentKind = cameralib::eTangentCardinal;
  one.ComputeTangents();
  EXPECT_EQ(one.m_KeyFrames[0].m_RightTangent, 0.0f);
}

KeyFramedFunction_GVector3::KeyFrame VKey(float t, KIV::GVector3 v) {
  KeyFramedFunction_GVector3::KeyFrame key;
  key.m_fUnitParameter = t;
  key.m_Value = v;
  return key;
}

// At each key the direction runs from the position to the point of interest: +z at the first, (20
// - 10, 0, 0) or +x at the second. Halfway the heading has turned 45 degrees, so x and z are both
// sqrt(0.5). The distances 5 and 10 drop out, as the result is the position at t plus a unit
// vector.
TEST(KeyFramedFunction, VectorDirectionsTurnAboutTheUpAxisRoundThePosition) {
  KeyFramedFunction_GVector3 position;
  position.m_KeyFrames[0] = VKey(0.0f, {0.0f, 0.0f, 0.0f});
  position.m_KeyFrames[1] = VKey(1.0f, {10.0f, 0.0f, 0.0f});
  KeyFramedFunction_GVector3 interest;
  interest.m_KeyFrames[0] = VKey(0.0f, {0.0f, 0.0f, 5.0f});    // looking along +z
  interest.m_KeyFrames[1] = VKey(1.0f, {20.0f, 0.0f, 0.0f});   // looking along +x
  const KIV::GVector3 half = interest.EvaluateAsDirection(0.5f, position);
  const KIV::GVector3 at = position.Evaluate(0.5f);
  const KIV::GVector3 d{half.x - at.x, half.y - at.y, half.z - at.z};
  EXPECT_NEAR(d.Length(), 1.0f, 1e-5f) << "a unit direction from the position";
  EXPECT_NEAR(d.x, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(d.z, std::sqrt(0.5f), 1e-4f);
  // Outside the key range the key's own point comes back, not a point one unit from the position.
  EXPECT_EQ(interest.EvaluateAsDirection(-1.0f, position).z, 5.0f) << "before the keys: the first key";
  EXPECT_EQ(interest.EvaluateAsDirection(2.0f, position).x, 20.0f);

  // The position has one key against two of the interest, so the second direction is measured from
  // the position's value at t, (4, 0, 0).
  KeyFramedFunction_GVector3 lone;
  lone.ResizeKeyFrames(1);
  lone.m_KeyFrames[0] = VKey(0.0f, {4.0f, 0.0f, 0.0f});
  const KIV::GVector3 fromLone = interest.EvaluateAsDirection(0.5f, lone);
  EXPECT_NEAR(KIV::GVector3({fromLone.x - 4.0f, fromLone.y, fromLone.z}).Length(), 1.0f, 1e-5f)
      << "a missing position key is the position's value at t";

  KeyFramedFunction_GVector3 vectors;
  vectors.m_KeyFrames[1] = VKey(1.0f, {2.0f, 4.0f, 6.0f});
  const KIV::GVector3 mid = vectors.Evaluate(0.5f);
  EXPECT_NEAR(mid.y, 2.0f, 1e-5f) << "components evaluate alike";
}

TEST(RecordCollections, TheFourHandlersListInsertAndRemove) {
  cameralib::RegisterCameraRecordHandlers();
  auto* registry = KIVUtilities::CollectionHandlerRegistry::GetInstance();
  // Lookup goes by the name in the metadata, which for the cameras is "psCameras" although the
  // member is m_psCameras.
  const auto* cameras =
      registry->Find(cameralib::CZL_CameraSet::SZL_Params::GetMetadata()->GetProperty("psCameras"));
  const auto* keys = registry->Find(KeyFramedFunction_GReal::GetMetadata()->GetProperty("m_KeyFrames"));
  const auto* vectorKeys = registry->Find(KeyFramedFunction_GVector3::GetMetadata()->GetProperty("m_KeyFrames"));
  ASSERT_NE(cameras, nullptr);
  ASSERT_NE(keys, nullptr);
  ASSERT_NE(vectorKeys, nullptr);
  EXPECT_NE(registry->Find(cameralib::CZL_Camera::SZL_Params::GetMetadata()->GetProperty("m_oBehaviours")), nullptr);

  // Removing the first of three behaviour records keeps the others in order and the record alive.
  using cameralib::CZL_Behaviour;
  cameralib::CZL_Camera::SZL_Params camera;
  const auto& behaviours = cameralib::CGrowableArrayCollectionHandler<CZL_Behaviour::SZL_Params>::Instance();
  // No element is passed in, so the handler makes each record itself and stores its pointer.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(behaviours.InsertElement(&camera.m_oBehaviours, i, nullptr));
  // The pointers are taken before the removal, as afterwards the array no longer leads to the
  // first record.
  CZL_Behaviour::SZL_Params* first = camera.m_oBehaviours[0];
  CZL_Behaviour::SZL_Params* second = camera.m_oBehaviours[1];
  CZL_Behaviour::SZL_Params* third = camera.m_oBehaviours[2];
  ASSERT_TRUE(behaviours.RemoveElement(&camera.m_oBehaviours, 0));
  ASSERT_EQ(camera.m_oBehaviours.Count(), 2);
  EXPECT_EQ(camera.m_oBehaviours[0], second);
  EXPECT_EQ(camera.m_oBehaviours[1], third);
  EXPECT_TRUE(first->m_bEnabled);
  // RemoveElement takes the pointer out without destroying the record, so whoever removes it has
  // to delete it.
  DeleteWithAllocator(first, nullptr, "", 0, "");

  // A set's camera records are pointers; the element handed out is the record.
  cameralib::CZL_CameraSet::SZL_Params set;
  ASSERT_TRUE(cameras->InsertElement(&set.m_psCameras, 0, nullptr));
  void* element = nullptr;
  const KIV::Metadata::Class* cls = nullptr;
  ASSERT_TRUE(cameras->GetElement(&set.m_psCameras, 0, &cls, &element));
  EXPECT_EQ(element, set.m_psCameras[0]);
  EXPECT_EQ(cls, cameralib::CZL_Camera::SZL_Params::GetMetadata());

  // Keys are stored inline; the element is the key's address.
  KeyFramedFunction_GReal f;
  // A new function starts with two keys; inserting at 1 makes three and shifts the key with
  // parameter 1 to index 2.
  ASSERT_TRUE(keys->InsertElement(&f.m_KeyFrames, 1, nullptr));
  ASSERT_EQ(keys->GetCount(&f.m_KeyFrames), 3);
  ASSERT_TRUE(keys->GetElement(&f.m_KeyFrames, 2, &cls, &element));
  // The address points into the array's own storage, so it should not be kept across a later
  // insert or removal.
  EXPECT_EQ(element, &f.m_KeyFrames[2]);
  EXPECT_EQ(f.m_KeyFrames[2].m_fUnitParameter, 1.0f) << "the old second key moved up";
  EXPECT_FALSE(keys->GetElement(&f.m_KeyFrames, 3, &cls, &element));
  ASSERT_TRUE(keys->RemoveElement(&f.m_KeyFrames, 0));
  EXPECT_EQ(f.m_KeyFrames.Count(), 2);
  EXPECT_EQ(vectorKeys->GetElementClass(), KeyFramedFunction_GVector3::KeyFrame::GetMetadata());
}

}  // namespace keyframed_tests
