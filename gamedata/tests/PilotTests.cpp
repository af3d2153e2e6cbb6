// The custom rider (new-rider values, names, pictures, reflected fields) and the rider lookups over the
// database and the registered dynamic riders, with the team, roster and category questions on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/DBLookups.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/tests/IdLists.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/common/RaceMemberRosters.h"
#include "db/records/KitRecords.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/profile/DynamicPilot.h"

namespace {

using namespace GameData;

using gamedatatest::Id;
using gamedatatest::Ids;
using gamedatatest::ToVector;

// Turns a missing text into an empty string, as building a std::u16string from a null pointer is
// not allowed. A comparison with an empty string therefore accepts both cases.
std::u16string Literal(const TextLib::TextEntry& entry) {
  const char16_t* text = entry.GetText(nullptr);
  return text != nullptr ? std::u16string(text) : std::u16string();
}

class PilotDatabaseTest : public dbtest::DbFolderTest {
 protected:
  // The base fixture comes first because it prepares the folder, and the tables must all be
  // written before the database is created and loaded from it.
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    // T_A comes first on purpose: a new custom rider takes the first team. T_C has no picture.
    WriteTable("Data/DB/DB_Teams.xml", R"(<Team Key="T_A"><UI_BikeSmall_Img>Teams/A_Small.dds</UI_BikeSmall_Img></Team>
      <Team Key="T_B"><UI_BikeSmall_Img>Teams/B_Small.dds</UI_BikeSmall_Img></Team><Team Key="T_C"/>)");
    WriteTable("Data/DB/DB_Nations.xml", R"(<Nation Key="N_1"/><Nation Key="N_2"/>)");
    WriteTable("Data/DB/MyZE/DB_Portraits.xml", R"(<Portrait Key="P_1"><UI_Image_Img>Portraits/P1.dds</UI_Image_Img></Portrait>)");
    WriteTable("Data/DB/MyZE/DB_Fonts.xml", R"(<Font Key="F_1"><TextureName>Block</TextureName></Font>)");
    Write("Data/DB/MyZE/DB_MyRQDefaults.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<MyRQDefaults><Key>CUSTOM_PILOT</Key><FontRoot>MyZE/Fonts</FontRoot></MyRQDefaults>
)");
    WriteTable("Data/DB/DB_Pilots.xml", R"(<Pilot Key="P_ONE"><Team_Key>T_A</Team_Key><Vehicle_Key>V_A</Vehicle_Key></Pilot>
      <Pilot Key="P_TWO"><Team_Key>T_A</Team_Key></Pilot><Pilot Key="P_THREE"><Team_Key>T_B</Team_Key></Pilot>
      <Pilot Key="P_FOUR"><Team_Key>T_C</Team_Key></Pilot>)");
    WriteTable("Data/DB/DB_Vehicles.xml", R"(<Vehicle Key="V_A"/>)");
    // The row order matters. P_TWO and P_ONE share 0.5, with P_TWO listed first, and P_GONE has no
    // rider record, so it can appear in no result.
    WriteTable("Data/DB/Career/DB_CareerPilotPerformanceLevels.xml", R"(
      <CareerPilotPerformanceLevel><Pilot_Key>P_TWO</Pilot_Key><Performance_Val>0.5</Performance_Val></CareerPilotPerformanceLevel>
      <CareerPilotPerformanceLevel><Pilot_Key>CUSTOM_PILOT</Pilot_Key><Performance_Val>0.9</Performance_Val></CareerPilotPerformanceLevel>
      <CareerPilotPerformanceLevel><Pilot_Key>P_ONE</Pilot_Key><Performance_Val>0.5</Performance_Val></CareerPilotPerformanceLevel>
      <CareerPilotPerformanceLevel><Pilot_Key>P_THREE</Pilot_Key><Performance_Val>0.99</Performance_Val></CareerPilotPerformanceLevel>
      <CareerPilotPerformanceLevel><Pilot_Key>P_GONE</Pilot_Key><Performance_Val>0.7</Performance_Val></CareerPilotPerformanceLevel>)");
    WriteTable("Data/DB/Career/DB_CareerTeams.xml", R"(<CareerTeam Team_Key="T_B"/>)");
    WriteTable("Data/DB/DB_Categories.xml", R"(<Category Key="MX1"/><Category Key="MX2"/>)");
    // The order of the entries and their fixed marks decide the random roster test: P_THREE is not
    // fixed in R_1 but leads R_2, where P_ONE comes second.
    WriteTable("Data/DB/DB_Rosters.xml", R"(<Roster Key="R_1"><RosterItem Pilot_Key="P_ONE" Fixed_Val="yes"/>
        <RosterItem Pilot_Key="P_TWO" Fixed_Val="yes"/><RosterItem Pilot_Key="P_THREE" Fixed_Val="no"/></Roster>
      <Roster Key="R_2"><RosterItem Pilot_Key="P_THREE" Fixed_Val="yes"/><RosterItem Pilot_Key="P_ONE" Fixed_Val="yes"/></Roster>
      <Roster Key="R_3"><RosterItem Pilot_Key="P_FOUR" Fixed_Val="yes"/></Roster>)");
    WriteTable("Data/DB/DB_GameModeCategoryRosters.xml", R"(
      <GameModeCategoryRoster GameMode_Key="Official_Championship" Category_Key="MX1" Roster_Key="R_1"/>
      <GameModeCategoryRoster GameMode_Key="Official_Championship" Category_Key="MX2" Roster_Key="R_3"/>
      <GameModeCategoryRoster GameMode_Key="QR" Category_Key="MX2" Roster_Key="R_2"/>)");
    WriteTable("Data/DB/DB_RosterForRaceMembersByCategory.xml", R"(<RosterForRaceMembersByCategory Category_Key="MX1">
      <RosterForRaceMembers CheckOnTeam_Val="yes"><Roster_Key>R_1</Roster_Key></RosterForRaceMembers>
      <RosterForRaceMembers CheckOnTeam_Val="yes"><Roster_Key>R_2</Roster_Key></RosterForRaceMembers>
      <RosterForRaceMembers CheckOnTeam_Val="no"><Roster_Key>R_3</Roster_Key></RosterForRaceMembers>
      </RosterForRaceMembersByCategory>)");
    // Limits the field to 2, which is what makes the place of a rider among the fixed entries
    // count.
    Write("Data/DB/DB_Globals.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<Globals><RaceMaxMembersCount>2</RaceMaxMembersCount></Globals>
)");
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
  }
  void TearDown() override {
    ClearRegistry();
    // The registry is shared by the whole process, so an array left in it would change the lookups
    // of the tests that follow.
    EXPECT_EQ(GetDynamicPilotArrayCount(), 0);
    dbtest::DbFolderTest::TearDown();
  }
  void ClearRegistry() {
    for (PilotArray* array : m_registered) UnregisterDynamicPilotArray(array);
    m_registered.clear();
  }
  // Registers the array and notes it, so that the fixture can undo it even if the test stops
  // early.
  void Register(PilotArray* array) {
    RegisterDynamicPilotArray(array);
    m_registered.push_back(array);
  }

  std::vector<PilotArray*> m_registered;
};

TEST_F(PilotDatabaseTest, ANewCustomRider) {
  DynamicPilot pilot;
  EXPECT_EQ(pilot.GetId(), Id("CUSTOM_PILOT"));
  EXPECT_TRUE(pilot.IsAvailable());
  EXPECT_EQ(pilot.GetPerformance(), 0);
  EXPECT_EQ(pilot.GetXLastId(), 16777215);
  EXPECT_STREQ(pilot.GetBikeImage().c_str(), "");
  // Nation, team and portrait are each the first record of their table.
  EXPECT_EQ(pilot.GetNationId(), Id("N_1"));
  EXPECT_EQ(pilot.GetTeamId(), Id("T_A"));
  EXPECT_STREQ(pilot.GetRidersBikeSmallImage().c_str(), "Teams/A_Small.dds") << "the first team's picture";
  EXPECT_EQ(pilot.Portrait, Id("P_1"));
  EXPECT_STREQ(pilot.GetPictureImage().c_str(), "Portraits/P1.dds");
  EXPECT_STREQ(pilot.GetPortraitImage().c_str(), "Portraits/P1.dds");
  EXPECT_TRUE(pilot.GetVehicleId().IsEmpty());
  EXPECT_TRUE(pilot.GetNullId().IsEmpty());
  EXPECT_EQ(pilot.GetNumber(), 0);
  // An unknown portrait empties the picture, while an unknown team below leaves the old bike
  // picture in place.
  pilot.SetPortrait(Id("P_NONE"));
  EXPECT_STREQ(pilot.GetPictureImage().c_str(), "") << "no portrait: an empty string";
  pilot.SetTeamKey(Id("T_NONE"));
  EXPECT_STREQ(pilot.GetRidersBikeSmallImage().c_str(), "Teams/A_Small.dds") << "unknown team: kept";
  pilot.SetTeamKey(Id("T_B"));
  EXPECT_STREQ(pilot.GetRidersBikeSmallImage().c_str(), "Teams/B_Small.dds");
}

TEST_F(PilotDatabaseTest, NamesAndNumberPictures) {
  DynamicPilot pilot;
  pilot.SetName(u"Lena");
  EXPECT_EQ(Literal(pilot.GetNameText()), u"Lena");
  // The complete name needs both parts; a first name alone gives nothing.
  EXPECT_EQ(Literal(pilot.GetCompleteName()), u"") << "no surname yet";
  pilot.SetSurname(u"Harrow");
  EXPECT_EQ(Literal(pilot.GetCompleteName()), u"Lena Harrow");
  EXPECT_EQ(Literal(pilot.GetSurname()), u"Harrow");
  // Clearing the surname has no effect on the texts already built from it, neither the surname nor
  // the complete name.
  pilot.SetSurname(u"");
  EXPECT_EQ(Literal(pilot.GetSurname()), u"Harrow") << "an empty field leaves its text";
  EXPECT_EQ(Literal(pilot.GetCompleteName()), u"Lena Harrow");
  pilot.SetNickName(u"Hawk");
  pilot.SetShortName(u"HAR");
  EXPECT_EQ(Literal(pilot.GetNickNameText()), u"Hawk");
  EXPECT_EQ(Literal(pilot.GetShortName()), u"HAR");

  // Longer than the field on purpose: of the 70 characters, 63 are kept and the rest is cut off.
  const std::u16string seventy(70, u'x');
  pilot.SetName(seventy.c_str());
  EXPECT_EQ(std::u16string(pilot.Name), std::u16string(63, u'x'));

  // Without a font the pictures stay as they were; with one, two digits at least.
  pilot.SetRaceNumber(7);
  EXPECT_STREQ(pilot.GetNumberImage().c_str(), "");
  // The number 7 was set before there was a font, so choosing the font must build the pictures
  // too. The path is the font root, the texture name and the number; the small one adds Small to
  // the folder and _small to the file.
  pilot.SetFont(Id("F_1"));
  EXPECT_STREQ(pilot.GetNumberImage().c_str(), "MyZE/Fonts/Block_07.dds");
  EXPECT_STREQ(pilot.GetSmallNumberImage().c_str(), "MyZE/FontsSmall/Block_07_small.dds");
  // Two digits are a minimum, not a fixed width: 7 becomes 07, while 123 stays as it is.
  pilot.SetRaceNumber(123);
  EXPECT_STREQ(pilot.GetNumberImage().c_str(), "MyZE/Fonts/Block_123.dds");
  pilot.SetFont(Id("F_NONE"));
  pilot.SetRaceNumber(8);
  EXPECT_STREQ(pilot.GetNumberImage().c_str(), "MyZE/Fonts/Block_123.dds") << "unknown font: kept";
  EXPECT_EQ(pilot.GetNumber(), 8);
}

TEST_F(PilotDatabaseTest, CustomRidersShadowDatabaseRiders) {
  DynamicPilot edited;
  // Takes the key of a database rider but another team, so each lookup shows which of the two it
  // used.
  edited.Key = Id("P_ONE");
  edited.SetTeamKey(Id("T_C"));
  DynamicPilot remote;
  remote.Key = Id("REMOTE_CUSTOM_PILOT3");
  PilotArray profile;
  // A registered array may hold null entries, and the lookups must step over them.
  profile.PushBack(nullptr);
  profile.PushBack(&edited);
  PilotArray online;
  online.PushBack(&remote);

  EXPECT_NE(FindPilot(Id("P_ONE")), nullptr);
  EXPECT_EQ(FindPilot(Id("REMOTE_CUSTOM_PILOT3")), nullptr);
  Register(&profile);
  Register(&online);
  EXPECT_EQ(FindPilot(Id("P_ONE")), &edited);
  // Lookup by position goes through the database order, yet returns the custom rider that has the
  // same key.
  EXPECT_EQ(GetPilotAt(0), &edited) << "the player's edit of the database rider";
  EXPECT_EQ(FindPilot(Id("REMOTE_CUSTOM_PILOT3")), &remote);
  EXPECT_EQ(GetPilotTeamId(Id("P_ONE")), Id("T_C"));

  KIV::CGrowableArray<CObjectId> pilots;
  CollectTeamPilots(Id("T_C"), &pilots);
  // The edit moved P_ONE from T_A to T_C, so it now counts there beside P_FOUR.
  EXPECT_EQ(ToVector(pilots), Ids({"P_ONE", "P_FOUR"}));
  CollectTeamPilots(Id("T_C"), nullptr);

  UnregisterDynamicPilotArray(&online);
  // Keeps the fixture's list in step with the registry, where online was the last array added.
  m_registered.pop_back();
  EXPECT_EQ(FindPilot(Id("REMOTE_CUSTOM_PILOT3")), nullptr) << "gone with its array";
  UnregisterDynamicPilotArray(&online);  // absent: nothing
  EXPECT_EQ(GetDynamicPilotArrayCount(), 1);
  ClearRegistry();
  EXPECT_NE(FindPilot(Id("P_ONE")), &edited);
  EXPECT_EQ(GetPilotTeamId(Id("P_ONE")), Id("T_A"));
  // Four riders take the positions 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(GetPilotAt(4), nullptr);
  EXPECT_TRUE(GetPilotTeamId(Id("P_NONE")).IsEmpty());

  // The array still holds the riders of T_C; the result shows that collecting replaces the old
  // content.
  CollectTeamPilots(Id("T_A"), &pilots);
  EXPECT_EQ(ToVector(pilots), Ids({"P_ONE", "P_TWO"}));
  // Team records name no vehicle here. V_A comes from P_ONE, a rider of the team.
  EXPECT_EQ(GetTeamVehicleId(Id("T_A")), Id("V_A"));
  EXPECT_NE(FindTeamVehicle(Id("T_A")), nullptr);
  EXPECT_TRUE(GetTeamVehicleId(Id("T_NONE")).IsEmpty());
}

TEST_F(PilotDatabaseTest, RostersTeamsAndCategories) {
  KIV::CGrowableArray<CObjectId> teams;
  CollectRosterTeams(Id("Official_Championship"), Id("MX1"), teams);
  EXPECT_EQ(ToVector(teams), Ids({"T_A", "T_B"})) << "two riders of T_A: the team once";
  EXPECT_EQ(CountOfficialRosterTeams(Id("MX1")), 2);
  // The array still holds two teams from the call above, so an unknown category must empty it.
  CollectRosterTeams(Id("Official_Championship"), Id("MX9"), teams);
  EXPECT_TRUE(teams.IsEmpty());
  EXPECT_EQ(CountRosterTeams(Id("QR"), Id("MX2")), 2);
  EXPECT_EQ(FindOfficialChampionshipCategoryOfTeam(Id("T_C")), Id("MX2"));
  // The game mode matters: T_A is in MX2 here through R_2, but in MX1 when no mode is given.
  EXPECT_EQ(FindCategoryOfTeamInGameMode(Id("QR"), Id("T_A")), Id("MX2"));
  EXPECT_TRUE(FindOfficialChampionshipCategoryOfTeam(Id("T_NONE")).IsEmpty());
  EXPECT_EQ(FindCategoryOfTeam(Id("T_C")), Id("MX2"));
  EXPECT_TRUE(FindCategoryOfTeam(Id("T_NONE")).IsEmpty());
  ASSERT_NE(FindCategoryRecordOfTeam(Id("T_A")), nullptr);
  EXPECT_EQ(FindCategoryRecordOfTeam(Id("T_A"))->m_Key, Id("MX1"));
  ASSERT_NE(FindCategoryRecordOfTeamInGameMode(Id("QR"), Id("T_A")), nullptr);
  EXPECT_EQ(FindCategoryRecordOfTeamInGameMode(Id("QR"), Id("T_A"))->m_Key, Id("MX2"));
  EXPECT_EQ(FindOfficialChampionshipCategoryRecordOfTeam(Id("T_NONE")), nullptr);
  // Counts every entry of R_1, including P_THREE, which is not fixed.
  EXPECT_EQ(GetOfficialChampionshipRosterSize(Id("MX1")), 3);
  EXPECT_EQ(GetOfficialChampionshipRosterSize(Id("MX9")), 0);
  // R_1 brings T_A and T_B, but only T_B has a career team record.
  CollectCareerTeamsOfCategory(Id("MX1"), teams);
  EXPECT_EQ(ToVector(teams), Ids({"T_B"}));
  EXPECT_TRUE(IsTeamFixedInRoster(Id("T_A"), Id("R_1")));
  EXPECT_FALSE(IsTeamFixedInRoster(Id("T_B"), Id("R_1"))) << "its rider's entry is not fixed";
  EXPECT_FALSE(IsTeamFixedInRoster(Id("T_A"), Id("R_NONE")));
}

TEST_F(PilotDatabaseTest, TeamRidersByPerformance) {
  DynamicPilot custom;
  custom.SetTeamKey(Id("T_A"));
  PilotArray profile;
  profile.PushBack(&custom);
  Register(&profile);
  KIV::CGrowableArray<CObjectId> pilots;
  GetTeamPilotsByPerformance(Id("T_A"), &pilots, true);
  // Highest first: 0.9, then the two riders at 0.5 in the order of the performance table, not of
  // the rider table. P_THREE has 0.99 but rides for T_B, and P_GONE has no record.
  EXPECT_EQ(ToVector(pilots), Ids({"CUSTOM_PILOT", "P_TWO", "P_ONE"})) << "equal values keep the database order";
  // The flag decides whether the custom rider is included; the other riders keep their order.
  GetTeamPilotsByPerformance(Id("T_A"), &pilots, false);
  EXPECT_EQ(ToVector(pilots), Ids({"P_TWO", "P_ONE"}));
  GetTeamPilotsByPerformance(Id("T_A"), nullptr, true);
}

TEST_F(PilotDatabaseTest, RandomRaceRoster) {
  DynamicPilot custom;
  custom.SetTeamKey(Id("T_A"));
  PilotArray profile;
  profile.PushBack(&custom);
  Register(&profile);
  PlayerChoice choice;
  choice.CategoryId = Id("MX1");
  struct Case {
    const char* player;
    const char* rider;
    KIV::int32 state;
    const char* roster;  // "KEPT" when the choice keeps its roster
  };
  // P_ONE is fixed in R_1 (first) and R_2 (second); P_THREE only in R_2; P_FOUR in R_3. The custom
  // rider of team T_A may race R_1 and R_2 (a fixed T_A rider) and R_3 (no team check). With a field
  // of 2, a given rider must be the first fixed entry of the roster.
  const Case cases[] = {
      {"P_ONE", "P_NONE", 0, "R_1"},
      {"CUSTOM_PILOT", "P_NONE", 0, "R_1"},           // three kept, r = 0.2426: index 0
      {"CUSTOM_PILOT", "P_NONE", 7777777, "R_2"},     // r = 0.4477: index 1
      {"CUSTOM_PILOT", "P_NONE", 2024023770, "R_3"},  // r just below 1: the last, never past it
      {"P_THREE", "P_NONE", 0, "R_2"},
      {"P_FOUR", "P_NONE", 0, "R_3"},
      {"P_THREE", "P_FOUR", 0, "KEPT"},               // P_FOUR races no roster P_THREE can
      {"P_ONE", "P_ONE", 2024023770, "R_1"},          // second in R_2: only R_1 is kept
      {"P_ONE", "P_TWO", 0, "KEPT"},                  // second in R_1, absent from R_2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.player) + " " + c.rider + " " + std::to_string(c.state));
    choice.SetPilotId(0, Id(c.player));
    // Set again for each row, so that a row expecting KEPT cannot pass on the result of the row
    // before.
    choice.RosterId = Id("KEPT");
    // The generator state is changed through a reference, so each row works on a copy of its own
    // start value.
    KIV::int32 state = c.state;
    // The rows fit an index taken from r times the number of rosters kept: 0.2426 * 3 = 0.73 gives
    // index 0, and 0.4477 * 3 = 1.34 gives index 1.
    PickRandomRaceRoster(choice, state, Id(c.rider));
    EXPECT_EQ(choice.RosterId, Id(c.roster));
  }
  // An unknown category leaves the roster and the generator alone.
  choice.CategoryId = Id("MX9");
  KIV::int32 state = 5;
  PickRandomRaceRoster(choice, state, Id("P_ONE"));
  EXPECT_EQ(choice.RosterId, Id("KEPT"));
  EXPECT_EQ(state, 5);
}

// Stands in for the selections of a race: it reports a fixed category and records which roster it
// is given and how often.
class RosterSelections : public IRaceMemberRosterSelections {
 public:
  explicit RosterSelections(const char* category) : m_Category(category) {}
  // Returns a reference, so the category is held as a member and not built on each call.
  const CObjectId& GetCategory() const override { return m_Category; }
  const CObjectId& SetCurrentContext(const CObjectId& rosterKey) override {
    ++m_Calls;
    return m_Context = rosterKey;
  }
  CObjectId m_Category;
  CObjectId m_Context;
  int m_Calls = 0;
};

// Every listed roster can be drawn, and nothing else; without selections or entries nothing is set.
TEST_F(PilotDatabaseTest, RandomRosterForRaceMembers) {
  std::vector<CObjectId> drawn;
  // Each draw goes on from the state the last one left. The start value is fixed, so the 200 draws
  // are the same on every run and the test cannot fail by chance.
  KIV::int32 chain = 1;
  for (int draw = 0; draw < 200; ++draw) {
    RosterSelections selections("MX1");
    const KIV::int32 before = chain;
    SetRandomRosterForRaceMembers(&selections, chain);
    // Exactly one call per draw; with none, the empty context would be stored as a result.
    ASSERT_EQ(selections.m_Calls, 1) << draw;
    EXPECT_NE(chain, before) << "the generator advances";
    drawn.push_back(selections.m_Context);
  }
  for (const char* roster : {"R_1", "R_2", "R_3"}) {
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), Id(roster)), drawn.end()) << roster;
  }
  for (const CObjectId& roster : drawn) EXPECT_TRUE(roster == Id("R_1") || roster == Id("R_2") || roster == Id("R_3"));

  KIV::int32 state = 7;
  // MX2 has rosters for its game modes but no record in the table for race members, so there is
  // nothing to draw from.
  RosterSelections unknown("MX2");
  SetRandomRosterForRaceMembers(&unknown, state);
  EXPECT_EQ(unknown.m_Calls, 0);
  EXPECT_EQ(state, 7) << "no draw without a record";
  // Without selections the result has nowhere to go, and the generator must stay where it was.
  SetRandomRosterForRaceMembers(nullptr, state);
  EXPECT_EQ(state, 7);
}

}  // namespace
