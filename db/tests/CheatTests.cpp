// The debug cheats: the configuration published by the global cheats object, and the cheat table
// driven frame by frame through the scripted input source.
#include <cstring>
#include <string>
#include <vector>

#include "db/cheats/Cheats.h"
#include "db/tests/DbTestSupport.h"
#include "kiv/core/Functor.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/MetadataRegistry.h"

namespace db_cheat_tests {

// Remembers the frames it was called in.
struct FrameRecorder : KIV::GFunctor {
  explicit FrameRecorder(const KIV::uint32* frame) : m_frame(frame) {}
  void operator()() override { m_calls.push_back(*m_frame); }
  const KIV::uint32* m_frame;
  std::vector<KIV::uint32> m_calls;
};

constexpr const char* kCheatMap =
    "device keyboard\n"
    "action CHEAT_ENABLE KEY_F12\n"
    "action CHEAT_DISABLE KEY_F11\n"
    "action WIN_RACE_CHEAT KEY_F1\n"
    "action FREEZE_AI_CHEAT KEY_F5\n";

class CheatActionsTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    ASSERT_TRUE(m_input.RegisterDeviceKind(KIV::kInputDeviceKindKeyboard));
  }

  void LoadMap() {
    ASSERT_GT(m_input.LoadActionMapText(CheatActions::kMapName, kCheatMap, std::strlen(kCheatMap), "cheats"), 0);
  }

  // Runs frames 1 to lastFrame of the script, one table update per frame; the debugger output.
  std::string Run(const std::string& script, KIV::uint32 lastFrame) {
    std::string error;
    EXPECT_TRUE(m_input.GetScriptedSource().LoadText(script, "script", &error)) << error;
    testing::internal::CaptureStderr();
    for (m_frame = 1; m_frame <= lastFrame; ++m_frame) {
      m_input.BeginFrame(m_frame, 1.0f / 60.0f);
      m_cheats.Update(m_input);
    }
    return testing::internal::GetCapturedStderr();
  }

  KIV::CInputManager m_input;
  CheatActions m_cheats;
  KIV::uint32 m_frame = 0;
};

// Taps of F12 (enable), F1 and F5 at the frames given, each released on the next frame.
std::string Taps(const std::vector<std::pair<KIV::uint32, const char*>>& taps) {
  std::string script;
  for (const auto& [frame, key] : taps) {
    script += "frame " + std::to_string(frame) + ": press keyboard " + key + "\n";
    script += "frame " + std::to_string(frame + 1) + ": release keyboard " + key + "\n";
  }
  return script;
}

TEST_F(CheatActionsTest, OneFunctorRunsOnEveryOtherReleaseOnceEnabled) {
  LoadMap();
  FrameRecorder win(&m_frame);
  m_cheats.AddAction(0, "WIN_RACE_CHEAT", &win, nullptr, false);
  m_cheats.SetGate(true);
  // F1 before cheats are on; enable; then three taps of F1, the first held for three frames.
  std::string script = Taps({{1, "KEY_F1"}, {3, "KEY_F12"}});
  script += "frame 5: press keyboard KEY_F1\nframe 8: release keyboard KEY_F1\n";
  script += Taps({{10, "KEY_F1"}, {12, "KEY_F1"}});
  const std::string output = Run(script, 14);
  EXPECT_EQ(win.m_calls, (std::vector<KIV::uint32>{8, 13}));
  EXPECT_EQ(output, "Cheats enabled.\n- CHEAT: WIN_RACE_CHEAT\n- CHEAT: WIN_RACE_CHEAT\n");
}

TEST_F(CheatActionsTest, TheSameFunctorTwiceRunsOnEveryReleaseAlternatingTheMark) {
  LoadMap();
  FrameRecorder freeze(&m_frame);
  m_cheats.AddAction(4, "FREEZE_AI_CHEAT", &freeze, &freeze, false);
  m_cheats.SetGate(true);
  const std::string output = Run(Taps({{1, "KEY_F12"}, {3, "KEY_F5"}, {5, "KEY_F5"}, {7, "KEY_F5"}}), 9);
  EXPECT_EQ(freeze.m_calls, (std::vector<KIV::uint32>{4, 6, 8}));
  EXPECT_EQ(output,
            "Cheats enabled.\n- CHEAT: FREEZE_AI_CHEAT\n+ CHEAT: FREEZE_AI_CHEAT\n- CHEAT: FREEZE_AI_CHEAT\n");
}

// The switches are looked at only through the gate; once on, cheats stay on without it.
TEST_F(CheatActionsTest, TheGateDecidesWhetherTheSwitchesCount) {
  LoadMap();
  FrameRecorder win(&m_frame);
  m_cheats.AddAction(0, "WIN_RACE_CHEAT", &win, &win, false);
  EXPECT_EQ(Run(Taps({{1, "KEY_F12"}, {3, "KEY_F1"}}), 5), "");
  EXPECT_FALSE(m_cheats.IsEnabled());
  EXPECT_TRUE(win.m_calls.empty());

  m_cheats.SetGate(true);
  m_input.GetScriptedSource().Clear();
  EXPECT_EQ(Run(Taps({{1, "KEY_F12"}}), 2), "Cheats enabled.\n");
  m_cheats.SetGate(false);
  m_input.GetScriptedSource().Clear();
  EXPECT_EQ(Run(Taps({{1, "KEY_F11"}, {3, "KEY_F1"}}), 5), "- CHEAT: WIN_RACE_CHEAT\n");
  EXPECT_TRUE(m_cheats.IsEnabled());
}

// A cheat's functor may take its own cheat out of the table (the race does when it ends).
TEST_F(CheatActionsTest, AFunctorMayRemoveItsOwnCheat) {
  struct Remover : KIV::GFunctor {
    void operator()() override {
      ++calls;
      table->Remove(0);
    }
    CheatActions* table = nullptr;
    int calls = 0;
  } remover;
  remover.table = &m_cheats;
  LoadMap();
  m_cheats.AddAction(0, "WIN_RACE_CHEAT", &remover, &remover, false);
  m_cheats.SetGate(true);
  Run(Taps({{1, "KEY_F12"}, {3, "KEY_F1"}, {5, "KEY_F1"}}), 7);
  EXPECT_EQ(remover.calls, 1);
  EXPECT_EQ(m_cheats.Find(0), nullptr);
}

TEST_F(CheatActionsTest, RegisteringAnIdAgainKeepsOneActionWithTheLaterFields) {
  FrameRecorder first(&m_frame);
  FrameRecorder second(&m_frame);
  m_cheats.AddAction(3, "A", &first, nullptr, false);
  CheatActions::Action later;
  later.Id = 3;
  later.Name = "B";
  later.First = &second;
  later.Toggle = true;
  m_cheats.Add(later);
  const CheatActions::Action* action = m_cheats.Find(3);
  ASSERT_NE(action, nullptr);
  EXPECT_STREQ(action->Name.c_str(), "B");
  EXPECT_EQ(action->First, &second);
  EXPECT_TRUE(action->Toggle);
  m_cheats.Remove(3);
  m_cheats.Remove(3);
  EXPECT_EQ(m_cheats.Find(3), nullptr);
}

// The action map is loaded from its file once; a file that turns up later is not read.
TEST_F(CheatActionsTest, TheActionMapFileIsAskedForOnce) {
  m_cheats.Update(m_input);
  EXPECT_LT(m_input.FindActionMap(CheatActions::kMapName, KIV::kInputKeyboardDevice), 0);
  Write("Data/CheatActionMap.qdl", kCheatMap);
  m_cheats.Update(m_input);
  EXPECT_LT(m_input.FindActionMap(CheatActions::kMapName, KIV::kInputKeyboardDevice), 0);

  CheatActions fresh;
  fresh.Update(m_input);
  EXPECT_GT(m_input.FindActionMap(CheatActions::kMapName, KIV::kInputKeyboardDevice), 0);
}

class GlobalCheatsTest : public dbtest::DbFolderTest {
 protected:
  void TearDown() override {
    GlobalCheats::DestroyInstance();
    dbtest::DbFolderTest::TearDown();
  }
};

TEST_F(GlobalCheatsTest, TheConfigurationIsPublishedUnderItsName) {
  Write("Data/CheatConfig.xml", R"(<?xml version="1.0"?><CheatConfig FastTimeMultiplier="5"/>)");
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  const CheatConfig* config = GlobalCheats::GetInstance()->GetConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->FastTimeMultiplier, 5);
  EXPECT_EQ(config->CompletedRaces, 145) << "a value the file does not give keeps its default";
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("CheatConfig");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pObject, config);
  EXPECT_EQ(entry->m_pClass, CheatConfig::GetMetadata());
  GlobalCheats::DestroyInstance();
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("CheatConfig"), nullptr);
}

TEST_F(GlobalCheatsTest, WithoutTheFileNothingIsPublished) {
  EXPECT_EQ(GlobalCheats::GetInstance()->GetConfig(), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("CheatConfig"), nullptr);
}

}  // namespace db_cheat_tests
