// The controller behaviours of the layered screens: events and actions turned into labels, actions
// and events, as the state's controller parameters configure them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/menu/MenuInterfaces.h"
#include "flow/states/ControllerBehaviours.h"
#include "genericlib/events/EventRegistry.h"

namespace controller_behaviour_tests {

using Log = std::vector<std::string>;

// Both ways of raising a label end in one list, in order of arrival. A posted label is stored with
// "post " in front, so an expectation such as Log{"BACK"} also proves that the label came through
// ProcessLabel and not PostLabel.
class LabelRecorder : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { labels.push_back(std::string("post ") + label); }
  void ProcessLabel(const char* label) override { labels.push_back(label); }
  void SendAction(const char*) override {}
  Log labels;
};

// "ControllerParam" values: each a text of the name.
void AddText(Layers::ControllerParams& params, const char* name, const char* text) {
  KIV::GVariant value;
  value.FromString(text, KIV::kVariantString);
  // Values given under one name add up in a list instead of replacing each other, so two calls
  // with "ActionToTransition" configure two entries.
  params.GetOrInsert(CObjectId(name))->PushBack(value);
}

TEST(EventPathIdentifier, FiltersInBracketsAreLeftOut) {
  struct Case {
    const char* path;
    const char* same;
  };
  // Everything from a '[' to its ']' is dropped, and the text behind it is kept: "A[x]B[y]"
  // becomes "AB". An unclosed '[' drops the rest of the path, while a ']' without an opening
  // bracket is ordinary text.
  for (const Case& c : {Case{"Race/Vehicle[m_Id=2]/Wreck", "Race/Vehicle/Wreck"}, Case{"UI/Player[0]", "UI/Player"},
                        Case{"A[x]B[y]", "AB"}, Case{"UI/Open[no end", "UI/Open"}, Case{"UI/Close]", "UI/Close]"}}) {
    EXPECT_EQ(MenuStates::EventPathId(c.path), CObjectId(c.same)) << c.path;
  }
}

class EventToTransitionTest : public ::testing::Test {
 protected:
  EventToTransitionTest() {
    // The sink has to be in the arguments before Make() runs, because the behaviour is constructed
    // from them.
    m_args.actionSink = &m_labels;
  }
  // Fill m_params before calling this: the behaviour reads its own copy of the parameters, so a
  // text added afterwards does not reach it.
  EventToTransitionBehaviour* Make() {
    m_behaviour = std::make_unique<EventToTransitionBehaviour>(m_args);
    m_behaviour->SetControllerParams(&m_params);
    return m_behaviour.get();
  }
  static void Raise(const char* path, const char* name = nullptr) {
    // The payload is the address of the local pointer, not the text itself, so a receiver has to
    // read it while RaiseEvent is still running. Without a name the payload is null.
    EventRegistry::GetInstance()->RaiseEvent(path, nullptr, name != nullptr ? static_cast<void*>(&name) : nullptr);
  }

  ViewControllerCreationArgs m_args;
  LabelRecorder m_labels;
  Layers::ControllerParams m_params;
  // Declared last so that it is destroyed first, while the recorder its arguments point to still
  // exists.
  std::unique_ptr<EventToTransitionBehaviour> m_behaviour;
};

TEST_F(EventToTransitionTest, EventsOfTheGameBecomeLabelsOfTheMenu) {
  // The blanks around the colon do not count: the label arrives as "GO_RESULTS".
  AddText(m_params, "EventIdToTransition", "RaceFinished : GO_RESULTS");
  // An entry without a colon yields no label and must not disturb the valid ones around it.
  AddText(m_params, "EventIdToTransition", "no colon here");
  AddText(m_params, "EventPathToTransition", "Test/Race/Vehicle[m_Id=1]/Wreck:WRECKED");
  AddText(m_params, "EventPathToTransition", "Test/Race/Vehicle[m_Id=2]/Wreck:WRECKED_AGAIN");
  AddText(m_params, "EventPathToTransition", "Test/Menu/Opened:OPENED");
  AddText(m_params, "EventPathToAction", "Test/Menu/Pressed:MENU_BACK");
  AddText(m_params, "ActionToTransition", "MENU_BACK:BACK");
  EventToTransitionBehaviour* behaviour = Make();
  behaviour->OnEnter();
  // Four path entries give three handlers, since both Wreck paths reduce to
  // "Test/Race/Vehicle/Wreck".
  EXPECT_EQ(behaviour->GetPathHandlerCount(), 3) << "two paths that differ by a filter share one handler";

  Raise("UI/EventConverted", "RaceFinished");
  Raise("UI/EventConverted", "SomethingElse");
  EXPECT_EQ(m_labels.labels, Log{"GO_RESULTS"}) << "raised at once, only for a listed event";
  m_labels.labels.clear();
  Raise("Test/Menu/Opened");
  // Takes two steps: the path gives the action MENU_BACK, which "ActionToTransition" then turns
  // into BACK.
  Raise("Test/Menu/Pressed");
  EXPECT_EQ(m_labels.labels, (Log{"OPENED", "BACK"})) << "a path's label, and a path's action processed as one";

  m_behaviour.reset();
  m_labels.labels.clear();
  Raise("UI/EventConverted", "RaceFinished");
  Raise("Test/Menu/Opened");
  EXPECT_TRUE(m_labels.labels.empty()) << "a destroyed behaviour hears nothing";
}

TEST_F(EventToTransitionTest, ActionsBecomeEventsAndLabelsInTheirContext) {
  // The part before '#' is the context in which the entry applies; an entry without '#' belongs to
  // the empty context.
  AddText(m_params, "ActionToTransition", "EventToTransitionBehaviour # OnInit : INTRO");
  AddText(m_params, "ActionToTransition", "MENU_BACK:BACK");
  AddText(m_params, "ActionToEvent", "MENU_ACCEPT:Test/Menu/Accepted");
  AddText(m_params, "ActionToEvent", "Pad#MENU_ACCEPT:Test/Menu/PadAccepted");
  struct Listener {
    void OnEvent(EventRegistry::EventNode* node) { fired.push_back(node->PathId); }
    std::vector<CObjectId> fired;
  } listener;
  RegistryMethodHandlerMultiple<Listener> handler;
  // Subscribing to the parent path is enough to hear both events raised below it.
  handler.Subscribe("Test/Menu");
  handler.Bind(&listener, &Listener::OnEvent);

  EventToTransitionBehaviour* behaviour = Make();
  behaviour->OnEnter();
  EXPECT_EQ(m_labels.labels, Log{"INTRO"}) << "\"OnInit\" in its own context is an action like any other";

  m_labels.labels.clear();
  behaviour->HandleAction(ViewController::ActionName("MENU_ACCEPT"), KIV::GVariant(), CObjectId());
  behaviour->HandleAction(ViewController::ActionName("MENU_ACCEPT"), KIV::GVariant(), CObjectId("Pad"));
  // MENU_BACK is listed only for the empty context, so coming from "Pad" it finds no entry.
  // MENU_ACCEPT is listed for both contexts, and each call above raises only its own event.
  behaviour->HandleAction(ViewController::ActionName("MENU_BACK"), KIV::GVariant(), CObjectId("Pad"));
  EXPECT_EQ(listener.fired, (std::vector<CObjectId>{CObjectId("Test/Menu/Accepted"), CObjectId("Test/Menu/PadAccepted")}));
  EXPECT_TRUE(m_labels.labels.empty()) << "an action in another context raises nothing";
  behaviour->HandleAction(ViewController::ActionName("MENU_BACK"), KIV::GVariant(), CObjectId());
  EXPECT_EQ(m_labels.labels, Log{"BACK"});
}

// A behaviour's tree is left when the next layered state enters; by then the state (and the machine)
// that gave it its parameters may be gone: the behaviour reads its own copy.
TEST_F(EventToTransitionTest, TheParametersOutliveTheStateThatGaveThem) {
  auto given = std::make_unique<Layers::ControllerParams>();
  AddText(*given, "ActionToTransition", "MENU_BACK:BACK");
  m_behaviour = std::make_unique<EventToTransitionBehaviour>(m_args);
  m_behaviour->SetControllerParams(given.get());
  // Freed before the first read, so a behaviour that kept only the pointer would read released
  // memory here.
  given.reset();
  std::vector<std::string> values;
  ASSERT_TRUE(m_behaviour->GetTextValues("ActionToTransition", values));
  EXPECT_EQ(values, std::vector<std::string>{"MENU_BACK:BACK"});
  // Null parameters drop the earlier copy, and the lookup then reports failure.
  m_behaviour->SetControllerParams(nullptr);
  EXPECT_FALSE(m_behaviour->GetTextValues("ActionToTransition", values));
}

}  // namespace controller_behaviour_tests
