// The sample save configuration end to end: with the application-data folder in a temporary folder,
// one layer saves the profile through its flow and a new layer loads it back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/save/ObjectIdSerializer.h"
#include "genericlib/MemoryHelpers.h"
#include "os/AppDataFolder.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/tests/SaveTestRecords.h"
#include "savesystem/tests/SaveLayerTestSupport.h"

namespace {

using namespace SaveSystem;

const CObjectId kSampleProfile("Profile");

class SaveEndToEndTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(savetest::CopySampleSaveConfiguration());
    if (const char* old = std::getenv("ZEPH_APPDATA")) m_oldAppData = old;
    ::setenv("ZEPH_APPDATA", (m_root + "/appdata").c_str(), 1);
    ASSERT_TRUE(os::GetApplicationDataFolder(m_appData));
  }
  void TearDown() override {
    if (m_oldAppData.empty()) {
      ::unsetenv("ZEPH_APPDATA");
    } else {
      ::setenv("ZEPH_APPDATA", m_oldAppData.c_str(), 1);
    }
    xmltest::XmlFolderTest::TearDown();
  }
  // A layer as the program starts it, with the profile's records bound.
  std::unique_ptr<SaveSystemLayer> Start(savetest::OneInt& header, savetest::DerivedRecord& body) {
    auto layer = std::make_unique<SaveSystemLayer>();
    layer->SetSavePath(m_appData.c_str());
    layer->Init(0);
    EXPECT_TRUE(layer->Load(SaveSystemLayer::kLayerFile));
    layer->PrepareState();
    DB::ObjectIdSerializer::Register(*layer->GetSerializerRegistry());
    auto* h = MemNew<MetadataTargetBinder>();
    h->SetObject(&header, savetest::OneInt::GetMetadata(), false);
    auto* b = MemNew<MetadataTargetBinder>();
    b->SetObject(&body, savetest::DerivedRecord::GetMetadata(), false);
    EXPECT_TRUE(layer->RegisterBinder(kSampleProfile, CObjectId("Header"), h));
    EXPECT_TRUE(layer->RegisterBinder(kSampleProfile, CObjectId("Body"), b));
    return layer;
  }
  static EResult Run(SaveSystemLayer& layer, const char* flow) {
    Requester requester;
    layer.RunPackageFlow(&requester, kSampleProfile, CObjectId(flow), nullptr);
    for (int frame = 0; frame < 200000 && requester.m_eFlowResult == NOT_STARTED; ++frame) {
      layer.Update();
      if (layer.GetCore()->IsBusy()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return requester.m_eFlowResult;
  }
  // The flow on a core that runs its operations on the caller's thread: its result and the frames it
  // took; the core is never left busy between frames (no worker runs).
  static std::pair<EResult, int> RunCounted(SaveSystemLayer& layer, const char* flow, bool& busySeen) {
    Requester requester;
    layer.RunPackageFlow(&requester, kSampleProfile, CObjectId(flow), nullptr);
    int frames = 0;
    for (; frames < 2000 && requester.m_eFlowResult == NOT_STARTED; ++frames) {
      layer.Update();
      busySeen = busySeen || layer.GetCore()->IsBusy();
    }
    return {requester.m_eFlowResult, frames};
  }

  std::string m_appData;
  std::string m_oldAppData;
};

TEST_F(SaveEndToEndTest, TheProfileSavedByOneLayerLoadsIntoTheNext) {
  savetest::OneInt header;
  header.a = 41;
  savetest::DerivedRecord body;
  body.baseValue = -7;
  std::strcpy(body.name, "Rider");
  body.id = CObjectId("Team_B");
  for (int v : {3, 1, 4}) body.list.PushBack(v);
  {
    auto layer = Start(header, body);
    ASSERT_EQ(Run(*layer, "SaveProfile"), SUCCESS);
    EXPECT_EQ(layer->CountInstances(kSampleProfile), 1);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(m_appData + "/Saves/Profile"));

  savetest::OneInt header2;
  savetest::DerivedRecord body2;
  body2.list.Resize(3);
  auto layer = Start(header2, body2);
  ASSERT_EQ(Run(*layer, "LoadProfile"), SUCCESS);
  EXPECT_EQ(header2.a, 41);
  EXPECT_EQ(body2.baseValue, -7);
  EXPECT_STREQ(body2.name, "Rider");
  EXPECT_EQ(body2.id, CObjectId("Team_B"));
  ASSERT_EQ(body2.list.Count(), 3);
  EXPECT_EQ(body2.list[2], 4);

  // Deleted, the profile loads as skipped (the profile flows go on without one).
  ASSERT_EQ(Run(*layer, "DeleteProfile"), SUCCESS);
  EXPECT_EQ(Run(*layer, "LoadProfile"), SKIPPED);
}

// A reproducible run: the save and the load run on the main thread and take the same frames each
// time, and what was saved loads back.
TEST_F(SaveEndToEndTest, OnTheCallingThreadSavesAndLoadsTakeTheSameFramesEachTime) {
  std::vector<int> saveFrames;
  std::vector<int> loadFrames;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    std::filesystem::remove_all(m_appData + "/Saves");
    savetest::OneInt header;
    header.a = 12 + run;
    savetest::DerivedRecord body;
    body.baseValue = 5;
    {
      auto layer = Start(header, body);
      layer->GetCore()->SetRunOnCallingThread(true);
      bool busy = false;
      const auto saved = RunCounted(*layer, "SaveProfile", busy);
      ASSERT_EQ(saved.first, SUCCESS);
      EXPECT_FALSE(busy);
      saveFrames.push_back(saved.second);
    }
    savetest::OneInt header2;
    savetest::DerivedRecord body2;
    auto layer = Start(header2, body2);
    layer->GetCore()->SetRunOnCallingThread(true);
    bool busy = false;
    const auto loaded = RunCounted(*layer, "LoadProfile", busy);
    ASSERT_EQ(loaded.first, SUCCESS);
    EXPECT_FALSE(busy);
    EXPECT_EQ(header2.a, 12 + run);
    EXPECT_EQ(body2.baseValue, 5);
    loadFrames.push_back(loaded.second);
  }
  EXPECT_EQ(saveFrames[0], saveFrames[1]);
  EXPECT_EQ(loadFrames[0], loadFrames[1]);
}

}  // namespace
