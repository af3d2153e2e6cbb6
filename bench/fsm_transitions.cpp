// One frame of a state machine: 50 transitions (25 action, 25 evaluation over element properties)
// checked against the same comparisons written as a plain loop over the values.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/fsm/FSM_Transition.h"
#include "widgets/fsm/FSM_TransitionFactory.h"

namespace {

// Serves both as the number of transitions of each kind and as the threshold in the evaluations.
// The properties hold 0 to 24, so no value reaches 25 and no evaluation comes out true.
constexpr int kEach = 25;

struct Machine : Widgets::FSM_ActionTransitionDelegate {
  // Hands back the list itself by reference, so pairs pushed after the transitions were built are
  // in what a later call returns.
  const Widgets::FSM_ActionList& GetReceivedActions() override { return received; }
  Widgets::FSM_ActionList received;
};

class Owner : public Widgets::TBehaviour<Widgets::UIElementCommon> {
 public:
  Owner() : TBehaviour("fsm", nullptr) {}
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
};

struct Frame {
  Frame() : page("page", nullptr) {
    for (int i = 0; i < kEach; ++i) {
      // Each property is allocated on its own because the page is given its raw pointer, and that
      // address must hold while the vector grows.
      properties.push_back(std::make_unique<Widgets::DataView::UIProperty<int>>((std::string("P").append(std::to_string(i))).c_str(), i));
      page.RegisterElement(properties.back().get());
    }
    auto* behaviour = new Owner();
    page.AddChild(behaviour);
    Widgets::FSM_TransitionOwner owner;
    // This address points into the Frame itself, so a Frame has to stay where it was built.
    owner.actions = &machine;
    owner.behaviour = behaviour;
    for (int i = 0; i < kEach; ++i) {
      const std::string action = "Pad:A" + std::to_string(i);
      const std::string expression = "[Int:P" + std::to_string(i) + "] >= (Int:" + std::to_string(kEach) + ")";
      // For i = 3 the middle strings are "Pad:A3" and "[Int:P3] >= (Int:25)".
      const char* a[] = {"S", action.c_str(), "Next"};
      const char* e[] = {"S", expression.c_str(), "Next"};
      transitions.emplace_back(Widgets::CreateTransition(CObjectId("Transition"), 3, a, owner));
      transitions.emplace_back(Widgets::CreateTransition(CObjectId("TransitionEvaluation"), 3, e, owner));
      actionIds.emplace_back((std::string("A").append(std::to_string(i))).c_str());
    }
    // Neither pair carries an action from A0 to A24, so the plain loop goes through both pairs for
    // every action and never takes its early break.
    machine.received.PushBack(Widgets::FSM_ActionPair{CObjectId("DoNothing"), CObjectId("Default")});
    machine.received.PushBack(Widgets::FSM_ActionPair{CObjectId("OTHER"), CObjectId("Pad")});
  }
  Widgets::UIElementCommon page;
  Machine machine;
  std::vector<std::unique_ptr<Widgets::DataView::UIProperty<int>>> properties;
  // Destroyed before the properties and the machine, since members go in reverse order of
  // declaration.
  std::vector<std::unique_ptr<Widgets::FSM_TransitionInterface>> transitions;
  std::vector<CObjectId> actionIds;
};

void BM_CheckFiftyTransitions(benchmark::State& state) {
  Frame f;
  for (auto _ : state) {
    int fired = 0;
    // The two kinds alternate in this list, just as the plain loop alternates its two comparisons.
    for (auto& transition : f.transitions) fired += transition->Check() ? 1 : 0;
    benchmark::DoNotOptimize(fired);
  }
}

void BM_PlainLoop(benchmark::State& state) {
  Frame f;
  // Built ahead of the timed loop, like actionIds, so the baseline pays for comparing ids and not
  // for making them.
  const CObjectId pad("Pad");
  for (auto _ : state) {
    int fired = 0;
    for (int i = 0; i < kEach; ++i) {
      for (int r = 0; r < f.machine.received.Count(); ++r) {
        const auto& pair = f.machine.received[r];
        if (pair.action == f.actionIds[static_cast<size_t>(i)] && pair.sender == pad) {
          ++fired;
          break;
        }
      }
      fired += f.properties[static_cast<size_t>(i)]->Get() >= kEach ? 1 : 0;
    }
    benchmark::DoNotOptimize(fired);
  }
}

}  // namespace

BENCHMARK(BM_CheckFiftyTransitions);
BENCHMARK(BM_PlainLoop);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of 50 action and evaluation transitions checked / the same comparisons as a plain loop:\n");
  // The first name is divided by the second, and both must match the registered benchmark names.
  reporter.PrintRatio("fsm transitions", "BM_CheckFiftyTransitions", "BM_PlainLoop");
  benchmark::Shutdown();
  return 0;
}
