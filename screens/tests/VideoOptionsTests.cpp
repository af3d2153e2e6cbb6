// The HUD options page: filled from the options module, following its lists, writing back on leaving.
#include <gtest/gtest.h>

#include "flow/macro/MacroController.h"
#include "gamedata/options/Options.h"
#include "modules/options/DefaultOptionsModule.h"
#include "screens/frontend/VideoOptionsController.h"
#include "screens/tests/PageTestSupport.h"
#include "widgets/dataview/IArrayModel.h"

namespace {

// Each option has a list of the values it can take, and the Options rows hold the index chosen in
// that list. The value itself is found by following the index into the list.
constexpr const char* kVideoOptionsView =
    "UnitsOfLengthValues:[BoolValue:bool],DirectionalHelpValues:[IDValue:id],PositionIndicatorValues:[BoolValue:bool],"
    "TimingValues:[BoolValue:bool],LapIndicatorValues:[BoolValue:bool],GaugeValues:[BoolValue:bool],"
    "RiderNameValues:[BoolValue:bool],InfoBoxValues:[BoolValue:bool],Options:[OptionId:string,CurrentIndex:uint]";

// The seven lists whose elements are a bool. The directional help is kept apart because its
// elements are ids and it has three of them.
const char* const kFlagLists[] = {"UnitsOfLengthValues", "PositionIndicatorValues", "TimingValues", "LapIndicatorValues",
                                  "GaugeValues",         "RiderNameValues",         "InfoBoxValues"};

class VideoOptionsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    macro.AddModule(&optionsModule);
    view = views.Add("VideoOptionsDV", kVideoOptionsView);
    // Each flag list offers "on" then "off"; the help list map, arrows, none.
    for (const char* list : kFlagLists) {
      Widgets::DataView::IArrayModel* values = Screens::FindArrayChild(view, list);
      values->Resize(2);
      // The order fixes what the indexes mean in all the tests: 0 is on and 1 is off.
      Screens::SetRowValue(values, 0, "BoolValue", true);
      Screens::SetRowValue(values, 1, "BoolValue", false);
    }
    Widgets::DataView::IArrayModel* help = Screens::FindArrayChild(view, "DirectionalHelpValues");
    help->Resize(3);
    const char* helps[] = {"MAP_HELP", "ARROWS_HELP", "NO_HELP"};
    for (unsigned i = 0; i < 3; ++i) Screens::SetRowValue(help, i, "IDValue", CObjectId(helps[i]));
    Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Options");
    // Only two of the eight options get a row here. The others can still be asked for through
    // GetCurrentIndex, as the first test does with the length unit.
    rows->Resize(2);
    Screens::SetRowValue(rows, 0, "OptionId", KIV::TString<char>("DIRECTIONAL_HELP_ID"));
    Screens::SetRowValue(rows, 1, "OptionId", KIV::TString<char>("LAP_INDICATOR_ID"));
    // These values decide the starting indexes: map help gives 0, lap indicator off gives 1,
    // metres on gives 0. They are set before Open because the page reads the module on entering.
    optionsModule.SetMapDirectional(true);
    optionsModule.SetArrowsDirectional(false);
    optionsModule.SetLapIndicator(false);
    optionsModule.SetMeterUnit(true);
  }
  void TearDown() override { macro.RemoveModule(&optionsModule); }
  // Each call replaces the page held by the fixture, so a reference returned earlier is no longer
  // valid after the next call.
  VideoOptionsController& Open() {
    page = pagetest::MakePage("VideoOptionsController", &macro, &sink);
    page->OnEnter();
    return static_cast<VideoOptionsController&>(*page);
  }

  GameData::Options options;
  DefaultOptionsModule optionsModule{&options};
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = nullptr;
  // Declared last so that it is destroyed first, while the macro controller, the label sink and
  // the views it works with still exist.
  pagetest::PagePtr page;
};

TEST_F(VideoOptionsPageTest, EnteringSelectsTheOptionsValuesInTheirLists) {
  VideoOptionsController& controller = Open();
  EXPECT_EQ(controller.GetCurrentIndex("DIRECTIONAL_HELP_ID"), 0u) << "map help is the first element";
  EXPECT_EQ(controller.GetCurrentIndex("LAP_INDICATOR_ID"), 1u) << "off";
  EXPECT_EQ(controller.GetCurrentIndex("LENGTH_UNITS_ID"), 0u);
  // The index is also written to the option's row, found by its OptionId: the lap indicator is row
  // 1 and its value is off, so both numbers are 1.
  EXPECT_EQ(pagetest::ValueAt<unsigned int>(view, "Options/1/CurrentIndex"), 1u);
  EXPECT_EQ(pagetest::ValueAt<unsigned int>(view, "Options/0/CurrentIndex"), 0u);
  EXPECT_FALSE(controller.HasChanges());
}

TEST_F(VideoOptionsPageTest, ConfirmingUnchangedOnlyGoesBack) {
  Open();
  // Were anything written, the lap indicator would follow this element's new value.
  Screens::SetRowValue(Screens::FindArrayChild(view, "LapIndicatorValues"), 1, "BoolValue", true);
  pagetest::Act(*page, "OK_PRESSED");
  EXPECT_EQ(sink.labels, pagetest::Labels{"BACK"});
  // The selected element now says on, but the option keeps its old value, so leaving without a
  // change wrote nothing.
  EXPECT_FALSE(optionsModule.GetLapIndicator());
}

TEST_F(VideoOptionsPageTest, AChangedLapIndicatorWritesEveryOptionAndAsksToSave) {
  VideoOptionsController& controller = Open();
  // The units list would write "off" too, were its element changed behind the page: all eight go back.
  Screens::SetRowValue(Screens::FindArrayChild(view, "UnitsOfLengthValues"), 0, "BoolValue", false);
  pagetest::Change("VideOptionsFocusChanged", 0);
  EXPECT_FALSE(controller.HasChanges()) << "the focus list is not an option";
  // The index goes from 1 to 0, from off to on, and this is what counts as a change.
  pagetest::Change("LAP_INDICATOR_ID", 0);
  ASSERT_TRUE(controller.HasChanges());
  // Going back with changes writes the options and asks to save, just as confirming does.
  pagetest::Act(*page, "BACK_PRESSED");
  EXPECT_EQ(sink.labels, pagetest::Labels{"SAVE_OPTIONS"});
  EXPECT_TRUE(optionsModule.GetLapIndicator());
  // The unit's index was never moved from 0, but the element there now holds false. The page thus
  // reads the value from the list at the moment of writing and not from what it loaded on
  // entering.
  EXPECT_FALSE(optionsModule.GetMeterUnit());
  EXPECT_TRUE(optionsModule.GetMapDirectional());
}

TEST_F(VideoOptionsPageTest, NoHelpSwitchesBothHelpsOffAndAStrayIndexSelectsNone) {
  // The index picks the help: 1 is the arrows and 2 is none. 7 lies beyond the three elements,
  // matches neither help and so switches both off.
  struct Case {
    int item;
    bool map, arrows;
  } cases[] = {{2, false, false}, {1, false, true}, {7, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    sink.labels.clear();
    // The previous case has written its result into the module, so the starting state is restored
    // before the page opens. It then begins at index 0 each time, and every case is a real change.
    optionsModule.SetMapDirectional(true);
    optionsModule.SetArrowsDirectional(false);
    Open();
    pagetest::Change("DIRECTIONAL_HELP_ID", c.item);
    pagetest::Act(*page, "OK_PRESSED");
    EXPECT_EQ(sink.labels, pagetest::Labels{"SAVE_OPTIONS"});
    EXPECT_EQ(optionsModule.GetMapDirectional(), c.map);
    EXPECT_EQ(optionsModule.GetArrowsDirectional(), c.arrows);
  }
  // Back after a confirmation dialog leaves without writing.
  sink.labels.clear();
  // The page is still the one from the last case, where a change was made, yet this action raises
  // only BACK and no request to save.
  pagetest::Act(*page, "BACK_CONFIRM");
  EXPECT_EQ(sink.labels, pagetest::Labels{"BACK"});
}

}  // namespace
