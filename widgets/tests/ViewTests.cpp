// Screens of the widgets framework: what a view passes to its elements and its controller, its
// child maps, its named actions, its layers and how pad navigation moves between the views of a tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "genericlib/events/Subscriber.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"
#include "widgets/views/View.h"
#include "widgets/views/ViewButtonAccess.h"
#include "widgets/views/ViewStateStore.h"
#include "flow/worlds/WorldInterfaces.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "genericlib/properties/PropertiesRegister.h"

namespace view_tests {

using Widgets::Behaviour;
using Widgets::InputRecord;
using Widgets::Plugin;
using Widgets::TBehaviour;
using Widgets::UIElementCommon;
using Widgets::View;
using Log = std::vector<std::string>;
using Parameters = View::Parameters;

// An empty variant prints as "-", so the expected logs can tell an action sent without a value
// from one carrying a number or text: ACT_MATCH=- against EVT_ANY=5.
std::string ValueText(const KIV::GVariant& value) {
  if (value.IsEmpty()) return "-";
  KIV::TString<char> text;
  value.ToString(text);
  return text.c_str();
}

// Logs "controller:<action>=<value>@<source>" (source "view" for the view's own id, "" for the empty one).
class TestController : public IActionController {
 public:
  // Borrows the log and keeps its own copy of the id. The tests declare the Log ahead of the
  // controller, so it is destroyed after everything that writes to it; keep that order in new
  // tests.
  TestController(Log* log, const CObjectId& viewId) : m_log(log), m_viewId(viewId) {}
  bool OnAction(const ActionName& action, const KIV::GVariant& value, const CObjectId& source) override {
    // The view's id is tried first, then the empty id. A source that is neither logs as "other",
    // which no expected log contains, so an action sent with a wrong source fails the comparison.
    const std::string from = source == m_viewId ? "view" : (source == CObjectId() ? "" : "other");
    m_log->push_back(std::string("controller:") + action.c_str() + "=" + ValueText(value) + "@" + from);
    return true;
  }
  // Actions that arrive by this route leave no trace in the log, so a test that has to see them
  // needs a controller of its own.
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
  void Update(float) override { m_log->push_back("controller:update"); }

 private:
  Log* m_log;
  CObjectId m_viewId;
};

// Puts a view's life time notifications into the same log as the controller and the elements, so
// one comparison checks the order between them. It hears nothing until a test subscribes the
// public helper to the view's publisher.
class TestObserver : public View::LifeTimeObserver {
 public:
  explicit TestObserver(Log* log) : m_log(log), subscription(this) {}
  void OnViewDisplayed(View*) override { m_log->push_back("observer:displayed"); }
  void OnViewDestroyed(View*) override { m_log->push_back("observer:destroyed"); }

 private:
  Log* m_log;

 public:
  SubscriberHelper<View::LifeTimeObserver> subscription;
};

// A behaviour of the view: the notifications that go through the element tree.
class ElementBehaviour : public TBehaviour<UIElementCommon> {
 public:
  ElementBehaviour(const char* name, View* view, Log* log) : TBehaviour(name, view), m_log(log) {}
  // Logs the four listed names and passes over everything else silently, so other actions that run
  // through the tree do not disturb the exact log comparisons. A test that needs a further action
  // must add its name to the list. It answers false for the listed names too, so hearing an action
  // does not claim it.
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    for (const char* name : {"VIEW_DISPLAYED", "VIEW_EXITING", "INIT", "POKE"}) {
      if (action == CObjectId(name)) m_log->push_back(std::string("element:") + name);
    }
    return false;
  }
  // Logs the behaviour's own name rather than a fixed prefix, because the update test has to tell
  // several behaviours apart and check their order.
  void Update(float) override { m_log->push_back(std::string(GetName()) + ":update"); }

 private:
  Log* m_log;
};

// A plug-in: labels and input it hears.
class TestPlugin : public Plugin {
 public:
  TestPlugin(const char* name, View* view, Log* log) : Plugin(name, view), m_log(log) {}
  bool OnFrameLabel(const char* label) override {
    m_log->push_back(std::string("plugin:") + label);
    return false;
  }
  // Logs pad and button code as unpacked from the record, for example "press 2/22" for
  // ZL_BUTTON_OK on pad 2. The answer comes from passInput: once a test sets that to false, the
  // view's own OnInputPressed returns false as well.
  bool OnInputPressed(const InputRecord& input) override {
    m_log->push_back("plugin:press " + std::to_string(input.pad) + "/" + std::to_string(input.code));
    return passInput;
  }
  void Update(float) override { m_log->push_back("plugin:update"); }
  bool passInput = true;

 private:
  Log* m_log;
};

// A child view that records the clip events it receives.
class EventView : public View {
 public:
  // The null first argument is the movie file: this view has no movie behind it, and events reach
  // it through its parent's OnNamedMovieEvent.
  EventView(const char* name, View* parent, Log* log) : View(nullptr, name, parent), m_log(log) {}
  // 7 is a marker that differs from the two other results the button test expects, 0 for a
  // consumed event and -1 for one nobody took. Seeing 7 at the parent proves that the child's own
  // return value was handed up.
  int OnNamedMovieEvent(const char* name) override {
    m_log->push_back(std::string(GetName()) + ":" + name);
    return 7;
  }

 private:
  Log* m_log;
};

Parameters Params(std::initializer_list<KIV::GVariant> values) {
  Parameters out;
  for (const KIV::GVariant& v : values) out.PushBack(v);
  return out;
}
// This helper and the two after it fix the variant's type through a named setter. The type matters
// to the event notification cases, whose entries state "int" or "string" beside the value to
// match.
KIV::GVariant Bool(bool b) {
  KIV::GVariant v;
  v.SetBool(b);
  return v;
}
KIV::GVariant Int(int i) {
  KIV::GVariant v;
  v.SetInt(i);
  return v;
}
KIV::GVariant Text(const char* t) {
  KIV::GVariant v;
  v.SetString(t);
  return v;
}
// Builds the list form that the view's setters take: up to 32 entries, each held in a fixed array
// of 32 characters. The longest text used here, FRAME_LABEL_REACHED, has 19.
Widgets::DataView::StringArray<32> List(std::initializer_list<const char*> items) {
  Widgets::DataView::StringArray<32> out;
  for (const char* item : items) out.PushBack(KIV::TString<char, KIV::FixedArray<char, 32>>(item));
  return out;
}

// Plays the part of the movie reaching a labelled frame, so the tests without a movie can still
// drive a view through its display and exit. The call goes through the CZL_ZView base, as the
// Close and PreUpdate calls further down do.
void Label(View& view, const char* label) { static_cast<CZL_ZView&>(view).OnFrameLabel(label); }

// ---- the view and its elements

TEST(ViewTest, InputRefusedOnlyFromTheUpdateAfterSetInputEnabledAction) {
  Log log;
  View view(nullptr, "Page", nullptr);
  auto* plugin = new TestPlugin("P", &view, &log);
  ASSERT_TRUE(view.AddChild(plugin));
  const KIV::int32 okOnPad2 = ZInputRecordPack(2, ZL_BUTTON_OK, 0);
  // The action is accepted at once but takes effect in the next Update. That is why the press
  // right after it still reaches the plug-in, and the same press after the update does not.
  ASSERT_TRUE(view.InvokeAction("SetInputEnabledAction", Params({Bool(false)})));
  EXPECT_TRUE(view.OnInputPressed(okOnPad2)) << "the frame's input still passes";
  EXPECT_EQ(log, (Log{"plugin:press 2/22"}));
  view.Update(1.0f / 60.0f);
  // The log now holds the first press and the "plugin:update" of the call above. Both have to go
  // before an empty log can mean that the refused press was not passed down.
  log.clear();
  EXPECT_FALSE(view.OnInputPressed(okOnPad2));
  EXPECT_TRUE(log.empty()) << "nothing below the view hears refused input";
  view.InvokeAction("SetInputEnabledAction", Params({Bool(true)}));
  // Enabling waits for an update just as disabling does. Without this call the false expected
  // below could come from the view still refusing input, and would say nothing about the plug-in.
  view.Update(1.0f / 60.0f);
  plugin->passInput = false;
  EXPECT_FALSE(view.OnInputPressed(okOnPad2)) << "a plug-in that keeps the input stops it";
}

TEST(ViewTest, EventNotificationsInTheirThreeForms) {
  struct Case {
    std::vector<const char*> entry;
    KIV::GVariant raised;
    Log expected;
  };
  // An entry reads as event, type, match value, action, type of the action value, action value,
  // and may stop after one, three, four or six items. With one item the event's name doubles as
  // the action and its value goes along; from three items on, the raised value has to equal the
  // match value, so 3 against "2" sends nothing.
  const std::vector<Case> cases = {
      // One item: every occurrence, the event's value passed on.
      {{"EVT_ANY"}, Int(5), {"controller:EVT_ANY=5@view"}},
      {{"EVT_ANY"}, Text("x"), {"controller:EVT_ANY=x@view"}},
      // A match value: that value only, and an empty action value.
      {{"EVT_MATCH", "int", "2", "ACT_MATCH"}, Int(2), {"controller:ACT_MATCH=-@view"}},
      {{"EVT_MATCH", "int", "2", "ACT_MATCH"}, Int(3), {}},
      // Three items: the match value's text names the action.
      {{"EVT_THREE", "string", "GO"}, Text("GO"), {"controller:GO=-@view"}},
      // Six items: the action value of its own type.
      {{"EVT_SIX", "int", "1", "ACT_SIX", "string", "hello"}, Int(1), {"controller:ACT_SIX=hello@view"}},
  };
  // Log, view and controller are new for each case, so a notification registered by one case
  // cannot answer the event of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry[0]);
    Log log;
    View view(nullptr, "Page", nullptr);
    TestController controller(&log, view.GetViewId());
    view.SetController(&controller);
    View::List<32> items;
    for (const char* item : c.entry) items.PushBack(KIV::TString<char, KIV::FixedArray<char, 32>>(item));
    view.AddEventNotification(items);
    view.RaiseViewEvent(CObjectId(c.entry[0]), c.raised);
    // The same value under an unregistered event name must add nothing. The comparison covers the
    // whole log, so one extra entry here would fail the case.
    view.RaiseViewEvent(CObjectId("OTHER_EVENT"), c.raised);
    EXPECT_EQ(log, c.expected);
  }
}

TEST(ViewTest, NavigationLabelReachesObserversThenControllerThenElements) {
  Log log;
  View view(nullptr, "Page", nullptr);
  TestController controller(&log, view.GetViewId());
  TestObserver observer(&log);
  observer.subscription.Subscribe(&view.GetLifeTimePublisher());
  ASSERT_TRUE(view.AddChild(new ElementBehaviour("B", &view, &log)));
  view.SetController(&controller);
  // The label is in lower case on purpose; other tests send FRM_NAV_EN, and both spellings count
  // as the display of the view.
  Label(view, "frm_nav_en");
  EXPECT_EQ(log, (Log{"observer:displayed", "controller:VIEW_DISPLAYED=0@view", "element:VIEW_DISPLAYED"}));
  log.clear();
  // Registered after the display label, so that label adds no FRAME_LABEL_REACHED entry to the
  // first log. At the exit the elements are told before the registered event goes to the
  // controller, and the controller gets no VIEW_EXITING action of its own.
  view.AddEventNotification(List({"FRAME_LABEL_REACHED"}));
  Label(view, "FRM_EXIT");
  EXPECT_EQ(log, (Log{"element:VIEW_EXITING", "controller:FRAME_LABEL_REACHED=FRM_EXIT@view"}));
}

TEST(ViewTest, ButtonEventsWithoutAButtonFallThroughToTheChildViews) {
  struct Buttons : Widgets::IViewButtonAccess {
    const char* FindButtonResponse(Widgets::UIElement*, const char* name) override {
      return std::string(name) == "BTN_PLAY" ? "PLAY_RESPONSE" : nullptr;
    }
  } buttons;
  Log log;
  View view(nullptr, "Page", nullptr);
  auto* child = new EventView("Child", &view, &log);
  // This list decides which child is offered an event that no button takes. Deaf has no list, so
  // it must never appear in the log, although it is a child of the same view.
  child->SetExpectedTransitions(List({"BTN_PLAY", "BTN_NONE"}));
  ASSERT_TRUE(view.AddChild(child));
  auto* deaf = new EventView("Deaf", &view, &log);
  ASSERT_TRUE(view.AddChild(deaf));

  EXPECT_EQ(view.OnNamedMovieEvent("BTN_PLAY"), 7) << "no button controls: no button is found";
  // The access object is set through a free function and not on the view, so it outlasts this test
  // unless it is taken back. It points to the local buttons object, which is why it is reset to
  // null before the end. The checks in between are EXPECT and not ASSERT, so a failure cannot skip
  // the reset.
  Widgets::SetViewButtonAccess(&buttons);
  EXPECT_EQ(view.OnNamedMovieEvent("BTN_PLAY"), 0) << "a button with a response consumes its event";
  EXPECT_EQ(view.OnNamedMovieEvent("BTN_NONE"), 7) << "no button of that name: the child view expecting it";
  EXPECT_EQ(view.OnNamedMovieEvent("BTN_OTHER"), -1) << "nobody expects it: the movie view's plug-ins";
  Widgets::SetViewButtonAccess(nullptr);
  // BTN_PLAY was raised twice but is logged once: the second time the button's response consumed
  // it before the children were asked.
  EXPECT_EQ(log, (Log{"Child:BTN_PLAY", "Child:BTN_NONE"}));
}

TEST(ViewTest, ASecondChildOfATakenNameIsNotFiled) {
  Log log;
  View view(nullptr, "Page", nullptr);
  struct Pair {
    Widgets::UIElement* first;
    Widgets::UIElement* second;
  };
  const Pair pairs[] = {
      {new Widgets::Widget("Same", &view), new Widgets::Widget("Same", &view)},
      {new TestPlugin("Twin", &view, &log), new TestPlugin("Twin", &view, &log)},
      {new View(nullptr, "Sub", &view), new View(nullptr, "Sub", &view)},
  };
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.first->GetName());
    EXPECT_TRUE(view.AddChild(pair.first));
    // A refused child still belongs to the caller, hence the delete at the end of the loop body.
    // The accepted one belongs to the view and must not be deleted here. The lookup in between
    // shows that the name still leads to the first child.
    EXPECT_FALSE(view.AddChild(pair.second));
    EXPECT_EQ(view.FindChild(pair.first->GetName(), false), pair.first);
    delete pair.second;
  }
  EXPECT_EQ(view.GetChildCount(), 3u);
  // Widgets, then plug-ins, then child views.
  EXPECT_EQ(view.GetChild(0), pairs[0].first);
  EXPECT_EQ(view.GetChild(1), pairs[1].first);
  EXPECT_EQ(view.GetChild(2), pairs[2].first);
  EXPECT_EQ(static_cast<View*>(pairs[2].first)->GetParentView(), &view);
}

TEST(ViewTest, UpdateRunsControllerPluginsBehavioursInOrderAndRemovalKeepsTheRest) {
  Log log;
  View view(nullptr, "Page", nullptr);
  TestController controller(&log, view.GetViewId());
  view.SetController(&controller);
  ASSERT_TRUE(view.AddChild(new TestPlugin("P", &view, &log)));
  // These behaviours live on the stack and are attached with AddBehaviour, in contrast to the heap
  // objects that other tests hand over with AddChild.
  ElementBehaviour a("a", &view, &log), b("b", &view, &log), c("c", &view, &log);
  view.AddBehaviour(&a);
  view.AddBehaviour(&b);
  view.AddBehaviour(&c);
  view.RemoveBehaviour(&b);
  // Removing a behaviour that is already gone must change nothing. With a, b and c attached, the
  // count stays at 2 after both calls, and a still runs before c.
  view.RemoveBehaviour(&b);
  EXPECT_EQ(view.GetBehaviourListCount(), 2);
  view.Update(0.0f);
  EXPECT_EQ(log, (Log{"controller:update", "plugin:update", "a:update", "c:update"}));
  log.clear();
  // Switches off the controller's update alone; the plug-in and the behaviours go on in the same
  // order.
  view.SetControllerUpdate(false);
  view.Update(0.0f);
  EXPECT_EQ(log, (Log{"plugin:update", "a:update", "c:update"}));
}

TEST(ViewTest, ButtonReleasedActionGoesToTheControllerWithTheEmptySource) {
  Log log;
  View view(nullptr, "Page", nullptr);
  // Without a controller nothing is sent, and nothing is kept for later.
  view.OnMovieAction(CZL_ZButton::kReleasedAction, Text("EARLY"));
  // Registered while there is no controller. The press and the label that follow must not be
  // stored and delivered later, which the empty log after SetController checks; the registration
  // itself stays and answers the second press.
  view.AddEventNotification(List({"INPUT_PRESSED"}));
  EXPECT_TRUE(view.OnInputPressed(ZInputRecordPack(0, ZL_BUTTON_OK, 0)));
  Label(view, "FRM_NAV_EN");
  TestController controller(&log, view.GetViewId());
  view.SetController(&controller);
  EXPECT_TRUE(log.empty());

  const KIV::GVariant value = Text("GO_RACE");
  // Comparing addresses shows that the view returns the very value it was given, not a copy. The
  // value's text becomes the action name, so "GO_RACE" arrives as the action, logged with the
  // value 0 and the empty source.
  EXPECT_EQ(&view.OnMovieAction(CZL_ZButton::kReleasedAction, value), &value);
  // A press must send nothing: the expected log holds a single GO_RACE, from the release above.
  view.OnMovieAction(CZL_ZButton::kPressedAction, value);
  EXPECT_TRUE(view.OnInputPressed(ZInputRecordPack(0, ZL_BUTTON_OK, 0)));
  EXPECT_EQ(log, (Log{"controller:GO_RACE=0@", "controller:INPUT_PRESSED=ZL_BUTTON_OK@view"}));
}

TEST(ViewTest, ControllersAndParametersReachEveryChildView) {
  Log log;
  View root(nullptr, "Root", nullptr);
  auto* child = new View(nullptr, "Child", &root);
  auto* grandchild = new View(nullptr, "Grandchild", child);
  // The tree is complete before the controller and the parameters are set on the root, so the
  // checks below show both travelling down two levels to views that are already attached.
  ASSERT_TRUE(child->AddChild(grandchild));
  ASSERT_TRUE(root.AddChild(child));
  TestController controller(&log, root.GetViewId());
  // Only the address matters: the test compares the pointer and never reads the number through it.
  const int parameters = 0;
  root.SetController(&controller);
  root.SetParameters(&parameters);
  EXPECT_EQ(grandchild->GetController(), &controller);
  EXPECT_EQ(grandchild->GetParameters(), &parameters);
  EXPECT_TRUE(root.IsRoot());
  EXPECT_FALSE(grandchild->IsRoot());
  EXPECT_EQ(root.FindChild("Grandchild", true), grandchild);
  // The second argument asks for a search below the direct children. Without it a grandchild is
  // not found, even though its name is in the tree.
  EXPECT_EQ(root.FindChild("Grandchild", false), nullptr);
  EXPECT_FALSE(root.InvokeAction("NoSuchAction", Parameters()));
  EXPECT_FALSE(static_cast<bool>(root.GetAction(CObjectId("NoSuchAction"))));
}

TEST(ViewTest, DestructionTellsObserversFirstAndFreesTheWholeTree) {
  Log log;
  TestObserver observer(&log);
  {
    View view(nullptr, "Page", nullptr);
    // The observer stands outside the inner block, so the view dies first. Its destruction has to
    // end the subscription, since the observer lives on after the publisher is gone.
    observer.subscription.Subscribe(&view.GetLifeTimePublisher());
    auto* panel = new Widgets::Widget("Panel", &view);
    ASSERT_TRUE(panel->AddChild(new Widgets::Widget("Inner", &view)));
    ASSERT_TRUE(view.AddChild(panel));
    ASSERT_TRUE(view.AddChild(new View(nullptr, "Sub", &view)));
    ASSERT_TRUE(view.AddChild(new ElementBehaviour("B", &view, &log)));
  }
  // The view contains an element that logs VIEW_EXITING, yet the log has a single entry:
  // destroying a view is not an exit and sends the elements none of the notifications they record.
  EXPECT_EQ(log, (Log{"observer:destroyed"}));
  EXPECT_FALSE(observer.subscription.IsSubscribed());
}

TEST(ViewTest, BehavioursReachAChildViewByNameOnlyWhenViewsAreAsked) {
  Log log;
  View view(nullptr, "Page", nullptr);
  auto* sender = new ElementBehaviour("Sender", &view, &log);
  ASSERT_TRUE(view.AddChild(sender));
  auto* popup = new View(nullptr, "Popup", &view);
  ASSERT_TRUE(popup->AddChild(new ElementBehaviour("Hearing", popup, &log)));
  ASSERT_TRUE(view.AddChild(popup));
  // Popup names a child view, not a widget, so this form finds no receiver. The OrView form
  // accepts the view and passes the action to the elements inside it. The sender would log POKE as
  // well, so the single entry also shows that the action does not come back to it.
  sender->SendActionToNamed(CObjectId("POKE"), "Popup");
  EXPECT_TRUE(log.empty());
  sender->SendActionToNamedOrView(CObjectId("POKE"), "Popup");
  EXPECT_EQ(log, (Log{"element:POKE"}));
}

TEST(ViewTest, CompletionListenersHearTheDisplayAndTheEndOfTheExit) {
  struct Listener : Widgets::IViewCompletionListener {
    Listener(Log* l, const char* n) : log(l), name(n) {}
    void OnCompletion(View*) override { log->push_back(name); }
    Log* log;
    const char* name;
  };
  Log log;
  Listener displayed(&log, "displayed"), exited(&log, "exited");
  View view(nullptr, "Page", nullptr);
  view.SetCompletionListeners(&displayed, &exited);
  // Three labels give two entries, so each listener is called once and one of the labels stays
  // silent for both.
  for (const char* label : {"FRM_NAV_EN", "FRM_EXIT", "FRM_EXIT_END"}) Label(view, label);
  EXPECT_EQ(log, (Log{"displayed", "exited"}));
}

class ModelView : public View {
 public:
  ModelView(Log* log) : View(nullptr, "Page", nullptr), m_log(log) {}
  bool OnModelChanged(Widgets::DataView::IModel*) override {
    m_log->push_back("model changed");
    return false;
  }
  void OnModelCleared() override { m_log->push_back("model cleared"); }

 private:
  Log* m_log;
};

TEST(ViewTest, AModelIsLookedUpInTheViewFirstThenInItsParent) {
  Log log;
  View root(nullptr, "Root", nullptr);
  auto* page = new ModelView(&log);
  ASSERT_TRUE(root.AddChild(page));
  Widgets::DataView::WrappedProperty<int> lap(3), outer(9);
  Widgets::DataView::IModel rootModel, pageModel;
  // The models and properties are locals declared after root, so they are destroyed before it.
  // Both views are therefore unbound by hand before the test ends; otherwise they would still be
  // holding pointers to dead models during their own destruction.
  rootModel.AddChildByName("Outer", &outer);
  pageModel.AddChildByName("Lap", &lap);
  root.BindModel(&rootModel);
  page->BindModel(&pageModel);
  EXPECT_EQ(page->Find("Lap"), &lap);
  EXPECT_EQ(page->Find("Outer"), &outer) << "a path the view's model lacks is asked of the parent";
  Widgets::DataView::IModelBinder::IdList ids;
  ids.PushBack(CObjectId("Lap"));
  EXPECT_EQ(page->Resolve(ids), &lap);
  // Binding null removes the model and reports it as cleared. "Lap" is then found nowhere, because
  // the parent's model knows only "Outer".
  page->BindModel(nullptr);
  EXPECT_EQ(page->Find("Lap"), nullptr);
  // A single "model changed" although two models were bound: binding the root's model did not call
  // this hook on its child.
  EXPECT_EQ(log, (Log{"model changed", "model cleared"}));
  root.BindModel(nullptr);
}

// A plug-in that keeps its focused row while the page is away.
class RowPlugin : public Plugin {
 public:
  RowPlugin(const char* name, View* view) : Plugin(name, view) {}
  // The plug-in's name is the key in all three methods, so plug-ins that share one store need
  // different names, even when they sit in different views.
  void DeclareSavedState(Widgets::ViewStateStore* store) override { store->Declare(GetName(), KIV::kVariantUInt); }
  void SaveState(Widgets::ViewStateStore* store) override { store->WriteUInt(GetName(), row); }
  void RestoreState(Widgets::ViewStateStore* store) override { store->ReadUInt(GetName(), &row); }
  KIV::uint32 row = 0;
};

TEST(ViewTest, SavedStateGoesThroughChildViewsAndPluginsAndComesBack) {
  View root(nullptr, "Root", nullptr);
  auto* rootRows = new RowPlugin("RootRows", &root);
  auto* child = new View(nullptr, "Child", &root);
  auto* childRows = new RowPlugin("ChildRows", child);
  ASSERT_TRUE(root.AddChild(rootRows));
  ASSERT_TRUE(child->AddChild(childRows));
  ASSERT_TRUE(root.AddChild(child));
  Widgets::ViewStateStore store;
  root.DeclareSavedState(&store);
  // One key for each plug-in: the declaration went from the root into the child view. It has to
  // come before SaveState, because the store refuses to write a key it does not know.
  EXPECT_EQ(store.Count(), 2);
  root.RestoreState(&store);
  EXPECT_EQ(rootRows->row, 0u) << "declared but never written: nothing to restore";
  rootRows->row = 3;
  childRows->row = 5;
  root.SaveState(&store);
  // Clears both rows after saving, so the 3 and the 5 found below can only have come out of the
  // store.
  rootRows->row = childRows->row = 0;
  root.RestoreState(&store);
  EXPECT_EQ(rootRows->row, 3u);
  EXPECT_EQ(childRows->row, 5u);
}

TEST(ViewStateStoreTest, KeysHoldOneTypeAndOnlyDeclaredKeysAreWritten) {
  Widgets::ViewStateStore store;
  KIV::uint32 value = 77;
  EXPECT_FALSE(store.WriteUInt("Row", 1)) << "undeclared";
  EXPECT_FALSE(store.ReadUInt("Row", &value));
  ASSERT_TRUE(store.Declare("Row", KIV::kVariantUInt));
  // Declaring a key again with the same type succeeds, so repeated declarations do no harm; a
  // different type is refused and the key stays a number. That is why the text written further
  // down is rejected.
  EXPECT_TRUE(store.Declare("Row", KIV::kVariantUInt));
  EXPECT_FALSE(store.Declare("Row", KIV::kVariantString)) << "the first declaration's type stays";
  EXPECT_EQ(store.Read(CObjectId("Row")), nullptr);
  EXPECT_FALSE(store.Write(CObjectId("Row"), Text("1")));
  ASSERT_TRUE(store.WriteUInt("Row", 4));
  ASSERT_TRUE(store.ReadUInt("Row", &value));
  EXPECT_EQ(value, 4u);
  // Clear forgets the declarations along with the values, so keys must be declared again before
  // the next write.
  store.Clear();
  EXPECT_FALSE(store.IsDeclared(CObjectId("Row")));
}

// ---- properties, layers and navigation

TEST(ViewPropertiesTest, TextureLibrariesAreRecordedOnceWhateverTheirCase) {
  View view(nullptr, "Page", nullptr);
  view.SetTextureLibrary("Menu\\GfxPak\\Lib");
  // Differs from the first path in case alone and must not be recorded again. The empty path is
  // dropped too, which leaves a count of 1.
  view.SetTextureLibrary("MENU\\gfxpak\\LIB");
  view.SetTextureLibrary("");
  EXPECT_EQ(view.GetTextureLibraries().Count(), 1);
  view.SetTextureLibrary("Menu\\Other");
  EXPECT_EQ(view.GetTextureLibraries().Count(), 2);
  view.SetTextureLibrarySet("MainMenuSet");
  view.SetTextureLibrarySet("MainMenuSet");
  EXPECT_EQ(view.GetTextureSets().Count(), 1);
}

TEST(ViewPropertiesTest, DescriptorKeysReachTheirSetters) {
  CPropertiesRegister r;
  View::RegisterProperties(r);
  View view(nullptr, "Page", nullptr);
  // Sets a property by class id, key and text, the form in which a descriptor gives it. The result
  // tells whether the key was applied, not whether the view changed: the second TextureLibrary
  // below returns true and adds nothing.
  auto set = [&](const char* key, const char* text) {
    return r.SetProperty(Widgets::ViewClassId().GetId(), &view, CObjectId(key), text);
  };
  EXPECT_TRUE(set("TextureLibrary", "Menu\\Lib"));
  EXPECT_TRUE(set("TextureLibrary", "MENU\\LIB"));
  EXPECT_EQ(view.GetTextureLibraries().Count(), 1);
  EXPECT_TRUE(set("DataView", "Garage"));
  EXPECT_EQ(view.GetObjectId(), CObjectId("Garage"));
  EXPECT_EQ(view.GetDataElementId(), CObjectId("Garage")) << "one name: the element id is the view id";
  EXPECT_TRUE(set("DataView", "Garage,Bikes"));
  EXPECT_EQ(view.GetDataElementId(), CObjectId("Bikes"));
  EXPECT_TRUE(set("EventNotification", "EVT,int,2,ACT"));
  EXPECT_EQ(view.GetEventNotificationCount(), 1);
  EXPECT_TRUE(set("Position3D", "1,2,3"));
  EXPECT_FLOAT_EQ(view.Get3DPosition().z, 3.0f);
  // The comma separates the palette index from the colour, and blanks separate the colour's
  // components, so this sets entry 3 to red 1, green 0.5, blue 0.
  EXPECT_TRUE(set("ChangeColorOfPalette", "3,1 0.5 0"));
  EXPECT_TRUE(view.HasPalette());
  EXPECT_TRUE(set("Is3D", "true"));
  EXPECT_TRUE(view.IsIn3D());
  EXPECT_TRUE(set("ExpectedTransitions", "BTN_A,BTN_B"));
  EXPECT_EQ(view.GetExpectedTransitions().Count(), 2);
  EXPECT_FALSE(set("Visible", "USE_DEFAULT")) << "no registered default: nothing is set";
  EXPECT_TRUE(set("LayerPosition", "USE_DEFAULT")) << "the default position is registered";
}

TEST(ViewPropertiesTest, PaletteColoursAndTheirIndexBounds) {
  EXPECT_EQ(View::PaletteByteOf(1.0f), 255);
  // 0.5 times 255 is 127.5, and the fraction is cut off rather than rounded up.
  EXPECT_EQ(View::PaletteByteOf(0.5f), 127);
  EXPECT_EQ(View::PaletteByteOf(0.0f), 0);
  View view(nullptr, "Page", nullptr);
  view.ChangeColorOfPalette(List({"64", "1 1 1"}));
  view.ChangeColorOfPalette(List({"-1", "1 1 1"}));
  view.ChangeColorOfPalette(List({"3", "1 0.5 0", "extra"}));
  EXPECT_FALSE(view.HasPalette()) << "an index outside the palette and a list of three are ignored";
  view.ChangeColorOfPalette(List({"3", "1 0.5 0"}));
  ASSERT_TRUE(view.HasPalette());
  EXPECT_FLOAT_EQ(view.GetPaletteColour(3).r, 1.0f);
  // The colour is kept as bytes, so 0.5 reads back as 127/255, about 0.498. Comparing with 0.5
  // would fail.
  EXPECT_FLOAT_EQ(view.GetPaletteColour(3).g, 127.0f / 255.0f);
  EXPECT_FLOAT_EQ(view.GetPaletteColour(3).b, 0.0f);
}

TEST(ViewPropertiesTest, LayerTextsMapToTheirNumbers) {
  struct Case {
    const char* text;
    int type;
    int position;
  };
  // Each text goes through both functions. A type name is no position and yields position 1; "top"
  // and "bottom" are no types and yield type 1. "sideways" is neither and gets both defaults, so
  // unknown text lands on the standard layer.
  const Case cases[] = {{"always_on_background", 0, 1}, {"standard", 1, 1}, {"always_on_top", 2, 1},
                        {"dialog", 3, 1},               {"system", 4, 1},   {"top", 1, 19},
                        {"bottom", 1, 0},               {"default", 1, 1},  {"sideways", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(View::LayerTypeOf(c.text), c.type);
    EXPECT_EQ(View::LayerPositionOf(c.text), c.position);
  }
}

const char kMovie[] = "movie 0 0 100 100 fps 30\nshow\nshow\nshow\n";

class ViewMovieTest : public movietest::PlayTest {
 public:
  // Opens the movie without the fixture's view, because these tests attach a View of their own.
  CZL_ZFlashFile* OpenQuiet(const char* name) {
    m_withView = false;
    return Open(kMovie, name);
  }
  // Opened by the player on a layer, as the page factory opens a view's movie.
  CZL_ZFlashFile* OpenInPlayer(const char* name) {
    // The movie has to exist under this name before the player can open it, and a failure here
    // returns null for the test to check. The player answers with an id, which is then turned into
    // the file.
    if (!MakeMovie(name, kMovie)) return nullptr;
    return m_player->FindFlashFileById(m_player->OpenFlashFile(name, false, nullptr, 1, 1, CObjectId("DEFAULT_2D_RENDERER")));
  }
};

TEST_F(ViewMovieTest, LayerTypesAndPositionsOrderTheMovies) {
  CZL_ZFlashFile* files[3] = {OpenInPlayer("Menu/A.kzf"), OpenInPlayer("Menu/B.kzf"), OpenInPlayer("Menu/C.kzf")};
  for (CZL_ZFlashFile* file : files) ASSERT_NE(file, nullptr);
  View a(files[0], "A", nullptr), b(files[1], "B", nullptr), c(files[2], "C", nullptr);
  a.SetLayerType("system");  // without a player nothing moves
  EXPECT_EQ(files[0]->GetLayer(), 1);
  for (View* view : {&a, &b, &c}) view->SetPlayer(m_player);
  a.SetLayerType("system");
  b.SetLayerType("always_on_top");
  c.SetLayerType("dialog");
  ASSERT_EQ(m_player->GetOpenFileCount(), 3);
  // Types order the movies from low to high: always_on_top is 2, dialog 3 and system 4, which
  // gives B, C, A whatever the order in which they were opened.
  EXPECT_EQ(m_player->GetOpenFile(0), files[1]);
  EXPECT_EQ(m_player->GetOpenFile(1), files[2]);
  EXPECT_EQ(m_player->GetOpenFile(2), files[0]);
  b.SetLayerPosition("top");
  EXPECT_EQ(files[1]->GetSublayer(), 19);
  b.SetLayerType("");
  EXPECT_EQ(files[1]->GetLayer(), 2) << "an empty type is ignored and the position kept";
  // C joins B on layer 2, so the position decides between them: 5 comes before the 19 that B got
  // from "top".
  c.SetLayerType("always_on_top");
  c.ApplyLayerPosition(5);
  EXPECT_EQ(m_player->GetOpenFile(0), files[2]) << "same type: the lower position first";
  c.SetRenderSection(Widgets::RenderToTextureSectionId());
  EXPECT_EQ(files[2]->GetRendererId(), Widgets::RenderToTextureSectionId());
}

TEST_F(ViewMovieTest, TakeNavigationLeavesNavigationBarsAndDeeperViewsAlone) {
  View root(OpenQuiet("Menu/Root.kzf"), "Root", nullptr);
  auto* taker = new View(OpenQuiet("Menu/Taker.kzf"), "Taker", &root);
  auto* sibling = new View(OpenQuiet("Menu/Sibling.kzf"), "Sibling", &root);
  auto* bar = new View(OpenQuiet("Menu/Bar.kzf"), "Bar", &root);
  auto* deep = new View(OpenQuiet("Menu/Deep.kzf"), "Deep", sibling);
  bar->SetNavigationBar(true);
  ASSERT_TRUE(sibling->AddChild(deep));
  for (View* child : {taker, sibling, bar}) ASSERT_TRUE(root.AddChild(child));
  // Switched off first, so that finding it enabled at the end proves TakeNavigation turned it on.
  // Root and sibling go the other way; the bar is spared by its flag and deep by its depth.
  taker->SetNavigationEnabled(false);
  ASSERT_TRUE(root.IsNavigationEnabled());

  taker->TakeNavigation();
  EXPECT_FALSE(root.IsNavigationEnabled());
  EXPECT_FALSE(sibling->IsNavigationEnabled());
  EXPECT_TRUE(bar->IsNavigationEnabled());
  EXPECT_TRUE(deep->IsNavigationEnabled()) << "two levels below the root is left as it is";
  EXPECT_TRUE(taker->IsNavigationEnabled());
}

TEST_F(ViewMovieTest, ANestedViewAskingForTheFocusRegistersOnceWithItsRoot) {
  View root(OpenQuiet("Menu/Root.kzf"), "Root", nullptr);
  auto* middle = new View(OpenQuiet("Menu/Middle.kzf"), "Middle", &root);
  auto* deep = new View(OpenQuiet("Menu/Deep.kzf"), "Deep", middle);
  ASSERT_TRUE(middle->AddChild(deep));
  ASSERT_TRUE(root.AddChild(middle));
  int context = 0;
  root.SetSharedContext(&context);
  EXPECT_EQ(deep->GetSharedContext(), &context) << "shared with every view below";

  deep->RequestFocus();
  // The repeated request must not file the view twice. The registration goes past middle to the
  // root, which holds a single entry for deep.
  deep->RequestFocus();
  EXPECT_FALSE(root.IsNavigationEnabled());
  EXPECT_FALSE(middle->IsNavigationEnabled());
  EXPECT_TRUE(deep->IsNavigationEnabled());
  ASSERT_EQ(root.GetRegisteredViews().Count(), 1);
  EXPECT_EQ(root.GetRegisteredViews()[0], deep);
  EXPECT_EQ(middle->GetRegisteredViews().Count(), 0) << "only a root keeps them";
  root.DisableNestingNavigation();
  EXPECT_TRUE(deep->IsNavigationEnabled()) << "two levels down is left alone";
}

TEST_F(ViewMovieTest, SuspendingTwiceAndResumingOnceRestoresTheFirstSavedState) {
  View root(OpenQuiet("Menu/Root.kzf"), "Root", nullptr);
  auto* child = new View(OpenQuiet("Menu/Child.kzf"), "Child", &root);
  ASSERT_TRUE(root.AddChild(child));
  child->SetNavigationEnabled(false);
  root.SuspendNavigation();
  EXPECT_FALSE(root.IsNavigationEnabled());
  // At this point both views are already off. Had the second suspension saved that state, the
  // resumption would leave the root disabled; the state from the first one has to survive, and one
  // ResumeNavigation is enough to bring it back.
  root.SuspendNavigation();
  root.ResumeNavigation();
  EXPECT_TRUE(root.IsNavigationEnabled());
  EXPECT_FALSE(child->IsNavigationEnabled()) << "the child restores its own saved state";
  EXPECT_FALSE(root.IsNavigationSuspended());

  root.SuspendNavigation();
  root.SetNavigationEnabled(false);
  EXPECT_FALSE(root.IsNavigationEnabled());
  // While suspended, a setter changes the saved state and not the current one. The child therefore
  // still reads as disabled and turns on with the resumption, while the root, set to false above,
  // stays off.
  child->SetNavigationEnabled(true);
  EXPECT_FALSE(child->IsNavigationEnabled()) << "while suspended only what the resumption restores changes";
  root.ResumeNavigation();
  EXPECT_FALSE(root.IsNavigationEnabled());
  EXPECT_TRUE(child->IsNavigationEnabled());
}

TEST_F(ViewMovieTest, GoToFrameWithTwoParametersGoesToTheRootsFrame) {
  CZL_ZFlashFile* file = OpenQuiet("Menu/Frames.kzf");
  ASSERT_NE(file, nullptr);
  View view(file, "Page", nullptr);
  ASSERT_TRUE(view.InvokeAction("GoToFrameAction", Params({Int(2), Text("ignored")})));
  auto* go = dynamic_cast<CZL_ZActionGoToFrame*>(file->GetPendingActions());
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->GetFrame(), 2);
  // No target clip means that the frame belongs to the movie's root. The second parameter changes
  // nothing.
  EXPECT_EQ(go->GetTarget(), nullptr);
  EXPECT_EQ(file->CountPendingActions(), 1);
  // Three parameters name a widget: none of that name, nothing queued.
  view.InvokeAction("GoToFrameAction", Params({Text("Missing"), Int(1), Bool(true)}));
  // A label action without its label is dropped, so the count stays at 1. SetResetAllAction at the
  // end then empties the whole queue, both entries at once.
  view.InvokeAction("GoToLabelAction", Params({}));
  EXPECT_EQ(file->CountPendingActions(), 1);
  view.InvokeAction("GoToLabelAction", Params({Text("FRM_EXIT")}));
  EXPECT_EQ(file->CountPendingActions(), 2);
  view.InvokeAction("SetResetAllAction", Params({}));
  EXPECT_EQ(file->CountPendingActions(), 0);
}

TEST_F(ViewMovieTest, AViewBindsItsWidgetsAndTheirQueuedActionsGoBeforeThem) {
  m_withView = false;
  CZL_ZFlashFile* file = Open("movie 0 0 100 100 fps 30\nbitmap 1 \"A\" 10 10\nsprite 2\nplace 1 1\nshow\nendsprite\n"
                              "place 2 1 name \"Panel\"\nshow\nshow\n",
                              "Menu/Panel.kzf");
  ASSERT_NE(file, nullptr);
  auto* view = new View(file, "Page", nullptr);
  auto* panel = new Widgets::Widget("Panel", view);
  ASSERT_TRUE(view->AddChild(panel));
  file->SetView(view);
  // No time passes in this update, but it places the clips of the first frame, and that is when
  // the view can match the clip named "Panel" with its widget. Before it the widget has no placed
  // object.
  ASSERT_TRUE(file->Update(0.0f));
  ASSERT_NE(panel->GetPlacedObject(), nullptr) << "the view offered the named clip to its widget";
  // The movie has no such label. The request is still accepted, because it is queued here and not
  // yet carried out, which leaves an entry pending for the step below.
  EXPECT_TRUE(panel->QueueGoToLabel("NOWHERE", nullptr, nullptr, 5));
  EXPECT_GT(file->CountPendingActions(), 0);
  // Taking the view away must also remove the queued actions aimed at its widgets; an entry left
  // behind would point to a panel that is no longer there.
  file->SetView(nullptr);
  EXPECT_EQ(file->CountPendingActions(), 0);
}

TEST_F(ViewMovieTest, AViewShownInARenderTextureDrawsItsRootThereWithItsFrame) {
  CZL_ZFlashFile* file = OpenQuiet("Menu/Gauge.kzf");
  ASSERT_NE(file, nullptr);
  View view(file, "Gauge", nullptr);
  view.SetPlayer(m_player);
  const CObjectId id("gauge");
  auto* gauge = new RTWorldInterface(m_player->Get2dManager(), id);
  ASSERT_TRUE(m_player->RegisterWorldInterface(id, gauge));
  // Needed for the comparisons below: with a null texture, a list without a render target would
  // pass as correctly bound.
  ASSERT_NE(gauge->GetRenderTexture(), nullptr);
  CZL_ZDisplayList* list = file->GetDisplayList();
  // Panning and the position 40, 30 are set beforehand so that the checks after AssignTexture3D
  // mean something: it has to switch panning off and move the root back to 0.
  list->SetPanEnabled(true);
  view.SetPosition(40.0f, 30.0f);

  view.AssignTexture3D(CObjectId("gauge2"));
  EXPECT_EQ(list->GetRenderTarget(0), nullptr) << "no world of that name";
  EXPECT_NE(file->GetRendererId(), Widgets::RenderToTextureSectionId());
  view.AssignTexture3D(id);
  EXPECT_EQ(file->GetRendererId(), Widgets::RenderToTextureSectionId());
  EXPECT_EQ(list->GetRenderTarget(0), gauge->GetRenderTexture());
  EXPECT_FALSE(list->IsPanEnabled());
  EXPECT_FLOAT_EQ(list->GetRootPosition().x, 0.0f);
  static_cast<CZL_ZView&>(view).Close();
  EXPECT_EQ(list->GetRenderTarget(0), nullptr) << "the closed movie lets go of the texture";

  // Placed in the world: the refresh binds the texture, each pre-update draws with the frame.
  view.SetWorldWrapper(id);
  view.Refresh();
  EXPECT_EQ(list->GetRenderTarget(0), gauge->GetRenderTexture());
  view.Set3DXAxis(KIV::GVector3{1.0f, 0.0f, 0.0f});
  view.Set3DYAxis(KIV::GVector3{0.0f, 0.0f, 1.0f});
  view.Set3DPosition(KIV::GVector3{5.0f, 0.0f, 0.0f});
  static_cast<CZL_ZView&>(view).PreUpdate();
  // X is (1, 0, 0) and Y is (0, 0, 1), so the cross product is (0, -1, 0). The third axis is
  // derived, not set, and fills row 2 of the placement matrix, hence the -1 at [2][1].
  EXPECT_FLOAT_EQ(view.Get3DZAxis().y, -1.0f) << "Z = X x Y";
  EXPECT_FLOAT_EQ(list->Get3DMatrix(2).m[3][0], -5.0f) << "the inverse of the placement";
  EXPECT_FLOAT_EQ(view.GetPlacementMatrix().m[2][1], -1.0f);
  view.SetWorldWrapper(CObjectId("gauge2"));
  // Were this position applied, the matrix would show -9. With a world name that is not
  // registered, PreUpdate leaves the -5 of the last valid placement.
  view.Set3DPosition(KIV::GVector3{9.0f, 0.0f, 0.0f});
  static_cast<CZL_ZView&>(view).PreUpdate();
  EXPECT_FLOAT_EQ(list->Get3DMatrix(2).m[3][0], -5.0f) << "no world: the placement stays as it was";
}

TEST_F(ViewMovieTest, FocusAndCircularPropertiesReachTheMoviesNavigation) {
  CZL_ZFlashFile* file = OpenQuiet("Menu/Focus.kzf");
  ASSERT_NE(file, nullptr);
  View view(file, "Page", nullptr);
  CZL_ZNavigationMng* navigation = file->GetNavigationManager();
  EXPECT_TRUE(navigation->IsWrapAround()) << "a view makes its navigation cyclic";
  ASSERT_TRUE(Widgets::SetPropertyFromText(&view, "Circular", "false"));
  EXPECT_FALSE(navigation->IsWrapAround());
  ASSERT_TRUE(view.InvokeAction("DisableFocusAction", Params({})));
  EXPECT_FALSE(navigation->IsInputEnabled());
  EXPECT_TRUE(navigation->IsFocusLock());
  // Starts as true so that reading false shows the property was really fetched. It reflects
  // DisableFocusAction, which turned off the navigation's input and set its focus lock together;
  // EnableFocusAction has to undo both.
  bool enabled = true;
  EXPECT_TRUE(Widgets::GetPropertyValue(&view, "EnableFocusOnThisView", &enabled));
  EXPECT_FALSE(enabled);
  view.InvokeAction("EnableFocusAction", Params({}));
  EXPECT_TRUE(navigation->IsInputEnabled());
  EXPECT_FALSE(navigation->IsFocusLock());
}

}  // namespace view_tests
