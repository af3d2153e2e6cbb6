// PooledList: lists of pointers sharing one fixed pool of entries.
#include <gtest/gtest.h>

#include <vector>

#include "genericlib/PooledList.h"
#include "kiv/core/Allocator.h"

// A fresh pool of four lists and eight entries is built for each test, so the free counts below
// start from 8.
class PooledListTest : public ::testing::Test {
 protected:
  // The second count is the total shared by all lists, not a number for each list.
  PooledList::Pool pool{4, 8};
  int values[16] = {};

  // Only the addresses matter: they serve as distinct pointers to store, and i must stay below 16.
  void* V(int i) { return &values[i]; }
  // Follows the next links with its own pointer, so it checks the chain itself and leaves the
  // list's position where it was.
  static std::vector<void*> Contents(const PooledList& list) {
    std::vector<void*> out;
    for (PooledList::Entry* e = list.First(); e != nullptr; e = e->next) out.push_back(e->value);
    return out;
  }
};

TEST_F(PooledListTest, AcquireUntilAllListsAreInUse) {
  ASSERT_TRUE(pool.IsCreated());
  EXPECT_EQ(pool.GetFreeEntryCount(), 8);
  PooledList* lists[4];
  for (PooledList*& l : lists) {
    l = pool.Acquire();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetPool(), &pool);
  }
  EXPECT_EQ(pool.GetListsInUse(), 4);
  EXPECT_EQ(pool.Acquire(), nullptr);

  // The list is released while it still holds an entry; the free count of 8 shows that Release
  // gives the entry back. A second Release of the same list is refused.
  lists[2]->Append(V(0));
  EXPECT_TRUE(pool.Release(lists[2]));
  EXPECT_FALSE(pool.Release(lists[2]));
  EXPECT_EQ(pool.GetFreeEntryCount(), 8);
  EXPECT_EQ(pool.GetListsInUse(), 3);
  PooledList* again = pool.Acquire();
  // The other three lists are still in use, so the released one is the only one that can be handed
  // out.
  EXPECT_EQ(again, lists[2]);
  EXPECT_TRUE(again->IsEmpty());

  // A list that was not taken from this pool is refused, as is null.
  PooledList foreign;
  EXPECT_FALSE(pool.Release(&foreign));
  EXPECT_FALSE(pool.Owns(&foreign));
  EXPECT_FALSE(pool.Release(nullptr));
}

TEST_F(PooledListTest, AppendFindRemoveKeepInsertionOrder) {
  PooledList* list = pool.Acquire();
  for (int i = 0; i < 4; ++i) ASSERT_NE(list->Append(V(i)), nullptr);
  EXPECT_EQ(Contents(*list), (std::vector<void*>{V(0), V(1), V(2), V(3)}));
  EXPECT_EQ(list->Count(), 4);
  EXPECT_EQ(pool.GetFreeEntryCount(), 4);
  ASSERT_NE(list->Find(V(2)), nullptr);
  EXPECT_EQ(list->Find(V(2))->value, V(2));
  EXPECT_EQ(list->Find(V(9)), nullptr);

  // Takes out the first and the last entry, the two cases where an end of the list has to move.
  // The new ends must have null outer links, and the free count rises from 4 to 6.
  EXPECT_TRUE(list->Remove(V(0)));
  EXPECT_TRUE(list->Remove(V(3)));
  EXPECT_FALSE(list->Remove(V(3)));
  EXPECT_EQ(Contents(*list), (std::vector<void*>{V(1), V(2)}));
  EXPECT_EQ(list->First()->prev, nullptr);
  EXPECT_EQ(list->Last()->next, nullptr);
  EXPECT_EQ(pool.GetFreeEntryCount(), 6);
}

TEST_F(PooledListTest, EntriesAreSharedAndRunOut) {
  PooledList* a = pool.Acquire();
  PooledList* b = pool.Acquire();
  // Five entries here and three in the other list use up all eight, so from then on Append answers
  // null on both lists.
  for (int i = 0; i < 5; ++i) ASSERT_NE(a->Append(V(i)), nullptr);
  for (int i = 5; i < 8; ++i) ASSERT_NE(b->Append(V(i)), nullptr);
  EXPECT_EQ(pool.GetFreeEntryCount(), 0);
  EXPECT_EQ(a->Append(V(9)), nullptr);
  EXPECT_EQ(b->Append(V(9)), nullptr);
  // A failed Append leaves the count as it was.
  EXPECT_EQ(a->Count(), 5);

  a->Clear();  // one splice back onto the free chain
  EXPECT_EQ(pool.GetFreeEntryCount(), 5);
  EXPECT_TRUE(a->IsEmpty());
  EXPECT_EQ(a->First(), nullptr);
  EXPECT_EQ(a->Position(), nullptr);
  // The five entries freed by the first list are now open to the second, which grows from 3 to 8.
  for (int i = 0; i < 5; ++i) EXPECT_NE(b->Append(V(i)), nullptr);
  EXPECT_EQ(b->Append(V(9)), nullptr);
  EXPECT_EQ(b->Count(), 8);
}

TEST_F(PooledListTest, CursorMovesAndSurvivesRemovalOfItsEntry) {
  PooledList* list = pool.Acquire();
  EXPECT_EQ(list->Begin(), nullptr);
  EXPECT_EQ(list->Next(), nullptr);  // no position
  for (int i = 0; i < 4; ++i) list->Append(V(i));
  EXPECT_EQ(list->Position()->value, V(0));  // the first entry of an empty list becomes the position

  EXPECT_EQ(list->Begin()->value, V(0));
  EXPECT_EQ(list->Index(), 0);
  EXPECT_EQ(list->Next()->value, V(1));
  EXPECT_EQ(list->Next()->value, V(2));
  EXPECT_EQ(list->Index(), 2);
  EXPECT_EQ(list->Prev()->value, V(1));
  EXPECT_EQ(list->Index(), 1);

  // Removing the entry at the position moves the position to the following one first.
  list->ClearPositionMoved();
  // The position is on V(1) here, so it moves on to V(2), and MovedTo reports that same entry.
  EXPECT_TRUE(list->Remove(V(1)));
  EXPECT_TRUE(list->PositionMoved());
  EXPECT_EQ(list->Position()->value, V(2));
  EXPECT_EQ(list->MovedTo(), list->Position());
  // Removing another entry leaves the position alone.
  list->ClearPositionMoved();
  EXPECT_TRUE(list->Remove(V(0)));
  EXPECT_FALSE(list->PositionMoved());
  EXPECT_EQ(list->Position()->value, V(2));

  EXPECT_EQ(list->Next()->value, V(3));
  EXPECT_EQ(list->Next(), nullptr);  // at the end the position is kept
  EXPECT_EQ(list->Position()->value, V(3));
  // The position is on the last entry, with none after it to move to, so it becomes null.
  list->EraseAt(list->Position());
  EXPECT_EQ(list->Position(), nullptr);
  EXPECT_EQ(Contents(*list), (std::vector<void*>{V(2)}));
}

TEST_F(PooledListTest, RemoveFromAllListsAndDestroy) {
  PooledList* a = pool.Acquire();
  PooledList* b = pool.Acquire();
  PooledList* c = pool.Acquire();
  a->Append(V(0));
  a->Append(V(1));
  b->Append(V(1));
  c->Append(V(2));
  // The answer counts what was removed: one entry from each of the first two lists.
  EXPECT_EQ(pool.RemoveFromAllLists(V(1)), 2);
  EXPECT_EQ(Contents(*a), (std::vector<void*>{V(0)}));
  EXPECT_TRUE(b->IsEmpty());
  EXPECT_EQ(Contents(*c), (std::vector<void*>{V(2)}));

  pool.Destroy();
  EXPECT_FALSE(pool.IsCreated());
  EXPECT_EQ(pool.GetListCount(), 0);
  EXPECT_EQ(pool.GetFreeEntryCount(), 0);
  // A destroyed pool answers like one never created: the counts are zero and Acquire gives null.
  EXPECT_EQ(pool.Acquire(), nullptr);
  pool.Destroy();  // twice is harmless
}

// Compares allocator statistics before the pool exists, once it is built, when it is full and
// after it is gone. Building it takes three blocks, however many lists and entries are asked for
// here.
TEST(PooledListPoolTests, StorageComesFromTheEngineAllocatorOnce) {
  KIV::MemStatistics before, built, after;
  KIV::IAllocator::Instance()->GetMemStatistics(&before, 0);
  {
    PooledList::Pool pool(128, 256);
    KIV::IAllocator::Instance()->GetMemStatistics(&built, 0);
    EXPECT_EQ(built.blocksInUse, before.blocksInUse + 3);
    PooledList* list = pool.Acquire();
    int x = 0;
    // The same pointer goes in 256 times, so duplicates are accepted and each takes an entry of
    // its own.
    for (int i = 0; i < 256; ++i) ASSERT_NE(list->Append(&x), nullptr);
    KIV::MemStatistics full;
    KIV::IAllocator::Instance()->GetMemStatistics(&full, 0);
    // The running total is compared because an allocation followed by a free would not show in
    // blocksInUse.
    EXPECT_EQ(full.totalAllocations, built.totalAllocations);  // appending never allocates
  }
  // The inner scope has ended, so the pool's destructor has run and its blocks must be back.
  KIV::IAllocator::Instance()->GetMemStatistics(&after, 0);
  EXPECT_EQ(after.blocksInUse, before.blocksInUse);
}

// A zero list count or a negative entry count leaves the pool without storage, and Acquire then
// gives null. A pool built without counts can get its storage later through Create, but only once.
TEST(PooledListPoolTests, BadCountsGiveAnEmptyPool) {
  PooledList::Pool none(0, 10);
  EXPECT_FALSE(none.IsCreated());
  EXPECT_EQ(none.Acquire(), nullptr);
  PooledList::Pool negative(3, -1);
  EXPECT_FALSE(negative.IsCreated());
  PooledList::Pool later;
  EXPECT_TRUE(later.Create(1, 1));
  EXPECT_FALSE(later.Create(1, 1));  // already has storage
}
