// The UI texture manager: path rules, sprite tables in both forms, reference counts, sprite
// libraries, the QA placeholder, the browser, the resource service and the sample library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/TextureCache.h"
#include "ui/fonts/FontManager.h"
#include "ui/pages/ResourceDictionary.h"
#include "ui/textures/Resources.h"
#include "ui/textures/SpriteEntry.h"
#include "ui/textures/SpriteTable.h"
#include "ui/textures/TextureManager.h"
#include "ui/textures/TextureManagerBrowser.h"
#include "UiTestSupport.h"

using KIV::CObjectId;
using UI::SpriteEntry;
using UI::TextureManager;

namespace {

// A text sprite table of pages and records "name page x0 x1 y0 y1 rotated".
std::string TextTable(int pages, const std::vector<std::string>& records) {
  std::string text = "TXT1\nNumTex\n" + std::to_string(pages) + "\nNumSpr\n" + std::to_string(records.size()) + "\n";
  for (const std::string& record : records) {
    // The %63s leaves one of the 64 chars for the terminator. A longer name would be cut, and the
    // numbers after it would not be read.
    char name[64];
    int page, x0, x1, y0, y1, rotated;
    std::sscanf(record.c_str(), "%63s %d %d %d %d %d %d", name, &page, &x0, &x1, &y0, &y1, &rotated);
    text += std::string("szSprite ") + name + "\niTexNr " + std::to_string(page) + "\naiX " + std::to_string(x0) + " " +
            std::to_string(x1) + "\naiY " + std::to_string(y0) + " " + std::to_string(y1) + "\nbRot " +
            std::to_string(rotated) + "\nEndStruct\n";
  }
  return text;
}

void AppendInt(std::string& out, KIV::int32 value) {
  // Least significant byte first: 261 gives the bytes 05 01 00 00. Shifting as unsigned keeps
  // negative values well defined.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<KIV::uint32>(value) >> (8 * i)) & 0xFF));
}

void AppendEntry(std::string& out, const char* name, KIV::int32 count) {
  // The name field has a fixed length of 261, filled up with zero bytes, so an entry with its
  // count takes 265 bytes whatever the name. The name must fit, since memcpy does not check.
  std::string field(261, '\0');
  std::memcpy(field.data(), name, std::strlen(name));
  out += field;
  AppendInt(out, count);
}

}  // namespace

class UiTextureTest : public UiDataFolderTest {
 protected:
  void TearDown() override {
    // Texture folder and placeholder are static and outlast the manager of one test. The
    // placeholder may point at an entry of that manager, so it is cleared while the manager still
    // exists.
    TextureManager::SetTextureFolder("");
    TextureManager::SetPlaceholder("", nullptr);
    UiDataFolderTest::TearDown();
  }
  TextureManager manager{nullptr, "Test", nullptr};
};

// The table lies in a folder named after the library, joined with a backslash whatever separator
// came before. A path that already names this folder is not nested twice. Page numbers have at
// least two digits: 7 becomes 07, 100 stays 100. A colon ends the folder part as a slash does, so
// "C:Lib.lib" has the name Lib.
TEST(UiTexturePaths, LibraryTableAndPageFiles) {
  EXPECT_EQ(UI::SpriteTableFile("GfxPak/IconsBtnNav.lib"), "GfxPak/IconsBtnNav\\IconsBtnNav.lib");
  for (const char* library : {"GfxPak/IconsBtnNav.lib", "GfxPak/IconsBtnNav/IconsBtnNav.lib",
                              "GfxPak/IconsBtnNav\\IconsBtnNav.lib"}) {
    EXPECT_EQ(UI::SpritePageFile(library, 0), "GfxPak/IconsBtnNav\\IconsBtnNav00.dds") << library;
  }
  EXPECT_EQ(UI::SpritePageFile("GfxPak/IconsBtnNav.lib", 7), "GfxPak/IconsBtnNav\\IconsBtnNav07.dds");
  EXPECT_EQ(UI::SpritePageFile("GfxPak/IconsBtnNav.lib", 100), "GfxPak/IconsBtnNav\\IconsBtnNav100.dds");
  EXPECT_EQ(UI::SpritePageFile("C:Lib.lib", 1), "C:Lib\\Lib01.dds");
}

// The folder is put in front only if the path neither starts with it already nor names a drive; an
// empty folder changes nothing.
TEST(UiTexturePaths, TextureFolderRule) {
  struct Case {
    const char* folder;
    const char* path;
    const char* file;
  } cases[] = {{"GfxPak", "Pictures\\A.dds", "GfxPak\\Pictures\\A.dds"},
               {"GfxPak", "GfxPak\\Pictures\\A.dds", "GfxPak\\Pictures\\A.dds"},
               {"GfxPak", "C:\\A.dds", "C:\\A.dds"},
               {"", "Pictures\\A.dds", "Pictures\\A.dds"}};
  for (const Case& c : cases) {
    TextureManager::SetTextureFolder(c.folder);
    EXPECT_EQ(TextureManager::PrefixedPath(c.path), c.file) << c.folder << " " << c.path;
  }
  // The folder is static and this test has no fixture to clear it, so it is reset by hand.
  TextureManager::SetTextureFolder("");
}

// The plain sprite maps u = 0.25 + 0.5 s and v = 0.5 + 0.5 t. The rotated one swaps the axes: u =
// 0.75 - 0.5 t and v = 0.5 + 0.5 s, so (1, 0) goes to (0.75, 1). These numbers are exact in
// binary, which allows comparing without a tolerance.
TEST(UiSpriteEntry, UVMatricesOfPlainAndRotatedSprites) {
  const SpriteEntry plain(CObjectId("p"), nullptr, {0.25f, 0.5f}, {0.75f, 1.0f}, false, false);
  const SpriteEntry rotated(CObjectId("r"), nullptr, {0.25f, 0.5f}, {0.75f, 1.0f}, true, true);
  struct Case {
    float s, t, plainU, plainV, rotU, rotV;
  } cases[] = {{0, 0, 0.25f, 0.5f, 0.75f, 0.5f}, {1, 1, 0.75f, 1.0f, 0.25f, 1.0f}, {1, 0, 0.75f, 0.5f, 0.75f, 1.0f},
               {0, 1, 0.25f, 1.0f, 0.25f, 0.5f}};
  for (const Case& c : cases) {
    const KIV::GVector2 p = plain.TransformUV({c.s, c.t});
    const KIV::GVector2 r = rotated.MapTexCoord(c.s, c.t);
    EXPECT_EQ(p.x, c.plainU);
    EXPECT_EQ(p.y, c.plainV);
    EXPECT_EQ(r.x, c.rotU) << c.s << "," << c.t;
    EXPECT_EQ(r.y, c.rotV) << c.s << "," << c.t;
  }
  EXPECT_TRUE(rotated.IsSkinned());
  EXPECT_EQ(plain.GetUVMatrix().m[3][3], 1.0f);
}

// A load and a successful FindSprite each add one to the entry: two loads and a find make 3, and
// three releases bring it to 0, which removes the entry. The texture itself keeps a single
// reference however high that count goes. A failed load leaves no entry behind.
TEST_F(UiTextureTest, TextureCountsThroughLoadFindAndRelease) {
  WriteDds("GfxPak/Pictures/A.dds", 64, 32);
  TextureManager::SetTextureFolder("GfxPak");
  const CObjectId id("Pictures\\A.dds");
  EXPECT_FALSE(manager.LoadTexture("Pictures\\Missing.dds", 4, false));
  EXPECT_EQ(manager.GetEntryCount(), 0);
  ASSERT_TRUE(manager.LoadTexture("Pictures\\A.dds", 4, false));
  ASSERT_TRUE(manager.LoadTexture("Pictures\\A.dds", 4, false));
  EXPECT_EQ(manager.GetCount(id), 2);
  SpriteEntry* entry = manager.FindSprite(id);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetTexture()->GetWidth(), 64u);
  EXPECT_EQ(entry->GetTexture()->GetRefCount(), 1) << "only the entry holds the texture";
  EXPECT_EQ(manager.GetCount(id), 3);
  EXPECT_EQ(manager.FindSprite(CObjectId()), nullptr);
  EXPECT_EQ(manager.FindSprite(CObjectId("nothing")), nullptr);
  EXPECT_TRUE(manager.ReleaseTexture(id));
  EXPECT_TRUE(manager.ReleaseTexture(id));
  EXPECT_EQ(manager.GetCount(id), 1);
  EXPECT_TRUE(manager.ReleaseTexture(id));
  EXPECT_EQ(manager.GetEntryCount(), 0);
  EXPECT_FALSE(manager.ReleaseTexture(id));
  EXPECT_FALSE(manager.ReleaseTexture(CObjectId()));
}

TEST_F(UiTextureTest, CachedTextureIsNotReadAgainAndRegisterCountsKnownIds) {
  KIV::ITexture* made = KIV::CRenderDevice::GetDefault()->CreateTexture(0, "made", 8, 8, 1, 0, 0);
  KIV::TSingleton<KIV::TextureCache>::GetInstance()->Add("Cached\\T.dds", made);
  EXPECT_TRUE(manager.LoadTexture("Cached\\T.dds", 4, false)) << "no file: the cache answers";
  EXPECT_EQ(manager.FindSprite(CObjectId("Cached\\T.dds"))->GetTexture(), made);
  KIV::TSingleton<KIV::TextureCache>::GetInstance()->Remove("Cached\\T.dds");

  EXPECT_TRUE(manager.RegisterTexture(made, CObjectId("code")));
  // False means that the id was already known, yet its count still rises to 2.
  EXPECT_FALSE(manager.RegisterTexture(made, CObjectId("code")));
  EXPECT_EQ(manager.GetCount(CObjectId("code")), 2);
  EXPECT_FALSE(manager.RegisterTexture(nullptr, CObjectId("other")));
  // The creator, the loaded entry and the entry "code" hold one reference each; the cache no
  // longer holds one. Registering "code" a second time added none.
  EXPECT_EQ(made->GetRefCount(), 3);
  // Drops the entries whatever their counts, 2 for both here, and leaves only the creator's
  // reference, which the test releases itself.
  manager.UnloadAll();
  EXPECT_EQ(manager.GetEntryCount(), 0);
  EXPECT_EQ(made->GetRefCount(), 1);
  made->Release();
}

TEST_F(UiTextureTest, LibrarySpritesAreSharedAndUnloaded) {
  // Records read name, page, x0, x1, y0, y1, rotated. Two pages mean the numbers 0 and 1, so
  // "Stray" on page 2 gets no entry.
  Write("Lib/Two.lib", TextTable(2, {"Top 0 0 31 0 15 0", "Turned 0 32 63 0 15 1", "Second 1 0 7 0 7 0",
                                     "Stray 2 0 1 0 1 0"}));
  WriteDds("Lib/Two/Two00.dds", 64, 16);
  WriteDds("Lib/Two/Two01.dds", 8, 8);
  ASSERT_TRUE(manager.LoadSpriteLibrary("Lib/Two.lib", 4, false));
  EXPECT_EQ(manager.GetEntryCount(), 3) << "the record of page 2 is skipped";
  SpriteEntry* top = manager.FindSprite(CObjectId("Top"));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetCount(), 2);
  // Edges are divided by the page size just as the table gives them: x1 = 31 on a page 64 wide
  // gives 31 / 64, not 32 / 64.
  EXPECT_FLOAT_EQ(top->TransformUV({1, 1}).x, 31.0f / 64.0f);
  EXPECT_FLOAT_EQ(top->TransformUV({1, 1}).y, 15.0f / 16.0f);
  EXPECT_EQ(top->GetTexture(), manager.FindSprite(CObjectId("Turned"))->GetTexture());
  EXPECT_EQ(manager.FindSprite(CObjectId("Turned"))->TransformUV({0, 0}).x, 63.0f / 64.0f) << "rotated: from the right edge";

  ASSERT_TRUE(manager.LoadSpriteLibrary("Lib/Two.lib", 4, false));
  EXPECT_EQ(manager.GetCount(CObjectId("Second")), 2);
  EXPECT_EQ(UI::GetSpriteTableUseCount(CObjectId("Lib/Two.lib")), 1) << "a loaded library is not looked up again";
  EXPECT_TRUE(manager.UnloadSpriteLibrary(CObjectId("Lib/Two.lib")));
  EXPECT_FALSE(manager.UnloadSpriteLibrary(CObjectId("Lib/Two.lib")));
  EXPECT_EQ(manager.GetCount(CObjectId("Second")), 1);
  EXPECT_EQ(manager.GetCount(CObjectId("Top")), 2) << "the FindSprite references stay";
}

TEST_F(UiTextureTest, MissingPageOrTableFailsTheLibrary) {
  Write("Lib/Half.lib", TextTable(2, {"First 0 0 3 0 3 0", "Later 1 0 3 0 3 0"}));
  // Only page 00 exists, so the load fails at page 01. "First" keeps its entry, but the library
  // does not count as loaded and cannot be unloaded.
  WriteDds("Lib/Half/Half00.dds", 4, 4);
  EXPECT_FALSE(manager.LoadSpriteLibrary("Lib/Half.lib", 4, false));
  EXPECT_EQ(manager.GetCount(CObjectId("First")), 1) << "the sprites of the first page stay";
  EXPECT_EQ(manager.GetCount(CObjectId("Later")), 0);
  EXPECT_FALSE(manager.UnloadSpriteLibrary(CObjectId("Lib/Half.lib")));

  EXPECT_FALSE(manager.LoadSpriteLibrary("Lib/Absent.lib", 4, false));
  // The failed load above left an empty table under this name, so the file written now is not
  // read: the load succeeds and brings no sprites.
  Write("Lib/Absent.lib", TextTable(1, {"Late 0 0 1 0 1 0"}));
  EXPECT_TRUE(manager.LoadSpriteLibrary("Lib/Absent.lib", 4, false)) << "the empty table stays registered";
  EXPECT_EQ(manager.GetCount(CObjectId("Late")), 0);

  Write("Lib/NoPages.lib", TextTable(0, {"X 0 0 1 0 1 0"}));
  const UI::SpriteTable* table = nullptr;
  EXPECT_FALSE(UI::LoadSpriteTable("Lib/NoPages.lib", &table));
  EXPECT_EQ(table->GetPageCount(), 0);
  Write("Lib/Huge.lib", "TXT1\nNumTex\n2000000000\nNumSpr\n1\n");
  EXPECT_FALSE(UI::LoadSpriteTable("Lib/Huge.lib", &table)) << "a page count far beyond any library is refused";
}

TEST_F(UiTextureTest, BinaryTableAndTheNestedTableFile) {
  std::string bin = "BIN1";
  AppendEntry(bin, "NumTex", 1);
  AppendEntry(bin, "NumSpr", 2);
  for (const char* name : {"BinA", "BinB"}) {
    // A sprite record is the name with a closing zero, five integers (page 0, x 2 to 6, y 4 to 8)
    // and two single bytes, the first being the rotation flag, set for "BinB" only.
    bin += name;
    bin.push_back('\0');
    for (KIV::int32 v : {0, 2, 6, 4, 8}) AppendInt(bin, v);
    bin.push_back(name[3] == 'B' ? 1 : 0);
    bin.push_back(0);
  }
  // "Pack/Bin.lib" is read from "Pack/Bin\Bin.lib" when that file exists.
  Write("Pack/Bin/Bin.lib", bin);
  WriteDds("Pack/Bin/Bin00.dds", 16, 16);
  ASSERT_TRUE(manager.LoadSpriteLibrary("Pack/Bin.lib", 4, false));
  SpriteEntry* b = manager.FindSprite(CObjectId("BinB"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->TransformUV({0, 0}).x, 6.0f / 16.0f) << "rotated";
  EXPECT_EQ(b->TransformUV({0, 0}).y, 4.0f / 16.0f);
  EXPECT_NE(manager.FindSprite(CObjectId("BinA")), nullptr);
}

TEST_F(UiTextureTest, PlaceholderOnlyInOfficialQAMode) {
  WriteDds("GfxPak/Pictures/Never_Shown/Never_Shown.dds", 64, 64);
  ASSERT_TRUE(manager.LoadTexture("GfxPak\\Pictures\\Never_Shown\\Never_Shown.dds", 4, false));
  SpriteEntry* entry = manager.FindSprite(CObjectId("GfxPak\\Pictures\\Never_Shown\\Never_Shown.dds"));
  TextureManager::SetPlaceholder("never_shown", entry);
  // The load and the find had brought the count to 2, so setting the placeholder has given one
  // reference back.
  EXPECT_EQ(manager.GetCount(entry->GetId()), 1);
  // The answer about QA mode is remembered once asked for. It is reset before each check that
  // depends on the file, and at the end so that the next test asks anew.
  ResetOfficialQAModeForTests();
  EXPECT_EQ(manager.FindSprite(CObjectId("never_shown")), nullptr) << "an ordinary id outside QA mode";
  Write("data/OfficQA.qaf", "[CONFIG]\n");
  ResetOfficialQAModeForTests();
  EXPECT_EQ(manager.FindSprite(CObjectId("never_shown")), entry);
  // In QA mode the placeholder id succeeds for load, release and pending alike, without touching
  // the count of the entry behind it.
  EXPECT_TRUE(manager.LoadTexture("never_shown", 4, false));
  EXPECT_TRUE(manager.ReleaseTexture(CObjectId("never_shown")));
  EXPECT_TRUE(manager.IsPending(CObjectId("never_shown")));
  EXPECT_EQ(manager.GetCount(entry->GetId()), 1) << "the placeholder takes no references";
  ResetOfficialQAModeForTests();
}

TEST_F(UiTextureTest, BrowserLoadsAndUnloadsIndexRanges) {
  WriteDds("B/One.dds", 4, 4);
  WriteDds("B/Two.dds", 4, 4);
  Write("B/Lib.lib", TextTable(1, {"BrowserSprite 0 0 1 0 1 0"}));
  WriteDds("B/Lib/Lib00.dds", 4, 4);
  UI::TextureManagerBrowser browser(&manager);
  // A null name is an index with nothing to load, and the extension in capitals is still taken for
  // a library.
  std::vector<const char*> names = {"B/One.dds", nullptr, "B/Lib.LIB"};
  browser.SetNames(&names);
  browser.Load(0, 10, false);  // past the end: only the existing indices
  EXPECT_EQ(manager.GetCount(CObjectId("B/One.dds")), 1);
  EXPECT_EQ(manager.GetCount(CObjectId("BrowserSprite")), 1);
  browser.Load(0, 3, false);
  EXPECT_EQ(manager.GetCount(CObjectId("B/One.dds")), 1) << "a loaded index is not loaded again";
  EXPECT_FALSE(browser.IsLoaded(1));

  std::vector<const char*> renamed = {"B/Two.dds", nullptr, "B/Lib.LIB"};
  // Names are compared index by index: 0 has changed, so its texture is released, while 2 is the
  // same and stays loaded.
  browser.SetNames(&renamed);
  EXPECT_EQ(manager.GetCount(CObjectId("B/One.dds")), 0) << "a changed name is released";
  EXPECT_TRUE(browser.IsLoaded(2));
  browser.Unload(2, 5);
  EXPECT_EQ(manager.GetCount(CObjectId("BrowserSprite")), 0);
  EXPECT_FALSE(browser.IsLoaded(2));

  // A group puts several names under one index, so loading or unloading that index handles both
  // textures.
  std::vector<UI::TextureManagerBrowser::Group> groups = {{"B/One.dds", "B/Two.dds"}};
  browser.SetGroups(&groups);
  browser.Load(0, 2, false);
  EXPECT_EQ(manager.GetCount(CObjectId("B/Two.dds")), 1);
  browser.Unload(0, 1);
  EXPECT_EQ(manager.GetEntryCount(), 0);
}

TEST_F(UiTextureTest, ResourcesLoadDictionariesThroughTheAlias) {
  Write("GfxPak/IconsBtnNav/IconsBtnNav.lib", TextTable(1, {"NavA 0 0 1 0 1 0"}));
  WriteDds("GfxPak/IconsBtnNav/IconsBtnNav00.dds", 4, 4);
  WriteDds("Loose.dds", 4, 4);
  UI::Resources* resources = UI::Resources::GetInstance();
  resources->CreateTextureManager(nullptr);
  ASSERT_NE(resources->GetTextureManager(), nullptr);
  EXPECT_STREQ(resources->GetTextureManager()->GetName(), "UI Texture Manager");
  UI::ResourceDictionary dictionary;
  // The bracketed name is an alias that leads to GfxPak/IconsBtnNav.lib, the other a loose
  // texture; a dictionary keeps both kinds in the same list.
  for (const char* name : {"[navigationbuttonslib]", "Loose.dds"}) {
    UI::ResourceDictionary::Resource texture;
    texture.FileName = name;
    dictionary.Texture.PushBack(texture);
  }
  resources->LoadDictionary(dictionary);
  SpriteEntry* nav = resources->FindSprite(CObjectId("NavA"));
  ASSERT_NE(nav, nullptr);
  // Gives back the reference taken by FindSprite; otherwise the entry would outlive
  // UnloadDictionary and the manager would not end up empty.
  EXPECT_TRUE(resources->ReleaseTexture(CObjectId("NavA")));
  EXPECT_TRUE(resources->GetTextureManager()->IsLibraryLoaded(CObjectId("GfxPak/IconsBtnNav.lib")));
  resources->UnloadDictionary(dictionary);
  EXPECT_EQ(resources->GetTextureManager()->GetEntryCount(), 0);
  resources->DestroyTextureManager();
  // Without a texture manager the service still answers, with null.
  EXPECT_EQ(resources->FindSprite(CObjectId("NavA")), nullptr);
}

TEST_F(UiTextureTest, SampleMainMenuLibraryHasItsThreeSprites) {
  ASSERT_TRUE(CopySample("GfxPak/MainMenu/MainMenu.lib"));
  ASSERT_TRUE(CopySample("GfxPak/MainMenu/MainMenu00.dds"));
  ASSERT_TRUE(CopySample("GfxPak/Pictures/Never_Shown/Never_Shown.dds"));
  ASSERT_TRUE(manager.LoadSpriteLibrary("GfxPak\\MainMenu\\MainMenu.lib", 4, false));
  EXPECT_EQ(manager.GetEntryCount(), 3);
  SpriteEntry* logo = manager.FindSprite(CObjectId("MainMenu_Logo"));
  ASSERT_NE(logo, nullptr);
  EXPECT_FLOAT_EQ(logo->TransformUV({1, 1}).x, 255.0f / 512.0f);
  EXPECT_TRUE(manager.FindSprite(CObjectId("MainMenu_ButtonFrame"))->IsSkinned());
  SpriteEntry* arrow = manager.FindSprite(CObjectId("MainMenu_Arrow"));
  ASSERT_NE(arrow, nullptr);
  // A rotated sprite starts at its right edge, so (0, 0) gives the larger x, 287, of a page 512
  // wide.
  EXPECT_FLOAT_EQ(arrow->TransformUV({0, 0}).x, 287.0f / 512.0f) << "the arrow is stored rotated";
  EXPECT_TRUE(manager.LoadTexture("GfxPak\\Pictures\\Never_Shown\\Never_Shown.dds", 4, false));
}
