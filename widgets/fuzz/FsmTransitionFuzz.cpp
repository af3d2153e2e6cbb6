// Fuzz target of the widget state machine's transitions and the action transformer: any parameter
// texts into the four transition creators and the transformation rules, then Check against delegate
// state and a page element drawn from the same input. Nothing may crash, leak or hang.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "widgets/behaviours/Behaviour.h"
#include "widgets/behaviours/PureActionTranformer.h"
#include "widgets/core/UIElementCommon.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/fsm/FSM_Transition.h"
#include "widgets/fsm/FSM_TransitionFactory.h"

namespace {

// Pairs of input lines feed a small state machine world: each pair yields one transition, one
// transformation rule, one received action and one flag. A single Machine object answers the
// action, time and condition queries of every transition, so what one pair adds is visible to the
// transitions made from the others. Checks start only once all pairs are in, and the rules are
// looked up last.
struct Machine : Widgets::FSM_ActionTransitionDelegate,
                 Widgets::FSM_TransitionTimeDelegate,
                 Widgets::FSM_TransitionConditionDelegate {
  const Widgets::FSM_ActionList& GetReceivedActions() override { return received; }
  float GetTimeInState() override { return time; }
  const Widgets::FSM_FlagMap& GetFlags() override { return flags; }
  Widgets::FSM_ActionList received;
  float time = 0.0f;
  Widgets::FSM_FlagMap flags;
};

class Owner : public Widgets::TBehaviour<Widgets::UIElementCommon> {
 public:
  Owner() : TBehaviour("fsm", nullptr) {}
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
};

// The list starts with one empty line, so back() is valid from the first character and the result
// is never empty: "a\nb" gives two lines, "a\n" gives "a" and "", and empty text gives one empty
// line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = Lines(text);

  Widgets::UIElementCommon page("page", nullptr);
  // Runs from -9 for empty input to 2039 at the size limit, so comparisons meet negative, zero and
  // positive counts.
  Widgets::DataView::UIProperty<int> count("Count", static_cast<int>(size) - 9);
  Widgets::DataView::UIProperty<float> speed("Speed", static_cast<float>(size) * 0.5f);
  Widgets::DataView::UIProperty<bool> on("On", (size & 1) != 0);
  page.RegisterElement(&count);
  page.RegisterElement(&speed);
  page.RegisterElement(&on);
  auto* owner = new Owner();
  if (!page.AddChild(owner)) delete owner;

  Machine machine;
  machine.time = static_cast<float>(size % 7) * 0.5f;
  Widgets::FSM_TransitionOwner delegates;
  delegates.actions = &machine;
  delegates.time = &machine;
  delegates.conditions = &machine;
  delegates.behaviour = owner;

  static const char* const kActions[] = {"Transition", "TransitionTime", "TransitionCondition", "TransitionEvaluation"};
  Widgets::PureActionTranformer transformer;
  std::vector<std::unique_ptr<Widgets::FSM_TransitionInterface>> transitions;
  // Writing the test as i + 1 < size leaves an unpaired last line out, though the lookups at the
  // end still use it.
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    const char* parameters[] = {"State", lines[i].c_str(), lines[i + 1].c_str()};
    // The cast keeps bytes from 0x80 up from giving a negative index. A line starting with 'A'
    // (65) gives 65 % 4 = 1, "TransitionTime".
    const int kind = lines[i].empty() ? 0 : static_cast<unsigned char>(lines[i][0]) % 4;
    transitions.emplace_back(Widgets::CreateTransition(CObjectId(kActions[kind]), 3, parameters, delegates));
    transformer.AddTransforms(lines[i].c_str(), lines[i + 1].c_str());
    machine.received.PushBack(Widgets::FSM_ActionPair{CObjectId(lines[i + 1].c_str()), CObjectId(lines[i].c_str())});
    // i is even here, so bit 1 alternates the value pair by pair: false at 0, true at 2, false at
    // 4. A repeated name keeps the value of its latest pair.
    machine.flags.InsertOrAssign(CObjectId(lines[i + 1].c_str()), (i & 2) != 0);
  }
  // The second round checks again after ClearCache, with the same actions, flags and time as the
  // first.
  for (int round = 0; round < 2; ++round) {
    for (auto& transition : transitions) {
      if (transition == nullptr) continue;
      transition->Check();
      transition->TargetsFlag();
      transition->GetTargetState();
      if (round == 0) transition->ClearCache();
    }
  }
  for (const std::string& line : lines) {
    Widgets::PureActionTranformer::Outputs outputs;
    transformer.Lookup(CObjectId(line.c_str()), CObjectId("Default"), outputs);
  }
  return 0;
}
