// The selection pages over the sample database and the real choice modules: the category and rider
// mode pages, the official rider and team pages and the track pages. The data views have the shapes
// the page descriptors give them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "db/RaceLookups.h"
#include "flow/macro/MacroController.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/tests/SampleDbTest.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/options/DefaultOptionsModule.h"
#include "modules/options/DefaultRaceOptionsModule.h"
#include "gamedata/options/Options.h"
#include "gamedata/common/PilotLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/WeekendRecords.h"
#include <fstream>
#include <sstream>
#include "modules/profile/MyZEProfileModule.h"
#include "modules/services/PlayerProfileModule.h"
#include "screens/frontend/CategorySelectionControllers.h"
#include "screens/frontend/ChampionshipController.h"
#include "screens/frontend/EditChampionshipController.h"
#include "screens/frontend/OfficialRiderSelectionController.h"
#include "screens/frontend/TeamSelectionController.h"
#include "screens/frontend/TrackSelectionControllers.h"
#include "screens/tests/PageTestSupport.h"
#include "flow/modes/RealEventsMacroController.h"
#include "screens/race/RaceMainControllers.h"
#include "modules/game/RealEventsModule.h"

namespace {

using pagetest::Labels;
using pagetest::ValueAt;

// The profile's unlock and "new" marks, set by the test.
class TestProfile : public MyZEProfileModule {
 public:
  // The base receives a null pointer. The overrides below answer from this object's own sets and
  // team id and never call the base, so a test controls these answers by editing the fields
  // directly.
  TestProfile() : MyZEProfileModule(nullptr) {}
  // The set holds the exceptions: an item is unlocked unless its key is listed, so a fresh profile
  // has everything unlocked and a test names just the items it wants locked.
  bool IsItemUnlocked(const CObjectId& item) override { return locked.count(item.ToUInt64()) == 0; }
  bool IsItemNew(const CObjectId& item) override { return fresh.count(item.ToUInt64()) != 0; }
  // Marking an item twice, or clearing one that was not marked, leaves the set as it was. The
  // pages call this when the player browses off a row, and the tests read the result back through
  // IsItemNew.
  void SetItemNew(const CObjectId& item, bool value) override {
    if (value) {
      fresh.insert(item.ToUInt64());
    } else {
      fresh.erase(item.ToUInt64());
    }
  }
  CObjectId GetRiderTeam() const override { return riderTeam; }
  void SetRiderTeam(const CObjectId& team) override { riderTeam = team; }
  // Both sets hold the 64-bit form of an id. A test must insert ToUInt64() of the id, because that
  // is the form the lookups above compare.
  std::set<KIV::uint64> locked;
  std::set<KIV::uint64> fresh;
  CObjectId riderTeam;
};

// Only the riders' preview list of the 3D resources.
class PreviewOnlyResources : public Resources3dModule {};

// Each shape string is a list of "name:type" fields, where square brackets hold the fields of one
// array row and braces those of a nested record. The tests reach a field by path, so
// "CategoriesButtons/1/Name" is the Name of the second row. A uint field is read back as unsigned
// and an int field as int.
constexpr const char* kCategoryList = "CategoriesButtons:[Name:text,IsLocked:bool],StartingIndex:int";
constexpr const char* kCategoryContent =
    "CategoriesContents:[Image:string,Description:text,Title:text,TeamsCount:uint,RidersCount:uint],CurrentCategoryIndex:uint";
// FocusIndex is an input here: a test sets it before the page enters, and the page works out
// StartingIndex from it and the current index.
constexpr const char* kRiderList = "RidersName:[Name:text,IsNew:bool,IsLocked:bool],CurrentRiderIndex:int,StartingIndex:int,FocusIndex:int";
constexpr const char* kRiderContent =
    "Riders:[Name:text,BikeImage:string,Perf:int,Team:text,Bike:text,ConstructorLogo:string,Image:string,NationFlag:string,"
    "ID:id,Num:int,LevelToUnlock:uint,IsLocked:bool],CurrentRiderIndex:int";
// This is just the bracketed row, without a field name, so that the team tests can put it after
// "Teams:" in strings whose remaining fields differ.
constexpr const char* kTeamRow =
    "[Name:text,ID:id,BikeName:text,BikeImage:string,Performance:int,ConstructorLogo:string,IsNew:bool,LevelToUnlock:uint,"
    "IsLockedByLevel:bool,IsLocked:bool]";
// The list carries FocusIndex and StartingIndex, while the content view below has neither, so
// scrolling is checked on the list alone.
constexpr const char* kTrackList = "TracksName:[IsLocked:bool,Name:text],CurrentTrackIndex:int,StartingIndex:int,FocusIndex:int";
constexpr const char* kTrackContent =
    "UseMetersLengthUnit:bool,Tracks:[IsLocked:bool,FullName:text,Terrain:text,ShortName:text,TrackImage:string,Picture:string,"
    "TextTrackLength:text,Length:float,Flag:string],CurrentTrackIndex:int";

// Runs a page against real choice and selection modules, with a settable profile and a sink for
// the labels the page sends. The plain data objects are declared ahead of the modules that hold
// their addresses, and those ahead of the macro controller, so destruction in reverse order never
// leaves a holder with a dead object. A test arranges choices, marks and views first and then
// calls Enter, because the pages fill their views on entering.
class SelectionPagesTest : public gdtest::SampleDbTest {
 protected:
  // The base class goes first, since the pages and lookups work over its sample database. The game
  // mode is set last, once the module has a PlayerChoice to work on and the macro controller knows
  // the modules. A test that needs another mode sets it again before it enters the page.
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    choices.SetPlayerChoices(&choice);
    macro.AddModule(&selections);
    macro.AddModule(&choices);
    macro.AddModule(&pads);
    macro.AddModule(&profile);
    choices.SetGameMode(CObjectId("Official_QuickRace"));
  }
  // Modules leave in the reverse order of SetUp, while the members they live in still exist. The
  // factory singleton is then destroyed, so controllers that one test registers in it do not carry
  // over into the next, and the database goes last.
  void TearDown() override {
    macro.RemoveModule(&profile);
    macro.RemoveModule(&pads);
    macro.RemoveModule(&choices);
    macro.RemoveModule(&selections);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // Builds a page by class name and enters it; a page that could not be made comes back as null
  // without OnEnter being called. A test that must hand over view parameters cannot use this
  // helper, because they have to be set between the two steps.
  pagetest::PagePtr Enter(const char* className) {
    pagetest::PagePtr page = pagetest::MakePage(className, &macro, &sink);
    if (page != nullptr) page->OnEnter();
    return page;
  }
  // SetValueAt takes the address of the value, so this wrapper gives a literal a place to live for
  // the length of the call.
  void SetInt(Widgets::DataView::IModel* view, const char* path, int value) { view->SetValueAt<int>(path, &value); }

  // Storage behind the choices module. Some tests read or reset its fields directly to see or
  // prepare what the module works on.
  GameData::PlayerChoice choice;
  // Storage behind the selections module: what the player last picked, which pages use to restore
  // their current row.
  GameData::UIPlayerSelections remembered;
  DefaultPlayerChoicesModule choices;
  UIPlayerSelectionsModule selections{&remembered};
  PlayerProfileModule pads;
  TestProfile profile;
  CMacroController macro{nullptr};
  // Collects the labels the pages send. Nothing empties it between pages, so a test that checks
  // labels after several steps has to clear it itself.
  pagetest::LabelSink sink;
  pagetest::DataViews views;
};

// ---- category and rider mode

TEST_F(SelectionPagesTest, TheCategoryPageListsTheModesCategoriesAndRestoresTheRememberedOne) {
  Widgets::DataView::IModel* list = views.Add("CategoryListDataView", kCategoryList);
  Widgets::DataView::IModel* content = views.Add("CategorySelectionContentDataView", kCategoryContent);
  // The memory must be set before the page is entered, as the current row is picked during
  // OnEnter.
  selections.SetCategoryId(CObjectId("MX2"));
  pagetest::PagePtr page = Enter("CategorySelectionMainController");
  // The downcast relies on the class name given to Enter; the two must be kept in step.
  auto& categories = static_cast<CategorySelectionMainController&>(*page);
  ASSERT_EQ(categories.GetCategories().Count(), 2);
  EXPECT_EQ(categories.GetCategories()[0], CObjectId("MX1"));
  EXPECT_EQ(categories.GetCategories()[1], CObjectId("MX2"));
  ASSERT_EQ(pagetest::RowsOf(list, "CategoriesButtons"), 2u);
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(list, "CategoriesButtons/1/Name").GetKey(), CObjectId("CATEGORY_MX2_NAME"));
  EXPECT_FALSE(ValueAt<bool>(list, "CategoriesButtons/1/IsLocked"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(content, "CategoriesContents/1/Image"), KIV::TString<char>("Categories/MX2.dds"));
  // These counts come from the sample database: 23 riders in 4 teams for MX1, 4 riders in 3 teams
  // for MX2. Changing the sample rosters means changing these numbers and the rider page tests
  // that use the same rosters.
  EXPECT_EQ(ValueAt<unsigned>(content, "CategoriesContents/0/RidersCount"), 23u);
  EXPECT_EQ(ValueAt<unsigned>(content, "CategoriesContents/0/TeamsCount"), 4u);
  EXPECT_EQ(ValueAt<unsigned>(content, "CategoriesContents/1/RidersCount"), 4u);
  EXPECT_EQ(ValueAt<unsigned>(content, "CategoriesContents/1/TeamsCount"), 3u);
  // The remembered category is current.
  EXPECT_EQ(categories.GetCurrentIndex(), 1);
  EXPECT_EQ(ValueAt<unsigned>(content, "CurrentCategoryIndex"), 1u);
  // The category list view has no FocusIndex field, so nothing is subtracted and the list starts
  // at the current row, 1.
  EXPECT_EQ(ValueAt<int>(list, "StartingIndex"), 1);
}

// In each case the player starts on MX1 and picks row 1, MX2. Only the destination differs: the
// profile's second stored id for a custom rider, a named value for a team of interest, and the
// player's choice otherwise. The checks also look at places that must stay untouched, so a page
// that wrote to two of them would be noticed.
TEST_F(SelectionPagesTest, SelectingACategoryChoosesTheFocusedOneWhereTheViewParametersSay) {
  views.Add("CategoryListDataView", kCategoryList);
  views.Add("CategorySelectionContentDataView", kCategoryContent);
  struct Case {
    const char* name;
    bool myZE;
    bool teamInterest;
  } cases[] = {{"next race", false, false}, {"team interest", false, true}, {"custom rider", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The choice, the memory, the named values and the profile's stored id are shared by the
    // cases. Resetting them here keeps the result of an earlier case from passing as the result of
    // this one.
    choice.SetCategoryId(CObjectId("MX1"));
    selections.SetCategoryId(CObjectId("MX1"));
    selections.ClearValues();
    profile.SetSecondStoredId(CObjectId(""));
    ViewParams params;
    KIV::GVariant flag;
    flag.SetBool(c.myZE);
    SetViewParam(params, "IsMyZE", flag);
    flag.SetBool(c.teamInterest);
    SetViewParam(params, "IsTeamInterest", flag);
    // The page is built without Enter because OnEnter must already see the parameters. They are
    // declared before the page in this scope, so they also outlive it.
    pagetest::PagePtr page = pagetest::MakePage("CategorySelectionMainController", &macro, &sink);
    page->SetParams(&params);
    page->OnEnter();
    pagetest::Change("CategoryList", 1);
    // An item past the rows is no focus: the last valid one stays.
    pagetest::Change("CategoryList", 2);
    // This picks the row that the valid focus change named. The out-of-range change to item 2 came
    // in between and must not have disturbed it.
    pagetest::Select("CategoryList", 1);
    KIV::GVariant interest;
    // The return value tells whether the named value exists at all, which separates "not stored"
    // from "stored as an empty id".
    const bool held = selections.GetValue(CObjectId("TeamInterestCategory"), interest);
    if (c.myZE) {
      EXPECT_EQ(profile.GetSecondStoredId(), CObjectId("MX2"));
      EXPECT_FALSE(held);
      EXPECT_EQ(*choices.GetCategoryId(), CObjectId("MX1"));
    } else if (c.teamInterest) {
      ASSERT_TRUE(held);
      EXPECT_EQ(interest.GetId(), CObjectId("MX2"));
      EXPECT_EQ(*choices.GetCategoryId(), CObjectId("MX1"));
    } else {
      // The ordinary path updates three things together: the category of the choice, the
      // remembered category and the roster. The roster id shows that the choice followed the new
      // category and was not left on the MX1 riders.
      EXPECT_EQ(*choices.GetCategoryId(), CObjectId("MX2"));
      EXPECT_EQ(selections.GetCategoryId(), CObjectId("MX2"));
      EXPECT_EQ(choices.GetRosterId(), CObjectId("ROSTER_MX2"));
    }
    EXPECT_TRUE(sink.labels.empty()) << "the page sends no label";
  }
}

TEST_F(SelectionPagesTest, AModeWithoutCategoriesGivesEmptyListsAndIndexZero) {
  Widgets::DataView::IModel* list = views.Add("CategoryListDataView", kCategoryList);
  Widgets::DataView::IModel* content = views.Add("CategorySelectionContentDataView", kCategoryContent);
  // Replaces the mode set by SetUp. It has to happen before Enter, since the page reads the mode's
  // categories while entering.
  choices.SetGameMode(CObjectId("GM_TIME_ATTACK"));
  pagetest::PagePtr page = Enter("CategorySelectionMainController");
  EXPECT_EQ(pagetest::RowsOf(list, "CategoriesButtons"), 0u);
  EXPECT_EQ(pagetest::RowsOf(content, "CategoriesContents"), 0u);
  EXPECT_EQ(ValueAt<unsigned>(content, "CurrentCategoryIndex"), 0u);
  // With no rows, even item 0 is out of range, so this selection must pass without reading a
  // category.
  pagetest::Select("CategoryList", 0);
  EXPECT_EQ(*choices.GetCategoryId(), choice.CategoryId) << "nothing to choose";
}

TEST_F(SelectionPagesTest, TheRiderModePageShowsTheCategoryLogosAndChoosesTheCustomRider) {
  Widgets::DataView::IModel* modes = views.Add("RiderModeSelContentDataView", "RiderModeContents:[Image:string],CurrentRiderModeIndex:uint");
  Widgets::DataView::IModel* info = views.Add("CategoryInfoDataView", "CategoryId:id");
  choices.SetCategoryId(CObjectId("MX2"));
  pagetest::PagePtr page = Enter("RiderModeSelectionController");
  // The view is created with an empty array, and the page itself grows it to the two rows it
  // needs, official and custom. The paths below would not exist otherwise.
  ASSERT_EQ(pagetest::RowsOf(modes, "RiderModeContents"), 2u) << "fewer than two rows are corrected";
  EXPECT_EQ(ValueAt<KIV::TString<char>>(modes, "RiderModeContents/0/Image"), KIV::TString<char>("Categories/MX2_Official.dds"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(modes, "RiderModeContents/1/Image"), KIV::TString<char>("Categories/MX2_Custom.dds"));
  pagetest::Change("RiderModeList", 1);
  EXPECT_EQ(ValueAt<unsigned>(modes, "CurrentRiderModeIndex"), 1u);
  // Item 4 lies outside the two modes, so the index stays at the 1 set just above.
  pagetest::Change("RiderModeList", 4);
  EXPECT_EQ(ValueAt<unsigned>(modes, "CurrentRiderModeIndex"), 1u) << "no third mode";
  // The choice is made by a named action, not by selecting a list row. Argument 0 in the check
  // below is the player whose rider is set.
  pagetest::Act(*page, "CUSTOM_RIDER_SELECTED");
  EXPECT_EQ(choices.GetPilotId(0), CObjectId("CUSTOM_PILOT"));
  EXPECT_TRUE(sink.labels.empty());

  // The online page ignores the custom rider.
  choices.SetPilotId(CObjectId("PIL_21"), 0);
  // The rider was put back to a known roster rider first. Otherwise the custom rider left over
  // from the first page would hide whether this page had ignored the action.
  pagetest::PagePtr online = Enter("OL_RiderModeSelectionController");
  pagetest::Act(*online, "CUSTOM_RIDER_SELECTED");
  EXPECT_EQ(choices.GetPilotId(0), CObjectId("PIL_21"));

  // This page publishes the current category in its own view, so it can be checked here with the
  // MX2 chosen at the start.
  pagetest::PagePtr category = Enter("CategoryInfoController");
  EXPECT_EQ(ValueAt<CObjectId>(info, "CategoryId"), CObjectId("MX2"));
}

TEST_F(SelectionPagesTest, ThreeRiderModeRowsStayThree) {
  Widgets::DataView::IModel* modes = views.Add("RiderModeSelContentDataView", "RiderModeContents:[Image:string],CurrentRiderModeIndex:uint");
  // The resize comes before the page is entered, so OnEnter meets an array that is already larger
  // than it needs. Two rows are a minimum, not a fixed size: smaller arrays grow, larger ones are
  // kept.
  Screens::FindArrayChild(modes, "RiderModeContents")->Resize(3);
  choices.SetCategoryId(CObjectId("MX1"));
  pagetest::PagePtr page = Enter("RiderModeSelectionController");
  EXPECT_EQ(pagetest::RowsOf(modes, "RiderModeContents"), 3u);
  EXPECT_EQ(ValueAt<KIV::TString<char>>(modes, "RiderModeContents/1/Image"), KIV::TString<char>("Categories/MX1_Custom.dds"));
}

// ---- official rider

TEST_F(SelectionPagesTest, TheOfficialRiderPageListsTheRosterAndChoosesTheRiderWithHisBike) {
  Widgets::DataView::IModel* list = views.Add("OfficialRiderSelListDataView", kRiderList);
  Widgets::DataView::IModel* content = views.Add("OfficialRiderSelContentDataView", kRiderContent);
  choices.SetCategoryId(CObjectId("MX2"));
  // The marks go in before Enter because the rows copy them while being filled. In the MX2 roster
  // PIL_21 is row 0, PIL_22 row 1 and PIL_23 row 2, which is where the checks below look for them.
  profile.locked.insert(CObjectId("PIL_23").ToUInt64());
  profile.fresh.insert(CObjectId("PIL_21").ToUInt64());
  pagetest::PagePtr page = Enter("OfficialRiderSelectionController");
  auto& riders = static_cast<OfficialRiderSelectionController&>(*page);
  ASSERT_EQ(riders.GetRiders().Count(), 4);
  EXPECT_EQ(pagetest::RowsOf(list, "RidersName"), 4u);
  EXPECT_EQ(ValueAt<CObjectId>(content, "Riders/1/ID"), CObjectId("PIL_22"));
  EXPECT_EQ(ValueAt<int>(content, "Riders/1/Num"), 17);
  // Team, bike, maker logo and flag are not stored in the row's rider id; the page resolves each
  // of them from the rider's records. Checking all of them on row 1 covers every one of those
  // lookups.
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(content, "Riders/1/Team").GetKey(), CObjectId("TEAM_KESTREL_MX2_NAME"));
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(content, "Riders/1/Bike").GetKey(), CObjectId("VEH_KESTREL_450_NAME"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(content, "Riders/1/ConstructorLogo"), KIV::TString<char>("Makers/Kestrel.dds"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(content, "Riders/1/NationFlag"), KIV::TString<char>("Nations/Brennland_Big.dds"));
  EXPECT_TRUE(ValueAt<bool>(list, "RidersName/0/IsNew"));
  // A level-locked rider shows locked in both views, and the showroom refuses him.
  EXPECT_TRUE(ValueAt<bool>(list, "RidersName/2/IsLocked"));
  EXPECT_TRUE(ValueAt<bool>(content, "Riders/2/IsLocked"));
  EXPECT_FALSE(ValueAt<bool>(content, "Riders/0/IsLocked"));

  // Focus moves from row 0 to row 1. Leaving a row, not entering it, is what clears its "new"
  // mark.
  pagetest::Change("RiderList", 1);
  EXPECT_EQ(ValueAt<int>(list, "CurrentRiderIndex"), 1);
  EXPECT_FALSE(profile.IsItemNew(CObjectId("PIL_21"))) << "browsing on marks the left rider seen";
  pagetest::Select("RiderList", 1);
  // Confirming writes the rider twice: as the choice of player 0 and as the remembered rider of
  // this category. The second is what a later visit to the page restores.
  EXPECT_EQ(choices.GetPilotId(0), CObjectId("PIL_22"));
  EXPECT_EQ(selections.GetSelectedPilotId(CObjectId("MX2")), CObjectId("PIL_22"));
  // The bike is not asked from the choice but looked up through the chosen rider, so storing the
  // rider is enough to settle the vehicle.
  EXPECT_EQ(DB::FindVehicle(GameData::GetPilotVehicleId(choices.GetPilotId(0)))->m_Key, CObjectId("VEH_KESTREL_450"));

  // Focus alone is allowed on the locked row 2. The refusal comes with the showroom action, and it
  // must leave neither a label nor a named value behind.
  pagetest::Change("RiderList", 2);
  pagetest::Act(*page, "GOTO_SHOWROOM");
  EXPECT_TRUE(sink.labels.empty()) << "a locked rider is not shown";
  KIV::GVariant shown;
  EXPECT_FALSE(selections.GetValue(CObjectId("ShowroomPilot"), shown));
}

TEST_F(SelectionPagesTest, BackFromTheShowroomTheShownRiderIsCurrentOnceThenTheRememberedOne) {
  Widgets::DataView::IModel* list = views.Add("OfficialRiderSelListDataView", kRiderList);
  views.Add("OfficialRiderSelContentDataView", kRiderContent);
  PreviewOnlyResources resources;
  // This module is a local of the test, so it must be removed again before the end of the body;
  // the fixture's TearDown knows nothing of it.
  macro.AddModule(&resources);
  choices.SetCategoryId(CObjectId("MX1"));
  // PIL_02 is row 1 of the MX1 roster. This stays the remembered rider for the whole test, since
  // no row is ever confirmed with Select.
  selections.SetSelectedPilotId(CObjectId("PIL_02"), CObjectId("MX1"));
  {
    // Each block is one visit to the page: the page is destroyed at the closing brace, and only
    // the modules and views carry anything over to the next visit.
    pagetest::PagePtr page = Enter("OfficialRiderSelectionController");
    EXPECT_EQ(static_cast<OfficialRiderSelectionController&>(*page).GetCurrentIndex(), 1) << "the remembered rider";
    // The preview records: one per rider, the current one followed.
    const MenuSelectionData& preview = resources.GetMenuRiders();
    // One preview record per rider of the roster, so this number must match the 23 riders counted
    // on the category page.
    ASSERT_EQ(preview.RiderData.Count(), 23);
    EXPECT_EQ(preview.RiderData[3].CategoryId, CObjectId("MX1"));
    EXPECT_EQ(preview.SelectionIndex, 1);
    // The preview follows the focus straight away, without a confirmation. Row 4 is PIL_05, the
    // rider the showroom is then asked to show.
    pagetest::Change("RiderList", 4);
    EXPECT_EQ(preview.SelectionIndex, 4);
    pagetest::Act(*page, "GOTO_SHOWROOM");
    EXPECT_EQ(sink.labels, (Labels{"SHOWROOM"}));
    KIV::GVariant shown;
    ASSERT_TRUE(selections.GetValue(CObjectId("ShowroomPilot"), shown));
    EXPECT_EQ(shown.GetId(), CObjectId("PIL_05"));
  }
  {
    pagetest::PagePtr page = Enter("OfficialRiderSelectionController");
    // The showroom's rider, row 4, wins over the remembered one, row 1. Entering also consumes the
    // named value, so the preference holds for a single visit.
    EXPECT_EQ(static_cast<OfficialRiderSelectionController&>(*page).GetCurrentIndex(), 4);
    KIV::GVariant shown;
    EXPECT_FALSE(selections.GetValue(CObjectId("ShowroomPilot"), shown)) << "the named values are cleared";
  }
  {
    // With focus at 3 and the current row at 1, the list must start at 1 - 3 = -2. Adding the 23
    // riders gives 21, so the list wraps round and row 1 still lands on the focused place.
    SetInt(list, "FocusIndex", 3);
    pagetest::PagePtr page = Enter("OfficialRiderSelectionController");
    // Row 1 is current again because the previous visit cleared the showroom's rider and left only
    // the memory of PIL_02.
    EXPECT_EQ(static_cast<OfficialRiderSelectionController&>(*page).GetCurrentIndex(), 1);
    EXPECT_EQ(ValueAt<int>(list, "StartingIndex"), 21) << "1 - 3 wrapped into 23 riders";
  }
  macro.RemoveModule(&resources);
}

TEST_F(SelectionPagesTest, ARememberedRiderOutsideTheRosterLeavesTheFirstCurrent) {
  views.Add("OfficialRiderSelListDataView", kRiderList);
  views.Add("OfficialRiderSelContentDataView", kRiderContent);
  choices.SetCategoryId(CObjectId("MX2"));
  // The memory is kept per category, and this one names a rider who is not among the four of MX2.
  // The search finds nothing and the page falls back to row 0.
  selections.SetSelectedPilotId(CObjectId("PIL_04"), CObjectId("MX2"));
  pagetest::PagePtr page = Enter("OfficialRiderSelectionController");
  EXPECT_EQ(static_cast<OfficialRiderSelectionController&>(*page).GetCurrentIndex(), 0);
  // PIL_23 is neither the first nor the last row, so a selection clamped to either end would show
  // up as a different rider.
  choices.SetPilotId(CObjectId("PIL_23"), 0);
  pagetest::Select("RiderList", -1);
  // The rows run from 0 to 3, so -1 and 4 are the nearest items beyond each end.
  pagetest::Select("RiderList", 4);
  EXPECT_EQ(choices.GetPilotId(0), CObjectId("PIL_23")) << "items outside the rows are not taken";
}

// ---- team

TEST_F(SelectionPagesTest, TheTeamPageRestoresTheShownTeamAndStoresTheConfirmedOne) {
  // Both views get the same shape, so a difference between them, such as the short name in one and
  // the full name in the other, comes from the page and not from the layout.
  const std::string fields = std::string("CurrentCategory:id,PreferPicNumber:bool,Teams:") + kTeamRow +
                             ",RiderInfo:{Name:text,ID:id},CurrentIndex:uint,StartingIndex:int,FocusIndex:int";
  Widgets::DataView::IModel* list = views.Add("TeamSelectionDV", fields);
  Widgets::DataView::IModel* content = views.Add("TeamSelectionContentDV", fields);
  choices.SetCategoryId(CObjectId("MX1"));
  // Two sources compete here: the remembered team is row 0 and the showroom's team row 1. Giving
  // them different rows makes it visible which one the page prefers.
  selections.SetSelectedTeamId(CObjectId("TEAM_VORTA"), CObjectId("MX1"));
  KIV::GVariant shown;
  shown.SetId(CObjectId("TEAM_KESTREL"));
  selections.SetValue(CObjectId("ShowroomTeam"), shown);
  profile.fresh.insert(CObjectId("TEAM_KESTREL").ToUInt64());
  pagetest::PagePtr page = Enter("TeamSelectionController");
  auto& teams = static_cast<TeamSelectionController&>(*page);
  ASSERT_EQ(pagetest::RowsOf(list, "Teams"), 4u);
  // The list shows the team's short name and the content view its full name, although both fields
  // are called Name.
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(list, "Teams/0/Name").GetKey(), CObjectId("TEAM_VORTA_SHORT"));
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(content, "Teams/0/Name").GetKey(), CObjectId("TEAM_VORTA_NAME"));
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(list, "Teams/1/BikeName").GetKey(), CObjectId("VEH_KESTREL_450_NAME"));
  EXPECT_EQ(ValueAt<CObjectId>(list, "CurrentCategory"), CObjectId("MX1"));
  EXPECT_EQ(teams.GetCurrentIndex(), 1) << "the team shown in the showroom, over the remembered one";

  pagetest::Change("TeamList", 0);
  // The mark was copied into the row on entry, so it is not enough to clear it in the profile: the
  // page has to write the row again when focus leaves it.
  EXPECT_FALSE(ValueAt<bool>(list, "Teams/1/IsNew")) << "the team browsed away from is seen";
  EXPECT_EQ(ValueAt<unsigned>(content, "CurrentIndex"), 0u);
  // Confirming a team stores it in the profile as the rider's team and in the memory for this
  // category, and drops the showroom's named values.
  pagetest::Select("TeamList", 0);
  EXPECT_EQ(profile.GetRiderTeam(), CObjectId("TEAM_VORTA"));
  EXPECT_EQ(selections.GetSelectedTeamId(CObjectId("MX1")), CObjectId("TEAM_VORTA"));
  EXPECT_FALSE(selections.GetValue(CObjectId("ShowroomTeam"), shown)) << "the named values are cleared";

  // "GOTO_SHOWROOM" shows the list's "CurrentIndex" row with the custom rider; a locked team is refused.
  unsigned one = 1;
  // The page's own focus is on row 0 after the change above. Writing 1 into the view separates the
  // two, so the KESTREL seen below proves which index the action reads.
  list->SetValueAt<unsigned>("CurrentIndex", &one);
  // The lock is added after the page has filled its rows as unlocked. The action is still refused,
  // so the lock is asked of the profile at that moment and not taken from the row.
  profile.locked.insert(CObjectId("TEAM_KESTREL").ToUInt64());
  pagetest::Act(*page, "GOTO_SHOWROOM");
  EXPECT_TRUE(sink.labels.empty());
  EXPECT_FALSE(selections.GetValue(CObjectId("ShowroomTeam"), shown));
  // Clearing the lock and repeating the same action shows that the lock alone had stopped it.
  profile.locked.clear();
  pagetest::Act(*page, "GOTO_SHOWROOM");
  EXPECT_EQ(sink.labels, (Labels{"SHOWROOM"}));
  ASSERT_TRUE(selections.GetValue(CObjectId("ShowroomTeam"), shown));
  EXPECT_EQ(shown.GetId(), CObjectId("TEAM_KESTREL"));
  ASSERT_TRUE(selections.GetValue(CObjectId("ShowroomPilot"), shown));
  EXPECT_EQ(shown.GetId(), CObjectId("CUSTOM_PILOT"));
}

TEST_F(SelectionPagesTest, ALockedTeamCanBeBrowsedButNotConfirmed) {
  // The shape leaves out the category, the rider information and StartingIndex. The page must
  // still work with a view that lacks these fields.
  const std::string fields = std::string("Teams:") + kTeamRow + ",CurrentIndex:uint,FocusIndex:int";
  views.Add("TeamSelectionDV", fields);
  views.Add("TeamSelectionContentDV", fields);
  choices.SetCategoryId(CObjectId("MX1"));
  // With no showroom team and no remembered team, the team stored in the profile decides the
  // current row.
  profile.riderTeam = CObjectId("TEAM_VORTA");
  profile.locked.insert(CObjectId("TEAM_KESTREL").ToUInt64());
  pagetest::PagePtr page = Enter("TeamSelectionController");
  EXPECT_EQ(static_cast<TeamSelectionController&>(*page).GetCurrentIndex(), 0) << "the rider's own team";
  pagetest::Change("TeamList", 1);
  // The focus change before this goes through, but the confirmation is refused as a whole: the
  // checks below find both the profile's team and the category memory unchanged.
  pagetest::Select("TeamList", 1);
  EXPECT_EQ(profile.GetRiderTeam(), CObjectId("TEAM_VORTA"));
  EXPECT_EQ(selections.GetSelectedTeamId(CObjectId("MX1")), CObjectId());
}

TEST_F(SelectionPagesTest, WithoutARememberedTeamTheLastUnlockedOneIsCurrent) {
  const std::string fields = std::string("Teams:") + kTeamRow + ",CurrentIndex:uint,FocusIndex:int";
  views.Add("TeamSelectionDV", fields);
  views.Add("TeamSelectionContentDV", fields);
  choices.SetCategoryId(CObjectId("MX1"));
  // The rows are VORTA 0, KESTREL 1, ORSK 2 and PELLA 3. The search runs from the end: with PELLA
  // locked it stops at 2, with VORTA locked it still stops at 3, and with all four locked it finds
  // nothing and gives 0.
  struct Case {
    const char* name;
    std::vector<const char*> locked;
    int expected;
  } cases[] = {{"all unlocked", {}, 3}, {"the last locked", {"TEAM_PELLA"}, 2}, {"the first locked", {"TEAM_VORTA"}, 3},
               {"all locked", {"TEAM_VORTA", "TEAM_KESTREL", "TEAM_ORSK", "TEAM_PELLA"}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile is shared by the cases, so the locks of the previous one have to go before the
    // new ones are added.
    profile.locked.clear();
    for (const char* team : c.locked) profile.locked.insert(CObjectId(team).ToUInt64());
    pagetest::PagePtr page = Enter("TeamSelectionController");
    EXPECT_EQ(static_cast<TeamSelectionController&>(*page).GetCurrentIndex(), c.expected);
  }
}

// ---- track

class TrackPagesTest : public SelectionPagesTest {
 protected:
  // The base SetUp must come first. Both track views are then added for every test of this
  // fixture, so they are in place before a test enters the page.
  void SetUp() override {
    SelectionPagesTest::SetUp();
    list = views.Add("TrackSelListDataView", kTrackList);
    content = views.Add("TrackSelContentDataView", kTrackContent);
  }
  // Takes the page holder by reference and gives back a view of the same object; ownership stays
  // with the test's variable.
  TrackSelectionController& Track(pagetest::PagePtr& page) { return static_cast<TrackSelectionController&>(*page); }
  Widgets::DataView::IModel* list = nullptr;
  Widgets::DataView::IModel* content = nullptr;
};

TEST_F(TrackPagesTest, TheChampionshipsWeekendsAreListedWithTheirLocksAndLengths) {
  choices.SetCategoryId(CObjectId("MX2"));
  pagetest::PagePtr page = Enter("TrackSelectionController");
  // The rows are the weekends of the championship of the chosen category, not all tracks of the
  // database, so the category has to be set before Enter.
  ASSERT_EQ(Track(page).GetWeekends().Count(), 2);
  EXPECT_EQ(Track(page).GetWeekends()[1], CObjectId("WE_KESTREL_RIDGE"));
  EXPECT_FALSE(ValueAt<bool>(list, "TracksName/0/IsLocked"));
  EXPECT_TRUE(ValueAt<bool>(list, "TracksName/1/IsLocked"));
  EXPECT_TRUE(ValueAt<bool>(content, "Tracks/1/IsLocked"));
  EXPECT_TRUE(ValueAt<bool>(content, "UseMetersLengthUnit")) << "metres without an options module";
  EXPECT_FLOAT_EQ(ValueAt<float>(content, "Tracks/0/Length"), 1200.0f);
  // The length is a plain number in the chosen unit: 1609 here in metres. The next test reads the
  // same track in miles.
  EXPECT_FLOAT_EQ(ValueAt<float>(content, "Tracks/1/Length"), 1609.0f);
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(content, "Tracks/1/TextTrackLength").GetKey(), CObjectId("LENGTH_PARAM"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(content, "Tracks/1/Flag"), KIV::TString<char>("Nations/Brennland_Big.dds"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(content, "Tracks/0/Flag"), KIV::TString<char>("Nations/Aldoria_Big.dds"));
  // Row 1 is locked and row 0 is not, so the first available row is also the first row. With
  // nothing remembered, this is the page's default.
  EXPECT_EQ(Track(page).GetCurrentIndex(), 0) << "the first available track";
}

TEST_F(TrackPagesTest, AMileIsShownAsAboutOneWithTheMilesUnit) {
  GameData::Options options;
  // The module keeps the address of the options, so they are declared first and outlive it. Both
  // are locals, which is why the module is removed at the end of the test.
  DefaultOptionsModule optionsModule(&options);
  macro.AddModule(&optionsModule);
  // The unit is set before the page enters, because the lengths are converted while the rows are
  // filled.
  optionsModule.SetMeterUnit(false);
  choices.SetCategoryId(CObjectId("MX2"));
  pagetest::PagePtr page = Enter("TrackSelectionController");
  EXPECT_FALSE(ValueAt<bool>(content, "UseMetersLengthUnit"));
  // A mile is 1609.344 metres, so 1609 / 1609.344 is about 0.9998. That is within the tolerance of
  // 0.001 but not equal to 1.
  EXPECT_NEAR(ValueAt<float>(content, "Tracks/1/Length"), 1.0f, 0.001f);
  // The text key is the same for both units, so the unit flag and the number are what tell metres
  // from miles.
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(content, "Tracks/1/TextTrackLength").GetKey(), CObjectId("LENGTH_PARAM"));
  macro.RemoveModule(&optionsModule);
}

TEST_F(TrackPagesTest, ALockedRememberedWeekendIsRestoredAndTakenWhenSelected) {
  choices.SetCategoryId(CObjectId("MX2"));
  // The remembered weekend is row 1, which is locked. The default rule would have chosen row 0, so
  // a current index of 1 proves the memory was used in spite of the lock.
  selections.SetTrackId(CObjectId("WE_KESTREL_RIDGE"));
  SetInt(list, "FocusIndex", 1);
  pagetest::PagePtr page = Enter("TrackSelectionController");
  EXPECT_EQ(Track(page).GetCurrentIndex(), 1);
  EXPECT_EQ(ValueAt<int>(list, "CurrentTrackIndex"), 1);
  EXPECT_EQ(ValueAt<int>(content, "CurrentTrackIndex"), 1);
  // Current row 1 less focus 1 gives 0, so no wrap is needed here.
  EXPECT_EQ(ValueAt<int>(list, "StartingIndex"), 0);
  pagetest::Change("TrackList", 2);
  EXPECT_EQ(Track(page).GetCurrentIndex(), 1) << "an item past the weekends is ignored";
  // Locked rows are not refused: the lock only shows.
  pagetest::Select("TrackList", 1);
  // Choosing a row sets both the weekend and the track that belongs to it, although the page lists
  // only weekends.
  EXPECT_EQ(choices.GetWeekendId(), CObjectId("WE_KESTREL_RIDGE"));
  EXPECT_EQ(choices.GetTrackId(), CObjectId("TRK_KESTREL_RIDGE"));
  pagetest::Change("TrackList", 0);
  pagetest::Select("TrackList", 0);
  EXPECT_EQ(choices.GetWeekendId(), CObjectId("WE_SAMPLETRACK"));
  EXPECT_EQ(choices.GetTrackId(), CObjectId("SampleTrack"));
  // Despite its name, this memory holds the id of a weekend and not that of the track, which is
  // why the test also fills it with a weekend id.
  EXPECT_EQ(selections.GetTrackId(), CObjectId("WE_SAMPLETRACK"));
}

// Runs the track page over a database in which no track is available, by changing the tracks file
// through the fixture's editing hook.
class NoAvailableTrackTest : public TrackPagesTest {
 protected:
  // Reads the whole file into memory, changes the text and writes it back to the same relative
  // path, so it depends on the working directory the base fixture has set up.
  void EditDatabase() override {
    std::ifstream in("Data/DB/DB_Tracks.xml");
    std::stringstream all;
    all << in.rdbuf();
    // The read stream is closed before the same file is opened again for writing with its content
    // cut to nothing.
    in.close();
    std::string xml = all.str();
    // Every search starts again at the front. The loop still ends, because a replaced entry no
    // longer matches and each pass removes one match.
    for (size_t at = xml.find("IsAvailable_Val=\"yes\""); at != std::string::npos; at = xml.find("IsAvailable_Val=\"yes\"")) {
      // 21 is the length of the searched text, quotes included. If the attribute or its value
      // changes, this number has to change with the two search strings.
      xml.replace(at, 21, "IsAvailable_Val=\"no\"");
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the method returns.
    std::ofstream("Data/DB/DB_Tracks.xml", std::ios::trunc) << xml;
  }
};

TEST_F(NoAvailableTrackTest, WithoutAnAvailableTrackTheFirstRowStaysAndTheMemoryIsNotRestored) {
  choices.SetCategoryId(CObjectId("MX2"));
  // This is the same memory that is restored in the test of the locked weekend. There one track
  // was available; here none is, so row 0 stays current and the memory is passed over.
  selections.SetTrackId(CObjectId("WE_KESTREL_RIDGE"));
  pagetest::PagePtr page = Enter("TrackSelectionController");
  EXPECT_EQ(Track(page).GetCurrentIndex(), 0);
  EXPECT_TRUE(ValueAt<bool>(list, "TracksName/0/IsLocked"));
}

TEST_F(TrackPagesTest, FocusThreeWithIndexOneOfTenWeekendsStartsAtEight) {
  SetInt(list, "FocusIndex", 3);
  // 1 - 3 gives -2, and -2 + 10 gives 8. The function is called directly, as the sample
  // championship has only two weekends and no page could show ten.
  EXPECT_EQ(Screens::ComputeStartingIndex(list, 1, 10), 8);
}

TEST_F(TrackPagesTest, TheTrackPreviewShowsTheChosenWeekend) {
  Widgets::DataView::IModel* preview = views.Add("TrackPreviewDataView", "Session:text,TracksName:text,Flag:string");
  DefaultRaceOptionsModule raceOptions;
  // A local module again, added for this page only and removed before the body ends.
  macro.AddModule(&raceOptions);
  choices.SetCategoryId(CObjectId("MX1"));
  // The preview follows the weekend in the player's choice. The test expects the name of that
  // weekend's track and the flag of the track's nation, so two lookups stand between this id and
  // the view.
  choices.SetWeekendId(CObjectId("WE_ALDORIA"));
  pagetest::PagePtr page = Enter("TrackPreviewController");
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(preview, "TracksName").GetKey(), CObjectId("TRK_ALDORIA_HILLS_NAME"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(preview, "Flag"), KIV::TString<char>("Nations/Aldoria_Big.dds"));
  macro.RemoveModule(&raceOptions);
}


// ---- real events

// The real events' list page over the mode's own table of the sample database: a row per event with
// its name, category, track, rider and its three targets as its kind shows them (times, or places),
// the focused and the selected row taken as the player's event.
TEST_F(SelectionPagesTest, TheRealEventsPageShowsEachEventAndTakesTheOneThePadChooses) {
  Widgets::DataView::IModel* content = views.Add(
      "RealEventsContentDV",
      "Items:[EventName:text,CategoryName:text,TrackName:text,RiderName:text,RiderNumber:int,RiderImg:string,"
      "IsTarvexRider:bool,GoldValue:text,SilverValue:text,BronzeValue:text,TextInfo:text],EventCount:uint,CurrentIndex:int");
  Widgets::DataView::IModel* buttons = views.Add("CommonButtonListDataView", "Buttons:[Text:text]");
  // This mode is a macro controller of its own, and the page is given it in place of the
  // fixture's. The events module checked below is reached through it. It is declared before the
  // page and so outlives it.
  RealEventsMacroController mode(nullptr);
  // The page is made by class name, so its controller must be registered with the factory first.
  // TearDown destroys that factory again.
  RegisterRacePageControllers(CFSMFactory::GetInstance());
  pagetest::PagePtr page = pagetest::MakePage("RealEventsMainController", &mode, &sink);
  ASSERT_NE(page, nullptr);
  page->OnEnter();
  ASSERT_EQ(ValueAt<unsigned>(content, "EventCount"), 3u);
  ASSERT_EQ(pagetest::RowsOf(content, "Items"), 3u);
  ASSERT_EQ(pagetest::RowsOf(buttons, "Buttons"), 3u);
  // The buttons are labelled with the track of the event, not with its name; the event's name
  // appears in the content rows.
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(buttons, "Buttons/2/Text").GetKey(), CObjectId("TRK_SAMPLE_NAME"));
  struct Row {
    const char* name;
    const char* rider;
    const char* info;
  };
  // The rows in the order of the events table: a time event, an opponent event and a position
  // event. The info strings are compared as text keys, so they must match to the letter.
  const Row rows[3] = {{"RE_SAMPLE_SPRINT_NAME", "PIL_05", "Beat the Time !"},
                       {"RE_SAMPLE_DUEL_NAME", "PIL_12", "Beat your opponent !"},
                       {"RE_SAMPLE_MUD_NAME", "PIL_18", "Reach the position"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string row = "Items/" + std::to_string(i) + "/";
    EXPECT_EQ(ValueAt<TextLib::TextEntry>(content, (row + "EventName").c_str()).GetKey(), CObjectId(rows[i].name));
    EXPECT_EQ(ValueAt<TextLib::TextEntry>(content, (row + "CategoryName").c_str()).GetKey(), CObjectId("CATEGORY_MX1_NAME"));
    EXPECT_EQ(ValueAt<TextLib::TextEntry>(content, (row + "TrackName").c_str()).GetKey(), CObjectId("TRK_SAMPLE_NAME"));
    // The expected name, number and picture are read from the rider's record, so edits to the
    // sample riders do not break this test as long as the ids stay.
    const DB::IPilot* rider = GameData::FindPilot(CObjectId(rows[i].rider));
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(ValueAt<TextLib::TextEntry>(content, (row + "RiderName").c_str()).GetKey(), rider->GetCompleteName().GetKey());
    EXPECT_EQ(ValueAt<int>(content, (row + "RiderNumber").c_str()), rider->GetNumber());
    EXPECT_EQ(ValueAt<KIV::TString<char>>(content, (row + "RiderImg").c_str()), rider->GetPictureImage());
    EXPECT_FALSE(ValueAt<bool>(content, (row + "IsTarvexRider").c_str()));
    EXPECT_EQ(ValueAt<TextLib::TextEntry>(content, (row + "TextInfo").c_str()).GetKey(), CObjectId(rows[i].info));
  }
  // Times for the time and opponent events, places for the position event.
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(content, "Items/0/GoldValue").GetKey(), CObjectId("TIME_FORMAT"));
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(content, "Items/1/BronzeValue").GetKey(), CObjectId("TIME_FORMAT"));
  // The position event has no format key to look for: its three targets are the places 1, 3 and 5,
  // held in the text as integers.
  EXPECT_TRUE(ValueAt<TextLib::TextEntry>(content, "Items/2/GoldValue").HoldsInt(1));
  EXPECT_TRUE(ValueAt<TextLib::TextEntry>(content, "Items/2/SilverValue").HoldsInt(3));
  EXPECT_TRUE(ValueAt<TextLib::TextEntry>(content, "Items/2/BronzeValue").HoldsInt(5));

  // The list's focus starts on the first event; moving it moves the page's index and the choice, and
  // the pad's OK on a row takes that row. Another list's events change nothing.
  IRealEventsModule& events = mode.GetRealEvents();
  EXPECT_EQ(events.GetSelectedRealEvent(), 0);
  // Moving the focus is already a choice: both the view's index and the selected event become 2
  // without a confirmation.
  pagetest::Change("RealEventButtonList", 2);
  EXPECT_EQ(ValueAt<int>(content, "CurrentIndex"), 2);
  EXPECT_EQ(events.GetSelectedRealEvent(), 2);
  pagetest::Select("RealEventButtonList", 1);
  // A selection changes the chosen event but does not move the focus, so the view's CurrentIndex
  // is still 2 at the end of the test while the event is 1.
  EXPECT_EQ(events.GetSelectedRealEvent(), 1);
  // Item 0 differs from both current values, so a page that failed to compare the list's name
  // would be caught by the two checks below.
  pagetest::Select("TrackList", 0);
  pagetest::Change("TrackList", 0);
  EXPECT_EQ(events.GetSelectedRealEvent(), 1);
  EXPECT_EQ(ValueAt<int>(content, "CurrentIndex"), 2);
}

// ---- the championship's calendar

constexpr const char* kCalendar =
    "ClassLogoImageName:string,ContentData:[State:string,NationFlagImageName:string,TrackImageName:string,TrackName:text]";

// The category's calendar is shown row by row as far as the view has rows, and handed whole to the
// player's choice with its championship; without a category the page shows and hands nothing.
TEST_F(SelectionPagesTest, TheCalendarShowsTheCategorysWeekendsAndHandsThemToTheChoice) {
  // The number shown is the smaller of weekends and rows: two weekends in 14 rows show 2, the same
  // two in 1 row show 1, and an unknown category has none to show.
  struct Case {
    const char* category;
    unsigned rows;
    int shown;
  } cases[] = {{"MX2", 14, 2}, {"MX2", 1, 1}, {"NO_SUCH_CATEGORY", 14, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.category << ", " << c.rows << " row(s)");
    // The views are made anew for each case, so neither the row count nor the row contents of an
    // earlier case remain.
    pagetest::DataViews calendarViews;
    Widgets::DataView::IModel* view = calendarViews.Add("ChampionshipSelectionContentData", kCalendar);
    Screens::FindArrayChild(view, "ContentData")->Resize(c.rows);
    // Emptied before each entry; otherwise the unknown category, which hands over nothing, would
    // seem to have handed over the calendar of the case before it.
    choice.m_ChampionshipWeekends.Clear();
    choice.ChampionshipId = CObjectId();
    choices.SetCategoryId(CObjectId(c.category));
    pagetest::PagePtr page = Enter("ChampionshipController");
    const auto& calendar = static_cast<ChampionshipController&>(*page);
    EXPECT_EQ(calendar.GetShownCount(), c.shown);
    KIV::CGrowableArray<CObjectId> handed;
    choices.GetIdList(handed);
    if (c.shown == 0) {
      EXPECT_EQ(handed.Count(), 0);
      EXPECT_TRUE(choices.GetChampionshipId().IsEmpty());
      // There is no first weekend to look at in this case, so the checks that index the list are
      // skipped.
      continue;
    }
    ASSERT_EQ(handed.Count(), 2) << "every weekend, shown or not";
    EXPECT_EQ(handed[1], CObjectId("WE_KESTREL_RIDGE"));
    EXPECT_EQ(choices.GetChampionshipId(), DB::GetCategoryChampionshipId(CObjectId("MX2")));
    EXPECT_FALSE(ValueAt<KIV::TString<char>>(view, "ClassLogoImageName").IsEmpty());
    EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "ContentData/0/State"), KIV::TString<char>("State_Default"));
    // The expected picture is found the way the data is linked, from weekend to track to nation
    // picture, so the test does not repeat the file name.
    EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "ContentData/0/NationFlagImageName"),
              KIV::TString<char>(DB::FindTrack(DB::FindWeekend(handed[0])->m_Track)->m_NationPicture));
    EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "ContentData/0/TrackName").GetKey(),
              DB::FindTrack(DB::FindWeekend(handed[0])->m_Track)->m_Name.GetKey());
    handed.Free();
  }
}

// ---- the championship's editor

class EditorPageTest : public SelectionPagesTest {
 protected:
  // Gives the grid its full number of rows before any page is opened over it, and chooses MX1,
  // whose tracks the editor then offers.
  void SetUp() override {
    SelectionPagesTest::SetUp();
    view = views.Add("ChampionshipSelectionContentData",
                     "ClassLogoImageName:string,DropDownEnabled:bool,ActualDropDown:string,"
                     "DropDown_Tracks:{ItemData:[Text:text,Response:string,Image:string]},"
                     "ContentData:[State:string,NationFlagImageName:string,TrackImageName:string,TrackName:text]");
    Screens::FindArrayChild(view, "ContentData")->Resize(EditChampionshipController::kSlots);
    choices.SetCategoryId(CObjectId("MX1"));
  }
  // The page over a player's choice of these weekends.
  EditChampionshipController& Open(std::initializer_list<const char*> weekends) {
    // The calendar goes through the choices module, because the editor reads its starting grid
    // from there on entering. Open must therefore be called for every new calendar.
    KIV::CGrowableArray<CObjectId> list;
    for (const char* weekend : weekends) list.PushBack(CObjectId(weekend));
    choices.SetIdList(list);
    list.Free();
    // The page is kept in the fixture so that Select and Act work on the same one. The returned
    // reference points into it and is good only until the next Open replaces it.
    page = Enter("EditChampionshipController");
    return static_cast<EditChampionshipController&>(*page);
  }
  // Calls the controller directly with the grid's name and the slot, so it stands for the player's
  // OK on that slot. The drop-down's answers go through Act instead.
  void Select(int slot) {
    Widgets::ListEventParam param;
    param.m_szName = "TrackGrid";
    param.m_iItem = slot;
    static_cast<EditChampionshipController&>(*page).OnItemSelected(param);
  }
  // The slots as weekend names, "-" for an empty one, up to the last filled.
  std::string Slots(const EditChampionshipController& editor) const {
    // Writes the grid as one letter per slot, so that a whole edit can be compared as a short
    // string. Any weekend other than the two known ones shows as "?", which keeps a wrong id from
    // passing unnoticed.
    std::string text;
    for (int i = 0; i < editor.GetSlots().Count(); ++i) {
      const CObjectId& key = editor.GetSlots()[i];
      text += key == CObjectId("WE_ALDORIA") ? "A" : key == CObjectId("WE_BRENNLAND") ? "B" : key == CObjectId("Empty") ? "-" : "?";
    }
    // Drops the free slots at the end: a grid of A, B and twelve free slots gives "AB". If no slot
    // is filled, the search returns npos, and npos + 1 wraps to 0, which gives the empty string.
    return text.substr(0, text.find_last_not_of('-') + 1);
  }
  // Reads the state the view shows for a row, which is apart from the slots the controller holds.
  std::string State(int row) const {
    return ValueAt<KIV::TString<char>>(view, ("ContentData/" + std::to_string(row) + "/State").c_str()).c_str();
  }
  Widgets::DataView::IModel* view = nullptr;
  pagetest::PagePtr page;
};

// The grid takes the choice's calendar (an unknown or empty entry leaves its slot empty, a list
// longer than the grid is cut) and offers the category's tracks in the track list.
TEST_F(EditorPageTest, TheGridShowsTheChosenCalendarAndTheListTheCategorysTracks) {
  EditChampionshipController& editor =
      Open({"WE_BRENNLAND", "NO_SUCH_WEEKEND", "WE_ALDORIA", "WE_ALDORIA", "WE_ALDORIA", "WE_ALDORIA", "WE_ALDORIA",
            "WE_ALDORIA", "WE_ALDORIA", "WE_ALDORIA", "WE_ALDORIA", "WE_ALDORIA", "WE_ALDORIA", "WE_ALDORIA", "WE_BRENNLAND"});
  // Fifteen entries went in and the grid has fourteen slots, so the final WE_BRENNLAND is cut. The
  // unknown weekend keeps its place as a gap in slot 1; loading does not pack the grid.
  EXPECT_EQ(Slots(editor), "B-AAAAAAAAAAAA");
  EXPECT_EQ(editor.GetAvailable().Count(), 2);
  // The number in the response is the row's index in the offered list. The page gets this string
  // back as an action and finds the track by it.
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "DropDown_Tracks/ItemData/1/Response"), KIV::TString<char>("Track_1"));
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "DropDown_Tracks/ItemData/1/Text").GetKey(),
            DB::FindTrack(CObjectId("TRK_BRENNLAND_QUARRY"))->m_Name.GetKey());
  EXPECT_EQ(State(0), "State_Default");
  // Loading a calendar, even with entries dropped, does not count as an edit, so the player could
  // leave without being asked.
  EXPECT_FALSE(editor.IsModified());
}

// Each walk from the two weekends of the category's calendar: the slots after it, whether the
// drop-down is still open and what the page sent its state.
TEST_F(EditorPageTest, EditsKeepTheFilledSlotsPackedFromTheFirst) {
  // One input of the player. The slot is selected first and the action follows, and either half
  // can be left out with -1 or null.
  struct Step {
    int select;          // a grid slot to select, or -1
    const char* action;  // an action after it, or null
  };
  // Every walk starts from "AB". Inserting Track_1 at slot 0 puts B in front and moves the rest
  // along, giving "BAB". Slot 2 is the first free one, so selecting it opens the track list with
  // no CHANGE before it, while slot 5 opens nothing. Removing slot 0 twice goes from "AB" to "B"
  // to an empty grid, after which a start sends no label.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* slots;
    bool open;
    Labels labels;
  } cases[] = {
      {"change the first to the second track", {{0, nullptr}, {-1, "CHANGE"}, {-1, "Track_1"}}, "BB", false, {}},
      {"insert the second track before the first", {{0, nullptr}, {-1, "INSERT"}, {-1, "Track_1"}}, "BAB", false, {}},
      {"the first free slot opens the track list", {{2, nullptr}, {-1, "Track_0"}}, "ABA", false, {}},
      {"the first free slot takes the second track", {{2, nullptr}, {-1, "Track_1"}}, "ABB", false, {}},
      {"a slot after a free one opens nothing", {{5, nullptr}, {-1, "Track_0"}}, "AB", false, {}},
      {"remove the first: the second moves up", {{0, nullptr}, {-1, "REMOVE"}}, "B", false, {}},
      {"add fills the first free slot with the first track", {{1, nullptr}, {-1, "ADD"}}, "ABA", false, {}},
      {"a track response past the list or not a number changes no slot",
       {{0, nullptr}, {-1, "CHANGE"}, {-1, "Track_2"}, {0, nullptr}, {-1, "CHANGE"}, {-1, "Track_x"}, {-1, "Track_"}},
       "AB", true, {}},
      {"back from the list goes to its menu, then closes it", {{0, nullptr}, {-1, "CHANGE"}, {-1, "BACK"}}, "AB", true, {}},
      {"back twice from the menu's list leaves it closed", {{0, nullptr}, {-1, "CHANGE"}, {-1, "BACK"}, {-1, "BACK"}},
       "AB", false, {}},
      {"back on the unedited grid goes back", {{-1, "BACK"}}, "AB", false, {"BACK"}},
      {"start plays the grid", {{-1, "START_CHAMPIONSHIP"}}, "AB", false, {"START"}},
      {"an emptied grid does not start", {{0, nullptr}, {-1, "REMOVE"}, {0, nullptr}, {-1, "REMOVE"}, {-1, "START_CHAMPIONSHIP"}},
       "", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Labels from the previous walk would otherwise be counted in this one.
    sink.labels.clear();
    // A new page for each walk, so the grid, the menu level and the modified mark all start
    // afresh.
    EditChampionshipController& editor = Open({"WE_ALDORIA", "WE_BRENNLAND"});
    for (const Step& step : c.steps) {
      if (step.select >= 0) Select(step.select);
      if (step.action != nullptr) pagetest::Act(*page, step.action);
    }
    EXPECT_EQ(Slots(editor), c.slots);
    // A refused track answer keeps its list open, while an accepted one closes it, so this flag
    // tells the two apart even where the slots are equal.
    EXPECT_EQ(editor.IsDropDownOpen(), c.open);
    EXPECT_EQ(sink.labels, c.labels);
  }
}

// Opening a slot's menu restates the grid: the slot in focus, the others dimmed, the free slot
// that can take a track marked; closing gives the plain grid back.
TEST_F(EditorPageTest, TheDropDownRestatesEveryRow) {
  Open({"WE_ALDORIA", "WE_BRENNLAND"});
  // Slot 1 holds a weekend, so its menu opens with the change and insert entries, not the track
  // list that a free slot gets.
  Select(1);
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "ActualDropDown"), KIV::TString<char>("DropDown_ChangeInsert"));
  EXPECT_TRUE(ValueAt<bool>(view, "DropDownEnabled"));
  EXPECT_EQ(State(0), "State_Dis");
  EXPECT_EQ(State(1), "State_Focus");
  // Slot 2 is the first free slot. It is dimmed while the menu is open and becomes "State_Add"
  // once the menu closes.
  EXPECT_EQ(State(2), "State_EmptyDis");
  // One BACK is enough here, because the menu is at its first level; from the track list inside
  // it, two would be needed.
  pagetest::Act(*page, "BACK");
  EXPECT_FALSE(ValueAt<bool>(view, "DropDownEnabled"));
  EXPECT_EQ(State(1), "State_Default");
  EXPECT_EQ(State(2), "State_Add");
  // Only the first free slot is marked as able to take a track. Slot 3 lies behind it and stays
  // plainly empty, which keeps the filled slots without gaps.
  EXPECT_EQ(State(3), "State_Empty");
}

// Starting hands the whole grid, free slots as "Empty", and the edited championship's id to the
// choice; an edited grid asks before it is left.
TEST_F(EditorPageTest, StartHandsTheGridToTheChoiceAndLeavingAnEditAsksFirst) {
  EditChampionshipController& editor = Open({"WE_ALDORIA", "WE_BRENNLAND"});
  Select(0);
  pagetest::Act(*page, "INSERT");
  // The insertion turns "AB" into "BAB", so the list handed over below begins with BRENNLAND,
  // ALDORIA, BRENNLAND and goes on with free slots.
  pagetest::Act(*page, "Track_1");
  EXPECT_TRUE(editor.IsModified());
  pagetest::Act(*page, "START_CHAMPIONSHIP");
  KIV::CGrowableArray<CObjectId> handed;
  choices.GetIdList(handed);
  // The list has the full length of the grid and not just the three weekends, so whoever reads it
  // has to skip the "Empty" entries.
  ASSERT_EQ(handed.Count(), EditChampionshipController::kSlots);
  EXPECT_EQ(handed[0], CObjectId("WE_BRENNLAND"));
  EXPECT_EQ(handed[2], CObjectId("WE_BRENNLAND"));
  EXPECT_EQ(handed[3], CObjectId("Empty"));
  // The edited calendar goes under an id of its own, which keeps it apart from the category's
  // regular championship.
  EXPECT_EQ(choices.GetChampionshipId(), CObjectId("EDIT_CHAMPIONSHIP"));
  handed.Free();
  // Starting has already sent its label, so the sink is emptied to leave only what BACK sends.
  sink.labels.clear();
  pagetest::Act(*page, "BACK");
  // The test's state shows no dialog: the page then goes back rather than keep the player there.
  EXPECT_EQ(sink.labels, Labels{"BACK"});
}

}  // namespace
