// Menu and navigation-bar records: initial values, copies, class identifiers and creators.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "widgets/dataview/MenuDataObjects.h"

namespace menu_data_object_tests {

using namespace Widgets::DataView;

// Reads the value at a path below root and returns a copy. A missing path or a value of another
// type is recorded as a failure and gives T{}, so a test that expects 0 or false can't pass by
// accident.
template <class T>
T ReadAt(IModel& root, const char* path) {
  const T* read = nullptr;
  IModel* found = root.FindByPath(path);
  EXPECT_NE(found, nullptr) << path;
  // The null check comes first so that PeekAs is called only with a model that was found.
  if (found == nullptr || !PeekAs<T>(found, &read)) {
    ADD_FAILURE() << "unreadable " << path;
    return T{};
  }
  return *read;
}

TEST(MenuDataObjects, MenuBarButtonsStartHiddenDisabledAndAutoScaled) {
  DynamicMenuBarDataView view;
  EXPECT_EQ(ReadAt<unsigned int>(view, "Buttons/Count"), 0u);
  EXPECT_EQ(ReadAt<unsigned int>(view, "Images/Count"), 0u);
  EXPECT_EQ(ReadAt<int>(view, "InitialFocus"), 0);
  EXPECT_EQ(ReadAt<int>(view, "CurrentFocus"), 0);
  // FindByPath returns the base type, and static_cast does not check the kind, so this holds only
  // as long as "Buttons" is an array.
  static_cast<IArrayModel*>(view.FindByPath("Buttons"))->Resize(3);
  for (const char* index : {"0", "1", "2"}) {
    SCOPED_TRACE(index);
    const std::string at = std::string("Buttons/") + index + "/";
    EXPECT_FALSE(ReadAt<bool>(view, (at + "Visible").c_str()));
    EXPECT_FALSE(ReadAt<bool>(view, (at + "Enabled").c_str()));
    EXPECT_TRUE(ReadAt<bool>(view, (at + "AutoScaleIfTooBig").c_str()));
    EXPECT_NE(view.FindByPath((at + "State").c_str()), nullptr);
  }
  // The initial true of autoScaleIfTooBig already counts as a change, while visible, which starts
  // false, is unmarked.
  EXPECT_TRUE(view.buttons.Item(0)->Record().autoScaleIfTooBig.IsChanged());
  EXPECT_FALSE(view.buttons.Item(0)->Record().visible.IsChanged());
}

TEST(MenuDataObjects, CopiedButtonSharesItsImageTextAndOwnsItsMembers) {
  ButtonPlayerImageObject source;
  static const char kImage[] = "menu_rider.dds";
  source.image.value = kImage;
  source.visible.value = true;
  source.color.value = KIV::GColor(255, 128, 64, 255);
  source.SetChanged(false);
  ButtonPlayerImageObject copy(source);
  EXPECT_EQ(copy.image.value, kImage);
  EXPECT_TRUE(copy.visible.value);
  EXPECT_EQ(copy.GetSerial(), source.GetSerial());
  // Lookups in the copy must end at its own members. If the child links were copied as they stand,
  // they would lead to the source and dangle once it is gone.
  EXPECT_EQ(copy.FindByPath("Visible"), &copy.visible);
  EXPECT_EQ(copy.FindByPath("PlayerImage"), &copy.playerImage);
  EXPECT_TRUE(copy.visible.IsChanged());
  EXPECT_EQ(copy.color.value.g, 128);
}

TEST(MenuDataObjects, CopiedListCopiesItsButtons) {
  NavBarDataView source;
  source.buttons.Record().buttons.Resize(2);
  source.buttons.Record().buttons.Item(1)->Record().enabled.value = true;
  NavBarDataView copy(source);
  // The first "Buttons" is the view's list record, the second the array inside it.
  EXPECT_EQ(ReadAt<unsigned int>(copy, "Buttons/Buttons/Count"), 2u);
  EXPECT_TRUE(ReadAt<bool>(copy, "Buttons/Buttons/1/Enabled"));
  // The elements must be separate objects, or a write to the copy would show in the source.
  EXPECT_NE(copy.FindByPath("Buttons/Buttons/1"), source.FindByPath("Buttons/Buttons/1"));
  EXPECT_FALSE(ReadAt<bool>(copy, "ResetButtonState"));
}

TEST(MenuDataObjects, NavBarListsAndTransformedViews) {
  DynamicNavBarDataView nav;
  EXPECT_TRUE(ReadAt<bool>(nav, "DynamicButtonList/EnableAnimation"));
  EXPECT_TRUE(ReadAt<KIV::TString<char>>(nav, "DynamicButtonList/CustomBar").IsEmpty());
  EXPECT_EQ(ReadAt<unsigned int>(nav, "DynamicButtonList/Buttons/Count"), 0u);

  DynamicTransformedMenuBarNewDataView transformed;
  for (const char* name : {"Buttons", "InitialFocus", "CurrentFocus", "Images", "Transform"}) {
    EXPECT_NE(transformed.FindByPath(name), nullptr) << name;
  }
  // Element paths exist only after the array has been sized; one element makes index 0 valid.
  transformed.buttons.Resize(1);
  EXPECT_NE(transformed.FindByPath("Buttons/0/NewObjectVisible"), nullptr);
}

TEST(MenuDataObjects, TestDataViewHoldsFiftyOpaqueColours) {
  TestDataView view;
  // ASSERT, because the loop below takes items up to index 49.
  ASSERT_EQ(view.source.GetCount(), 50u);
  for (unsigned i = 0; i < 50; ++i) {
    const KIV::GVector4& c = view.source.Item(i)->Record().color.value;
    EXPECT_EQ(c.w, 1.0f);
    // Only the range of the channels is checked, as no particular colour is promised; the alpha
    // alone is fixed.
    for (float channel : {c.x, c.y, c.z}) {
      EXPECT_GE(channel, 0.0f);
      EXPECT_LE(channel, 1.0f);
    }
  }
  ColorData colour;
  EXPECT_TRUE(colour.color.IsChanged());
}

TEST(MenuDataObjects, ClassIdentifiersAndCreators) {
  int count = 0;
  const DataViewCreator* creators = GetDataViewClassCreators(&count);
  // Adding or removing a creator means changing this count too.
  ASSERT_EQ(count, 9);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(creators[i].typeName);
    IModel* view = creators[i].create();
    ASSERT_NE(view, nullptr);
    // The name in the table must hash to the identifier the created object reports, otherwise a
    // lookup by one would disagree with the other.
    EXPECT_EQ(view->GetClassID().GetId(), CObjectId(creators[i].typeName));
    EXPECT_EQ(view->GetValueTypeId(), UnknownTypeId());
    // The creator hands over ownership, so the caller deletes the view.
    delete view;
  }
  OldButton button;
  ButtonList list;
  // These two report the identifier of the base model, so a class identifier can't tell them
  // apart, unlike the two types below.
  EXPECT_EQ(button.GetClassID().GetId(), IModelClassId().GetId());
  EXPECT_EQ(list.GetClassID().GetId(), IModelClassId().GetId());
  EXPECT_EQ(DynamicNavBarButton().GetClassID().GetId(), CObjectId("DynamicNavBarButton"));
  EXPECT_EQ(DynamicMenuBarImages().GetClassID().GetId(), CObjectId("DynamicMenuBarImages"));
}

}  // namespace menu_data_object_tests
