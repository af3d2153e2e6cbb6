// The value contract every bound model keeps (typed reads, texts, arrays, clones), the button records
// built on it, and the object-set colour transform that recolours list items by key.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "widgets/ObjectSetTransform.h"
#include "widgets/core/Widget.h"
#include "widgets/dataview/MenuDataObjects.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/dataview/WrappedArray.h"
#include "widgets/dataview/decorators/CreateDecorator.h"

namespace value_model_contract_tests {

using namespace Widgets::DataView;
using TStr = KIV::TString<char>;

class ValueModelTest : public ::testing::Test {
 protected:
  // Runs before each test, so the reads below find their conversion pairs whichever test runs
  // first or alone.
  void SetUp() override { RegisterDataViewConverters(); }
};

TEST_F(ValueModelTest, TypedReadsGoThroughTheConverterMapOnlyWhenTheTypesDiffer) {
  WrappedProperty<int> integer(41);
  // The pointer model holds this address and not the number, so the float has to outlive the reads
  // made through it.
  float shared = 2.75f;
  WrappedProperty<float*> preal(&shared);
  WrappedProperty<bool> flag(true);
  struct Case {
    const char* what;
    IModel* model;
    bool asInt;
    int intValue;
    bool asReal;
  };
  // A real read as an integer loses its fraction instead of being rounded: 2.75 gives 2, not 3.
  const Case cases[] = {
      {"integer", &integer, true, 41, true},  // its own value, and the registered integer-to-real pair
      {"preal", &preal, true, 2, true},       // the pointer's converter reads the target
      {"boolean", &flag, false, 0, false},    // no pair registered from "boolean"
  };
  EXPECT_EQ(integer.GetValueTypeId(), CObjectId("integer"));
  EXPECT_EQ(preal.GetValueTypeId(), CObjectId("preal"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No case expects -1, so a read that reports success without writing is caught as well.
    int i = -1;
    EXPECT_EQ(GetModelValue<int>(c.model, &i), c.asInt);
    if (c.asInt) {
      EXPECT_EQ(i, c.intValue);
    } else {
      EXPECT_EQ(i, -1) << "a failed read leaves the value alone";
    }
    float f = -1.0f;
    EXPECT_EQ(GetModelValue<float>(c.model, &f), c.asReal);
    // The second form hands back a pointer to the value instead of a copy. It has to succeed and
    // fail for the same models as the copying form.
    const float* shared = nullptr;
    EXPECT_EQ(GetModelValue<float>(c.model, &shared), c.asReal);
    if (!c.asReal) {
      EXPECT_EQ(f, -1.0f);
    }
  }
  // Assign keeps the old value when it cannot read the source, and marks the model all the same.
  WrappedProperty<TStr> text(TStr("keep"));
  WrappedProperty<KIV::GMatrix> matrix;
  // Clears the mark first, so the one checked below can only come from Assign.
  text.SetChanged(false);
  text.Assign(&matrix);
  EXPECT_STREQ(text.value.c_str(), "keep");
  EXPECT_TRUE(text.IsChanged());
}

TEST_F(ValueModelTest, TextsSetTextEntriesPointersAndOwnedCopies) {
  struct Case {
    const char* text;
    const char* key;
    unsigned index;
  };
  // The part after the comma becomes the row and the part before it the key; without a comma the
  // row is 0.
  const Case entries[] = {{"TITLE,2", "TITLE", 2}, {"TITLE", "TITLE", 0}};
  for (const Case& c : entries) {
    SCOPED_TRACE(c.text);
    WrappedProperty<TextLib::TextEntry> entry;
    entry.SetFromString(c.text);
    EXPECT_EQ(entry.value.GetKey(), CObjectId(c.key));
    EXPECT_EQ(entry.value.GetRow(), c.index);
  }
  int target = 5;
  WrappedProperty<int*> pointer(&target);
  // The text looks like an address but is not turned into one: the model goes from the address of
  // target to null.
  pointer.SetFromString("0x1234");
  EXPECT_EQ(pointer.value, nullptr) << "a pointer model from text points nowhere";
  EXPECT_TRUE(pointer.IsNull());
  WrappedProperty<const char*> chars;
  {
    // The string dies at the end of this block, so a model that kept only the pointer it was given
    // would be read after its text is gone.
    std::string transient = "Ridge";
    chars.SetFromString(transient.c_str());
  }
  EXPECT_STREQ(chars.value, "Ridge") << "the text model keeps its own copy";
}

TEST_F(ValueModelTest, ArraysExposeCountAndNumberedChildren) {
  WrappedArrayProperty<int> array;
  EXPECT_EQ(array.GetCount(), 0u);
  // "Count" is a child in its own right, so there is one child more than there are elements: 1 for
  // an empty array, 4 for three elements.
  ASSERT_EQ(array.GetChildren().Count(), 1);
  unsigned count = 99;
  ASSERT_TRUE(ReadAs<unsigned>(array.FindByPath("Count"), &count));
  EXPECT_EQ(count, 0u);
  array.Resize(3);
  EXPECT_EQ(array.GetChildren().Count(), 4);
  for (const char* name : {"Count", "0", "1", "2"}) EXPECT_NE(array.FindByPath(name), nullptr) << name;
  // The path is looked up again after the resize, and the count child has to follow the new size.
  ASSERT_TRUE(ReadAs<unsigned>(array.FindByPath("Count"), &count));
  EXPECT_EQ(count, 3u);
  // Shrinking takes elements off the end: "0" still resolves, while "1" and "2" must give null and
  // not the old elements.
  array.Resize(1);
  EXPECT_NE(array.FindByPath("0"), nullptr);
  EXPECT_EQ(array.FindByPath("1"), nullptr);
  EXPECT_EQ(array.FindByPath("2"), nullptr);
  EXPECT_EQ(array.GetValueTypeId(), CObjectId("ArrayType"));
}

TEST_F(ValueModelTest, AClonedButtonArrayHasFreshRecords) {
  WrappedDataViewArrayProperty<OldButton> buttons;
  buttons.Resize(3);
  // A fresh record has both flags false, so setting them to true here lets a copied value be told
  // from a fresh one.
  for (unsigned i = 0; i < 3; ++i) {
    buttons.Item(i)->Record().visible.value = true;
    buttons.Item(i)->Record().enabled.value = true;
  }
  // Clone hands its result to the caller, and the unique_ptr deletes it.
  std::unique_ptr<IModel> copy(buttons.Clone());
  // The clone is the base array (fresh records, values not copied), not the record array itself.
  auto* array = static_cast<WrappedArrayProperty<OldButton, WrappedDataViewProperty<OldButton>>*>(copy.get());
  ASSERT_EQ(array->GetCount(), 3u);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_FALSE(array->Item(i)->Record().visible.value) << i;
    EXPECT_FALSE(array->Item(i)->Record().enabled.value) << i;
  }
  // Starts as true, so the false checked below has to come from the read.
  bool visible = true;
  // The path goes through the element's number to the field's name, so the clone can be read as a
  // plain IModel without the cast above.
  ASSERT_TRUE(ReadAs<bool>(copy->FindByPath("2/Visible"), &visible));
  EXPECT_FALSE(visible);
}

TEST_F(ValueModelTest, FreshButtonRecordsAndListsStartHiddenAndEmpty) {
  OldButton button;
  // The start value is the opposite of what the first read must give. By the third read it is
  // false, so AutoScaleIfTooBig also has to write its true.
  bool value = true;
  ASSERT_TRUE(ReadAs<bool>(button.FindByPath("Visible"), &value));
  EXPECT_FALSE(value);
  ASSERT_TRUE(ReadAs<bool>(button.FindByPath("Enabled"), &value));
  EXPECT_FALSE(value);
  ASSERT_TRUE(ReadAs<bool>(button.FindByPath("AutoScaleIfTooBig"), &value));
  EXPECT_TRUE(value);
  ButtonList list;
  unsigned count = 99;
  ASSERT_TRUE(ReadAs<unsigned>(list.FindByPath("Buttons/Count"), &count));
  EXPECT_EQ(count, 0u);
}

TEST_F(ValueModelTest, ADecoratorThatDeliversNothingStillDecoratesTheNextValue) {
  UIProperty<TStr> shown("Shown", TStr("init"));
  // The map has entries for 1 and 3 and none for 2, so the first model bound below finds no text
  // and the second one does.
  const TStr binding("{v}[1]=Gold [3]=Bronze");
  shown.SetDecorator(CreateDecorator(binding, 0, 2, true));
  WrappedProperty<int> unmapped(2);
  shown.BindModel(&unmapped);
  EXPECT_STREQ(shown.GetStored().c_str(), "init") << "no entry for 2: nothing delivered";
  WrappedProperty<int> third(3);
  // If the failed delivery had dropped the decorator, the integer 3 could not come out as
  // "Bronze".
  shown.BindModel(&third);
  EXPECT_STREQ(shown.GetStored().c_str(), "Bronze") << "3 went through the map again, not straight to the text";
}

// ---- the colour transform of an object set

TEST(ObjectSetTransformTest, AMissingKeyResetsTheItemAndClearResetsAll) {
  Widgets::DefaultObjectSetTransform transform;
  // In 0xFF000080 the lowest byte, 0x80, is red and the highest, 0xFF, is alpha. In 0x00FF00FF red
  // is 0xFF.
  transform.SetIndexColour(2, 0xFF000080u);
  transform.SetSecondKeyColour(7, 0x00FF00FFu);
  Widgets::Widget first("first", nullptr), second("second", nullptr);

  // The two calls take their key from different places: ApplyByIndex looks up its second argument,
  // here 2, and ApplyBySecondKey its first, here 7.
  transform.ApplyByIndex(0, 2, &first);
  transform.ApplyBySecondKey(7, 0, &second);
  // The packed colour's bytes are the multipliers, red lowest.
  EXPECT_EQ(first.GetColorTransform().multRed, 0x80);
  EXPECT_EQ(first.GetColorTransform().multAlpha, 0xFF);
  EXPECT_EQ(second.GetColorTransform().multRed, 0xFF);

  // The item still carries the colour of key 2, so identity here means it was reset and not merely
  // skipped.
  transform.ApplyByIndex(0, 3, &first);
  EXPECT_TRUE(first.GetColorTransform().IsIdentity()) << "a key the map lost resets the item";
  // Key 2 exists only in the index map, so finding a colour here would mean that the two maps were
  // mixed.
  transform.ApplyBySecondKey(2, 0, &second);
  EXPECT_TRUE(second.GetColorTransform().IsIdentity()) << "each map answers for its own keys";

  // Colours the item again, so that the identity read after Clear is a new reset and not the one
  // left from the step before.
  transform.ApplyBySecondKey(7, 0, &second);
  transform.Clear();
  EXPECT_EQ(transform.GetIndexMap().Count(), 0);
  EXPECT_EQ(transform.GetSecondKeyMap().Count(), 0);
  transform.ApplyBySecondKey(7, 0, &second);
  transform.ApplyByIndex(0, 2, &first);
  EXPECT_TRUE(second.GetColorTransform().IsIdentity());
  EXPECT_TRUE(first.GetColorTransform().IsIdentity());

  // A transform travels as a model's value: its clone copies both maps.
  WrappedProperty<Widgets::DefaultObjectSetTransform> model;
  model.value.SetIndexColour(1, 5u);
  std::unique_ptr<IModel> clone(model.Clone());
  EXPECT_EQ(static_cast<WrappedProperty<Widgets::DefaultObjectSetTransform>*>(clone.get())->value.GetIndexMap().Count(), 1);
}

}  // namespace value_model_contract_tests
