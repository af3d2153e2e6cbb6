// The page factory on small descriptor files written for each test: reading, multiplied names,
// index placeholders, wrappers, constants, templates, the pruning of plain widget descriptors, and
// the building of pages (order, parents, names, properties, bindings, data views).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "flow/properties/SetPropertyFunctor.h"
#include "genericlib/descriptors/PropertyData.h"
#include "kiv/meta/MetadataRegistry.h"
#include "genericlib/text/TextEntry.h"
#include "widgets/DataFiller.h"
#include "widgets/core/FastWidget.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/dataview/WrappedArray.h"
#include "widgets/descriptors/PageDescriptors.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/PageLayerAccess.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/plugins/Plugin.h"
#include "widgets/views/View.h"
#include "xmllib/tests/TextXmlFiles.h"

namespace page_factory_tests {

namespace fs = std::filesystem;
using Widgets::FastWidget;
using Widgets::Plugin;
using Widgets::UIElement;
using Widgets::View;
using Widgets::Descriptors::CPageFactory;
using Log = std::vector<std::string>;

// Creators are plain function pointers and setters are called through functors, so neither can
// carry a reference to a test's own list; this one list collects what they do, in call order.
// SetUp empties it, and tests that build a second time clear it in between.
Log g_log;

// The function-local static gives one ClassID for the whole run, built on first use, so no other
// file's start-up order matters. Its second argument ties the class to the framework's view class
// as parent.
const ClassID& LogViewClassId() {
  static const ClassID id("LogView", &Widgets::ViewClassId());
  return id;
}
const ClassID& LogPluginClassId() {
  static const ClassID id("LogPlugin", &Widgets::PluginClassId());
  return id;
}
const ClassID& LogWidgetClassId() {
  static const ClassID id("LogWidget", &Widgets::FastWidgetClassId());
  return id;
}

// A view whose one setter writes to the log, so a test can read from the log which element took
// which value, and when.
class LogView : public View {
 public:
  LogView(CZL_ZFlashFile* file, const char* name, View* parent) : View(file, name, parent) {}
  const ClassID& GetClassID() const override { return LogViewClassId(); }
  // The entry is the element's name, a colon and the value: a view "V" given "v1" logs "V:v1".
  void Mark(const char* value) { g_log.push_back(std::string(GetName()) + ":" + value); }
};

class LogPlugin : public Plugin {
 public:
  LogPlugin(const char* name, View* owner) : Plugin(name, owner) {}
  const ClassID& GetClassID() const override { return LogPluginClassId(); }
  void Mark(const char* value) { g_log.push_back(std::string(GetName()) + ":" + value); }
};

using TagProperty = Widgets::DataView::UIProperty<CObjectId, const CObjectId&>;

// Besides logging, this class can own a bindable property, which the binding test uses to tell a
// value that went to a binding from one that went to a setter.
class LogWidget : public FastWidget {
 public:
  // A widget creator receives a name and no owner, so the widget starts without a parent and is
  // attached later by whoever asked for it.
  explicit LogWidget(const char* name) : FastWidget(name, nullptr) {}
  const ClassID& GetClassID() const override { return LogWidgetClassId(); }
  void Mark(const char* value) { g_log.push_back(std::string(GetName()) + ":" + value); }
  // The word "tag" in the entry keeps this setter apart from Mark, as both may run on the same
  // widget: "Text:tag $single" against "Text:{Player/Name}".
  void Tag(const char* value) { g_log.push_back(std::string(GetName()) + ":tag " + value); }
  void Dynamic(const char* value) { g_log.push_back(std::string(GetName()) + ":dynamic " + value); }
  // "Tag" is a bindable property of the widget as well as a setter; "Mark" is only a setter.
  Widgets::DataView::IModelBinder* CreateProperty(const CObjectId& id) override {
    // Null for any other id tells the caller that nothing can be bound there. That is how a
    // binding written on "Mark" ends up at the setter as plain text.
    return id == CObjectId("Tag") ? new TagProperty("Tag") : nullptr;
  }
  // Gives null until a binding has made the property, so a non-null result proves that
  // CreateProperty was used.
  TagProperty* FindTag() { return dynamic_cast<TagProperty*>(FindChildElement(CObjectId("Tag"))); }
};

// The log entry is written before the object is built, so the "create" entries show the order in
// which the factory calls its creators.
View* MakeLogView(CZL_ZFlashFile* file, const CPageFactory::ViewName& name, View* owner) {
  g_log.push_back(std::string("create ") + name.c_str());
  return new LogView(file, name.c_str(), owner);
}
Plugin* MakeLogPlugin(const char* name, View* owner) {
  g_log.push_back(std::string("create ") + name);
  return new LogPlugin(name, owner);
}
FastWidget* MakeLogWidget(const char* name) {
  g_log.push_back(std::string("create ") + name);
  return new LogWidget(name);
}
// Stands for a creator that exists but yields no widget, which differs from a class with no
// creator at all: this one leaves a "refuse" entry, the other leaves no trace.
FastWidget* MakeNothing(const char* name) {
  g_log.push_back(std::string("refuse ") + name);
  return nullptr;
}

// Files a member function under a class id and a property name, which is how the factory finds the
// setter for a descriptor's property. C is named by the caller, so the class id passed along must
// belong to the same class.
template <class C>
void EnterMark(CPropertiesRegister& r, const ClassID& classId, const char* name, void (C::*setter)(const char*)) {
  auto* functor = NewSetFunctor<GSetPropretyFunctor1<C, const char*>>(setter);
  // In a helper, a failed ASSERT leaves just the helper: the test itself goes on, with the failure
  // recorded and the setter not entered.
  ASSERT_NE(functor, nullptr);
  r.InsertProperty(classId.GetId(), name, functor, "");
}

// A folder of fixture files, the working folder while the test runs.
class PageFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id separates test processes running at the same time, and the counter separates
    // the tests within one process, so no two tests share a folder.
    static std::atomic<int> serial{0};
    m_folder = fs::temp_directory_path() /
               ("page_factory_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    fs::create_directories(m_folder);
    // The old working folder must be read before the change, since TearDown has to go back to it.
    // The change itself is needed because the fixtures are opened by bare names such as
    // "list.xml".
    m_previous = fs::current_path();
    fs::current_path(m_folder);
    ASSERT_TRUE(m_files.Begin(false));
    g_log.clear();
    // A new factory for each test starts with no descriptors and no creators from the test before.
    // The wrapper counter is static and does carry over.
    m_factory = std::make_unique<CPageFactory>();
  }
  void TearDown() override {
    // The factory goes first, while the file access it was created under is still open.
    m_factory.reset();
    m_files.End();
    // The working folder has to be left before it is deleted, because some platforms refuse to
    // remove a folder that is in use.
    fs::current_path(m_previous);
    std::error_code ec;
    // With an error code the removal does not throw, so a leftover folder cannot turn a passed
    // test into a failed one.
    fs::remove_all(m_folder, ec);
  }

  static void Write(const std::string& name, const std::string& text) {
    // Opening the file empties an existing one, which the reload tests rely on to change a list in
    // place. Binary mode keeps the bytes as given, and the stream closes at the end of the
    // function, so the text is on disk before the factory reads it.
    std::ofstream out(name, std::ios::binary);
    out << text;
  }
  // One descriptor file "page.xml" under its list "list.xml", loaded.
  bool LoadPage(const std::string& body, const char* root = "ViewList") {
    // The body is placed inside the root element, so a test writes just the descriptors. A second
    // call in one test replaces both files.
    Write("page.xml", std::string("<?xml version=\"1.0\"?>\n<") + root + ">\n" + body + "\n</" + root + ">\n");
    Write("list.xml", "<List><Descriptor file=\"page.xml\"/></List>\n");
    return m_factory->LoadDescriptorList("list.xml");
  }
  // The descriptor stored under the name as read (before multiplied names fold).
  const Descriptor* Top(const char* nameAsRead) const {
    // Multiplied descriptors are found here by the long form, such as "Item:0/3", and not by the
    // folded "Item0".
    return m_factory->GetDescriptorSet().Find(CObjectId(nameAsRead));
  }
  // Gives the first value of the name, with two different texts for a missing descriptor and a
  // missing property. A failed comparison then shows which one it was, and a null descriptor does
  // no harm.
  static std::string Value(const Descriptor* descriptor, const char* name) {
    if (descriptor == nullptr) return "(no descriptor)";
    KIV::CGrowableArray<const char*> values;
    descriptor->GetValues(name, values);
    return values.IsEmpty() ? "(none)" : values[0];
  }
  // Child names in their stored order, which matters where a test expects wrappers after the other
  // children. A null descriptor gives an empty list.
  static std::vector<std::string> Names(const Descriptor* descriptor) {
    std::vector<std::string> names;
    for (int i = 0; descriptor != nullptr && i < descriptor->GetChildCount(); ++i) {
      names.push_back(descriptor->GetChild(i)->GetName().c_str());
    }
    return names;
  }
  // Collects the folded names. They are sorted so that the expectations do not depend on the order
  // in which the set keeps its entries; names that occur twice would show twice.
  std::vector<std::string> SetNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < m_factory->GetDescriptorSet().GetCount(); ++i) {
      names.push_back(m_factory->GetDescriptorSet().GetEntry(i).descriptor->GetName().c_str());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The creators and "Mark" setters of the three logging classes.
  void RegisterLogClasses() {
    // Tests call this before LoadPage: a plain widget descriptor whose class already has a widget
    // creator is pruned during loading, so the order of the two calls changes what is left.
    m_factory->RegisterViewCreator(&MakeLogView, LogViewClassId().GetId());
    m_factory->RegisterPluginCreator(&MakeLogPlugin, LogPluginClassId().GetId());
    m_factory->RegisterWidgetCreator(&MakeLogWidget, LogWidgetClassId().GetId());
    // Entered under an id of its own, so a fixture reaches it by writing Type="Nothing".
    m_factory->RegisterWidgetCreator(&MakeNothing, CObjectId("Nothing"));
    CPropertiesRegister& r = m_factory->GetPropertiesRegister();
    EnterMark<LogView>(r, LogViewClassId(), "Mark", &LogView::Mark);
    EnterMark<LogPlugin>(r, LogPluginClassId(), "Mark", &LogPlugin::Mark);
    EnterMark<LogWidget>(r, LogWidgetClassId(), "Mark", &LogWidget::Mark);
    EnterMark<LogWidget>(r, LogWidgetClassId(), "Tag", &LogWidget::Tag);
    // "AddDynamicProperty" is a name the factory applies ahead of the other properties; pointing
    // it at a logging setter makes that first round visible.
    EnterMark<LogWidget>(r, LogWidgetClassId(), "AddDynamicProperty", &LogWidget::Dynamic);
  }

  fs::path m_folder;
  fs::path m_previous;
  xmltest::TextXmlFiles m_files;
  // Held by pointer so that TearDown can destroy it at a chosen point, before the files are closed
  // and the folder is removed.
  std::unique_ptr<CPageFactory> m_factory;
};

// ---- reading and expansion -----------------------------------------------------------------------

TEST_F(PageFactoryTest, MultipliedNamesGiveNumberedDescriptorsWithTheirIndex) {
  // Each count is written after the colon: "Item:3" numbers from 0 to 2, "Paren:(3" from 1 to 3 in
  // two digits. Counts of zero, of no number or below zero give no descriptor, and the empty part
  // in "A,,B" is passed over.
  ASSERT_TRUE(LoadPage(R"(
    <Widget Type="Thing" Name="Item:3"><Property Name="P" Value="{Index}|{ReverseIndex}|{MaxIndex}"/></Widget>
    <Widget Type="Thing" Name="Paren:(3"><Property Name="P" Value="{Index}|{ReverseIndex}|{MaxIndex}"/></Widget>
    <Widget Type="Thing" Name="Zero:0"/>
    <Widget Type="Thing" Name="Word:x"/>
    <Widget Type="Thing" Name="Minus:-2"/>
    <Widget Type="Thing" Name="A,,B"/>)"));
  // The values read index, reverse index and count. The reverse index is count - 1 - index, so
  // "Item:0/3" gives 3 - 1 - 0 = 2, while the last of the numbers that start at one, "Paren:03/3",
  // gives 3 - 1 - 3 = -1.
  const struct {
    const char* readAs;
    const char* folded;
    const char* values;
  } cases[] = {
      {"Item:0/3", "Item0", "0|2|3"},     {"Item:1/3", "Item1", "1|1|3"},     {"Item:2/3", "Item2", "2|0|3"},
      {"Paren:01/3", "Paren01", "1|1|3"}, {"Paren:02/3", "Paren02", "2|0|3"}, {"Paren:03/3", "Paren03", "3|-1|3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.readAs);
    const Descriptor* d = Top(c.readAs);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetName().c_str(), c.folded);
    EXPECT_EQ(Value(d, "P"), c.values);
    EXPECT_NE(m_factory->FindWidgetDescriptor(CObjectId(c.readAs)), nullptr) << "the map keeps the name as read";
  }
  // Three from "Item", three from "Paren" and two from the comma list; "Zero", "Word" and "Minus"
  // are missing altogether, not kept under their plain names.
  EXPECT_EQ(SetNames(), (std::vector<std::string>{"A", "B", "Item0", "Item1", "Item2", "Paren01", "Paren02", "Paren03"}));
}

TEST_F(PageFactoryTest, IndexPlaceholdersAndOperators) {
  // One name with five copies carries all the placeholder forms, and the test looks at the copy
  // with index 2, so each expected value can be worked out from that one number.
  ASSERT_TRUE(LoadPage(R"(
    <Widget Type="Thing" Name="Item:05">
      <Property Name="Plus" Value="pos_{Index+10}"/>
      <Property Name="Divide" Value="{Index/2}"/>
      <Property Name="Times" Value="{Index*3}"/>
      <Property Name="Minus" Value="{Index-7}"/>
      <Property Name="Pick" Value="{Index?9}"/>
      <Property Name="Decimal" Value="{Index+1.5}"/>
      <Property Name="Both" Value="{Index}/{MaxIndex}"/>
      <Property Name="ZeroKept" Value="{Index+0}"/>
      <Property Name="ZeroThenIndex" Value="{Index+0}_{Index}"/>
      <Property Name="Two" Value="{Index+1}{Index+2}"/>
      <Property Name="NoOperand" Value="a{Index+}b"/>
      <Property Name="Unclosed" Value="{Index+3"/>
      <Property Name="Random" Value="{Index?Rand100}"/>
      <Property Name="Plain" Value="no placeholder"/>
    </Widget>)"));
  // The count was written "05", and the index is padded to the same two digits: "02", with the
  // count itself shown as 5.
  const Descriptor* d = Top("Item:02/5");
  ASSERT_NE(d, nullptr);
  // With index 2: 2+10 is 12, 2/2 is 1, 2*3 is 6 and 2-7 is -5. An operand with a decimal point
  // gives a decimal result, 2+1.5 as "3.500000". "Two" yields 3 and 4 side by side. An operand of
  // zero, a missing operand and a missing brace leave the text as it was, and a later placeholder
  // in the same value is still replaced.
  const std::map<std::string, std::string> expected = {
      {"Plus", "pos_12"},        {"Divide", "1"},         {"Times", "6"},
      {"Minus", "-5"},           {"Pick", "9"},           {"Decimal", "3.500000"},
      {"Both", "2/5"},           {"ZeroKept", "{Index+0}"}, {"ZeroThenIndex", "{Index+0}_2"}, {"Two", "34"},
      {"NoOperand", "a{Index+}b"}, {"Unclosed", "{Index+3"}, {"Plain", "no placeholder"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(Value(d, name.c_str()), value) << name;
  // The result differs from run to run, so just its range is checked. Text left unreplaced would
  // turn into 0 here and fail the lower bound.
  const int random = std::atoi(Value(d, "Random").c_str());
  EXPECT_GE(random, 1);
  EXPECT_LE(random, 99);
}

TEST_F(PageFactoryTest, ChildrenWithoutIndexTakeTheirParentsAndWrappersJoinTheParent) {
  // The counter is shared by all factories in the process, so the test notes where it stands
  // before loading and works out the expected wrapper names from there.
  const int firstWrapper = CPageFactory::GetWrapperCount();
  ASSERT_TRUE(LoadPage(R"(
    <View Type="Thing" Name="Row:2">
      <Widget Type="Thing" Name="Label"><Property Name="Text" Value="row {Index} of {MaxIndex}"/></Widget>
    </View>
    <View Type="Thing" Name="Panel">
      <Widget Type="Thing" Name="Slot:2"><Property Name="DynamicWrapper" Value="Char,Obj"/></Widget>
      <Widget Type="Thing" Name="Lonely"><Property Name="DynamicWrapper" Value="OnlyOne"/></Widget>
    </View>
    <View Type="Thing" Name="Top"><Property Name="DynamicWrapper" Value="Char,Obj"/></View>)"));
  // "Label" has no count of its own, so its placeholders are filled from the "Row" copy it sits
  // in.
  EXPECT_EQ(Value(Top("Row:1/2")->GetChild(0), "Text"), "row 1 of 2");
  EXPECT_EQ(Value(Top("Row:0/2")->GetChild(0), "Text"), "row 0 of 2");

  const Descriptor* panel = Top("Panel");
  const std::string w0 = "DynamicWrapper_" + std::to_string(firstWrapper);
  const std::string w1 = "DynamicWrapper_" + std::to_string(firstWrapper + 1);
  // The wrappers are added behind the children that were read, one for each slot, which puts the
  // second slot's wrapper at index 4.
  EXPECT_EQ(Names(panel), (std::vector<std::string>{"Slot0", "Slot1", "Lonely", w0, w1}));
  const Descriptor* wrapper = panel->GetChild(4);
  EXPECT_EQ(wrapper->GetElementId(), CObjectId("DynamicWrapper"));
  EXPECT_EQ(wrapper->GetFactoryId(), Widgets::Descriptors::WidgetKindId());
  EXPECT_EQ(Value(wrapper, "DynamicCharacter"), "Char");
  // The second text of "Char,Obj" is joined with the slot's name. That name is still in the form
  // as read, "Slot:1/2", although the slot's own name has folded to "Slot1".
  EXPECT_EQ(Value(wrapper, "WrapperPlacedObjToInterface"), "Obj,Slot:1/2");
  // Used up on the slots, ignored with one text, dropped at the top level.
  EXPECT_EQ(Value(panel->GetChild(1), "DynamicWrapper"), "(none)");
  EXPECT_EQ(Value(panel->GetChild(2), "DynamicWrapper"), "(none)");
  EXPECT_EQ(Value(Top("Top"), "DynamicWrapper"), "(none)");
  // Two slots used two numbers; "Lonely" and "Top" made no wrapper and used none.
  EXPECT_EQ(CPageFactory::GetWrapperCount(), firstWrapper + 2);
}

TEST_F(PageFactoryTest, ConstantsHoldForTheirDescriptorAndItsChildren) {
  // The fixture sets one constant twice, leaves one without a value, defines one in a child and
  // uses one outside the descriptor that defines it.
  ASSERT_TRUE(LoadPage(R"(
    <View Type="Thing" Name="Page">
      <Property Name="CONSTANT_VALUE" Value="$W,100"/>
      <Property Name="CONSTANT_VALUE" Value="$W,200"/>
      <Property Name="CONSTANT_VALUE" Value="$LONE"/>
      <Property Name="Width" Value="w=$W"/>
      <Widget Type="Thing" Name="Child">
        <Property Name="Width" Value="$W$W"/>
        <Property Name="CONSTANT_VALUE" Value="$C,1"/>
        <Property Name="Other" Value="$C"/>
      </Widget>
    </View>
    <View Type="Thing" Name="Elsewhere"><Property Name="Width" Value="$W"/></View>)"));
  const Descriptor* page = Top("Page");
  // Of the two entries for "$W" the later one holds, so "w=$W" becomes "w=200".
  EXPECT_EQ(Value(page, "Width"), "w=200");
  EXPECT_EQ(Value(page, "CONSTANT_VALUE"), "$LONE") << "a constant without a value stays a property";
  // Every occurrence in a value is replaced, so "$W$W" gives 200 twice.
  EXPECT_EQ(Value(page->GetChild(0), "Width"), "200200");
  EXPECT_EQ(Value(page->GetChild(0), "Other"), "$C") << "a child's constant is not collected";
  // "Elsewhere" stands beside "Page", not under it, so the constant does not reach it and the text
  // stays.
  EXPECT_EQ(Value(Top("Elsewhere"), "Width"), "$W");
}

TEST_F(PageFactoryTest, TemplatesGiveClassAndPropertiesButNotDynamicTemplate) {
  // The creator has to be known before loading, since pruning asks whether a descriptor's class
  // has one. "LogWidget" is the one class registered here, which is why "Foreign" survives.
  m_factory->RegisterWidgetCreator(&MakeLogWidget, LogWidgetClassId().GetId());
  ASSERT_TRUE(LoadPage(R"(
    <Widget Type="LogWidget" Name="Base">
      <Property Name="Colour" Value="red"/>
      <Property Name="DynamicTemplate" Value="TRUE"/>
    </Widget>
    <Widget Type="LogWidget" Name="Plain"><Property Name="Colour" Value="blue"/></Widget>
    <Widget Type="Unregistered" Name="Foreign"/>
    <Plugin Template="Base" Name="Derived"/>
    <Widget Template="Missing" Name="Orphan"/>
    <View Template="Plain" Name="Page"><Widget Template="Plain" Name="Inner"/></View>)"));
  // A dynamic template stays and loses its mark; the plain one is gone, key and all.
  ASSERT_NE(Top("Base"), nullptr);
  EXPECT_EQ(Value(Top("Base"), "DynamicTemplate"), "(none)");
  EXPECT_EQ(Top("Plain"), nullptr);
  // A reload reads the files again: the same holds.
  m_factory->ReloadXml();
  ASSERT_NE(Top("Base"), nullptr);
  EXPECT_EQ(Value(Top("Base"), "DynamicTemplate"), "(none)");
  EXPECT_EQ(Value(Top("Base"), "Colour"), "red");
  EXPECT_EQ(Top("Plain"), nullptr);
  // The second lookup goes through the widget map, so a pruned descriptor must be gone from there
  // as well as from the set.
  EXPECT_EQ(m_factory->FindWidgetDescriptor(CObjectId("Plain")), nullptr);
  EXPECT_NE(Top("Foreign"), nullptr) << "a class with no creator stays";
  // The derived plug-in took the class (a registered widget class: pruned); the template's mark is
  // not inherited, so it is not a dynamic template.
  EXPECT_EQ(Top("Derived"), nullptr);
  // A template that names nothing is skipped: the descriptor stays, without a class.
  ASSERT_NE(Top("Orphan"), nullptr);
  EXPECT_TRUE(Top("Orphan")->GetElementId().IsEmpty());
  // A view keeps its merged children however its class is registered.
  const Descriptor* page = Top("Page");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetElementId(), LogWidgetClassId().GetId());
  // "Inner" has its colour from "Plain", although "Plain" itself is no longer in the set:
  // templates are merged before plain descriptors are pruned.
  EXPECT_EQ(Value(page->GetChild(0), "Colour"), "blue");
}

TEST_F(PageFactoryTest, LaterFilesWinAndBrokenFilesContributeNothing) {
  // The odd casing is deliberate input: root, element and list entry names are matched without
  // regard to case. "viewlist" and "WidgetList" are both accepted as roots, while "Pages" in the
  // third file is not.
  Write("one.xml", R"(<viewlist><VIEW Type="Thing" Name="Same"><Property Name="From" Value="one"/></VIEW></viewlist>)");
  Write("two.xml", R"(<WidgetList><View Type="Thing" Name="Same"><Property Name="From" Value="two"/></View></WidgetList>)");
  Write("other.xml", R"(<Pages><View Type="Thing" Name="Ignored"/></Pages>)");
  Write("broken.xml", R"(<ViewList><View Type="Thing" Name="Half">)");
  // A file name of 63 characters is read; one of 64 is refused, not cut to the shorter one's name.
  const std::string name63 = std::string(59, 'n') + ".xml";
  Write(name63, R"(<ViewList><View Type="Thing" Name="Long"/></ViewList>)");
  // The "x" behind the long name makes it 64 characters. Had it been cut to 63, it would have
  // matched the existing file and "Long" would show up in the set.
  Write("list.xml", R"(<Root><Descriptor file="one.xml"/><!-- note --><Other file="x.xml"/>
    <Descriptor file="missing.xml"/><Descriptor file="broken.xml"/><Descriptor file="other.xml"/>
    <descriptor file=")" + name63 + R"(x"/><DESCRIPTOR file="two.xml"/></Root>)");
  ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  EXPECT_EQ(SetNames(), std::vector<std::string>{"Same"});
  // Without clearing, "Same" from the load before could still be in the set and spoil the check
  // for "Long" alone.
  m_factory->Clear();
  Write("list.xml", "<Root><descriptor file=\"" + name63 + "\"/></Root>");
  ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  EXPECT_EQ(SetNames(), std::vector<std::string>{"Long"});
  m_factory->Clear();
  Write("list.xml", R"(<Root><Descriptor file="one.xml"/><Descriptor file="two.xml"/></Root>)");
  ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  EXPECT_EQ(Value(m_factory->FindViewDescriptor(CObjectId("Same")), "From"), "two");
  EXPECT_STREQ(m_factory->GetDescriptorFileName(), "list.xml");

  // A list that cannot be opened fails but is still remembered as the current file name; a path of
  // 128 characters is turned down before that, so the name stays as it was.
  EXPECT_FALSE(m_factory->LoadDescriptorList("no_such_list.xml"));
  EXPECT_FALSE(m_factory->LoadDescriptorList(std::string(128, 'a').c_str()));
  EXPECT_STREQ(m_factory->GetDescriptorFileName(), "no_such_list.xml") << "a refused path is not kept";

  // A reload reads the list loaded last again.
  Write("list.xml", R"(<Root><Descriptor file="one.xml"/></Root>)");
  ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  // The list changes on disk but is not loaded by name again, so the value "two" can come just
  // from ReloadXml opening the list anew.
  Write("list.xml", R"(<Root><Descriptor file="two.xml"/></Root>)");
  m_factory->ReloadXml();
  EXPECT_EQ(Value(m_factory->FindViewDescriptor(CObjectId("Same")), "From"), "two");
}

TEST_F(PageFactoryTest, RegistriesKeepTheFirstCreator) {
  EXPECT_TRUE(m_factory->RegisterWidgetCreator(&MakeLogWidget, CObjectId("X")));
  // A second creator for a taken id is refused and leaves the first in place.
  EXPECT_FALSE(m_factory->RegisterWidgetCreator(&MakeNothing, CObjectId("X")));
  EXPECT_EQ(m_factory->FindWidgetCreator(CObjectId("X")), &MakeLogWidget);
  // A null creator is refused as well and does not occupy the id.
  EXPECT_FALSE(m_factory->RegisterWidgetCreator(nullptr, CObjectId("Y")));
  EXPECT_EQ(m_factory->FindWidgetCreator(CObjectId("Y")), nullptr);
}

// ---- building -------------------------------------------------------------------------------------

TEST_F(PageFactoryTest, PagesAreBuiltBreadthFirstAndTakeTheirPropertiesDeepestFirst) {
  RegisterLogClasses();
  // "W1" and "W2" sit at different depths, and "W3" one deeper still, so building level by level
  // gives another order than walking the file from top to bottom.
  ASSERT_TRUE(LoadPage(R"(
    <View Type="LogView" Name="V">
      <Property Name="Mark" Value="v1"/>
      <Property Name="Mark" Value="v2"/>
      <Plugin Type="LogPlugin" Name="P">
        <Property Name="Mark" Value="p"/>
        <Widget Type="LogWidget" Name="W1">
          <Property Name="Mark" Value="w1"/>
          <Property Name="AddDynamicProperty" Value="d1"/>
          <Widget Type="LogWidget" Name="W3"><Property Name="Mark" Value="w3"/></Widget>
        </Widget>
      </Plugin>
      <Widget Type="LogWidget" Name="W2">
        <Property Name="Mark" Value="w2a"/>
        <Property Name="Mark" Value="w2b"/>
        <Property Name="AddDynamicProperty" Value="d2"/>
      </Widget>
    </View>)"));
  std::unique_ptr<View> view(m_factory->CreateViewByName("V", ""));
  ASSERT_NE(view, nullptr);
  // Level by level; every "AddDynamicProperty" first; then the last recorded first, so that of two
  // values of one key the one written last in the file is applied last and stays.
  EXPECT_EQ(g_log, (Log{"create V", "create P", "create W2", "create W1", "create W3", "W1:dynamic d1",
                        "W2:dynamic d2", "W3:w3", "W1:w1", "W2:w2a", "W2:w2b", "P:p", "V:v1", "V:v2"}));
  UIElement* plugin = view->FindChild("P", false);
  ASSERT_NE(plugin, nullptr);
  ASSERT_NE(plugin->FindChild("W1", false), nullptr);
  // Going through "P" and "W1" to reach "W3" checks the chain of parents, not just that the widget
  // exists.
  EXPECT_NE(plugin->FindChild("W1", false)->FindChild("W3", false), nullptr) << "three levels below the view";
  EXPECT_NE(view->FindChild("W2", false), nullptr);
}

TEST_F(PageFactoryTest, PrototypesPlaceNumberedWidgets) {
  RegisterLogClasses();
  // "Marker" needs its "DynamicTemplate" mark: its class has a creator, so it would otherwise be
  // pruned at load and the prototype "M:2" would have no definition to copy.
  ASSERT_TRUE(LoadPage(R"(
    <Widget Type="LogWidget" Name="Marker"><Property Name="DynamicTemplate" Value="true"/>
      <Property Name="Mark" Value="defined"/></Widget>
    <View Type="LogView" Name="V">
      <Prototype Type="LogWidget" Name="A:12"/>
      <Prototype Type="LogWidget" Name="B:10"/>
      <Prototype Type="LogWidget" Name="C:9"/>
      <Prototype Type="LogWidget" Name="Single"/>
      <Prototype Type="Marker" Name="M:2"/>
    </View>)"));
  std::unique_ptr<View> view(m_factory->CreateViewByName("V"));
  ASSERT_NE(view, nullptr);
  // The numbers are as wide as the count was written: "A:12" gives A00 to A11, "B:10" gives B00 to
  // B09, "C:9" gives C0 to C8. A name without a count is placed once, unchanged.
  for (const char* name : {"A00", "A11", "B00", "B09", "C0", "C8", "Single", "M0", "M1"}) {
    EXPECT_NE(view->FindChild(name, false), nullptr) << name;
  }
  // These are the numbers just past the end, a number of the wrong width, and the name with its
  // count still attached.
  for (const char* name : {"A12", "B10", "C9", "C09", "A:12"}) EXPECT_EQ(view->FindChild(name, false), nullptr) << name;
  // The named definition is built for each copy, properties and all.
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "M0:defined") + std::count(g_log.begin(), g_log.end(), "M1:defined"), 2);
}

TEST_F(PageFactoryTest, ObserversWatchTheViewsInTheOrderTheyAreBuilt) {
  RegisterLogClasses();
  ASSERT_TRUE(LoadPage(R"(
    <View Type="LogView" Name="Top">
      <View Type="LogView" Name="First"/>
      <Widget Type="LogWidget" Name="W"/>
      <View Type="LogView" Name="Second"/>
    </View>)"));
  // The name is noted when the view is destroyed, which tells afterwards which view each observer
  // had been given.
  struct Watcher : View::LifeTimeObserver {
    std::string saw;
    void OnViewDisplayed(View*) override {}
    void OnViewDestroyed(View* view) override { saw = view->GetName(); }
  } watchers[4];
  // Four observers for three views, so that one is left over and must stay unused. They are
  // declared after the watchers they point to and so go out of scope first.
  CPageFactory::ViewSubscriber observers[4];
  for (int i = 0; i < 4; ++i) observers[i].SetObserver(&watchers[i]);
  // Starting at -1 makes a counter that was never written differ from any real count.
  int counter = -1;
  View* view = m_factory->CreateViewById(CObjectId("Top"), observers, &counter);
  ASSERT_NE(view, nullptr);
  // The counter ends at the number of views built. The widget between the two inner views takes no
  // observer.
  EXPECT_EQ(counter, 3);
  // Deleting the top view also destroys the two views inside it, which is what fills the names
  // checked below.
  delete view;
  EXPECT_EQ(watchers[0].saw, "Top");
  EXPECT_EQ(watchers[1].saw, "First");
  EXPECT_EQ(watchers[2].saw, "Second");
  EXPECT_EQ(watchers[3].saw, "");
}

TEST_F(PageFactoryTest, MissingCreatorsAndDescriptorsAreSkippedSafely) {
  RegisterLogClasses();
  // "Gone" has a creator that returns null and "Unknown" has no creator at all; both have a child,
  // to show that nothing is built beneath an element that failed.
  ASSERT_TRUE(LoadPage(R"(
    <View Type="LogView" Name="V">
      <Widget Type="Nothing" Name="Gone">
        <Property Name="Mark" Value="never"/>
        <Widget Type="LogWidget" Name="UnderGone"/>
      </Widget>
      <Widget Type="NoCreator" Name="Unknown"><Widget Type="LogWidget" Name="UnderUnknown"/></Widget>
      <Widget Type="LogWidget" Name="Kept"><Property Name="Mark" Value="kept"/></Widget>
    </View>
    <View Type="NoViewClass" Name="Classless"/>
    <Widget Type="LogWidget" Name="Dialog"><Property Name="DynamicTemplate" Value="true"/>
      <Widget Type="LogWidget" Name="Inside"><Property Name="Mark" Value="inside"/></Widget></Widget>)"));
  std::unique_ptr<View> view(m_factory->CreateViewByName("V"));
  ASSERT_NE(view, nullptr);
  // One "refuse" entry for "Gone", none for "Unknown", and no entry for either child or for the
  // property of "Gone". The sibling after them is still built and takes its value.
  EXPECT_EQ(g_log, (Log{"create V", "refuse Gone", "create Kept", "Kept:kept"}));
  EXPECT_EQ(view->FindChild("UnderGone", true), nullptr);

  EXPECT_EQ(m_factory->CreateViewById(CObjectId("NoSuchPage")), nullptr);
  // The descriptor exists here, but no view creator is registered for its class, so the result is
  // null just as for an unknown page.
  EXPECT_EQ(m_factory->CreateViewByName("Classless"), nullptr);

  // A widget by id: its descriptor with its children, else its class, else nothing.
  g_log.clear();
  std::unique_ptr<FastWidget> dialog(m_factory->CreateWidgetById(CObjectId("Dialog")));
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialog->FindChild("Inside", false), nullptr);
  EXPECT_EQ(g_log, (Log{"create Dialog", "create Inside", "Inside:inside"}));
  // No descriptor has this id, so it is taken as a class and the creator is called with an empty
  // name.
  std::unique_ptr<FastWidget> bare(m_factory->CreateWidgetById(LogWidgetClassId().GetId()));
  ASSERT_NE(bare, nullptr);
  EXPECT_STREQ(bare->GetName(), "");
  EXPECT_EQ(m_factory->CreateWidgetById(CObjectId("Neither")), nullptr);
}

TEST_F(PageFactoryTest, BindingsGoToBoundPropertiesAndEverythingElseToTheSetters) {
  // The registry is given a pointer to this local entry, so it must be taken out again before the
  // test returns.
  TextLib::TextEntry entry = TextLib::TextEntry::FromKey("GATE", 0);
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("PageTest.Entry", &entry, TextLib::TextEntry::GetMetadata()));
  RegisterLogClasses();
  // The same values are written on "Tag", which can be bound, and on "Mark", which cannot, so the
  // difference in the log comes from the property alone. In the raw string the two backslashes are
  // really two characters.
  ASSERT_TRUE(LoadPage(R"(
    <View Type="LogView" Name="V">
      <Widget Type="LogWidget" Name="Model"><Property Name="Tag" Value="{Player/Name}"/></Widget>
      <Widget Type="LogWidget" Name="Query"><Property Name="Tag" Value="$PageTest.Entry/ID$"/></Widget>
      <Widget Type="LogWidget" Name="Text">
        <Property Name="Tag" Value="$single"/>
        <Property Name="Tag" Value="\\{escaped}"/>
        <Property Name="Tag" Value="{a,b}"/>
        <Property Name="Tag" Value="$a,b$"/>
        <Property Name="Mark" Value="{Player/Name}"/>
        <Property Name="Mark" Value="$PageTest.Entry/ID$"/>
        <Property Name="Mark" Path="Missing" Value="lost"/>
      </Widget>
    </View>
    <Widget Type="LogWidget" Name="Alone"><Property Name="DynamicTemplate" Value="true"/>
      <Property Name="Tag" Value="$PageTest.Entry/ID$"/></Widget>)"));
  std::unique_ptr<View> view(m_factory->CreateViewByName("V"));
  ASSERT_NE(view, nullptr);
  // Bindings reach the bound property and never the setter; a single "$", an escaped brace and a
  // comma without decorator are text; a binding the element cannot take ("Mark" is bound to
  // nothing) is set as text too; a child path that finds nothing drops the property.
  EXPECT_EQ(g_log, (Log{"create V", "create Model", "create Query", "create Text", "Text:tag $single",
                        "Text:tag \\\\{escaped}", "Text:tag {a,b}", "Text:tag $a,b$", "Text:{Player/Name}",
                        "Text:$PageTest.Entry/ID$"}));
  auto* query = dynamic_cast<LogWidget*>(view->FindChild("Query", false));
  ASSERT_NE(query, nullptr);
  ASSERT_NE(query->FindTag(), nullptr);
  // The query names the registered entry and its "ID" field, and the entry was made from the key
  // "GATE", so that id is what arrives in the property.
  EXPECT_EQ(query->FindTag()->Get(), CObjectId("GATE")) << "the page's view ran the query when it was refreshed";
  auto* model = dynamic_cast<LogWidget*>(view->FindChild("Model", false));
  ASSERT_NE(model, nullptr);
  EXPECT_NE(model->FindTag(), nullptr) << "the binding made the widget's property";

  // A widget built alone has no view to run queries: the value is text.
  g_log.clear();
  std::unique_ptr<FastWidget> alone(m_factory->CreateWidgetById(CObjectId("Alone")));
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(g_log, (Log{"create Alone", "Alone:tag $PageTest.Entry/ID$"}));
  // The page goes before the entry is removed, so no query is left that refers to it.
  view.reset();
  KIV::MetadataRegistry::RemoveEntry("PageTest.Entry");
}

TEST_F(PageFactoryTest, APagesDataViewComesFromTheLayersWhenTheyAreThere) {
  Widgets::RegisterWidgetClasses();  // the framework's view creator, taken from the singleton
  // The test's own factory starts empty while the framework registers its classes on the
  // singleton, so the needed creator is copied over.
  m_factory->RegisterViewCreator(CPageFactory::GetInstance()->FindViewCreator(Widgets::ViewClassId().GetId()),
                                 Widgets::ViewClassId().GetId());
  // Without the view's properties entered here, the factory would know no setter for "DataView".
  View::RegisterProperties(m_factory->GetPropertiesRegister());
  ASSERT_TRUE(LoadPage(R"(
    <View Type="View" Name="Page"><Property Name="DataView" Value="PageData"/></View>
    <View Type="View" Name="Plain"/>
    <DataView Type="GenericDataView" Name="PageData"/>)"));
  // No layers: the page shows no data.
  std::unique_ptr<View> alone(m_factory->CreateViewByName("Page"));
  ASSERT_NE(alone, nullptr);
  // The page remembers which data view it wants even though there was nothing to get it from.
  EXPECT_EQ(alone->GetObjectId(), CObjectId("PageData"));
  EXPECT_EQ(alone->GetModel(), nullptr);
  alone.reset();

  struct Layers : Widgets::Descriptors::IPageLayerAccess {
    Widgets::DataView::GenericDataView shared;
    std::vector<std::pair<CObjectId, CObjectId>> asked;
    Widgets::DataView::IModel* AcquireSharedDataView(const CObjectId& id, const CObjectId& key) override {
      asked.emplace_back(id, key);
      return &shared;
    }
  } layers;
  Widgets::Descriptors::SetPageLayerAccess(&layers);
  std::unique_ptr<View> first(m_factory->CreateViewByName("Page"));
  std::unique_ptr<View> second(m_factory->CreateViewByName("Page"));
  std::unique_ptr<View> plain(m_factory->CreateViewByName("Plain"));
  // The access is global to the process and points to a local object, so it is withdrawn right
  // after building and before the first ASSERT that could leave the test early.
  Widgets::Descriptors::SetPageLayerAccess(nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetModel(), &layers.shared);
  EXPECT_EQ(second->GetModel(), &layers.shared);
  EXPECT_EQ(plain->GetModel(), nullptr) << "a page without \"DataView\" asks the layers for nothing";
  // Two pages asked once each; the request carries the data view's name and, as key, the page's
  // own data element id.
  ASSERT_EQ(layers.asked.size(), 2u);
  EXPECT_EQ(layers.asked[0].first, CObjectId("PageData"));
  EXPECT_EQ(layers.asked[0].second, first->GetDataElementId());
  // The pages let go of the shared data view while it still exists.
  first.reset();
  second.reset();
}

TEST_F(PageFactoryTest, DataViewsTakeTypedPropertiesAndArrays) {
  Widgets::RegisterWidgetClasses();  // the wrapped-property creators, on the singleton
  CPageFactory* shared = CPageFactory::GetInstance();
  for (const char* type : {"int", "list_int", "bool", "TextEntry"}) {
    // Just the four types the fixture uses are copied from the singleton; "nosuchtype" is left
    // unknown on purpose.
    m_factory->RegisterWrappedPropertyCreator(shared->FindWrappedPropertyCreator(CObjectId(type)), CObjectId(type));
  }
  // A typed value starts with an underscore and the type, followed by an optional count in
  // brackets and an optional value: "_int,5", "_int[3],[7...]". The type can also be another data
  // view, as in "_Row" or "_Pair[3]".
  ASSERT_TRUE(LoadPage(R"(
    <DataView Type="GenericDataView" Name="Row"><Property Name="Score" Value="_int,7"/></DataView>
    <DataView Type="GenericDataView" Name="Pair">
      <Property Name="Score" Value="_int,7"/><Property Name="Rank" Value="_int,1"/>
    </DataView>
    <DataView Type="GenericDataView" Name="Page">
      <Property Name="Pairs" Value="_Pair[3],[Score=4;Rank=2,Nothing=5;Rank=3]"/>
      <Property Name="Count" Value="_int,5"/>
      <Property Name="Fill" Value="_int[3],[7...]"/>
      <Property Name="Lead" Value="_int[3],[0,7...]"/>
      <Property Name="Short" Value="_int[3],[1,2]"/>
      <Property Name="One" Value="_int[1],[5]"/>
      <Property Name="Child" Value="_Row"/>
      <Property Name="Rows" Value="_Row[4]"/>
      <Property Name="Unknown" Value="_nosuchtype"/>
      <Property Name="NotTyped" Value="int,3"/>
      <Property Name="Self" Value="_Page"/>
    </DataView>)"));
  // The caller owns the result. That the call returns at all also shows that "Self", whose type is
  // the page itself, does not nest without end.
  std::unique_ptr<Widgets::DataView::IModel> page(m_factory->CreateDataViewById(CObjectId("Page")));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetId(), CObjectId("Page"));
  // Reads an int by path and gives "-" when the path finds nothing or the model holds no int, so a
  // wrong path shows up as a readable mismatch.
  auto intAt = [&](const char* path) {
    const int* value = nullptr;
    Widgets::DataView::IModel* model = page->FindByPath(path);
    return model != nullptr && Widgets::DataView::PeekAs<int>(model, &value) && value != nullptr ? std::to_string(*value)
                                                                                                  : std::string("-");
  };
  EXPECT_EQ(intAt("Count"), "5");
  // Dots repeat the last value up to the count: "[7...]" with 3 gives 7, 7, 7 and "[0,7...]" gives
  // 0, 7, 7. Without dots the rest keeps zero, so "[1,2]" with 3 gives 1, 2, 0.
  const struct {
    const char* name;
    std::vector<std::string> items;
  } arrays[] = {{"Fill", {"7", "7", "7"}}, {"Lead", {"0", "7", "7"}}, {"Short", {"1", "2", "0"}}, {"One", {"5"}}};
  for (const auto& a : arrays) {
    SCOPED_TRACE(a.name);
    auto* array = dynamic_cast<Widgets::DataView::IArrayModel*>(page->FindByPath(a.name));
    ASSERT_NE(array, nullptr);
    // The count must stop the test when it differs, as the loop below uses it to index the
    // expected items.
    ASSERT_EQ(array->GetCount(), a.items.size());
    for (unsigned i = 0; i < array->GetCount(); ++i) {
      EXPECT_EQ(intAt((std::string(a.name) + "/" + std::to_string(i)).c_str()), a.items[i]) << i;
    }
  }
  EXPECT_EQ(intAt("Child/Score"), "7");
  auto* rows = dynamic_cast<Widgets::DataView::IArrayModel*>(page->FindByPath("Rows"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->GetCount(), 4u);
  // Rows of a row type take their own values; an unknown name is skipped, rows without a text keep
  // the type's values.
  const struct {
    const char* path;
    const char* value;
  } pairs[] = {{"Pairs/0/Score", "4"}, {"Pairs/0/Rank", "2"}, {"Pairs/1/Score", "7"},
               {"Pairs/1/Rank", "3"}, {"Pairs/2/Score", "7"}, {"Pairs/2/Rank", "1"}};
  // Row 0 takes both values from "Score=4;Rank=2". Row 1 gets Rank 3 from "Nothing=5;Rank=3" and
  // keeps Score 7 from the type. Row 2 has no text and keeps 7 and 1.
  for (const auto& p : pairs) EXPECT_EQ(intAt(p.path), p.value) << p.path;
  // The unknown name in the row's text did not add a child of that name either.
  EXPECT_EQ(page->FindByPath("Pairs/1/Nothing"), nullptr);
  EXPECT_EQ(page->FindByPath("Unknown"), nullptr);
  // The type was written without its leading underscore, so no property was made.
  EXPECT_EQ(page->FindByPath("NotTyped"), nullptr);
  EXPECT_EQ(m_factory->CreateDataViewById(CObjectId("Nothing")), nullptr);
  // No descriptor of the name: the data-view creator registered under it makes the data view.
  m_factory->RegisterDataViewCreator(shared->FindWrappedPropertyCreator(CObjectId("int")), CObjectId("Made"));
  std::unique_ptr<Widgets::DataView::IModel> made(m_factory->CreateDataViewById(CObjectId("Made")));
  EXPECT_NE(made, nullptr);
}

// ---- the data filler ------------------------------------------------------------------------------

template <int N = 256>
Widgets::DataView::StringArray<N> Texts(std::initializer_list<const char*> items) {
  // N is the room for each text, not the number of texts. The filler's methods take different
  // sizes, hence the explicit 64 at the calls to FillFunction.
  Widgets::DataView::StringArray<N> list;
  for (const char* item : items) list.PushBack(KIV::TString<char, KIV::FixedArray<char, N>>(item));
  return list;
}

TEST(DataFiller, ResizesFillsAndRunsFillersOnTheModelsAboveIt) {
  Widgets::RegisterWidgetClasses();
  Widgets::DataView::GenericDataView data;
  // The raw pointers to the three children are kept so that the test can look at the values
  // directly, without going through the filler's path lookup.
  auto* list = new Widgets::DataView::WrappedArrayProperty<int, Widgets::DataView::WrappedProperty<int>>();
  data.AddChildByName("List", list);
  auto* count = new Widgets::DataView::WrappedProperty<int>();
  data.AddChildByName("Count", count);
  auto* title = CPageFactory::GetInstance()->FindWrappedPropertyCreator(CObjectId("TextEntry"))();
  data.AddChildByName("Title", title);

  Widgets::DataFiller filler("Filler", nullptr);
  filler.Resize(Texts({"List", "4"}));  // not attached yet: nothing to find
  EXPECT_EQ(list->GetCount(), 0u);

  Plugin owner("Owner", nullptr);
  owner.BindModel(&data);
  // This completes the route to the data: the filler asks its provider, and the provider has the
  // model bound to it. The same Resize call that found nothing before now works.
  filler.SetProvider(&owner);
  filler.Resize(Texts({"List", "4"}));
  EXPECT_EQ(list->GetCount(), 4u);
  // The list had four items, so an empty list shows that the count was applied as 0 and not
  // ignored.
  filler.Resize(Texts({"List", "many"}));
  EXPECT_EQ(list->GetCount(), 0u) << "a count that is no number is 0";
  filler.Resize(Texts({"Count", "4"}));  // not an array: unchanged
  // A path without a count is too little to act on.
  filler.Resize(Texts({"List"}));
  filler.Fill(Texts({"Count", "12"}));
  EXPECT_EQ(count->value, 12);
  filler.FillFunction(Texts<64>({"Title", "FillTest"}));
  // The filler gives no result of its own, so the change mark on the text entry is the sign that
  // it ran.
  EXPECT_TRUE(title->IsChanged());
  filler.FillFunction(Texts<64>({"Count", "FillTest"}));  // not a text entry: left alone
  EXPECT_EQ(count->value, 12);
  // The argument: empty with two texts; nothing runs with fewer or on a missing model.
  struct Recorder : Widgets::Descriptors::IDataViewFiller {
    std::vector<std::string> calls;
    void Fill(Widgets::DataView::IModel* model, const char* argument) override {
      // The flag prints as 1 when a model was passed, so a call without an argument reads "1[]".
      calls.push_back(std::to_string(model != nullptr) + "[" + argument + "]");
    }
  };
  // The singleton keeps this pointer after the test has ended, so the recorder has to live as long
  // as the process. Its calls are cleared for the case that the test runs more than once.
  static Recorder s_recorder;
  s_recorder.calls.clear();
  CPageFactory::GetInstance()->RegisterFiller(&s_recorder, CObjectId("Record"));
  filler.FillFunction(Texts<64>({"Count", "Record"}));
  filler.FillFunction(Texts<64>({"Count", "Record", "arg"}));
  filler.FillFunction(Texts<64>({"Count"}));
  filler.FillFunction(Texts<64>({"Missing", "Record"}));
  // Two of the four calls ran; the one without a filler name and the one with an unknown path left
  // no entry.
  EXPECT_EQ(s_recorder.calls, (std::vector<std::string>{"1[]", "1[arg]"}));
  // The owner is declared after the filler and so is destroyed before it; the filler has to
  // release it first, and the owner in turn its model.
  filler.SetProvider(nullptr);
  owner.BindModel(nullptr);
}

}  // namespace page_factory_tests
