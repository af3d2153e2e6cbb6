// Ordering the ranges of a spline range mapper (1,000 ranges with repeated starts, given in a
// shuffled order that every iteration restores first):
//   BM_UpdateRanges   curvelib::SplineRangeMapper::UpdateRanges without a spline (the sort only)
//   BM_StableSort     std::stable_sort of the same range pointers by start
// Goal: the mapper's own sort costs about what the library's stable sort does (ratio near 1).
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "physics/splines/SplineRangeMapper.h"

namespace {

constexpr int kRangeCount = 1000;

struct ShuffledRanges {
  ShuffledRanges() {
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> start(0, 399);  // about 2.5 ranges per start
    for (int i = 0; i < kRangeCount; ++i) {
      auto* range = new curvelib::SplineRangeMapper::Range;
      range->fStartPos = float(start(random)) * 2.5f;
      range->fLength = 10.0f;
      mapper.m_oRanges.PushBack(range);
      order.push_back(range);
    }
  }
  // Puts the ranges back in their shuffled order.
  void Restore() {
    std::memcpy(mapper.m_oRanges.Data(), order.data(), order.size() * sizeof(order[0]));
  }
  curvelib::SplineRangeMapper mapper;
  std::vector<curvelib::SplineRangeMapper::Range*> order;
};

void BM_UpdateRanges(benchmark::State& state) {
  ShuffledRanges ranges;
  for (auto _ : state) {
    ranges.Restore();
    ranges.mapper.UpdateRanges();
    benchmark::DoNotOptimize(ranges.mapper.m_oRanges.Data());
  }
  state.SetItemsProcessed(state.iterations() * kRangeCount);
}

void BM_StableSort(benchmark::State& state) {
  ShuffledRanges ranges;
  for (auto _ : state) {
    ranges.Restore();
    std::stable_sort(ranges.mapper.m_oRanges.begin(), ranges.mapper.m_oRanges.end(),
                     [](const curvelib::SplineRangeMapper::Range* a, const curvelib::SplineRangeMapper::Range* b) {
                       return a->fStartPos < b->fStartPos;
                     });
    benchmark::DoNotOptimize(ranges.mapper.m_oRanges.Data());
  }
  state.SetItemsProcessed(state.iterations() * kRangeCount);
}

BENCHMARK(BM_UpdateRanges)->Repetitions(3);
BENCHMARK(BM_StableSort)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("UpdateRanges / std::stable_sort, 1000 ranges", "BM_UpdateRanges", "BM_StableSort");
  benchmark::Shutdown();
  return 0;
}
