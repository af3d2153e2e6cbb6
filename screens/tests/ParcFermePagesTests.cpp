// The parc ferme pages: the podium cut-scene of the page's context with the quick race's results,
// and the panel of local player 0's rider with his place and points in the weekend standings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "flow/macro/MacroController.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/tests/SampleDbTest.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/profile/MyZEProfileModule.h"
#include "screens/results/ParcFermeControllers.h"
#include "screens/tests/PageTestSupport.h"

namespace {

using pagetest::ValueAt;

// Answers a quick race's and its weekend's results: participant "P<n>" at place n, each with
// 25 - n points in both races of the weekend.
class PodiumResults : public IResultsModule {
 public:
  // The id is a function-local static, built on the first call, so the reference handed out stays
  // good for later calls and IResultsModule's own id is set up by then.
  const ClassID& GetClassID() const override {
    static const ClassID id("PodiumResults", &IResultsModule::s_ClassID);
    return id;
  }
  // True for the quick race container alone, and just while quickRace is set. The weekend
  // container gets false here although GetEventResult answers for it, so a page that asked this
  // question about the weekend would find no standings.
  bool IsEventRunningOrCompleted(const ClassID& eventId) override {
    return quickRace && eventId.GetId() == GameData::ContainerClass::QuickRaceContainer.GetId();
  }
  bool IsEventCompleted(const ClassID&) override { return false; }
  // The request is logged before the null check, so a call without a result object still shows up
  // in asked. quickRace is not looked at here: a page that skips IsEventRunningOrCompleted would
  // get five participants even with the flag off, and asked would give it away.
  bool GetEventResult(const ClassID& eventId, GameData::EventResult* out) override {
    asked.push_back(eventId.GetId());
    if (out == nullptr) return false;
    const bool weekend = eventId.GetId() == GameData::ContainerClass::WeekendContainer.GetId();
    for (int place = 1; place <= places; ++place) {
      out->AddParticipant(ParticipantId(CObjectId(("P" + std::to_string(place)).c_str())));
      if (weekend) {
        // Participants are appended in place order, so index place - 1 is the one just added,
        // provided the result arrived empty. Without a weekend item, or with fewer than two points
        // slots, the participant stays listed but gets no points.
        auto* item = out->GetWeekendItem(place - 1);
        if (item == nullptr || item->Points.Count() < 2) continue;
        // P3 gets 25 - 3 = 22 in each race, 44 over the weekend. The value is stored unsigned, so
        // places must stay at 25 or below or the subtraction would wrap.
        item->Points[0] = item->Points[1] = static_cast<KIV::uint32>(25 - place);
      }
    }
    return true;
  }
  bool GetSessionResult(const ClassID&, GameData::EventResult*, int) override { return false; }
  bool GenerateEventResults(const ClassID&, GameData::EventResult*, int) override { return false; }
  int GetCurrentEventIndex(const ClassID&) override { return -1; }
  int GetSessionState(const ClassID&) override { return 0; }
  int GetEventValue(const ClassID&) override { return 0; }
  void SetEventContainer(GameData::EventContainer*) override {}
  bool quickRace = true;
  // With 5 the player's P3 is among the participants; with 2 the list ends at P2 and he is missing
  // from the standings.
  int places = 5;
  // The container ids in the order asked, duplicates included. Tests compare the whole list, so a
  // superfluous fetch fails them too.
  std::vector<CObjectId> asked;
};

// Each query is kept and reported as played, so an exact comparison of the list also catches a
// scene started twice.
class RecordedCutScenes : public ICutSceneModule {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("RecordedCutScenes", &ICutSceneModule::s_ClassID);
    return id;
  }
  bool PlayCutScene(const CObjectId& query) override {
    played.push_back(query);
    return true;
  }
  std::vector<CObjectId> played;
};

// Participant "P3" rides the player's rider; the others no known rider.
class ThirdIsThePlayer : public IParticipantsModule {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("ThirdIsThePlayer", &IParticipantsModule::s_ClassID);
    return id;
  }
  void SetParticipantsList(GameData::ParticipantsList*) override {}
  GameData::Participant* GetParticipant(int) override { return nullptr; }
  GameData::Participant* FindParticipant(const ParticipantId&) override { return nullptr; }
  int GetParticipantCount() override { return 0; }
  CObjectId GetRiderId(const ParticipantId& id) override { return id.GetId() == CObjectId("P3") ? rider : CObjectId(""); }
  bool IsHuman(const ParticipantId&) override { return false; }
  bool IsLocal(const ParticipantId&) override { return false; }
  bool IsRemote(const ParticipantId&) override { return false; }
  // This must be the pilot that SetUp chooses for local player 0. The panel finds the place by
  // matching the two, so changing one without the other would leave the player without a place.
  CObjectId rider{"PIL_02"};
};

// The modules are fixture members and macro is handed their addresses, so they are taken out again
// in TearDown before the members are destroyed.
class ParcFermePagesTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    // The record is attached before the setters below run, as they set the choices of this player.
    choices.SetPlayerChoices(&choice);
    choices.SetGameMode(CObjectId("Official_QuickRace"));
    choices.SetCategoryId(CObjectId("MX1"));
    choices.SetPilotId(CObjectId("PIL_02"), 0);
    for (IModule* module : Modules()) macro.AddModule(module);
  }
  void TearDown() override {
    for (IModule* module : Modules()) macro.RemoveModule(module);
    // The factory is a process-wide singleton; destroying it keeps what one test registered out of
    // the next.
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // SetUp and TearDown both walk this list, so a module added here is registered and removed
  // without a second edit.
  std::vector<IModule*> Modules() { return {&results, &cutScenes, &participants, &choices, &profile}; }
  // The parameters, null included, are set before OnEnter because the page acts on them while
  // entering: the cut-scene has been played by the time this returns. A null page is passed back
  // for the caller to check.
  pagetest::PagePtr Enter(const char* className, const ViewParams* params = nullptr) {
    pagetest::PagePtr page = pagetest::MakePage(className, &macro, &sink);
    if (page == nullptr) return page;
    page->SetParams(params);
    page->OnEnter();
    return page;
  }

  PodiumResults results;
  RecordedCutScenes cutScenes;
  ThirdIsThePlayer participants;
  DefaultPlayerChoicesModule choices;
  MyZEProfileModule profile{nullptr};
  GameData::PlayerChoice choice;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
};

TEST_F(ParcFermePagesTest, ThePodiumCutSceneOfThePagesContextPlaysWithTheQuickRacesResults) {
  ViewParams params;
  KIV::GVariant context;
  context.SetId(CObjectId("PODIUM_MX1"));
  SetViewParam(params, ParcFermeController::kContextParam, context);
  pagetest::PagePtr page = Enter("ParcFermeController", &params);
  ASSERT_NE(page, nullptr);
  const auto* parcFerme = static_cast<const ParcFermeController*>(page.get());
  // Equality with a one-element list means the scene was asked for exactly once, and under the
  // context's id.
  EXPECT_EQ(cutScenes.played, std::vector<CObjectId>{CObjectId("PODIUM_MX1")});
  EXPECT_EQ(parcFerme->GetRaceResult().GetUsedCount(), 5);
  ASSERT_NE(parcFerme->GetRaceResult().GetQuickRaceItemResults(0), nullptr) << "quick-race items";
  EXPECT_EQ(parcFerme->GetRaceResult().GetItem(0)->GetParticipant().GetId(), CObjectId("P1"));

  // Without the parameter (or with one that is no identifier) the empty-name context is asked for;
  // without quick-race results none are fetched.
  results.quickRace = false;
  // Both parts of the test share the same modules, so the logs are emptied; otherwise the first
  // page's entries would satisfy or spoil the checks below.
  results.asked.clear();
  cutScenes.played.clear();
  ViewParams wrong;
  KIV::GVariant text;
  // The name is the same as before but held as a string, not as an identifier, so the variant's
  // type alone makes the difference.
  text.SetString("PODIUM_MX1");
  SetViewParam(wrong, ParcFermeController::kContextParam, text);
  // The casts give both elements one type; a braced list of nullptr and a non-const pointer would
  // not let the loop deduce its element type.
  for (const ViewParams* given : {static_cast<const ViewParams*>(nullptr), static_cast<const ViewParams*>(&wrong)}) {
    pagetest::PagePtr plain = Enter("ParcFermeController", given);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(static_cast<const ParcFermeController*>(plain.get())->GetRaceResult().GetUsedCount(), 0);
  }
  // One empty id for each pass of the loop. The extra parentheses keep the comma inside the braces
  // from splitting the macro's arguments.
  EXPECT_EQ(cutScenes.played, (std::vector<CObjectId>{CObjectId(""), CObjectId("")}));
  EXPECT_TRUE(results.asked.empty());
}

// Each entry is a field name and its type. ValueAt must read with the matching C++ type: text as
// TextEntry, uint as unsigned, string as TString<char>.
constexpr const char* kPanel =
    "Flag:string,ManufacturerLogo:string,Name:text,DriverNum:int,Position:uint,TotalPoints:uint";

TEST_F(ParcFermePagesTest, ThePanelShowsThePlayersRiderAndHisWeekendPlaceAndPoints) {
  // The expected values are looked up in the sample database instead of being written out, so the
  // test holds when the sample rider's data changes. The pointers are asserted first because the
  // checks below dereference them.
  const DB::IPilot* rider = GameData::FindPilot(CObjectId("PIL_02"));
  ASSERT_NE(rider, nullptr);
  const DB::Nation* nation = DB::FindNation(rider->GetNationId());
  const DB::VehiclesConstructor* maker = GameData::FindPilotVehicleConstructor(CObjectId("PIL_02"));
  ASSERT_NE(nation, nullptr);
  ASSERT_NE(maker, nullptr);
  // The view has to exist under the controller's own name before the page is entered, since the
  // page writes its values while entering.
  Widgets::DataView::IModel* view = views.Add(ParcFermeResultController::kDataView, kPanel);
  // The page is a temporary that is gone after this statement; the checks below read what it left
  // in the view.
  ASSERT_NE(Enter("ParcFermeResultController"), nullptr);
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "Flag"), nation->m_BigImage);
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "ManufacturerLogo"), maker->m_Manufacturer);
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "Name").GetKey(), rider->GetCompleteName().GetKey());
  EXPECT_EQ(ValueAt<int>(view, "DriverNum"), rider->GetNumber());
  EXPECT_EQ(ValueAt<unsigned>(view, "Position"), 3u) << "the player's rider rides P3, third";
  EXPECT_EQ(ValueAt<unsigned>(view, "TotalPoints"), 44u) << "22 in each race";
  // The quick race only opens the way through IsEventRunningOrCompleted. Its results are not
  // fetched: the single request is for the weekend container.
  EXPECT_EQ(results.asked, std::vector<CObjectId>{GameData::ContainerClass::WeekendContainer.GetId()});
}

TEST_F(ParcFermePagesTest, ARiderOutsideTheWeekendStandingsOrAQuickRaceWithoutResultsShowsNoPlace) {
  Widgets::DataView::IModel* view = views.Add(ParcFermeResultController::kDataView, kPanel);
  // No answer of PodiumResults can produce 77: places go up to 5 and totals up to 48 (24 in each
  // race for P1). Finding it afterwards proves that the page left the field alone, where a
  // starting 0 could hide a written zero.
  const unsigned unset = 77;
  struct Case {
    const char* what;
    bool quickRace;
    int places;
  };
  // Each case removes one condition and keeps the other. In the first P3 is in the standings but
  // the quick race has no results; in the second the quick race has results but the list stops at
  // P2.
  for (const Case& c : {Case{"no quick-race results", false, 5}, Case{"not in the standings", true, 2}}) {
    // Both cases share the view, so the marks are written anew before each page.
    view->SetValueAt<unsigned>("Position", &unset);
    view->SetValueAt<unsigned>("TotalPoints", &unset);
    results.quickRace = c.quickRace;
    results.places = c.places;
    ASSERT_NE(Enter("ParcFermeResultController"), nullptr);
    // The name is still expected, which shows that the page did run and left out just the place
    // and the points.
    EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "Name").GetKey(),
              GameData::FindPilot(CObjectId("PIL_02"))->GetCompleteName().GetKey()) << c.what;
    EXPECT_EQ(ValueAt<unsigned>(view, "Position"), unset) << c.what;
    EXPECT_EQ(ValueAt<unsigned>(view, "TotalPoints"), unset) << c.what;
  }
  // A rider the database does not know writes nothing at all.
  choices.SetPilotId(CObjectId("NOBODY"), 0);
  // A marker, so that a page which wrote a default 0 for the unknown rider would be noticed.
  const int number = -5;
  view->SetValueAt<int>("DriverNum", &number);
  ASSERT_NE(Enter("ParcFermeResultController"), nullptr);
  EXPECT_EQ(ValueAt<int>(view, "DriverNum"), -5);
}

}  // namespace
