// Action transformation: rules by source action and sender, the 16-output limit, global events, and
// the behaviour delivering the outputs to its element and to named elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/events/EventRegistry.h"
#include "genericlib/properties/PropertiesRegister.h"
#include "widgets/behaviours/ActionsTransformationBehaviour.h"
#include "widgets/behaviours/PureActionTranformer.h"
#include "widgets/core/UIElementCommon.h"

namespace action_transformation_tests {

using Widgets::ActionsTransformationBehaviour;

// "target:action" of each output, with the action spelled from a list of known names.
std::string Name(const CObjectId& id) {
  for (const char* name : {"BACK", "CLOSE", "RESET", "OK", "A", "B", "C", "D", "X", "Y", "Z", "HIT", "SHOW", "Default"}) {
    if (id == CObjectId(name)) return name;
  }
  for (int i = 0; i < 20; ++i) {
    if (id == CObjectId(("O" + std::to_string(i)).c_str())) return "O" + std::to_string(i);
  }
  return "?";
}
std::vector<std::string> Lines(const PureActionTranformer::Outputs& outputs) {
  std::vector<std::string> lines;
  for (int i = 0; i < outputs.count; ++i) lines.push_back(std::string(outputs.items[i].target.c_str()) + ":" + Name(outputs.items[i].action));
  return lines;
}
using Lines_ = std::vector<std::string>;

TEST(PureActionTranformerTest, RulesBySenderInOrderDefaultFirst) {
  PureActionTranformer t;
  t.AddRules("BACK", "CLOSE|Menu:RESET");
  t.AddRules("Pad:OK", "A");
  t.AddRules("OK", "B");
  t.AddRules("X|Pad:Y", "C|Menu:D");
  PureActionTranformer::Outputs out;
  EXPECT_TRUE(t.Transform(CObjectId("BACK"), CObjectId("Anyone"), out));
  EXPECT_EQ(Lines(out), (Lines_{"Default:CLOSE", "Menu:RESET"}));
  EXPECT_TRUE(t.Transform(CObjectId("OK"), CObjectId("Pad"), out));
  EXPECT_EQ(Lines(out), (Lines_{"Default:B", "Default:A"})) << "the Default rules first, then the sender's";
  EXPECT_TRUE(t.Transform(CObjectId("OK"), CObjectId("Mouse"), out));
  EXPECT_EQ(Lines(out), (Lines_{"Default:B"}));
  // Two sources by two outputs: four rules.
  EXPECT_TRUE(t.Transform(CObjectId("X"), CObjectId("Mouse"), out));
  EXPECT_EQ(Lines(out), (Lines_{"Default:C", "Menu:D"}));
  EXPECT_TRUE(t.Transform(CObjectId("Y"), CObjectId("Pad"), out));
  EXPECT_EQ(Lines(out), (Lines_{"Default:C", "Menu:D"}));
  EXPECT_FALSE(t.Transform(CObjectId("Y"), CObjectId("Mouse"), out));
  EXPECT_EQ(out.count, 0);
  EXPECT_FALSE(t.Transform(CObjectId("Z"), CObjectId("Pad"), out));
  // The sender "Default" itself takes the Default rules twice.
  EXPECT_TRUE(t.Transform(CObjectId("BACK"), CObjectId("Default"), out));
  EXPECT_EQ(Lines(out), (Lines_{"Default:CLOSE", "Menu:RESET", "Default:CLOSE", "Menu:RESET"}));
}

TEST(PureActionTranformerTest, OutputsStopAtSixteen) {
  PureActionTranformer t;
  std::string outputs;
  for (int i = 0; i < 17; ++i) outputs += (i ? "|O" : "O") + std::to_string(i);
  t.AddRules("HIT", outputs.c_str());
  PureActionTranformer::Outputs out;
  EXPECT_TRUE(t.Transform(CObjectId("HIT"), CObjectId("Pad"), out));
  ASSERT_EQ(out.count, 16);
  EXPECT_EQ(Name(out.items[15].action), "O15");
  PureActionTranformer::OutputRefs refs;
  EXPECT_TRUE(t.LookupRefs(CObjectId("HIT"), CObjectId("Default"), refs));
  EXPECT_EQ(refs.count, 16) << "twice the Default rules, still cut at sixteen";
}

struct Recorder : Widgets::PureActionTranformerDelegate {
  void OnTransformedActions(PureActionTranformer* transformer) override {
    ++calls;
    PureActionTranformer::Outputs out;
    transformer->TakeOutputs(out);
    taken = Lines(out);
  }
  int calls = 0;
  Lines_ taken;
};

TEST(PureActionTranformerTest, GlobalEventsFillThePendingOutputsOnceActive) {
  Recorder recorder;
  {
    PureActionTranformer t;
    t.SetDelegate(&recorder);
    t.AddGlobalRules("FsmTest/Race/Start", "SHOW");
    t.AddGlobalRules("FsmTest/Race/Start", "Menu:RESET");
    EXPECT_EQ(t.GetGlobalHandlerCount(), 1) << "one handler per path";
    EventRegistry::GetInstance()->RaiseEvent("FsmTest/Race/Start", nullptr, nullptr);
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.taken, (Lines_{"Default:SHOW", "Menu:RESET"}));
    t.SetActive(false);
    EventRegistry::GetInstance()->RaiseEvent("FsmTest/Race/Start", nullptr, nullptr);
    EXPECT_EQ(recorder.calls, 2) << "the delegate is told in every case";
    EXPECT_TRUE(recorder.taken.empty());
  }
  EventRegistry::GetInstance()->RaiseEvent("FsmTest/Race/Start", nullptr, nullptr);
  EXPECT_EQ(recorder.calls, 2) << "the handlers go with the transformer";
}

// Logs the actions that reach it.
class LogBehaviour : public Widgets::TBehaviour<Widgets::UIElementCommon> {
 public:
  LogBehaviour(const char* name, std::vector<std::string>* log) : TBehaviour(name, nullptr), m_log(log) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    m_log->push_back(std::string(GetName()) + ":" + Name(action));
    return false;
  }

 private:
  std::vector<std::string>* m_log;
};

TEST(ActionsTransformationBehaviourTest, DescriptorRulesDeliverToTheElementAndNamedBehaviours) {
  std::vector<std::string> log;
  Widgets::UIElementCommon page("page", nullptr);
  auto* transform = new ActionsTransformationBehaviour("transform", nullptr);
  ASSERT_TRUE(page.AddChild(transform));
  ASSERT_TRUE(page.AddChild(new LogBehaviour("own", &log)));
  ASSERT_TRUE(page.AddChild(new LogBehaviour("Menu", &log)));
  EXPECT_TRUE(transform->IsA(Widgets::BehaviourClassId()));

  CPropertiesRegister r;
  ActionsTransformationBehaviour::RegisterProperties(r);
  Widgets::Plugin* root = transform;
  const CObjectId c = Widgets::ActionsTransformationBehaviourClassId().GetId();
  EXPECT_TRUE(r.SetProperty(c, root, CObjectId("TransformAction"), "Pad:BACK,CLOSE|Menu:RESET"));
  r.SetProperty(c, root, CObjectId("TransformAction"), "OK");            // one parameter: ignored
  r.SetProperty(c, root, CObjectId("TransformAction"), "OK,A,B");        // three: ignored
  PureActionTranformer::Outputs out;
  EXPECT_FALSE(transform->GetTransformer().Transform(CObjectId("OK"), CObjectId("Pad"), out));

  page.PostAction(CObjectId("BACK"), Widgets::Behaviour::NoValue(), CObjectId("Pad"));
  // The transformer, first attached, sees BACK first: RESET is handled by "Menu" at once, CLOSE is
  // posted to the page after BACK has gone on to the other behaviours.
  EXPECT_EQ(log, (Lines_{"Menu:RESET", "own:BACK", "Menu:BACK", "own:CLOSE", "Menu:CLOSE"}));
  log.clear();
  page.PostAction(CObjectId("BACK"), Widgets::Behaviour::NoValue(), CObjectId("Mouse"));
  EXPECT_EQ(log, (Lines_{"own:BACK", "Menu:BACK"}));

  log.clear();
  EXPECT_TRUE(r.SetProperty(c, root, CObjectId("GlobalEventTransform"), "FsmTest/Menu/Open,Menu:SHOW"));
  EventRegistry::GetInstance()->RaiseEvent("FsmTest/Menu/Open", nullptr, nullptr);
  EXPECT_EQ(log, (Lines_{"Menu:SHOW"}));
}

TEST(ActionsTransformationBehaviourTest, RulesThatFeedThemselvesStop) {
  std::vector<std::string> log;
  Widgets::UIElementCommon page("page", nullptr);
  auto* transform = new ActionsTransformationBehaviour("transform", nullptr);
  ASSERT_TRUE(page.AddChild(transform));
  ASSERT_TRUE(page.AddChild(new LogBehaviour("own", &log)));
  transform->GetTransformer().AddRules("A", "A|B");            // through the element's queue, doubling
  transform->GetTransformer().AddRules("C", "transform:C|D");  // calling itself at once
  page.PostAction(CObjectId("A"), Widgets::Behaviour::NoValue(), CObjectId("Pad"));
  EXPECT_LE(log.size(), 64u);
  EXPECT_EQ(log.front(), "own:A");
  log.clear();
  page.PostAction(CObjectId("C"), Widgets::Behaviour::NoValue(), CObjectId("Pad"));
  ASSERT_FALSE(log.empty());
  EXPECT_LE(log.size(), 64u);
  log.clear();
  page.PostAction(CObjectId("A"), Widgets::Behaviour::NoValue(), CObjectId("Pad"));
  EXPECT_EQ(log.front(), "own:A") << "an action from outside starts a new chain";
  EXPECT_GT(log.size(), 2u);
}

}  // namespace action_transformation_tests
