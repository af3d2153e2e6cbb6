/*
 * Checks how the allocator policy adds pools, counts its bytes and answers edge-case requests. The
 * first test walks one policy through growth, resizing and freeing until nothing is in use; the
 * second caps the pools at the initial size and checks that a failed request leaves the caller's
 * block intact.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kiv/core/Hash.h"
#include "kiv/core/TlsfAllocatorPolicy.h"

namespace {

TEST(TlsfAllocatorPolicy, BlocksComeFromThePoolsAndTheyGrowWhenFull) {
  KIV::TlsfAllocatorPolicy policy(64 * 1024, KIV::Hash64("Test"));
  EXPECT_EQ(policy.GetName(), KIV::Hash64("Test"));
  EXPECT_EQ(policy.GetPoolCount(), 1);
  EXPECT_EQ(policy.Allocate(0), nullptr);

  char* small = static_cast<char*>(policy.Allocate(100));
  ASSERT_NE(small, nullptr);
  std::memset(small, 'a', 100);
  EXPECT_GE(policy.GetBytesInUse(), 100u);
  // Larger than the initial pool: a pool of its own.
  void* large = policy.Allocate(256 * 1024);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(policy.GetPoolCount(), 2);

  char* grown = static_cast<char*>(policy.Reallocate(small, 4000));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::string(grown, 100), std::string(100, 'a')) << "the content moves with the block";
  EXPECT_EQ(policy.Reallocate(grown, 10), grown) << "shrinking keeps the block";
  // Size 0 acts as a free, which the zero byte count below confirms once the large block is gone
  // too.
  EXPECT_EQ(policy.Reallocate(grown, 0), nullptr);
  policy.Free(large);
  EXPECT_EQ(policy.GetBytesInUse(), 0u);
  int foreign = 0;
  policy.Free(&foreign);  // not a block of the policy: ignored
  policy.Free(nullptr);
}

TEST(TlsfAllocatorPolicy, ACappedPolicyAnswersNullAndKeepsTheOldBlock) {
  KIV::TlsfAllocatorPolicy policy(64 * 1024, KIV::Hash64("Capped"));
  policy.SetPoolLimit(64 * 1024);
  char* block = static_cast<char*>(policy.Allocate(1000));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "kept", 5);
  // The first pool uses up the 64 KB limit, so no second one can be added for 128 KB.
  EXPECT_EQ(policy.Allocate(128 * 1024), nullptr);
  EXPECT_EQ(policy.Reallocate(block, 128 * 1024), nullptr);
  EXPECT_STREQ(block, "kept");
  EXPECT_EQ(policy.GetPoolCount(), 1);
  policy.Free(block);
}

}  // namespace
