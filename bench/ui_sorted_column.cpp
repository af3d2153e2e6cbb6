// Laying out a sorted column of 10 rows for 600 frames (values read and compared, rows sliding into
// order, one swap whenever they stand still) against the plain column layout of the same rows.
#include <vector>

#include "BenchRatio.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/MetadataRegistry.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/StreamLayout.h"

namespace {

constexpr int kRows = 10;
constexpr int kFrames = 600;

// The values the column is sorted by, described by metadata so that the sort query can reach
// Points by name.
struct Standings {
  KIV::CGrowableArray<KIV::GInt> Points;
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<Standings, 1>({"BenchSortedColumnStandings"}, [](ClassProperties& p) {
      p.AddArray<GInt>("Points", offsetof(Standings, Points), sizeof(Standings::Points));
    });
  }
};

// Gives both benchmarks the same rows. The rows and the layout are handed to the column, and
// nothing here frees them.
void FillColumn(UI::Container& column, UI::Layout* layout) {
  column.Size = {200, 300, 0};
  column.m_pLayout = layout;
  for (int i = 0; i < kRows; ++i) {
    UI::Widget* row = MemNew<UI::Widget>();
    row->Size = {200, 20, 0};
    column.AddChild(row);
  }
}

// The points change every 60 frames, so the column keeps re-sorting over the run.
void Reshuffle(Standings& standings, int round) {
  // 7 and 10 share no factor, so each round gives the rows ten different values from 0 to 9 and no
  // ties. Round 0 starts 0, 7, 4, 1 and round 1 starts 3, 0, 7, 4.
  for (int i = 0; i < kRows; ++i) standings.Points[i] = (i * 7 + round * 3) % kRows;
}

void BM_SortedColumn(benchmark::State& state) {
  Standings standings;
  // Reshuffle assigns by index, so the ten elements must exist first.
  for (int i = 0; i < kRows; ++i) standings.Points.PushBack(0);
  // The registry is given the address of a local, so the entry is removed below before standings
  // goes out of scope. Its name is the first part of the sort query.
  KIV::MetadataRegistry::AddEntry("BenchSortedColumn", &standings, Standings::GetMetadata());
  for (auto _ : state) {
    // A fresh column per iteration starts each run from the unsorted order. Building it is timed
    // here and in BM_PlainColumn alike.
    UI::Container column;
    auto* layout = MemNew<UI::VerticalSortedStreamLayout>();
    layout->SortQuery.SetText("BenchSortedColumn/Points");
    layout->Speed = 4.0f;
    FillColumn(column, layout);
    for (int frame = 0; frame < kFrames; ++frame) {
      // Frames 0, 60 and so on up to 540 give the rounds 0 to 9.
      if (frame % 60 == 0) Reshuffle(standings, frame / 60);
      column.ApplyLayout();
    }
    benchmark::DoNotOptimize(column.Children[0]->Position.y);
  }
  KIV::MetadataRegistry::RemoveEntry("BenchSortedColumn");
}

void BM_PlainColumn(benchmark::State& state) {
  for (auto _ : state) {
    UI::Container column;
    FillColumn(column, MemNew<UI::VerticalStreamLayout>());
    for (int frame = 0; frame < kFrames; ++frame) column.ApplyLayout();
    benchmark::DoNotOptimize(column.Children[0]->Position.y);
  }
}

}  // namespace

BENCHMARK(BM_SortedColumn)->Repetitions(5);
BENCHMARK(BM_PlainColumn)->Repetitions(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n600 frames of a sorted column of 10 rows / the plain column of the same rows:\n");
  reporter.PrintRatio("sorted column over plain column", "BM_SortedColumn", "BM_PlainColumn");
  return 0;
}
