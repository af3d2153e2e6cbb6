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
  // A failed ASSERT in here ends the set-up, and the test framework then skips the test body, so
  // no test runs on half of the files.
  void SetUp() override {
    XmlFolderTest::SetUp();
    // The parent comes from ParentName and not from the nesting: TvCameras stands beside Track
    // inside Default, yet its parent is Track. Track01_Night names a parent that does not exist,
    // and Noir a file that is never made.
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
    // One file serves several categories, each entry going to the category it names. The entry for
    // Nobody has no category to go to. Flare elements are numbered from 1, and the ones numbered
    // 0, 999 and X must neither change the first flare nor stop the loading.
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
    // [Dir] stands for the name of the folder that holds this file, so the first entry is meant
    // for Track01_Night. The second sample leaves out its fade zone.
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
  // Starts from a fresh configuration, so a value that no file sets compares equal to the default.
  // An unknown name is reported as a failure, but the test goes on with the defaults.
  CZL_AfterEffectsConfig Resolved(CZL_AfxCategoryMng& categories, const char* name) {
    CZL_AfterEffectsConfig out;
    EXPECT_TRUE(categories.CopyCategoryParams(name, out)) << name;
    return out;
  }
};

TEST_F(AfxFiles, TheCategoryTreeAndItsParameterFilesLoad) {
  CZL_AfxCategoryMng categories;
  // Put in front of the file names inside the flow file. The path given to LoadFile is complete
  // and does not need it.
  categories.SetDataPath("Data\\Afx");
  ASSERT_TRUE(categories.LoadFile("Data/Afx/Flow.xml"));
  EXPECT_EQ(categories.GetCategoryCount(), 5);
  // Common.xml and Track.xml are each named twice and count once. Missing.xml is counted as well,
  // although it cannot be read.
  ASSERT_EQ(categories.GetParamFileCount(), 3) << "each distinct file once";
  EXPECT_STREQ(categories.GetParamFile(0), "Data\\Afx\\Common.xml");
  EXPECT_TRUE(categories.IsLoaded());

  CZL_AfxCategory* track = categories.FindCategory("Track");
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->GetParent(), categories.FindCategory("Default"));
  // The unknown parent name leaves the category in place, just without a parent.
  EXPECT_EQ(categories.FindCategory("Track01_Night")->GetParent(), nullptr) << "a parent not read before";

  const CZL_AfterEffectsConfig defaults;
  EXPECT_FLOAT_EQ(Resolved(categories, "Default").Dof.Intensity, 2.0f);
  EXPECT_FLOAT_EQ(Resolved(categories, "Track").Dof.Intensity, 2.0f) << "from the parent";
  // Resolved from the top of the chain: Default gives intensity 2 and focus range 40, Track adds
  // nothing to this group, and TvCameras replaces the intensity by 5. The focus range of 40
  // therefore comes down two levels.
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
  // Update returns whether it read the files. It has nothing to do straight after a load, and
  // Apply is what makes the next call read again.
  categories.Apply();
  EXPECT_TRUE(categories.Update());
  EXPECT_FLOAT_EQ(Resolved(categories, "TvCameras").Dof.Intensity, 5.0f);
  // The pointer was found before the reload and is used again here, so a reload has to keep the
  // category objects and replace just what they hold.
  EXPECT_EQ(track->GetSplineSampleKeyCount(), 2) << "the keys are made anew, not added twice";
}

// The track's own file and the race's weather come in through keys of the file names: a name that
// begins with a key is the key's path as given, one with a key inside stays under the data path.
TEST_F(AfxFiles, KeysInTheFileNamesNameTheTracksFileAndTheWeathersLayer) {
  // Three ways to use a key: as the whole name, inside a name, and one that is never set.
  ASSERT_TRUE(MakeImage("Data/Afx/Keyed.xml", R"(<?xml version="1.0"?>
<AfxFlow>
  <VirtualCamera Name="Track" FileName="[afxconfig]">
    <VirtualCamera Name="Weather" ParentName="Track" FileName="Weather/[Weather].xml"/>
  </VirtualCamera>
  <VirtualCamera Name="Unset" FileName="[Nothing].xml"/>
</AfxFlow>
)"));
  // Lies outside the data path, so it can be reached only if the key's value is taken as a
  // complete path.
  ASSERT_TRUE(MakeImage("Data/Tracks/Track01/Look.xml", R"(<?xml version="1.0"?>
<Params><AfxParams VirtualCamera="Track"><Haze><HazeActive>true</HazeActive><FarDist>420</FarDist></Haze></AfxParams></Params>
)"));
  ASSERT_TRUE(MakeImage("Data/Afx/Weather/Rain.xml", R"(<?xml version="1.0"?>
<Params><AfxParams VirtualCamera="Weather"><Rain><Active>true</Active></Rain></AfxParams></Params>
)"));
  CZL_AfxCategoryMng categories;
  categories.SetDataPath("Data\\Afx");
  // The keys are set before LoadFile, because the list of parameter files already holds the
  // expanded names. The case differs from the key in the file on purpose.
  categories.SetVariable("AfxConfig", "Data\\Tracks\\Track01\\Look.xml");
  categories.SetVariable("Weather", "Clear");
  categories.SetVariable("weather", "Rain");  // the same key: the later value holds
  EXPECT_STREQ(categories.GetVariable("WEATHER"), "Rain");
  EXPECT_EQ(categories.GetVariable("Track"), nullptr);
  ASSERT_TRUE(categories.LoadFile("Data/Afx/Keyed.xml"));
  ASSERT_EQ(categories.GetParamFileCount(), 3);
  EXPECT_STREQ(categories.GetParamFile(0), "Data\\Tracks\\Track01\\Look.xml") << "not under the data path";
  // The data path is joined with a backslash while the slash inside the name stays as written, so
  // the expected text has both.
  EXPECT_STREQ(categories.GetParamFile(1), "Data\\Afx\\Weather/Rain.xml");
  // This name begins with a bracket too, but without a value the key does not count as leading,
  // and the name goes under the data path.
  EXPECT_STREQ(categories.GetParamFile(2), "Data\\Afx\\[Nothing].xml") << "an unset key stays as written";
  const CZL_AfterEffectsConfig weather = Resolved(categories, "Weather");
  EXPECT_TRUE(weather.Rain.Active);
  // Weather has Track as its parent, so it gets the haze from the track's file and adds the rain.
  // The check on Track below shows that values do not travel back up to the parent.
  EXPECT_TRUE(weather.Haze.HazeActive) << "the track's haze under the weather";
  EXPECT_FLOAT_EQ(weather.Haze.FarDist, 420.0f);
  EXPECT_FALSE(Resolved(categories, "Track").Rain.Active);

  // Several keys, any case, each replaced wherever it stands.
  CZL_AfxCategoryMng keys;
  keys.SetVariable("Track", "Quarry");
  keys.SetVariable("Weather", "Rain");
  // The flag is written on each call, not just set: it becomes true for a name that begins with a
  // key and goes back to false for one with the key further in.
  bool leading = false;
  EXPECT_EQ(keys.ExpandVariables("[TRACK]/[track]_[Weather].xml", &leading), "Quarry/Quarry_Rain.xml");
  EXPECT_TRUE(leading);
  EXPECT_EQ(keys.ExpandVariables("Afx/[Weather]", &leading), "Afx/Rain");
  EXPECT_FALSE(leading);
  EXPECT_EQ(keys.ExpandVariables("Afx/[Weather", &leading), "Afx/[Weather") << "no closing bracket";
}

// The flow file itself is absent here, unlike a missing parameter file, which is skipped. The load
// fails as a whole and the manager stays empty.
TEST_F(AfxFiles, AFileThatDoesNotReadLoadsNothing) {
  CZL_AfxCategoryMng categories;
  EXPECT_FALSE(categories.LoadFile("Data/Afx/None.xml"));
  EXPECT_EQ(categories.GetCategoryCount(), 0);
  EXPECT_FALSE(categories.IsLoaded());
}

}  // namespace afx_files_tests
