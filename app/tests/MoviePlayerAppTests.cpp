// The application drives the movie player: a page opened on the standard layer in the default 2D
// renderer with a view, as the widgets open it, plays its enter animation, is drawn every frame and
// leaves through its view's exit animation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppTestSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "flow/worlds/I3dWorld.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/render/RenderDevice.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "sound/library/ZL_AudioManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/views/ZL_ZPluginView.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"

#ifdef ZEPH_GAME_DIR

namespace {

namespace fs = std::filesystem;
using apptest::ScriptedGame;

class MoviePlayerApp : public apptest::GameFolderTest {};

// Draw calls of the last rendered frame that use the main menu's texture.
int MenuTextureDraws(KIV::CRenderDevice* device) {
  int count = 0;
  for (const auto& c : device->GetDrawLog()) {
    if (c.textureName.find("MainMenu") != std::string::npos) ++count;
  }
  return count;
}

// The view of a page as the widgets' screens make it, counting the closes it is told.
int g_pageCloses = 0;
class PageView : public CZL_ZPluginView {
 public:
  explicit PageView(CZL_ZFlashFile* file) : CZL_ZPluginView(file) {}
  void Close() override {
    ++g_pageCloses;
    CZL_ZPluginView::Close();
  }
};
CZL_ZView* MakePageView(CZL_ZFlashFile* file, const char* /*name*/) { return new PageView(file); }

TEST_F(MoviePlayerApp, TheMainMenuPageIsPlayedAndDrawnEveryFrameUntilItCloses) {
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  game.Frames(4);
  ASSERT_NE(CZL_App::GetApp(), nullptr);
  CZL_ZPlayer* player = CZL_App::GetApp()->GetPlayer();
  ASSERT_NE(player, nullptr) << "the application makes the player at its start";
  // The four worlds movies are shown in; the gauges draw into render textures of the 2D manager.
  EXPECT_EQ(player->GetWorldInterfaceCount(), 4);
  ASSERT_NE(player->FindRenderTarget(CObjectId("MenuWorld")), nullptr);
  EXPECT_EQ(player->FindRenderTarget(CObjectId("MenuWorld"))->GetRenderTexture(), nullptr);
  for (const char* gauge : {"gauge", "gauge1"}) {
    ASSERT_NE(player->FindRenderTarget(CObjectId(gauge)), nullptr) << gauge;
    EXPECT_NE(player->FindRenderTarget(CObjectId(gauge))->GetRenderTexture(), nullptr) << gauge;
  }
  // The 2D manager draws into the shared render targets: the pair of its antialias setting, with
  // the scene picture under the pages.
  const RenderLib::PrivateRenderTargetManager* shared = RenderLib::PrivateRenderTargetManager::GetShared();
  CZL_Z2dManager* world = player->Get2dManager();
  ASSERT_NE(world, nullptr);
  KIV::ITexture* colour = nullptr;
  KIV::ITexture* depth = nullptr;
  world->GetTargets(&colour, &depth);
  const int pair = world->IsAntialiased() ? 8 : 10;
  EXPECT_NE(colour, nullptr);
  EXPECT_EQ(colour, shared->GetTarget(pair));
  EXPECT_EQ(depth, shared->GetTarget(pair + 1));
  KIV::int32 count = -1;
  EXPECT_NE(world->GetSceneTexture(&count), nullptr);
  EXPECT_EQ(world->GetSceneTexture(&count), shared->GetTarget(3));
  EXPECT_EQ(count, shared->GetViewportCount());
  // The director's start loaded the game's dictionaries into the player, and the texts manager
  // answers from them.
  ASSERT_NE(TextLib::GetTextsManager(), nullptr);
  EXPECT_EQ(std::u16string(TextLib::GetTextsManager()->GetString("INVALID_STRING", 0)), u"Invalid text");
  KIV::CRenderDevice* device = game.Engine().GetRenderDevice();
  ASSERT_NE(device, nullptr);

  g_pageCloses = 0;
  const KIV::int32 number =
      player->OpenFlashFile("Menu\\MainMenu.kzf", false, &MakePageView, 1, 1, CZL_Z2dManager::kDefaultRenderer);
  ASSERT_NE(number, 0);
  CZL_ZFlashFile* page = player->FindFlashFileById(number);
  ASSERT_NE(page, nullptr);
  CZL_ZView* view = page->GetView();
  ASSERT_NE(dynamic_cast<PageView*>(view), nullptr);
  // The enter animation plays in the application's frames; the logo is drawn from frame to frame.
  int drawnFrames = 0;
  for (int i = 0; i < 15; ++i) {
    device->ClearDrawLog();
    game.Frame();
    if (MenuTextureDraws(device) > 0) ++drawnFrames;
  }
  EXPECT_EQ(drawnFrames, 15);
  // 15 steps of 1/60 s play a 30 fps movie's frames 0 to 7.
  EXPECT_EQ(page->GetParser()->GetCurrentFrame(), 7);
  // (The start-up flow opens its own pages meanwhile: the legal screens.)
  EXPECT_EQ(player->FindFlashFileById(number), page);

  // Leaving is asked before the page lets the pad in ("FRM_NAV_EN" at frame 10): the exit waits for
  // it, plays the exit animation to "FRM_EXIT_end" and the page closes itself, its view told first.
  view->Exit();
  EXPECT_FALSE(view->IsNavigationOn());
  int frames = 0;
  while (player->FindFlashFileById(number) != nullptr && frames < 60) {
    device->ClearDrawLog();
    game.Frame();
    ++frames;
    if (player->FindFlashFileById(number) != nullptr) {
      EXPECT_GT(MenuTextureDraws(device), 0) << frames;
    }
  }
  EXPECT_EQ(player->FindFlashFileById(number), nullptr);
  EXPECT_EQ(g_pageCloses, 1);
  // Frames 8 to 10 lead to the label, frames 11 to 14 are the exit animation: the page leaves once
  // it has played them (about 2 steps of 1/60 s each).
  EXPECT_GE(frames, 12);
  EXPECT_LE(frames, 20);
  game.Frames(3);
  device->ClearDrawLog();
  game.Frame();
  EXPECT_EQ(MenuTextureDraws(device), 0);
}

}  // namespace

#endif
