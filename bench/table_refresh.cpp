// A full refresh of a 12-row table of 6 columns (2 widgets, 2 labels, 2 images) over a list model,
// against setting the same row states, visibilities, texts and images on the elements directly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/tables/ZTK_Table.h"

namespace {

// Measures what ZTK_Table adds when it pulls row contents from a list model, compared with writing
// them to the row elements by hand. BenchItems is the model and BenchTable wires it to a table
// with named columns. Both benchmarks build that fixture and slide a 12-row window over the 40
// items, one item per pass. The first only moves the table's first item, while the second sets
// states, texts and images itself.
constexpr int kRows = 12;
constexpr int kItems = 40;

// Every item shows both widgets, both texts and both images; odd items are disabled.
class BenchItems : public ZTK_ListModel {
 public:
  BenchItems() {
    for (int i = 0; i < kItems; ++i) {
      std::u16string text = u"Rider ";
      // Letters repeat after 26, so items 0 and 26 are both "Rider A", while the image names
      // differ for every item.
      text += static_cast<char16_t>(u'A' + i % 26);
      texts.push_back(text);
      images.push_back(CObjectId(("portrait_" + std::to_string(i)).c_str()));
    }
  }
  int GetFirstIndex() const override { return 0; }
  int GetLastIndex() const override { return kItems - 1; }
  // Neither step is clamped: 39 gives 40, one past GetLastIndex, and 0 gives -1.
  int GetNextIndex(int index) const override { return index + 1; }
  int GetPrevIndex(int index) const override { return index - 1; }
  int GetItemState(int item) override { return item & 1; }
  bool GetWidgetColumn(int, int column) override { return column >= 0; }
  bool GetText(int item, int, TextLib::TextEntry* out) override {
    // The item indexes the vector unchecked, so it must be 0 to 39. The texts are not changed
    // after construction, so the pointer holds as long as the model does.
    out->SetLiteral(texts[static_cast<size_t>(item)].c_str());
    return true;
  }
  bool GetImageColumn(int item, int, CObjectId* image) override {
    *image = images[static_cast<size_t>(item)];
    return true;
  }
  std::vector<std::u16string> texts;
  std::vector<CObjectId> images;
};

struct BenchTable {
  ZTK_Table table;
  BenchItems items;
  BenchTable() {
    table.Setup(kRows, "MOV_table", true);
    table.Create("BTN_row", 2, 2, 2, 0, ZTK_Table::kDisabledVariant, "");
    for (int i = 0; i < 2; ++i) {
      table.SetWidgetName(i, i == 0 ? "IMG_flag" : "IMG_new");
      table.SetLabelName(i, i == 0 ? "TXT_name" : "TXT_time");
      table.SetImageName(i, i == 0 ? "IMG_portrait" : "IMG_bike");
    }
    // The model is attached last, once the rows exist and their columns have names.
    table.SetModel(&items);
  }
};

void BM_FullTableRefresh(benchmark::State& state) {
  BenchTable t;
  int first = 0;
  for (auto _ : state) {
    t.table.SetFirstItem(first);  // refreshes every row
    // first runs from 0 to 27, so the last row reaches item 38 at most. Every step, the wrap from
    // 27 to 0 included, flips each row between an even and an odd item, so its state changes on
    // every pass.
    first = (first + 1) % (kItems - kRows);
  }
  benchmark::DoNotOptimize(t.table.GetRow(0));
}

void BM_SetClipStatesAndTextsDirectly(benchmark::State& state) {
  BenchTable t;
  int first = 0;
  for (auto _ : state) {
    for (int j = 0; j < kRows; ++j) {
      const int item = first + j;
      ZTK_TableRow* row = t.table.GetRow(j);
      row->SetState(item & 1);
      // Fetched after SetState, so the contents go to the set that is visible in the row's new
      // state.
      ZTK_TableObjectSet* set = row->GetVisibleSet();
      for (int c = 0; c < 2; ++c) {
        set->GetWidget(c)->SetVisible(true);
        TextLib::TextEntry text;
        text.SetLiteral(t.items.texts[static_cast<size_t>(item)].c_str());
        set->GetLabel(c)->SetTextEntry(text);
        set->GetLabel(c)->SetVisible(true);
        set->GetImage(c)->SetImageById(t.items.images[static_cast<size_t>(item)]);
        set->GetImage(c)->SetVisible(true);
      }
    }
    // Same stepping as in BM_FullTableRefresh, so both go through the same items in the same
    // order.
    first = (first + 1) % (kItems - kRows);
  }
  benchmark::DoNotOptimize(t.table.GetRow(0));
}

}  // namespace

BENCHMARK(BM_FullTableRefresh);
BENCHMARK(BM_SetClipStatesAndTextsDirectly);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of a full refresh of a 12-row, 6-column table / the same states and contents set directly:\n");
  // The two names must match the functions registered with BENCHMARK.
  reporter.PrintRatio("table refresh", "BM_FullTableRefresh", "BM_SetClipStatesAndTextsDirectly");
  benchmark::Shutdown();
  return 0;
}
