// IObject: observer lists from the shared pool, notification, object commands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "genericlib/IObject.h"
#include "genericlib/MemoryHelpers.h"

// An observer that records its calls in a shared log and may act during them.
class ObjTestObserver : public IObject {
 public:
  // The log is shared by pointer, so it shows the order of calls across several observers. It has
  // to outlive them.
  ObjTestObserver(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
  ~ObjTestObserver() override {
    // The flag belongs to the test and lets it see the destruction without touching the dead
    // object.
    if (m_destroyed != nullptr) *m_destroyed = true;
  }

  void OnNotify(IObject* source, int a, int b) override {
    // Notify(7, -3) on observer "a" is logged as "a:7,-3".
    m_log->push_back(m_name + ":" + std::to_string(a) + "," + std::to_string(b));
    lastSource = source;
    // Has to be sampled during the call, because the flag is down again once Notify has returned.
    sawNotifying = source != nullptr && source->IsNotifying();
    // Must stay the last statement: an action may delete this observer, and no member may be
    // touched after that.
    if (action) action(source);
  }

  std::function<void(IObject*)> action;
  IObject* lastSource = nullptr;
  bool sawNotifying = false;
  bool* m_destroyed = nullptr;

 private:
  std::string m_name;
  std::vector<std::string>* m_log;
};

class ObjectTest : public ::testing::Test {
 protected:
  // The pool is shared by all IObjects, so its state is recorded as a baseline and not assumed to
  // be unused.
  void SetUp() override {
    PooledList::Pool* pool = IObject::GetObserverPool();
    ASSERT_NE(pool, nullptr);
    freeEntries = pool->GetFreeEntryCount();
    listsInUse = pool->GetListsInUse();
  }
  void TearDown() override {
    // Whatever a test did, the shared pool must be back where it was.
    PooledList::Pool* pool = IObject::GetObserverPool();
    // The locals of the test body are already destroyed at this point, so an entry or list they
    // failed to give back shows up here.
    EXPECT_EQ(pool->GetFreeEntryCount(), freeEntries);
    EXPECT_EQ(pool->GetListsInUse(), listsInUse);
  }

  std::vector<std::string> log;
  int freeEntries = 0;
  int listsInUse = 0;
};

TEST_F(ObjectTest, ObserverPoolHasTheProgramsSize) {
  PooledList::Pool* pool = IObject::GetObserverPool();
  // Entries are not divided up among the lists: one subject can take all the free ones, as
  // FullPoolAddsNothing does.
  EXPECT_EQ(pool->GetListCount(), 128);
  EXPECT_EQ(pool->GetEntryCount(), 256);
}

TEST_F(ObjectTest, DuplicatesAreKeptOnceAndCalledOnceInOrder) {
  IObject subject;
  ObjTestObserver a("a", &log), b("b", &log);
  // No list is taken from the pool until the first observer is added.
  EXPECT_EQ(subject.GetObservers(), nullptr);
  subject.AddObserver(&a);
  subject.AddObserver(&b);
  // The repeated add is ignored and does not move the observer: a is still called before b.
  subject.AddObserver(&a);
  subject.AddObserver(nullptr);
  EXPECT_EQ(subject.GetObserverCount(), 2);

  subject.Notify(7, -3);
  EXPECT_EQ(log, (std::vector<std::string>{"a:7,-3", "b:7,-3"}));
  EXPECT_EQ(a.lastSource, &subject);
  EXPECT_TRUE(a.sawNotifying);
  EXPECT_FALSE(subject.IsNotifying());
}

TEST_F(ObjectTest, NotifyWithoutObserversOnlyTogglesTheFlag) {
  IObject subject;
  subject.Notify(1, 2);
  EXPECT_FALSE(subject.IsNotifying());
  // Notifying does not take a list from the pool either.
  EXPECT_EQ(subject.GetObservers(), nullptr);
}

TEST_F(ObjectTest, RemoveAndRemoveAll) {
  IObject subject;
  ObjTestObserver a("a", &log), b("b", &log), c("c", &log);
  // Removal must cope with a subject that has no list; the repeated removal of b below likewise
  // changes nothing.
  subject.RemoveObserver(&a);  // no list yet
  subject.AddObserver(&a);
  subject.AddObserver(&b);
  subject.AddObserver(&c);
  subject.RemoveObserver(&b);
  subject.RemoveObserver(&b);
  subject.Notify(1, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1,0", "c:1,0"}));

  const PooledList* list = subject.GetObservers();
  // Gives the entries back but keeps the list itself, so a later add goes on with the same one.
  subject.RemoveAllObservers();
  EXPECT_EQ(subject.GetObservers(), list);  // the list stays with the object
  EXPECT_EQ(subject.GetObserverCount(), 0);
  log.clear();
  subject.Notify(2, 0);
  EXPECT_TRUE(log.empty());
  subject.AddObserver(&b);
  subject.Notify(3, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"b:3,0"}));
}

TEST_F(ObjectTest, RemovalDuringNotification) {
  struct Case {
    const char* what;
    int actor;   // index of the observer that acts
    int target;  // index of the observer it removes
    std::vector<std::string> expected;
  };
  // Four observers, o0 to o3, are called in order, and the one at index actor removes the one at
  // index target during its own call. In the row "next", o1 removes o2, so the walk goes from o1
  // straight to o3.
  const Case cases[] = {
      // An observer leaving from its own call: the next one is still called.
      {"self", 1, 1, {"o0:0,0", "o1:0,0", "o2:0,0", "o3:0,0"}},
      {"last removes itself", 3, 3, {"o0:0,0", "o1:0,0", "o2:0,0", "o3:0,0"}},
      // Removing the following observer: it is not called.
      {"next", 1, 2, {"o0:0,0", "o1:0,0", "o3:0,0"}},
      {"later", 0, 3, {"o0:0,0", "o1:0,0", "o2:0,0"}},
      // Removing one that was already called changes nothing for the rest.
      {"earlier", 2, 0, {"o0:0,0", "o1:0,0", "o2:0,0", "o3:0,0"}},
  };
  for (const Case& c : cases) {
    log.clear();
    IObject subject;
    std::vector<std::unique_ptr<ObjTestObserver>> observers;
    for (int i = 0; i < 4; ++i) {
      observers.push_back(std::make_unique<ObjTestObserver>("o" + std::to_string(i), &log));
      subject.AddObserver(observers.back().get());
    }
    ObjTestObserver* target = observers[static_cast<size_t>(c.target)].get();
    // Takes effect in the middle of the walk, so Notify may not rely on an entry that it picked
    // before the call.
    observers[static_cast<size_t>(c.actor)]->action = [target](IObject* source) { source->RemoveObserver(target); };
    subject.Notify(0, 0);
    EXPECT_EQ(log, c.expected) << c.what;
    // One of four is removed in each row, whether or not it had been called.
    EXPECT_EQ(subject.GetObserverCount(), 3) << c.what;
  }
}

TEST_F(ObjectTest, ReAddingItselfDuringItsCallDoesNotLoop) {
  IObject subject;
  ObjTestObserver a("a", &log);
  // The walk must not reach the entry added here. If it did, each call would add another one and
  // Notify would not return.
  a.action = [&a](IObject* source) {
    source->RemoveObserver(&a);
    source->AddObserver(&a);
  };
  subject.AddObserver(&a);
  subject.Notify(0, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a:0,0"}));
  EXPECT_EQ(subject.GetObserverCount(), 1);
}

TEST_F(ObjectTest, RemoveAllDuringNotificationEndsIt) {
  IObject subject;
  ObjTestObserver a("a", &log), b("b", &log);
  // Empties the list while b is still waiting for its turn. The walk has to stop there, and the
  // notifying flag must still be cleared.
  a.action = [](IObject* source) { source->RemoveAllObservers(); };
  subject.AddObserver(&a);
  subject.AddObserver(&b);
  subject.Notify(0, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a:0,0"}));
  EXPECT_FALSE(subject.IsNotifying());
}

TEST_F(ObjectTest, DestroyedObserverIsNeverCalledAgain) {
  IObject first, second;
  // Allocated with MemNew because Release destroys it. The observer on the stack must not be
  // released this way.
  auto* gone = MemNew<ObjTestObserver>("gone", &log);
  ObjTestObserver stays("stays", &log);
  first.AddObserver(gone);
  first.AddObserver(&stays);
  second.AddObserver(gone);
  // It observes two subjects, and its destruction has to take it out of both lists. The pointer is
  // not usable after this line.
  gone->Release();

  EXPECT_EQ(first.GetObserverCount(), 1);
  EXPECT_EQ(second.GetObserverCount(), 0);
  first.Notify(1, 1);
  second.Notify(2, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"stays:1,1"}));
}

TEST_F(ObjectTest, ObserverDestroyedDuringNotificationIsSkipped) {
  IObject subject;
  auto* a = new ObjTestObserver("a", &log);
  auto* b = new ObjTestObserver("b", &log);
  ObjTestObserver c("c", &log);
  bool bDestroyed = false;
  b->m_destroyed = &bDestroyed;
  // Deletes the observer whose turn comes next, so the walk must not hold on to its entry.
  a->action = [b](IObject*) { delete b; };
  subject.AddObserver(a);
  subject.AddObserver(b);
  subject.AddObserver(&c);
  subject.Notify(5, 6);
  EXPECT_TRUE(bDestroyed);
  EXPECT_EQ(log, (std::vector<std::string>{"a:5,6", "c:5,6"}));

  // An observer destroying itself from its own call: the walk goes on with the next one.
  log.clear();
  // The list is now a, c. The entry of the running call disappears under the walk, which must
  // still find c.
  a->action = [a](IObject*) { delete a; };
  subject.Notify(7, 8);
  EXPECT_EQ(log, (std::vector<std::string>{"a:7,8", "c:7,8"}));
  EXPECT_EQ(subject.GetObserverCount(), 1);
}

TEST_F(ObjectTest, DestroyedSubjectGivesItsListBack) {
  ObjTestObserver a("a", &log);
  {
    IObject subject;
    subject.AddObserver(&a);
    // The first observer costs one list and one entry, and the end of this scope has to return
    // both.
    EXPECT_EQ(IObject::GetObserverPool()->GetListsInUse(), listsInUse + 1);
    EXPECT_EQ(IObject::GetObserverPool()->GetFreeEntryCount(), freeEntries - 1);
  }
  // TearDown checks that the pool is back where it was; the observer outlives the subject safely.
  IObject other;
  // Had the observer kept a tie to the dead subject, observing another one or being destroyed
  // later would follow it.
  other.AddObserver(&a);
  other.Notify(0, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a:0,0"}));
}

TEST_F(ObjectTest, ObjectsObservingEachOtherAreDestroyedInAnyOrder) {
  auto* x = new ObjTestObserver("x", &log);
  auto* y = new ObjTestObserver("y", &log);
  x->AddObserver(y);
  y->AddObserver(x);
  x->AddObserver(x);
  // x is in y's list and in its own, and y is in x's list. Deleting x must clear all three ties,
  // so y has nobody left to notify.
  delete x;
  y->Notify(0, 0);
  EXPECT_TRUE(log.empty());
  delete y;
}

TEST_F(ObjectTest, FullPoolAddsNothing) {
  PooledList::Pool* pool = IObject::GetObserverPool();
  // Use up every free entry with one subject.
  IObject subject;
  std::vector<std::unique_ptr<ObjTestObserver>> observers;
  const int room = pool->GetFreeEntryCount();
  // One observer more than there are free entries; the last add finds none and is dropped without
  // a report.
  for (int i = 0; i < room + 1; ++i) {
    observers.push_back(std::make_unique<ObjTestObserver>("o", &log));
    subject.AddObserver(observers.back().get());
  }
  EXPECT_EQ(subject.GetObserverCount(), room);
  EXPECT_EQ(pool->GetFreeEntryCount(), 0);
  subject.Notify(0, 0);
  EXPECT_EQ(static_cast<int>(log.size()), room);
  // The observer that found no entry can still be destroyed safely (it is in no list).
  observers.pop_back();
  // The entries go back to the pool here, so the count can be compared before the fixture looks at
  // it.
  subject.RemoveAllObservers();
  EXPECT_EQ(pool->GetFreeEntryCount(), room);
}

TEST_F(ObjectTest, NoListLeftAddsNothing) {
  PooledList::Pool* pool = IObject::GetObserverPool();
  ObjTestObserver a("a", &log);
  std::vector<std::unique_ptr<IObject>> subjects;
  // Each subject takes one list but only one entry. From an unused pool, 128 lists run out with
  // 128 of the 256 entries still free, so what is missing below is a list.
  while (pool->GetListsInUse() < pool->GetListCount()) {
    subjects.push_back(std::make_unique<IObject>());
    subjects.back()->AddObserver(&a);
    ASSERT_NE(subjects.back()->GetObservers(), nullptr);
  }
  IObject late;
  late.AddObserver(&a);
  EXPECT_EQ(late.GetObservers(), nullptr);
  EXPECT_EQ(late.GetObserverCount(), 0);
  // A subject that got no list behaves like one that was never observed.
  late.Notify(0, 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(ObjectTest, ExecuteCommandReleasesOnlyWithoutArguments) {
  bool destroyed = false;
  auto* object = MemNew<ObjTestObserver>("cmd", &log);
  object->m_destroyed = &destroyed;
  // The command is refused because of its argument count, even though the name matches.
  EXPECT_EQ(object->ExecuteCommand("Release", 1, nullptr), 0);
  EXPECT_EQ(object->ExecuteCommand("Releases", 0, nullptr), 0);
  EXPECT_EQ(object->ExecuteCommand("Relea", 0, nullptr), 0);
  EXPECT_EQ(object->ExecuteCommand("Other", 0, nullptr), 0);
  EXPECT_EQ(object->ExecuteCommand(nullptr, 0, nullptr), 0);
  EXPECT_FALSE(destroyed);
  // The whole name must match, but case does not matter. The result 1 means that the command was
  // carried out, and the object is gone afterwards.
  EXPECT_EQ(object->ExecuteCommand("rElEaSe", 0, nullptr), 1);
  EXPECT_TRUE(destroyed);
}

TEST_F(ObjectTest, CopiesStartWithoutObservers) {
  IObject subject;
  ObjTestObserver a("a", &log);
  subject.AddObserver(&a);
  // Observers belong to the one object they were added to. If the list pointer were copied, two
  // objects would give the same list back to the pool.
  IObject copy(subject);
  EXPECT_EQ(copy.GetObservers(), nullptr);
  copy = subject;
  EXPECT_EQ(copy.GetObservers(), nullptr);
  EXPECT_EQ(subject.GetObserverCount(), 1);
}
