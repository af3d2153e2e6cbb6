// The quick race's selection pages on the game folder: the sample database read by the start-up
// work, the pages' data views made from the shipped page descriptors, the quick race's own choice
// module behind the main menu's selections. The category, official rider and track are chosen by list
// events through the event registry, as the pages' lists raise them, and the menus remember them for
// the next visit.
#include <gtest/gtest.h>

#include "db/DataBaseMng.h"
#include "flow/factory/FSMFactory.h"
#include "flow/layers/LayerManager.h"
#include "flow/modes/QuickRaceMacroController.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/options/PlayerChoice.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "modules/InitPhaseMacroController.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/services/PlayerProfileModule.h"
#include "screens/common/PageContract.h"
#include "screens/frontend/CategorySelectionControllers.h"
#include "screens/frontend/FrontendPages.h"
#include "screens/frontend/OfficialRiderSelectionController.h"
#include "screens/frontend/TrackSelectionControllers.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"

namespace {

// The same list drives the acquire loop in SetUp and the release loop in TearDown, so a view named
// here is always paired. A view that a test reads through Rows belongs in it.
const char* const kSelectionDataViews[] = {"CategoryListDataView",          "CategorySelectionContentDataView",
                                           "OfficialRiderSelListDataView",  "OfficialRiderSelContentDataView",
                                           "TrackSelListDataView",          "TrackSelContentDataView"};

// Pages made by the view controller factory are given back through MemDelete instead of
// unique_ptr's default delete. unique_ptr does not call the deleter on null, so an empty
// SelectionPage is fine to return or reset.
struct SelectionPageDeleter {
  void operator()(ViewController* page) const { MemDelete(page); }
};
using SelectionPage = std::unique_ptr<ViewController, SelectionPageDeleter>;

class QuickRaceSelectionTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    startuptest::GameImagesTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // tested again before the game work starts.
    if (IsSkipped() || HasFatalFailure()) return;
    m_init = new CInitPhaseMacroController(nullptr);
    ASSERT_TRUE(m_init->StartGameWork());
    Widgets::RegisterWidgetClasses();
    ASSERT_TRUE(Widgets::Descriptors::CPageFactory::GetInstance()->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
    // Enter creates pages by class name, so the controllers have to be registered before the first
    // test step.
    RegisterFrontendPageControllers(CFSMFactory::GetInstance());
    // The pages' views share these data views while the pages are up.
    for (const char* name : kSelectionDataViews) {
      // The id "Selection" is the second half of the pair; ReleaseSharedDataView must get the same
      // two ids.
      ASSERT_NE(Layers::LayerManager::GetInstance()->AcquireSharedDataView(CObjectId(name), CObjectId("Selection")), nullptr)
          << name;
    }
  }
  void TearDown() override {
    // Teardown runs against the order of SetUp: the shared views go first, while the start-up
    // controller, the factory and the database still exist.
    for (const char* name : kSelectionDataViews) {
      Layers::LayerManager::GetInstance()->ReleaseSharedDataView(CObjectId(name), CObjectId("Selection"));
    }
    delete m_init;
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    DB::DestroyDataBase();
    startuptest::GameImagesTest::TearDown();
  }

  // The mode travels to the page in the creation arguments, which is how a page reaches the quick
  // race whose choice it edits. The mode must therefore outlive the returned page.
  static SelectionPage Enter(const char* className, CMacroController* mode) {
    ViewControllerCreationArgs args;
    args.macroController = mode;
    SelectionPage page(CFSMFactory::GetInstance()->CreateViewController(CObjectId(className), args));
    if (page != nullptr) page->OnEnter();
    return page;
  }
  // Items count from zero, so item 1 is the second row. The parameter lives on this stack frame
  // and is valid only while RaiseEvent runs.
  static void List(const char* path, const char* list, int item) {
    Widgets::ListEventParam param;
    param.m_szName = list;
    param.m_iItem = item;
    EventRegistry::GetInstance()->RaiseEvent(path, Widgets::ListEventParam::GetMetadata(), &param);
  }
  // A missing array counts as 0 rows, so a comparison with a non-zero count fails with a readable
  // message.
  static unsigned Rows(const char* view, const char* array) {
    Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(Screens::FindDataView(view), array);
    return rows != nullptr ? rows->GetCount() : 0u;
  }

  CInitPhaseMacroController* m_init = nullptr;
};

TEST_F(QuickRaceSelectionTest, CategoryRiderAndTrackChosenOnThePagesAreTheQuickRacesChoiceAndAreRemembered) {
  if (IsSkipped() || HasFatalFailure()) return;
  // The main menu's side of the chain: what the menus remember, the players' pads.
  CMacroController menu(nullptr);
  // Declared before the module that takes its address, so it is destroyed after it.
  GameData::UIPlayerSelections remembered;
  UIPlayerSelectionsModule selections(&remembered);
  PlayerProfileModule pads;
  ASSERT_TRUE(menu.AddModule(&selections));
  ASSERT_TRUE(menu.AddModule(&pads));
  {
    QuickRaceMacroController quick(nullptr);
    // The pointer belongs to this quick race and must not be used past the end of this block.
    IPlayerChoices* choices = FindModuleOf<IPlayerChoices>(&quick);
    ASSERT_NE(choices, nullptr);

    SelectionPage category = Enter("CategorySelectionMainController", &quick);
    ASSERT_EQ(Rows("CategoryListDataView", "CategoriesButtons"), 2u);
    ASSERT_EQ(Rows("CategorySelectionContentDataView", "CategoriesContents"), 2u);
    List(Screens::kListItemChanged, "CategoryList", 1);
    List(Screens::kListItemSelected, "CategoryList", 1);
    // The page is destroyed before the choice is read, which shows that the choice is held outside
    // the page. The assert is fatal because the rider steps build on this category.
    category.reset();
    ASSERT_EQ(*choices->GetCategoryId(), CObjectId("MX2"));

    SelectionPage rider = Enter("OfficialRiderSelectionController", &quick);
    ASSERT_EQ(Rows("OfficialRiderSelListDataView", "RidersName"), 4u);
    List(Screens::kListItemChanged, "RiderList", 1);
    List(Screens::kListItemSelected, "RiderList", 1);
    rider.reset();

    SelectionPage track = Enter("TrackSelectionController", &quick);
    ASSERT_EQ(Rows("TrackSelContentDataView", "Tracks"), 2u);
    // No change event comes first here: row 0 is confirmed directly.
    List(Screens::kListItemSelected, "TrackList", 0);
    track.reset();

    EXPECT_EQ(*choices->GetCategoryId(), CObjectId("MX2"));
    EXPECT_EQ(choices->GetRosterId(), CObjectId("ROSTER_MX2"));
    EXPECT_EQ(choices->GetPilotId(0), CObjectId("PIL_22"));
    EXPECT_EQ(GameData::GetPilotVehicleId(choices->GetPilotId(0)), CObjectId("VEH_KESTREL_450")) << "his bike";
    EXPECT_EQ(choices->GetTrackId(), CObjectId("SampleTrack"));
    EXPECT_EQ(choices->GetWeekendId(), CObjectId("WE_SAMPLETRACK"));
    EXPECT_EQ(selections.GetCategoryId(), CObjectId("MX2"));
    EXPECT_EQ(selections.GetSelectedPilotId(CObjectId("MX2")), CObjectId("PIL_22"));
    // The menus' GetTrackId yields the weekend id WE_SAMPLETRACK, whereas the quick race's method
    // of the same name yields SampleTrack.
    EXPECT_EQ(selections.GetTrackId(), CObjectId("WE_SAMPLETRACK"));
  }
  {
    // The next quick race: the pages open on what was chosen.
    QuickRaceMacroController quick(nullptr);
    SelectionPage category = Enter("CategorySelectionMainController", &quick);
    // This quick race is a new object, so index 1 can only come from what outlived the first
    // block.
    EXPECT_EQ(static_cast<CategorySelectionMainController&>(*category).GetCurrentIndex(), 1);
    List(Screens::kListItemSelected, "CategoryList", 1);
    category.reset();
    SelectionPage rider = Enter("OfficialRiderSelectionController", &quick);
    EXPECT_EQ(static_cast<OfficialRiderSelectionController&>(*rider).GetCurrentIndex(), 1);
    // The rider page is still open here. Locals die in reverse order, so both pages go before the
    // mode they were given.
    SelectionPage track = Enter("TrackSelectionController", &quick);
    EXPECT_EQ(static_cast<TrackSelectionController&>(*track).GetCurrentIndex(), 0);
  }
  // The modules are locals declared after the menu and die before it, so they are taken out while
  // all are alive.
  menu.RemoveModule(&pads);
  menu.RemoveModule(&selections);
}

}  // namespace
