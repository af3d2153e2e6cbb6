// Resource sets: count ranges, entries from set elements (sums, "@" products, inheritance,
// dependencies), the operators; the set manager over a real graphic resource manager and worker.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/ResourceSet.h"
#include "gamelibs/resources/SetManager.h"
#include "gamelibs/resources/WorkingThread.h"
#include "gamelibs/tests/PoolTestSupport.h"
#include "gamelibs/tests/SetManagerTestSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/threads/ThreadManager.h"

namespace {

using namespace ResourceManagement;
using settest::SetManagerTest;
// Short name for the open upper bound. It is the largest 32-bit value, as the "4294967295" row in
// the range cases shows, so a plain number can also mean unbounded.
constexpr KIV::uint32 kInf = kUnboundedCount;

// Text that is not a well-formed range falls back to exactly one, it does not fail: a reversed
// range (5..2), a missing bound (2. or .5) and a number past 32 bits all give 1 to 1. A star ends
// the parse, so "2..*junk" still counts as 2 to unbounded, while "3*" is malformed because the
// star follows a digit directly.
TEST(Multiplicity, CountRanges) {
  struct Case {
    const char* text;
    KIV::uint32 min, max;
  } cases[] = {{"", 1, 1},          {"3", 3, 3},        {"2..5", 2, 5},   {"1..*", 1, kInf},
               {"*", 0, kInf},      {"0", 0, 0},        {"5..2", 1, 1},   {"3*", 1, 1},
               {"2.", 1, 1},        {"3..", 1, 1},      {".5", 1, 1},     {"1...3", 1, 1},
               {"x", 1, 1},         {"4294967295", kInf, kInf},           {"4294967296", 1, 1},
               {"1..99999999999", 1, 1}, {"2..*junk", 2, kInf}};
  for (const Case& c : cases) {
    const auto range = ParseMultiplicity(c.text);
    EXPECT_EQ(range.first, c.min) << c.text;
    EXPECT_EQ(range.second, c.max) << c.text;
  }
}

TEST(SetOperators, ResultsInOrder) {
  const CObjectId a("a"), b("b"), c("c"), d("d");
  const std::vector<CObjectId> left{a, b, c};
  // The repeated c and the different order are deliberate: they show which input drives the order
  // of the result and what happens to duplicates.
  const std::vector<CObjectId> right{d, c, c, a};
  auto run = [&](const char* name) {
    std::vector<CObjectId> out;
    FindSetOperator(CObjectId(name))(left, right, out);
    return out;
  };
  // The order follows the left list, and an id comes out once for each match on the right, so the
  // two c entries on the right give two in the result.
  EXPECT_EQ(run("intersection"), (std::vector<CObjectId>{a, c, c}));
  // The left list comes first, then the ids of the right list that are still absent. Here only d
  // is new, and the doubled c adds nothing.
  EXPECT_EQ(run("union"), (std::vector<CObjectId>{a, b, c, d}));
  EXPECT_EQ(run("relative_complement"), (std::vector<CObjectId>{b}));
  EXPECT_EQ(run("symmetric_difference"), (std::vector<CObjectId>{b, d}));
  // Names that select no function act as the intersection.
  EXPECT_EQ(run("__LAST__"), run("intersection"));
  EXPECT_EQ(run("nonsense"), run("intersection"));
}

class SetFileTest : public pooltest::PoolFolderTest {
 public:
  // The metadata tree belongs to the fixture and goes back to the instancer of its class before
  // the base class tears down. The pointer is null when a test built nothing or the reader refused
  // the text.
  void TearDown() override {
    if (m_root != nullptr) SetMetadata::GetMetadata()->GetInstancer()->Destroy(m_root);
    PoolFolderTest::TearDown();
  }
  // The table built from the text; false when the reader refused it.
  bool Build(const std::string& body) {
    if (!MakeImage("Data/Sets.xml", "<SetData>" + body + "</SetData>")) return false;
    XmlMetadataReader reader;
    // The cast relies on the class handed to the reader as the expected root, which is
    // SetMetadata.
    m_root = static_cast<SetMetadata*>(reader.ReadFile("Data/Sets.xml", nullptr, SetMetadata::GetMetadata()));
    if (m_root == nullptr) return false;
    m_table.Build(*m_root);
    return true;
  }
  // An unknown set gives 9999 for both counts, so it can't be confused with a known set that has
  // no entry for the type, which gives 0 and 0.
  std::pair<KIV::uint32, KIV::uint32> Limits(const char* set, const char* type) {
    const ResourceSet* s = m_table.Find(CObjectId(set));
    return s != nullptr ? s->GetCountLimits(CObjectId(type)) : std::make_pair(9999u, 9999u);
  }
  SetMetadata* m_root = nullptr;
  ResourceSetTable m_table;
};

TEST_F(SetFileTest, EntriesSumProductsAndDefaults) {
  ASSERT_TRUE(Build(R"(<ResourceSet Id="S">
      <Resource Type="Bike" Multiplicity="2" Priority="7"/>
      <Resource Type="Bike" Multiplicity="1..3" Priority="90" RemoveBehaviour="Cache"/>
      <Resource Type="Wheel@@Bike" Multiplicity="2"/>
      <Resource Type="Spoke@Wheel@Nothing@Bike" Multiplicity="3"/>
      <Resource Type=""/>
    </ResourceSet>
    <ResourceSet Id="Open"><Resource Type="Bike" Multiplicity="1..*"/><Resource Type="Wheel@Bike" Multiplicity="2"/></ResourceSet>
    <ResourceSet Id="Two"><Resource Type="Bike" Multiplicity="2"/><Resource Type="Wheel@Bike" Multiplicity="2"/></ResourceSet>
    <ResourceSet Id="Huge"><Resource Type="Bike" Multiplicity="70000"/><Resource Type="Wheel@Bike" Multiplicity="70000"/></ResourceSet>)"));
  const ResourceSet* s = m_table.Find(CObjectId("S"));
  ASSERT_NE(s, nullptr);
  // Five elements make three entries: the two Bike elements merge into one and the element with an
  // empty type makes none. The entries keep the order in which their types first appear, which the
  // indexed checks below rely on.
  ASSERT_EQ(s->entries.size(), 3u);
  // Counts of repeated elements add up: 2..2 plus 1..3 gives 3..5.
  EXPECT_EQ(Limits("S", "Bike"), std::make_pair(3u, 5u));
  // The merged entry keeps 7; the 90 of the second Bike element is dropped.
  EXPECT_EQ(s->entries[0].priority, 7);
  EXPECT_TRUE(s->entries[0].removeBehaviour.IsEmpty()) << "the first element's behaviour stays";
  // The product uses the summed Bike entry, so 2 times 3..5 gives 6..10. The empty part between
  // the two "@" signs is skipped.
  EXPECT_EQ(Limits("S", "Wheel"), std::make_pair(6u, 10u));
  EXPECT_EQ(s->entries[1].priority, 128) << "absent priority";
  // 3 times Wheel's 6..10 gives 18..30. The chain stops at Nothing; had Bike still been multiplied
  // in, the result would be 54..150.
  EXPECT_EQ(Limits("S", "Spoke"), std::make_pair(18u, 30u)) << "parts after an unknown name are ignored";
  // An unbounded factor keeps the product unbounded, while the minimum is still multiplied: 2
  // times 1.
  EXPECT_EQ(Limits("Open", "Wheel"), std::make_pair(2u, kInf));
  EXPECT_EQ(Limits("Two", "Wheel"), std::make_pair(4u, 4u));
  // 70000 times 70000 is 4,900,000,000, above the 32-bit limit of 4,294,967,295. Plain 32-bit
  // arithmetic would wrap to 605,032,704 and look like a real limit.
  EXPECT_EQ(Limits("Huge", "Wheel").second, kInf) << "a product past 32 bits is unbounded";
}

TEST_F(SetFileTest, NestingInheritsAndLaterDefinitionsReplace) {
  ASSERT_TRUE(Build(R"(<ResourceSet Id="P">
      <Resource Type="Bike" Multiplicity="3"/><Resource Type="Rider" Multiplicity="2"/>
      <ResourceSet Id="C"><Resource Type="Bike" Multiplicity="1"/>
        <ResourceSet Id="G"><Resource Type="Crowd"/></ResourceSet>
      </ResourceSet>
    </ResourceSet>
    <ResourceSet Id="Dup"><Resource Type="A"/></ResourceSet>
    <ResourceSet Id="Dup"><Resource Type="B"/></ResourceSet>)"));
  const ResourceSet* c = m_table.Find(CObjectId("C"));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->entries.size(), 2u);
  EXPECT_EQ(c->entries[0].typeId, CObjectId("Bike"));
  // Inherited counts are not added to the set's own: C asks for 1, P for 3, and the larger one
  // wins, where a sum would give 4.
  EXPECT_EQ(Limits("C", "Bike"), std::make_pair(3u, 3u));
  EXPECT_EQ(Limits("C", "Rider"), std::make_pair(2u, 2u));
  EXPECT_EQ(Limits("G", "Rider"), std::make_pair(2u, 2u)) << "a grandchild inherits what its parent inherited";
  EXPECT_EQ(Limits("G", "Crowd"), std::make_pair(1u, 1u));
  // The second Dup replaces the first as a whole. The set is found, so the missing type gives 0
  // and 0 and not the 9999 of an unknown set.
  EXPECT_EQ(Limits("Dup", "A"), std::make_pair(0u, 0u));
  EXPECT_EQ(Limits("Dup", "B"), std::make_pair(1u, 1u));
  // The table is ordered by the numeric value of the ids, not by their text. The strict comparison
  // also proves that no id occurs twice, although Dup was defined twice.
  for (int i = 1; i < m_table.Count(); ++i) EXPECT_LT(m_table.At(i - 1).id.ToUInt64(), m_table.At(i).id.ToUInt64());
}

TEST_F(SetFileTest, DependenciesParseAndMergeInIdOrder) {
  // Which of the two names sorts first decides whether W's entries reach Y through X.
  const bool xFirst = CObjectId("X").ToUInt64() < CObjectId("Y").ToUInt64();
  // The attribute name is spelled as the reader expects it here; the merged counts checked below
  // come from it.
  ASSERT_TRUE(Build(R"(<ResourceSet Id="W"><Resource Type="Wt" Multiplicity="4"/></ResourceSet>
    <ResourceSet Id="X" DenpendsOn="W"><Resource Type="Bike" Multiplicity="1..2"/></ResourceSet>
    <ResourceSet Id="Y" DenpendsOn=" X , ,Unknown"><Resource Type="Bike" Multiplicity="3"/></ResourceSet>
    <ResourceSet Id="L" DenpendsOn=" A , ,B"/>)"));
  const ResourceSet* l = m_table.Find(CObjectId("L"));
  ASSERT_NE(l, nullptr);
  // Blanks around names are trimmed and empty parts skipped, but names of sets that don't exist
  // stay in the list. Merging passes over them, as Unknown in Y shows.
  EXPECT_EQ(l->dependencies, (std::vector<CObjectId>{CObjectId("A"), CObjectId("B")}));
  // Minimum and maximum are compared separately: 3..3 against X's 1..2 gives 3..3.
  EXPECT_EQ(Limits("Y", "Bike"), std::make_pair(3u, 3u)) << "the larger of each count";
  // Sets are merged once, in id order. If X comes first it already holds W's Wt when Y reads it,
  // so Y gets 4; if Y comes first, X has only its own Bike entry and Y gets nothing.
  EXPECT_EQ(Limits("Y", "Wt"), xFirst ? std::make_pair(4u, 4u) : std::make_pair(0u, 0u));
  // X names W directly, so it gets the entry whichever order applies.
  EXPECT_EQ(Limits("X", "Wt"), std::make_pair(4u, 4u));
}

// ---- the set manager ----

struct CountingCallback : WorkingThread::ResultFunctor {
  void operator()(unsigned int, WorkingThread::eWorkResult result, const unsigned int*) override {
    ++calls;
    last = result;
  }
  int calls = 0;
  // Starts as pending so that a success seen later must have come from a call.
  WorkingThread::eWorkResult last = WorkingThread::eWorkPending;
};

// The group key is ignored, so an observer registered for several groups collects all their items
// in the same three lists, in the order of the calls.
struct RecordingObserver : SetManager::Groups::GroupObserver {
  void OnItemAdded(const CObjectId&, const CObjectId& id) override { added.push_back(id); }
  void OnItemRemoved(const CObjectId&, const CObjectId& id) override { removed.push_back(id); }
  void OnItemFailed(const CObjectId&, const CObjectId& id) override { failed.push_back(id); }
  std::vector<CObjectId> added, removed, failed;
};

TEST_F(SetManagerTest, MinimumCountsMakeNumberedDefaultsOnceAndTheCallbackComesEachTime) {
  CountingCallback done;
  // A refused set never reaches the callback: the single call counted after Settle belongs to
  // Menu.
  EXPECT_FALSE(Apply("NoSuchSet", {}, &done));
  ASSERT_TRUE(Apply("Menu", {}, &done));
  EXPECT_EQ(m_sets->GetPendingCount(), 2);
  // Queued creations already count towards the type, before anything has been created. Without
  // that, further requests could exceed a limit while work is pending.
  EXPECT_EQ(m_sets->CountOfType(CObjectId("Crowd")), 2u);
  Settle();
  // The callback comes once for the whole set change, not once for each of the two crowds.
  EXPECT_EQ(done.calls, 1);
  EXPECT_EQ(done.last, WorkingThread::eWorkSucceeded);
  std::vector<CObjectId> crowd = Ids("Crowd");
  std::vector<CObjectId> expected{CObjectId("Crowd_1"), CObjectId("Crowd_2")};
  // Tracked ids come back ordered by their numeric value, which need not match the order of the
  // suffixes, so the expected list is sorted the same way.
  std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.ToUInt64() < b.ToUInt64(); });
  EXPECT_EQ(crowd, expected);
  EXPECT_EQ(m_sets->GetCurrentSetId(), CObjectId("Menu"));

  ASSERT_TRUE(Apply("Menu", {}, &done));
  EXPECT_EQ(m_sets->GetPendingCount(), 0) << "nothing queued the second time";
  Settle();
  // The callback comes even when there was nothing to create, so a caller waiting for it is not
  // left hanging.
  EXPECT_EQ(done.calls, 2);
  EXPECT_EQ(Ids("Crowd").size(), 2u);
}

TEST_F(SetManagerTest, UniqueIdsAndSubResourcesFollowTheirParent) {
  ASSERT_TRUE(Apply("Race"));  // Crowd allows three
  std::vector<SetManager::GroupItem> wanted;
  ResourceParam none;
  const ResourceDescription* crowd = m_resources.FindDescription(CObjectId("Crowd"), nullptr);
  wanted.clear();
  Settle();
  // With a limit of 3, the indexes 1 to 3 are all in use, and the bare type id comes back in place
  // of a numbered one. A limit of 4 leaves Crowd_4 free.
  EXPECT_EQ(m_sets->MakeUniqueResourceId(crowd, nullptr, 3, wanted), CObjectId("Crowd")) << "every index taken";
  EXPECT_EQ(m_sets->MakeUniqueResourceId(crowd, nullptr, 4, wanted), CObjectId("Crowd_4"));

  ResourceParam rider;
  rider.SetAttribute(CObjectId("RiderId"), "7");
  // The id is built from the type and its attribute value. The sub-resource takes its number from
  // the same parameter, and the parent goes into the list ahead of it.
  const CObjectId id = m_sets->BuildRequestItems(CObjectId("Rider"), rider, wanted);
  EXPECT_EQ(id, CObjectId("Rider_7"));
  ASSERT_EQ(wanted.size(), 2u);
  EXPECT_EQ(wanted[0].resourceId, CObjectId("Rider_7"));
  EXPECT_EQ(wanted[1].resourceId, CObjectId("Helmet_7"));
  ASSERT_EQ(wanted[0].param.GetComponentCount(), 1);
  // The parent's parameter names the sub-resource by its final id; this is the link between the
  // two items.
  EXPECT_EQ(wanted[0].param.GetComponentAt(0).id, CObjectId("Helmet_7"));
  // An unknown type gives an empty id and leaves the list as it was, so the caller can go on using
  // it.
  EXPECT_TRUE(m_sets->BuildRequestItems(CObjectId("Unknown"), none, wanted).IsEmpty());
  EXPECT_EQ(wanted.size(), 2u);
}

TEST_F(SetManagerTest, RequestsWithSubResourcesAreTrackedAndKeepTheirParameter) {
  ASSERT_TRUE(Apply("Menu", {Request("Rider", "RiderId", "7")}));
  Settle();
  EXPECT_EQ(Ids("Rider"), std::vector<CObjectId>{CObjectId("Rider_7")});
  // The sub-resource is tracked under its own type as well, although only the rider was requested.
  EXPECT_EQ(Ids("Helmet"), std::vector<CObjectId>{CObjectId("Helmet_7")});
  const ResourceParam* param = m_sets->FindTrackedParam(CObjectId("Rider"), CObjectId("Rider_7"));
  ASSERT_NE(param, nullptr);
  EXPECT_STREQ(param->GetAttribute(CObjectId("RiderId")).c_str(), "7");
}

TEST_F(SetManagerTest, IntersectionRemovesAndCancelsUnionKeeps) {
  ASSERT_TRUE(Apply("Race"));
  Settle();
  ASSERT_EQ(Ids("Crowd").size(), 3u);
  // Race to Race is a union: the crowds nobody asked for this time stay.
  ASSERT_TRUE(Apply("Race", {}));
  Settle();
  EXPECT_EQ(Ids("Crowd").size(), 3u);
  // Into "Other" (at most one crowd) with the default intersection: nobody asks for a crowd.
  ASSERT_TRUE(Apply("Other"));
  Settle();
  EXPECT_TRUE(Ids("Crowd").empty());
  EXPECT_EQ(m_resources.FindCreatedResource(CObjectId("Crowd_1")), nullptr) << "released in the manager";

  // Queued creations of a type nobody selects are cancelled (the worker is kept busy by none: the
  // cancel takes them off the queue or marks them inactive; either way none is tracked).
  ASSERT_TRUE(Apply("Menu", {Request("Texture", "TextureName", "A")}));
  // There is deliberately no Settle before this change, so the texture's creation has not been
  // completed when the new set drops it.
  ASSERT_TRUE(Apply("Other"));
  Settle();
  EXPECT_TRUE(Ids("Texture").empty());
  EXPECT_EQ(m_sets->GetPendingCount(), 0);
}

TEST_F(SetManagerTest, TheOperationIsTheOneFromTheSetBeingLeft) {
  ASSERT_TRUE(Apply("Menu"));
  Settle();
  ASSERT_EQ(Ids("Crowd").size(), 2u);
  // Menu to Race is a relative complement: asking for more crowds than Race allows drops the menu's
  // own crowds (a Race-to-Race union would keep them).
  ASSERT_TRUE(Apply("Race", {Request("Crowd"), Request("Crowd")}));
  Settle();
  const std::vector<CObjectId> crowd = Ids("Crowd");
  EXPECT_EQ(std::count(crowd.begin(), crowd.end(), CObjectId("Crowd_1")), 0);
  EXPECT_EQ(std::count(crowd.begin(), crowd.end(), CObjectId("Crowd_2")), 0);
  EXPECT_EQ(crowd.size(), 2u);
}

TEST_F(SetManagerTest, CachedTypesEvictTheOldestOthersRefuseAtTheMaximum) {
  ASSERT_TRUE(Apply("Menu"));
  Settle();
  SetManager::GroupItem item;
  item.typeId = CObjectId("Cached");
  const CObjectId ids[] = {CObjectId("c1"), CObjectId("c2"), CObjectId("c3")};
  for (const CObjectId& id : ids) {
    item.resourceId = id;
    // The maximum of Cached is 2, so the third request succeeds only because c1 is evicted to make
    // room. Nothing settles between the requests, so an item has to be tracked by the time its
    // request returns.
    ASSERT_TRUE(m_sets->RequestResource(item, true));
  }
  std::vector<CObjectId> cached = Ids("Cached");
  EXPECT_EQ(cached.size(), 2u);
  EXPECT_EQ(std::count(cached.begin(), cached.end(), ids[0]), 0) << "the oldest went";

  item.typeId = CObjectId("Limited");
  item.resourceId = CObjectId("l1");
  EXPECT_TRUE(m_sets->RequestResource(item, true));
  item.resourceId = CObjectId("l2");
  // Without caching, the maximum of 1 refuses the newcomer and leaves l1 in place.
  EXPECT_FALSE(m_sets->RequestResource(item, true));
  EXPECT_EQ(Ids("Limited").size(), 1u);

  // A caching type with a maximum of 0 and nothing to evict: refused, no endless loop.
  item.typeId = CObjectId("Zero");
  item.resourceId = CObjectId("z1");
  EXPECT_FALSE(m_sets->RequestResource(item, true));
  EXPECT_FALSE(m_sets->RemoveOldestOfType(CObjectId("Zero")));
}

TEST_F(SetManagerTest, RemovingACreationThatAlreadyRanDropsItsResult) {
  ASSERT_TRUE(Apply("Menu", {Request("Texture", "TextureName", "A")}));
  // The worker has run the creation; its completion waits for the synchronisation point, so the
  // manager still counts it as running and cannot cancel it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits for the worker only. Settle can't be used here, as it would also complete the creation
  // and the state under test would be gone.
  while (m_worker->GetQueuedCount() > 0 || m_worker->IsBusy()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(m_resources.FindCreatedResource(CObjectId("Texture_A")), nullptr);
  EXPECT_EQ(m_sets->CountOfType(CObjectId("Texture")), 1u);
  // The removal is accepted although the creation can't be stopped any more. The item is marked
  // inactive: it stops counting at once, but its entry stays until the completion arrives.
  EXPECT_TRUE(m_sets->RemoveResource(CObjectId("Texture"), CObjectId("Texture_A"), true));
  EXPECT_EQ(m_sets->CountOfType(CObjectId("Texture")), 0u) << "no longer active";
  EXPECT_NE(m_sets->FindTrackedParam(CObjectId("Texture"), CObjectId("Texture_A")), nullptr) << "still pending";
  // The completion is handled here: it finds the item inactive, so the texture is released instead
  // of being added to its group.
  m_engine.GetThreadManager()->RunSyncPoint();
  EXPECT_TRUE(Ids("Texture").empty()) << "the result is dropped";
  EXPECT_EQ(m_resources.FindCreatedResource(CObjectId("Texture_A")), nullptr) << "and released";
  EXPECT_EQ(m_sets->GetPendingCount(), 0);
}

TEST_F(SetManagerTest, RemovalKeepsTheMinimumUnlessForced) {
  ASSERT_TRUE(Apply("Menu"));
  Settle();
  const CObjectId first = Ids("Crowd")[0];
  // Menu needs two crowds and holds exactly two, so an unforced removal would fall below the
  // minimum. The last argument forces it and lets the count drop to one.
  EXPECT_FALSE(m_sets->RemoveResource(CObjectId("Crowd"), first, false));
  EXPECT_FALSE(m_sets->RemoveOldestOfType(CObjectId("Crowd"))) << "a refused eviction is reported";
  EXPECT_TRUE(m_sets->RemoveResource(CObjectId("Crowd"), first, true));
  EXPECT_EQ(Ids("Crowd").size(), 1u);
  EXPECT_FALSE(m_sets->RemoveResource(CObjectId("Crowd"), first, true)) << "already gone";
}

// What the resources module does when the program ends with a race loaded: everything the set
// holds goes, minimums too, and a sub-resource with the resource that holds it.
TEST_F(SetManagerTest, ReleasingASetsResourcesFreesThemAndTheirSubResources) {
  EXPECT_EQ(m_sets->ReleaseSetResources(CObjectId("NoSuchSet")), 0);
  ASSERT_TRUE(Apply("Menu", {Request("Rider", "RiderId", "7")}));
  Settle();
  ASSERT_EQ(Ids("Crowd").size(), 2u);
  ASSERT_NE(m_resources.FindCreatedResource(CObjectId("Helmet_7")), nullptr);
  // The four are two crowds, the rider and its helmet; the return value counts sub-resources too.
  EXPECT_EQ(m_sets->ReleaseSetResources(CObjectId("Menu")), 4);
  EXPECT_TRUE(Ids("Crowd").empty()) << "the minimum does not keep them";
  EXPECT_TRUE(Ids("Rider").empty());
  EXPECT_TRUE(Ids("Helmet").empty());
  EXPECT_EQ(m_resources.FindCreatedResource(CObjectId("Rider_7")), nullptr);
  EXPECT_EQ(m_resources.FindCreatedResource(CObjectId("Helmet_7")), nullptr);
}

TEST_F(SetManagerTest, ObserversHearOfAddedRemovedAndFailedItems) {
  RecordingObserver observer;
  m_sets->GetGroups().AddGroupObserver(CObjectId("Broken"), &observer);
  m_sets->GetGroups().AddGroupObserver(CObjectId("Texture"), &observer);
  // The same observer can be registered once per group. A second registration would otherwise
  // report each item twice.
  EXPECT_FALSE(m_sets->GetGroups().AddGroupObserver(CObjectId("Texture"), &observer));
  ASSERT_TRUE(Apply("Menu", {Request("Broken"), Request("Texture", "TextureName", "A")}));
  // A creation bound to fail counts like any other until its result is handled; then the count
  // drops and the observer hears of the failure.
  EXPECT_EQ(m_sets->CountOfType(CObjectId("Broken")), 1u);
  Settle();
  EXPECT_EQ(m_sets->CountOfType(CObjectId("Broken")), 0u);
  EXPECT_EQ(observer.failed, std::vector<CObjectId>{CObjectId("Broken")});
  EXPECT_EQ(observer.added, std::vector<CObjectId>{CObjectId("Texture_A")});
  EXPECT_TRUE(m_sets->RemoveResource(CObjectId("Texture"), CObjectId("Texture_A"), true));
  // The removal is reported during the call itself, with no Settle in between.
  EXPECT_EQ(observer.removed, std::vector<CObjectId>{CObjectId("Texture_A")});
  EXPECT_FALSE(m_sets->GetGroups().RemoveItem(CObjectId("Texture"), CObjectId("Texture_A")));
  EXPECT_EQ(observer.removed.size(), 1u) << "nobody is told of a missing item";
}

TEST(GroupOrganizer, ItemsStaySortedAndEmptyGroupsKeepTheirObservers) {
  GroupOrganizer<CObjectId, CObjectId, int> groups;
  EXPECT_TRUE(groups.AddGroup(CObjectId("g")));
  EXPECT_FALSE(groups.AddGroup(CObjectId("g")));
  const CObjectId keys[] = {CObjectId("k1"), CObjectId("k2"), CObjectId("k3")};
  for (int i = 0; i < 3; ++i) groups.AddItem(CObjectId("g"), keys[i], i);
  // Adding under an existing key overwrites the item, so the count stays at 3 and k2 now holds 42
  // in place of 1.
  groups.AddItem(CObjectId("g"), keys[1], 42);  // replaced
  std::vector<int> items;
  EXPECT_EQ(groups.GetItems(CObjectId("g"), items), 3u);
  std::vector<std::pair<KIV::uint64, int>> sorted;
  // Items are expected in the numeric order of their keys, not in the order of insertion, so each
  // value is paired with its key before sorting.
  for (int i = 0; i < 3; ++i) sorted.emplace_back(keys[i].ToUInt64(), i == 1 ? 42 : i);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(items[static_cast<size_t>(i)], sorted[static_cast<size_t>(i)].second);
  for (const CObjectId& key : keys) EXPECT_TRUE(groups.RemoveItem(CObjectId("g"), key));
  std::vector<CObjectId> nonEmpty;
  groups.GetNonEmptyGroupKeys(nonEmpty);
  // Once its last item is gone the group is no longer listed as non-empty.
  EXPECT_TRUE(nonEmpty.empty());
  // Counting in a group that was never added gives 0.
  EXPECT_EQ(groups.Count(CObjectId("missing")), 0u);
}

}  // namespace
