// The menu preloader: preload files read into contexts by content, and the lists of a context
// preloaded and unloaded through the player and the RAM drive.
#include <gtest/gtest.h>

#include <string>

#include "MovieTestSupport.h"
#include "genericlib/files/RamDrive.h"
#include "movieplayer/player/ZL_FlinxPreloader.h"
#include "movieplayer/player/ZL_ZPlayer.h"

namespace {

// Feeds small preload files to a CZL_FlinxPreloader and checks the contexts it builds and what
// preloading them does to the movie player and the RAM drive. Load writes a body as an image and
// reads it in under a content id; Context then finds the lists of one key of that content. The
// preloader reaches the player and the drive through static pointers, which SetUp sets and
// TearDown clears, so a test can work with its own preloader without passing them in.
const CObjectId kPreloadContent("PRELOAD_TEST_CONTENT");
const CObjectId kPreloadKey("Menu");

class PreloaderTest : public movietest::MovieFolderTest {
 protected:
  void SetUp() override {
    MovieFolderTest::SetUp();
    CZL_FlinxPreloader::SetPlayer(m_player, CZL_RamDrive::GetInstance());
  }
  void TearDown() override {
    // UnloadAll releases what is still held through the player and the drive, so it has to run
    // while both pointers are set. They are cleared before the base fixture is torn down, since
    // m_player comes from it.
    preloader.UnloadAll();
    CZL_FlinxPreloader::SetPlayer(nullptr, nullptr);
    MovieFolderTest::TearDown();
  }
  bool Load(const std::string& body, const CObjectId& content = kPreloadContent, const char* name = "Preload.xml") {
    // A failed write gives false as a failed read does, so one ASSERT_TRUE on Load covers both
    // steps.
    if (!MakeImage(name, "<PreloadFiles>" + body + "</PreloadFiles>")) return false;
    return preloader.LoadContent(name, content, nullptr);
  }
  // Gives null for a key the content does not have; the tests use that to see that a context is
  // gone.
  CZL_PreloadContext* Context(const char* key = "Menu") { return preloader.FindContext(kPreloadContent, CObjectId(key)); }
  static const char* Movie() { return "movie 0 0 64 64 fps 30\nshow\n"; }

  CZL_FlinxPreloader preloader;
};

TEST_F(PreloaderTest, ContextsOfAnyCaseListTheirEntriesByKind) {
  // Element names count in any case: preloadcontext, TEXTURE and texture are all taken. The
  // context without a key must not add its file to "Menu", and an element of another name makes no
  // context even with a key.
  ASSERT_TRUE(Load(
      "<preloadcontext key=\"Menu\">"
      "  <!-- a comment is no entry -->"
      "  <TEXTURE Value=\"Icons\"/>"
      "  <texture Value=\"Icons\" Direct=\"yes\"/>"
      "  <Texture Value=\"Plain\" Direct=\"\"/>"
      "  <TextureSet Value=\"MainMenuSet\"/>"
      "  <Page Value=\"Menu\\A\" Type=\"page_in_memory\" Instances=\"3\"/>"
      "  <Page Value=\"Menu\\B\" Type=\"NO_SUCH_TYPE\"/>"
      "  <Page Value=\"Menu\\C\" Instances=\"0\"/>"
      "  <Page Value=\"Menu\\D\" Instances=\"1000000\"/>"
      "  <File Value=\"Console.bin\" OnlyInPlatforms=\"X360,PS3\"/>"
      "  <File Value=\"Pc.bin\" OnlyInPlatforms=\"X360,PC\"/>"
      "  <File Value=\"All.bin\" OnlyInPlatforms=\"\"/>"
      "  <File/>"
      "  <Font Value=\"F\"/><Text Value=\"T\"/><Other Value=\"O\"/>"
      "</preloadcontext>"
      "<PreloadContext><File Value=\"NoKey.bin\"/></PreloadContext>"
      "<Something key=\"Menu2\"/>"));
  CZL_PreloadContext* c = Context();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(preloader.FindContext(kPreloadContent, CObjectId("Menu2")), nullptr);
  // Icons stays as two entries because Direct="yes" makes one a .dds and the other is a .lib. An
  // empty Direct, as on Plain, counts as not given. A texture set keeps its bare name.
  ASSERT_EQ(c->textures.Count(), 4);
  const struct {
    const char* name;
    int kind;
  } kTextures[] = {{"Icons.lib", CZL_FlinxPreloader::kSpriteLibrary},
                   {"Icons.dds", CZL_FlinxPreloader::kDirectTexture},
                   {"Plain.lib", CZL_FlinxPreloader::kSpriteLibrary},
                   {"MainMenuSet", CZL_FlinxPreloader::kTextureSet}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c->textures[i].name, kTextures[i].name);
    EXPECT_EQ(c->textures[i].textureKind, kTextures[i].kind) << kTextures[i].name;
    // The identifier is made from the finished name with its extension, not from the Value in the
    // file.
    EXPECT_EQ(c->textures[i].identifier, CObjectId(kTextures[i].name));
    EXPECT_EQ(c->textures[i].loaded, 0);
  }
  // Three instances of A, B of the default type, none of C, and D refused.
  ASSERT_EQ(c->pages.Count(), 4);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c->pages[i].name, "Menu\\A");
    EXPECT_EQ(c->pages[i].pageType, CZL_FlinxPreloader::kPageInMemory);
  }
  EXPECT_EQ(c->pages[3].name, "Menu\\B");
  EXPECT_EQ(c->pages[3].pageType, CZL_FlinxPreloader::kFilesNoRes);
  // Of the four File elements two remain: Console.bin lists platforms without PC, and the last has
  // no Value. An empty OnlyInPlatforms is no restriction, so All.bin stays.
  ASSERT_EQ(c->files.Count(), 2);
  EXPECT_EQ(c->files[0].name, "Pc.bin");
  EXPECT_EQ(c->files[1].name, "All.bin");
  ASSERT_EQ(c->fonts.Count(), 1);
  // A font entry has the default identifier until the font is loaded, so a different value later
  // tells that loading worked.
  EXPECT_EQ(c->fonts[0].identifier, CObjectId());
  EXPECT_EQ(c->texts.Count(), 1);
}

TEST_F(PreloaderTest, ALaterFileOfAContentReplacesItsContexts) {
  ASSERT_TRUE(Load("<PreloadContext key=\"A\"/><PreloadContext key=\"B\"/>"));
  ASSERT_NE(Context("A"), nullptr);
  // Replacement works on two levels. The second file drops A and B because it is read under the
  // same content, and within it the second C takes the place of the first, which leaves one file
  // entry and not two.
  ASSERT_TRUE(Load("<PreloadContext key=\"C\"><File Value=\"x\"/></PreloadContext>"
                   "<PreloadContext key=\"C\"><File Value=\"y\"/></PreloadContext>"));
  EXPECT_EQ(Context("A"), nullptr);
  EXPECT_EQ(Context("B"), nullptr);
  ASSERT_NE(Context("C"), nullptr);
  ASSERT_EQ(Context("C")->files.Count(), 1);
  EXPECT_EQ(Context("C")->files[0].name, "y") << "a key read again in a file replaces its lists";
  // A file without contexts, and one that cannot be read, change nothing.
  ASSERT_TRUE(Load("<Nothing/>"));
  EXPECT_FALSE(preloader.LoadContent("Missing.xml", kPreloadContent, nullptr));
  EXPECT_NE(Context("C"), nullptr);
  EXPECT_EQ(preloader.GetContentCount(), 1);
}

TEST_F(PreloaderTest, FilesAndPagesArePreloadedAndUnloadedByKey) {
  Write("Pc.bin", "bytes");
  ASSERT_TRUE(MakeMovie("Menu/Page.kzf", Movie()));
  ASSERT_TRUE(Load("<PreloadContext key=\"Menu\">"
                   "<File Value=\"Pc.bin\"/>"
                   "<Page Value=\"Menu\\Page\" Type=\"PAGE_IN_MEMORY\" Instances=\"3\"/>"
                   "<Page Value=\"Menu\\Missing\" Type=\"PAGE_IN_MEMORY\"/>"
                   "</PreloadContext>"));
  CZL_RamDrive* drive = CZL_RamDrive::GetInstance();
  // The drive is a shared instance that may already hold files, so the check further down is for
  // no change and not for zero.
  const int files = drive->GetFileCount();
  preloader.PreloadFiles(CObjectId("NoSuchKey"));
  preloader.PreloadPages(CObjectId("NoSuchKey"));
  EXPECT_EQ(drive->GetFileCount(), files);
  EXPECT_EQ(m_player->GetPreloadedCount(), 0);

  preloader.PreloadFiles(kPreloadKey);
  preloader.PreloadFiles(kPreloadKey);
  EXPECT_EQ(drive->GetRefCount("Pc.bin"), 2) << "files take one reference per preload";
  // One unload takes back one of the two references. The other stays until UnloadContent at the
  // end, which has to bring the count to 0.
  preloader.UnloadFiles(kPreloadKey);
  EXPECT_EQ(drive->GetRefCount("Pc.bin"), 1);

  preloader.PreloadPages(kPreloadKey);
  EXPECT_EQ(m_player->GetPreloadedCount(), 3) << "each instance is preloaded";
  // Pages do not add up as files do: after two preloads a single UnloadPages brings the player's
  // count from 3 to 0.
  preloader.PreloadPages(kPreloadKey);
  EXPECT_EQ(m_player->GetPreloadedCount(), 3) << "a loaded page is not loaded again";
  CZL_PreloadContext* c = Context();
  // Index 3 is Menu\Missing, after the three instances of Menu\Page. An entry that could not be
  // loaded keeps loaded and handle at 0, and the pages before it are loaded all the same.
  EXPECT_EQ(c->pages[3].loaded, 0);
  EXPECT_EQ(c->pages[3].handle, 0);
  preloader.UnloadPages(kPreloadKey);
  EXPECT_EQ(m_player->GetPreloadedCount(), 0);
  for (int i = 0; i < c->pages.Count(); ++i) EXPECT_EQ(c->pages[i].loaded, 0);

  // Unloading the content unloads what it preloaded and forgets it.
  preloader.PreloadPages(kPreloadKey);
  // The pointer c is not used after this call, since the context it points to goes with its
  // content.
  preloader.UnloadContent(kPreloadContent);
  EXPECT_EQ(m_player->GetPreloadedCount(), 0);
  EXPECT_EQ(preloader.GetContentCount(), 0);
  EXPECT_EQ(drive->GetRefCount("Pc.bin"), 0);
}

TEST_F(PreloaderTest, AFailedInMemoryPageUnloadsWithoutCalls) {
  ASSERT_TRUE(MakeMovie("Menu/Page.kzf", Movie()));
  ASSERT_TRUE(Load("<PreloadContext key=\"Menu\"><Page Value=\"Menu\\Gone\" Type=\"PAGE_IN_MEMORY\"/></PreloadContext>"));
  preloader.PreloadPages(kPreloadKey);
  // A reference into the context's own list, so the values read after UnloadPages are the live
  // ones. It holds only while the content stays loaded.
  CZL_PreloadedResourceInfo& page = Context()->pages[0];
  EXPECT_EQ(page.loaded, 0);
  // Another movie preloaded by someone else keeps its place.
  const KIV::int32 other = m_player->LoadInMemory("Menu/Page.kzf", true);
  ASSERT_NE(other, 0);
  // The entry has handle 0, so there is nothing to hand to the player; the count of 1 shows that
  // the unrelated movie was left alone.
  preloader.UnloadPages(kPreloadKey);
  EXPECT_EQ(m_player->GetPreloadedCount(), 1);
  EXPECT_EQ(page.loaded, 0);
  EXPECT_EQ(page.handle, 0);
  // The id still works, which shows that UnloadPages did not release this movie; the test then
  // gives it back itself.
  EXPECT_TRUE(m_player->UnloadFromMemory(other));
}

}  // namespace
