// The shared searches over small sorted tables, the id arrays, the class identifiers by name and
// the text helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gamelib/race/ParticipantId.h"
#include "screens/common/SmallHelpers.h"

namespace common_helper_tests {

using Screens::Name64;

// Identifiers whose unsigned order differs from their signed order: the high bit set on one.
std::vector<CObjectId> SortedIds(std::initializer_list<KIV::uint64> values) {
  // The searches under test need ascending input, so callers may list the values in any order.
  std::vector<CObjectId> ids;
  for (KIV::uint64 v : values) ids.push_back(CObjectId::FromUInt64(v));
  std::sort(ids.begin(), ids.end(), CObjectIdLess());
  return ids;
}

TEST(SortedSearches, LowerBoundAndExactSearchesOnEmptyOneManyAndTheEnds) {
  const std::vector<CObjectId> many = SortedIds({5, 9, 0x8000000000000001ull, 0x100000000ull, 2});
  // 2, 5, 9, 0x100000000 (high word 1), 0x8000000000000001 (high word above every other).
  ASSERT_EQ(many.back(), CObjectId::FromUInt64(0x8000000000000001ull));
  const std::vector<CObjectId> one = SortedIds({7});
  // lower is the index of the first id not below the key, or the count when all are below it. In
  // 2, 5, 9 the key 6 gives 2, the place of 9; in the single 7 the key 8 gives 1.
  const struct {
    const std::vector<CObjectId>* ids;
    KIV::uint64 key;
    int lower;
    bool found;
  } cases[] = {
      {&one, 7, 0, true},
      {&one, 3, 0, false},
      {&one, 8, 1, false},
      {&many, 1, 0, false},                     // before the first
      {&many, 2, 0, true},                      // the first
      {&many, 6, 2, false},                     // between
      {&many, 0x100000000ull, 3, true},         // ordered by its high word
      {&many, 0x8000000000000001ull, 4, true},  // the last: unsigned, not signed
      {&many, 0xFFFFFFFFFFFFFFF0ull, 5, false}, // past the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const CObjectId key = CObjectId::FromUInt64(c.key);
    const int count = static_cast<int>(c.ids->size());
    EXPECT_EQ(Screens::LowerBoundByObjectId8(c.ids->data(), count, key), c.lower);
    std::vector<Screens::IdPointer> table;
    // Each entry points at the id it was made from, so a hit can be checked by reading the key
    // back through the pointer. The cast only fits the pointer's type; nothing is written, and the
    // vector does not change while the table is in use.
    for (const CObjectId& id : *c.ids) table.push_back({id, const_cast<CObjectId*>(&id)});
    void* found = Screens::FindPointerById(table.data(), count, key);
    EXPECT_EQ(found != nullptr, c.found);
    if (found != nullptr) {
      EXPECT_EQ(*static_cast<CObjectId*>(found), key);
    }
  }
  // With a count of 0 the table must not be read at all, so a null pointer is accepted.
  EXPECT_EQ(Screens::LowerBoundByObjectId8(nullptr, 0, CObjectId("x")), 0);
  EXPECT_EQ(Screens::FindPointerById(nullptr, 0, CObjectId("x")), nullptr);
}

TEST(SortedSearches, NamesAreFoundExactlyOrGiveTheCount) {
  const Name64 names[] = {Name64("Alpha"), Name64("Beta"), Name64("Gamma")};
  EXPECT_EQ(Screens::FindSortedName64(names, 3, "Alpha"), 0);
  EXPECT_EQ(Screens::FindSortedName64(names, 3, "Gamma"), 2);
  // A name that is only the beginning of a stored one is no match. Absence is reported as the
  // count, here 3, not as a negative number.
  EXPECT_EQ(Screens::FindSortedName64(names, 3, "Bet"), 3);
  EXPECT_EQ(Screens::FindSortedName64(names, 3, "Zeta"), 3);
  // On an empty table 0 means absent, not the first entry, so a caller has to compare the result
  // with the count before using it as an index.
  EXPECT_EQ(Screens::FindSortedName64(names, 0, "Alpha"), 0);
}

TEST(SortedSearches, InsertKeepsTheOrderAndRefusesADuplicate) {
  KIV::CGrowableArray<CObjectId> ids;
  const KIV::uint64 values[] = {40, 0x8000000000000000ull, 10, 30, 20};
  // The second member of the result tells whether the id went in, the first where it stands. The
  // order becomes 10, 20, 30, 40 and then the id with the high bit, which puts 30 at index 2.
  for (KIV::uint64 v : values) EXPECT_TRUE(Screens::InsertSortedId(ids, CObjectId::FromUInt64(v)).second);
  const auto again = Screens::InsertSortedId(ids, CObjectId::FromUInt64(30));
  EXPECT_FALSE(again.second);
  EXPECT_EQ(again.first, 2);
  ASSERT_EQ(ids.Count(), 5);
  // The comparison is strict, so a duplicate that slipped in would fail here as well as a wrong
  // order.
  for (int i = 1; i < ids.Count(); ++i) EXPECT_LT(ids[i - 1].ToUInt64(), ids[i].ToUInt64());
  EXPECT_EQ(ids[4], CObjectId::FromUInt64(0x8000000000000000ull));

  KIV::CGrowableArray<KIV::int32> numbers;
  // Unlike the ids, these compare as signed numbers: -3 goes before 0, and 5 ends up at index 2.
  for (int v : {5, -3, 12, 0}) EXPECT_TRUE(Screens::InsertSortedInt(numbers, v).second);
  const auto present = Screens::InsertSortedInt(numbers, 5);
  EXPECT_FALSE(present.second);
  EXPECT_EQ(present.first, 2);
  // A value above all others goes in at the old count, 4.
  EXPECT_EQ(Screens::InsertSortedInt(numbers, 100), std::make_pair(4, true));
  const std::vector<int> expected = {-3, 0, 5, 12, 100};
  EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.end()), expected);
}

TEST(SortedSearches, NamedParametersAreFoundOrInsertedInNameOrder) {
  Screens::NamedParameterMap map;
  map.At("Title")->SetInt(1);
  map.At("Desc")->SetInt(2);
  map.At("MaxLenText")->SetInt(3);
  // At both finds and inserts. This second call must return the existing entry, which the count of
  // 3 on the next line confirms.
  EXPECT_EQ(map.At("Title")->GetInt(), 1) << "an existing name keeps its value";
  ASSERT_EQ(map.Count(), 3);
  // Ordered by name and not by insertion: Desc, MaxLenText, Title.
  EXPECT_EQ(map.GetAt(0).name, Screens::Name16("Desc"));
  EXPECT_EQ(map.GetAt(2).name, Screens::Name16("Title"));
  // This lookup adds a fourth entry, so it has to come after the checks of the count and the
  // positions.
  EXPECT_TRUE(map.At("Text")->IsEmpty()) << "a new entry's value is empty";
  // Find never inserts: an unknown name gives null where At would have made an entry.
  EXPECT_EQ(map.Find("Nothing"), nullptr);
  EXPECT_EQ(map.Find("Desc")->GetInt(), 2);
}

TEST(IdArrays, IndexContainsAndSearchFromTheEnd) {
  KIV::CGrowableArray<CObjectId> ids;
  ids.PushBack(CObjectId("A"));
  ids.PushBack(CObjectId("B"));
  EXPECT_EQ(Screens::IndexOfObjectId(ids, CObjectId("B")), 1);
  EXPECT_EQ(Screens::IndexOfObjectId(ids, CObjectId("C")), 2) << "the count when absent";

  KIV::CGrowableArray<ParticipantId> riders;
  riders.PushBack(ParticipantId(CObjectId("PIL_01")));
  EXPECT_TRUE(Screens::ContainsParticipantId(riders, ParticipantId(CObjectId("PIL_01"))));
  EXPECT_FALSE(Screens::ContainsParticipantId(riders, ParticipantId(CObjectId("PIL_02"))));

  // A local type with nothing but an m_Id and a payload is enough for the search.
  struct Entry {
    CObjectId m_Id;
    int value;
  };
  Entry entries[] = {{CObjectId("X"), 1}, {CObjectId("Y"), 2}, {CObjectId("X"), 3}};
  ASSERT_NE(Screens::FindEntryById(entries, 3, CObjectId("X")), nullptr);
  // X is there twice, with 1 and 3. Getting 3 shows that the later entry wins.
  EXPECT_EQ(Screens::FindEntryById(entries, 3, CObjectId("X"))->value, 3) << "searched from the end";
  EXPECT_EQ(Screens::FindEntryById(entries, 3, CObjectId("Z")), nullptr);
}

TEST(SmallHelpers, FloatsAndSetters) {
  const float a = 1.0f, b = 2.0f, c = 2.0f;
  // The result is one of the two pointers passed in, so addresses are compared. On the tie below
  // both values are 2.0, and only the address tells which was chosen.
  EXPECT_EQ(Screens::MaxOfFloats(&a, &b), &b);
  EXPECT_EQ(Screens::MaxOfFloats(&b, &a), &b);
  EXPECT_EQ(Screens::MaxOfFloats(&b, &c), &c) << "the second on a tie";
  const float* values[] = {&a, nullptr, &b};
  EXPECT_EQ(Screens::FloatArrayValueAt(values, 3, 2), 2.0f);
  // A null element and an index equal to the count both read as 0 instead of being followed.
  EXPECT_EQ(Screens::FloatArrayValueAt(values, 3, 1), 0.0f);
  EXPECT_EQ(Screens::FloatArrayValueAt(values, 3, 3), 0.0f);
  struct Gauge {
    void Set(float v) { value = v; }
    float value = 0.0f;
  };
  Gauge g1, g2;
  // The null in the middle must be passed over without ending the walk, or g2 would keep its 0.
  Gauge* gauges[] = {&g1, nullptr, &g2};
  Screens::ForEachSetFloat(gauges, 3, &Gauge::Set, 0.5f);
  EXPECT_EQ(g1.value, 0.5f);
  EXPECT_EQ(g2.value, 0.5f);
}

TEST(SmallHelpers, ClassIdentifiersAreTheHashesOfTheirNames) {
  EXPECT_EQ(Screens::GetStillCameraId(), CObjectId("StillCamera"));
  EXPECT_EQ(Screens::GetPlaylistSetId(), CObjectId("PlaylistSet"));
  EXPECT_EQ(Screens::GetVehicleElementId(), CObjectId("VehicleElement"));
  // Equal addresses show that both calls return the same stored object.
  EXPECT_EQ(&Screens::GetAnalogicInputItemId(), &Screens::GetAnalogicInputItemId()) << "computed once";
}

TEST(TextHelpers, TrimmingAndMaterialReferences) {
  const struct {
    const char16_t* in;
    // Spaces, tabs and newlines go from both ends and stay inside the text. A carriage return is
    // not trimmed, as the last case shows.
    const char16_t* out;
  } trims[] = {{u" \t name\n ", u"name"}, {u"a b", u"a b"}, {u" \n\t", u""}, {u"", u""}, {u"\rx ", u"\rx"}};
  for (const auto& t : trims) {
    KIV::TString<char16_t> text(t.in);
    Screens::TrimWideWhitespace(text);
    EXPECT_EQ(std::u16string(text.c_str()), std::u16string(t.out));
  }
  EXPECT_EQ(Screens::ParseMaterialRefText("Kind=Decal|AlphaRef=0.5|Other=1"), KIV::TString<char>("0.5"));
  EXPECT_EQ(Screens::ParseMaterialRefText("AlphaRef=0.5|ColorRef=red"), KIV::TString<char>("red")) << "the last one";
  // The name before the equals sign has to match in full, so AlphaRefX does not count as AlphaRef,
  // and a part without an equals sign is passed over.
  EXPECT_EQ(Screens::ParseMaterialRefText("AlphaRefX=1|Nothing"), KIV::TString<char>(""));
  EXPECT_EQ(Screens::ParseMaterialRefText(""), KIV::TString<char>(""));
}

}  // namespace common_helper_tests
