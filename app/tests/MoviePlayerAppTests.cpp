// The application drives the movie player: a page opened on the standard layer in the default 2D
// renderer, as the page factory opens it, plays and is drawn every frame until it is closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppTestSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "kiv/render/RenderDevice.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "sound/library/ZL_AudioManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"

#ifdef ZEPH_GAME_DIR

namespace {

namespace fs = std::filesystem;
using apptest::ScriptedGame;

class MoviePlayerApp : public apptest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_previous = fs::current_path();
    fs::current_path(ZEPH_GAME_DIR);
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    ASSERT_TRUE(MountGameArchives(nullptr));
  }
  void TearDown() override {
    // The next tests read and write plain files: the archives go and the folders are the device again.
    CloseAllArchives();
    ReleasePendingArchives();
    ClearValidLibs();
    SetThreadReadCallback(nullptr);
    SetIOErrorCallback(nullptr);
    SetArchiveVerifyFailedCallback(nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    // The application's sound library outlives its run; the sound tests after this one make their own.
    if (CZL_AudioManager::GetInstance() != nullptr) CZL_AudioManager::DestroyInstance();
    fs::current_path(m_previous);
    ShellTest::TearDown();
  }
  fs::path m_previous;
};

// Draw calls of the last rendered frame that use the main menu's texture.
int MenuTextureDraws(KIV::CRenderDevice* device) {
  int count = 0;
  for (const auto& c : device->GetDrawLog()) {
    if (c.textureName.find("MainMenu") != std::string::npos) ++count;
  }
  return count;
}

TEST_F(MoviePlayerApp, TheMainMenuPageIsPlayedAndDrawnEveryFrameUntilItCloses) {
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  game.Frames(4);
  ASSERT_NE(CZL_App::GetApp(), nullptr);
  CZL_ZPlayer* player = CZL_App::GetApp()->GetPlayer();
  ASSERT_NE(player, nullptr) << "the application makes the player at its start";
  KIV::CRenderDevice* device = game.Engine().GetRenderDevice();
  ASSERT_NE(device, nullptr);

  const KIV::int32 number = player->OpenFlashFile("Menu\\MainMenu.kzf", false, 1, 1, CZL_Z2dManager::kDefaultRenderer);
  ASSERT_NE(number, 0);
  CZL_ZFlashFile* page = player->FindFlashFileById(number);
  ASSERT_NE(page, nullptr);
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
  EXPECT_EQ(player->GetOpenFileCount(), 1);

  player->CloseFlashFile(number);
  EXPECT_EQ(player->GetOpenFileCount(), 0);
  game.Frames(3);
  device->ClearDrawLog();
  game.Frame();
  EXPECT_EQ(MenuTextureDraws(device), 0);
}

}  // namespace

#endif
