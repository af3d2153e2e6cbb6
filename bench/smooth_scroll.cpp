// 600 frames of a held scroll over 1,000 items through a pool of 8 widgets, against placing the same
// 8 widgets directly at the positions the scroll gives them each frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "widgets/SmoothScroller.h"
#include "widgets/core/FastWidget.h"

namespace {

// Compares the cost of SmoothScroller with bare arithmetic that moves an equal pool of widgets for
// kFrames frames. BenchPool supplies the widgets to both benchmarks, and BenchFiller answers the
// scroller's callbacks with a running sum. One iteration is a whole scroll, not one frame, so the
// reported times cover 600 updates.
constexpr int kItems = 1000;
constexpr int kWidgets = 8;
constexpr int kFrames = 600;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr float kSpacing = 40.0f;

// The callbacks ignore the widget and only keep a sum, so handler work stays tiny. Filling item 5
// and later releasing it cancels out, while a change of current item adds to the sum for good.
struct BenchFiller : Widgets::SmoothScroller::ISmoothScrollHandler {
  void FillItem(int item, Widgets::FastWidget*) override { sum += item; }
  void ItemReleased(int item, Widgets::FastWidget*) override { sum -= item; }
  void RefreshItem(int, Widgets::FastWidget*) override {}
  void CurrentItemChanged(int item, Widgets::FastWidget*) override { sum += item; }
  long sum = 0;
};

struct BenchPool {
  std::vector<std::unique_ptr<Widgets::FastWidget>> widgets;
  // Non-owning view of widgets in the same order, because Setup takes an array of plain pointers.
  std::vector<Widgets::FastWidget*> raw;
  BenchPool() {
    for (int i = 0; i < kWidgets; ++i) {
      widgets.push_back(std::make_unique<Widgets::FastWidget>(("BTN_friend_" + std::to_string(i)).c_str(), nullptr));
      raw.push_back(widgets.back().get());
      raw.back()->SetPosition(KIV::GVector2{0.0f, kSpacing * static_cast<float>(i)});
    }
  }
};

void BM_HeldScrollThroughPool(benchmark::State& state) {
  BenchPool pool;
  BenchFiller filler;
  Widgets::SmoothScroller::Settings settings;
  settings.visibleCount = kWidgets - 2;
  settings.highlightMode = true;
  for (auto _ : state) {
    // Each iteration sets up a new scroller, but the widgets keep the positions the last one left
    // and the sum carries on.
    Widgets::SmoothScroller scroller;
    scroller.Setup(pool.raw.data(), kWidgets, kItems, settings, &filler, nullptr);
    scroller.Layout();
    scroller.ScrollForward(true);
    for (int frame = 0; frame < kFrames; ++frame) scroller.Update(kFrameTime);
    benchmark::DoNotOptimize(scroller.GetCurrentIndex());
  }
  benchmark::DoNotOptimize(filler.sum);
}

// The same motion worked out by hand: the speed ramp and the 8 widgets moved every frame.
void BM_PlaceWidgetsDirectly(benchmark::State& state) {
  BenchPool pool;
  for (auto _ : state) {
    float speed = 0.0f, offset = 0.0f;
    for (int frame = 0; frame < kFrames; ++frame) {
      // The first frame's 8.3 is lifted to 300, then speed grows by about 8.3 a frame and reaches
      // the 1000 cap some 84 frames later.
      speed = std::min(1000.0f, std::max(300.0f, speed + 500.0f * kFrameTime));
      offset += speed * kFrameTime;
      const int first = static_cast<int>(offset / kSpacing);
      // At offset 100, first is 2 and within is 20, so the widgets run from -60 to 220 in steps of
      // 40.
      const float within = offset - kSpacing * static_cast<float>(first);
      for (int i = 0; i < kWidgets; ++i)
        pool.raw[static_cast<size_t>(i)]->SetPosition(KIV::GVector2{0.0f, kSpacing * static_cast<float>(i - 1) - within});
    }
    benchmark::DoNotOptimize(offset);
  }
}

}  // namespace

BENCHMARK(BM_HeldScrollThroughPool);
BENCHMARK(BM_PlaceWidgetsDirectly);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of 600 frames of a held scroll over 1,000 items with 8 pooled widgets / the same widgets placed directly:\n");
  reporter.PrintRatio("smooth scroll", "BM_HeldScrollThroughPool", "BM_PlaceWidgetsDirectly");
  benchmark::Shutdown();
  return 0;
}
