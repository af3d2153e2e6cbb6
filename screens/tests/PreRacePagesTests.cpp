// The pre-race summary and the pre-race overprint over the sample database and the real choice and
// option modules; the weather comes from a small module of the test. The data views have the shapes
// the pages' descriptors give them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/DBLookups.h"
#include "db/records/KitRecords.h"
#include "flow/macro/MacroController.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/tests/SampleDbTest.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/options/DefaultOptionsModule.h"
#include "modules/options/DefaultRaceOptionsModule.h"
#include "screens/frontend/PreRaceControllers.h"
#include "screens/tests/PageTestSupport.h"
#include "widgets/views/ViewActions.h"

namespace {

using pagetest::ValueAt;
using Text = TextLib::TextEntry;
using String = KIV::TString<char>;

// The field names are lookup keys shared by the page and the checks, so their spelling must stay
// as it is in both places; the same goes for the overprint's list.
constexpr const char* kSummaryView =
    "CatogoryImg:string,SelectedTrackName:text,TrackImg:string,BikeImg:string,RiderImg:string,SelectedRiderName:text,"
    "SelectedBikeName:text,Simulation:text,Difficulty:text,Session:text,Length:text,SimulationLevel:text,AutoBrake:int,"
    "JointsBrake:bool,AutoRiderWeight:bool,AutoTrasmission:bool,CurrentIndex:uint";
constexpr const char* kOverprintView =
    "PlayerName:text,CelsiusUnit:bool,AirTempValue:int,TrackTempValue:int,MetersUnit:bool,WindSpeedText:text,"
    "WindSpeed:uint,Direction:text,WindDirectionDegree:int,WeatherImg:string";

// The weather of one period, as the game mode's weather would give it.
class TestWeather : public IWeatherConditionsModule {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("PreRaceTestWeather", &IWeatherConditionsModule::s_ClassID);
    return id;
  }
  // Weather is given for one period only; another gets an empty id or 0. The right weather in the
  // view therefore also proves that the page found the period of the chosen session.
  CObjectId GetWeatherId(const CObjectId& p) const override { return p == period ? weather : CObjectId(); }
  KIV::int32 GetAirTemperature(const CObjectId& p) const override { return p == period ? air : 0; }
  KIV::int32 GetGroundTemperature(const CObjectId& p) const override { return p == period ? ground : 0; }
  KIV::int32 GetWindSpeed(const CObjectId& p) const override { return p == period ? wind : 0; }
  CObjectId GetWindDirection(const CObjectId& p) const override { return p == period ? direction : CObjectId(); }
  CObjectId period{"TP_AFTERNOON"};  // the sample calendar's time of the first race
  CObjectId weather{"WC_RAIN"};
  KIV::int32 air = 20;
  KIV::int32 ground = 21;
  KIV::int32 wind = 10;
  CObjectId direction{"WIND_EAST"};
};

// The page's view: counts the requests it answers.
class RequestRecorder : public Widgets::IActionProvider {
 public:
  RequestRecorder() { RegisterActions(); }
  void RegisterActions() override {
    // The assertion may be used here because the lambda returns nothing. On failure it leaves the
    // handler, not the test, and so guards the two parameter reads below.
    m_direct.handler = [this](const Parameters& p) {
      ASSERT_EQ(p.Count(), 2);
      directLoads.push_back(p[0].GetString().c_str());
      EXPECT_TRUE(p[1].GetBool());
    };
    m_reset.handler = [this](const Parameters&) { ++resets; };
  }
  // Requests other than these two get an entry without a handler, so they leave no record.
  const ActionEntry& FindAction(const CObjectId& id) const override {
    if (id == Widgets::ViewActionId(Widgets::kDirectLoadTexture)) return m_direct;
    if (id == Widgets::ViewActionId(Widgets::kSetResetAllAction)) return m_reset;
    return m_none;
  }
  std::vector<std::string> directLoads;
  int resets = 0;

 private:
  ActionEntry m_direct, m_reset, m_none;
};

class PreRacePagesTest : public gdtest::SampleDbTest {
 protected:
  // The choices and options are in place before the modules join the macro controller, and a test
  // may still change them before it enters a page.
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    choices.SetPlayerChoices(&choice);
    choices.SetGameMode(CObjectId("Official_QuickRace"));
    choices.SetCategoryId(CObjectId("MX1"));
    choices.SetWeekendId(CObjectId("WE_ALDORIA"));
    choices.SetPilotId(CObjectId("PIL_02"), 0);
    // Written straight into the record the choices module was given. The overprint derives the
    // time of day, and so the weather, from this session.
    choice.CurrentWeekendSessionId = CObjectId("Race1");
    options.SetSimulationLevelId(CObjectId("SIM_PRO"));
    raceOptions.SetWeekendSession(CObjectId("OWSS_RACE_ONLY"));
    raceOptions.SetAiDifficulty(2);
    raceOptions.SetLapsCount(7);
    for (IModule* module : Modules()) macro.AddModule(module);
  }
  void TearDown() override {
    for (IModule* module : Modules()) macro.RemoveModule(module);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  std::vector<IModule*> Modules() { return {&choices, &raceOptions, &options, &weather, &selections}; }
  pagetest::PagePtr Enter(const char* className) {
    pagetest::PagePtr page = pagetest::MakePage(className, &macro, &sink);
    if (page != nullptr) {
      // The view is attached before OnEnter so that requests made while entering are recorded too.
      page->AddViewProvider(CObjectId("PreRacePage"), &view);
      page->OnEnter();
    }
    return page;
  }

  GameData::PlayerChoice choice;
  DefaultPlayerChoicesModule choices;
  // The records come before the modules that take their addresses, so they are built first and
  // destroyed last.
  GameData::Options optionsRecord;
  DefaultOptionsModule options{&optionsRecord};
  GameData::RaceOptions raceRecord;
  DefaultRaceOptionsModule raceOptions{&raceRecord};
  GameData::UIPlayerSelections remembered;
  UIPlayerSelectionsModule selections{&remembered};
  TestWeather weather;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
  RequestRecorder view;
};

// ---- the pre-race summary

TEST_F(PreRacePagesTest, TheSummaryShowsTheChosenRaceItsRiderAndItsHelps) {
  Widgets::DataView::IModel* summary = views.Add("PreRaceOptionContentDV", kSummaryView);
  options.SetAutoBrake(1);
  options.SetJointBrakes(true);
  pagetest::PagePtr page = Enter("PreRaceOptionsController");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ValueAt<String>(summary, "CatogoryImg"), String(DB::FindCategory(CObjectId("MX1"))->m_Logo));
  // The comparison above would also hold if both sides were empty; this makes sure that there is a
  // picture at all.
  EXPECT_FALSE(ValueAt<String>(summary, "CatogoryImg").IsEmpty());
  EXPECT_EQ(ValueAt<Text>(summary, "SelectedTrackName").GetKey(), CObjectId("TRK_ALDORIA_HILLS_NAME"));
  EXPECT_EQ(ValueAt<String>(summary, "TrackImg"), String("Tracks/AldoriaHills_Icon.dds"));
  EXPECT_EQ(ValueAt<Text>(summary, "SelectedRiderName").GetKey(), CObjectId("PIL_02_NAME"));
  EXPECT_EQ(ValueAt<String>(summary, "RiderImg"), String("Pilots/PIL_02.dds"));
  EXPECT_EQ(ValueAt<String>(summary, "BikeImg"), String("Pilots/PIL_02_Bike.dds"));
  EXPECT_EQ(ValueAt<Text>(summary, "SelectedBikeName").GetKey(), CObjectId("VEH_VORTA_450_NAME"));
  EXPECT_EQ(ValueAt<Text>(summary, "Simulation").GetKey(), CObjectId("SIM_PRO_NAME"));
  EXPECT_EQ(ValueAt<Text>(summary, "Difficulty").GetKey(), CObjectId("AI_DIFFICULTY_HARD"));
  EXPECT_EQ(ValueAt<Text>(summary, "Session").GetKey(), CObjectId("OWSS_RACE_ONLY_NAME"));
  // The length: "OL_RACE_LENGTH" with the laps as "value".
  const Text length = ValueAt<Text>(summary, "Length");
  EXPECT_EQ(length.GetKey(), CObjectId("OL_RACE_LENGTH"));
  ASSERT_EQ(length.GetParams().Count(), 1);
  // The entry is built the way the page should build it and compared as a whole, so the
  // parameter's name and its unsigned type count as well as the 7 laps.
  Text expected = Text::FromKey("OL_RACE_LENGTH", 0);
  expected.SetParamUInt(Text::ParamName(u"value"), 7u);
  EXPECT_EQ(length, expected);
  // The riding helps as the options module applies them.
  EXPECT_EQ(ValueAt<Text>(summary, "SimulationLevel").GetKey(), CObjectId("SIM_PRO_NAME"));
  // The expected helps are asked from the module with true and not taken from what the test set,
  // because the module may apply another value than the stored one.
  EXPECT_EQ(ValueAt<int>(summary, "AutoBrake"), options.GetAutoBrake(true));
  EXPECT_EQ(ValueAt<bool>(summary, "JointsBrake"), options.GetJointBrakes(true));
  EXPECT_EQ(ValueAt<bool>(summary, "AutoRiderWeight"), options.GetAutoRiderWeight(true));
  EXPECT_EQ(ValueAt<bool>(summary, "AutoTrasmission"), options.GetAutoTransmission(true));
  // An official rider's pictures are the database's: nothing is loaded directly.
  EXPECT_TRUE(view.directLoads.empty());
}

TEST_F(PreRacePagesTest, DifficultiesPastRealisticLeaveTheirLineAlone) {
  Widgets::DataView::IModel* summary = views.Add("PreRaceOptionContentDV", kSummaryView);
  const struct {
    int level;
    const char* key;  // null: the line keeps what it had
  } cases[] = {{0, "AI_DIFFICULTY_EASY"}, {1, "AI_DIFFICULTY_MEDIUM"}, {3, "AI_DIFFICULTY_REALISTIC"}, {4, nullptr}, {-1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    const Text before = Text::FromKey("BEFORE", 0);
    // The view outlives each page, so the line is marked before every case. Levels 4 and -1 must
    // leave "BEFORE" standing, where an unchecked lookup would go past the known names. Level 2 is
    // covered by the summary test.
    Screens::SetValue(summary, "Difficulty", before);
    raceOptions.SetAiDifficulty(c.level);
    pagetest::PagePtr page = Enter("PreRaceOptionsController");
    EXPECT_EQ(ValueAt<Text>(summary, "Difficulty").GetKey(), CObjectId(c.key != nullptr ? c.key : "BEFORE"));
  }
}

TEST_F(PreRacePagesTest, TheGenericChampionshipHidesTheTrackOnlyForATrueBool) {
  Widgets::DataView::IModel* summary = views.Add("PreRaceOptionContentDV", kSummaryView);
  const struct {
    const char* name;
    KIV::GVariant value;
    bool hidden;
  } cases[] = {
      {"true bool", [] { KIV::GVariant v; v.SetBool(true); return v; }(), true},
      {"false bool", [] { KIV::GVariant v; v.SetBool(false); return v; }(), false},
      {"int 1", [] { KIV::GVariant v; v.SetInt(1); return v; }(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewParams params;
    SetViewParam(params, "ShowGenericChampImg", c.value);
    // Enter is not used here, as the parameters have to be set between making the page and
    // entering it.
    pagetest::PagePtr page = pagetest::MakePage("PreRaceOptionsController", &macro, &sink);
    page->SetParams(&params);
    page->OnEnter();
    EXPECT_EQ(ValueAt<String>(summary, "TrackImg"), String(c.hidden ? "TrackRandom_Icon" : "Tracks/AldoriaHills_Icon.dds"));
    EXPECT_EQ(ValueAt<Text>(summary, "SelectedTrackName").GetKey(),
              CObjectId(c.hidden ? "NON_SELECTABLE" : "TRK_ALDORIA_HILLS_NAME"));
  }
}

TEST_F(PreRacePagesTest, WithoutItsOptionsModuleTheSummaryShowsNothing) {
  Widgets::DataView::IModel* summary = views.Add("PreRaceOptionContentDV", kSummaryView);
  // The other modules stay registered, yet the track and the rider, which do not come from the
  // options, must stay blank as well: the page fills in everything or nothing.
  macro.RemoveModule(&options);
  pagetest::PagePtr page = Enter("PreRaceOptionsController");
  EXPECT_TRUE(ValueAt<String>(summary, "TrackImg").IsEmpty());
  // A default entry's key is what an untouched text field holds.
  EXPECT_EQ(ValueAt<Text>(summary, "SelectedRiderName").GetKey(), Text().GetKey());
  macro.AddModule(&options);
}

TEST_F(PreRacePagesTest, MovingTheFocusResetsTheLinesOnceAndFollowsOnlyItsOwnList) {
  Widgets::DataView::IModel* summary = views.Add("PreRaceOptionContentDV", kSummaryView);
  pagetest::PagePtr page = Enter("PreRaceOptionsController");
  pagetest::Change("PreRaceOptionChanged", 3);
  EXPECT_EQ(ValueAt<unsigned>(summary, "CurrentIndex"), 3u);
  EXPECT_EQ(view.resets, 1);
  // The same index again must not reset the lines a second time, or the view would be disturbed
  // without a move.
  pagetest::Change("PreRaceOptionChanged", 3);  // the line already focused
  EXPECT_EQ(view.resets, 1);
  // The change is broadcast under a list's name, so the page hears other lists too and must
  // compare the name before it takes the index.
  pagetest::Change("SomeOtherList", 5);
  EXPECT_EQ(ValueAt<unsigned>(summary, "CurrentIndex"), 3u);
  EXPECT_EQ(view.resets, 1);
  // 0 is an ordinary line here, not a sign for no focus, so it moves the index and resets the
  // lines again.
  pagetest::Change("PreRaceOptionChanged", 0);
  EXPECT_EQ(ValueAt<unsigned>(summary, "CurrentIndex"), 0u);
  EXPECT_EQ(view.resets, 2);
}

// ---- the pre-race overprint

TEST_F(PreRacePagesTest, TheOverprintShowsTheSessionsWeatherInThePlayersUnits) {
  Widgets::DataView::IModel* overprint = views.Add("PreRaceOverprintDataView", kOverprintView);
  const struct {
    bool celsius, metres;
    int air, ground;        // shown
    const char16_t* wind;   // the text
    unsigned windNumber;
  } cases[] = {
      {true, true, 20, 21, u"10", 10u},
      // 20 and 21 degrees Celsius: 68 and 69.8, shown 69; 10 becomes 2.8 with one decimal.
      {false, false, 68, 69, u"2.8", 2u},
  };
  for (const auto& c : cases) {
    // The two unit flags change together in these cases, so one of them is enough to name the
    // case.
    SCOPED_TRACE(c.celsius);
    options.SetCelsiusUnit(c.celsius);
    options.SetMeterUnit(c.metres);
    pagetest::PagePtr page = Enter("PreRaceOverprintController");
    EXPECT_EQ(ValueAt<bool>(overprint, "CelsiusUnit"), c.celsius);
    EXPECT_EQ(ValueAt<bool>(overprint, "MetersUnit"), c.metres);
    EXPECT_EQ(ValueAt<int>(overprint, "AirTempValue"), c.air);
    EXPECT_EQ(ValueAt<int>(overprint, "TrackTempValue"), c.ground);
    const Text wind = ValueAt<Text>(overprint, "WindSpeedText");
    ASSERT_TRUE(wind.HasText());
    // Both sides are wrapped in strings so that the characters are compared and not the pointers.
    EXPECT_EQ(std::u16string(wind.GetOwnText()->c_str()), std::u16string(c.wind));
    // The number drops the fraction that the text rounds: 10 / 3.6 = 2.78 becomes "2.8" in the
    // text and 2 in the field.
    EXPECT_EQ(ValueAt<unsigned>(overprint, "WindSpeed"), c.windNumber);
    EXPECT_EQ(ValueAt<Text>(overprint, "Direction").GetKey(), CObjectId("WIND_EAST_NAME"));
    EXPECT_EQ(ValueAt<int>(overprint, "WindDirectionDegree"), 90);
    EXPECT_EQ(ValueAt<String>(overprint, "WeatherImg"), String("Weather/Rain.dds"));
  }
}

TEST_F(PreRacePagesTest, TheOverprintFollowsTheWeatherAndKeepsFrostBelowZero) {
  Widgets::DataView::IModel* overprint = views.Add("PreRaceOverprintDataView", kOverprintView);
  options.SetCelsiusUnit(false);
  weather.weather = CObjectId("WC_SUNNY");
  weather.air = -5;  // 23 degrees Fahrenheit
  weather.wind = -3;
  weather.direction = CObjectId("WIND_WEST");
  pagetest::PagePtr page = Enter("PreRaceOverprintController");
  // -5 * 9 / 5 + 32 = 23, so a negative reading must go through the conversion with its sign and
  // not be cut to 0 first.
  EXPECT_EQ(ValueAt<int>(overprint, "AirTempValue"), 23);
  // The field is unsigned, so a negative speed has to be held at 0; converted directly, -3 would
  // turn into a number above four thousand million.
  EXPECT_EQ(ValueAt<unsigned>(overprint, "WindSpeed"), 0u);
  EXPECT_EQ(ValueAt<int>(overprint, "WindDirectionDegree"), 270);
  EXPECT_EQ(ValueAt<String>(overprint, "WeatherImg"), String("Weather/Sunny.dds"));
}

TEST_F(PreRacePagesTest, ASessionWithoutATimeOfDayOrWithoutTheWeatherModuleShowsNoWeather) {
  Widgets::DataView::IModel* overprint = views.Add("PreRaceOverprintDataView", kOverprintView);
  // A session that cannot be found gives no period to ask the weather module about, so the image
  // stays empty although the module is there.
  choice.CurrentWeekendSessionId = CObjectId("NoSuchSession");
  pagetest::PagePtr page = Enter("PreRaceOverprintController");
  EXPECT_TRUE(ValueAt<String>(overprint, "WeatherImg").IsEmpty());
  choice.CurrentWeekendSessionId = CObjectId("Race1");
  // The session is valid again, so the missing module is now the one reason for the empty weather.
  // The view was not cleared in between, which means the first page must have written none either.
  macro.RemoveModule(&weather);
  page = Enter("PreRaceOverprintController");
  EXPECT_TRUE(ValueAt<String>(overprint, "WeatherImg").IsEmpty());
  EXPECT_EQ(ValueAt<int>(overprint, "WindDirectionDegree"), 0);
  macro.AddModule(&weather);
}

}  // namespace
