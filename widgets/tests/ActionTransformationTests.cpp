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
using Widgets::PureActionTranformer;

// "target:action" of each output, with the action spelled from a list of known names.
std::string Name(const CObjectId& id) {
  // An id is matched against known spellings, not turned back into text, so an action missing from
  // this list comes out as "?". A test that uses a new action name has to add it here to get
  // readable lines.
  for (const char* name : {"BACK", "CLOSE", "RESET", "OK", "A", "B", "C", "D", "X", "Y", "Z", "HIT", "SHOW", "Default"}) {
    if (id == CObjectId(name)) return name;
  }
  // Covers "O0" to "O19", enough for the numbered outputs of the limit tests, the highest of which
  // is "O16".
  for (int i = 0; i < 20; ++i) {
    if (id == CObjectId(("O" + std::to_string(i)).c_str())) return "O" + std::to_string(i);
  }
  return "?";
}
// Reads just the first count entries, since the buffer has a fixed size and what lies past count
// is no output of the lookup.
std::vector<std::string> Lines(const PureActionTranformer::Outputs& outputs) {
  std::vector<std::string> lines;
  for (int i = 0; i < outputs.count; ++i) lines.push_back(std::string(outputs.items[i].target.c_str()) + ":" + Name(outputs.items[i].action));
  return lines;
}
using Lines_ = std::vector<std::string>;

// The outputs of one lookup into a fresh buffer.
Lines_ Look(const PureActionTranformer& t, const char* action, const char* channel, bool* found = nullptr) {
  // Lookup appends, so the buffer has to be new for each call; a shared one would mix the outputs
  // of earlier cases into the result.
  PureActionTranformer::Outputs out;
  const bool any = t.Lookup(CObjectId(action), CObjectId(channel), out);
  if (found != nullptr) *found = any;
  return Lines(out);
}

TEST(PureActionTranformerTest, RulesByChannelInOrderDefaultFirst) {
  PureActionTranformer t;
  // An input without a channel is filed under "Default" and so answers to whatever sender posts
  // it. An output without a target is delivered as "Default", one written "Menu:RESET" as target
  // "Menu", action "RESET".
  t.AddTransforms("BACK", "CLOSE|Menu:RESET");
  t.AddTransforms("Pad:OK", "A");
  t.AddTransforms("OK", "B");
  t.AddTransforms("X|Pad:Y", "C|Menu:D");
  t.AddTransforms("Pad:Z:extra", "Menu:X:extra");  // parts after the second are ignored
  const struct {
    const char* action;
    const char* channel;
    Lines_ outputs;
  } cases[] = {
      {"BACK", "Anyone", {"Default:CLOSE", "Menu:RESET"}},
      {"OK", "Pad", {"Default:B", "Default:A"}},  // the Default rules first, then the channel's
      {"OK", "Mouse", {"Default:B"}},
      {"X", "Mouse", {"Default:C", "Menu:D"}},  // two inputs by two outputs: four rules
      {"Y", "Pad", {"Default:C", "Menu:D"}},
      {"Y", "Mouse", {}},
      {"Z", "Pad", {"Menu:X"}},
      {"Nothing", "Pad", {}},
      // The channel "Default" itself takes the Default rules twice.
      {"BACK", "Default", {"Default:CLOSE", "Menu:RESET", "Default:CLOSE", "Menu:RESET"}},
  };
  for (const auto& c : cases) {
    // The return value has to agree with the buffer: true when the lookup added outputs, false
    // when no rule matched, as for "Y" from "Mouse".
    bool found = false;
    EXPECT_EQ(Look(t, c.action, c.channel, &found), c.outputs) << c.action << " from " << c.channel;
    EXPECT_EQ(found, !c.outputs.empty()) << c.action << " from " << c.channel;
  }
  // A lookup appends to what the buffer holds.
  PureActionTranformer::Outputs out;
  // One output for "OK" from "Mouse", then two for "BACK", which no rule ties to "Pad": three
  // lines in the order of the calls.
  t.Lookup(CObjectId("OK"), CObjectId("Mouse"), out);
  t.Lookup(CObjectId("BACK"), CObjectId("Pad"), out);
  EXPECT_EQ(Lines(out), (Lines_{"Default:B", "Default:CLOSE", "Menu:RESET"}));
}

TEST(PureActionTranformerTest, OutputsStopAtSixteen) {
  PureActionTranformer t;
  std::string outputs;
  // Builds "O0|O1|...|O16", seventeen outputs for one input, one more than the buffer takes.
  for (int i = 0; i < 17; ++i) outputs += (i ? "|O" : "O") + std::to_string(i);
  t.AddTransforms("HIT", outputs.c_str());
  PureActionTranformer::Outputs out;
  EXPECT_TRUE(t.Lookup(CObjectId("HIT"), CObjectId("Pad"), out));
  ASSERT_EQ(out.count, 16);
  // The cut falls at the end: "O0" to "O15" stay in rule order and "O16" is left out.
  EXPECT_EQ(Name(out.items[15].action), "O15");
  PureActionTranformer::OutputRefs refs;
  // The channel "Default" would give 2 x 17 = 34 outputs. The first pass alone fills the sixteen
  // places, so entry 0 is still "O0". The entries here are pointers, read while the transformer is
  // alive.
  EXPECT_TRUE(t.LookupRefs(CObjectId("HIT"), CObjectId("Default"), refs));
  EXPECT_EQ(refs.count, 16) << "twice the Default rules, still cut at sixteen";
  EXPECT_EQ(Name(refs.items[0]->action), "O0");
}

// Takes the outputs inside the callback, so nothing stays pending between two events. Each call
// overwrites the last result, which is why an event that fills nothing leaves an empty list here.
struct Recorder : Widgets::PureActionTranformerDelegate {
  void OnOutputs(PureActionTranformer* transformer) override {
    ++calls;
    PureActionTranformer::Outputs out;
    transformer->TakeOutputs(out);
    taken = Lines(out);
  }
  int calls = 0;
  Lines_ taken;
};

TEST(PureActionTranformerTest, GlobalEventsFillThePendingOutputsOnlyWhileActive) {
  Recorder recorder;
  {
    PureActionTranformer t;
    t.SetDelegate(&recorder);
    t.AddGlobalTransforms("FsmTest/Race/Start", "SHOW");
    // The second call for the same path extends the existing handler, so one event later yields
    // both outputs in the order they were added.
    t.AddGlobalTransforms("FsmTest/Race/Start", "Menu:RESET");
    EXPECT_EQ(t.GetGlobalHandlerCount(), 1) << "one handler per path";
    // A new table is inactive, as the table of a state that is not current.
    EventRegistry::GetInstance()->RaiseEvent("FsmTest/Race/Start", nullptr, nullptr);
    EXPECT_EQ(recorder.calls, 1) << "the delegate is told in every case";
    EXPECT_TRUE(recorder.taken.empty());
    // Activity decides whether an event fills the pending outputs; the handler stays registered
    // either way, and the delegate is called in both states.
    t.SetActive(true);
    EventRegistry::GetInstance()->RaiseEvent("FsmTest/Race/Start", nullptr, nullptr);
    EXPECT_EQ(recorder.calls, 2);
    EXPECT_EQ(recorder.taken, (Lines_{"Default:SHOW", "Menu:RESET"}));
    t.SetActive(false);
    EventRegistry::GetInstance()->RaiseEvent("FsmTest/Race/Start", nullptr, nullptr);
    EXPECT_EQ(recorder.calls, 3);
    EXPECT_TRUE(recorder.taken.empty());
  }
  // The recorder lives outside the inner scope so that it can still be checked once the
  // transformer is destroyed. A handler left in the registry would be called here with its
  // transformer gone.
  EventRegistry::GetInstance()->RaiseEvent("FsmTest/Race/Start", nullptr, nullptr);
  EXPECT_EQ(recorder.calls, 3) << "the handlers go with the transformer";
}

TEST(PureActionTranformerTest, GlobalOutputsWaitUntilTakenSixteenAtMost) {
  PureActionTranformer t;
  t.SetActive(true);
  t.AddGlobalTransforms("FsmTest/Race/Lap", "O0|O1|O2|O3|O4|O5|O6|O7|O8|O9");
  // Ten outputs an event: the first fills places 0 to 9, the second places 10 to 15 with "O0" to
  // "O5", and its "O6" to "O9" find no room.
  EventRegistry::GetInstance()->RaiseEvent("FsmTest/Race/Lap", nullptr, nullptr);
  EventRegistry::GetInstance()->RaiseEvent("FsmTest/Race/Lap", nullptr, nullptr);
  EXPECT_EQ(t.GetPendingCount(), 16) << "the second event's last four are dropped";
  PureActionTranformer::Outputs out;
  // A lookup that matches nothing neither hands out nor clears the pending outputs of global
  // events; they wait for TakeOutputs, which the next line shows by still finding sixteen.
  t.Lookup(CObjectId("Nothing"), CObjectId("Pad"), out);
  ASSERT_TRUE(t.TakeOutputs(out));
  ASSERT_EQ(out.count, 16);
  EXPECT_EQ(Name(out.items[9].action), "O9");
  EXPECT_EQ(Name(out.items[15].action), "O5");
  EXPECT_FALSE(t.TakeOutputs(out)) << "taken once";
  EXPECT_EQ(t.GetPendingCount(), 0);
}

// Logs the actions that reach it.
class LogBehaviour : public Widgets::TBehaviour<Widgets::UIElementCommon> {
 public:
  LogBehaviour(const char* name, std::vector<std::string>* log) : TBehaviour(name, nullptr), m_log(log) {}
  // Returns false so that the action travels on to the behaviours attached later; with true the
  // logs below would end at the first recorder.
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
  // The order of the AddChild calls is the order in which the behaviours see an action, and the
  // expected log depends on it: the transformer first, then "own", then "Menu".
  ASSERT_TRUE(page.AddChild(transform));
  ASSERT_TRUE(page.AddChild(new LogBehaviour("own", &log)));
  ASSERT_TRUE(page.AddChild(new LogBehaviour("Menu", &log)));
  EXPECT_TRUE(transform->IsA(Widgets::BehaviourClassId()));

  CPropertiesRegister r;
  ActionsTransformationBehaviour::RegisterProperties(r);
  Widgets::Plugin* root = transform;
  const CObjectId c = Widgets::ActionsTransformationBehaviourClassId().GetId();
  // The comma parts the two parameters: inputs "Pad:BACK", outputs "CLOSE|Menu:RESET". The bar
  // separates entries within a parameter.
  EXPECT_TRUE(r.SetProperty(c, root, CObjectId("TransformAction"), "Pad:BACK,CLOSE|Menu:RESET"));
  r.SetProperty(c, root, CObjectId("TransformAction"), "OK");            // one parameter: ignored
  r.SetProperty(c, root, CObjectId("TransformAction"), "OK,A,B");        // three: ignored
  PureActionTranformer::Outputs out;
  // Neither of the two malformed values has left a rule behind: "OK" still finds nothing.
  EXPECT_FALSE(transform->GetTransformer().Lookup(CObjectId("OK"), CObjectId("Pad"), out));

  page.PostAction(CObjectId("BACK"), Widgets::Behaviour::NoValue(), CObjectId("Pad"));
  // The transformer, first attached, sees BACK first: RESET is handled by "Menu" at once, CLOSE is
  // posted to the page after BACK has gone on to the other behaviours.
  EXPECT_EQ(log, (Lines_{"Menu:RESET", "own:BACK", "Menu:BACK", "own:CLOSE", "Menu:CLOSE"}));
  log.clear();
  // The rule is bound to the sender "Pad", so from "Mouse" the action just passes through the
  // behaviours untransformed.
  page.PostAction(CObjectId("BACK"), Widgets::Behaviour::NoValue(), CObjectId("Mouse"));
  EXPECT_EQ(log, (Lines_{"own:BACK", "Menu:BACK"}));

  log.clear();
  // First the event path, then the outputs. The target "Menu" receives SHOW directly, so "own"
  // logs nothing, and the test need not activate the transformer itself.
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
  // Each "A" puts another "A" and a "B" in the queue, so without a limit the chain would never run
  // dry. The test fixes an upper bound of 64 log lines, not the exact length.
  transform->GetTransformer().AddTransforms("A", "A|B");            // through the element's queue, doubling
  // The target "transform" is the behaviour's own name, so "C" re-enters it before the first call
  // has returned; here a missing limit would exhaust the stack rather than the queue.
  transform->GetTransformer().AddTransforms("C", "transform:C|D");  // calling itself at once
  page.PostAction(CObjectId("A"), Widgets::Behaviour::NoValue(), CObjectId("Pad"));
  EXPECT_LE(log.size(), 64u);
  EXPECT_EQ(log.front(), "own:A");
  log.clear();
  page.PostAction(CObjectId("C"), Widgets::Behaviour::NoValue(), CObjectId("Pad"));
  ASSERT_FALSE(log.empty());
  EXPECT_LE(log.size(), 64u);
  log.clear();
  // Repeats the first action after two chains were cut. A limit that stayed used up would let
  // through little more than the posted "A"; more than two lines show that the rules run again.
  page.PostAction(CObjectId("A"), Widgets::Behaviour::NoValue(), CObjectId("Pad"));
  EXPECT_EQ(log.front(), "own:A") << "an action from outside starts a new chain";
  EXPECT_GT(log.size(), 2u);
}

}  // namespace action_transformation_tests
