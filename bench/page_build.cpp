// A page of 100 widgets (each with two properties) built by the page factory from its descriptors,
// against making, naming, setting and adding the same widgets to a view directly; and the game
// folder's main-menu page built by its identifier over its movie, against opening the movie and
// making the same view, widgets, plug-ins and row markers directly.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchRatio.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/DataFiller.h"
#include "widgets/behaviours/RangeValueBehaviour.h"
#include "widgets/core/Widget.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using Widgets::Descriptors::CPageFactory;
// Used for the descriptor, the direct build and the check on the child count, so both pages stay
// the same size.
constexpr int kWidgets = 100;

// The page's descriptor files in a folder of their own, loaded once.
bool LoadPage() {
  // The process number keeps two runs at the same time from writing into each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("page_build_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  // One descriptor with the count in its name, W:100, stands for all the widgets; the benchmark
  // then expects 100 children. The stream is a temporary, so the file is closed and complete at
  // the end of the statement.
  std::ofstream("page.xml") << "<ViewList><View Type=\"View\" Name=\"Page\">"
                               "<Widget Type=\"Widget\" Name=\"W:" << kWidgets << "\">"
                               "<Property Name=\"Visible\" Value=\"true\"/><Property Name=\"Alpha\" Value=\"200\"/>"
                               "</Widget></View></ViewList>\n";
  std::ofstream("list.xml") << "<List><Descriptor file=\"page.xml\"/></List>\n";
  // The file system, the text option of the XML manager and the widget classes are all in place
  // before the descriptors are read.
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  Widgets::RegisterWidgetClasses();
  const bool loaded = CPageFactory::GetInstance()->LoadDescriptorList("list.xml");
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  // A list that loads is not enough: the page must also be found under its name.
  return loaded && CPageFactory::GetInstance()->FindViewDescriptor(CObjectId("Page")) != nullptr;
}

void BM_BuildFromDescriptors(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count. The
  // static loads the files once and also remembers a failure.
  static const bool s_loaded = LoadPage();
  if (!s_loaded) {
    state.SkipWithError("the page's descriptors did not load");
    return;
  }
  const CObjectId page("Page");
  for (auto _ : state) {
    Widgets::View* view = CPageFactory::GetInstance()->CreateViewById(page);
    benchmark::DoNotOptimize(view);
    // SkipWithError does not leave the loop body, so the delete below still runs; on a null view
    // it does nothing.
    if (view == nullptr || view->GetChildCount() != kWidgets) state.SkipWithError("the page is incomplete");
    delete view;
  }
}

void BM_BuildDirectly(benchmark::State& state) {
  char name[16];
  for (auto _ : state) {
    auto* view = new Widgets::View(nullptr, "Page", nullptr);
    for (int i = 0; i < kWidgets; ++i) {
      // Names run from W00 to W99. Formatting them is inside the timed loop, since the factory
      // also has to produce its names from the descriptor.
      std::snprintf(name, sizeof name, "W%02d", i);
      auto* widget = new Widgets::Widget(name, nullptr);
      widget->SetVisible(true);
      widget->SetAlpha(200);
      view->AddChild(widget);
    }
    view->Refresh();
    benchmark::DoNotOptimize(view);
    // Only the view is deleted here. Tearing the page down is timed in both benchmarks.
    delete view;
  }
}

// ---- the sample main menu

#if defined(ZEPH_GAME_DIR)
CZL_ZPlayer* SamplePlayer() {
  // Set up on first use and shared by both sample benchmarks. The player is kept until the process
  // ends, and a failed load is remembered as null, so each of them skips with an error.
  static CZL_ZPlayer* s_player = [] {
    std::filesystem::current_path(ZEPH_GAME_DIR);
    CMixerFileSystem::Create();
    MountGameArchives(nullptr);
    // LoadPage switched the shared XML manager to its text option; the game folder's files are
    // read with the options back at 0.
    CZL_XmlMng::GetInstance()->SetOptions(0);
    Widgets::RegisterWidgetClasses();
    auto* player = new CZL_ZPlayer(nullptr);
    CPageFactory::GetInstance()->SetPlayer(player);
    // The factory is the instance that LoadPage filled, and LoadPage does not run a second time.
    // BM_BuildFromDescriptors therefore has to be finished before the first sample benchmark
    // starts.
    CPageFactory::GetInstance()->Clear();
    return CPageFactory::GetInstance()->LoadDescriptorList("Data\\UI\\DescriptorList.xml") ? player : nullptr;
  }();
  return s_player;
}

void BM_SamplePageById(benchmark::State& state) {
  CZL_ZPlayer* player = SamplePlayer();
  if (player == nullptr) {
    state.SkipWithError("the sample descriptors did not load");
    return;
  }
  const CObjectId page("MainMenuPage");
  for (auto _ : state) {
    Widgets::View* view = CPageFactory::GetInstance()->CreateViewById(page);
    // The tests run left to right, so the view is used only once it is known not to be null. QGE
    // is one of the three menu buttons and shows that the widgets were built, not just the view.
    if (view == nullptr || view->GetFlashFile() == nullptr || view->FindChild("QGE", false) == nullptr) {
      state.SkipWithError("the sample page is incomplete");
      delete view;
      return;
    }
    // Closing the movie ends the iteration in place of a delete of the view, which is attached to
    // the file. The direct version ends the same way, so both include the closing in their time.
    player->CloseFlashFile(view->GetFlashFile()->GetFileNumber());
  }
}

void BM_SamplePageDirectly(benchmark::State& state) {
  CZL_ZPlayer* player = SamplePlayer();
  if (player == nullptr) {
    state.SkipWithError("the sample descriptors did not load");
    return;
  }
  char name[16];
  for (auto _ : state) {
    // Opening the movie is timed on purpose, because CreateViewById opens it too.
    const KIV::int32 number =
        player->OpenFlashFile("Menu\\MainMenu.kzf", false, nullptr, 1, 1, CZL_Z2dManager::kDefaultRenderer);
    CZL_ZFlashFile* file = player->FindFlashFileById(number);
    if (file == nullptr) {
      state.SkipWithError("the sample movie does not open");
      return;
    }
    auto* view = new Widgets::View(file, "MainMenuPage", nullptr);
    view->SetPlayer(player);
    // The file and the view are linked in both directions: the view received the file in its
    // constructor, and the file receives the view here. The player is set before Init runs.
    file->SetView(view);
    view->Init();
    file->SetViewAttached(true);
    for (const char* button : {"PLAY", "OPTIONS", "QGE"}) {
      auto* widget = new Widgets::Widget(button, nullptr);
      widget->SetVisible(true);
      widget->SetEnabled(true);
      widget->SetAlpha(255);
      view->AddChild(widget);
    }
    // The logo gets no properties, unlike the three buttons above.
    view->AddChild(new Widgets::Widget("Logo", nullptr));
    auto* controls = new Widgets::Plugin("MainMenuControls", view);
    auto* selection = new Widgets::RangeIntValueBehaviour("MainMenuSelection", view);
    selection->SetPriority(1);
    // The selection and the preview are children of the controls plug-in, not of the view; the
    // view receives the finished group in one AddChild.
    controls->AddChild(selection);
    auto* preview = new Widgets::DataFiller("MainMenuPreview", view);
    controls->AddChild(preview);
    view->AddChild(controls);
    // Three hidden markers, MainMenuRow0 to MainMenuRow2.
    for (int i = 0; i < 3; ++i) {
      std::snprintf(name, sizeof name, "MainMenuRow%d", i);
      auto* marker = new Widgets::Widget(name, nullptr);
      marker->SetVisible(false);
      view->AddChild(marker);
    }
    Widgets::DataView::StringArray<64> fill;
    fill.PushBack(KIV::TString<char, KIV::FixedArray<char, 64>>("Title"));
    fill.PushBack(KIV::TString<char, KIV::FixedArray<char, 64>>("FillTest"));
    // The fill is called directly with its two arguments, Title and FillTest, after the row
    // markers have joined the view and before the refresh.
    preview->FillFunction(fill);
    view->Refresh();
    view->SetBackgroundVisible(true);
    benchmark::DoNotOptimize(view);
    player->CloseFlashFile(number);
  }
}
#endif

}  // namespace

// Benchmarks run in the order of registration, which puts the descriptor page ahead of the sample
// pages that clear the factory.
BENCHMARK(BM_BuildFromDescriptors);
BENCHMARK(BM_BuildDirectly);
#if defined(ZEPH_GAME_DIR)
BENCHMARK(BM_SamplePageById);
BENCHMARK(BM_SamplePageDirectly);
#endif

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of a page of %d widgets built from its descriptors / the same widgets made directly:\n",
              kWidgets);
  // The strings must match the registered function names, or the reporter has no result to pair.
  reporter.PrintRatio("page build", "BM_BuildFromDescriptors", "BM_BuildDirectly");
#if defined(ZEPH_GAME_DIR)
  std::printf("\nTime of the sample main menu built by its identifier over its movie / the same objects made directly:\n");
  reporter.PrintRatio("sample page build", "BM_SamplePageById", "BM_SamplePageDirectly");
#endif
  benchmark::Shutdown();
  return 0;
}
