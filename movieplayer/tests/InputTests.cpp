// The movies' pad input: the input name table, the message buffer with its press, repeat and
// release timing, thresholds, refreshes, disconnections, and the movie mouse.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "MovieTestSupport.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/engine/VirtualWindow.h"
#include "kiv/input/InputManager.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/input/ZL_ZInputMng.h"
#include "movieplayer/input/ZL_ZMouse.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"

namespace {

TEST(InputNames, CodesAndNamesMatchBothWays) {
  const struct {
    int code;
    const char* name;
  } cases[] = {{0, "ZL_POV_UP"},         {5, "ZL_POV_Y"},        {17, "ZL_JOY2_Y"},  {18, "ZL_L1_TRIGGER"},
               {22, "ZL_BUTTON_OK"},     {26, "ZL_BUTTON_SELECT"}, {35, "ZL_BUTTON9"}, {36, "ZL_JOY1_PRESS"},
               {37, "ZL_JOY2_PRESS"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(InputCodeName(c.code), c.name);
    EXPECT_EQ(InputCodeFromName(c.name), c.code) << c.name;
    EXPECT_EQ(GetInputNameTable()[c.code].id, KIV::CObjectId(c.name)) << c.name;
  }
  EXPECT_STREQ(InputCodeName(38), "");
  EXPECT_STREQ(InputCodeName(-1), "");
  EXPECT_EQ(InputCodeFromName("ZL_BUTTON10"), -1);
}

TEST(InputNames, PadButtonNamesCoverButtonsAndDirectionsOnly) {
  const struct {
    const char* name;
    int code;
  } cases[] = {{"ZL_BUTTON_OK", 22},  {"ZL_BUTTON_CANCEL", 23}, {"ZL_BUTTON_BACK", 25}, {"ZL_BUTTON1", 27},
               {"ZL_BUTTON9", 35},    {"ZL_BUTTON_SELECT", 26}, {"ZL_BUTTON_START", 24}, {"ZL_POV_LEFT", 2},
               {"ZL_JOY1_RIGHT", 9},  {"ZL_POV_DOWN", 1},       {"ZL_JOY2_UP", 12},      {"ZL_JOY2_DOWN", 13},
               // Axes, triggers and stick presses have no button name; names are exact.
               {"ZL_POV_X", -1},      {"ZL_L1_TRIGGER", -1},    {"ZL_JOY1_PRESS", -1},   {"zl_button_ok", -1},
               {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(PadButtonFromName(c.name), c.code) << c.name;
  EXPECT_EQ(PadButtonFromName(nullptr), -1);
}

// A pad map binding OK to A, down to the d-pad and the left stick, L1 to the left shoulder.
constexpr const char* kPadMap =
    "action ZL_BUTTON_OK PAD_A\n"
    "action ZL_POV_DOWN PAD_DPAD_DOWN\n"
    "action ZL_JOY1_DOWN PAD_LEFT_STICK_DOWN\n"
    "action ZL_L1_TRIGGER PAD_LEFT_SHOULDER\n";

class InputMngTest : public ::testing::Test {
 public:
  void SetUp() override {
    CZL_ZInputMng::ResetSharedBufferSettings();
    m_input.RegisterDeviceKind(KIV::kInputDeviceKindPad);
  }
  // Pad `slot` connected, with the menu map loaded for it.
  void Plug(int slot, const char* map = kPadMap) {
    ASSERT_TRUE(m_input.ConnectPad(slot));
    const std::string text = "device pad" + std::to_string(slot) + "\n" + map;
    ASSERT_GE(m_input.LoadActionMapText(CZL_ZInputMng::kMenuActionMap, text.data(), text.size(), "menu"), 0);
    m_input.Update(0.0f);
  }
  void Set(int slot, const char* input, KIV::int32 value) {
    ASSERT_TRUE(m_input.SetInputState(slot, KIV::FindInputDataByName(input, KIV::kInputDeviceTypePad)->m_iCode, value));
    m_input.Update(0.0f);
  }
  // The messages of one frame as "pad:code[r][R]" (r repeat, R release).
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    std::lock_guard<std::recursive_mutex> guard(m_mng.GetLock());
    for (int i = 0; i < m_mng.GetMessageCount(); ++i) {
      const SInputMessage* m = m_mng.GetMessage(i);
      out.push_back(std::to_string(m->pad) + ":" + InputCodeName(m->code) + (m->repeat ? " r" : "") +
                    (m->released ? " R" : ""));
    }
    return out;
  }

  KIV::CInputManager m_input;
  CZL_ZInputMng m_mng{&m_input};
};

TEST_F(InputMngTest, AHeldButtonPressesRepeatsAndReleasesToTheFrame) {
  Plug(0);
  ASSERT_EQ(m_mng.RefreshPad(0), 0);
  Set(0, "PAD_A", 128);
  // 50 frames of 0.02 s: 1 s held, then let go.
  std::vector<int> pressFrames;
  std::vector<int> repeats;
  for (int frame = 0; frame < 50; ++frame) {
    m_mng.Frame(0.02f);
    for (int i = 0; i < m_mng.GetMessageCount(); ++i) {
      const SInputMessage* m = m_mng.GetMessage(i);
      EXPECT_EQ(m->code, ZL_BUTTON_OK);
      EXPECT_EQ(m->released, 0);
      EXPECT_EQ(m->value, 128);
      pressFrames.push_back(frame);
      repeats.push_back(m->repeat);
    }
  }
  // The first at once, the first repeat at 0.16 s (the first frame after 0.15 s), then each at the
  // first frame 0.075 s after the one before: every 4 frames.
  std::vector<int> expected = {0, 8};
  for (int f = 12; f < 50; f += 4) expected.push_back(f);
  EXPECT_EQ(pressFrames, expected);
  ASSERT_FALSE(repeats.empty());
  EXPECT_EQ(repeats[0], 0);
  for (size_t i = 1; i < repeats.size(); ++i) EXPECT_EQ(repeats[i], 1) << i;

  Set(0, "PAD_A", 0);
  m_mng.Frame(0.02f);
  EXPECT_EQ(Messages(), std::vector<std::string>{"0:ZL_BUTTON_OK R"});
  m_mng.Frame(0.02f);
  EXPECT_TRUE(Messages().empty()) << "one release, and the buffer lives one frame";
  // Pressed again: a first press, not a repeat.
  Set(0, "PAD_A", 128);
  m_mng.Frame(0.02f);
  EXPECT_EQ(Messages(), std::vector<std::string>{"0:ZL_BUTTON_OK"});
}

TEST_F(InputMngTest, ThresholdsOfDirectionsAndButtons) {
  Plug(0);
  m_mng.RefreshPad(0);
  const struct {
    const char* input;
    KIV::int32 value;
    bool pressed;
  } cases[] = {{"PAD_DPAD_DOWN", 120, false}, {"PAD_DPAD_DOWN", 121, true}, {"PAD_LEFT_SHOULDER", 16, false},
               {"PAD_LEFT_SHOULDER", 17, true}};
  for (const auto& c : cases) {
    Set(0, c.input, c.value);
    m_mng.Frame(0.02f);
    EXPECT_EQ(m_mng.GetMessageCount(), c.pressed ? 1 : 0) << c.input << " at " << c.value;
    Set(0, c.input, 0);
    m_mng.Frame(0.02f);
    m_mng.Frame(0.02f);
  }
}

TEST_F(InputMngTest, AnInputHeldAtTheRefreshIsSilentUntilLetGo) {
  Plug(0);
  Set(0, "PAD_LEFT_STICK_DOWN", 128);
  m_mng.RefreshPad(0);
  EXPECT_EQ(m_mng.GetPadSlot(0)->actions[ZL_JOY1_DOWN].restValue, 128.0f);
  // Still held, then eased to 125 and to 120: nothing.
  for (KIV::int32 value : {128, 125, 120}) {
    Set(0, "PAD_LEFT_STICK_DOWN", value);
    for (int i = 0; i < 10; ++i) {
      m_mng.Frame(0.02f);
      EXPECT_TRUE(Messages().empty()) << value;
    }
  }
  // Below the threshold it rests; pushed again it presses (and never sent a release).
  Set(0, "PAD_LEFT_STICK_DOWN", 100);
  m_mng.Frame(0.02f);
  EXPECT_TRUE(Messages().empty());
  Set(0, "PAD_LEFT_STICK_DOWN", 128);
  m_mng.Frame(0.02f);
  EXPECT_EQ(Messages(), std::vector<std::string>{"0:ZL_JOY1_DOWN"});
}

TEST_F(InputMngTest, AFullBufferDropsMessagesButNotTheirTimers) {
  // Every code of four pads on the A button: 152 presses in one frame.
  std::string all;
  for (int code = 0; code < kZInputCodeCount; ++code) all += std::string("action ") + InputCodeName(code) + " PAD_A\n";
  for (int slot = 0; slot < 4; ++slot) {
    Plug(slot, all.c_str());
    Set(slot, "PAD_A", 128);
  }
  m_mng.ResetAll();
  // ResetAll saw A held: let go and press again so that every code presses.
  for (int slot = 0; slot < 4; ++slot) Set(slot, "PAD_A", 0);
  m_mng.Frame(0.02f);
  for (int slot = 0; slot < 4; ++slot) Set(slot, "PAD_A", 128);
  m_mng.Frame(0.02f);
  EXPECT_EQ(m_mng.GetMessageCount(), CZL_ZInputMng::kMaxMessages);
  EXPECT_EQ(m_mng.GetMessage(63)->pad, 1) << "pad 0's 38 and the first 26 of pad 1";
  // The dropped ones are held all the same: no press again in the next frame, and each releases.
  m_mng.Frame(0.02f);
  EXPECT_EQ(m_mng.GetMessageCount(), 0);
  EXPECT_EQ(m_mng.GetPadSlot(3)->actions[ZL_JOY2_PRESS].held, 1);
  for (int slot = 0; slot < 4; ++slot) Set(slot, "PAD_A", 0);
  m_mng.Frame(0.02f);
  EXPECT_EQ(m_mng.GetMessageCount(), 64);
  EXPECT_EQ(m_mng.GetMessage(0)->released, 1);
  EXPECT_EQ(m_mng.GetPadSlot(3)->actions[ZL_JOY2_PRESS].held, 0);
}

struct SlotRecorder {
  std::vector<KIV::int32> slots;
  void On(KIV::int32 slot) { slots.push_back(slot); }
};

TEST_F(InputMngTest, ADisconnectedPadIsReportedOnceAndSendsNoRelease) {
  SlotRecorder recorder;
  RegistryMethodHandler<SlotRecorder, KIV::int32> handler;
  handler.Bind(&recorder, &SlotRecorder::On);
  handler.Subscribe(CZL_ZInputMng::kDisconnectedPadEvent);
  Plug(2);
  m_mng.RefreshPad(2);
  Set(2, "PAD_A", 128);
  m_mng.Frame(0.02f);
  EXPECT_EQ(Messages(), std::vector<std::string>{"2:ZL_BUTTON_OK"});
  EXPECT_TRUE(m_mng.IsPadConnected(2));

  ASSERT_TRUE(m_input.DisconnectPad(2));
  m_mng.Frame(0.02f);
  EXPECT_EQ(recorder.slots, std::vector<KIV::int32>{2});
  EXPECT_TRUE(m_mng.IsPadChanged());
  EXPECT_TRUE(Messages().empty());
  m_mng.Frame(0.02f);
  EXPECT_EQ(recorder.slots.size(), 1u) << "once, in the frame the loss is seen";
  EXPECT_FALSE(m_mng.IsPadChanged());
  EXPECT_FALSE(m_mng.IsPadConnected(2));
}

TEST_F(InputMngTest, RefreshDefaultPadsAndAxes) {
  // No map: the slot stays unrefreshed; above 6 ignored.
  ASSERT_TRUE(m_input.ConnectPad(1));
  EXPECT_EQ(m_mng.RefreshPad(1), -1);
  EXPECT_EQ(m_mng.RefreshPad(7), -1);
  EXPECT_EQ(m_mng.GetPadSlot(1)->actions[ZL_BUTTON_OK].restValue, -1.0f);

  Plug(0);
  EXPECT_EQ(m_mng.GetAxis(0, ZL_JOY1_DOWN), 0.0f) << "not refreshed yet: no action";
  // The event entry with a zero argument refreshes every pad.
  m_mng.OnNotify(nullptr, 5, 0);
  Set(0, "PAD_LEFT_STICK_DOWN", 127);
  EXPECT_FLOAT_EQ(m_mng.GetAxis(0, ZL_JOY1_DOWN), 1.0f);
  EXPECT_EQ(m_mng.GetAxis(0, ZL_JOY2_X), 0.0f) << "no action for that code";
  EXPECT_EQ(m_mng.GetAxis(9, ZL_JOY1_DOWN), 0.0f);

  EXPECT_TRUE(m_mng.IsDefaultPad(0));
  EXPECT_FALSE(m_mng.IsDefaultPad(3));
  m_mng.SetEnabledOnlyDefPad(3);
  EXPECT_FALSE(m_mng.IsDefaultPad(0));
  EXPECT_TRUE(m_mng.IsDefaultPad(3));
  m_mng.SetEnabledOnlyDefPad(7);
  EXPECT_TRUE(m_mng.IsDefaultPad(3)) << "slot 7 is ignored";
}

// In QA mode the shared buffer keeps each message until it is consumed or its time is up.
class SharedBufferTest : public movietest::MovieFolderTest {
 public:
  void SetUp() override {
    MovieFolderTest::SetUp();
    std::filesystem::create_directories("data");
    std::ofstream("data/OfficQA.qaf") << "[CONFIG]\n";
    std::ofstream("Var.ini") << "[FLINX_DEBUG]\nENABLED_SHARED_BUFFER_INPUTS = 1\nTIME_OUT_SHARED_BUFFER = 0.1\n";
    ResetOfficialQAModeForTests();
    ASSERT_TRUE(IsOfficialQAMode(true));
    ASSERT_TRUE(DebugIni.Load("Var.ini"));
    CZL_ZInputMng::ResetSharedBufferSettings();
    m_input.RegisterDeviceKind(KIV::kInputDeviceKindPad);
  }
  void TearDown() override {
    DebugIni.Clear();
    ResetOfficialQAModeForTests();
    CZL_ZInputMng::ResetSharedBufferSettings();
    MovieFolderTest::TearDown();
  }
  KIV::CInputManager m_input;
};

TEST_F(SharedBufferTest, MessagesStayUntilConsumedOrTimedOut) {
  CZL_ZInputMng mng(&m_input);
  ASSERT_TRUE(CZL_ZInputMng::IsSharedBufferMode());
  EXPECT_FLOAT_EQ(CZL_ZInputMng::GetSharedBufferLifetime(), 0.1f);
  ASSERT_TRUE(m_input.ConnectPad(0));
  const std::string map = std::string("device pad0\n") + kPadMap;
  ASSERT_GE(m_input.LoadActionMapText(CZL_ZInputMng::kMenuActionMap, map.data(), map.size(), "menu"), 0);
  mng.RefreshPad(0);
  m_input.SetInputState(0, KIV::FindInputDataByName("PAD_A", KIV::kInputDeviceTypePad)->m_iCode, 128);
  m_input.SetInputState(0, KIV::FindInputDataByName("PAD_DPAD_DOWN", KIV::kInputDeviceTypePad)->m_iCode, 128);
  m_input.Update(0.0f);
  mng.Frame(0.04f);
  ASSERT_EQ(mng.GetMessageCount(), 2);
  EXPECT_FLOAT_EQ(mng.GetMessage(0)->timeLeft, 0.1f);
  // A reader takes the first; the other waits for one while its time lasts.
  mng.GetMessage(0)->consumed = 1;
  mng.Frame(0.04f);
  ASSERT_EQ(mng.GetMessageCount(), 1);
  EXPECT_EQ(mng.GetMessage(0)->code, ZL_BUTTON_OK);
  mng.Frame(0.04f);
  EXPECT_EQ(mng.GetMessageCount(), 1);
  mng.Frame(0.04f);
  EXPECT_EQ(mng.GetMessageCount(), 0) << "0.12 s old: gone";
}

// --- the mouse ------------------------------------------------------------------------------

TEST(Mouse, BothButtonsInOneFrameReportTheRightOne) {
  KIV::CVirtualWindow window("mouse", 1280, 720);
  CZL_ZMouse mouse;
  mouse.SetWindow(&window);
  window.SetMouseButton(CZL_ZMouse::kLeftButton, true);
  window.SetMouseButton(CZL_ZMouse::kRightButton, true);
  const CZL_ZMouse::SClickRecord click = mouse.GetButtonState(0.02f);
  EXPECT_TRUE(click.valid);
  EXPECT_EQ(click.button, CZL_ZMouse::kRightButton);
  EXPECT_FALSE(click.held);
}

TEST(Mouse, AHeldButtonPressesThenHoldsEveryThreeTenths) {
  KIV::CVirtualWindow window("mouse", 1280, 720);
  CZL_ZMouse mouse;
  mouse.SetWindow(&window);
  window.SetMouseButton(CZL_ZMouse::kLeftButton, true);
  std::vector<std::string> records;
  for (int frame = 0; frame < 40; ++frame) {
    const CZL_ZMouse::SClickRecord click = mouse.GetButtonState(0.02f);
    if (click.valid) records.push_back(std::to_string(frame) + (click.held ? " hold" : " press"));
  }
  // The press, then after 0.3 s a hold and a press in the next frame.
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records[0], "0 press");
  EXPECT_EQ(records[1], "15 hold");
  EXPECT_EQ(records[2], "16 press");
  window.SetMouseButton(CZL_ZMouse::kLeftButton, false);
  const CZL_ZMouse::SClickRecord up = mouse.GetButtonState(0.02f);
  EXPECT_FALSE(up.valid) << "a release is no click";
}

TEST(Mouse, AButtonDownWhenTheMouseIsMadeCountsOnlyAfterItWasLetGo) {
  KIV::CVirtualWindow window("mouse", 1280, 720);
  window.SetMouseButton(CZL_ZMouse::kLeftButton, true);
  window.PostActivation(true, false);
  window.SetActivationState(true, false);
  CZL_ZMouse mouse;  // reads the focused window's buttons when made
  mouse.SetWindow(&window);
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(mouse.GetButtonState(0.02f).valid);
  window.SetMouseButton(CZL_ZMouse::kLeftButton, false);
  mouse.GetButtonState(0.02f);
  window.SetMouseButton(CZL_ZMouse::kLeftButton, true);
  EXPECT_TRUE(mouse.GetButtonState(0.02f).valid);
}

// Clips of the movies as the navigation would show them to the mouse.
struct FakeNavigable {
  std::string name;
  float x0, y0, x1, y1;
  bool canFocus = true;
  std::vector<int> states;
};

class FakeNavigation : public CZL_ZMouse::INavigationAccess {
 public:
  static FakeNavigable* Of(IZL_ZNavigable* n) { return reinterpret_cast<FakeNavigable*>(n); }
  static IZL_ZNavigable* As(FakeNavigable* n) { return reinterpret_cast<IZL_ZNavigable*>(n); }

  bool GetNavigables(CZL_ZFlashFile* file, std::vector<IZL_ZNavigable*>& out) override {
    auto it = clips.find(file);
    if (it == clips.end()) return false;
    if (!appends) out.clear();
    for (FakeNavigable* n : it->second) out.push_back(As(n));
    return true;
  }
  bool IsNavigationBlocked(CZL_ZFlashFile* file) override { return blocked == file; }
  bool HasPendingTransition(CZL_ZFlashFile*) override { return false; }
  IZL_ZNavigable* GetFocus(CZL_ZFlashFile* file) override { return As(focus[file]); }
  void SetFocus(CZL_ZFlashFile* file, IZL_ZNavigable* n) override {
    focus[file] = Of(n);
    Of(n)->states.push_back(2);
  }
  bool IsPointInside(IZL_ZNavigable* n, float x, float y) override {
    const FakeNavigable* f = Of(n);
    return x >= f->x0 && x <= f->x1 && y >= f->y0 && y <= f->y1;
  }
  bool IsVisibleAndEnabled(IZL_ZNavigable*) override { return true; }
  bool CanTakeFocus(IZL_ZNavigable* n) override { return Of(n)->canFocus; }
  void ChangeState(IZL_ZNavigable* n, int state) override { Of(n)->states.push_back(state); }
  const char* GetName(IZL_ZNavigable* n) override { return Of(n)->name.c_str(); }

  std::map<CZL_ZFlashFile*, std::vector<FakeNavigable*>> clips;
  std::map<CZL_ZFlashFile*, FakeNavigable*> focus;
  CZL_ZFlashFile* blocked = nullptr;
  // GetNavigables adds to the list it is given instead of filling it anew.
  bool appends = false;
};

class MouseMovieTest : public movietest::MovieFolderTest {
 public:
  void SetUp() override {
    MovieFolderTest::SetUp();
    ASSERT_TRUE(MakeMovie("Menu/Page.kzf", "movie 0 0 100 100 fps 30\nshow\nshow\n"));
    m_lower = Open(1);
    m_upper = Open(3);
    ASSERT_NE(m_lower, nullptr);
    ASSERT_NE(m_upper, nullptr);
    m_mouse = m_player->GetInputMng().GetMouse();
    m_mouse->SetWindow(&m_window);
    CZL_ZMouse::SetNavigationAccess(&m_navigation);
  }
  void TearDown() override {
    CZL_ZMouse::SetNavigationAccess(nullptr);
    MovieFolderTest::TearDown();
  }
  CZL_ZFlashFile* Open(int layer) {
    const KIV::int32 id = m_player->OpenFlashFile("Menu/Page.kzf", false, layer, 1, CZL_Z2dManager::kDefaultRenderer);
    return m_player->FindFlashFileById(id);
  }

  KIV::CVirtualWindow m_window{"mouse", 1280, 720};
  FakeNavigation m_navigation;
  CZL_ZFlashFile* m_lower = nullptr;
  CZL_ZFlashFile* m_upper = nullptr;
  CZL_ZMouse* m_mouse = nullptr;
};

TEST_F(MouseMovieTest, ARestingPointerTurnsPcButtonsOverWithoutTakingTheFocus) {
  const struct {
    const char* name;
    bool canFocus;
    std::vector<int> resting;  // states asked for in the frames the pointer rests
  } cases[] = {{"PCBTN_BACK", false, {2, 2}}, {"pcbtn_ok", false, {2, 2}}, {"PLAIN", false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeNavigable clip{c.name, 10, 10, 50, 50, c.canFocus, {}};
    m_navigation.clips[m_lower] = {&clip};
    m_navigation.focus.clear();
    m_window.MoveCursor(20, 20);
    m_mouse->Frame(0.02f);  // moved: a clip that cannot take the focus turns over
    EXPECT_EQ(clip.states, std::vector<int>{2});
    clip.states.clear();
    m_mouse->Frame(0.02f);
    m_mouse->Frame(0.02f);
    EXPECT_EQ(clip.states, c.resting);
    EXPECT_EQ(m_navigation.focus[m_lower], nullptr);
    EXPECT_EQ(m_mouse->GetMovieUnderPointer(), m_lower);
    EXPECT_EQ(m_mouse->GetCurrentIcon(), m_mouse->GetHoverIcon());
    m_window.MoveCursor(0, 0);
    m_mouse->Frame(0.02f);
  }
}

TEST_F(MouseMovieTest, TheUpperMovieTakesThePointerEvenWhenItsClipCannotTakeTheFocus) {
  FakeNavigable lower{"LOWER", 0, 0, 100, 100, true, {}};
  FakeNavigable upper{"UPPER", 0, 0, 100, 100, false, {}};
  m_navigation.clips[m_lower] = {&lower};
  m_navigation.clips[m_upper] = {&upper};
  m_window.MoveCursor(30, 30);
  m_window.SetMouseButton(CZL_ZMouse::kLeftButton, true);
  m_mouse->Frame(0.02f);
  // Over on the move, then down on the click; the lower movie hears nothing.
  EXPECT_EQ(upper.states, (std::vector<int>{2, 4}));
  EXPECT_TRUE(lower.states.empty());
  EXPECT_EQ(m_mouse->GetMovieUnderPointer(), m_upper);

  // With the upper movie's navigation locked the pointer reaches the one below, which takes the
  // focus and is pressed.
  // The release is seen once the button's release timer ran out (the third frame up).
  m_window.SetMouseButton(CZL_ZMouse::kLeftButton, false);
  for (int i = 0; i < 3; ++i) m_mouse->Frame(0.02f);
  m_navigation.blocked = m_upper;
  m_window.MoveCursor(31, 30);
  m_window.SetMouseButton(CZL_ZMouse::kLeftButton, true);
  m_mouse->Frame(0.02f);
  EXPECT_EQ(m_navigation.focus[m_lower], &lower);
  EXPECT_EQ(lower.states, (std::vector<int>{2, 2, 4})) << "focused on the move, focused and pressed by the click";
  EXPECT_EQ(m_mouse->GetMovieUnderPointer(), m_lower);

  // Nothing under the pointer: the normal icon.
  m_window.MoveCursor(500, 500);
  m_mouse->Frame(0.02f);
  EXPECT_EQ(m_mouse->GetMovieUnderPointer(), nullptr);
  EXPECT_EQ(m_mouse->GetCurrentIcon(), m_mouse->GetNormalIcon());
}

// The mouse looks only among the navigables its movies have now, even through an access that adds
// to the list it is given: a clip gone from one movie, or one of another movie, is not found.
TEST_F(MouseMovieTest, OnlyTheNavigablesAMovieHasNowAreFoundUnderThePointer) {
  m_navigation.appends = true;
  FakeNavigable lower{"LOWER", 0, 0, 100, 100, true, {}};
  m_navigation.clips[m_lower] = {&lower};
  m_navigation.clips[m_upper] = {};
  m_window.MoveCursor(30, 30);
  m_mouse->Frame(0.02f);
  EXPECT_EQ(m_mouse->GetMovieUnderPointer(), m_lower);
  m_window.MoveCursor(31, 30);
  m_mouse->Frame(0.02f);
  EXPECT_EQ(m_mouse->GetMovieUnderPointer(), m_lower) << "the upper movie has no navigable";
  EXPECT_TRUE(m_navigation.focus[m_upper] == nullptr);

  m_navigation.clips[m_lower] = {};
  lower.states.clear();
  m_window.MoveCursor(32, 30);
  m_mouse->Frame(0.02f);
  EXPECT_EQ(m_mouse->GetMovieUnderPointer(), nullptr);
  EXPECT_TRUE(lower.states.empty());
  EXPECT_EQ(m_mouse->GetCurrentIcon(), m_mouse->GetNormalIcon());
}

}  // namespace
