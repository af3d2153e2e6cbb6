/*
 * Runs metadata queries from the text of a path down to the value it reaches. Gauge, Rider,
 * Champion and Team describe their own layouts in static Class objects built on first use, and the
 * ProgramQueries fixture enters one Gauge and one Team in the global registry under "Tests."
 * names. A test then resolves a path such as "Tests.Team/Riders[1]" and reads, converts or acts on
 * what it finds. Results hold addresses inside the registered objects, so entries must be
 * withdrawn before those objects go. The last two tests use no fixture and clean up the global
 * state they touch themselves.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "genericlib/meta/MakeProperty.h"
#include "genericlib/queries/CachedMetadataQuery.h"
#include "genericlib/queries/MetadataActions.h"
#include "genericlib/queries/MetadataProviderMap.h"
#include "genericlib/queries/MetadataRegistrationList.h"
#include "genericlib/queries/QueryResultAccess.h"
#include "genericlib/queries/QueryResultHolder.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataRegistry.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace metadata_query_tests {

using KIV::Metadata::Class;

// One member of each kind QueryResultAsReal converts, and a few it does not.
struct Gauge {
  GInt integer = -7;
  GReal real = 1.5f;
  // A byte that is neither 0 nor 1 shows whether the conversion normalises: the test expects 1.0
  // from it, not 7.0.
  GUInt8 flagByte = 7;  // described as a bool holding 7
  GInt16 shortInt = -3;
  GUInt8 byte = 200;
  // The length is sqrt(9 + 16 + 0) = 5, which equals none of the components, so a converted value
  // of 5 can only be the length.
  KIV::GVector3 position{3.0f, 4.0f, 0.0f};
  KIV::GVector2 uv{3.0f, 4.0f};
  GReal pair[2] = {1.0f, 2.0f};
  GChar* text = nullptr;
  CObjectId id{"Gauge"};
  GUInt64 bits = 5;

  // The statics are constructed on the first call and the same Class is returned from then on.
  // Static storage keeps the actions, the property table and the class alive after the return.
  static Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    // Declared ahead of the other statics, so the guard spans both their construction and the
    // filling of the property table, and is released only when the function returns.
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::ActionContainer<Gauge> s_actions;
    static Class s_class(sizeof(Gauge), nullptr, 0, "metadata_query_tests::Gauge", nullptr, 0, nullptr, nullptr,
                         &s_actions);
    // The array size, the indexes 0 to 10 below and the count given to SetProperties have to
    // agree; a new property changes all three.
    static KIV::Metadata::Property s_p[11];
    if (build.First()) {
      MakeProperty<GInt>(s_p[0], "Integer", offsetof(Gauge, integer), sizeof(GInt), false);
      MakeProperty<GReal>(s_p[1], "Real", offsetof(Gauge, real), sizeof(GReal), false);
      // Described as GBool although the member is a GUInt8. The described type decides how the
      // value is converted, which is why this byte and "Byte" below behave differently.
      MakeProperty<GBool>(s_p[2], "Flag", offsetof(Gauge, flagByte), sizeof(GUInt8), false);
      MakeProperty<GInt16>(s_p[3], "Short", offsetof(Gauge, shortInt), sizeof(GInt16), false);
      MakeProperty<GUInt8>(s_p[4], "Byte", offsetof(Gauge, byte), sizeof(GUInt8), false);
      MakeProperty<GVector3>(s_p[5], "Position", offsetof(Gauge, position), sizeof(KIV::GVector3), false);
      MakeProperty<GVector2>(s_p[6], "UV", offsetof(Gauge, uv), sizeof(KIV::GVector2), false);
      // The element type is GReal but the size covers both elements, so this is not a single real
      // and QueryResultAsReal refuses it.
      MakeProperty<GReal>(s_p[7], "Pair", offsetof(Gauge, pair), sizeof(pair), false);
      MakeProperty<GChar*>(s_p[8], "Text", offsetof(Gauge, text), sizeof(GChar*), false);
      MakeProperty<CObjectId>(s_p[9], "Id", offsetof(Gauge, id), sizeof(CObjectId), false);
      MakeProperty<GUInt64>(s_p[10], "Bits", offsetof(Gauge, bits), sizeof(GUInt64), false);
      s_class.SetProperties(s_p, 11);
    }
    return &s_class;
  }
};

// A polymorphic family: riders name their class in "Kind"; champions add an action of their own.
struct Rider {
  virtual ~Rider() = default;
  // Must be the same hash that GetMetadata gives to the Class. It is how a query that holds only a
  // Rider pointer can tell which class the object has.
  GUInt64 kind = KIV::Hash64("metadata_query_tests::Rider");
  GString name;
  // Not described as a property; it only lets a test see that the action ran, and on which object.
  int cheered = 0;
  void Cheer() { ++cheered; }
  static Class* GetMetadata();
};

struct Champion : Rider {
  // Runs after Rider's member initialisers, so it replaces the hash set there. Without it a
  // champion would present itself as a plain rider and "Crown" would not be found through the
  // team.
  Champion() { kind = KIV::Hash64("metadata_query_tests::Champion"); }
  int crowned = 0;
  void Crown() { ++crowned; }
  static Class* GetMetadata();
};

// Builds the root of the family. The class receives its own hash and the name of the property,
// "Kind", in which an object stores the hash of its actual class.
Class* Rider::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionImpl<Rider> s_cheer("Cheer", &Rider::Cheer);
  static const KIV::Metadata::Action* const s_list[] = {&s_cheer};
  static KIV::Metadata::ActionContainer<Rider> s_actions(s_list, 1);
  static Class s_class(sizeof(Rider), nullptr, 0, "metadata_query_tests::Rider", nullptr,
                       KIV::Hash64("metadata_query_tests::Rider"), "Kind", nullptr, &s_actions);
  static KIV::Metadata::Property s_p[2];
  if (build.First()) {
    MakeProperty<GUInt64>(s_p[0], "Kind", offsetof(Rider, kind), sizeof(GUInt64), false);
    MakeProperty<GString>(s_p[1], "Name", offsetof(Rider, name), sizeof(GString), false);
    s_class.SetProperties(s_p, 2);
  }
  return &s_class;
}

// Describes only what Champion adds, the "Crown" action. Passing Rider::GetMetadata() as parent
// builds Rider's class first and lets "Name" and "Cheer" be found through it. Nothing is filled in
// after construction, so the function-local statics need no build guard.
Class* Champion::GetMetadata() {
  static KIV::Metadata::ActionImpl<Champion> s_crown("Crown", &Champion::Crown);
  static const KIV::Metadata::Action* const s_list[] = {&s_crown};
  static KIV::Metadata::ActionContainer<Champion> s_actions(s_list, 1);
  static Class s_class(sizeof(Champion), nullptr, 0, "metadata_query_tests::Champion", Rider::GetMetadata(),
                       KIV::Hash64("metadata_query_tests::Champion"), nullptr, nullptr, &s_actions);
  return &s_class;
}

struct Team {
  // Holds plain pointers, and the objects behind them may be of a derived class. In the fixture
  // they point at its own members, so the team owns nothing.
  KIV::CGrowableArray<Rider*> riders;
  GInt wins = 3;
  static Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::ActionContainer<Team> s_actions;
    static Class s_class(sizeof(Team), nullptr, 0, "metadata_query_tests::Team", nullptr, 0, nullptr, nullptr,
                         &s_actions);
    static KIV::Metadata::Property s_p[2];
    if (build.First()) {
      // An array property yields one value per element: with two riders "Tests.Team/Riders" finds
      // two values, while "Wins" finds one.
      MakeArrayProperty<Rider*>(s_p[0], "Riders", offsetof(Team, riders), sizeof(KIV::CGrowableArray<Rider*>), false);
      MakeProperty<GInt>(s_p[1], "Wins", offsetof(Team, wins), sizeof(GInt), false);
      s_class.SetProperties(s_p, 2);
    }
    return &s_class;
  }
};

// A gauge, and a team of a rider and a champion, in the global registry for the test's duration.
class ProgramQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    // The result is dropped because the call is made to build the class. Neither Team's nor
    // Rider's description mentions Champion, so it has to exist before a query meets a champion
    // behind a Rider pointer.
    Champion::GetMetadata();
    m_rider.name = "Ann";
    m_champion.name = "Bea";
    m_team.riders.PushBack(&m_rider);
    // The order matters to the tests: the plain rider is element 0 and the champion is element 1.
    m_team.riders.PushBack(&m_champion);
    ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Tests.Gauge", &m_gauge, Gauge::GetMetadata()));
    ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Tests.Team", &m_team, Team::GetMetadata()));
  }
  // "Tests.Late" is not added by SetUp but by the cached query test. In the other tests the name
  // is absent and the result of the removal is ignored.
  void TearDown() override {
    KIV::MetadataRegistry::RemoveEntry("Tests.Gauge");
    KIV::MetadataRegistry::RemoveEntry("Tests.Team");
    KIV::MetadataRegistry::RemoveEntry("Tests.Late");
  }

  // Runs the text with no context, so names are looked up in the global registry that SetUp fills.
  // The result is returned by value, but the values it refers to stay in the registered objects.
  static KIV::MetadataQueryResult Query(const char* text) {
    KIV::MetadataQueryResult result;
    KIV::MetadataQuery(text, nullptr).Execute(result);
    return result;
  }

  Gauge m_gauge;
  Rider m_rider;
  Champion m_champion;
  Team m_team;
};

// Each row runs one path. The numeric types convert directly, the flag becomes 0 or 1 and a vector
// becomes its length. A string, an identifier, a 64-bit integer, an array, an unknown property and
// a whole record are refused.
TEST_F(ProgramQueries, QueryResultAsRealConvertsBySingleValueType) {
  struct Case {
    const char* text;
    bool converts;
    float value;
  };
  const Case cases[] = {
      {"Tests.Gauge/Integer", true, -7.0f},  {"Tests.Gauge/Real", true, 1.5f},     {"Tests.Gauge/Flag", true, 1.0f},
      {"Tests.Gauge/Short", true, -3.0f},    {"Tests.Gauge/Byte", true, 200.0f},   {"Tests.Gauge/Position", true, 5.0f},
      {"Tests.Gauge/UV", true, 5.0f},        {"Tests.Gauge/Text", false, 0.0f},    {"Tests.Gauge/Id", false, 0.0f},
      {"Tests.Gauge/Bits", false, 0.0f},     {"Tests.Gauge/Pair", false, 0.0f},    {"Tests.Gauge/Missing", false, 0.0f},
      {"Tests.Gauge", false, 0.0f},
  };
  for (const Case& c : cases) {
    // No row expects -99, so a write to the output on failure would show.
    float out = -99.0f;
    EXPECT_EQ(QueryResultAsReal(Query(c.text), out), c.converts) << c.text;
    EXPECT_FLOAT_EQ(out, c.converts ? c.value : -99.0f) << c.text;  // untouched on failure
  }
  // The other half of the flag rule: 0 gives 0.0 where 7 gave 1.0. No new registration is needed,
  // since the query reads the live member.
  m_gauge.flagByte = 0;
  float out = -99.0f;
  ASSERT_TRUE(QueryResultAsReal(Query("Tests.Gauge/Flag"), out));
  EXPECT_FLOAT_EQ(out, 0.0f);
}

TEST_F(ProgramQueries, QueryResultAsVector3WantsOneVector) {
  KIV::GVector3 out{-1.0f, -1.0f, -1.0f};
  ASSERT_TRUE(QueryResultAsVector3(Query("Tests.Gauge/Position"), out));
  EXPECT_FLOAT_EQ(out.x, 3.0f);
  EXPECT_FLOAT_EQ(out.y, 4.0f);
  EXPECT_FLOAT_EQ(out.z, 0.0f);

  KIV::MetadataQueryResult two = Query("Tests.Gauge/Position");
  // Adding an address by hand makes a result of two values. Both readers want exactly one, so they
  // refuse it and leave their outputs alone.
  two.Add(&m_gauge.position);
  KIV::GVector3 untouched{-1.0f, -1.0f, -1.0f};
  EXPECT_FALSE(QueryResultAsVector3(two, untouched));
  // A two-component vector is not accepted as a GVector3, although QueryResultAsReal does convert
  // it.
  EXPECT_FALSE(QueryResultAsVector3(Query("Tests.Gauge/UV"), untouched));
  EXPECT_FALSE(QueryResultAsVector3(Query("Tests.Nothing/Position"), untouched));
  EXPECT_FLOAT_EQ(untouched.x, -1.0f);
  float real = -99.0f;
  EXPECT_FALSE(QueryResultAsReal(two, real));
  EXPECT_FLOAT_EQ(real, -99.0f);
}

TEST_F(ProgramQueries, RawReadersOfResults) {
  // The reader returns the bits as an unsigned value, so the cast is needed to get -7 back.
  EXPECT_EQ(static_cast<GInt>(QueryResultIntAt(Query("Tests.Gauge/Integer"), 0)), -7);
  // There is one value, so index 1 is past the end and gives 0. A caller cannot tell that from a
  // stored 0 by the return value alone.
  EXPECT_EQ(QueryResultIntAt(Query("Tests.Gauge/Integer"), 1), 0u);
  CObjectId id;
  EXPECT_TRUE(CopyIdAt(Query("Tests.Gauge/Id"), id, 0));
  EXPECT_EQ(id, CObjectId("Gauge"));
  CObjectId untouched("Other");
  // Unlike the integer reader, this one reports a bad index by returning false, and the identifier
  // passed in keeps its value.
  EXPECT_FALSE(CopyIdAt(Query("Tests.Gauge/Id"), untouched, 3));
  EXPECT_EQ(untouched, CObjectId("Other"));
}

TEST_F(ProgramQueries, HoldersKeepTheContextAndQueryElements) {
  // The global registry is given as the parent, so a name that the page does not hold is looked up
  // there.
  KIV::MetadataRegistryContext page(&KIV::MetadataRegistry::s_oSingleton);
  Gauge controller;
  controller.integer = 11;
  page.AddEntry("Controller", &controller, Gauge::GetMetadata());
  const MetadataRegistryHandle provider{&page};

  QueryResultHolder holder;
  EXPECT_EQ(holder.GetContext(), nullptr);
  EXPECT_TRUE(ExecuteMetadataQuery(&provider, "Controller/Integer", holder));
  EXPECT_EQ(holder.GetContext(), &page);
  EXPECT_EQ(holder.GetResult().GetVoidPtr(), &controller.integer);
  EXPECT_TRUE(ExecuteMetadataQuery(&provider, "Tests.Team/Wins", holder));  // through the parent
  // A failed run also clears the holder: the context and the value of the previous query do not
  // linger.
  EXPECT_FALSE(ExecuteMetadataQuery(nullptr, "Controller/Integer", holder));
  EXPECT_EQ(holder.GetContext(), nullptr);
  EXPECT_EQ(holder.GetResult().Count(), 0);

  // Element 1 of the riders is a champion: its own class answers.
  ASSERT_TRUE(ExecuteMetadataQuery(&provider, "Tests.Team/Riders", holder));
  QueryResultHolder target;
  // The text is resolved relative to one element of the held result, and the target takes over the
  // holder's context. "Name" is described by Rider and reached through Champion's parent class.
  ASSERT_TRUE(holder.QueryElement("Name", target, 1));
  EXPECT_EQ(target.GetContext(), &page);
  EXPECT_EQ(target.GetResult().GetVoidPtr(), &m_champion.name);
  // Two riders make index 2 the first one out of range. The target is emptied and does not keep
  // the name found just before.
  EXPECT_FALSE(holder.QueryElement("Name", target, 2));
  EXPECT_EQ(target.GetResult().Count(), 0);
  ASSERT_TRUE(ExecuteMetadataQuery(&provider, "Tests.Team/Wins", holder));
  EXPECT_FALSE(holder.QueryElement("Name", target, 0));  // values that are not records
}

TEST_F(ProgramQueries, HasPropertyLooksAtTheNamedEntryOfTheObjectsContext) {
  // This context has no parent, so "Tests.Gauge" is not found in it although the global registry
  // holds that entry.
  KIV::MetadataRegistryContext page;
  page.AddEntry("Controller", &m_gauge, Gauge::GetMetadata());
  const MetadataRegistryHandle provider{&page};
  // A handle without a context is a different case from a null handle pointer; both must answer
  // false.
  const MetadataRegistryHandle without{};
  EXPECT_TRUE(MetadataRegistryHasProperty(&provider, "Controller", "Real"));
  EXPECT_FALSE(MetadataRegistryHasProperty(&provider, "Controller", "Visible"));
  EXPECT_FALSE(MetadataRegistryHasProperty(&provider, "Tests.Gauge", "Real"));  // not in this context
  EXPECT_FALSE(MetadataRegistryHasProperty(&without, "Controller", "Real"));
  EXPECT_FALSE(MetadataRegistryHasProperty(nullptr, "Controller", "Real"));
}

TEST_F(ProgramQueries, ActionsAreInvokedByNameOrByQuery) {
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Tests.Champion", &m_champion, Champion::GetMetadata()));
  EXPECT_TRUE(InvokeMetadataAction("Tests.Champion", "Crown"));
  EXPECT_TRUE(InvokeMetadataAction("Tests.Champion", "Cheer"));  // an action of the parent class
  EXPECT_EQ(m_champion.crowned, 1);
  EXPECT_EQ(m_champion.cheered, 1);
  EXPECT_FALSE(InvokeMetadataAction("Tests.Champion", "Retire"));
  EXPECT_FALSE(InvokeMetadataAction("Tests.Nobody", "Crown"));
  // TearDown does not know this name, and the entry points at a member of the fixture, so it is
  // withdrawn here.
  KIV::MetadataRegistry::RemoveEntry("Tests.Champion");

  // By query: the first value found, asked by its own class.
  EXPECT_TRUE(InvokeMetadataAction("Tests.Team/Riders[1]", "Crown"));
  // The counter runs on from the first half: one call by name and one by query make 2.
  EXPECT_EQ(m_champion.crowned, 2);
  EXPECT_FALSE(InvokeMetadataAction("Tests.Team/Riders", "Crown"));  // the first rider is no champion
  EXPECT_TRUE(InvokeMetadataAction("Tests.Team/Riders", "Cheer"));
  // Without an index only the first value is acted on. The rider is cheered once, and the champion
  // stays at the 1 it got by name.
  EXPECT_EQ(m_rider.cheered, 1);
  EXPECT_EQ(m_champion.cheered, 1);
  EXPECT_FALSE(InvokeMetadataAction("Tests.Team/Wins", "Cheer"));      // not a record
  EXPECT_FALSE(InvokeMetadataAction("Tests.Team/Riders[5]", "Cheer"));  // nothing found
  EXPECT_FALSE(InvokeMetadataAction(nullptr, "Cheer"));
}

TEST_F(ProgramQueries, CachedQueriesFindWhatIsRegisteredLater) {
  CachedMetadataQuery cached;
  EXPECT_EQ(cached.GetSingle(), nullptr);
  cached.SetText("Tests.Late/Real");
  EXPECT_STREQ(cached.GetText().c_str(), "Tests.Late/Real");
  // The entry does not exist yet. The failure must not be remembered, because the same text has to
  // resolve below, without another SetText, once the entry has been added.
  EXPECT_FALSE(cached.ResolveSingle());
  EXPECT_EQ(cached.GetSingle(), nullptr);

  Gauge late;
  KIV::MetadataRegistry::AddEntry("Tests.Late", &late, Gauge::GetMetadata());
  EXPECT_TRUE(cached.ResolveSingle());
  EXPECT_EQ(cached.GetSingle(), &late.real);

  cached.SetText("Tests.Team/Riders");  // two values: not a single one
  EXPECT_FALSE(cached.ResolveSingle());
  EXPECT_EQ(cached.GetSingle(), nullptr);
  // The full result is still available when there is no single value, but the pointer to late.real
  // from the previous text is gone.
  EXPECT_EQ(cached.GetResult().Count(), 2);
}

TEST(MetadataRegistrationList, EntriesAreCopiedAndWithdrawnTogether) {
  int first = 0;
  int second = 0;
  {
    MetadataRegistrationList list;
    std::string name = "Cameras.Main.CameraData";
    MetadataRegistrationEntry entry(name.c_str(), &first, nullptr, nullptr);
    ASSERT_NE(entry.m_szName, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(entry.m_szName) % 32, 0u);
    name[0] = 'X';  // the entry has its own copy
    ASSERT_TRUE(list.Append(entry));
    ASSERT_TRUE(KIV::MetadataRegistry::AddEntry(entry));
    // Different pointers with equal text: the list's name does not depend on the local entry or on
    // its buffer.
    EXPECT_NE(list.GetRegistered()[0].m_szName, entry.m_szName);  // the list copied it again
    EXPECT_STREQ(list.GetRegistered()[0].m_szName, "Cameras.Main.CameraData");

    MetadataRegistrationEntry other;
    EXPECT_TRUE(other.SetName(nullptr));  // nothing happens
    EXPECT_EQ(other.m_szName, nullptr);
    other.SetName("Cameras.Main.Current");
    // The source is the buffer being replaced, so the old text has to be copied before that buffer
    // is given up.
    other.SetName(other.m_szName);  // from its own copy
    EXPECT_STREQ(other.m_szName, "Cameras.Main.Current");
    other.m_pObject = &second;
    list.Append(other);
    KIV::MetadataRegistry::AddEntry(other);
    // Registered directly and not appended to the list. It shares its object with the entry above,
    // which shows that withdrawal goes by the listed entries and not by the object.
    KIV::MetadataRegistry::AddEntry("Cameras.Unrelated", &second, nullptr);

    // Does more than empty the list: the listed names are also taken out of the global registry.
    list.RemoveAll();
    EXPECT_EQ(list.GetRegistered().Count(), 0);
    EXPECT_GE(list.GetRegistered().Capacity(), 16);  // the storage is kept
    EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Cameras.Main.CameraData"), nullptr);
    EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Cameras.Main.Current"), nullptr);
    EXPECT_NE(KIV::MetadataRegistry::GetEntry("Cameras.Unrelated"), nullptr);

    list.Append(other);
    KIV::MetadataRegistry::AddEntry(other);
  }  // the destructor withdraws what is left
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Cameras.Main.Current"), nullptr);
  // There is no fixture here to clean up, and the entry points at a local variable, so it must go
  // before the test ends.
  EXPECT_TRUE(KIV::MetadataRegistry::RemoveEntry("Cameras.Unrelated"));
}

class TestBindingSource : public IMetadataBindingSource {
 public:
  // Returning itself gives the binding the address of the source, which the test compares with
  // what Find returns.
  void* GetBinding() override { return this; }
};
class TestProvider : public IMetadataProvider {
 public:
  IMetadataBindingSource* GetBindingSource() override { return &source; }
  TestBindingSource source;
};

TEST(MetadataProviderMap, FindsNothingUnlessAProviderIsRegistered) {
  const CObjectId id("Tests.Provider");
  EXPECT_EQ(MetadataProviderMap::Find(id), nullptr);
  TestProvider provider;
  ASSERT_TRUE(MetadataProviderMap::Register(id, &provider));
  EXPECT_EQ(MetadataProviderMap::Find(id), &provider.source);
  // The provider is a local object, so its registration has to end before it goes out of scope.
  EXPECT_TRUE(MetadataProviderMap::Unregister(id));
  EXPECT_EQ(MetadataProviderMap::Find(id), nullptr);
}

}  // namespace metadata_query_tests

#pragma GCC diagnostic pop
