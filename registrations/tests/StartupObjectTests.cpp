#include <gtest/gtest.h>

#include "app/ZL_App.h"
#include "genericlib/ClassID.h"
#include "genericlib/CriticalSectionHolder.h"
#include "genericlib/CriticalSectionLock.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/Registry.h"
#include "kiv/threads/Thread.h"

namespace {

constexpr KIV::uint64 kEmpty = 0x33FF64F132C2B49DULL;

TEST(StartupObjects, EmptyOrNullNameGivesTheEmptyNameValueForEveryKind) {
  for (const char* name : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EQ(CObjectId(name).ToUInt64(), kEmpty);
    EXPECT_EQ(CObjectId().FromName(name).ToUInt64(), kEmpty);
    EXPECT_EQ(ClassID(name, nullptr).GetId().ToUInt64(), kEmpty);
    EXPECT_EQ(TextLib::TextEntry::FromKey(name, 0).GetKey().ToUInt64(), kEmpty);
  }
  EXPECT_EQ(ClassID(KIV::TString<char>(""), nullptr, nullptr).GetId().ToUInt64(), kEmpty);
}

// A child built before its parents (as happens across units) answers the chain once all exist.
extern const ClassID kChild;
extern const ClassID kParent;
extern const ClassID kGrandparent;
const ClassID kChild("OrderChild", &kParent);
const ClassID kParent("OrderParent", &kGrandparent);
const ClassID kGrandparent("OrderGrandparent", nullptr);

TEST(StartupObjects, ClassBuiltBeforeItsParentAnswersTheWholeChain) {
  EXPECT_TRUE(kChild.IsA(CObjectId("OrderParent")));
  EXPECT_TRUE(kChild.IsA(CObjectId("OrderGrandparent")));
  EXPECT_FALSE(kGrandparent.IsA(CObjectId("OrderChild")));
}

struct Made {
  int which;
};
Made* MakeFirst() { return new Made{1}; }
Made* MakeSecond() { return new Made{2}; }
struct Untouched {};

TEST(StartupObjects, KeyRegisteredTwiceKeepsOneEntryWithTheLaterCreator) {
  using Registry = KIV::TRegistry<Made, unsigned int>;
  Registry& r = Registry::GetInstance();
  r.Register(7u, &MakeFirst);
  r.Register(7u, &MakeSecond);
  EXPECT_EQ(r.Count(), 1u);
  Made* m = r.Create(7u);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->which, 2);
  delete m;
}

TEST(StartupObjects, RegistryNothingRegisteredIntoIsCreatedByItsFirstLookup) {
  using Registry = KIV::TRegistry<Untouched, unsigned int>;
  EXPECT_EQ(Registry::GetInstance().Find(1u), nullptr);
  EXPECT_EQ(Registry::GetInstance().Count(), 0u);
  EXPECT_EQ(&Registry::GetInstance(), &Registry::Instance());
}

// A lock's teardown deletes it only when its flag is set, so a teardown that runs twice, or on a
// lock that was never initialised, does nothing; a use after teardown finds a working section.
TEST(StartupObjects, LockTeardownOnlyWhenItsFlagIsSet) {
  StartupLock never;
  never.Teardown();
  never.Teardown();
  EXPECT_FALSE(never.IsInitialised());

  StartupLock lock;
  lock.Init();
  ASSERT_TRUE(lock.IsInitialised());
  lock.Section().Enter();
  lock.Section().Leave();
  lock.Teardown();
  EXPECT_FALSE(lock.IsInitialised());
  lock.Teardown();
  EXPECT_FALSE(lock.IsInitialised());

  {
    CriticalSectionLock late(&lock.Section());
    EXPECT_TRUE(lock.IsInitialised());
  }
  lock.Teardown();
}

TEST(StartupObjects, CriticalSectionHolderIsInitialisedWhenBuilt) {
  CriticalSectionHolder holder(0, "Renderer");
  EXPECT_TRUE(holder.IsInitialised());
  holder.Enter();
  holder.Enter();  // recursive, as the critical section it stands for
  holder.Leave();
  holder.Leave();
}

TEST(StartupObjects, FileLayerLocksAreInitialisedBeforeTheEntry) {
  EXPECT_TRUE(g_FileLayerArchiveLock.IsInitialised());
  EXPECT_TRUE(g_FileLayerArchiveListLock.IsInitialised());
  EXPECT_TRUE(g_FileLayerReaderPoolLock.IsInitialised());
  // The fourth waits for its first use: nothing in this program sets a file-layer callback.
  EXPECT_FALSE(g_FileLayerCallbackLock.IsInitialised());
}

// The shell hands on the id of the thread that ran the start-up objects: the one that runs main.
TEST(StartupObjects, StartupThreadIsTheMainThread) {
  EXPECT_EQ(GetStartupThreadId(), KIV::CThread::GetCurrentId());
}

}  // namespace
