// The player configuration file and the player's object pools.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "movieplayer/player/ZL_ZMemoryPools.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Checks how the player configuration is read from XML and how the object pools are sized from it.
// Load wraps a body in the root element, writes it to the temporary folder and has CZL_ZPlayerCfg
// read it. That configuration is static state shared by the tests, so it is reset before and after
// each one. The pool test loads its counts first and creates the pools afterwards, because the
// pools take their sizes from the loaded values.
class PlayerCfgTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_ZPlayerCfg::Reset();
    // Gives the defaults a known logical size, which the test without a file reads back.
    CZL_ZPlayerCfg::SetLogicalSize(1280.0f, 720.0f);
  }
  void TearDown() override {
    CZL_ZPlayerCfg::Reset();
    xmltest::XmlFolderTest::TearDown();
  }
  void Load(const std::string& body) {
    // A failed assertion here returns from Load only; the calling test goes on, with the failure
    // recorded. The file is written with a forward slash and loaded with a backslash, so both
    // spellings must reach the same file.
    ASSERT_TRUE(MakeImage("Data/ZOptions.xml", "<FlinxConfig>" + body + "</FlinxConfig>"));
    CZL_ZPlayerCfg::LoadOptions("Data\\ZOptions.xml");
  }
  static std::vector<std::string> Names(const CZL_ZDialogFamily* family) {
    std::vector<std::string> names;
    // A missing family yields an empty list, so the comparison in the test fails instead of
    // dereferencing null.
    if (family != nullptr) {
      for (const CZL_ZDialogModel* m : *family) names.push_back(m->m_name.c_str());
    }
    return names;
  }
};

TEST_F(PlayerCfgTest, NoFileGivesTheDefaults) {
  // Nothing was written to the folder, so this call finds no file and the defaults must survive
  // it.
  CZL_ZPlayerCfg::LoadOptions("Data\\ZOptions.xml");
  EXPECT_FLOAT_EQ(CZL_ZPlayerCfg::GetMouseStandbyTime(), 15.0f);
  EXPECT_TRUE(CZL_ZPlayerCfg::IsAntialiasAllowed());
  EXPECT_FLOAT_EQ(CZL_ZPlayerCfg::GetLogicalWidth(), 1280.0f);
  EXPECT_FLOAT_EQ(CZL_ZPlayerCfg::GetViewHeight(), 720.0f);
  EXPECT_FLOAT_EQ(CZL_ZPlayerCfg::GetInvLogicalWidth(), 1.0f / 1280.0f);
  EXPECT_EQ(CZL_ZPlayerCfg::GetPoolCount("StandardPlacedObj"), 160);
  EXPECT_EQ(CZL_ZPlayerCfg::GetPoolCount("StandardStaticText"), 192);
  EXPECT_EQ(CZL_ZPlayerCfg::GetPoolCount("Actions"), 32);
  EXPECT_EQ(CZL_ZPlayerCfg::GetFamilyCount(), 0);
  EXPECT_EQ(CZL_ZPlayerCfg::FindDialogFamily("GenericMessage"), nullptr);
}

TEST_F(PlayerCfgTest, SectionsKeepTheFirstOccurrenceOfAKey) {
  // Each section repeats a key with another value, and some entries have an empty value, so the
  // checks show which entry wins.
  Load("<FlashFiles><LogicalSize Width=\"1920\" Height=\"1080\"/><LogicalSize Width=\"800\" Height=\"600\"/>"
       "<LogicalSize Width=\"\" Height=\"5\"/></FlashFiles>"
       "<Mouse><Standby Time=\"2.5\"/><FadeIn Time=\"9\"/><Standby Time=\"7\"/></Mouse>"
       "<MemoryPools><Actions Value=\"70000\"/><Actions Value=\"12\"/><StandardPlacedObj Value=\"\"/>"
       "<extraplacedobj Value=\"1\"/></MemoryPools>");
  EXPECT_FLOAT_EQ(CZL_ZPlayerCfg::GetLogicalWidth(), 1920.0f);
  EXPECT_FLOAT_EQ(CZL_ZPlayerCfg::GetLogicalHeight(), 1080.0f);
  EXPECT_FLOAT_EQ(CZL_ZPlayerCfg::GetInvLogicalHeight(), 1.0f / 1080.0f);
  // The view size follows the loaded logical size, not the 1280 given in set-up.
  EXPECT_FLOAT_EQ(CZL_ZPlayerCfg::GetViewWidth(), 1920.0f);
  EXPECT_FLOAT_EQ(CZL_ZPlayerCfg::GetMouseStandbyTime(), 2.5f);
  // 70000 - 65536 = 4464. The later entry of 12 is ignored because the key was already taken.
  EXPECT_EQ(CZL_ZPlayerCfg::GetPoolCount("Actions"), 4464);  // the low 16 bits of 70000
  // An empty value leaves the default count in place.
  EXPECT_EQ(CZL_ZPlayerCfg::GetPoolCount("StandardPlacedObj"), 160);
}

TEST_F(PlayerCfgTest, AntialiasIsAllowedOnlyByTheWordTrue) {
  struct Case {
    const char* element;
    bool allowed;
  };
  // Element name and word both match in any case. An Antialias element without the attribute
  // forbids it, while a section without the element keeps the default of allowed.
  const Case cases[] = {{"<Antialias Enabled=\"true\"/>", true},
                        {"<ANTIALIAS Enabled=\"TRUE\"/>", true},
                        {"<Antialias Enabled=\"1\"/>", false},
                        {"<Antialias/>", false},
                        {"<ClearColor R=\"1\" G=\"2\" B=\"3\" A=\"4\"/>", true}};
  for (const Case& c : cases) {
    // Without the reset, the answer of the previous case could remain where the next one sets
    // nothing.
    CZL_ZPlayerCfg::Reset();
    Load(std::string("<Render>") + c.element + "</Render>");
    EXPECT_EQ(CZL_ZPlayerCfg::IsAntialiasAllowed(), c.allowed) << c.element;
  }
}

TEST_F(PlayerCfgTest, DialogFamiliesAreOrderedAndEndAtAModelWithoutName) {
  Load("<Dialog>"
       "<Family Name=\"Message\">"
       "<!-- models -->"
       "<Model Name=\"Big2\" NButtons=\"2\" MainTextFont=\"F\" MainTextWidth=\"400\" MainTextHeight=\"200\"/>"
       "<Model Name=\"Small2\" NButtons=\"2\" MainTextFont=\"F\" MainTextWidth=\"100\" MainTextHeight=\"50\""
       " MainTextHAlign=\"Centered\" MainTextVAlign=\"bottom\"/>"
       "<Other/>"
       "<Model Name=\"One\" NButtons=\"1\" MainTextHAlign=\"sideways\"/>"
       "<Model Name=\"NoCount\"/>"
       "<Model NButtons=\"3\"/>"
       "<Model Name=\"AfterTheEnd\" NButtons=\"0\"/>"
       "</Family>"
       "<Family Name=\"Twice\"><Model Name=\"First\"/></Family>"
       "<Family Name=\"Twice\"><Model Name=\"Second\"/></Family>"
       "</Dialog>");
  const CZL_ZDialogFamily* family = CZL_ZPlayerCfg::FindDialogFamily("Message");
  ASSERT_NE(family, nullptr);
  // Models are ordered by button count, then by text box size: 0, 1, 2 with 100 x 50, 2 with 400 x
  // 200. The model without a name ends the family, so AfterTheEnd is absent, while the comment and
  // the unknown element are merely skipped.
  EXPECT_EQ(Names(family), (std::vector<std::string>{"NoCount", "One", "Small2", "Big2"}));
  const CZL_ZDialogModel* noCount = (*family)[0];
  // A separate flag tells a missing count from a written 0; for sorting, the missing count ranks
  // as 0.
  EXPECT_EQ(noCount->m_bHasButtonCount, 0);
  EXPECT_EQ(noCount->m_uButtonCount, 0u);
  EXPECT_EQ(noCount->m_bHasTextBox, 0);
  EXPECT_EQ(noCount->m_iHAlign, CZL_ZPlayerCfg::kLeft);
  EXPECT_EQ(noCount->m_iVAlign, CZL_ZPlayerCfg::kTop);
  // An unknown alignment word gives centred, whereas a missing attribute gives left, as the model
  // before shows.
  EXPECT_EQ((*family)[1]->m_iHAlign, CZL_ZPlayerCfg::kCentered);
  const CZL_ZDialogModel* small = (*family)[2];
  EXPECT_EQ(small->m_bHasTextBox, 1);
  EXPECT_EQ(small->m_uTextBoxWidth, 100u);
  EXPECT_STREQ(small->m_textFont.c_str(), "F");
  EXPECT_EQ(small->m_iHAlign, CZL_ZPlayerCfg::kCentered);
  EXPECT_EQ(small->m_iVAlign, CZL_ZPlayerCfg::kBottom);
  // A later family of the same name replaces the earlier one and does not add to its models, so
  // the family count below is 2.
  EXPECT_EQ(Names(CZL_ZPlayerCfg::FindDialogFamily("Twice")), (std::vector<std::string>{"Second"}));
  EXPECT_EQ(CZL_ZPlayerCfg::GetFamilyCount(), 2);
  // Family names are looked up with exact case.
  EXPECT_EQ(CZL_ZPlayerCfg::FindDialogFamily("message"), nullptr);
}

TEST_F(PlayerCfgTest, PoolsTakeTheirCountsAndPassTheRestToTheirChain) {
  // Must run before the pools are constructed, since they take their counts then.
  Load("<MemoryPools><StandardSpriteBookmark Value=\"33\"/><Actions Value=\"0\"/></MemoryPools>");
  CZL_ZMemoryPools pools;
  EXPECT_EQ(CZL_ZMemoryPools::GetInstance(), &pools);
  CZL_ZBlockPool& bookmarks = pools.GetPool(CZL_ZMemoryPools::kSpriteBookmarks);
  EXPECT_EQ(bookmarks.GetCount(), 33);
  const size_t size = CZL_ZMemoryPools::ElementSize(CZL_ZMemoryPools::kSpriteBookmarks);
  std::set<void*> blocks;
  for (int i = 0; i < 33; ++i) {
    // With false, the pool may only use storage it already has; true lets it fall back on the
    // allocator.
    void* block = bookmarks.Alloc(false, size);
    ASSERT_NE(block, nullptr) << i;
    EXPECT_TRUE(bookmarks.Holds(block));
    blocks.insert(block);
  }
  // A set drops duplicates, so 33 entries prove that no block was handed out twice.
  EXPECT_EQ(blocks.size(), 33u);
  // The 34th goes on to the chained pool, which has no storage: null unless the caller lets it grow.
  EXPECT_EQ(bookmarks.Alloc(false, size), nullptr);
  void* grown = bookmarks.Alloc(true, size);
  ASSERT_NE(grown, nullptr);
  EXPECT_FALSE(bookmarks.Holds(grown));
  // A grown block lies outside the pool's storage, so Free declines it unless the caller passes
  // true, matching how it was allocated.
  EXPECT_FALSE(bookmarks.Free(grown, false));
  EXPECT_TRUE(bookmarks.Free(grown, true));
  // A freed block is handed out again.
  void* some = *blocks.begin();
  EXPECT_TRUE(bookmarks.Free(some, false));
  EXPECT_EQ(bookmarks.CountUsed(), 32);
  // The pool was full before this one block was freed, so it is the only block that can come back.
  EXPECT_EQ(bookmarks.Alloc(false, size), some);
  // The set still holds the reused block, so this loop returns all 33.
  for (void* b : blocks) bookmarks.Free(b, false);
  EXPECT_EQ(bookmarks.CountUsed(), 0);

  // No storage and no chain: straight to the allocator when allowed.
  CZL_ZBlockPool& actions = pools.GetPool(CZL_ZMemoryPools::kActions);
  // A configured count of 0 is honoured as a pool without storage and does not fall back to the
  // default of 32.
  EXPECT_EQ(actions.GetCount(), 0);
  EXPECT_EQ(pools.GetChained(CZL_ZMemoryPools::kActions), nullptr);
  EXPECT_EQ(actions.Alloc(false, 16), nullptr);
  void* heap = actions.Alloc(true, 16);
  ASSERT_NE(heap, nullptr);
  EXPECT_TRUE(actions.Free(heap, true));
}

}  // namespace
