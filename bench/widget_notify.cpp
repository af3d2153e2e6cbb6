// Notifications raised on 200 widgets with 3 behaviours each, delivered through each widget's queue,
// against calling the same behaviours' HandleAction in a plain loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"

namespace {

// Both benchmarks work on the same kind of screen: widgets that own counting behaviours, plus
// eight action ids. One passes each id to every widget's Notify, the other calls HandleAction on
// the stored behaviours, and both go by id first and then by widget. Each builds its own Screen
// before the timed loop, so construction is not measured. The handler does very little, which
// leaves the cost of delivery to dominate the comparison.
class Counter : public Widgets::TBehaviour<Widgets::FastWidget> {
 public:
  explicit Counter(const char* name) : TBehaviour(name, nullptr) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId&) override {
    benchmark::DoNotOptimize(&value);
    // Adds the lowest bit of the id, so this counts odd ids and not calls: an id of 7 adds 1, an
    // id of 6 adds 0.
    calls += action.ToUInt64() & 1u;
    return false;
  }
  unsigned calls = 0;
};

constexpr int kWidgets = 200;
constexpr int kBehaviours = 3;

struct Screen {
  Screen() {
    for (int w = 0; w < kWidgets; ++w) {
      widgets.push_back(std::make_unique<Widgets::Widget>((std::string("w").append(std::to_string(w))).c_str(), nullptr));
      for (int b = 0; b < kBehaviours; ++b) {
        auto* behaviour = new Counter((std::string("b").append(std::to_string(b))).c_str());
        behaviour->SetPriority(b);
        widgets.back()->AddChild(behaviour);
        // Stored widget by widget, so behaviour b of widget w sits at w * 3 + b; widget 2's
        // behaviour 1 is at index 7. The plain loop relies on this order.
        behaviours.push_back(behaviour);
      }
    }
    for (int i = 0; i < 8; ++i) ids.emplace_back(("Notification" + std::to_string(i)).c_str());
  }
  ~Screen() {
    for (auto& widget : widgets) {
      // The descendants are gathered into a list before the first delete, so no tree is walked
      // while it is being taken apart. The widgets outlive this body, because members are
      // destroyed after it.
      Widgets::UIElement::ElementList all;
      widget->CollectDescendants(all);
      for (Widgets::UIElement* element : all) delete element;
    }
  }
  std::vector<std::unique_ptr<Widgets::Widget>> widgets;
  std::vector<Counter*> behaviours;
  std::vector<CObjectId> ids;
};

void BM_NotifyThroughWidgets(benchmark::State& state) {
  Screen s;
  const KIV::GVariant none;
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) {
      for (auto& widget : s.widgets) widget->Notify(s.ids[static_cast<size_t>(i)], none);
    }
  }
  benchmark::DoNotOptimize(s.behaviours[0]->calls);
}

void BM_PlainLoopOfTheSameCalls(benchmark::State& state) {
  Screen s;
  const KIV::GVariant none;
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) {
      for (int w = 0; w < kWidgets; ++w) {
        // Fetched once per widget, outside the innermost loop, so the plain loop pays for one
        // lookup per three calls.
        const CObjectId& sender = s.widgets[static_cast<size_t>(w)]->GetElementId();
        for (int b = 0; b < kBehaviours; ++b) {
          s.behaviours[static_cast<size_t>(w * kBehaviours + b)]->HandleAction(s.ids[static_cast<size_t>(i)], none, sender);
        }
      }
    }
  }
  benchmark::DoNotOptimize(s.behaviours[0]->calls);
}

}  // namespace

BENCHMARK(BM_NotifyThroughWidgets);
BENCHMARK(BM_PlainLoopOfTheSameCalls);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of 8 notifications through 200 widgets with 3 behaviours each / the same calls in a plain loop:\n");
  reporter.PrintRatio("widget notify", "BM_NotifyThroughWidgets", "BM_PlainLoopOfTheSameCalls");
  benchmark::Shutdown();
  return 0;
}
