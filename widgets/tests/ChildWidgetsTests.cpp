// The widgets' side of the plug-ins' child-widget access, installed with the widgets: names with "#"
// parts resolved against the properties of the element, and child widgets shown and hidden.
#include <gtest/gtest.h>

#include <string>

#include "widgets/behaviours/NavFocusBehaviour.h"
#include "widgets/core/ChildWidgets.h"
#include "widgets/core/Widget.h"
#include "widgets/plugins/ChildWidgetAccess.h"

namespace {

using Widgets::Widget;

// A row widget with three items and a focus behaviour whose window size names one of them.
struct TemplatedRow {
  TemplatedRow() {
    for (const char* name : {"Item1", "Item2", "Item#3"}) row.AddChild(new Widget(name, nullptr));
    focus = new Widgets::NavFocusBehaviour("Focus", nullptr);
    row.AddChild(focus);
    focus->SetWindowSize(2);
  }
  Widget row{"Row", nullptr};
  Widgets::NavFocusBehaviour* focus = nullptr;
};

TEST(ChildWidgetNames, TemplatedNamesResolveAgainstTheElementsProperties) {
  ASSERT_NE(Widgets::GetChildWidgetAccess(), nullptr) << "the widgets install the access";
  TemplatedRow fixture;
  struct Case {
    const char* name;
    const char* expected;  // the child found, null for none
  };
  const Case cases[] = {
      {"Item#Focus.WindowSize#", "Item2"},
      {"ItemASPATH#Focus.WindowSize#", "Item2"},  // "ASPATH" is dropped before the cut
      {"#Focus.Missing#", nullptr},               // a missing property fails the look-up
      {"Item#NoSuchChild.WindowSize#", nullptr},
      {"Item1#", nullptr},                        // an empty property name names nothing
  };
  for (const Case& c : cases) {
    Widgets::UIElement* found = fixture.row.FindChild(c.name, false);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr) << c.name;
    } else {
      ASSERT_NE(found, nullptr) << c.name;
      EXPECT_STREQ(found->GetName(), c.expected) << c.name;
    }
  }
  std::string text;
  EXPECT_TRUE(Widgets::ResolveTemplatedName(&fixture.row, "a#Focus.WindowSize#b#Focus.Enabled#", text));
  EXPECT_EQ(text, "a2btrue");
  // "*" in a property name stands for "#": the child named "Item#3" is reached from its name.
  EXPECT_FALSE(Widgets::ResolveTemplatedName(&fixture.row, "#Item*3.Visible#", text)) << "no getter: no value";
}

TEST(ChildWidgetNames, APluginHidesAndShowsItsChildWidgets) {
  Widgets::Plugin holder("holder", nullptr);
  auto* shown = new Widget("Shown", nullptr);
  ASSERT_TRUE(holder.AddChild(shown));
  holder.SetVisible(false);
  EXPECT_FALSE(shown->IsVisible());
  holder.SetVisible(true);
  EXPECT_TRUE(shown->IsVisible());
}

}  // namespace
