// After-effect configurations and lens drops.
//   BM_BlendTowards      one configuration layered towards another at t = 0.25
//   BM_PlainAssignment   the same configuration copied by plain assignment (the baseline)
//   BM_DropManagerRender the drop manager's Render with 2,000 live drops in each layer (water
//                        moving, dirt still), printed as a share of a 16.7 ms frame
#include <cstdio>

#include "BenchRatio.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"

namespace {

using RenderLib::CZL_AfterEffectsConfig;
using RenderLib::CZL_DropManager;

// Changes fields of several kinds (flags, floats, a texture name and a count) away from their
// defaults. Both configuration benchmarks use it as their source, so their ratio compares work on
// the same data.
CZL_AfterEffectsConfig Other() {
  CZL_AfterEffectsConfig other;
  other.Bloom.Bloom.BloomEnable = true;
  other.Bloom.Bloom.Start = 0.9f;
  other.Bloom.CLUT.CLUTTexture = "clut_night";
  other.Haze.HorizonHeight = 1000.0f;
  other.Flare.NumFlare = 4;
  return other;
}

void BM_BlendTowards(benchmark::State& state) {
  const CZL_AfterEffectsConfig other = Other();
  // The configuration is not reset between iterations, so each blend starts from the result of the
  // one before.
  CZL_AfterEffectsConfig config;
  for (auto _ : state) {
    config.BlendTowards(other, 0.25f);
    // Marks the result as used; otherwise the compiler could drop the work being timed.
    benchmark::DoNotOptimize(config);
  }
}

void BM_PlainAssignment(benchmark::State& state) {
  const CZL_AfterEffectsConfig other = Other();
  CZL_AfterEffectsConfig config;
  for (auto _ : state) {
    config = other;
    benchmark::DoNotOptimize(config);
  }
}

void BM_DropManagerRender(benchmark::State& state) {
  KIV::CRenderDevice device;
  KIV::CCamera* camera = KIV::CCameraManager::Create(0, 0);
  KIV::ITexture* sprite = device.CreateTexture(0, "waterdrop", 32, 32, 1, 0, 0);
  KIV::SViewport viewport{0, 0, 1280, 720, 0.0f, 1.0f};
  CZL_DropManager manager;
  manager.Initialize();
  manager.GetEffect()->SetDropSprite(sprite);
  manager.SeedLayers(7);
  manager.m_fFrameTime = 1.0f / 60.0f;
  manager.m_WaterParams.DoRender = true;
  manager.m_WaterParams.KillWhenExitBounds = false;
  manager.m_DirtParams.DoRender = true;
  manager.m_DirtParams.MaxLife = 0.0f;  // splats stay
  float local[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int frame = 0;
  for (auto _ : state) {
    // Refilling both layers is kept out of the measured time. It is repeated for each iteration so
    // that every Render starts from full layers, whatever the previous one did to the drops.
    state.PauseTiming();
    for (CZL_DropManager::DropLayer* layer : {&manager.GetWaterLayer(), &manager.GetDirtLayer()}) {
      for (int i = 0; i < CZL_DropManager::kLayerCapacity; ++i) {
        CZL_DropManager::LensDrop& drop = layer->drops[i];
        drop = CZL_DropManager::LensDrop{};
        // Spreads the drops over a grid of 50 columns and 40 rows. Drop 0 lies at (-1, -1); drop
        // 1999 has column 49 and row 39, which gives (0.96, 0.95). The row needs the integer
        // division i / 50 before the cast.
        drop.x = static_cast<float>(i % 50) / 25.0f - 1.0f;
        drop.y = static_cast<float>(i / 50) / 20.0f - 1.0f;
        drop.size = 1.0f;
      }
      layer->count = CZL_DropManager::kLayerCapacity;
    }
    // Element 14 is the z translation of the matrix, so the camera moves 0.3 further each frame:
    // 0.3, then 0.6. At the frame time of 1/60 s that is 18 units per second.
    local[14] = 0.3f * static_cast<float>(++frame);
    camera->SetLocalMatrix(local);
    state.ResumeTiming();
    manager.Render(&device, camera, &viewport, 0, 1);
  }
  sprite->Release();
  camera->Release();
}

}  // namespace

BENCHMARK(BM_BlendTowards);
BENCHMARK(BM_PlainAssignment);
// The unit matters beyond the table: the reporter remembers times in the run's own unit, and main
// divides this one by 16,700 microseconds.
BENCHMARK(BM_DropManagerRender)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  // The reporter is filled during this call, so the ratios can only be printed afterwards.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintRatio("blend against plain assignment", "BM_BlendTowards", "BM_PlainAssignment");
  const double render = reporter.Time("BM_DropManagerRender");
  // Time gives -1 when a filter on the command line left the benchmark out, and then no line is
  // printed. A render of 835 microseconds would print 0.050, a twentieth of the frame.
  if (render >= 0.0) std::printf("%-48s %8.3f  (of a 16.7 ms frame)\n", "drop manager render, 2 x 2,000 drops", render / 16700.0);
  return 0;
}
