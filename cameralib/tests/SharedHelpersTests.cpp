// Deleting records, releasing held event nodes, narrowing wide texts.
#include <gtest/gtest.h>

#include "cameralib/SharedHelpers.h"
#include "kiv/core/Allocator.h"
#include "screens/CommonHelpers.h"

namespace sharedhelpers_tests {

using Node = EventRegistry::EventNode;

// Checks three groups of helpers by their effect on shared state: the engine allocator's counters,
// the reference counts in the event registry and the text left in a fixed string. The allocator
// and the registry are single instances, so a test compares the counters before and after, or uses
// event paths of its own and releases what it acquired. Stats and RefsOf read that state without
// changing it for the caller.
KIV::MemStatistics Stats() {
  KIV::MemStatistics s;
  KIV::IAllocator::Instance()->GetMemStatistics(&s, 0);
  return s;
}

// A record whose class query comes before its destructor, as the camera records declare them.
struct Record {
  virtual const CObjectId& GetClassID() const { return id; }
  // The count lives outside the record, so it can still be read once the record is gone.
  virtual ~Record() { ++*destroyed; }
  int* destroyed = nullptr;
  CObjectId id;
};
// Larger than its base, so deleting it through a Record pointer shows whether the derived
// destructor runs and the whole block is returned.
struct DerivedRecord : Record {
  ~DerivedRecord() override { ++*derivedDestroyed; }
  int* derivedDestroyed = nullptr;
  double payload[4] = {};
};

TEST(SharedHelpers, DeletionRunsTheWholeDestructorAndFreesAsAnObject) {
  int destroyed = 0, derivedDestroyed = 0;
  for (int variant = 0; variant < 2; ++variant) {
    const KIV::MemStatistics before = Stats();
    DerivedRecord* r = MemNew<DerivedRecord>();
    ASSERT_NE(r, nullptr);
    r->destroyed = &destroyed;
    r->derivedDestroyed = &derivedDestroyed;
    Record* base = r;
    // The address of a plain int stands where an allocator is expected, so the block can only come
    // back correctly if the helper does not use that argument.
    int foreignAllocator = 0;
    if (variant == 0) {
      DeleteWithAllocator(base, &foreignAllocator, "file", 7, "function");
    } else {
      DeleteObject(base);
    }
    const KIV::MemStatistics after = Stats();
    EXPECT_EQ(after.blocksInUse, before.blocksInUse) << "the block went back to the engine allocator";
    EXPECT_EQ(after.kindMismatches, before.kindMismatches) << "freed with the single-object kind";
  }
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(derivedDestroyed, 2);
  DeleteWithAllocator(static_cast<Record*>(nullptr), nullptr, "", 0, "");
  DeleteObject(static_cast<Record*>(nullptr));
}

// References held on the node of path (-1: the path has no node).
int RefsOf(const char* path) {
  EventRegistry& registry = *EventRegistry::GetInstance();
  // With true as the last argument a missing path gives null and no node is created; the tests
  // pass false to create one.
  Node* node = registry.AcquireNode(path, 0, true);
  if (node == nullptr) return -1;
  // Looking the node up takes a reference too, so it is subtracted: two holders give a RefCount of
  // 3 and a result of 2. The count is read before the release, which may remove the node.
  const int refs = node->RefCount - 1;
  registry.ReleaseNode(node);
  return refs;
}

TEST(SharedHelpers, ReleasingAHolderDropsOneReferenceAtEveryLevel) {
  EventRegistry& registry = *EventRegistry::GetInstance();
  Node* parentHolder = registry.AcquireNode("CamHelperTest", 0, false);
  Node* leafHolder = registry.AcquireNode("CamHelperTest/Leaf", 0, false);
  ASSERT_NE(leafHolder, nullptr);
  // One reference is the parent's own holder and the other came with acquiring the leaf below it.
  ASSERT_EQ(RefsOf("CamHelperTest"), 2);

  UnregisterEventName(leafHolder);
  EXPECT_EQ(RefsOf("CamHelperTest/Leaf"), -1) << "the last holder removed the leaf";
  EXPECT_EQ(RefsOf("CamHelperTest"), 1) << "and dropped one reference of its parent";
  // The pointer still has its old value but its node is gone, so it may be compared with null and
  // not followed.
  EXPECT_EQ(leafHolder != nullptr, true) << "the holder itself is not cleared";

  Node* unbound = nullptr;
  UnregisterEventName(unbound);
  EXPECT_EQ(RefsOf("CamHelperTest"), 1);

  // The routine does not clear the holder: a second release drops a second reference.
  Node* twice = registry.AcquireNode("CamHelperTest", 0, false);
  ASSERT_EQ(twice, parentHolder);
  EXPECT_EQ(RefsOf("CamHelperTest"), 2);
  UnregisterEventName(twice);
  // This drops the reference taken through parentHolder, so that pointer must not be released
  // again.
  UnregisterEventName(twice);
  EXPECT_EQ(RefsOf("CamHelperTest"), -1);
}

TEST(SharedHelpers, WideTextNarrowsIntoTheFixedString) {
  // Text from before makes it visible that a failed conversion still empties the string.
  CharString64 out("stale");
  EXPECT_FALSE(WideToCharString(out, u""));
  EXPECT_STREQ(out.c_str(), "");
  out = "stale";
  EXPECT_FALSE(WideToCharString(out, nullptr));
  EXPECT_STREQ(out.c_str(), "");
  EXPECT_TRUE(WideToCharString(out, u"abc"));
  EXPECT_STREQ(out.c_str(), "abc");
  EXPECT_TRUE(WideToCharString(out, u"caf\u00E9 \u4E2D"));
  EXPECT_STREQ(out.c_str(), "caf\xE9 ?") << "Latin-1 kept, the rest becomes '?'";

  char16_t longText[101];
  for (int i = 0; i < 100; ++i) longText[i] = u'x';
  longText[100] = 0;
  // Cutting the text does not count as a failure: the result is still true.
  EXPECT_TRUE(WideToCharString(out, longText));
  EXPECT_EQ(out.Length(), 63) << "cut to the fixed size, terminated";
}

}  // namespace sharedhelpers_tests
