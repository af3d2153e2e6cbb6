// The co-driver's shipped files read from the game folder as the game reads them: the sample track
// names its pace-note list, whose notes rise along the lap with one time note, and both message files
// make a tree.
#include <gtest/gtest.h>

#include <cstring>

#include "challenges/CodriverComponent.h"
#include "challenges/CodriverMessageNode.h"
#include "challenges/CodriverPacenotesList.h"
#include "challenges/CodriverRaceController.h"
#include "challenges/CodriverSplitTimeController.h"
#include "gamelib/race/SplitTimeTable.h"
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
  codriver->CreateControllers();
  ASSERT_NE(codriver->GetPacenotesController(), nullptr);
  EXPECT_EQ(codriver->GetPacenotesController()->GetList().AudioNotes.Count(), 10);
  // Without a vehicle on the track nothing is read yet.
  codriver->Update();
  EXPECT_FALSE(codriver->GetPacenotesController()->HasNotification());
  codriver->SetPacenotesListPath(nullptr);
  DestroyComponentsManager(components);
}

}  // namespace

namespace {

class LeaderStanding : public ICodriverStandingAccess {
 public:
  int GetCurrentSector() const override { return sector; }
  const SplitTimeTable* GetSplitTimes() const override { return &table; }
  bool IsOnlineRace() const override { return false; }
  int sector = 1;
  SplitTimeTable table;
};

// The shipped message files, read as the game reads them, turn a leader's standing into its calls.
TEST_F(CodriverSampleDataTest, TheShippedMessageFilesNameTheLeadersCalls) {
  if (IsSkipped() || HasFatalFailure()) return;
  LeaderStanding standing;
  standing.table.SetRowCount(2);
  standing.table.m_Rows[0].fSplitTimes[0] = 48.0f;
  standing.table.m_Rows[1].fSplitTimes[0] = 50.0f;
  standing.table.m_Rows[0].fBaseTime = 600.0f;
  standing.table.m_Rows[1].fBaseTime = 598.0f;
  standing.table.m_Rows[0].iPoints = 30;
  standing.table.m_Rows[1].iPoints = 25;
  standing.table.m_bFlag = true;

  CodriverSplitTimeController split(&standing, "Data/SplitTimes.xml");
  split.OnTimeNote();
  auto* call = static_cast<CodriverMessageNotification*>(split.TakeNotification());
  ASSERT_NE(call, nullptr);
  EXPECT_TRUE(call->GetMessage().EqualsName("SplitTime_FirstSector"));

  CodriverRaceController race(&standing, "Data/CodriverRallyChampionship.xml");
  race.OnTimeNote();
  race.Update();
  call = static_cast<CodriverMessageNotification*>(race.TakeNotification());
  ASSERT_NE(call, nullptr);
  EXPECT_TRUE(call->GetMessage().EqualsName("Rally_ChampionshipLead"));
}

}  // namespace
