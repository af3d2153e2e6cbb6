// Modules found by interface through their class identifiers, the generic modules and the parameter
// chains of the menu state machine.
#include <gtest/gtest.h>

#include <vector>

#include "genericlib/IObject.h"
#include "genericlib/modules/DataQueryModule.h"
#include "genericlib/modules/DataRegistryModule.h"
#include "genericlib/modules/FSMParam.h"
#include "genericlib/modules/IModule.h"
#include "genericlib/modules/ModuleMap.h"
#include "kiv/core/Allocator.h"

namespace module_tests {

// Interfaces and implementations shaped like the game's: interfaces derive from IModule, an
// implementation from its interfaces.
class IOptionsModule : public IModule {
 public:
  static const ClassID s_ClassID;
};
// The second argument links to the parent identifier. These links, not the C++ inheritance, are
// what the map follows when it looks for a module's interfaces.
const ClassID IOptionsModule::s_ClassID("IOptionsModule", &IModule::s_ClassID);

class IExtendedOptionsModule : public IOptionsModule {
 public:
  // Hides the identifier inherited from IOptionsModule, so each interface is looked up under its
  // own.
  static const ClassID s_ClassID;
};
const ClassID IExtendedOptionsModule::s_ClassID("IExtendedOptionsModule", &IOptionsModule::s_ClassID);

class IRecordsModule : public IModule {
 public:
  static const ClassID s_ClassID;
};
const ClassID IRecordsModule::s_ClassID("IRecordsModule", &IModule::s_ClassID);

// A class identifier given at construction.
class TestModule : public IModule {
 public:
  explicit TestModule(const ClassID& id) : m_id(id) {}
  const ClassID& GetClassID() const override { return m_id; }

 private:
  // Held by reference, so the identifier must outlive the module; the constants below have static
  // storage.
  const ClassID& m_id;
};

const ClassID kOptionsImpl("OptionsModule", &IOptionsModule::s_ClassID);
// Two parents, so one module is registered under two interfaces.
const ClassID kBothImpl("OptionsAndRecords", &IOptionsModule::s_ClassID, &IRecordsModule::s_ClassID);
const ClassID kExtendedImpl("ExtendedOptions", &IExtendedOptionsModule::s_ClassID);
const ClassID kPlainImpl("PlainModule", &IModule::s_ClassID);
// With no parent the chain never reaches IModule, and the map must refuse such a module.
const ClassID kNotAModule("NotAModule", nullptr);

// An owner: its map, and the removals its modules ask for.
class TestHandler : public IModuleHandler {
 public:
  IModule* FindModule(const ClassID& id) override { return map.Find(id); }
  // The request is recorded before the map is touched, so a call counts even when the map holds
  // nothing for that module.
  bool RemoveModule(IModule* module) override {
    removed.push_back(module);
    return map.RemoveModule(module);
  }
  bool RemoveModuleInterfaces(const ClassID& id) override { return map.RemoveByInterfaces(id); }
  ModuleMap map;
  std::vector<IModule*> removed;
};

TEST(ModuleMapTests, ModulesAreFoundByTheirInterfaces) {
  ModuleMap map;
  TestModule options(kOptionsImpl), both(kBothImpl), extended(kExtendedImpl);
  EXPECT_TRUE(map.AddByInterfaces(&options));
  EXPECT_EQ(map.Find(IOptionsModule::s_ClassID), &options);
  EXPECT_EQ(map.Find(kOptionsImpl), nullptr) << "never under the concrete class";
  EXPECT_EQ(map.Find(IModule::s_ClassID), nullptr);

  EXPECT_TRUE(map.AddByInterfaces(&both));
  EXPECT_EQ(map.Find(IOptionsModule::s_ClassID), &both) << "the module added last wins";
  EXPECT_EQ(map.Find(IRecordsModule::s_ClassID), &both);

  // Every interface between the class and IModule, depth first.
  KIV::CGrowableArray<const ClassID*> interfaces;
  // Lists the nearest interface first and leaves out both ends of the chain, the concrete class
  // and IModule itself.
  ModuleMap::CollectInterfaces(kExtendedImpl, interfaces);
  ASSERT_EQ(interfaces.Count(), 2);
  EXPECT_EQ(interfaces[0], &IExtendedOptionsModule::s_ClassID);
  EXPECT_EQ(interfaces[1], &IOptionsModule::s_ClassID);
  EXPECT_TRUE(map.AddByInterfaces(&extended));
  EXPECT_EQ(map.Find(IExtendedOptionsModule::s_ClassID), &extended);
  EXPECT_EQ(map.Find(IOptionsModule::s_ClassID), &extended);
  // Counts interfaces, not modules. The first add makes one key, the second replaces it and adds
  // IRecordsModule, and the third replaces it again and adds IExtendedOptionsModule. The first
  // module is no longer in the map.
  EXPECT_EQ(map.Count(), 3);

  // The map is sorted by identifier.
  for (int i = 1; i < map.Count(); ++i) EXPECT_TRUE(CObjectIdLess()(map.GetMap()[i - 1].key, map.GetMap()[i].key));
}

TEST(ModuleMapTests, EdgeCasesOfAddAndRemove) {
  ModuleMap map;
  TestModule plain(kPlainImpl), stranger(kNotAModule), both(kBothImpl);
  EXPECT_FALSE(map.AddByInterfaces(nullptr));
  EXPECT_FALSE(map.AddByInterfaces(&stranger)) << "not an IModule";
  // Success with nothing stored: the return value says that the module was acceptable, not that an
  // entry was made.
  EXPECT_TRUE(map.AddByInterfaces(&plain)) << "derives from IModule only: nothing to register";
  EXPECT_EQ(map.Count(), 0);

  EXPECT_TRUE(map.AddByInterfaces(&both));
  // Removal here goes by the interfaces of the given class, whichever module is stored under them.
  // No module of class kOptionsImpl was added, yet IOptionsModule is cleared because both classes
  // share it. IRecordsModule is not among its interfaces and stays.
  EXPECT_TRUE(map.RemoveByInterfaces(kOptionsImpl));
  EXPECT_EQ(map.Find(IOptionsModule::s_ClassID), nullptr);
  EXPECT_EQ(map.Find(IRecordsModule::s_ClassID), &both);
  EXPECT_TRUE(map.RemoveByInterfaces(kExtendedImpl)) << "a class never added changes nothing";
  EXPECT_EQ(map.Count(), 1);
  EXPECT_TRUE(map.RemoveModule(&both));
  // Removal by pointer reports whether something was removed, so the second call fails, unlike
  // RemoveByInterfaces, which returned true for absent keys.
  EXPECT_FALSE(map.RemoveModule(&both));
}

TEST(ModuleTests, DestroyedModulesLeaveTheirHandler) {
  // Declared outside the inner scope because the module calls back into it while being destroyed.
  TestHandler handler;
  {
    TestModule options(kOptionsImpl);
    // This link makes the destructor ask for removal. Adding to the map directly does not replace
    // the step, so the test sets it by hand.
    options.handler = &handler;
    handler.map.AddByInterfaces(&options);
    EXPECT_EQ(handler.FindModule(IOptionsModule::s_ClassID), &options);
  }
  // Asks only for at least one removal; how many times a dying module calls its handler is left
  // open.
  ASSERT_FALSE(handler.removed.empty());
  EXPECT_EQ(handler.FindModule(IOptionsModule::s_ClassID), nullptr);
  EXPECT_EQ(handler.map.Count(), 0);
  const size_t calls = handler.removed.size();
  { TestModule orphan(kOptionsImpl); }
  EXPECT_EQ(handler.removed.size(), calls) << "a module without a handler detaches from nothing";
}

// The generic modules register under their one interface.
TEST(ModuleTests, GenericModulesAndTheirIdentifiers) {
  DataQueryModule2 query;
  int registry = 0;
  // The address of an int is enough, since the test only checks that the same pointer comes back.
  DataRegistyModule data(&registry);
  EXPECT_TRUE(query.GetClassID().GetId().EqualsName("DataQueryModule"));
  EXPECT_TRUE(data.GetClassID().GetId().EqualsName("DataRegistryModule"));
  EXPECT_EQ(data.GetRegistry(), &registry);
  EXPECT_EQ(data.handler, nullptr);
  ModuleMap map;
  EXPECT_TRUE(map.AddByInterfaces(&query));
  EXPECT_TRUE(map.AddByInterfaces(&data));
  EXPECT_EQ(map.Count(), 2);
  // Lookup works with an identifier made from the interface's name alone. The name of the concrete
  // class finds nothing, as with the modules above.
  EXPECT_EQ(map.Find(CObjectId("IDataQueryModule")), &query);
  EXPECT_EQ(map.Find(CObjectId("IDataRegistryModule")), &data);
  EXPECT_EQ(map.Find(CObjectId("DataQueryModule")), nullptr);
}

// Gives a fixed answer and notes how often and with which arguments it was asked, so a test can
// tell where the asking stopped.
class CountingSource : public IDataQuerySource {
 public:
  explicit CountingSource(bool answer) : m_answer(answer) {}
  bool Query(void* a, void* b) override {
    ++calls;
    lastA = a;
    lastB = b;
    return m_answer;
  }
  int calls = 0;
  void* lastA = nullptr;
  void* lastB = nullptr;

 private:
  bool m_answer;
};

TEST(ModuleTests, QueriesAskSourcesInOrder) {
  DataQueryModule2 module;
  int a = 1, b = 2;
  EXPECT_FALSE(module.Query(&a, &b)) << "no sources";
  CountingSource yes(true), no(false), later(true);
  module.AddQuery(&no);
  module.AddQuery(&yes);
  module.AddQuery(&later);
  EXPECT_TRUE(module.Query(&a, &b));
  EXPECT_EQ(no.calls, 1);
  EXPECT_EQ(yes.calls, 1);
  EXPECT_EQ(later.calls, 0) << "asking stops at the first true answer";
  EXPECT_EQ(yes.lastA, &a);
  EXPECT_EQ(yes.lastB, &b);

  module.AddQuery(&no);  // no duplicate check
  EXPECT_EQ(module.GetQueryCount(), 4);
  // The list was no, yes, later, no. One removal takes out one of the two equal entries, leaving
  // three.
  module.RemoveQuery(&no);
  EXPECT_EQ(module.GetQueryCount(), 3);
  module.RemoveQuery(&yes);
  // With yes gone, later is the only source that answers true, so it is reached for the first
  // time.
  EXPECT_TRUE(module.Query(&a, &b));
  EXPECT_EQ(later.calls, 1);
  module.RemoveQuery(&yes);  // absent: nothing
  EXPECT_EQ(module.GetQueryCount(), 2);
}

// An object payload that notes its release.
class ReleaseCounter : public IObject {
 public:
  explicit ReleaseCounter(int* count) : m_count(count) {}
  // Counts and does not delete, so an object on the stack can serve as an owned payload.
  void Release() override { ++*m_count; }

 private:
  int* m_count;
};

TEST(FSMParamTests, ChainsAreWalkedAndReleased) {
  FSMParam params[3];
  params[0].next = &params[1];
  params[1].next = &params[2];
  EXPECT_EQ(GetFSMParam(&params[0], 0), &params[0]);
  EXPECT_EQ(GetFSMParam(&params[0], 2), &params[2]);
  // An index past the end and an empty chain both give null.
  EXPECT_EQ(GetFSMParam(&params[0], 3), nullptr);
  EXPECT_EQ(GetFSMParam(nullptr, 0), nullptr);

  FSMVariableList list;
  // These two parameters are now linked twice, in the chain through next and in the variable list.
  // Releasing the chain must also take them out of the list.
  list.Add(&params[1]);
  list.Add(&params[2]);
  EXPECT_EQ(list.Count(), 2);
  KIV::MemStatistics before;
  // Taken before the block is allocated, so equal counts at the end mean that it was given back.
  KIV::IAllocator::Instance()->GetMemStatistics(&before, 0);
  // The three parameters cover the cases of release: an owned block goes back to the allocator, an
  // owned object gets its Release called, and a payload not marked as owned is only forgotten.
  params[0].kind = FSMParam::kKindBlock;
  params[0].ownsPayload = true;
  params[0].payload = KIV::IAllocator::Instance()->Allocate(64, "", 0, "", KIV::kAllocRaw);
  int released = 0;
  ReleaseCounter object(&released);
  params[1].kind = FSMParam::kKindObject;
  params[1].ownsPayload = true;
  params[1].payload = &object;
  int plain = 5;
  params[2].kind = 3;
  params[2].payload = &plain;

  // Called on the head, it resets all three parameters to an empty value. The next links are
  // cleared too, so the chain cannot be walked again afterwards.
  params[0].ReleaseChain();
  EXPECT_EQ(released, 1);
  EXPECT_EQ(list.Count(), 0);
  for (const FSMParam& p : params) {
    EXPECT_EQ(p.payload, nullptr);
    EXPECT_EQ(p.kind, FSMParam::kKindValue);
    EXPECT_EQ(p.next, nullptr);
    EXPECT_EQ(p.list, nullptr);
  }
  KIV::MemStatistics after;
  KIV::IAllocator::Instance()->GetMemStatistics(&after, 0);
  EXPECT_EQ(after.blocksInUse, before.blocksInUse) << "the owned block was freed";
  EXPECT_EQ(plain, 5);
}

}  // namespace module_tests
