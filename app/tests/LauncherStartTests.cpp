// The start: the engine's record from the launcher library's settings, the device-settings callback,
// the audio record and the whole set-up on the game folder.
#include <unistd.h>

#include <cstdlib>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <thread>

#include "AppTestSupport.h"
#include "gamelibs/resources/WorkBase.h"
#include "gamelibs/resources/WorkingThread.h"
#include "kiv/engine/Engine.h"
#include "kiv/threads/Event.h"
#include "kiv/threads/ThreadManager.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "launcher/Vestibule.h"

namespace {

namespace fs = std::filesystem;
using apptest::ShellTest;

// A temporary application-data folder for the launcher, with its "Config.ini".
class LauncherFolder {
 public:
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array; when
  // it fails m_root stays empty, and Ok() tells the test so.
  LauncherFolder() {
    char pattern[] = "/tmp/zeph_app_XXXXXX";
    if (::mkdtemp(pattern) != nullptr) m_root = pattern;
    // The old value is copied before setenv below, which may invalidate the pointer getenv
    // returned. m_hadOld keeps an unset variable apart from one set to an empty string, so the
    // destructor can bring back either state.
    if (const char* old = std::getenv("ZEPH_APPDATA")) {
      m_hadOld = true;
      m_old = old;
    }
    ::setenv("ZEPH_APPDATA", m_root.c_str(), 1);
    fs::create_directories(m_root + "/Corvane/Trelmo");
  }
  ~LauncherFolder() {
    if (m_hadOld) {
      ::setenv("ZEPH_APPDATA", m_old.c_str(), 1);
    } else {
      ::unsetenv("ZEPH_APPDATA");
    }
    // The error_code form reports a failed removal through ec instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }
  // A copy would remove the same folder and restore the environment a second time when it is
  // destroyed.
  LauncherFolder(const LauncherFolder&) = delete;
  LauncherFolder& operator=(const LauncherFolder&) = delete;

  // Replaces the whole file, so settings from an earlier call do not linger. The temporary stream
  // is closed at the end of the statement, which puts the text on disk before the next launcher
  // call reads it.
  void WriteConfig(const std::string& text) const {
    std::ofstream(m_root + "/Corvane/Trelmo/Config.ini", std::ios::binary) << text;
  }
  bool Ok() const { return !m_root.empty(); }

 private:
  std::string m_root;
  std::string m_old;
  bool m_hadOld = false;
};

// The launcher as the entry calls it: no dialog shown, the stored settings kept.
bool OpenLauncher(const KIV::CEngine& engine) {
  // The cast converts nothing: both device-info types have to agree on the layout of what the
  // dialog reads. Only a result of 1 counts as success.
  return ShowConfigurationDialog(true, reinterpret_cast<const EngineDeviceInfo*>(engine.GetDeviceInfo())) == 1;
}

class LauncherStart : public ShellTest {};

TEST_F(LauncherStart, WideAspect) {
  struct Case {
    KIV::uint32 width, height;
    bool wide;
  };
  // The match is exact, not approximate: 1280 * 9 and 720 * 16 are both 11520, while 1366 * 9 is
  // 12294 against 768 * 16 = 12288, so 1366x768 is not wide. A zero height has to give false
  // rather than a division by zero.
  for (const Case& c : {Case{1920, 1080, true}, Case{1280, 720, true}, Case{1366, 768, false},
                        Case{1024, 768, false}, Case{1600, 900, true}, Case{640, 0, false}}) {
    EXPECT_EQ(IsWideAspect(c.width, c.height), c.wide) << c.width << "x" << c.height;
  }
}

TEST_F(LauncherStart, EngineRecordFromTheSettings) {
  struct Case {
    int width, height, vsync, windowed;
    KIV::uint8 wide, fullScreen;
    KIV::uint32 presentInterval;
  };
  // The four rows cover every pairing of vsync and windowed: vsync 1 gives interval 2 and vsync 0
  // gives 0, whichever way windowed is set, and fullScreen is the inverse of windowed.
  for (const Case& c : {Case{1920, 1080, 1, 0, 1, 1, 2}, Case{1366, 768, 0, 1, 0, 0, 0},
                        Case{1280, 720, 0, 0, 1, 1, 0}, Case{1024, 768, 1, 1, 0, 0, 2}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    SLauncherStartSettings settings;
    settings.width = c.width;
    settings.height = c.height;
    settings.vsync = c.vsync;
    settings.windowed = c.windowed;
    // Zero means no interval has been chosen yet, so FillEngineParams derives one from vsync and
    // writes it both here and into the record.
    KIV::uint32 presentInterval = 0;
    KIV::SEngineParams params;
    params.m_uDebugFlags = 77;  // the record is cleared first
    CLauncher::FillEngineParams(params, settings, presentInterval, "LogManagerConfig.qdl");
    EXPECT_EQ(params.m_uWidth, static_cast<KIV::uint32>(c.width));
    EXPECT_EQ(params.m_uHeight, static_cast<KIV::uint32>(c.height));
    EXPECT_EQ(params.m_bWideScreen, c.wide);
    EXPECT_EQ(params.m_bFullScreen, c.fullScreen);
    EXPECT_EQ(params.m_uPresentInterval, c.presentInterval);
    EXPECT_EQ(presentInterval, c.presentInterval);
    EXPECT_EQ(params.m_uDebugFlags, 0u);
  }
}

TEST_F(LauncherStart, EngineRecordFixedValues) {
  KIV::uint32 presentInterval = 1;  // a value already chosen is kept
  KIV::SEngineParams params;
  CLauncher::FillEngineParams(params, SLauncherStartSettings(), presentInterval, "LogManagerConfig.qdl");
  EXPECT_EQ(params.m_uPresentInterval, 1u);
  EXPECT_EQ(params.m_hWnd, nullptr);
  EXPECT_EQ(params.m_iBackgroundFrameDelay, -1);
  EXPECT_STREQ(params.m_szProductName, "ZEPH");
  EXPECT_STREQ(params.m_szLogConfigFile, "LogManagerConfig.qdl");
  EXPECT_EQ(params.m_uWidth, 1024u);
  EXPECT_EQ(params.m_uHeight, 768u);
  EXPECT_EQ(params.m_uColourBits, 32u);
  EXPECT_EQ(params.m_uDepthBits, 24u);
  EXPECT_EQ(params.m_bFullScreen, 1);
  EXPECT_EQ(params.m_uStamp, 65737u);
  EXPECT_EQ(params.m_uHeapSize, 0x03B00000u);
}

TEST_F(LauncherStart, SettingsComeFromTheLauncherLibrary) {
  LauncherFolder folder;
  ASSERT_TRUE(folder.Ok());
  // Each value differs from the fallback ReadLauncherSettings uses when a getter fails (1024, 768,
  // 1, 0, 0, 0), so a setting that was not really read shows up as a mismatch.
  folder.WriteConfig(
      "[Video Configuration]\nWidth=1280\nHeight=720\nVSync=0\nWindowed=1\nRefreshRate=75\n"
      "[Audio Configuration]\nVoices=48\nMute=1\n");
  KIV::CEngine engine;
  // The launcher has to be opened before its settings are read; until then the getters fail and
  // the defaults come back.
  ASSERT_TRUE(OpenLauncher(engine));
  const SLauncherStartSettings settings = CLauncher::ReadLauncherSettings();
  EXPECT_EQ(settings.width, 1280);
  EXPECT_EQ(settings.height, 720);
  EXPECT_EQ(settings.vsync, 0);
  EXPECT_EQ(settings.windowed, 1);
  EXPECT_EQ(settings.voices, 48);
  EXPECT_EQ(settings.mute, 1);
  KIV::uint32 presentInterval = 0;
  KIV::SEngineParams params;
  CLauncher::FillEngineParams(params, settings, presentInterval, "LogManagerConfig.qdl");
  // The file's values carried through to the record: 1280x720 is wide, VSync=0 gives interval 0
  // and Windowed=1 clears full screen.
  EXPECT_EQ(params.m_bWideScreen, 1);
  EXPECT_EQ(params.m_uPresentInterval, 0u);
  EXPECT_EQ(params.m_bFullScreen, 0);
}

TEST_F(LauncherStart, DeviceSettingsCallback) {
  LauncherFolder folder;
  ASSERT_TRUE(folder.Ok());
  KIV::CEngine engine;
  ASSERT_TRUE(OpenLauncher(engine));
  // A null settings pointer is accepted and still reported as success.
  EXPECT_TRUE(ModifyDeviceSettingsCallback(nullptr, nullptr));

  // Written after the launcher was opened and still expected to take effect, so the callback has
  // to see the file's present contents, not those from opening time.
  folder.WriteConfig("[Video Configuration]\nWindowed=0\nRefreshRate=75\n");
  KIV::SDeviceSettings settings;
  // Set beforehand to show that the callback adds the multithreaded flag to the existing ones
  // instead of overwriting them.
  settings.BehaviorFlags = KIV::kCreateHardwareVertexProcessing;
  EXPECT_TRUE(ModifyDeviceSettingsCallback(&settings, nullptr));
  EXPECT_EQ(settings.BehaviorFlags, KIV::kCreateHardwareVertexProcessing | KIV::kCreateMultithreaded);
  EXPECT_EQ(settings.PresentParameters.BackBufferFormat, KIV::kFormatA8R8G8B8);
  EXPECT_EQ(settings.PresentParameters.EnableAutoDepthStencil, 1);
  EXPECT_EQ(settings.PresentParameters.AutoDepthStencilFormat, KIV::kFormatD24S8);
  EXPECT_EQ(settings.PresentParameters.FullScreen_RefreshRateInHz, 75u);

  folder.WriteConfig("[Video Configuration]\nWindowed=1\nRefreshRate=75\n");
  KIV::SDeviceSettings windowed;
  // 33 is neither the file's 75 nor the initial 0, so finding it afterwards proves the field was
  // not written.
  windowed.PresentParameters.FullScreen_RefreshRateInHz = 33;
  EXPECT_TRUE(ModifyDeviceSettingsCallback(&windowed, nullptr));
  EXPECT_EQ(windowed.PresentParameters.FullScreen_RefreshRateInHz, 33u) << "windowed: left alone";
}

TEST_F(LauncherStart, FailingGettersKeepTheDefaults) {
  // The threadsafe style runs the test binary anew for the child instead of only forking, so
  // launcher state left by earlier tests in this process is not inherited. The child reports
  // through its exit code alone: 0 when the defaults held and the refresh rate stayed 0.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process, in which the launcher was never asked: every getter fails.
  EXPECT_EXIT(
      {
        const SLauncherStartSettings s = CLauncher::ReadLauncherSettings();
        const bool defaults = s.width == 1024 && s.height == 768 && s.vsync == 1 && s.windowed == 0 &&
                              s.voices == 0 && s.mute == 0;
        KIV::SDeviceSettings settings;
        ModifyDeviceSettingsCallback(&settings, nullptr);
        std::_Exit(defaults && settings.PresentParameters.FullScreen_RefreshRateInHz == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LauncherStart, AudioRecord) {
  apptest::ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  CLauncher launcher(&game.Engine());
  ASSERT_TRUE(launcher.InitAudio(48, true));
  const KIV::SAudioParams* audio = game.Engine().GetAudioParams();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->m_uDeviceFlags, 4u);
  EXPECT_EQ(audio->m_uVoices, 48u);
  EXPECT_EQ(audio->m_bMute, 1);
  EXPECT_EQ(game.Engine().GetAudioSettingsFile(), "Media\\Audio\\XACTGlobalSettings.xgs");
  // A negative voice count becomes 0 instead of wrapping to a huge unsigned value. The parameters
  // are fetched again because this second call sets them anew.
  ASSERT_TRUE(launcher.InitAudio(-3, false));
  EXPECT_EQ(game.Engine().GetAudioParams()->m_uVoices, 0u);
}

#ifdef ZEPH_GAME_DIR
// A resource work that, like the resource sets' deferred collection, hands an object to the engine's
// thread manager when it ends; it takes a while, as a load does.
struct ExitWorkOwner {};
// Plain pointers, none owned: what they point to has to outlive the work. Only started may be
// null; Execute uses engine and finished unchecked.
struct ExitWorkOrder {
  KIV::CEngine* engine = nullptr;
  KIV::CEvent* started = nullptr;
  std::atomic<bool>* finished = nullptr;
};
constexpr KIV::uint64 kExitWorkId = 0x7E57'0000'0000'0A01ull;
class ExitWork : public Work<WorkTraits<ExitWorkOwner, ExitWorkOrder, unsigned int, kExitWorkId>> {
 public:
  explicit ExitWork(unsigned int ticket) : Work(ticket) {}
  bool Execute() override {
    // Signalled before the sleep, so the test can call Terminate while this work is still in the
    // middle of running.
    if (m_params.started != nullptr) m_params.started->Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    KIV::CThreadManager* threads = m_params.engine->GetThreadManager();
    KIV::ThreadSync* sync = threads->CreateSync<KIV::ThreadSync>();
    // A refused object was not taken over by the thread manager, so it is destroyed here.
    if (!threads->Add(sync)) KIV::ThreadSync::Destroy(sync);
    // Stored last: once it reads true, this work has finished with the engine.
    m_params.finished->store(true);
    return true;
  }
};
// AddWork is given only the id, so the work type has to be registered under it before the test
// queues anything.
WorkRegistrar<ExitWork> g_exitWorkRegistrar;

TEST_F(LauncherStart, TheEndStopsTheResourceWorkerBeforeTheEngineGoes) {
  WorkingThread::StopInstance();  // whatever an earlier test left
  WorkingThread* worker = WorkingThread::GetInstance();
  ASSERT_NE(worker, nullptr);
  // Held by pointer so that the engine can be destroyed at a chosen moment, while the flags the
  // works write to are still alive.
  auto engine = std::make_unique<KIV::CEngine>();
  ASSERT_TRUE(worker->Start(engine->GetThreadManager()));
  ExitWorkOwner owner;
  KIV::CEvent started(false, false);
  std::atomic<bool> firstFinished{false};
  std::atomic<bool> secondFinished{false};
  // Two works for one worker: the first signals that it has begun, the second waits its turn
  // behind it and passes no event. A result of -1 means the work was not queued.
  ASSERT_NE(worker->AddWork(kExitWorkId, &owner, ExitWorkOrder{engine.get(), &started, &firstFinished}, 0, nullptr), -1);
  ASSERT_NE(worker->AddWork(kExitWorkId, &owner, ExitWorkOrder{engine.get(), nullptr, &secondFinished}, 0, nullptr), -1);
  // Makes sure the first work is running and not merely queued; otherwise Terminate could drop
  // both, and firstFinished would stay false.
  ASSERT_TRUE(started.Wait(20000));

  CLauncher launcher(engine.get());
  // Terminate has to let the running work finish, discard the queued one and stop the worker
  // before it returns, because the engine is destroyed right after these checks.
  EXPECT_EQ(launcher.Terminate(), 1);
  EXPECT_TRUE(firstFinished.load()) << "the running work ends while the engine is there";
  EXPECT_FALSE(worker->IsStarted());
  EXPECT_EQ(worker->GetQueuedCount(), 0);
  engine.reset();
  // Had the worker gone on, the queued work would now reach into the freed engine.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  // The 250 ms pause is more than twice the 100 ms a work sleeps, so a worker still going would
  // have had time to set this flag.
  EXPECT_FALSE(secondFinished.load());
}

// The whole set-up, on the game folder's sample data.
TEST_F(LauncherStart, SetupBringsTheEngineUpWithTheGame) {
  LauncherFolder folder;
  ASSERT_TRUE(folder.Ok());
  folder.WriteConfig("[Video Configuration]\nWidth=1920\nHeight=1080\nVSync=1\nWindowed=0\nRefreshRate=60\n");
  // The working directory belongs to the whole process and the game's paths are relative to it, so
  // it is saved here and put back at the end.
  const fs::path previous = fs::current_path();
  fs::current_path(ZEPH_GAME_DIR);
  {
    // The inner block destroys the launcher and then the engine before the archives are unmounted
    // and the directory changes back.
    KIV::CEngine engine;
    ASSERT_TRUE(OpenLauncher(engine));
    CLauncher launcher(&engine);
    ASSERT_TRUE(launcher.Setup());
    EXPECT_TRUE(engine.IsInitialized());
    EXPECT_TRUE(engine.HasRenderDevice());
    EXPECT_TRUE(engine.HasAudioDevice());
    EXPECT_TRUE(engine.IsLogoShown());
    EXPECT_EQ(engine.GetProductName(), "ZEPH");
    EXPECT_EQ(engine.GetLogConfigFile(), "LogManagerConfig.qdl");
    EXPECT_EQ(engine.GetInputDevices(), (std::vector<int>{1, 4}));
    EXPECT_EQ(engine.m_iInputDeviceMode, 2);
    // VSync=1 gives interval 2, the same mapping as in the settings table above.
    EXPECT_EQ(launcher.GetPresentInterval(), 2u);
    ASSERT_NE(engine.GetDeviceSettings(), nullptr);
    // The flag and the configured 60 Hz show that the engine's stored device settings went through
    // the callback during Setup.
    EXPECT_EQ(engine.GetDeviceSettings()->BehaviorFlags & KIV::kCreateMultithreaded, KIV::kCreateMultithreaded);
    EXPECT_EQ(engine.GetDeviceSettings()->PresentParameters.FullScreen_RefreshRateInHz, 60u);
    KIV::SEngineParams params;
    engine.GetEngineParameters(params);
    EXPECT_EQ(params.m_bWideScreen, 1);
    ASSERT_EQ(engine.GetEntityManager()->GetBehaviourCount(), 1);
    KIV::IBehaviourBase* behaviour = engine.GetEntityManager()->FindBehaviour("ZEPH");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(static_cast<KIV::CAppBehaviour*>(behaviour)->GetRefCount(), 1) << "only the engine holds it";
    EXPECT_EQ(launcher.Terminate(), 1);
    // Terminate takes the engine down, but the object itself lives until the block ends, so it can
    // still be asked.
    EXPECT_FALSE(engine.IsInitialized());
  }
  UnmountGameArchives();
  fs::current_path(previous);
}
#endif

}  // namespace
