// The custom rider's summary and name editor over the sample database, the shipped page views and
// the real profile module: what the pages show of the rider, the 3D preview the summary keeps and
// the names the editor's dialogs store.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flow/dialogs/MessageDispatcher.h"
#include "flow/macro/MacroController.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/tests/SampleDbTest.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "genericlib/math/GColor.h"
#include "modules/profile/MyZEProfileModule.h"
#include "screens/frontend/CustomRiderInfoController.h"
#include "screens/frontend/RiderEditController.h"
#include "screens/tests/PageTestSupport.h"
#include "screens/tests/ShippedPageViews.h"

namespace {

using pagetest::ValueAt;
using TextLib::TextEntry;

// The handler below is declared with void as its argument type, so On takes no parameters. The
// count is never reset, and the tests compare running totals.
struct EventCount {
  int count = 0;
  void On() { ++count; }
};

// Reads the entry at the path and copies its own text. An entry without own text gives an empty
// string, so a missing text fails the comparison instead of dereferencing null.
std::u16string Shown(Widgets::DataView::IModel* view, const char* path) {
  const TextEntry entry = ValueAt<TextEntry>(view, path);
  const TextEntry::Text* text = entry.GetOwnText();
  return text != nullptr ? std::u16string(text->c_str()) : std::u16string();
}

// Sets up a stored rider that each test starts from, with the profile module and the 3D resources
// module registered in one macro controller. The pages are made over that controller and reach the
// rider through it.
class CustomRiderPagesTest : public gdtest::SampleDbTest {
 protected:
  void EditDatabase() override {
    // Goes in just before the closing tag, so this portrait follows the sample's own one. The
    // summary test relies on that order when it reads P02 at index 1.
    InsertBeforeClose("MyZE/DB_Portraits.xml", "</Portraits>",
                      R"(<Portrait Key="PORTRAIT_02"><UI_Name_Txt entry="PORTRAIT_02" row="0"/><UI_Image_Img>MyZE/Portraits/P02.dds</UI_Image_Img></Portrait>)");
  }
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    ASSERT_TRUE(views.Load());
    data = std::make_unique<GameData::MyZEProfileData>();
    profile = std::make_unique<MyZEProfileModule>(data.get());
    profile->SetRiderName(u"Arno");
    profile->SetRiderSurname(u"Vell");
    profile->SetRiderNickname(u"Flyer");
    // The flag false stores the value. Passing true, as the tests do later, only browses it, and
    // NotifyAll then brings the stored value back.
    profile->SetRiderNumber(12, false);
    profile->SetRiderPortrait(CObjectId("PORTRAIT_02"));
    profile->SetRiderNation(CObjectId("NAT_BRENNLAND"));
    profile->SetRiderColor(CObjectId("COL_RED"), false);
    profile->SetRiderHelmet(CObjectId("HELMET_BASIC"), false);
    macro.AddModule(profile.get());
    macro.AddModule(&resources);
    changed.Bind(&previews, &EventCount::On);
    // Subscribed before any page is entered, so the preview made on entry is counted as the first
    // event.
    changed.Subscribe("CutScene/CustomRider/RiderChanged");
  }
  // Takes things down in reverse order of use: the page before the modules it works with, each
  // module out of the controller before it is destroyed, and the profile module before the data it
  // was built over.
  void TearDown() override {
    changed.Leave();
    page.reset();
    macro.RemoveModule(&resources);
    macro.RemoveModule(profile.get());
    profile.reset();
    data.reset();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // Parameters are set before OnEnter so that the page has them when it fills its view. The cast
  // is unchecked, so className must name the class given as Page. The returned reference lasts
  // until page is reset or replaced.
  template <class Page>
  Page& Enter(const char* className, const ViewParams* params = nullptr) {
    page = pagetest::MakePage(className, &macro, &sink);
    EXPECT_NE(page, nullptr);
    if (params != nullptr) page->SetParams(params);
    page->OnEnter();
    return static_cast<Page&>(*page);
  }
  // Needs a filled rider list, so call it only after the summary page has been entered.
  const OfficialPilotMetadata& Preview() { return resources.GetMenuRiders().RiderData[0]; }

  pagetest::ShippedDataViews views;
  std::unique_ptr<GameData::MyZEProfileData> data;
  std::unique_ptr<MyZEProfileModule> profile;
  Resources3dModule resources;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::PagePtr page;
  EventCount previews;
  RegistryMethodHandler<EventCount, void> changed;
};

// ---- the summary and its preview

TEST_F(CustomRiderPagesTest, TheSummaryShowsTheRiderAndPreviewsHimOnceOnEntry) {
  Widgets::DataView::IModel* view = views.Add("CustomRiderInfoDV");
  ASSERT_NE(view, nullptr);
  // Four riders with the last one selected stand for leftovers of another page. The checks for one
  // rider and index 0 then show that entering replaces the list and the selection.
  resources.GetMenuRiders().RiderData.Resize(4);
  resources.GetMenuRiders().SelectionIndex = 3;
  Enter<CustomRiderInfoController>("CustomRiderInfoController");

  EXPECT_EQ(Shown(view, "Name"), u"Arno");
  EXPECT_EQ(Shown(view, "Surname"), u"Vell");
  EXPECT_EQ(Shown(view, "Nickname"), u"Flyer");
  EXPECT_EQ(ValueAt<int>(view, "Number"), 12);
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "Picture"), KIV::TString<char>("MyZE/Portraits/P02.dds"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "NationFlag"), KIV::TString<char>("Nations/Brennland_Big.dds"));
  ASSERT_EQ(pagetest::RowsOf(view, "Pictures"), 2u) << "every portrait, in table order";
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "Pictures/0"), KIV::TString<char>("MyZE/Portraits/P01.dds"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "Pictures/1"), KIV::TString<char>("MyZE/Portraits/P02.dds"));

  ASSERT_EQ(resources.GetMenuRiders().RiderData.Count(), 1);
  EXPECT_EQ(resources.GetMenuRiders().SelectionIndex, 0);
  const OfficialPilotMetadata& rider = Preview();
  EXPECT_TRUE(rider.IsCustom);
  EXPECT_EQ(rider.RiderId, CObjectId("CUSTOM_PILOT"));
  EXPECT_EQ(rider.TeamId, CObjectId("GFX_Tarvex_No_Team")) << "outside a career the rider has no team";
  // The stored COL_RED as the sample database defines it. This one colour is expected on the
  // number, the boots and the gloves alike.
  const KIV::GColor red(200, 30, 30, 255);
  for (const KIV::GColor& colour : {rider.NumberColor, rider.BootsColor, rider.GlovesColor}) {
    EXPECT_EQ(colour.ToPacked(), red.ToPacked());
  }
  EXPECT_EQ(rider.HelmetId, CObjectId("HELMET_BASIC"));
  EXPECT_EQ(rider.Number, 12);
  EXPECT_EQ(rider.Nickname, KIV::GWString(u"Flyer"));
  EXPECT_EQ(previews.count, 1);
}

// Each change restarts the one-second wait. The four steps of 0.4 s add up to 1.6 s since the
// first change but only 0.8 s since the last, so nothing fires; the next 0.3 s makes 1.1 s and the
// preview refreshes once.
TEST_F(CustomRiderPagesTest, ChangesOfTheLookRefreshThePreviewOnceASecondAfterTheLast) {
  views.Add("CustomRiderInfoDV");
  auto& info = Enter<CustomRiderInfoController>("CustomRiderInfoController");
  ASSERT_EQ(previews.count, 1);
  // Three colours browsed 0.4 s apart: the preview waits for the last.
  for (const char* colour : {"COL_BLUE", "COL_RED", "COL_BLUE"}) {
    profile->SetRiderColor(CObjectId(colour), true);
    info.Update(0.4f);
  }
  info.Update(0.4f);
  EXPECT_EQ(previews.count, 1) << "0.8 s after the last change";
  EXPECT_EQ(Preview().GlovesColor.ToPacked(), KIV::GColor(200, 30, 30, 255).ToPacked());
  info.Update(0.3f);
  EXPECT_EQ(previews.count, 2);
  EXPECT_FALSE(info.IsRefreshPending());
  EXPECT_EQ(Preview().GlovesColor.ToPacked(), KIV::GColor(30, 60, 200, 255).ToPacked()) << "the browsed colour";
  // With no change pending, even a long frame raises no event.
  info.Update(5.0f);
  EXPECT_EQ(previews.count, 2);

  // A number and a nickname reach the preview too; a name does not wait for one.
  profile->SetRiderNumber(44, true);
  // Two changes before the same update share one refresh, so the count goes from 2 to 3. An update
  // of exactly 1.0 s is already enough.
  profile->SetRiderNickname(u"Ace");
  info.Update(1.0f);
  EXPECT_EQ(previews.count, 3);
  EXPECT_EQ(Preview().Number, 44);
  EXPECT_EQ(Preview().Nickname, KIV::GWString(u"Ace"));
  profile->SetRiderName(u"Bo");
  EXPECT_FALSE(info.IsRefreshPending());
  EXPECT_EQ(Shown(views.Add("CustomRiderInfoDV"), "Name"), u"Bo") << "the summary follows every change";
}

TEST_F(CustomRiderPagesTest, BackToTheStoredLookOverAPreviewAndNoChangeAfterThePageIsLeft) {
  views.Add("CustomRiderInfoDV");
  auto& info = Enter<CustomRiderInfoController>("CustomRiderInfoController");
  profile->SetRiderColor(CObjectId("COL_BLUE"), true);
  profile->SetRiderHelmet(CObjectId("UNL_HELMET_GOLD"), true);
  // A grid's BACK: every listener hears "ALL" and takes the stored values again.
  profile->NotifyAll();
  // Two browsed values and the NotifyAll end in a single refresh.
  info.Update(1.0f);
  EXPECT_EQ(previews.count, 2);
  EXPECT_EQ(Preview().GlovesColor.ToPacked(), KIV::GColor(200, 30, 30, 255).ToPacked());
  EXPECT_EQ(Preview().HelmetId, CObjectId("HELMET_BASIC"));

  info.OnExit();
  profile->SetRiderColor(CObjectId("COL_BLUE"), true);
  EXPECT_FALSE(info.IsRefreshPending()) << "the page no longer listens";
  // Twice the refresh delay, so a change still being listened to would have raised the count.
  info.Update(2.0f);
  EXPECT_EQ(previews.count, 2);
}

// ---- the name editor

TEST_F(CustomRiderPagesTest, TheEditorShowsWhetherTheRiderIsBeingMade) {
  // set tells whether the parameter is passed at all, and shown is the value expected in the view.
  struct Case {
    const char* what;
    bool set;
    KIV::GVariant value;
    bool shown;
  };
  KIV::GVariant yes;
  yes.SetBool(true);
  KIV::GVariant text;
  // A string spelling "true" must not be converted: a value of another type counts as false.
  text.SetString("true");
  for (const Case& c : {Case{"absent", false, {}, false}, Case{"true", true, yes, true}, Case{"not a bool", true, text, false}}) {
    Widgets::DataView::IModel* view = views.Add("RiderEditDV");
    // The view starts with the opposite of the expected value, so the page has to write the flag
    // even when it is false.
    bool flag = !c.shown;
    view->SetValueAt<bool>("IsCreating", &flag);
    ViewParams params;
    if (c.set) SetViewParam(params, "IsCreating", c.value);
    Enter<RiderEditController>("RiderEditController", &params);
    EXPECT_EQ(ValueAt<bool>(view, "IsCreating"), c.shown) << c.what;
    EXPECT_EQ(Shown(view, "RiderName"), u"Arno") << c.what;
    EXPECT_EQ(Shown(view, "RiderNickname"), u"Flyer") << c.what;
    // Destroys this page while its params still exist and before the next one is made. Otherwise
    // the assignment in Enter would drop it only after its successor was built.
    page.reset();
  }
}

TEST_F(CustomRiderPagesTest, AnEnteredTextChangesOnlyTheEditedNameOnce) {
  Widgets::DataView::IModel* view = views.Add("RiderEditDV");
  auto& editor = Enter<RiderEditController>("RiderEditController");
  pagetest::Act(editor, "EDIT_SURNAME");
  EXPECT_EQ(editor.GetEditedDialog(), CObjectId("RiderSurnameDlg"));

  // Given up: nothing changes.
  KIV::GVariant typed;
  typed.SetWString(u"Rusk");
  // The abort carries the typed text as well, so it is the kind of response that decides, not
  // whether a text came with it.
  editor.GetResponse().SetResponse(DialogResponses::kAbort, typed);
  editor.Update(0.016f);
  EXPECT_EQ(std::u16string(profile->GetRiderSurname()), u"Vell");

  // No second EDIT_SURNAME is sent: giving up leaves the surname as the edited name.
  editor.GetResponse().SetResponse(DialogResponses::kTextEntered, typed);
  editor.Update(0.016f);
  EXPECT_EQ(std::u16string(profile->GetRiderSurname()), u"Rusk");
  EXPECT_EQ(std::u16string(profile->GetRiderName()), u"Arno");
  EXPECT_EQ(std::u16string(profile->GetRiderNickname()), u"Flyer");
  EXPECT_EQ(Shown(view, "RiderSurname"), u"Rusk");
  EXPECT_EQ(Shown(view, "RiderName"), u"Arno");

  // The answer is taken once: a surname set afterwards is not overwritten by the next frames.
  profile->SetRiderSurname(u"Dahl");
  // Were the response still held, this frame would write "Rusk" over "Dahl".
  editor.Update(0.016f);
  EXPECT_EQ(std::u16string(profile->GetRiderSurname()), u"Dahl");

  // The nickname's dialog: an empty text is stored like any other.
  pagetest::Act(editor, "EDIT_NICKNAME");
  typed.SetWString(u"");
  editor.GetResponse().SetResponse(DialogResponses::kTextEntered, typed);
  editor.Update(0.016f);
  EXPECT_EQ(std::u16string(profile->GetRiderNickname()), u"");
  EXPECT_EQ(std::u16string(profile->GetRiderSurname()), u"Dahl");
}

TEST_F(CustomRiderPagesTest, WithoutTheProfileTheEditorIgnoresEditsAndAnswers) {
  views.Add("RiderEditDV");
  // Only the registration goes. The module itself lives on in the fixture, so its name can still
  // be read at the end.
  macro.RemoveModule(profile.get());
  auto& editor = Enter<RiderEditController>("RiderEditController");
  pagetest::Act(editor, "EDIT_NAME");
  EXPECT_EQ(editor.GetEditedDialog(), CObjectId());
  KIV::GVariant typed;
  typed.SetWString(u"Nobody");
  editor.GetResponse().SetResponse(DialogResponses::kTextEntered, typed);
  editor.Update(0.016f);
  EXPECT_EQ(std::u16string(profile->GetRiderName()), u"Arno");
  // Registered again so that TearDown finds the module it removes.
  macro.AddModule(profile.get());
}

}  // namespace
