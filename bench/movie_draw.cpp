// A menu page of 120 placed shapes (filled squares with outlines, two masked ranges) drawn through
// its display tree into the 2D manager's default renderer (the walk, its mask steps and every
// shape's draw) against the same meshes submitted to the renderer directly with the objects'
// matrices: the cost of the tree walk. Prints the ratio.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "KzfDescription.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "movieplayer/characters/ZL_ZShape.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/Renderer.h"

namespace {

constexpr int kObjects = 120;

std::vector<KIV::uint8> PageMovie() {
  // The four edges are relative steps, 40 right, 20 down, 40 left and 20 up, and so close the
  // outline at its starting point.
  std::string d =
      "movie 0 0 1280 720 fps 30\n"
      "shape 1 0 0 40 20\n  fill solid FFC040FF\n  line 2 FFFFFFFF\n  style move 0 0 fill0 1 line 1\n"
      "  edge 40 0\n  edge 0 20\n  edge -40 0\n  edge 0 -20\nend\n";
  char line[128];
  for (int i = 0; i < kObjects; ++i) {
    // Two of the objects are masks. For i = 10 the line reads "place 11 1 at 1000 0 clip 30", and
    // for i = 60 the numbers are 61 and 80, so the two masked ranges do not overlap.
    const bool mask = i == 10 || i == 60;
    // Twelve columns 100 apart and ten rows 60 apart: i = 13 lands at 100, 60 and the last object
    // at 1100, 540, inside the 1280 x 720 page. The temporary clip string lives until the end of
    // this statement, long enough for snprintf to read it.
    std::snprintf(line, sizeof line, "place %d 1 at %d %d%s\n", i + 1, i % 12 * 100, i / 12 * 60,
                  mask ? (" clip " + std::to_string(i + 20)).c_str() : "");
    d += line;
  }
  d += "show\n";
  std::vector<KIV::uint8> bytes;
  std::string error;
  if (!kzfmake::Compile(d, &bytes, &error)) std::fprintf(stderr, "movie_draw: %s\n", error.c_str());
  return bytes;
}

// The file is built with the player's address, so player must stay declared before it; destruction
// then runs in the reverse order.
struct Page {
  CZL_ZPlayer player{nullptr};
  CZL_ZFlashFile file{&player, 1};
  CZL_Z2dManager* world = nullptr;
  bool Open() {
    // Compiled once and shared by every Page; being static, the bytes outlive the files opened
    // from them.
    static const std::vector<KIV::uint8> movie = PageMovie();
    world = player.Get2dManager();
    // The update by zero seconds plays the first frame, which places the objects. The post-frame
    // pass after it prepares them for drawing.
    if (world == nullptr || !file.OpenFromMemory("Menu\\Page.kzf", movie.data(), movie.size()) || !file.Update(0.0f)) {
      return false;
    }
    file.GetDisplayList()->PostFramePlacedObjects();
    return true;
  }
  // Both benchmarks draw through this bracket, so locking, beginning and ending a frame cost the
  // same in each and the ratio reflects the draw callback.
  template <class Draw>
  void Frame(Draw&& draw) {
    world->LockVertexManagers();
    world->GetCurrentRenderer()->BeginFrame();
    draw();
    world->GetCurrentRenderer()->EndFrame();
    world->UnlockVertexManagers();
  }
};

void BM_TreeDraw(benchmark::State& state) {
  Page page;
  if (!page.Open()) {
    state.SkipWithError("the page movie does not open");
    return;
  }
  for (auto _ : state) page.Frame([&] { page.file.GetDisplayList()->Render(0.0f, KIV::GMatrix::IDENTITY); });
  state.SetItemsProcessed(state.iterations() * kObjects);
}

// Submits the fill and line meshes without any mask step, so the two mask shapes are drawn like
// the rest and the cost of masking appears only in BM_TreeDraw.
void BM_DirectDraw(benchmark::State& state) {
  Page page;
  if (!page.Open()) {
    state.SkipWithError("the page movie does not open");
    return;
  }
  std::vector<CZL_ZPlacedObj*> objects;
  // Gathers the roots before timing, so that following sibling links is not measured. The movie
  // places its shapes directly on the page, so the roots are all of them.
  for (CZL_ZPlacedObj* o = page.file.GetDisplayList()->GetFirstRoot(); o != nullptr; o = o->GetNextSibling()) {
    objects.push_back(o);
  }
  UI::MT_Renderer* renderer = page.world->GetCurrentRenderer();
  for (auto _ : state) {
    page.Frame([&] {
      for (CZL_ZPlacedObj* o : objects) {
        // The cast holds because the movie defines a single character, shape 1, and every object
        // places it.
        auto* shape = static_cast<CZL_ZShape*>(o->GetCharacter());
        // Paired with the PopMatrix below; without it the matrices would pile up from object to
        // object.
        renderer->PushMatrix(o->GetRenderMatrix());
        shape->GetMergedMesh().Draw(renderer, false, o->GetEffectiveColorTransform(), nullptr);
        for (int i = 0; i < shape->GetLineMeshCount(); ++i) {
          const_cast<ShapeMesh&>(shape->GetLineMesh(i)).Draw(renderer, false, o->GetEffectiveColorTransform(), nullptr);
        }
        renderer->PopMatrix();
      }
    });
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

}  // namespace

BENCHMARK(BM_TreeDraw)->Repetitions(3);
BENCHMARK(BM_DirectDraw)->Repetitions(3);

int main(int argc, char** argv) {
  CMixerFileSystem::Create();
  // The device is chosen before the benchmarks construct their players and open the movie.
  SetDefaultFileDevice(kFileDeviceFolders);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nA 120-shape page drawn through its display tree / its meshes submitted directly:\n");
  reporter.PrintRatio("tree draw", "BM_TreeDraw", "BM_DirectDraw");
  return 0;
}
