// The co-driver's shipped files read from the game folder as the game reads them: the sample track
// names its pace-note list, whose notes rise along the lap with one time note, and both message files
// make a tree.
#include <gtest/gtest.h>

#include <cstring>

#include "challenges/CodriverMessageNode.h"
#include "challenges/CodriverPacenotesList.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace {

class CodriverSampleDataTest : public startuptest::GameImagesTest {};

TEST_F(CodriverSampleDataTest, TheSampleTrackNamesItsPaceNotesAndBothMessageFilesMakeATree) {
  if (IsSkipped() || HasFatalFailure()) return;
  ResourceManagement::SceneFileTable files;
  ASSERT_TRUE(files.AddLabel("CodriverPacenotesList", "xml"));
  ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
  const char* path = files.GetPath("CodriverPacenotesList");
  ASSERT_NE(path, nullptr);
  CodriverPacenotesList list;
  ASSERT_TRUE(list.Load(path)) << path;
  ASSERT_GE(list.AudioNotes.Count(), 8);
  int timeNotes = 0;
  for (int i = 0; i < list.AudioNotes.Count(); ++i) {
    const AudioPacenoteDescriptor& note = *list.AudioNotes[i];
    EXPECT_GE(note.NumOfNotes, 1) << i;
    if (i > 0) {
      EXPECT_GT(note.Distance, list.AudioNotes[i - 1]->Distance) << i;
    }
    if (std::strcmp(note.Notes[0], "TIME") == 0) ++timeNotes;
  }
  EXPECT_EQ(timeNotes, 1);

  CodriverMessageNode* split = LoadCodriverMessageTree("Data/SplitTimes.xml", kSplitTimeListRoot, kSplitTimeNode);
  ASSERT_NE(split, nullptr);
  EXPECT_GE(split->m_Children.Count(), 2);
  delete split;
  CodriverMessageNode* champ =
      LoadCodriverMessageTree("Data/CodriverRallyChampionship.xml", kChampionshipRoot, kChampionshipNode);
  ASSERT_NE(champ, nullptr);
  EXPECT_GE(champ->m_Children.Count(), 2);
  delete champ;
}

}  // namespace
