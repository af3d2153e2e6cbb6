// The movie player's open list: opening, closing, layers, modal pages and their input locks,
// preloaded movies and the per-frame pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MovieTestSupport.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"

namespace {

using movietest::MovieFolderTest;

// Opens, closes and steps small generated movies through the fixture's m_player and checks the
// numbers, layers, locks, draw lists and events that result. PageFrames writes the description of
// a 30 fps movie with one show statement per frame; SetUp turns it into a 40-frame page that
// outlasts the few steps taken here and a 2-frame one that ends within them. The tests keep hold
// of a movie by the number OpenFlashFile returned and look it up again with FindFlashFileById,
// because a number stops resolving once its movie is closed.
std::string PageFrames(int count) {
  std::string s = "movie 0 0 100 100 fps 30\n";
  for (int i = 0; i < count; ++i) s += "show\n";
  return s;
}

const KIV::CObjectId& Default() { return CZL_Z2dManager::kDefaultRenderer; }

class PlayerTest : public MovieFolderTest {
 public:
  void SetUp() override {
    MovieFolderTest::SetUp();
    ASSERT_TRUE(MakeMovie("Menu/Page.kzf", PageFrames(40)));
    ASSERT_TRUE(MakeMovie("Menu/Short.kzf", PageFrames(2)));
  }
  // The open list as "number:layer.sublayer" entries.
  std::vector<std::string> OpenList() const {
    // Entries are taken in index order and not sorted here, so a comparison with this list also
    // checks the order the player keeps. A movie numbered 7 on layer 3, sublayer 1 gives "7:3.1".
    std::vector<std::string> out;
    for (int i = 0; i < m_player->GetOpenFileCount(); ++i) {
      const CZL_ZFlashFile* f = m_player->GetOpenFile(i);
      out.push_back(std::to_string(f->GetFileNumber()) + ":" + std::to_string(f->GetLayer()) + "." +
                    std::to_string(f->GetSublayer()));
    }
    return out;
  }
  // The lookup is dereferenced without a check, so the number must belong to a movie that is still
  // open.
  KIV::uint8 Lock(KIV::int32 number) const { return m_player->FindFlashFileById(number)->GetNavigationLock(); }
};

struct Names {
  std::vector<std::string> seen;
  // A null name is noted as "(null)", since building a std::string from a null pointer is
  // undefined; an event raised without a name then shows up as a failed comparison.
  void On(const char* name) { seen.emplace_back(name != nullptr ? name : "(null)"); }
};

TEST_F(PlayerTest, TheOpenListIsSortedByLayerSublayerAndNumber) {
  const KIV::int32 a = m_player->OpenFlashFile("Menu/Page.kzf", false, 3, 1, Default());
  // b and c share layer 1 and sublayer 2, so only their numbers can put them in order. The two
  // spellings of the slash name the same movie.
  const KIV::int32 b = m_player->OpenFlashFile("Menu\\Page.kzf", false, 1, 2, Default());
  const KIV::int32 c = m_player->OpenFlashFile("Menu/Page.kzf", false, 1, 2, Default());
  ASSERT_NE(a, 0);
  // One name opened twice makes two movies with their own numbers.
  EXPECT_NE(b, c);
  EXPECT_NE(m_player->FindFlashFileById(b), m_player->FindFlashFileById(c));
  // Opened with a forward slash, the movie gives its name with a backslash. The events and
  // observers further down report that form too.
  EXPECT_STREQ(m_player->FindFlashFileById(a)->GetName(), "Menu\\Page.kzf");
  const std::string sa = std::to_string(a), sb = std::to_string(b), sc = std::to_string(c);
  EXPECT_EQ(OpenList(), (std::vector<std::string>{sb + ":1.2", sc + ":1.2", sa + ":3.1"}));

  // The move from 3.1 to 0.5 has to sort the list again: layer 0 puts the movie first although its
  // sublayer is now the highest, as the layer is compared before the sublayer.
  m_player->SetFileLayer(m_player->FindFlashFileById(a), 0, 5);
  EXPECT_EQ(OpenList(), (std::vector<std::string>{sa + ":0.5", sb + ":1.2", sc + ":1.2"}));
  // Each movie is in its renderer's draw list once.
  ASSERT_NE(m_player->Get2dManager(), nullptr);
  // The pointer is read again after the closes below, so the draw list has to remain the same
  // object while its movies come and go.
  const auto* list = m_player->Get2dManager()->GetDrawList(Default());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), 3u);

  m_player->CloseFlashFile(b);
  m_player->CloseFlashFile(b);  // no longer open: nothing happens
  m_player->CloseFlashFile(999);
  EXPECT_EQ(OpenList(), (std::vector<std::string>{sa + ":0.5", sc + ":1.2"}));
  EXPECT_EQ(m_player->FindFlashFileById(b), nullptr);
  EXPECT_EQ(list->size(), 2u);
}

TEST_F(PlayerTest, NamesThatCannotBeOpenedGiveZero) {
  EXPECT_EQ(m_player->OpenFlashFile("Menu/Missing.kzf", false, 1, 1, Default()), 0);
  EXPECT_EQ(m_player->OpenFlashFile(nullptr, false, 1, 1, Default()), 0);
  // A name cut at the path length would open another file: it is refused whole.
  std::string longName(300, 'a');
  // The 13 characters of "Menu/Page.kzf" replace 13 of the filler, so the name stays 300 long and
  // begins with a movie that exists.
  longName.replace(0, 13, "Menu/Page.kzf");
  EXPECT_EQ(m_player->OpenFlashFile(longName.c_str(), false, 1, 1, Default()), 0);
  EXPECT_EQ(m_player->GetOpenFileCount(), 0);
  EXPECT_EQ(m_player->LoadInMemory("Menu/Missing.kzf", true), 0);
  EXPECT_EQ(m_player->GetPreloadedCount(), 0);
}

TEST_F(PlayerTest, TheFirstOpenReusesAPreloadedCopyAndClosingRewindsIt) {
  const KIV::int32 id = m_player->LoadInMemory("Menu/Page.kzf", true);
  ASSERT_NE(id, 0);
  const KIV::int32 first = m_player->OpenFlashFile("menu/PAGE.kzf", false, 1, 1, Default());
  // The one preloaded copy is already taken by the first open, so this one has to load a movie of
  // its own.
  const KIV::int32 second = m_player->OpenFlashFile("Menu/Page.kzf", false, 1, 1, Default());
  CZL_ZFlashFile* preloaded = m_player->FindFlashFileById(first);
  ASSERT_NE(preloaded, nullptr);
  EXPECT_TRUE(preloaded->IsPreloaded());
  EXPECT_FALSE(m_player->FindFlashFileById(second)->IsPreloaded());

  // Closed, the preloaded movie stays loaded and the next open takes it again with a new number.
  m_player->CloseFlashFile(first);
  EXPECT_EQ(m_player->GetPreloadedCount(), 1);
  const KIV::int32 again = m_player->OpenFlashFile("Menu/Page.kzf", false, 1, 1, Default());
  EXPECT_EQ(m_player->FindFlashFileById(again), preloaded);
  EXPECT_GT(again, second);

  // Unloading it while it is open closes it.
  EXPECT_TRUE(m_player->UnloadFromMemory(id));
  // The id from LoadInMemory serves for one unload. It is not the number of the open movie, which
  // changes with each open while the id stays the same.
  EXPECT_FALSE(m_player->UnloadFromMemory(id));
  EXPECT_EQ(m_player->FindFlashFileById(again), nullptr);
  // The movie left is second: it was loaded by its own open and does not depend on the preloaded
  // copy.
  EXPECT_EQ(m_player->GetOpenFileCount(), 1);
  EXPECT_EQ(m_player->GetPreloadedCount(), 0);
}

TEST_F(PlayerTest, AModalPageTakesTheInputOfThePagesUnderIt) {
  const KIV::int32 page = m_player->OpenFlashFile("Menu/Page.kzf", false, 1, 1, Default());
  // A page whose navigation was already locked keeps that lock through the modal pages.
  const KIV::int32 held = m_player->OpenFlashFile("Menu/Page.kzf", false, 1, 1, Default());
  // The lock has to be set before the first modal page opens. At the end page and later are back
  // at 0 while held still reads 1, so closing the modal pages restores the earlier state and does
  // not simply clear it.
  m_player->FindFlashFileById(held)->SetNavigationLock(1);
  const KIV::int32 lower = m_player->OpenFlashFile("Menu/Page.kzf", true, 3, 1, Default());
  EXPECT_EQ(m_player->GetModalFile(), m_player->FindFlashFileById(lower));
  EXPECT_EQ(Lock(page), 1);
  EXPECT_EQ(Lock(lower), 0);

  // Layer 4 lies above layer 3, so the modal role passes to upper and lower is locked like an
  // ordinary page.
  const KIV::int32 upper = m_player->OpenFlashFile("Menu/Page.kzf", true, 4, 1, Default());
  EXPECT_EQ(m_player->GetModalFile(), m_player->FindFlashFileById(upper));
  EXPECT_EQ(Lock(lower), 1);
  // Opened under a modal page, a page starts locked.
  const KIV::int32 later = m_player->OpenFlashFile("Menu/Page.kzf", false, 2, 1, Default());
  EXPECT_EQ(Lock(later), 1);
  // A modal page below the modal one is locked too and does not take the modal role.
  const KIV::int32 below = m_player->OpenFlashFile("Menu/Page.kzf", true, 2, 1, Default());
  EXPECT_EQ(Lock(below), 1);
  EXPECT_EQ(m_player->GetModalFile(), m_player->FindFlashFileById(upper));

  // The role goes to the highest modal page left, which is lower on layer 3, and not to the one
  // opened last, which is below on layer 2. The plain page stays locked, as a modal page is still
  // above it.
  m_player->CloseFlashFile(upper);
  EXPECT_EQ(m_player->GetModalFile(), m_player->FindFlashFileById(lower));
  EXPECT_EQ(Lock(lower), 0);
  EXPECT_EQ(Lock(page), 1);

  m_player->CloseFlashFile(lower);
  m_player->CloseFlashFile(below);
  EXPECT_EQ(m_player->GetModalFile(), nullptr);
  EXPECT_EQ(Lock(page), 0);
  EXPECT_EQ(Lock(later), 0);
  EXPECT_EQ(Lock(held), 1);
}

TEST_F(PlayerTest, AMovieThatEndsLeavesTheOpenListInTheSameFrame) {
  Names shown, hidden;
  // Both handlers subscribe before the first open, because the show event is raised during
  // OpenFlashFile: the two names are checked before an Update has run.
  RegistryMethodHandler<Names, const char*> showHandler, hideHandler;
  showHandler.Bind(&shown, &Names::On);
  showHandler.Subscribe("FlashFile/Show");
  hideHandler.Bind(&hidden, &Names::On);
  hideHandler.Subscribe("FlashFile/Hide");

  const KIV::int32 page = m_player->OpenFlashFile("Menu/Page.kzf", false, 1, 1, Default());
  const KIV::int32 brief = m_player->OpenFlashFile("Menu/Short.kzf", false, 1, 1, Default());
  ASSERT_NE(brief, 0);
  EXPECT_EQ(shown.seen, (std::vector<std::string>{"Menu\\Page.kzf", "Menu\\Short.kzf"}));
  // A step of 0 seconds and one of a single frame at 30 fps: the two-frame movie is still open
  // after both, and the third update reaches its end.
  m_player->Update(0.0f);
  m_player->Update(1.0f / 30.0f);
  EXPECT_EQ(m_player->GetOpenFileCount(), 2);
  EXPECT_TRUE(hidden.seen.empty());
  // Its end comes in this step: it is gone when the pass returns, the other page plays on.
  m_player->Update(1.0f / 30.0f);
  EXPECT_EQ(m_player->FindFlashFileById(brief), nullptr);
  EXPECT_NE(m_player->FindFlashFileById(page), nullptr);
  EXPECT_EQ(hidden.seen, (std::vector<std::string>{"Menu\\Short.kzf"}));
  EXPECT_EQ(m_player->Get2dManager()->GetDrawList(Default())->size(), 1u);
  // The frame time is the step handed to the last Update, not a sum of the steps.
  EXPECT_FLOAT_EQ(m_player->GetFrameTime(), 1.0f / 30.0f);
}

TEST_F(PlayerTest, FileObserversSeeEveryOpenedMovie) {
  struct Observer : CZL_ZPlayer::IFileObserver {
    void OnFileOpened(CZL_ZFlashFile* file) override { names.emplace_back(file->GetName()); }
    std::vector<std::string> names;
  } first, second;
  m_player->AddFileObserver(&first);
  m_player->AddFileObserver(&second);
  m_player->OpenFlashFile("Menu/Page.kzf", false, 1, 1, Default());
  // Removed between the two opens, first misses the second movie while second goes on to see both.
  m_player->RemoveFileObserver(&first);
  m_player->OpenFlashFile("Menu/Short.kzf", false, 1, 1, Default());
  EXPECT_EQ(first.names, (std::vector<std::string>{"Menu\\Page.kzf"}));
  EXPECT_EQ(second.names, (std::vector<std::string>{"Menu\\Page.kzf", "Menu\\Short.kzf"}));
}

TEST_F(PlayerTest, StartFadeGoesToBlackAndBack) {
  EXPECT_EQ(m_player->GetFader().GetColour() >> 24, 0u);
  // The fade is asked for by event and not by a call on the player, so this also checks that the
  // player listens for that name.
  EventRegistry::GetInstance()->RaiseEvent("UI/StartFade", nullptr, nullptr);
  m_player->Update(0.1f);
  // The top byte is the alpha: 0 shows the scene unchanged and 0xFF covers it. One step of 0.1
  // reaches full black, and a further 0.11 in two steps is enough to bring the alpha back to 0.
  EXPECT_EQ(m_player->GetFader().GetColour(), 0xFF000000u);
  m_player->Update(0.1f);
  m_player->Update(0.01f);
  EXPECT_EQ(m_player->GetFader().GetColour() >> 24, 0u);
}

}  // namespace
