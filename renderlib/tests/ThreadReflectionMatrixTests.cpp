// The reflection matrix handed from the game side to the renderer at the synchronisation point.
#include <gtest/gtest.h>

#include "renderlib/ThreadReflectionMatrix.h"

namespace {

bool Same(const KIV::GMatrix& a, const KIV::GMatrix& b) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (a.m[r][c] != b.m[r][c]) return false;
    }
  }
  return true;
}

TEST(ThreadReflectionMatrix, StartsAsTheGroundMirrorAndCopiesTheGameSideAtTheSyncPoint) {
  RenderLib::CThreadReflectionMatrix sync;
  EXPECT_TRUE(Same(sync.GetMatrix(0), RenderLib::CThreadReflectionMatrix::Mirror()));
  EXPECT_TRUE(Same(sync.GetMatrix(1), RenderLib::CThreadReflectionMatrix::Mirror()));
  EXPECT_EQ(sync.GetSourceIndex(), 0);
  EXPECT_EQ(sync.GetDestinationIndex(), 1);
  sync.GetMatrix(0).m[3][1] = 2.5f;  // the water plane raised
  EXPECT_FALSE(sync.Synchronize()) << "never finished";
  EXPECT_EQ(sync.GetMatrix(1).m[3][1], 2.5f);
  // Equal indices, or indices outside the two sides, leave both matrices.
  for (auto [destination, source] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{1, -1}}) {
    sync.SetIndices(destination, source);
    sync.GetMatrix(0).m[0][0] = 7.0f;
    EXPECT_FALSE(sync.Synchronize());
    EXPECT_EQ(sync.GetMatrix(1).m[0][0], 1.0f) << destination << " " << source;
  }
}

}  // namespace
