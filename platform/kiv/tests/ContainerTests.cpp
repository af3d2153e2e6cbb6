/*
 * Checks the core containers: the growable array, the fixed array, the sorted map and the bit
 * array. Growth and copying are tested by exact capacities and block addresses, and element
 * lifetimes by a tracked type whose static counters a fixture resets before each test and checks
 * after it. Memory tests compare allocator statistics taken before and after, so blocks held by
 * other code do not matter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kiv/core/Allocator.h"
#include "kiv/core/BitArray.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"

KIV::MemStatistics ContainerTestsStats() {
  KIV::MemStatistics stats;
  KIV::IAllocator::Instance()->GetMemStatistics(&stats, 0);
  return stats;
}

// Counts live objects and catches use of a dead one (double destruction, assignment into a
// destroyed slot, moving from freed storage).
struct ContainerTestsTracked {
  // Two distinct marks, so that an object which was destroyed, or whose storage was never
  // constructed, can be told from a live one when it is touched.
  static constexpr uint32_t kAlive = 0xA11CEu;
  static constexpr uint32_t kDead = 0xDEADu;
  // Shared by all instances: every constructor adds one to live and the destructor takes one away,
  // so the count must return to zero. Assignments leave it alone because they neither make nor
  // destroy an object.
  static inline int live = 0;
  static inline int errors = 0;

  int value = 0;
  uint32_t state = kAlive;

  ContainerTestsTracked() { ++live; }
  explicit ContainerTestsTracked(int v) : value(v) { ++live; }
  // Only the source is checked, since the new object gets its live mark from the member
  // initialiser.
  ContainerTestsTracked(const ContainerTestsTracked& o) : value(o.value) {
    Check(o);
    ++live;
  }
  ContainerTestsTracked(ContainerTestsTracked&& o) noexcept : value(o.value) {
    Check(o);
    // The source is marked with -1 but remains a live object. The container still has to destroy
    // it, otherwise live stays too high.
    o.value = -1;
    ++live;
  }
  ContainerTestsTracked& operator=(const ContainerTestsTracked& o) {
    Check(*this);
    Check(o);
    value = o.value;
    return *this;
  }
  ContainerTestsTracked& operator=(ContainerTestsTracked&& o) noexcept {
    // The target must be alive as well: assigning into raw or destroyed storage, where a
    // construction was needed, counts as an error.
    Check(*this);
    Check(o);
    value = o.value;
    o.value = -1;
    return *this;
  }
  ~ContainerTestsTracked() {
    // The check comes before the mark changes, so a second destruction finds kDead and is counted.
    Check(*this);
    state = kDead;
    --live;
  }
  // Lets Remove(102) compare elements with a plain number; the int constructor is explicit, so no
  // temporary element is made for it.
  bool operator==(int v) const { return value == v; }

  static void Check(const ContainerTestsTracked& t) {
    if (t.state != kAlive) ++errors;
  }
};

class GrowableArrayLifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ContainerTestsTracked::live = 0;
    ContainerTestsTracked::errors = 0;
  }
  void TearDown() override {
    // Runs after the test body has returned and its local arrays are gone, so any object still
    // counted was leaked. A negative count means one was destroyed too often.
    EXPECT_EQ(ContainerTestsTracked::live, 0) << "leaked or doubly destroyed elements";
    EXPECT_EQ(ContainerTestsTracked::errors, 0) << "a dead element was used";
  }
  static std::vector<int> Values(const KIV::CGrowableArray<ContainerTestsTracked>& a) {
    std::vector<int> v;
    for (const auto& t : a) v.push_back(t.value);
    return v;
  }
};

TEST(GrowableArrayTest, CapacityGrowsToTwiceCountOrSixteen) {
  KIV::CGrowableArray<int> a;
  EXPECT_EQ(a.Capacity(), 0);
  EXPECT_EQ(a.Data(), nullptr);
  struct Step {
    int pushes;
    int capacity;
  };
  // Capacity changes only when a push finds the array full, and then becomes the larger of 16 and
  // twice the count. Push 17 finds 16 elements and gets 32, push 33 gets 64. The pushes are
  // running totals, not amounts per step.
  const Step steps[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}, {65, 128}, {129, 256}};
  int pushed = 0;
  for (const Step& step : steps) {
    while (pushed < step.pushes) ASSERT_TRUE(a.PushBack(pushed++));
    EXPECT_EQ(a.Capacity(), step.capacity) << "after " << step.pushes << " pushes";
  }
  for (int i = 0; i < a.Count(); ++i) ASSERT_EQ(a[i], i);

  // A full array that was reserved to an odd size still doubles its count: 20 grows to 40.
  KIV::CGrowableArray<int> b;
  ASSERT_TRUE(b.Reserve(20));
  EXPECT_EQ(b.Capacity(), 20);
  for (int i = 0; i < 20; ++i) b.push_back(i);
  EXPECT_EQ(b.Capacity(), 20);
  b.PushBack(20);
  EXPECT_EQ(b.Capacity(), 40);

  // A small full array still grows to 16; Insert follows the same rule.
  KIV::CGrowableArray<int> c;
  // Twice the count of 3 would be only 6, so the minimum of 16 decides.
  c.Reserve(3);
  for (int i = 0; i < 3; ++i) c.PushBack(i);
  c.Insert(0, 99);
  EXPECT_EQ(c.Capacity(), 16);
  EXPECT_EQ(c[0], 99);
}

TEST(GrowableArrayTest, ReserveResizeAndCopyGrowExactly) {
  KIV::CGrowableArray<int> a;
  // Resize allocates exactly what is asked for, so 5 elements give a capacity of 5, without the
  // minimum of 16 that PushBack applies.
  a.Resize(5);
  EXPECT_EQ(a.Capacity(), 5);
  for (int v : a) EXPECT_EQ(v, 0);  // value-initialised
  a.Resize(2);
  EXPECT_EQ(a.Count(), 2);
  EXPECT_EQ(a.Capacity(), 5);  // shrinking keeps the block
  a.Resize(4);
  EXPECT_EQ(a.Capacity(), 5);
  a.resize(10);
  EXPECT_EQ(a.Capacity(), 10);
  EXPECT_FALSE(a.Resize(-1));
  // Asking for less than the present capacity succeeds and changes nothing.
  EXPECT_TRUE(a.Reserve(3));
  EXPECT_EQ(a.Capacity(), 10);

  // Copy assignment: an empty source keeps the destination's block; a big enough block is kept; a
  // small one becomes exactly the source's count.
  KIV::CGrowableArray<int> dest;
  for (int i = 0; i < 16; ++i) dest.PushBack(i);
  const int* block = dest.Data();
  KIV::CGrowableArray<int> empty;
  dest = empty;
  EXPECT_EQ(dest.Count(), 0);
  EXPECT_EQ(dest.Capacity(), 16);
  EXPECT_EQ(dest.Data(), block);

  KIV::CGrowableArray<int> three;
  for (int i = 0; i < 3; ++i) three.PushBack(i + 100);
  dest = three;
  EXPECT_EQ(dest.Count(), 3);
  EXPECT_EQ(dest.Capacity(), 16);
  EXPECT_EQ(dest[2], 102);

  KIV::CGrowableArray<int> twenty;
  for (int i = 0; i < 20; ++i) twenty.PushBack(i);
  // The source has grown to a capacity of 32, but only its count of 20 is taken over. The old
  // block of 16 is too small and is replaced.
  dest = twenty;
  EXPECT_EQ(dest.Count(), 20);
  EXPECT_EQ(dest.Capacity(), 20);
  EXPECT_EQ(dest[19], 19);

  // Self-assignment must keep the elements; clearing the target before copying would lose them.
  const auto& same = dest;
  dest = same;
  EXPECT_EQ(dest.Count(), 20);
  EXPECT_EQ(dest[7], 7);

  KIV::CGrowableArray<int> copy(twenty);
  EXPECT_EQ(copy.Count(), 20);
  EXPECT_EQ(copy.Capacity(), 20);
  KIV::CGrowableArray<int> copyOfEmpty(empty);
  EXPECT_EQ(copyOfEmpty.Data(), nullptr);
}

TEST(GrowableArrayTest, EditingOperationsAndBounds) {
  KIV::CGrowableArray<int> a;
  // These calls run on an array that has never allocated a block, so each has to cope with a null
  // data pointer.
  EXPECT_EQ(a.Find(3), -1);
  EXPECT_FALSE(a.EraseAt(0));
  EXPECT_FALSE(a.Remove(3));
  a.PopBack();  // nothing to pop: no effect
  EXPECT_TRUE(a.IsEmpty());

  for (int v : {1, 2, 3, 2}) a.PushBack(v);
  EXPECT_FALSE(a.Insert(-1, 0));
  // Valid positions run from 0 to the count inclusive. With four elements, 5 is refused while 4
  // appends.
  EXPECT_FALSE(a.Insert(5, 0));
  EXPECT_TRUE(a.Insert(4, 9));  // at the end
  EXPECT_TRUE(a.Insert(0, 0));
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{0, 1, 2, 3, 2, 9}));
  EXPECT_EQ(a.Find(2), 2);
  EXPECT_TRUE(a.Remove(2));  // first one only
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{0, 1, 3, 2, 9}));
  EXPECT_FALSE(a.EraseAt(5));
  EXPECT_TRUE(a.EraseAt(4));
  EXPECT_EQ(a.Back(), 2);
  a.PopBack();
  EXPECT_EQ(a.Back(), 3);

  const int* block = a.Data();
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.Data(), block);  // Clear keeps the block
  a.Free();
  EXPECT_EQ(a.Capacity(), 0);
  EXPECT_EQ(a.Data(), nullptr);
}

TEST(GrowableArrayTest, StorageComesFromTheEngineAllocatorAndGoesBack) {
  const KIV::MemStatistics before = ContainerTestsStats();
  {
    KIV::CGrowableArray<double> a;
    for (int i = 0; i < 100; ++i) a.PushBack(i);
    KIV::CGrowableArray<double> b(a);
    // The move hands over the block and leaves b null, which is why the three arrays account for
    // two blocks and not three.
    KIV::CGrowableArray<double> c(std::move(b));
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(c.Count(), 100);
    EXPECT_EQ(ContainerTestsStats().blocksInUse, before.blocksInUse + 2);
    a.ClearAndFree();
    EXPECT_EQ(ContainerTestsStats().blocksInUse, before.blocksInUse + 1);
  }
  const KIV::MemStatistics after = ContainerTestsStats();
  EXPECT_EQ(after.blocksInUse, before.blocksInUse);
  EXPECT_EQ(after.kindMismatches, before.kindMismatches);
}

TEST(GrowableArrayTest, StorageIsAlignedForOverAlignedElements) {
  // Three floats take 12 bytes, but the alignment pads each element to 32, so an aligned block
  // keeps every element aligned.
  struct alignas(32) Wide {
    float v[3];
  };
  static_assert(KIV::CGrowableArray<Wide>::kAlignment == 32);
  static_assert(KIV::CGrowableArray<char>::kAlignment == 4);
  KIV::CGrowableArray<Wide> a;
  // Forty pushes pass through blocks for 16, 32 and 64 elements, and the check after each push
  // covers every move to a new block.
  for (int i = 0; i < 40; ++i) {
    a.PushBack(Wide{{float(i), 0, 0}});
    ASSERT_EQ(reinterpret_cast<uintptr_t>(a.Data()) % 32, 0u) << "after " << i + 1 << " pushes";
  }
  EXPECT_EQ(a[39].v[0], 39.0f);
  // Going from 64 to 200 forces one more block through the Resize path, which must align it and
  // carry the old elements over.
  a.Resize(200);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a.Data()) % 32, 0u);
  EXPECT_EQ(a[10].v[0], 10.0f);
}

TEST_F(GrowableArrayLifetimeTest, EveryElementIsBuiltAndDestroyedOnce) {
  {
    KIV::CGrowableArray<ContainerTestsTracked> a;
    for (int i = 0; i < 20; ++i) a.PushBack(ContainerTestsTracked(i));  // grows past 16 with moves
    EXPECT_EQ(ContainerTestsTracked::live, 20);

    a.Insert(0, ContainerTestsTracked(100));
    // After the insertion at the front, index 10 holds the value 9. The new element takes its
    // place and 9 moves on to index 11.
    a.Insert(10, ContainerTestsTracked(101));
    a.Insert(a.Count(), ContainerTestsTracked(102));
    EXPECT_EQ(ContainerTestsTracked::live, 23);
    EXPECT_EQ(a[0].value, 100);
    EXPECT_EQ(a[10].value, 101);
    EXPECT_EQ(a[11].value, 9);
    EXPECT_EQ(a.Back().value, 102);

    // The later index is erased first; erasing 0 before it would shift 101 down to index 9.
    a.EraseAt(10);
    a.EraseAt(0);
    EXPECT_TRUE(a.Remove(102));
    EXPECT_EQ(ContainerTestsTracked::live, 20);
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(Values(a), expected);

    KIV::CGrowableArray<ContainerTestsTracked> copy(a);
    EXPECT_EQ(ContainerTestsTracked::live, 40);
    KIV::CGrowableArray<ContainerTestsTracked> assigned;
    assigned.PushBack(ContainerTestsTracked(7));
    assigned = copy;  // destroys its one element, copies 20
    EXPECT_EQ(ContainerTestsTracked::live, 60);
    // Assigning an empty temporary destroys the 20 elements held so far, which takes the count
    // from 60 to 40.
    assigned = KIV::CGrowableArray<ContainerTestsTracked>();
    EXPECT_EQ(ContainerTestsTracked::live, 40);
    // A move takes over the whole block, so no element is built or destroyed and the count stays
    // at 40.
    KIV::CGrowableArray<ContainerTestsTracked> moved(std::move(copy));
    EXPECT_EQ(ContainerTestsTracked::live, 40);
    assigned = std::move(moved);
    EXPECT_EQ(Values(assigned), expected);

    // Five elements are added to the 20, and the other 20 live in assigned, which makes 45.
    // Resizing to 5 and popping one then leaves 4 + 20 = 24.
    a.Resize(25);
    EXPECT_EQ(ContainerTestsTracked::live, 45);
    a.Resize(5);
    a.PopBack();
    EXPECT_EQ(ContainerTestsTracked::live, 24);
    a.Clear();
    EXPECT_EQ(ContainerTestsTracked::live, 20);
    a.PushBack(ContainerTestsTracked(1));  // reuses the kept block
  }
}

TEST_F(GrowableArrayLifetimeTest, DestructAllKeepsTheBlockAndDestructAllAndFreeGivesItBack) {
  const KIV::MemStatistics before = ContainerTestsStats();
  KIV::CGrowableArray<ContainerTestsTracked> a;
  for (int i = 0; i < 20; ++i) a.PushBack(ContainerTestsTracked(i));
  const ContainerTestsTracked* block = a.Data();
  const int capacity = a.Capacity();
  a.DestructAll();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(ContainerTestsTracked::live, 0) << "every element destroyed";
  EXPECT_EQ(a.Data(), block);
  EXPECT_EQ(a.Capacity(), capacity);
  a.PushBack(ContainerTestsTracked(7));
  EXPECT_EQ(a.Data(), block) << "the block is reused";
  a.DestructAllAndFree();
  EXPECT_EQ(ContainerTestsTracked::live, 0);
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(a.Capacity(), 0);
  EXPECT_EQ(ContainerTestsStats().blocksInUse, before.blocksInUse);
}

TEST_F(GrowableArrayLifetimeTest, PushingAnElementOfTheArrayItselfSurvivesGrowth) {
  KIV::CGrowableArray<ContainerTestsTracked> a;
  for (int i = 0; i < 16; ++i) a.PushBack(ContainerTestsTracked(i));
  ASSERT_EQ(a.Count(), a.Capacity());
  a.PushBack(a[3]);  // the block moves while the argument lives in it
  // There is room here, so no new block is needed, but shifting the elements up moves the argument
  // itself from index 16. Its value has to be secured before the shift, or a moved-from -1 could
  // be inserted.
  a.Insert(0, a[16]);
  EXPECT_EQ(a.Back().value, 3);
  EXPECT_EQ(a[0].value, 3);

  KIV::CGrowableArray<std::string> s;
  // Forty characters are too long for the usual small-string buffer, so each string owns heap
  // memory and reading one from a freed block would matter.
  for (int i = 0; i < 16; ++i) s.PushBack(std::string(40, char('a' + i)));
  s.PushBack(s[0]);
  EXPECT_EQ(s.Back(), std::string(40, 'a'));
}

TEST(FixedArrayTest, HoldsNElementsAndNeverIndexesOutside) {
  KIV::FixedArray<int, 4> a;
  static_assert(KIV::FixedArray<int, 4>::Size() == 4);
  for (int v : a) EXPECT_EQ(v, 0);
  for (int i = 0; i < a.Size(); ++i) a[i] = i + 1;
  EXPECT_EQ(a.Data()[3], 4);
  a.Fill(7);
  EXPECT_EQ(a[2], 7);
#ifdef NDEBUG
  // Release: a bad index lands on the nearest element, never past the array.
  a[0] = 1;
  a[3] = 4;
  EXPECT_EQ(a[-5], 1);
  // Writes are redirected like reads, so this one overwrites the last element.
  a[4] = 40;
  EXPECT_EQ(a[3], 40);
#else
  // The death test runs its statement in a child process, so the parent's array is not changed.
  EXPECT_DEATH(a[4] = 1, "");
  EXPECT_DEATH((void)a[-1], "");
#endif
}

// A 64-bit identifier stored as two halves, ordered high half first (as an unsigned number).
struct ContainerTestsId {
  // The low half is declared first, so an initialiser such as {5, 1} means high 1 and low 5, which
  // is 2^32 + 5.
  uint32_t low;
  uint32_t high;
};
struct ContainerTestsIdLess {
  bool operator()(const ContainerTestsId& a, const ContainerTestsId& b) const {
    // The high halves decide and the low ones only break a tie. Two ids with equal halves are not
    // less either way, which is how the map recognises a duplicate.
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};
// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t ContainerTestsIdValue(const ContainerTestsId& id) { return (uint64_t(id.high) << 32) | id.low; }

TEST(MapArrayTest, KeepsKeysSortedByTheCustomOrderAndRefusesDuplicates) {
  KIV::MapArray<ContainerTestsId, std::string, ContainerTestsIdLess> map;
  // The keys are given out of order. {7, 0xFFFFFFFF} must end up last; if the high half were
  // compared as signed, it would count as -1 and come first.
  const ContainerTestsId keys[] = {{5, 1}, {0xFFFFFFFFu, 0}, {0, 2}, {1, 1}, {0, 0}, {7, 0xFFFFFFFFu}};
  for (const auto& k : keys) {
    auto [entry, inserted] = map.Insert(k, "v" + std::to_string(ContainerTestsIdValue(k)));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(inserted);
  }
  ASSERT_EQ(map.Count(), 6);
  uint64_t previous = 0;
  bool first = true;
  for (const auto& entry : map) {
    const uint64_t v = ContainerTestsIdValue(entry.key);
    // The first key has the value 0, so previous cannot start at a number below it, and the first
    // entry is skipped by a flag instead.
    if (!first) {
      EXPECT_LT(previous, v);  // a low-half-first order would put {0xFFFFFFFF,0} last
    }
    previous = v;
    first = false;
    EXPECT_EQ(entry.value, "v" + std::to_string(v));
  }
  EXPECT_EQ(map[0].key.low, 0u);
  EXPECT_EQ(map[1].key.low, 0xFFFFFFFFu);

  // A duplicate is refused and the stored value stays.
  auto [existing, inserted] = map.Insert({5, 1}, "other");
  EXPECT_FALSE(inserted);
  ASSERT_NE(existing, nullptr);
  EXPECT_EQ(existing->value, "v" + std::to_string((1ull << 32) | 5));
  EXPECT_EQ(map.Count(), 6);

  // InsertOrAssign replaces; GetOrInsert finds or adds an empty value in order.
  EXPECT_EQ(map.InsertOrAssign({5, 1}, "replaced")->value, "replaced");
  EXPECT_EQ(*map.Find({5, 1}), "replaced");
  EXPECT_EQ(map.Count(), 6);
  std::string* added = map.GetOrInsert({3, 1});
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->empty());
  *added = "three";
  EXPECT_EQ(*map.GetOrInsert({3, 1}), "three");
  EXPECT_EQ(map.Count(), 7);
  EXPECT_EQ(map.IndexOf({3, 1}), 3);  // between {1,1} and {5,1}

  EXPECT_EQ(map.Find({2, 1}), nullptr);
  EXPECT_EQ(map.IndexOf({2, 1}), -1);
  // The position returned is the first key not below the one asked for, here {3, 1} at index 3. It
  // equals the count when every key is smaller.
  EXPECT_EQ(map.LowerBound({2, 1}), 3);
  EXPECT_EQ(map.LowerBound({8, 0xFFFFFFFFu}), map.Count());

  EXPECT_TRUE(map.Erase({3, 1}));
  EXPECT_FALSE(map.Erase({3, 1}));
  EXPECT_TRUE(map.EraseAt(0));
  EXPECT_FALSE(map.EraseAt(map.Count()));
  EXPECT_EQ(map.Count(), 5);
  EXPECT_EQ(map[0].key.low, 0xFFFFFFFFu);
  const auto& constMap = map;
  EXPECT_EQ(*constMap.Find({7, 0xFFFFFFFFu}), "v" + std::to_string((0xFFFFFFFFull << 32) | 7));
}

TEST(MapArrayTest, AnEntryIsErasedByItsAddress) {
  KIV::MapArray<int, std::string> map;
  for (int key : {3, 1, 2}) ASSERT_TRUE(map.Insert(key, std::to_string(key)).second);
  // The map sorts on insertion, so index 1 is key 2 although it was added last. The pointer refers
  // into the map's storage and is not used again after the erase.
  const KIV::MapArray<int, std::string>::Entry* middle = &map[1];
  EXPECT_EQ(map.EraseAt(middle), 1);
  ASSERT_EQ(map.Count(), 2);
  EXPECT_EQ(map[0].key, 1);
  EXPECT_EQ(map[1].value, "3");
  const KIV::MapArray<int, std::string>::Entry stranger{9, "9"};
  EXPECT_EQ(map.EraseAt(&stranger), -1);
  // The typed null selects the overload that takes an entry's address, not the one that takes an
  // index.
  EXPECT_EQ(map.EraseAt(static_cast<const KIV::MapArray<int, std::string>::Entry*>(nullptr)), -1);
  EXPECT_EQ(map.Count(), 2);
}

TEST(MapArrayTest, FixedTextKeysUseTheStringOrder) {
  using Name = KIV::TString<char, KIV::FixedArray<char, 32>>;
  KIV::MapArray<Name, int> map;
  // Characters compare by their codes, so capitals come before small letters: "Alpha" is first and
  // "alpha" last, and the two are different keys.
  for (const char* n : {"Gamma", "alpha", "Beta", "Alpha"}) map.Insert(Name(n), 1);
  EXPECT_FALSE(map.Insert(Name("Beta"), 2).second);
  ASSERT_EQ(map.Count(), 4);
  EXPECT_STREQ(map[0].key.c_str(), "Alpha");
  EXPECT_STREQ(map[1].key.c_str(), "Beta");
  EXPECT_STREQ(map[2].key.c_str(), "Gamma");
  EXPECT_STREQ(map[3].key.c_str(), "alpha");
  EXPECT_EQ(*map.Find(Name("Beta")), 1);
}

TEST(BitArrayTest, SetGetResizeAndClear) {
  KIV::CBitArray bits;
  EXPECT_FALSE(bits.Get(0));
  bits.Set(0, true);  // outside: ignored
  EXPECT_EQ(bits.Count(), 0);

  ASSERT_TRUE(bits.Resize(70));
  for (int i = 0; i < 70; ++i) EXPECT_FALSE(bits.Get(i));
  // The chosen bits are the two ends of the range and the places around a multiple of 32, where an
  // error in splitting an index into word and bit would show.
  for (int i : {0, 31, 32, 33, 69}) bits.Set(i, true);
  EXPECT_TRUE(bits.Get(31));
  EXPECT_TRUE(bits[32]);
  EXPECT_FALSE(bits.Get(30));
  bits.Set(32, false);
  EXPECT_FALSE(bits.Get(32));
  EXPECT_FALSE(bits.Get(70));
  EXPECT_FALSE(bits.Get(-1));
  bits.Set(70, true);
  bits.Set(-1, true);

  // Shrinking drops the bits past the end, so growing again brings them back clear.
  bits.Resize(32);
  EXPECT_TRUE(bits.Get(31));
  bits.Resize(40);
  EXPECT_FALSE(bits.Get(33));
  // This cut falls inside a group of 32 bits, so dropping whole words is not enough: bit 31 has to
  // be cleared while bit 0 survives.
  bits.Resize(20);
  bits.Resize(32);
  EXPECT_FALSE(bits.Get(31));
  EXPECT_TRUE(bits.Get(0));

  bits.Clear();
  EXPECT_EQ(bits.Count(), 0);
  // Bit 0 was set before Clear, so reading it as false shows that growing again does not bring old
  // contents back.
  bits.Resize(5);
  EXPECT_FALSE(bits.Get(0));
}
