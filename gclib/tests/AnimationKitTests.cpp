// The kit's memory pool and start-up.
#include <gtest/gtest.h>

#include <cstring>

#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "gclib/rideranimation/AnimKitCallbacks.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "kiv/core/Hash.h"

namespace {

TEST(AnimationPool, WithoutRoomEveryRequestComesFromTheEngineAndANonZeroOneMarksItExhausted) {
  GCLib::AnimationPool pool(0);
  void* none = pool.Allocate(0);
  EXPECT_FALSE(pool.IsExhausted()) << "a request of 0 bytes leaves the flag alone";
  pool.Free(none);
  void* block = pool.Allocate(64);
  ASSERT_NE(block, nullptr);
  EXPECT_FALSE(pool.Owns(block));
  EXPECT_TRUE(pool.IsExhausted());
  std::memset(block, 0x5A, 64);
  pool.Free(block);
  EXPECT_EQ(pool.GetNameId(), KIV::Hash64("AnimKit"));
}

TEST(AnimationPool, ServesFromItsBlockUntilFull) {
  GCLib::AnimationPool pool(64 * 1024);
  void* small = pool.Allocate(256);
  ASSERT_NE(small, nullptr);
  EXPECT_TRUE(pool.Owns(small));
  EXPECT_FALSE(pool.IsExhausted());
  void* big = pool.Allocate(1024 * 1024);
  ASSERT_NE(big, nullptr);
  EXPECT_FALSE(pool.Owns(big));
  EXPECT_TRUE(pool.IsExhausted());
  pool.Free(big);
  pool.Free(small);
}

TEST(AnimationPool, ABlockGrownBeyondThePoolMovesToAnEngineBlockWithItsContents) {
  GCLib::AnimationPool pool(16 * 1024);
  unsigned char* block = static_cast<unsigned char*>(pool.Allocate(100));
  ASSERT_TRUE(pool.Owns(block));
  for (int i = 0; i < 100; ++i) block[i] = static_cast<unsigned char>(i);
  unsigned char* grown = static_cast<unsigned char*>(pool.Reallocate(block, 200 * 1024));
  ASSERT_NE(grown, nullptr);
  EXPECT_FALSE(pool.Owns(grown));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(grown[i], i) << "byte " << i;
  EXPECT_TRUE(pool.IsExhausted());
  // The pool block went back: the pool serves half its size again.
  void* again = pool.Allocate(8 * 1024);
  EXPECT_TRUE(pool.Owns(again));
  pool.Free(again);
  // A block outside the pool is grown by the engine allocator.
  unsigned char* more = static_cast<unsigned char*>(pool.Reallocate(grown, 300 * 1024));
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more[99], 99);
  pool.Free(more);
}

TEST(AnimationPool, ABlockGrownInsideThePoolKeepsItsContents) {
  GCLib::AnimationPool pool(64 * 1024);
  char* block = static_cast<char*>(pool.Allocate(32));
  std::strcpy(block, "pelvis");
  char* grown = static_cast<char*>(pool.Reallocate(block, 4096));
  ASSERT_TRUE(pool.Owns(grown));
  EXPECT_STREQ(grown, "pelvis");
  EXPECT_FALSE(pool.IsExhausted());
  EXPECT_EQ(pool.Reallocate(grown, 0), nullptr);
}

TEST(AnimationKitStart, StartsOnceWithOnePoolAndTheGameCallback) {
  ASSERT_TRUE(GCLib::InitAnimationKit(1024 * 1024));
  GCLib::AnimationPool* pool = GCLib::GetAnimationPool();
  ASSERT_NE(pool, nullptr);
  EXPECT_TRUE(GCLib::IsAnimationKitStarted());
  ASSERT_NE(AnimKit::GetActorManager(), nullptr);
  EXPECT_NE(dynamic_cast<GCLib::ActorManagerMainCallBack*>(AnimKit::GetActorManager()->GetCallBack()), nullptr);
  EXPECT_STREQ(AnimKit::GetAnimKitManager()->GetMediaRootFolder(), "");
  EXPECT_TRUE(GCLib::InitAnimationKit(0));
  EXPECT_EQ(GCLib::GetAnimationPool(), pool) << "a second start makes no second pool";
}

}  // namespace
