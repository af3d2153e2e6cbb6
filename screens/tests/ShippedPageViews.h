#pragma once
// The data views of the game folder's page descriptors (data/Data/UI), copied into the test's
// folder and made by the page factory, shared through the screen layers as the pages' views share
// them: a page test then writes into the views the shipped pages bind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "flow/layers/LayerManager.h"
#include "kiv/core/Singleton.h"
#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"

namespace pagetest {

class ShippedDataViews : public Layers::IDataViewSource {
 public:
  // Loads the descriptors of the copied folder; ZEPH_SAMPLE_DATA is the sample "Data" folder.
  bool Load() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories("Data/UI", ec);
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "UI", "Data/UI", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    Widgets::DataView::RegisterDataViewConverters();
    Widgets::RegisterWidgetClasses();
    m_pFactory = Widgets::Descriptors::CPageFactory::GetInstance();
    if (m_pFactory == nullptr || !m_pFactory->LoadDescriptorList("Data\\UI\\DescriptorList.xml")) return false;
    Layers::LayerManager::GetInstance()->SetDataViewSource(this);
    return true;
  }
  ~ShippedDataViews() override {
    for (const std::string& name : m_shared) {
      Layers::LayerManager::GetInstance()->ReleaseSharedDataView(CObjectId(name.c_str()), CObjectId("PageTest"));
    }
    Layers::LayerManager::GetInstance()->SetDataViewSource(nullptr);
    KIV::TSingleton<Widgets::Descriptors::CPageFactory>::DestroyInstance();
  }
  Widgets::DataView::IModel* CreateDataView(const CObjectId& descriptor) override {
    return m_pFactory != nullptr ? m_pFactory->CreateDataViewById(descriptor) : nullptr;
  }
  // The shipped data view of that name, as a page binding it makes it.
  Widgets::DataView::IModel* Add(const std::string& name) {
    m_shared.push_back(name);
    return Layers::LayerManager::GetInstance()->AcquireSharedDataView(CObjectId(name.c_str()), CObjectId("PageTest"));
  }

 private:
  Widgets::Descriptors::CPageFactory* m_pFactory = nullptr;
  std::vector<std::string> m_shared;
};

}  // namespace pagetest
