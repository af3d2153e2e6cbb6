// Fuzz target of the page descriptor files: an input cut into a list file and two descriptor files
// ("a.xml", "b.xml"), served from the RAM drive as XML text and loaded by the page factory (read,
// templates merged, names multiplied and folded, placeholders, wrappers and constants expanded,
// plain widget descriptors pruned); then every loaded view, widget and data view is built and
// destroyed. Nothing may crash, hang, leak or overflow.
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "widgets/core/Widget.h"
#include "widgets/dataview/IModel.h"
#include "widgets/descriptors/PageFactory.h"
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

CPageFactory* Factory() {
  static CPageFactory* s_factory = [] {
    fuzzsupport::StartTextFileLayer();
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
  for (const CObjectId& id : views) delete factory->CreateViewById(id);
  for (const CObjectId& id : widgets) delete factory->CreateWidgetById(id);
  for (const CObjectId& id : dataViews) delete factory->CreateDataViewById(id);
  factory->Clear();
  return 0;
}
