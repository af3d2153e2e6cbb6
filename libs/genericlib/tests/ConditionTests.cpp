/*
 * Checks conditions that query reflected data, fold the values found into one and compare it with
 * an operand given as text, and the Not, And and Or composites built over them. A Stats record is
 * published in the metadata registry for each fixture test, and a condition is used in the order
 * Init, Update, Evaluate. The record must stay registered and alive while queries run over it, so
 * the fixture adds it in SetUp and removes it in TearDown. Later tests check the metadata by which
 * a condition's class is found from its name, then use it to build a whole tree from text and
 * watch its answer follow changes in the record.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/conditions/GenericCondition.h"
#include "genericlib/math/GVector.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"

namespace condition_tests {

using KIV::Metadata::Class;
using KIV::Metadata::Property;

enum class Phase : KIV::int32 { Grid = 0, Racing = 1, Finished = 2 };
// The parameter only selects the overload by type and its value is unused. The items and the Enum
// are static, so the returned pointer stays valid, and the count of 3 must match the number of
// items.
const KIV::Metadata::Enum* GetEnumMetadata(Phase) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {{"Grid", 0}, {"Racing", 1}, {"Finished", 2}};
  static const KIV::Metadata::Enum s_enum("condition_tests::Phase", kItems, 3);
  return &s_enum;
}

// The data the conditions look at, published as "ConditionTests.Stats".
struct Stats {
  KIV::CGrowableArray<GInt> scores;
  KIV::CGrowableArray<GReal> times;
  // Holds 1 and the all-ones value in the fixture, which a signed comparison would order the other
  // way round.
  KIV::CGrowableArray<GUInt64> bigs;
  Phase phase = Phase::Racing;
  GBool flag = true;
  GChar* text = nullptr;       // not owned
  GWChar* wide = nullptr;      // not owned
  // An array inside the record rather than a pointer, so its property is made for the type
  // GChar[19] and changes with the array's length.
  GChar key[19] = "Pole";
  CObjectId id{"Player0"};
  GString label{"label"};
  KIV::GVector3 position;
  // Stores only the hash of a name. The property below is given the hash type so that an operand
  // can be written as the name itself.
  KIV::uint32 nameHash = KIV::Hash32("Track");

  static Class* GetMetadata() {
    // Initialised at compile time, so the flag is ready before any run-time code enters this
    // function. The guard built on it lets the property setup run once, while each call returns
    // the same class.
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::ActionContainer<Stats> s_actions;
    static Class s_class(sizeof(Stats), nullptr, 0, "condition_tests::Stats", nullptr, 0, nullptr, nullptr, &s_actions);
    // The size, the indices 0 to 11 and the count passed to SetProperties have to change together
    // when a property is added.
    static Property s_p[12];
    if (build.First()) {
      MakeArrayProperty<GInt>(s_p[0], "Scores", offsetof(Stats, scores), sizeof(scores), false);
      MakeArrayProperty<GReal>(s_p[1], "Times", offsetof(Stats, times), sizeof(times), false);
      MakeArrayProperty<GUInt64>(s_p[2], "Bigs", offsetof(Stats, bigs), sizeof(bigs), false);
      MakeProperty<Phase>(s_p[3], "Phase", offsetof(Stats, phase), sizeof(Phase), false);
      MakeProperty<GBool>(s_p[4], "Flag", offsetof(Stats, flag), sizeof(GBool), false);
      MakeProperty<GChar*>(s_p[5], "Text", offsetof(Stats, text), sizeof(GChar*), false);
      MakeProperty<GWChar*>(s_p[6], "Wide", offsetof(Stats, wide), sizeof(GWChar*), false);
      MakeProperty<GChar[19]>(s_p[7], "Key", offsetof(Stats, key), sizeof(key), false);
      MakeProperty<CObjectId>(s_p[8], "Id", offsetof(Stats, id), sizeof(CObjectId), false);
      MakeProperty<GString>(s_p[9], "Label", offsetof(Stats, label), sizeof(GString), false);
      MakeProperty<GVector3>(s_p[10], "Position", offsetof(Stats, position), sizeof(KIV::GVector3), false);
      // Made as an integer first and then switched to the hash type and handler, in that order.
      // The switch is what lets the operand Track match the stored Hash32 value.
      MakeProperty<GInt>(s_p[11], "NameHash", offsetof(Stats, nameHash), sizeof(KIV::uint32), false);
      s_p[11].SetXmlType(KIV::Metadata::kXmlHash);
      s_p[11].SetTypeHandler(&KIV::Metadata::s_HashMetadataTypeHandler);
      s_class.SetProperties(s_p, 12);
    }
    return &s_class;
  }
};

class StatsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected results below rest on these numbers: the scores give sum 10, count 3, minimum 2
    // and maximum 5, and the times give sum 3.75. Changing one value means reworking the tables.
    for (GInt v : {2, 3, 5}) m_stats.scores.PushBack(v);
    for (GReal v : {1.5f, 2.25f}) m_stats.times.PushBack(v);
    for (GUInt64 v : {GUInt64{1}, ~GUInt64{0}}) m_stats.bigs.PushBack(v);
    // The casts only satisfy the field types. The fields point at string literals, so nothing may
    // write through them. The space after \xE9 also ends the hex escape, which would otherwise
    // take in a following hex digit.
    m_stats.text = const_cast<GChar*>("Caf\xE9 Racer");
    m_stats.wide = const_cast<GWChar*>(u"Wide Open");
    // The registry entry refers to m_stats itself, so tests can change the record and have the
    // next Update see it.
    ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("ConditionTests.Stats", &m_stats, Stats::GetMetadata()));
  }
  // Runs before the fixture and its m_stats are destroyed, so the entry does not outlast its
  // record.
  void TearDown() override { KIV::MetadataRegistry::RemoveEntry("ConditionTests.Stats"); }

  // A query condition made the way data makes it: its four texts, then Init and Update.
  static bool Holds(const char* query, GenericQueryCondition::Aggregation aggregation,
                    GenericQueryCondition::Comparison comparison, const char* operand) {
    // A new condition for each call, so no state passes from one case to the next.
    GenericQueryCondition condition;
    condition.m_Query = query;
    condition.m_Aggregation = aggregation;
    condition.m_Comparison = comparison;
    condition.m_Operand = operand;
    // Init succeeds for a well-formed query even if nothing matches it: the Missing property
    // passes here and fails only in Evaluate. This helper therefore does not suit malformed
    // queries, which have Init return false.
    EXPECT_TRUE(condition.Init()) << query;
    // Update runs the query, and Evaluate answers from what it found, so the order cannot be
    // swapped.
    condition.Update();
    return condition.Evaluate();
  }

  Stats m_stats;
};

using Q = GenericQueryCondition;

TEST_F(StatsFixture, QueryConditionsFoldAndCompareNumbers) {
  struct Case {
    const char* query;
    Q::Aggregation aggregation;
    Q::Comparison comparison;
    const char* operand;
    bool expected;
  };
  // Each aggregation is paired with operands at its boundary: the sum 10 is greater than 9 but not
  // than 10. The sum 1.5 + 2.25 = 3.75 is exact in binary, so testing it with Equal is reliable.
  // If Bigs were compared signed, the all-ones value would count as -1, the maximum would be 1 and
  // the test for greater than 1 would fail. A query without results is false even for a count of
  // at least 0.
  const Case cases[] = {
      {"ConditionTests.Stats/Scores", Q::Sum, Q::Greater, "9", true},
      {"ConditionTests.Stats/Scores", Q::Sum, Q::Greater, "10", false},
      {"ConditionTests.Stats/Scores", Q::Sum, Q::Equal, "10", true},
      {"ConditionTests.Stats/Scores", Q::Count, Q::GreaterOrEqual, "3", true},
      {"ConditionTests.Stats/Scores", Q::Count, Q::Greater, "3", false},
      {"ConditionTests.Stats/Scores", Q::Count, Q::Equal, "three", false},
      {"ConditionTests.Stats/Scores", Q::NoAggregation, Q::Equal, "5", true},  // the last value
      {"ConditionTests.Stats/Scores", Q::Max, Q::Equal, "5", true},
      {"ConditionTests.Stats/Scores", Q::Min, Q::Equal, "2", true},
      {"ConditionTests.Stats/Scores", Q::Min, Q::Less, "2", false},
      {"ConditionTests.Stats/Scores[2]", Q::NoAggregation, Q::NotEqual, "5", false},
      {"ConditionTests.Stats/Scores[2]", Q::NoAggregation, Q::NotEqual, "4", true},
      {"ConditionTests.Stats/Scores", Q::Sum, Q::LessOrEqual, "10", true},
      {"ConditionTests.Stats/Scores", Q::Sum, Q::Undefined, "10", false},
      {"ConditionTests.Stats/Scores", Q::Sum, Q::Greater, "lots", false},  // unreadable operand
      {"ConditionTests.Stats/Scores", static_cast<Q::Aggregation>(9), Q::Greater, "0", false},
      {"ConditionTests.Stats/Times", Q::Sum, Q::Equal, "3.75", true},
      {"ConditionTests.Stats/Times", Q::Max, Q::Greater, "2.2", true},
      {"ConditionTests.Stats/Times", Q::Min, Q::GreaterOrEqual, "1.5", true},
      // Unsigned 64-bit values compare unsigned: the all-ones value is the largest.
      {"ConditionTests.Stats/Bigs", Q::Max, Q::Greater, "1", true},
      {"ConditionTests.Stats/Bigs", Q::Min, Q::Equal, "1", true},
      {"ConditionTests.Stats/NameHash", Q::NoAggregation, Q::Equal, "Track", true},
      {"ConditionTests.Stats/Missing", Q::Count, Q::GreaterOrEqual, "0", false},  // no result at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Holds(c.query, c.aggregation, c.comparison, c.operand), c.expected)
        << c.query << " " << c.aggregation << " " << c.comparison << " " << c.operand;
  }
}

TEST_F(StatsFixture, SignedValuesFoldSigned) {
  // The fixture's scores are cleared first, as their positive values would hide the sign handling.
  // With -1 and -5 the maximum is -1, the minimum -5 and the sum -6; an unsigned fold would make
  // the sum a large positive number.
  m_stats.scores.Clear();
  m_stats.scores.PushBack(-1);
  m_stats.scores.PushBack(-5);
  EXPECT_TRUE(Holds("ConditionTests.Stats/Scores", Q::Max, Q::Equal, "-1"));
  EXPECT_TRUE(Holds("ConditionTests.Stats/Scores", Q::Min, Q::Equal, "-5"));
  EXPECT_TRUE(Holds("ConditionTests.Stats/Scores", Q::Sum, Q::Less, "0"));
  // A sum past the 32-bit range wraps as the register would (and is not undefined).
  m_stats.scores.Clear();
  // 0x7FFFFFFF + 1 wraps to -2147483648, which is below 0, so the comparison holds.
  m_stats.scores.PushBack(0x7FFFFFFF);
  m_stats.scores.PushBack(1);
  EXPECT_TRUE(Holds("ConditionTests.Stats/Scores", Q::Sum, Q::Less, "0"));
}

TEST_F(StatsFixture, CountComparesSignedSoNegativeOperandsHold) {
  // The count is 3. Were it compared unsigned, -1 would become the largest value, so Greater would
  // fail and Less would hold, the reverse of what is expected here.
  EXPECT_TRUE(Holds("ConditionTests.Stats/Scores", Q::Count, Q::Greater, "-1"));
  EXPECT_TRUE(Holds("ConditionTests.Stats/Scores", Q::Count, Q::GreaterOrEqual, "-5"));
  EXPECT_FALSE(Holds("ConditionTests.Stats/Scores", Q::Count, Q::Less, "-1"));
  EXPECT_TRUE(Holds("ConditionTests.Stats/Scores", Q::Count, Q::NotEqual, "-3"));
}

TEST_F(StatsFixture, OtherKindsTestEquality) {
  struct Case {
    const char* query;
    Q::Comparison comparison;
    const char* operand;
    bool expected;
  };
  // An operand that names no enumerator equals nothing, so Equal is false and NotEqual true. The
  // same holds for kinds the condition cannot compare, such as the GString label and the vector,
  // even when the text looks the same as the value. Orderings are not alike across kinds: Greater
  // acts as Equal for the enum and the text, yet it is false for the object id although the ids
  // match.
  const Case cases[] = {
      {"ConditionTests.Stats/Phase", Q::Equal, "Racing", true},
      {"ConditionTests.Stats/Phase", Q::NotEqual, "Racing", false},
      {"ConditionTests.Stats/Phase", Q::Greater, "Racing", true},  // orderings test equality
      {"ConditionTests.Stats/Phase", Q::Equal, "Finished", false},
      {"ConditionTests.Stats/Phase", Q::Equal, "Unknown", false},
      {"ConditionTests.Stats/Phase", Q::NotEqual, "Unknown", true},
      {"ConditionTests.Stats/Flag", Q::Equal, "true", true},
      {"ConditionTests.Stats/Flag", Q::Equal, "0", false},
      {"ConditionTests.Stats/Flag", Q::NotEqual, "false", true},
      {"ConditionTests.Stats/Text", Q::Equal, "caf\xE9 RACER", true},
      {"ConditionTests.Stats/Text", Q::Greater, "CAF\xE9 racer", true},   // behaves as Equal
      {"ConditionTests.Stats/Text", Q::Equal, "CAF\xC9 RACER", false},    // only ASCII letters fold
      {"ConditionTests.Stats/Text", Q::NotEqual, "Bike", true},
      {"ConditionTests.Stats/Wide", Q::Equal, "wide open", true},
      {"ConditionTests.Stats/Wide", Q::LessOrEqual, "wide shut", false},
      {"ConditionTests.Stats/Key", Q::Equal, "POLE", true},
      {"ConditionTests.Stats/Id", Q::Equal, "Player0", true},
      {"ConditionTests.Stats/Id", Q::NotEqual, "Player0", false},
      {"ConditionTests.Stats/Id", Q::NotEqual, "Player1", true},
      {"ConditionTests.Stats/Id", Q::Greater, "Player0", false},
      {"ConditionTests.Stats/Label", Q::Equal, "label", false},  // strings are a kind it does not know
      {"ConditionTests.Stats/Label", Q::NotEqual, "label", true},
      {"ConditionTests.Stats/Position", Q::Equal, "0,0,0", false},
      {"ConditionTests.Stats/Position", Q::NotEqual, "0,0,0", true},
      {"ConditionTests.Stats", Q::Equal, "x", false},  // the record itself
  };
  for (const Case& c : cases) {
    // The aggregation is left out on purpose, so each query is judged by the value it finds and
    // not by a fold over several.
    EXPECT_EQ(Holds(c.query, Q::NoAggregation, c.comparison, c.operand), c.expected)
        << c.query << " " << c.comparison << " " << c.operand;
  }
}

TEST_F(StatsFixture, UpdateFindsDataPublishedAfterInit) {
  Stats later;
  later.scores.PushBack(4);
  GenericQueryCondition condition;
  condition.m_Query = "ConditionTests.Later/Scores";
  condition.m_Aggregation = Q::Sum;
  condition.m_Comparison = Q::Equal;
  condition.m_Operand = "4";
  // Init returns true although the entry does not exist yet: it judges the query's form, not the
  // presence of data. Until the entry is published, Update finds nothing and Evaluate is false.
  EXPECT_TRUE(condition.Init());
  condition.Update();
  EXPECT_FALSE(condition.Evaluate());
  KIV::MetadataRegistry::AddEntry("ConditionTests.Later", &later, Stats::GetMetadata());
  condition.Update();  // one call: runs, finds nothing, compiles again, runs again
  EXPECT_TRUE(condition.Evaluate());
  // The entry refers to the local record, so it is removed before that record goes out of scope.
  KIV::MetadataRegistry::RemoveEntry("ConditionTests.Later");

  // A query that is empty or cut off inside its index makes Init return false. Update may still be
  // called afterwards, and Evaluate then answers false.
  GenericQueryCondition empty;
  EXPECT_FALSE(empty.Init());
  empty.Update();
  EXPECT_FALSE(empty.Evaluate());
  GenericQueryCondition broken;
  broken.m_Query = "ConditionTests.Stats/Scores[";
  EXPECT_FALSE(broken.Init());
  broken.Update();
  EXPECT_FALSE(broken.Evaluate());
}

// --- Composites --------------------------------------------------------------------------------------

// A leaf with a fixed answer that counts its calls.
class FixedCondition : public GenericCondition {
 public:
  // The log and the name are borrowed pointers, so both must outlive the condition. The tests
  // declare the log before the composites and pass literals as names.
  FixedCondition(bool answer, bool initAnswer, std::vector<std::string>* log, const char* name)
      : m_answer(answer), m_initAnswer(initAnswer), m_log(log), m_name(name) {}
  // Logs before answering, so the log shows the visit even when the answer is a failure.
  bool Init() override {
    m_log->push_back(std::string("init ") + m_name);
    return m_initAnswer;
  }
  void Update() override { m_log->push_back(std::string("update ") + m_name); }
  bool Evaluate() override {
    // The entry in the shared log shows that this leaf was asked at all, and in which order, which
    // is how the tests detect that evaluation stopped early.
    m_log->push_back(std::string("evaluate ") + m_name);
    return m_answer;
  }

 private:
  bool m_answer;
  bool m_initAnswer;
  std::vector<std::string>* m_log;
  const char* m_name;
};

// Made through the engine allocator, as the instancers make conditions, so the composite can free it.
GenericCondition* MakeFixed(bool answer, std::vector<std::string>* log, const char* name, bool initAnswer = true) {
  // Placement new builds the object in raw memory from the engine allocator, so the result must
  // not be released with plain delete. The tests hand it to AddSubCondition, and the composite
  // owns it from then on.
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(FixedCondition), "", 0, "", KIV::kAllocObject);
  return new (block) FixedCondition(answer, initAnswer, log, name);
}

TEST(GenericComposites, NotAndOrEvaluateTheirSubConditionsInOrder) {
  std::vector<std::string> log;
  {
    NotGenericCondition notCondition;
    // An empty composite gives a fixed answer: true for Not and And, false for Or.
    EXPECT_TRUE(notCondition.Evaluate());  // nothing to negate
    notCondition.AddSubCondition(MakeFixed(true, &log, "a"));
    notCondition.AddSubCondition(MakeFixed(false, &log, "b"));
    // The first sub-condition is true, so the result is false. The second is never asked, as the
    // log with its single entry shows.
    EXPECT_FALSE(notCondition.Evaluate());  // the first only
    EXPECT_EQ(log, (std::vector<std::string>{"evaluate a"}));

    AndGenericCondition andCondition;
    EXPECT_TRUE(andCondition.Evaluate());
    OrGenericCondition orCondition;
    EXPECT_FALSE(orCondition.Evaluate());

    // Cleared so that the final comparison covers And and Or alone. And stops at d, the first
    // false answer, and Or stops at g, the first true one, so e and h must be missing from the
    // log.
    log.clear();
    andCondition.AddSubCondition(MakeFixed(true, &log, "c"));
    andCondition.AddSubCondition(MakeFixed(false, &log, "d"));
    andCondition.AddSubCondition(MakeFixed(true, &log, "e"));
    EXPECT_FALSE(andCondition.Evaluate());
    orCondition.AddSubCondition(MakeFixed(false, &log, "f"));
    orCondition.AddSubCondition(MakeFixed(true, &log, "g"));
    orCondition.AddSubCondition(MakeFixed(true, &log, "h"));
    EXPECT_TRUE(orCondition.Evaluate());
    EXPECT_EQ(log, (std::vector<std::string>{"evaluate c", "evaluate d", "evaluate f", "evaluate g"}));
  }  // the composites free their sub-conditions (a leak would fail the sanitizer build)
}

TEST(GenericComposites, InitVisitsEverySubConditionAndUpdatePassesOn) {
  std::vector<std::string> log;
  AndGenericCondition composite;
  EXPECT_TRUE(composite.Init());  // none: all succeeded
  composite.AddSubCondition(MakeFixed(true, &log, "a", false));
  composite.AddSubCondition(MakeFixed(true, &log, "b", true));
  // Unlike Evaluate, Init does not stop at the first failure: a fails, b is still initialised, and
  // the composite returns false. Update then reaches both, despite the failed Init.
  EXPECT_FALSE(composite.Init());
  composite.Update();
  EXPECT_EQ(log, (std::vector<std::string>{"init a", "init b", "update a", "update b"}));
  // The base class used by itself answers false to both calls.
  GenericCondition root;
  EXPECT_FALSE(root.Init());
  EXPECT_FALSE(root.Evaluate());
}

// --- Reflection ----------------------------------------------------------------------------------------

TEST(GenericConditionMetadata, TheFamilyIsKnownByConditionType) {
  // The root class names the property that holds each object's type. Both the registry of the
  // family and the text reader below depend on this key.
  const Class* root = GenericCondition::GetMetadata();
  EXPECT_STREQ(root->GetName(), "GenericCondition");
  EXPECT_STREQ(root->GetTypeKeyPropertyName(), "ConditionType");
  ASSERT_NE(root->GetProperty("ConditionType"), nullptr);
  EXPECT_EQ(root->GetProperty("ConditionType")->GetXmlType(), KIV::Metadata::kXmlUInt64);

  struct Case {
    const char* name;
    const Class* cls;
    const CObjectId& id;
    bool instancer;
  };
  // The composite base is the one class without an instancer, since it only carries the shared
  // sub-condition list. The others must have one to be created from data by name.
  const Case cases[] = {
      {"GenericQueryCondition", GenericQueryCondition::GetMetadata(), GetGenericQueryConditionId(), true},
      {"GenericCompositeCondition", GenericCompositeCondition::GetMetadata(), GetGenericCompositeConditionId(), false},
      {"Not", NotGenericCondition::GetMetadata(), GetNotConditionId(), true},
      {"And", AndGenericCondition::GetMetadata(), GetAndConditionId(), true},
      {"Or", OrGenericCondition::GetMetadata(), GetOrConditionId(), true},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.cls->GetName(), c.name);
    EXPECT_EQ(c.id, CObjectId(c.name));
    // The lookup uses the 64-bit hash of the class name, the same key the reader computes from a
    // ConditionType attribute, so renaming a class changes what existing data can refer to.
    EXPECT_EQ(root->FindInFamily(KIV::Hash64(c.name)), c.cls) << c.name;
    EXPECT_EQ(c.cls->GetInstancer() != nullptr, c.instancer) << c.name;
  }
  EXPECT_EQ(GetGenericConditionId(), CObjectId("GenericCondition"));

  // The dynamic type of a condition is found through its ConditionType.
  AndGenericCondition andCondition;
  GenericCondition* asRoot = &andCondition;
  // The pointer's static type is the root, so only the object's own ConditionType can lead to the
  // And class.
  EXPECT_EQ(root->ResolveType(asRoot, nullptr), AndGenericCondition::GetMetadata());
  EXPECT_EQ(*andCondition.GetConditionType(), GetAndConditionId());

  const Property* sub = GenericCompositeCondition::GetMetadata()->GetProperty("SubCondition");
  ASSERT_NE(sub, nullptr);
  // Indirect means the array's elements are pointers to conditions, not conditions stored in
  // place. The text reader relies on this when it copies a child's address into an element.
  EXPECT_EQ(sub->GetXmlType(), KIV::Metadata::kXmlStruct);
  EXPECT_EQ(sub->GetClass(), root);
  EXPECT_TRUE(sub->IsIndirect());
  const Property* aggregation = GenericQueryCondition::GetMetadata()->GetProperty("Aggregation");
  ASSERT_NE(aggregation, nullptr);
  EXPECT_EQ(aggregation->GetXmlType(), KIV::Metadata::kXmlEnum);
  // Finding by number fixes the pairs: 4 is Count and 2 is GreaterOrEqual. Inserting an enumerator
  // before them would break this check.
  EXPECT_STREQ(aggregation->GetEnum()->FindByValue(4)->name, "Count");
  EXPECT_STREQ(GenericQueryCondition::GetMetadata()->GetProperty("Comparison")->GetEnum()->FindByValue(2)->name,
               "GreaterOrEqual");
}

// --- A condition tree read from text ---------------------------------------------------------------

// A small reader of nested elements with attributes (the shape of the game's XML data), filling
// reflected records through their metadata alone: the class of each element comes from its
// "ConditionType" (the family's type key), attributes set properties by name, child elements are
// appended to the array property they name.
class ReflectedTextReader {
 public:
  // Only the pointer is kept, so the text must be null-terminated and outlive the reader.
  explicit ReflectedTextReader(const char* text) : m_p(text) {}

  // The object of the first element, of a class of root's family; null on any error.
  void* Read(const Class* root) {
    SkipBlanks();
    // The outermost tag may have any name, because nothing compares it with a property; only its
    // closing tag has to match. The caller owns the returned object and frees it with
    // DestroyGenericCondition.
    return ReadElement(root, nullptr);
  }

 private:
  struct Attribute {
    std::string name;
    std::string value;
  };

  void SkipBlanks() {
    while (*m_p == ' ' || *m_p == '\n' || *m_p == '\t' || *m_p == '\r') ++m_p;
  }
  std::string Name() {
    // Returns an empty string when no name character stands here, which the attribute loop takes
    // as an error. The cast to unsigned char is required because isalnum is undefined for negative
    // values, which a plain char can hold for bytes above 127.
    const char* start = m_p;
    while (std::isalnum(static_cast<unsigned char>(*m_p)) || *m_p == '_') ++m_p;
    return std::string(start, m_p);
  }

  // Reads "<tag a="v" ...>children</tag>" or "<tag .../>". elementName receives the tag.
  void* ReadElement(const Class* family, std::string* elementName) {
    if (*m_p++ != '<') return nullptr;
    const std::string tag = Name();
    if (elementName != nullptr) *elementName = tag;
    // Attributes are collected before any is applied, because the class that defines the
    // properties is known only once the type key has been seen, and the key may stand anywhere
    // among them.
    std::vector<Attribute> attributes;
    for (;;) {
      SkipBlanks();
      if (*m_p == '/' || *m_p == '>' || *m_p == '\0') break;
      Attribute a{Name(), {}};
      // The tests run left to right and step past each character they accept, so after success m_p
      // stands on the first character of the value. No blanks are allowed around the equals sign.
      if (a.name.empty() || *m_p++ != '=' || *m_p++ != '"') return nullptr;
      while (*m_p != '"' && *m_p != '\0') a.value += *m_p++;
      if (*m_p++ != '"') return nullptr;
      attributes.push_back(a);
    }
    // Without a type key the element gets the family's own class. A type the family does not know,
    // such as Xor, leaves no class, so no object is created and null is returned.
    const Class* cls = family;
    for (const Attribute& a : attributes) {
      if (a.name == family->GetTypeKeyPropertyName()) cls = family->FindInFamily(KIV::Hash64(a.value.c_str()));
    }
    void* object = cls != nullptr ? cls->CreateInstance() : nullptr;
    if (object == nullptr) return nullptr;
    for (const Attribute& a : attributes) {
      // The type key has already chosen the class and is not parsed as a property value.
      if (a.name == family->GetTypeKeyPropertyName()) continue;
      const Property* property = cls->GetProperty(a.name.c_str());
      // Parsing writes straight into the object's field. An unknown property name or an unreadable
      // value, such as Lots for the aggregation, gives up the whole object, including fields
      // already set.
      if (property == nullptr || property->ParseValue(property->GetDataPtr(object, 0), a.value.c_str()) == nullptr) {
        return Fail(object);
      }
    }
    if (*m_p == '/') {
      m_p += 2;  // "/>"
      return object;
    }
    ++m_p;  // '>'
    for (;;) {
      SkipBlanks();
      if (m_p[0] == '<' && m_p[1] == '/') break;
      std::string childTag;
      // The child's property is named by its tag; its class is that property's structure class.
      const char* save = m_p;
      ++m_p;
      const std::string peek = Name();
      // ReadElement expects to start on the opening bracket, so the position goes back after the
      // look ahead at the tag.
      m_p = save;
      const Property* property = cls->GetProperty(peek.c_str());
      // Only a property with a structure class can take a child element. This refuses both a tag
      // that names no property, such as Child, and one that names a plain value.
      if (property == nullptr || property->GetClass() == nullptr) return Fail(object);
      void* child = ReadElement(property->GetClass(), &childTag);
      // The failed child has already freed what it built, so only this object and the children
      // attached so far are left to destroy.
      if (child == nullptr) return Fail(object);
      // The array grows by one and the new child goes into the last element, which keeps the
      // children in the order of the text. With two children present, n is 2, the size becomes 3
      // and the pointer is written to index 2.
      const int n = property->GetCount(object);
      if (!property->Resize(object, n + 1)) return Fail(object);
      std::memcpy(property->GetDataPtr(object, n), &child, sizeof(child));
    }
    m_p += 2;
    // The closing tag must repeat the opening one. By now the children hang on the object, so Fail
    // releases the finished subtree with it.
    if (Name() != tag || *m_p++ != '>') return Fail(object);
    return object;
  }

  static void* Fail(void* object) {
    // Destroying the object also frees its attached children. The cast requires that the pointer
    // came from a class of the condition family, and the null result lets callers return the call
    // directly.
    DestroyGenericCondition(static_cast<GenericCondition*>(object));
    return nullptr;
  }

  const char* m_p;
};

TEST_F(StatsFixture, AConditionTreeReadFromTextEvaluatesOverARegistryEntry) {
  const char* text = R"(
    <Condition ConditionType="And">
      <SubCondition ConditionType="GenericQueryCondition" Aggregation="Sum" Comparison="Greater" Operand="9"
                    Query="ConditionTests.Stats/Scores"/>
      <SubCondition ConditionType="Or">
        <SubCondition ConditionType="GenericQueryCondition" Aggregation="NoAggregation" Comparison="Equal"
                      Operand="Finished" Query="ConditionTests.Stats/Phase"/>
        <SubCondition ConditionType="Not">
          <SubCondition ConditionType="GenericQueryCondition" Aggregation="Count" Comparison="Less" Operand="3"
                        Query="ConditionTests.Stats/Times"/>
        </SubCondition>
      </SubCondition>
    </Condition>)";
  ReflectedTextReader reader(text);
  GenericCondition* tree = static_cast<GenericCondition*>(reader.Read(GenericCondition::GetMetadata()));
  ASSERT_NE(tree, nullptr);
  // The type is checked before the downcasts below, which are unchecked: a wrong class would make
  // the member access undefined.
  ASSERT_EQ(*tree->GetConditionType(), GetAndConditionId());
  auto* andNode = static_cast<AndGenericCondition*>(tree);
  ASSERT_EQ(andNode->m_SubCondition.Count(), 2);
  auto* leaf = static_cast<GenericQueryCondition*>(andNode->m_SubCondition[0]);
  EXPECT_EQ(leaf->m_Aggregation, Q::Sum);
  EXPECT_EQ(leaf->m_Comparison, Q::Greater);
  EXPECT_STREQ(leaf->m_Query.c_str(), "ConditionTests.Stats/Scores");

  // Init is called once for the whole tree, while every change to the record needs an Update
  // before Evaluate can reflect it.
  ASSERT_TRUE(tree->Init());
  tree->Update();
  EXPECT_FALSE(tree->Evaluate());  // sum 10 > 9, but racing and only two times
  // Count is now 3, so the test for less than 3 fails, Not turns that into true, and Or holds
  // although the phase is still Racing.
  m_stats.times.PushBack(3.0f);
  tree->Update();
  EXPECT_TRUE(tree->Evaluate());  // three times now
  // Back to one time, so the Not branch is false again. The phase set on the next line makes the
  // other branch of Or true, which shows that either branch is enough.
  m_stats.times.Resize(1);
  m_stats.phase = Phase::Finished;
  tree->Update();
  EXPECT_TRUE(tree->Evaluate());
  // The scores are now 1, 3 and 5. Their sum 9 is not greater than 9, so And is false although its
  // Or branch still holds.
  m_stats.scores[0] = 1;  // sum 9
  tree->Update();
  EXPECT_FALSE(tree->Evaluate());
  DestroyGenericCondition(tree);  // the whole tree goes (the sanitizer build checks nothing leaks)
}

TEST(ReflectedTextReader, BadTextGivesNoTreeAndLeaksNothing) {
  // Each text fails at a different stage: an unknown condition type, an unreadable enumerator
  // inside a child, a child tag that is no property of the class, and a closing tag that does not
  // match. In the last three the And object already exists and must be freed on the way out.
  const char* texts[] = {
      R"(<Condition ConditionType="Xor"/>)",
      R"(<Condition ConditionType="And"><SubCondition ConditionType="GenericQueryCondition" Aggregation="Lots"/></Condition>)",
      R"(<Condition ConditionType="And"><Child ConditionType="Or"/></Condition>)",
      R"(<Condition ConditionType="And"><SubCondition ConditionType="Or"/></Wrong>)",
  };
  for (const char* text : texts) {
    ReflectedTextReader reader(text);
    EXPECT_EQ(reader.Read(GenericCondition::GetMetadata()), nullptr) << text;
  }
}

}  // namespace condition_tests
