// Plug-ins: adoption of children, look-ups by name/id/index/class, the calls passed down the tree,
// and the model bindings through the parent binder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/dataview/GenericDataView.h"
#include "widgets/plugins/ChildWidgetAccess.h"
#include "widgets/plugins/Plugin.h"

namespace {

using Widgets::InputRecord;
using Widgets::Plugin;
using Widgets::UIElement;
using Widgets::DataView::GenericDataView;
using Widgets::DataView::IModel;

// A plug-in that logs what reaches it and answers as told.
class Probe : public Plugin {
 public:
  // The log may be null, in which case the probe records nothing; the probes used only for the
  // tree tests pass null.
  Probe(const char* name, std::vector<std::string>* log) : Plugin(name, nullptr), m_log(log) {}
  ~Probe() override {
    // The counter belongs to the test and is optional. It shows whether an element has been
    // deleted without touching the element itself.
    if (deleted != nullptr) ++*deleted;
  }
  // This and the input, event and update overrides do not call Plugin's version, so a probe ends
  // the way down the tree and its own children would not be reached.
  bool OnFrameLabel(const char* label) override {
    Log(std::string("label ") + label);
    return labelAnswer;
  }
  bool OnInputPressed(const InputRecord& input) override {
    Log("press " + std::to_string(input.code));
    return inputAnswer;
  }
  int OnMovieEvent(const CObjectId&) override { return eventAnswer; }
  void RefreshBinding(IModel* model) override {
    Log(std::string("model ") + (model != nullptr ? "set" : "null"));
    // The base version still runs, so the probe takes the model like an ordinary plug-in; only the
    // logging is added, and it comes first.
    Plugin::RefreshBinding(model);
  }
  void Update(float) override { Log("update"); }

  // These defaults let calls go on to the next child: a label not handled, an input not refused,
  // an event not answered. Note that the two bool answers have opposite senses.
  bool labelAnswer = false;
  bool inputAnswer = true;
  int eventAnswer = -1;
  int* deleted = nullptr;

 private:
  void Log(const std::string& what) {
    if (m_log != nullptr) m_log->push_back(std::string(GetName()) + ": " + what);
  }
  std::vector<std::string>* m_log;
};

// A child widget: its class is a widget class, so a plug-in keeps it among its widgets.
const ClassID& TestWidgetClassId() {
  // A static inside the function is built on first use, so it does not depend on the order in
  // which other source files set up their class ids, and each call returns the same object.
  static const ClassID s_id("TestWidget", &Widgets::FastWidgetClassId());
  return s_id;
}
// In C++ this is a Plugin, but its class id descends from the widget's. The tree tests rely on
// plug-ins sorting their children by GetClassID() and not by the C++ type.
class TestWidget : public Probe {
 public:
  explicit TestWidget(const char* name) : Probe(name, nullptr) {}
  const ClassID& GetClassID() const override { return TestWidgetClassId(); }
};

// An element that is neither widget nor plug-in.
const ClassID& OtherClassId() {
  static const ClassID s_id("OtherElement", &Widgets::UIElementClassId());
  return s_id;
}
// Its class id hangs directly below UIElement, so it is neither of the two kinds that AddChild
// accepts.
class OtherElement : public Probe {
 public:
  OtherElement() : Probe("other", nullptr) {}
  const ClassID& GetClassID() const override { return OtherClassId(); }
};

TEST(PluginTreeTest, AChildOfATakenNameOrOfAnotherClassIsRefusedAndLeftToTheCaller) {
  Plugin root("root", nullptr);
  int deleted = 0;
  auto* first = new Probe("a", nullptr);
  first->deleted = &deleted;
  auto* second = new Probe("a", nullptr);
  second->deleted = &deleted;
  auto* other = new OtherElement();
  other->deleted = &deleted;

  EXPECT_TRUE(root.AddChild(first));
  EXPECT_FALSE(root.AddChild(second));
  EXPECT_FALSE(root.AddChild(other));
  EXPECT_EQ(root.FindChild("a", false), first);
  EXPECT_EQ(root.GetChildCount(), 1u);
  EXPECT_EQ(second->GetUIParent(), nullptr) << "a refused child does not point back";
  EXPECT_EQ(second->GetProvider(), nullptr);
  EXPECT_EQ(first->GetUIParent(), &root);
  EXPECT_EQ(first->GetProvider(), &root);
  // Refused children were never taken over, so the test deletes them. The count of 2 also tells
  // that the accepted child is still alive at this point.
  delete second;
  delete other;
  EXPECT_EQ(deleted, 2);
}

// The tree is outer > root > { btn, inner > deep }, where btn and deep are widgets and the others
// plug-ins.
TEST(PluginTreeTest, LookUpsByNameIdIndexAndClass) {
  Plugin outer("outer", nullptr);
  auto* root = new Plugin("root", nullptr);
  ASSERT_TRUE(outer.AddChild(root));
  auto* widget = new TestWidget("btn");
  auto* inner = new Plugin("inner", nullptr);
  auto* deep = new TestWidget("deep");
  ASSERT_TRUE(root->AddChild(widget));
  ASSERT_TRUE(root->AddChild(inner));
  ASSERT_TRUE(inner->AddChild(deep));

  struct Case {
    const char* name;
    bool recursive;
    UIElement* expected;
  };
  // "deep" is found by its bare name only when the search is recursive, yet the dotted
  // "inner.deep" reaches it without, because the path itself names each step. The parent word is
  // accepted in any case. A missing last step, the empty name and an expression that nothing
  // resolves all give null.
  const Case cases[] = {
      {"btn", false, widget},     {"inner", false, inner},  {"deep", false, nullptr}, {"deep", true, deep},
      {"UIParent", false, &outer}, {"uiparent", false, &outer}, {"UIPARENT", true, &outer},
      {"inner.deep", false, deep}, {"inner.missing", false, nullptr}, {"", false, nullptr}, {"#x#", false, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(root->FindChild(c.name, c.recursive), c.expected) << c.name;
  // The parent word gives null at the top of a tree, where there is no parent.
  EXPECT_EQ(outer.FindChild("uiparent", false), nullptr) << "not attached";

  EXPECT_EQ(root->GetChild(0), widget) << "widgets come first";
  EXPECT_EQ(root->GetChild(1), inner);
  EXPECT_EQ(root->GetChild(2), nullptr);
  EXPECT_EQ(root->FindChildById(CObjectId("deep"), true), deep);
  EXPECT_EQ(root->FindChildById(CObjectId("deep"), false), nullptr);
  EXPECT_EQ(root->FindChildOfClass("deep", TestWidgetClassId(), true), deep);
  // The name matches but the class does not, and both are required.
  EXPECT_EQ(root->FindChildOfClass("inner", TestWidgetClassId(), false), nullptr);
  EXPECT_EQ(root->GetChildCountOfClass(Widgets::PluginClassId()), 1u) << "a test widget is not a plug-in";
  EXPECT_EQ(root->GetChildOfClass(0, Widgets::PluginClassId()), inner);

  // GetElement: children first, then the registered elements.
  GenericDataView model;
  Probe registered("reg", nullptr);
  // Registering makes root the element's provider but not its tree parent: it is reached through
  // the element look-ups and does not raise GetChildCount().
  root->RegisterElement(&registered);
  EXPECT_EQ(registered.GetProvider(), root);
  // The element indices run on after the children: with two children, index 2 is the first
  // registered element. An index equal to the whole count is past the end and gives null.
  EXPECT_EQ(root->GetChildElement(root->GetChildCount()), &registered);
  EXPECT_EQ(root->GetChildElement(root->GetChildElementCount()), nullptr);
  EXPECT_EQ(root->FindChildElementByName("reg"), &registered);

  UIElement::ElementList collected;
  // Empties the tree and hands its elements over, those below inner included, so the caller has to
  // delete all three. The registered element is not collected, as it was never a child.
  root->CollectDescendants(collected);
  EXPECT_EQ(root->GetChildCount(), 0u);
  ASSERT_EQ(collected.Count(), 3);
  EXPECT_EQ(collected[0], widget);
  EXPECT_EQ(collected[1], deep) << "descendants before their parent";
  EXPECT_EQ(collected[2], inner);
  for (UIElement* element : collected) delete element;
}

// The parent's name is the whole word in any case; a name that only starts or ends alike is a child's.
TEST(PluginTreeTest, OnlyTheWholeParentWordNamesTheParent) {
  Plugin outer("outer", nullptr);
  auto* root = new Plugin("root", nullptr);
  ASSERT_TRUE(outer.AddChild(root));
  auto* parents = new TestWidget("UIParents");
  ASSERT_TRUE(root->AddChild(parents));
  // "UIPar" and "UIParents" guard against comparing only a common beginning, "IParent" and
  // "#UIParent" against matching only the end. "UIParents" must find the child of that name
  // although it begins with the parent word.
  const struct {
    const char* name;
    UIElement* expected;
  } cases[] = {{"UIParent", &outer}, {"uIpArEnT", &outer}, {"UIPar", nullptr},         {"UIParents", parents},
               {"uiparentX", nullptr}, {"IParent", nullptr}, {"#UIParent", nullptr}};
  for (const auto& c : cases) EXPECT_EQ(root->FindChild(c.name, false), c.expected) << c.name;
}

TEST(PluginTreeTest, CallsPassDownInMapOrderAndStopWhereAChildAnswers) {
  std::vector<std::string> log;
  Plugin root("root", nullptr);
  EXPECT_EQ(root.OnMovieEvent(CObjectId("EV")), -1) << "no child plug-ins";
  // Keys in hash order, not names: find which of the two comes first.
  auto* p = new Probe("p", &log);
  auto* q = new Probe("q", &log);
  ASSERT_TRUE(root.AddChild(p));
  ASSERT_TRUE(root.AddChild(q));
  // The order is read back from the tree, and the expectations below are written for the first and
  // second child, whichever of p and q these are. The casts hold because both children are probes.
  Probe* firstChild = static_cast<Probe*>(root.GetChild(0));
  Probe* secondChild = static_cast<Probe*>(root.GetChild(1));
  const std::string firstName = firstChild->GetName();
  const std::string secondName = secondChild->GetName();

  // A label stops at the first child that returns true, so the second child leaves no entry in the
  // log.
  firstChild->labelAnswer = true;
  log.clear();
  EXPECT_TRUE(root.OnFrameLabel("L"));
  EXPECT_EQ(log, std::vector<std::string>{firstName + ": label L"});

  firstChild->labelAnswer = false;
  log.clear();
  EXPECT_FALSE(root.OnFrameLabel("M"));
  EXPECT_EQ(log.size(), 2u);

  // For inputs false is the answer that stops the pass, and it is also what the root returns.
  firstChild->inputAnswer = false;
  log.clear();
  InputRecord input;
  input.code = 2;
  EXPECT_FALSE(root.OnInputPressed(input));
  EXPECT_EQ(log, std::vector<std::string>{firstName + ": press 2"}) << "the refused input is hidden from later children";

  // Only -1 means that a child has no answer. 0 is an answer, so the first child's -1 is passed
  // over and the second child's 0 comes back.
  secondChild->eventAnswer = 0;
  EXPECT_EQ(root.OnMovieEvent(CObjectId("EV")), 0);
  // Now the first child answers and its 7 wins; the second child's 0 is not used.
  firstChild->eventAnswer = 7;
  EXPECT_EQ(root.OnMovieEvent(CObjectId("EV")), 7);

  log.clear();
  // An update has no answer that could stop it, so both children get it.
  root.Update(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{firstName + ": update", secondName + ": update"}));
}

// The models form top > Race > Laps. The parent plug-in is bound to top, and the plug-in under
// test starts with no model of its own and only the parent as its provider.
TEST(PluginBindingTest, ModelsAreSetOnTheElementsAndLookUpsFallBackToTheParentBinder) {
  std::vector<std::string> log;
  GenericDataView top;
  auto* race = new GenericDataView();
  auto* laps = new GenericDataView();
  race->AddChildByName("Laps", laps);
  top.AddChildByName("Race", race);

  Plugin parent("parent", nullptr);
  parent.BindModel(&top);
  Plugin plugin("plugin", nullptr);
  Probe element("el", &log);
  plugin.RegisterElement(&element);
  plugin.SetProvider(&parent);

  // The first SetProvider may have logged something, so the log is emptied to look at the repeated
  // call alone.
  log.clear();
  plugin.SetProvider(&parent);
  EXPECT_TRUE(log.empty()) << "the same parent binder again leaves the elements' models";

  EXPECT_EQ(plugin.Find("Race/Laps"), laps) << "unbound: the parent binder answers";
  // "Race" is looked up through the parent, as the plug-in has no model yet. The model found
  // becomes its own, gains it as an observer and is passed on to the registered element.
  plugin.BindPath("Race");
  EXPECT_EQ(plugin.GetModel(), race);
  EXPECT_EQ(race->GetObserverCount(), 1);
  EXPECT_EQ(log, std::vector<std::string>{"el: model set"});
  // Found directly below the bound model Race. The next look-up fails there, since Race has no
  // child called Race, and is answered by the parent from top.
  EXPECT_EQ(plugin.Find("Laps"), laps);
  EXPECT_EQ(plugin.Find("Race/Laps"), laps) << "not below the bound model: falls back";
  Widgets::Plugin::IdList ids;
  ids.PushBack(CObjectId("Laps"));
  EXPECT_EQ(plugin.Resolve(ids), laps);

  log.clear();
  // Binding the same model again is not skipped: the observer count stays at 1, but the elements
  // are refreshed once more.
  plugin.BindModel(race);
  EXPECT_EQ(race->GetObserverCount(), 1) << "removed and added again";
  EXPECT_EQ(log, std::vector<std::string>{"el: model set"});

  log.clear();
  Plugin other("other", nullptr);
  // The new parent has no model, so the elements are told null at once and do not keep the model
  // found through the old parent.
  plugin.SetProvider(&other);
  EXPECT_EQ(log, std::vector<std::string>{"el: model null"});
  EXPECT_EQ(plugin.GetProvider(), &other);
  plugin.BindModel(nullptr);
  EXPECT_EQ(race->GetObserverCount(), 0);
}

TEST(PluginBindingTest, APluginGoneBeforeItsModelLeavesTheModelsObservers) {
  GenericDataView model;
  {
    // The inner scope ends the plug-in while the model still lives, so the model's observer count
    // can be read afterwards.
    Plugin plugin("plugin", nullptr);
    plugin.BindModel(&model);
    EXPECT_EQ(model.GetObserverCount(), 1);
  }
  EXPECT_EQ(model.GetObserverCount(), 0) << "the model would tell a dead plug-in of its end";
  // And a model gone first leaves the plug-in unbound.
  Plugin plugin("plugin", nullptr);
  {
    // The other way round: the model dies first, and the plug-in has to drop its pointer to it.
    GenericDataView shortLived;
    plugin.BindModel(&shortLived);
  }
  EXPECT_EQ(plugin.GetModel(), nullptr);
}

// Records what it was asked to bind.
class PropertyBinder : public Widgets::IElementPropertyBinder {
 public:
  // Accepts whatever it is given, so a false from the plug-in below is the plug-in's own refusal
  // and not the binder's.
  bool Bind(const char* name, Widgets::DataView::IModelBinder* element) override {
    bound.push_back(name);
    last = element;
    return true;
  }
  std::vector<std::string> bound;
  Widgets::DataView::IModelBinder* last = nullptr;
};

TEST(PluginBindingTest, ElementBindingsRefuseTheEmptyNameUnknownElementsAndANullBinder) {
  Plugin plugin("plugin", nullptr);
  Probe element("el", nullptr);
  plugin.RegisterElement(&element);
  PropertyBinder binder;
  char property[] = "Value";

  // A default id stands for the empty name. It is refused just like an id that no element has, and
  // a null binder is refused even though the element exists.
  EXPECT_FALSE(plugin.AttachToChildElement(property, &binder, nullptr, CObjectId()));
  EXPECT_FALSE(plugin.AttachToChildElement(property, &binder, nullptr, CObjectId("nobody")));
  EXPECT_FALSE(plugin.AttachToChildElement(property, nullptr, nullptr, CObjectId("el")));
  // None of the refusals got as far as the binder, so the single entry after the next call comes
  // from that call.
  EXPECT_TRUE(binder.bound.empty());
  EXPECT_TRUE(plugin.AttachToChildElement(property, &binder, nullptr, CObjectId("el")));
  EXPECT_EQ(binder.bound, std::vector<std::string>{"Value"});
  EXPECT_EQ(binder.last, &element);
  // A successful attachment also leaves the binder with the plug-in, where GetPropertyBinder()
  // finds it.
  EXPECT_EQ(plugin.GetPropertyBinder(), &binder);

  EXPECT_FALSE(plugin.BindChildPath(KIV::TString<char>("X"), nullptr, CObjectId()));
  EXPECT_FALSE(plugin.BindChildPath(KIV::TString<char>("X"), nullptr, CObjectId("nobody")));
}

TEST(PluginTest, SavedStateNamesAndDataRequestersKeepTheFirstOfAName) {
  Plugin plugin("", nullptr);
  // A plug-in with an empty name has the same id as a default CObjectId.
  EXPECT_EQ(plugin.GetElementId(), CObjectId());
  plugin.AddSaveDataName("Focus");
  EXPECT_TRUE(plugin.HasSaveDataName("Focus"));
  EXPECT_FALSE(plugin.HasSaveDataName("focus")) << "exact case";

  struct Requester : IDataRequester {
    bool OnModelChanged(IModel*) override { return false; }
  };
  auto* first = new Requester();
  auto* second = new Requester();
  EXPECT_TRUE(plugin.AddDataRequester("Value", first));
  // A name that is taken keeps its first requester. The refused one remains the caller's, which is
  // why the test deletes second but not first.
  EXPECT_FALSE(plugin.AddDataRequester("Value", second));
  EXPECT_EQ(plugin.FindDataRequester("Value"), first);
  delete second;  // the plug-in deletes only what it kept
}

}  // namespace

namespace {

// The widget controls' side: records what a plug-in asks of its child widgets.
class WidgetAccess : public Widgets::IChildWidgetAccess {
 public:
  // Stands in for the widget controls and only notes the calls. Its log shows which widgets are
  // reached and in what order, without real widgets being shown or hidden.
  void SetVisible(UIElement* widget, bool visible) override {
    calls.push_back(std::string(widget->GetName()) + (visible ? " shown" : " hidden"));
  }
  bool BindPlacedObj(UIElement* widget, CZL_ZPlacedObj*) override {
    calls.push_back(std::string(widget->GetName()) + " offered");
    // Only the widget named in takes accepts the placed object, so a test chooses where the offer
    // stops. The object itself is ignored, which lets the test pass null.
    return takes == widget->GetName();
  }
  bool ResolveExpression(UIElement*, const char* text, KIV::TString<char>& out) override {
    // Knows a single expression and turns it into the name "btn"; for other texts it reports
    // failure and leaves out untouched.
    if (std::string(text) != "#which#") return false;
    out = "btn";
    return true;
  }
  std::vector<std::string> calls;
  std::string takes;
};

TEST(PluginTreeTest, ChildWidgetsAreShownOfferedPlacedObjectsAndFoundByExpressionThroughTheWidgetAccess) {
  // The access is one setting for the whole process. What was there is kept and put back on the
  // last line, because the local access object ends with this test.
  Widgets::IChildWidgetAccess* const installed = Widgets::GetChildWidgetAccess();
  Widgets::SetChildWidgetAccess(nullptr);
  Plugin root("root", nullptr);
  EXPECT_FALSE(root.BindPlacedObj(nullptr)) << "no access installed: nothing binds";
  auto* widget = new TestWidget("btn");
  auto* inner = new Plugin("inner", nullptr);
  auto* deep = new TestWidget("deep");
  ASSERT_TRUE(root.AddChild(widget));
  ASSERT_TRUE(root.AddChild(inner));
  ASSERT_TRUE(inner->AddChild(deep));
  // Without an access an expression cannot be resolved, so nothing is found even though the widget
  // "btn" is in the tree.
  EXPECT_EQ(root.FindChild("#which#", false), nullptr);

  WidgetAccess access;
  Widgets::SetChildWidgetAccess(&access);
  root.SetVisible(false);
  // The call goes down through inner to deep. The plug-in itself is not in the list, since only
  // widgets go through the access.
  EXPECT_EQ(access.calls, (std::vector<std::string>{"btn hidden", "deep hidden"}));
  access.calls.clear();
  access.takes = "deep";
  EXPECT_TRUE(root.BindPlacedObj(nullptr));
  // The offer ends with the first taker, so btn is not asked. This order is the reverse of
  // SetVisible's, where the own widget came before the one below the child plug-in.
  EXPECT_EQ(access.calls, (std::vector<std::string>{"deep offered"})) << "child plug-ins are asked before own widgets";
  access.calls.clear();
  access.takes = "nobody";
  EXPECT_FALSE(root.BindPlacedObj(nullptr));
  EXPECT_EQ(access.calls, (std::vector<std::string>{"deep offered", "btn offered"}));
  // The expression is resolved to "btn" first, and the child of that name is the result. An
  // expression that the access does not know gives null.
  EXPECT_EQ(root.FindChild("#which#", false), widget);
  EXPECT_EQ(root.FindChild("#nothing#", false), nullptr);
  Widgets::SetChildWidgetAccess(installed);
}

}  // namespace
