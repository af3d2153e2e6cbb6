// Actions: the frame lists read into pooled actions, the value stack machine, and what each kind
// of action does to its timeline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "movieplayer/actions/ZL_ZValueStack.h"

namespace {

using movietest::PlayTest;

// A main timeline of 8 frames with a sprite "clip" of 8 frames, its label "intro" at frame 3, and
// an object "menu" both inside a sprite and at the root (the root one is found first).
std::string Movie(const std::string& firstFrameActions) {
  std::string s =
      "movie 0 0 100 100 fps 30\n"
      "bitmap 1 \"A\" 10 10\n"
      "sprite 2\nshow\nshow\nshow\nlabel \"intro\"\nshow\nshow\nshow\nshow\nshow\nendsprite\n"
      "sprite 3\nplace 1 1 name \"I_menu\"\nshow\nendsprite\n"
      "place 1 3 name \"I_box\"\n"
      "place 2 2 name \"I_clip\"\n"
      "place 3 1 name \"I_menu\"\n";
  if (!firstFrameActions.empty()) s += "do " + firstFrameActions + "\n";
  s += "show\n";
  for (int i = 1; i < 8; ++i) s += "show\n";
  return s;
}

TEST_F(PlayTest, GetVariableFindsTheRootAndClipsByName) {
  struct Case {
    const char* actions;
    const char* expected;  // "root", the object's depth as text, or "null"
  };
  const Case cases[] = {
      {"push string \"_root\" ; getvar", "root"},
      {"push string \"menu\" ; getvar", "3"},  // breadth-first: the root one before the one in box
      {"push string \"nothing\" ; getvar", "null"},
      {"push int 3 ; getvar", "null"},  // not a text: no clip
      {"push string \"_root\" ; getvar ; push string \"menu\" ; getmember", "3"},
      {"push string \"box\" ; getvar ; push string \"menu\" ; getmember", "box's"},
      {"push null ; push string \"menu\" ; getmember", "null"},
  };
  for (const Case& c : cases) {
    CZL_ZFlashFile* file = Open(Movie(c.actions));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Update(0.0f));
    CZL_ZValueStack* stack = file->GetValueStack();
    ASSERT_EQ(stack->Count(), 1) << c.actions;
    ASSERT_EQ(stack->Top().type, ZValue::kObject) << c.actions;
    IZL_ZActionScriptInterface* object = stack->Top().value.object;
    const std::string expected = c.expected;
    if (expected == "root") {
      EXPECT_EQ(object, file->GetDisplayList()) << c.actions;
    } else if (expected == "null") {
      EXPECT_EQ(object, nullptr) << c.actions;
    } else if (expected == "box's") {
      EXPECT_EQ(object, Find(file, "box")->GetFirstChild()) << c.actions;
    } else {
      EXPECT_EQ(object, RootAt(file, std::stoi(expected))) << c.actions;
    }
  }
}

TEST_F(PlayTest, CallMethodQueuesGoTosOnTheClip) {
  struct Case {
    const char* actions;
    int clipFrame;   // the clip's frame after the update (it plays frame 1 on its own)
    int stackCount;
    bool undefinedOnTop;
  };
  const Case cases[] = {
      {"push int 5 ; push int 1 ; push string \"clip\" ; getvar ; push string \"gotoAndPlay\" ; callmethod", 5, 1,
       true},
      {"push string \"intro\" ; push int 1 ; push string \"clip\" ; getvar ; push string \"gotoAndPlay\" ; callmethod",
       3, 1, true},
      // Three values: nothing popped, nothing done.
      {"push int 1 ; push string \"clip\" ; getvar ; push string \"gotoAndPlay\" ; callmethod", 1, 3, false},
      // Another method: three values popped, nothing done.
      {"push int 5 ; push int 1 ; push string \"clip\" ; getvar ; push string \"stop\" ; callmethod", 1, 1, false},
      // A name of no type: only the name is popped.
      {"push int 5 ; push int 1 ; push string \"clip\" ; getvar ; push undefined ; callmethod", 1, 3, false},
      // An argument neither number nor text.
      {"push null ; push int 1 ; push string \"clip\" ; getvar ; push string \"gotoAndPlay\" ; callmethod", 1, 0,
       false},
  };
  for (const Case& c : cases) {
    CZL_ZFlashFile* file = Open(Movie(c.actions));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Update(0.0f));
    EXPECT_EQ(Find(file, "clip")->GetPlayback()->currentFrame, c.clipFrame) << c.actions;
    CZL_ZValueStack* stack = file->GetValueStack();
    ASSERT_EQ(stack->Count(), c.stackCount) << c.actions;
    if (c.undefinedOnTop) {
      EXPECT_EQ(stack->Top().type, ZValue::kUndefined) << c.actions;
    }
    EXPECT_EQ(file->CountPendingActions(), 0);
  }
  // On the root (or no clip), the go-to works on the main timeline.
  CZL_ZFlashFile* file = Open(
      Movie("push int 6 ; push int 1 ; push string \"_root\" ; getvar ; push string \"gotoAndPlay\" ; callmethod"));
  ASSERT_TRUE(file->Update(0.0f));
  EXPECT_EQ(file->GetParser()->GetCurrentFrame(), 6);
}

TEST_F(PlayTest, ActionListsReadIntoActions) {
  CZL_ZFlashFile* file = Open(Movie(
      "gotolabel \"ABCDEFGHIJKLMNOPQRSTUVWX\" ; geturl \"http://x\" \"_blank\" ; stopsounds ; push float 1.5 ; "
      "push bool 7 ; push double 2.25 ; push register 3 ; push const16 513 ; pop ; code 0x99 0x01 0x00 0x00 ; stop"));
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  // The label was cut to 23 characters; the unknown long code was stepped over.
  EXPECT_EQ(m_host.gotoLabels, std::vector<std::string>{"ABCDEFGHIJKLMNOPQRSTUVW"});
  EXPECT_EQ(m_host.actions, (std::vector<std::string>{"gotolabel", "geturl", "stopsounds", "push", "push", "push",
                                                      "push", "push", "pop", "stop"}));
  CZL_ZValueStack* stack = file->GetValueStack();
  ASSERT_EQ(stack->Count(), 4);
  EXPECT_EQ(stack->At(0).type, ZValue::kFloat);
  EXPECT_EQ(stack->At(0).value.f, 1.5f);
  EXPECT_EQ(stack->At(1).value.b, 1);
  EXPECT_EQ(stack->At(2).value.d, 2.25);
  EXPECT_EQ(stack->At(3).type, ZValue::kRegister);
  EXPECT_TRUE(file->GetParser()->IsStopped());

  // A code below 0x80 outside the table cannot be read past: the list ends there.
  m_host.actions.clear();
  CZL_ZFlashFile* cut = Open(Movie("play ; code 0x33 ; stop"), "Menu/Cut.kzf");
  ASSERT_NE(cut, nullptr);
  ASSERT_TRUE(cut->Update(0.0f));
  EXPECT_EQ(m_host.actions, std::vector<std::string>{"play"});
}

class PendingTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    m_file = Open(Movie(""));
    ASSERT_NE(m_file, nullptr);
    ASSERT_TRUE(m_file->Update(0.0f));
    m_clip = Find(m_file, "clip")->GetPlayback();
    ASSERT_NE(m_clip, nullptr);
  }
  template <class T>
  T* Queue(T* action) {
    m_file->QueueAction(action);
    return action;
  }
  CZL_ZFlashFile* m_file = nullptr;
  SpritePlayback* m_clip = nullptr;
};

TEST_F(PendingTest, AGoToLabelCancelsTheStopsQueuedForItsSprite) {
  Queue(NewGoToLabelAction(m_file, m_clip))->SetLabel("intro");
  Queue(NewStopAction(m_file, m_clip));
  Queue(NewStopAction(m_file, nullptr));
  Queue(NewStopAction(m_file, m_clip));
  m_file->RunPendingActions();
  EXPECT_EQ(m_clip->currentFrame, 3);
  EXPECT_EQ(m_clip->stopped, 0);
  EXPECT_TRUE(m_file->GetParser()->IsStopped());  // the main timeline's stop stays
  EXPECT_EQ(m_host.actions, (std::vector<std::string>{"gotolabel", "stop"}));
}

TEST_F(PendingTest, AGoToLabelToNoLabelStillPlaysAFrame) {
  CZL_ZActionGoToLabel* go = NewGoToLabelAction(m_file, m_clip);
  go->SetLabel("missing");
  const int before = m_clip->currentFrame;
  EXPECT_FALSE(go->DoAction(m_file));
  EXPECT_EQ(m_clip->currentFrame, before + 1);
  go->Release(m_file);
}

TEST_F(PendingTest, PlayBeforeAGoToOnTheSameTimelineLeavesItToTheGoTo) {
  m_clip->stopped = 1;
  Queue(NewPlayAction(m_file, m_clip));
  Queue(NewGoToFrameAction(m_file, m_clip))->SetFrame(4);
  m_file->RunPendingActions();
  // The seek sets the timeline playing; the step after it shows the frame.
  EXPECT_EQ(m_clip->currentFrame, 4);
  EXPECT_EQ(m_clip->stopped, 0);
  m_clip->stopped = 1;
  Queue(NewPlayAction(m_file, m_clip));
  Queue(NewGoToFrameAction(m_file, nullptr))->SetFrame(4);
  m_file->RunPendingActions();
  EXPECT_EQ(m_clip->stopped, 0);
}

TEST_F(PendingTest, NextAndPreviousFrameStopAtTheirLimits) {
  CZL_ZBinParser* parser = m_file->GetParser();
  // The main timeline at its last frame: NextFrame steps into the End, whose handling holds the
  // movie (restarted and frozen).
  while (parser->GetCurrentFrame() < 7) parser->Parse(nullptr);
  m_file->SetHoldAtEnd(true);
  Queue(CZL_ZAction::Make<CZL_ZActionNextFrame>(m_file, nullptr));
  m_file->RunPendingActions();
  EXPECT_TRUE(m_file->IsFrozen());
  EXPECT_EQ(parser->GetCurrentFrame(), CZL_ZBinParser::kBeforeFirstFrame);

  // Before its first frame a timeline has nothing before it.
  Queue(CZL_ZAction::Make<CZL_ZActionPrevFrame>(m_file, nullptr));
  m_file->RunPendingActions();
  EXPECT_EQ(parser->GetCurrentFrame(), CZL_ZBinParser::kBeforeFirstFrame);

  // A sprite steps back and forth; past its frame count nothing happens.
  CZL_ZFlashFile* file = Open(Movie(""), "Menu/Steps.kzf");
  ASSERT_TRUE(file->Update(0.0f));
  SpritePlayback* clip = Find(file, "clip")->GetPlayback();
  ASSERT_EQ(clip->currentFrame, 1);
  file->QueueAction(CZL_ZAction::Make<CZL_ZActionPrevFrame>(file, clip));
  file->RunPendingActions();
  EXPECT_EQ(clip->currentFrame, 0);
  file->QueueAction(CZL_ZAction::Make<CZL_ZActionNextFrame>(file, clip));
  file->RunPendingActions();
  EXPECT_EQ(clip->currentFrame, 1);
  clip->currentFrame = 8;  // as a frame numbered past the count would leave it
  file->QueueAction(CZL_ZAction::Make<CZL_ZActionNextFrame>(file, clip));
  file->RunPendingActions();
  EXPECT_EQ(clip->currentFrame, 8);
}

TEST_F(PendingTest, RewindOnASpriteRestartsTheWholeMovie) {
  Queue(NewRewindAction(m_file, m_clip));
  m_file->RunPendingActions();
  EXPECT_TRUE(m_file->IsFrozen());
  EXPECT_EQ(m_file->GetDisplayList()->GetFirstRoot(), nullptr);
  EXPECT_EQ(m_file->GetParser()->GetCurrentFrame(), CZL_ZBinParser::kBeforeFirstFrame);
}

// An action that asks to wait once.
class WaitOnce : public CZL_ZAction {
 public:
  WaitOnce(std::vector<std::string>* log) : CZL_ZAction(nullptr), m_log(log) {}
  bool DoAction(CZL_ZFlashFile*) override {
    m_log->push_back("wait");
    SetResult(m_runs++ == 0 ? kDelay : kNoError);
    return true;
  }
  const char* GetKindName() const override { return "wait"; }

 private:
  std::vector<std::string>* m_log;
  int m_runs = 0;
};

class Mark : public CZL_ZAction {
 public:
  Mark(std::vector<std::string>* log) : CZL_ZAction(nullptr), m_log(log) {}
  bool DoAction(CZL_ZFlashFile*) override {
    m_log->push_back("mark");
    return true;
  }
  const char* GetKindName() const override { return "mark"; }

 private:
  std::vector<std::string>* m_log;
};

TEST_F(PendingTest, ADelayedActionWaitsForTheNextUpdateAndRunsFirstThere) {
  std::vector<std::string> log;
  Queue(CZL_ZAction::Make<WaitOnce>(m_file, &log));
  ASSERT_TRUE(m_file->Update(0.0f));
  EXPECT_EQ(log, std::vector<std::string>{"wait"});
  EXPECT_EQ(m_file->CountPendingActions(), 1);
  Queue(CZL_ZAction::Make<Mark>(m_file, &log));
  ASSERT_TRUE(m_file->Update(0.0f));
  EXPECT_EQ(log, (std::vector<std::string>{"wait", "wait", "mark"}));
  EXPECT_EQ(m_file->CountPendingActions(), 0);
}

TEST_F(PlayTest, ActionsThatQueueThemselvesAgainWaitForTheNextUpdate) {
  // Frames 1 and 2 each go to frame 1, which queues the go-to again: without a bound the pass
  // would never end.
  CZL_ZFlashFile* file = Open(
      "movie 0 0 100 100 fps 30\n"
      "show\n"
      "do goto 1\nshow\n"
      "do goto 1\nshow\n"
      "show\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  ASSERT_TRUE(file->Update(1.0f / 30.0f));
  EXPECT_EQ(file->CountPendingActions(), 1);
  EXPECT_EQ(static_cast<int>(m_host.actions.size()), CZL_ZFlashFile::kMaxActionsPerPass);
}

TEST(ValueStack, GrowsFromTenAndStopsAtItsBound) {
  CZL_ZValueStack stack;
  EXPECT_EQ(stack.Capacity(), 10);
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(stack.Push(ZValue::Integer(i)));
  EXPECT_EQ(stack.Capacity(), 20);
  ZValue v;
  ASSERT_TRUE(stack.Pop(&v));
  EXPECT_EQ(v.value.i, 10);
  while (stack.Pop()) {
  }
  EXPECT_FALSE(stack.Pop(&v));
  for (int i = 0; i < CZL_ZValueStack::kMaxValues; ++i) ASSERT_TRUE(stack.Push(ZValue::Integer(i)));
  EXPECT_FALSE(stack.Push(ZValue::Integer(0)));
  EXPECT_EQ(stack.Count(), CZL_ZValueStack::kMaxValues);
}

}  // namespace
