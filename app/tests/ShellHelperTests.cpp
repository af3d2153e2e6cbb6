// The shell's small helpers: the four-value list, the atomic counter, the word copies, the float
// helper and the release of network-pool vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "app/helpers/FixedIntList4.h"
#include "app/helpers/ShellHelpers.h"
#include "net/NetMemoryPool.h"

namespace shellhelpertest {

// Append reports through its return value whether the value was stored, so the refused 99 must
// leave both the count and the four earlier values untouched.
TEST(FixedIntList4, KeepsFourValuesAndRefusesTheFifth) {
  FixedIntList4 list;
  for (KIV::int32 value : {7, -3, 0, 42}) EXPECT_TRUE(list.Append(value));
  EXPECT_FALSE(list.Append(99));
  EXPECT_EQ(list.Count(), 4);
  const KIV::int32 expected[] = {7, -3, 0, 42};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(list.At(i), nullptr);
    EXPECT_EQ(*list.At(i), expected[i]);
  }
  // With four values stored the valid indexes are 0 to 3, so one step past either end gives null
  // instead of a pointer outside the array.
  EXPECT_EQ(list.At(4), nullptr);
  EXPECT_EQ(list.At(-1), nullptr);

  // A record whose count is out of range keeps nothing and writes nowhere.
  FixedIntList4 damaged;
  // The count is set by hand because Append stops at 4 and never reaches -1 or 9. An append that
  // used such a count as its index would write outside the four values.
  damaged.m_count = -1;
  EXPECT_FALSE(damaged.Append(5));
  damaged.m_count = 9;
  EXPECT_FALSE(damaged.Append(5));
  EXPECT_EQ(damaged.m_values[0], 0);
}

TEST(ShellHelpers, AtomicDecrementReturnsTheNewValue) {
  KIV::int32 counter = 2;
  EXPECT_EQ(AtomicDecrement(&counter), 1);
  EXPECT_EQ(AtomicDecrement(&counter), 0);
  EXPECT_EQ(AtomicDecrement(&counter), -1);

  // Four threads take 10,000 each from 40,000, so the result is exactly 0 only when no decrement
  // is lost. With a plain read and write two threads could store the same value.
  KIV::int32 shared = 40000;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 10000; ++i) AtomicDecrement(&shared);
    });
  }
  // The joins come before the plain read of the counter: they end each writer and make its last
  // write visible here.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shared, 0);
}

TEST(ShellHelpers, WordCopiesAndAbsoluteValues) {
  KIV::int32 source = -123456;
  KIV::int32 destination = 0;
  EXPECT_EQ(CopyInt(&destination, &source), &destination);
  EXPECT_EQ(destination, -123456);

  KIV::uint32 words[4] = {};
  // The first argument is a float kept as its bit pattern while the others are integers, so word 0
  // is copied back with memcpy before it is compared.
  SetFourWords(words, 1.5f, 2, 0xFFFFFFFFu, 4);
  float first = 0.0f;
  std::memcpy(&first, &words[0], sizeof first);
  EXPECT_EQ(first, 1.5f);
  EXPECT_EQ(words[1], 2u);
  EXPECT_EQ(words[2], 0xFFFFFFFFu);
  EXPECT_EQ(words[3], 4u);

  EXPECT_EQ(AbsFloat(-2.5f), 2.5f);
  EXPECT_EQ(AbsFloat(2.5f), 2.5f);
  // -0.0f compares equal to 0.0f, so only the sign bit shows that the sign was removed.
  EXPECT_FALSE(std::signbit(AbsFloat(-0.0f)));
  EXPECT_EQ(AbsFloat(-std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
  // NaN is unequal even to itself, so this case cannot use EXPECT_EQ.
  EXPECT_TRUE(std::isnan(AbsFloat(std::numeric_limits<float>::quiet_NaN())));
}

TEST(ShellHelpers, LockedBufferFreeEmptiesTheVector) {
  LockedBufferVector vector;
  char* block = static_cast<char*>(NET::Alloc(64));
  ASSERT_NE(block, nullptr);
  // The three pointers describe 16 used bytes in a block of 64. The block comes from NET::Alloc
  // because LockedBufferFree gives it back to the network pool.
  vector.begin = block;
  vector.end = block + 16;
  vector.capacity = block + 64;
  LockedBufferFree(vector);
  EXPECT_EQ(vector.begin, nullptr);
  EXPECT_EQ(vector.end, nullptr);
  EXPECT_EQ(vector.capacity, nullptr);
  // An empty vector stays empty.
  LockedBufferFree(vector);
  EXPECT_EQ(vector.begin, nullptr);
}

}  // namespace shellhelpertest
