// The profile, voice-over, loading-context and tech-meeting tables and their lookups.
#include <string>

#include "db/ProfileLookups.h"
#include "db/ProfileTables.h"
#include "db/conditions/Condition.h"
#include "db/tests/DbTestSupport.h"

namespace db_profile_tests {

// Loads small tables from XML text and checks what their records hold, then checks lookups over a
// loaded database. The first tests give a body to a table object of their own and read records by
// index, so no database is involved. The derived fixture writes two table files, creates the
// database and loads it before its test calls the free lookup functions.
class ProfileTableTest : public dbtest::DbFolderTest {};

TEST_F(ProfileTableTest, ExperienceLevelsMergeOnTheirExperience) {
  DB::XPLevelList levels;
  ASSERT_TRUE(Load(levels, "<XPLevel><XP>0</XP><Level>1</Level></XPLevel><XPLevel><XP>100</XP><Level>2</Level></XPLevel>"
                           "<XPLevel><XP>0</XP><Level>7</Level></XPLevel>"));
  // The experience value acts as the key. The third record repeats 0, so it takes over index 0
  // with level 7 and the table keeps two records.
  ASSERT_EQ(levels.CountRecords(), 2);
  EXPECT_EQ(levels.GetAt(0)->m_Level, 7);
  EXPECT_EQ(levels.GetAt(1)->m_XP, 100);
}

TEST_F(ProfileTableTest, VoiceOverEntriesTheirDefaultsConditionsAndDelay) {
  DB::VoiceOverList lines;
  // Half a second applies until a file says otherwise; the delay is a value of the whole list, not
  // of one voice line.
  EXPECT_FLOAT_EQ(lines.GetDelay(), 0.5f);
  ASSERT_TRUE(Load(lines, R"(<VoiceOver Key="PLAIN"/>
      <VoiceOverDelay>1.25</VoiceOverDelay>
      <VoiceOver Key="FULL"><Event>RACE_WON</Event><LockNavigation>no</LockNavigation><Count>3</Count>
        <Priority>4</Priority><UseDialog>false</UseDialog><Sequence>SEQ</Sequence><Mode>M</Mode>
        <TestGroup>G1</TestGroup><testgroup>G2</testgroup><TestGroup>G1</TestGroup>
        <Unknown/><AndCondition/></VoiceOver>
      <VoiceOver Key="PLAIN"/>)"));
  EXPECT_FLOAT_EQ(lines.GetDelay(), 1.25f);
  // PLAIN occurs twice and both records stay, unlike the experience levels, where an equal key
  // replaces.
  ASSERT_EQ(lines.CountRecords(), 3) << "voice lines are always appended";
  const DB::VoiceOver& plain = *lines.GetAt(0);
  EXPECT_TRUE(plain.m_LockNavigation);
  EXPECT_FALSE(plain.m_IsSkippable);
  EXPECT_EQ(plain.m_Count, 1);
  EXPECT_TRUE(plain.m_UseDialog);
  EXPECT_EQ(plain.m_Priority, 0);
  EXPECT_EQ(plain.m_pCondition, nullptr);
  const DB::VoiceOver& full = *lines.GetAt(1);
  EXPECT_EQ(full.m_Event, CObjectId("RACE_WON"));
  EXPECT_FALSE(full.m_LockNavigation);
  EXPECT_EQ(full.m_Count, 3);
  EXPECT_EQ(full.m_Priority, 4);
  EXPECT_FALSE(full.m_UseDialog);
  EXPECT_EQ(full.m_Sequence, CObjectId("SEQ"));
  EXPECT_EQ(full.m_Mode, CObjectId("M"));
  // "TestGroup" is matched with case; the other spelling is offered as a condition.
  ASSERT_EQ(full.m_TestGroups.Count(), 2);
  // An "AndCondition" without children still makes a condition object, and evaluating it gives
  // true because no part of it fails.
  ASSERT_NE(full.m_pCondition, nullptr) << "the last condition element wins";
  EXPECT_TRUE(full.m_pCondition->Evaluate(nullptr));
}

TEST_F(ProfileTableTest, KeysFromChildElementsOrAttributes) {
  DB::VoiceOverSequenceList sequences;
  ASSERT_TRUE(Load(sequences, R"(<VoiceOverSequence Sequence_Key="A"/><VoiceOverSequence><Sequence_Key>B</Sequence_Key>
      <VoiceResolver_Key>R1</VoiceResolver_Key><VoiceResolver_Key>R2</VoiceResolver_Key></VoiceOverSequence>)"));
  // The key written as an attribute is ignored here and the record is stored with a null key. In
  // the conclusions further down, attributes are what is read, so the form depends on the table.
  EXPECT_EQ(sequences.GetAt(0)->m_Key, CObjectId());
  EXPECT_EQ(sequences.GetAt(1)->m_Key, CObjectId("B"));
  EXPECT_EQ(sequences.GetAt(1)->m_VoiceResolvers.Count(), 2);

  DB::VoiceOverTrackCodeList codes;
  ASSERT_TRUE(Load(codes, "<VoiceOverTrackCode><Track_Key>T</Track_Key><Code_Val>TRK01</Code_Val></VoiceOverTrackCode>"));
  EXPECT_EQ(codes.GetAt(0)->m_Key, CObjectId("T"));
  EXPECT_STREQ(codes.GetAt(0)->m_Code.c_str(), "TRK01");

  DB::TechMeetingConclusionList conclusions;
  ASSERT_TRUE(Load(conclusions, R"(<TechMeetingConclusion Key="C"><TechMeetingSetting VehicleSetting_Key="S" VehicleSettings_Val="2"/></TechMeetingConclusion>)"));
  // No cost in the file gives -1, which stays distinct from a real cost of 0.
  EXPECT_EQ(conclusions.GetAt(0)->m_TimeCost, -1);
  ASSERT_EQ(conclusions.GetAt(0)->m_Settings.m_Entries.Count(), 1);
  EXPECT_FALSE(conclusions.GetAt(0)->m_Settings.m_Entries[0]->m_AbsoluteSetting);

  DB::TechMeetingConversationList conversations;
  // Column tags must match the spelling the table uses, including "UI_ShowOnUndoAvailabe_Val";
  // "yes" is accepted as true.
  ASSERT_TRUE(Load(conversations, R"(<TechMeetingConversation Key="Q"><TechMeetingAnswer Conclusion_Key="C1"/>
      <TechMeetingAnswer NextConversation_Key="Q2" UI_ShowOnUndoAvailabe_Val="yes"/></TechMeetingConversation><TechMeetingConversation Key="E"/>)"));
  const auto& answers = conversations.GetAt(0)->m_Answers.m_Entries;
  ASSERT_EQ(answers.Count(), 2);
  EXPECT_EQ(answers[0]->m_Conclusion, CObjectId("C1"));
  EXPECT_EQ(answers[1]->m_NextConversation, CObjectId("Q2"));
  EXPECT_TRUE(answers[1]->m_ShowOnUndoAvailable);
  EXPECT_EQ(conversations.GetAt(1)->m_Answers.m_Entries.Count(), 0);
}

class ProfileDatabaseTest : public ProfileTableTest {
 protected:
  void SetUp() override {
    ProfileTableTest::SetUp();
    // A lists group G twice, B lacks it, and C has it in second place. This covers repeats, misses
    // and a match that is not the first group.
    WriteTable("Data/DB/DB_VoiceOver.xml", R"(<VoiceOver Key="A"><TestGroup>G</TestGroup><TestGroup>G</TestGroup></VoiceOver>
      <VoiceOver Key="B"><TestGroup>H</TestGroup></VoiceOver><VoiceOver Key="C"><TestGroup>H</TestGroup><TestGroup>G</TestGroup></VoiceOver>)");
    WriteTable("Data/DB/MyZE/DB_Colors.xml", R"(<Color Key="RED"><R_val>200</R_val><G_val>10</G_val><B_val>300</B_val></Color>)");
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
  }
};

TEST_F(ProfileDatabaseTest, TestGroupsColoursAndTheDelay) {
  // C is put in beforehand. Collecting G then adds A once, in spite of its double entry, and does
  // not add C again, so the result is C, A.
  KIV::CGrowableArray<CObjectId> keys;
  keys.PushBack(CObjectId("C"));
  DB::CollectVoiceOversOfTestGroup(CObjectId("G"), keys);
  ASSERT_EQ(keys.Count(), 2) << "appended once each, the output kept";
  EXPECT_EQ(keys[1], CObjectId("A"));
  // The voice-over file sets no delay, so the lookup gives the list's default.
  EXPECT_FLOAT_EQ(DB::GetVoiceOverListValue(), 0.5f);

  // The starting values serve as markers: an unknown colour must leave the array untouched, so
  // callers should fill it with a fallback first.
  KIV::int32 value[4] = {1, 2, 3, 4};
  DB::GetColorValue(value, CObjectId("NONE"));
  EXPECT_EQ(value[3], 4) << "unchanged without the colour";
  DB::GetColorValue(value, CObjectId("RED"));
  EXPECT_EQ(value[0], 200);
  // RED has no alpha column and comes out fully opaque.
  EXPECT_EQ(value[3], 255);
  KIV::uint8 bytes[4] = {};
  DB::GetColorBytes(bytes, CObjectId("RED"));
  EXPECT_EQ(bytes[1], 10);
  EXPECT_EQ(bytes[3], 255);
  // An unknown colour gives 0, not a negative number, so the result cannot be used to test whether
  // the colour exists.
  EXPECT_EQ(DB::GetColorIndex(CObjectId("NONE")), 0);
}

}  // namespace db_profile_tests
