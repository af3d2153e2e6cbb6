// The shared helpers the vehicle graphics rely on, checked where they live: the stream's bit fields
// and quantised floats, the matrix decomposition, and the settings records' match score.
#include <gtest/gtest.h>

#include "gclib/TransformMatrix.h"
#include "kiv/input/InputFunctions.h"
#include "net/BitStream.h"
#include "vehicle/ComponentsManager.h"

namespace {

TEST(SharedHelpers, BitFieldsWriteWholeBytesLowFirstThenTheRemainingBitsLeftAligned) {
  NET::BitStream stream;
  ASSERT_TRUE(stream.WriteUIntBits(0x1FF, 9));
  ASSERT_EQ(stream.GetLength(), 9u);
  // 0x1FF is nine ones: the low eight fill the first byte as 0xFF, and the ninth lands in the top
  // bit of the second byte, 0x80.
  EXPECT_EQ(stream.GetData()[0], 0xFF);
  EXPECT_EQ(stream.GetData()[1] & 0x80, 0x80) << "one bit 1, left-aligned";
  stream.SetPosition(0);
  EXPECT_EQ(stream.ReadUIntBits(9), 0x1FFu);

  NET::BitStream q;
  // Eight bits spread the range -5 to 10 over 0 to 255, so 10 becomes 255, while -9 is clamped to
  // the minimum and becomes 0.
  ASSERT_TRUE(q.WriteQuantizedFloat(10.0f, -5.0f, 10.0f, 8));
  ASSERT_TRUE(q.WriteQuantizedFloat(-9.0f, -5.0f, 10.0f, 8));
  q.SetPosition(0);
  EXPECT_EQ(q.ReadUIntBits(8), 255u) << "max";
  EXPECT_EQ(q.ReadUIntBits(8), 0u) << "below min";
}

TEST(SharedHelpers, AMirroredMatrixHasNegativeScalesAndAFlatOneZeroScales) {
  KIV::GMatrix mirrored = KIV::GMatrix::IDENTITY;
  // One negative axis makes the determinant -24, and the decomposition then negates all three
  // scales, not just x.
  mirrored.m[0][0] = -2.0f;
  mirrored.m[1][1] = 3.0f;
  mirrored.m[2][2] = 4.0f;
  mirrored.m[3][0] = 7.0f;
  KIV::GVector3 scale, position;
  KIV::GQuaternion rotation;
  DecomposeMatrix(mirrored, &scale, &rotation, &position);
  EXPECT_FLOAT_EQ(scale.x, -2.0f);
  EXPECT_FLOAT_EQ(scale.y, -3.0f);
  EXPECT_FLOAT_EQ(scale.z, -4.0f);
  EXPECT_FLOAT_EQ(position.x, 7.0f);

  KIV::GMatrix flat = KIV::GMatrix::IDENTITY;
  flat.m[2][2] = 0.0f;
  // Outputs that are not wanted may be null. The x axis still has length 1, but the zero
  // determinant makes its scale 0 too.
  DecomposeMatrix(flat, &scale, nullptr, nullptr);
  EXPECT_FLOAT_EQ(scale.x, 0.0f);
  EXPECT_FLOAT_EQ(scale.z, 0.0f);
}

TEST(SharedHelpers, TheMatchScoreCountsEqualIdentifiersAndRejectsAnyOtherDifference) {
  ComponentsConfiguration record;
  record.vehicleID = CObjectId("a");
  // "default" matches any pilot without scoring, so only the vehicle and the team count: 2.
  record.pilotID = CObjectId("default");
  record.teamID = CObjectId("c");
  EXPECT_EQ(record.MatchScore(CObjectId("a"), CObjectId("b"), CObjectId("c")), 2);
  EXPECT_EQ(record.MatchScore(CObjectId("x"), CObjectId("b"), CObjectId("c")), -1);
}

TEST(SharedHelpers, TheInputFilterTakesItsCurveFromTheLowBoundAndItsHighOutputAtTheHighBound) {
  KIV::InputFilteringFunction filter;
  filter.SetBounds(0.2f, 0.8f);
  filter.SetOutputs(-1.0f, 5.0f);
  filter.GetCurve().SetExponent(2.0f);
  // Between the bounds the input is rescaled and then squared: 0.5 becomes (0.5 - 0.2) / 0.6 =
  // 0.5, giving 0.25. The low output applies only below 0.2.
  const std::pair<float, float> cases[] = {{0.1f, -1.0f}, {0.2f, 0.0f}, {0.5f, 0.25f}, {0.8f, 5.0f}, {3.0f, 5.0f}};
  for (const auto& c : cases) EXPECT_NEAR(filter.Evaluate(c.first), c.second, 1e-6f) << c.first;
  EXPECT_FLOAT_EQ(KIV::PowFunction(2.0f).Evaluate(-0.5f), -0.25f) << "the sign of x";
}

}  // namespace
