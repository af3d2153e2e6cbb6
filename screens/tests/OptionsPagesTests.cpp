// The options pages over the sample database and the real option modules: the hub and its
// description panel, race and realism, riding helps, gamma and camera, audio, the control scheme and
// motion pages. The data views have the shapes the page descriptors give them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/VEKSettings.h"
#include "db/RaceLookups.h"
#include "flow/macro/MacroController.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/tests/SampleDbTest.h"
#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"
#include "modules/input/ControllerScripts.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/options/DefaultOptionsModule.h"
#include "modules/options/DefaultRaceOptionsModule.h"
#include "modules/profile/MyZEProfileModule.h"
#include "screens/options/ControlSchemeControllers.h"
#include "screens/options/GammaCameraOptionsControllers.h"
#include "screens/options/OptionsPages.h"
#include "screens/options/RaceOptionsControllers.h"
#include "screens/options/RidingHelpsOptionsController.h"
#include "screens/tests/PageTestSupport.h"

namespace {

using pagetest::Labels;
using pagetest::ValueAt;

// Each descriptor names a view's fields with their types, and square brackets hold the fields of
// one array element. The names and types must match the paths and template arguments used in the
// tests, so LapsCountValue is filled and read as int.
constexpr const char* kRaceView =
    "RaceLengthValues:[PercentageValue:float,ForceIntLaps:bool,LapsCountValue:int],RaceSessionValues:[TextValue:text],"
    "AiDifficultyValues:[IntValue:int],Buttons:[ButtonID:string,CurrentIndex:uint]";
// TextValue of BikeDamageValues is a string here, not a text, because its rows carry preset keys
// such as DAMAGE_REAL that are matched with the stored preset. The rewinds use IntValue as uint,
// so they are filled with unsigned values.
constexpr const char* kRealismView =
    "TyreWearValues:[BoolValue:bool],RewindValues:[IntValue:uint],DisciplinaryFlagValues:[BoolValue:bool],"
    "BikeDamageValues:[TextValue:string],Options:[OptionId:string,CurrentIndex:uint,InfoText:text],OptionInfoText:text";
// Each option row nests its own list of texts, InfoTexts. FirstEnabledIndex, OptionInfoText,
// SimulationLevelValues and BrakesHelpValues are left unfilled by the fixture, since the page is
// expected to write them.
constexpr const char* kRidingView =
    "Options:[OptionId:string,Enabled:bool,CurrentIndex:uint,InfoTexts:[text]],SimulationLevelValues:[TextValue:text],"
    "BrakesHelpValues:[TextValue:text,IntValue:int],JointBrakesValues:[BoolValue:bool],RiderWeightValues:[BoolValue:bool],"
    "TransmissionValues:[BoolValue:bool],OptionInfoText:text,FirstEnabledIndex:uint";

// Overrides just the reset request and notes it in a flag, so a test can see that the page asked
// without a real career being reset. The base class gets a null pointer, as no stored profile
// takes part.
class TestCareerProfile : public MyZEProfileModule {
 public:
  TestCareerProfile() : MyZEProfileModule(nullptr) {}
  void SetNeedCareerReset(bool value) override { resetAsked = value; }
  bool resetAsked = false;
};

// Sends a slider move through the global event registry, so it reaches the open page as a listener
// and needs no reference to it. A page has to pick out its own sliders by name. The parameter is a
// local passed by address, so it is valid just for the duration of the call.
void ProgressEvent(const char* slider, float value) {
  Widgets::ProgressEventParam param;
  param.m_szName = slider;
  param.m_fValue = value;
  EventRegistry::GetInstance()->RaiseEvent(Screens::kProgressChanged, Widgets::ProgressEventParam::GetMetadata(), &param);
}

// T has to be the field's declared type: a uint field takes 3u, a string field a
// KIV::TString<char>. The value arrives as a copy, and the view is given that copy's address.
template <class T>
void Set(Widgets::DataView::IModel* view, const char* path, T value) {
  view->SetValueAt<T>(path, &value);
}

// Fills an array of records, one value per element at `field`.
template <class T>
void FillRows(Widgets::DataView::IModel* view, const char* array, const char* field, std::initializer_list<T> values) {
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, array);
  // A fatal assertion in a helper ends the helper and not the calling test. With a misspelt array
  // name the test therefore runs on with unfilled rows, and the array's name in the message tells
  // which call it was.
  ASSERT_NE(rows, nullptr) << array;
  // Resizing makes new elements: only a new count does.
  if (rows->GetCount() != values.size()) rows->Resize(static_cast<unsigned>(values.size()));
  unsigned i = 0;
  // Several calls build a row field by field. For RaceLengthValues the first call sizes the array
  // to three and writes the percentages; the next two find three rows already there and add their
  // own field, so the last row ends as 1.0, true, 12.
  for (const T& value : values) Screens::SetRowValue(rows, i++, field, value);
}

// Common ground for the page tests: real modules over plain records, a sink that collects the
// labels the pages raise, and the data views. Members are destroyed in reverse order of
// declaration, so the macro controller goes before the modules it points to, and each module
// before its record.
class OptionsPagesTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    // Pages are made by class name through this factory, so the registration has to come before
    // the first Enter.
    RegisterOptionsPageControllers(CFSMFactory::GetInstance());
    // The module needs its choice record before anything is chosen through it, so this precedes
    // SetGameMode and the category and weekend calls in the tests.
    choices.SetPlayerChoices(&choice);
    macro.AddModule(&choices);
    macro.AddModule(&options);
    macro.AddModule(&raceOptions);
    // The quick race is the mode whose two session sets the race page tests count on.
    choices.SetGameMode(CObjectId("Official_QuickRace"));
  }
  void TearDown() override {
    // Expects all three modules to be in place. A test that takes one out to play a missing module
    // or a restart therefore adds it back before it ends.
    macro.RemoveModule(&raceOptions);
    macro.RemoveModule(&options);
    macro.RemoveModule(&choices);
    // The factory is a singleton that outlives the fixture. Destroying it lets the next SetUp
    // register the controllers in a fresh one.
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // The data views and stored values must be ready before this call, because OnEnter fills the
  // view from them. A page that could not be made comes back as null without being entered. The
  // caller owns the page and ends it by letting the pointer go.
  pagetest::PagePtr Enter(const char* className) {
    pagetest::PagePtr page = pagetest::MakePage(className, &macro, &sink);
    if (page != nullptr) page->OnEnter();
    return page;
  }
  // Gives an empty string while no label has been raised, since back() on an empty list is
  // undefined. A comparison with an expected label then simply fails.
  std::string LastLabel() const { return sink.labels.empty() ? std::string() : sink.labels.back(); }

  GameData::PlayerChoice choice;
  DefaultPlayerChoicesModule choices;
  // Declared before the module that takes its address. Tests also read and write this record
  // directly, to tell what is stored from what the module has merely applied.
  GameData::Options record;
  DefaultOptionsModule options{&record};
  GameData::RaceOptions raceRecord;
  DefaultRaceOptionsModule raceOptions{&raceRecord};
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
};

// ---- hub

TEST_F(OptionsPagesTest, TheCareerResetAsksTheProfileAndIgnoresOtherActions) {
  TestCareerProfile profile;
  macro.AddModule(&profile);
  pagetest::PagePtr hub = Enter("OptionsController");
  ASSERT_NE(hub, nullptr);
  // An unrelated action goes first, so the flag seen later can be put down to the confirm action
  // alone.
  pagetest::Act(*hub, "BACK");
  EXPECT_FALSE(profile.resetAsked);
  // No voice-over module: the profile is reset all the same.
  pagetest::Act(*hub, "CONFIRM_RESET_CAREER");
  EXPECT_TRUE(profile.resetAsked);
  EXPECT_TRUE(sink.labels.empty()) << "the menu script moves on by itself";
  // The profile is a local that dies with this test body, before TearDown runs, so the macro
  // controller must not keep its pointer.
  macro.RemoveModule(&profile);
}

TEST_F(OptionsPagesTest, DescriptionsFollowTheFocusAndTheValueOfOptionsWithSeveralDescriptions) {
  Widgets::DataView::IModel* view = views.Add(
      "OptionContentDataView",
      "FocusChangedEvent:string,OptionContent:[OptionContentID:string,DescriptionList:[text]],ContextIndex:uint,"
      "DescriptionIndex:uint,Image:string");
  // The view itself names the list whose changes count as focus moves. The later change of
  // HubFocus is taken as a focus move for that reason, while changes under other names are matched
  // against the option ids.
  Set(view, "FocusChangedEvent", KIV::TString<char>("HubFocus"));
  Widgets::DataView::IArrayModel* content = Screens::FindArrayChild(view, "OptionContent");
  content->Resize(3);
  const char* ids[] = {"OneDescription", "TwoDescriptions", "NoDescriptions"};
  // One, two and no descriptions cover the cases that matter: an option's value can choose a
  // description just when there is more than one to choose from.
  const unsigned counts[] = {1, 2, 0};
  for (unsigned i = 0; i < 3; ++i) {
    Screens::SetRowValue(content, i, "OptionContentID", KIV::TString<char>(ids[i]));
    Screens::FindArrayChild(content->GetItem(i), "DescriptionList")->Resize(counts[i]);
  }
  choices.SetCategoryId(CObjectId("MX1"));
  pagetest::PagePtr page = Enter("OptionsContentController");
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(ValueAt<KIV::TString<char>>(view, "Image").IsEmpty()) << "the chosen category's logo";

  pagetest::Change("TwoDescriptions", 1);
  EXPECT_EQ(ValueAt<unsigned>(view, "DescriptionIndex"), 1u);
  // Both changes carry 0 while the index stands at 1, so a page that took either of them would
  // show 0 in the check below.
  pagetest::Change("OneDescription", 0);
  pagetest::Change("SomeOtherList", 0);
  EXPECT_EQ(ValueAt<unsigned>(view, "DescriptionIndex"), 1u) << "only the option with two descriptions chooses one";
  // Row 2 is the option with no descriptions. The context moves there, and the description index
  // falls from 1 back to 0 so that no index of the former option is carried over.
  pagetest::Change("HubFocus", 2);
  EXPECT_EQ(ValueAt<unsigned>(view, "ContextIndex"), 2u);
  EXPECT_EQ(ValueAt<unsigned>(view, "DescriptionIndex"), 0u) << "a new focus shows its option's first description";
}

TEST_F(OptionsPagesTest, AnImageAlreadySetIsKeptAndAPageWithoutContentListensToNothing) {
  Widgets::DataView::IModel* view = views.Add("OptionContentDataView", "OptionContent:[OptionContentID:string],Image:string");
  // The category chosen next has a logo of its own, as the test before shows, so the name
  // surviving proves that the page fills in an image just where there is none.
  Set(view, "Image", KIV::TString<char>("Options/Own.dds"));
  choices.SetCategoryId(CObjectId("MX1"));
  pagetest::PagePtr page = Enter("OptionsContentController");
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "Image"), KIV::TString<char>("Options/Own.dds"));
  // This view has no FocusChangedEvent field and its content array was given no rows, so there is
  // nothing to follow. The cast is unchecked and relies on the class name passed to Enter.
  EXPECT_FALSE(static_cast<OptionsContentController&>(*page).IsSubscribed());
}

// ---- race and realism

class RaceOptionsPageTest : public OptionsPagesTest {
 protected:
  // Sets up three race lengths, the last with its laps forced to 12, and stores values that are
  // not the first in their lists. A page that failed to look them up would open on index 0 and be
  // noticed.
  void SetUp() override {
    OptionsPagesTest::SetUp();
    view = views.Add("RaceOptionsListDataView", kRaceView);
    FillRows<float>(view, "RaceLengthValues", "PercentageValue", {0.5f, 0.75f, 1.0f});
    FillRows<bool>(view, "RaceLengthValues", "ForceIntLaps", {false, false, true});
    FillRows<int>(view, "RaceLengthValues", "LapsCountValue", {0, 0, 12});
    FillRows<int>(view, "AiDifficultyValues", "IntValue", {0, 1, 2, 3});
    // The strings serve twice: as row ids, by which the page finds the row for a current index,
    // and as the names of the change events raised in the tests. Both uses need exactly the same
    // spelling.
    FillRows<KIV::TString<char>>(view, "Buttons", "ButtonID",
                                 {KIV::TString<char>("RaceLenghtValueChanged"), KIV::TString<char>("AiDifficultyValueChanged")});
    choices.SetCategoryId(CObjectId("MX1"));
    choices.SetWeekendId(CObjectId("WE_BRENNLAND"));  // 6 laps
    raceOptions.SetRaceLengthPercentage(0.75f);
    raceOptions.SetAiDifficulty(2);
  }
  // Points to the view added in SetUp. The fixture's views hold it, so it is not freed here.
  Widgets::DataView::IModel* view = nullptr;
};

TEST_F(RaceOptionsPageTest, TheFillShowsTheStoredValuesAndTheLapsOfEachLengthOnTheChosenTrack) {
  pagetest::PagePtr page = Enter("RaceOptionsController");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ValueAt<unsigned>(view, "Buttons/0/CurrentIndex"), 1u) << "0.75 is the second length";
  EXPECT_EQ(ValueAt<unsigned>(view, "Buttons/1/CurrentIndex"), 2u);
  // The fill writes over the zeros set up for rows without forced laps, taking the weekend's laps
  // times the percentage, rounded up. Row 2 would come to 6 x 1.0 = 6, so its 12 shows that the
  // forced flag goes before the calculation.
  EXPECT_EQ(ValueAt<int>(view, "RaceLengthValues/0/LapsCountValue"), 3) << "6 x 0.5 = 3";
  EXPECT_EQ(ValueAt<int>(view, "RaceLengthValues/1/LapsCountValue"), 5) << "6 x 0.75 = 4.5, rounded up";
  EXPECT_EQ(ValueAt<int>(view, "RaceLengthValues/2/LapsCountValue"), 12) << "forced laps are the element's own";
  EXPECT_EQ(pagetest::RowsOf(view, "RaceSessionValues"), 2u) << "the quick race offers two session sets";
  // Nothing was changed since the page opened, so leaving needs no save.
  pagetest::Act(*page, "BACK_PRESSED");
  EXPECT_EQ(sink.labels, (Labels{"BACK"}));
}

TEST_F(RaceOptionsPageTest, AShortTrackGivesTheMinimumOfThreeLaps) {
  choices.SetCategoryId(CObjectId("MX2"));
  choices.SetWeekendId(CObjectId("WE_KESTREL_RIDGE"));  // 4 laps
  pagetest::PagePtr page = Enter("RaceOptionsController");
  // The two rows reach 3 by different ways: 4 x 0.5 = 2 is lifted to the minimum, while 4 x 0.75 =
  // 3 already meets it.
  EXPECT_EQ(ValueAt<int>(view, "RaceLengthValues/0/LapsCountValue"), 3) << "ceiling of 2 raised to 3";
  EXPECT_EQ(ValueAt<int>(view, "RaceLengthValues/1/LapsCountValue"), 3);
}

TEST_F(RaceOptionsPageTest, EachChangedValueIsSavedWithSaveOptions) {
  pagetest::PagePtr page = Enter("RaceOptionsController");
  // Taken before the change so the last check can show that the second set really differs from
  // what was stored. Without that, the test would pass even if the session were not written.
  const CObjectId before = raceOptions.GetWeekendSession();
  // The events carry list indices, not values. Index 0 stands for a percentage of 0.5, and index 3
  // for a difficulty of 3 because that list happens to run from 0 to 3.
  pagetest::Change("RaceLenghtValueChanged", 0);
  pagetest::Change("AiDifficultyValueChanged", 3);
  pagetest::Change("RaceSessionValueChanged", 1);
  pagetest::Act(*page, "OK_PRESSED");
  EXPECT_EQ(sink.labels, (Labels{"SAVE_OPTIONS"}));
  EXPECT_FLOAT_EQ(raceOptions.GetRaceLengthPercentage(), 0.5f);
  EXPECT_EQ(raceOptions.GetAiDifficulty(), 3);
  const auto& sets = static_cast<RaceOptionsController&>(*page).GetSessionSets();
  ASSERT_EQ(sets.Count(), 2);
  EXPECT_EQ(raceOptions.GetWeekendSession(), sets[1]);
  EXPECT_NE(before, sets[1]);
}

TEST_F(RaceOptionsPageTest, ForcedLapsAreWrittenWithTheirLengthAndAMoveBackIsNoChange) {
  pagetest::PagePtr page = Enter("RaceOptionsController");
  // The difficulty goes from its stored 2 to 0 and back. The page compares with the opening value
  // and does not count events, so this is no change; the event of a list it does not know leaves
  // it alone too.
  pagetest::Change("AiDifficultyValueChanged", 0);
  pagetest::Change("AiDifficultyValueChanged", 2);
  pagetest::Change("AnotherPagesList", 0);
  pagetest::Act(*page, "BACK_PRESSED");
  EXPECT_EQ(LastLabel(), "BACK");
  // The sink just records labels, so the page stays alive after BACK and can go on being used.
  // Here a plain back with a change pending saves at once, unlike on the realism page, which asks
  // first.
  pagetest::Change("RaceLenghtValueChanged", 2);
  pagetest::Act(*page, "BACK_PRESSED");
  EXPECT_EQ(LastLabel(), "SAVE_OPTIONS");
  EXPECT_FLOAT_EQ(raceOptions.GetRaceLengthPercentage(), 1.0f);
  // Six laps at full length would give 6, so 12 shows that the forced count was stored along with
  // the percentage.
  EXPECT_EQ(raceOptions.GetLapsCount(CObjectId("MX1"), CObjectId("WE_BRENNLAND")), 12);
  pagetest::Act(*page, "BACK_CONFIRM");
  EXPECT_EQ(LastLabel(), "BACK");
}

TEST_F(OptionsPagesTest, RealismSavesItsThreeStoredOptionsAndCountsBikeDamageAsAChange) {
  Widgets::DataView::IModel* view = views.Add("RealismOptionsListDV", kRealismView);
  FillRows<bool>(view, "TyreWearValues", "BoolValue", {false, true});
  FillRows<unsigned>(view, "RewindValues", "IntValue", {0u, 3u, 5u});
  FillRows<bool>(view, "DisciplinaryFlagValues", "BoolValue", {false, true});
  FillRows<KIV::TString<char>>(view, "Options", "OptionId",
                               {KIV::TString<char>("BikeDamage"), KIV::TString<char>("TyreWear"), KIV::TString<char>("Rewinds")});
  // A focus change with index 1 is expected to copy this row's text into the view's
  // OptionInfoText.
  Screens::SetRowValue(Screens::FindArrayChild(view, "Options"), 1, "InfoText", TextLib::TextEntry(CObjectId("TYRE_INFO"), 0));
  raceOptions.SetTyreWear(true);
  // The stored 5 is the third of the values 0, 3 and 5, hence the current index of 2 expected
  // below.
  record.SetRewindsCount(5, 0);  // the page shows the player's own count
  raceOptions.SetDisciplinaryFlags(false);
  pagetest::PagePtr page = Enter("RealismOptionsController");
  EXPECT_EQ(ValueAt<unsigned>(view, "Options/1/CurrentIndex"), 1u);
  EXPECT_EQ(ValueAt<unsigned>(view, "Options/2/CurrentIndex"), 2u);
  pagetest::Change("RealismOptFocusChanged", 1);
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "OptionInfoText").GetKey(), CObjectId("TYRE_INFO"));

  pagetest::Act(*page, "BACK_PRESSED");
  EXPECT_EQ(LastLabel(), "BACK");
  const CObjectId damageBefore = raceOptions.GetBikeDamage();
  // BikeDamageValues has no rows, so index 1 names no preset to write. The move still counts as a
  // change, and OK saves and leaves the stored preset as it was.
  pagetest::Change("BikeDamage", 1);
  pagetest::Act(*page, "OK_PRESSED");
  EXPECT_EQ(LastLabel(), "SAVE_OPTIONS");
  EXPECT_TRUE(raceOptions.GetTyreWear());
  // This test gave the race options no rewinds count of its own. The 5 comes from the player's
  // record, was shown by the page and reached the race options with the save.
  EXPECT_EQ(raceOptions.GetRewindsCount(), 5);
  EXPECT_FALSE(raceOptions.GetDisciplinaryFlags());
  EXPECT_EQ(raceOptions.GetBikeDamage(), damageBefore) << "a damage list without preset keys keeps the stored preset";

  pagetest::Change("Rewinds", 1);
  // The view's Options array has no row for this option. The page follows the change event all the
  // same, so taking the value does not depend on a row being shown.
  pagetest::Change("DisciplinaryFlags", 1);
  pagetest::Act(*page, "OK_PRESSED");
  EXPECT_EQ(raceOptions.GetRewindsCount(), 3);
  EXPECT_TRUE(raceOptions.GetDisciplinaryFlags());
}

// The rewinds row is the count the next race allows: the page opens on the player's own count and
// its save gives it to the race settings' fill (the player's count, unless his level forces one).
TEST_F(OptionsPagesTest, TheRealismRewindsReachTheNextRaceUnlessTheLevelForcesThem) {
  Widgets::DataView::IModel* view = views.Add("RealismOptionsListDV", kRealismView);
  FillRows<unsigned>(view, "RewindValues", "IntValue", {0u, 3u, 6u, 9u});
  FillRows<KIV::TString<char>>(view, "Options", "OptionId", {KIV::TString<char>("Rewinds")});
  record.SetSimulationLevelId(CObjectId("SIM_STANDARD"), 0);  // leaves the rewinds to the player
  record.SetRewindsCount(9, 0);
  // Differs from the player's 9 on purpose. The page opening on index 3 and not 2 proves that it
  // reads the player's count and not the one left in the race options.
  raceOptions.SetRewindsCount(6);
  {
    // Scoped so that this page is gone before the next one opens. The second page then has to read
    // its value from the records, and no two pages listen to the same events.
    pagetest::PagePtr page = Enter("RealismOptionsController");
    EXPECT_EQ(ValueAt<unsigned>(view, "Options/0/CurrentIndex"), 3u) << "the player's own count";
    pagetest::Change("Rewinds", 1);
    pagetest::Act(*page, "OK_PRESSED");
    EXPECT_EQ(LastLabel(), "SAVE_OPTIONS");
  }
  EXPECT_EQ(raceOptions.GetRewindsCount(), 3);
  EXPECT_EQ(record.GetRewindsCount(0, true), 3) << "what the race settings' fill takes";
  {
    pagetest::PagePtr page = Enter("RealismOptionsController");
    EXPECT_EQ(ValueAt<unsigned>(view, "Options/0/CurrentIndex"), 1u) << "opens on the count saved";
  }
  // With true the level's rule is applied, with false the player's own count is returned. A level
  // that forces a value therefore hides the saved 3 without erasing it.
  record.SetSimulationLevelId(CObjectId("SIM_PRO"), 0);
  EXPECT_EQ(record.GetRewindsCount(0, true), 0) << "the professional level allows none";
  EXPECT_EQ(record.GetRewindsCount(0, false), 3);
}

// The damage choice is the race's damage preset: the page opens on the stored one, so a save for
// another option keeps it, and a changed choice is written.
TEST_F(OptionsPagesTest, RealismKeepsTheBikeDamagePresetItShows) {
  Widgets::DataView::IModel* view = views.Add("RealismOptionsListDV", kRealismView);
  FillRows<bool>(view, "TyreWearValues", "BoolValue", {false, true});
  FillRows<KIV::TString<char>>(view, "BikeDamageValues", "TextValue",
                               {KIV::TString<char>("DAMAGE_OFF"), KIV::TString<char>("DAMAGE_REAL")});
  FillRows<KIV::TString<char>>(view, "Options", "OptionId",
                               {KIV::TString<char>("BikeDamage"), KIV::TString<char>("TyreWear")});
  raceOptions.SetTyreWear(false);
  // The stored preset stands on the second row. If the page opened on row 0 regardless, the save
  // for tyre wear below would write DAMAGE_OFF over it.
  raceOptions.SetBikeDamage(CObjectId("DAMAGE_REAL"));
  pagetest::PagePtr page = Enter("RealismOptionsController");
  EXPECT_EQ(ValueAt<unsigned>(view, "Options/0/CurrentIndex"), 1u) << "the stored preset is shown";
  pagetest::Change("TyreWear", 1);
  pagetest::Act(*page, "OK_PRESSED");
  EXPECT_EQ(LastLabel(), "SAVE_OPTIONS");
  EXPECT_TRUE(raceOptions.GetTyreWear());
  EXPECT_EQ(raceOptions.GetBikeDamage(), CObjectId("DAMAGE_REAL")) << "saving another option keeps the damage on";

  pagetest::Change("BikeDamage", 0);
  pagetest::Act(*page, "OK_PRESSED");
  EXPECT_EQ(raceOptions.GetBikeDamage(), CObjectId("DAMAGE_OFF"));
  // A preset no value names opens on the first value.
  raceOptions.SetBikeDamage(CObjectId("DAMAGE_ARCADE"));
  // The old page is dropped first because the assignment alone would build and enter the new one
  // while the old was still listening.
  page.reset();
  page = Enter("RealismOptionsController");
  EXPECT_EQ(ValueAt<unsigned>(view, "Options/0/CurrentIndex"), 0u);
}

TEST_F(OptionsPagesTest, RealismLeftWithChangesByBackAsksFirstAndBackConfirmDropsThem) {
  Widgets::DataView::IModel* view = views.Add("RealismOptionsListDV", kRealismView);
  FillRows<bool>(view, "TyreWearValues", "BoolValue", {false, true});
  raceOptions.SetTyreWear(false);
  pagetest::PagePtr page = Enter("RealismOptionsController");
  pagetest::Change("TyreWear", 1);
  // No label is raised while the page waits for the answer to its dialog. The change is still held
  // by the page, which is why confirming can drop it with nothing to undo in the race options.
  pagetest::Act(*page, "BACK_PRESSED");
  EXPECT_TRUE(sink.labels.empty()) << "the leave dialog is raised instead";
  pagetest::Act(*page, "BACK_CONFIRM");
  EXPECT_EQ(sink.labels, (Labels{"BACK"}));
  EXPECT_FALSE(raceOptions.GetTyreWear());
}

TEST_F(OptionsPagesTest, WithoutTheRaceOptionsModuleTheRacePageLeavesWithBack) {
  macro.RemoveModule(&raceOptions);
  views.Add("RaceOptionsListDataView", kRaceView);
  pagetest::PagePtr page = Enter("RaceOptionsController");
  // OK would normally lead to a save, but without the module there is nothing to save to, so the
  // page raises the plain BACK label.
  pagetest::Act(*page, "OK_PRESSED");
  EXPECT_EQ(sink.labels, (Labels{"BACK"}));
  // Put back because TearDown removes all three modules.
  macro.AddModule(&raceOptions);
}

// ---- riding helps

class RidingHelpsPageTest : public OptionsPagesTest {
 protected:
  void SetUp() override {
    OptionsPagesTest::SetUp();
    view = views.Add("RidingHelpsOptionsListDV", kRidingView);
    // The order fixes the row numbers used by Shown and Enabled in the tests: 0 is the level, 1
    // joint brakes, 2 brake help, 3 rider weight and 4 transmission.
    FillRows<KIV::TString<char>>(view, "Options", "OptionId",
                                 {KIV::TString<char>("SimulationLevel"), KIV::TString<char>("JointBrakes"),
                                  KIV::TString<char>("BrakesHelp"), KIV::TString<char>("RiderWeight"),
                                  KIV::TString<char>("Transmission")});
    FillRows<bool>(view, "Options", "Enabled", {true, true, true, true, true});
    // With false before true, the current index of these lists equals the value itself: 0 is off
    // and 1 is on. The level and brake help lists are left out because the page fills them from
    // the database.
    for (const char* list : {"JointBrakesValues", "RiderWeightValues", "TransmissionValues"}) {
      FillRows<bool>(view, list, "BoolValue", {false, true});
    }
    // The player's own helps: everything off, on the level that locks nothing.
    options.SetSimulationLevelId(CObjectId("SIM_STANDARD"));
    options.SetJointBrakes(false);
    options.SetAutoBrake(0);
    options.SetAutoRiderWeight(false);
    options.SetAutoTransmission(false);
  }
  // Reads what the view shows, not the page's inner state. For row 1 the path is
  // Options/1/CurrentIndex; the temporary string lives until the call has returned, so its c_str()
  // stays valid for it.
  unsigned Shown(unsigned row) const {
    return ValueAt<unsigned>(view, ("Options/" + std::to_string(row) + "/CurrentIndex").c_str());
  }
  bool Enabled(unsigned row) const { return ValueAt<bool>(view, ("Options/" + std::to_string(row) + "/Enabled").c_str()); }
  Widgets::DataView::IModel* view = nullptr;
  // The sample levels: 0 locks nothing, 1 locks joint brakes and brake help off, 2 locks all four on.
  static constexpr int kStandard = 0, kPro = 1, kLow = 2;
};

TEST_F(RidingHelpsPageTest, TheListsComeFromTheDatabase) {
  pagetest::PagePtr page = Enter("RidingHelpsOptionsController");
  EXPECT_EQ(pagetest::RowsOf(view, "SimulationLevelValues"), static_cast<unsigned>(DB::GetSimulationLevelCount()));
  EXPECT_EQ(pagetest::RowsOf(view, "BrakesHelpValues"), 2u);
  EXPECT_EQ(ValueAt<int>(view, "BrakesHelpValues/1/IntValue"), 1);
  EXPECT_EQ(pagetest::RowsOf(view, "Options"), 5u);
  Widgets::DataView::IArrayModel* infos = Screens::FindArrayChild(Screens::FindArrayChild(view, "Options")->GetItem(0), "InfoTexts");
  ASSERT_NE(infos, nullptr);
  EXPECT_EQ(infos->GetCount(), static_cast<unsigned>(DB::GetRiderOptionsPresetCount()));
  // Focus is put on the level's row first, so that the next change of level has its description to
  // show. The text thus follows both the focus and the value.
  pagetest::Change("RidingHelpsOptFocusChanged", 0);
  pagetest::Change("SimulationLevel", kPro);
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "OptionInfoText").GetKey(), CObjectId("SIM_PRO_DESC"))
      << "the level under the cursor describes itself";
}

TEST_F(RidingHelpsPageTest, ALockingLevelShowsItsValueAndTheWayBackRestoresThePlayersChoice) {
  pagetest::PagePtr page = Enter("RidingHelpsOptionsController");
  EXPECT_EQ(ValueAt<unsigned>(view, "FirstEnabledIndex"), 0u);
  pagetest::Change("JointBrakes", 1);  // the player turns joint brakes on ...
  // Row 1 is followed through the levels: the player's 1, forced to 0 here, forced to 1 by the low
  // level, and back to the player's 1 once nothing is locked. The choice is remembered at the
  // first lock and must not be replaced by a forced value at the second.
  pagetest::Change("SimulationLevel", kPro);  // ... and picks a level that locks them off
  EXPECT_FALSE(Enabled(1));
  EXPECT_EQ(Shown(1), 0u);
  pagetest::Change("SimulationLevel", kLow);  // locked on now
  EXPECT_EQ(Shown(1), 1u);
  EXPECT_FALSE(Enabled(4));
  pagetest::Change("SimulationLevel", kStandard);
  EXPECT_TRUE(Enabled(1));
  EXPECT_EQ(Shown(1), 1u) << "the choice from before the first lock";
  // Transmission was off and was then forced on by the low level. Its return to 0 proves a real
  // restore, which row 1 alone could not, since its forced and chosen values are both 1 at the
  // end.
  EXPECT_EQ(Shown(4), 0u);
  pagetest::Act(*page, "OK_PRESSED");
  EXPECT_EQ(LastLabel(), "SAVE_OPTIONS");
  // The false argument asks for the player's own value.
  EXPECT_TRUE(options.GetJointBrakes(false));
  EXPECT_EQ(options.GetSimulationLevelId(), CObjectId("SIM_STANDARD"));
}

TEST_F(RidingHelpsPageTest, ALockedHelpIsNotWrittenAndTheLevelIsSaved) {
  pagetest::PagePtr page = Enter("RidingHelpsOptionsController");
  pagetest::Change("SimulationLevel", kLow);
  for (unsigned row = 1; row <= 4; ++row) EXPECT_FALSE(Enabled(row)) << row;
  // A plain back saves here as well, because the level differs from the one the page opened on.
  pagetest::Act(*page, "BACK_PRESSED");
  EXPECT_EQ(LastLabel(), "SAVE_OPTIONS");
  EXPECT_EQ(options.GetSimulationLevelId(), CObjectId("LowSimMenu"));
  // The view shows the help as on, but a forced value belongs to the level. Writing it would lose
  // the player's choice for the time he returns to a level without locks.
  EXPECT_FALSE(options.GetJointBrakes(false)) << "the player's own value stays";
  EXPECT_FALSE(options.GetAutoTransmission(false));
}

TEST_F(RidingHelpsPageTest, OpeningOnALockingLevelCountsTheLeadingLockedOptions) {
  options.SetSimulationLevelId(CObjectId("LowSimMenu"));
  // Only the last option stays free: move it before the locked ones to see the count stop.
  FillRows<KIV::TString<char>>(view, "Options", "OptionId",
                               {KIV::TString<char>("JointBrakes"), KIV::TString<char>("BrakesHelp"),
                                KIV::TString<char>("RiderWeight"), KIV::TString<char>("Transmission"),
                                KIV::TString<char>("SimulationLevel")});
  pagetest::PagePtr page = Enter("RidingHelpsOptionsController");
  // The four helps ahead of the level are locked, so counting leading locked rows stops at index
  // 4. The helps must be recognised by their ids for this, as their rows differ from the usual
  // order.
  EXPECT_EQ(ValueAt<unsigned>(view, "FirstEnabledIndex"), 4u);
  pagetest::Act(*page, "BACK_PRESSED");
  EXPECT_EQ(LastLabel(), "BACK") << "the forced values are where the page started";
}

// A lobby with a level set by the test. It reports that the match has a level by returning true,
// and keeps the last level the page publishes for the checks.
class LobbyLevel : public Screens::IRidingHelpsOnlineAccess {
 public:
  bool GetMatchSimulationLevel(CObjectId& out) override {
    out = level;
    return true;
  }
  void PublishLocalSimulationLevel(const CObjectId& value) override { published = value; }
  CObjectId level;
  CObjectId published;
};

TEST_F(RidingHelpsPageTest, AnOnlineLobbyImposesItsLevelUnlessItIsFree) {
  LobbyLevel lobby;
  // Installed for the whole program as a plain pointer to a local, so it has to be cleared before
  // the test ends.
  Screens::SetRidingHelpsOnlineAccess(&lobby);
  ViewParams params;
  KIV::GVariant on;
  on.SetBool(true);
  // The page learns that it is online from its view parameters, which must be given before
  // OnEnter. That is why the page is made by hand here and not through Enter.
  SetViewParam(params, "IsOnline", on);
  // The player's own level is row 1. An imposed low level shows row 2 and locks the list; the free
  // level leaves row 1 showing and the list open.
  options.SetSimulationLevelId(CObjectId("SIM_PRO"));
  for (const char* level : {"LowSimMenu", "OL_SIMULATION_FREE"}) {
    lobby.level = CObjectId(level);
    pagetest::PagePtr page = pagetest::MakePage("RidingHelpsOptionsController", &macro, &sink);
    page->SetParams(&params);
    page->OnEnter();
    const bool free = std::string(level) == "OL_SIMULATION_FREE";
    EXPECT_EQ(Enabled(0), free) << level;
    EXPECT_EQ(Shown(0), free ? 1u : 2u) << level;
    pagetest::Change("SimulationLevel", 0);
    pagetest::Act(*page, "OK_PRESSED");
    EXPECT_EQ(lobby.published, CObjectId("SIM_STANDARD")) << level;
    // The page writes Enabled into the view and OK may save a level, so both are put back for the
    // second round to start like the first.
    FillRows<bool>(view, "Options", "Enabled", {true, true, true, true, true});
    options.SetSimulationLevelId(CObjectId("SIM_PRO"));
  }
  Screens::SetRidingHelpsOnlineAccess(nullptr);
}

// ---- gamma and camera

TEST_F(OptionsPagesTest, GammaAppliesLiveAndIsPutBackWhenLeftWithoutKeeping) {
  Widgets::DataView::IModel* view = views.Add("GammaOptionsDataView", "Options:[GammaValue:float]");
  Screens::FindArrayChild(view, "Options")->Resize(1);
  // Opening value of the page. Both leaving unchanged and undoing a change are measured against
  // it.
  options.SetGammaCorrection(40.0f);
  pagetest::PagePtr page = Enter("GammaOptionsController");
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "Options/0/GammaValue"), 40.0f);

  // Sliders of all pages share one event, told apart by name, so this one must leave the gamma
  // alone.
  ProgressEvent("CameraDistChanged", 10.0f);  // another page's slider
  ProgressEvent("GammaChanged", 70.0f);
  EXPECT_FLOAT_EQ(options.GetGammaCorrection(), 70.0f) << "applied while the slider moves";
  ProgressEvent("GammaChanged", 40.0f);
  pagetest::Act(*page, "BACK_PRESSED");
  EXPECT_EQ(LastLabel(), "BACK") << "back at its opening value";

  // The gamma is already 55 by the time the page is left, as moves apply at once. Dropping the
  // change therefore means writing the opening 40 back, not just forgetting a pending value.
  ProgressEvent("GammaChanged", 55.0f);
  pagetest::Act(*page, "BACK_CONFIRM");
  EXPECT_EQ(LastLabel(), "BACK");
  EXPECT_FLOAT_EQ(options.GetGammaCorrection(), 40.0f) << "restored";

  ProgressEvent("GammaChanged", 65.0f);
  pagetest::Act(*page, "OK_PRESSED");
  EXPECT_EQ(LastLabel(), "SAVE_OPTIONS");
  EXPECT_FLOAT_EQ(options.GetGammaCorrection(), 65.0f);
}

TEST_F(OptionsPagesTest, TheCameraDistanceAppliesLiveAndIsRestoredOnBack) {
  Widgets::DataView::IModel* view = views.Add("3thPersonOptionsDataView", "CameraDist:float");
  options.SetCustomCameraDist(3.0f);
  pagetest::PagePtr page = Enter("CameraOptionsController");
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "CameraDist"), 3.0f);
  // A camera is pushed for a preview in a race; this fixture has none, so the page works on the
  // stored distance alone.
  EXPECT_FALSE(static_cast<CameraOptionsController&>(*page).IsCameraPushed()) << "not a race";
  ProgressEvent("GammaChanged", 90.0f);
  EXPECT_FLOAT_EQ(options.GetCustomCameraDist(), 3.0f);
  ProgressEvent("CameraDistChanged", 4.5f);
  EXPECT_FLOAT_EQ(options.GetCustomCameraDist(), 4.5f);
  // The distance goes from 3 to 4.5 while the slider moves and back to 3 on confirm. The page
  // lives on, and the next move to 5 is kept because it is left with OK.
  pagetest::Act(*page, "BACK_CONFIRM");
  EXPECT_EQ(LastLabel(), "BACK");
  EXPECT_FLOAT_EQ(options.GetCustomCameraDist(), 3.0f);
  ProgressEvent("CameraDistChanged", 5.0f);
  pagetest::Act(*page, "OK_PRESSED");
  EXPECT_EQ(LastLabel(), "SAVE_OPTIONS");
  EXPECT_FLOAT_EQ(options.GetCustomCameraDist(), 5.0f);
}

// ---- audio

TEST_F(OptionsPagesTest, TheSevenVolumesApplyAtOnceAndAreStoredOnlyWhenChanged) {
  Widgets::DataView::IModel* view = views.Add("AudioOptionsDV", "Options:[OptionId:string,OptionValue:int]");
  const char* names[] = {"ENGINE_VOLUME",     "RACE_EFFECTS_VOLUME", "SPECIAL_EFFECTS_VOLUME", "MENU_MUSIC_VOLUME",
                         "RACE_MUSIC_VOLUME", "MENU_EFFECTS_VOLUME", "VOICEOVER_VOLUME"};
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Options");
  rows->Resize(7);
  // The page finds a volume's row and its slider by this id, so the names array gives both the
  // rows and the events raised below.
  for (unsigned i = 0; i < 7; ++i) Screens::SetRowValue(rows, i, "OptionId", KIV::TString<char>(names[i]));
  options.SetEngineVolume(80);
  // Volumes exist twice: the copy in use, which setters and sliders change, and the stored one in
  // the record. Storing here makes both 80, so the page starts with no difference between them.
  options.StoreVolumes();
  pagetest::PagePtr page = Enter("AudioOptionsController");
  EXPECT_EQ(ValueAt<int>(view, "Options/0/OptionValue"), 80);

  ProgressEvent("HUD_ALPHA", 10.0f);
  // Going to 30 and back to 80 leaves no difference to the opening value, however many events were
  // raised.
  ProgressEvent("ENGINE_VOLUME", 30.0f);
  ProgressEvent("ENGINE_VOLUME", 80.0f);
  pagetest::Act(*page, "BACK_PRESSED");
  EXPECT_EQ(LastLabel(), "BACK") << "moved and moved back";

  // The values all differ, so two volumes written to each other's place would be noticed. 49.9
  // tells truncation from rounding: it gives 49, where rounding would give 50.
  const float values[] = {49.9f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f};
  for (int i = 0; i < 7; ++i) ProgressEvent(names[i], values[i]);
  EXPECT_EQ(options.GetVolumeCopy(0), 49) << "truncated, and applied at once";
  EXPECT_EQ(record.m_SoundOptions.EngineVolume, 80) << "not stored yet";
  pagetest::Act(*page, "OK_PRESSED");
  EXPECT_EQ(LastLabel(), "SAVE_OPTIONS");
  EXPECT_EQ(options.GetEngineVolume(), 49);
  EXPECT_EQ(options.GetRaceEffectsVolume(), 11);
  EXPECT_EQ(options.GetSpecialEffectsVolume(), 12);
  EXPECT_EQ(options.GetMusicMenuVolume(), 13);
  EXPECT_EQ(options.GetMusicRaceVolume(), 14);
  EXPECT_EQ(options.GetMenuEffectsVolume(), 15);
  EXPECT_EQ(options.GetSpeechVolume(), 16);

  ProgressEvent("ENGINE_VOLUME", 5.0f);
  pagetest::Act(*page, "BACK_CONFIRM");
  EXPECT_EQ(LastLabel(), "BACK");
  // The 5 was applied while the slider moved. Confirming back returns to the 49 saved by the last
  // OK, not to the 80 the page opened with.
  EXPECT_EQ(options.GetVolumeCopy(0), 49) << "the stored mix is heard again";
}

// ---- three pages end to end

TEST_F(OptionsPagesTest, ValuesSavedOnThreePagesComeBackWithANewOptionsModuleAndReachTheSoundAndTheNextRace) {
  CVEKSettings sound;
  // The record keeps a pointer to this local and lives longer than it, hence the null set at the
  // end of the test.
  record.SetControllerConfig(&sound);
  Widgets::DataView::IModel* audio = views.Add("AudioOptionsDV", "Options:[OptionId:string,OptionValue:int]");
  FillRows<KIV::TString<char>>(audio, "Options", "OptionId", {KIV::TString<char>("MENU_MUSIC_VOLUME")});
  Widgets::DataView::IModel* race = views.Add("RaceOptionsListDataView", kRaceView);
  FillRows<float>(race, "RaceLengthValues", "PercentageValue", {0.5f, 1.0f});
  FillRows<bool>(race, "RaceLengthValues", "ForceIntLaps", {false, false});
  FillRows<int>(race, "RaceLengthValues", "LapsCountValue", {0, 0});
  FillRows<int>(race, "AiDifficultyValues", "IntValue", {1, 2});
  views.Add("GammaOptionsDataView", "Options:[GammaValue:float]");
  // Both stored values sit at an index the test moves away from: length 1.0 is row 1 and goes to
  // row 0, difficulty 1 is row 0 and goes to row 1, which holds 2.
  raceOptions.SetRaceLengthPercentage(1.0f);
  raceOptions.SetAiDifficulty(1);
  choices.SetCategoryId(CObjectId("MX1"));
  choices.SetWeekendId(CObjectId("WE_BRENNLAND"));

  {
    // Each page lives in a block of its own, so it is gone before the next opens and just one page
    // at a time answers the events.
    pagetest::PagePtr page = Enter("AudioOptionsController");
    ProgressEvent("MENU_MUSIC_VOLUME", 20.0f);
    pagetest::Act(*page, "OK_PRESSED");
  }
  {
    pagetest::PagePtr page = Enter("RaceOptionsController");
    pagetest::Change("RaceLenghtValueChanged", 0);
    pagetest::Change("AiDifficultyValueChanged", 1);
    pagetest::Act(*page, "OK_PRESSED");
  }
  {
    pagetest::PagePtr page = Enter("GammaOptionsController");
    ProgressEvent("GammaChanged", 80.0f);
    pagetest::Act(*page, "OK_PRESSED");
  }
  EXPECT_EQ(sink.labels, (Labels{"SAVE_OPTIONS", "SAVE_OPTIONS", "SAVE_OPTIONS"}));

  // The options module starts again over the kept records, as after a restart, and applies them.
  macro.RemoveModule(&options);
  macro.RemoveModule(&raceOptions);
  // Silences the mixer's copy so that the 2 checked below can come from nothing but the restarted
  // module applying its record.
  sound.EditVolumes()[kVolumeMenuMusic] = 0;
  // A new module over the same record has no memory of the pages. What it returns must have been
  // written into the record by the saves.
  DefaultOptionsModule restarted(&record);
  DefaultRaceOptionsModule restartedRace(&raceRecord);
  restarted.ApplyAll();
  EXPECT_EQ(restarted.GetMusicMenuVolume(), 20);
  // The option runs in steps of one and the mixer in tenths, so the stored 20 becomes 2.
  EXPECT_EQ(sound.GetVolumes()[kVolumeMenuMusic], 2) << "the mixer hears the stored menu music, in tenths";
  EXPECT_FLOAT_EQ(restarted.GetGammaCorrection(), 80.0f);
  EXPECT_FLOAT_EQ(restartedRace.GetRaceLengthPercentage(), 0.5f);
  EXPECT_EQ(restartedRace.GetAiDifficulty(), 2);
  // The saved half length over the weekend's six laps: 6 x 0.5 = 3. Neither length in this test
  // forces its laps.
  EXPECT_EQ(restartedRace.GetLapsCount(CObjectId("MX1"), CObjectId("WE_BRENNLAND")), 3) << "the next quick race's laps";
  macro.AddModule(&options);
  macro.AddModule(&raceOptions);
  record.SetControllerConfig(nullptr);
}

// ---- control schemes and motion

TEST(KeySchemeFileTest, SchemesAreNumberedFromOneAndStayInTheirFolder) {
  // One prefix and index with the file name they should give. A null file stands for a refusal.
  struct Case {
    const char* prefix;
    int index;
    const char* file;  // null: refused
  };
  // The index counts from 0 and the files from 1, so index 2 gives JoyGameScript3.qdl. Accepted
  // are a bare name or one directly in the data folder, with either slash and either case, kept as
  // written. Parent steps, deeper or other folders, drives, a leading slash, an empty name and a
  // negative index are refused.
  const Case cases[] = {
      {"Data\\JoyGameScript", 0, "Data\\JoyGameScript1.qdl"},
      {"data/JoyGameScript", 2, "data/JoyGameScript3.qdl"},
      {"JoyKeyboardScheme", 1, "JoyKeyboardScheme2.qdl"},
      {"Data\\..\\Save\\x", 0, nullptr},
      {"..\\JoyGameScript", 0, nullptr},
      {"Data\\Input\\Pad", 0, nullptr},
      {"Other\\JoyGameScript", 0, nullptr},
      {"C:JoyGameScript", 0, nullptr},
      {"\\JoyGameScript", 0, nullptr},
      {"Data\\", 0, nullptr},
      {"Data\\JoyGameScript", -1, nullptr},
  };
  for (const Case& c : cases) {
    // Starts with a known text so that a refusal can be seen to leave the caller's string as it
    // was.
    KIV::TString<char> file("untouched");
    const bool built = Screens::BuildKeySchemeFile(c.prefix, c.index, file);
    EXPECT_EQ(built, c.file != nullptr) << c.prefix;
    EXPECT_EQ(std::string(file.c_str()), c.file != nullptr ? c.file : "untouched") << c.prefix;
  }
}

// Returns the name of the first control bound to an action of the game map on one device. Actions
// are looked up by the hash of their name. A missing action or binding gives an empty string, so
// the comparison fails with a readable message and no null is followed.
std::string FirstBinding(const KIV::CInputManager& input, const char* action, int device) {
  const KIV::SInputAction* found = input.FindInputAction("GameActionMap", KIV::Hash64(action), device);
  const KIV::SInputData* binding = found != nullptr ? found->GetBinding(0) : nullptr;
  return binding != nullptr ? binding->m_szName : "";
}

TEST_F(OptionsPagesTest, ASampleSchemeIsLoadedPerDeviceAndAnEscapingNameIsRefused) {
  for (const char* scheme : {"JoyGameScript1.qdl", "JoyGameScript2.qdl"}) {
    // The copy goes to the Data folder under the working directory, where the scheme prefix
    // points. copy_file throws if the target is already there, so each test needs a Data folder
    // without these scripts.
    std::filesystem::copy_file(std::filesystem::path(ZEPH_SAMPLE_DATA) / scheme, std::filesystem::path("Data") / scheme);
  }
  KIV::CInputManager input;
  input.ConnectPad(0);
  ASSERT_TRUE(Screens::LoadKeyScheme(&input, Screens::kDefaultKeySchemePrefix, 0, 0));
  EXPECT_EQ(FirstBinding(input, "MODE0_FRONTBRAKE", 0), "PAD_LEFT_TRIGGER");
  ASSERT_TRUE(Screens::LoadKeyScheme(&input, Screens::kDefaultKeySchemePrefix, 1, 0));
  EXPECT_EQ(FirstBinding(input, "MODE0_FRONTBRAKE", 0), "PAD_LEFT_SHOULDER") << "scheme 2 on the pad";
  // Scheme 2 goes to the keyboard without touching the pad: each device holds its own bindings of
  // the same actions.
  ASSERT_TRUE(Screens::LoadKeyScheme(&input, Screens::kDefaultKeySchemePrefix, 1, KIV::kInputKeyboardDevice));
  EXPECT_EQ(FirstBinding(input, "MODE0_FRONTBRAKE", KIV::kInputKeyboardDevice), "KEY_DOWN") << "the same script on the keyboard";
  EXPECT_EQ(FirstBinding(input, "MODE0_REARBRAKE", KIV::kInputKeyboardDevice), "KEY_LCONTROL");

  EXPECT_FALSE(Screens::LoadKeyScheme(&input, "Data\\..\\JoyGameScript", 0, 0));
  // Index 7 would be the eighth script, which was not copied into the folder. The last check
  // covers this refusal and the one before it: the pad still has scheme 2.
  EXPECT_FALSE(Screens::LoadKeyScheme(&input, Screens::kDefaultKeySchemePrefix, 7, 0)) << "no such scheme";
  EXPECT_EQ(FirstBinding(input, "MODE0_FRONTBRAKE", 0), "PAD_LEFT_SHOULDER") << "a refused scheme keeps the bindings";
}

// A scheme's script damaged, cut short, emptied or not there is checked as the start-up checks the
// game scripts: the report names the script and its fault, and the pad keeps the scheme it had, its
// bike never left without throttle, brake, steering or pause.
TEST_F(OptionsPagesTest, ADamagedSchemeIsReportedAndThePadKeepsItsControls) {
  for (const char* scheme : {"JoyGameScript1.qdl", "JoyGameScript2.qdl"}) {
    std::filesystem::copy_file(std::filesystem::path(ZEPH_SAMPLE_DATA) / scheme, std::filesystem::path("Data") / scheme);
  }
  // Read as binary so that the bytes and line ends stay as they are; the pieces searched for below
  // contain the line end.
  std::ifstream in(std::filesystem::path(ZEPH_SAMPLE_DATA) / "JoyGameScript2.qdl", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Returns a copy of the good script with one line taken out, and an unchanged copy if the line
  // is not found. In that case the script would load, and the missing report would fail the test.
  const auto without = [&](const std::string& line) {
    std::string bytes = good;
    const size_t at = bytes.find(line);
    return at == std::string::npos ? bytes : bytes.erase(at, line.size());
  };
  struct Case {
    const char* name;
    const char* bytes;  // null: no file
    const char* fault;  // the report after the script's name
  };
  const std::string noThrottle = without("action MODE0_ACCELERATE PAD_RIGHT_TRIGGER KEY_UP\n");
  // The misspelt keyword is on purpose and makes the last line unreadable. Its number depends on
  // the sample's length, so the expected report stops just before it.
  const std::string badLine = good + "actoin MODE0_PAUSE PAD_START\n";
  // Keeps what stands before the action for steering left. That action and those after it are
  // lost, which is why the report names it first and goes on to others.
  const std::string cutShort = good.substr(0, good.find("action MODE0_LEFT"));
  // The entries point into the strings above, which therefore have to stay alive and unchanged
  // while the cases run.
  const Case cases[] = {
      {"an action left out", noThrottle.c_str(),
       "is damaged: it declares no action for the race's input \"MODE0_ACCELERATE\""},
      {"a damaged line", badLine.c_str(), "is damaged: line "},
      {"cut short", cutShort.c_str(), "is damaged: it declares no action for the race's input \"MODE0_LEFT\" nor for"},
      {"emptied", "", "is damaged: it declares none of the race's inputs"},
      {"not there", nullptr, "is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the script of the case before, so that the last case really finds none. Removing a
    // file that is not there is no error, which covers the first round.
    std::filesystem::remove("Data/JoyGameScript3.qdl");
    // The stream is a temporary, closed at the end of the statement, so the whole script is on
    // disk before it is loaded.
    if (c.bytes != nullptr) std::ofstream("Data/JoyGameScript3.qdl", std::ios::binary) << c.bytes;
    KIV::CInputManager input;
    input.ConnectPad(0);
    // Gives the pad a known scheme first. Its front brake on the left shoulder tells it from
    // scheme 1, which has it on the left trigger.
    ASSERT_TRUE(Screens::LoadKeyScheme(&input, Screens::kDefaultKeySchemePrefix, 1, 0));
    ASSERT_EQ(FirstBinding(input, "MODE0_FRONTBRAKE", 0), "PAD_LEFT_SHOULDER");
    const std::string report = ControllerScripts::ReloadGameScheme(input, "Data\\JoyGameScript3.qdl", 0);
    const std::string named = "the pads' game script \"Data\\JoyGameScript3.qdl\" ";
    // Searching backwards from position 0 can match just at the start, so this checks that the
    // report begins with the expected words and lets the rest vary.
    EXPECT_EQ(report.rfind(named + c.fault, 0), 0u) << report;
    // The same script by the way the options page takes: index 2 leads to JoyGameScript3.qdl, and
    // the fault comes back as false.
    EXPECT_FALSE(Screens::LoadKeyScheme(&input, Screens::kDefaultKeySchemePrefix, 2, 0));
    // Scheme 2 is still the pad's, whole.
    const int map = input.FindActionMap("GameActionMap", 0);
    ASSERT_GE(map, 0);
    // Goes through the full list of race actions, so a scheme that was applied in part before its
    // fault was found would be noticed, whichever action it lacked.
    for (const std::string& action : ControllerScripts::RaceActionNames()) {
      EXPECT_TRUE(input.ActionExist(map, KIV::Hash64(action.c_str()))) << action;
    }
    EXPECT_EQ(FirstBinding(input, "MODE0_FRONTBRAKE", 0), "PAD_LEFT_SHOULDER");
    // The throttle is the action left out in the first case, so it is checked by its binding and
    // not just by being there.
    EXPECT_EQ(FirstBinding(input, "MODE0_ACCELERATE", 0), "PAD_RIGHT_TRIGGER");
    // A sound scheme after it binds as ever.
    ASSERT_TRUE(Screens::LoadKeyScheme(&input, Screens::kDefaultKeySchemePrefix, 0, 0));
    EXPECT_EQ(FirstBinding(input, "MODE0_FRONTBRAKE", 0), "PAD_LEFT_TRIGGER");
  }
}

TEST_F(OptionsPagesTest, TheMotionPageKeepsItsSettingsWhenLeft) {
  Widgets::DataView::IModel* view = views.Add("ControllerOptionsExtraDV", "SensibilityValue:uint,SixAxisFunctionCurrentIndex:uint");
  options.SetMotionEnabled(true);
  options.SetMotionSensitivity(7);
  pagetest::PagePtr page = Enter("ControllerOptionsExtraController");
  EXPECT_EQ(ValueAt<unsigned>(view, "SensibilityValue"), 7u);
  // The list has on before off: index 0 means motion is enabled and index 1 that it is not, the
  // reverse of the bool's own value.
  EXPECT_EQ(ValueAt<unsigned>(view, "SixAxisFunctionCurrentIndex"), 0u);
  // The values are written straight into the view, with no event. The page reads them when it is
  // left, so it can be checked that nothing reaches the options before that.
  Set(view, "SensibilityValue", 3u);
  Set(view, "SixAxisFunctionCurrentIndex", 1u);
  EXPECT_TRUE(options.GetMotionEnabled()) << "nothing is kept while the lists move";
  pagetest::Act(*page, "BACK");
  EXPECT_FALSE(options.GetMotionEnabled());
  EXPECT_EQ(options.GetMotionSensitivity(), 3) << "kept even with motion off";
}

TEST_F(OptionsPagesTest, TheSchemePageShowsTheSchemeAndTurnsThePadPicture) {
  Widgets::DataView::IModel* view = views.Add("CfgCtrlOptionsDV", "StartIndex:uint,CurrentIndex:int,ShowBack:bool");
  options.SetControlSchemeIndex(1);
  pagetest::PagePtr page = Enter("CfgControllerOptionsController");
  EXPECT_EQ(ValueAt<unsigned>(view, "StartIndex"), 1u);
  // The same action turns the picture one way and back again, so the page flips the flag and does
  // not set it.
  pagetest::Act(*page, "SWITCH_FRONT_BACK");
  EXPECT_TRUE(ValueAt<bool>(view, "ShowBack"));
  pagetest::Act(*page, "SWITCH_FRONT_BACK");
  EXPECT_FALSE(ValueAt<bool>(view, "ShowBack"));
  // Without the engine's input manager no scheme loads: the player's scheme stays.
  Set(view, "CurrentIndex", 0);
  // The view now holds scheme 0 while the stored one is 1. Loading comes before storing, so a load
  // that fails keeps index 1 and raises no label to leave the page.
  pagetest::Act(*page, "SAVE_AND_EXIT");
  EXPECT_EQ(options.GetControlSchemeIndex(), 1);
  EXPECT_TRUE(sink.labels.empty());
}

}  // namespace
