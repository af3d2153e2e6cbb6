// Value leaves, the converters between value types, the path setters and the generic array.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/GenericDataViewArray.h"
#include "widgets/dataview/WrappedProperty.h"

namespace {

using namespace Widgets::DataView;
using TStr = KIV::TString<char>;

// Keeps each delivered model in order of arrival, so a test can check both who was reported and
// how often.
class ValueRequester : public IDataRequester {
 public:
  bool OnModelChanged(IModel* model) override {
    told.push_back(model);
    return false;
  }
  std::vector<IModel*> told;
};

class ConverterTest : public ::testing::Test {
 protected:
  // The converter map is a single shared instance that outlives a test, and one test below
  // destroys it. Registering before each test makes the pairs present whatever ran earlier, and
  // repeating it adds no entries because a known pair is replaced.
  void SetUp() override { RegisterDataViewConverters(); }
};

TEST(WrappedPropertyTest, TextsParseByTheRuleOfEachTypeWithoutMarkingTheModel) {
  WrappedProperty<int> i;
  i.SetFromString("-42");
  EXPECT_EQ(i.value, -42);
  WrappedProperty<unsigned char> small;
  small.SetFromString("7");
  EXPECT_EQ(small.value, 7);
  // The text 263 is 256 + 7, so one byte keeps 7. The value is neither clamped to 255 nor refused.
  small.SetFromString("263");
  EXPECT_EQ(small.value, 7) << "the low 8 bits";
  WrappedProperty<float> real;
  real.SetFromString("2.5");
  EXPECT_FLOAT_EQ(real.value, 2.5f);
  WrappedProperty<bool> flag;
  flag.SetFromString("true");
  EXPECT_TRUE(flag.value);
  WrappedProperty<TStr> text;
  text.SetFromString("Rider");
  EXPECT_STREQ(text.value.c_str(), "Rider");
  WrappedProperty<CObjectId> id;
  id.SetFromString("MX2");
  EXPECT_EQ(id.value, CObjectId("MX2"));
  id.SetFromString("");
  EXPECT_TRUE(id.value.IsEmpty()) << "the empty text is the empty name, as the default";
  int target = 3;
  WrappedProperty<int*> pointer(&target);
  EXPECT_FALSE(pointer.IsNull());
  // Text cannot be turned into an address, so the pointer becomes null. It is not written through
  // either, which is why the target keeps its 3.
  pointer.SetFromString("12");
  EXPECT_TRUE(pointer.IsNull());
  EXPECT_EQ(target, 3);
  // Parsing is meant for filling a model and reports no change. Assign and the converters do mark
  // their target, as the tests below show.
  for (IModel* m : std::vector<IModel*>{&i, &small, &real, &flag, &text, &id, &pointer}) EXPECT_FALSE(m->IsChanged());
}

TEST(WrappedPropertyTest, TypesClonesAndCopies) {
  WrappedProperty<unsigned int> count(9u);
  EXPECT_EQ(count.GetValueTypeId(), CObjectId("uinteger"));
  EXPECT_EQ(count.GetClassID().GetId(), CObjectId("IModel"));
  EXPECT_EQ(WrappedProperty<const bool*>().GetValueTypeId(), CObjectId("const pbool"));
  EXPECT_EQ(WrappedProperty<TStr*>().GetValueTypeId(), CObjectId("pstring"));
  count.AddChildByName("extra", new WrappedProperty<int>());
  IModel* clone = count.Clone();
  EXPECT_EQ(static_cast<WrappedProperty<unsigned int>*>(clone)->value, 9u);
  EXPECT_TRUE(clone->GetChildren().IsEmpty()) << "a value's clone takes no children";
  EXPECT_NE(clone->GetSerial(), count.GetSerial());
  delete clone;
  // The test made this child with new and deletes it itself. The clone never had it, so deleting
  // the clone first leaves it alone.
  delete count.GetChild(CObjectId("extra"));

  float shared = 1.0f;
  WrappedProperty<float*> view(&shared);
  // Cloning a pointer model copies the address and not the float behind it. Both models therefore
  // depend on "shared" staying alive.
  IModel* viewClone = view.Clone();
  EXPECT_EQ(static_cast<WrappedProperty<float*>*>(viewClone)->value, &shared) << "views the same target";
  delete viewClone;

  WrappedProperty<TStr> name(TStr("Ann"));
  // Unlike a model built from a plain value, one built from another model starts out marked and
  // gets its own serial.
  WrappedProperty<TStr> copy(name);
  EXPECT_STREQ(copy.value.c_str(), "Ann");
  EXPECT_TRUE(copy.IsChanged());
  EXPECT_NE(copy.GetSerial(), name.GetSerial()) << "a copied value is a fresh model";
}

TEST_F(ConverterTest, AssignReadsTheSourceAsItsOwnTypeAndAlwaysMarksTheTarget) {
  WrappedProperty<int> source(5);
  WrappedProperty<int> same(5);
  same.Assign(&source);
  EXPECT_EQ(same.value, 5);
  EXPECT_TRUE(same.IsChanged()) << "marked even when equal";

  WrappedProperty<unsigned int> converted;
  WrappedProperty<int> negative(-1);
  // The types differ, so the value goes through a registered pair. The bits of -1 read as unsigned
  // are 2^32 - 1 = 4294967295.
  converted.Assign(&negative);
  EXPECT_EQ(converted.value, 4294967295u) << "through the converter map, bits kept";

  WrappedProperty<CObjectId> id(CObjectId("KEEP"));
  // A fresh start for the mark: the failed conversion below still sets it, so a mark on the target
  // does not prove that a value arrived.
  id.SetChanged(false);
  WrappedProperty<float> unrelated(2.0f);
  id.Assign(&unrelated);
  EXPECT_EQ(id.value, CObjectId("KEEP")) << "no converter: the value stays";
  EXPECT_TRUE(id.IsChanged());
  id.Assign(&id);
  EXPECT_EQ(id.value, CObjectId("KEEP"));

  int pointed = 17;
  WrappedProperty<int*> pointer;
  WrappedProperty<int*> other(&pointed);
  pointer.Assign(&other);
  EXPECT_EQ(pointer.value, &pointed) << "a pointer model views the source's target";
}

TEST_F(ConverterTest, EveryRegisteredPairConvertsByItsRule) {
  // The inputs are picked to show the rules. -7 read as unsigned is 2^32 - 7 = 4294967289, and
  // 3000000000 read as signed is 3000000000 - 2^32 = -1294967296. The float -1.5 loses its
  // fraction towards zero and becomes -1, or 4294967295 as unsigned.
  int i = -7;
  unsigned int u = 3000000000u;
  unsigned char b = 200;
  float f = -1.5f;
  bool t = true;
  CObjectId id("ID");
  TStr text("Text");
  WrappedProperty<int> vi(i);
  WrappedProperty<unsigned int> vu(u);
  WrappedProperty<float> vf(f);
  // One row of the table: which model to convert, into which, and what the target must then read
  // as. Targets are shared between rows, so a row's result only holds until the next row with the
  // same target.
  struct Case {
    IModel* source;
    const char* expected;  // the target's value as text
    IModel* target;
  };
  WrappedProperty<int> ti;
  WrappedProperty<unsigned int> tu;
  WrappedProperty<unsigned char> tb;
  WrappedProperty<float> tf;
  WrappedProperty<bool> tt;
  WrappedProperty<CObjectId> tid;
  WrappedProperty<TStr> ts;
  WrappedProperty<int*> pi(&i);
  WrappedProperty<unsigned int*> pu(&u);
  WrappedProperty<unsigned char*> pb(&b);
  WrappedProperty<float*> pf(&f);
  WrappedProperty<bool*> pt(&t);
  WrappedProperty<CObjectId*> pid(&id);
  WrappedProperty<TStr*> ps(&text);
  WrappedProperty<const int*> ci(&i);
  WrappedProperty<const unsigned int*> cu(&u);
  WrappedProperty<const unsigned char*> cb(&b);
  WrappedProperty<const float*> cf(&f);
  WrappedProperty<const bool*> ct(&t);
  WrappedProperty<const CObjectId*> cid(&id);
  WrappedProperty<const TStr*> cs(&text);
  // IModel gives no typed value, so the target is recognised by its address and printed from the
  // typed variable. A target not listed here falls through to the string, so a new target type
  // needs its own line.
  auto show = [&](IModel* m) -> std::string {
    if (m == &ti) return std::to_string(ti.value);
    if (m == &tu) return std::to_string(tu.value);
    if (m == &tb) return std::to_string(tb.value);
    if (m == &tf) return std::to_string(tf.value);
    if (m == &tt) return tt.value ? "true" : "false";
    if (m == &tid) return tid.value == id ? "ID" : "other";
    return ts.value.c_str();
  };
  // The first rows cover values and pointers within the integer types and equal target types. The
  // later ones cross kinds: 3000000000 is exact as a float and prints without rounding, and the
  // integer -7 is true as a flag because it is not zero.
  const Case cases[] = {
      {&vi, "4294967289", &tu},   {&vu, "-1294967296", &ti}, {&pi, "-7", &ti},          {&pi, "4294967289", &tu},
      {&pu, "3000000000", &tu},   {&pu, "-1294967296", &ti}, {&pb, "200", &tb},         {&pf, "-1.500000", &tf},
      {&pt, "true", &tt},         {&pid, "ID", &tid},        {&ci, "-7", &ti},          {&ci, "4294967289", &tu},
      {&cu, "3000000000", &tu},   {&cu, "-1294967296", &ti}, {&cb, "200", &tb},         {&cf, "-1.500000", &tf},
      {&ct, "true", &tt},         {&cid, "ID", &tid},        {&vi, "-7.000000", &tf},   {&ci, "-7.000000", &tf},
      {&vu, "3000000000.000000", &tf}, {&cu, "3000000000.000000", &tf}, {&vf, "-1", &ti}, {&pf, "-1", &ti},
      {&vf, "4294967295", &tu},   {&pf, "4294967295", &tu},  {&vi, "true", &tt},        {&vi, "-7", &ts},
      {&ps, "Text", &ts},         {&cs, "Text", &ts},
  };
  DataViewConverterMap& map = *DataViewConverterMap::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expected);
    // An earlier row may have marked this shared target. Without the reset the last check could
    // pass on that old mark.
    c.target->SetChanged(false);
    EXPECT_TRUE(map.Convert(c.source, c.target));
    EXPECT_EQ(show(c.target), c.expected);
    EXPECT_TRUE(c.target->IsChanged());
  }
  // Refusals: a null pointer source, a pair without converter, "boolean" to "integer".
  WrappedProperty<int*> null;
  EXPECT_FALSE(map.Convert(&null, &ti));
  WrappedProperty<bool> boolean(true);
  // Pairs have a direction: an integer converts to a flag, but no pair leads back. Nor is there
  // one from integer to integer or from string to object name, as the next two lines show.
  EXPECT_FALSE(map.Convert(&boolean, &ti));
  EXPECT_FALSE(map.Convert(&vi, &vi));
  EXPECT_FALSE(map.Convert(&ts, &tid));
}

TEST_F(ConverterTest, FloatsOutsideTheIntegerRangeGiveTheNearestValue) {
  // Beyond the range the signed result stops at the limit. The unsigned one stops at its maximum
  // above and at 0 far below, yet a small negative goes through the signed integer: -2.9 becomes
  // -2, whose bits are 2^32 - 2 = 4294967294. What is not a number gives 0.
  const struct {
    float value;
    int integer;
    unsigned int uinteger;
  } cases[] = {
      {1.0e20f, std::numeric_limits<int>::max(), 0xFFFFFFFFu},
      {-1.0e20f, std::numeric_limits<int>::min(), 0u},
      {std::nanf(""), 0, 0u},
      {2.9f, 2, 2u},
      {-2.9f, -2, 4294967294u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    WrappedProperty<float> source(c.value);
    WrappedProperty<int> i;
    WrappedProperty<unsigned int> u;
    i.Assign(&source);
    u.Assign(&source);
    EXPECT_EQ(i.value, c.integer);
    EXPECT_EQ(u.value, c.uinteger);
  }
}

TEST_F(ConverterTest, ThePairsAreSortedAndTheLastRegistrationWins) {
  DataViewConverterMap& map = *DataViewConverterMap::GetInstance();
  const auto& entries = map.GetEntries();
  for (int k = 1; k < entries.Count(); ++k) {
    const auto& a = entries[k - 1];
    const auto& b = entries[k];
    // The order is by the source type's 64-bit id, then by the target's. Both comparisons are
    // strict, so this also proves that no pair is held twice.
    EXPECT_TRUE(a.sourceType.ToUInt64() < b.sourceType.ToUInt64() ||
                (a.sourceType == b.sourceType && a.targetType.ToUInt64() < b.targetType.ToUInt64()));
  }
  const int count = entries.Count();
  // No converter is registered for this pair, so the first call adds an entry and the second
  // replaces its function. The list grows by one, and reading gives 100 instead of 99.
  map.Register(CObjectId("boolean"), CObjectId("integer"), [](IModel*, IModel* target) {
    static_cast<WrappedProperty<int>*>(target)->value = 99;
    return true;
  });
  map.Register(CObjectId("boolean"), CObjectId("integer"), [](IModel*, IModel* target) {
    static_cast<WrappedProperty<int>*>(target)->value = 100;
    return true;
  });
  EXPECT_EQ(entries.Count(), count + 1);
  WrappedProperty<bool> source(true);
  int read = 0;
  EXPECT_TRUE(ReadAs<int>(&source, &read));
  EXPECT_EQ(read, 100);
  // Drops the two test converters with the whole map, then builds the standard one again, so later
  // tests see no extra pair. "map" and "entries" refer to the destroyed instance from here on and
  // must not be used.
  DataViewConverterMap::DestroyInstance();
  RegisterDataViewConverters();
  // The variable still holds 100 from the read above. A failed read overwrites it with 0 and
  // returns true all the same, so the result cannot tell the caller that nothing was converted.
  EXPECT_TRUE(ReadAs<int>(&source, &read)) << "always true";
  EXPECT_EQ(read, 0) << "the default when no converter serves";
  bool flag = false;
  WrappedProperty<int> one(1);
  EXPECT_TRUE(TryGetBool(&one, &flag));
  EXPECT_TRUE(flag);
}

TEST_F(ConverterTest, PathSettersConvertIntoTheTargetAndDeliverAtTheCommit) {
  GenericDataView root;
  auto* rider = new GenericDataView();
  root.AddChildByName("Rider", rider);
  auto* number = new WrappedProperty<int>();
  auto* name = new WrappedProperty<TStr>();
  auto* ready = new WrappedProperty<bool>();
  auto* team = new WrappedProperty<CObjectId>();
  auto* picture = new WrappedProperty<const char*>();
  rider->AddChildByName("Picture", picture);
  rider->AddChildByName("Number", number);
  rider->AddChildByName("Name", name);
  rider->AddChildByName("Ready", ready);
  rider->AddChildByName("Team", team);
  ValueRequester r;
  rider->AddBinder(&r);
  // Forgets whatever binding itself may have reported, so the list stays empty until the commit
  // unless a setter delivers too early.
  r.told.clear();

  const unsigned int value = 27;
  // An unsigned value is written into a signed leaf, so the setter has to convert and cannot just
  // copy.
  root.SetValueAt<unsigned int>("Rider/Number", &value);
  root.SetStringAt("Rider/Name", TStr("Ann"));
  // The leading slash and the doubled one are skipped, so this is the same path as "Rider/Ready".
  root.SetBoolAt("/Rider//Ready", true);
  {
    // Both this string and the temporary made from it are gone after the block. A field that only
    // kept the address would read freed or overwritten characters below.
    std::string file = "Ann.dds";
    root.SetStringAt("Rider/Picture", TStr(file.c_str()));
    file.assign("XXXXXXX");
  }
  const CObjectId id("TEAM");
  root.SetValueAt<CObjectId>("Rider/Team", &id);
  // No child has this name. The write is dropped and no child is created for it, so the count
  // below stays at 5.
  root.SetValueAt<unsigned int>("Rider/Missing", &value);
  EXPECT_EQ(number->value, 27);
  EXPECT_STREQ(name->value.c_str(), "Ann");
  EXPECT_TRUE(ready->value);
  EXPECT_EQ(team->value, id);
  ASSERT_NE(picture->value, nullptr) << "a text field takes the written string";
  EXPECT_STREQ(picture->value, "Ann.dds") << "its own copy, not the gone argument's";
  EXPECT_TRUE(picture->IsChanged());
  EXPECT_EQ(rider->GetChildren().Count(), 5) << "no carrier left behind";
  EXPECT_TRUE(r.told.empty());
  root.Commit();
  // The requester is bound to the rider, so it is told of the rider and not of the leaves. The
  // writes before the commit arrive as one call.
  EXPECT_EQ(r.told, (std::vector<IModel*>{rider}));
}

TEST_F(ConverterTest, TheGenericArrayMakesNumberedItemsAndSwapsThem) {
  auto* prototype = new GenericDataView();
  prototype->AddChildByName("Value", new WrappedProperty<int>(0));
  // Each Resize fills the array with clones of this prototype. An item gets its number as its name
  // and carries it again in a child "ItemIndex".
  GenericDataViewArray array(prototype);
  EXPECT_EQ(array.GetValueTypeId(), CObjectId("ArrayType"));
  EXPECT_TRUE(array.GetClassID().IsA(CObjectId("IModel")));
  array.Resize(3);
  ASSERT_EQ(array.GetCount(), 3u);
  EXPECT_EQ(array.GetCountModel().value, 3u);
  EXPECT_EQ(array.GetItem(3), nullptr);
  for (unsigned i = 0; i < 3; ++i) {
    IModel* item = array.GetItem(i);
    EXPECT_EQ(array.FindByPath(std::to_string(i).c_str()), item);
    // A start value that is no item's index, so a read that leaves the variable alone cannot pass
    // for a right answer.
    unsigned int index = 99;
    ReadAs<unsigned int>(item->FindByPath("ItemIndex"), &index);
    EXPECT_EQ(index, i);
    // The items hold 0, 10 and 20, so after the swap the value tells which item stands at a place.
    const int v = static_cast<int>(10 * i);
    item->SetValueAt<int>("Value", &v);
  }
  EXPECT_NE(array.FindByPath("Count"), nullptr);

  ValueRequester onItem;
  IModel* former2 = array.GetItem(2);
  former2->AddBinder(&onItem);
  // The items themselves change places. The former item 2 is now found as "0" and its ItemIndex is
  // rewritten to 0, but it keeps its value 20. Whoever was bound to it has to bind again.
  array.SwapItems(0, 2);
  EXPECT_EQ(array.FindByPath("0"), former2);
  unsigned int index = 99;
  ReadAs<unsigned int>(array.FindByPath("0/ItemIndex"), &index);
  EXPECT_EQ(index, 0u);
  int v = -1;
  ReadAs<int>(array.FindByPath("0/Value"), &v);
  EXPECT_EQ(v, 20);
  EXPECT_TRUE(former2->GetRequesters().IsEmpty()) << "the swapped items lose their requesters";
  // With three items, index 3 is one past the end. The swap does nothing, not even for the valid
  // index 0.
  array.SwapItems(0, 3);
  EXPECT_EQ(array.FindByPath("0"), former2);

  // The clone takes over the count of 3 but not the contents: its item 0 reads the prototype's 0,
  // where the source has 20.
  IModel* clone = array.Clone();
  auto* copy = static_cast<GenericDataViewArray*>(clone);
  EXPECT_EQ(copy->GetCount(), 3u);
  int copied = -1;
  ReadAs<int>(copy->FindByPath("0/Value"), &copied);
  EXPECT_EQ(copied, 0) << "fresh clones of the prototype";
  delete clone;

  array.Resize(0);
  EXPECT_EQ(array.GetCount(), 0u);
  EXPECT_EQ(array.GetChildren().Count(), 1) << "only Count";
  EXPECT_EQ(array.GetCountModel().value, 0u);
  // Without a prototype there is nothing to clone, so Resize leaves the array empty instead of
  // making null items.
  GenericDataViewArray empty(nullptr);
  empty.Resize(4);
  EXPECT_EQ(empty.GetCount(), 0u);
}

}  // namespace

namespace {

using namespace Widgets::DataView;
using TextLib::NonLocalizableTextEntry;
using TextLib::TextEntry;

class TextConverterTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDataViewConverters(); }
};

TEST_F(TextConverterTest, TheMapHoldsTheFiftyTwoPairs) {
  // An exact count, so adding or removing a standard pair means changing it here. It also relies
  // on other tests taking back the pairs they add.
  EXPECT_EQ(DataViewConverterMap::GetInstance()->GetEntries().Count(), 52);
}

TEST_F(TextConverterTest, NumbersAndKeyTextsBecomeTextEntries) {
  DataViewConverterMap& map = *DataViewConverterMap::GetInstance();
  WrappedProperty<TextEntry> entry;
  WrappedProperty<unsigned int> all(4294967295u);
  // The unsigned pair prints through the signed integer, so 4294967295 shows as -1. Counts above
  // 2147483647 therefore come out negative as text.
  EXPECT_TRUE(map.Convert(&all, &entry));
  ASSERT_NE(entry.value.GetOwnText(), nullptr);
  EXPECT_TRUE(*entry.value.GetOwnText() == u"-1") << "the signed integer of the same bits";
  WrappedProperty<float> pi(3.14159f);
  // A float is shown with one decimal: 3.14159 becomes 3.1.
  EXPECT_TRUE(map.Convert(&pi, &entry));
  EXPECT_TRUE(*entry.value.GetOwnText() == u"3.1");
  const int number = 12;
  WrappedProperty<const int*> carrier(&number);
  EXPECT_TRUE(map.Convert(&carrier, &entry));
  EXPECT_TRUE(*entry.value.GetOwnText() == u"12");

  // A text is a key, then optionally a comma and an index. An index that is no number or does not
  // fit 16 bits, such as 70000, becomes 0 and the key is kept. What follows a second comma is
  // ignored, and an empty text gives the empty key.
  const struct {
    const char* text;
    const char* key;
    int index;
  } keys[] = {{"RIDER_NAME", "RIDER_NAME", 0}, {"RIDER_NAME,3", "RIDER_NAME", 3}, {"RIDER_NAME,x", "RIDER_NAME", 0},
              {"RIDER_NAME,70000", "RIDER_NAME", 0}, {"", "", 0}, {"A,2,9", "A", 2}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.text);
    WrappedProperty<KIV::TString<char>> text{KIV::TString<char>(k.text)};
    WrappedProperty<TextEntry> target;
    target.SetChanged(false);
    EXPECT_TRUE(map.Convert(&text, &target));
    EXPECT_EQ(target.value.GetKey(), IModel::KeyOf(k.key));
    EXPECT_EQ(target.value.GetRow(), k.index);
    EXPECT_TRUE(target.IsChanged());
  }
  // The parser of the value models keeps the low 16 bits where the converter keeps 0.
  WrappedProperty<TextEntry> parsed;
  parsed.SetFromString("RIDER_NAME,70000");
  // With these bits 70000 becomes 70000 - 65536 = 4464, so the same text names another row when
  // parsed than when converted.
  EXPECT_EQ(parsed.value.GetRow(), 70000 & 0xFFFF);
  parsed.SetFromString("LAP,3");
  EXPECT_EQ(parsed.value.GetKey(), CObjectId("LAP"));
  EXPECT_EQ(parsed.value.GetRow(), 3);
  WrappedProperty<NonLocalizableTextEntry> plain;
  plain.SetFromString("NAME");
  EXPECT_EQ(plain.value.GetRow(), 0);
  // A text entry takes a non-localisable one's value.
  WrappedProperty<TextEntry> shown;
  shown.Assign(&plain);
  EXPECT_EQ(shown.value.GetKey(), CObjectId("NAME"));
  const TextEntry fixed = TextEntry::FromKey("FIXED", 4);
  shown.Assign(&parsed);
  EXPECT_EQ(shown.value.GetRow(), 3);
  // The entry arrives through a pointer model this time. Key and row are both replaced, so the row
  // 3 from the step before does not linger.
  WrappedProperty<const TextEntry*> view(&fixed);
  shown.Assign(&view);
  EXPECT_EQ(shown.value.GetKey(), CObjectId("FIXED"));
  EXPECT_EQ(shown.value.GetRow(), 4);
}

TEST_F(TextConverterTest, CharacterPointersViewStringsAndTheTextModelKeepsItsOwnCopy) {
  WrappedProperty<KIV::TString<char>> name{KIV::TString<char>("Ann")};
  WrappedProperty<const char*> view;
  // Assigning from a string model makes no copy, so this view is good only while "name" lives and
  // its text is not changed. The parsed text further down is the opposite case, held by the model
  // itself.
  view.Assign(&name);
  ASSERT_NE(view.value, nullptr);
  EXPECT_EQ(view.value, name.value.c_str()) << "the string's own characters";
  WrappedProperty<KIV::TString<char>> back;
  back.Assign(&view);
  EXPECT_STREQ(back.value.c_str(), "Ann");

  WrappedProperty<const char*> parsed;
  {
    std::string text = "Temporary";
    parsed.SetFromString(text.c_str());
    text.assign("XXXXXXXXX");
  }
  EXPECT_STREQ(parsed.value, "Temporary") << "a parsed text is the model's own";
  // The clone must have characters of its own at another address. With a shared buffer, deleting
  // the clone would take the text away from "parsed".
  IModel* clone = parsed.Clone();
  EXPECT_STREQ(static_cast<WrappedProperty<const char*>*>(clone)->value, "Temporary");
  EXPECT_NE(static_cast<WrappedProperty<const char*>*>(clone)->value, parsed.value);
  delete clone;
  // A null text clears the model to null, which is not the same as holding an empty string.
  parsed.SetFromString(nullptr);
  EXPECT_TRUE(parsed.IsNull());
}

TEST_F(TextConverterTest, VectorsParseAndArriveByPointer) {
  WrappedProperty<KIV::GVector4> colour;
  // The numbers are separated by commas and fill the components in order, so the second one, 0.25,
  // is y.
  colour.SetFromString("0.5,0.25,1,0.75");
  EXPECT_FLOAT_EQ(colour.value.y, 0.25f);
  KIV::GVector2 at;
  at.x = 3.0f;
  at.y = -4.0f;
  GenericDataView root;
  auto* position = new WrappedProperty<KIV::GVector2>();
  root.AddChildByName("Position", position);
  // The setter takes the address of the vector, but the leaf stores the components themselves.
  root.SetValueAt<KIV::GVector2>("Position", &at);
  EXPECT_FLOAT_EQ(position->value.y, -4.0f);
  EXPECT_EQ(position->GetValueTypeId(), CObjectId("vector2"));
}

}  // namespace

namespace {

using namespace Widgets::DataView;

TEST(DataViewCreatorTest, EachTypeNameMakesItsModelAndFillsItFromText) {
  RegisterDataViewConverters();
  // The rows stand in the order of the creator table and are matched by position, so a new creator
  // needs its row at the same place. The creator's name is not always the value type: "dynstring"
  // makes a "string", while "string" makes a "string32".
  const struct {
    const char* name;
    const char* valueType;
    const char* text;
  } expected[] = {
      {"int", "integer", "5"},          {"uint", "uinteger", "6"},          {"uint8", "uinteger8", "300"},
      {"bool", "boolean", "true"},      {"float", "real", "1.5"},           {"pstring", "const char*", "abc"},
      {"dynstring", "string", "abc"},   {"string", "string32", "abc"},      {"string32", "string32", "abc"},
      {"string64", "string64", "abc"},  {"string128", "string128", "abc"},  {"color", "vector4", "1,0,0,1"},
      {"vector4", "vector4", "0,1,0,1"}, {"vector2", "vector2", "1,2"},     {"TextEntry", "textentry", "KEY,2"},
      {"NonLocalizableTextEntry", "nonloctextentry", "KEY"}, {"objectid", "objectid", "MX1"},
  };
  int count = 0;
  const DataViewCreator* creators = GetDataViewCreators(&count);
  // This has to stop the test on a mismatch, because the loop uses the creators' count to index
  // the table above.
  ASSERT_EQ(count, 17);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(creators[i].typeName);
    EXPECT_STREQ(creators[i].typeName, expected[i].name);
    IModel* model = creators[i].create();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetValueTypeId(), CObjectId(expected[i].valueType));
    model->SetFromString(expected[i].text);
    EXPECT_FALSE(model->IsChanged());
    IModel* clone = model->Clone();
    EXPECT_EQ(clone->GetValueTypeId(), model->GetValueTypeId());
    delete clone;
    delete model;
  }
  WrappedProperty<FixedString<32>> fixed;
  fixed.SetFromString("Rider");
  EXPECT_STREQ(fixed.value.c_str(), "Rider");
  WrappedProperty<FixedString<64>> other;
  // Strings of different widths are different types. The target keeps its empty text, since a
  // longer buffer does not make the two compatible.
  other.Assign(&fixed);
  EXPECT_STREQ(other.value.c_str(), "") << "no pair between fixed strings: the value stays";
  EXPECT_TRUE(other.IsChanged());
}

}  // namespace

namespace {

using namespace Widgets::DataView;

TEST(PlainValueTest, PlainValuesAreReadOnlyFromAModelOfTheirVeryType) {
  RegisterDataViewConverters();
  WrappedProperty<KIV::GMatrix> matrix;
  matrix.value = KIV::GMatrix::IDENTITY;
  matrix.value.m[3][0] = 5.0f;
  WrappedProperty<short> number(static_cast<short>(4));
  IModel plain;
  // Types without a name of their own share one id, so the id cannot tell a matrix from a short or
  // a bare model. PeekAs must check the model's real type, or it would hand out a pointer to the
  // wrong kind of value.
  EXPECT_EQ(matrix.GetValueTypeId(), plain.GetValueTypeId()) << "both UNKNOWN_TYPE";
  const KIV::GMatrix* read = nullptr;
  EXPECT_TRUE(PeekAs<KIV::GMatrix>(&matrix, &read));
  EXPECT_EQ(read->m[3][0], 5.0f);
  EXPECT_FALSE(PeekAs<KIV::GMatrix>(&plain, &read)) << "a plain model is not taken for a matrix";
  EXPECT_FALSE(PeekAs<KIV::GMatrix>(&number, &read));
  short s = 0;
  // ReadAs reports true for the wrong type too and just gives 0. To learn whether the value was
  // really there, use PeekAs, which returns false.
  EXPECT_TRUE(ReadAs<short>(&matrix, &s));
  EXPECT_EQ(s, 0);
  EXPECT_TRUE(ReadAs<short>(&number, &s));
  EXPECT_EQ(s, 4);
  WrappedProperty<short> target(static_cast<short>(9));
  // Neither the 4 assigned here nor the 7 parsed next reaches the target. Such values change only
  // by writing the member directly.
  target.Assign(&number);
  target.SetFromString("7");
  EXPECT_EQ(target.value, 9) << "plain values neither assign nor parse";
  // Cloning still works for these types: the 5 in the last row is carried over.
  IModel* clone = matrix.Clone();
  EXPECT_EQ(static_cast<WrappedProperty<KIV::GMatrix>*>(clone)->value.m[3][0], 5.0f);
  delete clone;
}

TEST(PlainValueTest, StringListsAndSkinPointersAreReadOnlyFromTheirOwnModels) {
  RegisterDataViewConverters();
  WrappedProperty<StringArray<64>> names;
  names.value.PushBack(StringArray<64>::value_type("Main"));
  names.value.PushBack(StringArray<64>::value_type("Options"));
  WrappedProperty<StringArray<32>> shortNames;
  shortNames.value.PushBack(StringArray<32>::value_type("Other"));
  const StringArray<64>* read = nullptr;
  ASSERT_TRUE(PeekAs<StringArray<64>>(&names, &read));
  ASSERT_EQ(read->Count(), 2);
  EXPECT_STREQ((*read)[1].c_str(), "Options");
  EXPECT_FALSE(PeekAs<StringArray<64>>(&shortNames, &read)) << "a list of another width is another type";
  EXPECT_EQ(names.GetValueTypeId(), CObjectId("UNKNOWN_TYPE"));
  names.SetFromString("A,B,C");
  // The source holds one name and the text above held three, so the count of 2 shows that neither
  // call touched the list.
  names.Assign(&shortNames);
  EXPECT_EQ(names.value.Count(), 2) << "plain lists neither parse nor assign";
  IModel* clone = names.Clone();
  const StringArray<64>& copied = static_cast<WrappedProperty<StringArray<64>>*>(clone)->value;
  ASSERT_EQ(copied.Count(), 2);
  EXPECT_STREQ(copied[0].c_str(), "Main");
  EXPECT_NE(copied.Data(), names.value.Data()) << "each element copied";
  delete clone;
  // The wanted width differs from the stored one, so the read gives an empty list and not the two
  // names cut or widened.
  StringArray<256> wide;
  ReadAs<StringArray<256>>(&names, &wide);
  EXPECT_EQ(wide.Count(), 0) << "the default on a failed read";

  WrappedProperty<ISkinManager*> skin;
  EXPECT_TRUE(skin.IsNull());
  auto* fake = reinterpret_cast<ISkinManager*>(&names);  // only compared, never called
  skin.value = fake;
  // PeekAs gives the address of the stored value. The value is itself a pointer here, hence the
  // two levels.
  ISkinManager* const* skinRead = nullptr;
  ASSERT_TRUE(PeekAs<ISkinManager*>(&skin, &skinRead));
  EXPECT_EQ(*skinRead, fake);
  EXPECT_FALSE(PeekAs<ISkinManager*>(&names, &skinRead));
}

TEST(PlainValueTest, TheSixPlainTypeNamesAreTheHashesOfTheirNames) {
  const struct {
    ValueType type;
    const char* name;
  } names[] = {{ValueType::kInteger, "integer"}, {ValueType::kUInteger, "uinteger"},
               {ValueType::kUInteger8, "uinteger8"}, {ValueType::kReal, "real"},
               {ValueType::kString, "string"}, {ValueType::kBoolean, "boolean"}};
  for (const auto& n : names) {
    // Ids from the enum and ids made from a text must be equal, because models, converters and
    // creators are matched by id. Renaming a type would break that match.
    EXPECT_EQ(ValueTypeId(n.type), CObjectId(n.name)) << n.name;
    EXPECT_STREQ(ValueTypeName(n.type), n.name);
  }
}

TEST(PlainValueTest, AnArrayItemTakesAValueByIndex) {
  RegisterDataViewConverters();
  // The prototype may be a single value. The items are then plain leaves, and an index reaches the
  // value itself without a path.
  GenericDataViewArray numbers(new WrappedProperty<unsigned int>(0u));
  numbers.Resize(2);
  const unsigned int value = 41;
  numbers.SetValueAtIndex<unsigned int>(1, &value);
  // The array has two items, so index 5 writes nothing and does not make it grow.
  numbers.SetValueAtIndex<unsigned int>(5, &value);
  unsigned int read = 0;
  ReadAs<unsigned int>(numbers.GetItem(1), &read);
  EXPECT_EQ(read, 41u);
  const KIV::TString<char> text("7");
  GenericDataViewArray names(new WrappedProperty<KIV::TString<char>>());
  names.Resize(1);
  names.SetValueAtIndex<KIV::TString<char>>(0, &text);
  EXPECT_STREQ(static_cast<WrappedProperty<KIV::TString<char>>*>(names.GetItem(0))->value.c_str(), "7");
  GenericDataView notAnArray;
  // A view that is no array accepts the same call. No expectation follows; it only has to return
  // without effect.
  notAnArray.SetValueAtIndex<unsigned int>(0, &value);
}

}  // namespace

#include "widgets/dataview/TStringConverter.h"

namespace {

using namespace Widgets::DataView;

TEST(TStringConverterTest, TextsBecomeStringsFlagsNumbersAndMatrices) {
  EXPECT_STREQ(TStringConverter<KIV::TString<char>>("Ann").Get().c_str(), "Ann");
  EXPECT_STREQ(TStringConverter<FixedString<32>>("Bob").Get().c_str(), "Bob");
  EXPECT_TRUE(TStringConverter<bool>("true").GetVariant().GetBool());
  EXPECT_FLOAT_EQ(TStringConverter<float>("2.25").GetVariant().GetReal(), 2.25f);
  // An address written as text is not believed: the model pointer comes out null, whatever number
  // is given.
  EXPECT_EQ(TStringConverter<IModel*>("0x1234").Get(), nullptr);

  // The numbers fill the first row from the left. The "x" takes its place in the row and counts as
  // 0, while the places the text does not reach keep the identity's values, as m[1][1] shows.
  const KIV::GMatrix three = TStringConverter<KIV::GMatrix>("2 3 x").Get();
  EXPECT_EQ(three.m[0][0], 2.0f);
  EXPECT_EQ(three.m[0][1], 3.0f);
  EXPECT_EQ(three.m[0][2], 0.0f) << "not a number";
  EXPECT_EQ(three.m[1][1], 1.0f) << "the identity elsewhere";
  std::string twenty;
  // Four numbers more than a matrix holds. The sixteenth lands in the last place, m[3][3], and 17
  // to 20 are dropped.
  for (int i = 1; i <= 20; ++i) twenty += std::to_string(i) + " ";
  const KIV::GMatrix full = TStringConverter<KIV::GMatrix>(twenty.c_str()).Get();
  EXPECT_EQ(full.m[0][0], 1.0f);
  EXPECT_EQ(full.m[3][3], 16.0f) << "the first 16 numbers, row by row";
}

}  // namespace
