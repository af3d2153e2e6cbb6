// The split-time and race calls: the standing worked out from the split-time table, read by the
// message trees' conditions through the registry, and the calls the co-driver then makes.
#include <gtest/gtest.h>

#include <string>

#include "challenges/CodriverRaceController.h"
#include "challenges/CodriverSplitTimeController.h"
#include "gamelib/race/SplitTimeTable.h"
#include "kiv/meta/MetadataRegistry.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

class FakeStanding : public ICodriverStandingAccess {
 public:
  int GetCurrentSector() const override { return sector; }
  // A null table stands for having no race to compare.
  const SplitTimeTable* GetSplitTimes() const override { return hasTable ? &table : nullptr; }
  bool IsOnlineRace() const override { return online; }

  int sector = 0;
  bool online = false;
  bool hasTable = true;
  SplitTimeTable table;
};

// Row r: its split times and, for the rally, its time and points before the stage.
void SetRow(SplitTimeTable& table, int r, float split1, float split2, float base = 0.0f, int points = 0) {
  // The table grows when needed and never shrinks here, so setting a low row after a high one
  // keeps both.
  if (table.GetRowCount() <= r) table.SetRowCount(r + 1);
  table.m_Rows[r].fSplitTimes[0] = split1;
  table.m_Rows[r].fSplitTimes[1] = split2;
  table.m_Rows[r].fBaseTime = base;
  table.m_Rows[r].iPoints = points;
}

// Builds a condition that reads a field through the registry. Query("CodriverRaceController",
// "GainedPositions") compares CodriverRaceController/Info/GainedPositions with "true", so the path
// works while a controller is registered under that name.
std::string Query(const char* controller, const char* field, const char* operand = "true") {
  return std::string("<QueryCondition Query='") + controller + "/Info/" + field +
         "' Comparison='equals' Operand='" + operand + "'/>";
}

std::string Group(const char* name, const std::string& condition) {
  return std::string("<SplitTime messageGroupId='") + name + "'>" + condition + "</SplitTime>";
}

// Taking the call empties the controller, so a second look gives "none" unless something new was
// posted.
std::string MessageOf(CodriverController& controller) {
  CodriverNotification* taken = controller.TakeNotification();
  if (taken == nullptr) return "none";
  const auto& message = static_cast<const CodriverMessageNotification&>(*taken);
  EXPECT_TRUE(message.IsPending());
  for (const char* name : {"First", "Leading", "Gained", "Lost", "Other", "Champion", "Up"}) {
    if (message.GetMessage().EqualsName(name)) return name;
  }
  return message.GetMessage().IsEmpty() ? "empty" : "?";
}

class CodriverStandingTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    const char* s = "CodriverSplitTimeController";
    // The order of the children is their priority, since the first match wins: at the end of the
    // first sector "First" is chosen even if the player also leads. The bare node at the end
    // matches when nothing else does and names no group.
    ASSERT_TRUE(MakeImage("Split.xml", "<SplitTimeList><SplitTime>" + Group("First", Query(s, "FirstSectorEnd")) +
                                           Group("Leading", Query(s, "CurrentPosition", "1")) +
                                           Group("Gained", Query(s, "GainedTime")) +
                                           Group("Lost", Query(s, "LostTime")) + "<SplitTime/>" +
                                           "</SplitTime></SplitTimeList>"));
    const char* r = "CodriverRaceController";
    // Built the same way: the championship line comes before the gained place, and a node without
    // a group catches the rest.
    ASSERT_TRUE(MakeImage("Champ.xml",
                          std::string("<CodriverRallyChampionship><Node>") + "<Node messageGroupId='Champion'>" +
                              Query(r, "PlayerPositionInChampionship", "1") + Query(r, "LastStageOfRally") + "</Node>" +
                              "<Node messageGroupId='Up'>" + Query(r, "GainedPositions") + "</Node>" +
                              "<Node/></Node></CodriverRallyChampionship>"));
  }
  FakeStanding m_standing;
};

TEST_F(CodriverStandingTest, SplitTimeCallsCompareTheSectorsOncePerSector) {
  CodriverSplitTimeController split(&m_standing, "Split.xml");
  ASSERT_NE(split.GetTree(), nullptr);
  // Player (row 0) second at split 1 behind row 2 by 1 s, still second at split 2 but only 0.5 s back.
  SetRow(m_standing.table, 0, 50.0f, 99.5f);
  SetRow(m_standing.table, 1, 52.0f, 101.0f);
  SetRow(m_standing.table, 2, 49.0f, 99.0f);

  EXPECT_FALSE(split.HasNotification());
  // Sector 0 means that no split has been completed, so there is nothing to compare.
  split.OnTimeNote();  // no sector yet: nothing
  EXPECT_EQ(MessageOf(split), "none");

  m_standing.sector = 1;
  split.OnTimeNote();
  EXPECT_EQ(split.m_Info.CurrentPosition, 2);
  EXPECT_TRUE(split.m_Info.FirstSectorEnd);
  EXPECT_FALSE(split.m_Info.LostTime);
  EXPECT_EQ(MessageOf(split), "First");
  // A sector is called once, so a second time note in the same sector stays silent.
  split.OnTimeNote();  // the same sector again
  EXPECT_EQ(MessageOf(split), "none");

  m_standing.sector = 2;
  split.OnTimeNote();
  EXPECT_EQ(split.m_Info.PreviousPosition, 2);
  // The place is the same at both splits, so the gap decides: it shrinks from 1.0 s to 0.5 s,
  // which counts as time gained.
  EXPECT_EQ(split.m_Info.DifferenceWithPreviousSector, 0);
  EXPECT_TRUE(split.m_Info.GainedTime);
  EXPECT_FALSE(split.m_Info.LostTime);
  EXPECT_EQ(MessageOf(split), "Gained");

  // After a reset the sectors count again from the start.
  split.Reset();
  // The player is now 1.5 s behind row 2 after 1.0 s at split 1, but still ahead of row 1 at
  // 101.0. The place stays the same and time is lost.
  m_standing.table.m_Rows[0].fSplitTimes[1] = 100.5f;
  // Sector 2 was already called above; the reset is what allows it to be called again.
  split.OnTimeNote();
  EXPECT_TRUE(split.m_Info.LostTime);
  EXPECT_EQ(MessageOf(split), "Lost");
}

TEST_F(CodriverStandingTest, ALeaderHearsTheLeadExceptOnline) {
  SetRow(m_standing.table, 0, 48.0f, 0.0f);
  SetRow(m_standing.table, 1, 50.0f, 0.0f);
  // Starting in the second sector keeps "First" from matching ahead of "Leading".
  m_standing.sector = 2;  // split 1 is the sector just run
  m_standing.table.m_Rows[0].fSplitTimes[1] = 97.0f;
  m_standing.table.m_Rows[1].fSplitTimes[1] = 99.0f;
  {
    // This controller has to be gone before the online one is made. The registry name belongs to
    // the first living controller, so the conditions of a second one would read the first one's
    // standing.
    CodriverSplitTimeController split(&m_standing, "Split.xml");
    split.OnTimeNote();
    EXPECT_EQ(split.m_Info.CurrentPosition, 1);
    EXPECT_EQ(MessageOf(split), "Leading");
  }
  m_standing.online = true;
  CodriverSplitTimeController online(&m_standing, "Split.xml");
  online.OnTimeNote();
  // The standing is worked out online as well; it is the call that is left out.
  EXPECT_EQ(online.m_Info.CurrentPosition, 1);
  EXPECT_EQ(MessageOf(online), "none");
}

TEST_F(CodriverStandingTest, AFirstCallPendingDropsTheNextAndNoTreeOrTableStaysSilent) {
  SetRow(m_standing.table, 0, 50.0f, 100.0f);
  CodriverSplitTimeController split(&m_standing, "Split.xml");
  m_standing.sector = 1;
  split.OnTimeNote();
  m_standing.sector = 2;
  // The call for sector 1 has not been taken yet. The new one is dropped and does not replace it,
  // so "First" is heard and then nothing.
  split.OnTimeNote();
  EXPECT_EQ(MessageOf(split), "First");
  EXPECT_EQ(MessageOf(split), "none");

  CodriverSplitTimeController missing(&m_standing, "Missing.xml");
  EXPECT_EQ(missing.GetTree(), nullptr);
  missing.OnTimeNote();
  EXPECT_FALSE(missing.HasNotification());

  m_standing.hasTable = false;
  // This controller has a tree to evaluate but gets no table, so a time note posts nothing.
  CodriverSplitTimeController noRace(&m_standing, "Split.xml");
  noRace.OnTimeNote();
  EXPECT_FALSE(noRace.HasNotification());
}

TEST_F(CodriverStandingTest, TheFirstVehiclesControllersOwnTheRegistryNamesUntilTheyGo) {
  // Created on the heap so that the test can delete them after the second pair has come and gone.
  auto* first = new CodriverRaceController(&m_standing, "Champ.xml");
  auto* firstSplit = new CodriverSplitTimeController(&m_standing, "Split.xml");
  {
    CodriverRaceController second(&m_standing, "Champ.xml");
    CodriverSplitTimeController secondSplit(&m_standing, "Split.xml");
    // While both pairs live, the names still lead to the first pair; a later controller does not
    // take them over.
    EXPECT_EQ(KIV::MetadataRegistry::GetEntry("CodriverRaceController")->m_pObject, first);
    EXPECT_EQ(KIV::MetadataRegistry::GetEntry("CodriverSplitTimeController")->m_pObject, firstSplit);
  }
  // The second ones leaving took nothing away.
  ASSERT_NE(KIV::MetadataRegistry::GetEntry("CodriverRaceController"), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("CodriverRaceController")->m_pClass, CodriverRaceController::GetMetadata());
  delete first;
  delete firstSplit;
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("CodriverRaceController"), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("CodriverSplitTimeController"), nullptr);
}

TEST_F(CodriverStandingTest, TheRaceCallComesOnTheUpdateAfterATimeNoteAndNamesTheStanding) {
  // Before the stage the player (row 0) was second overall; after split 1 of the last stage leads.
  SetRow(m_standing.table, 0, 48.0f, 0.0f, 600.0f, 30);
  // Time before the stage plus split 1 gives 648 for the player, 650 here and 695 for row 2. The
  // player was second before the stage, 600 against 598, and is now first, which is a gained
  // place.
  SetRow(m_standing.table, 1, 52.0f, 0.0f, 598.0f, 25);
  SetRow(m_standing.table, 2, 55.0f, 0.0f, 640.0f, 10);
  // The player already leads on points, 30 against 25 and 10. Ten for first place and six for
  // second would widen that to 40 against 31.
  m_standing.table.m_PointsPerPosition[0] = 10;
  m_standing.table.m_PointsPerPosition[1] = 6;
  // This flag marks the last stage of the rally, which the "Champion" line asks for.
  m_standing.table.m_bFlag = true;
  m_standing.sector = 1;
  CodriverRaceController race(&m_standing, "Champ.xml");

  // Without a time note an update posts nothing.
  race.Update();
  EXPECT_EQ(MessageOf(race), "none");
  race.OnTimeNote();
  // The time note just arms the controller. The next update works out the standing, posts the call
  // and disarms it, so one time note leads to one call.
  EXPECT_TRUE(race.m_bEnableUpdate);
  race.Update();
  EXPECT_FALSE(race.m_bEnableUpdate);
  EXPECT_TRUE(race.m_Info.LastStageOfRally);
  EXPECT_EQ(race.m_Info.PlayerPositionInRally, 1);
  EXPECT_EQ(race.m_Info.PlayerPositionInChampionship, 1);
  EXPECT_TRUE(race.m_Info.GainedPositions);
  EXPECT_FALSE(race.m_Info.LostPositions);
  EXPECT_EQ(MessageOf(race), "Champion");

  // Not the last stage: the championship line no longer holds, the gained place does.
  m_standing.table.m_bFlag = false;
  race.Reset();
  // Another call needs the whole cycle again: the time note arms the controller and the update
  // evaluates the tree with the changed flag.
  race.OnTimeNote();
  race.Update();
  EXPECT_EQ(MessageOf(race), "Up");
}

TEST_F(CodriverStandingTest, ARaceTreeNamingNoMessagePostsNothing) {
  // The player has 600 + 60 = 660 against 590 + 50 = 640 for the other row, second both before and
  // after the stage. No place is gained, so the "Up" line does not match.
  SetRow(m_standing.table, 0, 60.0f, 0.0f, 600.0f, 0);
  SetRow(m_standing.table, 1, 50.0f, 0.0f, 590.0f, 20);
  m_standing.sector = 1;
  CodriverRaceController race(&m_standing, "Champ.xml");
  race.OnTimeNote();
  // The tree does match here, through its last node, but an empty group is not posted as a call.
  race.Update();
  // Without points of the player's own everyone else is ahead in the championship.
  EXPECT_EQ(race.m_Info.PlayerPositionInChampionship, 2);
  EXPECT_EQ(race.m_Info.PlayerPositionInRally, 2);
  EXPECT_FALSE(race.m_Info.GainedPositions);
  // Only the group-less node matched.
  EXPECT_EQ(MessageOf(race), "none");
}

}  // namespace
