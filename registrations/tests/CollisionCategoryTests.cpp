#include <gtest/gtest.h>

#include <string>

#include "physics/data/CollisionCategoryTable.h"

namespace {

using Physics::CollisionCategory;
using Physics::CollisionCategoryTable;

struct Builtin {
  const char* name;
  const CollisionCategory* copy;
};

// One test: the second half fills the process-wide table, which the first half must see untouched.
TEST(CollisionCategories, TwelveBuiltinsInOrderThenRoomForSixtyFour) {
  const Builtin builtins[] = {
      {"BENDER", &Physics::g_collisionCategoryBender},
      {"YELDER", &Physics::g_collisionCategoryYelder},
      {"RESPAWN", &Physics::g_collisionCategoryRespawn},
      {"TRIGGER", &Physics::g_collisionCategoryTrigger},
      {"KINEMATIC", &Physics::g_collisionCategoryKinematic},
      {"KINEMATICZERO", &Physics::g_collisionCategoryKinematicZero},
      {"DETACHABLEPART", &Physics::g_collisionCategoryDetachablePart},
      {"RUBBERBAND", &Physics::g_collisionCategoryRubberBand},
      {"NET", &Physics::g_collisionCategoryNet},
      {"BARBEDWIRE", &Physics::g_collisionCategoryBarbedWire},
      {"NOTERRAINCOLLISION", &Physics::g_collisionCategoryNoTerrainCollision},
      {"LAUNCHINGRAMP", &Physics::g_collisionCategoryLaunchingRamp},
  };
  ASSERT_EQ(CollisionCategoryTable::Count(), 12);
  for (unsigned i = 0; i < 12; ++i) {
    SCOPED_TRACE(builtins[i].name);
    const CollisionCategory* found = CollisionCategoryTable::Find(CObjectId(builtins[i].name));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->index, i);
    EXPECT_EQ(found->mask, KIV::uint64{1} << i);
    EXPECT_EQ(builtins[i].copy->id, CObjectId(builtins[i].name));
    EXPECT_EQ(builtins[i].copy->index, i);
    EXPECT_EQ(builtins[i].copy->mask, found->mask);
  }
  EXPECT_EQ(Physics::g_collisionCategoryLaunchingRamp.mask, 2048u);

  // A name asked again returns its record, unchanged, and adds nothing.
  const CollisionCategory* bender = CollisionCategoryTable::Find(CObjectId("BENDER"));
  EXPECT_EQ(CollisionCategoryTable::FindOrAdd(CObjectId("BENDER")), bender);
  EXPECT_EQ(bender->index, 0u);
  EXPECT_EQ(bender->mask, 1u);
  EXPECT_EQ(CollisionCategoryTable::Count(), 12);

  // Names first given by data take 12 onward; the 64th gets the last index, the 65th none.
  const CollisionCategory* last = nullptr;
  for (int n = 13; n <= 64; ++n) {
    last = CollisionCategoryTable::FindOrAdd(CObjectId(("DATA_CATEGORY_" + std::to_string(n)).c_str()));
    ASSERT_NE(last, nullptr) << n;
    EXPECT_EQ(last->index, static_cast<KIV::uint32>(n - 1));
  }
  EXPECT_EQ(last->index, 63u);
  EXPECT_EQ(last->mask, KIV::uint64{1} << 63);
  EXPECT_EQ(CollisionCategoryTable::FindOrAdd(CObjectId("DATA_CATEGORY_65")), nullptr);
  EXPECT_EQ(CollisionCategoryTable::Find(CObjectId("DATA_CATEGORY_65")), nullptr);
  EXPECT_EQ(CollisionCategoryTable::Count(), 64);
  // A known name is still found when the table is full.
  EXPECT_EQ(CollisionCategoryTable::FindOrAdd(CObjectId("LAUNCHINGRAMP"))->index, 11u);
}

}  // namespace
