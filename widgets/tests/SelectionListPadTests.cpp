// The quick race's selection pages built by the page factory from the shipped descriptors and
// driven by the pad as a player drives them: down and up move the list's focus over the rows of the
// page's data view, each move tells the page the focused row ("UI/LIST/ITEM_CHANGED"), OK selects
// the focused row ("UI/LIST/ITEM_SELECTED") and accepts the page; BACK goes back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "genericlib/events/EventRegistry.h"
#include "genericlib/files/MixerFileSystem.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/navigation/IZL_ZNavigationInput.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/controls/List.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/PageLayerAccess.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"
#include "widgets/tests/SamplePageSupport.h"

#if defined(ZEPH_GAME_DIR)

namespace selection_list_pad_tests {

namespace fs = std::filesystem;
using Widgets::View;
using Widgets::Descriptors::CPageFactory;

// What the page tells its controller, in order, with the list events in between.
std::vector<std::string>* g_selectionHeard = nullptr;

class SelectionController : public IActionController {
 public:
  bool OnAction(const ActionName& action, const KIV::GVariant&, const CObjectId& source) override {
    const std::string name = action.c_str();
    if ((name.rfind("SELECTION_", 0) == 0 || name.rfind("CUSTOM_", 0) == 0) && g_selectionHeard != nullptr) {
      g_selectionHeard->push_back(name + (source == pageId ? "" : " (elsewhere)"));
    }
    return true;
  }
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
  CObjectId pageId;
};

class SelectionListEvents : public EventRegistry::AbstractHandler {
 public:
  void OnEvent(EventRegistry::EventNode* node, const KIV::Metadata::Class*, void* data) override {
    if (g_selectionHeard == nullptr || data == nullptr) return;
    const auto* param = static_cast<const Widgets::ListEventParam*>(data);
    const char* kind = node->PathId == CObjectId("UI/LIST/ITEM_SELECTED") ? "SELECTED"
                       : node->PathId == CObjectId("UI/LIST/ITEM_CHANGED") ? "CHANGED"
                                                                           : nullptr;
    if (kind == nullptr) return;
    g_selectionHeard->push_back(std::string(kind) + ":" + (param->m_szName != nullptr ? param->m_szName : "?") + ":" +
                                std::to_string(param->m_iItem));
  }
};

using SelectionPad = sample_page::ScriptedPad;

class SelectionDataViews : public Widgets::Descriptors::IPageLayerAccess {
 public:
  ~SelectionDataViews() override {
    for (auto& entry : m_models) delete entry.second;
  }
  Widgets::DataView::IModel* AcquireSharedDataView(const CObjectId& id, const CObjectId& key) override {
    Widgets::DataView::IModel*& model = m_models[{id.ToUInt64(), key.ToUInt64()}];
    if (model == nullptr) model = CPageFactory::GetInstance()->CreateDataViewById(id);
    return model;
  }

 private:
  std::map<std::pair<KIV::uint64, KIV::uint64>, Widgets::DataView::IModel*> m_models;
};

struct SelectionPage {
  const char* page;
  const char* list;
  const char* rows;      // the array of the page's data view the list shows
  bool startingIndex;    // the data view's "StartingIndex" places the focus
  const char* second;    // what OK on the second row tells the controller
};

const SelectionPage kSelectionPages[] = {
    {"CategoryListPage", "CategoryList", "CategoriesButtons", true, "SELECTION_ACCEPTED"},
    // The second row of the rider mode page is the player's own rider.
    {"RiderModePage", "RiderModeList", "RiderModeContents", false, "CUSTOM_RIDER_SELECTED"},
    {"OfficialRiderListPage", "RiderList", "RidersName", true, "SELECTION_ACCEPTED"},
    {"TeamListPage", "TeamList", "Teams", true, "SELECTION_ACCEPTED"},
    {"TrackListPage", "TrackList", "TracksName", true, "SELECTION_ACCEPTED"},
};

class SelectionListPadTest : public ::testing::TestWithParam<SelectionPage> {
 protected:
  void SetUp() override {
    m_previous = fs::current_path();
    fs::current_path(ZEPH_GAME_DIR);
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    ASSERT_TRUE(MountGameArchives(nullptr));
    m_options = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(0);
    m_previousLayers = Widgets::Descriptors::GetPageLayerAccess();
    Widgets::Descriptors::SetPageLayerAccess(&m_layers);
    g_selectionHeard = &m_heard;
    m_events.Subscribe("UI/LIST");
  }
  void TearDown() override {
    g_selectionHeard = nullptr;
    Widgets::Descriptors::SetPageLayerAccess(m_previousLayers);
    if (CPageFactory* factory = CPageFactory::GetInstance()) factory->SetPlayer(nullptr);
    CZL_XmlMng::GetInstance()->SetOptions(m_options);
    fs::current_path(m_previous);
  }

  // Opens the page with `rows` rows (and the starting row `start`), then plays the presses, each
  // pressed and released on pad 0; answers what the controller and the list events heard.
  std::vector<std::string> Walk(int rows, int start, const std::vector<int>& presses) {
    const SelectionPage& page = GetParam();
    CPageFactory* factory = CPageFactory::GetInstance();
    CZL_ZPlayer player(nullptr);
    factory->SetPlayer(&player);
    Widgets::RegisterWidgetClasses();
    EXPECT_TRUE(factory->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
    SelectionPad pad;
    player.SetNavigationInput(&pad);
    View* view = factory->CreateViewByName(page.page);
    EXPECT_NE(view, nullptr) << page.page;
    if (view == nullptr) return {};
    Widgets::DataView::IModel* data = view->GetModel();
    EXPECT_NE(data, nullptr) << page.page;
    if (data == nullptr) return {};
    auto* array = dynamic_cast<Widgets::DataView::IArrayModel*>(data->FindByPath(page.rows));
    EXPECT_NE(array, nullptr) << page.rows;
    if (array == nullptr) return {};
    array->Resize(static_cast<unsigned>(rows));
    if (page.startingIndex) data->SetValueAt<int>("StartingIndex", &start);
    data->Commit();
    SelectionController controller;
    controller.pageId = view->GetViewId();
    view->SetController(&controller);
    const float step = 1.0f / 60.0f;
    for (int frame = 0; frame < 120 && view->GetFlashFile()->GetNavigationManager()->IsNavigationDisabled(); ++frame) {
      player.Update(step);
    }
    for (int frame = 0; frame < 5; ++frame) player.Update(step);
    m_heard.clear();
    for (int code : presses) {
      SInputMessage press;
      press.pad = 0;
      press.code = static_cast<KIV::uint8>(code);
      press.value = 127;
      pad.messages = {press};
      player.Update(step);
      SInputMessage release = press;
      release.released = 1;
      release.value = 0;
      pad.messages = {release};
      player.Update(step);
      pad.messages.clear();
      for (int frame = 0; frame < 4; ++frame) player.Update(step);
    }
    view->SetController(nullptr);
    player.CloseFlashFile(view->GetFlashFile()->GetFileNumber());
    return m_heard;
  }

  std::string Event(const char* kind, int item) const { return std::string(kind) + ":" + GetParam().list + ":" + std::to_string(item); }

  fs::path m_previous;
  int m_options = 0;
  SelectionDataViews m_layers;
  Widgets::Descriptors::IPageLayerAccess* m_previousLayers = nullptr;
  SelectionListEvents m_events;
  std::vector<std::string> m_heard;
};

TEST_P(SelectionListPadTest, DownAndUpTellThePageTheFocusedRowAndOkSelectsIt) {
  const std::vector<std::string> heard = Walk(3, 0, {ZL_POV_DOWN, ZL_POV_UP, ZL_POV_DOWN, ZL_BUTTON_OK});
  const std::vector<std::string> expected = {Event("CHANGED", 1), Event("CHANGED", 0), Event("CHANGED", 1),
                                             Event("SELECTED", 1), GetParam().second};
  EXPECT_EQ(heard, expected);
}

TEST_P(SelectionListPadTest, OkOnTheFirstRowSelectsItAndAcceptsThePage) {
  const std::vector<std::string> expected = {Event("SELECTED", 0), "SELECTION_ACCEPTED"};
  EXPECT_EQ(Walk(2, 0, {ZL_BUTTON_OK}), expected);
}

// The focus stays on the page's rows: a down on the last row and an up on the first tell nothing,
// and OK then selects the row the focus is on.
TEST_P(SelectionListPadTest, TheFocusStopsAtTheFirstAndTheLastRow) {
  const std::vector<std::string> heard = Walk(2, 0, {ZL_POV_UP, ZL_POV_DOWN, ZL_POV_DOWN, ZL_BUTTON_OK});
  const std::vector<std::string> expected = {Event("CHANGED", 1), Event("SELECTED", 1), GetParam().second};
  EXPECT_EQ(heard, expected);
}

TEST_P(SelectionListPadTest, BackLeavesWithoutASelection) {
  EXPECT_EQ(Walk(3, 0, {ZL_BUTTON_BACK}), std::vector<std::string>{"SELECTION_BACK"});
}

// The page's starting row (the remembered choice) is where the focus starts.
TEST_P(SelectionListPadTest, TheFocusStartsOnThePagesStartingRow) {
  if (!GetParam().startingIndex) GTEST_SKIP() << "the page has no starting row";
  const std::vector<std::string> heard = Walk(3, 2, {ZL_POV_UP, ZL_BUTTON_OK});
  const std::vector<std::string> expected = {Event("CHANGED", 1), Event("SELECTED", 1), "SELECTION_ACCEPTED"};
  EXPECT_EQ(heard, expected);
}

INSTANTIATE_TEST_SUITE_P(Pages, SelectionListPadTest, ::testing::ValuesIn(kSelectionPages),
                         [](const ::testing::TestParamInfo<SelectionPage>& info) { return std::string(info.param.page); });

}  // namespace selection_list_pad_tests

#endif
