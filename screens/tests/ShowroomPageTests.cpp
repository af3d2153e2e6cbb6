// The showroom page and the official modes' menu over the sample database, the shipped page
// descriptors' data views and the real selection, profile and 3D resources modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "flow/macro/MacroController.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/tests/SampleDbTest.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "genericlib/math/GColor.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/profile/MyZEProfileModule.h"
#include "screens/tests/PageTestSupport.h"
#include "screens/tests/ShippedPageViews.h"

namespace {

using pagetest::ValueAt;
using TextLib::TextEntry;

// What the page asks of the showroom camera module.
class RecordingShowRoom : public IShowRoomModule {
 public:
  // The handler files a module under the interfaces its class derives from.
  const ClassID& GetClassID() const override {
    // The reference returned needs an object that outlives the call, and the static gives the same
    // one each time.
    static const ClassID id("RecordingShowRoom", &IShowRoomModule::s_ClassID);
    return id;
  }
  void SetTarget(IShowRoomViewTarget* target) override {
    (void)target;
    calls.push_back("target");
  }
  // Sums the frame times, so a test can tell both that the module was driven and by how much.
  void Update(float seconds) override { updated += seconds; }
  void Activate() override { calls.push_back("activate"); }
  void ClearInputs() override { calls.push_back("clear"); }
  void ResetView() override { calls.push_back("reset"); }
  void SetCockpit(bool cockpit) override { calls.push_back(cockpit ? "cockpit on" : "cockpit off"); }
  // Calls in the order they came. Update is left out and only adds to updated, which keeps
  // expected lists independent of the number of frames.
  std::vector<std::string> calls;
  float updated = 0.0f;
};

// The modules are real except the camera, which records. Tests fill the selections and the profile
// first and then call Enter, because they expect the page to have done its work by the time
// OnEnter returns.
class ShowroomPageTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    ASSERT_TRUE(views.Load());
    // The profile module is built on this object's raw pointer and the pilot array is registered
    // by address, so the data is made before both and released after both in TearDown.
    data = std::make_unique<GameData::MyZEProfileData>();
    profile = std::make_unique<MyZEProfileModule>(data.get());
    GameData::RegisterDynamicPilotArray(&data->GetCustomPilotList());
    macro.AddModule(&selections);
    macro.AddModule(profile.get());
    macro.AddModule(&resources);
    macro.AddModule(&showRoom);
  }
  void TearDown() override {
    // The page goes first, since it was made with pointers to the macro controller and the sink.
    // The modules then leave in the reverse of the order they were added.
    page.reset();
    macro.RemoveModule(&showRoom);
    macro.RemoveModule(&resources);
    macro.RemoveModule(profile.get());
    macro.RemoveModule(&selections);
    GameData::UnregisterDynamicPilotArray(&data->GetCustomPilotList());
    profile.reset();
    data.reset();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // A null argument leaves that selection unset, which is how a test shows a rider without a team.
  void Show(const char* rider, const char* team) {
    // The pairs hold the names as const char*, so both have one type and fit in one list although
    // the two literals differ in length.
    for (const auto& [name, value] : {std::pair{"ShowroomPilot", rider}, std::pair{"ShowroomTeam", team}}) {
      if (value == nullptr) continue;
      KIV::GVariant id;
      id.SetId(CObjectId(value));
      selections.SetValue(CObjectId(name), id);
    }
  }
  void Enter() {
    page = pagetest::MakePage("ShowroomController", &macro, &sink);
    // A fatal assertion here ends only this helper; the calling test goes on.
    ASSERT_NE(page, nullptr);
    page->OnEnter();
  }
  // The list inside the resources module itself, not a copy: tests put old contents into it and
  // read back what the page left there.
  MenuSelectionData& Riders() { return resources.GetMenuRiders(); }

  pagetest::ShippedDataViews views;
  GameData::UIPlayerSelections remembered;
  UIPlayerSelectionsModule selections{&remembered};
  std::unique_ptr<GameData::MyZEProfileData> data;
  std::unique_ptr<MyZEProfileModule> profile;
  Resources3dModule resources;
  RecordingShowRoom showRoom;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::PagePtr page;
};

TEST_F(ShowroomPageTest, AnOfficialRiderIsShownOnHisOwnTeamsBikeWhateverTeamWasShownBefore) {
  Widgets::DataView::IModel* view = views.Add("ShowroomDV");
  ASSERT_NE(view, nullptr);
  // Leftovers of an earlier scene: index 2 of three riders. The page has to bring the index back
  // to 0 and the list down to one.
  Riders().SelectionIndex = 2;
  Riders().RiderData.Resize(3);
  // The team shown is deliberately not the rider's own. The record below must name Kestrel, so the
  // rider decides here and the selected team does not.
  Show("PIL_04", "TEAM_VORTA");
  Enter();

  EXPECT_EQ(Riders().SelectionIndex, 0);
  ASSERT_EQ(Riders().RiderData.Count(), 1) << "the scene shows the one rider";
  const OfficialPilotMetadata& record = Riders().RiderData[0];
  EXPECT_FALSE(record.IsCustom);
  EXPECT_EQ(record.RiderId, CObjectId("GFX_PIL_04"));
  EXPECT_EQ(record.TeamId, CObjectId("GFX_TEAM_KESTREL"));
  EXPECT_EQ(record.BikeId, CObjectId("GFX_VEH_KESTREL_450"));
  EXPECT_EQ(record.CategoryId, CObjectId("MX1"));
  EXPECT_EQ(record.HelmetId, CObjectId("")) << "an official rider keeps the default looks";
  EXPECT_EQ(record.Number, 0);

  EXPECT_EQ(ValueAt<TextEntry>(view, "BikeName").GetKey(), CObjectId("VEH_KESTREL_450_NAME"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "BikeImage"), KIV::TString<char>("Teams/Kestrel_TeamBike.dds"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "ConstructorLogo"), KIV::TString<char>("Makers/Kestrel.dds"));

  // The camera module is aimed, set to the outside view and started, driven every frame, and its
  // inputs are let go once when the page is left.
  EXPECT_EQ(showRoom.calls, (std::vector<std::string>{"target", "cockpit off", "activate"}));
  // Two frames of a quarter second must arrive as half a second in total, so a frame dropped or
  // passed on twice would show.
  page->Update(0.25f);
  page->Update(0.25f);
  EXPECT_FLOAT_EQ(showRoom.updated, 0.5f);
  page->OnExit();
  // The list compared above held no "clear", so the one counted here came after entering.
  EXPECT_EQ(std::count(showRoom.calls.begin(), showRoom.calls.end(), "clear"), 1);
}

TEST_F(ShowroomPageTest, TheCustomRiderIsShownInHisOwnLookOnTheShownTeamsBike) {
  Widgets::DataView::IModel* view = views.Add("ShowroomDV");
  // The rider's own team differs from the one shown below, which lets the checks tell which of the
  // two each field follows.
  profile->SetRiderTeam(CObjectId("TEAM_VORTA"));
  profile->SetRiderColor(CObjectId("COL_BLUE"), false);
  profile->SetRiderHelmet(CObjectId("HELMET_BASIC"), false);
  profile->SetRiderNumber(77, false);
  profile->SetRiderNickname(u"Flyer");
  Show("CUSTOM_PILOT", "TEAM_KESTREL");
  Enter();

  ASSERT_EQ(Riders().RiderData.Count(), 1);
  const OfficialPilotMetadata& record = Riders().RiderData[0];
  EXPECT_TRUE(record.IsCustom);
  EXPECT_EQ(record.TeamId, CObjectId("GFX_TEAM_KESTREL")) << "the team shown, not the rider's own";
  EXPECT_EQ(record.CategoryId, CObjectId("MX1"));
  EXPECT_EQ(record.BikeId, CObjectId("GFX_VEH_VORTA_450")) << "the bike the custom rider rides";
  // The colour expected for COL_BLUE. The one profile colour has to reach the number, the boots
  // and the gloves alike.
  const KIV::GColor blue(30, 60, 200, 255);
  for (const KIV::GColor& colour : {record.NumberColor, record.BootsColor, record.GlovesColor}) {
    EXPECT_EQ(colour.ToPacked(), blue.ToPacked());
  }
  EXPECT_EQ(record.HelmetId, CObjectId("HELMET_BASIC"));
  EXPECT_EQ(record.Number, 77);
  EXPECT_EQ(record.Nickname, KIV::GWString(u"Flyer"));
  // The view and the scene differ on purpose: the texts and images follow the selected team's
  // Kestrel, while the record's BikeId above is the Vorta.
  EXPECT_EQ(ValueAt<TextEntry>(view, "BikeName").GetKey(), CObjectId("VEH_KESTREL_450_NAME")) << "the shown team's bike";
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "BikeImage"), KIV::TString<char>("Teams/Kestrel_TeamBike.dds"));
}

TEST_F(ShowroomPageTest, WithoutAShownRiderOrTeamNothingIsPreparedOrWritten) {
  Widgets::DataView::IModel* view = views.Add("ShowroomDV");
  Riders().RiderData.Resize(1);
  // Recognisable values put in before entering. With no call to Show, the page must leave both the
  // list's length and its contents as they are.
  Riders().RiderData[0].RiderId = CObjectId("GFX_PIL_01");
  Riders().RiderData[0].Number = 5;
  Enter();
  ASSERT_EQ(Riders().RiderData.Count(), 1);
  EXPECT_EQ(Riders().RiderData[0].RiderId, CObjectId("GFX_PIL_01"));
  EXPECT_EQ(Riders().RiderData[0].Number, 5);
  // Compared with the key of a default entry, which is what an unwritten field holds.
  EXPECT_EQ(ValueAt<TextEntry>(view, "BikeName").GetKey(), TextEntry().GetKey());
  EXPECT_TRUE(ValueAt<KIV::TString<char>>(view, "BikeImage").IsEmpty());
}

TEST_F(ShowroomPageTest, WithoutThe3DResourcesThePageStillNamesTheBikeAndStartsTheCamera) {
  Widgets::DataView::IModel* view = views.Add("ShowroomDV");
  // Taken out before Enter, so the page never finds the module during its set-up.
  macro.RemoveModule(&resources);
  // No team is given, so the bike's name has to be found from the rider alone.
  Show("PIL_01", nullptr);
  Enter();
  EXPECT_EQ(ValueAt<TextEntry>(view, "BikeName").GetKey(), CObjectId("VEH_VORTA_450_NAME"));
  EXPECT_EQ(showRoom.calls, (std::vector<std::string>{"target", "cockpit off", "activate"}));
  // Put back because TearDown removes this module with the others.
  macro.AddModule(&resources);
}

TEST_F(ShowroomPageTest, TheOfficialModesMenuHasItsThreeButtonsWhateverRowsTheViewHad) {
  Widgets::DataView::IModel* view = views.Add("CommonButtonListDataView");
  // The view starts without rows, so the three found later were made by the page and not by the
  // view's descriptor.
  ASSERT_EQ(pagetest::RowsOf(view, "Buttons"), 0u);
  // Made directly, since the fixture's Enter builds the showroom page.
  page = pagetest::MakePage("OfficialModeController", &macro, &sink);
  ASSERT_NE(page, nullptr);
  page->OnEnter();
  ASSERT_EQ(pagetest::RowsOf(view, "Buttons"), 3u);
  for (const char* row : {"Buttons/0", "Buttons/1", "Buttons/2"}) {
    const std::string at(row);
    // Every kind of official mode is the quick race's record for now.
    EXPECT_EQ(ValueAt<TextEntry>(view, (at + "/Text").c_str()).GetKey(), CObjectId("GM_QUICK_RACE_NAME")) << row;
    EXPECT_EQ(ValueAt<KIV::TString<char>>(view, (at + "/State").c_str()), KIV::TString<char>("State_Default")) << row;
    EXPECT_TRUE(ValueAt<bool>(view, (at + "/FocusEnabled").c_str())) << row;
  }
}

}  // namespace
