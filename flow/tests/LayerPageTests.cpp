// A screen layer over the game folder's main menu page: the page factory builds it by name as the
// layers ask, the real movie player plays it, the layer is entered when the movie shows the page and
// closed when its exit has played, after which the group has nothing left to close.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/controllers/ViewController.h"
#include "flow/factory/FSMFactory.h"
#include "flow/layers/LayerGroup.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/ViewLayer.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/PageLayerAccess.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"

#if defined(ZEPH_GAME_DIR)

namespace layer_page_tests {

namespace fs = std::filesystem;
using Widgets::Descriptors::CPageFactory;

// The factory builds the controller from its creation arguments alone, so the test and the
// controller meet through this pointer. It must point at a live vector before a layer can be
// entered, because the controller writes through it without a null check.
std::vector<std::string>* g_heard = nullptr;

// Entry and actions go into one list, so their relative order can be checked: "enter" is a fixed
// word, while an action is logged under its own name.
class MenuPageController : public ViewController {
 public:
  explicit MenuPageController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  void OnEnter() override { g_heard->push_back("enter"); }
  void OnAction(const ActionName& name, const KIV::GVariant&) override { g_heard->push_back(name.c_str()); }
};

class LayerPageTest : public ::testing::Test {
 protected:
  // The working directory moves first because the descriptor list is opened by a relative path. A
  // failed ASSERT here skips the test body, but TearDown still runs.
  void SetUp() override {
    m_previous = fs::current_path();
    fs::current_path(ZEPH_GAME_DIR);
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    ASSERT_TRUE(MountGameArchives(nullptr));
    // The XML manager is a singleton, so its options are kept here for TearDown to put back.
    m_options = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(0);
    // Dropping the factory singleton discards controller registrations left by an earlier test.
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    Layers::SetPageSource(nullptr);
    Layers::LayerManager::GetInstance()->Reset();
    Widgets::Descriptors::SetPageLayerAccess(Layers::LayerManager::GetInstance());
  }
  void TearDown() override {
    Layers::LayerManager::GetInstance()->Reset();
    // The test's player is a local and is already destroyed when TearDown runs, so the long-lived
    // page factory must not keep its pointer.
    if (CPageFactory* factory = CPageFactory::GetInstance()) factory->SetPlayer(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    CZL_XmlMng::GetInstance()->SetOptions(m_options);
    fs::current_path(m_previous);
  }

  fs::path m_previous;
  int m_options = 0;
};

TEST_F(LayerPageTest, TheMainMenuPageOpensOnItsLayerAndClosesWithIt) {
  std::vector<std::string> heard;
  g_heard = &heard;
  // The name registered here has to equal the record's controllerName below, which is how the
  // layer's controller comes to be this class.
  CFSMFactory::GetInstance()->RegisterViewController(
      [](const CObjectId&, const ViewControllerCreationArgs& args) -> ViewController* {
        return MemNew<MenuPageController>(args);
      },
      CObjectId("MenuPageController"));
  CPageFactory* factory = CPageFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  CZL_ZPlayer player(nullptr);
  factory->SetPlayer(&player);
  Widgets::RegisterWidgetClasses();
  ASSERT_TRUE(factory->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));

  Layers::LayerManager* manager = Layers::LayerManager::GetInstance();
  Layers::LayerGroup* group = manager->GetGroup(CObjectId("Default"));
  Layers::LayerRecord record;
  record.pageName.Assign("MainMenuPage");
  record.controllerName.Assign("MenuPageController");
  // The layer is queued in slot 0 of the incoming table. Stepping the group brings it into the
  // active table, where the same slot is read after the loop.
  group->GetIncomingTable().Set(0, group->AcquireLayer(record, group->GetId()));
  Layers::LayerStateData data;
  const float step = 1.0f / 30.0f;
  int frame = 0;
  // At 1/30 second a frame, 120 frames allow four seconds of movie time. Step runs at the start of
  // each pass, and AreLayersEntered is asked only once Step returns true. On the pass that
  // succeeds, neither the player nor the manager is updated again.
  for (; frame < 120 && !(group->Step(data) && group->AreLayersEntered()); ++frame) {
    player.Update(step);
    manager->Update(step);
  }
  ASSERT_TRUE(group->AreLayersEntered()) << "the movie showed the page within " << frame << " frames";
  Layers::ViewLayer* layer = group->GetActiveTable().Get(0);
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(layer->GetView(), nullptr);
  EXPECT_STREQ(layer->GetView()->GetFlashFile()->GetName(), "Menu\\MainMenu.kzf");
  EXPECT_EQ(layer->GetState(), Layers::ViewLayer::kEntered);
  EXPECT_EQ(layer->GetView()->GetController(), layer->GetController());
  EXPECT_EQ(player.GetOpenFileCount(), 1);
  EXPECT_TRUE(layer->UsesSharedDataView()) << "the page names its data view";
  EXPECT_EQ(manager->GetSharedDataViewCount(), 1) << "the page factory took it from the layers";
  // Pointer equality shows that the view works on the shared instance itself and not on a second
  // one built from the same descriptor.
  EXPECT_EQ(layer->GetView()->GetModel(), manager->FindSharedDataViewOf(layer->GetView()->GetObjectId()));
  // This stops the test before the two indexed reads if too little was heard. More entries are
  // allowed, since the page may send further actions.
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0], "enter");
  EXPECT_EQ(heard[1], "VIEW_DISPLAYED") << "the movie showed the page to its controller";

  EXPECT_TRUE(group->CloseAllLayers());
  // Closing takes frames because the exit has to play, here up to 240 of them, or eight seconds.
  // Unlike the opening loop, this one never calls Step itself: updating the player and the manager
  // must be enough to reach the switching phase.
  for (frame = 0; frame < 240 && group->GetPhase() != Layers::LayerGroup::kPhaseSwitching; ++frame) {
    player.Update(step);
    manager->Update(step);
  }
  EXPECT_EQ(group->GetPhase(), Layers::LayerGroup::kPhaseSwitching) << "nothing left to close";
  EXPECT_EQ(player.GetOpenFileCount(), 0) << "the page played its exit and its movie closed";
  EXPECT_EQ(group->GetOwnedLayerCount(), 0);
  EXPECT_EQ(manager->GetSharedDataViewCount(), 0) << "closing the page let go of its data view";
  // The vector is a local of this test, so the global pointer is cleared before it goes out of
  // scope.
  g_heard = nullptr;
}

// The spectator's, comparison and sprint-season pages write into the data views the game folder ships.
TEST_F(LayerPageTest, TheShippedOnlinePageDataViewsHoldWhatTheirPagesWrite) {
  CPageFactory* factory = CPageFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  Widgets::RegisterWidgetClasses();
  ASSERT_TRUE(factory->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
  // No player or layer is involved here: the views are built from the descriptors alone, and the
  // unique_ptr owns each result.
  std::unique_ptr<Widgets::DataView::IModel> body(factory->CreateDataViewById(CObjectId("SpectatorBodyDataView")));
  std::unique_ptr<Widgets::DataView::IModel> menu(factory->CreateDataViewById(CObjectId("SpectatorMenuDataView")));
  ASSERT_NE(body, nullptr);
  ASSERT_NE(menu, nullptr);
  // dynamic_cast turns null into null, so a missing path and a node that isn't an array both end
  // at the ASSERTs below.
  auto* points = dynamic_cast<Widgets::DataView::IArrayModel*>(body->FindByPath("Points"));
  auto* players = dynamic_cast<Widgets::DataView::IArrayModel*>(body->FindByPath("Players"));
  ASSERT_NE(points, nullptr);
  ASSERT_NE(players, nullptr);
  EXPECT_EQ(points->GetCount(), 12u) << "a dot for each rider the snapshots place";
  // The player rows are sized by the test. Two rows make index 1 valid, which the "Players/1/..."
  // paths below rely on.
  players->Resize(2);
  ASSERT_NE(players->GetItem(1), nullptr);
  // Numbers in a path are zero-based indices, so "Points/11" is the last of the twelve points.
  for (const char* path : {"Points/11/Position", "Points/11/Visible", "Points/0/State", "Players/1/Name", "Players/1/Number",
                           "Players/1/State", "MapImg", "NumPlayers", "MaxPlayers", "StartingIndex", "FocusIndex"}) {
    EXPECT_NE(body->FindByPath(path), nullptr) << path;
  }
  for (const char* path : {"DropDownEnabled", "Buttons/1/State"}) EXPECT_NE(menu->FindByPath(path), nullptr) << path;

  // The comparison page's thirteen statistics with a value for each of the two players.
  std::unique_ptr<Widgets::DataView::IModel> comparison(factory->CreateDataViewById(CObjectId("OLPlayerInfoDV")));
  ASSERT_NE(comparison, nullptr);
  auto* rows = dynamic_cast<Widgets::DataView::IArrayModel*>(comparison->FindByPath("Comparisons"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->GetCount(), 13u);
  // Row 12 is the last of thirteen, and "Values/1" is the second player's value. Nothing is
  // resized here, so the shipped view must already hold two players.
  for (const char* path : {"Comparisons/12/Name", "Comparisons/12/Values/1/Value", "Players/1/Name", "Players/1/Level"}) {
    EXPECT_NE(comparison->FindByPath(path), nullptr) << path;
  }
  // These three are only checked for being creatable by name. EXPECT lets the loop go on, so one
  // run reports each name that fails.
  for (const char* name : {"OL_SprintSeasonLevelDataView", "SprintSeasonLevelUpDV", "OL_SprintSeasonInfoDataView"}) {
    std::unique_ptr<Widgets::DataView::IModel> made(factory->CreateDataViewById(CObjectId(name)));
    EXPECT_NE(made, nullptr) << name;
  }
}

}  // namespace layer_page_tests

#endif
