// The track graphics definitions: reading a package's tracks and common definitions, the scene file
// by condition, the packages' order and removal.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "gclib/track/TrackGfxKivMng.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace trackgfx_tests {

// Each test writes small package files with Write, loads them by file name into its own manager
// under a package id, and then checks what the manager and its tracks return. The load order
// matters to the tests, because the first common definition loaded is the one that the tracks
// share.
class TrackGfxTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // The option is set on the shared XML manager, so it must be in place before a test's first
    // LoadContent; the track fields in these files are element texts, not attributes.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
};

TEST_F(TrackGfxTest, ATrackReadsItsFieldsAndSceneFiles) {
  // The key attribute is what FindTrack looks up, while id becomes the track's name. Tag case does
  // not matter, so "track" counts as well, but "Other" does not: two objects. The unknown child
  // element is passed over without losing the track.
  Write("Tracks.xml", R"(<TrackList>
      <Track key="T1" id="Alpha">
        <BasePath>Tracks\[id]\[id]_</BasePath>
        <TerrainType>Sand</TerrainType>
        <SceneFile condition="Rain">rain_[id].scn</SceneFile>
        <SceneFile>plain.scn</SceneFile>
        <MaxStreamingMemory>256</MaxStreamingMemory>
        <night>TRUE</night>
        <Rainy>yes</Rainy>
        <PreCacheTrackPreviewStreaming>false</PreCacheTrackPreviewStreaming>
        <Unknown>1</Unknown>
      </Track>
      <track key="T2" id="Beta"/>
      <Other key="T3"/>
    </TrackList>)");
  CTrackGfxKivMng manager;
  manager.LoadContent("Tracks.xml", CObjectId("Base"));
  ASSERT_EQ(manager.CountObjects(), 2);
  const CTrackGfxKiv* alpha = manager.FindTrack(CObjectId("T1"));
  ASSERT_NE(alpha, nullptr);
  EXPECT_STREQ(alpha->m_Name.c_str(), "Alpha");
  // Both [id] tags are replaced by the name, not by the key T1. The scene file texts checked below
  // keep their tag.
  EXPECT_STREQ(alpha->m_BasePath.c_str(), "Tracks\\Alpha\\Alpha_");
  EXPECT_EQ(alpha->m_TerrainTypeId, CObjectId("Sand"));
  // Megabytes become bytes: 256 * 1048576 = 268435456.
  EXPECT_EQ(alpha->m_iMaxStreamingMemory, 268435456);
  EXPECT_TRUE(alpha->m_bNight);
  // "yes" does not count as true, whereas "TRUE" above does.
  EXPECT_FALSE(alpha->m_bRainy);
  EXPECT_FALSE(alpha->m_bPreCacheTrackPreviewStreaming);
  // The condition's entry, the entry without condition for the empty id, the first one otherwise.
  EXPECT_STREQ(alpha->FindTextById(CObjectId("Rain")), "rain_[id].scn");
  EXPECT_STREQ(alpha->FindTextById(CObjectId()), "plain.scn");
  EXPECT_STREQ(alpha->FindTextById(CObjectId("Snow")), "rain_[id].scn");
  const CTrackGfxKiv* beta = manager.FindTrack(CObjectId("T2"));
  ASSERT_NE(beta, nullptr);
  // -1 stands for no limit. A track without scene files answers a lookup with an empty text, not
  // null.
  EXPECT_EQ(beta->m_iMaxStreamingMemory, -1);
  EXPECT_STREQ(beta->FindTextById(CObjectId("Rain")), "");
  EXPECT_EQ(beta->m_pCommon, nullptr);
}

TEST_F(TrackGfxTest, PackagesKeepTheirTracksAndShareTheFirstCommonDefinition) {
  Write("A.xml", R"(<L><CommonDefinitions key="C1" id="One"/><Track key="A1"/><Track key="A2"/></L>)");
  Write("B.xml", R"(<L><commondefinitions key="C2"/><Track key="B1"/></L>)");
  // The root is never closed, so this package adds nothing, not even track X; the missing file
  // below adds nothing either. The count stays at A1, A2 and B1.
  Write("Broken.xml", R"(<L><Track key="X")");
  CTrackGfxKivMng manager;
  manager.LoadContent("A.xml", CObjectId("PackA"));
  manager.LoadContent("B.xml", CObjectId("PackB"));
  manager.LoadContent("Broken.xml", CObjectId("PackC"));
  manager.LoadContent("Missing.xml", CObjectId("PackD"));
  EXPECT_EQ(manager.CountObjects(), 3);
  ASSERT_EQ(manager.GetCommonCount(), 2);
  EXPECT_EQ(manager.GetCommonAt(1)->m_Key, CObjectId("C2"));
  // B1 also points at C1, although its own file brings C2.
  for (int i = 0; i < manager.CountObjects(); ++i) EXPECT_EQ(manager.GetByIndex(i)->m_pCommon, manager.GetCommonAt(0));
  EXPECT_EQ(manager.GetByIndex(3), nullptr);
  EXPECT_EQ(manager.GetByIndex(-1), nullptr);
  manager.RemoveContent(CObjectId("PackA"));
  // Removing an unknown package changes nothing, so only PackA's two tracks go: 3 - 2 = 1.
  manager.RemoveContent(CObjectId("Nobody"));
  EXPECT_EQ(manager.CountObjects(), 1);
  EXPECT_EQ(manager.FindTrack(CObjectId("A1")), nullptr);
  EXPECT_NE(manager.FindTrack(CObjectId("B1")), nullptr);
  manager.DeleteAllObjects();  // every package at once; the common definitions stay for the next load
  EXPECT_EQ(manager.CountObjects(), 0);
  EXPECT_FALSE(manager.HasContent(CObjectId("PackB")));
  EXPECT_EQ(manager.GetByIndex(0), nullptr);
  // Only a lower bound is checked, so the exact number left after the removals is not fixed here.
  EXPECT_GE(manager.GetCommonCount(), 1);
  manager.LoadContent("A.xml", CObjectId("PackA"));
  EXPECT_EQ(manager.CountObjects(), 2);
}

// The limit is kept in bytes in a signed 32-bit field: what would wrap is refused and no limit kept.
TEST_F(TrackGfxTest, StreamingMemoryIsKeptInBytesOnlyWhenItFits) {
  struct Case {
    const char* text;
    KIV::int32 bytes;
  };
  // 2047 << 20 is 2146435072, the last whole megabyte that fits. 2048 << 20 is 2^31, one too many,
  // and 4096 << 20 is 2^32, which would wrap to 0 and pass for a real limit. 0 itself is kept,
  // distinct from -1.
  const Case cases[] = {{"256", 268435456}, {"0", 0}, {"2047", 2047 << 20}, {"2048", -1}, {"4096", -1}, {"-3", -1}};
  std::string file = "<L>";
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    file += "<Track key=\"K" + std::to_string(i) + "\"><MaxStreamingMemory>" + cases[i].text +
            "</MaxStreamingMemory></Track>";
  }
  Write("Memory.xml", file + "</L>");
  CTrackGfxKivMng manager;
  manager.LoadContent("Memory.xml", CObjectId("Base"));
  // A refused limit does not cost the track: all six are still loaded.
  ASSERT_EQ(manager.CountObjects(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const CTrackGfxKiv* track = manager.FindTrack(CObjectId(("K" + std::to_string(i)).c_str()));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->m_iMaxStreamingMemory, cases[i].bytes) << cases[i].text;
  }
}

TEST_F(TrackGfxTest, TheTrackNameCompletesTextsAndCommonDefinitionsFollowTheirGrowth) {
  Write("A.xml", R"(<L><CommonDefinitions key="C1"/><Track key="A1" id="Alpha"><DirtSet>[id]/[id]</DirtSet></Track></L>)");
  Write("B.xml", R"(<L><CommonDefinitions key="C2"/><CommonDefinitions key="C3"/><Track key="B1"/></L>)");
  CTrackGfxKivMng manager;
  manager.LoadContent("A.xml", CObjectId("PackA"));
  const CTrackGfxKiv* alpha = manager.FindTrack(CObjectId("A1"));
  ASSERT_NE(alpha, nullptr);
  EXPECT_STREQ(alpha->m_DirtSet.c_str(), "Alpha/Alpha");
  EXPECT_STREQ(alpha->ReplaceIdTag("Particles\\[id]\\[id].pex").c_str(), "Particles\\Alpha\\Alpha.pex");
  EXPECT_STREQ(alpha->ReplaceIdTag("plain").c_str(), "plain");
  // The second file grows the common definitions (they move): every track points at the new first.
  manager.LoadContent("B.xml", CObjectId("PackB"));
  // New definitions go behind the existing ones: C1, then C2 and C3.
  ASSERT_EQ(manager.GetCommonCount(), 3);
  EXPECT_EQ(manager.GetCommonAt(0)->m_Key, CObjectId("C1"));
  EXPECT_EQ(manager.GetCommonAt(2)->m_Key, CObjectId("C3"));
  for (int i = 0; i < manager.CountObjects(); ++i) {
    // The first definition's address is asked for again after the load, as one taken before it may
    // be stale. The loop covers A1, loaded before the growth, as well as B1.
    EXPECT_EQ(manager.GetByIndex(i)->GetCommonDefinitions(), manager.GetCommonAt(0));
  }
}

}  // namespace trackgfx_tests
