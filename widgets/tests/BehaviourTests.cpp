// Behaviours on an element: the order the element's queue delivers actions in, priorities,
// "Enabled", events answered through the queue, named targets and property paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/behaviours/Behaviour.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/WrappedProperty.h"

namespace {

using Widgets::Behaviour;
using Widgets::TBehaviour;
using Widgets::UIElement;
using Widgets::UIElementCommon;

// An id is compared with the id of each known name, since the log needs readable text. A new
// action used in a test must be added to this list or it is logged as "?".
std::string NameOf(const CObjectId& id) {
  for (const char* name : {"A", "B", "C", "Go", "Done", "SORT_BEHAVIOURS_PRIORITY", "Poke"}) {
    if (id == CObjectId(name)) return name;
  }
  return "?";
}

// Logs "<behaviour>:<action>"; answers true for the actions it is told to stop.
class LogBehaviour : public TBehaviour<UIElementCommon> {
 public:
  LogBehaviour(const char* name, std::vector<std::string>* log) : TBehaviour(name, nullptr), m_log(log) {}
  // Logging comes before any reaction, so an entry's position shows when the action reached this
  // behaviour, even if the behaviour sends or posts more from inside the call.
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    m_log->push_back(std::string(GetName()) + ":" + NameOf(action));
    if (action == CObjectId("Go") && answerGoWithDone) SendEvent(CObjectId("Done"), NoValue());
    if (action == CObjectId("Go") && postWhileBusy != nullptr) {
      // Posts A twice with B in between while Go is still being delivered, to show which of two
      // equal ids the queue keeps.
      for (const char* queued : {"A", "B", "A"}) postWhileBusy->PostAction(CObjectId(queued), NoValue(), CObjectId());
    }
    return action == stopAt;
  }
  CObjectId stopAt;
  bool answerGoWithDone = false;
  UIElementCommon* postWhileBusy = nullptr;

 private:
  // Points at a log owned by the test, which several behaviours share, so one list shows the order
  // among them.
  std::vector<std::string>* m_log;
};

struct Element {
  explicit Element(const char* name = "element") : element(name, nullptr) {}
  // The priority is set before AddChild, so the behaviour is placed by it on attaching and no sort
  // has to be asked for. The returned pointer is for changing the behaviour later; the element
  // holds it as a child.
  LogBehaviour* Add(const char* name, int priority) {
    auto* behaviour = new LogBehaviour(name, &log);
    behaviour->SetPriority(priority);
    EXPECT_TRUE(element.AddChild(behaviour));
    return behaviour;
  }
  void Post(const char* action) { element.PostAction(CObjectId(action), Behaviour::NoValue(), CObjectId()); }
  UIElementCommon element;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST(BehaviourDispatchTest, PrioritiesOrderTheBehavioursAndATrueAnswerStopsTheAction) {
  Element e;
  LogBehaviour* five = e.Add("five", 5);
  LogBehaviour* one = e.Add("one", 1);
  e.Add("one_too", 1);
  e.Add("negative", -1);
  e.Post("A");
  // The priorities are 5, 1, 1 and -1. Read as unsigned 32-bit, -1 becomes 4294967295 and so comes
  // last, not first.
  EXPECT_EQ(e.log, (Log{"one:A", "one_too:A", "five:A", "negative:A"}))
      << "ascending, equal ones in attach order, a negative priority compared unsigned";
  e.log.clear();
  one->stopAt = CObjectId("B");
  e.Post("B");
  // The behaviour "one" answers true for B, so the three after it are not asked.
  EXPECT_EQ(e.log, (Log{"one:B"}));

  // A new priority takes effect when the element is asked to sort again.
  five->SetPriority(0);
  e.log.clear();
  e.Post("C");
  // The behaviour "five" now has priority 0, but the order is still the old one, because setting a
  // priority does not sort by itself.
  EXPECT_EQ(e.log.front(), "one:C");
  e.log.clear();
  e.Post("SORT_BEHAVIOURS_PRIORITY");
  e.Post("C");
  // The sort request is itself delivered to all four behaviours and fills entries 0 to 3. Entry 4
  // is therefore the first to receive C, and that is now "five" with priority 0.
  EXPECT_EQ(e.log[4], "five:C");
}

TEST(BehaviourDispatchTest, ADisabledBehaviourStaysAttachedButSeesNoActionAndNoTarget) {
  Element e;
  LogBehaviour* b = e.Add("b", 0);
  b->SetEnabled(false);
  // Disabling hides the target without detaching: GetTarget gives null while the element still
  // counts one behaviour. Code that uses a target has to allow for null.
  EXPECT_EQ(b->GetTarget(0), nullptr);
  e.Post("A");
  EXPECT_TRUE(e.log.empty());
  EXPECT_EQ(e.element.GetBehaviourCount(), 1);
  // Through its bound property, as a descriptor or a model would set it.
  auto* enabled = dynamic_cast<Widgets::DataView::UIProperty<bool>*>(b->FindChildElementByName("Enabled"));
  ASSERT_NE(enabled, nullptr);
  enabled->Set(true);
  EXPECT_TRUE(b->IsEnabled());
  EXPECT_EQ(b->GetTarget(0), &e.element);
  e.Post("A");
  EXPECT_EQ(e.log, (Log{"b:A"}));

  e.log.clear();
  e.element.SetElementEnabled(false);
  e.Post("A");
  EXPECT_TRUE(e.log.empty()) << "a disabled element posts nothing";
}

TEST(BehaviourDispatchTest, EventsSentDuringADeliveryComeAfterItAndOnlyTheLastOfEqualIdsIsDelivered) {
  Element e;
  LogBehaviour* first = e.Add("first", 0);
  e.Add("second", 1);
  first->answerGoWithDone = true;
  e.Post("Go");
  // Done is sent while "first" handles Go, yet "second" still gets Go before anyone gets Done. The
  // event waits in the queue until the running delivery has finished.
  EXPECT_EQ(e.log, (Log{"first:Go", "second:Go", "first:Done", "second:Done"}));

  e.log.clear();
  first->answerGoWithDone = false;
  first->postWhileBusy = &e.element;
  e.Post("Go");
  // A, B, A were queued during Go. The earlier A gives way to the later one, which leaves B and
  // then A.
  EXPECT_EQ(e.log, (Log{"first:Go", "second:Go", "first:B", "second:B", "first:A", "second:A"}));
  EXPECT_EQ(e.element.GetQueuedActionCount(), 0);
}

TEST(BehaviourDispatchTest, ActionsToNamedBehavioursAndWidgetsAndTheDefaultName) {
  Element e;
  LogBehaviour* sender = e.Add("sender", 0);
  LogBehaviour* other = e.Add("other", 1);
  // Disabled on purpose: it separates sending through the element's queue, which skips this
  // behaviour, from calling it directly by name, which does not.
  other->SetEnabled(false);

  sender->SendActionToNamed(CObjectId("Poke"), "Default");
  EXPECT_EQ(e.log, (Log{"sender:Poke"})) << "posted to the first target; the disabled one sees nothing";
  e.log.clear();
  sender->SendActionToNamed(CObjectId("Poke"), "");
  EXPECT_EQ(e.log, (Log{"sender:Poke"}));
  e.log.clear();
  sender->SendActionToNamed(CObjectId("Poke"), "other");
  EXPECT_EQ(e.log, (Log{"other:Poke"})) << "handled at once, whatever its Enabled";
  e.log.clear();
  // A name that matches nothing is no error; the action is dropped.
  sender->SendActionToNamedOrView(CObjectId("Poke"), "nobody");
  EXPECT_TRUE(e.log.empty());

  // It writes to the same log but was attached to no element, so an empty log shows that neither
  // call reached the sender itself or the element.
  LogBehaviour lonely("lonely", &e.log);
  lonely.SendActionToNamed(CObjectId("Poke"), "");
  lonely.SendEvent(CObjectId("Poke"), Behaviour::NoValue());
  EXPECT_TRUE(e.log.empty()) << "no target, nothing sent";
}

TEST(BehaviourTargetTest, ATypedBehaviourKeepsOnlyTargetsOfItsClass) {
  std::vector<std::string> log;
  Widgets::Plugin plainPlugin("plain", nullptr);
  LogBehaviour behaviour("b", &log);
  behaviour.AddTarget(&plainPlugin);
  EXPECT_EQ(behaviour.GetTargetCount(), 0) << "a plug-in is not an element part";
  UIElementCommon element("e", nullptr);
  behaviour.AddTarget(&element);
  behaviour.AddTarget(&element);
  // Adding the same element twice gives two entries, so callers that must not have duplicates have
  // to check for themselves.
  EXPECT_EQ(behaviour.GetTargetCount(), 2) << "no duplicate check";
  EXPECT_TRUE(Widgets::BehaviourClassId().IsA(Widgets::PluginClassId()));
}

TEST(BehaviourTest, DataRequestersSetEnabledAndPriorityAndAskForASort) {
  Element e;
  LogBehaviour* b = e.Add("b", 3);
  // The requesters are looked up by name just below, so the properties are registered first.
  b->RegisterBindableProperties();
  Widgets::DataView::WrappedProperty<int> priority(7);
  Widgets::DataView::WrappedProperty<bool> off(false);
  // The lookup key is spelled "Piority", and that exact text has to be used to find the requester.
  ASSERT_NE(b->FindDataRequester("Piority"), nullptr);
  b->FindDataRequester("Piority")->OnModelChanged(&priority);
  EXPECT_EQ(b->GetPriority(), 7);
  // Setting the priority through the requester also posts the sort request, unlike a direct
  // SetPriority call. The behaviour logs it because it is delivered like any other action.
  EXPECT_EQ(e.log, (Log{"b:SORT_BEHAVIOURS_PRIORITY"}));
  b->FindDataRequester("Enabled")->OnModelChanged(&off);
  EXPECT_FALSE(b->IsEnabled());
  Widgets::DataView::GenericDataView notAValue;
  b->FindDataRequester("Piority")->OnModelChanged(&notAValue);
  EXPECT_EQ(b->GetPriority(), 7) << "an unreadable value changes nothing";
}

// The element part of a widget, as a plug-in keeps it among its child widgets.
const ClassID& BehaviourWidgetClassId() {
  // A function-local static is built on the first call, so each caller gets the same object with
  // FastWidgetClassId as its parent.
  static const ClassID s_id("BehaviourTestWidget", &Widgets::FastWidgetClassId());
  return s_id;
}
class BehaviourWidget : public UIElementCommon {
 public:
  explicit BehaviourWidget(const char* name) : UIElementCommon(name, nullptr) {}
  const ClassID& GetClassID() const override { return BehaviourWidgetClassId(); }
};

// The tree is root, then a, then b, with the behaviour onB on b, and a second behaviour, own,
// directly on root. Paths are read from the element passed in, so onB is "onB.Enabled" from b and
// "a.b.onB.Enabled" from root.
TEST(BehaviourTest, PropertyPathsNameAChildAndItsPropertyOrTheElementsOwn) {
  UIElementCommon root("root", nullptr);
  auto* a = new Widgets::Plugin("a", nullptr);
  auto* b = new BehaviourWidget("b");
  ASSERT_TRUE(root.AddChild(a));
  ASSERT_TRUE(a->AddChild(b));
  std::vector<std::string> log;
  auto* onB = new LogBehaviour("onB", &log);
  ASSERT_TRUE(b->AddChild(onB));
  auto* own = new LogBehaviour("own", &log);
  ASSERT_TRUE(root.AddChild(own));

  // Starts as true so that reading false shows that the call really wrote the result.
  bool value = true;
  EXPECT_TRUE(Widgets::SetPropertyValue<bool>(b, "onB.Enabled", false));
  EXPECT_FALSE(onB->IsEnabled());
  EXPECT_TRUE(Widgets::GetPropertyValue<bool>(&root, "a.b.onB.Enabled", &value));
  EXPECT_FALSE(value);
  EXPECT_TRUE(Widgets::SetPropertyFromText(&root, "own.Enabled", "false"));
  EXPECT_FALSE(own->IsEnabled());
  EXPECT_EQ(Widgets::FindPropertyByPath(own, "Enabled"), &own->EnabledProperty()) << "c alone: the element's own";
  // A child missing in the middle of a path gives null, although the property name itself exists
  // elsewhere.
  EXPECT_EQ(Widgets::FindPropertyByPath(&root, "a.missing.Enabled"), nullptr);
  EXPECT_FALSE(Widgets::SetPropertyValue<bool>(&root, "own.Missing", true));
  // Enabled holds a bool, so asking for an int fails instead of converting.
  EXPECT_FALSE(Widgets::GetPropertyValue<int>(&root, "own.Enabled", nullptr));
}

}  // namespace
