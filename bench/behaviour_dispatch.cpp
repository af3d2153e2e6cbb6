// 10,000 actions posted to an element with 8 behaviours, delivered through its queue, against
// calling the 8 behaviours' HandleAction directly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "widgets/behaviours/Behaviour.h"

namespace {

using Widgets::UIElementCommon;

// Both benchmarks send the same 10,000 actions to eight handlers that do almost nothing, so the
// time is mostly the cost of reaching them. Element builds the element, its behaviours and the 16
// action ids before the timed loop starts. One benchmark posts to the element, while the other
// walks a plain vector of the same behaviours and makes 80,000 calls per iteration. main then asks
// the reporter for the ratio, naming each benchmark by its function name.
class Counter : public Widgets::TBehaviour<UIElementCommon> {
 public:
  explicit Counter(const char* name) : TBehaviour(name, nullptr) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId&) override {
    benchmark::DoNotOptimize(&value);
    // Adds the lowest bit of the id, so calls counts odd ids and is not the number of deliveries.
    calls += action.ToUInt64() & 1u;
    return false;
  }
  unsigned calls = 0;
};

constexpr int kActions = 10000;
constexpr int kBehaviours = 8;

struct Element {
  Element() : element("element", nullptr) {
    for (int i = 0; i < kBehaviours; ++i) {
      auto* behaviour = new Counter((std::string("b").append(std::to_string(i))).c_str());
      // Priorities run from 8 for b0 down to 1 for b7, so no two behaviours share one.
      behaviour->SetPriority(kBehaviours - i);
      element.AddChild(behaviour);
      behaviours.push_back(behaviour);
    }
    for (int i = 0; i < 16; ++i) actions.emplace_back(("Action" + std::to_string(i)).c_str());
  }
  UIElementCommon element;
  std::vector<Counter*> behaviours;
  std::vector<CObjectId> actions;
};

void BM_PostTenThousandActions(benchmark::State& state) {
  Element e;
  const KIV::GVariant none;
  const CObjectId sender("sender");
  for (auto _ : state) {
    // The mask cycles through the 16 ids, so i = 17 uses actions[1].
    for (int i = 0; i < kActions; ++i) e.element.PostAction(e.actions[static_cast<size_t>(i & 15)], none, sender);
  }
  benchmark::DoNotOptimize(e.behaviours[0]->calls);
}

void BM_CallHandleActionDirectly(benchmark::State& state) {
  Element e;
  const KIV::GVariant none;
  const CObjectId sender("sender");
  for (auto _ : state) {
    for (int i = 0; i < kActions; ++i) {
      for (Counter* behaviour : e.behaviours) behaviour->HandleAction(e.actions[static_cast<size_t>(i & 15)], none, sender);
    }
  }
  benchmark::DoNotOptimize(e.behaviours[0]->calls);
}

}  // namespace

BENCHMARK(BM_PostTenThousandActions);
BENCHMARK(BM_CallHandleActionDirectly);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of 10,000 actions posted to an element with 8 behaviours / their HandleAction called directly:\n");
  reporter.PrintRatio("behaviour dispatch", "BM_PostTenThousandActions", "BM_CallHandleActionDirectly");
  benchmark::Shutdown();
  return 0;
}
