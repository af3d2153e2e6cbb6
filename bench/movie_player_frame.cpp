// Five open menu pages, each of 20 looping clips over a shape, run through the movie player's two
// passes of a frame (the pages' steps, the closing list, the post-frame pass, the fader; then the
// renderers' draw lists with every page) against the pages' own Update, post-frame pass and Draw
// called directly into the same renderer: the player's own cost per frame. Prints the ratio.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "KzfDescription.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "ui/render/MT_Renderer.h"

namespace {

constexpr int kPages = 5;
constexpr int kClips = 20;
constexpr int kClipFrames = 30;
constexpr float kFrameTime = 1.0f / 60.0f;
const char kPageName[] = "Menu\\BenchPage.kzf";

// The page: a clip that moves its shape over 30 frames and starts again, placed 20 times; the main
// timeline stops on its one frame, so that the page stays open.
std::vector<KIV::uint8> PageMovie() {
  std::string d =
      "movie 0 0 1280 720 fps 30\n"
      "shape 1 0 0 40 20\n  fill solid FFC040FF\n  style move 0 0 fill0 1\n"
      "  edge 40 0\n  edge 0 20\n  edge -40 0\n  edge 0 -20\nend\n"
      "sprite 2\nplace 1 1 at 0 0\nshow\n";
  char line[160];
  for (int f = 1; f < kClipFrames; ++f) {
    std::snprintf(line, sizeof line, "move 1 at %d %d\nshow\n", f * 2, f);
    d += line;
  }
  d += "endsprite\n";
  for (int i = 0; i < kClips; ++i) {
    std::snprintf(line, sizeof line, "place %d 2 name \"I_clip%d\" at %d %d\n", i + 1, i, i % 5 * 200, i / 5 * 150);
    d += line;
  }
  d += "do stop\nshow\n";
  std::vector<KIV::uint8> bytes;
  std::string error;
  if (!kzfmake::Compile(d, &bytes, &error)) std::fprintf(stderr, "movie_player_frame: %s\n", error.c_str());
  return bytes;
}

// The page's bytes as a file of the RAM drive, where the player opens it by name.
bool ServePage() {
  static const std::vector<KIV::uint8> movie = PageMovie();
  if (movie.empty()) return false;
  unsigned char* block = CZL_RamDrive::AllocateBlock(static_cast<int>(movie.size()));
  if (block == nullptr) return false;
  std::memcpy(block, movie.data(), movie.size());
  return CZL_RamDrive::GetInstance()->Insert(kPageName, block, static_cast<int>(movie.size()), 1, nullptr);
}

struct Pages {
  CZL_ZPlayer player{nullptr};
  std::vector<CZL_ZFlashFile*> files;
  bool Open() {
    for (int i = 0; i < kPages; ++i) {
      const KIV::int32 number = player.OpenFlashFile(kPageName, false, 1, i + 1, CZL_Z2dManager::kDefaultRenderer);
      CZL_ZFlashFile* file = player.FindFlashFileById(number);
      if (file == nullptr) return false;
      files.push_back(file);
    }
    player.Update(0.0f);
    return player.GetOpenFileCount() == kPages && player.Get2dManager() != nullptr;
  }
};

void BM_PlayerFrame(benchmark::State& state) {
  Pages pages;
  if (!pages.Open()) {
    state.SkipWithError("the pages do not open");
    return;
  }
  for (auto _ : state) {
    pages.player.Update(kFrameTime);
    pages.player.Draw(kFrameTime);
  }
  if (pages.player.GetOpenFileCount() != kPages) state.SkipWithError("a page closed");
  state.SetItemsProcessed(state.iterations() * kPages);
}

void BM_DirectFrame(benchmark::State& state) {
  Pages pages;
  if (!pages.Open()) {
    state.SkipWithError("the pages do not open");
    return;
  }
  CZL_Z2dManager* world = pages.player.Get2dManager();
  UI::MT_Renderer* renderer = world->GetRenderer(CZL_Z2dManager::kDefaultRenderer);
  if (renderer == nullptr) {
    state.SkipWithError("no default renderer");
    return;
  }
  for (auto _ : state) {
    for (CZL_ZFlashFile* file : pages.files) file->Update(kFrameTime);
    for (CZL_ZFlashFile* file : pages.files) file->GetDisplayList()->PostFramePlacedObjects();
    world->LockVertexManagers();
    world->SetCurrentRenderer(CZL_Z2dManager::kDefaultRenderer);
    renderer->BeginFrame();
    for (CZL_ZFlashFile* file : pages.files) file->Draw(kFrameTime);
    renderer->EndFrame();
    world->UnlockVertexManagers();
  }
  state.SetItemsProcessed(state.iterations() * kPages);
}

}  // namespace

BENCHMARK(BM_PlayerFrame)->Repetitions(3);
BENCHMARK(BM_DirectFrame)->Repetitions(3);

int main(int argc, char** argv) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  if (!ServePage()) {
    std::fprintf(stderr, "movie_player_frame: the page cannot be served\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nFive open pages through the player's two passes / their own update and draw called directly:\n");
  reporter.PrintRatio("player frame", "BM_PlayerFrame", "BM_DirectFrame");
  return 0;
}
