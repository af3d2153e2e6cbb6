// SmallObjAlloc against the system allocator: allocate a batch of objects of 16, 64 and 100 bytes,
// then free them in a mixed order, as object churn in a frame does.
#include <cstdlib>
#include <vector>

#include "BenchRatio.h"
#include "genericlib/SmallObjAlloc.h"

namespace {
constexpr int kBatch = 1000;

// Deterministic mixed order: every even block first, then the odd ones backwards.
void Shuffle(std::vector<void*>& v) {
  std::vector<void*> out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); i += 2) out.push_back(v[i]);
  for (size_t i = v.size(); i-- > 0;)
    if (i % 2 == 1) out.push_back(v[i]);
  v.swap(out);
}

void BM_SmallObjAlloc(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  SmallObjAlloc& a = SmallObjAlloc::GetAllocator();
  std::vector<void*> blocks(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) blocks[i] = a.Allocate(size);
    benchmark::DoNotOptimize(blocks.data());
    Shuffle(blocks);
    for (void* p : blocks) a.Deallocate(p, size);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_SystemMalloc(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::vector<void*> blocks(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) blocks[i] = std::malloc(size);
    benchmark::DoNotOptimize(blocks.data());
    Shuffle(blocks);
    for (void* p : blocks) std::free(p);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
}  // namespace

// Repeated, so that the ratio compares the fastest runs of both on a busy machine.
BENCHMARK(BM_SmallObjAlloc)->Arg(16)->Arg(64)->Arg(100)->Repetitions(5);
BENCHMARK(BM_SystemMalloc)->Arg(16)->Arg(64)->Arg(100)->Repetitions(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSmallObjAlloc time / system allocator time (below 1 is faster):\n");
  for (const char* size : {"16", "64", "100"}) {
    std::string label = std::string(size) + "-byte objects";
    reporter.PrintRatio(label.c_str(), std::string("BM_SmallObjAlloc/") + size, std::string("BM_SystemMalloc/") + size);
  }
  benchmark::Shutdown();
  return 0;
}
