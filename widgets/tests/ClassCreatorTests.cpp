// The framework's creator table: every registered name makes an object of its class, the rows that
// wait for their class make nothing, and every creator follows one allocation rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/behaviours/RangeValueBehaviour.h"
#include "widgets/behaviours/Interpolation.h"
#include "widgets/controls/Button.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/List.h"
#include "widgets/controls/Progress.h"
#include "widgets/controls/ProgressBar.h"
#include "widgets/descriptors/ClassCreators.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/plugins/Plugin.h"
#include "widgets/racing/GenericEvent.h"
#include "widgets/racing/Item.h"
#include "widgets/views/View.h"

namespace class_creator_tests {

using Widgets::FastWidget;
using Widgets::Plugin;
using Widgets::View;
using namespace Widgets::Descriptors;

// SetUp runs before each test, so the classes are registered repeatedly within one process. The
// row counts and look-ups below must therefore hold no matter which tests ran before. The factory
// is shared and the fixture does not delete it.
class ClassCreatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Widgets::RegisterWidgetClasses();
    m_factory = CPageFactory::GetInstance();
    // A fatal failure here makes the framework skip the test body, so the tests can use the
    // factory without checking it again.
    ASSERT_NE(m_factory, nullptr);
  }
  // The type of the target is lost in the void pointer. Callers therefore pass an address typed as
  // the root of the object's family, Plugin or FastWidget, not as the derived class.
  bool Set(const ::ClassID& classId, void* target, const char* key, const char* text) {
    return m_factory->GetPropertiesRegister().SetProperty(classId.GetId(), target, CObjectId(key), text);
  }
  CPageFactory* m_factory = nullptr;
};

// One check for every kind: the creator under the name's identifier makes an object whose class is
// the row's, and a row without a class makes nothing.
TEST_F(ClassCreatorTest, EachRegisteredNameGivesItsClassAndTheOthersNothing) {
  int created = 0;
  // The last parameter is generic, so the same check serves views, plug-ins and widgets. It takes
  // over the made object and deletes it.
  auto check = [&](const char* name, const ::ClassID& (*classId)(), bool hasCreator, auto* made) {
    SCOPED_TRACE(name);
    // A row without a creator must have made nothing, and the check ends before such a row's
    // classId is used.
    if (!hasCreator) {
      EXPECT_EQ(made, nullptr) << "no creator answers for a name without its class";
      return;
    }
    ASSERT_NE(made, nullptr);
    // Three identifiers have to agree: that of the row's name, that of the row's class and that of
    // the made object. A creator put on the wrong row would make an object whose own class fails
    // the last comparison.
    EXPECT_EQ(classId().GetId(), CObjectId(name)) << "registered under the hash of the class name";
    EXPECT_EQ(made->GetClassID().GetId(), CObjectId(name));
    EXPECT_STREQ(made->GetName(), "Probe");
    ++created;
    delete made;
  };
  // One variable serves the three tables: each getter overwrites it with the number of its own
  // rows before the loop reads it.
  int count = 0;
  const ViewCreatorRow* views = GetViewCreatorRows(&count);
  EXPECT_EQ(count, 7);
  for (int i = 0; i < count; ++i) {
    // The creator is fetched from the factory by name and not taken from the row, so the check
    // covers the registration as well as the table.
    CPageFactory::ViewCreator creator = m_factory->FindViewCreator(CObjectId(views[i].name));
    View* made = creator != nullptr ? creator(nullptr, CPageFactory::ViewName("Probe"), nullptr) : nullptr;
    check(views[i].name, views[i].classId, views[i].creator != nullptr, made);
  }
  const PluginCreatorRow* plugins = GetPluginCreatorRows(&count);
  EXPECT_EQ(count, 47) << "44 plug-ins and behaviours, the texture loader and two abstract bases";
  for (int i = 0; i < count; ++i) {
    CPageFactory::PluginCreator creator = m_factory->FindPluginCreator(CObjectId(plugins[i].name));
    Plugin* made = creator != nullptr ? creator("Probe", nullptr) : nullptr;
    check(plugins[i].name, plugins[i].classId, plugins[i].creator != nullptr, made);
  }
  const WidgetCreatorRow* widgets = GetWidgetCreatorRows(&count);
  EXPECT_EQ(count, 31);
  for (int i = 0; i < count; ++i) {
    CPageFactory::WidgetCreator creator = m_factory->FindWidgetCreator(CObjectId(widgets[i].name));
    FastWidget* made = creator != nullptr ? creator("Probe") : nullptr;
    check(widgets[i].name, widgets[i].classId, widgets[i].creator != nullptr, made);
  }
  // Guards against an empty success: if no row had a creator, the checks above would pass without
  // making a single object.
  EXPECT_GT(created, 0);
  // A class that cannot be made and a name that nobody registered give the same null, so callers
  // have to test the creator before they call it.
  EXPECT_EQ(m_factory->FindPluginCreator(CObjectId("MenuBar")), nullptr);
  EXPECT_EQ(m_factory->FindPluginCreator(CObjectId("RangeValueBehaviour")), nullptr) << "abstract";
  EXPECT_EQ(m_factory->FindPluginCreator(CObjectId("Behaviour")), nullptr);
  EXPECT_EQ(m_factory->FindPluginCreator(CObjectId("NoSuchBehaviour")), nullptr);
}

// The data views have no class identifier: the made object's own type names the class.
TEST_F(ClassCreatorTest, TheNineDataViewsAreMadeByName) {
  const char* const expected[] = {"NavBarDataView",
                                  "TestDataView",
                                  "DynamicMenuBarDataView",
                                  "DynamicNavBarDataView",
                                  "DynamicTransformedMenuBarDataView",
                                  "DynamicTransformedMenuBarNewDataView",
                                  "DynamicMenuBarNewDataView",
                                  "DynamicMenuBarPlayerImageDataView",
                                  "DynamicMenuBarTransformedPlayerImageDataView"};
  int count = 0;
  const DataViewCreatorRow* rows = GetDataViewCreatorRows(&count);
  ASSERT_EQ(count, 9);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_STREQ(rows[i].name, expected[i]) << "registration order";
    CPageFactory::DataViewCreator creator = m_factory->FindDataViewCreator(CObjectId(expected[i]));
    ASSERT_NE(creator, nullptr);
    Widgets::DataView::IModel* made = creator();
    ASSERT_NE(made, nullptr);
    // The mangled name of Widgets::DataView::<name>: the name follows its length and ends the type.
    const std::string own = std::to_string(std::strlen(expected[i])) + expected[i] + "E";
    // The name has the form used by GCC and Clang, where a length precedes each part:
    // "TestDataView" has 12 letters and is searched as "8DataView12TestDataViewE". The length
    // keeps a short name from matching a longer one with the same ending, as 14 for
    // "NavBarDataView" differs from 21 for "DynamicNavBarDataView".
    const std::string type = typeid(*made).name();
    EXPECT_NE(type.find("8DataView" + own), std::string::npos) << type;
    delete made;
  }
}

// The four range behaviours are one class apart from their arithmetic: the same members at the same
// places, set by the same keys, and each still a behaviour of the register (not a plug-in).
TEST_F(ClassCreatorTest, TheFourRangeBehavioursShareTheirMembers) {
  const char* const names[] = {"RangeRealValueBehaviour", "RangeVec2YValueBehaviour", "RangeIntValueBehaviour",
                               "RangeUIntValueBehaviour"};
  std::vector<Widgets::RangeValueBehaviour*> made;
  for (const char* name : names) {
    // The result is not checked here because a dynamic_cast of null gives null: the assertion
    // after it catches both a missing object and one of another class.
    Plugin* plugin = m_factory->FindPluginCreator(CObjectId(name))(name, nullptr);
    auto* range = dynamic_cast<Widgets::RangeValueBehaviour*>(plugin);
    ASSERT_NE(range, nullptr) << name;
    made.push_back(range);
    // The keys are set on the Plugin part of the object, as Set expects, although the identifier
    // passed is that of the derived class.
    Plugin* root = range;
    EXPECT_TRUE(Set(range->GetClassID(), root, "Enabled", "false")) << name;
    EXPECT_TRUE(Set(range->GetClassID(), root, "Priority", "7")) << name;
    EXPECT_TRUE(Set(range->GetClassID(), root, "StepSize", "0.5")) << name;
    EXPECT_TRUE(Set(range->GetClassID(), root, "Loop", "true")) << name;
    EXPECT_TRUE(Set(range->GetClassID(), root, "RangeValueName", "Laps")) << name;
    // In C++ the object is a Plugin, yet the register refuses the plug-in keys for it. Which keys
    // apply follows from the registered class identifiers, not from the C++ bases.
    EXPECT_FALSE(Set(range->GetClassID(), root, "Visible", "false")) << name << ": no plug-in key";
    EXPECT_FALSE(Set(range->GetClassID(), root, "SaveData", "Value")) << name;
    // The refused text must also leave the value alone: the next loop still finds the behaviour
    // disabled by the "false" set above.
    EXPECT_FALSE(Set(range->GetClassID(), root, "Enabled", "USE_DEFAULT")) << name << ": no default value";
  }
  // Gives the distance in bytes from the start of the range part to a member, so that places in
  // different objects can be compared.
  const auto offset = [](const Widgets::RangeValueBehaviour* range, const void* member) {
    return static_cast<const char*>(member) - reinterpret_cast<const char*>(range);
  };
  for (Widgets::RangeValueBehaviour* range : made) {
    EXPECT_FALSE(range->IsEnabled());
    EXPECT_EQ(range->GetPriority(), 7);
    EXPECT_FLOAT_EQ(range->stepSize.Get(), 0.5f);
    EXPECT_TRUE(range->loop.Get());
    EXPECT_STREQ(range->rangeValueName.Get().c_str(), "Laps");
    EXPECT_TRUE(range->IsA(Widgets::RangeValueBehaviourClassId()));
    EXPECT_TRUE(range->IsA(Widgets::BehaviourClassId()));
    EXPECT_EQ(offset(range, &range->stepSize), offset(made[0], &made[0]->stepSize));
    EXPECT_EQ(offset(range, &range->rangeTargetName), offset(made[0], &made[0]->rangeTargetName));
  }
  // Equal sizes in these two pairs show that neither class of a pair takes more room than its
  // partner.
  EXPECT_EQ(sizeof(Widgets::RangeRealValueBehaviour), sizeof(Widgets::RangeIntValueBehaviour));
  EXPECT_EQ(sizeof(Widgets::RangeVec2YValueBehaviour), sizeof(Widgets::RangeUIntValueBehaviour));
  for (Widgets::RangeValueBehaviour* range : made) delete range;
}

// The classes the cycle fills: a control takes every widget's keys, none of them has a default.
TEST_F(ClassCreatorTest, TheControlsTakeTheWidgetKeysThroughTheirClasses) {
  FastWidget* label = m_factory->CreateWidgetById(Widgets::LabelClassId().GetId());
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(Set(Widgets::LabelClassId(), label, "Visible", "false"));
  EXPECT_FALSE(label->IsVisible());
  // The label was hidden just before. It must stay hidden, since a refused text changes nothing.
  EXPECT_FALSE(Set(Widgets::LabelClassId(), label, "Visible", "USE_DEFAULT")) << "USE_DEFAULT sets nothing";
  EXPECT_FALSE(label->IsVisible());
  EXPECT_TRUE(Set(Widgets::LabelClassId(), label, "Position", "10,20"));
  EXPECT_TRUE(Set(Widgets::LabelClassId(), label, "TextAlignment", "right"));
  // The cast needs no check because the factory made this object under the label's own identifier.
  // "right" arrives as 2.
  EXPECT_EQ(static_cast<Widgets::Label*>(label)->GetTextAlignment(), 2);
  delete label;

  Plugin plugin("Bar", nullptr);
  // SaveData takes the name of a value to be saved, not a value, and the plug-in can be asked for
  // that name afterwards.
  EXPECT_TRUE(Set(Widgets::PluginClassId(), &plugin, "SaveData", "LastFocusedObj"));
  EXPECT_TRUE(plugin.HasSaveDataName("LastFocusedObj"));
  EXPECT_FALSE(Set(Widgets::PluginClassId(), &plugin, "Enabled", "true")) << "a plug-in is no behaviour";
}

// The race widgets take the keys of their ancestors: a queued event those of every widget through
// its plain twin, the item its own icon key and the button's keys.
TEST_F(ClassCreatorTest, TheRaceWidgetsTakeTheirAncestorsKeys) {
  for (const char* name : {"CompositeSpeed", "WrongWay", "Position", "LastLap", "RealTimeGap", "GenericEvent",
                           "QueuedGenericEvent", "GenericNotification", "QueuedGenericNotification", "Autodrive"}) {
    SCOPED_TRACE(name);
    FastWidget* widget = m_factory->CreateWidgetById(CObjectId(name));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(Set(widget->GetClassID(), widget, "Visible", "false"));
    EXPECT_FALSE(widget->IsVisible());
    EXPECT_FALSE(Set(widget->GetClassID(), widget, "ItemImage", "ICON")) << "only the item has an icon";
    delete widget;
  }
  // The queued event counts as its plain twin, which is how the keys of the plain class reach it.
  EXPECT_TRUE(Widgets::Racing::QueuedGenericEventClassId().IsA(Widgets::Racing::GenericEventClassId()));
  FastWidget* item = m_factory->CreateWidgetById(CObjectId("Item"));
  ASSERT_NE(item, nullptr);
  auto* racingItem = static_cast<Widgets::Racing::Item*>(item);
  // The icon starts hidden. One key both shows it and sets its texture, so the two checks after
  // the call belong together.
  EXPECT_FALSE(racingItem->GetItemBitmap().IsVisible());
  EXPECT_TRUE(Set(item->GetClassID(), item, "ItemImage", "ICON_boost"));
  EXPECT_TRUE(racingItem->GetItemBitmap().IsVisible());
  EXPECT_EQ(racingItem->GetItemBitmap().GetTextureId(), CObjectId("ICON_boost"));
  // The response is a key of the button classes, so this call shows that the item reaches them as
  // well as its own key.
  EXPECT_TRUE(Set(item->GetClassID(), item, "Response", "USE_ITEM"));
  EXPECT_STREQ(racingItem->GetResponse(), "USE_ITEM");
  delete item;
}

// One key of each control the framework's keys reach, made by its creator and set through its class.
TEST_F(ClassCreatorTest, TheControlsKeysReachTheirSetters) {
  struct Case {
    const char* className;
    const char* key;
    const char* text;
    // A plain function pointer is enough because the lambdas of the table capture nothing. Each
    // one casts to the class named in its row, so the name and the cast must be changed together.
    bool (*holds)(FastWidget*);
  };
  const Case cases[] = {
      {"Button", "Response", "YES", [](FastWidget* w) { return std::string(static_cast<Widgets::Button*>(w)->GetResponse()) == "YES"; }},
      {"FrameButton", "Response", "NO",
       [](FastWidget* w) { return std::string(static_cast<Widgets::FrameButton*>(w)->GetResponse()) == "NO"; }},
      {"List", "MaxItem", "6", [](FastWidget* w) { return static_cast<Widgets::List*>(w)->GetMaxItem() == 6; }},
      {"Progress", "RangeMin", "40", [](FastWidget* w) { return static_cast<Widgets::Progress*>(w)->GetRangeMin() == 40.0f; }},
      {"ProgressBar", "Mode", "1", [](FastWidget* w) { return static_cast<Widgets::ProgressBar*>(w)->GetMode() == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    FastWidget* made = m_factory->FindWidgetCreator(CObjectId(c.className))("Probe");
    ASSERT_NE(made, nullptr);
    // The value must not hold yet. Otherwise a default equal to the text would let the row pass
    // although the key reached no setter.
    EXPECT_FALSE(c.holds(made));
    EXPECT_TRUE(m_factory->GetPropertiesRegister().SetProperty(CObjectId(c.className), made, CObjectId(c.key), c.text));
    EXPECT_TRUE(c.holds(made));
    delete made;
  }
  // Interpolation is made by a plug-in creator and not a widget creator, so it does not fit the
  // table above.
  Plugin* interpolation = m_factory->FindPluginCreator(CObjectId("Interpolation"))("Fade", nullptr);
  ASSERT_NE(interpolation, nullptr);
  EXPECT_TRUE(Set(Widgets::InterpolationClassId(), interpolation, "Step", "Alpha,Target,0.5,Linear"));
  // A repeated key adds to the steps and does not replace the earlier one: the two texts differ in
  // their last part and give a count of 2.
  EXPECT_TRUE(Set(Widgets::InterpolationClassId(), interpolation, "Step", "Alpha,Target,0.5,EaseIn"));
  EXPECT_EQ(static_cast<Widgets::Interpolation*>(interpolation)->GetStepCount(), 2) << "each Step adds one";
  delete interpolation;
}

// ---- the allocation rule, over fixture classes that count their memory

struct Memory {
  // All Counted classes share these values, so a test sets the counters to zero first. The refusal
  // has to be switched off again before anything is to be allocated.
  static inline int allocations = 0;
  static inline int releases = 0;
  static inline bool refuse = false;
};

// An operator new declared in a class hides the global ones, so these classes can be made with new
// (std::nothrow) but not with a plain new. A creator using another form would not compile with
// them.
template <class Base>
struct Counted : Base {
  using Base::Base;
  // Because it is noexcept, the new expression checks the result and skips the constructor on
  // null. Without that the constructor would run on a null address. A refused request is not
  // counted.
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (Memory::refuse) return nullptr;
    ++Memory::allocations;
    return ::operator new(size, std::nothrow);
  }
  // This form matches the nothrow new and is called by the language when the constructor throws.
  // Without it no matching release would be found and the memory would be lost.
  static void operator delete(void* block, const std::nothrow_t&) noexcept {
    ++Memory::releases;
    ::operator delete(block);
  }
  // An ordinary delete ends here, even through a Plugin pointer, because the virtual destructor
  // leads to the release function of the object's real class.
  static void operator delete(void* block) noexcept {
    ++Memory::releases;
    ::operator delete(block);
  }
};

// The exception comes after the bases are complete, so they are destroyed first and the memory is
// given back afterwards.
struct ThrowingPlugin : Counted<Plugin> {
  ThrowingPlugin(const char* name, View* owner) : Counted<Plugin>(name, owner) { throw std::runtime_error("refused"); }
};

// The rule has two sides: lack of memory is answered with null and no exception, while an
// exception from a constructor passes through the creator to its caller.
TEST(ClassCreatorRuleTest, NoMemoryGivesNullAndAThrowingConstructorLeavesNoMemoryBehind) {
  Memory::allocations = Memory::releases = 0;
  Memory::refuse = true;
  EXPECT_EQ(CreatePluginOf<Counted<Plugin>>("Bar", nullptr), nullptr);
  EXPECT_EQ(CreateWidgetOf<Counted<FastWidget>>("Bar"), nullptr);
  EXPECT_EQ(Memory::allocations, 0);
  Memory::refuse = false;

  EXPECT_THROW(CreatePluginOf<ThrowingPlugin>("Bar", nullptr), std::runtime_error) << "the caller hears it";
  // The memory was obtained before the constructor threw, so one allocation and one release are
  // counted, and the counts balance although no object exists.
  EXPECT_EQ(Memory::allocations, 1);
  EXPECT_EQ(Memory::releases, 1) << "the memory went back";

  Plugin* made = CreatePluginOf<Counted<Plugin>>("Bar", nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetName(), "Bar");
  delete made;
  // The counters run on from the throwing case: 1 and 1 from there plus 1 and 1 from this object
  // give 2 and 2.
  EXPECT_EQ(Memory::allocations, 2);
  EXPECT_EQ(Memory::releases, 2);
}

}  // namespace class_creator_tests
