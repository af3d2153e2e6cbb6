// The track graphics definitions: reading a package's tracks and common definitions, the scene file
// by condition, the packages' order and removal.
#include <gtest/gtest.h>

#include <string>

#include "gclib/track/TrackGfxKivMng.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace trackgfx_tests {

class TrackGfxTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
};

TEST_F(TrackGfxTest, ATrackReadsItsFieldsAndSceneFiles) {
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
  EXPECT_STREQ(alpha->m_BasePath.c_str(), "Tracks\\Alpha\\Alpha_");
  EXPECT_EQ(alpha->m_TerrainTypeId, CObjectId("Sand"));
  EXPECT_EQ(alpha->m_iMaxStreamingMemory, 268435456);
  EXPECT_TRUE(alpha->m_bNight);
  EXPECT_FALSE(alpha->m_bRainy);
  EXPECT_FALSE(alpha->m_bPreCacheTrackPreviewStreaming);
  // The condition's entry, the entry without condition for the empty id, the first one otherwise.
  EXPECT_STREQ(alpha->FindTextById(CObjectId("Rain")), "rain_[id].scn");
  EXPECT_STREQ(alpha->FindTextById(CObjectId()), "plain.scn");
  EXPECT_STREQ(alpha->FindTextById(CObjectId("Snow")), "rain_[id].scn");
  const CTrackGfxKiv* beta = manager.FindTrack(CObjectId("T2"));
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(beta->m_iMaxStreamingMemory, -1);
  EXPECT_STREQ(beta->FindTextById(CObjectId("Rain")), "");
  EXPECT_EQ(beta->m_pCommon, nullptr);
}

TEST_F(TrackGfxTest, PackagesKeepTheirTracksAndShareTheFirstCommonDefinition) {
  Write("A.xml", R"(<L><CommonDefinitions key="C1" id="One"/><Track key="A1"/><Track key="A2"/></L>)");
  Write("B.xml", R"(<L><commondefinitions key="C2"/><Track key="B1"/></L>)");
  Write("Broken.xml", R"(<L><Track key="X")");
  CTrackGfxKivMng manager;
  manager.LoadContent("A.xml", CObjectId("PackA"));
  manager.LoadContent("B.xml", CObjectId("PackB"));
  manager.LoadContent("Broken.xml", CObjectId("PackC"));
  manager.LoadContent("Missing.xml", CObjectId("PackD"));
  EXPECT_EQ(manager.CountObjects(), 3);
  ASSERT_EQ(manager.GetCommonCount(), 2);
  EXPECT_EQ(manager.GetCommonAt(1)->m_Key, CObjectId("C2"));
  for (int i = 0; i < manager.CountObjects(); ++i) EXPECT_EQ(manager.GetByIndex(i)->m_pCommon, manager.GetCommonAt(0));
  EXPECT_EQ(manager.GetByIndex(3), nullptr);
  EXPECT_EQ(manager.GetByIndex(-1), nullptr);
  manager.RemoveContent(CObjectId("PackA"));
  manager.RemoveContent(CObjectId("Nobody"));
  EXPECT_EQ(manager.CountObjects(), 1);
  EXPECT_EQ(manager.FindTrack(CObjectId("A1")), nullptr);
  EXPECT_NE(manager.FindTrack(CObjectId("B1")), nullptr);
}

}  // namespace trackgfx_tests
