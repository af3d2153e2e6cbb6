// The records of a downloadable-content package: its identity file and its resource list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kiv/files/FileSystem.h"
#include "savesystem/dlc/ContentHelper.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using Package = ContentHelper::PackageInfo;

// Both helpers write a file around the given body and read it into the caller's record. A test can
// therefore read several files into the same record and see what is replaced and what stays.
class ContentPackageTest : public xmltest::XmlFolderTest {
 public:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // Package resource lists are shipped as text.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }

  // The root element is called "Package" here and "DLC" in the folder tests; both are accepted, so
  // the reader does not depend on that name. The file is overwritten by each call.
  bool ReadId(Package& package, const std::string& body) {
    Write("Pack/DLC_ID.QDL", "<?xml version=\"1.0\"?><Package>" + body + "</Package>");
    return package.ReadIdFile("Pack/DLC_ID.QDL");
  }

  bool ReadResources(Package& package, const std::string& body) {
    Write("Pack/Content/DLC_CONFIG.XML", "<?xml version=\"1.0\"?><Config>" + body + "</Config>");
    return package.ReadResources("Pack/Content/DLC_CONFIG.XML");
  }
};

// A complete identity file, with a size for both files. Tests that need a filled record start from
// it and then check that its key and its two files are still there.
const char* const kGoodId =
    "<ID key=\"BONUS_TRACKS\"/><Name value=\"Bonus tracks\"/>"
    "<PackageFileInfo><File Name=\"bonus.mix\" Size=\"1234\"/><File Name=\"Content/DLC_CONFIG.XML\" Size=\"56\"/>"
    "</PackageFileInfo>";

TEST_F(ContentPackageTest, IdentityFileGivesKeyNameIdAndFilesInOrder) {
  Package package;
  ASSERT_TRUE(ReadId(package, kGoodId));
  EXPECT_STREQ(package.GetKey().c_str(), "BONUS_TRACKS");
  EXPECT_STREQ(package.GetName().c_str(), "Bonus tracks");
  // The id is made from the key, not from the name, so two packages with the same key have the
  // same id whatever they are called.
  EXPECT_EQ(package.GetId(), CObjectId("BONUS_TRACKS"));
  ASSERT_EQ(package.GetFiles().Count(), 2);
  EXPECT_STREQ(package.GetFiles()[0].name.c_str(), "bonus.mix");
  EXPECT_EQ(package.GetFiles()[0].size, 1234u);
  EXPECT_EQ(package.GetFiles()[0].sizeGiven, 1);
  EXPECT_STREQ(package.GetFiles()[1].name.c_str(), "Content/DLC_CONFIG.XML");
  EXPECT_EQ(package.GetFiles()[1].size, 56u);
}

TEST_F(ContentPackageTest, SizeIsGivenOnlyWhenItIsAnUnsignedNumber) {
  Package package;
  // Four ways of not giving a size: a word, no attribute, a negative number and 4294967296, which
  // is one more than 32 bits can hold. The last file has the largest value that fits and must keep
  // it.
  ASSERT_TRUE(ReadId(package,
                     "<ID key=\"K\"/><Name value=\"N\"/><PackageFileInfo>"
                     "<File Name=\"a\" Size=\"big\"/><File Name=\"b\"/><File Name=\"c\" Size=\"-1\"/>"
                     "<File Name=\"d\" Size=\"4294967296\"/><File Name=\"e\" Size=\"4294967295\"/>"
                     "</PackageFileInfo>"));
  const auto& files = package.GetFiles();
  ASSERT_EQ(files.Count(), 5);
  // A size that cannot be used does not fail the file. It leaves 0 in both fields, so the flag has
  // to be asked to tell "not given" from a real size of 0.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(files[i].sizeGiven, 0) << files[i].name.c_str();
    EXPECT_EQ(files[i].size, 0u) << files[i].name.c_str();
  }
  EXPECT_EQ(files[4].sizeGiven, 1);
  EXPECT_EQ(files[4].size, 4294967295u);
}

TEST_F(ContentPackageTest, RepeatedElementsOverwriteOrAddAndOtherTagsAreIgnored) {
  Package package;
  // Key and name are single values, so the last element wins; files are collected across both
  // lists, giving "a" and then "b". The lower-case "id" is skipped, since tags are compared by
  // exact case here, unlike those of the resource list.
  ASSERT_TRUE(ReadId(package,
                     "<ID key=\"FIRST\"/><Name value=\"First\"/><PackageFileInfo><File Name=\"a\"/></PackageFileInfo>"
                     "<Extra key=\"X\"/><id key=\"LOWER\"/><ID key=\"SECOND\"/><Name value=\"Second\"/>"
                     "<PackageFileInfo><Other Name=\"x\"/><File Name=\"b\"/></PackageFileInfo>"));
  EXPECT_STREQ(package.GetKey().c_str(), "SECOND");
  EXPECT_STREQ(package.GetName().c_str(), "Second");
  EXPECT_EQ(package.GetId(), CObjectId("SECOND"));
  ASSERT_EQ(package.GetFiles().Count(), 2);
  EXPECT_STREQ(package.GetFiles()[1].name.c_str(), "b");
}

TEST_F(ContentPackageTest, IncompleteIdentityFileFailsAndKeepsWhatWasRead) {
  // The call returns false, but the key read on the way stays in the record. A caller must go by
  // the result and not by whether the fields are filled.
  Package noFiles;
  EXPECT_FALSE(ReadId(noFiles, "<ID key=\"K\"/><Name value=\"N\"/>"));
  EXPECT_STREQ(noFiles.GetKey().c_str(), "K");

  // A list element without files counts the same as no list at all.
  Package emptyList;
  EXPECT_FALSE(ReadId(emptyList, "<ID key=\"K\"/><Name value=\"N\"/><PackageFileInfo/>"));

  Package noKey;
  EXPECT_FALSE(ReadId(noKey, "<ID/><Name value=\"N\"/><PackageFileInfo><File Name=\"a\"/></PackageFileInfo>"));
  // The missing key does not stop the reading: the file comes after the ID element and is still
  // collected, so the completeness is judged at the end.
  EXPECT_EQ(noKey.GetFiles().Count(), 1);
}

TEST_F(ContentPackageTest, UnreadableIdentityFileFailsWithTheRecordUnchanged) {
  Package package;
  ASSERT_TRUE(ReadId(package, kGoodId));
  // The root element is never closed, so the text cannot be parsed. The complete ID element in
  // front of that must not be taken over either, which sets this case apart from a file that
  // parses but lacks something.
  Write("Broken/DLC_ID.QDL", "<Package><ID key=\"OTHER\"/>");
  EXPECT_FALSE(package.ReadIdFile("Broken/DLC_ID.QDL"));
  EXPECT_FALSE(package.ReadIdFile("Missing/DLC_ID.QDL"));
  // A text that is not UTF-8 never reaches the parser: a lead byte at its very end made TinyXML read
  // past the text.
  Write("Broken/DLC_ID.QDL", "v<\xed\xed\xff>v<e\xff\xed");
  EXPECT_FALSE(package.ReadIdFile("Broken/DLC_ID.QDL"));
  EXPECT_STREQ(package.GetKey().c_str(), "BONUS_TRACKS");
  EXPECT_EQ(package.GetFiles().Count(), 2);
}

// The key names the package's drive alias and the file names are opened inside its folder.
TEST_F(ContentPackageTest, NamesThatCouldReachOutsideThePackageFailIt) {
  // Each row has one bad part and two good ones. The first four spoil the key, the next three the
  // name and the rest the file. "sub/../../a" and "sub\.." show that a step upwards is found in
  // the middle and at the end too, with either slash.
  const struct {
    const char* key;
    const char* name;
    const char* file;
  } cases[] = {
      {"A:B", "N", "a"},     {"A/B", "N", "a"},      {"A\\B", "N", "a"},  {"..", "N", "a"},
      {"K", "", "a"},        {"K", "../up", "a"},    {"K", "C:", "a"},    {"K", "N", "../a"},
      {"K", "N", "/a"},      {"K", "N", "\\a"},      {"K", "N", "C:a"},   {"K", "N", "sub/../../a"},
      {"K", "N", "sub\\.."}, {"K", "N", ""},
  };
  for (const auto& c : cases) {
    Package package;
    EXPECT_FALSE(ReadId(package, std::string("<ID key=\"") + c.key + "\"/><Name value=\"" + c.name +
                                     "\"/><PackageFileInfo><File Name=\"" + c.file + "\"/></PackageFileInfo>"))
        << c.key << " " << c.name << " " << c.file;
  }
  // Dots inside a name are no step upwards: "a..b.xml" is allowed, as are subfolders.
  Package nested;
  EXPECT_TRUE(ReadId(nested, "<ID key=\"K\"/><Name value=\"N\"/><PackageFileInfo>"
                             "<File Name=\"Content/sub/a..b.xml\"/></PackageFileInfo>"));
}

TEST_F(ContentPackageTest, ResourcesAreListedInOrderWhateverTheTagCase) {
  Package package;
  ASSERT_TRUE(ReadResources(package,
                            "<!-- tables first -->some text<Resource Type=\"GenericContentFile\" File=\"Tables/Bikes.xml\"/>"
                            "<Other Type=\"X\" File=\"y\"/><resource Type=\"TextDictionary\" File=\"Text/Bonus.ztd\"/>"));
  // Four elements, text and a comment were given; the comment, the loose text and the "Other"
  // element leave no entry behind.
  const auto& resources = package.GetResources();
  ASSERT_EQ(resources.Count(), 2);
  EXPECT_STREQ(resources[0].type.c_str(), "GenericContentFile");
  EXPECT_STREQ(resources[0].file.c_str(), "Tables/Bikes.xml");
  EXPECT_STREQ(resources[1].type.c_str(), "TextDictionary");
  EXPECT_STREQ(resources[1].file.c_str(), "Text/Bonus.ztd");
}

TEST_F(ContentPackageTest, ResourceListWithoutResourcesIsReadAndAMissingOneIsNot) {
  Package package;
  // An empty list is a valid one. Only a file that cannot be read gives false, so a caller can
  // tell the two apart.
  EXPECT_TRUE(ReadResources(package, "<!-- nothing yet -->"));
  EXPECT_EQ(package.GetResources().Count(), 0);
  EXPECT_FALSE(package.ReadResources("Nowhere/Content/DLC_CONFIG.XML"));
}

TEST_F(ContentPackageTest, ResourceNamesAreNeverCutAndStayInsideThePackage) {
  // The longest texts accepted: 63 characters for the type and 127 for the file. The first two
  // refused rows add one character to each, making 64 and 128, and must fail rather than be stored
  // shortened.
  const std::string type63(63, 't');
  const std::string file127(127, 'f');
  Package longest;
  EXPECT_TRUE(ReadResources(longest, "<Resource Type=\"" + type63 + "\" File=\"" + file127 + "\"/>"));
  ASSERT_EQ(longest.GetResources().Count(), 1);
  EXPECT_EQ(longest.GetResources()[0].file.c_str(), file127);

  // The last three rows are short enough but lead out of the package: by a step upwards, by
  // another drive and by an absolute path.
  const std::string refused[] = {
      "<Resource Type=\"" + type63 + "t\" File=\"a\"/>",
      "<Resource Type=\"T\" File=\"" + file127 + "f\"/>",
      "<Resource Type=\"T\" File=\"../Data/Game.xml\"/>",
      "<Resource Type=\"T\" File=\"OTHER:/a.xml\"/>",
      "<Resource Type=\"T\" File=\"/etc/a.xml\"/>",
  };
  for (const std::string& body : refused) {
    Package package;
    EXPECT_FALSE(ReadResources(package, body)) << body;
  }
}

// The sample package of the tests' data, copied into the test's folder as "DLC/SamplePack" and read
// the way the content helper reads a package: its identity through the folder, its files checked and
// its resource list read through the package's alias.
TEST_F(ContentPackageTest, TheSamplePackageIsIdentifiedCheckedAndListsItsTable) {
  // The folder with the test data comes from the environment. Without the variable the test fails;
  // it is not skipped.
  const char* data = std::getenv("ZEPH_TEST_DATA");
  ASSERT_NE(data, nullptr);
  // The recursive copy creates its target folder but not the parents of it, so "DLC" has to exist
  // first.
  std::filesystem::create_directories("DLC");
  std::filesystem::copy(std::filesystem::path(data) / "DLC" / "SamplePack", "DLC/SamplePack",
                        std::filesystem::copy_options::recursive);
  Package package;
  // Must come before the mapping, because the alias is built from the key that this call reads.
  ASSERT_TRUE(package.ReadIdFile("DLC/SamplePack/DLC_ID.QDL"));
  EXPECT_STREQ(package.GetKey().c_str(), "SAMPLEPACK");
  EXPECT_STREQ(package.GetName().c_str(), "SamplePack");
  ASSERT_EQ(package.GetFiles().Count(), 2);
  // Without a given size the later check would have no length to compare, so the sample must state
  // one for both files.
  for (const ContentHelper::PackageFile& file : package.GetFiles()) EXPECT_EQ(file.sizeGiven, 1) << file.name.c_str();

  KIV::IFileSystem* files = KIV::IFileSystem::GetCurrent();
  ASSERT_NE(files, nullptr);
  ASSERT_TRUE(files->MapDrive(ContentHelper::AliasOf(package).c_str(), "DLC/SamplePack"));
  PCContentHelper helper;
  ContentHelper::MountResult result;
  // The sizes promised are those of the files shipped beside it.
  EXPECT_TRUE(helper.VerifyPackageFiles(package, result));
  // The check leaves the flags of the result at 0 when the files are in order; it does not itself
  // report the package as mounted.
  EXPECT_EQ(result.m_uFlags, 0u);
  EXPECT_TRUE(package.ReadResources(ContentHelper::PathInPackage(package, "Content/DLC_CONFIG.XML").c_str()));
  // The alias belongs to the current file system and would outlast this test. Between the mapping
  // and this line there are only EXPECT checks, which do not leave the function, so the alias is
  // released even when one of them fails.
  files->UnmapDrive(ContentHelper::AliasOf(package).c_str());

  ASSERT_EQ(package.GetResources().Count(), 1);
  EXPECT_STREQ(package.GetResources()[0].type.c_str(), "GenericContentFile");
  EXPECT_STREQ(package.GetResources()[0].file.c_str(), "Content/Data/DB/DB_Nations.xml");
  // The file replaces a table the game's database reads.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(data) / ".." / ".." / ".." / "data" / "Data" / "DB" /
                                      "DB_Nations.xml"));
}

}  // namespace
