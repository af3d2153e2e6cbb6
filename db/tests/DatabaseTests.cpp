// The database object: creation, the load order over a folder of table files, the lookups over it,
// and the named content handlers that the content loader reaches.
#include <string>

#include "app/content/ContentServices.h"
#include "db/ContentHandlers.h"
#include "db/DBLookups.h"
#include "db/Tables.h"
#include "db/tests/DbTestSupport.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"

namespace db_database_tests {

class DatabaseTest : public dbtest::DbFolderTest {
 public:
  // The tests' expected numbers come from these rows. P1 and P3 are fixed in the roster and P2 is
  // not. MAIN has two buttons in the common file and three in the platform's.
  void WriteSampleFolder() {
    WriteTable("Data/DB/DB_DataContents.xml", R"(<DataContent Key="PACK_ONE"><Name entry="PACK_ONE_NAME" row="0"/>
        <OrderIndex>2</OrderIndex></DataContent>)");
    WriteTable("Data/DB/DB_Pilots.xml", R"(<Pilot Key="P1"/><Pilot Key="P2"/><Pilot Key="P3"/>)");
    WriteTable("Data/DB/DB_Rosters.xml", R"(<Roster Key="R"><RosterItem Pilot_Key="P1" Fixed_Val="yes"/>
        <RosterItem Pilot_Key="P2"/><RosterItem Pilot_Key="P3" Fixed_Val="yes"/></Roster>)");
    // The two elements differ only in letter case and both set the same value, so names are
    // matched without regard to case and 12 replaces 8.
    WriteTable("Data/DB/DB_Globals.xml", "<RaceMaxMembersCount>8</RaceMaxMembersCount><racemaxmemberscount>12</racemaxmemberscount>");
    WriteTable("Data/DB/DB_ButtonLists.xml", R"(<ButtonList Key="MAIN"><Button/><Button/></ButtonList>
        <ButtonList Key="OPTIONS"><Button/></ButtonList>)");
    WriteTable("Data/DB/DB_ButtonListsPlatform.xml", R"(<ButtonList Key="MAIN"><Button/><Button/><Button/></ButtonList>)");
    WriteTable("Data/DB/DB_DisciplinaryFlagsIds.xml", "<DisciplinaryFlag_Key>BLUE</DisciplinaryFlag_Key>");
  }
};

TEST_F(DatabaseTest, NothingHappensWithoutADatabase) {
  // A precondition for the rest: a database left by an earlier test would make these checks
  // meaningless. Without one, the load calls do nothing and the lookups fall back to null, 0 and
  // -1.
  ASSERT_EQ(DB::GetDataBase(), nullptr);
  DB::LoadDataContents();
  DB::Load();
  DB::InitServices();
  EXPECT_EQ(DB::FindPilot(CObjectId("P1")), nullptr);
  EXPECT_EQ(DB::GetPilotCount(), 0);
  EXPECT_EQ(DB::GetRaceMaxMembersCount(), -1);
}

TEST_F(DatabaseTest, CreatedEmptyWithDefaultsAndMissingFilesLeaveIt) {
  DB::DataBaseMng* database = DB::CreateDataBase("Data\\DB\\");
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(DB::GetDataBase(), database);
  // The folder is kept exactly as passed, with its backslashes and the trailing one, although the
  // tests write their files with forward slashes.
  EXPECT_STREQ(database->GetFolder().c_str(), "Data\\DB\\");
  EXPECT_NE(database->m_pSharedRecord, nullptr);
  EXPECT_EQ(DB::CountRecords(*database->m_pPilotList), 0);
  DB::LoadDataContents();
  DB::Load();
  DB::InitServices();
  EXPECT_EQ(DB::GetPilotCount(), 0);
  EXPECT_EQ(DB::GetRaceMaxMembersCount(), -1) << "no DB_Globals.xml";
  // One less than the default members count of -1, so the missing value is carried through the
  // subtraction.
  EXPECT_EQ(DB::GetRaceMaxOpponentsCount(), -2);
}

TEST_F(DatabaseTest, LoadsTheFolderAndAnswersLookups) {
  WriteSampleFolder();
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  // This step reads only the package catalogue, and the other tables wait for Load. The checks
  // between the two calls hold that order.
  DB::LoadDataContents();
  EXPECT_EQ(DB::GetDataContentCount(), 1);
  EXPECT_EQ(DB::GetPilotCount(), 0) << "the catalogue comes first, alone";
  DB::Load();
  DB::InitServices();

  EXPECT_EQ(DB::GetPilotCount(), 3);
  EXPECT_EQ(DB::GetPilotIndex(CObjectId("P3")), 2);
  // An unknown rider gets 0, which is also the index of the first rider, so the index alone does
  // not tell whether the rider exists.
  EXPECT_EQ(DB::GetPilotIndex(CObjectId("NOBODY")), 0);
  EXPECT_EQ(DB::GetRaceMaxMembersCount(), 12) << "the later element wins";
  EXPECT_EQ(DB::GetRaceMaxOpponentsCount(), 11);
  EXPECT_EQ(DB::GetDisciplinaryFlagsIdCount(), 1);
  EXPECT_EQ(DB::GetDisciplinaryFlagsIdAt(0), CObjectId("BLUE"));

  // The platform's list replaced the common one of its key, at its place.
  const DB::ButtonListGroup& lists = *DB::GetDataBase()->m_pButtonListGroup;
  // Three lists were read from the two files, but MAIN is held once, so two records remain.
  ASSERT_EQ(DB::CountRecords(lists), 2);
  EXPECT_EQ(lists.GetAt(0)->m_Key, CObjectId("MAIN"));
  EXPECT_EQ(lists.GetAt(0)->m_Buttons.Count(), 3);
  EXPECT_EQ(DB::FindButtonList(CObjectId("OPTIONS"))->m_Buttons.Count(), 1);

  // Being listed is not enough: P2 is in the roster, but only riders with Fixed_Val="yes" count as
  // enabled.
  EXPECT_TRUE(DB::IsPilotEnabledInRoster(CObjectId("P1"), CObjectId("R")));
  EXPECT_FALSE(DB::IsPilotEnabledInRoster(CObjectId("P2"), CObjectId("R")));
  EXPECT_FALSE(DB::IsPilotEnabledInRoster(CObjectId("P1"), CObjectId("NO_ROSTER")));
  // P3 is preceded by P1, which is fixed, and P2, which is not, so its position is 1. The output
  // is written even when the answer is false, as the later checks show with 2 and 0, so callers
  // must look at the return value before using it.
  KIV::int32 position = -1;
  EXPECT_TRUE(DB::GetPilotRosterPosition(CObjectId("P3"), CObjectId("R"), position));
  EXPECT_EQ(position, 1) << "fixed entries before the rider's";
  EXPECT_FALSE(DB::GetPilotRosterPosition(CObjectId("P2"), CObjectId("R"), position));
  EXPECT_EQ(position, 2) << "not fixed: every fixed entry is counted";
  EXPECT_FALSE(DB::GetPilotRosterPosition(CObjectId("P1"), CObjectId("NO_ROSTER"), position));
  EXPECT_EQ(position, 0);
}

// A handler that records what the content loader hands it.
class RecordingList : public IDataContentList {
 public:
  // Logs the path and whether an element name was passed, so a test can check the order and the
  // arguments of the calls as one string. The result is m_Answer, which lets a test play a handler
  // that refuses a file.
  bool LoadPackage(const char* path, const CObjectId& package, const char* elementName) override {
    m_Log += std::string("load ") + path + (elementName == nullptr ? "" : " element") + ";";
    m_Package = package;
    return m_Answer;
  }
  void RemovePackage(const CObjectId& package) override {
    m_Log += "remove;";
    m_Package = package;
  }
  std::string m_Log;
  CObjectId m_Package;
  bool m_Answer = true;
};

// Texts of one key: what the package catalogue's names resolve through.
class OneTextManager : public TextsManager {
 public:
  void BuildText(TextLib::TextEntry*) override {}
  const char16_t* GetBuiltText(TextLib::TextEntry*) override { return nullptr; }
  // Both halves of the id and row 0 have to match. Any other request gets UndefinedText, the
  // marker for a text that does not exist.
  const char16_t* GetStringById(KIV::uint32 low, KIV::uint32 high, KIV::uint32 row) override {
    const CObjectId key("PACK_ONE_NAME");
    return low == key.m_low && high == key.m_high && row == 0 ? u"Pack One" : TextLib::UndefinedText;
  }
  const char16_t* GetString(const char*, KIV::uint32) override { return TextLib::UndefinedText; }
  bool HasString(const char*, KIV::uint32) override { return false; }
};

TEST_F(DatabaseTest, ContentHandlersByNameFirstRegistrationWins) {
  RecordingList first, second;
  const CObjectId kind("GenericContentFileTest");
  const CObjectId package("PACK_ONE");
  ASSERT_TRUE(ContentHandlers::Register(kind, &first));
  // A taken name is refused and the first handler stays in place, which is why the log of the
  // second one is still empty after the calls below.
  EXPECT_FALSE(ContentHandlers::Register(kind, &second));
  ContentHandlers::AddFile(kind, "DLC/One/file.xml", package);
  ContentHandlers::RemovePackage(kind, package);
  // With no handler under the name the call has no effect: the log of the first handler does not
  // change.
  ContentHandlers::AddFile(CObjectId("NoSuchHandler"), "x.xml", package);
  EXPECT_EQ(first.m_Log, "load DLC/One/file.xml;remove;");
  EXPECT_EQ(first.m_Package, package);
  EXPECT_EQ(second.m_Log, "");

  // Once the database exists it is the content loader's access: files go to the handler of their kind.
  WriteSampleFolder();
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::LoadDataContents();
  IContentDatabaseAccess* access = GetContentDatabaseAccess();
  ASSERT_EQ(access, DatabaseContentAccess());
  // From here on the handler refuses files. A refusal and a missing handler both come back as
  // false, so the caller cannot tell them apart by the result.
  first.m_Answer = false;
  EXPECT_FALSE(access->LoadContentListFile(kind, "f.xml", package)) << "the handler's answer";
  EXPECT_FALSE(access->LoadContentListFile(CObjectId("NoSuchHandler"), "f.xml", package));
  access->UnloadContentList(kind, package);
  EXPECT_EQ(first.m_Log, "load DLC/One/file.xml;remove;load f.xml;remove;");
  EXPECT_EQ(access->FindDataContentName(CObjectId("UNKNOWN_PACK")), nullptr);
  OneTextManager texts;
  // The manager is a local object, so the previous one is kept here and put back before the test
  // ends.
  TextsManager* previous = TextLib::GetTextsManager();
  TextLib::SetTextsManager(&texts);
  const char16_t* name = access->FindDataContentName(CObjectId("PACK_ONE"));
  EXPECT_EQ(name != nullptr ? std::u16string(name) : u"<null>", u"Pack One");
  WriteTable("Data/DB/DB_DataContents.xml", R"(<DataContent Key="PACK_TWO"><Name entry="NO_TEXT" row="0"/></DataContent>)");
  // Loads straight into the live list, without a new database, so PACK_TWO is known to the
  // catalogue. The null name that follows therefore comes from its missing text, not from a
  // missing record as with UNKNOWN_PACK.
  DB::GetDataBase()->m_pDataContentList->LoadPackage("Data/DB/DB_DataContents.xml", CObjectId("PACK_TWO"), nullptr);
  EXPECT_EQ(access->FindDataContentName(CObjectId("PACK_TWO")), nullptr) << "no text: the loader keeps its own name";
  TextLib::SetTextsManager(previous);
  // The registry was given the address of a local handler, so the name has to be released before
  // that object goes out of scope.
  ContentHandlers::Unregister(kind);
  EXPECT_EQ(ContentHandlers::Find(kind), nullptr);

  // Destroying the database also withdraws the content loader's access, so the pointer fetched
  // earlier must not be used after this.
  DB::DestroyDataBase();
  EXPECT_EQ(GetContentDatabaseAccess(), nullptr);
}

}  // namespace db_database_tests
