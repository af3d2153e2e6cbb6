// The movie player's sample data read the way the game reads it, from the game folder's archives,
// and the dump of the main menu movie checked against its description.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MovieTestSupport.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/text/ZL_ZTextDictionary.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/characters/ZL_ZBitmap.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/IZL_ZMovieHost.h"
#include "movieplayer/views/ZL_ZView.h"
#include "movieplayer/textures/TextureLibrarySets.h"
#include "ui/textures/SpriteEntry.h"
#include "ui/textures/TextureManager.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/texts/ZL_ZEditText.h"
#include "movieplayer/texts/ZL_ZGfxText.h"
#include "movieplayer/texts/ZL_ZTextLayout.h"
#include "ui/fonts/Font.h"
#include "ui/fonts/FontManager.h"
#include "genericlib/files/FileLayer.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/threads/ThreadManager.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/Renderer.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/player/ZL_FlinxPreloader.h"
#include "movieplayer/player/ZL_MenuPreloadQueue.h"
#include "gamelibs/loading/DefaultMenuResourcesPreload.h"
#include "gamelibs/resources/WorkingThread.h"
#include "os/PerformanceCounter.h"
#include "db/DataBaseMng.h"
#include "genericlib/files/RamDrive.h"
#include "ui/fonts/FontManager.h"
#include "xmllib/ZL_XmlDoc.h"

#if defined(ZEPH_GAME_DIR) && defined(ZEPH_DATA_STAGE)

namespace {

namespace fs = std::filesystem;

// Reads the staged game data from the mounted archives and checks that its movies, texts, fonts,
// texture sets and preload contexts load and play together. Some tests make a CZL_ZFlashFile by
// hand and step it, with an Update of 0 seconds for the first frame and steps of 1/30 after it;
// others go through the player, the preloader and a worker thread. The fixture changes the working
// folder and the XML options and puts both back. The SampleMovies tests do without it and compare
// text descriptions with the dump of the kzfmake tool or with the sound library.
class SampleDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = fs::current_path();
    // The folder is changed before the archives are mounted, so relative names are looked up from
    // the game folder. The previous one is stored first, because TearDown runs even when an
    // assertion stops SetUp halfway.
    fs::current_path(ZEPH_GAME_DIR);
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    ASSERT_TRUE(MountGameArchives(nullptr));
    // The XML manager is a shared instance, so its options are kept here and given back in
    // TearDown; otherwise the 0 set below would stay for the tests that follow.
    m_options = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(0);
  }
  void TearDown() override {
    CZL_XmlMng::GetInstance()->SetOptions(m_options);
    fs::current_path(m_previous);
  }
  fs::path m_previous;
  // Remains 0 when SetUp stops before the options are read, and TearDown then writes this value.
  int m_options = 0;
};

TEST_F(SampleDataTest, MainMenuLoadsWithItsLibraryAndTexts) {
  CZL_ZPlayer player(nullptr);
  // The movie is made by hand and not through OpenFlashFile, so the test itself opens it and steps
  // it with Update.
  CZL_ZFlashFile file(&player, player.TakeFileNumber());
  ASSERT_TRUE(file.Open("Menu\\MainMenu.kzf"));
  EXPECT_EQ(file.GetParser()->GetHeader().StageWidth(), 1280);
  EXPECT_EQ(file.GetParser()->GetHeader().StageHeight(), 720);
  EXPECT_FLOAT_EQ(file.GetFrameRate(), 30.0f);
  EXPECT_EQ(file.GetFrameCount(), 15);
  ASSERT_NE(file.GetTextDictionary(), nullptr);
  const char16_t* play = file.GetTextDictionary()->GetString(CObjectId("MM_PLAY"), 0);
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(std::u16string(play), u"Play");

  // A step of 0 seconds runs the first frame without moving past it. The characters are looked up
  // after this step.
  ASSERT_TRUE(file.Update(0.0f));
  auto* logo = dynamic_cast<CZL_ZBitmap*>(file.GetCharacterManager()->GetCharacter(1));
  ASSERT_NE(logo, nullptr);
  EXPECT_NE(logo->GetTexture(), nullptr);
  EXPECT_EQ(logo->GetWidth(), 256);
  ASSERT_NE(file.GetCharacterManager()->GetCharacter(16), nullptr);
  EXPECT_NE(file.GetCharacterManager()->GetCharacter(16)->GetSpriteDefinition(), nullptr);
}

// What the main menu tells its view and navigation.
class MenuHost : public IZL_ZMovieHost {
 public:
  // Turned round, so the field reads as navigation being on. It starts as false, so a true seen by
  // a test can only come from the movie's own call.
  void SetNavigationDisabled(bool disabled) override { navigationOn = !disabled; }
  bool navigationOn = false;
};
class MenuView : public CZL_ZView {
 public:
  MenuView(CZL_ZFlashFile* file, std::vector<std::string>* labels) : CZL_ZView(file), m_labels(labels) {}
  // The label is noted and then passed on, so the view's own reaction to labels still takes place;
  // the notes only add to it.
  void OnFrameLabel(const char* label) override {
    m_labels->emplace_back(label);
    CZL_ZView::OnFrameLabel(label);
  }

 private:
  // Not owned: it points at the test's local vector, where the labels remain readable for the
  // checks.
  std::vector<std::string>* m_labels;
};

TEST_F(SampleDataTest, MainMenuPlaysItsEnterAndExitAnimations) {
  CZL_ZPlayer player(nullptr);
  CZL_ZFlashFile file(&player, player.TakeFileNumber());
  MenuHost host;
  // The host is set before Open and the view before the first Update, so both are in place when
  // the first frame runs.
  file.SetHost(&host);
  ASSERT_TRUE(file.Open("Menu\\MainMenu.kzf"));
  std::vector<std::string> labels;
  file.SetView(new MenuView(&file, &labels));
  // Before its first frame the movie has no background colour; the update of 0 seconds sets it to
  // an opaque one, with alpha 0xFF in the top byte.
  EXPECT_EQ(file.GetDisplayList()->GetBackgroundColor(), 0u);
  ASSERT_TRUE(file.Update(0.0f));
  EXPECT_EQ(file.GetDisplayList()->GetBackgroundColor(), 0xFF101820u);
  CZL_ZPlacedObj* logo = file.GetDisplayList()->FindByName("Logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_TRUE(logo->IsEnabled());
  // The colour multipliers are fixed-point numbers with 256 as one. The logo starts invisible at
  // 0, is fully shown at 256 when the enter animation ends, and is at 64, a quarter, on the last
  // frame of the exit.
  EXPECT_EQ(logo->GetOwnColorTransform().multAlpha, 0);
  // The logo's clip shows its one frame.
  ASSERT_NE(logo->GetPlayback(), nullptr);
  EXPECT_EQ(logo->GetPlayback()->currentFrame, 0);

  // The enter animation plays at 30 frames a second and waits for the pad at "FRM_NAV_EN".
  for (int i = 0; i < 30 && !file.GetParser()->IsStopped(); ++i) ASSERT_TRUE(file.Update(1.0f / 30.0f));
  // The loop above gives up after 30 steps, so a movie that never stops fails here and does not
  // hang the test.
  EXPECT_TRUE(file.GetParser()->IsStopped());
  // Frames count from 0: of the 15 in the file, the page waits on frame 10, and its exit ends on
  // frame 14.
  EXPECT_EQ(file.GetParser()->GetCurrentFrame(), 10);
  EXPECT_EQ(logo->GetOwnColorTransform().multAlpha, 256);
  EXPECT_EQ(labels, std::vector<std::string>{"FRM_NAV_EN"});
  EXPECT_TRUE(host.navigationOn);
  // Time alone must not move a stopped movie: five more steps leave it on frame 10.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(file.Update(1.0f / 30.0f));
  EXPECT_EQ(file.GetParser()->GetCurrentFrame(), 10);

  // A button's go-to "FRM_EXIT" plays the page out to "FRM_EXIT_end", where it stops and its view
  // asks for it to be closed.
  CZL_ZActionGoToLabel* exit = NewGoToLabelAction(&file, nullptr);
  exit->SetLabel("FRM_EXIT");
  file.QueueAction(exit);
  // Queued behind the go-to, so the jump comes first and the play action then sets the stopped
  // movie running from the label. Both are only queued here; the updates in the loop below carry
  // them out.
  file.QueueAction(NewPlayAction(&file, nullptr));
  // The label list already holds "FRM_NAV_EN", so back() has an element to read on the first pass.
  // The loop ends with the label that closes the page, or after 30 steps.
  for (int i = 0; i < 30 && labels.back() != "FRM_LAST_FRAME"; ++i) ASSERT_TRUE(file.Update(1.0f / 30.0f));
  EXPECT_EQ(labels, (std::vector<std::string>{"FRM_NAV_EN", "FRM_EXIT", "FRM_EXIT_end", "FRM_LAST_FRAME"}));
  EXPECT_TRUE(file.GetParser()->IsStopped());
  EXPECT_EQ(file.GetParser()->GetCurrentFrame(), 14);
  EXPECT_EQ(logo->GetOwnColorTransform().multAlpha, 64);
  // The request to close shows as a false return from Update; at each step before this one it
  // returned true.
  EXPECT_FALSE(file.Update(1.0f / 30.0f));
}

// What a draw of the render stand-in's log shows: the call, its texture, its triangles and how the
// stencil treats it (writing a mask, erasing one, limited by one, or plain).
std::string DrawLine(const KIV::CRenderDevice::DrawCall& c) {
  // A state's key has its group in the upper 16 bits and its number in the lower 16, and must be
  // built the way the draw log builds it. A state the call did not record reads as 0.
  const auto state = [&c](int number) {
    auto it = c.states.find((static_cast<KIV::uint32>(KIV::eRenderStatePixelTest) << 16) | static_cast<KIV::uint32>(number));
    return it != c.states.end() ? it->second : 0u;
  };
  std::string mode = "plain";
  // With state 4 at anything but 1 the draw is plain. Otherwise a 0 in state 0 means that the mask
  // itself is drawn, where state 7 at 6 is a write and any other value an erase. A non-zero state
  // 0 means a draw limited by the mask, with state 9 appended: a 1 there gives "masked-1".
  if (state(4) == 1) {
    if (state(0) == 0) {
      mode = state(7) == 6 ? "mask-write" : "mask-erase";
    } else {
      mode = "masked-" + std::to_string(state(9));
    }
  }
  // A draw without a texture gets "-" in its place, so the line keeps its four parts, as in
  // "DrawIndexedPrimitive - 18 mask-write".
  return c.call + " " + (c.textureName.empty() ? "-" : c.textureName) + " " + std::to_string(c.primitives) + " " + mode;
}

TEST_F(SampleDataTest, TheMainMenusTwelfthFrameDrawsItsMeshesAndMasks) {
  KIV::CEngine engine;
  CZL_ZPlayer player(&engine);
  CZL_Z2dManager* world = player.Get2dManager();
  ASSERT_NE(world, nullptr);
  KIV::CThreadManager* threads = engine.GetThreadManager();
  threads->RunSyncPoint();  // the 2D manager joins the engine's worlds
  ASSERT_EQ(engine.GetWorldCount(), 1);
  CZL_ZFlashFile file(&player, player.TakeFileNumber());
  MenuHost host;
  file.SetHost(&host);
  ASSERT_TRUE(file.Open("Menu\\MainMenu.kzf"));
  std::vector<std::string> labels;
  file.SetView(new MenuView(&file, &labels));
  ASSERT_TRUE(file.Update(0.0f));
  // With the step of 0 seconds these make twelve updates. The page stops on frame 10 in the
  // eleventh, so what is drawn is the page at rest, with its buttons ready.
  for (int i = 1; i < 12; ++i) ASSERT_TRUE(file.Update(1.0f / 30.0f));
  file.GetDisplayList()->PostFramePlacedObjects();
  // The player's draw pass: the default renderer's list filled with the movie.
  world->SetCurrentRenderer(CZL_Z2dManager::kDefaultRenderer);
  // The vertex managers stay locked for as long as draws are recorded: lock, begin, draw, end,
  // unlock. Only then does the sync point hand over the list, which is complete by that time.
  world->LockVertexManagers();
  world->GetCurrentRenderer()->BeginFrame();
  ASSERT_TRUE(file.Draw(1.0f / 30.0f));
  world->GetCurrentRenderer()->EndFrame();
  world->UnlockVertexManagers();
  threads->RunSyncPoint();  // the list goes to the render side
  KIV::CRenderDevice* device = engine.GetRenderDevice();
  // Cleared just before the render, so the log holds the calls of this one frame.
  device->ClearDrawLog();
  engine.RenderWorlds(1.0f / 30.0f);
  std::vector<std::string> draws;
  // Other kinds of call in the log are passed over, so the expected list names only meshes and
  // sprites, in the order they were drawn.
  for (const auto& c : device->GetDrawLog()) {
    if (c.call == "DrawIndexedPrimitive" || c.call == "DrawSprite") draws.push_back(DrawLine(c));
  }
  // The logo's rounded frame writes its mask, the logo draws inside it, the frame erases it; then
  // the title bar's gradient and its outline; then the seven buttons, each a face and its label
  // (two triangles a letter, the space too): the first ("DEFAULT_") has the focus and shows its lit
  // face with its outline, the others their framed up face.
  std::vector<std::string> golden = {
      "DrawIndexedPrimitive - 18 mask-write",
      "DrawIndexedPrimitive GfxPak\\MainMenu\\MainMenu00.dds 2 masked-1",
      "DrawIndexedPrimitive - 18 mask-erase",
      "DrawIndexedPrimitive - 2 plain",
      "DrawIndexedPrimitive - 8 plain",
      "DrawIndexedPrimitive - 2 plain",
      "DrawIndexedPrimitive - 8 plain",
      "DrawIndexedPrimitive Menu\\Font\\FlinxDefaultFont_0.dds 8 plain",
  };
  // "Championship", "Time Attack", "Real Events", "Split Screen", "Options", "Quit".
  for (int letters : {12, 11, 11, 12, 7, 4}) {
    golden.push_back("DrawIndexedPrimitive GfxPak\\MainMenu\\MainMenu00.dds 2 plain");
    // Two triangles a letter: "Quit" gives 8 and "Championship" 24. The focused button's "Play"
    // has four letters as well, hence the 8 that closes the fixed part of the list.
    golden.push_back("DrawIndexedPrimitive Menu\\Font\\FlinxDefaultFont_0.dds " + std::to_string(2 * letters) + " plain");
  }
  EXPECT_EQ(draws, golden);
}

TEST_F(SampleDataTest, TheMainMenuLabelsResolveInEveryLanguageAndLayOutWithTheDefaultFont) {
  // The labels in the page's order: play, championship, time attack, real events, split screen,
  // options, quit.
  const KIV::uint32 labelIds[] = {8, 18, 19, 20, 21, 9, 10};
  struct Language {
    const char* folder;
    std::u16string labels[7];
  };
  const Language languages[] = {
      {"", {u"Play", u"Championship", u"Time Attack", u"Real Events", u"Split Screen", u"Options", u"Quit"}},
      {"French", {u"Jouer", u"Championnat", u"Contre-la-montre", u"\u00C9v\u00E9nements r\u00E9els", u"\u00C9cran partag\u00E9",
                  u"Options", u"Quitter"}},
      {"German", {u"Spielen", u"Meisterschaft", u"Zeitfahren", u"Echte Events", u"Geteilter Bildschirm", u"Optionen",
                  u"Beenden"}},
      {"Italian", {u"Gioca", u"Campionato", u"Cronometro", u"Eventi reali", u"Schermo condiviso", u"Opzioni", u"Esci"}},
      {"Spanish", {u"Jugar", u"Campeonato", u"Contrarreloj", u"Eventos reales", u"Pantalla dividida", u"Opciones",
                   u"Salir"}}};
  UI::FontManager* fonts = UI::FontManager::GetInstance();
  // The font manager is a shared instance. It is emptied first, so fonts left by earlier tests
  // take no part, and emptied again at the end.
  fonts->Clear();
  fonts->SetEngineAndDefaultFont(nullptr, "FlinxDefaultFont", false);
  for (const Language& language : languages) {
    SCOPED_TRACE(language.folder);
    // Set before the movie is opened, so the texts it loads are those of this language. The empty
    // folder is the English one, and it is set again once the loop is done.
    SetLocalisationFolder(language.folder);
    CZL_ZPlayer player(nullptr);
    CZL_ZFlashFile file(&player, player.TakeFileNumber());
    ASSERT_TRUE(file.Open("Menu\\MainMenu.kzf"));
    ASSERT_TRUE(file.Update(0.0f));
    for (size_t n = 0; n < std::size(labelIds); ++n) {
      const KIV::uint32 id = labelIds[n];
      CZL_ZEditText* label = CZL_ZCharacter::AsEditText(file.GetCharacterManager()->GetCharacter(id));
      ASSERT_NE(label, nullptr) << id;
      ASSERT_NE(label->GetFont(), nullptr);
      EXPECT_EQ(label->GetFont()->GetId(), CObjectId("FlinxDefaultFont"));
      const char16_t* text = label->GetDefaultEntry().Resolve(file.GetTextDictionary());
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::u16string(text), language.labels[n]);
      // Each letter has its own glyph and the label fits its button.
      std::vector<ZTextGlyph> glyphs(std::u16string(text).size());
      KIV::uint32 count = 0;
      ZRect bounds;
      // The layout fills the caller's array and reports the number of glyphs through count. The
      // array has one place for each character of the text, spaces included, and the check below
      // expects it to be filled exactly.
      EXPECT_TRUE(LayoutText(text, label->GetTextBox(), label->GetFont(), CZL_ZPlayerCfg::kCentered,
                             label->GetHorizontalAlignment(), &bounds, glyphs.data(), &count, 1.0f, nullptr));
      // Fatal on purpose of the loop below, which reads both the glyphs and the text up to count.
      ASSERT_EQ(count, glyphs.size());
      for (KIV::uint32 i = 0; i < count; ++i) EXPECT_EQ(glyphs[i].glyph.code, text[i]);
      // Strict comparisons: a text that just touches the left or right edge of its box does not
      // count as fitting.
      EXPECT_GT(bounds.x0, label->GetTextBox().x0);
      EXPECT_LT(bounds.x1, label->GetTextBox().x1);
    }
    // The page played to its buttons: each placed label shows its text laid out, inside its box.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(file.Update(1.0f / 30.0f));
    file.GetDisplayList()->PostFramePlacedObjects();
    std::vector<std::u16string> shown;
    for (CZL_ZPlacedObj* o = file.GetDisplayList()->GetFirstRoot(); o != nullptr; o = o->GetNext(true)) {
      CZL_ZEditText* label = CZL_ZCharacter::AsEditText(o->GetCharacter());
      // AsEditText gives null for any other kind of character, and those placed objects are
      // skipped.
      if (label == nullptr) continue;
      CZL_ZGfxText* text = o->GetGfxText();
      ASSERT_NE(text, nullptr);
      ASSERT_NE(text->GetText(), nullptr);
      EXPECT_FALSE(text->IsOverflowing(o));
      EXPECT_TRUE(text->MatchesText(text->GetText()));
      // One glyph for each character again, this time from the text that the placed object holds
      // and not from a layout made by the test.
      EXPECT_EQ(text->GetGlyphCount(), std::u16string(text->GetText()).size());
      shown.emplace_back(text->GetText());
    }
    // The labels are looked for by content, so neither the order of the display list nor further
    // texts on the page matter.
    for (const std::u16string& label : language.labels) {
      EXPECT_NE(std::find(shown.begin(), shown.end(), label), shown.end()) << std::string(label.begin(), label.end());
    }
    // Drawn: one batch of glyphs from the font's page per label.
    CZL_Z2dManager* world = player.Get2dManager();
    ASSERT_NE(world, nullptr);
    const UI::Font* font = fonts->FindFont(CObjectId("FlinxDefaultFont"));
    ASSERT_NE(font, nullptr);
    world->LockVertexManagers();
    world->GetCurrentRenderer()->BeginFrame();
    file.GetDisplayList()->Render(0.0f, KIV::GMatrix::IDENTITY);
    // The commands are read before EndFrame, while the write renderer still holds the ones just
    // recorded.
    const UI::Renderer& list = *world->GetCurrentRenderer()->GetWriteRenderer();
    int batches = 0;
    for (int i = 0; i < list.GetCommandCount(); ++i) {
      const UI::DrawCommand& c = list.GetCommand(i);
      // A batch counts when it draws triangles with the texture that holds the font's 'P'. The
      // seven labels therefore give seven batches only if their glyphs lie on that same font page
      // and each label is drawn in one go. Commands without a texture are ruled out first.
      if (c.kind == UI::kDrawTriangleList && c.texture != nullptr && c.texture == font->FindGlyph('P')->texture) {
        ++batches;
      }
    }
    world->GetCurrentRenderer()->EndFrame();
    world->UnlockVertexManagers();
    EXPECT_EQ(batches, static_cast<int>(std::size(labelIds)));
  }
  // The language folder and the fonts outlast the test, so both are put back to empty.
  SetLocalisationFolder("");
  fonts->Clear();
}

// The shipped preload context of the main menu: its page, font, texture set and file are loaded
// ahead and released again.
TEST_F(SampleDataTest, TheMainMenuPreloadContextLoadsAndReleasesItsResources) {
  CZL_ZPlayer player(nullptr);
  CZL_RamDrive* drive = CZL_RamDrive::GetInstance();
  // The preloader keeps these pointers in static state and the player is a local, so they are set
  // back to null at the end, before the player is destroyed.
  CZL_FlinxPreloader::SetPlayer(&player, drive);
  // The sets the context names, read as the application reads them at its start.
  TextureLibrarySets* sets = TextureLibrarySets::GetInstance();
  ASSERT_TRUE(sets->LoadContent(TextureLibrarySets::kFileName, DB::DefaultContentId(), nullptr));
  CZL_FlinxPreloader preloader;
  ASSERT_TRUE(preloader.LoadContent(CZL_FlinxPreloader::kFileName, DB::DefaultContentId(), nullptr));
  const CObjectId key("MainMenu");
  CZL_PreloadContext* context = preloader.FindContext(DB::DefaultContentId(), key);
  ASSERT_NE(context, nullptr);
  // One entry of each kind, so the checks below can use index 0 and counts of 1 throughout.
  ASSERT_EQ(context->pages.Count(), 1);
  ASSERT_EQ(context->fonts.Count(), 1);
  ASSERT_EQ(context->textures.Count(), 1);
  ASSERT_EQ(context->files.Count(), 1) << "the file is kept on the PC";
  // The game-mode flow's order: files, fonts, textures, pages.
  preloader.PreloadFiles(key);
  preloader.PreloadFonts(key);
  preloader.PreloadResources(key);
  preloader.PreloadPages(key);
  EXPECT_EQ(drive->GetRefCount(context->files[0].name.c_str()), 1);
  EXPECT_NE(context->fonts[0].identifier, CObjectId()) << "the font was loaded";
  EXPECT_EQ(context->textures[0].loaded, 1) << "the texture set's libraries were loaded";
  EXPECT_EQ(context->pages[0].loaded, 1);
  EXPECT_EQ(player.GetPreloadedCount(), 1);
  // Opening the page uses the preloaded movie.
  const KIV::int32 number = player.OpenFlashFile("Menu\\MainMenu.kzf", false, 1, 1, CObjectId("DEFAULT_2D_RENDERER"));
  ASSERT_NE(number, 0);
  EXPECT_TRUE(player.FindFlashFileById(number)->IsPreloaded());
  // Closed before the unload, so UnloadPages finds the preloaded movie out of use; unloading it
  // while open would close it as well.
  player.CloseFlashFile(number);
  // And the unload order: files, pages, textures, fonts.
  preloader.UnloadFiles(key);
  preloader.UnloadPages(key);
  preloader.UnloadResources(key);
  preloader.UnloadFonts(key);
  // The unload calls release the resources but keep the context and its lists, so names and
  // counters can still be read through the pointer.
  EXPECT_EQ(drive->GetRefCount(context->files[0].name.c_str()), 0);
  EXPECT_EQ(context->pages[0].loaded, 0);
  EXPECT_EQ(player.GetPreloadedCount(), 0);
  EXPECT_EQ(context->textures[0].loaded, 0);
  EXPECT_EQ(UI::FontManager::GetInstance()->GetReferenceCount(context->fonts[0].identifier), 0);
  CZL_FlinxPreloader::SetPlayer(nullptr, nullptr);
  sets->UnloadContent(DB::DefaultContentId());
}

// The menu preload's job runs on the resource worker; its loads wait for the player's frames and
// are carried out there, and the job ends only once they are done.
TEST_F(SampleDataTest, TheMenuPreloadsJobLoadsTheMainMenuContextAtThePlayersFrames) {
  CZL_ZPlayer player(nullptr);
  CZL_RamDrive* drive = CZL_RamDrive::GetInstance();
  CZL_FlinxPreloader::SetPlayer(&player, drive);
  TextureLibrarySets* sets = TextureLibrarySets::GetInstance();
  ASSERT_TRUE(sets->LoadContent(TextureLibrarySets::kFileName, DB::DefaultContentId(), nullptr));
  // The shared preloader is used here and not a local one, because the job is given only the key.
  // Its content therefore has to be unloaded at the end of the test.
  CZL_FlinxPreloader* preloader = CZL_FlinxPreloader::GetInstance();
  ASSERT_TRUE(preloader->LoadContent(CZL_FlinxPreloader::kFileName, DB::DefaultContentId(), nullptr));
  const CObjectId key("MainMenu");
  CZL_PreloadContext* context = preloader->FindContext(DB::DefaultContentId(), key);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->files.Count(), 1);
  const std::string file = context->files[0].name;
  CZL_MenuPreloadQueue& queue = player.GetMenuPreloadQueue();
  // Connects the menu preload with this player's queue. The queue belongs to a local player, so
  // the access is set back to null once the worker has stopped.
  MenuPreload::SetMoviePreloaderAccess(&queue);

  KIV::CEngine engine;
  // Declared after the engine and so destroyed before it: the worker is started on the engine's
  // thread manager.
  WorkingThread worker;
  ASSERT_TRUE(worker.Start(engine.GetThreadManager()));
  {
    // The block ends the life of the preload object before the worker is stopped, so it never
    // outlives the worker it was given.
    DefaultMenuResourcesPreload preload;
    preload.SetWorker(&worker);
    ASSERT_TRUE(preload.PreloadSet(key, true));
    // Until the player's next frame the job waits at its first load, and nothing is loaded.
    const KIV::uint64 start = os::MonotonicMilliseconds();
    while (queue.GetPendingCount() == 0 && os::MonotonicMilliseconds() - start < 20000) os::SleepMilliseconds(1);
    // The wait above is limited to 20 seconds, so a job that never asks for anything fails here.
    // One request is pending and not five, since the job does not go on until its first load is
    // done.
    ASSERT_EQ(queue.GetPendingCount(), 1);
    // Another 20 ms without a frame leaves the job time to go on if it could. It still has to be
    // busy, with nothing served and nothing loaded.
    os::SleepMilliseconds(20);
    EXPECT_TRUE(preload.IsBusy());
    EXPECT_EQ(queue.GetServedCount(), 0);
    EXPECT_EQ(drive->GetRefCount(file.c_str()), 0);
    EXPECT_EQ(player.GetPreloadedCount(), 0);
    // The player runs its frames; the job finishes once its five kinds are loaded.
    int frames = 0;
    while (preload.IsBusy() && os::MonotonicMilliseconds() - start < 20000) {
      // The waiting load is carried out inside Update, on this thread. The short sleep at the end
      // of each round leaves the worker time to post its next request.
      player.Update(1.0f / 60.0f);
      ++frames;
      engine.GetThreadManager()->RunSyncPoint();
      os::SleepMilliseconds(1);
    }
    ASSERT_FALSE(preload.IsBusy());
    // How many frames it takes depends on how the two threads meet, so only the lower bound is
    // fixed: without a frame nothing can be served.
    EXPECT_GE(frames, 1);
    // One request for each kind, so five. The release further down adds five more and brings the
    // count to 10, without a frame in between.
    EXPECT_EQ(queue.GetServedCount(), 5);
    EXPECT_TRUE(preload.IsPreloaded(key));
    EXPECT_EQ(drive->GetRefCount(file.c_str()), 1);
    EXPECT_NE(context->fonts[0].identifier, CObjectId());
    EXPECT_EQ(context->textures[0].loaded, 1);
    EXPECT_EQ(context->pages[0].loaded, 1);
    EXPECT_EQ(player.GetPreloadedCount(), 1);
    // The menu opens on the preloaded page and plays on.
    const KIV::int32 number =
        player.OpenFlashFile("Menu\\MainMenu.kzf", false, 1, 1, CObjectId("DEFAULT_2D_RENDERER"));
    ASSERT_NE(number, 0);
    EXPECT_TRUE(player.FindFlashFileById(number)->IsPreloaded());
    // Frames with the preloaded page open: the player has to go on as usual once its queue has
    // been served.
    for (int i = 0; i < 5; ++i) player.Update(1.0f / 60.0f);
    player.CloseFlashFile(number);
    player.Update(1.0f / 60.0f);
    // The release comes from the main thread's flow: carried out at once.
    EXPECT_TRUE(preload.UnloadSets(key));
    EXPECT_EQ(queue.GetServedCount(), 10);
    EXPECT_FALSE(preload.IsPreloaded(key));
    EXPECT_EQ(drive->GetRefCount(file.c_str()), 0);
    EXPECT_EQ(context->pages[0].loaded, 0);
    EXPECT_EQ(player.GetPreloadedCount(), 0);
    EXPECT_EQ(context->textures[0].loaded, 0);
    EXPECT_EQ(UI::FontManager::GetInstance()->GetReferenceCount(context->fonts[0].identifier), 0);
  }
  // The order matters: with the worker stopped no job can reach the queue, so its access can be
  // cleared. The contents and the static pointers go last, while the player still exists.
  worker.Stop();
  MenuPreload::SetMoviePreloaderAccess(nullptr);
  preloader->UnloadContent(DB::DefaultContentId());
  CZL_FlinxPreloader::SetPlayer(nullptr, nullptr);
  sets->UnloadContent(DB::DefaultContentId());
}

// A player that stops lets a waiting job go: the worker can be stopped, nothing was loaded.
TEST_F(SampleDataTest, AClosedMenuPreloadQueueLetsTheWaitingJobGoUndone) {
  CZL_ZPlayer player(nullptr);
  CZL_FlinxPreloader::SetPlayer(&player, CZL_RamDrive::GetInstance());
  CZL_FlinxPreloader* preloader = CZL_FlinxPreloader::GetInstance();
  // No texture sets are read here, unlike in the test before: the job never gets as far as loading
  // one.
  ASSERT_TRUE(preloader->LoadContent(CZL_FlinxPreloader::kFileName, DB::DefaultContentId(), nullptr));
  CZL_PreloadContext* context = preloader->FindContext(DB::DefaultContentId(), CObjectId("MainMenu"));
  ASSERT_NE(context, nullptr);
  CZL_MenuPreloadQueue& queue = player.GetMenuPreloadQueue();
  MenuPreload::SetMoviePreloaderAccess(&queue);
  KIV::CEngine engine;
  WorkingThread worker;
  ASSERT_TRUE(worker.Start(engine.GetThreadManager()));
  {
    DefaultMenuResourcesPreload preload;
    preload.SetWorker(&worker);
    ASSERT_TRUE(preload.PreloadSet(CObjectId("MainMenu"), true));
    // One clock for both waits of this test, so together they take at most 20 seconds before the
    // checks decide.
    const KIV::uint64 start = os::MonotonicMilliseconds();
    while (queue.GetPendingCount() == 0 && os::MonotonicMilliseconds() - start < 20000) os::SleepMilliseconds(1);
    ASSERT_EQ(queue.GetPendingCount(), 1);
    // Close is called while exactly one request waits. That request is let go and not carried out,
    // which the two zeros below show: none served, none pending.
    queue.Close();
    // The worker finishes its job without a frame; later requests are refused, none waits.
    while (worker.IsBusy() && os::MonotonicMilliseconds() - start < 20000) os::SleepMilliseconds(1);
    EXPECT_FALSE(worker.IsBusy());
    EXPECT_EQ(queue.GetServedCount(), 0);
    EXPECT_EQ(queue.GetPendingCount(), 0);
    EXPECT_EQ(context->pages[0].loaded, 0);
    EXPECT_EQ(player.GetPreloadedCount(), 0);
    EXPECT_FALSE(preload.IsPreloaded(CObjectId("MainMenu"))) << "a context let go undone is not counted as preloaded";
  }
  // Nothing was loaded, so there is no release step before the worker stops.
  worker.Stop();
  MenuPreload::SetMoviePreloaderAccess(nullptr);
  preloader->UnloadContent(DB::DefaultContentId());
  CZL_FlinxPreloader::SetPlayer(nullptr, nullptr);
}

TEST_F(SampleDataTest, PlayerConfigurationHasTheMessageFamily) {
  // The configuration is static. This call clears what earlier tests left, and the one at the end
  // clears what is loaded here.
  CZL_ZPlayerCfg::Reset();
  // Set before the options are loaded; the width checked below still has to be 1280 after that.
  CZL_ZPlayerCfg::SetLogicalSize(1280.0f, 720.0f);
  CZL_ZPlayerCfg::LoadOptions("Data\\ZOptions.xml");
  const CZL_ZDialogFamily* family = CZL_ZPlayerCfg::FindDialogFamily("GenericMessage");
  ASSERT_NE(family, nullptr);
  ASSERT_EQ(family->Count(), 2);
  EXPECT_EQ((*family)[0]->m_uButtonCount, 1u);
  EXPECT_STREQ((*family)[1]->m_name.c_str(), "Menu\\Dialogs\\GenericMessage2.kzf");
  EXPECT_FLOAT_EQ(CZL_ZPlayerCfg::GetLogicalWidth(), 1280.0f);
  EXPECT_TRUE(CZL_ZPlayerCfg::IsAntialiasAllowed());
  for (const CZL_ZDialogModel* model : *family) {
    // No player is needed: it is enough that each page named by the family can be opened.
    CZL_ZFlashFile movie(nullptr, 1);
    EXPECT_TRUE(movie.Open(model->m_name.c_str())) << model->m_name.c_str();
  }
  CZL_ZPlayerCfg::Reset();
}

// The tag each top-level statement of a description writes.
const std::map<std::string, std::string> kStatementTags = {
    {"show", "ShowFrame"},       {"background", "SetBackgroundColor"}, {"label", "FrameLabel"},
    {"do", "DoAction"},          {"bitmap", "Bitmap"},                 {"sound", "DefineSound"},
    {"startsound", "StartSound"}, {"buttonsound", "DefineButtonSound"}, {"edittext", "DefineEditText"},
    {"place", "PlaceObject2"},   {"move", "PlaceObject2"},             {"remove", "RemoveObject2"},
    {"button", "DefineButton2"}, {"endsprite", "DefineSprite"},
};

TEST_F(SampleDataTest, TheMainMenuSetLoadsTheMenusLibraryItsPictureAndTheNestedSet) {
  TextureLibrarySets* sets = TextureLibrarySets::GetInstance();
  // The test reads the sets under a content id of its own, so unloading it at the end leaves the
  // default content alone.
  const CObjectId content("SAMPLE_SETS");
  ASSERT_TRUE(sets->LoadContent(TextureLibrarySets::kFileName, content, nullptr));
  UI::TextureManager manager(nullptr, "Sets", nullptr);
  ASSERT_TRUE(sets->LoadLibrariesForTexture(&manager, CObjectId("MainMenuSet")));
  // The first is a sprite known by its name in the menu's library, the second a single picture
  // known by its path. The set has to bring in both.
  for (const char* sprite : {"MainMenu_Logo", "GfxPak\\Pictures\\Never_Shown\\Never_Shown.dds"}) {
    UI::SpriteEntry* entry = manager.FindSprite(CObjectId(sprite));
    ASSERT_NE(entry, nullptr) << sprite;
    EXPECT_NE(entry->GetTexture(), nullptr) << sprite;
    manager.ReleaseTexture(CObjectId(sprite));
  }
  TextureLibraryList nested;
  // The nested set is looked up by its own key, and its list is filled into the caller's
  // structure.
  ASSERT_TRUE(sets->FindList(content, CObjectId("OverprintSet"), &nested));
  ASSERT_EQ(nested.TextureList.Count(), 1);
  EXPECT_TRUE(sets->UnloadLibrariesForTexture(&manager, CObjectId("MainMenuSet")));
  // The sprite must be gone after the unload, which shows that the set's libraries really left the
  // manager.
  EXPECT_EQ(manager.FindSprite(CObjectId("MainMenu_Logo")), nullptr);
  sets->UnloadContent(content);
}

// Every unlockable type's icon, as the level-up page lists it with each unlocked item, is a picture
// of the page's set (it drew the placeholder while no set held it).
TEST_F(SampleDataTest, TheLevelUpSetHoldsTheIconOfEveryUnlockableType) {
  // Taken from the source data and not from the archives. Only the icon names are needed, so the
  // file is searched as plain text.
  std::ifstream typesFile(std::string(ZEPH_SOURCE_DATA) + "/Data/DB/MyZE/DB_UnlockableTypes.xml");
  const std::string types((std::istreambuf_iterator<char>(typesFile)), std::istreambuf_iterator<char>());
  std::vector<std::string> icons;
  for (size_t at = types.find("<Icon>"); at != std::string::npos; at = types.find("<Icon>", at + 1)) {
    // "<Icon>" has six characters, so the value starts six after the hit. For "<Icon>A.dds</Icon>"
    // found at 0 it starts at 6, the closing tag is at 11, and the five characters "A.dds" are
    // taken.
    const size_t from = at + 6;
    icons.push_back(types.substr(from, types.find("</Icon>", from) - from));
  }
  // The exact count also catches a file that could not be read: its text is empty, and the loop
  // below would pass with nothing to check.
  ASSERT_EQ(icons.size(), 5u) << types;

  TextureLibrarySets* sets = TextureLibrarySets::GetInstance();
  const CObjectId content("SAMPLE_SETS");
  ASSERT_TRUE(sets->LoadContent(TextureLibrarySets::kFileName, content, nullptr));
  UI::TextureManager::SetTextureFolder("GfxPak");  // as the game sets it
  UI::TextureManager manager(nullptr, "Sets", nullptr);
  ASSERT_TRUE(sets->LoadLibrariesForTexture(&manager, CObjectId("LevelUpSet")));
  for (const std::string& icon : icons) {
    UI::SpriteEntry* entry = manager.FindSprite(CObjectId(icon.c_str()));
    ASSERT_NE(entry, nullptr) << icon;
    ASSERT_NE(entry->GetTexture(), nullptr) << icon;
    EXPECT_EQ(entry->GetTexture()->GetWidth(), 64u) << icon;
  }
  EXPECT_TRUE(sets->UnloadLibrariesForTexture(&manager, CObjectId("LevelUpSet")));
  // The texture folder is static too, so it is set back to empty for the tests that follow.
  UI::TextureManager::SetTextureFolder("");
  sets->UnloadContent(content);
}

TEST(SampleMovies, DumpOfTheMainMenuFollowsItsDescription) {
  std::ifstream in(std::string(ZEPH_SOURCE_DATA) + "/Menu/MainMenu.kzf.txt");
  ASSERT_TRUE(in);
  std::vector<std::string> expectedTags;
  std::map<int, std::string> expectedCharacters;
  // depth counts the sprites that are open at the current line; 0 is the top level of the movie.
  int depth = 0, frames = 0;
  std::string line;
  // Set while the lines of a shape or button body are read.
  bool inBlock = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    // Blank lines fail the read and are skipped, as are those that begin with '#'. The first
    // character is looked at only after a successful read, so there is one.
    if (!(words >> word) || word[0] == '#') continue;
    // Tested before the statement words, so a body line that begins with a known word is not taken
    // for a statement. Only a line whose first word is "end" closes the block.
    if (inBlock) {
      inBlock = word != "end";
      continue;
    }
    if (word == "shape") {
      int id = 0;
      words >> id;
      expectedCharacters[id] = "shape";
      // A shape has two possible tags, so it is handled here and not through the map: "tag 32" in
      // its line makes it a DefineShape3, and otherwise it is a DefineShape.
      expectedTags.push_back(line.find("tag 32") != std::string::npos ? "DefineShape3" : "DefineShape");
      inBlock = true;
      continue;
    }
    if (word == "button") {
      int id = 0;
      words >> id;
      expectedCharacters[id] = "button";
      // Unlike a shape, a button does not leave the loop here. Its own line goes on to the map for
      // the DefineButton2 tag, and the body is skipped from the next line on.
      inBlock = true;
    }
    if (word == "sprite") {
      int id = 0;
      words >> id;
      // Only a top-level sprite is expected among the characters; one inside another sprite just
      // raises the depth.
      if (depth == 0) expectedCharacters[id] = "sprite";
      ++depth;
      continue;
    }
    // A sprite's tag is added at its end. For a top-level sprite the depth is back at 0 here, so
    // the line passes the next test and is listed as DefineSprite. For a sprite inside another the
    // depth is still 1, and the line is skipped.
    if (word == "endsprite") --depth;
    // Statements inside a sprite belong to its own timeline, and the movie line is the header:
    // neither makes a top-level tag.
    if (depth > 0 || word == "movie") continue;
    if (word == "bitmap" || word == "edittext" || word == "sound") {
      int id = 0;
      words >> id;
      expectedCharacters[id] = word;
    }
    // A show counts as a frame and also goes on to be listed as a ShowFrame tag.
    if (word == "show") ++frames;
    // Fatal, because at() on the next line throws for a word the map does not have.
    ASSERT_EQ(kStatementTags.count(word), 1u) << word;
    expectedTags.push_back(kStatementTags.at(word));
  }
  // No statement writes this tag, so it is added by hand as the last one.
  expectedTags.push_back("End");

  std::string dump;
  ASSERT_EQ(movietest::RunKzfmake(std::string("--dump ") + ZEPH_DATA_STAGE + "/Menu/MainMenu.kzf", &dump), 0);
  std::istringstream lines(dump);
  std::vector<std::string> tags;
  std::map<int, std::string> characters;
  std::string structure;
  // No movie has -1 frames, so a dump without a frames line fails the comparison.
  int dumpedFrames = -1;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    // Reading a word skips leading blanks, so the test for position 0 is what keeps indented tag
    // lines out of the list of top-level tags.
    if (word == "tag" && line.rfind("tag", 0) == 0) {
      int code = 0;
      std::string name;
      words >> code >> name;
      tags.push_back(name);
    } else if (word == "character") {
      int id = 0;
      std::string kind;
      words >> id >> kind;
      characters[id] = kind;
    } else if (word == "frames") {
      words >> dumpedFrames;
    } else if (word == "structure") {
      words >> structure;
    }
  }
  EXPECT_EQ(structure, "ok");
  EXPECT_EQ(dumpedFrames, frames);
  // Compared in order, so a tag in the wrong place fails as well as one too many or too few.
  EXPECT_EQ(tags, expectedTags);
  EXPECT_EQ(characters, expectedCharacters);
  EXPECT_NE(dump.find("stage 1280 x 720"), std::string::npos);
}

TEST(SampleMovies, FramesDumpPlaysTheMainMenuToItsNavigationLabel) {
  std::string dump;
  ASSERT_EQ(movietest::RunKzfmake(std::string("--dump --frames 12 ") + ZEPH_DATA_STAGE + "/Menu/MainMenu.kzf", &dump), 0);
  // The line end is part of the search, so a longer number such as 110 cannot match.
  const std::size_t update11 = dump.find("update 11\n");
  ASSERT_NE(update11, std::string::npos);
  // The left search starts at the top of the dump and the right one at update 11. They meet only
  // if the navigation label first appears in that update and is the first label there.
  EXPECT_EQ(dump.find("label FRM_NAV_EN"), dump.find("label", update11));
  EXPECT_NE(dump.find("action stop", update11), std::string::npos);
  EXPECT_NE(dump.find("frame 10 stopped", update11), std::string::npos);
  EXPECT_NE(dump.find("name \"Logo\" at 640 200 alpha 256"), std::string::npos);
  // Twelve frames were asked for, so the dump must not go on to a thirteenth update.
  EXPECT_EQ(dump.find("update 13"), std::string::npos);
  // A count of 0 is refused with an exit code other than 0. The redirection keeps the expected
  // error message out of the test's output.
  EXPECT_NE(movietest::RunKzfmake("--dump --frames 0 x.kzf 2>/dev/null"), 0);
}

}  // namespace

#endif

// Every sound the main menu defines is a template of the menu sound library the application loads,
// and that library is on the list.
TEST(SampleMovies, TheMainMenusSoundsAreTemplatesOfTheCommonLibrary) {
  std::ifstream movie(std::string(ZEPH_SOURCE_DATA) + "/Menu/MainMenu.kzf.txt");
  std::ifstream library(std::string(ZEPH_SOURCE_DATA) + "/Sfx/Common.xml");
  std::ifstream list(std::string(ZEPH_SOURCE_DATA) + "/Sfx/List.xml");
  ASSERT_TRUE(movie && library && list);
  std::stringstream libraryText, listText;
  // Both files are read whole and searched as plain text, so the elements have to be written
  // exactly as in the searches below.
  libraryText << library.rdbuf();
  listText << list.rdbuf();
  EXPECT_NE(listText.str().find("name=\"Sfx\\Common.xml\""), std::string::npos);
  int sounds = 0;
  std::string line;
  while (std::getline(movie, line)) {
    std::istringstream words(line);
    std::string word, id, name;
    // On a line with fewer than three words the rest stay empty; lines that are no sound statement
    // are dropped right after.
    words >> word >> id >> name;
    if (word != "sound") continue;
    ++sounds;
    // Takes the quotes off: "Click" with its quotes has 7 characters, and the 5 from index 1 on
    // leave Click. The size is tested first, because front() of an empty string is undefined.
    if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
    EXPECT_NE(libraryText.str().find("<szResourceName>" + name + "</szResourceName>"), std::string::npos) << name;
  }
  // Without a lower bound the test would pass on a movie in which no sound line was recognised, as
  // the loop would then have checked nothing.
  EXPECT_GE(sounds, 2);
}
