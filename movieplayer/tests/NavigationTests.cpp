// Pad navigation, buttons and screen transitions of movies compiled from descriptions, driven by a
// scripted pad buffer the way the input manager fills it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "flow/menu/MenuTransitionBehaviour.h"
#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/input/ZL_ZMouse.h"
#include "movieplayer/navigation/IZL_ZNavigationInput.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/player/ZL_ZScreenMetrics.h"
#include "movieplayer/views/IZL_ZInterfaceA.h"

namespace {

using movietest::PlayTest;

// The pad buffer of one frame.
class ScriptedInput : public IZL_ZNavigationInput {
 public:
  // Both locks are empty because the test fills the buffer between frames and Step reads it in the
  // same thread.
  void LockMessages() override {}
  void UnlockMessages() override {}
  int GetMessageCount() override { return static_cast<int>(messages.size()); }
  // The pointer goes into the vector, so it holds only until the next Press, Release or clear. The
  // index is not checked against the count.
  SInputMessage* GetMessage(int index) override { return &messages[static_cast<size_t>(index)]; }
  // Slot 0 alone counts as the default pad, which is why Press and Release use pad 0 unless a test
  // names another.
  bool IsDefaultPad(int slot) override { return slot == 0; }
  void RefreshPad(int slot) override { refreshed.push_back(slot); }

  void Press(KIV::uint8 code, KIV::uint8 pad = 0) { messages.push_back(Message(code, pad, false)); }
  void Release(KIV::uint8 code, KIV::uint8 pad = 0) { messages.push_back(Message(code, pad, true)); }

  // Step empties messages after each frame, while refreshed is not cleared and gathers slots over
  // the whole test.
  std::vector<SInputMessage> messages;
  std::vector<int> refreshed;

 private:
  // A press carries released 0 and value 127, a release carries released 1 and value 0, so the two
  // differ in both fields.
  static SInputMessage Message(KIV::uint8 code, KIV::uint8 pad, bool released) {
    SInputMessage m;
    m.pad = pad;
    m.code = code;
    m.released = released ? 1 : 0;
    m.value = released ? 0 : 127;
    return m;
  }
};

// A program object bound to a clip: the actions it hears.
class ProgramObject : public IZL_ZInterfaceA {
 public:
  void OnFrame(float) override {}
  // Any other action is dropped without a trace, so a test that compares the whole list checks the
  // order and the number of these two only.
  void OnAction(const KIV::CObjectId& action) override {
    if (action == CZL_ZButton::kPressedAction) heard.push_back("pressed");
    if (action == CZL_ZButton::kReleasedAction) heard.push_back("released");
  }
  std::vector<std::string> heard;
};

// The game flow's side: a fixed answer for every name, and the names it was asked to carry out.
class FlowBehaviour : public CZL_ZDefaultTransitionBehaviour {
 public:
  // The name is noted before the answer is given, so refused names show up in asked too.
  int CanGoTo(const char* label) override {
    asked.emplace_back(label);
    return answer;
  }
  // Returning true reports the name as carried out. Tests read raised to see which of several
  // waiting entries ran, and how often.
  bool RaiseLabel(const char* label) override {
    raised.emplace_back(label);
    return true;
  }
  // 0 refuses the name and leaves nothing waiting, 1 lets it be raised in the next frame, and 2
  // keeps the entry waiting for the exit animation.
  int answer = 1;
  std::vector<std::string> asked, raised;
};

// A view that carries out the transitions itself when told to.
class TakingView : public movietest::RecordingView {
 public:
  using RecordingView::RecordingView;
  // With takes set, the view claims the transition and the flow's RaiseLabel is not reached. With
  // it clear, the transition goes on to the flow.
  bool PerformTransition(const ZTransitionEntry*) override { return takes; }
  bool takes = false;
};

// Both shapes are the same closed rectangle: the edge steps 100 0, 0 40, -100 0 and 0 -40 add up
// to zero. Tests tell them apart by character number, 1 or 2, so the colours do not matter to
// them.
const char* const kFace =
    "shape 1 0 0 100 40\n"
    "  fill solid FF0000FF\n"
    "  style move 0 0 fill0 1\n"
    "  edge 100 0\n  edge 0 40\n  edge -100 0\n  edge 0 -40\n"
    "end\n"
    "shape 2 0 0 100 40\n"
    "  fill solid 00FF00FF\n"
    "  style move 0 0 fill0 1\n"
    "  edge 100 0\n  edge 0 40\n  edge -100 0\n  edge 0 -40\n"
    "end\n";

// Three buttons in a column (A focused first), and D below them but off to the side.
std::string Column(const std::string& button) {
  // The button text has to define character 3, because all four places use it, and it may refer to
  // shapes 1 and 2, which come before it. The stop keeps the movie in its first frame, so a test
  // can step as often as it likes without reaching the end.
  return std::string("movie 0 0 1280 720 fps 30\n") + kFace + button +
         "place 1 3 name \"i_DEFAULT_A\" at 100 100\n"
         "place 2 3 name \"i_B\" at 100 200\n"
         "place 3 3 name \"i_C\" at 100 300\n"
         "place 4 3 name \"i_D\" at 300 400\n"
         "do stop\n"
         "show\n";
}

// Up shows shape 1, over and down both show shape 2, all at depth 1 where Face looks. A face of 2
// therefore does not tell over from down; tests check GetState for that.
const char* const kTwoFaceButton =
    "button 3 menu\n"
    "  record up 1 1\n"
    "  record over,down 2 1\n"
    "end\n";

// Each test opens a movie, puts messages into m_input and calls Step, then looks at the focus, the
// button states and the transition entries. The input is shared by all movies of the player.
class NavigationTest : public PlayTest {
 public:
  void SetUp() override {
    PlayTest::SetUp();
    // This needs the player that the base set-up makes, so it has to come second. The player keeps
    // using m_input, which as a member of the fixture is still there when TearDown runs.
    m_player->SetNavigationInput(&m_input);
  }
  CZL_ZFlashFile* OpenColumn(const std::string& button = kTwoFaceButton) {
    CZL_ZFlashFile* file = Open(Column(button));
    // The first step plays the frame that places the buttons. Without it there would be no clips
    // to find and no focus yet, so callers can rely on A being focused. A movie that did not open
    // is handed back as null for the caller to assert on.
    if (file != nullptr) Step(file);
    return file;
  }
  // One frame; the pad buffer lives for it.
  void Step(CZL_ZFlashFile* file, int frames = 1) {
    // The buffer is emptied inside the loop, so with frames = 2 a press is read in the first frame
    // only and the second runs without input.
    for (int i = 0; i < frames; ++i) {
      // One thirtieth of a second is exactly one frame of these movies, which all run at fps 30.
      file->Update(1.0f / 30.0f);
      file->GetDisplayList()->PostFramePlacedObjects();
      m_input.messages.clear();
    }
  }
  // Gives null both when no clip has the name and when the clip is no navigation object. Names are
  // given without the "i_" and "DEFAULT_" of the description.
  static CZL_ZNavigationObj* Nav(CZL_ZFlashFile* file, const char* name) {
    CZL_ZPlacedObj* o = Find(file, name);
    return o != nullptr ? o->AsNavigationObj() : nullptr;
  }
  // A missing focus becomes a text, so that a failed comparison prints "(none)" instead of the
  // test reading through null.
  static std::string FocusName(CZL_ZFlashFile* file) {
    IZL_ZNavigable* focus = file->GetNavigationManager()->GetFocus();
    return focus != nullptr ? focus->GetName() : "(none)";
  }
  // The character the instance's child at depth 1 shows (0: none).
  static int Face(CZL_ZNavigationObj* button) {
    // Only depth 1 is looked at, where the button records of these tests put their shapes.
    CZL_ZPlacedObj* child = ChildAt(button, 1);
    return child != nullptr ? child->GetCharacterId() : 0;
  }

  ScriptedInput m_input;
  // Bound clips call it until the movie goes, after the test's body.
  ProgramObject m_program;
};

// ---- navigation ----

TEST_F(NavigationTest, DirectionsFocusTheNearestButtonAndWrapToTheFarthest) {
  // The column stands at y 100, 200 and 300 with x 100, and D at x 300, y 400. Buttons are 100
  // wide, so the column covers x 100 to 200 and D covers 300 to 400: nothing lies straight below
  // C.
  CZL_ZFlashFile* file = OpenColumn();
  ASSERT_NE(file, nullptr);
  CZL_ZNavigationMng* navigation = file->GetNavigationManager();
  // "DEFAULT_" starts focused and its name is the word alone.
  EXPECT_EQ(FocusName(file), "A");
  EXPECT_EQ(Nav(file, "A")->GetState(), IZL_ZNavigable::kOver);
  EXPECT_EQ(Nav(file, "A")->GetDefaultIndex(), 0);

  // Code 1 is down and code 0 is up. From A both B, 100 away, and C, 200 away, lie below; the
  // nearer one has to win.
  m_input.Press(1);
  Step(file);
  EXPECT_EQ(FocusName(file), "B") << "down from the top reaches the middle one, not the bottom one";
  EXPECT_EQ(Nav(file, "A")->GetState(), IZL_ZNavigable::kUp);
  EXPECT_EQ(Nav(file, "B")->GetState(), IZL_ZNavigable::kOver);
  m_input.Press(7);  // the stick moves as the pad's cross does
  Step(file);
  EXPECT_EQ(FocusName(file), "C");
  m_input.Press(1);
  Step(file);
  EXPECT_EQ(FocusName(file), "C") << "D lies below but beside the rays; nothing wraps";
  // Wrapping is off until asked for. The same press that just left the focus on C now takes it to
  // A, 200 away, and not to B, which is only 100 away.
  navigation->SetWrapAround(true);
  m_input.Press(1);
  Step(file);
  EXPECT_EQ(FocusName(file), "A") << "wrapping reaches the farthest button the other way";
  m_input.Press(0);
  Step(file);
  EXPECT_EQ(FocusName(file), "C");
  // Releases and the second stick do not move the focus.
  m_input.Release(0);
  // Both messages go into one frame. With wrapping on, up from C would reach B and down would
  // reach A, so either message taken as a direction would show.
  m_input.Press(12);
  Step(file);
  EXPECT_EQ(FocusName(file), "C");
  // The shown face follows the state: over on the focus, up elsewhere.
  EXPECT_EQ(Face(Nav(file, "C")), 2);
  EXPECT_EQ(Face(Nav(file, "A")), 1);
}

TEST_F(NavigationTest, PcButtonPromptIsPressedByBackAndCancelButNeverFocused) {
  const std::string movie = std::string("movie 0 0 1280 720 fps 30\n") + kFace + kTwoFaceButton +
                            "place 1 3 name \"i_A\" at 100 100\n"
                            "place 2 3 name \"i_PCBTN_BACK\" at 100 200\n"
                            "do stop\nshow\n";
  CZL_ZFlashFile* file = Open(movie);
  ASSERT_NE(file, nullptr);
  Step(file);
  // The prompt's release asks for its transition: refused here, so navigation goes on.
  FlowBehaviour flow;
  // An accepted transition would disable navigation while it waits, and the later presses of this
  // test would then go unread.
  flow.answer = 0;
  file->GetTransitionManager()->SetBehaviour(&flow);
  CZL_ZNavigationObj* back = Nav(file, "PCBTN_BACK");
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->CanFocus());
  EXPECT_EQ(FocusName(file), "A");
  // The prompt stands straight below A, where a normal button would get the focus; only its
  // refusal to be focused keeps it out.
  m_input.Press(1);
  Step(file);
  EXPECT_EQ(FocusName(file), "A") << "the prompt below is no target";
  m_input.Press(23);
  Step(file);
  EXPECT_EQ(back->GetState(), IZL_ZNavigable::kDown) << "CANCEL presses it";
  // The release comes in the frame right after the press and has to be read there. If the skip
  // after a shortcut were on, it would be lost and the prompt would stay down.
  m_input.Release(23);
  Step(file);
  EXPECT_EQ(back->GetState(), IZL_ZNavigable::kOver) << "the release turns it to over";
  // The release left the prompt over. Setting it back to up by hand gives the second shortcut a
  // known state to start from.
  back->SetState(IZL_ZNavigable::kUp);
  m_input.Press(25);
  Step(file);
  EXPECT_EQ(back->GetState(), IZL_ZNavigable::kDown) << "BACK presses it";
  EXPECT_EQ(FocusName(file), "A");
}

TEST_F(NavigationTest, DisabledFocusLeavesAtOnceAndTheNextFramePicksAnother) {
  CZL_ZFlashFile* file = OpenColumn();
  ASSERT_NE(file, nullptr);
  CZL_ZNavigationObj* a = Nav(file, "A");
  a->SetEnable(false);
  // No frame has run since the button was disabled, so the focus has to be dropped inside
  // SetEnable itself and not at the next update.
  EXPECT_EQ(file->GetNavigationManager()->GetFocus(), nullptr);
  EXPECT_EQ(a->GetState(), IZL_ZNavigable::kDisabled);
  Step(file);
  IZL_ZNavigable* focus = file->GetNavigationManager()->GetFocus();
  ASSERT_NE(focus, nullptr);
  // Which button is picked is left open. The test asks only that it is another one and that it has
  // been turned over in that same frame.
  EXPECT_NE(focus, static_cast<IZL_ZNavigable*>(a));
  EXPECT_EQ(focus->GetState(), IZL_ZNavigable::kOver);
  // Enabled again it is up, not focused.
  a->SetEnable(true);
  EXPECT_EQ(a->GetState(), IZL_ZNavigable::kUp);
}

TEST_F(NavigationTest, LockedManagerTurnsASetFocusOverOnlyOnceUnlocked) {
  CZL_ZFlashFile* file = OpenColumn();
  ASSERT_NE(file, nullptr);
  CZL_ZNavigationMng* navigation = file->GetNavigationManager();
  navigation->SetLocked(true);
  // Under the lock the focus itself still moves: A goes back to up at once, but B has to wait for
  // its over state.
  navigation->SetFocus(Nav(file, "B"));
  EXPECT_EQ(FocusName(file), "B");
  EXPECT_EQ(Nav(file, "B")->GetState(), IZL_ZNavigable::kUp);
  EXPECT_EQ(Nav(file, "A")->GetState(), IZL_ZNavigable::kUp);
  // From B a down press would reach C if the lock let it through.
  m_input.Press(1);
  Step(file);
  EXPECT_EQ(FocusName(file), "B") << "a locked movie takes no direction";
  EXPECT_EQ(Nav(file, "B")->GetState(), IZL_ZNavigable::kUp);
  navigation->SetLocked(false);
  // Unlocking alone is followed by a frame without input; it is in this frame that the waiting
  // focus is turned over.
  Step(file);
  EXPECT_EQ(Nav(file, "B")->GetState(), IZL_ZNavigable::kOver);
  // The player's lock of the movie (a modal page above) holds it the same way.
  file->SetNavigationLock(1);
  m_input.Press(1);
  Step(file);
  EXPECT_EQ(FocusName(file), "B");
}

TEST_F(NavigationTest, WithInputDisabledNothingMovesOrIsPressed) {
  CZL_ZFlashFile* file = OpenColumn();
  ASSERT_NE(file, nullptr);
  file->GetNavigationManager()->SetInputEnabled(false);
  // A direction, OK on the focused button and BACK go into the same frame, so one step covers
  // moving, pressing and shortcuts.
  m_input.Press(1);
  m_input.Press(22);
  m_input.Press(25);
  Step(file);
  EXPECT_EQ(FocusName(file), "A");
  EXPECT_EQ(Nav(file, "A")->GetState(), IZL_ZNavigable::kOver);
  // The focused button shows its up face meanwhile.
  EXPECT_EQ(Face(Nav(file, "A")), 1);
}

TEST_F(NavigationTest, MessagesOfADisabledPadEndTheFramesInput) {
  CZL_ZFlashFile* file = OpenColumn();
  ASSERT_NE(file, nullptr);
  // The order matters: the message of pad 3 comes first and ends the reading, so the valid press
  // of pad 0 behind it is not reached.
  m_input.Press(1, 3);
  m_input.Press(1, 0);
  Step(file);
  EXPECT_EQ(FocusName(file), "A") << "pad 3 is not enabled: the rest of the frame's messages go unread";
  // The call goes to the view but has to show in the navigation manager: pad 3 gets enabled and
  // pad 0, enabled before, loses its place.
  file->GetView()->SetEnabledOnlyPad(3);
  EXPECT_TRUE(file->GetNavigationManager()->IsPadEnabled(3));
  EXPECT_FALSE(file->GetNavigationManager()->IsPadEnabled(0));
  // Changing the pads has to refresh at least one slot of the input; which slot is not checked.
  EXPECT_FALSE(m_input.refreshed.empty());
  m_input.Press(1, 3);
  Step(file);
  EXPECT_EQ(FocusName(file), "B");
}

TEST_F(NavigationTest, TheFocusFollowsItsPathAcrossAGoTo) {
  // The buttons are placed in the second frame: going back to it places them anew.
  const std::string movie = std::string("movie 0 0 1280 720 fps 30\n") + kFace + kTwoFaceButton +
                            "show\n"
                            "place 1 3 name \"i_DEFAULT_A\" at 100 100\n"
                            "place 2 3 name \"i_B\" at 100 200\n"
                            "show\n"
                            "do stop\nshow\n";
  CZL_ZFlashFile* file = Open(movie);
  ASSERT_NE(file, nullptr);
  // Frames count from 0: frame 0 is empty, frame 1 places the buttons and frame 2 stops. Four
  // steps are enough to get there and rest in frame 2.
  Step(file, 4);
  m_input.Press(1);
  Step(file);
  ASSERT_EQ(FocusName(file), "B");
  CZL_ZActionGoToFrame* go = NewGoToFrameAction(file, nullptr);
  ASSERT_NE(go, nullptr);
  // Frame 1 is the second frame, the one with the two places.
  go->SetFrame(1);
  file->QueueAction(go);
  // Running the queue directly carries the jump out without another Step, so neither input nor the
  // next frame's search for a focus can account for the result.
  file->RunPendingActions();
  // The buttons have been placed anew, and A has the default name. B focused again means that the
  // focus was found by its remembered path and not chosen afresh.
  EXPECT_EQ(FocusName(file), "B");
  // B sits directly on the main timeline, so its path has a single step.
  EXPECT_EQ(file->GetNavigationManager()->GetFocusPathLength(), 1);
  EXPECT_EQ(Nav(file, "B")->GetState(), IZL_ZNavigable::kOver);
}

// ---- buttons ----

TEST_F(NavigationTest, AButtonOfOnlyAnUpRecordShowsItInEveryStateAndHitsWithIt) {
  CZL_ZFlashFile* file = OpenColumn("button 3 menu\n  record up 1 1\nend\n");
  ASSERT_NE(file, nullptr);
  auto* button = static_cast<CZL_ZButton*>(file->GetCharacterManager()->GetCharacter(3));
  ASSERT_NE(button->GetRecords(), nullptr);
  // The button has just one record, for up, and that record gets all four bits, 1 + 2 + 4 + 8 =
  // 15. Bits 1, 2 and 4 are up, over and down, and 8 is the area for hits.
  EXPECT_EQ(button->GetRecords()->mask, 1u | 2u | 4u | 8u);
  CZL_ZNavigationObj* a = Nav(file, "A");
  EXPECT_EQ(a->GetState(), IZL_ZNavigable::kOver);
  EXPECT_EQ(Face(a), 1);
  m_input.Press(22);
  Step(file);
  EXPECT_EQ(a->GetState(), IZL_ZNavigable::kDown);
  EXPECT_EQ(Face(a), 1);
  // Point tests take screen points (the 2D camera is the identity here).
  const KIV::GVector3 middle = a->GetMiddlePoint();
  const float w = ZScreenMetrics::g_fReferenceWidth, h = ZScreenMetrics::g_fReferenceHeight;
  // Turns a point counted from -1 to 1 with y upwards into screen units with y downwards. The
  // point (0, 0) goes to the centre (w / 2, h / 2), and (-1, 1) goes to the corner (0, 0).
  const auto screen = [&](float x, float y) { return KIV::GVector2{x * w * 0.5f + w * 0.5f, -y * h * 0.5f + h * 0.5f}; };
  EXPECT_TRUE(a->IsPointInside(screen(middle.x, middle.y)));
  // Adding 100 before the conversion moves the point by 100 * h / 2, which is 50 screen heights,
  // far outside any button.
  EXPECT_FALSE(a->IsPointInside(screen(middle.x, middle.y + 100.0f)));
}

TEST_F(NavigationTest, ANamedButtonTellsItsProgramObjectOrStartsItsTransition) {
  CZL_ZFlashFile* file = OpenColumn();
  ASSERT_NE(file, nullptr);
  ProgramObject& program = m_program;
  // Only B is bound. As long as it has a program object, its press and release go there and no
  // transition entry is made.
  Nav(file, "B")->SetRegisterInterface(&program, nullptr, nullptr);
  file->GetNavigationManager()->SetFocus(Nav(file, "B"));
  m_input.Press(22);
  Step(file, 2);
  m_input.Release(22);
  Step(file, 2);
  EXPECT_EQ(program.heard, (std::vector<std::string>{"pressed", "released"}));
  EXPECT_EQ(file->GetTransitionManager()->CountActive(), 0);

  // Without a program object the release asks for the transition of the clip's name (decided to
  // wait for the exit animation, so that the entry stays to be seen).
  FlowBehaviour flow;
  flow.answer = 2;
  file->GetTransitionManager()->SetBehaviour(&flow);
  Nav(file, "B")->SetRegisterInterface(nullptr, nullptr, nullptr);
  file->GetNavigationManager()->SetFocus(Nav(file, "A"));
  // A was never bound to a program object, so its release takes the way of the transition.
  m_input.Press(22);
  Step(file);
  m_input.Release(22);
  Step(file, 2);
  // The flow is asked exactly once, on the release and not on the press, and by the name without
  // "DEFAULT_".
  EXPECT_EQ(flow.asked, std::vector<std::string>{"A"});
  ASSERT_EQ(file->GetTransitionManager()->CountActive(), 1);
  const ZTransitionEntry& entry = file->GetTransitionManager()->GetEntry(0);
  EXPECT_STREQ(entry.name, "A");
  EXPECT_EQ(entry.key, CZL_ZButton::kReleaseKey);
  EXPECT_EQ(entry.target, static_cast<CZL_ZPlacedObj*>(Nav(file, "A")));
}

TEST_F(NavigationTest, APressThatEndsAwayRaisesTheReleaseButRunsNoStandardActions) {
  // A plain definition: its actions run on a release over the button.
  CZL_ZFlashFile* file = OpenColumn(
      "button 3 tag 7\n"
      "  record up 1 1\n"
      "  do gotolabel \"Nowhere\" ; play\n"
      "end\n");
  ASSERT_NE(file, nullptr);
  ProgramObject& program = m_program;
  Nav(file, "A")->SetRegisterInterface(&program, nullptr, nullptr);
  // Whatever the host noted while the movie opened is dropped, so that the list holds only what
  // the button runs from here on.
  m_host.actions.clear();
  m_input.Press(22);
  Step(file, 2);
  // Code 22 is never released in this part. Losing the focus while down is enough to end the
  // press, and the program object still hears "released".
  m_input.Press(1);  // the focus moves on while A is down
  Step(file, 2);
  EXPECT_EQ(Nav(file, "A")->GetState(), IZL_ZNavigable::kUp);
  EXPECT_EQ(program.heard, (std::vector<std::string>{"pressed", "released"}));
  EXPECT_TRUE(m_host.actions.empty()) << "no standard action ran";

  // Released over the button they run.
  file->GetNavigationManager()->SetFocus(Nav(file, "A"));
  m_input.Press(22);
  Step(file, 2);
  m_input.Release(22);
  Step(file, 2);
  // The definition has two actions, gotolabel and play, and each gives one entry. A is still bound
  // to its program object, so that does not keep the standard actions from running.
  EXPECT_EQ(m_host.actions, (std::vector<std::string>{"reference", "reference"}));
  EXPECT_EQ(m_host.gotoLabels, std::vector<std::string>{});
}

TEST(ButtonConditions, EachIndexMatchesItsStateChange) {
  constexpr KIV::uint8 up = 1, over = 2, down = 4;
  const struct {
    KIV::uint8 state, previous;
    std::vector<int> indices;
  } kCases[] = {
      {down, up, {0, 5}},     {up, over, {1, 6}},  {down, over, {2, 5}},
      {over, down, {3, 4}},   {over, up, {7}},     {up, down, {8}},
      {over, over, {}},       {down, down, {}},
  };
  for (const auto& c : kCases) {
    std::vector<int> matched;
    for (int i = 0; i < CZL_ZButtonCondAction::kConditionCount; ++i) {
      if (CZL_ZButton::ConditionMatches(i, c.state, c.previous)) matched.push_back(i);
    }
    EXPECT_EQ(matched, c.indices) << int(c.state) << " from " << int(c.previous);
  }
  // The new state comes first, then the previous one. Four changes have a sound slot of their own,
  // 0 to 3; going from down straight to up has none and gives -1.
  EXPECT_EQ(CZL_ZButton::SoundEntry(up, over), 0);
  EXPECT_EQ(CZL_ZButton::SoundEntry(over, up), 1);
  EXPECT_EQ(CZL_ZButton::SoundEntry(down, over), 2);
  EXPECT_EQ(CZL_ZButton::SoundEntry(over, down), 3);
  EXPECT_EQ(CZL_ZButton::SoundEntry(up, down), -1);
}

// ---- transitions ----

TEST_F(NavigationTest, TheSameReleaseTwiceWaitsOnceAndTheHighestKeyRuns) {
  CZL_ZFlashFile* file = OpenColumn();
  ASSERT_NE(file, nullptr);
  FlowBehaviour flow;
  CZL_ZTransitionMng* transitions = file->GetTransitionManager();
  transitions->SetBehaviour(&flow);
  CZL_ZPlacedObj* a = Nav(file, "A");
  transitions->AddTransition("A", 40, a, KIV::CObjectId());
  // The name differs only in case while key and target are the same, so it counts as the request
  // that is already waiting.
  transitions->AddTransition("a", 40, a, KIV::CObjectId());
  EXPECT_EQ(transitions->CountActive(), 1);
  // An entry without a target is the request of a clip of its name.
  transitions->AddTransition("B", 40, nullptr, KIV::CObjectId());
  transitions->AddTransition("B", 40, Nav(file, "B"), KIV::CObjectId());
  EXPECT_EQ(transitions->CountActive(), 2);
  transitions->AddTransition("HIGH", 100, nullptr, KIV::CObjectId());
  // Three are left of five calls: A, B and HIGH.
  EXPECT_EQ(transitions->GetPendingCount(), 3);
  EXPECT_TRUE(file->GetNavigationManager()->IsNavigationDisabled());
  // While pending the pad leaves the movie alone.
  m_input.Press(1);
  // One frame settles all three. HIGH is raised because its key 100 is above 40, and A and B are
  // dropped without being raised. The down press in the same frame would have moved the focus to
  // B.
  Step(file);
  EXPECT_EQ(FocusName(file), "A");
  EXPECT_EQ(flow.raised, std::vector<std::string>{"HIGH"});
  EXPECT_EQ(transitions->CountActive(), 0);
  EXPECT_FALSE(file->GetNavigationManager()->IsNavigationDisabled()) << "taken at once, navigation comes back";
  // A refused name leaves nothing waiting.
  flow.answer = 0;
  transitions->AddTransition("NOPE", 40, nullptr, KIV::CObjectId());
  EXPECT_EQ(transitions->CountActive(), 0);
  EXPECT_FALSE(file->GetNavigationManager()->IsNavigationDisabled());
}

TEST_F(NavigationTest, AViewThatCarriesATransitionOutKeepsItFromTheFlow) {
  // Has to be set before the movie is opened, since the test gives the movie a view of its own.
  m_withView = false;
  CZL_ZFlashFile* file = OpenColumn();
  ASSERT_NE(file, nullptr);
  auto* view = new TakingView(file);
  file->SetView(view);
  FlowBehaviour flow;
  file->GetTransitionManager()->SetBehaviour(&flow);
  view->takes = true;
  file->GetTransitionManager()->AddTransition("A", 40, nullptr, KIV::CObjectId());
  Step(file);
  EXPECT_TRUE(flow.raised.empty());
  EXPECT_TRUE(file->GetNavigationManager()->IsNavigationDisabled()) << "the view gives navigation back itself";
  view->takes = false;
  // Navigation is still disabled from the first transition, and a new one is accepted all the
  // same. This time the flow carries it out, which also brings navigation back.
  file->GetTransitionManager()->AddTransition("A", 40, nullptr, KIV::CObjectId());
  Step(file);
  EXPECT_EQ(flow.raised, std::vector<std::string>{"A"});
  EXPECT_FALSE(file->GetNavigationManager()->IsNavigationDisabled());
}

TEST_F(NavigationTest, AnExitTransitionPlaysFromTheViewsNumberedLabelOrTheNamedOne) {
  const std::string movie = std::string("movie 0 0 1280 720 fps 30\n") + kFace + kTwoFaceButton +
                            "place 1 3 name \"i_DEFAULT_A\" at 100 100\n"
                            "do stop\nshow\n"
                            "label \"FRM_EXIT\"\nshow\n"
                            "label \"FRM_EXIT2\"\nshow\n"
                            "label \"FRM_A_EXIT\"\nshow\n";
  // The view's number comes first: 2 picks FRM_EXIT2 although FRM_A_EXIT exists. With -1 the
  // transition's name is tried, so A finds FRM_A_EXIT. B has no label of its own and falls back to
  // FRM_EXIT.
  const struct {
    int number;
    const char* name;
    const char* label;
  } kCases[] = {{2, "A", "FRM_EXIT2"}, {-1, "A", "FRM_A_EXIT"}, {-1, "B", "FRM_EXIT"}};
  for (const auto& c : kCases) {
    m_navigationNumber = c.number;
    CZL_ZFlashFile* file = Open(movie);
    ASSERT_NE(file, nullptr);
    Step(file);
    FlowBehaviour flow;
    flow.answer = 2;
    file->GetTransitionManager()->SetBehaviour(&flow);
    file->GetTransitionManager()->AddTransition(c.name, 40, nullptr, KIV::CObjectId());
    // This frame only starts the exit: entry 0 becomes the running one and input is shut off. The
    // label's frame is reached in the next step.
    Step(file);
    EXPECT_EQ(file->GetTransitionManager()->GetRunningExit(), 0) << c.label;
    EXPECT_FALSE(file->GetNavigationManager()->IsInputEnabled());
    Step(file);
    EXPECT_EQ(file->GetParser()->GetCurrentFrame(), file->GetParser()->FindFrameLabel(c.label, nullptr)) << c.label;
    EXPECT_TRUE(flow.raised.empty()) << "carried out at the movie's end";
    // The end completes it, and the movie may close.
    bool open = true;
    // No frame after the labels stops, so the movie runs to its end by itself. The limit of ten
    // frames turns a movie that never ends into a failed check and not an endless loop.
    for (int i = 0; i < 10 && open; ++i) open = file->Update(1.0f / 30.0f);
    EXPECT_FALSE(open);
    EXPECT_EQ(flow.raised, std::vector<std::string>{c.name}) << c.label;
  }
}

TEST_F(NavigationTest, ANameThatFillsItsEntryIsKeptWithoutATerminator) {
  CZL_ZFlashFile* file = OpenColumn();
  ASSERT_NE(file, nullptr);
  FlowBehaviour flow;
  flow.answer = 2;
  file->GetTransitionManager()->SetBehaviour(&flow);
  const std::string name(40, 'N');
  file->GetTransitionManager()->AddTransition(name.c_str(), 40, nullptr, KIV::CObjectId());
  const ZTransitionEntry& entry = file->GetTransitionManager()->GetEntry(0);
  // The entry keeps 32 of the 40 characters and has no room for a terminator, so its name has to
  // be read through GetName and not as a C string. The extra byte is for the terminator that
  // GetName adds.
  char kept[ZTransitionEntry::kNameSize + 1];
  entry.GetName(kept);
  EXPECT_EQ(std::string(kept), std::string(32, 'N'));
  // The flow was asked with the shortened name as well, not with the 40 characters passed in.
  EXPECT_EQ(flow.asked.back(), std::string(32, 'N'));
  // The exit label is formatted from the bounded name (no "FRM_N..._EXIT", no "FRM_EXIT": it waits).
  Step(file);
  EXPECT_EQ(file->GetTransitionManager()->GetRunningExit(), 0);
}

}  // namespace

namespace {

TEST_F(NavigationTest, TheMouseSeesTheNavigationAndLeavesAMovieWithAPendingTransition) {
  CZL_ZFlashFile* file = OpenColumn();
  ASSERT_NE(file, nullptr);
  CZL_ZMouse::INavigationAccess* mouse = CZL_ZMouse::GetNavigationAccess();
  ASSERT_NE(mouse, nullptr) << "the player installs the mouse's view of the navigation";
  std::vector<IZL_ZNavigable*> navigables;
  ASSERT_TRUE(mouse->GetNavigables(file, navigables));
  // All four buttons are listed, D included, although no direction of the pad reaches it from the
  // column.
  EXPECT_EQ(navigables.size(), 4u);
  EXPECT_EQ(mouse->GetFocus(file), static_cast<IZL_ZNavigable*>(Nav(file, "A")));
  EXPECT_FALSE(mouse->HasPendingTransition(file));
  EXPECT_FALSE(mouse->IsNavigationBlocked(file));
  FlowBehaviour flow;
  flow.answer = 2;
  file->GetTransitionManager()->SetBehaviour(&flow);
  file->GetTransitionManager()->AddTransition("A", 40, nullptr, KIV::CObjectId());
  // No frame has run since the transition was added: the mouse has to see the block at once.
  EXPECT_TRUE(mouse->HasPendingTransition(file));
  EXPECT_TRUE(mouse->IsNavigationBlocked(file));
}

}  // namespace

namespace {

TEST_F(NavigationTest, OnlyAShortcutThatPressedAClipSkipsTheNextFramesInput) {
  CZL_ZFlashFile* file = OpenColumn();
  ASSERT_NE(file, nullptr);
  FlowBehaviour flow;
  // The release of A further down asks for a transition. Were it accepted, navigation would be
  // disabled and the rest of the test would read no input.
  flow.answer = 0;
  file->GetTransitionManager()->SetBehaviour(&flow);
  CZL_ZNavigationMng* navigation = file->GetNavigationManager();
  navigation->Reset();  // as a page opens: skipping after shortcuts on
  Step(file);
  ASSERT_TRUE(navigation->IsSkipAfterShortcut());
  // OK has the confirm prompt's entry, but no such clip is here: its release the next frame counts.
  m_input.Press(22);
  Step(file);
  EXPECT_EQ(Nav(file, "A")->GetState(), IZL_ZNavigable::kDown);
  m_input.Release(22);
  Step(file);
  EXPECT_EQ(Nav(file, "A")->GetState(), IZL_ZNavigable::kOver);
  // A shortcut that pressed a clip skips the frame after it.
  navigation->GetShortcut(27) = "B";
  m_input.Press(27);
  Step(file);
  EXPECT_EQ(Nav(file, "B")->GetState(), IZL_ZNavigable::kDown);
  // B is down, yet the focus is still on A, since a shortcut presses its clip without focusing it.
  // A down press that was read here would move the focus to B.
  m_input.Press(1);
  Step(file);
  EXPECT_EQ(FocusName(file), "A") << "the frame after the shortcut is skipped";
  // The press has to be sent again because Step emptied the buffer. The skip lasts one frame and
  // does not save the input for later.
  m_input.Press(1);
  Step(file);
  EXPECT_EQ(FocusName(file), "B");
}

}  // namespace

namespace {

TEST_F(NavigationTest, AMovieHeldAtItsEndTakesNoPadInputUntilItEntersAgain) {
  const std::string movie = std::string("movie 0 0 1280 720 fps 30\n") + kFace + kTwoFaceButton +
                            "place 1 3 name \"i_DEFAULT_A\" at 100 100\n"
                            "place 2 3 name \"i_B\" at 100 200\n"
                            "show\nshow\n";
  CZL_ZFlashFile* file = Open(movie);
  ASSERT_NE(file, nullptr);
  // Without this the movie would ask to close at its end, as it has no stop; held, it freezes
  // there.
  file->SetHoldAtEnd(true);
  // The count is bounded so that a movie that never freezes fails the next assertion and does not
  // hang the test.
  for (int i = 0; i < 6 && !file->IsFrozen(); ++i) Step(file);
  ASSERT_TRUE(file->IsFrozen());
  EXPECT_FALSE(file->GetNavigationManager()->IsInputEnabled());
  // Entering the view again does both: it thaws the movie and gives back the input that the freeze
  // had shut off.
  m_view->Enter();
  EXPECT_FALSE(file->IsFrozen());
  EXPECT_TRUE(file->GetNavigationManager()->IsInputEnabled()) << "the gate comes back as it was";
}

}  // namespace
