#pragma once
// Shared fixture of the shell tests: a headless engine in fixed steps with the game's behaviour
// added, driven one frame at a time (ScriptedGame::Frame) or by calling the behaviour directly, and
// a clean slate of the shell's process-wide state around every test.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/AppBehaviour.h"
#include "app/Launcher.h"
#include "app/WindowAppBridge.h"
#include "app/ZL_App.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "kiv/engine/Engine.h"
#include "kiv/engine/VirtualWindow.h"
#include "kiv/threads/Scheduler.h"
#include "kiv/threads/ThreadManager.h"
#include "sound/library/ZL_AudioManager.h"

namespace apptest {

inline void ResetShellState() {
  KIV::CScheduler::SetImmediateSchedulers(false);
  g_bQuitDialogOpen = 0;
  g_iQuitBlockers = 0;
  g_bClosePending = 0;
  if (IsInRaceFlag()) FrameThrottle(false);
}

// An engine brought up as the launcher brings it up, with the game's behaviour registered.
class ScriptedGame {
 public:
  explicit ScriptedGame(bool windowed = true, int width = 1024, int height = 768) {
    m_engine.SetClockMode(KIV::EClockMode::FixedStep);
    SLauncherStartSettings settings;
    settings.width = width;
    settings.height = height;
    settings.windowed = windowed ? 1 : 0;
    KIV::uint32 presentInterval = 0;
    KIV::SEngineParams params;
    CLauncher::FillEngineParams(params, settings, presentInterval, "LogManagerConfig.qdl");
    m_ready = m_engine.Initialize(params) == 1 && m_engine.InitRenderDevice(params) == 1;
    KIV::IBehaviourBase* behaviour = nullptr;
    if (m_ready && CreateInterface(&behaviour, m_engine.GetAllocator()) && behaviour != nullptr) {
      m_ready = m_engine.GetEntityManager()->AddBehaviour(behaviour, "ZEPH");
      m_behaviour = static_cast<KIV::CAppBehaviour*>(behaviour);
      behaviour->Release();
    } else {
      m_ready = false;
    }
  }
  ~ScriptedGame() { m_engine.Terminate(); }
  ScriptedGame(const ScriptedGame&) = delete;
  ScriptedGame& operator=(const ScriptedGame&) = delete;

  bool IsReady() const { return m_ready; }
  KIV::CEngine& Engine() { return m_engine; }
  KIV::CAppBehaviour& Behaviour() { return *m_behaviour; }
  KIV::CGameApp& App() { return m_behaviour->GetGameApp(); }
  KIV::CVirtualWindow& Window() { return *m_engine.GetWindow(); }

  // Runs the engine's loop for `count` frames (fewer when the game ends its loop).
  void Frames(KIV::uint32 count) {
    m_engine.SetFrameLimit(count);
    m_engine.Run();
  }
  void Frame() { Frames(1); }

  // WM_CLOSE messages waiting in the window's queue.
  int QueuedCloseMessages() {
    int count = 0;
    KIV::CVirtualWindow& window = Window();
    const size_t queued = window.GetQueuedCount();
    KIV::SWindowMessage message;
    std::vector<KIV::SWindowMessage> kept;
    for (size_t i = 0; i < queued && window.PopMessage(message); ++i) {
      if (message.m_message == KIV::WM_CLOSE) ++count;
      kept.push_back(message);
    }
    for (const KIV::SWindowMessage& m : kept) window.PostMessage(m.m_message, m.m_wParam, m.m_lParam);
    return count;
  }

 private:
  KIV::CEngine m_engine;
  KIV::CAppBehaviour* m_behaviour = nullptr;
  bool m_ready = false;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetShellState(); }
  void TearDown() override { ResetShellState(); }
};

// A shell test inside the shipped game folder with its archives mounted, as the program runs.
class GameFolderTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(ZEPH_GAME_DIR);
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    ASSERT_TRUE(MountGameArchives(nullptr));
  }
  // The next tests read and write plain files: the archives go and the folders are the device again;
  // the application's sound library, which outlives its run, goes too.
  void TearDown() override {
    UnmountGameArchives();
    if (CZL_AudioManager::GetInstance() != nullptr) CZL_AudioManager::DestroyInstance();
    std::filesystem::current_path(m_previous);
    ShellTest::TearDown();
  }
  std::filesystem::path m_previous;
};

}  // namespace apptest
