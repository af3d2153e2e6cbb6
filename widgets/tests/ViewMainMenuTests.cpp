// The main menu's movie from the game folder, opened by the movie player under a view made in code
// (as the page factory will make it): the controller hears the page displayed and the focus move, a
// plug-in hears the labels and the pad, the exit plays on a named view action and the page's end
// destroys the view.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "genericlib/events/Subscriber.h"
#include "genericlib/files/MixerFileSystem.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/navigation/IZL_ZNavigationInput.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "widgets/plugins/Plugin.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"
#include "widgets/tests/SamplePageSupport.h"

#if defined(ZEPH_GAME_DIR)

namespace view_main_menu_tests {

namespace fs = std::filesystem;
using Widgets::View;
using Log = std::vector<std::string>;

// What one run saw, each entry after the number of the player's frame it happened in.
struct PageRun {
  Log log;
  // The page loops raise this after each Update, so whatever happens inside one step carries the
  // number the step began with, and the first step is 0.
  int frame = 0;
  void Add(const std::string& what) { log.push_back(std::to_string(frame) + " " + what); }
};
// The callbacks below use this without a null check, so it has to be set before the movie is
// opened and stay set until the player is gone.
PageRun* g_run = nullptr;

class MenuController : public IActionController {
 public:
  bool OnAction(const ActionName& action, const KIV::GVariant& value, const CObjectId& source) override {
    // A text value is logged as it is and any other type through GetInt, which is why
    // VIEW_DISPLAYED is expected with a 0 after it.
    const std::string shown = value.GetType() == KIV::kVariantString ? value.GetString().c_str() : std::to_string(value.GetInt());
    g_run->Add(std::string("controller ") + action.c_str() + " " + shown +
               (source == CObjectId("MainMenu") ? " from the view" : " from elsewhere"));
    return true;
  }
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
};

class MenuListener : public Widgets::Plugin {
 public:
  MenuListener(View* view) : Plugin("Listener", view) {}
  bool OnFrameLabel(const char* label) override {
    g_run->Add(std::string("plugin label ") + label);
    return false;
  }
  bool OnInputPressed(const Widgets::InputRecord& input) override {
    g_run->Add("plugin press pad " + std::to_string(input.pad) + " " + InputCodeName(input.code));
    return true;
  }
};

class Layer : public View::LifeTimeObserver {
 public:
  // The helper is given the layer as the observer, but it listens to nothing until MakeMenuView
  // subscribes it to the view's publisher.
  Layer() : subscription(this) {}
  void OnViewDisplayed(View*) override { g_run->Add("layer displayed"); }
  void OnViewDestroyed(View*) override { g_run->Add("layer destroyed"); }
  SubscriberHelper<View::LifeTimeObserver> subscription;
};

using PadScript = sample_page::ScriptedPad;

MenuController* g_controller = nullptr;
Layer* g_layer = nullptr;

// Called while the player opens the file, so the controller and the layer must already be in their
// globals. The view returned here is the one file->GetView() gives back later.
CZL_ZView* MakeMenuView(CZL_ZFlashFile* file, const char* /*name*/) {
  // This name is the source that the controller compares with to log "from the view".
  auto* view = new View(file, "MainMenu", nullptr);
  view->AddChild(new MenuListener(view));
  view->SetController(g_controller);
  View::List<32> focus;
  // The PLAY and CHAMPIONSHIP entries of the expected log come from this event. VIEW_DISPLAYED is
  // not in the list and reaches the controller all the same.
  focus.PushBack(KIV::TString<char, KIV::FixedArray<char, 32>>("EVENT_OBJECT_FOCUS_CHANGED"));
  view->AddEventNotification(focus);
  // Subscribes before the first Update, so the layer cannot miss the page being displayed.
  g_layer->subscription.Subscribe(&view->GetLifeTimePublisher());
  return view;
}

class ViewMainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The working directory belongs to the whole process and is moved because the game's files are
    // named by relative paths, so TearDown has to put it back for the tests that follow.
    m_previous = fs::current_path();
    fs::current_path(ZEPH_GAME_DIR);
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    ASSERT_TRUE(MountGameArchives(nullptr));
    // The XML manager is shared as well: its options are kept here, set to 0 for the test and
    // restored in TearDown.
    m_options = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(0);
  }
  void TearDown() override {
    CZL_XmlMng::GetInstance()->SetOptions(m_options);
    fs::current_path(m_previous);
  }

  // The whole page at fixed 1/60 s steps.
  static Log PlayThePage() {
    PageRun run;
    g_run = &run;
    // The controller and the layer live outside the player's block, so they are still there when
    // the player and its page go and report to them.
    MenuController controller;
    Layer layer;
    g_controller = &controller;
    g_layer = &layer;
    const float step = 1.0f / 60.0f;
    {
      CZL_ZPlayer player(nullptr);
      PadScript pad;
      player.SetNavigationInput(&pad);
      const KIV::int32 id =
          player.OpenFlashFile("Menu\\MainMenu.kzf", false, MakeMenuView, 1, 1, CObjectId("DEFAULT_2D_RENDERER"));
      CZL_ZFlashFile* file = player.FindFlashFileById(id);
      EXPECT_NE(file, nullptr);
      if (file == nullptr) return run.log;
      EXPECT_EQ(file->GetLayer(), 1);
      auto* view = dynamic_cast<View*>(file->GetView());
      EXPECT_NE(view, nullptr);
      if (view == nullptr) return run.log;
      view->SetPlayer(&player);

      // Steps until the movie turns its navigation on, for at most 120 steps, or two seconds of
      // movie time, so a page that never gets there cannot hang the test.
      for (; run.frame < 120 && view->GetFlashFile()->GetNavigationManager()->IsNavigationDisabled(); ++run.frame) {
        player.Update(step);
      }
      // One press of the pad's down on pad 0, through the movie's input.
      SInputMessage down;
      down.pad = 0;
      down.code = ZL_POV_DOWN;
      down.value = 127;
      // The message stays in the script for one Update and is cleared before the next, so the log
      // holds a single press.
      pad.messages.push_back(down);
      player.Update(step);
      ++run.frame;
      pad.messages.clear();
      // Three steps without input let the focus change be heard before the exit is asked for.
      for (int i = 0; i < 3; ++i, ++run.frame) player.Update(step);

      View::Parameters exit;
      KIV::GVariant label;
      label.SetString("FRM_EXIT");
      exit.PushBack(label);
      EXPECT_TRUE(view->InvokeAction("GoToLabelAction", exit));
      // The movie closes inside one of these updates and the view goes with it, so neither file
      // nor view may be used after this loop.
      for (int i = 0; i < 120 && player.GetOpenFileCount() > 0; ++i, ++run.frame) player.Update(step);
      EXPECT_EQ(player.GetOpenFileCount(), 0) << "the page closes at the end of its exit";
    }
    // Cleared only after the block above has destroyed the player, since the callbacks may be
    // called until then.
    g_run = nullptr;
    g_controller = nullptr;
    g_layer = nullptr;
    return run.log;
  }

  fs::path m_previous;
  int m_options = 0;
};

// The entries without their frame numbers.
Log WhatHappened(const Log& log) {
  Log out;
  // Cuts after the first space: "12 layer displayed" becomes "layer displayed". Without a space,
  // find gives npos, npos + 1 wraps to 0 and the entry is kept whole.
  for (const std::string& entry : log) out.push_back(entry.substr(entry.find(' ') + 1));
  return out;
}

TEST_F(ViewMainMenuTest, TheMainMenuPlaysUnderAViewMadeInCode) {
  const Log first = PlayThePage();
  const Log expected = {
      "plugin label FRM_NAV_EN",
      "layer displayed",
      "controller VIEW_DISPLAYED 0 from the view",
      "controller EVENT_OBJECT_FOCUS_CHANGED PLAY from the view",
      "plugin press pad 0 ZL_POV_DOWN",
      "controller EVENT_OBJECT_FOCUS_CHANGED CHAMPIONSHIP from the view",
      "plugin label FRM_EXIT",
      "plugin label FRM_EXIT_end",
      "layer destroyed",
  };
  Log seen = WhatHappened(first);
  // The movie's last-frame label comes between the exit's end and the close.
  std::erase(seen, std::string("plugin label FRM_LAST_FRAME"));
  EXPECT_EQ(seen, expected);
  // A second run at the same fixed steps sees everything at the same frames.
  EXPECT_EQ(PlayThePage(), first);
}

// A layer's watch over its page.
class PageWatcher : public View::LifeTimeObserver {
 public:
  void OnViewDisplayed(View*) override { heard.push_back("displayed"); }
  void OnViewDestroyed(View*) override { heard.push_back("destroyed"); }
  Log heard;
};

// The sample main-menu page built by the page factory from its descriptor, as the game builds it.
TEST_F(ViewMainMenuTest, TheSamplePageIsBuiltOnItsLayerHidesShowsAndLeavesThroughItsActions) {
  // The order matters: the classes are registered first, then the descriptor list is loaded, and
  // only then is a page created by name.
  Widgets::RegisterWidgetClasses();
  Widgets::Descriptors::CPageFactory* pages = Widgets::Descriptors::CPageFactory::GetInstance();
  ASSERT_NE(pages, nullptr);
  ASSERT_TRUE(pages->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
  // Declared outside the block, so that the watcher's entries can be checked after the watcher and
  // the player are gone.
  Log log;
  {
    CZL_ZPlayer player(nullptr);
    // The factory is shared by the whole process while this player is local. The previous player
    // goes back right after the page is made, before an ASSERT can leave the test early.
    CZL_ZPlayer* previous = pages->GetPlayer();
    pages->SetPlayer(&player);
    PageWatcher layer;
    // Declared after the layer it points to, so it is destroyed before it.
    Widgets::Descriptors::CPageFactory::ViewSubscriber watchers[1] = {
        Widgets::Descriptors::CPageFactory::ViewSubscriber(&layer)};
    int counter = 0;
    View* view = pages->CreateViewByName("MainMenuPage", nullptr, watchers, &counter);
    pages->SetPlayer(previous);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(counter, 1);
    CZL_ZFlashFile* file = view->GetFlashFile();
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(view->GetFlashFileName(), "Menu\\MainMenu.kzf");
    EXPECT_EQ(file->GetLayer(), View::kStandard);
    EXPECT_EQ(file->GetSublayer(), View::kLayerDefault);
    EXPECT_EQ(view->GetObjectId(), CObjectId("MainMenuData"));

    CPropertiesRegister& keys = pages->GetPropertiesRegister();
    const CObjectId viewClass = view->GetClassID().GetId();
    // The register turns the text into the setter's type, and the display list follows at once
    // without an Update.
    ASSERT_TRUE(keys.SetProperty(viewClass, view, CObjectId("Visible"), "false"));
    EXPECT_FALSE(file->GetDisplayList()->IsVisible());
    ASSERT_TRUE(keys.SetProperty(viewClass, view, CObjectId("Visible"), "true"));
    EXPECT_TRUE(file->GetDisplayList()->IsVisible());
    ASSERT_TRUE(keys.SetProperty(viewClass, view, CObjectId("LayerPosition"), "top"));
    EXPECT_EQ(file->GetSublayer(), View::kLayerTop);

    const float step = 1.0f / 60.0f;
    int frame = 0;
    for (; frame < 120 && file->GetNavigationManager()->IsNavigationDisabled(); ++frame) player.Update(step);
    // The loop also stops at its limit, and only a count below 120 shows that navigation really
    // came on.
    EXPECT_LT(frame, 120) << "the page reached its navigation";
    View::Parameters exit;
    KIV::GVariant label;
    label.SetString("FRM_EXIT");
    exit.PushBack(label);
    EXPECT_TRUE(view->InvokeAction("GoToLabelAction", exit));
    for (int i = 0; i < 120 && player.GetOpenFileCount() > 0; ++i) player.Update(step);
    EXPECT_EQ(player.GetOpenFileCount(), 0) << "the exit played to its end and the page closed";
    // Copied once the page has closed, so that "destroyed" is already in it, and while the layer
    // still exists.
    log = layer.heard;
    // Nothing here unsubscribes the watcher: the end of the view has to release it.
    EXPECT_FALSE(watchers[0].IsSubscribed());
  }
  EXPECT_EQ(log, (Log{"displayed", "destroyed"}));
}

}  // namespace view_main_menu_tests

#endif
