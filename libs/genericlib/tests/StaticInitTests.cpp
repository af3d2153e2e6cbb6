// Start-up objects kept in TStartupObject: built once, torn down through the exit list in reverse
// order, gone for good afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "genericlib/StaticInit.h"

struct StaticInitNoisy {
  explicit StaticInitNoisy(const char* name) : m_name(name) {}
  ~StaticInitNoisy() { std::fprintf(stderr, "teardown %s\n", m_name); }
  const char* m_name;
};

constinit StaticInit::TStartupObject<StaticInitNoisy> g_StaticInitFirst;
constinit StaticInit::TStartupObject<StaticInitNoisy> g_StaticInitSecond;
static void StaticInitFirstTeardown() { g_StaticInitFirst.Teardown(); }
static void StaticInitSecondTeardown() { g_StaticInitSecond.Teardown(); }

TEST(StaticInitTests, BuiltOnceAndGoneAfterTeardown) {
  StaticInit::TStartupObject<int> object;
  EXPECT_EQ(object.Get(), nullptr);
  EXPECT_FALSE(object.IsBuilt());
  int* value = object.Build([] {}, 5);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 5);
  EXPECT_EQ(object.Build([] {}, 9), value);  // never built twice
  EXPECT_EQ(*value, 5);
  object.Teardown();
  EXPECT_TRUE(object.IsTornDown());
  EXPECT_EQ(object.Get(), nullptr);
  EXPECT_EQ(object.Build([] {}, 7), nullptr);  // not rebuilt after its teardown
}

TEST(StaticInitDeathTest, TeardownRunsInReverseOrderOfConstruction) {
  EXPECT_EXIT(
      {
        g_StaticInitFirst.Build(&StaticInitFirstTeardown, "first");
        g_StaticInitSecond.Build(&StaticInitSecondTeardown, "second");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "teardown second\nteardown first\n");
}
