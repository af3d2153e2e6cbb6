// The UI library's sample data read the way the game reads it, from the game folder's archives: the
// default font from its binary image and page, and the main menu's sprite library with its page.
#include <gtest/gtest.h>

#include <filesystem>

#include "genericlib/CObjectId.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "kiv/render/RenderObjects.h"
#include "ui/fonts/Font.h"
#include "ui/fonts/FontManager.h"
#include "ui/textures/SpriteEntry.h"
#include "ui/textures/TextureManager.h"
#include "xmllib/ZL_XmlDoc.h"

namespace fs = std::filesystem;

#ifdef ZEPH_GAME_DIR
TEST(UiSampleData, DefaultFontAndMainMenuLibraryLoadFromTheArchives) {
  const fs::path previous = fs::current_path();
  fs::current_path(ZEPH_GAME_DIR);
  ASSERT_NE(CMixerFileSystem::Create(), nullptr);
  ASSERT_TRUE(MountGameArchives(nullptr));
  const int options = CZL_XmlMng::GetInstance()->GetOptions();
  CZL_XmlMng::GetInstance()->SetOptions(0);  // the binary images, as the game reads them
  {
    UI::Font font("FlinxDefaultFont", nullptr);
    EXPECT_TRUE(font.IsLoaded());
    EXPECT_FALSE(font.IsMetFont());
    EXPECT_EQ(font.GetPageCount(), 1);
    EXPECT_EQ(font.GetLineHeight(), 20u);
    const UI::Font::Glyph* e = font.FindGlyph(0xE9);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->GetTexture(), nullptr);

    UI::TextureManager manager(nullptr, "ZPlayer", nullptr);
    ASSERT_TRUE(manager.LoadSpriteLibrary("GfxPak\\MainMenu\\MainMenu.lib", 4, false));
    EXPECT_EQ(manager.GetEntryCount(), 3);
    UI::SpriteEntry* logo = manager.FindSprite(CObjectId("MainMenu_Logo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetTexture()->GetWidth(), 512u);
    UI::TextureManager::SetTextureFolder("GfxPak");
    EXPECT_TRUE(manager.LoadTexture("Pictures\\Never_Shown\\Never_Shown.dds", 4, false));
    UI::TextureManager::SetTextureFolder("");
  }
  CZL_XmlMng::GetInstance()->SetOptions(options);
  fs::current_path(previous);
}
#endif
