/*
 * Builds a small race of vehicles, wheels and settings, describes it with hand-made property
 * tables, and checks that textual paths and conditions find the right members in it. Each record's
 * static GetMetadata supplies the class that a query walks, and RaceFixture registers one Manager
 * in its own context as the root of those walks. Results are mostly compared by address, so a
 * match proves that the query reached the member itself. The remaining tests cover the registry,
 * the grammar of the texts and GVariant, which need no race. Many expected values follow from the
 * numbers that SetUp assigns, so a change there shifts cases in several tests.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"

// The fixture records are polymorphic; offsetof on them is what the engine's users do as well.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace query_tests {

using namespace KIV;
using namespace KIV::Metadata;

// --- Fixture: a race with vehicles, wheels and settings, described by hand-made properties -------

// The accessor of a member that is an engine growable array.
template <class T>
class TestArrayAccessor : public MemberAccessor {
 public:
  explicit TestArrayAccessor(size_t offset) : MemberAccessor(offset) {}
  // Gives the address of the slot, not of what the slot holds: for an array of Wheel* that is a
  // Wheel**, which is why such properties are flagged indirect. A negative index or one at or past
  // Count() gives null instead of an address outside the array.
  void* GetPointer(void* object, int index) const override {
    auto* array = static_cast<CGrowableArray<T>*>(Member(object));
    return array != nullptr && index >= 0 && index < array->Count() ? array->Data() + index : nullptr;
  }
  // Read from the live array on each call, so elements pushed after the metadata was built are
  // counted.
  int GetCount(const void* object) const override {
    const auto* array = static_cast<const CGrowableArray<T>*>(Member(object));
    return array != nullptr ? array->Count() : 0;
  }
  // The length lives in the array, so the Vehicles, Wheels and Spares properties leave MakeProp's
  // count at its default of 1.
  bool IsResizable() const override { return true; }
};

// Record members pass their class as structure, and lists of records pass no handler at all. Set
// indirect when the member or array slot holds a pointer to the value, and count when a fixed
// number of values or characters lies in place. The accessors are created with new inside static
// tables, so each is made once per process.
Property MakeProp(const char* name, XmlType type, Accessor* accessor, const Type* handler,
                  const Class* structure = nullptr, bool indirect = false, int count = 1) {
  Property p(name, type);
  p.SetAccessor(accessor);
  p.SetTypeHandler(handler);
  p.SetClass(structure);
  p.SetFlag(kPropertyIndirect, indirect);
  p.SetCount(count);
  return p;
}

constexpr XmlEnumItem kStateItems[] = {{"Idle", 0}, {"Racing", 1}, {"Finished", 2}};
// The 3 must match the number of items above. Through this table "State=Racing" and "State=1"
// select the same vehicle.
const Enum kStateEnum("query_tests::State", kStateItems, 3);

// A plain record without a kind member, so its class gets a zero hash and no kind name, unlike
// Vehicle.
struct Wheel {
  float grip = 0.0f;
  int32 index = 0;
  static Class* GetMetadata() {
    static Class s_class(sizeof(Wheel), nullptr, 0, "query_tests::Wheel", nullptr, 0, nullptr, nullptr, nullptr);
    static Property s_props[] = {
        MakeProp("Grip", kXmlReal, new MemberAccessor(offsetof(Wheel, grip)), MetadataTypeHandler<GReal>::Instance()),
        MakeProp("Index", kXmlInt, new MemberAccessor(offsetof(Wheel, index)), MetadataTypeHandler<GInt>::Instance()),
    };
    // The literal count has to follow the table when a property is added or removed.
    s_class.SetProperties(s_props, 2);
    return &s_class;
  }
};

// A polymorphic family: vehicles name their kind in "Kind"; bikes add "Wheelie".
struct Vehicle {
  // TearDown deletes the bike through a Vehicle pointer, which needs a virtual destructor.
  virtual ~Vehicle() = default;
  // Must equal the hash passed to this type's Class, because this value is what identifies the
  // real type of a record reached through a Vehicle pointer.
  uint64 kind = Hash64("query_tests::Vehicle");
  int32 m_iVehicleIndex = 0;
  CObjectId m_ParticipantId;
  float speed = 0.0f;
  char* name = nullptr;  // not owned
  // Text stored in place: at most seven characters and the terminating zero.
  char key[8] = {};
  int32 state = 0;
  bool active[2] = {false, false};
  float position[3] = {0, 0, 0};
  GString label;
  // The slots hold pointers and may be null; SetUp adds a null one on purpose.
  CGrowableArray<Wheel*> wheels;
  // Holds the wheels by value, so a slot address is already the record and the property is not
  // indirect. The fixture leaves it empty, and the "Spares/Grip>0" condition relies on that.
  CGrowableArray<Wheel> spares;

  static Class* GetMetadata();
};

struct Bike : Vehicle {
  // Vehicle's initialiser has already stored the base hash when this body runs. Overwriting it
  // lets "Vehicles/Wheelie" find the member on the bike, although the array is declared with the
  // Vehicle class.
  Bike() { kind = Hash64("query_tests::Bike"); }
  bool wheelie = false;
  static Class* GetMetadata();
};

// Reached directly and also through Manager and Bike, which need this class for their own tables.
Class* Vehicle::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static Class s_class(sizeof(Vehicle), nullptr, 0, "query_tests::Vehicle", nullptr, Hash64("query_tests::Vehicle"),
                       "Kind", nullptr, nullptr);
  // Name and Key share the text handler but differ in layout: Name is a pointer to text and so
  // indirect, Key is eight characters in place. Wheels and Spares differ in the same way for
  // records. Active and Position both hold several values, one through an array accessor and one
  // through a plain member accessor with a count.
  static Property s_props[] = {
      MakeProp("Kind", kXmlUInt64, new MemberAccessor(offsetof(Vehicle, kind)), MetadataTypeHandler<GUInt64>::Instance()),
      MakeProp("m_iVehicleIndex", kXmlInt, new MemberAccessor(offsetof(Vehicle, m_iVehicleIndex)),
               MetadataTypeHandler<GInt>::Instance()),
      MakeProp("m_ParticipantId", kXmlStruct, new MemberAccessor(offsetof(Vehicle, m_ParticipantId)),
               MetadataTypeHandler<CObjectId>::Instance(), MetadataTypeHandler<CObjectId>::Instance()),
      MakeProp("Speed", kXmlReal, new MemberAccessor(offsetof(Vehicle, speed)), MetadataTypeHandler<GReal>::Instance()),
      MakeProp("Name", kXmlText, new MemberAccessor(offsetof(Vehicle, name)), MetadataTypeHandler<GChar*>::Instance(),
               nullptr, true),
      MakeProp("Key", kXmlText, new MemberAccessor(offsetof(Vehicle, key)), MetadataTypeHandler<GChar*>::Instance(),
               nullptr, false, 8),
      MakeProp("State", kXmlEnum, new MemberAccessor(offsetof(Vehicle, state)), &kStateEnum),
      MakeProp("Active", kXmlBool, new MemberArrayAccessor<bool, 2>(offsetof(Vehicle, active)),
               MetadataTypeHandler<GBool>::Instance(), nullptr, false, 2),
      // Three floats behind a plain member accessor: the values follow each other.
      MakeProp("Position", kXmlReal, new MemberAccessor(offsetof(Vehicle, position)),
               MetadataTypeHandler<GReal>::Instance(), nullptr, false, 3),
      MakeProp("Label", kXmlStruct, new MemberAccessor(offsetof(Vehicle, label)), MetadataTypeHandler<GString>::Instance(),
               MetadataTypeHandler<GString>::Instance()),
      MakeProp("Wheels", kXmlStruct, new TestArrayAccessor<Wheel*>(offsetof(Vehicle, wheels)), nullptr,
               Wheel::GetMetadata(), true),
      MakeProp("Spares", kXmlStruct, new TestArrayAccessor<Wheel>(offsetof(Vehicle, spares)), nullptr,
               Wheel::GetMetadata(), false),
  };
  if (build.First()) {
    // The count is computed from the table, so a new property needs no second edit here.
    s_class.SetProperties(s_props, static_cast<int>(sizeof(s_props) / sizeof(s_props[0])));
  }
  return &s_class;
}

// Naming Vehicle's class as the base is what makes inherited properties such as Speed reachable on
// a bike, so only Wheelie is listed. The kind name stays null because Vehicle's class already
// names the "Kind" member.
Class* Bike::GetMetadata() {
  static Class s_class(sizeof(Bike), nullptr, 0, "query_tests::Bike", Vehicle::GetMetadata(), Hash64("query_tests::Bike"),
                       nullptr, nullptr, nullptr);
  static Property s_props[] = {
      MakeProp("Wheelie", kXmlBool, new MemberAccessor(offsetof(Bike, wheelie)), MetadataTypeHandler<GBool>::Instance()),
  };
  s_class.SetProperties(s_props, 1);
  return &s_class;
}

// Reuses the property name "Active" from Vehicle; a name is looked up in the class of the record
// that the path has reached, so the two do not clash.
struct Settings {
  bool active[2] = {false, false};
  static Class* GetMetadata() {
    static Class s_class(sizeof(Settings), nullptr, 0, "query_tests::Settings", nullptr, 0, nullptr, nullptr, nullptr);
    static Property s_props[] = {
        MakeProp("Active", kXmlBool, new MemberArrayAccessor<bool, 2>(offsetof(Settings, active)),
                 MetadataTypeHandler<GBool>::Instance(), nullptr, false, 2),
    };
    s_class.SetProperties(s_props, 1);
    return &s_class;
  }
};

struct Manager {
  // Holds the same pointers as RaceFixture::m_vehicles, which is the list used to delete them.
  CGrowableArray<Vehicle*> vehicles;
  Settings settings[2];
  // Each row of sixteen floats is one matrix value, so a query for "JointWorldMatrix" gives four
  // results, one per row, not sixty-four.
  float matrices[4][16] = {};
  int32 restarts = 0;
  void Restart() { ++restarts; }

  static Class* GetMetadata() {
    // The statics build on each other in this order: the action, the list pointing to it, the
    // container over the list, and the class that takes the container.
    static ActionImpl<Manager> s_restart("Restart", &Manager::Restart);
    static const Action* const s_actionList[] = {&s_restart};
    static ActionContainer<Manager> s_actions(s_actionList, 1);
    static Class s_class(sizeof(Manager), nullptr, 0, "query_tests::Manager", nullptr, 0, nullptr, nullptr, &s_actions);
    // Settings states its length twice, in the accessor's template argument and in the property's
    // count, and both must match the member array.
    static Property s_props[] = {
        MakeProp("Vehicles", kXmlStruct, new TestArrayAccessor<Vehicle*>(offsetof(Manager, vehicles)), nullptr,
                 Vehicle::GetMetadata(), true),
        MakeProp("Settings", kXmlStruct, new MemberArrayAccessor<Settings, 2>(offsetof(Manager, settings)), nullptr,
                 Settings::GetMetadata(), false, 2),
        MakeProp("JointWorldMatrix", kXmlMatrix, new MemberAccessor(offsetof(Manager, matrices)),
                 MetadataTypeHandler<GMatrix>::Instance(), nullptr, false, 4),
        MakeProp("Restarts", kXmlInt, new MemberAccessor(offsetof(Manager, restarts)), MetadataTypeHandler<GInt>::Instance()),
    };
    s_class.SetProperties(s_props, 4);
    return &s_class;
  }
};

// Three vehicles (the middle one a bike) registered as "Race.VehicleManager" in a private context.
class RaceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Bike::GetMetadata();  // the bike joins the vehicle family
    const char* names[] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i) {
      // Index 1 is the bike; it is the one vehicle on which "Wheelie" exists.
      Vehicle* v = i == 1 ? new Bike : new Vehicle;
      v->m_iVehicleIndex = i;
      // Two vehicles share "AI" so that a selector can match several records:
      // [m_ParticipantId=AI][1] then means the second match, vehicle 2.
      v->m_ParticipantId = CObjectId(i == 0 ? "Player0" : "AI");
      // Speeds are 10, 20 and 30, so "Speed>15" picks the last two.
      v->speed = 10.0f * static_cast<float>(i + 1);
      // The member points at string literals, which must not be written through it; the cast only
      // satisfies its type.
      v->name = const_cast<char*>(names[i]);
      // The longest name, "Green", takes six of the eight bytes with its terminator.
      std::strcpy(v->key, names[i]);
      v->state = i;
      // Active[0] is true for the last vehicle alone, Active[1] for all three, so conditions can
      // tell the two elements apart.
      v->active[0] = i == 2;
      v->active[1] = true;
      // Positions become {i, 0, 5}. The shared third value lets "Position=5" hold for each
      // vehicle, though the first value differs.
      v->position[0] = static_cast<float>(i);
      v->position[2] = 5.0f;
      v->label = names[i];
      for (int w = 0; w < 2; ++w) {
        Wheel* wheel = new Wheel;
        // Grips are 0 and 0.5 for the first vehicle, 0.5 and 1 for the second, 1 and 1.5 for the
        // third. The selector cases with 0.4, 1 and 1.5 are built on these steps.
        wheel->grip = 0.5f * static_cast<float>(w + i);
        wheel->index = w;
        v->wheels.PushBack(wheel);
      }
      v->wheels.PushBack(nullptr);  // a null pointer is skipped
      m_vehicles.push_back(v);
      m_manager.vehicles.PushBack(v);
    }
    m_manager.settings[0].active[1] = true;
    for (int m = 0; m < 4; ++m) m_manager.matrices[m][0] = static_cast<float>(m);
    // The entry refers to the fixture's own manager. A fatal failure here keeps the test body from
    // running without a registered root.
    ASSERT_TRUE(m_context.AddEntry("Race.VehicleManager", &m_manager, Manager::GetMetadata()));
  }
  void TearDown() override {
    for (Vehicle* v : m_vehicles) {
      // The list includes the null slot added in SetUp; deleting null does nothing.
      for (Wheel* w : v->wheels) delete w;
      delete v;
    }
  }

  // Compiles and runs a text and returns the result addresses in order. Execute's return value is
  // left aside because finding nothing is an expected outcome for some callers; they compare with
  // an empty list. The validity check is an EXPECT because a fatal ASSERT cannot be used in a
  // function that returns a value.
  std::vector<void*> Run(const char* text) {
    MetadataQuery query(text, &m_context);
    EXPECT_TRUE(query.IsValid()) << text;
    MetadataQueryResult result;
    query.Execute(result);
    std::vector<void*> out;
    for (int i = 0; i < result.Count(); ++i) out.push_back(result.GetResult(i));
    return out;
  }

  MetadataRegistryContext m_context;
  Manager m_manager;
  std::vector<Vehicle*> m_vehicles;
};

// --- The registry ----------------------------------------------------------------------------------

class CountingListener : public MetadataRegistryListener {
 public:
  void StartWatch(MetadataRegistryContext*, const char* name) override { started.push_back(name); }
  void StopWatch(MetadataRegistryContext*, const char* name) override { stopped.push_back(name); }
  std::vector<std::string> started;
  std::vector<std::string> stopped;
};

TEST(MetadataRegistry, EntriesAreAddedReplacedAndRemovedByName) {
  MetadataRegistryContext context;
  int a = 1;
  int b = 2;
  char name[] = "Race.Settings";
  ASSERT_TRUE(context.AddEntry(name, &a, Manager::GetMetadata()));
  name[0] = 'X';  // the context keeps its own copy of the name
  const MetadataRegistryContext::Entry* entry = context.GetEntry("Race.Settings");
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->m_szName, "Race.Settings");
  EXPECT_EQ(entry->m_pObject, &a);
  EXPECT_EQ(entry->m_pClass, Manager::GetMetadata());
  // The stored copy of the name has to start on a 32-byte boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(entry->m_szName) % 32, 0u);
  // Looking up by the hash of the name must give the very same entry as looking up by its text.
  EXPECT_EQ(context.GetEntry(Hash64("Race.Settings")), entry);

  // A null class is accepted, while an empty or null name, tried below, is refused.
  ASSERT_TRUE(context.AddEntry("Race.Settings", &b, nullptr));  // the same name replaces
  EXPECT_EQ(context.GetEntryCount(), 1);
  EXPECT_EQ(context.GetEntry("Race.Settings")->m_pObject, &b);

  EXPECT_FALSE(context.AddEntry("", &a, nullptr));
  EXPECT_FALSE(context.AddEntry(nullptr, &a, nullptr));
  EXPECT_TRUE(context.RemoveEntry("Race.Settings"));
  // The second removal finds nothing and reports it by returning false.
  EXPECT_FALSE(context.RemoveEntry("Race.Settings"));
  EXPECT_EQ(context.GetEntry("Race.Settings"), nullptr);
}

TEST(MetadataRegistry, AChildContextAnswersThroughItsParents) {
  MetadataRegistryContext global;
  MetadataRegistryContext page(&global);
  int shared = 0;
  int controller = 0;
  int shadowed = 0;
  global.AddEntry("Career.Data", &shared, nullptr);
  // Both contexts hold "Controller". The page's own entry hides this one from lookups through the
  // page, and the global one stays as it was.
  global.AddEntry("Controller", &shadowed, nullptr);
  page.AddEntry("Controller", &controller, nullptr);

  EXPECT_EQ(page.GetEntry("Career.Data")->m_pObject, &shared);
  EXPECT_EQ(page.GetEntry("Controller")->m_pObject, &controller);
  EXPECT_EQ(global.GetEntry("Controller")->m_pObject, &shadowed);
  EXPECT_FALSE(page.RemoveEntry("Career.Data"));  // never removes from a parent
  void* object = nullptr;
  // FindEntry hands the object out through its second argument; the class argument may be null
  // when the caller does not want it.
  EXPECT_TRUE(page.FindEntry(Hash64("Career.Data"), &object, nullptr));
  EXPECT_EQ(object, &shared);
  EXPECT_FALSE(page.FindEntry(Hash64("Nothing"), &object, nullptr));
}

TEST(MetadataRegistry, ListenersHearTheirEntriesComeAndGo) {
  // Declared outside the inner scope because the context still calls StopWatch on it while being
  // destroyed.
  CountingListener listener;
  int object = 0;
  {
    MetadataRegistryContext context;
    context.AddEntry("A", &object, nullptr, &listener);
    context.AddEntry("B", &object, nullptr, &listener);
    context.AddEntry("A", &object, nullptr, &listener);  // replaced: the old one stops, the new one starts
    context.RemoveEntry("B");
  }  // the context's end removes "A"
  // The calls run: start A, start B, stop A, start A, stop B, and stop A at the end of the scope.
  // Split by kind, both lists read A, B, A.
  EXPECT_EQ(listener.started, (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_EQ(listener.stopped, (std::vector<std::string>{"A", "B", "A"}));
}

// Only growth is demanded for a change, not a step of exactly one, so a replacement may count as a
// removal and an addition.
TEST(MetadataRegistry, TheChangeCountGrowsWithEveryChangeOfTheContextAlone) {
  MetadataRegistryContext global;
  MetadataRegistryContext page(&global);
  int a = 0;
  int b = 0;
  KIV::uint64 last = page.GetChangeCount();
  // Each step and whether it changes the page.
  const struct {
    const char* what;
    std::function<void()> step;
    bool changes;
  } steps[] = {
      {"add", [&] { page.AddEntry("A", &a, nullptr); }, true},
      {"replace", [&] { page.AddEntry("A", &b, nullptr); }, true},
      {"add another", [&] { page.AddEntry("B", &a, nullptr); }, true},
      {"refused add", [&] { page.AddEntry("", &a, nullptr); }, false},
      {"lookups",
       [&] {
         EXPECT_NE(page.GetEntry("A"), nullptr);
         EXPECT_TRUE(page.FindEntry(Hash64("B"), nullptr, nullptr));
         // Two entries, "A" and "B": the replacement added none and neither did the refused empty
         // name.
         EXPECT_EQ(page.GetEntryCount(), 2);
       },
       false},
      {"parent's add", [&] { global.AddEntry("C", &a, nullptr); }, false},
      {"remove", [&] { page.RemoveEntry("A"); }, true},
      {"remove of an absent name", [&] { page.RemoveEntry("A"); }, false},
      {"remove of a parent's name", [&] { page.RemoveEntry("C"); }, false},
      {"clear", [&] { page.Clear(); }, true},
      {"clear of an empty context", [&] { page.Clear(); }, false},
  };
  for (const auto& s : steps) {
    s.step();
    const KIV::uint64 now = page.GetChangeCount();
    if (s.changes) {
      EXPECT_GT(now, last) << s.what;
    } else {
      EXPECT_EQ(now, last) << s.what;
    }
    last = now;
  }
}

TEST(MetadataRegistry, TheGlobalRegistryIsTheSingleton) {
  int object = 0;
  EXPECT_EQ(MetadataRegistry::GetInstance(), &MetadataRegistry::s_oSingleton);
  ASSERT_TRUE(MetadataRegistry::AddEntry("query_tests.Global", &object, nullptr));
  EXPECT_EQ(MetadataRegistry::GetEntry("query_tests.Global")->m_pObject, &object);
  // The singleton outlives this test, so an entry pointing at a local variable has to be taken out
  // before the test returns.
  EXPECT_TRUE(MetadataRegistry::s_oSingleton.RemoveEntry("query_tests.Global"));
}

// --- Query texts -------------------------------------------------------------------------------------

// Texts that the data and code of the game use (registry entries, paths into them, event filters);
// every one must compile.
TEST(MetadataQueryGrammar, TheTextsTheGameUsesParse) {
  // A slash separates the steps, and brackets hold an index or a condition. Dots and colons belong
  // to the names, as in "ZEPHStats::StatsContainer" or "Wind:NoiseAmplitude".
  const char* registryTexts[] = {
      "Career.TextNews",
      "Career.Data",
      "CheatConfig",
      "DataPackage",
      "Physics.Vehicles.Highlighed",
      "Physics.Vehicles.Highlighed2",
      "Physics.Vehicles.SpecialOpponent",
      "GameLogic.Containers.Championship.Results",
      "ZEPHStats::StatsContainer",
      "SceneStateList.CameraTargetManager.Main",
      "World.Track01.EnvSettings",
      "AfterEffects.ReadOnlyCurrent",
      "Cameras.RaceCameras.CameraData",
      "ZiduDI.VoiceOver",
      "race.Tricks",
      "Controller/Visible",
      "Controller/Enabled",
      "Controller/NavigationInputConfig",
      "Controller/MenuBarQuery",
      "Controller/InitialFocus",
      "Controller/InputInfo",
      "Controller/RowsToDisplay",
      "Controller/RowScrollingTime",
      "Controller/PasswordResult",
      "Controller/PasswordResponse",
      "MyZE/XPStats/IsChampionshipEnded",
      "Menu.MainMenuInfo/m_bisOnlineMCExist",
      "Menu.MenuRiders/RiderData[0]/NumberColor",
      "Race.SplineHelperRaceElement/Settings[0]/Active[1]",
      "Cameras.RaceCameras.CameraData/Transformation",
      "GraphicsManager.Modules.AnimKit/JointWorldMatrix",
      "GraphicsManager.Modules.AnimKit/SecondJointWorldMatrix",
      "Vegetation/TreeModelParam/Wind:NoiseAmplitude",
      "Race.VehicleManager/Vehicles[m_iVehicleIndex=2]/Speed",
      "Race.VehicleManager/Vehicles[m_ParticipantId=Player0 & Speed>=5]/Wheels[1]",
  };
  for (const char* text : registryTexts) {
    // No context is given and none of these entries is registered here: compiling a text looks
    // nothing up.
    MetadataQuery query;
    EXPECT_TRUE(query.Init(text)) << text;
    EXPECT_STREQ(query.GetText(), text);
  }
  // Some of these name properties that Vehicle does not have, such as Value and Id, and still
  // compile; names are resolved only when a record is tested. Quotes protect operators and
  // brackets inside an operand, and "Key=" is a comparison with an empty text.
  const char* filters[] = {
      "m_ParticipantId=Player0", "m_iVehicleIndex=3",    "Value>2.5",  "Value<=1",
      "Id=Race",                 "Name != 'A & B'",      "!(Speed<1)", "Wheels[0]/Grip>0.2 || State=Idle",
      "Label=\"x)y\"",           "m_iVehicleIndex == 0", "Key=",
  };
  for (const char* text : filters) {
    MetadataQuery::Condition condition(Vehicle::GetMetadata(), text, 0);
    EXPECT_TRUE(condition.IsValid()) << text;
  }
}

TEST(MetadataQueryGrammar, MalformedTextsAreRefusedWithoutHarm) {
  // Covers empty steps, unclosed or empty brackets, a missing name or operator inside a selector,
  // an index too large for 32 bits and an open quote.
  const char* queries[] = {"", "/", "A/", "/A", "A//B", "A[", "A[]", "A]", "A[0", "A[ ]", "A[=1]", "A[x]",
                           "A[x=1", "A[99999999999]", "A[x='open]"};
  for (const char* text : queries) {
    MetadataQuery query(text, nullptr);
    EXPECT_FALSE(query.IsValid()) << text;
    MetadataQueryResult result;
    // An invalid query can still be executed; it returns false.
    EXPECT_FALSE(query.Execute(result)) << text;
  }
  const char* filters[] = {"", "Speed", "=3", "(Speed>1", "Speed>1)", "Speed>1 &", "! ", "a=1 | | b=2",
                           "Name='open"};
  for (const char* text : filters) {
    MetadataQuery::Condition condition(Vehicle::GetMetadata(), text, 0);
    EXPECT_FALSE(condition.IsValid()) << text;
    Vehicle v;
    EXPECT_FALSE(condition.IsSatisfied(&v, 0)) << text;
  }
  // Texts made to exhaust the stack are refused.
  EXPECT_FALSE(MetadataQuery::Condition(Vehicle::GetMetadata(), (std::string(5000, '(') + "Speed>1" +
                                                                std::string(5000, ')')).c_str())
                   .IsValid());
  // Negations nest without any bracket, so the depth limit has to cover them too.
  EXPECT_FALSE(MetadataQuery::Condition(Vehicle::GetMetadata(), std::string(20000, '!').append("Speed>1").c_str())
                   .IsValid());
  // A flat chain of 5001 comparisons is refused as well, so the limit is not only about nesting.
  std::string chain = "Speed>1";
  for (int i = 0; i < 5000; ++i) chain += "&Speed>1";
  EXPECT_FALSE(MetadataQuery::Condition(Vehicle::GetMetadata(), chain.c_str()).IsValid());
  std::string longPath = "Race";
  for (int i = 0; i < 5000; ++i) longPath += "/Vehicles";
  EXPECT_FALSE(MetadataQuery(longPath.c_str(), nullptr).IsValid());
  // Builds selectors inside selectors; with two levels instead of 200 the text would be
  // "Race/V[V[V=1]]".
  std::string nested = "Race/V";
  for (int i = 0; i < 200; ++i) nested += "[V";
  nested += "=1";
  for (int i = 0; i < 200; ++i) nested += "]";
  EXPECT_FALSE(MetadataQuery(nested.c_str(), nullptr).IsValid());
}

// --- Running queries -------------------------------------------------------------------------------

TEST_F(RaceFixture, AnEntryAloneGivesItsObjectDescribedByItsClass) {
  MetadataQuery query("Race.VehicleManager", &m_context);
  MetadataQueryResult result;
  ASSERT_TRUE(query.Execute(result));
  ASSERT_EQ(result.GetNumOfResults(), 1);
  EXPECT_EQ(result.GetVoidPtr(), &m_manager);
  // No property leads to a registered object, yet the result carries one that describes it as a
  // struct, with the class given at registration.
  ASSERT_NE(result.GetProperty(), nullptr);
  EXPECT_EQ(result.GetProperty()->GetXmlType(), kXmlStruct);
  EXPECT_EQ(result.GetClass(), Manager::GetMetadata());
  // A root entry behaves like a list of one, so index 0 selects it and index 1 gives nothing.
  EXPECT_TRUE(Run("Race.VehicleManager[0]") == std::vector<void*>{&m_manager});
  EXPECT_TRUE(Run("Race.VehicleManager[1]").empty());
  // An unregistered name is not a malformed query: Run still expects the text to be valid, and
  // only the results are empty.
  EXPECT_TRUE(Run("Nothing.Registered").empty());
  EXPECT_TRUE(Run("Nothing.Registered/Vehicles").empty());
}

TEST_F(RaceFixture, PathsReachMembersArraysAndNestedRecords) {
  Vehicle& v0 = *m_vehicles[0];
  Vehicle& v1 = *m_vehicles[1];
  Vehicle& v2 = *m_vehicles[2];
  struct Case {
    const char* text;
    std::vector<void*> expected;
  };
  // Expected values are member addresses in walk order, vehicle by vehicle. Wheels gives two
  // results per vehicle because the null slot is dropped. Key is one result for the whole buffer
  // although its count is 8, while Position gives one per float. Name gives the address of the
  // pointer member, not of the text. An index past the end, an unknown name or a step below a
  // plain value ends in an empty list.
  const Case cases[] = {
      {"Race.VehicleManager/Vehicles", {&v0, &v1, &v2}},
      {"Race.VehicleManager/Vehicles[1]", {&v1}},
      {"Race.VehicleManager/Vehicles[3]", {}},
      {"Race.VehicleManager/Vehicles/Speed", {&v0.speed, &v1.speed, &v2.speed}},
      {"Race.VehicleManager/Vehicles[2]/Wheels/Grip", {&v2.wheels[0]->grip, &v2.wheels[1]->grip}},
      {"Race.VehicleManager/Vehicles/Wheels[1]/Index", {&v0.wheels[1]->index, &v1.wheels[1]->index, &v2.wheels[1]->index}},
      {"Race.VehicleManager/Vehicles[0]/Active", {&v0.active[0], &v0.active[1]}},
      {"Race.VehicleManager/Vehicles[0]/Active[1]", {&v0.active[1]}},
      {"Race.VehicleManager/Vehicles[0]/Position", {&v0.position[0], &v0.position[1], &v0.position[2]}},
      {"Race.VehicleManager/Vehicles[0]/Key", {v0.key}},
      {"Race.VehicleManager/Vehicles[0]/Name", {&v0.name}},
      {"Race.VehicleManager/Settings[0]/Active[1]", {&m_manager.settings[0].active[1]}},
      {"Race.VehicleManager/JointWorldMatrix",
       {m_manager.matrices[0], m_manager.matrices[1], m_manager.matrices[2], m_manager.matrices[3]}},
      // Only the bike has "Wheelie": the record's own class is asked.
      {"Race.VehicleManager/Vehicles/Wheelie", {&static_cast<Bike&>(v1).wheelie}},
      {"Race.VehicleManager/Vehicles/Missing", {}},
      {"Race.VehicleManager/Vehicles/Speed/Deeper", {}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Run(c.text) == c.expected) << c.text;
}

TEST_F(RaceFixture, SelectorConditionsPickRecords) {
  Vehicle& v0 = *m_vehicles[0];
  Vehicle& v1 = *m_vehicles[1];
  Vehicle& v2 = *m_vehicles[2];
  struct Case {
    const char* text;
    std::vector<void*> expected;
  };
  // Selectors apply from left to right to what is left. [m_ParticipantId=AI][1] narrows to
  // vehicles 1 and 2 and then takes the second, vehicle 2; [1][m_ParticipantId=Player0] takes
  // vehicle 1 first, which is an AI, and ends empty. A path inside a condition holds if one of its
  // values does: only the third vehicle has a wheel with grip 1.5. A condition on the root tests
  // the manager itself.
  const Case cases[] = {
      {"Race.VehicleManager/Vehicles[m_iVehicleIndex=2]", {&v2}},
      {"Race.VehicleManager/Vehicles[m_ParticipantId=AI]/Speed", {&v1.speed, &v2.speed}},
      {"Race.VehicleManager/Vehicles[m_ParticipantId=AI][1]", {&v2}},
      {"Race.VehicleManager/Vehicles[1][m_ParticipantId=Player0]", {}},
      {"Race.VehicleManager/Vehicles[Speed>15 & Name!=Blue]", {&v1}},
      {"Race.VehicleManager/Vehicles[Wheels/Grip>=1.5]", {&v2}},  // any wheel of it
      {"Race.VehicleManager/Vehicles[Wheels[0]/Grip>=1]", {&v2}},
      {"Race.VehicleManager/Vehicles[State=Racing | Active[0]=true]", {&v1, &v2}},
      {"Race.VehicleManager/Vehicles[Wheelie=false]", {&v1}},
      {"Race.VehicleManager/Vehicles/Wheels[Index=1]/Grip", {&v0.wheels[1]->grip, &v1.wheels[1]->grip, &v2.wheels[1]->grip}},
      {"Race.VehicleManager/Vehicles[Speed>15]/Wheels[Index=0]/Grip", {&v1.wheels[0]->grip, &v2.wheels[0]->grip}},
      {"Race.VehicleManager[Vehicles/m_iVehicleIndex=2]/Settings[0]/Active[1]", {&m_manager.settings[0].active[1]}},
      {"Race.VehicleManager/Vehicles/Speed[Speed>1]", {}},  // values that are not records never pass a condition
  };
  for (const Case& c : cases) EXPECT_TRUE(Run(c.text) == c.expected) << c.text;
}

TEST_F(RaceFixture, EntriesAreLookedUpWhenTheQueryRuns) {
  MetadataQuery query("Race.Late/Vehicles", &m_context);
  MetadataQueryResult result;
  // The query was compiled before its entry existed. The same object is run before, during and
  // after the registration to show that each run looks the name up again.
  EXPECT_FALSE(query.Execute(result));
  EXPECT_EQ(result.GetProperty(), nullptr);
  m_context.AddEntry("Race.Late", &m_manager, Manager::GetMetadata());
  EXPECT_TRUE(query.Execute(result));
  EXPECT_EQ(result.Count(), 3);
  m_context.RemoveEntry("Race.Late");
  EXPECT_FALSE(query.Execute(result));
  // The failed run also drops the three results left in the reused object by the run before.
  EXPECT_EQ(result.Count(), 0);

  // Without a context the global registry answers.
  MetadataQuery global("query_tests.Manager/Vehicles", nullptr);
  EXPECT_FALSE(global.Execute(result));
  MetadataRegistry::AddEntry("query_tests.Manager", &m_manager, Manager::GetMetadata());
  EXPECT_TRUE(global.Execute(result));
  // The global registry outlives the fixture's manager, so the entry must go before the test ends.
  MetadataRegistry::RemoveEntry("query_tests.Manager");

  // A copy is a query of its own over the same root.
  MetadataQuery copy(query);
  m_context.AddEntry("Race.Late", &m_manager, Manager::GetMetadata());
  EXPECT_TRUE(copy.Execute(result));
  EXPECT_STREQ(copy.GetText(), "Race.Late/Vehicles");
}

TEST_F(RaceFixture, ClassRootedQueriesStartAtTheInstance) {
  Vehicle& v2 = *m_vehicles[2];
  // With a class as the root, the first step is already a property of that class, not a registry
  // name, and the object comes with each Execute call.
  MetadataQuery query("Wheels/Grip", Vehicle::GetMetadata());
  ASSERT_TRUE(query.IsValid());
  MetadataQueryResult result;
  ASSERT_TRUE(query.Execute(result, &v2));
  EXPECT_EQ(result.Count(), 2);
  EXPECT_EQ(result.GetResult(1), &v2.wheels[1]->grip);
  EXPECT_EQ(result.GetProperty()->GetXmlType(), kXmlReal);
  EXPECT_FALSE(query.Execute(result, nullptr));
  // The cast selects the constructor that takes a class; a plain nullptr elsewhere in these tests
  // means no context.
  EXPECT_FALSE(MetadataQuery("Wheels", static_cast<const Class*>(nullptr)).IsValid());
}

TEST_F(RaceFixture, GetDataAndSetDataReadAndWriteValuesByPath) {
  Vehicle& v0 = *m_vehicles[0];
  MetadataQueryResult result;
  // The static forms take class, object and path in one call, without a registry entry.
  ASSERT_TRUE(MetadataQuery::GetData(Vehicle::GetMetadata(), &v0, "Speed", result));
  EXPECT_EQ(result.GetVoidPtr(), &v0.speed);

  EXPECT_TRUE(MetadataQuery::SetData(Vehicle::GetMetadata(), &v0, "Speed", "42.5"));
  EXPECT_FLOAT_EQ(v0.speed, 42.5f);
  // The path without an index finds both elements, and both are written.
  EXPECT_TRUE(MetadataQuery::SetData(Vehicle::GetMetadata(), &v0, "Active", "true"));
  EXPECT_TRUE(v0.active[0] && v0.active[1]);
  EXPECT_TRUE(MetadataQuery::SetData(Vehicle::GetMetadata(), &v0, "Label", "Renamed"));
  EXPECT_STREQ(v0.label.c_str(), "Renamed");
  EXPECT_TRUE(MetadataQuery::SetData(Vehicle::GetMetadata(), &v0, "Key", "Longer than eight"));
  // Seven characters plus the terminating zero fill the eight bytes.
  EXPECT_STREQ(v0.key, "Longer ");  // cut to the fixed text's length
  EXPECT_FALSE(MetadataQuery::SetData(Vehicle::GetMetadata(), &v0, "Speed", "fast"));
  // The text behind this pointer is not the vehicle's to change, here a string literal, so the
  // write is refused and the old name stays.
  EXPECT_FALSE(MetadataQuery::SetData(Vehicle::GetMetadata(), &v0, "Name", "Other"));  // a text held by pointer
  EXPECT_STREQ(v0.name, "Red");
  EXPECT_FALSE(MetadataQuery::SetData(Vehicle::GetMetadata(), &v0, "Wheels", "1"));  // records

  MetadataQuery everyone("Race.VehicleManager/Vehicles/m_iVehicleIndex", &m_context);
  // One value is written to each result of the query, so all three vehicles get the same index.
  EXPECT_TRUE(everyone.SetData("7"));
  for (Vehicle* v : m_vehicles) EXPECT_EQ(v->m_iVehicleIndex, 7);
}

// --- Conditions --------------------------------------------------------------------------------------

TEST_F(RaceFixture, ConditionsCompareValuesByTheirType) {
  const Vehicle& red = *m_vehicles[0];   // index 0, Player0, speed 10, Idle, not a bike
  const Vehicle& bike = *m_vehicles[1];  // index 1, AI, speed 20, Racing
  struct Case {
    const char* text;
    bool red;
    bool bike;
  };
  // A path with several values holds if one of them does, as Position {0, 0, 5} does for 5.
  // "Name<Green" fails for both, since Red sorts after Green and Green equals it. A missing member
  // makes a comparison fail instead of counting as false, so "Wheelie=false" holds for the bike
  // alone. The negation covers just the next comparison: "!m_iVehicleIndex=0 & !Speed<15" is true
  // for the bike, whose index is 1 and speed 20.
  const Case cases[] = {
      {"m_ParticipantId=Player0", true, false},
      {"m_ParticipantId!=Player0", false, true},
      {"m_iVehicleIndex=1", false, true},
      {"m_iVehicleIndex == 0", true, false},
      {"m_iVehicleIndex>=1", false, true},
      {"m_iVehicleIndex<1", true, false},
      {"Speed>15", false, true},
      {"Speed<=10", true, false},
      {"Speed=10.0", true, false},
      {"Speed>fast", false, false},  // an operand the type cannot read never holds
      {"State=Racing", false, true},
      {"State!=Idle", false, true},
      {"State=1", false, true},
      {"Name=Red", true, false},
      {"Name=red", false, false},  // texts compare exactly
      {"Name<Green", false, false},
      {"Name>Blue", true, true},
      {"Key='Green'", false, true},
      {"Label=Green", false, true},
      {"Active[1]=true", true, true},
      {"Active[0]=yes", false, false},
      {"Position=5", true, true},  // one of the three values
      {"Wheels/Grip>0.4", true, true},
      {"Wheels[0]/Grip>0.4", false, true},
      {"Spares/Grip>0", false, false},  // an empty array finds nothing
      {"Wheelie=false", false, true},   // only bikes have it
      {"Missing=1", false, false},
      {"Wheels=1", false, false},  // records have no value to compare
      {"m_iVehicleIndex=0 | Speed>15", true, true},
      {"m_iVehicleIndex=0 & Speed>15", false, false},
      {"!(m_iVehicleIndex=0)", false, true},
      {"!m_iVehicleIndex=0 & !Speed<15", false, true},
      {"(Name=Red | Name=Green) & State!=Idle", false, true},
      {"Name='Red' && Speed < 11", true, false},
  };
  for (const Case& c : cases) {
    // Compiled against Vehicle for both records; the bike's extra member is found when the record
    // is tested.
    const MetadataQuery::Condition condition(Vehicle::GetMetadata(), c.text, 0);
    ASSERT_TRUE(condition.IsValid()) << c.text;
    EXPECT_EQ(condition.IsSatisfied(&red, 0), c.red) << c.text;
    EXPECT_EQ(condition.IsSatisfied(&bike, 0), c.bike) << c.text;
  }
}

TEST(MetadataQueryCondition, NullRecordsAndClassesAreNeverSatisfied) {
  const MetadataQuery::Condition condition(Vehicle::GetMetadata(), "m_iVehicleIndex=0", 0);
  EXPECT_FALSE(condition.IsSatisfied(nullptr, 0));
  const MetadataQuery::Condition classless(nullptr, "m_iVehicleIndex=0", 0);
  EXPECT_FALSE(classless.IsValid());
  // A fresh vehicle has index 0 and would meet this condition, so the refusal comes from the
  // missing class.
  Vehicle v;
  EXPECT_FALSE(classless.IsSatisfied(&v, 0));
  const MetadataQuery::Condition empty;
  EXPECT_FALSE(empty.IsSatisfied(&v));

  MetadataQuery::Condition reused(Vehicle::GetMetadata(), "Speed>1", 7);
  EXPECT_EQ(reused.GetFlags(), 7);
  EXPECT_STREQ(reused.GetText(), "Speed>1");
  EXPECT_FALSE(reused.IsSatisfied(&v));
  // Init on a used condition replaces the old text. The vehicle's speed is 0, so "Speed>1" failed
  // just before and "Speed<1" now holds.
  EXPECT_TRUE(reused.Init(Vehicle::GetMetadata(), "Speed<1"));
  EXPECT_TRUE(reused.IsSatisfied(&v));
}

// --- GVariant ----------------------------------------------------------------------------------------

TEST(GVariant, TextIsReadByTypeCode) {
  GVariant v;
  EXPECT_TRUE(v.FromString("true", kVariantBool));
  EXPECT_EQ(v.GetType(), kVariantBool);
  EXPECT_TRUE(v.GetBool());
  EXPECT_TRUE(v.FromString("No", kVariantBool));
  EXPECT_FALSE(v.GetBool());
  EXPECT_TRUE(v.FromString("1", kVariantBool));
  EXPECT_TRUE(v.GetBool());

  // Leading blanks are skipped and reading stops at the first character that is not part of the
  // number.
  EXPECT_TRUE(v.FromString(" -12abc", kVariantInt));
  EXPECT_EQ(v.GetInt(), -12);
  EXPECT_TRUE(v.FromString("0x10", kVariantInt));
  EXPECT_EQ(v.GetInt(), 16);
  EXPECT_FALSE(v.FromString("abc", kVariantInt));
  EXPECT_EQ(v.GetType(), kVariantInt);  // the type is set, the value zero
  EXPECT_EQ(v.GetInt(), 0);
  // Larger than a signed 32-bit integer can hold, so it must be read as unsigned.
  EXPECT_TRUE(v.FromString("4000000000", kVariantUInt));
  EXPECT_EQ(v.GetUInt(), 4000000000u);
  EXPECT_TRUE(v.FromString("-5", kVariantInt64));
  EXPECT_EQ(v.GetInt64(), -5);
  EXPECT_TRUE(v.FromString("18446744073709551615", kVariantUInt64));
  EXPECT_EQ(v.GetUInt64(), ~uint64{0});

  EXPECT_TRUE(v.FromString("2.5", kVariantReal));
  EXPECT_FLOAT_EQ(v.GetReal(), 2.5f);
  // Reading a real as an integer converts the value and drops the fraction.
  EXPECT_EQ(v.GetInt(), 2);
  EXPECT_TRUE(v.FromString("-1e3", kVariantDouble));
  EXPECT_DOUBLE_EQ(v.GetDouble(), -1000.0);

  EXPECT_TRUE(v.FromString("hello", kVariantString));
  EXPECT_STREQ(v.GetString().c_str(), "hello");
  EXPECT_EQ(v.GetInt(), 0);
  // Each byte becomes one wide character with the same code, so the single byte E9 turns into
  // U+00E9; it is not decoded as UTF-8.
  EXPECT_TRUE(v.FromString("caf\xE9", kVariantWString));
  EXPECT_EQ(v.GetWString().Length(), 4);
  EXPECT_EQ(v.GetWString().c_str()[3], u'\u00E9');

  float xyz[4];
  EXPECT_TRUE(v.FromString("1, 2.5,-3", kVariantVector3));
  // Returns the number of components the value has, 3, and fills the rest of the caller's four
  // floats with zero. The array starts uninitialised, so xyz[3] shows that the fill happened.
  EXPECT_EQ(v.GetVector(xyz, 4), 3);
  EXPECT_FLOAT_EQ(xyz[1], 2.5f);
  EXPECT_FLOAT_EQ(xyz[2], -3.0f);
  EXPECT_FLOAT_EQ(xyz[3], 0.0f);
  // Components missing from the text become zero.
  EXPECT_TRUE(v.FromString("7", kVariantVector2));
  EXPECT_EQ(v.GetVector(xyz, 2), 2);
  EXPECT_FLOAT_EQ(xyz[0], 7.0f);
  EXPECT_FLOAT_EQ(xyz[1], 0.0f);

  EXPECT_TRUE(v.FromString("Player0", kVariantObjectId));
  EXPECT_EQ(v.GetId(), CObjectId("Player0"));
  // Text starting with 0x is taken as the id's numeric value, while a name such as "Player0" gives
  // the same id as constructing CObjectId from it.
  EXPECT_TRUE(v.FromString("0x0123456789ABCDEF", kVariantObjectId));
  EXPECT_EQ(v.GetId().ToUInt64(), 0x0123456789ABCDEFull);
  EXPECT_TRUE(v.FromString("", kVariantObjectId));
  EXPECT_TRUE(v.GetId().IsEmpty());

  // Asking for no type fails and also empties the variant, which held an id until now.
  EXPECT_FALSE(v.FromString("1", kVariantNone));
  EXPECT_TRUE(v.IsEmpty());
}

TEST(GVariant, TypeNamesAndTextForms) {
  EXPECT_EQ(GVariant::String2Type("bool"), kVariantBool);
  EXPECT_EQ(GVariant::String2Type("Int"), kVariantInt);
  EXPECT_EQ(GVariant::String2Type("real"), kVariantReal);
  EXPECT_EQ(GVariant::String2Type("string"), kVariantString);
  EXPECT_EQ(GVariant::String2Type("objectId"), kVariantObjectId);
  EXPECT_EQ(GVariant::String2Type("PathResolution"), kVariantNone);
  EXPECT_EQ(GVariant::String2Type(nullptr), kVariantNone);

  GVariant v;
  EXPECT_TRUE(v.FromString("12", "uint"));
  EXPECT_EQ(v.GetType(), kVariantUInt);
  // An unknown type name acts like kVariantNone: the call fails and the 12 read before is gone.
  EXPECT_FALSE(v.FromString("12", "struct"));
  EXPECT_TRUE(v.IsEmpty());

  struct Case {
    const char* text;
    eVariantType type;
    const char* printed;
  };
  // Printing gives one settled form for each type: "yes" comes back as "true". The real prints as
  // "0.1" although the stored float is only close to it, and an id prints with all sixteen hex
  // digits.
  const Case cases[] = {
      {"yes", kVariantBool, "true"},     {"-7", kVariantInt, "-7"},         {"0.1", kVariantReal, "0.1"},
      {"x y", kVariantString, "x y"},    {"1,2", kVariantVector2, "1,2"},   {"9", kVariantUInt64, "9"},
      {"0x0000000000000010", kVariantObjectId, "0x0000000000000010"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(v.FromString(c.text, c.type)) << c.text;
    TString<char> printed;
    EXPECT_TRUE(v.ToString(printed));
    EXPECT_STREQ(printed.c_str(), c.printed) << c.text;
  }
}

TEST(GVariant, CopiesOwnTheirPayloadAndEmptyReadsAreShared) {
  GVariant a;
  a.SetString("text");
  GVariant b(a);
  // Changing the source after the copy shows that the copy has its own text.
  a.SetInt(3);
  EXPECT_STREQ(b.GetString().c_str(), "text");
  GVariant c;
  c = b;
  EXPECT_TRUE(c == b);
  GVariant moved(static_cast<GVariant&&>(c));
  EXPECT_TRUE(c.IsEmpty());
  EXPECT_STREQ(moved.GetString().c_str(), "text");
  // The argument points into the payload that is about to be replaced, so SetString has to take
  // the new text before it lets go of the old one.
  moved.SetString(moved.GetString().c_str());  // from its own text
  EXPECT_STREQ(moved.GetString().c_str(), "text");

  GVariant id;
  id.SetId(CObjectId("Race"));
  GVariant other = id;
  EXPECT_TRUE(other == id);
  EXPECT_FALSE(other == a);

  GVariant empty;
  // Compared by address: a variant holding no text or id returns a reference to one shared static
  // object, so the getters have something to refer to.
  EXPECT_EQ(&empty.GetString(), &GVariant::s_s);
  EXPECT_EQ(&empty.GetId(), &GVariant::s_id);
  EXPECT_TRUE(empty.GetId().IsEmpty());
  empty.SetReal(1e30f);
  EXPECT_EQ(empty.GetInt(), 0);  // out of range for an integer: zero, not undefined
  empty.SetReal(-2.0f);
  // The negative value wraps in two's complement: -2 becomes 2^64 - 2.
  EXPECT_EQ(empty.GetUInt64(), ~uint64{0} - 1);
  empty.ClearValue();
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(GVariant, RawFormIsTypeThenValueLittleEndian) {
  GVariant v;
  v.SetInt(-2);
  uint8 raw[GVariant::kRawSize];
  ASSERT_TRUE(v.WriteRaw(raw));
  // The type code fills the first eight bytes and the value starts at byte 8, low byte first: -2
  // is 0xFFFFFFFE, stored as FE FF FF FF. The buffer starts uninitialised, so the compare also
  // shows that the unused bytes are written as zero.
  const uint8 expected[16] = {2, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(raw, expected, 16), 0);
  GVariant back;
  ASSERT_TRUE(back.ReadRaw(raw));
  EXPECT_EQ(back.GetInt(), -2);
  EXPECT_TRUE(back == v);

  v.SetDouble(0.5);
  ASSERT_TRUE(v.WriteRaw(raw));
  ASSERT_TRUE(back.ReadRaw(raw));
  EXPECT_DOUBLE_EQ(back.GetDouble(), 0.5);

  v.SetString("no raw form");
  // Text has no fixed-size raw form, so writing it is refused.
  EXPECT_FALSE(v.WriteRaw(raw));
  const uint8 bad[16] = {9, 0, 0, 0};
  EXPECT_FALSE(back.ReadRaw(bad));  // a text cannot come from raw bytes
  // A refused read leaves the variant as it was, still the double from the round trip above.
  EXPECT_EQ(back.GetType(), kVariantDouble);
}

}  // namespace query_tests

#pragma GCC diagnostic pop
