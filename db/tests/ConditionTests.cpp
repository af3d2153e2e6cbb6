// Conditions read from XML, the unlockables and achievements they gate, and the database's managers.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "db/conditions/Achievements.h"
#include "db/conditions/Condition.h"
#include "db/conditions/Unlockable.h"
#include "db/conditions/UnlockableItems.h"
#include "db/XmlColumns.h"
#include "db/tests/DbTestSupport.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "net/SteamAchievementWrapper.h"

namespace db_condition_tests {

using KIV::Metadata::Class;
using KIV::Metadata::Property;

// The data the conditions look at, published as "CondTests.Stats".
struct Stats {
  // An array, so that a query on Wins yields several results and the aggregations have something
  // to fold. The other fields yield one result each.
  KIV::CGrowableArray<GInt> wins;
  GReal best = 12.5f;
  GBool flag = true;
  GChar* rider = nullptr;  // not owned
  CObjectId id{"Player0"};
  GInt level = 4;

  // Describes the struct to the metadata system by hand. The class and its properties are function
  // statics, so the pointer returned stays valid for the whole run and can be given to the
  // registry.
  static Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::ActionContainer<Stats> s_actions;
    static Class s_class(sizeof(Stats), nullptr, 0, "db_condition_tests::Stats", nullptr, 0, nullptr, nullptr,
                         &s_actions);
    static Property s_p[6];
    // The properties are filled in only while First() holds; later calls return the class as it
    // was built.
    if (build.First()) {
      // The property name is the part after the slash in the queries, as in CondTests.Stats/Wins.
      // Offset and size have to agree with the field, because values are read through them and not
      // through the struct's type.
      MakeArrayProperty<GInt>(s_p[0], "Wins", offsetof(Stats, wins), sizeof(wins), false);
      MakeProperty<GReal>(s_p[1], "Best", offsetof(Stats, best), sizeof(GReal), false);
      MakeProperty<GBool>(s_p[2], "Flag", offsetof(Stats, flag), sizeof(GBool), false);
      MakeProperty<GChar*>(s_p[3], "Rider", offsetof(Stats, rider), sizeof(GChar*), false);
      MakeProperty<CObjectId>(s_p[4], "Id", offsetof(Stats, id), sizeof(CObjectId), false);
      MakeProperty<GInt>(s_p[5], "Level", offsetof(Stats, level), sizeof(GInt), false);
      // The count has to match the entries filled in above; a new field needs a larger array, its
      // own entry and a new count here.
      s_class.SetProperties(s_p, 6);
    }
    return &s_class;
  }
};

class ConditionTest : public dbtest::DbFolderTest {
 public:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    // The expected results in the tests follow from these values: sum 10, count 3, minimum 2,
    // maximum 5, and 5 again as the last one.
    for (GInt v : {2, 3, 5}) m_stats.wins.PushBack(v);
    // The field takes a pointer to mutable characters, but the literal must not be written to. It
    // lives for the whole program, so nothing has to free it.
    m_stats.rider = const_cast<GChar*>("Ada Vorta");
    // The registry is given the address of a member, so the entry must not outlive the fixture;
    // TearDown removes it.
    ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("CondTests.Stats", &m_stats, Stats::GetMetadata()));
  }
  void TearDown() override {
    KIV::MetadataRegistry::RemoveEntry("CondTests.Stats");
    dbtest::DbFolderTest::TearDown();
  }

  // The condition of the first element of the text.
  std::unique_ptr<dblib::Condition> Make(const std::string& xml) {
    // Every call uses a new document name, C0.xml, C1.xml and so on, so one test can build many
    // conditions without reusing a document.
    const std::string name = "C" + std::to_string(m_docs++) + ".xml";
    CZL_XmlDoc* doc = Parse(name, "<Table>" + xml + "</Table>");
    if (doc == nullptr) return nullptr;
    // The condition is built from the first child element of the root, hence the Table wrapper
    // above. The caller owns the result, which is null for an element that names no condition.
    return std::unique_ptr<dblib::Condition>(dblib::CreateCondition(DB::FirstChildElement(doc->GetRoot())));
  }
  // Evaluates without an info list. A condition that cannot be built is reported as a test failure
  // and then answers false, so the remaining cases still run.
  bool Holds(const std::string& xml) {
    std::unique_ptr<dblib::Condition> condition = Make(xml);
    EXPECT_NE(condition, nullptr) << xml;
    return condition != nullptr && condition->Evaluate(nullptr);
  }

  Stats m_stats;
  int m_docs = 0;
};

TEST_F(ConditionTest, KindsAndCompositesAnswerByTheirRules) {
  struct Case {
    const char* xml;
    bool holds;
  };
  // Without children, And is true, since nothing contradicts it, Or is false, since nothing
  // supports it, and Not is true. Unknown children are ignored: in the nested Or case the empty Or
  // is false and the empty Not true, so the whole holds. A query condition without a query holds
  // as well.
  const Case cases[] = {
      {"<AndCondition/>", true},
      {"<OrCondition/>", false},
      {"<NotCondition/>", true},
      {"<QueryCondition/>", true},
      {"<EventCondition Event=\"RACE_END\"/>", true},
      {"<NotCondition><OrCondition/><AndCondition/></NotCondition>", true},  // only the first child counts
      {"<AndCondition><AndCondition/><OrCondition/></AndCondition>", false},
      {"<OrCondition><Unknown/><OrCondition/><NotCondition/></OrCondition>", true},
      {"<UnlockableUnlockedCondition TargetUnlockable=\"A\"/>", false},  // no manager
  };
  for (const Case& c : cases) EXPECT_EQ(Holds(c.xml), c.holds) << c.xml;
  // Holds would report a failure here, because null is the expected answer.
  EXPECT_EQ(Make("<Unknown/>"), nullptr);
}

TEST_F(ConditionTest, QueriesFoldAndCompare) {
  struct Case {
    const char* attributes;
    bool holds;
  };
  // Without an aggregation the last result is compared, so Wins counts as 5. Names of comparisons
  // and texts are matched without regard to case. A numeric query fails on an operand that is no
  // number, and a query without results fails even where any small number would pass. An operand
  // starting with $ is itself a query: Level gives 4, which differs from the last win, 5, and
  // equals Level.
  const Case cases[] = {
      {R"(Query="CondTests.Stats/Wins" Aggregation="sum" Comparison="equals" Operand="10")", true},
      {R"(Query="CondTests.Stats/Wins" Comparison="GREATER" Operand="4")", true},  // last result 5
      {R"(Query="CondTests.Stats/Wins" Aggregation="max" Comparison="less" Operand="5")", false},
      {R"(Query="CondTests.Stats/Wins" Aggregation="min" Comparison="less_or_equal" Operand="2")", true},
      {R"(Query="CondTests.Stats/Wins" Aggregation="count" Comparison="greater_or_equal" Operand="3")", true},
      {R"(Query="CondTests.Stats/Wins" Aggregation="count" Comparison="greater_or_equal" Operand="4")", false},
      {R"(Query="CondTests.Stats/Wins" Aggregation="sum" Operand="10")", false},  // no comparison
      {R"(Query="CondTests.Stats/Wins" Comparison="equals" Operand="five")", false},
      {R"(Query="CondTests.Stats/Best" Comparison="greater" Operand="12.25")", true},
      {R"(Query="CondTests.Stats/Flag" Comparison="equals" Operand="true")", true},
      {R"(Query="CondTests.Stats/Flag" Comparison="not_equals" Operand="maybe")", true},
      {R"(Query="CondTests.Stats/Flag" Aggregation="count" Comparison="equals" Operand="1")", true},
      {R"(Query="CondTests.Stats/Rider" Comparison="equals" Operand="ADA vorta")", true},
      {R"(Query="CondTests.Stats/Rider" Comparison="not_equals" Operand="Ada Vorta")", false},
      {R"(Query="CondTests.Stats/Id" Comparison="equals" Operand="Player0")", true},
      {R"(Query="CondTests.Stats/Id" Comparison="greater" Operand="Player1")", true},  // inequality
      {R"(Query="CondTests.Stats/Id" Comparison="greater" Operand="Player0")", false},
      {R"(Query="CondTests.Stats/Wins" Comparison="equals" Operand="$CondTests.Stats/Level")", false},
      {R"(Query="CondTests.Stats/Level" Comparison="equals" Operand="$CondTests.Stats/Level")", true},
      {R"(Query="CondTests.Missing/Wins" Comparison="less" Operand="100")", false},  // no results
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Holds(std::string("<QueryCondition ") + c.attributes + "/>"), c.holds) << c.attributes;
  }
}

// With FillInfo the test is described as key/value pairs after "QueryCondition".
TEST_F(ConditionTest, FillInfoDescribesTheTest) {
  // These helpers build the expected variants, one for each type that a description can hold here,
  // so that the cases below can be written as plain lists.
  auto id = [](const char* name) {
    KIV::GVariant v;
    v.SetId(CObjectId(name));
    return v;
  };
  auto text = [](const char* value) {
    KIV::GVariant v;
    v.SetString(value);
    return v;
  };
  auto number = [](GInt value) {
    KIV::GVariant v;
    v.SetInt(value);
    return v;
  };
  auto real = [](GReal value) {
    KIV::GVariant v;
    v.SetReal(value);
    return v;
  };
  auto flag = [](bool value) {
    KIV::GVariant v;
    v.SetBool(value);
    return v;
  };
  struct Case {
    const char* attributes;
    std::vector<KIV::GVariant> info;
  };
  // After the leading id come pairs of a name and a value. Operand1 is the folded result, so the
  // sum of the wins shows as 10. An operand that cannot be read becomes a fixed text, and without
  // a comparison its pair is left out. For texts, greater is described as NotEqual, which is the
  // test really made. A query on an id adds nothing after the leading id.
  const Case cases[] = {
      {R"(Query="CondTests.Stats/Wins" Aggregation="sum" Comparison="greater" Operand="4")",
       {id("QueryCondition"), id("Operand1"), number(10), id("Comparison"), id("Greater"), id("Operand2"), number(4)}},
      {R"(Query="CondTests.Stats/Wins" Comparison="less" Operand="five")",
       {id("QueryCondition"), id("Operand1"), number(5), id("Comparison"), id("Less"), id("Operand2"),
        text("INVALID OPERAND")}},
      {R"(Query="CondTests.Stats/Best" Operand="1")",  // no comparison: no name for it
       {id("QueryCondition"), id("Operand1"), real(12.5f), id("Operand2"), real(1.0f)}},
      {R"(Query="CondTests.Stats/Rider" Comparison="greater" Operand="Bo")",
       {id("QueryCondition"), id("Operand1"), text("Ada Vorta"), id("Comparison"), id("NotEqual"), id("Operand2"),
        text("Bo")}},
      {R"(Query="CondTests.Stats/Flag" Comparison="equals" Operand="TRUE")",
       {id("QueryCondition"), id("Operand1"), flag(true), id("Comparison"), id("Equal"), id("Operand2"), flag(true)}},
      {R"(Query="CondTests.Stats/Id" Comparison="equals" Operand="Player0")", {id("QueryCondition")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    std::unique_ptr<dblib::Condition> condition =
        Make(std::string("<QueryCondition FillInfo=\"True\" ") + c.attributes + "/>");
    ASSERT_NE(condition, nullptr);
    dblib::ConditionInfo info;
    condition->Evaluate(&info);
    // The counts must agree before the loop, which uses the same index for the expected values.
    ASSERT_EQ(info.Count(), static_cast<int>(c.info.size()));
    for (int i = 0; i < info.Count(); ++i) EXPECT_TRUE(info[i] == c.info[static_cast<size_t>(i)]) << i;
  }
  // Without FillInfo the list stays empty even when one is passed in.
  std::unique_ptr<dblib::Condition> quiet = Make(R"(<QueryCondition Query="CondTests.Stats/Wins" Operand="1"/>)");
  dblib::ConditionInfo info;
  quiet->Evaluate(&info);
  EXPECT_EQ(info.Count(), 0);
}

TEST_F(ConditionTest, PlaceholdersAreReplacedOnceAndUnresolvedOnesFail) {
  struct Case {
    const char* xml;
    bool holds;
  };
  // In the first case %lvl% becomes the text 4, the result of the property's own query, and 4
  // equals Level. The second shows that a placeholder may stand inside the query and that the
  // element name may be in lower case. A placeholder without its closing percent sign stays as
  // written, and a property whose query has no results makes the condition fail.
  const Case cases[] = {
      // A "$" value is the first result of its query, written as text.
      {R"(<QueryCondition Query="CondTests.Stats/Level" Comparison="equals" Operand="%lvl%">
            <Property Name="lvl" Value="$CondTests.Stats/Level"/></QueryCondition>)", true},
      {R"(<QueryCondition Query="CondTests.Stats/%what%" Aggregation="sum" Comparison="equals" Operand="10">
            <property Name="what" Value="Wins"/></QueryCondition>)", true},
      // No such property: the operand stays as written and the numeric test fails.
      {R"(<QueryCondition Query="CondTests.Stats/Level" Comparison="equals" Operand="%lvl%"/>)", false},
      {R"(<QueryCondition Query="CondTests.Stats/Level" Comparison="equals" Operand="%lvl"/>)", false},
      {R"(<QueryCondition Query="CondTests.Stats/Level" Comparison="equals" Operand="%lvl%">
            <Property Name="lvl" Value="$CondTests.Missing/Level"/></QueryCondition>)", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Holds(c.xml), c.holds) << c.xml;
}

TEST_F(ConditionTest, AValueHoldingItsOwnPlaceholderIsNotExpandedAgain) {
  std::unique_ptr<dblib::Condition> condition = Make(R"(<QueryCondition Query="CondTests.Stats/Level">
      <Property Name="x" Value="%x%"/><Property Name="y" Value="a%y%"/></QueryCondition>)");
  ASSERT_NE(condition, nullptr);
  auto* query = static_cast<dblib::QueryCondition*>(condition.get());
  struct Case {
    const char* text;
    const char* resolved;
  };
  // Inserted text is not searched again, so a value that contains its own placeholder cannot loop.
  // For a%y%b the value a%y% goes between a and b, which gives aa%y%b. Different placeholders in
  // one text are each replaced once.
  const Case cases[] = {{"%x%", "%x%"}, {"a%y%b", "aa%y%b"}, {"%x%-%y%", "%x%-a%y%"}, {"plain", "plain"}};
  for (const Case& c : cases) {
    // Both text and out are named locals that live until the comparison is done, since the answer
    // comes back as a pointer.
    const KIV::TString<char> text(c.text);
    KIV::TString<char> out;
    const KIV::TString<char>* resolved = query->ResolvePlaceholders(text, out);
    ASSERT_NE(resolved, nullptr) << c.text;
    EXPECT_STREQ(resolved->c_str(), c.resolved);
  }
}

TEST_F(ConditionTest, CollectedQueriesAndResetQuery) {
  std::unique_ptr<dblib::Condition> condition = Make(R"(<AndCondition>
      <QueryCondition Query="CondTests.Stats/Wins" Comparison="greater" Operand="1"/>
      <QueryCondition Query="CondTests.Stats/Level" Comparison="equals" Operand="4"/></AndCondition>)");
  ASSERT_NE(condition, nullptr);
  KIV::CGrowableArray<dblib::QueryText> texts;
  KIV::CGrowableArray<dblib::Condition*> conditions;
  KIV::CGrowableArray<KIV::MetadataQueryResult> results;
  // One entry is collected for each query under the And, in the order of its children. The first
  // query has three results, one for each win.
  EXPECT_EQ(condition->CollectQueries(texts, conditions, results), 2u);
  ASSERT_EQ(texts.Count(), 2);
  EXPECT_STREQ(texts[1].c_str(), "4");
  EXPECT_EQ(results[0].GetNumOfResults(), 3);

  // A query compiled before its entry existed finds it once reset.
  auto* query = static_cast<dblib::QueryCondition*>(
      static_cast<dblib::AndCondition*>(condition.get())->m_Children[1]);
  // Collecting has already compiled the queries, so the flag is set before the condition was ever
  // evaluated.
  EXPECT_TRUE(query->m_bCompiled);
  // The reset is called on the And and reaches its children. The evaluation that follows has to
  // find the entry anew and still holds: 5 > 1 and 4 = 4.
  condition->ResetQuery();
  EXPECT_FALSE(query->m_bCompiled);
  EXPECT_TRUE(condition->Evaluate(nullptr));
}

// --- unlockables

class RecordingListener : public dblib::UnlockableListener {
 public:
  // Keeps the ids in the order of the calls, so a test can check both the order of unlocking and
  // that nothing is told twice.
  void OnUnlockableUnlocked(dblib::Unlockable* unlockable) override { names.push_back(unlockable->GetId()); }
  std::vector<CObjectId> names;
};

// Takes the place of the platform's achievement wrapper: it notes the indexes it is asked to
// unlock, counts the store calls and reports success for both.
class RecordingWrapper : public IAchievementWrapper {
 public:
  bool UnlockAchievement(int index) override {
    unlocked.push_back(index);
    return true;
  }
  bool StoreStats() override {
    ++stores;
    return true;
  }
  std::vector<int> unlocked;
  int stores = 0;
};

class UnlockableTest : public ConditionTest {
 public:
  void SetUp() override {
    ConditionTest::SetUp();
    // The wrapper is shared by the whole program. The previous one is remembered here and put back
    // in TearDown, because m_wrapper is gone once the fixture is destroyed.
    m_previous = STEAM_AchievementWrapper::SetInstance(&m_wrapper);
    m_manager.AddListener(&m_listener);
  }
  void TearDown() override {
    STEAM_AchievementWrapper::SetInstance(m_previous);
    ConditionTest::TearDown();
  }
  // Goes through a file because the manager loads by file name.
  void LoadManager(const std::string& body) {
    WriteTable("U.xml", body);
    m_manager.LoadFile("U.xml");
  }

  dblib::UnlockableMng m_manager;
  RecordingListener m_listener;
  RecordingWrapper m_wrapper;
  IAchievementWrapper* m_previous = nullptr;
};

TEST_F(UnlockableTest, UnlocksPassByPassAndTellsListenersOnce) {
  LoadManager(R"(<Unlockable Name="B" Context="RACE_FINISHED">
        <UnlockableUnlockedCondition TargetUnlockable="A"/></Unlockable>
      <Unlockable Name="A" Context="RACE_FINISHED"/>
      <Unlockable Name="Other" Context="IN_LOBBY"/>
      <Unknown Name="Skipped"/>
      <Unlockable Name="Never"><OrCondition/></Unlockable>)");
  // Unknown elements make no unlockable, which leaves B, A, Other and Never.
  ASSERT_EQ(m_manager.Count(), 4);
  m_manager.CheckUnlocks("RACE_FINISHED", false);
  // B stands before A in the file but depends on it. The first pass unlocks only A; a further pass
  // of the same check then finds B's condition true, so one call is enough for the chain.
  EXPECT_EQ(m_listener.names, (std::vector<CObjectId>{CObjectId("A"), CObjectId("B")}));
  EXPECT_FALSE(m_manager.IsUnlocked(CObjectId("Other")));
  EXPECT_FALSE(m_manager.IsUnlocked(CObjectId("Never")));
  EXPECT_FALSE(m_manager.IsUnlocked(CObjectId("Skipped")));

  m_manager.CheckUnlocks("RACE_FINISHED", false);
  EXPECT_EQ(m_listener.names.size(), 2u) << "unlocked ones are not told again";
  m_manager.CheckUnlocks("NO_SUCH_CONTEXT", false);
  EXPECT_EQ(m_listener.names.size(), 2u);

  m_manager.LockAll();
  EXPECT_FALSE(m_manager.IsUnlocked(CObjectId("A")));
  // No package was named when the file was loaded, yet removing one under an arbitrary key still
  // empties the manager.
  m_manager.RemovePackage(CObjectId("ANY"));
  EXPECT_EQ(m_manager.Count(), 0);
}

// One with neither a context nor a condition waits for its event: no check of any context grants it.
TEST_F(UnlockableTest, WithoutContextAndConditionNoCheckUnlocksIt) {
  LoadManager(R"(<Achievement Name="FIRST_WIN" Event="Tests/Ach/RaceWon"><PC_Achievement_ID>3</PC_Achievement_ID></Achievement>
      <Unlockable Name="Anywhere"><UnlockableUnlockedCondition TargetUnlockable="FIRST_WIN"/></Unlockable>)");
  ASSERT_EQ(m_manager.Count(), 2);
  // Even the empty context does not match an unlockable that has no context of its own.
  for (const char* context : {"ON_START_RACE", "RACE_FINISHED", ""}) m_manager.CheckUnlocks(context, true);
  EXPECT_FALSE(m_manager.IsUnlocked(CObjectId("FIRST_WIN")));
  // This one does have a condition, but its target stays locked, so it stays locked as well.
  EXPECT_FALSE(m_manager.IsUnlocked(CObjectId("Anywhere")));
  EXPECT_TRUE(m_listener.names.empty());
}

TEST_F(UnlockableTest, ResetQueriesAlsoResetsUnlockedOnes) {
  LoadManager(R"(<Unlockable Name="Q" Context="ON_START_RACE">
      <Name>shown</Name><QueryCondition Query="CondTests.Stats/Level" Comparison="equals" Operand="4"/>
      </Unlockable>)");
  // The cast relies on the XML above, where the condition is a QueryCondition; the manager only
  // hands out the base type.
  auto* query = static_cast<dblib::QueryCondition*>(m_manager.At(0)->m_pCondition);
  ASSERT_NE(query, nullptr) << "the condition child is found among other children";
  m_manager.CheckUnlocks("ON_START_RACE", false);
  EXPECT_TRUE(m_manager.IsUnlocked(CObjectId("Q")));
  EXPECT_TRUE(query->m_bCompiled);
  // By now Q is unlocked and is not evaluated again. The reset still clears its query, and since
  // nothing compiles it afterwards the flag stays off.
  m_manager.CheckUnlocks("ON_START_RACE", true);
  EXPECT_FALSE(query->m_bCompiled);
}

TEST_F(UnlockableTest, AchievementsReachThePlatformOnceByEventOrQuery) {
  LoadManager(R"(<Achievement Name="FIRST_WIN" Event="Tests/Ach/RaceWon">
        <Name>First win</Name><Description>Win a race</Description><PC_Achievement_ID>3</PC_Achievement_ID>
      </Achievement>
      <Achievement Name="LEVEL_4" Context="ZE_LEVEL_UP">
        <PC_Achievement_ID>12</PC_Achievement_ID>
        <QueryCondition Query="CondTests.Stats/Level" Comparison="greater_or_equal" Operand="4"/>
      </Achievement>)");
  ASSERT_EQ(m_manager.Count(), 2);
  // The manager stores achievements as plain unlockables; the cast is valid because the first
  // element is an Achievement, which the class id below confirms.
  auto* first = static_cast<dblib::Achievement*>(m_manager.At(0));
  EXPECT_EQ(first->GetClassID(), CObjectId("Achievement"));
  EXPECT_EQ(first->m_iPlatformIndex, 3);
  // The summary is put together from the name, the platform index and the description, and ends
  // with a line break.
  EXPECT_STREQ(first->m_Summary.c_str(), "First win(: 3) - Win a race\n");

  // The event path checks the achievement but does not tell the listeners.
  EventRegistry::GetInstance()->RaiseEvent("Tests/Ach/RaceWon", nullptr, nullptr);
  EXPECT_TRUE(first->IsUnlocked());
  EXPECT_TRUE(m_listener.names.empty());
  // The second event finds the achievement unlocked, so index 3 appears only once in the list
  // checked below.
  EventRegistry::GetInstance()->RaiseEvent("Tests/Ach/RaceWon", nullptr, nullptr);

  m_manager.CheckUnlocks("ZE_LEVEL_UP", false);
  EXPECT_EQ(m_wrapper.unlocked, (std::vector<int>{3, 12}));
  // The statistics are stored once for each unlocked achievement, not once per check.
  EXPECT_EQ(m_wrapper.stores, 2);
  // Only LEVEL_4 was granted by a context check, so it is the only one the listener hears of.
  EXPECT_EQ(m_listener.names, (std::vector<CObjectId>{CObjectId("LEVEL_4")}));
}

TEST_F(UnlockableTest, TheDatabaseLoadsItsTwoManagers) {
  // Before a database is created there is no manager, so callers have to expect null.
  EXPECT_EQ(DB::GetAchievementsMng(), nullptr);
  DB::CheckAchievements("RACE_FINISHED", false);  // no database: nothing happens
  WriteTable("Data/DB/DB_Achievements.xml", R"(<Achievement Name="A1" Context="RACE_FINISHED"/>)");
  WriteTable("Data/DB/Career/DB_CareerTextNewsQueryConditions.xml", R"(<Unlockable Name="N1"/><Unlockable Name="N2"/>)");
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::Load();
  // The services are set up after loading, and the managers are asked for only after that.
  DB::InitServices();
  ASSERT_NE(DB::GetAchievementsMng(), nullptr);
  EXPECT_EQ(DB::GetAchievementsMng()->Count(), 1);
  EXPECT_EQ(DB::GetCareerNewsConditionsMng()->Count(), 2);
  // A1 has a context but no condition, so a check of its context is enough to unlock it.
  DB::CheckAchievements("RACE_FINISHED", true);
  EXPECT_TRUE(DB::GetAchievementsMng()->IsUnlocked(CObjectId("A1")));
}

TEST_F(ConditionTest, UnlockableItemsHoldTheirLastConditionAcrossTheFiveFiles) {
  // The lookup gives null both for an unknown key and, as here, while there is no database.
  EXPECT_EQ(DB::FindUnlockableItem(CObjectId("H1")), nullptr);
  WriteTable("Data/DB/MyZE/DB_UnlockableHelmets.xml", R"(<Item Key="H1"><Type>HELMET</Type>
      <OrCondition/><QueryCondition Query="CondTests.Stats/Level" Comparison="greater" Operand="3"/></Item>
      <Item Key="H2"><Type>HELMET</Type></Item>)");
  WriteTable("Data/DB/MyZE/DB_UnlockablePilots.xml", R"(<Item Key="P1"><Type>PILOT</Type><OrCondition/></Item>)");
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::Load();
  // Two helmets and one pilot share one count. Only two of the files are written; the others add
  // nothing and do not stop the load.
  EXPECT_EQ(DB::GetUnlockableItemCount(), 3);
  const DB::UnlockableItem* helmet = DB::FindUnlockableItem(CObjectId("H1"));
  ASSERT_NE(helmet, nullptr);
  EXPECT_EQ(helmet->m_Type, CObjectId("HELMET"));
  ASSERT_NE(helmet->m_pCondition, nullptr);
  // The first child, an empty OrCondition, would be false; the query holds because Level 4 is
  // above 3.
  EXPECT_TRUE(helmet->m_pCondition->Evaluate(nullptr)) << "the last condition child is held";
  // An item without a condition child holds null, so the pointer has to be tested before it is
  // evaluated.
  EXPECT_EQ(DB::FindUnlockableItem(CObjectId("H2"))->m_pCondition, nullptr);
  EXPECT_FALSE(DB::FindUnlockableItem(CObjectId("P1"))->m_pCondition->Evaluate(nullptr));
}

}  // namespace db_condition_tests
