// A page of 100 widgets (each with two properties) built by the page factory from its descriptors,
// against making, naming, setting and adding the same widgets to a view directly.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchRatio.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "widgets/core/Widget.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using Widgets::Descriptors::CPageFactory;
constexpr int kWidgets = 100;

// The page's descriptor files in a folder of their own, loaded once.
bool LoadPage() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("page_build_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  std::ofstream("page.xml") << "<ViewList><View Type=\"View\" Name=\"Page\">"
                               "<Widget Type=\"Widget\" Name=\"W:" << kWidgets << "\">"
                               "<Property Name=\"Visible\" Value=\"true\"/><Property Name=\"Alpha\" Value=\"200\"/>"
                               "</Widget></View></ViewList>\n";
  std::ofstream("list.xml") << "<List><Descriptor file=\"page.xml\"/></List>\n";
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  Widgets::RegisterWidgetClasses();
  const bool loaded = CPageFactory::GetInstance()->LoadDescriptorList("list.xml");
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return loaded && CPageFactory::GetInstance()->FindViewDescriptor(CObjectId("Page")) != nullptr;
}

void BM_BuildFromDescriptors(benchmark::State& state) {
  static const bool s_loaded = LoadPage();
  if (!s_loaded) {
    state.SkipWithError("the page's descriptors did not load");
    return;
  }
  const CObjectId page("Page");
  for (auto _ : state) {
    Widgets::View* view = CPageFactory::GetInstance()->CreateViewById(page);
    benchmark::DoNotOptimize(view);
    if (view == nullptr || view->GetChildCount() != kWidgets) state.SkipWithError("the page is incomplete");
    delete view;
  }
}

void BM_BuildDirectly(benchmark::State& state) {
  char name[16];
  for (auto _ : state) {
    auto* view = new Widgets::View(nullptr, "Page", nullptr);
    for (int i = 0; i < kWidgets; ++i) {
      std::snprintf(name, sizeof name, "W%02d", i);
      auto* widget = new Widgets::Widget(name, nullptr);
      widget->SetVisible(true);
      widget->SetAlpha(200);
      view->AddChild(widget);
    }
    view->Refresh();
    benchmark::DoNotOptimize(view);
    delete view;
  }
}

}  // namespace

BENCHMARK(BM_BuildFromDescriptors);
BENCHMARK(BM_BuildDirectly);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of a page of %d widgets built from its descriptors / the same widgets made directly:\n",
              kWidgets);
  reporter.PrintRatio("page build", "BM_BuildFromDescriptors", "BM_BuildDirectly");
  benchmark::Shutdown();
  return 0;
}
