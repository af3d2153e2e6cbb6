// Fuzz target of the page descriptor files: an input cut into a list file and two descriptor files
// ("a.xml", "b.xml"), served from the RAM drive as XML text and loaded by the page factory (read,
// templates merged, names multiplied and folded, placeholders, wrappers and constants expanded,
// plain widget descriptors pruned); then every loaded page is built by its identifier over the
// sample main-menu movie (served as "Menu\MainMenu.kzf") with its data views shared as the layers
// share them, plays two frames and is closed; every widget and data view is built and destroyed.
// Nothing may crash, hang, leak or overflow.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "widgets/core/Widget.h"
#include "widgets/dataview/IModel.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/PageLayerAccess.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/plugins/Plugin.h"
#include "widgets/views/View.h"

namespace {

using Widgets::Descriptors::CPageFactory;

Widgets::View* MakeView(CZL_ZFlashFile* file, const CPageFactory::ViewName& name, Widgets::View* owner) {
  return new (std::nothrow) Widgets::View(file, name.c_str(), owner);
}
Widgets::FastWidget* MakeWidget(const char* name) { return new (std::nothrow) Widgets::Widget(name, nullptr); }
Widgets::Plugin* MakePlugin(const char* name, Widgets::View* owner) {
  return new (std::nothrow) Widgets::Plugin(name, owner);
}

std::vector<char> g_movie;

// The layers' side: one data view per (id, key) for the pages of one input.
class SharedDataViews : public Widgets::Descriptors::IPageLayerAccess {
 public:
  Widgets::DataView::IModel* AcquireSharedDataView(const CObjectId& id, const CObjectId& key) override {
    Widgets::DataView::IModel*& model = m_models[{id.ToUInt64(), key.ToUInt64()}];
    if (model == nullptr) model = CPageFactory::GetInstance()->CreateDataViewById(id);
    return model;
  }
  void Release() {
    for (auto& entry : m_models) delete entry.second;
    m_models.clear();
  }

 private:
  std::map<std::pair<KIV::uint64, KIV::uint64>, Widgets::DataView::IModel*> m_models;
};
SharedDataViews g_layers;

CPageFactory* Factory() {
  static CPageFactory* s_factory = [] {
    fuzzsupport::StartTextFileLayer();
    std::ifstream movie(ZEPH_PAGE_FUZZ_MOVIE, std::ios::binary);
    g_movie.assign(std::istreambuf_iterator<char>(movie), std::istreambuf_iterator<char>());
    Widgets::Descriptors::SetPageLayerAccess(&g_layers);
    Widgets::RegisterWidgetClasses();
    CPageFactory* factory = CPageFactory::GetInstance();
    // The classes the inputs are likely to name besides the framework's own.
    for (const char* name : {"V", "Page", "Thing"}) factory->RegisterViewCreator(&MakeView, CObjectId(name));
    for (const char* name : {"W", "Thing"}) factory->RegisterWidgetCreator(&MakeWidget, CObjectId(name));
    for (const char* name : {"P", "Thing"}) factory->RegisterPluginCreator(&MakePlugin, CObjectId(name));
    // The descriptor entries live until exit: the inputs get a small budget of them.
    CPageFactory::SetFileDescriptorLimit(256);
    return factory;
  }();
  return s_factory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  CPageFactory* factory = Factory();
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 3);
  if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
  fuzzsupport::ServeFromRam("list.xml", parts[0].data(), parts[0].size());
  fuzzsupport::ServeFromRam("a.xml", parts[1].data(), parts[1].size());
  fuzzsupport::ServeFromRam("b.xml", parts[2].data(), parts[2].size());
  fuzzsupport::ServeFromRam("Menu\\MainMenu.kzf", g_movie.data(), g_movie.size());
  static CZL_ZPlayer s_player(nullptr);
  factory->SetPlayer(&s_player);
  factory->Clear();
  if (!factory->LoadDescriptorList("list.xml")) return 0;

  std::vector<CObjectId> views, widgets, dataViews;
  for (int i = 0; i < factory->GetDescriptorSet().GetCount(); ++i) {
    const Descriptor* descriptor = factory->GetDescriptorSet().GetEntry(i).descriptor;
    const CObjectId key = factory->GetDescriptorSet().GetEntry(i).key;
    if (factory->FindViewDescriptor(key) == descriptor) views.push_back(key);
    if (factory->FindWidgetDescriptor(key) == descriptor) widgets.push_back(key);
    if (factory->FindDataViewDescriptor(key) == descriptor) dataViews.push_back(key);
  }
  for (const CObjectId& id : views) {
    Widgets::View* view = factory->CreateViewById(id);
    if (view == nullptr) continue;
    for (int frame = 0; frame < 2; ++frame) s_player.Update(1.0f / 30.0f);
    // A view that plays a movie goes with it; every movie the page opened is closed.
    bool owned = false;
    for (int i = 0; i < s_player.GetOpenFileCount(); ++i) {
      owned = owned || (s_player.GetOpenFile(i) == view->GetFlashFile() && view->GetFlashFile()->GetView() == view);
    }
    if (!owned) delete view;
    while (s_player.GetOpenFileCount() > 0) s_player.CloseFlashFile(s_player.GetOpenFile(0)->GetFileNumber());
  }
  g_layers.Release();
  for (const CObjectId& id : widgets) delete factory->CreateWidgetById(id);
  for (const CObjectId& id : dataViews) delete factory->CreateDataViewById(id);
  factory->Clear();
  return 0;
}
