#pragma once
// A save layer over a save folder in a temporary folder, with the dialog views of the tests, for the
// flow tests: the derived fixture writes "core.xml" and "flows.xml", then calls StartLayer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "flow/dialogs/DialogManager.h"
#include "flow/tests/DialogTestSupport.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace savetest {

using SaveSystem::EResult;
using SaveSystem::Requester;
using SaveSystem::SaveSystemLayer;

// A flow of the flows file; its boolean parameters are all set.
inline std::string Flow(const char* id, std::vector<const char*> behaviours, std::vector<const char*> params = {}) {
  std::string xml = "<BehaviourFlow><FlowId>" + std::string(id) + "</FlowId><Config>";
  for (const char* param : params) xml += "<Param Id=\"" + std::string(param) + "\" Type=\"bool\">yes</Param>";
  xml += "</Config><BehaviourList>";
  for (const char* behaviour : behaviours) xml += "<BehaviourId>" + std::string(behaviour) + "</BehaviourId>";
  return xml + "</BehaviourList></BehaviourFlow>";
}

// The sample save configuration of the game's data, written to "Data/Saves/" of the test folder;
// false when a file is missing.
inline bool CopySampleSaveConfiguration() {
  const char* data = std::getenv("ZEPH_TEST_DATA");
  const std::filesystem::path sample =
      (std::filesystem::path(data != nullptr ? data : ".") / ".." / ".." / ".." / "data" / "Data" / "Saves")
          .lexically_normal();
  for (const char* file : {"SaveSystemLayer.xml", "SaveSystemCore.xml", "PlatformProperties.xml",
                           "SaveSystemBinders.xml", "SaveSystemFlows.xml"}) {
    std::ifstream in(sample / file);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().empty()) {
      ADD_FAILURE() << "the sample file " << file << " is missing";
      return false;
    }
    kivtest::TempFolderTest::Write(std::string("Data/Saves/") + file, text.str());
  }
  return true;
}

class SaveLayerTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    Write("layer.xml",
          "<L><CoreFile>core.xml</CoreFile><FlowsFile>flows.xml</FlowsFile><BindersFile>binders.xml</BindersFile></L>");
    Write("binders.xml", "<B/>");
  }
  void TearDown() override {
    m_layer.reset();
    DialogManager::GetInstance()->CloseAllMessages();
    DialogManager::GetInstance()->Update();
    xmltest::XmlFolderTest::TearDown();
  }
  void StartLayer() { m_layer = MakeLayer(); }
  std::unique_ptr<SaveSystemLayer> MakeLayer() {
    auto layer = std::make_unique<SaveSystemLayer>();
    layer->SetDialogManager(DialogManager::GetInstance());
    layer->SetSavePath(m_root.c_str());
    layer->Init(0);
    EXPECT_TRUE(layer->Load("layer.xml"));
    layer->PrepareState();
    return layer;
  }
  // One frame: the layer, then the dialogs; the dialogs shown are remembered.
  void Frame() {
    m_layer->Update();
    DialogManager::GetInstance()->Update();
    for (const char* name : {"FCO_OPERATION", "SAVEGAME_BKG_DIALOG", "SAVEGAME_LOAD_OPERATION",
                             "SAVEGAME_CORRUPTED_FILE_ERROR", "SAVEGAME_FILE_DELETE_CONFIRM",
                             "SAVEGAME_FILE_NOT_FOUND_ERROR", "SAVEGAME_NOT_ENOUGH_SPACE_ERROR",
                             "SAVEGAME_NOT_ENOUGH_SPACE_ERROR_NO_DISABLE", "All_Slots_Empty"}) {
      DialogRequestId id;
      if (DialogManager::GetInstance()->FindShownRequest(CObjectId(name), id)) m_seen.insert(name);
    }
    if (m_layer->GetCore()->IsBusy()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  // Steps frames until the flow ends or until() holds (then NOT_STARTED).
  EResult Step(Requester& requester, const std::function<bool()>& until = nullptr) {
    for (int frame = 0; frame < 200000; ++frame) {
      if (requester.m_eFlowResult != SaveSystem::NOT_STARTED) return requester.m_eFlowResult;
      if (until && until()) return SaveSystem::NOT_STARTED;
      Frame();
    }
    return SaveSystem::NONE;
  }
  EResult Run(const char* flow, const CObjectId& package, const char* name = nullptr) {
    m_requester.Reset();
    m_layer->RunPackageFlow(&m_requester, package, CObjectId(flow), name);
    return Step(m_requester);
  }
  bool Shown(const char* dialog) {
    DialogRequestId id;
    return DialogManager::GetInstance()->FindShownRequest(CObjectId(dialog), id);
  }
  // The player answers the question shown last.
  void Answer(const char* response) {
    dialogtest::FakeView* view = m_views.Last();
    ASSERT_NE(view, nullptr);
    view->Answer(CObjectId(response));
  }

  dialogtest::FakeViews m_views;
  std::unique_ptr<SaveSystemLayer> m_layer;
  Requester m_requester;
  std::set<std::string> m_seen;
};

}  // namespace savetest
