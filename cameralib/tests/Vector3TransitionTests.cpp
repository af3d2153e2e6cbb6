#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cameralib/Vector3Transition.h"

namespace {

// From (1, 2, 3) to (3, 6, -1): the value follows the progress in a straight line, on past the end
// when the progress runs beyond the total; a transition of no length stays finite at its end.
TEST(Vector3TransitionTest, TheValueMovesFromStartToEndWithTheProgressAndStaysFiniteWithoutALength) {
  struct Case {
    float total, progress;
    KIV::GVector3 expected;
  };
  const Case cases[] = {
      {2.0f, 0.0f, {1, 2, 3}},     // the start
      {2.0f, 1.0f, {2, 4, 1}},     // half way
      {2.0f, 2.0f, {3, 6, -1}},    // progress = total: the end value
      {2.0f, 3.0f, {4, 8, -3}},    // not clamped
      {2.0f, -1.0f, {0, 0, 5}},    // before the start
      {0.0f, 0.0f, {3, 6, -1}},    // no length
      {0.0f, 1.0f, {3, 6, -1}},
      {-1.0f, 0.5f, {3, 6, -1}},
      {std::numeric_limits<float>::quiet_NaN(), 1.0f, {3, 6, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "total " << c.total << " progress " << c.progress);
    Vector3Transition transition;
    transition.total = c.total;
    transition.progress = c.progress;
    transition.start = {1, 2, 3};
    transition.end = {3, 6, -1};
    KIV::GVector3 out{-7, -7, -7};
    KIV::GVector3& returned = transition.GetValue(out);
    EXPECT_EQ(&returned, &out);
    EXPECT_FLOAT_EQ(out.x, c.expected.x);
    EXPECT_FLOAT_EQ(out.y, c.expected.y);
    EXPECT_FLOAT_EQ(out.z, c.expected.z);
  }
}

}  // namespace
