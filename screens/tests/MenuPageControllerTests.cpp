// The front end's smaller page controllers: what each page reads, sends and leaves behind.
#include <gtest/gtest.h>

#include "flow/macro/MacroController.h"
#include "gamedata/profile/DynamicPreset.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "modules/ModuleInterfaces.h"
#include "screens/frontend/CreditsView.h"
#include "screens/frontend/MenuPageControllers.h"
#include "screens/options/ControllerOptionsController.h"
#include "screens/tests/PageTestSupport.h"

namespace {

// Builds a non-empty preset holding one key/value pair per tyre. With withRear false the RearTyres
// pair is absent altogether, which is a different input from a rear value of 0.
GameData::DynamicPreset SavedSetup(int front, int rear, bool withRear = true) {
  GameData::DynamicPreset setup;
  setup.SetKeyAndName(CObjectId("MY_SETUP"), u"Mine");
  setup.SetEmpty(false);
  const auto add = [&setup](const char* key, int value) {
    GameData::CustomIdealSettingPair pair;
    pair.Key = CObjectId(key);
    pair.Value = value;
    setup.Data.Settings.PushBack(pair);
  };
  add("FrontTyres", front);
  if (withRear) add("RearTyres", rear);
  return setup;
}

TEST(BikeSetupFilter, OnlySetupsWhoseTyresFitTheWeatherAreListed) {
  const CObjectId wet("Wet"), dry("Dry");
  struct Case {
    int front, rear;
    bool withRear;
    CObjectId weather;
    // The expected result needs both tyres to fit: 2/2 is listed for wet, while 2/0 is refused for
    // wet and 0/2 for dry. Dry takes 0/1, so the two values need not be equal. The last row has no
    // rear pair and must be refused, although its front value 0 is accepted for dry in the row
    // before.
    bool listed;
  } cases[] = {
      {2, 2, true, wet, true},  {2, 0, true, wet, false}, {0, 2, true, dry, false},
      {2, 2, true, dry, false}, {0, 1, true, dry, true},  {0, 0, false, dry, false},
  };
  for (const Case& c : cases) {
    // The checks share one source line for all rows, so the trace is what tells which row failed.
    SCOPED_TRACE(testing::Message() << c.front << "/" << c.rear << (c.weather == wet ? " wet" : " dry"));
    const GameData::DynamicPreset setup = SavedSetup(c.front, c.rear, c.withRear);
    EXPECT_EQ(BikeSettingsLoadSaveController::IsListed(&setup, c.weather), c.listed);
  }
  // Both tyre pairs are present here, so a refusal can't come from a missing key as in the last
  // table row.
  GameData::DynamicPreset empty = SavedSetup(0, 0);
  empty.SetEmpty(true);
  EXPECT_FALSE(BikeSettingsLoadSaveController::IsListed(&empty, dry)) << "an empty slot";
  EXPECT_FALSE(BikeSettingsLoadSaveController::IsListed(nullptr, dry));

  TextLib::TextEntry entry;
  BikeSettingsLoadSaveController::SetTextParameter(entry, u"Slot", u"%02d", 7);
  // An ASSERT, because the next line indexes element 0 and must not run on an empty list.
  ASSERT_EQ(entry.GetParams().Count(), 1);
  EXPECT_TRUE(entry.GetParams()[0].value.text.Equals(u"07"));
}

class MenuPagesTest : public ::testing::Test {
 protected:
  // Pages get pointers to the fixture's macro and sink. A page held in a local of the test body is
  // released before these members are destroyed, so keep pages local.
  pagetest::PagePtr Make(const char* name) { return pagetest::MakePage(name, &macro, &sink); }
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
};

TEST_F(MenuPagesTest, EveryPageIsMadeByItsClassNameAndAnswersIt) {
  for (const char* name :
       {"BikeComponentSettingsController", "BikeRepairController", "BikeSettingsController",
        "BikeSettingsLoadSaveController", "BkgController", "CfgControllerOptionsController", "ChampRaceResultController",
        "ChampionshipController",
        "ControllerOptionsController", "ControllerOptionsExtraController", "CustomRiderItemGridController",
        "CustomRiderPersonalDataController", "DLCResultController", "DynamicNavBarController",
        "GrandPrixResultController", "HighlightsController", "MenuVideoBkgController", "MotorhomeIntroController",
        "MyZEMainMenuController", "MyZEMultimediaController", "MyZEPicturesController", "MyZEStatsController",
        "MyZEVideosController",
        "PhotoModeSaveController", "ShowPictureVideoController", "TextsCheckController", "VideoOptionsController"}) {
    SCOPED_TRACE(name);
    pagetest::PagePtr page = Make(name);
    // A name that yields no page ends the whole test here, since the next line dereferences the
    // pointer. A wrong class id is only recorded, and the loop goes on.
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetClassID().GetId(), CObjectId(name));
  }
}

TEST_F(MenuPagesTest, TheChampionshipStandingsPageHoldsTwoEmptyStandings) {
  pagetest::PagePtr page = Make("ChampRaceResultController");
  ASSERT_NE(page, nullptr);
  // The cast is unchecked and relies on the name passed to Make producing exactly this class.
  const auto& standings = static_cast<ChampRaceResultController&>(*page);
  EXPECT_EQ(standings.GetCurrentStandings().GetItemCount(), 0);
  EXPECT_EQ(standings.GetPreviousStandings().GetItemCount(), 0);
}

TEST_F(MenuPagesTest, PersonalDataGoesBackOnlyWhileAllowedAndSkipsRefreshesOfItsFixedItems) {
  pagetest::PagePtr page = Make("CustomRiderPersonalDataController");
  auto& personal = static_cast<CustomRiderPersonalDataController&>(*page);
  personal.SetBackAllowed(false);
  pagetest::Act(*page, "BACK_REQUEST");
  EXPECT_TRUE(sink.labels.empty());
  EXPECT_FALSE(personal.IsBackRequested());
  personal.SetBackAllowed(true);
  pagetest::Act(*page, "BACK_REQUEST");
  // The sink accumulates labels, so comparing with a single BACK also confirms that the refused
  // request left nothing behind.
  EXPECT_EQ(sink.labels, pagetest::Labels{"BACK"});
  EXPECT_TRUE(personal.IsBackRequested());
  for (const char* item : {"AGE", "HEIGHT", "FONT", "NUMBER", "NAME"}) personal.OnItemChanged(CObjectId(item));
  // Five item changes leave a count of 1, so at least four of them did not refresh the page.
  EXPECT_EQ(personal.GetRefreshCount(), 1);
}

// Records the modes the page sets.
class FreeCamera : public IFreeCameraModule {
 public:
  const ClassID& GetClassID() const override {
    // A function-local static is built once, on the first call, so the returned reference stays
    // valid after the call.
    static const ClassID s_id("TestFreeCameraModule", &IFreeCameraModule::s_ClassID);
    return s_id;
  }
  void SetMode(KIV::int32 mode) override { modes.push_back(mode); }
  std::vector<KIV::int32> modes;
};

TEST_F(MenuPagesTest, ThePhotoSavePageTakesTheCamerasControlAndGivesItBack) {
  FreeCamera camera;
  // The macro controller belongs to the fixture and outlives this local camera, so the module has
  // to be removed again before the test returns.
  macro.AddModule(&camera);
  {
    // The inner braces matter: nothing but the page going out of scope happens between the two
    // mode checks, so its release is what must send the 1.
    pagetest::PagePtr page = Make("PhotoModeSaveController");
    page->OnEnter();
    // Braces make this a list with the single element 2; parentheses would make two zeros.
    EXPECT_EQ(camera.modes, std::vector<KIV::int32>{2});
  }
  EXPECT_EQ(camera.modes, (std::vector<KIV::int32>{2, 1})) << "left on, with control";
  macro.RemoveModule(&camera);
  // Without the module the page does nothing.
  pagetest::PagePtr alone = Make("PhotoModeSaveController");
  // There is nothing to compare here: the step passes if entering the page without a camera module
  // does not crash.
  alone->OnEnter();
}

TEST_F(MenuPagesTest, ParametersOfTheirTypeAreKept) {
  ViewParams params;
  KIV::GVariant value;
  value.FromString("true", "bool");
  SetViewParam(params, "IsInChamp", value);
  // The same variant is reused for the second parameter. The flag must still read true afterwards,
  // so the parameters can't depend on the variant keeping its first value.
  value.FromString("HELMET", "id");
  SetViewParam(params, "ItemType", value);
  pagetest::PagePtr gp = Make("GrandPrixResultController");
  // Parameters are set before OnEnter, and the flag is read from the page only after it.
  gp->SetParams(&params);
  gp->OnEnter();
  EXPECT_TRUE(static_cast<GrandPrixResultController&>(*gp).IsInChampionship());
  pagetest::PagePtr grid = Make("CustomRiderItemGridController");
  grid->SetParams(&params);
  grid->OnEnter();
  EXPECT_EQ(static_cast<CustomRiderItemGridController&>(*grid).GetItemType(), CObjectId("HELMET"));
  // A flag given as text is not a flag.
  ViewParams text;
  // Same characters as the accepted flag above, but typed as a string, so the page must go by the
  // variant's type and not by its text.
  value.FromString("true", "string");
  SetViewParam(text, "IsInChamp", value);
  pagetest::PagePtr other = Make("GrandPrixResultController");
  other->SetParams(&text);
  other->OnEnter();
  EXPECT_FALSE(static_cast<GrandPrixResultController&>(*other).IsInChampionship());
}

// The menu backgrounds: one of the listed pictures or videos, drawn with the generator from the
// seed; the player's own area takes its own look when the page is shown again.
TEST_F(MenuPagesTest, TheBackgroundsShowOneListedItemAndThePlayersAreaItsOwnLook) {
  pagetest::DataViews views;
  Widgets::DataView::IModel* view =
      views.Add("MainBkgDV", "Textures:[string],Videos:[string],Image:string,Video:string,IsMyZE:bool");
  Widgets::DataView::IArrayModel* textures = Screens::FindArrayChild(view, "Textures");
  Widgets::DataView::IArrayModel* videos = Screens::FindArrayChild(view, "Videos");
  const char* const names[] = {"Bkg/A.dds", "Bkg/B.dds", "Bkg/C.dds"};
  // The array has to be sized first, so that GetItem has elements to return for indices 0 to 2.
  textures->Resize(3);
  for (unsigned i = 0; i < 3; ++i) {
    const KIV::TString<char> name(names[i]);
    // The unchecked cast holds because the schema above declares Textures as an array of strings.
    static_cast<Widgets::DataView::WrappedProperty<KIV::TString<char>>*>(textures->GetItem(i))->SetValue(name);
  }
  for (KIV::int32 seed : {0, 1, 77, 123456}) {
    pagetest::PagePtr page = Make("BkgController");
    auto& background = static_cast<BkgController&>(*page);
    background.SetSeed(seed);
    page->OnEnter();
    KIV::int32 state = seed;
    // The expected name is computed by repeating the draw over three items from the same seed, not
    // hard-coded. Drawing on the copy in state keeps seed intact for the failure message.
    EXPECT_EQ(pagetest::ValueAt<KIV::TString<char>>(view, "Image"), KIV::TString<char>(names[RandomIndex(state, 3)])) << seed;
  }
  // An empty list writes nothing; a list of one always shows its item.
  pagetest::PagePtr video = Make("MenuVideoBkgController");
  // Videos has not been resized yet, so this is the empty-list case, and false reports that
  // nothing was chosen.
  EXPECT_FALSE(static_cast<BkgController&>(*video).ChooseBackground("Videos", "Video"));
  videos->Resize(1);
  static_cast<Widgets::DataView::WrappedProperty<KIV::TString<char>>*>(videos->GetItem(0))->SetValue(KIV::TString<char>("Intro.bik"));
  video->OnEnter();
  // No seed is set for this page; with one item the result can't depend on the draw.
  EXPECT_EQ(pagetest::ValueAt<KIV::TString<char>>(view, "Video"), KIV::TString<char>("Intro.bik"));

  pagetest::PagePtr page = Make("BkgController");
  ViewParams params;
  KIV::GVariant own;
  own.SetBool(true);
  SetViewParam(params, "IsMyZE", own);
  page->SetParams(&params);
  page->OnReenter();
  EXPECT_TRUE(pagetest::ValueAt<bool>(view, "IsMyZE"));
  ViewParams none;
  // Parameters without the flag must write false over the true left in the view by the previous
  // step, or the player's own look would stick.
  page->SetParams(&none);
  page->OnReenter();
  EXPECT_FALSE(pagetest::ValueAt<bool>(view, "IsMyZE"));
}

TEST(ControllerOptions, DevicesCountTheKeyboardAndThePadsBelowTheCount) {
  KIV::CInputManager input;
  input.RegisterDeviceKind(KIV::kInputDeviceKindKeyboard);
  input.RegisterDeviceKind(KIV::kInputDeviceKindPad);
  input.SetKeyboardConnected(true);
  ASSERT_TRUE(input.ConnectPad(0));
  ASSERT_TRUE(input.ConnectPad(2));
  // Limit 4 covers pad slots 0 to 3: the keyboard plus pads 0 and 2 make 3. Limit 2 below leaves
  // pad 2 out, giving 2.
  EXPECT_EQ(ControllerOptionsController::CountConnectedDevices(&input, 4), 3);
  EXPECT_EQ(ControllerOptionsController::CountConnectedDevices(&input, 2), 2);
  input.SetKeyboardConnected(false);
  EXPECT_EQ(ControllerOptionsController::CountConnectedDevices(&input, 1), 1);
  EXPECT_EQ(ControllerOptionsController::CountConnectedDevices(nullptr, 4), 0);
  // No saved block, or no map of the device: nothing is applied.
  ActionMapData data;
  EXPECT_FALSE(data.ApplyTo(&input, 0));
  data.block.PushBack(1);
  // The block now has content, but no action map was set up for device 0, so applying still fails.
  EXPECT_FALSE(data.ApplyTo(&input, 0));
  EXPECT_TRUE(IsTrimmedBlank(u'\t'));
  EXPECT_FALSE(IsTrimmedBlank(u'\r'));
}

// Keeps the actions a view hands its controller.
class ActionRecorder : public IActionController {
 public:
  bool OnAction(const ActionName& action, const KIV::GVariant& argument, const CObjectId& source) override {
    // The argument is kept only when the source is empty; another source is stored as -1, which
    // makes the later comparison of values fail.
    seen.emplace_back(action.c_str(), source == CObjectId("") ? argument.GetInt() : -1);
    return true;
  }
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
  std::vector<std::pair<std::string, int>> seen;
};

TEST(CreditsPage, LettingThePadInTellsTheControllerItsRows) {
  CreditsView view(nullptr, "CreditsPage", nullptr);
  // The movie's label, as the player hands it to the view's movie side.
  Widgets::ViewMovieSide& movie = view;
  ActionRecorder controller;
  movie.OnFrameLabel("FRM_NAV_EN");  // no controller yet: nothing to tell
  view.SetController(&controller);
  movie.OnFrameLabel("FRM_Other");
  EXPECT_TRUE(controller.seen.empty());
  movie.OnFrameLabel("FRM_NAV_EN");
  // Both before the view's own handling of the label, with the empty source.
  ASSERT_GE(controller.seen.size(), 2u);
  // Drops whatever the view sent after the first two actions, so only those two and their order
  // are compared.
  controller.seen.resize(2);
  EXPECT_EQ(controller.seen, (std::vector<std::pair<std::string, int>>{{"INIT_ROWS_COUNT", 25}, {"INIT_INITIAL_FIRST", 6}}));
  EXPECT_EQ(view.GetTransform().m[0][0], 1.0f);
  view.AttachTransform(nullptr);
  view.PlayClipLabel(nullptr, "FRM_Photo_Start");
  // The recorder is declared after the view and so is destroyed first. Detaching it keeps the view
  // from holding a dangling controller pointer during its own destruction.
  view.SetController(nullptr);
}

}  // namespace
