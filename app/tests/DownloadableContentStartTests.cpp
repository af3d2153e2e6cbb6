// The application's start mounts the downloadable content found in the game folder's "DLC": a
// package with one archive whose resource list names a database content file and a text dictionary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ZL_App.h"
#include "db/DataBaseMng.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixWriter.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/modules/GenericDataContentManager.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "genericlib/text/ZtdWriter.h"
#include "kiv/engine/Engine.h"
#include "kiv/files/FileSystem.h"
#include "savesystem/dlc/ContentHelper.h"
#include "xmllib/ZL_XmlDoc.h"

namespace dlcstarttest {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

class DownloadableContentStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeph_dlc_start_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_previous = fs::current_path();
    fs::current_path(m_root);
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    m_options = CZL_XmlMng::GetInstance()->GetOptions();
    // The package's resource list is read from its text here; the game reads its image the same way.
    CZL_XmlMng::GetInstance()->SetOptions(m_options | CZL_AbsXmlMng::kOptionParseText);
    TextLib::SetTextsManager(&m_texts);
    // An earlier start in this process may have scanned already: the next start scans again.
    if (PCContentHelper::HasInstance()) PCContentHelper::GetInstance()->UnmountAll();
  }
  void TearDown() override {
    if (PCContentHelper::HasInstance()) PCContentHelper::GetInstance()->UnmountAll();
    CZL_App::SetApp(nullptr);
    TextLib::SetTextsManager(nullptr);
    DB::DestroyDataBase();
    CZL_XmlMng::GetInstance()->SetOptions(m_options);
    UnmountGameArchives();
    fs::current_path(m_previous);
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }
  // The good package: its identity file promises the archive (with its size) and the resource list;
  // the archive holds the resource list, a data file of the database's content list and a text
  // dictionary.
  void WriteGoodPackage() {
    TextLib::ZtdWriter dictionary;
    std::string error;
    ASSERT_TRUE(dictionary.AddText("BONUS_TITLE", u"Bonus tracks", &error)) << error;
    std::vector<uint8_t> ztd;
    ASSERT_TRUE(dictionary.Write(&ztd, &error)) << error;
    MixArchiveWriter archive;
    ASSERT_TRUE(archive.Add("Content\\DLC_CONFIG.XML",
                            Bytes("<?xml version=\"1.0\"?><Config>"
                                  "<Resource Type=\"GenericContentFile\" File=\"Content/Data/DB/Bikes.xml\"/>"
                                  "<Resource Type=\"TextDictionary\" File=\"Content/Texts/Bonus.ztd\"/></Config>"),
                            MixArchiveWriter::Storage::kAuto, error))
        << error;
    ASSERT_TRUE(archive.Add("Content\\Data\\DB\\Bikes.xml", Bytes("<Bikes/>"), MixArchiveWriter::Storage::kAuto, error));
    ASSERT_TRUE(archive.Add("Content\\Texts\\Bonus.ztd", ztd, MixArchiveWriter::Storage::kStored, error));
    fs::create_directories("DLC/BonusPack");
    ASSERT_TRUE(archive.Write("DLC/BonusPack/Content.mix", false, error)) << error;
    const auto size = fs::file_size("DLC/BonusPack/Content.mix");
    std::ofstream("DLC/BonusPack/DLC_ID.QDL")
        << "<?xml version=\"1.0\"?><DLC><ID key=\"BONUS\"/><Name value=\"Bonus pack\"/><PackageFileInfo>"
           "<File Name=\"Content.mix\" Size=\""
        << size << "\"/><File Name=\"MIXFILES.LST\"/></PackageFileInfo></DLC>";
    std::ofstream("DLC/BonusPack/MIXFILES.LST") << "BONUS:\\Content.mix\r\n";
  }

  std::string m_root;
  fs::path m_previous;
  KIV::uint32 m_options = 0;
  CZL_ZTextDictionaryList m_list;
  DefaultTextsManager m_texts{&m_list};
};

TEST_F(DownloadableContentStartTest, StartMountsThePackageAndUnmountingRemovesItAll) {
  WriteGoodPackage();
  // The game modes' start creates the database before the content is mounted.
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  KIV::CEngine engine;
  CZL_App app;
  app.SetEngine(&engine);
  CZL_App::SetApp(&app);
  app.Start();

  PCContentHelper* helper = PCContentHelper::GetInstance();
  ASSERT_TRUE(helper->HasContent(CObjectId("BONUS")));
  EXPECT_TRUE(KIV::IFileSystem::GetCurrent()->IsDriveMapped("BONUS:"));
  EXPECT_TRUE(FindValidLibNoCase("BONUS:\\CONTENT.MIX", nullptr));
  GenericDataContentManager::PathText path;
  ASSERT_TRUE(GenericDataContentManager::GetInstance()->Resolve("Data/DB/Bikes.xml", path));
  EXPECT_STREQ(path.c_str(), "BONUS:/Content/Data/DB/Bikes.xml");
  EXPECT_EQ(std::u16string(m_texts.GetString("BONUS_TITLE", 0)), u"Bonus tracks");

  helper->UnmountAll();
  EXPECT_FALSE(helper->HasContent(CObjectId("BONUS")));
  EXPECT_FALSE(KIV::IFileSystem::GetCurrent()->IsDriveMapped("BONUS:"));
  EXPECT_FALSE(FindValidLibNoCase("BONUS:\\CONTENT.MIX", nullptr));
  EXPECT_FALSE(GenericDataContentManager::GetInstance()->Resolve("Data/DB/Bikes.xml", path));
  EXPECT_TRUE(TextLib::IsUndefinedText(m_texts.GetString("BONUS_TITLE", 0)));
}

}  // namespace dlcstarttest
