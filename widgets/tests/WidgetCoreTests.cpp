// The widget core: names and look-ups, transform and colour setters, visibility events, the
// descriptor properties, properties created by name, and clips bound after the setters ran.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "genericlib/properties/PropertiesRegister.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/ActionRequest.h"
#include "widgets/behaviours/Behaviour.h"
#include "kiv/meta/MetadataRegistry.h"
#include "widgets/core/QueryableValueWrap.h"
#include "widgets/core/Widget.h"
#include "widgets/dataview/UIProperty.h"

namespace widget_core_tests {

using Widgets::FastWidget;
using Widgets::Widget;

// Registered by address as a listener, this copies each event name into its own string, so the log
// doesn't depend on how long the sender keeps the text. The sending widget is ignored.
struct EventLog : Widgets::IBehaviourInterface {
  void OnWidgetEvent(FastWidget*, const char* event) override { events.emplace_back(event); }
  std::vector<std::string> events;
};

// Builds the list that SetUIProperty and AddDynamicProperty take. Position gives the meaning: name
// then value for the first, type, name and value for the second. Empty braces give an empty list,
// which the malformed-list test uses.
Widgets::DataView::StringArray<256> List(std::initializer_list<const char*> items) {
  Widgets::DataView::StringArray<256> list;
  for (const char* item : items) list.PushBack(KIV::TString<char, KIV::FixedArray<char, 256>>(item));
  return list;
}

TEST(WidgetNames, EmptyNameAndLookUps) {
  Widget parent("", nullptr);
  // An empty name and a null name must give the same key, so an unnamed widget has the id that
  // KeyOf gives for null.
  EXPECT_EQ(parent.GetElementId(), Widgets::DataView::IModel::KeyOf(nullptr));
  auto* child = new Widget("child", nullptr);
  auto* grandChild = new Widget("inner", nullptr);
  ASSERT_TRUE(parent.AddChild(child));
  ASSERT_TRUE(child->AddChild(grandChild));
  // An empty path finds nothing, although the widget asked has an empty name itself.
  EXPECT_EQ(parent.FindChild("", false), nullptr);
  // A path is split at the dots and each part goes one level down: "child" is found below parent,
  // then "inner" below child. A part that isn't found ends the search with null.
  EXPECT_EQ(parent.FindChild("child.inner", false), grandChild);
  EXPECT_EQ(parent.FindChild("missing.inner", false), nullptr);
  // More parts than the tree has.
  EXPECT_EQ(parent.FindChild("child.inner.deeper", false), nullptr);
  // "UIParent" is a reserved step upwards, matched in any letter case: asked of inner, it gives
  // child, the widget holding it.
  for (const char* name : {"UIParent", "uiparent", "UIPARENT"}) EXPECT_EQ(grandChild->FindChild(name, false), child) << name;
  // Children are owned by whoever built the tree.
  Widgets::UIElement::ElementList all;
  // The list is flat and is filled before the first delete, so the loop never walks a tree that is
  // being taken apart. It holds child and inner; parent lives on the stack and must not be in it.
  parent.CollectDescendants(all);
  for (Widgets::UIElement* element : all) delete element;
}

TEST(WidgetTransform, ScaleOnFreshAndRotatedWidget) {
  Widget widget("w", nullptr);
  // A scale of 1 on a widget without a matrix changes nothing, so the matrix flag stays clear
  // while GetScale still answers 1.
  widget.SetScale(1.0f, 1.0f);
  EXPECT_EQ(widget.GetWidgetFlags() & FastWidget::kMatrixSet, 0);
  EXPECT_EQ(widget.GetScale().x, 1.0f);
  widget.SetPosition(KIV::GVector2{5.0f, 7.0f});
  // The angle is in degrees. A quarter turn puts sin 90 = 1 in m[0][1] and -1 in m[1][0]; the
  // tolerance allows for float rounding. The position set before it must survive the turn.
  widget.SetRotation(90.0f);
  EXPECT_NEAR(widget.GetExtraMatrix().m[0][1], 1.0f, 1e-6f);
  EXPECT_NEAR(widget.GetExtraMatrix().m[1][0], -1.0f, 1e-6f);
  EXPECT_EQ(widget.GetPosition().x, 5.0f);
  EXPECT_EQ(widget.GetPosition().y, 7.0f);
  // The scale replaces the diagonal and leaves the other cells alone: after the quarter turn
  // m[0][0] becomes exactly 2 and m[0][1] stays near 1. A scale multiplied into the rotation would
  // give about 0 and 2 there instead.
  widget.SetScale(2.0f, 3.0f);
  EXPECT_EQ(widget.GetExtraMatrix().m[0][0], 2.0f);
  EXPECT_EQ(widget.GetExtraMatrix().m[1][1], 3.0f);
  EXPECT_NEAR(widget.GetExtraMatrix().m[0][1], 1.0f, 1e-6f);
}

// One colour input with its expected channels, in the order red, green, blue, alpha. A null tint
// sends color through SetColor; otherwise the tint text goes through SetTint and color is unused.
struct ColorCase {
  const char* name;
  KIV::GVector4 color;
  const char* tint;
  int mult[4];
  int add[4];
};

// Channels are cut to whole numbers within 0 to 255: 300 gives 255, -5 gives 0, 128.9 gives 128,
// and not-a-number gives 0. In a tint text the first four numbers multiply and the next four add.
// Numbers not given count as 0, so "10 20" also leaves blue and alpha at 0, and reading ends at
// the first part that isn't a number.
TEST(WidgetColor, ColorAndTintValues) {
  const ColorCase cases[] = {
      {"clamped and truncated", {300.0f, -5.0f, 128.9f, 255.0f}, nullptr, {255, 0, 128, 255}, {0, 0, 0, 0}},
      {"not a number", {std::nanf(""), 1.0f, 2.0f, 3.0f}, nullptr, {0, 1, 2, 3}, {0, 0, 0, 0}},
      {"two numbers", {}, "10 20", {10, 20, 0, 0}, {0, 0, 0, 0}},
      {"eight numbers clamped", {}, "1 2 3 4 5 6 7 900", {1, 2, 3, 4}, {5, 6, 7, 255}},
      {"garbage stops the list", {}, "7 x 9", {7, 0, 0, 0}, {0, 0, 0, 0}},
      {"negative", {}, "-4", {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const ColorCase& c : cases) {
    // Each case gets a fresh widget, so neither channels nor the colour flag carry over from the
    // case before.
    Widget widget("w", nullptr);
    if (c.tint != nullptr) {
      widget.SetTint(c.tint);
    } else {
      widget.SetColor(c.color);
    }
    const ColorTransform& t = widget.GetColorTransform();
    EXPECT_EQ((std::vector<int>{t.multRed, t.multGreen, t.multBlue, t.multAlpha}),
              (std::vector<int>{c.mult[0], c.mult[1], c.mult[2], c.mult[3]}))
        << c.name;
    EXPECT_EQ((std::vector<int>{t.addRed, t.addGreen, t.addBlue, t.addAlpha}),
              (std::vector<int>{c.add[0], c.add[1], c.add[2], c.add[3]}))
        << c.name;
    // The flag tells that a colour was given, not that it differs from zero: "-4" ends with every
    // channel at 0 and still sets it.
    EXPECT_NE(widget.GetWidgetFlags() & FastWidget::kColorSet, 0) << c.name;
  }
}

TEST(WidgetEvents, VisibilityEventsOnlyOnChange) {
  Widget widget("w", nullptr);
  EventLog log;
  widget.AddEventListener("EVENT_SHOWN", &log);
  widget.AddEventListener("EVENT_HIDDEN", &log);
  // A new widget is already visible, so this call raises no event. Of the four calls only the
  // second and the fourth change the state, which gives one hidden and one shown event.
  widget.SetVisible(true);
  widget.SetVisible(false);
  widget.SetVisible(false);
  widget.SetVisible(true);
  EXPECT_EQ(log.events, (std::vector<std::string>{"EVENT_HIDDEN", "EVENT_SHOWN"}));
  // No listener: nothing happens.
  widget.RaiseEvent("EVENT_INIT");
  EXPECT_EQ(log.events.size(), 2u);
}

// Only lower-case "true" and "false" are recognised; other texts give mode -1. The widget is
// shared by all cases, so "TRUE" coming after "false" proves that an unknown text resets the mode
// instead of leaving it at 0.
TEST(WidgetProperties, StatesAnimationEnableTakesExactTexts) {
  Widget widget("w", nullptr);
  const std::pair<const char*, int> cases[] = {{"true", 1}, {"false", 0}, {"TRUE", -1}, {"False", -1}, {"", -1}};
  for (const auto& [text, mode] : cases) {
    widget.SetStatesAnimationEnable(text);
    EXPECT_EQ(widget.GetStates().GetTransitionMode(), mode) << text;
  }
}

TEST(WidgetProperties, BoundPropertiesAreCreatedOnceAndReachTheSetters) {
  Widget widget("w", nullptr);
  // The first request creates the property and later ones return the same object, so callers may
  // compare pointers. An unknown or empty name creates nothing and gives null.
  auto* visible = widget.GetPropertyByName("Visible");
  ASSERT_NE(visible, nullptr);
  EXPECT_EQ(widget.GetPropertyByName("Visible"), visible);
  EXPECT_EQ(widget.GetPropertyByName("NoSuchProperty"), nullptr);
  EXPECT_EQ(widget.GetPropertyByName(""), nullptr);
  // The register, the bound property and "SetUIProperty" reach one setter.
  widget.SetUIProperty(List({"Visible", "false"}));
  EXPECT_FALSE(widget.IsVisible());
  widget.SetUIProperty(List({"Tint", "1 2 3 4"}));
  EXPECT_EQ(widget.GetColorTransform().multBlue, 3);
  // This register starts empty; RegisterWidgetProperties fills it under the widget class id, and
  // SetProperty needs that same id to find the setter.
  CPropertiesRegister propertiesRegister;
  Widgets::RegisterWidgetProperties(propertiesRegister, Widgets::WidgetClassId());
  FastWidget* root = &widget;
  EXPECT_TRUE(propertiesRegister.SetProperty(Widgets::WidgetClassId().GetId(), root, CObjectId("Visible"), "true"));
  EXPECT_TRUE(widget.IsVisible());
  // The null text is refused: SetProperty returns false for it, unlike the "true" just before.
  EXPECT_FALSE(propertiesRegister.SetProperty(Widgets::WidgetClassId().GetId(), root, CObjectId("Visible"),
                                              CPropertiesRegister::kNullValue));
  // The colour text separates its channels with commas, where a tint uses spaces. The fourth
  // number is alpha.
  EXPECT_TRUE(propertiesRegister.SetProperty(Widgets::WidgetClassId().GetId(), root, CObjectId("Color"), "1,2,3,4"));
  EXPECT_EQ(widget.GetColorTransform().multAlpha, 4);
  EXPECT_TRUE(propertiesRegister.SetProperty(Widgets::WidgetClassId().GetId(), root, CObjectId("StatesAnimationEnable"),
                                             "false"));
  EXPECT_EQ(widget.GetStates().GetTransitionMode(), 0);
}

TEST(WidgetProperties, DefaultAndNullValueTexts) {
  Widget widget("w", nullptr);
  CPropertiesRegister propertiesRegister;
  Widgets::RegisterWidgetProperties(propertiesRegister, Widgets::WidgetClassId());
  FastWidget* root = &widget;
  const CObjectId classId = Widgets::WidgetClassId().GetId();
  // Hidden is the opposite of a new widget's state, so a default slipping through would show up in
  // the check below.
  widget.SetVisible(false);
  // A page key has no default value: "USE_DEFAULT" leaves the widget as it is.
  EXPECT_FALSE(propertiesRegister.SetProperty(classId, root, CObjectId("Visible"), CPropertiesRegister::kUseDefault));
  EXPECT_FALSE(widget.IsVisible());
  // Mode 0 is set first because unknown texts give -1: had the default text reached the setter,
  // the mode would no longer be 0.
  widget.SetStatesAnimationEnable("false");
  EXPECT_FALSE(propertiesRegister.SetProperty(classId, root, CObjectId("StatesAnimationEnable"),
                                              CPropertiesRegister::kUseDefault));
  EXPECT_EQ(widget.GetStates().GetTransitionMode(), 0);
  // The colour flag shows that the setter wasn't reached, since SetTint raises it even for a text
  // that yields only zeros.
  EXPECT_FALSE(propertiesRegister.SetProperty(classId, root, CObjectId("Tint"), CPropertiesRegister::kNullValue));
  EXPECT_EQ(widget.GetWidgetFlags() & FastWidget::kColorSet, 0);
}

// Logs what the widget's behaviour hears and raises a nested notification on the first one.
class Listener : public Widgets::TBehaviour<FastWidget> {
 public:
  // The log is borrowed, not owned, and must stay alive as long as notifications can arrive.
  Listener(std::vector<std::string>* log) : TBehaviour("listener", nullptr), m_log(log) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId&) override {
    if (!(action == CObjectId("A")) && !(action == CObjectId("B"))) return false;
    // An entry is the number followed by the action, so action A with value 1 becomes "1A". It is
    // written before the nested notifications are raised, which keeps it ahead of theirs.
    m_log->push_back(std::to_string(value.GetInt()) + (action == CObjectId("A") ? "A" : "B"));
    // Only A with value 1 raises more. B never does, so the nesting ends after one level, and A
    // with another value logs a single entry.
    if (action == CObjectId("A") && value.GetInt() == 1) {
      GetTarget(0)->Notify(CObjectId("B"), Number(1));
      GetTarget(0)->Notify(CObjectId("B"), Number(2));
    }
    return false;
  }
  static KIV::GVariant Number(int n) {
    KIV::GVariant v;
    v.SetInt(n);
    return v;
  }

 private:
  std::vector<std::string>* m_log;
};

TEST(WidgetNotifications, NestedInOrderMergedAndNoneWhileDisabled) {
  Widget parent("parent", nullptr);
  auto* widget = new Widget("w", nullptr);
  ASSERT_TRUE(parent.AddChild(widget));
  std::vector<std::string> log;
  ASSERT_TRUE(widget->AddChild(new Listener(&log)));
  // The two B notifications are raised while A is still being handled. They wait until it is done,
  // and the second replaces the first: the log reads 1A, 2B. Immediate delivery would also have
  // left 1B.
  widget->Notify(CObjectId("A"), Listener::Number(1));
  EXPECT_EQ(log, (std::vector<std::string>{"1A", "2B"}));
  log.clear();
  // A notification to a disabled widget is dropped, not kept for later: 5 doesn't appear once the
  // widget is enabled again.
  widget->SetEnabled(false);
  widget->Notify(CObjectId("A"), Listener::Number(5));
  widget->SetEnabled(true);
  // A disabled parent silences the widget too, although the widget itself is enabled at this
  // point.
  parent.SetEnabled(false);
  widget->Notify(CObjectId("A"), Listener::Number(6));
  EXPECT_TRUE(log.empty());
  parent.SetEnabled(true);
  widget->Notify(CObjectId("A"), Listener::Number(7));
  EXPECT_EQ(log, (std::vector<std::string>{"7A"}));
}

TEST(WidgetProperties, ShortOrMalformedListsAreIgnored) {
  Widget widget("w", nullptr);
  // A name without a value is not enough to set a property, and neither is an empty list; the
  // widget stays visible.
  widget.SetUIProperty(List({"Visible"}));
  widget.SetUIProperty(List({}));
  EXPECT_TRUE(widget.IsVisible());
  widget.AddDynamicProperty(List({"Int"}));
  widget.AddDynamicProperty(List({"Matrix", "M"}));
  EXPECT_EQ(widget.GetChildElementCount(), 0u);
  // A skin needs four texts of exactly four numbers each. The cases break this in turn: three
  // texts, a text with three numbers, one with five, and one with letters.
  const std::vector<std::vector<const char*>> skins = {
      {"1 2 3 4", "1 2 3 4", "1 2 3 4"}, {"1 2 3", "1 2 3 4", "1 2 3 4", "1 2 3 4"}, {"1 2 3 4 5", "1 2 3 4", "1 2 3 4", "1 2 3 4"},
      {"a b c d", "1 2 3 4", "1 2 3 4", "1 2 3 4"}};
  for (const auto& skin : skins) {
    widget.SetSkinFourColor(skin.data(), static_cast<int>(skin.size()));
    EXPECT_EQ(widget.GetWidgetFlags() & FastWidget::kOwnsSkin, 0);
  }
  const char* good[] = {"255 0 0 255", "0 255 0 255", "0 0 255 255", "1 1 1 1"};
  // The valid skin comes last because the flag stays on the widget; set earlier, it would spoil
  // the checks on the refused ones.
  widget.SetSkinFourColor(good, 4);
  EXPECT_NE(widget.GetWidgetFlags() & FastWidget::kOwnsSkin, 0);
}

TEST(WidgetProperties, DynamicPropertyOfEachType) {
  Widget widget("w", nullptr);
  widget.AddDynamicProperty(List({"gstring", "Title", "hello"}));
  widget.AddDynamicProperty(List({"Int", "Count", "42"}));
  widget.AddDynamicProperty(List({"GReal", "Ratio", "0.5"}));
  widget.AddDynamicProperty(List({"BOOL", "Flag", "true"}));
  // Braces mark a path to bind to. The property is still created with its type, but its stored
  // value stays at 0.
  widget.AddDynamicProperty(List({"Int", "Bound", "{Menu/Count}"}));
  using namespace Widgets::DataView;
  // The casts check the concrete class made for each type name: a missing property or one of
  // another type gives null. Text uses UIComplexProperty, the others UIProperty. The asserts must
  // pass before the values are read.
  auto* title = dynamic_cast<UIComplexProperty<KIV::TString<char>>*>(widget.GetPropertyByName("Title"));
  auto* count = dynamic_cast<UIProperty<int>*>(widget.GetPropertyByName("Count"));
  auto* ratio = dynamic_cast<UIProperty<float>*>(widget.GetPropertyByName("Ratio"));
  auto* flag = dynamic_cast<UIProperty<bool>*>(widget.GetPropertyByName("Flag"));
  auto* bound = dynamic_cast<UIProperty<int>*>(widget.GetPropertyByName("Bound"));
  ASSERT_NE(title, nullptr);
  ASSERT_NE(count, nullptr);
  ASSERT_NE(ratio, nullptr);
  ASSERT_NE(flag, nullptr);
  ASSERT_NE(bound, nullptr);
  EXPECT_STREQ(title->GetStored().c_str(), "hello");
  EXPECT_EQ(count->GetStored(), 42);
  // 0.5 has an exact binary form, so an exact comparison holds here.
  EXPECT_EQ(ratio->GetStored(), 0.5f);
  EXPECT_TRUE(flag->GetStored());
  // A binding text is not a value.
  EXPECT_EQ(bound->GetStored(), 0);
}

// ---- query-backed values

TEST(QueryableValues, RunOnceThenAgainOnlyWhenUpdatedEachFrame) {
  TextLib::TextEntry entry = TextLib::TextEntry::FromKey("GATE", 0);
  // The registry is given the address of a local object, and the queries read through it. That is
  // why the later key change is seen without registering again, and why the entry is removed
  // before the test ends.
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("WidgetTest.Entry", &entry, TextLib::TextEntry::GetMetadata()));
  using IdProperty = Widgets::DataView::UIProperty<CObjectId, const CObjectId&>;
  IdProperty once("once"), each("each"), missing("missing");
  // The path is the registered name, a slash and the value wanted from it. The last argument
  // chooses whether later updates hand the value over again.
  Widgets::QueryableValueWrap onceWrap("WidgetTest.Entry/ID", &once, false);
  Widgets::QueryableValueWrap eachWrap("WidgetTest.Entry/ID", &each, true);
  Widgets::QueryableValueWrap missingWrap("WidgetTest.NoSuchValue/ID", &missing, true);
  Widgets::QueryableValueWrap emptyWrap("", &missing, true);
  for (Widgets::QueryableValueWrap* wrap : {&onceWrap, &eachWrap, &missingWrap, &emptyWrap}) wrap->Update();
  EXPECT_TRUE(onceWrap.Found());
  EXPECT_EQ(once.Get(), CObjectId("GATE"));
  EXPECT_EQ(each.Get(), CObjectId("GATE"));
  // An unregistered name and an empty path both leave the query without a result; Update may still
  // be called on them.
  EXPECT_FALSE(missingWrap.Found());
  EXPECT_FALSE(emptyWrap.Found());
  // The value the result points at moved on: only the per-frame wrap hands it over again.
  entry.SetKeyName("JUMP", 0);
  for (Widgets::QueryableValueWrap* wrap : {&onceWrap, &eachWrap, &missingWrap}) wrap->Update();
  EXPECT_EQ(once.Get(), CObjectId("GATE"));
  EXPECT_EQ(each.Get(), CObjectId("JUMP"));
  KIV::MetadataRegistry::RemoveEntry("WidgetTest.Entry");
}

// ---- action requests

struct RecordingProvider : IActionProvider {
  // Copies the arguments out during the call, because the request drops them once it has been
  // sent. Numbers are turned into text so that one list can hold both kinds: 3 is stored as "3".
  void DoAction(ActionRequest& request) override {
    std::vector<std::string> args;
    for (int i = 0; i < request.GetArgumentCount(); ++i) {
      const KIV::GVariant& v = request.GetArgument(i);
      args.push_back(v.GetType() == KIV::kVariantString ? std::string(v.GetString().c_str()) : std::to_string(v.GetInt()));
    }
    sends.push_back(args);
  }
  std::vector<std::vector<std::string>> sends;
};

KIV::GVariant Text(const char* text) {
  KIV::GVariant v;
  v.SetString(text);
  return v;
}
KIV::GVariant Number(int n) {
  KIV::GVariant v;
  v.SetInt(n);
  return v;
}

TEST(ActionRequests, EachSendCarriesItsOwnArguments) {
  RecordingProvider provider;
  ActionRequest request(&provider);
  ASSERT_TRUE(request.IsValid());
  request.AddArgument(Text("Rider"));
  request.AddArgument(Number(3));
  // Sending empties the argument list, so the next send carries one argument, "Bike", and not
  // three.
  request.Send();
  request.AddArgument(Text("Bike"));
  request.Send();
  // Must hold before the two sends are indexed below.
  ASSERT_EQ(provider.sends.size(), 2u);
  EXPECT_EQ(provider.sends[0].size(), 2u);
  EXPECT_EQ(provider.sends[0][0], "Rider");
  EXPECT_EQ(provider.sends[1], (std::vector<std::string>{"Bike"}));

  // A request made without a provider is not valid. Adding to it and sending it reach nobody, and
  // it ends with no arguments.
  ActionRequest orphan;
  EXPECT_FALSE(orphan.IsValid());
  orphan.AddArgument(Number(1));
  orphan.Send();
  EXPECT_EQ(orphan.GetArgumentCount(), 0);
}

// ---- bound to a real movie

const char* const kMovie =
    "movie 0 0 200 100 fps 30\n"
    "bitmap 1 \"A\" 10 10\n"
    "sprite 2\ndo stop\nshow\nlabel \"FRM_Open\"\nshow\nlabel \"FRM_Closed\"\nshow\nendsprite\n"
    "place 1 2 name \"I_panel\"\n"
    "show\nshow\nshow\n";

class BoundWidgetTest : public movietest::PlayTest {};

TEST_F(BoundWidgetTest, SettersBeforeBindingAreAppliedAtBinding) {
  m_withView = false;
  CZL_ZFlashFile* file = Open(kMovie);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  // The movie calls the clip "I_panel", while look-ups and widgets use "panel" without the prefix.
  CZL_ZPlacedObj* clip = Find(file, "panel");
  ASSERT_NE(clip, nullptr);
  Widget panel("panel", nullptr);
  // No clip is bound yet, so these four values can only be kept in the widget; LinkPlacedObj hands
  // them to the clip.
  panel.SetPosition(KIV::GVector2{12.0f, 3.0f});
  panel.SetTint("128 128 128 255");
  panel.SetVisible(false);
  panel.SetFrameState("Closed");
  Widget other("elsewhere", nullptr);
  // A widget takes only a clip with its own name. The refusal is tried first, while the clip is
  // still free.
  EXPECT_FALSE(other.LinkPlacedObj(clip));
  ASSERT_TRUE(panel.LinkPlacedObj(clip));
  ASSERT_NE(clip->GetExtraMatrix(), nullptr);
  // The fourth matrix row holds the translation, so its first cell is the x position of 12.
  EXPECT_EQ(clip->GetExtraMatrix()->m[3][0], 12.0f);
  EXPECT_FALSE(clip->IsOwnVisible());
  file->Update(1.0f / 30.0f);
  clip->ComputeColorTransform();
  EXPECT_EQ(clip->GetEffectiveColorTransform().multRed, 128);
  // "Closed" stands for the label "FRM_Closed" on the sprite's third frame, which is index 2
  // counting from 0. "Open" is the second frame, index 1. The sprite stops itself on its first
  // frame, so playback alone wouldn't get there.
  EXPECT_EQ(clip->GetPlayback()->currentFrame, 2);
  // The frame state changes on the clip once bound.
  panel.SetFrameState("Open");
  file->Update(1.0f / 30.0f);
  EXPECT_EQ(clip->GetPlayback()->currentFrame, 1);
  // A dynamic widget takes no clip by name.
  Widget dynamic("panel", nullptr);
  // The name matches the clip, so only the dynamic mark can cause the refusal.
  dynamic.SetDynamicClone("copy");
  EXPECT_FALSE(dynamic.LinkPlacedObj(clip));
}

// A colour given again is left off the clip only while the clip still shows the widget's colour: after
// each change below the clip works out the colour of the widget holding it, with its own colour and
// its parent's on top.
TEST_F(BoundWidgetTest, AColourGivenAgainReachesItsClipAfterEachChange) {
  m_withView = false;
  CZL_ZFlashFile* file = Open(
      "movie 0 0 200 100 fps 30\n"
      "bitmap 1 \"A\" 10 10\n"
      "sprite 2\ndo stop\nshow\nendsprite\n"
      "sprite 3\nplace 1 2 name \"I_panel\"\nshow\nendsprite\n"
      "place 1 3 name \"I_outer\"\n"
      "show\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  CZL_ZPlacedObj* clip = Find(file, "panel");
  CZL_ZPlacedObj* outer = Find(file, "outer");
  ASSERT_NE(clip, nullptr);
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(clip->GetParent(), outer);
  Widget panel("panel", nullptr);
  // Both widgets carry the clip's name, so either can take it. The second has its own colour, 1 2
  // 3 4, which makes it visible in the result whose colour the clip uses.
  Widget other("panel", nullptr);
  other.SetColor(KIV::GVector4{1.0f, 2.0f, 3.0f, 4.0f});
  ASSERT_TRUE(panel.LinkPlacedObj(clip));
  ColorTransform half;
  // A multiplier of 128 roughly halves a channel: 200 becomes 100, 60 becomes 30, 70 becomes 35
  // and 100 becomes 50.
  half.multRed = half.multGreen = half.multBlue = half.multAlpha = 128;
  const KIV::GVector4 grey{128.0f, 128.0f, 128.0f, 255.0f};
  const KIV::GVector4 red{255.0f, 0.0f, 0.0f, 255.0f};
  const KIV::GVector4 mixed{200.0f, 60.0f, 70.0f, 100.0f};
  using Channels = std::array<int, 8>;  // the multipliers, then the additions, red, green, blue, alpha
  // Each step starts from the state the one before left, so the order matters. The early steps
  // change one channel at a time, so that a comparison missing a channel would fail. The tint
  // steps keep the multipliers 200 60 70 100 and add 9 to one channel: giving the same colour
  // again must still clear that addition.
  const struct {
    const char* what;
    std::function<void()> before;
    KIV::GVector4 colour;
    const Widget* holder;
    Channels effective;
  } steps[] = {
      {"the first colour", [] {}, grey, &panel, {128, 128, 128, 255, 0, 0, 0, 0}},
      {"the same colour", [] {}, grey, &panel, {128, 128, 128, 255, 0, 0, 0, 0}},
      {"another colour", [] {}, red, &panel, {255, 0, 0, 255, 0, 0, 0, 0}},
      {"its red alone", [] {}, {200.0f, 0.0f, 0.0f, 255.0f}, &panel, {200, 0, 0, 255, 0, 0, 0, 0}},
      {"its green alone", [] {}, {200.0f, 60.0f, 0.0f, 255.0f}, &panel, {200, 60, 0, 255, 0, 0, 0, 0}},
      {"its blue alone", [] {}, {200.0f, 60.0f, 70.0f, 255.0f}, &panel, {200, 60, 70, 255, 0, 0, 0, 0}},
      {"its alpha alone", [] {}, mixed, &panel, {200, 60, 70, 100, 0, 0, 0, 0}},
      {"a tint adding to its red", [&] { panel.SetTint("200 60 70 100 9 0 0 0"); }, mixed, &panel,
       {200, 60, 70, 100, 0, 0, 0, 0}},
      {"a tint adding to its green", [&] { panel.SetTint("200 60 70 100 0 9 0 0"); }, mixed, &panel,
       {200, 60, 70, 100, 0, 0, 0, 0}},
      {"a tint adding to its blue", [&] { panel.SetTint("200 60 70 100 0 0 9 0"); }, mixed, &panel,
       {200, 60, 70, 100, 0, 0, 0, 0}},
      {"a tint adding to its alpha", [&] { panel.SetTint("200 60 70 100 0 0 0 9"); }, mixed, &panel,
       {200, 60, 70, 100, 0, 0, 0, 0}},
      {"the clip's own colour set", [&] { clip->SetColorTransform(half); }, mixed, &panel,
       {100, 30, 35, 50, 0, 0, 0, 0}},
      {"the clip's own colour cleared", [&] { clip->SetColorTransform(ColorTransform()); }, mixed, &panel,
       {200, 60, 70, 100, 0, 0, 0, 0}},
      {"the parent's colour set", [&] { outer->SetColorTransform(half); }, mixed, &panel,
       {100, 30, 35, 50, 0, 0, 0, 0}},
      {"the parent's colour cleared", [&] { outer->SetColorTransform(ColorTransform()); }, mixed, &panel,
       {200, 60, 70, 100, 0, 0, 0, 0}},
      {"the clip's colour taken away, the held colour given again", [&] { clip->SetExternalColorTransform(nullptr); },
       mixed, &panel, {200, 60, 70, 100, 0, 0, 0, 0}},
      {"the widget's colour reset", [&] { panel.ResetColorTransform(); }, red, &panel, {255, 0, 0, 255, 0, 0, 0, 0}},
      {"its alpha changed alone", [&] { panel.SetAlpha(7); }, red, &panel, {255, 0, 0, 255, 0, 0, 0, 0}},
      {"the clip let go and taken again",
       [&] {
         // The colour doesn't change across this pair of calls, so the step shows that a newly
         // bound clip gets the colour the widget already holds.
         panel.UnlinkPlacedObj();
         EXPECT_TRUE(panel.LinkPlacedObj(clip));
       },
       red, &panel, {255, 0, 0, 255, 0, 0, 0, 0}},
      {"a second widget taking the clip", [&] { EXPECT_TRUE(other.LinkPlacedObj(clip)); }, red, &other,
       {1, 2, 3, 4, 0, 0, 0, 0}},
      {"the clip taken back", [&] { EXPECT_TRUE(panel.LinkPlacedObj(clip)); }, red, &panel,
       {255, 0, 0, 255, 0, 0, 0, 0}},
  };
  for (const auto& step : steps) {
    step.before();
    // The colour always goes to panel, even in the step where the other widget holds the clip.
    // There the clip must keep showing 1 2 3 4, as panel no longer reaches it.
    panel.SetColor(step.colour);
    // Compares addresses: the clip points at the holder's own transform and keeps no copy of it.
    EXPECT_EQ(clip->GetExternalColorTransform(), &step.holder->GetColorTransform()) << step.what;
    // No movie update runs inside the loop, so the effective colour has to be worked out by hand
    // before it is read.
    clip->ComputeColorTransform();
    const ColorTransform& cx = clip->GetEffectiveColorTransform();
    const Channels effective{cx.multRed, cx.multGreen, cx.multBlue, cx.multAlpha,
                             cx.addRed,  cx.addGreen,  cx.addBlue,  cx.addAlpha};
    EXPECT_EQ(effective, step.effective) << step.what;
  }
  // The clip still points into panel's colour transform, so it is let go while panel exists.
  panel.UnlinkPlacedObj();
}

}  // namespace widget_core_tests
