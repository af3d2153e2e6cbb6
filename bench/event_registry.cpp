// Event registry: events fired on a path with 3 ancestors and 10 typed handlers spread over the chain
// (4 on the fired node, 2 on each ancestor), against calling the same 10 handlers directly.
//   BM_FireHeldNode      the emitter keeps its node and fires it (the usual way)
//   BM_RaiseEventByPath  raised by path text (a lookup per level, and the node held for the call)
//   BM_DirectCalls       the 10 handlers' call operations invoked one after the other
#include <vector>

#include "BenchRatio.h"
#include "genericlib/events/EventParams.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"

namespace {

const char* const kPath = "Bench/Race/Vehicle/PassedCheckpoint";

struct Accumulator {
  void OnValue(const RealEventParams& params) { sum += params.Value; }
  float sum = 0.0f;
};

// The 10 handlers, subscribed deepest node first so the registry calls them in the same order as
// the direct loop.
struct Setup {
  Setup() {
    const char* paths[] = {kPath, kPath, kPath, kPath, "Bench/Race/Vehicle", "Bench/Race/Vehicle", "Bench/Race",
                           "Bench/Race", "Bench", "Bench"};
    handlers.resize(10);
    for (int i = 0; i < 10; ++i) {
      handlers[i].Subscribe(paths[i], RealEventParams::GetMetadata());
      handlers[i].Bind(&owner, &Accumulator::OnValue);
    }
    EventRegistry::GetInstance()->AssignNode(node, kPath);
    node->SetParams(RealEventParams::GetMetadata());
    // Direct order: within a node the newest handler is called first.
    for (int first : {0, 4, 6, 8}) {
      const int count = first == 0 ? 4 : 2;
      for (int i = first + count - 1; i >= first; --i) order.push_back(&handlers[i]);
    }
  }
  ~Setup() { EventRegistry::GetInstance()->ReleaseNode(node); }

  Accumulator owner;
  std::vector<RegistryMethodHandler<Accumulator, RealEventParams>> handlers;
  std::vector<EventRegistry::AbstractHandler*> order;
  EventRegistry::EventNode* node = nullptr;
};

void BM_FireHeldNode(benchmark::State& state) {
  Setup setup;
  RealEventParams params{1.0f};
  for (auto _ : state) {
    setup.node->Fire(RealEventParams::GetMetadata(), &params);
    benchmark::DoNotOptimize(setup.owner.sum);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RaiseEventByPath(benchmark::State& state) {
  Setup setup;
  RealEventParams params{1.0f};
  for (auto _ : state) {
    EventRegistry::GetInstance()->RaiseEvent(kPath, RealEventParams::GetMetadata(), &params);
    benchmark::DoNotOptimize(setup.owner.sum);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DirectCalls(benchmark::State& state) {
  Setup setup;
  RealEventParams params{1.0f};
  for (auto _ : state) {
    for (EventRegistry::AbstractHandler* handler : setup.order) {
      handler->OnEvent(setup.node, RealEventParams::GetMetadata(), &params);
    }
    benchmark::DoNotOptimize(setup.owner.sum);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_FireHeldNode);
BENCHMARK(BM_RaiseEventByPath);
BENCHMARK(BM_DirectCalls);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime per event / time of the 10 direct calls (1 = no overhead):\n");
  reporter.PrintRatio("fired on a held node", "BM_FireHeldNode", "BM_DirectCalls");
  reporter.PrintRatio("raised by path", "BM_RaiseEventByPath", "BM_DirectCalls");
  benchmark::Shutdown();
  return 0;
}
