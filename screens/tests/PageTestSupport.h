#pragma once
// What the page tests share: the labels a page sends to its state, data views built from a short
// description and shared through the screen layers as the pages' views share them, list events
// raised through the event registry as the lists raise them, and pages made by the controller
// factory.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flow/factory/FSMFactory.h"
#include "flow/layers/LayerManager.h"
#include "flow/menu/MenuInterfaces.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/meta/BasicTypes.h"
#include "screens/common/PageContract.h"
#include "screens/frontend/FrontendPages.h"
#include "screens/online/OnlinePages.h"
#include "screens/options/OptionsPages.h"
#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/GenericDataViewArray.h"

namespace pagetest {

using Labels = std::vector<std::string>;

// The owning state: keeps every label the page sends.
class LabelSink : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { labels.emplace_back(label); }
  void ProcessLabel(const char* label) override { labels.emplace_back(label); }
  void SendAction(const char* action) override { labels.emplace_back(action); }
  Labels labels;
};

// A field type: "int", "uint", "bool", "float", "text", "string", "id", "color", "vec2"; "[a:t,b:t]" an array
// of records with those fields; "{a:t,b:t}" a record.
inline Widgets::DataView::IModel* MakeModel(const std::string& type);

inline Widgets::DataView::IModel* MakeRecord(const std::string& fields) {
  auto* record = new Widgets::DataView::GenericDataView();
  int depth = 0;
  std::string current;
  auto add = [&](const std::string& field) {
    const size_t colon = field.find(':');
    if (colon == std::string::npos) return;
    record->AddChildByName(field.substr(0, colon).c_str(), MakeModel(field.substr(colon + 1)));
  };
  for (char c : fields) {
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') --depth;
    if (c == ',' && depth == 0) {
      add(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) add(current);
  return record;
}

inline Widgets::DataView::IModel* MakeModel(const std::string& type) {
  using namespace Widgets::DataView;
  if (!type.empty() && type.front() == '[') {
    // "[t]" without field names: an array of plain values of that type.
    const std::string inner = type.substr(1, type.size() - 2);
    return new GenericDataViewArray(inner.find(':') == std::string::npos ? MakeModel(inner) : MakeRecord(inner));
  }
  if (!type.empty() && type.front() == '{') return MakeRecord(type.substr(1, type.size() - 2));
  if (type == "int") return new WrappedProperty<int>();
  if (type == "uint") return new WrappedProperty<unsigned int>();
  if (type == "bool") return new WrappedProperty<bool>();
  if (type == "float") return new WrappedProperty<float>();
  if (type == "text") return new WrappedProperty<TextLib::TextEntry>();
  if (type == "id") return new WrappedProperty<CObjectId>();
  if (type == "color") return new WrappedProperty<KIV::GVector4>();
  if (type == "vec2") return new WrappedProperty<KIV::GVector2>();
  return new WrappedProperty<KIV::TString<char>>();
}

// The screen layers' shared data views, made from the descriptions the test gives (name -> record
// fields) and released at the end of the test.
class DataViews : public Layers::IDataViewSource {
 public:
  DataViews() {
    // The value conversions the data views assign through (the widget framework registers them at
    // start-up).
    Widgets::DataView::RegisterDataViewConverters();
    Layers::LayerManager::GetInstance()->SetDataViewSource(this);
  }
  ~DataViews() override {
    for (const auto& [name, key] : m_shared) {
      Layers::LayerManager::GetInstance()->ReleaseSharedDataView(CObjectId(name.c_str()), CObjectId(key.c_str()));
    }
    Layers::LayerManager::GetInstance()->SetDataViewSource(nullptr);
  }
  Widgets::DataView::IModel* CreateDataView(const CObjectId& descriptor) override {
    for (const auto& entry : m_specs) {
      if (CObjectId(entry.first.c_str()) == descriptor) return MakeRecord(entry.second);
    }
    return nullptr;
  }
  // Makes the data view now (as a page's view binding it would), shared under the view's name and
  // its data element's.
  Widgets::DataView::IModel* Add(const std::string& name, const std::string& fields,
                                 const std::string& key = "PageTest") {
    m_specs[name] = fields;
    m_shared.emplace_back(name, key);
    return Layers::LayerManager::GetInstance()->AcquireSharedDataView(CObjectId(name.c_str()), CObjectId(key.c_str()));
  }
  static Widgets::DataView::IModel* Find(const char* name) { return Screens::FindDataView(name); }

 private:
  std::map<std::string, std::string> m_specs;
  std::vector<std::pair<std::string, std::string>> m_shared;
};

// A list's event, raised on the registry as the list widget raises it.
inline void RaiseListEvent(const char* path, const char* list, int item) {
  Widgets::ListEventParam param;
  param.m_szName = list;
  param.m_iItem = item;
  EventRegistry::GetInstance()->RaiseEvent(path, Widgets::ListEventParam::GetMetadata(), &param);
}
inline void Change(const char* list, int item) { RaiseListEvent(Screens::kListItemChanged, list, item); }
inline void Select(const char* list, int item) { RaiseListEvent(Screens::kListItemSelected, list, item); }

// A page made by the controller factory from its class name, with the four arguments in order.
struct PageDeleter {
  void operator()(ViewController* page) const { MemDelete(page); }
};
using PagePtr = std::unique_ptr<ViewController, PageDeleter>;

inline PagePtr MakePage(const char* className, CMacroController* macro, IFSMTransitionHandler* sink,
                        KIV::MetadataRegistryContext* context = nullptr, IDataRequester* view = nullptr) {
  CFSMFactory* factory = CFSMFactory::GetInstance();
  RegisterFrontendPageControllers(factory);
  RegisterOptionsPageControllers(factory);
  RegisterOnlinePageControllers(factory);
  ViewControllerCreationArgs args;
  args.pageRequester = view;
  args.registryContext = context;
  args.actionSink = sink;
  args.macroController = macro;
  return PagePtr(factory->CreateViewController(CObjectId(className), args));
}

inline void Act(ViewController& page, const char* action, int argument = 0) {
  KIV::GVariant value;
  value.SetInt(argument);
  page.ProcessAction(ViewController::ActionName(action), value, CObjectId());
}

// The value at a path below a data view (T's default when absent or of another type).
template <class T>
T ValueAt(Widgets::DataView::IModel* view, const char* path) {
  T out{};
  Screens::ReadValueAt(view, path, out);
  return out;
}

inline unsigned RowsOf(Widgets::DataView::IModel* view, const char* name) {
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, name);
  return rows != nullptr ? rows->GetCount() : 0u;
}

}  // namespace pagetest
