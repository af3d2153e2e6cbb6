// The downloadable content found in the game folder's "DLC" at the application's start is mounted by
// the menus' content-loading state on the resource worker: a package with one archive whose resource
// list names a database content file and a text dictionary, and a damaged one beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <thread>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ZL_App.h"
#include "flow/macro/MacroController.h"
#include "flow/states/ContentLoadingState.h"
#include "gamelibs/resources/WorkingThread.h"
#include "kiv/threads/ThreadManager.h"
#include "modules/game/DLCInfoModule.h"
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

  // A package whose identity file promises an archive of another size: refused when mounted.
  void WriteDamagedPackage() {
    fs::create_directories("DLC/BrokenPack");
    std::ofstream("DLC/BrokenPack/Content.mix") << "not the archive it promised";
    std::ofstream("DLC/BrokenPack/DLC_ID.QDL")
        << "<?xml version=\"1.0\"?><DLC><ID key=\"BROKEN\"/><Name value=\"Broken pack\"/><PackageFileInfo>"
           "<File Name=\"Content.mix\" Size=\"4096\"/><File Name=\"MIXFILES.LST\"/></PackageFileInfo></DLC>";
    std::ofstream("DLC/BrokenPack/MIXFILES.LST") << "BROKEN:\\Content.mix\r\n";
  }

  // Enters the state, lets the worker mount and the synchronisation point deliver the completion,
  // then one update: the labels the state raised.
  std::vector<std::string> RunLoading(DLCLoadingState& state, KIV::CThreadManager* sync) {
    state.Enter();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (state.IsWorkPending() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(state.IsWorkPending()) << "the mounting did not end";
    // The work notes its end before the worker hands its completion over: the synchronisation
    // point is run until the completion came (a loaded machine may hold the worker in between).
    while (!state.IsResultReady() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      sync->RunSyncPoint();
    }
    // A few updates: the state's (empty) page enters first.
    for (int i = 0; i < 5 && m_labels.labels.empty(); ++i) state.Tick();
    return m_labels.labels;
  }

  struct LabelLog : public IFSMTransitionHandler {
    void PostLabel(const char* label) override { labels.push_back(std::string("post ") + label); }
    void ProcessLabel(const char* label) override { labels.push_back(label); }
    void SendAction(const char*) override {}
    std::vector<std::string> labels;
  };

  LabelLog m_labels;
  std::string m_root;
  fs::path m_previous;
  KIV::uint32 m_options = 0;
  CZL_ZTextDictionaryList m_list;
  DefaultTextsManager m_texts{&m_list};
};

TEST_F(DownloadableContentStartTest, TheMenusLoadingStateMountsWhatTheStartFoundAndReportsIt) {
  WriteGoodPackage();
  WriteDamagedPackage();
  // The game modes' start creates the database before the content is mounted.
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  KIV::CEngine engine;
  CZL_App app;
  app.SetEngine(&engine);
  CZL_App::SetApp(&app);
  app.Start();

  // The start only finds the folders.
  PCContentHelper* helper = PCContentHelper::GetInstance();
  EXPECT_EQ(helper->GetFolders().Count(), 2);
  EXPECT_TRUE(helper->HasContentWaiting());
  EXPECT_FALSE(helper->HasContent(CObjectId("BONUS")));

  WorkingThread* worker = WorkingThread::GetInstance();
  ASSERT_NE(worker, nullptr);
  if (!worker->IsStarted()) {
    ASSERT_TRUE(worker->Start(engine.GetThreadManager()));
  }
  CMacroController menu(nullptr);
  DLCInfoModule info;
  ASSERT_TRUE(menu.AddModule(&info));
  {
    DLCLoadingState state(&m_labels, "MainMenuContent", &menu);
    EXPECT_EQ(RunLoading(state, worker->GetThreadManager()), (std::vector<std::string>{"SHOW_RESULT"}));
    EXPECT_EQ(state.GetStateWord(), DLCLoadingState::kStateLoading);
    EXPECT_EQ(state.GetReportCount(), 2);

    // The good package is in the game: its archive, its database file and its texts.
    ASSERT_TRUE(helper->HasContent(CObjectId("BONUS")));
    EXPECT_FALSE(helper->HasContent(CObjectId("BROKEN")));
    EXPECT_TRUE(KIV::IFileSystem::GetCurrent()->IsDriveMapped("BONUS:"));
    EXPECT_TRUE(FindValidLibNoCase("BONUS:\\CONTENT.MIX", nullptr));
    GenericDataContentManager::PathText path;
    ASSERT_TRUE(GenericDataContentManager::GetInstance()->Resolve("Data/DB/Bikes.xml", path));
    EXPECT_STREQ(path.c_str(), "BONUS:/Content/Data/DB/Bikes.xml");
    EXPECT_EQ(std::u16string(m_texts.GetString("BONUS_TITLE", 0)), u"Bonus tracks");

    // The report page's module keeps both names, the refused one marked.
    const DLCNameList& report = info.GetLoadReport();
    ASSERT_EQ(report.count, 2u);
    std::map<std::u16string, int> damaged;
    for (KIV::uint32 i = 0; i < report.count; ++i) damaged[report.entries[i].name] = report.entries[i].damaged;
    EXPECT_EQ(damaged, (std::map<std::u16string, int>{{u"Bonus pack", 0}, {u"Broken pack", 1}}));

    // Entered again (back from a race): nothing is waiting, nothing is mounted twice.
    state.OnExit();
    state.Leave();
    m_labels.labels.clear();
    EXPECT_EQ(RunLoading(state, worker->GetThreadManager()), (std::vector<std::string>{"SKIP_RESULT"}));
    EXPECT_EQ(state.GetReportCount(), 0);
    EXPECT_EQ(info.GetLoadReport().count, 0u);
    EXPECT_EQ(helper->GetMountedCount(), 1);
    state.Leave();
  }
  menu.RemoveModule(&info);
  WorkingThread::StopInstance();

  helper->UnmountAll();
  EXPECT_FALSE(helper->HasContent(CObjectId("BONUS")));
  EXPECT_FALSE(KIV::IFileSystem::GetCurrent()->IsDriveMapped("BONUS:"));
  EXPECT_FALSE(FindValidLibNoCase("BONUS:\\CONTENT.MIX", nullptr));
  GenericDataContentManager::PathText path;
  EXPECT_FALSE(GenericDataContentManager::GetInstance()->Resolve("Data/DB/Bikes.xml", path));
  EXPECT_TRUE(TextLib::IsUndefinedText(m_texts.GetString("BONUS_TITLE", 0)));
}

// Without the content helper's folders (or with no worker to mount them) the state answers at once.
TEST_F(DownloadableContentStartTest, NothingFoundSkipsTheReport) {
  KIV::CEngine engine;
  CZL_App app;
  app.SetEngine(&engine);
  CZL_App::SetApp(&app);
  app.Start();
  EXPECT_FALSE(PCContentHelper::GetInstance()->HasContentWaiting());
  CMacroController menu(nullptr);
  DLCInfoModule info;
  DLCNameList earlier;
  earlier.count = 1;
  info.SetLoadReport(earlier);
  ASSERT_TRUE(menu.AddModule(&info));
  {
    DLCLoadingState state(&m_labels, "MainMenuContent", &menu);
    state.Enter();
    EXPECT_FALSE(state.IsWorkPending());
    for (int i = 0; i < 5; ++i) state.Tick();
    EXPECT_EQ(m_labels.labels, (std::vector<std::string>{"SKIP_RESULT"}));
    EXPECT_EQ(info.GetLoadReport().count, 0u) << "the last report is replaced by this loading's";
    state.Leave();
  }
  menu.RemoveModule(&info);
}

}  // namespace dlcstarttest
