// The game's start-up loads the sample page descriptors into the page factory, and the pages are
// built by their identifiers over the application's own movie player: the main menu with its
// buttons on the clips the movie places and drawn in the frames that follow, the message page on
// the dialog layer; "ReloadXml" reads the descriptors again and the next build is the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/RenderDevice.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "sound/library/ZL_AudioManager.h"
#include "widgets/core/FastWidget.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/views/View.h"

#ifdef ZEPH_GAME_DIR

namespace page_factory_game_tests {

namespace fs = std::filesystem;
using apptest::ScriptedGame;
using Widgets::FastWidget;
using Widgets::View;
using Widgets::Descriptors::CPageFactory;

class PageFactoryGame : public apptest::GameFolderTest {};

// Where the movie put the widget's clip.
std::string PlaceOf(const Widgets::UIElement* element) {
  auto* widget = dynamic_cast<const FastWidget*>(element);
  if (widget == nullptr) return "(no widget)";
  if (widget->GetPlacedObject() == nullptr) return "(no clip)";
  KIV::GMatrix m;
  widget->GetPlacedObject()->GetMatrix(&m);
  return std::to_string(static_cast<int>(m.m[3][0])) + "," + std::to_string(static_cast<int>(m.m[3][1]));
}

// The widgets of a built main menu and where their clips are.
std::vector<std::string> MenuWidgets(View* view) {
  std::vector<std::string> out;
  for (const char* name : {"PLAY", "CHAMPIONSHIP", "TIMEATTACK", "REALEVENTS", "SPLITSCREEN", "OPTIONS", "QGE", "Logo",
                           "MainMenuRow0", "MainMenuRow6"}) {
    out.push_back(std::string(name) + "@" + PlaceOf(view->FindChild(name, false)));
  }
  out.push_back(std::string("controls ") + (view->FindChild("MainMenuControls", false) != nullptr ? "yes" : "no"));
  return out;
}

// The textured draws of the last rendered frame: the texture's file name and where it is drawn.
std::vector<std::string> TexturedDraws(KIV::CRenderDevice* device) {
  std::vector<std::string> out;
  for (const auto& c : device->GetDrawLog()) {
    if (c.call != "DrawIndexedPrimitive" || c.textureName.empty()) continue;
    const std::string file = c.textureName.substr(c.textureName.rfind('\\') + 1);
    out.push_back(file + "@" + std::to_string(static_cast<int>(c.world[12])) + "," +
                  std::to_string(static_cast<int>(c.world[13])));
  }
  return out;
}

TEST_F(PageFactoryGame, TheSamplePagesAreBuiltByIdentifierOverTheGamesPlayerAndDrawn) {
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  game.Frames(4);
  CZL_ZPlayer* player = CZL_App::GetApp() != nullptr ? CZL_App::GetApp()->GetPlayer() : nullptr;
  ASSERT_NE(player, nullptr);
  CPageFactory* factory = CPageFactory::GetInstance();
  ASSERT_NE(factory, nullptr);

  // What the start-up loaded: both pages; the dynamic template kept, the plain template pruned.
  EXPECT_STREQ(factory->GetDescriptorFileName(), "Data\\UI\\DescriptorList.xml");
  EXPECT_EQ(factory->GetPlayer(), player);
  ASSERT_NE(factory->FindViewDescriptor(CObjectId("MainMenuPage")), nullptr);
  ASSERT_NE(factory->FindViewDescriptor(CObjectId("MessagePage")), nullptr);
  EXPECT_NE(factory->FindWidgetDescriptor(CObjectId("MessageAnswer")), nullptr);
  EXPECT_NE(factory->FindWidgetDescriptor(CObjectId("MainMenuRowMarker")), nullptr);
  EXPECT_EQ(factory->FindWidgetDescriptor(CObjectId("MainMenuButton")), nullptr);
  const int openBefore = player->GetOpenFileCount();

  View* menu = factory->CreateViewById(CObjectId("MainMenuPage"));
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->GetFlashFile(), nullptr);
  EXPECT_STREQ(menu->GetFlashFile()->GetName(), "Menu\\MainMenu.kzf");
  EXPECT_EQ(menu->GetFlashFile()->GetLayer(), 1);
  EXPECT_EQ(player->GetOpenFileCount(), openBefore + 1);
  EXPECT_TRUE(menu->GetFlashFile()->GetDisplayList()->IsBackgroundFill());

  // The player's frames: the logo is placed at once, the buttons at "FRM_NAV_EN".
  KIV::CRenderDevice* device = game.Engine().GetRenderDevice();
  ASSERT_NE(device, nullptr);
  auto* play = dynamic_cast<FastWidget*>(menu->FindChild("PLAY", false));
  ASSERT_NE(play, nullptr);
  for (int frame = 0; frame < 60 && play->GetPlacedObject() == nullptr; ++frame) game.Frame();
  game.Frame();
  // The buttons in one column under the logo, in the pad's order.
  const std::vector<std::string> placed = {"PLAY@544,288",         "CHAMPIONSHIP@544,344",   "TIMEATTACK@544,400",
                                           "REALEVENTS@544,456",   "SPLITSCREEN@544,512",    "OPTIONS@544,568",
                                           "QGE@544,624",          "Logo@640,200",           "MainMenuRow0@(no clip)",
                                           "MainMenuRow6@(no clip)", "controls yes"};
  EXPECT_EQ(MenuWidgets(menu), placed);
  // The frame drawn: the logo (its clip at 640,200 draws its picture from -128,-64), then each
  // button's face and label where the button is (the focused one's lit face is untextured).
  device->ClearDrawLog();
  game.Frame();
  std::vector<std::string> drawn = {"MainMenu00.dds@512,136", "FlinxDefaultFont_0.dds@544,288"};
  for (int y = 344; y <= 624; y += 56) {
    for (const char* texture : {"MainMenu00.dds@544,", "FlinxDefaultFont_0.dds@544,"}) drawn.push_back(texture + std::to_string(y));
  }
  // (The start-up flow's legal screens are open beside it and draw after it.)
  std::vector<std::string> menuDraws = TexturedDraws(device);
  if (menuDraws.size() > drawn.size()) menuDraws.resize(drawn.size());
  EXPECT_EQ(menuDraws, drawn);

  // The message page: the dialog layer on top, no background, its answer from the dynamic template.
  View* message = factory->CreateViewById(CObjectId("MessagePage"));
  ASSERT_NE(message, nullptr);
  ASSERT_NE(message->GetFlashFile(), nullptr);
  EXPECT_EQ(message->GetFlashFile()->GetLayer(), 3);
  EXPECT_EQ(message->GetFlashFile()->GetSublayer(), 19);
  EXPECT_FALSE(message->GetFlashFile()->GetDisplayList()->IsBackgroundFill());
  game.Frames(2);
  EXPECT_EQ(PlaceOf(message->FindChild("Panel", false)), "320,210");
  EXPECT_EQ(PlaceOf(message->FindChild("MainText", false)), "360,240");
  EXPECT_EQ(PlaceOf(message->FindChild("OK", false)), "540,440");
  auto* answer = dynamic_cast<FastWidget*>(message->FindChild("OK", false));
  ASSERT_NE(answer, nullptr);
  EXPECT_TRUE(answer->IsVisible());

  // "ReloadXml" through the reflected factory: the descriptors are read again, the built pages
  // play on, and the main menu built anew is the same page.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("ZiduDI.Views.PageFactory");
  ASSERT_NE(entry, nullptr);
  const KIV::Metadata::Action* reload = entry->m_pClass->GetAction("ReloadXml");
  ASSERT_NE(reload, nullptr);
  EXPECT_TRUE(reload->Invoke(entry->m_pObject));
  EXPECT_NE(factory->FindWidgetDescriptor(CObjectId("MessageAnswer")), nullptr);
  EXPECT_EQ(factory->FindWidgetDescriptor(CObjectId("MainMenuButton")), nullptr);
  player->CloseFlashFile(menu->GetFlashFile()->GetFileNumber());
  game.Frames(2);
  View* again = factory->CreateViewById(CObjectId("MainMenuPage"));
  ASSERT_NE(again, nullptr);
  auto* playAgain = dynamic_cast<FastWidget*>(again->FindChild("PLAY", false));
  ASSERT_NE(playAgain, nullptr);
  for (int frame = 0; frame < 60 && playAgain->GetPlacedObject() == nullptr; ++frame) game.Frame();
  game.Frame();
  EXPECT_EQ(MenuWidgets(again), placed);
  EXPECT_EQ(PlaceOf(message->FindChild("OK", false)), "540,440") << "the page built before the reload plays on";

  const KIV::int32 pages[] = {again->GetFlashFile()->GetFileNumber(), message->GetFlashFile()->GetFileNumber()};
  for (KIV::int32 page : pages) player->CloseFlashFile(page);
  game.Frames(2);
  for (KIV::int32 page : pages) EXPECT_EQ(player->FindFlashFileById(page), nullptr);
}

}  // namespace page_factory_game_tests

#endif
