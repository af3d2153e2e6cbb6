// The game's main menu page built by the page factory, driven by the pad as a player drives it: the
// down and up move the focus over its buttons, only the focused button's choice is enabled, and OK
// hands the focused button's choice to the page's controller; BACK asks to quit.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <iterator>
#include <string>
#include <vector>

#include "genericlib/files/MixerFileSystem.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/navigation/IZL_ZNavigationInput.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/behaviours/CoefScaleBehaviour.h"
#include "widgets/behaviours/InputBehaviour.h"
#include "widgets/behaviours/ButtonPressBehaviour.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "widgets/controls/Button.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/PageLayerAccess.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/threads/ThreadManager.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "ui/render/MT_Renderer.h"
#include "widgets/tests/SamplePageSupport.h"

#if defined(ZEPH_GAME_DIR)

namespace main_menu_pad_tests {

namespace fs = std::filesystem;
using Widgets::View;
using Widgets::Descriptors::CPageFactory;

// Keeps what the page hands out as plain strings, in the order heard, so that a test can compare
// the whole list at once. menuId has to be set before the page gets this controller: an action
// whose source differs from it is recorded with the suffix " (elsewhere)" and fails the
// comparison.
class Controller : public IActionController {
 public:
  bool OnAction(const ActionName& action, const KIV::GVariant&, const CObjectId& source) override {
    // The page reports its display and focus too; the choices are what matter here.
    const std::string name = action.c_str();
    // rfind with position 0 matches only at the start, so this is a prefix test: "EVENT_X" is
    // dropped, while "MY_EVENT_X" would be kept.
    if (name != "VIEW_DISPLAYED" && name.rfind("EVENT_", 0) != 0) heard.push_back(name + (source == menuId ? "" : " (elsewhere)"));
    return true;
  }
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
  std::vector<std::string> heard;
  CObjectId menuId;
};

using PadScript = sample_page::ScriptedPad;

// Gives the pages their shared models: one model for each pair of id and key, made at the first
// request and handed out again for later ones. This object owns the models, so a page must not
// delete what it gets.
class DataViews : public Widgets::Descriptors::IPageLayerAccess {
 public:
  // Runs when the fixture is destroyed, which is after TearDown has put the previous layer access
  // back. A null entry needs no check, as deleting null does nothing.
  ~DataViews() override {
    for (auto& entry : m_models) delete entry.second;
  }
  Widgets::DataView::IModel* AcquireSharedDataView(const CObjectId& id, const CObjectId& key) override {
    // The reference points into the map, and operator[] inserts a null pointer for a new pair, so
    // assigning to model below stores the new view in the map. If the factory gives null, the
    // entry stays null and the next request tries again.
    Widgets::DataView::IModel*& model = m_models[{id.ToUInt64(), key.ToUInt64()}];
    if (model == nullptr) model = CPageFactory::GetInstance()->CreateDataViewById(id);
    return model;
  }

 private:
  std::map<std::pair<KIV::uint64, KIV::uint64>, Widgets::DataView::IModel*> m_models;
};

class MainMenuPadTest : public ::testing::Test {
 protected:
  // Saves each piece of process-wide state before replacing it. TearDown runs even when an ASSERT
  // here stops the setup, so the fields it reads need their initial values, and the working
  // directory is saved before anything can fail.
  void SetUp() override {
    m_previous = fs::current_path();
    // The tests name the descriptor list by a relative path, "Data\\UI\\DescriptorList.xml", so
    // the game directory has to be the current one while they run.
    fs::current_path(ZEPH_GAME_DIR);
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    ASSERT_TRUE(MountGameArchives(nullptr));
    m_options = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(0);
    m_previousLayers = Widgets::Descriptors::GetPageLayerAccess();
    Widgets::Descriptors::SetPageLayerAccess(&m_layers);
  }
  // Puts back what SetUp replaced. The layer access must be restored here because m_layers dies
  // with the fixture, and the global pointer would outlive it.
  void TearDown() override {
    Widgets::Descriptors::SetPageLayerAccess(m_previousLayers);
    // The factory is shared by all the tests, but each player is a local of a test or of PlayWalk
    // and is gone by now, so the factory must not keep its pointer.
    if (CPageFactory* factory = CPageFactory::GetInstance()) factory->SetPlayer(nullptr);
    CZL_XmlMng::GetInstance()->SetOptions(m_options);
    fs::current_path(m_previous);
  }

  fs::path m_previous;
  int m_options = 0;
  DataViews m_layers;
  Widgets::Descriptors::IPageLayerAccess* m_previousLayers = nullptr;
};

// What the pad did on the page, frame by frame: the focused button after each step and what the
// controller heard.
struct Walk {
  // One entry for the start and one after each press, each as "button:enabled choices", for
  // example "PLAY:PlayChoice". Three presses therefore give four entries.
  std::vector<std::string> focus;
  std::vector<std::string> heard;
};

// Goes through the buttons in the listed order and returns the first with the pad focus. A name
// that is not found, or is no button, is skipped, so "none" can mean a missing button as well as a
// page without focus.
const char* FocusedButton(View* view) {
  for (const char* name : {"PLAY", "CHAMPIONSHIP", "TIMEATTACK", "REALEVENTS", "SPLITSCREEN", "OPTIONS", "QGE"}) {
    auto* button = dynamic_cast<Widgets::Button*>(view->FindChild(name, false));
    if (button != nullptr && button->HasPadFocus()) return name;
  }
  return "none";
}

// Which of the buttons' choices is enabled.
std::string EnabledChoices(View* view) {
  // The names are joined with commas so that a second enabled choice can't go unnoticed:
  // "PlayChoice,OptionsChoice" differs from the single name a test expects. With nothing enabled
  // the result is empty.
  std::string out;
  for (const char* name : {"PlayChoice", "ChampionshipChoice", "TimeAttackChoice", "RealEventsChoice",
                           "SplitScreenChoice", "OptionsChoice", "QuitChoice"}) {
    auto* choice = dynamic_cast<Widgets::Behaviour*>(view->FindChildOfClass(name, Widgets::BehaviourClassId(), true));
    // A missing behaviour ends the search with its own text; otherwise it would look the same as
    // one that is merely disabled.
    if (choice == nullptr) return "(missing " + std::string(name) + ")";
    if (choice->IsEnabled()) out += out.empty() ? name : std::string(",") + name;
  }
  return out;
}

// Plays the presses on a page built anew with its own player, so no walk depends on an earlier one
// and each starts from the page's initial focus. Checks use EXPECT because ASSERT needs a function
// that returns void; without a view the walk comes back empty.
Walk PlayWalk(const std::vector<int>& presses) {
  Walk walk;
  CPageFactory* factory = CPageFactory::GetInstance();
  CZL_ZPlayer player(nullptr);
  // The factory must have the player before it creates the view, because the page's movie is then
  // opened in that player.
  factory->SetPlayer(&player);
  Widgets::RegisterWidgetClasses();
  EXPECT_TRUE(factory->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
  PadScript pad;
  player.SetNavigationInput(&pad);
  View* view = factory->CreateViewByName("MainMenuPage");
  EXPECT_NE(view, nullptr);
  if (view == nullptr) return walk;
  Controller controller;
  controller.menuId = view->GetViewId();
  view->SetController(&controller);
  const float step = 1.0f / 60.0f;
  // Waits until the page accepts navigation, since presses sent earlier would not count. The limit
  // of 120 frames, two seconds at 1/60, keeps a page that never opens its navigation from hanging
  // the test.
  for (int frame = 0; frame < 120 && view->GetFlashFile()->GetNavigationManager()->IsNavigationDisabled(); ++frame) {
    player.Update(step);
  }
  // Five more frames run before the starting focus is read, so the first entry shows the page at
  // rest.
  for (int frame = 0; frame < 5; ++frame) player.Update(step);
  walk.focus.push_back(std::string(FocusedButton(view)) + ":" + EnabledChoices(view));
  for (int code : presses) {
    SInputMessage press;
    press.pad = 0;
    press.code = static_cast<KIV::uint8>(code);
    press.value = 127;
    // One message is offered per frame: first the press with value 127, then the release of the
    // same pad and code with value 0. Sent in two separate updates, they act as a button held for
    // one frame.
    pad.messages = {press};
    player.Update(step);
    SInputMessage release = press;
    release.released = 1;
    release.value = 0;
    pad.messages = {release};
    player.Update(step);
    // The list is emptied by hand so that the release is not offered again during the four idle
    // frames. Those frames give the focus time to move before it is read.
    pad.messages.clear();
    for (int frame = 0; frame < 4; ++frame) player.Update(step);
    walk.focus.push_back(std::string(FocusedButton(view)) + ":" + EnabledChoices(view));
  }
  walk.heard = controller.heard;
  // The controller is declared after the player and so is destroyed first; the view must let go of
  // it before that. The list heard was copied above, so nothing reported from here on gets into
  // the result.
  view->SetController(nullptr);
  player.CloseFlashFile(view->GetFlashFile()->GetFileNumber());
  return walk;
}

TEST_F(MainMenuPadTest, DownAndUpMoveTheFocusAndOkHandsTheFocusedChoiceToTheController) {
  // The start is on "PLAY", the down goes to "CHAMPIONSHIP", the up comes back, and OK leaves the
  // focus where it is: four entries for three presses.
  const Walk walk = PlayWalk({ZL_POV_DOWN, ZL_POV_UP, ZL_BUTTON_OK});
  const std::vector<std::string> focus = {"PLAY:PlayChoice", "CHAMPIONSHIP:ChampionshipChoice", "PLAY:PlayChoice",
                                          "PLAY:PlayChoice"};
  EXPECT_EQ(walk.focus, focus);
  // Exactly one entry is expected, which also shows that moving the focus and releasing OK hand no
  // choice to the controller.
  EXPECT_EQ(walk.heard, std::vector<std::string>{"EXIT_TO_QUICKRACE"});
}

TEST_F(MainMenuPadTest, OkOnTheOtherButtonsAndBackGiveTheirOwnChoices) {
  // Each step down the column is the next button, the last one the quit.
  const char* const below[] = {"EXIT_TO_CHAMPIONSHIP", "EXIT_TO_TIME_ATTACK", "EXIT_TO_REALEVENTS",
                               "EXIT_TO_SPLITSCREEN_QUICKRACE", "OPTIONS", "QUIT"};
  std::vector<int> presses;
  // presses grows by one down per round and OK is added only to the copy. The third round plays
  // down, down, down, OK on a new page and expects "EXIT_TO_REALEVENTS".
  for (const char* choice : below) {
    presses.push_back(ZL_POV_DOWN);
    std::vector<int> walk = presses;
    walk.push_back(ZL_BUTTON_OK);
    EXPECT_EQ(PlayWalk(walk).heard, std::vector<std::string>{choice}) << presses.size() << " down(s)";
  }
  // Six downs are left from the loop and end on the quit button; the seventh has to come round to
  // "PLAY", as there are seven buttons.
  presses.push_back(ZL_POV_DOWN);
  presses.push_back(ZL_BUTTON_OK);
  EXPECT_EQ(PlayWalk(presses).heard, std::vector<std::string>{"EXIT_TO_QUICKRACE"})
      << "a down past the quit comes round to the top";
  EXPECT_EQ(PlayWalk({ZL_BUTTON_BACK}).heard, std::vector<std::string>{"QUIT"});
}

// One drawn call as "texture primitives" ("-" without a texture), masks left out.
std::string MenuDrawLine(const KIV::CRenderDevice::DrawCall& c) {
  // A call with texture "A.dds" and 8 primitives becomes "A.dds 8"; without a texture it becomes
  // "- 8".
  return (c.textureName.empty() ? std::string("-") : c.textureName) + " " + std::to_string(c.primitives);
}

// The frame the player draws of the page: the calls the engine's device logged.
std::vector<std::string> DrawnMenuFrame(KIV::CEngine& engine, CZL_ZPlayer& player, View* view) {
  // Draws in two stages: the file is drawn through the 2D renderer while the vertex managers are
  // locked, then the engine renders its worlds, and only that second stage is read from the
  // device's log. Without a 2D manager the list is empty and the caller's comparison fails.
  CZL_Z2dManager* world = player.Get2dManager();
  std::vector<std::string> draws;
  if (world == nullptr) return draws;
  CZL_ZFlashFile* file = view->GetFlashFile();
  file->GetDisplayList()->PostFramePlacedObjects();
  world->SetCurrentRenderer(CZL_Z2dManager::kDefaultRenderer);
  world->LockVertexManagers();
  world->GetCurrentRenderer()->BeginFrame();
  EXPECT_TRUE(file->Draw(1.0f / 30.0f));
  world->GetCurrentRenderer()->EndFrame();
  world->UnlockVertexManagers();
  engine.GetThreadManager()->RunSyncPoint();
  KIV::CRenderDevice* device = engine.GetRenderDevice();
  // Cleared right before the worlds are rendered, so the log holds this frame alone. Without it
  // the second frame of a test would be compared together with calls of the first.
  device->ClearDrawLog();
  engine.RenderWorlds(1.0f / 30.0f);
  for (const auto& c : device->GetDrawLog()) {
    // Only these two kinds of call are compared; whatever else the device logs is left out of the
    // list.
    if (c.call == "DrawIndexedPrimitive" || c.call == "DrawSprite") draws.push_back(MenuDrawLine(c));
  }
  return draws;
}

// The page built from its descriptor and drawn by the real player: the logo sprite in its mask,
// the title bar, then each button's face and its label, one quad (two triangles) per glyph of
// "Play", "Championship" ... "Options" and "Quit". The focused button shows its lit face with its
// outline: "Play" first, "Championship" after the pad's down.
TEST_F(MainMenuPadTest, TheDrawnFrameShowsTheLogoTheFacesTheGlyphsAndTheLitFaceOfTheFocus) {
  // Declared before the player, which gets its address, so that the engine is destroyed after the
  // player.
  KIV::CEngine engine;
  CZL_ZPlayer player(&engine);
  ASSERT_NE(player.Get2dManager(), nullptr);
  engine.GetThreadManager()->RunSyncPoint();  // the 2D manager joins the engine's worlds
  CPageFactory* factory = CPageFactory::GetInstance();
  factory->SetPlayer(&player);
  Widgets::RegisterWidgetClasses();
  ASSERT_TRUE(factory->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
  PadScript pad;
  player.SetNavigationInput(&pad);
  View* view = factory->CreateViewByName("MainMenuPage");
  ASSERT_NE(view, nullptr);
  const float step = 1.0f / 60.0f;
  for (int frame = 0; frame < 120 && view->GetFlashFile()->GetNavigationManager()->IsNavigationDisabled(); ++frame) {
    player.Update(step);
  }
  for (int frame = 0; frame < 5; ++frame) player.Update(step);
  const std::string logo = "GfxPak\\MainMenu\\MainMenu00.dds 2";
  const std::string frameFace = "GfxPak\\MainMenu\\MainMenu00.dds 2";
  const std::string font = "Menu\\Font\\FlinxDefaultFont_0.dds ";
  const std::vector<std::string> head = {"- 18", logo, "- 18", "- 2", "- 8"};
  // Builds the expected list for one lit button. The lit one has two untextured calls in place of
  // its single textured face, so the list has 5 + 3 + 6 * 2 = 20 entries whichever button is lit.
  auto expected = [&](int lit) {
    std::vector<std::string> out = head;
    // Glyphs per label, from the top button to the bottom one. Each glyph is two triangles, so the
    // 12 of "Championship" are drawn as 24 primitives. A changed label needs a changed number
    // here.
    const int glyphs[] = {4, 12, 11, 11, 12, 7, 4};
    for (int button = 0; button < static_cast<int>(std::size(glyphs)); ++button) {
      if (button == lit) {
        out.push_back("- 2");
        out.push_back("- 8");
      } else {
        out.push_back(frameFace);
      }
      out.push_back(font + std::to_string(2 * glyphs[button]));
    }
    return out;
  };
  EXPECT_EQ(DrawnMenuFrame(engine, player, view), expected(0)) << "\"Play\" holds the focus";
  SInputMessage press;
  press.pad = 0;
  press.code = static_cast<KIV::uint8>(ZL_POV_DOWN);
  press.value = 127;
  pad.messages = {press};
  player.Update(step);
  SInputMessage release = press;
  release.released = 1;
  release.value = 0;
  pad.messages = {release};
  player.Update(step);
  pad.messages.clear();
  for (int frame = 0; frame < 4; ++frame) player.Update(step);
  // The same page is drawn again after one press and release. Compared with the first frame, only
  // the faces of the first two buttons may differ.
  EXPECT_EQ(DrawnMenuFrame(engine, player, view), expected(1)) << "the down lit \"Championship\"";
  player.CloseFlashFile(view->GetFlashFile()->GetFileNumber());
  // Done while the player still exists, so the factory at no time holds a pointer to a destroyed
  // one.
  factory->SetPlayer(nullptr);
}

// A scale behaviour added to the page sizes the "Play" button to a fraction of the logo's width, on
// request and from the button's draw hook.
TEST_F(MainMenuPadTest, TheScaleBehaviourSizesAButtonToAFractionOfTheLogo) {
  CPageFactory* factory = CPageFactory::GetInstance();
  CZL_ZPlayer player(nullptr);
  factory->SetPlayer(&player);
  Widgets::RegisterWidgetClasses();
  ASSERT_TRUE(factory->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
  View* view = factory->CreateViewByName("MainMenuPage");
  ASSERT_NE(view, nullptr);
  auto* play = dynamic_cast<Widgets::Widget*>(view->FindChild("PLAY", false));
  auto* logo = dynamic_cast<Widgets::FastWidget*>(view->FindChild("Logo", false));
  ASSERT_NE(play, nullptr);
  ASSERT_NE(logo, nullptr);
  Widgets::DataView::StringArray<256> coef;
  // A dynamic property is described by three texts in this order: type, name and value. The value
  // is given as text and read as a float by the behaviour.
  for (const char* text : {"Real", "Coef", "0.5"}) coef.PushBack(KIV::TString<char, KIV::FixedArray<char, 256>>(text));
  play->AddDynamicProperty(coef);
  auto* scale = new Widgets::CoefScaleBehaviour("scale", view);
  ASSERT_TRUE(view->AddChild(scale));
  // The coefficient is named as widget, dot, property, and so finds the "Coef" just added to
  // "PLAY". The handle is the widget that gets scaled; the target is the one whose width is
  // measured.
  scale->SetCoefName(KIV::TString<char>("PLAY.Coef"));
  scale->SetHandleName(KIV::TString<char>("PLAY"));
  scale->SetTargetName(KIV::TString<char>("Logo"));
  // The button has no placed object until its movie has run for some frames, and both the bounds
  // and the draw hook need one.
  for (int frame = 0; frame < 60 && play->GetPlacedObject() == nullptr; ++frame) player.Update(1.0f / 60.0f);
  ASSERT_NE(play->GetPlacedObject(), nullptr);
  ZRect logoBounds;
  ZRect playBounds;
  // Both bounds are read before UpdateScale, because the expected factor comes from the button's
  // unscaled width.
  logo->GetBounds(&logoBounds);
  play->GetBounds(&playBounds);
  // Guards the division below against an empty button.
  ASSERT_GT(playBounds.x1 - playBounds.x0, 0.0f);
  // With a logo 400 wide and a button 200 wide the factor is 400 / 200 * 0.5 = 1, so the button
  // stays at 200, half of the logo.
  const float expected = (logoBounds.x1 - logoBounds.x0) / (playBounds.x1 - playBounds.x0) * 0.5f;
  EXPECT_TRUE(scale->UpdateScale());
  EXPECT_FLOAT_EQ(play->GetScale().x, expected);
  EXPECT_FLOAT_EQ(play->GetScale().y, 1.0f) << "\"X\" leaves the height";
  // From then on the button's clip draws through the behaviour's hook.
  player.Update(1.0f / 60.0f);
  // The cast matters: the hook is one base of the behaviour, and with several bases its address
  // can differ from that of the object.
  EXPECT_EQ(play->GetPlacedObject()->GetDrawInterface(), static_cast<IZL_ZInterfaceD*>(scale));
  // A coefficient of 0 gives the smallest scale, never 0.
  ASSERT_TRUE(Widgets::SetPropertyValue<float>(play, "Coef", 0.0f));
  EXPECT_TRUE(scale->UpdateScale());
  EXPECT_FLOAT_EQ(play->GetScale().x, 0.01f);
  player.CloseFlashFile(view->GetFlashFile()->GetFileNumber());
}

// The page's input behaviour hands the movie player filters of the pad's buttons on actions, and
// lifts them when the page goes.
TEST_F(MainMenuPadTest, InputFiltersReachTheNavigationOfThePlayersMovies) {
  CPageFactory* factory = CPageFactory::GetInstance();
  CZL_ZPlayer player(nullptr);
  factory->SetPlayer(&player);
  Widgets::RegisterWidgetClasses();
  ASSERT_TRUE(factory->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
  View* view = factory->CreateViewByName("MainMenuPage");
  ASSERT_NE(view, nullptr);
  auto* input = dynamic_cast<Widgets::InputBehaviour*>(view->FindChild("MainMenuInput", false));
  ASSERT_NE(input, nullptr);
  // The first text is the action that switches the filter on; those after it are the codes it
  // concerns.
  Widgets::InputBehaviour::Parameters only;
  for (const char* text : {"OnlyOk", "ZL_BUTTON_OK"}) only.PushBack(KIV::TString<char, KIV::FixedArray<char, 64>>(text));
  input->AddIncludeFilter(only);
  Widgets::InputBehaviour::Parameters notDown;
  for (const char* text : {"NoDown", "ZL_POV_DOWN"}) notDown.PushBack(KIV::TString<char, KIV::FixedArray<char, 64>>(text));
  input->AddExcludeFilter(notDown);
  CZL_ZNavigationMng* navigation = view->GetFlashFile()->GetNavigationManager();
  ASSERT_NE(navigation, nullptr);
  view->PostAction(CObjectId("OnlyOk"), Widgets::Behaviour::NoValue(), CObjectId());
  EXPECT_TRUE(navigation->IsCodeAllowed(ZL_BUTTON_OK));
  EXPECT_FALSE(navigation->IsCodeAllowed(ZL_POV_DOWN));
  view->PostAction(CObjectId("NoDown"), Widgets::Behaviour::NoValue(), CObjectId());
  // The new filter replaces the earlier one instead of adding to it: with the include filter still
  // in force, the up checked below would be refused.
  EXPECT_TRUE(navigation->IsCodeAllowed(ZL_BUTTON_OK));
  EXPECT_FALSE(navigation->IsCodeAllowed(ZL_POV_DOWN));
  EXPECT_TRUE(navigation->IsCodeAllowed(ZL_POV_UP));
  // A second page open beside it keeps the filter until the input behaviour goes with its page.
  const KIV::int32 other = player.OpenFlashFile("Menu\\MainMenu.kzf", false, nullptr, 1, 1, CObjectId("DEFAULT_2D_RENDERER"));
  CZL_ZFlashFile* otherFile = player.FindFlashFileById(other);
  ASSERT_NE(otherFile, nullptr);
  // Posted again now that the second movie is open, then checked on that movie. The movie was
  // opened directly in the player and is not the page's own, so the filter reaches beyond the
  // page's file.
  view->PostAction(CObjectId("NoDown"), Widgets::Behaviour::NoValue(), CObjectId());
  EXPECT_FALSE(otherFile->GetNavigationManager()->IsCodeAllowed(ZL_POV_DOWN));
  player.CloseFlashFile(view->GetFlashFile()->GetFileNumber());
  // Must be asked of the second movie, because the first and its navigation manager are closed.
  EXPECT_TRUE(otherFile->GetNavigationManager()->IsCodeAllowed(ZL_POV_DOWN)) << "the page's filter is lifted with it";
  player.CloseFlashFile(other);
}

// Press and release behaviours on the page drive the buttons' clips: the button itself, or a button
// named by a path below a widget; anything that is no button is left alone.
TEST_F(MainMenuPadTest, PressAndReleaseBehavioursPushTheButtonsClips) {
  CPageFactory* factory = CPageFactory::GetInstance();
  CZL_ZPlayer player(nullptr);
  factory->SetPlayer(&player);
  Widgets::RegisterWidgetClasses();
  ASSERT_TRUE(factory->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
  View* view = factory->CreateViewByName("MainMenuPage");
  ASSERT_NE(view, nullptr);
  // "Options": a button without the focus, so that its pressed state shows.
  auto* options = dynamic_cast<Widgets::Button*>(view->FindChild("OPTIONS", false));
  ASSERT_NE(options, nullptr);
  auto* press = new Widgets::ButtonPressBehaviour("press", view);
  auto* release = new Widgets::ButtonReleaseBehaviour("release", view);
  ASSERT_TRUE(options->AddChild(press));
  ASSERT_TRUE(options->AddChild(release));
  // An entry is the action followed by an optional path. With the action alone it works on the
  // button that holds the behaviour; the two-part entry below names another widget.
  Widgets::DataView::StringArray<128> push;
  push.PushBack(KIV::TString<char, KIV::FixedArray<char, 128>>("Push"));
  press->AddEntry(push);
  Widgets::DataView::StringArray<128> lift;
  lift.PushBack(KIV::TString<char, KIV::FixedArray<char, 128>>("Lift"));
  release->AddEntry(lift);
  Widgets::DataView::StringArray<128> missing;
  for (const char* text : {"Elsewhere", "NO_SUCH_CHILD"}) missing.PushBack(KIV::TString<char, KIV::FixedArray<char, 128>>(text));
  press->AddEntry(missing);
  for (int frame = 0; frame < 60 && options->GetPlacedObject() == nullptr; ++frame) player.Update(1.0f / 60.0f);
  // A missing placed object and one that is no navigation object both end as null, so the one
  // ASSERT below covers both.
  CZL_ZNavigationObj* clip = options->GetPlacedObject() != nullptr ? options->GetPlacedObject()->AsNavigationObj() : nullptr;
  ASSERT_NE(clip, nullptr);
  // The starting state is read, not assumed, since the check is only that the action without a
  // target changes nothing.
  const KIV::uint8 before = clip->GetState();
  options->PostAction(CObjectId("Elsewhere"), Widgets::Behaviour::NoValue(), CObjectId());
  EXPECT_EQ(clip->GetState(), before) << "a path that names nothing presses nothing";
  options->PostAction(CObjectId("Push"), Widgets::Behaviour::NoValue(), CObjectId());
  EXPECT_EQ(clip->GetState(), IZL_ZNavigable::kDown);
  options->PostAction(CObjectId("Lift"), Widgets::Behaviour::NoValue(), CObjectId());
  EXPECT_EQ(clip->GetState(), IZL_ZNavigable::kUp);
  player.CloseFlashFile(view->GetFlashFile()->GetFileNumber());
}

}  // namespace main_menu_pad_tests

#endif
