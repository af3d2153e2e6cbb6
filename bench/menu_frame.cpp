// A frame of the game folder's main-menu page built by the page factory (its view, widgets and
// behaviours: pad input, focus activation, controller choices) against the movie player's frame of
// the same movie opened without any widgets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "BenchRatio.h"
#include "genericlib/files/MixerFileSystem.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using Widgets::Descriptors::CPageFactory;
constexpr float kMenuFrameStep = 1.0f / 60.0f;

// Sets up the game folder, archives, widget classes and player on the first call, then returns the
// same pointer to both benchmarks. A failed setup is remembered as null and not tried again, so
// callers have to test the result.
CZL_ZPlayer* MenuFramePlayer() {
  static CZL_ZPlayer* s_player = []() -> CZL_ZPlayer* {
    // The descriptor list is opened by a relative path, so the directory changes first.
    std::filesystem::current_path(ZEPH_GAME_DIR);
    if (CMixerFileSystem::Create() == nullptr || !MountGameArchives(nullptr)) return nullptr;
    CZL_XmlMng::GetInstance()->SetOptions(0);
    Widgets::RegisterWidgetClasses();
    auto* player = new CZL_ZPlayer(nullptr);
    CPageFactory::GetInstance()->SetPlayer(player);
    return CPageFactory::GetInstance()->LoadDescriptorList("Data\\UI\\DescriptorList.xml") ? player : nullptr;
  }();
  return s_player;
}

// Frames until the movie lets the pad in: what is measured is the page waiting for the player.
void MenuFrameSettle(CZL_ZPlayer* player, CZL_ZFlashFile* file) {
  // Stops as soon as navigation is enabled, or after 120 frames, which is 2 seconds of movie time,
  // so a movie that keeps it disabled cannot hang the run.
  for (int i = 0; i < 120 && file->GetNavigationManager()->IsNavigationDisabled(); ++i) player->Update(kMenuFrameStep);
  // These ten frames run in either case, making 130 updates at most before timing starts.
  for (int i = 0; i < 10; ++i) player->Update(kMenuFrameStep);
}

void BM_MainMenuPageFrame(benchmark::State& state) {
  CZL_ZPlayer* player = MenuFramePlayer();
  Widgets::View* view = player != nullptr ? CPageFactory::GetInstance()->CreateViewById(CObjectId("MainMenuPage")) : nullptr;
  // The tests run left to right, so a null view is not dereferenced. Finding PlayChoice shows that
  // the page has its widgets; without them the benchmark would time little more than the bare
  // movie.
  if (view == nullptr || view->GetFlashFile() == nullptr || view->FindChild("PlayChoice", true) == nullptr) {
    state.SkipWithError("the main menu page did not build with its behaviours");
    return;
  }
  MenuFrameSettle(player, view->GetFlashFile());
  for (auto _ : state) player->Update(kMenuFrameStep);
  // The player is shared and outlives this function. A page left open would still be there when
  // the other benchmark updates the same player.
  player->CloseFlashFile(view->GetFlashFile()->GetFileNumber());
}

void BM_MainMenuMovieFrame(benchmark::State& state) {
  CZL_ZPlayer* player = MenuFramePlayer();
  // Without a player the number is -1 and the file below is null, so a single test covers a failed
  // setup and a movie that does not open.
  const KIV::int32 number =
      player != nullptr ? player->OpenFlashFile("Menu\\MainMenu.kzf", false, nullptr, 1, 1, CZL_Z2dManager::kDefaultRenderer) : -1;
  CZL_ZFlashFile* file = player != nullptr ? player->FindFlashFileById(number) : nullptr;
  if (file == nullptr) {
    state.SkipWithError("the main menu movie does not open");
    return;
  }
  MenuFrameSettle(player, file);
  // The same call and step as in the page benchmark, so the difference between the two lies in
  // what is open in the player.
  for (auto _ : state) player->Update(kMenuFrameStep);
  player->CloseFlashFile(number);
}

}  // namespace

BENCHMARK(BM_MainMenuPageFrame);
BENCHMARK(BM_MainMenuMovieFrame);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of a frame of the main menu page (view, widgets, behaviours) / the same movie without widgets:\n");
  reporter.PrintRatio("main menu frame", "BM_MainMenuPageFrame", "BM_MainMenuMovieFrame");
  benchmark::Shutdown();
  return 0;
}
