// Loading movie files: the parser, the character dictionary, exports and imports, shared movies.
#include <gtest/gtest.h>

#include <string>

#include "MovieTestSupport.h"
#include "movieplayer/characters/ZL_ZBitmap.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZBinReaders.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"

namespace {

using movietest::Bytes;

// A character of a kind the readers of this test do not make (static text).
class TestText : public CZL_ZCharacter {
 public:
  // The base constructor enters the character into the dictionary under its id, so making the
  // object is enough for GetCharacter to find it. Its kind, kText, is what the import test depends
  // on; the overrides below are only there to fill the interface.
  TestText(CZL_ZCharacterMng* m, KIV::uint32 id) : CZL_ZCharacter(m, id, kText) {}
  bool NeedsFrame() override { return false; }
  bool IsDrawable() override { return true; }
  void Frame(CZL_ZPlacedObj*, float) override {}
  void Draw(CZL_ZPlacedObj*) override {}
  bool NeedsPostFrame() override { return false; }
  void PostFrame(CZL_ZPlacedObj*) override {}
  bool Intersection(const KIV::GMatrix&, const KIV::GVector3&, const KIV::GVector3&, KIV::GVector3*) override {
    return false;
  }
  bool Intersection(CZL_ZPlacedObj*, const KIV::GVector3&, const KIV::GVector3&, KIV::GVector3*) override {
    return false;
  }
  bool IsPointInside(CZL_ZPlacedObj*, const KIV::GVector2&) override { return false; }
  void GetMiddlePoint(const KIV::GMatrix&, KIV::GVector3*) override {}
  void GetMiddlePoint(CZL_ZPlacedObj*, KIV::GVector3*) override {}
  void GetBounds(CZL_ZPlacedObj*, ZRect*, const KIV::GMatrix*) override {}
};

class ParserTest : public movietest::MovieFolderTest {};

// The movie has two frames, with bitmap 3 defined only in the second. An unknown tag, 200, comes
// first, so the tests also depend on unknown tags being passed over.
const char kTwoFrames[] =
    "movie 0 0 1280 720 fps 30 chars 4\n"
    "raw 200 1 2 3\n"
    "bitmap 1 \"Logo\" 64 32\n"
    "sprite 2\nshow\nendsprite\n"
    "show\n"
    "bitmap 3 \"Frame\" 8 8\n"
    "show\n";

TEST_F(ParserTest, MissingOrDamagedMoviesLeaveNothing) {
  CZL_ZFlashFile missing(m_player, 1);
  EXPECT_FALSE(missing.Open("Menu\\Nope.kzf"));
  EXPECT_EQ(missing.GetParser(), nullptr);
  EXPECT_EQ(missing.GetCharacterManager(), nullptr);
  EXPECT_EQ(missing.GetTextureManager(), nullptr);
  EXPECT_EQ(m_player->LoadSharedFlashFile("Menu/Nope.kzf"), nullptr);
  EXPECT_EQ(m_player->GetSharedFileCount(), 0);
  // A failed load gives back nothing and uses nothing up: the next file number is still the first
  // one.
  EXPECT_EQ(m_player->GetNextFileNumber(), 1);

  ASSERT_TRUE(MakeMovie("Menu/Good.kzf", kTwoFrames));
  const Bytes good = movietest::ReadBytes("Menu/Good.kzf");
  struct Case {
    const char* name;
    Bytes bytes;
  };
  std::vector<Case> cases;
  Bytes version = good;
  version[2] = 1;
  cases.push_back({"version 1", version});
  Bytes byte3 = good;
  byte3[3] = 1;
  cases.push_back({"byte 3", byte3});
  // A tag starts with six bytes, two of code and four of length, so with the last three bytes gone
  // the closing tag cannot be read whole.
  cases.push_back({"cut before its End tag", Bytes(good.begin(), good.end() - 3)});
  cases.push_back({"header only", Bytes(good.begin(), good.begin() + 53)});
  Bytes longTag = good;
  // The first tag starts at 53, after the header. Its byte 5 is the highest of the four length
  // bytes, lowest first, so 0x40 there makes the length at least 0x40000000, about a gigabyte.
  longTag[53 + 5] = 0x40;
  cases.push_back({"tag past the end", longTag});
  for (const Case& c : cases) {
    Write("Menu/Bad.kzf", std::string(c.bytes.begin(), c.bytes.end()));
    CZL_ZFlashFile file(m_player, 1);
    EXPECT_FALSE(file.Open("Menu\\Bad.kzf")) << c.name;
    EXPECT_EQ(file.GetParser(), nullptr) << c.name;
  }
}

TEST_F(ParserTest, DefinitionsAreMadeOnceAndLookedUpById) {
  ASSERT_TRUE(MakeMovie("Menu/Good.kzf", kTwoFrames));
  CZL_ZFlashFile file(m_player, 7);
  ASSERT_TRUE(file.Open("Menu\\Good.kzf"));
  EXPECT_FLOAT_EQ(file.GetFrameRate(), 30.0f);
  EXPECT_EQ(file.GetFrameCount(), 2);
  EXPECT_EQ(file.GetParser()->GetHeader().StageWidth(), 1280);
  CZL_ZCharacterMng* characters = file.GetCharacterManager();
  // Nothing is read at open time.
  EXPECT_EQ(characters->GetCharacter(1), nullptr);
  // The size comes from "chars 4" in the header, so the table is there before any definition has
  // been read.
  EXPECT_EQ(characters->GetEntryCount(), 4);

  // An update of no time at all still plays the first frame, and that is what reads its
  // definitions.
  ASSERT_TRUE(file.Update(0.0f));
  EXPECT_EQ(file.GetParser()->GetCurrentFrame(), 0);
  CZL_ZCharacter* bitmap = characters->GetCharacter(1);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetKind(), CZL_ZCharacter::kBitmap);
  EXPECT_EQ(static_cast<CZL_ZBitmap*>(bitmap)->GetWidth(), 64);
  ASSERT_NE(characters->GetCharacter(2), nullptr);
  EXPECT_EQ(characters->GetCharacter(2)->GetSpriteDefinition()->frameCount, 1);
  // Character 3 belongs to the second frame and is not there yet. Ids 0 and 5 have no definition,
  // and 5 is beyond the four entries too; both give null.
  EXPECT_EQ(characters->GetCharacter(3), nullptr);
  EXPECT_EQ(characters->GetCharacter(0), nullptr);
  EXPECT_EQ(characters->GetCharacter(5), nullptr);

  ASSERT_TRUE(file.Update(1.0f / 30.0f));
  EXPECT_EQ(file.GetParser()->GetCurrentFrame(), 1);
  CZL_ZCharacter* frame = characters->GetCharacter(3);
  ASSERT_NE(frame, nullptr);
  // The extra reference is a mark: if replaying the movie made the character anew, the count of 1
  // checked below would be lost.
  frame->AddRef();

  // Played again from the start: the same characters, with their state.
  file.Restart();
  ASSERT_TRUE(file.Update(0.0f));
  ASSERT_TRUE(file.Update(1.0f / 30.0f));
  EXPECT_EQ(characters->GetCharacter(1), bitmap);
  EXPECT_EQ(characters->GetCharacter(3), frame);
  EXPECT_EQ(frame->GetRefCount(), 1);
  frame->Release();

  // The end of the timeline closes a movie that does not hold at its end.
  EXPECT_FALSE(file.Update(1.0f / 30.0f));
}

TEST_F(ParserTest, UnknownTagsAreSkippedAlsoInsideSprites) {
  ASSERT_TRUE(MakeMovie("Menu/Sprites.kzf",
                        "movie 0 0 100 100 fps 30\n"
                        "raw 250 9 9\nraw 0x1234\n"
                        "sprite 1\nraw 200 1\nbitmap 2 \"Inner\" 4 4\nshow\nraw 201\nshow\nendsprite\n"
                        "show\n"));
  CZL_ZFlashFile file(m_player, 1);
  ASSERT_TRUE(file.Open("Menu\\Sprites.kzf"));
  ASSERT_TRUE(file.Update(0.0f));
  auto* sprite = static_cast<CZL_ZSprite*>(file.GetCharacterManager()->GetCharacter(1));
  ASSERT_NE(sprite, nullptr);
  // The main frame makes the sprite but does not read the definitions inside it; they are read
  // when the sprite itself plays.
  EXPECT_EQ(file.GetCharacterManager()->GetCharacter(2), nullptr);
  SpritePlayback s;
  s.definition = sprite->GetSpriteDefinition();
  s.Rewind();
  // A call goes on by one frame at most, although 0.1 seconds are three frames at fps 30. After
  // Rewind the first call lands on frame 0.
  sprite->StepPlayback(s, 0.1f);
  EXPECT_EQ(s.currentFrame, 0);
  ASSERT_NE(file.GetCharacterManager()->GetCharacter(2), nullptr);
  sprite->StepPlayback(s, 0.1f);
  EXPECT_EQ(s.currentFrame, 1);
}

TEST(ImportNames, KeepTheImportersFolderOrMenuUnderADlcDrive) {
  struct Case {
    const char* importer;
    const char* url;
    const char* expected;
  };
  // The url gives only its bare name, without folders or ending, and the importer gives the
  // folder. A DLC drive, in either case, is replaced by "Menu/" whatever folder follows it.
  // Another drive loses just its letter and colon, so "C:\Menu\Page.kzf" leads to
  // "\Menu\Shared.kzf".
  const Case cases[] = {
      {"Menu\\MainMenu.kzf", "lib/Shared.swf", "Menu\\Shared.kzf"},
      {"Menu\\Sub\\Page.kzf", "Shared", "Menu\\Sub\\Shared.kzf"},
      {"DLC1:\\Pack\\Menu\\Page.kzf", "x\\y\\Shared.kzf", "Menu/Shared.kzf"},
      {"dlc2:Page.kzf", "Shared.kzf", "Menu/Shared.kzf"},
      {"C:\\Menu\\Page.kzf", "Shared.kzf", "\\Menu\\Shared.kzf"},
      {"Page.kzf", "a/Shared.swf", "Shared.kzf"},
  };
  for (const Case& c : cases) {
    char out[256];
    ASSERT_TRUE(CZL_ZBinControl::ImportedFileName(c.importer, c.url, out, sizeof out)) << c.importer;
    EXPECT_STREQ(out, c.expected) << c.importer << " " << c.url;
  }
}

TEST(SpriteLibraryNames, SitBesideTheMoviesFolder) {
  struct Case {
    const char* movie;
    const char* expected;
  };
  // The movie's own folder is swapped for GfxPak: "Data\Menu\Page.kzf" keeps "Data\" and becomes
  // "Data\GfxPak\Page.lib". A movie without a folder gives an empty name, and the call still
  // returns true.
  const Case cases[] = {
      {"Menu\\MainMenu.kzf", "GfxPak\\MainMenu.lib"},
      {"Data\\Menu\\Page.kzf", "Data\\GfxPak\\Page.lib"},
      {"Menu/Sub/Page.kzf", "Menu/GfxPak\\Page.lib"},
      {"Page.kzf", ""},
  };
  for (const Case& c : cases) {
    char out[256];
    ASSERT_TRUE(CZL_ZFlashFile::SpriteLibraryName(c.movie, out, sizeof out)) << c.movie;
    EXPECT_STREQ(out, c.expected) << c.movie;
  }
}

TEST(ExportAssets, FirstExportOfAnIdWinsUpTo128) {
  CZL_ZExportAssets exports;
  exports.AddAssets(1, "Logo");
  exports.AddAssets(1, "Other");
  // A name may come twice under different ids. Both are kept, and the search finds the earlier
  // one.
  exports.AddAssets(2, "Logo");
  EXPECT_EQ(exports.FindAsset("Logo"), 1);
  EXPECT_EQ(exports.FindAsset("Other"), 0);
  EXPECT_EQ(exports.FindAsset("logo"), 0);
  const std::string longName(80, 'n');
  exports.AddAssets(3, longName.c_str());
  // Names are cut to 63 characters when added, so the 80 character name is found by its first 63.
  EXPECT_EQ(exports.FindAsset(std::string(63, 'n').c_str()), 3);
  for (int id = 10; id < 200; ++id) exports.AddAssets(static_cast<KIV::uint16>(id), ("E" + std::to_string(id)).c_str());
  // Ids 1, 2 and 3 take three places, which leaves 125 of 128 for the loop: E10 to E134. E135 is
  // the first one dropped.
  EXPECT_EQ(exports.GetCount(), 128);
  EXPECT_EQ(exports.FindAsset("E134"), 134);
  EXPECT_EQ(exports.FindAsset("E135"), 0);
}

TEST_F(ParserTest, ImportsBindExportedCharactersButNotStaticTexts) {
  ASSERT_TRUE(MakeMovie("Menu/Lib.kzf",
                        "movie 0 0 100 100 fps 30\n"
                        "sprite 1\nshow\nendsprite\n"
                        "export 1 \"Clip\" 3 \"Label\" 1 \"Again\"\n"
                        "show\n"));
  ASSERT_TRUE(MakeMovie("Menu/Page.kzf",
                        "movie 0 0 100 100 fps 30\n"
                        "import \"shared/Lib.swf\" 10 \"Clip\" 11 \"Label\" 12 \"Missing\" 13 \"Clip\"\n"
                        "show\n"));
  CZL_ZFlashFile* library = m_player->LoadSharedFlashFile("Menu/Lib.kzf");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->GetSharedRefCount(), 1);
  // Id 3 is exported as "Label" but not defined by the movie. The text is put in by hand before
  // the page is read, so that the import fails over its kind and not because it is missing.
  auto* text = new TestText(library->GetCharacterManager(), 3);
  CZL_ZCharacter* clip = library->GetCharacterManager()->GetCharacter(1);
  ASSERT_NE(clip, nullptr);
  {
    // The page lives in a block of its own, so that its destructor runs before the counts are
    // checked again.
    CZL_ZFlashFile page(m_player, m_player->TakeFileNumber());
    ASSERT_TRUE(page.Open("Menu\\Page.kzf"));
    ASSERT_TRUE(page.Update(0.0f));
    // One reference is from the load above and one from the page, which took it when its first
    // frame read the import tag.
    EXPECT_EQ(library->GetSharedRefCount(), 2);
    // This counts imported movies, not characters: two of the four names were bound, both from the
    // same library.
    EXPECT_EQ(page.GetImportedCount(), 1);
    CZL_ZCharacterMng* characters = page.GetCharacterManager();
    EXPECT_EQ(characters->GetCharacter(10), clip);
    EXPECT_EQ(characters->GetCharacter(13), clip);
    EXPECT_TRUE(characters->IsImported(10));
    EXPECT_EQ(characters->GetCharacter(11), nullptr);
    EXPECT_EQ(characters->GetCharacter(12), nullptr);
  }
  // The importer is gone; the character stays with the movie that exported it.
  EXPECT_EQ(library->GetSharedRefCount(), 1);
  EXPECT_EQ(library->GetCharacterManager()->GetCharacter(1), clip);
  EXPECT_EQ(library->GetCharacterManager()->GetCharacter(3), text);
  // The name differs from the loaded one in case and in its slash, and still finds the movie.
  EXPECT_TRUE(m_player->ReleaseSharedFlashFile("Menu\\LIB.kzf"));
  EXPECT_EQ(m_player->GetSharedFileCount(), 0);
  EXPECT_FALSE(m_player->ReleaseSharedFlashFile("Menu\\Lib.kzf"));
}

TEST_F(ParserTest, MoviesImportingThemselvesOrEachOtherEnd) {
  ASSERT_TRUE(MakeMovie("Menu/Self.kzf",
                        "movie 0 0 10 10 fps 30\nsprite 1\nshow\nendsprite\nexport 1 \"S\"\n"
                        "import \"Self.kzf\" 5 \"S\"\nshow\n"));
  CZL_ZFlashFile* self = m_player->LoadSharedFlashFile("Menu\\Self.kzf");
  ASSERT_NE(self, nullptr);
  // A movie importing itself gets nothing under id 5, and no second copy of it is loaded.
  EXPECT_EQ(self->GetCharacterManager()->GetCharacter(5), nullptr);
  EXPECT_EQ(m_player->GetSharedFileCount(), 1);
  EXPECT_TRUE(m_player->ReleaseSharedFlashFile("Menu\\Self.kzf"));

  ASSERT_TRUE(MakeMovie("Menu/A.kzf",
                        "movie 0 0 10 10 fps 30\nsprite 1\nshow\nendsprite\nexport 1 \"FromA\"\n"
                        "import \"B.kzf\" 5 \"FromB\"\nshow\n"));
  ASSERT_TRUE(MakeMovie("Menu/B.kzf",
                        "movie 0 0 10 10 fps 30\nsprite 1\nshow\nendsprite\nexport 1 \"FromB\"\n"
                        "import \"A.kzf\" 5 \"FromA\"\nshow\n"));
  CZL_ZFlashFile* a = m_player->LoadSharedFlashFile("Menu\\A.kzf");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(m_player->GetSharedFileCount(), 2);
  // Shared movies are listed in the order they were loaded: A is at 0, and B, pulled in by A's
  // import, is at 1.
  CZL_ZFlashFile* b = m_player->GetSharedFile(1);
  // A waits for B to be read and so gets its character. B asks for A while A is still being read
  // and gets nothing, which is what ends the circle.
  EXPECT_NE(a->GetCharacterManager()->GetCharacter(5), nullptr);
  EXPECT_EQ(b->GetCharacterManager()->GetCharacter(5), nullptr);
  // Releasing A releases what it imported.
  EXPECT_TRUE(m_player->ReleaseSharedFlashFile("Menu\\A.kzf"));
  EXPECT_EQ(m_player->GetSharedFileCount(), 0);
}

TEST_F(ParserTest, SharedMoviesAreCountedAndNumbered) {
  ASSERT_TRUE(MakeMovie("Menu/Lib.kzf", "movie 0 0 10 10 fps 30\nshow\n"));
  CZL_ZFlashFile* first = m_player->LoadSharedFlashFile("Menu/Lib.kzf");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetFileNumber(), 1);
  EXPECT_EQ(m_player->LoadSharedFlashFile("MENU\\lib.KZF"), first);
  EXPECT_EQ(first->GetSharedRefCount(), 2);
  // The second load found the same movie, so it added a reference but took no new number. Each
  // load now needs a release of its own.
  EXPECT_EQ(m_player->GetNextFileNumber(), 2);
  EXPECT_TRUE(m_player->ReleaseSharedFlashFile("Menu\\Lib.kzf"));
  EXPECT_EQ(m_player->GetSharedFileCount(), 1);
  EXPECT_TRUE(m_player->ReleaseSharedFlashFile("Menu\\Lib.kzf"));
  EXPECT_EQ(m_player->GetSharedFileCount(), 0);
}

}  // namespace

#include "movieplayer/characters/ZL_ZButtonSound.h"

namespace {

TEST_F(ParserTest, ButtonSoundsTakeTheirCharactersPerSlot) {
  ASSERT_TRUE(MakeMovie("Menu/Sounds.kzf",
                        "movie 0 0 10 10 fps 30\nbitmap 1 \"B\" 1 1\nbitmap 2 \"S\" 1 1\n"
                        "buttonsound 1 0 2 9 0\nshow\n"));
  CZL_ZFlashFile file(m_player, 1);
  ASSERT_TRUE(file.Open("Menu\\Sounds.kzf"));
  ASSERT_TRUE(file.Update(0.0f));
  const Bytes movie = movietest::ReadBytes("Menu/Sounds.kzf");
  for (const auto& tag : movietest::MainTags(movie)) {
    if (tag.code != Kzf::kDefineButtonSound) continue;
    // The view points into the tag's body and copies nothing, so it is valid only as long as the
    // tag of this round.
    Kzf::TagView view{tag.code, static_cast<KIV::uint32>(tag.body.size()), tag.body.data()};
    CZL_ZButtonSound sounds;
    ASSERT_TRUE(sounds.Read(view, file.GetCharacterManager()));
    EXPECT_EQ(sounds.GetButton(), file.GetCharacterManager()->GetCharacter(1));
    // The four numbers after the button id fill slots 0 to 3. A slot with 0 has no sound; slot 1
    // takes character 2, found by id alone, as it is a bitmap here.
    EXPECT_EQ(sounds.GetSlot(0).soundId, 0);
    EXPECT_EQ(sounds.GetSlot(1).sound, file.GetCharacterManager()->GetCharacter(2));
    EXPECT_EQ(sounds.GetSlot(2).soundId, 9);
    // No character 9 exists. The slot keeps the id and has no sound, and the reading as a whole
    // still succeeds.
    EXPECT_EQ(sounds.GetSlot(2).sound, nullptr);
    // One byte short is enough for Read to refuse the tag, and the object is left without a button
    // id.
    view.length -= 1;
    CZL_ZButtonSound cut;
    EXPECT_FALSE(cut.Read(view, file.GetCharacterManager()));
    EXPECT_EQ(cut.GetButtonId(), 0);
  }
}

}  // namespace

namespace {

TEST_F(ParserTest, AFrameRateOutOfMeasurePlaysTheTimelineOnce) {
  ASSERT_TRUE(MakeMovie("Menu/Fast.kzf", "movie 0 0 10 10 fps 1e30\nbitmap 1 \"B\" 1 1\nshow\nshow\n"));
  CZL_ZFlashFile file(m_player, 1);
  ASSERT_TRUE(file.Open("Menu\\Fast.kzf"));
  EXPECT_TRUE(file.Update(0.0f));
  // Every frame is due at once: the timeline reaches its end and the movie asks to close.
  EXPECT_FALSE(file.Update(0.1f));
  EXPECT_NE(file.GetCharacterManager()->GetCharacter(1), nullptr);
}

}  // namespace
