// The slots of the level-of-detail pools: the detailed levels run out first come, first served, the
// askers fall back to coarser levels, and a slot goes back only to the pool that gave it.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "gclib/modules/SlotPool.h"

namespace {

using GraphicModule::Slot;
using GraphicModule::SlotPool;

// Capacities (0, 10, 14): 25 askers from level 0 get ten slots of level 1, fourteen of level 2,
// and the last one none (the level count).
TEST(SlotPool, AskersFallBackToCoarserLevelsUntilNoneHasRoom) {
  SlotPool pool(3, 1000000.0f);
  pool.SetCapacity(0, 0);
  pool.SetCapacity(1, 10);
  pool.SetCapacity(2, 14);
  std::vector<int> levels;
  for (int i = 0; i < 25; ++i) {
    const auto [slot, level] = pool.Acquire(0);
    levels.push_back(level);
    if (slot != nullptr) {
      EXPECT_TRUE(slot->inUse);
      EXPECT_EQ(slot->level, level);
      EXPECT_EQ(slot->poolNumber, pool.GetPoolNumber());
    } else {
      EXPECT_EQ(level, 3);
    }
  }
  std::vector<int> expected(10, 1);
  expected.insert(expected.end(), 14, 2);
  expected.push_back(3);
  EXPECT_EQ(levels, expected);
  EXPECT_EQ(pool.GetLevel(1).usedCount, 10);
  EXPECT_EQ(pool.GetLevel(2).usedCount, 14);
  // The slots of a level come out in order; asking from level 2 up finds nothing either.
  EXPECT_EQ(pool.GetLevel(1).used.front()->index, 0);
  EXPECT_EQ(pool.GetLevel(1).used.back()->index, 9);
  EXPECT_EQ(pool.Acquire(2).first, nullptr);
  // A reset frees them all.
  pool.ResetAll();
  EXPECT_EQ(pool.GetLevel(1).usedCount, 0);
  EXPECT_TRUE(pool.GetLevel(2).used.empty());
  EXPECT_EQ(pool.Acquire(0).second, 1);
}

// A released slot is the next one given; the other used slots keep their order; a slot given by
// another pool, or one already free, is refused and changes nothing.
TEST(SlotPool, ReleaseTakesOnlyItsOwnSlotsBack) {
  SlotPool pool(2, 1000000.0f);
  pool.SetCapacity(0, 3);
  Slot* a = pool.Acquire(0).first;
  Slot* b = pool.Acquire(0).first;
  Slot* c = pool.Acquire(0).first;
  ASSERT_NE(c, nullptr);
  pool.SetSlotOwner(b, &pool);
  ASSERT_TRUE(pool.Release(b));
  EXPECT_FALSE(b->inUse);
  EXPECT_EQ(b->poolNumber, -1);
  EXPECT_EQ(b->owner, nullptr);
  EXPECT_EQ(pool.GetLevel(0).used, (std::vector<Slot*>{a, c}));
  EXPECT_FALSE(pool.Release(b)) << "already free";
  EXPECT_EQ(pool.Acquire(0).first, b);

  SlotPool other(2, 1000000.0f);
  other.SetCapacity(0, 3);
  EXPECT_NE(other.GetPoolNumber(), pool.GetPoolNumber());
  Slot* foreign = other.Acquire(0).first;
  EXPECT_FALSE(pool.Release(foreign));
  EXPECT_TRUE(foreign->inUse);
  EXPECT_EQ(other.GetLevel(0).usedCount, 1);
  EXPECT_EQ(pool.GetLevel(0).usedCount, 3);
  EXPECT_FALSE(pool.Release(nullptr));

  // The ghosts' pools count on their own: a ghost pool may carry the same number as a level-of-detail
  // pool, and its slots are still not taken back by it.
  SlotPool ghosts(1, 1000000.0f, SlotPool::Counter::kPhantom);
  ghosts.SetCapacity(0, 2);
  Slot* ghost = ghosts.Acquire(0).first;
  ghost->poolNumber = pool.GetPoolNumber();  // as if the two counters met
  EXPECT_FALSE(pool.Release(ghost));
  EXPECT_EQ(pool.GetLevel(0).usedCount, 3);
}

// Used slots age with the updates and go back once older than the release time; a new owner makes
// a slot young again; the owner's slot of level 0 is found, the lowest of several.
TEST(SlotPool, OldSlotsAreReleasedAndOwnersFindTheirSlot) {
  SlotPool pool(2, 1.0f);
  pool.SetCapacity(0, 3);
  pool.SetCapacity(1, 1);
  int owner = 0, stranger = 0;
  Slot* first = pool.Acquire(0).first;
  Slot* second = pool.Acquire(0).first;
  Slot* coarse = pool.Acquire(1).first;
  pool.SetSlotOwner(second, &owner);
  pool.SetSlotOwner(first, &owner);
  pool.SetSlotOwner(coarse, &owner);
  EXPECT_EQ(pool.FindByOwner(&owner), first) << "the lowest index of the two";
  EXPECT_EQ(pool.FindByOwner(&stranger), nullptr);
  pool.Update(0.6f);
  pool.SetSlotOwner(second, &stranger);  // young again
  pool.Update(0.6f);
  EXPECT_FALSE(first->inUse);
  EXPECT_FALSE(coarse->inUse);
  EXPECT_TRUE(second->inUse);
  EXPECT_FLOAT_EQ(second->age, 0.6f);
  EXPECT_EQ(pool.GetLevel(0).used, (std::vector<Slot*>{second}));
  EXPECT_EQ(pool.FindByOwner(&stranger), second);
  EXPECT_EQ(pool.FindByOwner(&owner), nullptr);
}

// An update ages every used slot once and releases exactly those past the release time, wherever
// they stand in the list (first, last, side by side, all, none); the others stay listed in order.
TEST(SlotPool, AnUpdateReleasesTheOldSlotsWhereverTheyStandInTheList) {
  struct Case {
    const char* name;
    std::vector<bool> old;  // by place in the used list: made old before the update
  };
  const Case cases[] = {{"none", {false, false, false, false, false}},
                        {"all", {true, true, true, true, true}},
                        {"first", {true, false, false, false, false}},
                        {"last", {false, false, false, false, true}},
                        {"side by side", {false, true, true, false, false}},
                        {"every other", {true, false, true, false, true}},
                        {"all but the last", {true, true, true, true, false}}};
  for (const Case& c : cases) {
    SlotPool pool(1, 1.0f);
    pool.SetCapacity(0, 5);
    std::vector<Slot*> slots;
    for (int k = 0; k < 5; ++k) slots.push_back(pool.Acquire(0).first);
    // Listed in an order other than the slots' own, by releasing and taking two again.
    ASSERT_TRUE(pool.Release(slots[1]));
    ASSERT_TRUE(pool.Release(slots[3]));
    Slot* const again = pool.Acquire(0).first;
    Slot* const later = pool.Acquire(0).first;
    const std::vector<Slot*> listed = pool.GetLevel(0).used;
    ASSERT_EQ(listed, (std::vector<Slot*>{slots[0], slots[2], slots[4], again, later})) << c.name;
    std::vector<Slot*> kept;
    for (size_t k = 0; k < listed.size(); ++k) {
      listed[k]->age = c.old[k] ? 0.75f : 0.0f;
      if (!c.old[k]) kept.push_back(listed[k]);
    }
    pool.Update(0.5f);
    EXPECT_EQ(pool.GetLevel(0).used, kept) << c.name;
    EXPECT_EQ(pool.GetLevel(0).usedCount, static_cast<int>(kept.size())) << c.name;
    for (size_t k = 0; k < listed.size(); ++k) {
      EXPECT_EQ(listed[k]->inUse, !c.old[k]) << c.name << " " << k;
      EXPECT_FLOAT_EQ(listed[k]->age, c.old[k] ? 0.0f : 0.5f) << c.name << " " << k << ": aged once";
    }
  }
}

// Capacities change only when asked for another size, and every change frees the level; levels
// out of range and negative capacities do nothing harmful.
TEST(SlotPool, CapacityChangesResetTheLevelAndBadLevelsAreIgnored) {
  SlotPool pool(3, 1000000.0f);
  pool.SetCapacity(1, 2);
  ASSERT_NE(pool.Acquire(1).first, nullptr);
  pool.SetCapacity(1, 2);
  EXPECT_EQ(pool.GetLevel(1).usedCount, 0) << "the same capacity still resets the level";
  pool.SetCapacity(1, 5);
  EXPECT_EQ(pool.GetLevel(1).capacity, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pool.Acquire(1).second, 1);
  EXPECT_EQ(pool.Acquire(1).second, 3);
  pool.SetCapacity(2, 2136100000);
  EXPECT_EQ(pool.GetLevel(2).capacity, SlotPool::kMaxCapacity) << "a capacity from data no race needs is cut";
  pool.SetCapacity(2, 0);
  pool.SetCapacity(0, -4);
  EXPECT_EQ(pool.GetLevel(0).capacity, 0);
  EXPECT_EQ(pool.GetLevel(0).freeHead, nullptr);
  pool.SetCapacity(3, 7);
  pool.SetCapacity(-1, 7);
  pool.ResetLevel(9);
  EXPECT_EQ(pool.GetLevelCount(), 3);
  EXPECT_EQ(pool.Acquire(-2).second, 3) << "level 0 has no slot, level 1 is full, level 2 has none";
}

// The ghosts' pool: ageing and renewal, owners, and slots of another pool of the same kind.
TEST(SlotPool, AGhostPoolAgesRenewsAndKeepsToItsOwnSlots) {
  SlotPool pool(2, 1.0f, SlotPool::Counter::kPhantom);
  pool.SetCapacity(0, 2);
  pool.SetCapacity(1, 1);
  int level = -1;
  Slot* a = pool.Acquire(0).first;
  Slot* b = pool.Acquire(0).first;
  Slot* c = nullptr;
  std::tie(c, level) = pool.Acquire(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(level, 1) << "a full level passes on to the next";
  Slot* none = nullptr;
  std::tie(none, level) = pool.Acquire(0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(level, 2);
  int owner = 0;
  pool.SetSlotOwner(b, &owner);
  EXPECT_EQ(pool.FindByOwner(&owner), b);
  EXPECT_EQ(pool.FindByOwner(&level), nullptr);

  // A slot of another pool is never released here.
  SlotPool other(1, 1.0f, SlotPool::Counter::kPhantom);
  EXPECT_NE(other.GetPoolNumber(), pool.GetPoolNumber());
  EXPECT_FALSE(other.Release(a));
  EXPECT_TRUE(pool.Release(a));
  EXPECT_FALSE(pool.Release(a));
  EXPECT_EQ(pool.GetLevel(0).usedCount, 1);
  EXPECT_EQ(pool.GetLevel(0).used[0], b);

  // Slots not renewed within the release time go; a renewed one stays.
  pool.Update(0.6f);
  pool.SetSlotOwner(b, &owner);
  pool.Update(0.6f);
  EXPECT_TRUE(b->inUse);
  EXPECT_FALSE(c->inUse);
  pool.Update(0.6f);
  EXPECT_FALSE(b->inUse);
  EXPECT_EQ(pool.FindByOwner(&owner), nullptr);
}

}  // namespace
