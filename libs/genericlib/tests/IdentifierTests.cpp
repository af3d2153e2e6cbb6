// Identifier rules (CObjectId, CObjectIdLess, ParseIdList) and class identifiers (ClassID).
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/ClassID.h"
#include "kiv/core/TString.h"

// Pins down how names turn into 64-bit identifiers and how class records answer ancestry questions
// with them. The identifier tests build values from literals, strings and raw integers, then
// compare the two 32-bit words, the ordering and the folded hash. The list tests split text on a
// delimiter set and expect one appended identifier per token. The class tests link ClassID objects
// through parent pointers held in m_Base and ask IsA, which matches the object's own identifier or
// one found up the parent links. Those pointers refer to the other locals, so parents have to be
// alive whenever IsA runs.
static_assert(CObjectId() == KIV::kEmptyObjectId);
static_assert(CObjectId("Name") == CObjectId::FromUInt64(KIV::Hash64("Name")), "identifiers of literals fold at compile time");

TEST(CObjectIdRules, EmptyAndNullNamesAreTheFixedEmptyValue) {
  // Both objects are named "x" first, so the check shows that a null or empty name overwrites an
  // earlier value rather than leaving it in place.
  CObjectId fromNull;
  fromNull.FromName("x").FromName(nullptr);
  CObjectId fromEmpty;
  fromEmpty.FromName("x").FromName("");
  const CObjectId fromEmptyString(KIV::TString<char>(""));
  const CObjectId candidates[] = {CObjectId(), fromNull, fromEmpty, fromEmptyString, KIV::kEmptyObjectId,
                                  CObjectId(static_cast<const char*>(nullptr))};
  for (const CObjectId& id : candidates) {
    // The empty identifier is a fixed nonzero number, so a test against zero does not detect it.
    // Its high word is 0x33FF64F1 and its low word 0x32C2B49D.
    EXPECT_EQ(id.ToUInt64(), 0x33FF64F132C2B49DULL);
    EXPECT_EQ(id.m_high, 0x33FF64F1u);
    EXPECT_EQ(id.m_low, 0x32C2B49Du);
    EXPECT_TRUE(id.EqualsName(""));
    EXPECT_TRUE(id.EqualsName(nullptr));
    EXPECT_FALSE(id.EqualsName("a"));
    EXPECT_TRUE(id.IsEmpty());
  }
}

TEST(CObjectIdRules, NameValueIsTheEngineHashWithoutFolding) {
  EXPECT_EQ(CObjectId("IModule").ToUInt64(), KIV::Hash64("IModule"));
  // No case folding or trimming takes place before hashing, so names that differ by case or by a
  // leading blank are different identifiers.
  EXPECT_NE(CObjectId("abc"), CObjectId("ABC"));
  EXPECT_NE(CObjectId("a"), CObjectId(" a"));
  EXPECT_FALSE(CObjectId("a").IsEmpty());
  EXPECT_TRUE(CObjectId("Release").EqualsName("Release"));
  EXPECT_FALSE(CObjectId("Release").EqualsName("release"));
}

TEST(CObjectIdRules, AssignmentFormsAgree) {
  CObjectId id;
  // AssignName returns the full 64-bit value, while FromTStringValue further down returns just the
  // low 32 bits of the same hash.
  EXPECT_EQ(id.AssignName("STATE_CHANGED"), KIV::Hash64("STATE_CHANGED"));
  EXPECT_EQ(id, CObjectId("STATE_CHANGED"));

  const KIV::TString<char> name("UPDATE_NEEDED");
  CObjectId fromString;
  EXPECT_EQ(&fromString.FromString(name), &fromString);
  EXPECT_EQ(fromString, CObjectId("UPDATE_NEEDED"));
  CObjectId lowOnly;
  EXPECT_EQ(lowOnly.FromTStringValue(name), static_cast<KIV::uint32>(KIV::Hash64("UPDATE_NEEDED")));

  // A string with fixed 32-character storage has to hash like a growable one: the text counts, not
  // the container.
  const KIV::TString<char, KIV::FixedArray<char, 32>> fixedName("UPDATE_NEEDED");
  EXPECT_EQ(CObjectId(fixedName), fromString);

  CObjectId copy;
  copy.CopyFrom(fromString);
  EXPECT_EQ(copy, fromString);
  // Going through a reference still assigns the object to itself, which must leave the value
  // intact.
  CObjectId& self = copy;
  copy = self;
  EXPECT_EQ(copy, fromString);
}

// Each unequal pair differs in one word alone, so a comparison that skipped either the high or the
// low word would fail here.
TEST(CObjectIdRules, EqualityComparesBothWords) {
  const CObjectId a = CObjectId::FromUInt64(0x0000000100000002ULL);
  EXPECT_NE(a, CObjectId::FromUInt64(0x0000000200000002ULL));
  EXPECT_NE(a, CObjectId::FromUInt64(0x0000000100000003ULL));
  EXPECT_EQ(a, CObjectId::FromUInt64(0x0000000100000002ULL));
}

TEST(CObjectIdRules, LessOrdersHighWordFirstUnsigned) {
  struct Case {
    KIV::uint64 a, b;
    bool less;
  };
  // In the first row the high words 1 and 2 decide, although the low word 0xFFFFFFFF is larger
  // than 0. The fourth row compares equal values and expects false, as std::sort requires of a
  // strict ordering.
  const Case cases[] = {
      {0x00000001FFFFFFFFULL, 0x0000000200000000ULL, true},
      {0x0000000200000000ULL, 0x00000001FFFFFFFFULL, false},
      {0x0000000500000001ULL, 0x0000000500000002ULL, true},
      {0x0000000500000002ULL, 0x0000000500000002ULL, false},
      {0x7FFFFFFF00000000ULL, 0x8000000000000000ULL, true},   // unsigned high words
      {0x0000000080000000ULL, 0x000000007FFFFFFFULL, false},  // unsigned low words
  };
  const CObjectIdLess less;
  for (const Case& c : cases) {
    EXPECT_EQ(less(CObjectId::FromUInt64(c.a), CObjectId::FromUInt64(c.b)), c.less) << std::hex << c.a << " " << c.b;
  }

  std::vector<CObjectId> ids;
  for (const char* name : {"IModule", "DataQueryModule", "", "Behaviour", "ViewController", "GapBehaviour"}) {
    ids.push_back(CObjectId(name));
  }
  std::sort(ids.begin(), ids.end(), CObjectIdLess());
  // The strict comparison also proves that the six names, the empty one included, have six
  // distinct values, and that the ordering agrees with comparing the 64-bit numbers.
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1].ToUInt64(), ids[i].ToUInt64());
}

TEST(CObjectIdRules, HashFoldsTheWords) {
  // The hash is the high word XOR the low word: 0x33FF64F1 ^ 0x32C2B49D = 0x013DD06C. In the last
  // case 0xFFFF0000 ^ 0xFFFFFFFF leaves 0x0000FFFF.
  EXPECT_EQ(CObjectId().GetHash(), 0x013DD06Cu);
  EXPECT_EQ(CObjectId::FromUInt64(0x1234567800000000ULL).GetHash(), 0x12345678u);
  EXPECT_EQ(CObjectId::FromUInt64(0xFFFF0000FFFFFFFFULL).GetHash(), 0x0000FFFFu);
}

TEST(ParseIdListTests, TokensBecomeIdentifiersInOrder) {
  struct Case {
    const char* text;
    const char* delimiters;
    std::vector<const char*> tokens;
  };
  // Runs of delimiters, and those at either end, yield no empty tokens. A null or empty delimiter
  // set makes the whole text one token, and null text gives no tokens yet still counts as success.
  const Case cases[] = {
      {"a,b", ",", {"a", "b"}},
      {",a,,b,", ",", {"a", "b"}},
      {"a b;;c", " ;", {"a", "b", "c"}},
      {"a,b", nullptr, {"a,b"}},
      {"a,b", "", {"a,b"}},
      {"", ",", {}},
      {",,,", ",", {}},
      {nullptr, ",", {}},
  };
  for (const Case& c : cases) {
    KIV::CGrowableArray<CObjectId> out;
    EXPECT_TRUE(ParseIdList(out, c.text, c.delimiters));
    ASSERT_EQ(out.Count(), static_cast<int>(c.tokens.size())) << (c.text ? c.text : "(null)");
    for (int i = 0; i < out.Count(); ++i) EXPECT_EQ(out[i], CObjectId(c.tokens[static_cast<size_t>(i)]));
  }
}

TEST(ParseIdListTests, AppendsAndUsesAtMostFifteenDelimiters) {
  KIV::CGrowableArray<CObjectId> out;
  out.PushBack(CObjectId("first"));
  // The 16th delimiter ('p') is beyond the set and stays part of the token.
  ASSERT_TRUE(ParseIdList(out, "xpy", "abcdefghijklmnop"));
  ASSERT_EQ(out.Count(), 2);
  EXPECT_EQ(out[0], CObjectId("first"));
  EXPECT_EQ(out[1], CObjectId("xpy"));
  // 'o' is the 15th delimiter and still splits, so "xoy" adds two entries to the two already held,
  // making four.
  ASSERT_TRUE(ParseIdList(out, "xoy", "abcdefghijklmnop"));
  ASSERT_EQ(out.Count(), 4);
  EXPECT_EQ(out[2], CObjectId("x"));
  EXPECT_EQ(out[3], CObjectId("y"));
}

// --- class identifiers

TEST(ClassIDTests, RootClassKeepsOneNullParent) {
  const ClassID root("IModule", nullptr);
  ASSERT_EQ(root.m_Base.Count(), 1);
  EXPECT_EQ(root.m_Base.Capacity(), 1);
  // A root stores its null parent as a real entry, so code that walks m_Base has to expect null
  // pointers. The empty identifier does not match that entry either.
  EXPECT_EQ(root.m_Base[0], nullptr);
  EXPECT_TRUE(root.IsA(CObjectId("IModule")));
  EXPECT_FALSE(root.IsA(CObjectId("IDataQueryModule")));
  EXPECT_FALSE(root.IsA(CObjectId()));
}

TEST(ClassIDTests, IsAAcrossTwoParents) {
  const ClassID iModule("IModule", nullptr);
  const ClassID iQuery("IDataQueryModule", &iModule);
  const ClassID iRegistry("IDataRegistryModule", &iModule);
  // IModule is reachable twice here, directly and through iQuery. Capacity equals the number of
  // parents passed, two here and one for iQuery.
  const ClassID queryModule(KIV::TString<char>("DataQueryModule"), &iModule, &iQuery);
  const ClassID registryModule("DataRegistryModule", &iRegistry);

  ASSERT_EQ(queryModule.m_Base.Count(), 2);
  EXPECT_EQ(queryModule.m_Base.Capacity(), 2);
  EXPECT_EQ(queryModule.m_Base[0], &iModule);
  EXPECT_EQ(queryModule.m_Base[1], &iQuery);
  EXPECT_EQ(iQuery.m_Base.Capacity(), 1);

  struct Case {
    const ClassID* cls;
    const char* name;
    bool isA;
  };
  // The false rows cover siblings and the downward direction: iQuery is not a DataQueryModule,
  // although DataQueryModule is an IDataQueryModule.
  const Case cases[] = {
      {&queryModule, "DataQueryModule", true},   {&queryModule, "IDataQueryModule", true},
      {&queryModule, "IModule", true},           {&queryModule, "IDataRegistryModule", false},
      {&queryModule, "DataRegistryModule", false}, {&registryModule, "IModule", true},
      {&registryModule, "IDataRegistryModule", true}, {&registryModule, "IDataQueryModule", false},
      {&iQuery, "DataQueryModule", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.cls->IsA(CObjectId(c.name)), c.isA) << c.name;
  EXPECT_TRUE(queryModule.IsA(iQuery));
}

TEST(ClassIDTests, SecondParentsAncestryIsFoundPastANullFirstParent) {
  const ClassID base("Behaviour", nullptr);
  const ClassID common("CommonFillOverprintBehaviour", &base);
  // The null comes first, so a search that stopped at the first null parent would miss both common
  // and, one level higher, base.
  const ClassID twoParents("Twin", nullptr, &common);
  EXPECT_TRUE(twoParents.IsA(CObjectId("Behaviour")));
  EXPECT_TRUE(twoParents.IsA(CObjectId("CommonFillOverprintBehaviour")));
  EXPECT_FALSE(twoParents.IsA(CObjectId("Other")));
}

TEST(ClassIDTests, ChildBuiltBeforeItsParentSeesItOnceBuilt) {
  const ClassID grandparent("ViewController", nullptr);
  alignas(ClassID) unsigned char parentStorage[sizeof(ClassID)];
  // The address is fixed before an object lives there, as can happen with statics whose
  // construction order is not settled. The constructor may store this pointer but must not follow
  // it; IsA is asked after the placement new below.
  const ClassID* parent = reinterpret_cast<const ClassID*>(parentStorage);
  const ClassID child("EndLapOverprintBehaviour", parent);  // nothing of the parent is read here
  ClassID* built = new (parentStorage) ClassID("CommonFillOverprintBehaviour", &grandparent);
  EXPECT_TRUE(child.IsA(CObjectId("CommonFillOverprintBehaviour")));
  EXPECT_TRUE(child.IsA(CObjectId("ViewController")));
  // Placement new needs this explicit destructor call. The child is destroyed later, at the end of
  // the scope, so its destructor must not read the parent.
  built->~ClassID();
}

TEST(ClassIDTests, ImplementationWithItsInterfacesName) {
  const ClassID iface("IMenuCheatModule", nullptr);
  const ClassID impl("IMenuCheatModule", &iface);
  // The two records are different objects with equal identifiers, so an identifier alone cannot
  // tell the implementation from its interface.
  EXPECT_EQ(impl.m_id, iface.m_id);
  EXPECT_TRUE(impl.IsA(CObjectId("IMenuCheatModule")));
}

TEST(ClassIDTests, ConstructionFormsAndInitEmpty) {
  const ClassID parent("Parent", nullptr);
  const ClassID fromId = ClassID::FromId(CObjectId("Child"), &parent);
  const ClassID fromString(KIV::TString<char>("Child"), &parent);
  const ClassID fromEmptyName("", &parent);
  EXPECT_EQ(fromId.m_id, CObjectId("Child"));
  EXPECT_EQ(fromString.m_id, fromId.m_id);
  EXPECT_TRUE(fromEmptyName.m_id.IsEmpty());
  EXPECT_TRUE(fromId.IsA(CObjectId("Parent")));
  const ClassID two = ClassID::FromTString("Two", &parent, &fromId);
  EXPECT_EQ(two.m_Base.Count(), 2);

  ClassID empty("Something", &parent);
  // InitEmpty drops the parents as well as the name: no entries, no capacity and a null data
  // pointer, the same state as a default-constructed ClassID. IsA("Parent") therefore turns false.
  empty.InitEmpty();
  EXPECT_TRUE(empty.m_id.IsEmpty());
  EXPECT_EQ(empty.m_Base.Count(), 0);
  EXPECT_EQ(empty.m_Base.Capacity(), 0);
  EXPECT_EQ(empty.m_Base.Data(), nullptr);
  EXPECT_FALSE(empty.IsA(CObjectId("Parent")));
  const ClassID defaulted;
  EXPECT_TRUE(defaulted.m_id.IsEmpty());
  EXPECT_EQ(defaulted.m_Base.Data(), nullptr);
}
