// The co-driver's shipped files read from the game folder as the game reads them: the sample track
// names its pace-note list, whose notes rise along the lap with one time note, and both message files
// make a tree.
#include <gtest/gtest.h>

#include <cstring>

#include "challenges/CodriverComponent.h"
#include "challenges/CodriverMessageNode.h"
#include "challenges/CodriverPacenotesList.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/ComponentsManager.h"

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

// The rally car's component set gives it a co-driver, which reads the sample track's notes at its
// first start; the bikes ride without one.
TEST_F(CodriverSampleDataTest, TheRallyCarGetsACodriverThatReadsTheTrackNotes) {
  if (IsSkipped() || HasFatalFailure()) return;
  ComponentsManager* components = ComponentsManager::Load("Data/ComponentsConfiguration.xml");
  ASSERT_NE(components, nullptr);
  const CObjectId any("default");
  auto* codriver = dynamic_cast<CodriverComponent*>(
      components->FindComponent(CObjectId("Buggy"), any, any, CObjectId("Codriver")));
  ASSERT_NE(codriver, nullptr);
  EXPECT_EQ(components->FindComponent(CObjectId("MX250"), any, any, CObjectId("Codriver")), nullptr);

  ResourceManagement::SceneFileTable files;
  ASSERT_TRUE(files.AddLabel("CodriverPacenotesList", "xml"));
  ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
  codriver->SetPacenotesListPath(files.GetPath("CodriverPacenotesList"));
  codriver->Initialize();
  ASSERT_NE(codriver->GetPacenotesController(), nullptr);
  EXPECT_EQ(codriver->GetPacenotesController()->GetList().AudioNotes.Count(), 10);
  // Without a vehicle on the track nothing is read yet.
  codriver->Update();
  EXPECT_FALSE(codriver->GetPacenotesController()->HasNotification());
  codriver->SetPacenotesListPath(nullptr);
  DestroyComponentsManager(components);
}

}  // namespace
