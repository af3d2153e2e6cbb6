// The downloadable-content folders: scanning "DLC", mounting each folder under its alias with its
// archives checked against the identity file, its resources handed to the loader, and taking it all
// down again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "savesystem/dlc/DLCLoader.h"
#include "genericlib/files/FileLayer.h"
#include "kiv/files/FileSystem.h"
#include "savesystem/dlc/ContentHelper.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace contentfolderstest {

namespace fs = std::filesystem;
using Result = ContentHelper::MountResult;

// Records what it is asked; refuses the type "Refused".
class RecordingLoader : public IDLCLoader {
 public:
  // Records the call before deciding, so a refused resource still appears in the list. The
  // third-last failing case below depends on that when it expects loader calls from a package that
  // ends up unmounted.
  bool Load(const CObjectId& package, const char* kind, const char* path) override {
    calls.push_back(std::string("load ") + kind + " " + path);
    packages.push_back(package);
    return std::string(kind) != "Refused";
  }
  void Unload(const CObjectId&, const char* kind, const char* path) override {
    calls.push_back(std::string("unload ") + kind + " " + path);
  }
  // Loads and unloads share this one list, which lets a test compare their order. The list of
  // packages grows on loads alone, so its indexes match this one only until the first unload.
  std::vector<std::string> calls;
  std::vector<CObjectId> packages;
};

// Keeps a copy of every result in the order reported, so the tests can look at them after the
// mounting has returned.
class RecordingListener : public ContentHelper::ILoadResult {
 public:
  void OnContentLoaded(const Result& result) override { results.push_back(result); }
  std::vector<Result> results;
};

// The length matters: the good package promises Size="10" for this file and a failing case
// promises 11. A longer or shorter text would turn the good packages into bad ones.
const char* const kArchive = "0123456789";  // ten bytes stand for the archive's contents

class ContentFoldersTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    // The archive list is reached through free functions, not through the helper, so entries of an
    // earlier test could still be in it. It starts here with one entry that belongs to no package.
    ClearValidLibs();
    ASSERT_TRUE(AddValidLib("DATA.MIX", false));
    ASSERT_TRUE(m_helper.Init(&m_loader));
  }
  void TearDown() override {
    // Unmounting calls the loader and releases the drive aliases, so it comes first, while the
    // loader and the test's folder still exist.
    m_helper.UnmountAll();
    ClearValidLibs();
    xmltest::XmlFolderTest::TearDown();
  }
  // A package folder: its identity file with the given key and files, its archive list and its
  // resource list.
  static void WritePackage(const std::string& folder, const std::string& key, const std::string& files,
                           const std::string& archives, const std::string& resources) {
    Write(folder + "/DLC_ID.QDL", "<?xml version=\"1.0\"?><DLC><ID key=\"" + key + "\"/><Name value=\"" + key +
                                      " pack\"/><PackageFileInfo>" + files + "</PackageFileInfo></DLC>");
    // An empty text means that the file is not written at all. That is how the cases "no archive
    // list" and "no resource list" come about; the archive itself is written in any case.
    if (!archives.empty()) Write(folder + "/MIXFILES.LST", archives);
    if (!resources.empty()) Write(folder + "/Content/DLC_CONFIG.XML", "<Config>" + resources + "</Config>");
    Write(folder + "/Content.mix", kArchive);
  }
  // A package that mounts. The second listed file has no size, so nothing is promised about its
  // length, and the second resource uses a lower-case tag, which must be read like the first. The
  // archive line starts with the key because archives are named through the package's alias.
  static void WriteGood(const std::string& folder, const std::string& key) {
    WritePackage(folder, key, "<File Name=\"Content.mix\" Size=\"10\"/><File Name=\"Content/DLC_CONFIG.XML\"/>",
                 key + ":\\Content.mix\r\n",
                 "<Resource Type=\"GenericContentFile\" File=\"Content/Data/Bikes.xml\"/>"
                 "<resource Type=\"TextDictionary\" File=\"Content/Texts/Bonus.ztd\"/>");
  }
  bool Mapped(const char* alias) { return KIV::IFileSystem::GetCurrent()->IsDriveMapped(alias); }

  // Declared before the loader and therefore destroyed after it. The helper holds a pointer to
  // that loader, which is why the unmounting is left to TearDown and not to the end of the
  // members' lives.
  PCContentHelper m_helper;
  RecordingLoader m_loader;
  RecordingListener m_listener;
};

TEST_F(ContentFoldersTest, NothingToMountWithoutFolders) {
  EXPECT_EQ(m_helper.ScanFolders(), 0) << "no DLC folder";
  fs::create_directories("DLC");
  Write("DLC/readme.txt", "files are not packages");
  // Makes the helper available for a scan again; after a scan it reports that it is not, as the
  // next test shows.
  m_helper.UnmountAll();
  EXPECT_TRUE(m_helper.IsAvailable());
  EXPECT_EQ(m_helper.ScanFolders(), 0);
  EXPECT_FALSE(m_helper.IsRescanNeeded());
  // True means that the run was completed, not that something was mounted: with no package there
  // is no result and no loader call.
  EXPECT_TRUE(m_helper.MountAll(&m_listener));
  EXPECT_TRUE(m_listener.results.empty());
  EXPECT_TRUE(m_loader.calls.empty());
  // Not initialised: nothing mounts.
  PCContentHelper fresh;
  EXPECT_FALSE(fresh.IsReady());
  EXPECT_FALSE(fresh.MountAll(&m_listener));
  // A null loader is accepted. The second call fails because the helper is initialised already,
  // whatever is passed.
  EXPECT_TRUE(fresh.Init(nullptr));
  EXPECT_FALSE(fresh.Init(nullptr)) << "only once";
}

TEST_F(ContentFoldersTest, AGoodPackageIsMountedAndTakenDownAgain) {
  WriteGood("DLC/Bonus", "BONUS");
  ASSERT_EQ(m_helper.ScanFolders(), 1);
  ASSERT_TRUE(m_helper.MountAll(&m_listener));
  ASSERT_EQ(m_listener.results.size(), 1u);
  const Result& result = m_listener.results[0];
  // The flags tell the outcome of one package. In these tests 2 goes with a mounted package, 4
  // with a failed one and 8 with one whose key is mounted already.
  EXPECT_EQ(result.m_uFlags, 2u);
  EXPECT_EQ(result.m_ContentId, CObjectId("BONUS"));
  EXPECT_EQ(result.m_iHasName, 1);
  EXPECT_EQ(std::u16string(result.m_DisplayName.c_str()), u"BONUS pack");
  EXPECT_TRUE(m_helper.HasContent(CObjectId("BONUS")));
  EXPECT_FALSE(m_helper.HasContent(CObjectId("OTHER")));
  EXPECT_TRUE(Mapped("BONUS:"));
  // The archive list wrote "Content.mix"; the search finds it in capitals, so the entry is matched
  // without regard to case.
  EXPECT_TRUE(FindValidLibNoCase("BONUS:\\CONTENT.MIX", nullptr));
  EXPECT_EQ(m_loader.calls, (std::vector<std::string>{"load GenericContentFile BONUS:/Content/Data/Bikes.xml",
                                                      "load TextDictionary BONUS:/Content/Texts/Bonus.ztd"}));
  EXPECT_EQ(m_loader.packages[0], CObjectId("BONUS"));
  EXPECT_FALSE(m_helper.IsAvailable()) << "scanned";

  // Emptied so that the comparison after the unmounting sees the unloads alone.
  m_loader.calls.clear();
  m_helper.UnmountAll();
  EXPECT_FALSE(m_helper.HasContent(CObjectId("BONUS")));
  EXPECT_FALSE(Mapped("BONUS:"));
  EXPECT_FALSE(FindValidLibNoCase("BONUS:\\CONTENT.MIX", nullptr));
  // Resources are unloaded in the order in which they were loaded, not in reverse.
  EXPECT_EQ(m_loader.calls, (std::vector<std::string>{"unload GenericContentFile BONUS:/Content/Data/Bikes.xml",
                                                      "unload TextDictionary BONUS:/Content/Texts/Bonus.ztd"}));
  EXPECT_TRUE(m_helper.IsAvailable());
}

TEST_F(ContentFoldersTest, ASecondFolderWithTheSameKeyIsMountedAlready) {
  WriteGood("DLC/A_First", "BONUS");
  WriteGood("DLC/B_Second", "BONUS");
  // No scan was asked for, yet both folders are reported: MountAll looks for the packages itself
  // when that has not been done.
  ASSERT_TRUE(m_helper.MountAll(&m_listener));
  ASSERT_EQ(m_listener.results.size(), 2u);
  EXPECT_EQ(m_listener.results[0].m_uFlags, 2u);
  EXPECT_EQ(m_listener.results[1].m_uFlags, 8u);
  EXPECT_EQ(m_helper.GetMountedCount(), 1);
  EXPECT_EQ(m_loader.calls.size(), 2u) << "the second folder's resources are not loaded";

  // A second scan takes everything down first.
  m_loader.calls.clear();
  // The scan counts folders, not distinct keys, so the pair with the same key gives 2 while
  // nothing is mounted any more.
  EXPECT_EQ(m_helper.ScanFolders(), 2);
  EXPECT_EQ(m_helper.GetMountedCount(), 0);
  EXPECT_FALSE(m_helper.IsRescanNeeded());
  EXPECT_FALSE(Mapped("BONUS:"));
  EXPECT_EQ(m_loader.calls.size(), 2u);
  // rfind with position 0 tests whether the text starts with "unload". The two calls are the
  // unloads of the first folder's resources, made by the scan.
  EXPECT_EQ(m_loader.calls[0].rfind("unload", 0), 0u);
}

TEST_F(ContentFoldersTest, APackageThatFailsIsLeftUnmounted) {
  const std::string good = "<File Name=\"Content.mix\" Size=\"10\"/>";
  const std::string list = "K:\\Content.mix\r\n";
  const std::string resources = "<Resource Type=\"GenericContentFile\" File=\"Content/Data/Bikes.xml\"/>";
  // The flags are the expected outcome; the last field says whether the loader must have been
  // called at all. False together with 4 means that the package was turned down before any
  // resource was handed over.
  struct Case {
    const char* what;
    std::string key, files, archives, resources;
    KIV::uint32 flags;
    bool loads;
  };
  // Each row spoils one thing in a package that would otherwise mount. Size 11 contradicts the ten
  // bytes written and fails, whereas "ten" counts as no size given, so that package mounts with 2.
  // In the row with the refused resource the first one loads and the second does not.
  const Case cases[] = {
      {"no file listed", "K", "", list, resources, 4, false},
      {"an archive file not in the list", "K", good + "<File Name=\"Extra.mix\"/>", list, resources, 4, false},
      {"a size that differs", "K", "<File Name=\"Content.mix\" Size=\"11\"/>", list, resources, 4, false},
      {"a size that is no number", "K", "<File Name=\"Content.mix\" Size=\"ten\"/>", list, resources, 2, true},
      {"a missing file", "K", good + "<File Name=\"Gone.bin\"/>", list, resources, 4, false},
      {"an archive that is not a listed file", "K", good, list + "K:\\Other.mix\r\n", resources, 4, false},
      {"no archive list", "K", good, "", resources, 4, false},
      {"no resource list", "K", good, list, "", 4, false},
      {"a refused resource", "K", good, list, resources + "<Resource Type=\"Refused\" File=\"Content/x\"/>", 4, true},
      {"a resource outside the package", "K", good, list, "<Resource Type=\"T\" File=\"../x\"/>", 4, false},
      {"a key that names another drive", "C:\\", good, list, resources, 4, false},
      {"a file outside the package", "K", good + "<File Name=\"../DLC_ID.QDL\"/>", list, resources, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    // WritePackage leaves out empty files but does not delete old ones. Without this, the row "no
    // archive list" would find the list of the row before it.
    fs::remove_all("DLC", ec);
    WritePackage("DLC/Pack", c.key, c.files, c.archives, c.resources);
    // Before the recorded calls are cleared, because a row that mounted its package causes unloads
    // here, and these must not count for the next row.
    m_helper.UnmountAll();
    m_loader.calls.clear();
    m_listener.results.clear();
    // A package that fails does not make the whole run fail; the failure shows only in that
    // package's result.
    ASSERT_TRUE(m_helper.MountAll(&m_listener));
    ASSERT_EQ(m_listener.results.size(), 1u);
    EXPECT_EQ(m_listener.results[0].m_uFlags, c.flags);
    EXPECT_EQ(!m_loader.calls.empty(), c.loads);
    if (c.flags == 4) {
      EXPECT_EQ(m_helper.GetMountedCount(), 0);
      EXPECT_TRUE(m_listener.results[0].m_ContentId.IsEmpty());
      EXPECT_FALSE(Mapped("K:"));
      EXPECT_FALSE(FindValidLibNoCase("K:\\CONTENT.MIX", nullptr));
      // Whatever was loaded is unloaded again.
      int loads = 0, unloads = 0;
      // "unload" does not start with "load", so testing the start of the text separates the two
      // kinds.
      for (const std::string& call : m_loader.calls) (call.rfind("load", 0) == 0 ? loads : unloads) += 1;
      if (loads > 0) {
        // The refused resource is among the counted loads: two loads are recorded in that row, so
        // at least two unloads must follow.
        EXPECT_GE(unloads, loads);
      }
    } else {
      EXPECT_TRUE(m_helper.HasContent(CObjectId("K")));
    }
  }
}

}  // namespace contentfolderstest
