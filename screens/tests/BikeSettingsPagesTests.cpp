// The bike set-up pages over the sample database and the real choice and set-up modules: the hub,
// a category page, the saved set-ups page and the repair page. The data views have the shapes the
// page descriptors give them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "db/records/RaceRecords.h"
#include "flow/macro/MacroController.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/profile/DynamicPreset.h"
#include "gamedata/tests/SampleDbTest.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/options/DefaultGlobalVehicleSettingsModule.h"
#include "screens/common/CommonHelpers.h"
#include "screens/frontend/BikeSettingsControllers.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "screens/tests/PageTestSupport.h"

namespace {

using pagetest::Labels;
using pagetest::ValueAt;

// A view is described as a comma-separated list of "name:type"; square brackets hold the columns
// of an array's rows and braces hold a nested object. The names are the paths that ValueAt and
// FindArrayChild look up later, so a renamed field here has to be renamed in the checks too.
constexpr const char* kHubView = "SaveAvailable:bool,CurrentFocus:uint,BikeSettingsButtons:[Response:string]";
constexpr const char* kContentView = "BikeImage:string,BikeName:text,ConstructorLogo:string";
// The integer fields carry the same names as the setting ids, which lets one string such as
// "FrontSuspension" serve the view, the change event and the set-up. Under Support the same name
// stands for an array whose rows carry the Id of a property.
constexpr const char* kCategoryView =
    "FrontTyres:int,RearTyres:int,FrontSuspension:int,RearSuspension:int,BikeImage:string,Description:text,"
    "Support:{FrontSuspension:[Id:id]}";
// Row i of SaveItems stands for saved slot i, so paths such as "SaveItems/1/Name" speak of the
// same slot as GetPreset(1).
constexpr const char* kSlotsView =
    "SaveItems:[Name:text,Category:text,Track:text,Weather:text,Date:text,Time:text,Enabled:bool]";

// The pit box: every set-up pushed onto a bike, as its (id, value) pairs.
class RecordingBox : public IVehicleBoxSettingsModule {
 public:
  // The static gives one id object for the whole run, with the id of the interface as its parent.
  const ClassID& GetClassID() const override {
    static const ClassID id("RecordingBox", &IVehicleBoxSettingsModule::s_ClassID);
    return id;
  }
  void AttachVehicle(CVehicleCfg*, int) override {}
  // The pairs are copied out of the list, so a later change to the caller's settings cannot alter
  // what was recorded. A null list is still recorded as an empty push, and applied and players
  // grow together, so the same index in both belongs to one call.
  void ApplySettings(const BoxSettingList* settings, int playerIndex) override {
    std::vector<std::pair<CObjectId, int>> pairs;
    for (int i = 0; settings != nullptr && i < settings->Count(); ++i) pairs.emplace_back((*settings)[i].Id, (*settings)[i].Value);
    applied.push_back(pairs);
    players.push_back(playerIndex);
  }
  // This box holds no settings of its own: both lookups answer null, and what reaches it is seen
  // through ApplySettings alone.
  BoxSettings::Setting* GetSetting(const CObjectId&, int) override { return nullptr; }
  BoxSettings::Setting* CopySettingToPreset(const CObjectId&, IPlayerChoices*, int) override { return nullptr; }
  // Looks at the latest push and ignores older ones. The answer is -1 both when nothing was pushed
  // and when the last push lacks the id, so a check for -1 could not tell these apart.
  int Last(const char* id) const {
    if (applied.empty()) return -1;
    for (const auto& [key, value] : applied.back()) {
      if (key == CObjectId(id)) return value;
    }
    return -1;
  }
  std::vector<std::vector<std::pair<CObjectId, int>>> applied;
  std::vector<int> players;
};

// The texts of the sample: track names, and the date and time patterns with their parameters in
// order ("Day/Month/Year", "hh:min:ss").
class HeaderTexts : public TextsManager {
 public:
  void BuildText(TextLib::TextEntry*) override {}
  // Joins the parameters in their given order, with "/" for the date and ":" for the time: 02, 01
  // and 2000 become "02/01/2000". The result points into the member built, so it holds until the
  // next call that builds a text; copy it to keep it longer.
  const char16_t* GetBuiltText(TextLib::TextEntry* entry) override {
    const bool date = entry->GetKey() == CObjectId("DATE");
    if (entry->GetKey() == CObjectId("TRK_ALDORIA_HILLS_NAME")) {
      built = u"Aldoria Hills";
    } else if (date || entry->GetKey() == CObjectId("TIME_FORMAT_5")) {
      built.clear();
      for (int i = 0; i < entry->GetParams().Count(); ++i) {
        if (i > 0) built += date ? u"/" : u":";
        built += entry->GetParams()[i].value.text.c_str();
      }
    } else {
      // A key the sample does not know gives null rather than an empty text, which callers have to
      // allow for.
      return nullptr;
    }
    return built.c_str();
  }
  // Lookups by number or plain name find nothing here; a page gets readable text from this manager
  // through GetBuiltText.
  const char16_t* GetStringById(KIV::uint32, KIV::uint32, KIV::uint32) override { return TextLib::UndefinedText; }
  const char16_t* GetString(const char*, KIV::uint32) override { return TextLib::UndefinedText; }
  bool HasString(const char*, KIV::uint32) override { return false; }
  std::u16string built;
};

// Turns null into an empty string, since a std::u16string must not be built from a null pointer.
// The copy also lets the text be compared by content instead of by address.
std::u16string Wide(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

// Shared ground for the page tests: a macro controller with the modules added, one player on a
// known bike and track in dry weather, and a sink that collects the labels a page sends. Pages are
// made by Enter and driven by events and actions; their effects are read back from the views, the
// current set-up, the slots and the box.
class BikeSettingsPagesTest : public gdtest::SampleDbTest {
 protected:
  // The base class goes first because the player's choice made below starts from the loaded
  // database. Modules, track, weather and texts are all in place before a test enters its first
  // page.
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    // Four slots, so indexes run from 0 to 3. The module made next receives a plain pointer to
    // them, hence the slots are created first and released last.
    presets = std::make_unique<GameData::DynamicPresetAddon>(4);
    slots = std::make_unique<DefaultGlobalVehicleSettingsModule>(presets.get());
    // Made over the loaded database, as the game makes it: its set-ups start as the first one.
    owned = std::make_unique<GameData::PlayerChoice>();
    choices.SetPlayerChoices(owned.get());
    for (IModule* module : std::initializer_list<IModule*>{&selections, &choices, slots.get(), &box}) macro.AddModule(module);
    owned->SetPilotId(0, CObjectId("PIL_01"));
    choices.SetTrackId(CObjectId("TRK_ALDORIA_HILLS"));
    owned->CurrentWeather = CObjectId("WC_SUNNY");
    // The texts manager is global to the process, so the previous one is kept and put back in
    // TearDown; otherwise later tests would be left with a pointer to a destroyed fixture member.
    m_savedTexts = TextLib::GetTextsManager();
    TextLib::SetTextsManager(&texts);
  }
  // Undoes SetUp from the outside in: modules leave the controller first, the choices module lets
  // go of the player's choice before that is destroyed, the slot module goes before the presets it
  // points to, and the database goes last.
  void TearDown() override {
    for (IModule* module : std::initializer_list<IModule*>{&box, slots.get(), &choices, &selections}) macro.RemoveModule(module);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    TextLib::SetTextsManager(m_savedTexts);
    choices.SetPlayerChoices(nullptr);
    owned.reset();
    slots.reset();
    presets.reset();
    gdtest::SampleDbTest::TearDown();
  }
  // Parameters are handed over before OnEnter, so the page can already read them, such as its load
  // or save mode, while it fills its view. Views have to be added before this call as well. The
  // caller holds the page and ends it with reset().
  pagetest::PagePtr Enter(const char* className, const ViewParams* params = nullptr) {
    pagetest::PagePtr page = pagetest::MakePage(className, &macro, &sink);
    if (page != nullptr && params != nullptr) page->SetParams(params);
    if (page != nullptr) page->OnEnter();
    return page;
  }
  // A reference to the live set-up of player 0, not a copy: SetPresetSettingValue on it changes
  // what the pages see.
  GameData::DynamicPreset& Current() { return *choices.GetPlayerPreset(0); }
  // Gives -1 for a setting the set-up does not hold, which keeps a missing setting apart from the
  // valid value 0.
  int CurrentValue(const char* id) {
    const DB::IIdealSettingPair* pair = Current().Find(CObjectId(id));
    return pair != nullptr ? pair->GetValue() : -1;
  }
  // A saved set-up in the slot, with the tyres given.
  void SaveSlot(int index, const char16_t* name, int front, int rear) {
    // Works on a copy, so filling a slot leaves the player's current set-up as it was. The ASSERT
    // below ends just this helper on failure; the calling test would run on.
    GameData::DynamicPreset setup = Current();
    GameData::SetPresetSettingValue(setup, CObjectId("FrontTyres"), front, front);
    GameData::SetPresetSettingValue(setup, CObjectId("RearTyres"), rear, rear);
    ASSERT_TRUE(slots->SavePresetAt(index, setup, name));
  }

  // Members are destroyed in reverse order of declaration, so the order matters: remembered stands
  // before selections, which points to it, and the controller stands after the modules, so it goes
  // before them.
  std::unique_ptr<GameData::PlayerChoice> owned;
  GameData::UIPlayerSelections remembered;
  DefaultPlayerChoicesModule choices;
  UIPlayerSelectionsModule selections{&remembered};
  std::unique_ptr<GameData::DynamicPresetAddon> presets;
  std::unique_ptr<DefaultGlobalVehicleSettingsModule> slots;
  RecordingBox box;
  HeaderTexts texts;
  TextsManager* m_savedTexts = nullptr;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
};

// ---- the hub

TEST_F(BikeSettingsPagesTest, TheHubShowsTheRidersBikeAndReturnsToTheLastCategoryOnce) {
  // Both views exist before the page is entered, because the values checked below are filled in by
  // OnEnter.
  Widgets::DataView::IModel* hub = views.Add("BikeSettingsDataView", kHubView);
  Widgets::DataView::IModel* content = views.Add("BikeSettingsContentDataView", kContentView);
  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(hub, "BikeSettingsButtons");
  buttons->Resize(BikeSettingsController::kCategoryCount);
  for (int i = 0; i < BikeSettingsController::kCategoryCount; ++i) {
    Screens::SetRowValue(buttons, static_cast<unsigned>(i), "Response", KIV::TString<char>(BikeSettingsController::kCategories[i]));
  }

  pagetest::PagePtr page = Enter("BikeSettingsController");
  EXPECT_TRUE(ValueAt<bool>(hub, "SaveAvailable"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(content, "BikeImage"), KIV::TString<char>("Vehicles/Vorta450.dds"));
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(content, "BikeName").GetKey(), CObjectId("VEH_VORTA_450_NAME"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(content, "ConstructorLogo"), KIV::TString<char>("Makers/Vorta.dds"));

  // "Gears" chosen on the list; another list's selection is not the hub's.
  pagetest::Select("SomeOtherList", 1);
  // The row is chosen while the page is alive and the page is then destroyed, so the choice has to
  // be kept outside it. Setting the focus to 0 before the second entry proves that the 3 comes
  // from the page and is no leftover in the view.
  pagetest::Select("BikeSettingsButtons", 3);
  page.reset();
  Screens::SetValue(hub, "CurrentFocus", 0u);
  page = Enter("BikeSettingsController");
  EXPECT_EQ(ValueAt<unsigned>(hub, "CurrentFocus"), 3u);

  // Back again without a new choice: the view keeps its own focus.
  page.reset();
  // 5 differs from the remembered 3 on purpose: if the choice were applied a second time, the
  // focus would jump back to 3.
  Screens::SetValue(hub, "CurrentFocus", 5u);
  page = Enter("BikeSettingsController");
  EXPECT_EQ(ValueAt<unsigned>(hub, "CurrentFocus"), 5u);
}

// Covers three outcomes of the same action: a default from the database for the current weather,
// no default for an unknown track, and a default replaced by the player's own slot. A distinct
// value is planted before each action to show whether the set-up was replaced.
TEST_F(BikeSettingsPagesTest, TheDefaultSetUpFollowsTheTracksConditionAndAPlayersSavedOneComesFirst) {
  pagetest::PagePtr page = Enter("BikeSettingsController");
  GameData::SetPresetSettingValue(Current(), CObjectId("FrontSuspension"), 9, 9);

  // The weather changes after the page was entered, so the wet default shows that the condition is
  // read when the action arrives and not on entry. The planted 9 becomes the default's 3.
  owned->CurrentWeather = CObjectId("WC_RAIN");
  pagetest::Act(*page, "DEFAULT_SETTINGS_YES");
  EXPECT_EQ(Current().GetId(), CObjectId("SETUP_MX1_WET"));
  EXPECT_EQ(CurrentValue("FrontSuspension"), 3);
  ASSERT_EQ(box.applied.size(), 1u);
  EXPECT_EQ(box.players.back(), 0);
  EXPECT_EQ(box.Last("FrontTyres"), 2) << "the wet tyres on the bike";

  // Unknown track: nothing changes.
  choices.SetTrackId(CObjectId("NO_SUCH_TRACK"));
  // With a default loaded the 7 would have been overwritten. The number of pushes also stays at 1,
  // so the bike is left alone too.
  GameData::SetPresetSettingValue(Current(), CObjectId("FrontSuspension"), 7, 7);
  pagetest::Act(*page, "DEFAULT_SETTINGS_YES");
  EXPECT_EQ(CurrentValue("FrontSuspension"), 7);
  EXPECT_EQ(box.applied.size(), 1u);

  // The player's own set-up saved under the default's key is taken before the database's.
  choices.SetTrackId(CObjectId("TRK_ALDORIA_HILLS"));
  owned->CurrentWeather = CObjectId("WC_SUNNY");
  // GetPreset gives the slot itself, so it is filled in place without SavePresetAt. That is why
  // key, name and the empty flag are set by hand. Slot 2 is used with slots 0 and 1 empty, so the
  // key has to be found beyond the first slot.
  GameData::DynamicPreset* own = slots->GetPreset(2);
  *own = Current();
  own->SetKeyAndName(CObjectId("SETUP_MX1_DRY"), u"Mine");
  own->SetEmpty(false);
  // The 8 marks the player's own version, as both set-ups share one key and the key could not tell
  // which was taken.
  GameData::SetPresetSettingValue(*own, CObjectId("RearSuspension"), 8, 8);
  pagetest::Act(*page, "DEFAULT_SETTINGS_YES");
  EXPECT_EQ(CurrentValue("RearSuspension"), 8);
  EXPECT_EQ(box.Last("RearSuspension"), 8);
}

// ---- a category page

TEST_F(BikeSettingsPagesTest, AChangedComponentReachesTheSetUpAtOnceAndApplyingPutsItOnTheBike) {
  Widgets::DataView::IModel* view = views.Add("VehicleSettingsDataView", kCategoryView);
  const CObjectId originalKey = Current().GetId();
  pagetest::PagePtr page = Enter("BikeComponentSettingsController");
  auto& category = static_cast<BikeComponentSettingsController&>(*page);
  EXPECT_EQ(ValueAt<int>(view, "FrontSuspension"), CurrentValue("FrontSuspension")) << "filled from the set-up";
  EXPECT_EQ(ValueAt<int>(view, "RearTyres"), CurrentValue("RearTyres"));
  EXPECT_FALSE(ValueAt<KIV::TString<char>>(view, "BikeImage").IsEmpty());

  // The same value, or a control the set-up does not hold, changes nothing.
  pagetest::Change("FrontSuspension", CurrentValue("FrontSuspension"));
  pagetest::Change("NotASetting", 3);
  EXPECT_FALSE(category.IsModified());
  EXPECT_EQ(Current().GetId(), originalKey) << "the name is kept";

  // The first real change writes through to the set-up and renames it to "TempSettings", so it no
  // longer passes for the stored set-up it came from.
  pagetest::Change("FrontSuspension", 8);
  EXPECT_EQ(ValueAt<int>(view, "FrontSuspension"), 8);
  EXPECT_EQ(CurrentValue("FrontSuspension"), 8);
  EXPECT_EQ(Current().GetId(), CObjectId("TempSettings"));
  EXPECT_TRUE(Wide(Current().Data.Name) == u"TempSettings");
  // A slider reports a float through a different event than a choice list, yet ends in the same
  // set-up: 6.9 is stored as 6, where rounding would give 7.
  Widgets::ProgressEventParam slider;
  slider.m_szName = "RearSuspension";
  slider.m_fValue = 6.9f;
  EventRegistry::GetInstance()->RaiseEvent(Screens::kProgressChanged, Widgets::ProgressEventParam::GetMetadata(), &slider);
  EXPECT_EQ(CurrentValue("RearSuspension"), 6) << "truncated";
  EXPECT_EQ(Current().GetId(), CObjectId("TempSettings"));
  // Edits stay in the player's set-up until APPLY_SETTINGS; that action pushes them to the box,
  // clears the modified state and sends the two labels in this order.
  EXPECT_TRUE(box.applied.empty()) << "nothing on the bike before applying";

  pagetest::Act(*page, "APPLY_SETTINGS");
  EXPECT_FALSE(category.IsModified());
  EXPECT_EQ(box.Last("FrontSuspension"), 8);
  EXPECT_EQ(box.Last("RearSuspension"), 6);
  EXPECT_EQ(sink.labels, (Labels{"BACK", "GO_BACK"}));
}

TEST_F(BikeSettingsPagesTest, AFocusedChoiceShowsItsPropertysDescriptionAndSlidersOutOfRangeAreRefused) {
  Widgets::DataView::IModel* view = views.Add("VehicleSettingsDataView", kCategoryView);
  Widgets::DataView::IArrayModel* support = Screens::FindArrayChild(view->FindByPath("Support"), "FrontSuspension");
  ASSERT_NE(support, nullptr);
  support->Resize(2);
  // Row 0 is left without an Id and row 1 gets one, so the description appears only if the page
  // uses the row index from the event.
  Screens::SetRowValue(support, 1, "Id", CObjectId("FrontSuspension"));
  pagetest::PagePtr page = Enter("BikeComponentSettingsController");
  pagetest::RaiseListEvent("UI/LIST/ITEM_CHANGED_START", "FrontSuspension", 1);
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "Description").GetKey(), CObjectId("SETTING_FRONT_SUSPENSION_DESC"));

  struct Case {
    float value;
    KIV::int32 expected;
  };
  // Values are cut toward zero: 3.99 gives 3 and -1.5 gives -1, where rounding down would give -2.
  // 1e12 lies beyond the largest 32-bit integer, 2147483647; it, its negative and NaN all give
  // INT32_MIN, the mark of a refused value.
  for (const Case& c : {Case{3.99f, 3}, Case{-1.5f, -1}, Case{1e12f, INT32_MIN}, Case{-1e12f, INT32_MIN},
                        Case{std::numeric_limits<float>::quiet_NaN(), INT32_MIN}}) {
    EXPECT_EQ(BikeComponentSettingsController::SliderValue(c.value), c.expected) << c.value;
  }
}

// ---- the saved set-ups

class BikeSetupSlotsTest : public BikeSettingsPagesTest {
 protected:
  // The parameters live in the fixture because the page is handed a pointer to them. They are
  // reset on each call so that nothing from an earlier entry carries over.
  pagetest::PagePtr EnterSlots(bool loadMode) {
    params = ViewParams();
    KIV::GVariant mode;
    mode.SetBool(loadMode);
    SetViewParam(params, "IsLoadMode", mode);
    return Enter("BikeSettingsLoadSaveController", &params);
  }
  // Stands in for the player closing the name dialog: the response is put in place, then one step
  // of 16 ms is run so the page can act on it. Checks after this call see the finished result.
  void Answer(ViewController& page, const CObjectId& response, const char16_t* text) {
    auto& slotsPage = static_cast<BikeSettingsLoadSaveController&>(page);
    KIV::GVariant value;
    value.SetWString(text);
    slotsPage.GetNameResponse().SetResponse(response, value);
    page.Update(0.016f);
  }
  ViewParams params;
};

TEST_F(BikeSetupSlotsTest, ASetUpIsSavedUnderATypedNameThenOverwrittenAfterTheConfirm) {
  Widgets::DataView::IModel* view = views.Add("BikeSettingsSaveLoadListDataView", kSlotsView);
  Screens::FindArrayChild(view, "SaveItems")->Resize(4);
  pagetest::PagePtr page = EnterSlots(false);
  auto& slotsPage = static_cast<BikeSettingsLoadSaveController&>(*page);
  // An unused slot is labelled in its Name column, while a column such as Track gets the empty
  // text instead of staying unfilled.
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "SaveItems/0/Name").GetKey(), CObjectId("EMPTY_SLOT"));
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "SaveItems/0/Track").GetKey(), CObjectId("EMPTY_STRING"));

  // An empty slot: straight to the name; going back is refused while the name is typed.
  GameData::SetPresetSettingValue(Current(), CObjectId("FrontSuspension"), 7, 7);
  // The page is not ready from here until the name is answered; in that time BACK_REQUEST sends no
  // label.
  pagetest::Select("BikeSettingsSaveList", 1);
  EXPECT_FALSE(slotsPage.IsReady());
  pagetest::Act(*page, "BACK_REQUEST");
  EXPECT_TRUE(sink.labels.empty());
  Answer(*page, DialogResponses::kTextEntered, u"Sand");
  EXPECT_TRUE(slotsPage.IsReady());
  EXPECT_EQ(sink.labels, Labels{"SAVE_BIKE_SETTINGS"});
  ASSERT_FALSE(slots->GetPreset(1)->IsEmpty());
  EXPECT_TRUE(Wide(slots->GetPreset(1)->Data.Name) == u"Sand");
  EXPECT_EQ(slots->GetPreset(1)->Find(CObjectId("FrontSuspension"))->GetValue(), 7);
  const std::u16string date = Wide(slots->GetPreset(1)->Data.Date);
  // This save is stamped from the running clock, so just the shape is checked: 2+1+2+1+4 = 10
  // characters for the date and 2+1+2+1+2 = 8 for the time.
  EXPECT_EQ(date.size(), 10u) << "dd/mm/yyyy";
  EXPECT_EQ(Wide(slots->GetPreset(1)->Data.Time).size(), 8u) << "hh:mm:ss";
  EXPECT_TRUE(Wide(slots->GetPreset(1)->Data.Track) == u"Aldoria Hills");
  EXPECT_TRUE(ValueAt<TextLib::TextEntry>(view, "SaveItems/1/Name").HasText()) << "the list shows the name";

  // A used slot asks first; the confirmation comes back as "SAVE".
  sink.labels.clear();
  // The slot holds 7 and the current set-up now 2, so the two checks on FrontSuspension show
  // exactly when the overwrite happens: not on selecting the row, but after SAVE and the typed
  // name.
  GameData::SetPresetSettingValue(Current(), CObjectId("FrontSuspension"), 2, 2);
  pagetest::Select("BikeSettingsSaveList", 1);
  EXPECT_TRUE(slotsPage.IsReady()) << "the overwrite dialog, not the name yet";
  EXPECT_EQ(slots->GetPreset(1)->Find(CObjectId("FrontSuspension"))->GetValue(), 7);
  pagetest::Act(*page, "SAVE");
  Answer(*page, DialogResponses::kTextEntered, u"Mud");
  EXPECT_TRUE(Wide(slots->GetPreset(1)->Data.Name) == u"Mud");
  EXPECT_EQ(slots->GetPreset(1)->Find(CObjectId("FrontSuspension"))->GetValue(), 2);
  // Still one used slot: the second save replaced the first instead of taking another.
  EXPECT_EQ(slots->GetUsedPresetCount(), 1);
}

// A reproducible run stamps its saves from the fixed clock: 1 January 2000 plus the clock's time.
TEST_F(BikeSetupSlotsTest, UnderAFixedClockTheSavedSetUpCarriesTheFixedDateAndTime) {
  Widgets::DataView::IModel* view = views.Add("BikeSettingsSaveLoadListDataView", kSlotsView);
  Screens::FindArrayChild(view, "SaveItems")->Resize(4);
  pagetest::PagePtr page = EnterSlots(false);
  // The clock counts microseconds. One day, one hour, one minute and one second make 90061 s,
  // which from 1 January 2000 gives 02/01/2000 at 01:01:01, day first. The LL suffix matters, as
  // the product of about 9e10 does not fit in 32 bits.
  SetFixedTimeSource([]() -> KIV::int64 { return (86400LL + 3600 + 60 + 1) * 1000000LL; });
  pagetest::Select("BikeSettingsSaveList", 1);
  Answer(*page, DialogResponses::kTextEntered, u"Dawn");
  // Cleared before the first ASSERT, since a failed ASSERT leaves the test at once and the fixed
  // clock would stay on for the tests after it.
  SetFixedTimeSource(nullptr);
  ASSERT_FALSE(slots->GetPreset(1)->IsEmpty());
  EXPECT_TRUE(Wide(slots->GetPreset(1)->Data.Date) == u"02/01/2000");
  EXPECT_TRUE(Wide(slots->GetPreset(1)->Data.Time) == u"01:01:01");
}

TEST_F(BikeSetupSlotsTest, AnEmptyNameOrAnAbortSavesNothingAndLeavesThePageReady) {
  views.Add("BikeSettingsSaveLoadListDataView", kSlotsView);
  pagetest::PagePtr page = EnterSlots(false);
  auto& slotsPage = static_cast<BikeSettingsLoadSaveController&>(*page);
  // Confirming an empty text and aborting have to end alike. The second round also shows that the
  // page accepts a new selection after the first refusal.
  for (const CObjectId& answer : {DialogResponses::kTextEntered, DialogResponses::kAbort}) {
    pagetest::Select("BikeSettingsSaveList", 0);
    ASSERT_FALSE(slotsPage.IsReady());
    Answer(*page, answer, u"");
    EXPECT_TRUE(slotsPage.IsReady());
    EXPECT_TRUE(slots->GetPreset(0)->IsEmpty());
  }
  EXPECT_TRUE(sink.labels.empty());
  // Going back works again once no name is being asked for. The SAVE that follows adds no label
  // and opens no name entry, because the page has already been left.
  pagetest::Act(*page, "BACK_REQUEST");
  pagetest::Act(*page, "SAVE");
  EXPECT_EQ(sink.labels, Labels{"BACK"});
  EXPECT_TRUE(slotsPage.IsReady()) << "no name asked for after leaving";
}

TEST_F(BikeSetupSlotsTest, TheLoadPageEnablesOnlySetUpsForTheWeatherAndLoadsOne) {
  Widgets::DataView::IModel* view = views.Add("BikeSettingsSaveLoadListDataView", kSlotsView);
  Screens::FindArrayChild(view, "SaveItems")->Resize(4);
  // In this sample 0 and 1 are dry tyres and 2 is the wet one. The slots are filled before the
  // page is entered, so its list is built from them.
  SaveSlot(0, u"Dry", 0, 1);
  SaveSlot(1, u"Wet", 2, 2);
  SaveSlot(2, u"Mixed", 2, 0);
  owned->CurrentWeather = CObjectId("WC_RAIN");
  pagetest::PagePtr page = EnterSlots(true);
  EXPECT_TRUE(static_cast<BikeSettingsLoadSaveController&>(*page).IsLoadMode());
  const std::vector<bool> enabled{ValueAt<bool>(view, "SaveItems/0/Enabled"), ValueAt<bool>(view, "SaveItems/1/Enabled"),
                                  ValueAt<bool>(view, "SaveItems/2/Enabled"), ValueAt<bool>(view, "SaveItems/3/Enabled")};
  // In rain just the set-up with wet tyres at both ends is enabled. "Mixed", with 2 in front and 0
  // at the rear, is refused, and so is the empty fourth slot.
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, false, false}));

  // The event reaches the page even though the row is disabled, so the page itself has to check
  // the set-up before loading it.
  pagetest::Select("BikeSettingsLoadList", 0);
  EXPECT_TRUE(sink.labels.empty()) << "dry tyres in the rain are not loaded";
  pagetest::Select("BikeSettingsLoadList", 1);
  EXPECT_EQ(sink.labels, Labels{"BACK"});
  EXPECT_TRUE(Wide(Current().Data.Name) == u"Wet");
  EXPECT_EQ(CurrentValue("FrontTyres"), 2);
}

TEST_F(BikeSetupSlotsTest, DeletingASetUpEmptiesItsSlotAndTheOneInUseFallsBackToTheDefault) {
  views.Add("BikeSettingsSaveLoadListDataView", kSlotsView);
  SaveSlot(0, u"Old", 0, 1);
  SaveSlot(1, u"Used", 0, 0);
  // Makes slot 1 the set-up in use, while slot 0 is merely stored; deleting them in turn shows the
  // two different outcomes.
  choices.SetPlayerPreset(*slots->GetPreset(1), 0);
  pagetest::PagePtr page = EnterSlots(false);

  // An empty slot: nothing, the page stays.
  pagetest::Select("BikeSettingsDeleteList", 3);
  pagetest::Act(*page, "DELETE");
  EXPECT_TRUE(sink.labels.empty());

  // Deleting takes two steps: the selection names the slot and DELETE then empties it.
  pagetest::Select("BikeSettingsDeleteList", 0);
  pagetest::Act(*page, "DELETE");
  EXPECT_TRUE(slots->GetPreset(0)->IsEmpty());
  EXPECT_TRUE(Wide(Current().Data.Name) == u"Used") << "another slot's set-up stays in use";
  EXPECT_EQ(sink.labels, Labels{"BACK"});

  pagetest::Select("BikeSettingsDeleteList", 1);
  pagetest::Act(*page, "DELETE");
  EXPECT_TRUE(slots->GetPreset(1)->IsEmpty());
  // The player is never left with a deleted set-up: the first one of the database takes its place,
  // and it is not empty.
  EXPECT_EQ(Current().GetId(), GameData::GetIdealSettingsAt(0)->GetId()) << "the default set-up again";
  EXPECT_FALSE(Current().IsEmpty());
}

// ---- the repair

class FakeRepairRace : public IBikeRepairRace {
 public:
  // The race is played by plain fields that a test sets directly. Damage runs from 0 to 1 as a
  // share of full damage, and heavy is set separately, so a bike can be wrecked at 0.3.
  bool HasDamageModel() override { return model; }
  bool IsDamaged() override { return damage > 0.0f; }
  float GetDamageAmount() override { return damage; }
  bool IsHeavilyDamaged() override { return heavy; }
  // Counting the calls lets a test see both a missing repair and a repeated one, which the cleared
  // damage alone would not show.
  void RepairAll() override {
    damage = 0.0f;
    heavy = false;
    ++repairs;
  }
  bool HasSessionTime() override { return timed; }
  float GetRemainingSeconds() override { return remaining; }
  // The charge is always added to taken, but 999999 stands for a session without a limit and is
  // not reduced. With 1200 s left, a charge of 150 leaves 1050.
  void TakeSeconds(float seconds) override {
    taken += seconds;
    if (remaining < 999999.0f) remaining -= seconds;
  }
  bool model = true;
  float damage = 0.0f;
  bool heavy = false;
  bool timed = true;
  float remaining = 3600.0f;
  float taken = 0.0f;
  int repairs = 0;
};

// Adds a race and the repair view to the shared fixture. The view is a member initializer, which
// works because the base class, and with it views, is built first.
class BikeRepairPageTest : public BikeSettingsPagesTest {
 protected:
  // Does not use Enter, because the race has to be set between making the page and entering it:
  // OnEnter already decides from the damage whether to ask, repair or go on. The page keeps
  // working with the fixture's race object, so a test assigns new values to it rather than
  // replacing it.
  pagetest::PagePtr EnterRepair(bool online = false) {
    params = ViewParams();
    KIV::GVariant value;
    value.SetBool(online);
    SetViewParam(params, "IsOnline", value);
    pagetest::PagePtr page = pagetest::MakePage("BikeRepairController", &macro, &sink);
    static_cast<BikeRepairController&>(*page).SetRace(&race);
    page->SetParams(&params);
    page->OnEnter();
    return page;
  }
  // Lists the offered answers in row order, so a comparison checks their order as well as their
  // number. Without an Answers array the list is empty.
  std::vector<std::string> Responses() {
    std::vector<std::string> out;
    Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Answers");
    for (unsigned i = 0; rows != nullptr && i < rows->GetCount(); ++i) {
      KIV::TString<char> response;
      Screens::ReadValueAt(rows->GetItem(i), "Response", response);
      out.emplace_back(response.c_str());
    }
    return out;
  }
  CObjectId Question() { return ValueAt<TextLib::TextEntry>(view, "Question").GetKey(); }
  Widgets::DataView::IModel* view = views.Add(
      "BikeRepairDataview", "RiderImg:string,Question:text,Answers:[Answer:text,Response:string,Enabled:bool]");
  FakeRepairRace race;
  ViewParams params;
};

TEST_F(BikeRepairPageTest, TheRepairIsOfferedAgainstTheTimeLeftAndChargesAtLeastTwoMinutes) {
  // Sample bikes take 600 s to mend from full damage.
  struct Case {
    const char* name;
    float damage;
    bool heavy;
    bool timed;
    float remaining;
    const char* question;
    std::vector<std::string> responses;
  };
  // Repair time is the damage share of 600 s: 0.25 needs 150 s and does not fit in 100 s. In the
  // last case 0.3 would be 180 s and fit in 500 s, yet the repair is refused, so a wrecked bike is
  // not judged by its share. Wrecked with time left, it may not simply go on: REPAIR_ALL is the
  // sole answer.
  const std::vector<Case> cases{
      {"40 s repair", 40.0f / 600.0f, false, true, 3600.0f, "BIKE_REPAIR_4", {"REPAIR_ALL", "PROCEED"}},
      {"150 s repair, 100 s left", 0.25f, false, true, 100.0f, "BIKE_REPAIR_3", {"PROCEED"}},
      {"unlimited session", 0.9f, false, true, 999999.0f, "BIKE_REPAIR_4", {"REPAIR_ALL", "PROCEED"}},
      {"no session clock", 0.1f, false, false, 0.0f, "BIKE_REPAIR_3", {"PROCEED"}},
      {"wrecked, time left", 0.3f, true, true, 3600.0f, "BIKE_REPAIR_1", {"REPAIR_ALL"}},
      {"wrecked, 500 s left", 0.3f, true, true, 500.0f, "BIKE_REPAIR_2", {"PROCEED"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    race = FakeRepairRace{};
    race.damage = c.damage;
    race.heavy = c.heavy;
    race.timed = c.timed;
    race.remaining = c.remaining;
    pagetest::PagePtr page = EnterRepair();
    EXPECT_EQ(Question(), CObjectId(c.question));
    EXPECT_EQ(Responses(), c.responses);
    EXPECT_TRUE(ValueAt<bool>(view, "Answers/0/Enabled"));
    EXPECT_FALSE(ValueAt<KIV::TString<char>>(view, "RiderImg").IsEmpty());
    EXPECT_EQ(race.repairs, 0) << "nothing repaired before the answer";
  }

  race = FakeRepairRace{};
  race.damage = 40.0f / 600.0f;
  pagetest::PagePtr page = EnterRepair();
  const TextLib::TextEntry question = ValueAt<TextLib::TextEntry>(view, "Question");
  ASSERT_EQ(question.GetParams().Count(), 1);
  pagetest::Act(*page, "REPAIR_ALL");
  EXPECT_EQ(race.repairs, 1);
  // 40/600 of the damage needs 40 s, which is raised to the minimum of 120. The 0.5 case further
  // down needs 300 s, above the minimum, and is charged as it is.
  EXPECT_FLOAT_EQ(race.taken, 120.0f) << "a short repair still costs two minutes";
  // After the repair the page stays open with PROCEED as its one answer; the label follows when
  // the player picks it.
  EXPECT_EQ(Responses(), std::vector<std::string>{"PROCEED"});
  pagetest::Act(*page, "PROCEED");
  EXPECT_EQ(sink.labels, Labels{"PROCEED"});

  race = FakeRepairRace{};
  race.damage = 0.5f;
  page = EnterRepair();
  pagetest::Act(*page, "REPAIR_ALL");
  EXPECT_FLOAT_EQ(race.taken, 300.0f);
}

TEST_F(BikeRepairPageTest, AnUndamagedBikeGoesOnAndAnOnlineSessionRepairsWithoutAsking) {
  pagetest::PagePtr page = EnterRepair();
  // The label is sent during entry, without an action from the player, and the question in the
  // view is never filled.
  EXPECT_EQ(sink.labels, Labels{"PROCEED"});
  EXPECT_EQ(race.repairs, 0);
  EXPECT_EQ(Question(), CObjectId());

  sink.labels.clear();
  race.damage = 0.4f;
  // Online the repair happens on entry, but the page does not leave by itself: PROCEED is offered
  // and no label has been sent yet.
  page = EnterRepair(true);
  EXPECT_EQ(race.repairs, 1);
  EXPECT_EQ(Question(), CObjectId()) << "no question online";
  EXPECT_EQ(Responses(), std::vector<std::string>{"PROCEED"});
  EXPECT_TRUE(sink.labels.empty());

  race = FakeRepairRace{};
  // The damage of 0.4 is set on purpose: without a damage model it must be ignored.
  race.model = false;
  race.damage = 0.4f;
  page = EnterRepair();
  EXPECT_EQ(sink.labels, Labels{"PROCEED"}) << "a bike without a damage model has nothing to repair";
}

}  // namespace

namespace {

// ---- from the menus to the pit box

// The player edits the sample bike's set-up in the menus, saves it, rides on the track's default
// for a while, loads the saved one again, takes it into the pit box of the quick race and, after a
// session that damaged the bike, has it repaired against the session's time.
TEST_F(BikeRepairPageTest, ASetUpEditedAndSavedIsLoadedIntoThePitBoxAndTheBikeRepairedAfterTheSession) {
  Widgets::DataView::IModel* values = views.Add("VehicleSettingsDataView", kCategoryView);
  Widgets::DataView::IModel* slotsView = views.Add("BikeSettingsSaveLoadListDataView", kSlotsView);
  Screens::FindArrayChild(slotsView, "SaveItems")->Resize(4);
  // Modules can be missing while a page runs, and applying has to work without the box. It is
  // added again before the pit box part, so TearDown finds the modules it expects.
  macro.RemoveModule(&box);  // the menus have no bike yet

  // Edited in the menus: the front suspension two steps softer.
  pagetest::PagePtr page = Enter("BikeComponentSettingsController");
  const int front = CurrentValue("FrontSuspension");
  // The value is written relative to the starting one, so the later checks tell the edited set-up
  // (front - 2) from the default (front) without fixed numbers.
  pagetest::Change("FrontSuspension", front - 2);
  pagetest::Act(*page, "APPLY_SETTINGS");
  EXPECT_EQ(sink.labels, (Labels{"BACK", "GO_BACK"})) << "applied without a bike: the race starts with it";
  // Each page is destroyed before the next is entered: Select and Change name a control but no
  // page, so an old page still listening could react as well.
  page.reset();

  // Saved as "Sand" in the first slot.
  ViewParams saveMode;
  KIV::GVariant no;
  no.SetBool(false);
  SetViewParam(saveMode, "IsLoadMode", no);
  page = Enter("BikeSettingsLoadSaveController", &saveMode);
  pagetest::Select("BikeSettingsSaveList", 0);
  KIV::GVariant name;
  name.SetWString(u"Sand");
  static_cast<BikeSettingsLoadSaveController&>(*page).GetNameResponse().SetResponse(DialogResponses::kTextEntered, name);
  page->Update(0.016f);
  // The page goes before saveMode leaves scope, as it was given a pointer to those parameters.
  page.reset();
  ASSERT_TRUE(Wide(slots->GetPreset(0)->Data.Name) == u"Sand");

  // The track's default set-up in between.
  page = Enter("BikeSettingsController");
  pagetest::Act(*page, "DEFAULT_SETTINGS_YES");
  // The default overwrites the edit, so the value found after loading must come from the saved
  // slot.
  EXPECT_EQ(CurrentValue("FrontSuspension"), front);
  page.reset();

  // Loaded again (dry weather: the saved slicks are enabled).
  ViewParams loadMode;
  KIV::GVariant yes;
  yes.SetBool(true);
  SetViewParam(loadMode, "IsLoadMode", yes);
  page = Enter("BikeSettingsLoadSaveController", &loadMode);
  EXPECT_TRUE(ValueAt<bool>(slotsView, "SaveItems/0/Enabled"));
  pagetest::Select("BikeSettingsLoadList", 0);
  page.reset();
  EXPECT_EQ(CurrentValue("FrontSuspension"), front - 2);

  // In the quick race's pit box the category page puts it on the bike.
  macro.AddModule(&box);
  sink.labels.clear();
  page = Enter("BikeComponentSettingsController");
  EXPECT_EQ(ValueAt<int>(values, "FrontSuspension"), front - 2);
  pagetest::Act(*page, "APPLY_SETTINGS");
  page.reset();
  // Exactly one push: the first APPLY_SETTINGS and the default set-up came while the box was not
  // registered, and neither is delivered late.
  ASSERT_EQ(box.applied.size(), 1u);
  EXPECT_EQ(box.Last("FrontSuspension"), front - 2);
  EXPECT_EQ(box.Last("FrontTyres"), 0) << "the dry set-up's soft slick";

  // After the session: a quarter damaged, 20 minutes left; a 150 s repair is offered and taken.
  race.damage = 0.25f;
  race.remaining = 1200.0f;
  sink.labels.clear();
  page = EnterRepair();
  EXPECT_EQ(Question(), CObjectId("BIKE_REPAIR_4"));
  pagetest::Act(*page, "REPAIR_ALL");
  EXPECT_EQ(race.repairs, 1);
  // A quarter of 600 s is 150 s, above the two-minute minimum, so 1200 - 150 leaves 1050.
  EXPECT_FLOAT_EQ(race.remaining, 1050.0f);
  pagetest::Act(*page, "PROCEED");
  EXPECT_EQ(sink.labels, Labels{"PROCEED"});
}

}  // namespace
