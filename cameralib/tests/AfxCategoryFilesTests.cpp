// The after-effect category file and the parameter files it names, read into a category manager.
#include <gtest/gtest.h>

#include <string>

#include "cameralib/AfxCategories.h"
#include "cameralib/AfxSplineSamples.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace afx_files_tests {

using cameralib::CZL_AfxCategory;
using cameralib::CZL_AfxCategoryMng;
using RenderLib::CZL_AfterEffectsConfig;

class AfxFiles : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    ASSERT_TRUE(MakeImage("Data/Afx/Flow.xml", R"(<?xml version="1.0"?>
<AfxFlow>
  <VirtualCamera Name="Default" FileName="Common.xml">
    <VirtualCamera Name="Track" ParentName="Default" FileName="Track01/Track.xml"/>
    <VirtualCamera Name="TvCameras" ParentName="Track" FileName="Common.xml"/>
    <VirtualCamera Name="Track01_Night" ParentName="Nobody" FileName="Track01/Track.xml"/>
  </VirtualCamera>
  <VirtualCamera Name="Noir" FileName="Missing.xml"/>
</AfxFlow>
)"));
    ASSERT_TRUE(MakeImage("Data/Afx/Common.xml", R"(<?xml version="1.0"?>
<Params>
  <AfxParams VirtualCamera="Default"><Dof><Intensity>2</Intensity><FocusRange>40</FocusRange></Dof></AfxParams>
  <AfxParams VirtualCamera="TvCameras">
    <Dof><Intensity>5</Intensity></Dof>
    <Flare><FadeTime>0.5</FadeTime><AddFlare2><Size>3</Size></AddFlare2><AddFlare0/><AddFlare999/><AddFlareX/></Flare>
  </AfxParams>
  <AfxParams VirtualCamera="Nobody"><Dof><Intensity>9</Intensity></Dof></AfxParams>
</Params>
)"));
    ASSERT_TRUE(MakeImage("Data/Afx/Track01/Track.xml", R"(<?xml version="1.0"?>
<Params>
  <AfxParams VirtualCamera="[Dir]_Night"><Dof><Intensity>7</Intensity></Dof></AfxParams>
  <AfxParams VirtualCamera="Track">
    <CLUT>
      <SplineController>
        <SplineSample SplineSamplePosition="0,0,100" SplineSampleFadeZone="20"/>
        <SplineSample SplineSamplePosition="0,0,200"/>
      </SplineController>
    </CLUT>
  </AfxParams>
</Params>
)"));
  }
  CZL_AfterEffectsConfig Resolved(CZL_AfxCategoryMng& categories, const char* name) {
    CZL_AfterEffectsConfig out;
    EXPECT_TRUE(categories.CopyCategoryParams(name, out)) << name;
    return out;
  }
};

TEST_F(AfxFiles, TheCategoryTreeAndItsParameterFilesLoad) {
  CZL_AfxCategoryMng categories;
  categories.SetDataPath("Data\\Afx");
  ASSERT_TRUE(categories.LoadFile("Data/Afx/Flow.xml"));
  EXPECT_EQ(categories.GetCategoryCount(), 5);
  ASSERT_EQ(categories.GetParamFileCount(), 3) << "each distinct file once";
  EXPECT_STREQ(categories.GetParamFile(0), "Data\\Afx\\Common.xml");
  EXPECT_TRUE(categories.IsLoaded());

  CZL_AfxCategory* track = categories.FindCategory("Track");
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->GetParent(), categories.FindCategory("Default"));
  EXPECT_EQ(categories.FindCategory("Track01_Night")->GetParent(), nullptr) << "a parent not read before";

  const CZL_AfterEffectsConfig defaults;
  EXPECT_FLOAT_EQ(Resolved(categories, "Default").Dof.Intensity, 2.0f);
  EXPECT_FLOAT_EQ(Resolved(categories, "Track").Dof.Intensity, 2.0f) << "from the parent";
  const CZL_AfterEffectsConfig tv = Resolved(categories, "TvCameras");
  EXPECT_FLOAT_EQ(tv.Dof.Intensity, 5.0f);
  EXPECT_FLOAT_EQ(tv.Dof.FocusRange, 40.0f) << "the rest from the parents";
  EXPECT_FLOAT_EQ(tv.Flare.FadeTime, 0.5f);
  EXPECT_FLOAT_EQ(tv.Flare.Flares[1].Size, 3.0f) << "AddFlare2 fills the second flare";
  EXPECT_EQ(tv.Flare.Flares[0].Size, defaults.Flare.Flares[0].Size);
  EXPECT_FLOAT_EQ(Resolved(categories, "Track01_Night").Dof.Intensity, 7.0f) << "[Dir] is the file's folder";
  EXPECT_EQ(Resolved(categories, "Noir").Dof.Intensity, defaults.Dof.Intensity) << "a missing file is skipped";

  // The track's colour look-up keys along the track.
  ASSERT_EQ(track->GetSplineSampleKeyCount(), 2);
  EXPECT_FLOAT_EQ(track->GetSplineSampleKey(0)->m_fFadeZone, 20.0f);
  EXPECT_FLOAT_EQ(track->GetSplineSampleKey(1)->m_vSamplePosition.z, 200.0f);

  // Loaded once; after Apply the next Update reads the files again.
  EXPECT_FALSE(categories.Update());
  categories.Apply();
  EXPECT_TRUE(categories.Update());
  EXPECT_FLOAT_EQ(Resolved(categories, "TvCameras").Dof.Intensity, 5.0f);
  EXPECT_EQ(track->GetSplineSampleKeyCount(), 2) << "the keys are made anew, not added twice";
}

TEST_F(AfxFiles, AFileThatDoesNotReadLoadsNothing) {
  CZL_AfxCategoryMng categories;
  EXPECT_FALSE(categories.LoadFile("Data/Afx/None.xml"));
  EXPECT_EQ(categories.GetCategoryCount(), 0);
  EXPECT_FALSE(categories.IsLoaded());
}

}  // namespace afx_files_tests
