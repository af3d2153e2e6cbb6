// The race's readers of the track's extra data (per-track game settings, AI configuration) and
// checkpoints files.
#include <gtest/gtest.h>

#include <string>

#include "ai/AIConfig.h"
#include "ai/AIParameters.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/track/Checkpoints.h"
#include "kiv/meta/MetadataRegistry.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace race_files_tests {

class RaceTrackFilesTest : public xmltest::XmlFolderTest {
 protected:
  // The base fixture is set up first. The values in these files are element text rather than
  // attributes, so text parsing is switched on in the shared XML manager.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
  // The hour tells the tests which file was read: each copy is written with its own, and none uses
  // 12, the value a race shows when nothing was loaded.
  static std::string Game(int hour, float respawn) {
    return "<Game><RespawnData><RespawnDistance>" + std::to_string(respawn) +
           "</RespawnDistance></RespawnData><StartClockData><StartClockHour>" + std::to_string(hour) +
           "</StartClockHour></StartClockData></Game>";
  }
};

TEST_F(RaceTrackFilesTest, ExtraDataIsReadUnderDataFirstThenAsGiven) {
  struct Case {
    const char* name;
    bool underData;
    bool bare;
    int expectedHour;
  };
  const Case cases[] = {
      {"only under Data", true, false, 7},
      {"only as given", false, true, 9},
      {"both: Data wins", true, true, 7},
      {"neither", false, false, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one folder, so files left by the case before would be found again and hide a
    // wrong search order.
    std::filesystem::remove_all("Data");
    std::filesystem::remove_all("Tracks");
    if (c.underData) Write("Data/Tracks/T1/Extra.xml", "<ExtraData>" + Game(7, 3.0f) + "</ExtraData>");
    if (c.bare) Write("Tracks/T1/Extra.xml", "<ExtraData>" + Game(9, 4.0f) + "</ExtraData>");
    // A new race starts from the default record, so an hour from an earlier case cannot pass for a
    // fresh read.
    CRace race;
    race.LoadExtraData("Tracks\\T1\\Extra.xml");
    EXPECT_EQ(race.GetTrackInfoRecord().StartClockHour, c.expectedHour);
  }
}

// The track's AI layer lies beside the extra data file that was read: a path given from the game
// folder ("Data\\Tracks\\...", as the track file tables name them) reads the track's own tuning too.
TEST_F(RaceTrackFilesTest, TheTracksAITuningIsReadFromTheFolderOfTheExtraData) {
  struct Case {
    const char* path;
    float normalLimit;
  };
  const Case cases[] = {
      {"Tracks\\T1\\Extra.xml", 0.97f},       // under "Data\\"
      {"Data\\Tracks\\T1\\Extra.xml", 0.97f},  // from the game folder
      {"Tracks\\T2\\Extra.xml", 0.0f},        // no such track: no layer
  };
  // The tuning file exists only beside the extra data under Data, so the first case passes only if
  // the folder of the file actually opened is used, not the folder of the path as given.
  Write("Data/Tracks/T1/Extra.xml", "<ExtraData>" + Game(7, 3.0f) + "</ExtraData>");
  Write("Data/Tracks/T1/AIParams.xml", "<AIParams><NormalLimit>0.97</NormalLimit></AIParams>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CRace race;
    // The T2 case comes after two loads that set 0.97, so its 0 also shows that a track without
    // tuning does not keep the limit of the track before.
    race.LoadExtraData(c.path);
    ASSERT_NE(AIConfig::Instance()->GetParams(), nullptr);
    EXPECT_FLOAT_EQ(AIConfig::Instance()->GetParams()->NormalLimit, c.normalLimit);
  }
  // The configuration and its registry entries are reached through static calls and outlive the
  // races of the loop, so they are removed here to keep this tuning out of later tests.
  KIV::MetadataRegistry::RemoveEntry("Race.AIConfig");
  KIV::MetadataRegistry::RemoveEntry("Race.Track.AIConfig");
  AIConfig::DestroyInstance();
}

TEST_F(RaceTrackFilesTest, EveryGameElementIsReadInAnyCaseAndMissingBlocksKeepTheirValues) {
  // Two matching elements in different case surround one of another name. The second brings only
  // the respawn distance and must not reset the camera, and the hour 3 inside Other must be
  // ignored.
  Write("Data/Extra.xml", R"(<ExtraData>
      <GAME><ResultBackgroundCamera><Position>1, 2, 3</Position><Focal>45</Focal></ResultBackgroundCamera></GAME>
      <Other><StartClockData><StartClockHour>3</StartClockHour></StartClockData></Other>
      <game><RespawnData><RespawnDistance>15</RespawnDistance></RespawnData></game>
    </ExtraData>)");
  CRace race;
  race.LoadExtraData("Extra.xml");
  const CRace::TrackInfo& info = race.GetTrackInfoRecord();
  EXPECT_FLOAT_EQ(info.ResultCameraPosition[2], 3.0f);
  EXPECT_FLOAT_EQ(info.ResultCameraFocal, 45.0f);
  EXPECT_FLOAT_EQ(info.RespawnDistance, 15.0f);  // the second element kept the camera of the first
  EXPECT_FLOAT_EQ(info.ResultCameraPosition[0], 1.0f);
  EXPECT_EQ(info.StartClockHour, 12);  // not a "Game" element
}

TEST_F(RaceTrackFilesTest, AnExtraDataPathTooLongForItsBufferIsSkipped) {
  // 255 characters fit alone but not after "Data\".
  const std::string name = std::string(251, 'x') + ".xml";
  CRace race;
  race.LoadExtraData(name.c_str());
  // An empty and a null path are accepted as well and leave the record at its defaults.
  race.LoadExtraData("");
  race.LoadExtraData(nullptr);
  EXPECT_EQ(race.GetTrackInfoRecord().StartClockHour, 12);
}

TEST_F(RaceTrackFilesTest, CheckpointsAreReadFromTheGivenPath) {
  Write("Tracks/T1/Checkpoints.xml", R"(<Checkpoints>
      <Segment key="S1"><Checkpoint>100</Checkpoint><Checkpoint>250</Checkpoint></Segment>
      <Track key="A" Segment1="S1"/>
    </Checkpoints>)");
  CRace race;
  // The loads that find nothing come first, while the list is still empty, so a count of 0 shows
  // that they added no segment.
  race.LoadCheckpoints("");
  EXPECT_EQ(race.GetCheckpoints().Segments.Count(), 0);
  race.LoadCheckpoints("Tracks\\T1\\Missing.xml");
  EXPECT_EQ(race.GetCheckpoints().Segments.Count(), 0);
  race.LoadCheckpoints("Tracks\\T1\\Checkpoints.xml");
  // The count is of segments, not of checkpoints: S1 is one entry although it holds two distances.
  EXPECT_EQ(race.GetCheckpoints().Segments.Count(), 1);
}

}  // namespace race_files_tests
