/*
 * Checks the registration tables of all areas against live objects, then checks the checker with
 * small tables that are right or wrong on purpose. Every table goes through Check, which returns a
 * list of fault strings; an empty list means the table holds. The fixture tests share one
 * process-wide probe registry, filled before each test and emptied after it, and ProbeView lets
 * rows reach it through two callbacks. Two further tests ask the engine directly, for the game
 * world and for one module's class identifier.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tables.h"
#include "genericlib/CriticalSectionLock.h"
#include "genericlib/PooledList.h"
#include "genericlib/modules/DataQueryModule.h"
#include "genericlib/modules/DataRegistryModule.h"
#include "gamelib/world/GameWorld.h"
#include "kiv/render/World.h"
#include "kiv/core/Registry.h"

namespace Registrations {
namespace {

std::string Joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  return all;
}

TEST(Catalogue, EveryAreaHoldsAgainstTheRealObjects) {
  // All areas go into one call, so a new area is covered only once the address of its table is
  // added to this list.
  std::vector<std::string> faults =
      Check({&BaseTable(), &ShellTable(), &MenusTable(), &RaceTable(), &ReplayTable(), &RenderingTable(), &CamerasTable(),
             &UiTable(), &PhysicsTable(), &GameDataTable(), &RaceCoreTable(),
             &GameLibraryTable(),
             &VehicleGraphicsTable(),
             &NetworkTable()});
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The engine's world registry cannot list its keys, so the game world's registration is checked
// here: the game world's engine class makes a game world.
TEST(Catalogue, GameWorldIsMadeByItsEngineClass) {
  KIV::CWorld* world = KIV::CWorldManager::Create(CGameWorld::kClassId);
  // ASSERT leaves the test on null, which keeps the calls through world below from dereferencing
  // it.
  ASSERT_NE(world, nullptr);
  EXPECT_NE(dynamic_cast<CGameWorld*>(world), nullptr);
  EXPECT_EQ(world->GetClassID(), 0xF388812Bu);
  world->Release();
}

TEST(Catalogue, DataQueryModuleIsAItsInterfacesOnly) {
  const ClassID& c = DataQueryModule2::s_ClassID;
  EXPECT_TRUE(c.IsA(CObjectId("DataQueryModule")));
  EXPECT_TRUE(c.IsA(CObjectId("IDataQueryModule")));
  EXPECT_TRUE(c.IsA(CObjectId("IModule")));
  EXPECT_FALSE(c.IsA(CObjectId("IDataRegistryModule")));
}

// A small registry of our own, with a view over it, for the registration rows of the fixtures.
struct Probe {
  explicit Probe(std::uint64_t k) : key(k) {}
  std::uint64_t key;
};
using ProbeRegistry = KIV::TRegistry<Probe, std::uint64_t>;
Probe* MakeAlpha() { return new Probe(KIV::Hash64("Alpha")); }
Probe* MakeBeta() { return new Probe(KIV::Hash64("Beta")); }

// Adapts the probe registry to the two questions a view answers: which keys exist, and which key
// an object made for a given key reports. The static view outlives the rows that hold its address.
const RegistryView& ProbeView() {
  static const RegistryView view{
      "probe registry",
      [] {
        std::vector<std::uint64_t> keys;
        ProbeRegistry::Instance().ForEach([&](std::uint64_t k, ProbeRegistry::Creator) { keys.push_back(k); });
        return keys;
      },
      [](std::uint64_t key, std::uint64_t* reported) {
        Probe* p = ProbeRegistry::Instance().Create(key);
        // Without an object there is no key to report, so *reported stays unwritten and the caller
        // must look at the result first.
        if (p == nullptr) return false;
        *reported = p->key;
        delete p;
        return true;
      }};
  return view;
}

class CatalogueFixture : public ::testing::Test {
 protected:
  // Alpha and Beta are both registered for every fixture test, so a table that uses the probe view
  // needs a row for each; with AlphaRow alone, Check is expected to report the registry itself.
  void SetUp() override {
    ProbeRegistry::Instance().Register(KIV::Hash64("Alpha"), &MakeAlpha);
    ProbeRegistry::Instance().Register(KIV::Hash64("Beta"), &MakeBeta);
  }
  void TearDown() override {
    ProbeRegistry::Instance().Unregister(KIV::Hash64("Alpha"));
    ProbeRegistry::Instance().Unregister(KIV::Hash64("Beta"));
    ProbeRegistry::Instance().Unregister(KIV::Hash64("Gamma"));
  }
  Row AlphaRow() const { return Registration(&ProbeView(), "Alpha", KIV::Hash64("Alpha"), KIV::Hash64("Alpha")); }
  Row BetaRow() const { return Registration(&ProbeView(), "Beta", KIV::Hash64("Beta"), KIV::Hash64("Beta")); }
};

TEST_F(CatalogueFixture, GoodFixtureTablePasses) {
  Table table{"fixture",
              {ClassIdentifier("DataQueryModule", &DataQueryModule2::s_ClassID,
                               {&IModule::s_ClassID, &IDataQueryModule::s_ClassID}),
               AlphaRow(), BetaRow()}};
  std::vector<std::string> faults = Check({&table});
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// Each bad table must fail, and the failure must name the row at fault.
TEST_F(CatalogueFixture, BadFixtureTablesFailNamingTheRow) {
  static const CObjectId kWrongName("NotTheName");
  static StartupLock neverBuilt;
  // Built with 2 and 3, while its row below states 2 and 4, so the second count alone disagrees.
  static PooledList::Pool small(2, 3);
  static PooledList::Pool empty;
  auto countsOf = [](PooledList::Pool* pool) {
    // Captures the pointer by value, because the returned function is used after countsOf has
    // ended.
    return [pool](int* lists, int* entries) {
      if (!pool->IsCreated()) return false;
      *lists = pool->GetListCount();
      *entries = pool->GetEntryCount();
      return true;
    };
  };
  struct Case {
    const char* what;
    std::vector<Row> rows;
    // Expected start of a fault: table name, slash, row name, or the view's name when a key has no
    // row.
    const char* named;
  };
  const std::vector<Case> cases = {
      {"parents out of order",
       {ClassIdentifier("DataQueryModule", &DataQueryModule2::s_ClassID,
                        {&IDataQueryModule::s_ClassID, &IModule::s_ClassID})},
       "fixture/DataQueryModule"},
      {"wrong parent",
       {ClassIdentifier("DataRegistryModule", &DataRegistyModule::s_ClassID, {&IModule::s_ClassID})},
       "fixture/DataRegistryModule"},
      {"a root listed without its null slot", {ClassIdentifier("IModule", &IModule::s_ClassID, {})}, "fixture/IModule"},
      {"identifier of another name", {Identifier("TheName", &kWrongName)}, "fixture/TheName"},
      {"class identifier of another name",
       {ClassIdentifier("IModuleX", &IModule::s_ClassID, {nullptr})},
       "fixture/IModuleX"},
      {"wrong key", {AlphaRow(), Registration(&ProbeView(), "Gamma", KIV::Hash64("Gamma"), 0)}, "fixture/Gamma"},
      {"creator reports another key",
       {AlphaRow(), Registration(&ProbeView(), "Beta", KIV::Hash64("Beta"), KIV::Hash64("Alpha"))},
       "fixture/Beta"},
      {"key in the registry but in no row", {AlphaRow()}, "probe registry"},
      {"duplicated registration row", {AlphaRow(), BetaRow(), BetaRow()}, "fixture/Beta"},
      {"duplicated object row",
       {ClassIdentifier("IModule", &IModule::s_ClassID, {nullptr}),
        ClassIdentifier("IModule", &IModule::s_ClassID, {nullptr})},
       "fixture/IModule"},
      {"lock never initialised", {Lock("spare lock", &neverBuilt)}, "fixture/spare lock"},
      {"pool with other counts", {Pool("small pool", &small, 2, 4, countsOf(&small))}, "fixture/small pool"},
      {"pool without storage", {Pool("empty pool", &empty, 2, 3, countsOf(&empty))}, "fixture/empty pool"},
  };
  for (const Case& c : cases) {
    Table table{"fixture", c.rows};
    std::vector<std::string> faults = Check({&table});
    ASSERT_FALSE(faults.empty()) << c.what;
    bool named = false;
    // rfind with position 0 can match only at the start, so this is a prefix test: "fixture/Beta"
    // accepts a fault that goes on after the name, but not one that mentions it later.
    for (const std::string& f : faults) named = named || f.rfind(c.named, 0) == 0;
    EXPECT_TRUE(named) << c.what << "\n" << Joined(faults);
  }
}

// The third argument, true in both rows, permits the shared address; the duplicated rows above
// lack such a mark and must fail.
TEST_F(CatalogueFixture, ObjectHeldTwiceMayStandInTwoRows) {
  static const CObjectId kShared("SharedName");
  Table a{"a", {Identifier("SharedName", &kShared, true)}};
  Table b{"b", {Identifier("SharedName", &kShared, true)}};
  std::vector<std::string> faults = Check({&a, &b});
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

}  // namespace
}  // namespace Registrations
