// A commit of a model tree of 1,000 nodes (10 views of 10 rows of 9 values) in which 10 leaves
// changed, against telling the consumers of those 10 leaves directly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/WrappedProperty.h"

namespace {

using namespace Widgets::DataView;

class Consumer : public IDataRequester {
 public:
  bool OnModelChanged(IModel* model) override {
    ++calls;
    benchmark::DoNotOptimize(model);
    return false;
  }
  int calls = 0;
};

// 10 views x 10 rows x 9 values (and the 110 inner nodes): about 1,000 nodes; each row is bound.
struct Page {
  Page() {
    for (int v = 0; v < 10; ++v) {
      auto* view = new GenericDataView();
      root.AddChildByName(("View" + std::to_string(v)).c_str(), view);
      for (int r = 0; r < 10; ++r) {
        auto* row = new GenericDataView();
        view->AddChildByName(("Row" + std::to_string(r)).c_str(), row);
        row->AddBinder(&consumer);
        rows.push_back(row);
        for (int k = 0; k < 9; ++k) {
          auto* leaf = new WrappedProperty<int>(k);
          row->AddChildByName(("Value" + std::to_string(k)).c_str(), leaf);
          leaves.push_back(leaf);
        }
      }
    }
  }
  GenericDataView root;
  Consumer consumer;
  std::vector<IModel*> rows;
  std::vector<WrappedProperty<int>*> leaves;
};

void BM_CommitTenChangedLeaves(benchmark::State& state) {
  Page page;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) page.leaves[static_cast<size_t>(i * 89)]->SetValue(i);
    page.root.Commit();
  }
  state.counters["deliveries"] = page.consumer.calls / static_cast<double>(state.iterations());
}

// The same 10 values written and their rows' consumer told by hand.
void BM_DeliverTenDirectly(benchmark::State& state) {
  Page page;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      WrappedProperty<int>* leaf = page.leaves[static_cast<size_t>(i * 89)];
      leaf->value = i;
      page.consumer.OnModelChanged(leaf->GetParent());
    }
  }
}

}  // namespace

BENCHMARK(BM_CommitTenChangedLeaves);
BENCHMARK(BM_DeliverTenDirectly);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of a commit of a 1,000-node tree with 10 changed leaves / delivering those 10 directly:\n");
  reporter.PrintRatio("model commit", "BM_CommitTenChangedLeaves", "BM_DeliverTenDirectly");
  benchmark::Shutdown();
  return 0;
}
