// The record formats: defaults of a record that has only its key, every column read, and the
// nested lists of rosters, set-ups, button lists and championships.
#include <functional>
#include <string>

#include "db/DBLookups.h"
#include "db/Tables.h"
#include "db/tests/DbTestSupport.h"

namespace db_record_tests {

// Feeds short XML texts to the DB tables and compares the records that come out with what the text
// held or left out. Each test builds its own tables, fills them through Load, which the fixture
// supplies, and then takes a record by key or by index. The load is asserted first, because a
// record can only be judged once its text has been read. Nested entries are checked for count
// before they are indexed, and lower-case twins of the element names are mixed in to prove that
// matching is by exact case.
class RecordTest : public dbtest::DbFolderTest {};

// One row of the defaults test. The record types differ, so a row hides its type behind a base
// pointer and a void pointer, which lets a single loop serve them. The compiler cannot check the
// pairing: the type that check casts to must be the record type of the list that make creates.
struct DefaultCase {
  const char* name;
  // Returns a new table that the caller owns; the loop deletes it.
  std::function<DB::ContentListBase*()> make;
  // The key must be K, since the loop looks the record up by that text. Where the key sits depends
  // on the format: a Key attribute, a Key child or, for the vehicle entity, Vehicle_Key.
  const char* element;  // a record with its key only
  std::function<void(const void*)> check;
};

// Each table reads a record that has nothing but its key; the members must hold their defaults.
TEST_F(RecordTest, DefaultsOfARecordWithOnlyItsKey) {
  // A default-constructed id is what an absent key column must equal. Some checks capture it by
  // reference, so it has to outlive the loop over the cases.
  const CObjectId none;
  const DefaultCase cases[] = {
      {"rider", [] { return new DB::PilotList; }, R"(<Pilot Key="K"/>)",
       [&](const void* r) {
         const auto* p = static_cast<const DB::IPilot*>(r);
         EXPECT_TRUE(p->IsAvailable());
         // An absent number reads as -1, which differs from a number column with unreadable text:
         // that gives 0, as the rider test shows.
         EXPECT_EQ(p->GetNumber(), -1);
         EXPECT_EQ(p->GetPerformance(), -1);
         EXPECT_EQ(p->GetXLastId(), -1);
         EXPECT_EQ(p->GetTeamId(), none);
         EXPECT_TRUE(p->GetPictureImage().IsEmpty());
       }},
      {"roster", [] { return new DB::RosterList; }, R"(<Roster Key="K"/>)",
       [](const void* r) {
         const auto* roster = static_cast<const DB::IRoster*>(r);
         // The total is a column of its own and is not derived from the entries: a roster without
         // entries still reports 16 while its count is 0.
         EXPECT_EQ(roster->GetTotalParticipantCount(), 16);
         EXPECT_EQ(roster->GetCount(), 0u);
         EXPECT_EQ(roster->GetAt(0), nullptr);
       }},
      {"set-up", [] { return new DB::IdealSettingsList; }, R"(<IdealSettings Key="K"/>)",
       [](const void* r) { EXPECT_EQ(static_cast<const DB::IIdealSettings*>(r)->GetCount(), 0u); }},
      {"category", [] { return new DB::CategoryList; }, R"(<Category Key="K"/>)",
       [&](const void* r) {
         const auto* c = static_cast<const DB::Category*>(r);
         EXPECT_TRUE(c->m_Available);
         EXPECT_EQ(c->m_XLastId, -1);
         EXPECT_FALSE(c->m_PreferPicNumber);
         EXPECT_EQ(c->m_Championship, none);
         EXPECT_TRUE(c->m_LogoBig.IsEmpty());
       }},
      {"AI difficulty", [] { return new DB::AiDifficultyList; }, R"(<AiDifficulty><Key>K</Key></AiDifficulty>)",
       [](const void* r) { EXPECT_EQ(static_cast<const DB::AiDifficulty*>(r)->m_Value, -1); }},
      {"auto-brake preset", [] { return new DB::AutoBrakesPresetList; },
       R"(<AutoBrakesPreset><Key>K</Key></AutoBrakesPreset>)",
       [](const void* r) { EXPECT_EQ(static_cast<const DB::AutoBrakesPreset*>(r)->m_Value, -1); }},
      {"bike-damage preset", [] { return new DB::BikeDamagePresetList; },
       R"(<BikeDamagePreset><Key>K</Key></BikeDamagePreset>)",
       [](const void* r) {
         const auto* d = static_cast<const DB::BikeDamagePreset*>(r);
         EXPECT_EQ(d->m_ImpulseMultiplier, -1.0f);
         EXPECT_EQ(d->m_GraphicsMultiplier, -1.0f);
       }},
      {"vehicle entity", [] { return new DB::GameEntityVehicleList; }, R"(<GameEntityVehicle Vehicle_Key="K"/>)",
       [&](const void* r) {
         const auto* v = static_cast<const DB::GameEntityVehicle*>(r);
         EXPECT_EQ(v->m_AudioKit, none);
         EXPECT_EQ(v->m_GraphicEntity, none);
       }},
      {"championship", [] { return new DB::ChampionshipList; }, R"(<Championship Key="K"><WeekendConf/></Championship>)",
       [&](const void* r) {
         const auto* c = static_cast<const DB::Championship*>(r);
         // An ASSERT inside a check leaves only that lambda, so the loop still goes on to delete
         // the table. It is needed here because the next line indexes the first weekend.
         ASSERT_EQ(c->m_Weekends.Count(), 1);
         EXPECT_EQ(c->m_Weekends[0]->m_MaxLaps, 3);
         EXPECT_EQ(c->m_WeekendSessionsSequence, none);
       }},
      {"button list", [] { return new DB::ButtonListGroup; }, R"(<ButtonList Key="K"><Button/></ButtonList>)",
       [](const void* r) {
         const auto* list = static_cast<const DB::ButtonList*>(r);
         ASSERT_EQ(list->m_Buttons.Count(), 1);
         // An empty Button element still makes a button, and that button is hidden until a Visible
         // column says otherwise.
         EXPECT_FALSE(list->m_Buttons[0]->m_Visible);
         EXPECT_STREQ(list->m_Buttons[0]->m_State.c_str(), "DEFAULT");
       }},
      {"package entry", [] { return new DB::DataContentList; }, R"(<DataContent Key="K"/>)",
       [](const void* r) { EXPECT_EQ(static_cast<const DB::DataContent*>(r)->m_OrderIndex, -1); }},
  };
  for (const DefaultCase& c : cases) {
    // Adds the row's name to a failure message, since the failing line alone does not tell which
    // row was running.
    SCOPED_TRACE(c.name);
    DB::ContentListBase* table = c.make();
    ASSERT_TRUE(Load(*table, c.element));
    // The lookup goes through the base class and gives an untyped pointer, which the row's check
    // casts back.
    void* record = table->FindRecordPtr(CObjectId("K"));
    ASSERT_NE(record, nullptr);
    c.check(record);
    // Comes after the check, because the record was obtained from this table.
    delete table;
  }
}

TEST_F(RecordTest, RiderReadsEveryColumn) {
  DB::PilotList riders;
  // Columns may be attributes or children: IsAvailable_Val is an attribute here, while the other
  // columns of P1 are child elements. P2 exists only for its number text that cannot be parsed.
  ASSERT_TRUE(Load(riders, R"(<Pilot Key="P1" IsAvailable_Val="No">
      <XLastId_Val>71</XLastId_Val><Performance_Val>80</Performance_Val><Team_Key>TEAM</Team_Key>
      <Vehicle_Key>BIKE</Vehicle_Key><Nation_Key>NAT</Nation_Key><Number_Val>23</Number_Val>
      <UI_CompleteName_Txt entry="FULL" row="1"/><UI_Surname_Txt entry="SUR" row="2"/>
      <UI_ShortName_Txt entry="SHORT" row="3"/><UI_PilotPic_Img>pic.dds</UI_PilotPic_Img>
      <UI_PilotBike_Img>bike.dds</UI_PilotBike_Img><UI_RidersBikeSmall_Img>small.dds</UI_RidersBikeSmall_Img>
    </Pilot><Pilot Key="P2"><XLastId_Val>abc</XLastId_Val></Pilot>)"));
  const DB::IPilot* p = riders.Find(CObjectId("P1"));
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->IsAvailable());
  EXPECT_EQ(p->GetXLastId(), 71);
  EXPECT_EQ(p->GetPerformance(), 80);
  EXPECT_EQ(p->GetTeamId(), CObjectId("TEAM"));
  EXPECT_EQ(p->GetVehicleId(), CObjectId("BIKE"));
  EXPECT_EQ(p->GetNationId(), CObjectId("NAT"));
  EXPECT_EQ(p->GetNumber(), 23);
  // A text column holds a reference, not the text itself: the entry attribute becomes the key and
  // the row attribute the row.
  EXPECT_EQ(p->GetCompleteName().GetKey(), CObjectId("FULL"));
  EXPECT_EQ(p->GetSurname().GetRow(), 2);
  EXPECT_EQ(p->GetShortName().GetKey(), CObjectId("SHORT"));
  EXPECT_STREQ(p->GetPictureImage().c_str(), "pic.dds");
  EXPECT_STREQ(p->GetBikeImage().c_str(), "bike.dds");
  EXPECT_STREQ(p->GetRidersBikeSmallImage().c_str(), "small.dds");
  EXPECT_EQ(riders.Find(CObjectId("P2"))->GetXLastId(), 0) << "a text that is no number reads as 0";
  // Both lookups must reach the same record, so the pointers are compared and not just the values.
  // The riders hold 71 and 0, so 5 matches neither.
  EXPECT_EQ(riders.FindByXLastId(71), p);
  EXPECT_EQ(riders.FindByXLastId(5), nullptr);
}

// Bools take yes/true/no/false in any case; any other text is not taken and the default stays.
TEST_F(RecordTest, BoolColumns) {
  // The same text goes into two columns with opposite defaults, available true and picture number
  // false. This tells a text that was read from one that was ignored: "maybe" leaves true in the
  // first and false in the second.
  const struct {
    const char* text;
    bool available;
  } cases[] = {{"no", false}, {"FALSE", false}, {"Yes", true}, {"maybe", true}, {"", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh table for each row, so that index 0 is the record of this row.
    DB::CategoryList categories;
    ASSERT_TRUE(Load(categories, std::string("<Category Key=\"C\" IsAvailable_Val=\"") + c.text +
                                     "\"><UI_PreferPicNumber_Val>" + c.text + "</UI_PreferPicNumber_Val></Category>"));
    const DB::Category* category = categories.GetAt(0);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->m_Available, c.available);
    // Works out the second column from the row: "no" and "FALSE" give false by the first branch,
    // "Yes" gives true by its capital Y, and "maybe" and the empty text fall back to false. A new
    // row with a true value must therefore also start with a capital Y.
    EXPECT_EQ(category->m_PreferPicNumber, !c.available ? false : (c.text[0] == 'Y'));
  }
}

TEST_F(RecordTest, CategoryReadsEveryColumn) {
  DB::CategoryList categories;
  ASSERT_TRUE(Load(categories, R"(<Category Key="MX1"><XLastId_Val>4</XLastId_Val><GameSpyName_Val>mx1</GameSpyName_Val>
      <Championship_Key>CHAMP</Championship_Key><UI_Name_Txt entry="N" row="0"/><UI_Description_Txt entry="D" row="0"/>
      <UI_Engines_Txt entry="E" row="1"/><UI_CategoryLogo_Img>l</UI_CategoryLogo_Img>
      <UI_CategoryLogoOfficial_Img>o</UI_CategoryLogoOfficial_Img><UI_CategoryLogoCustom_Img>c</UI_CategoryLogoCustom_Img>
      <UI_CategoryLogoSmall_Img>s</UI_CategoryLogoSmall_Img><UI_CategoryLogoBig_Img>b</UI_CategoryLogoBig_Img>
      <UI_PreferPicNumber_Val>true</UI_PreferPicNumber_Val><LastYearPilotChampion_Key>P1</LastYearPilotChampion_Key>
      </Category>)"));
  const DB::Category* c = categories.GetAt(0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_XLastId, 4);
  EXPECT_STREQ(c->m_OnlineServiceName.c_str(), "mx1");
  EXPECT_EQ(c->m_Championship, CObjectId("CHAMP"));
  EXPECT_EQ(c->m_Engines.GetRow(), 1);
  // Each logo column holds a different letter, so joining them in a fixed order shows at once if
  // two columns were swapped. The first is wrapped in std::string because two plain char pointers
  // cannot be added.
  EXPECT_EQ(std::string(c->m_Logo.c_str()) + c->m_LogoOfficial.c_str() + c->m_LogoCustom.c_str() + c->m_LogoSmall.c_str() +
                c->m_LogoBig.c_str(),
            "locsb");
  EXPECT_TRUE(c->m_PreferPicNumber);
  EXPECT_EQ(c->m_LastYearPilotChampion, CObjectId("P1"));
}

TEST_F(RecordTest, RosterEntriesAndLookups) {
  DB::RosterList rosters;
  // The entries that count are A, B, C and A again. The comment, the lower-case rosteritem and the
  // Other element between them must neither add an entry nor end the list.
  ASSERT_TRUE(Load(rosters, R"(<Roster Key="R"><TotalParticipantCount_Val>12</TotalParticipantCount_Val>
      <RosterItem Pilot_Key="A" Fixed_Val="yes"/><!-- between --><rosteritem Pilot_Key="X"/><Other Pilot_Key="Y"/>
      <RosterItem Pilot_Key="B"/><RosterItem Pilot_Key="C" Fixed_Val="true"/><RosterItem Pilot_Key="A"/></Roster>)"));
  const DB::IRoster* roster = rosters.Find(CObjectId("R"));
  ASSERT_NE(roster, nullptr);
  EXPECT_EQ(roster->GetTotalParticipantCount(), 12);
  ASSERT_EQ(roster->GetCount(), 4u) << "only exact \"RosterItem\" children, duplicates kept";
  EXPECT_EQ(roster->IndexOf(CObjectId("C")), 2);
  // A result of 0 is thus ambiguous; Find, which gives null for an absent rider, tells the two
  // apart.
  EXPECT_EQ(roster->IndexOf(CObjectId("Z")), 0) << "absent, the same as the first";
  EXPECT_EQ(roster->Find(CObjectId("Z")), nullptr);
  // The first A has Fixed_Val set and the last one has no such column.
  EXPECT_TRUE(roster->Find(CObjectId("A"))->IsFixed()) << "the first entry of a repeated rider";
  EXPECT_EQ(roster->GetAt(4), nullptr);
  // The cast gives the largest unsigned index. A bounds check that added one to it would wrap to 0
  // and let it pass.
  EXPECT_EQ(roster->GetAt(static_cast<KIV::uint32>(-1)), nullptr);
}

TEST_F(RecordTest, SetUpPairs) {
  DB::IdealSettingsList setups;
  ASSERT_TRUE(Load(setups, R"(<IdealSettings Key="S"><UI_Name_Txt entry="SETUP" row="0"/>
      <IdealSettingPair Key="FrontTyres" Value_Val="3" AIValue_Val="4"/><IdealSettingPair Key="RearTyres" Value_Val="5"/>
      </IdealSettings><IdealSettings Key="ONLY_FRONT"><IdealSettingPair Key="FrontTyres" Value_Val="9"/></IdealSettings>)"));
  const DB::IIdealSettings* setup = setups.Find(CObjectId("S"));
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->GetName().GetKey(), CObjectId("SETUP"));
  ASSERT_EQ(setup->GetCount(), 2u);
  EXPECT_EQ(setup->GetAt(0)->GetAIValue(), 4);
  EXPECT_EQ(setup->GetAt(1)->GetAIValue(), -1);
  KIV::int32 front = 0, rear = 0;
  // Picks the pairs by their keys and takes the Value_Val column: 3 for the front, not the AI
  // value 4 of the same pair.
  ReadFrontAndRearTyres(setup, front, rear);
  EXPECT_EQ(front, 3);
  EXPECT_EQ(rear, 5);
  // Clears the 3 and 5 of the first call, so that what follows shows the effect of the second call
  // alone.
  front = rear = 0;
  ReadFrontAndRearTyres(setups.Find(CObjectId("ONLY_FRONT")), front, rear);
  EXPECT_EQ(front, 9);
  EXPECT_EQ(rear, 0) << "an absent pair leaves its output";
  // A null set-up is accepted and changes nothing, so the 9 from the call before remains.
  ReadFrontAndRearTyres(nullptr, front, rear);
  EXPECT_EQ(front, 9);
}

TEST_F(RecordTest, ChampionshipKeepsItsWeekendOrder) {
  DB::ChampionshipList championships;
  // B stands before A, so a list sorted by key would fail the checks below. The name element
  // between the two weekends must not cut the list short.
  ASSERT_TRUE(Load(championships, R"(<Championship Key="C" WeekendSessionsSequence_Key="SEQ">
      <WeekendConf Weekend_Key="B" MaxLaps_Val="6" WeekendSessionCalendar="CAL"/><weekendconf Weekend_Key="X"/>
      <UI_Name_Txt entry="CHAMP" row="0"/><WeekendConf Weekend_Key="A"/></Championship>)"));
  const DB::Championship* c = championships.GetAt(0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_Name.GetKey(), CObjectId("CHAMP"));
  EXPECT_EQ(c->m_WeekendSessionsSequence, CObjectId("SEQ"));
  ASSERT_EQ(c->m_Weekends.Count(), 2);
  EXPECT_EQ(c->m_Weekends[0]->m_Key, CObjectId("B"));
  EXPECT_EQ(c->m_Weekends[0]->m_MaxLaps, 6);
  EXPECT_EQ(c->m_Weekends[0]->m_WeekendSessionCalendar, CObjectId("CAL"));
  EXPECT_EQ(c->m_Weekends[1]->m_Key, CObjectId("A"));
}

TEST_F(RecordTest, PresetAndEntityColumns) {
  DB::AiDifficultyList difficulties;
  ASSERT_TRUE(Load(difficulties, R"(<AiDifficulty Key="ATTR"><UI_Text_Txt entry="EASY" row="0"/>
      <DifficultyValue_Val>2</DifficultyValue_Val></AiDifficulty>)"));
  // Taken by index, since a record that ends up with an empty key cannot be found by the key in
  // its text.
  EXPECT_EQ(difficulties.GetAt(0)->m_Key, CObjectId()) << "the key is a child, never the attribute";
  EXPECT_EQ(difficulties.GetAt(0)->m_Value, 2);

  DB::BikeDamagePresetList damages;
  ASSERT_TRUE(Load(damages, R"(<BikeDamagePreset><Key>D</Key><ImpulseMultiplier_Val>0.5</ImpulseMultiplier_Val>
      <GraphicsMultiplier_Val>2.25</GraphicsMultiplier_Val></BikeDamagePreset>)"));
  // 0.5 and 2.25 have exact binary forms, so comparing floats for equality is sound here.
  EXPECT_EQ(damages.GetAt(0)->m_ImpulseMultiplier, 0.5f);
  EXPECT_EQ(damages.GetAt(0)->m_GraphicsMultiplier, 2.25f);

  DB::GameEntityVehicleList vehicles;
  ASSERT_TRUE(Load(vehicles, R"(<GameEntityVehicle Vehicle_Key="V" GfxKiv_VehicleEntity_Key="GFX" AudioKit_Key="KIT"
      PhysicsProperties_Key="PHYS"/>)"));
  const DB::GameEntityVehicle* v = vehicles.GetAt(0);
  EXPECT_EQ(v->m_GraphicEntity, CObjectId("GFX"));
  EXPECT_EQ(v->m_AudioKit, CObjectId("KIT"));
  EXPECT_EQ(v->m_PhysicsProperties, CObjectId("PHYS"));

  DB::GameEntityTeamList teams;
  // The Pilot_Key is a decoy: the record's key must come from Team_Key, whatever other key columns
  // the element carries.
  ASSERT_TRUE(Load(teams, R"(<GameEntityTeam Team_Key="T" GfxKiv_TeamEntity_Key="GT" Pilot_Key="WRONG"/>)"));
  EXPECT_EQ(teams.GetAt(0)->m_Key, CObjectId("T"));
  EXPECT_EQ(teams.GetAt(0)->m_GraphicEntity, CObjectId("GT"));
}

TEST_F(RecordTest, ButtonColumnsAndLowerCaseButtons) {
  DB::ButtonListGroup lists;
  ASSERT_TRUE(Load(lists, R"(<ButtonList Key="L"><Button><Name>Play</Name><Text entry="PLAY" row="0"/>
      <Image>play.dds</Image><Response>EXIT_TO_PLAY</Response><Visible>yes</Visible><State>LOCKED</State>
      <Description entry="D" row="1"/><LongDescription entry="LD" row="2"/></Button><button><Name>x</Name></button>
      </ButtonList>)"));
  const DB::ButtonList* list = lists.GetAt(0);
  ASSERT_EQ(list->m_Buttons.Count(), 1) << "a \"button\" child is no button";
  const DB::Button* b = list->m_Buttons[0];
  EXPECT_STREQ(b->m_Name.c_str(), "Play");
  EXPECT_EQ(b->m_Text.GetKey(), CObjectId("PLAY"));
  EXPECT_STREQ(b->m_Image.c_str(), "play.dds");
  EXPECT_STREQ(b->m_Response.c_str(), "EXIT_TO_PLAY");
  EXPECT_TRUE(b->m_Visible);
  EXPECT_STREQ(b->m_State.c_str(), "LOCKED");
  // The three text columns use rows 0, 1 and 2, so a 2 here proves that LongDescription was not
  // filled from Text or Description.
  EXPECT_EQ(b->m_LongDescription.GetRow(), 2);
}

}  // namespace db_record_tests
