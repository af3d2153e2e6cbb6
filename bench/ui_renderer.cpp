// Recording 2D quads into a draw list against writing the same vertices into a plain array: the cost
// of batching, colour modulation and the half-float texture coordinates over a bare copy.
#include <cstring>
#include <vector>

#include "BenchRatio.h"
#include "genericlib/math/GColor.h"
#include "kiv/engine/Engine.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/VertexManager.h"

namespace {

// Drawn as a grid of 100 by 100 unit squares. The title in main states 10,000 quads and 60,000
// vertices as plain text and has to follow this value.
constexpr int kQuads = 10000;
constexpr KIV::uint32 kVertices = kQuads * 6;

struct PlainVertex {
  float x, y, z;
  float u, v;
  KIV::uint32 colour;
};

void BM_RecordQuads(benchmark::State& state) {
  KIV::CEngine engine;
  UI::VertexManager managers[3];
  // One vertex more than the 60,000 a frame writes.
  const KIV::uint32 counts[] = {kVertices + 1};
  for (UI::VertexManager& m : managers) m.Init(&engine, "Bench", counts, 1, 1);
  UI::MT_Renderer renderer;
  renderer.Init(&engine, "Bench", 0, 0, 0, managers);
  // The same null texture goes to all quads, so no texture change splits the batch.
  KIV::ITexture* texture = nullptr;
  const float uvs[8] = {0, 0, 0, 1, 1, 0, 1, 1};
  const KIV::GColor colour(255, 200, 100, 255);
  for (auto _ : state) {
    // Fetched once per frame, so that Lock and Unlock reach the same manager even if the write
    // index changes from frame to frame.
    UI::VertexManager& manager = managers[UI::MT_Renderer::GetWriteIndex()];
    manager.Lock();
    renderer.BeginFrame();
    // Halves the alpha of each quad: (255, 200, 100, 255) becomes (255, 200, 100, 128).
    // BM_PlainArray writes that result ready-made as 0x80FFC864.
    renderer.PushColor(KIV::GColor(255, 255, 255, 128));
    for (int i = 0; i < kQuads; ++i) {
      const float x = static_cast<float>(i % 100);
      const float y = static_cast<float>(i / 100);
      const float corners[8] = {x, y, x, y + 1, x + 1, y, x + 1, y + 1};
      renderer.DrawQuad(corners, uvs, colour, texture, nullptr);
    }
    // Balances the push, so the colour stack does not grow with each iteration.
    renderer.PopColor();
    renderer.EndFrame();
    manager.Unlock();
    benchmark::DoNotOptimize(renderer.GetWriteRenderer()->GetCommandCount());
  }
  renderer.DetachVertexManagers();
  state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_PlainArray(benchmark::State& state) {
  // Allocated once outside the loop, so the timing covers the writes and not the allocation.
  std::vector<PlainVertex> vertices(kVertices);
  const float uvs[8] = {0, 0, 0, 1, 1, 0, 1, 1};
  // Two triangles, 0 1 2 and 1 3 2, sharing the edge between corners 1 and 2.
  static constexpr int kOrder[6] = {0, 1, 2, 1, 3, 2};
  for (auto _ : state) {
    PlainVertex* out = vertices.data();
    for (int i = 0; i < kQuads; ++i) {
      // Quad 1234, for example, lies at x = 34, y = 12.
      const float x = static_cast<float>(i % 100);
      const float y = static_cast<float>(i / 100);
      const float corners[8] = {x, y, x, y + 1, x + 1, y, x + 1, y + 1};
      for (int k : kOrder) *out++ = {corners[2 * k], corners[2 * k + 1], 0.0f, uvs[2 * k], uvs[2 * k + 1], 0x80FFC864u};
    }
    benchmark::DoNotOptimize(vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}

}  // namespace

BENCHMARK(BM_RecordQuads)->Repetitions(5);
BENCHMARK(BM_PlainArray)->Repetitions(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRecording 10,000 quads into a draw list / writing 60,000 vertices into an array:\n");
  reporter.PrintRatio("draw list recording", "BM_RecordQuads", "BM_PlainArray");
  return 0;
}
