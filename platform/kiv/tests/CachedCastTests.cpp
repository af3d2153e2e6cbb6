// The remembered dynamic cast answers what dynamic_cast answers, for every type and every place of
// the source in the object, however the casts of a thread interleave.
#include <gtest/gtest.h>

#include "kiv/core/CachedCast.h"

namespace {

struct Base {
  virtual ~Base() = default;
  int base = 1;
};
struct Left : Base {
  int left = 2;
};
struct Right : Base {
  int right = 3;
};
struct Other {
  virtual ~Other() = default;
  int other = 4;
};
// Two Base subobjects (through Left and through Right) and an Other at a non-zero offset.
struct Both : Other, Left, Right {
  int both = 5;
};

TEST(CachedCastTest, AnswersAsDynamicCastForEveryTypeAndSubobject) {
  Both both;
  Left left;
  Right right;
  Base* const fromLeft = static_cast<Left*>(&both);
  Base* const fromRight = static_cast<Right*>(&both);
  Base* const sources[] = {fromLeft, fromRight, &left, &right, fromLeft, &right, fromRight, nullptr};
  // Twice round, with more casts than the memory holds between repeats.
  for (int round = 0; round < 3; ++round) {
    for (Base* source : sources) {
      EXPECT_EQ(KIV::CachedDynamicCast<Left>(source), dynamic_cast<Left*>(source));
      EXPECT_EQ(KIV::CachedDynamicCast<Right>(source), dynamic_cast<Right*>(source));
      EXPECT_EQ(KIV::CachedDynamicCast<Both>(source), dynamic_cast<Both*>(source));
      EXPECT_EQ(KIV::CachedDynamicCast<Other>(source), dynamic_cast<Other*>(source));
      const Base* constant = source;
      EXPECT_EQ(KIV::CachedDynamicCast<const Right>(constant), dynamic_cast<const Right*>(constant));
    }
  }
  // The cross cast lands on the right member.
  ASSERT_NE(KIV::CachedDynamicCast<Other>(fromRight), nullptr);
  EXPECT_EQ(KIV::CachedDynamicCast<Other>(fromRight)->other, 4);
  EXPECT_EQ(KIV::CachedDynamicCast<Right>(fromLeft)->right, 3);
}

}  // namespace
