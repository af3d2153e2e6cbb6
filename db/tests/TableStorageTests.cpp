// Tables by content package: how records are stored, replaced, kept and dropped, and the generic
// reads over them.
#include <string>

#include "db/Tables.h"
#include "db/tests/DbTestSupport.h"

namespace db_storage_tests {

using dbtest::KeyAt;

class TableStorageTest : public dbtest::DbFolderTest {
 public:
  // The key and file name go into the XML unescaped, so they must not hold quotes, ampersands or
  // angle brackets.
  static std::string Kit(const char* key, const char* file) {
    return std::string("<AudioKit Key=\"") + key + "\" ScriptSoundFile_Val=\"" + file + "\"/>";
  }
  static std::string FileOf(const DB::AudioKit* kit) { return kit != nullptr ? kit->m_ScriptSoundFile.c_str() : "<none>"; }

  const CObjectId base = DB::DefaultContentId();
  const CObjectId later{"DLC_PACK_2"};  // sorts after the base game's package
  DB::AudioKitList kits;
};

TEST_F(TableStorageTest, RepeatedKeyInOneFileReplacesInPlace) {
  ASSERT_TRUE(Load(kits, Kit("A", "a1") + Kit("B", "b") + Kit("A", "a2")));
  // Three elements give two records: the second A overwrites a1 with a2 and is not added after B.
  ASSERT_EQ(DB::CountRecords(kits), 2);
  EXPECT_EQ(KeyAt(kits, 0), CObjectId("A")) << "the replacement keeps the first one's place";
  EXPECT_EQ(FileOf(kits.GetAt(0)), "a2");
  EXPECT_EQ(KeyAt(kits, 1), CObjectId("B"));
}

// A later package that repeats a key replaces the record inside the earlier package's group: it is
// not the later package's, so dropping that package keeps it and dropping the first removes it.
TEST_F(TableStorageTest, ReplacementAcrossPackagesBelongsToTheEarlierPackage) {
  // Checks the premise of the index checks below: they hold only while the base package sorts
  // first.
  ASSERT_TRUE(CObjectIdLess()(base, later));
  ASSERT_TRUE(Load(kits, Kit("A", "a1") + Kit("B", "b"), base));
  ASSERT_TRUE(Load(kits, Kit("A", "a2") + Kit("Z", "z"), later));
  // A goes into the base group and only Z opens a group for the later package, so the order is A,
  // B, Z.
  ASSERT_EQ(DB::CountRecords(kits), 3);
  EXPECT_EQ(FileOf(DB::FindRecordById(kits, CObjectId("A"))), "a2");
  EXPECT_EQ(KeyAt(kits, 0), CObjectId("A")) << "the rider's index does not change";

  // Takes out Z alone, so three records become two.
  kits.RemovePackage(later);
  EXPECT_EQ(DB::CountRecords(kits), 2);
  EXPECT_EQ(FileOf(DB::FindRecordById(kits, CObjectId("A"))), "a2") << "the old record does not come back";
  EXPECT_EQ(DB::FindRecordById(kits, CObjectId("Z")), nullptr);

  // B already lives in the base group, so its new version is stored there and the later package,
  // emptied above, does not return.
  ASSERT_TRUE(Load(kits, Kit("B", "b2"), later));
  EXPECT_EQ(kits.GetPackages().Count(), 1) << "a file whose records all replace adds no package";
  kits.RemovePackage(base);
  EXPECT_EQ(DB::CountRecords(kits), 0) << "the replacement went with the first package";
}

TEST_F(TableStorageTest, GlobalOrderIsByPackageIdentifierNotLoadOrder) {
  const CObjectId defaultPackage("DEFAULT_PACKAGE_ID");
  ASSERT_TRUE(CObjectIdLess()(defaultPackage, base));
  ASSERT_TRUE(Load(kits, Kit("A", "a") + Kit("B", "b"), base));
  // P is loaded last but comes out at index 0, because its package identifier sorts before the
  // base one.
  ASSERT_TRUE(Load(kits, Kit("P", "p"), defaultPackage));
  EXPECT_EQ(KeyAt(kits, 0), CObjectId("P"));
  EXPECT_EQ(KeyAt(kits, 1), CObjectId("A"));
  EXPECT_EQ(KeyAt(kits, 2), CObjectId("B"));
  // The index runs on across groups: one record in the first group, then A at 1 and B at 2.
  EXPECT_EQ(DB::GetRecordIndex(kits, CObjectId("B")), 2);
  EXPECT_EQ(kits.GetAt(3), nullptr) << "the count is past the end";
  // The largest 32-bit index would slip past a check that adds one before comparing, as the sum
  // wraps to 0.
  EXPECT_EQ(kits.GetAt(0xFFFFFFFFu), nullptr);
  // The record P also has index 0, so a caller that must tell the two cases apart has to look the
  // key up with FindRecordById.
  EXPECT_EQ(DB::GetRecordIndex(kits, CObjectId("ABSENT")), 0) << "an absent key gives 0, as the first record";

  // Removing a package the table does not hold changes nothing.
  kits.RemovePackage(CObjectId("NOT_HELD"));
  EXPECT_EQ(DB::CountRecords(kits), 3);
  kits.RemovePackage(defaultPackage);
  EXPECT_EQ(KeyAt(kits, 0), CObjectId("A")) << "the other groups stay in order";
}

// Unlike the audio kits, this table does not replace on a repeated key: both PACK records stay,
// and a lookup by key gives the one with order index 1.
TEST_F(TableStorageTest, AppendKeepsEveryRecordAndFindsTheFirst) {
  DB::DataContentList contents;
  ASSERT_TRUE(Load(contents, R"(<DataContent Key="PACK"><OrderIndex>1</OrderIndex></DataContent>
                                <DataContent Key="PACK"><OrderIndex>2</OrderIndex></DataContent>)"));
  EXPECT_EQ(DB::CountRecords(contents), 2);
  EXPECT_EQ(DB::FindRecordById(contents, CObjectId("PACK"))->m_OrderIndex, 1);
}

TEST_F(TableStorageTest, DisciplinaryFlagsKeepTheFirstOccurrenceAcrossPackages) {
  DB::DisciplinaryFlagsIdList flags;
  // Only BLUE and BLACK are taken from this file: the second BLUE is a repeat, and the lower-case
  // tag does not match.
  WriteTable("F1.xml", "<DisciplinaryFlag_Key>BLUE</DisciplinaryFlag_Key><!-- c --><DisciplinaryFlag_Key>BLACK</DisciplinaryFlag_Key>"
                       "<DisciplinaryFlag_Key>BLUE</DisciplinaryFlag_Key><disciplinaryflag_key>RED</disciplinaryflag_key>");
  ASSERT_TRUE(flags.LoadPackage("F1.xml", base, nullptr));
  WriteTable("F2.xml", "<DisciplinaryFlag_Key>BLACK</DisciplinaryFlag_Key><DisciplinaryFlag_Key>WHITE</DisciplinaryFlag_Key>");
  ASSERT_TRUE(flags.LoadPackage("F2.xml", later, nullptr));
  // The second file adds WHITE alone, as BLACK is already held by the base package.
  ASSERT_EQ(flags.Count(), 3);
  EXPECT_EQ(flags.GetIdAt(0), CObjectId("BLUE"));
  EXPECT_EQ(flags.GetIdAt(1), CObjectId("BLACK"));
  EXPECT_EQ(flags.GetIdAt(2), CObjectId("WHITE"));
  EXPECT_EQ(flags.GetIdAt(3), CObjectId()) << "the null identifier past the end";
  flags.RemovePackage(later);
  // BLACK survives the removal because it counts as the base package's, although the later file
  // named it too.
  EXPECT_EQ(flags.Count(), 2);
}

// Record tags match with case, column tags without; comments and unknown children are skipped.
TEST_F(TableStorageTest, RecordTagsWithCaseColumnsWithout) {
  DB::PilotList riders;
  ASSERT_TRUE(Load(riders, R"(<!-- riders -->
      <Pilot Key="P1"><ui_pilotpic_img>p1.dds</ui_pilotpic_img><Unknown>1</Unknown><!-- x --></Pilot>
      <pilot Key="P2"/><Team Key="T"/><Pilot Key="P3"/>)"));
  // Of the four elements two are stored: "pilot" differs in case and Team is another kind of
  // record.
  ASSERT_EQ(DB::CountRecords(riders), 2);
  EXPECT_STREQ(riders.GetAt(0)->GetPictureImage().c_str(), "p1.dds");
  EXPECT_EQ(riders.GetAt(1)->GetId(), CObjectId("P3"));
}

TEST_F(TableStorageTest, EmptyOrMissingKeyIsTheEmptyNameIdentifier) {
  // An empty key and a missing one lead to the same identifier, so the second record replaces the
  // first and one remains.
  ASSERT_TRUE(Load(kits, Kit("", "first") + "<AudioKit ScriptSoundFile_Val=\"second\"/>"));
  ASSERT_EQ(DB::CountRecords(kits), 1) << "keyless records replace each other";
  EXPECT_EQ(KeyAt(kits, 0).ToUInt64(), 0x33FF64F132C2B49DULL);
  EXPECT_EQ(FileOf(kits.GetAt(0)), "second");
}

TEST_F(TableStorageTest, ElementNameAndUnreadableFiles) {
  // The X record sits under an element that is not asked for, so K must be the first record
  // loaded.
  WriteTable("Nested.xml", "<Other>" + Kit("X", "x") + "</Other><KITS>" + Kit("K", "k") + "</KITS>");
  EXPECT_TRUE(kits.LoadPackage("Nested.xml", base, "Kits")) << "the element name ignores case";
  EXPECT_EQ(KeyAt(kits, 0), CObjectId("K"));
  EXPECT_FALSE(kits.LoadPackage("Nested.xml", base, "Absent"));
  EXPECT_FALSE(kits.LoadPackage("Missing.xml", base, nullptr));
  // The AudioKit element is never closed, so the file does not parse, and its key B must not reach
  // the table.
  Write("Broken.xml", "<Table><AudioKit Key=\"B\"></Table>");
  EXPECT_FALSE(kits.LoadPackage("Broken.xml", base, nullptr));
  EXPECT_EQ(DB::CountRecords(kits), 1) << "the table stays as it was";
}

// The game reads the binary images of the table files.
TEST_F(TableStorageTest, ReadsTheBinaryImage) {
  // The last argument asks for the binary image; the load call is the same as for a text file.
  WriteTable("Kits.xml", Kit("A", "a") + "<!-- c -->" + Kit("B", "b"), true);
  ASSERT_TRUE(kits.LoadPackage("Kits.xml", base, nullptr));
  EXPECT_EQ(DB::CountRecords(kits), 2);
  EXPECT_EQ(FileOf(DB::FindRecordById(kits, CObjectId("B"))), "b");
}

// Over-long texts are refused, never cut: two long keys with one beginning would merge.
TEST_F(TableStorageTest, OverlongKeysAndTextsAreRefused) {
  // 1023 characters is the longest key accepted. Both longer keys begin with this one, so cutting
  // them would make them replace the "limit" record.
  const std::string atLimit(1023, 'k');
  const std::string over = atLimit + "x";
  // Four records go in and two are stored: the key at the limit, and S, which loses only its
  // 1024-character file name.
  ASSERT_TRUE(Load(kits, Kit(atLimit.c_str(), "limit") + Kit(over.c_str(), "over") + Kit((atLimit + "y").c_str(), "over2") +
                             "<AudioKit Key=\"S\" ScriptSoundFile_Val=\"" + std::string(1024, 's') + "\"/>"));
  ASSERT_EQ(DB::CountRecords(kits), 2) << "records with a refused key are not stored";
  EXPECT_EQ(FileOf(DB::FindRecordById(kits, CObjectId(atLimit.c_str()))), "limit");
  EXPECT_EQ(FileOf(DB::FindRecordById(kits, CObjectId("S"))), "") << "the refused string keeps its default";

  DB::PilotList riders;
  // The limit for an entry name lies between these two: 127 characters are stored and 128 are
  // refused.
  ASSERT_TRUE(Load(riders, "<Pilot Key=\"P\"><UI_ShortName_Txt entry=\"" + std::string(128, 'e') +
                               "\" row=\"1\"/><UI_Surname_Txt entry=\"" + std::string(127, 'e') +
                               "\" row=\"2\"/><UI_CompleteName_Txt row=\"3\"/></Pilot>"));
  const DB::IPilot* rider = riders.GetAt(0);
  ASSERT_NE(rider, nullptr);
  EXPECT_EQ(rider->GetShortName().GetKey(), CObjectId()) << "a name over 127 characters leaves the entry";
  EXPECT_EQ(rider->GetSurname().GetKey(), CObjectId(std::string(127, 'e').c_str()));
  EXPECT_EQ(rider->GetSurname().GetRow(), 2);
  EXPECT_EQ(rider->GetCompleteName().GetKey(), CObjectId()) << "an entry without \"entry\" stays unchanged";
}

}  // namespace db_storage_tests
