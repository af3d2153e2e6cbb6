// The ragdoll limit: riders of every vehicle share one list of running ragdolls, oldest fall first;
// a fall beyond the limit takes the ragdoll from the oldest, and a rider's reset takes it out.
#include <gtest/gtest.h>

#include "physics/pilot/RagdollLimitControl.h"
#include "physics/tests/BikeTestSupport.h"

namespace ragdoll_limit_tests {

using namespace Physics;

class RagdollLimitTest : public ::testing::Test {
 protected:
  void SetUp() override { RagdollLimitControl::ActiveRagdolls().Clear(); }
  void TearDown() override { RagdollLimitControl::ActiveRagdolls().Clear(); }

  // An element of the limit, bound to no vehicle.
  RagdollLimitControl& Limit(int limit) {
    m_record.ActiveRagdollCountLimit = limit;
    m_element.Attach(nullptr, &m_record);
    return m_element;
  }
  static const KIV::CGrowableArray<Rider*>& List() { return RagdollLimitControl::ActiveRagdolls(); }

  RagdollLimitControl::Properties m_record;
  RagdollLimitControl m_element;
  Rider m_riders[3];
};

TEST_F(RagdollLimitTest, AFullListGivesUpItsOldestRiderWhoStaysMarkedUntilReset) {
  RagdollLimitControl& limit = Limit(2);
  EXPECT_GE(List().Capacity(), 2) << "the list grows to the limit when the element is bound";
  for (Rider& rider : m_riders) limit.Register(&rider);
  ASSERT_EQ(List().Count(), 2);
  EXPECT_EQ(List()[0], &m_riders[1]);
  EXPECT_EQ(List()[1], &m_riders[2]);
  EXPECT_TRUE(m_riders[0].m_ragdollSuppressed);
  EXPECT_FALSE(m_riders[1].m_ragdollSuppressed);
  EXPECT_FALSE(m_riders[2].m_ragdollSuppressed);

  // The first rider gets up: nothing of it is listed, its own reset clears the mark.
  limit.Unregister(&m_riders[0]);
  m_riders[0].Reset();
  EXPECT_EQ(List().Count(), 2);
  EXPECT_FALSE(m_riders[0].m_ragdollSuppressed);
  // The second gets up: the third moves forward.
  limit.Unregister(&m_riders[1]);
  ASSERT_EQ(List().Count(), 1);
  EXPECT_EQ(List()[0], &m_riders[2]);
}

TEST_F(RagdollLimitTest, LimitZeroRefusesEveryRagdollAndASuppressedRiderIsNotAdded) {
  RagdollLimitControl& none = Limit(0);
  for (Rider& rider : m_riders) none.Register(&rider);
  EXPECT_EQ(List().Count(), 0);
  for (const Rider& rider : m_riders) EXPECT_TRUE(rider.m_ragdollSuppressed);

  // Still marked (no reset in between): a limit with room does not take it.
  RagdollLimitControl::Properties roomy;
  roomy.ActiveRagdollCountLimit = 3;
  RagdollLimitControl other;
  other.Attach(nullptr, &roomy);
  other.Register(&m_riders[0]);
  EXPECT_EQ(List().Count(), 0);
}

TEST_F(RagdollLimitTest, AnUnsetLimitIsZeroAndDestroyingAnyElementEmptiesTheList) {
  EXPECT_EQ(RagdollLimitControl::Properties().ActiveRagdollCountLimit, 0);
  RagdollLimitControl& limit = Limit(3);
  limit.Register(&m_riders[0]);
  limit.Register(&m_riders[1]);
  {
    RagdollLimitControl::Properties record;
    record.ActiveRagdollCountLimit = 1;
    auto* element = static_cast<RagdollLimitControl*>(record.CreateElement(nullptr));
    ASSERT_NE(element, nullptr);
    MemDelete(element);
  }
  EXPECT_EQ(List().Count(), 0);
}

TEST_F(RagdollLimitTest, ARiderThatGoesAwayLeavesTheList) {
  RagdollLimitControl& limit = Limit(2);
  {
    Rider gone;
    limit.Register(&gone);
    EXPECT_EQ(List().Count(), 1);
  }
  EXPECT_EQ(List().Count(), 0);
}

// The sample bike's rider registers when it falls and leaves the list when the bike resets it.
class RagdollLimitBikeTest : public biketest::BikeTest {};

TEST_F(RagdollLimitBikeTest, TheBikesRiderRegistersOnItsFallAndLeavesOnReset) {
  RagdollLimitControl::ActiveRagdolls().Clear();
  auto* record = Record<RagdollLimitControl::Properties>("RagdollLimitControl");
  ASSERT_NE(record, nullptr) << "the sample tuning carries the limit";
  EXPECT_EQ(record->ActiveRagdollCountLimit, 4);
  Build();
  ZERider* rider = Rider();
  ASSERT_NE(rider, nullptr);
  rider->StartFall();
  ASSERT_EQ(RagdollLimitControl::ActiveRagdolls().Count(), 1);
  EXPECT_EQ(RagdollLimitControl::ActiveRagdolls()[0], rider);
  rider->Reset();
  EXPECT_EQ(RagdollLimitControl::ActiveRagdolls().Count(), 0);

  record->ActiveRagdollCountLimit = 0;
  rider->StartFall();
  EXPECT_TRUE(rider->m_ragdollSuppressed);
  EXPECT_EQ(RagdollLimitControl::ActiveRagdolls().Count(), 0);
  rider->Reset();
  EXPECT_FALSE(rider->m_ragdollSuppressed);
}

}  // namespace ragdoll_limit_tests
