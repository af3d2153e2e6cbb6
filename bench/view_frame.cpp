// A screen's per-frame update over 50 plug-ins and 50 per-frame behaviours, against calling their
// Update directly in a plain loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/views/View.h"

namespace {

constexpr int kCount = 50;

// Update does almost nothing, so the timings reflect how the calls are reached rather than work
// done in them. DoNotOptimize and the counter give the compiler a reason to keep the body.
class Ticking : public Widgets::Plugin {
 public:
  Ticking(const char* name, Widgets::View* view) : Plugin(name, view) {}
  void Update(float dt) override {
    benchmark::DoNotOptimize(dt);
    ++ticks;
  }
  unsigned ticks = 0;
};

class TickingBehaviour : public Widgets::TBehaviour<Widgets::UIElementCommon> {
 public:
  TickingBehaviour(const char* name, Widgets::View* view) : TBehaviour(name, view) {}
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
  void Update(float dt) override {
    benchmark::DoNotOptimize(dt);
    ++ticks;
  }
  unsigned ticks = 0;
};

// Both benchmarks build their own Screen before the timed loop, so construction is not measured.
// The behaviours belong to this struct, which deletes them itself; the plug-ins are only handed to
// the view.
struct Screen {
  Screen() : view(nullptr, "Bench", nullptr) {
    for (int i = 0; i < kCount; ++i) {
      // The temporary string lives until the end of this statement, so the name pointer is valid
      // only while the constructor runs.
      auto* plugin = new Ticking(("plugin" + std::to_string(i)).c_str(), &view);
      view.AddChild(plugin);
      plugins.push_back(plugin);
      behaviours.push_back(new TickingBehaviour(("behaviour" + std::to_string(i)).c_str(), &view));
      view.AddBehaviour(behaviours.back());
    }
  }
  // Each behaviour leaves the view before it is deleted, so the view never holds a pointer to a
  // deleted one. The view is still alive here, because members are destroyed after the
  // destructor's body.
  ~Screen() {
    for (TickingBehaviour* behaviour : behaviours) {
      view.RemoveBehaviour(behaviour);
      delete behaviour;
    }
  }
  Widgets::View view;
  std::vector<Widgets::Plugin*> plugins;
  std::vector<TickingBehaviour*> behaviours;
};

void BM_ViewUpdate(benchmark::State& state) {
  Screen s;
  for (auto _ : state) s.view.Update(1.0f / 60.0f);
  benchmark::DoNotOptimize(s.behaviours[0]->ticks);
}

// Makes the same 100 Update calls per iteration, but from two vectors.
void BM_DirectUpdates(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    for (Widgets::Plugin* plugin : s.plugins) plugin->Update(1.0f / 60.0f);
    for (TickingBehaviour* behaviour : s.behaviours) behaviour->Update(1.0f / 60.0f);
  }
  benchmark::DoNotOptimize(s.behaviours[0]->ticks);
}

}  // namespace

BENCHMARK(BM_ViewUpdate);
BENCHMARK(BM_DirectUpdates);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of one view update over %d plug-ins and %d behaviours / their updates called directly:\n", kCount,
              kCount);
  reporter.PrintRatio("view frame", "BM_ViewUpdate", "BM_DirectUpdates");
  benchmark::Shutdown();
  return 0;
}
