// The automation run time on a fixed clock: action timing and repeats, random texts, held input
// actions, sequences and events in turn, the manager's running automations and the name checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "flow/automation/Automation.h"
#include "flow/automation/AutomationConsistency.h"
#include "flow/automation/AutomationFactory.h"
#include "flow/automation/AutomationInputAction.h"
#include "flow/automation/AutomationManager.h"
#include "flow/factory/FSMFactory.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/Keyboard.h"

namespace automationruntest {

using Log = std::vector<std::string>;

// A function-local static, so the logging actions, the counting event and the tests all write to
// one log. SetUp empties it; tests that loop over cases also clear it between cases.
Log& Executions() {
  static Log log;
  return log;
}

// A plain action that writes its executions, with the clock time, into the log.
class LoggingAction : public AutomationAction {
 public:
  explicit LoggingAction(const char* name) : AutomationAction(name) {}
  void Execute() override {
    AutomationAction::Execute();
    // The clock is in seconds and the log in whole milliseconds. The cast truncates, so 0.5 is
    // added first to round to the nearest: three frames of 0.1f may sum to a hair off 0.3, and the
    // entry still reads 300.
    Executions().push_back(std::string(GetName()) + "@" + std::to_string(static_cast<int>(s_clock * 1000.0 + 0.5)));
  }
  static double s_clock;
};
// Shared by every logging action and moved only by Run. A test that calls Update directly leaves
// it where it is, so its log entries would keep the old time.
double LoggingAction::s_clock = 0.0;

// An input action that records each trigger (the action name and the map found) instead of sending it.
class RecordingInputAction : public AutomationInputAction {
 public:
  explicit RecordingInputAction(const char* name) : AutomationInputAction(name) {}
  void TriggerAction(int mapIndex) override {
    triggers.push_back(std::string(GetActionName()) + ":" + std::to_string(mapIndex));
  }
  Log triggers;
};

// Objects made with MemNew have to go back through MemDelete, which the default deleter of
// unique_ptr would not do. The call operator is a template, so one deleter type serves actions,
// sequences, events and automations.
struct ActionDeleter {
  template <class T>
  void operator()(T* object) const {
    MemDelete(object);
  }
};
template <class T>
using Owned = std::unique_ptr<T, ActionDeleter>;

// For the object a test holds itself. Actions, sequences and events that are handed to a parent
// are made with bare MemNew instead, and no test deletes those; wrapping one of them here as well
// would give it a second owner.
template <class T>
Owned<T> Make(const char* name) {
  return Owned<T>(MemNew<T>(name));
}

class AutomationRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Executions().clear();
    LoggingAction::s_clock = 0.0;
    // Both singletons are dropped before and after each test, so an input manager, a registered
    // event class or a built automation set in one test cannot reach the next one.
    KIV::TSingleton<AutomationManager>::DestroyInstance();
    KIV::TSingleton<AutomationFactory>::DestroyInstance();
  }
  void TearDown() override {
    KIV::TSingleton<AutomationManager>::DestroyInstance();
    KIV::TSingleton<AutomationFactory>::DestroyInstance();
  }
  // Advances the clock and updates, frame by frame.
  template <class T>
  static void Run(T& target, float dt, int frames) {
    for (int i = 0; i < frames; ++i) {
      // The clock moves before the update, so an execution in the n-th frame is stamped n times
      // dt. An execution inside Start or Trigger carries the time of the frame before it, which is
      // why undelayed actions are logged at 0.
      LoggingAction::s_clock += dt;
      target.Update(dt);
    }
  }
  static KIV::TString<char> Text(const char* text) { return KIV::TString<char>(text); }
};

TEST_F(AutomationRunTest, ActionExecutesAfterItsDelayThenRepeats) {
  struct Case {
    const char* delay;
    const char* numRepeats;
    const char* repeatDelay;
    Log expected;
    bool doneAfter;
  };
  // The repeats come on top of the first execution: a delay of 1 with 2 repeats every 0.5 gives
  // 1000, 1500 and 2000. A count of -1 goes on without end; its fifth execution would fall at
  // 4500, after the 4 seconds run here.
  const std::vector<Case> cases = {
      {"0", "0", "", {"a@0"}, true},
      {"1", "2", "0.5", {"a@1000", "a@1500", "a@2000"}, true},
      {"0.5", "-1", "1", {"a@500", "a@1500", "a@2500", "a@3500"}, false},
      {"", "", "", {"a@0"}, true},
  };
  for (const Case& c : cases) {
    Executions().clear();
    LoggingAction::s_clock = 0.0;
    auto action = Make<LoggingAction>("a");
    // An empty text leaves the setter uncalled, so the last row checks the defaults, which behave
    // like a delay of 0 with no repeats.
    if (c.delay[0] != 0) action->SetDelay(Text(c.delay));
    if (c.numRepeats[0] != 0) action->SetNumRepeats(Text(c.numRepeats));
    if (c.repeatDelay[0] != 0) action->SetRepeatDelay(Text(c.repeatDelay));
    action->Start();
    // A quarter second is exact in binary, so the sums meet delays such as 1 and 0.5 exactly and
    // the expected frame does not depend on rounding. Sixteen frames make 4 seconds.
    Run(*action, 0.25f, 16);
    EXPECT_EQ(Executions(), c.expected) << c.delay << " " << c.numRepeats;
    EXPECT_EQ(action->IsDone(), c.doneAfter) << c.delay << " " << c.numRepeats;
    action->Stop();
    EXPECT_TRUE(action->IsDone());
  }
}

TEST_F(AutomationRunTest, ARestartWaitsTheDelayAgainAfterRepeats) {
  auto action = Make<LoggingAction>("a");
  action->SetDelay(Text("1"));
  action->SetNumRepeats(Text("1"));
  action->SetRepeatDelay(Text("0.25"));
  action->Start();
  Run(*action, 0.25f, 6);
  ASSERT_EQ(Executions(), Log({"a@1000", "a@1250"}));
  ASSERT_TRUE(action->IsDone());
  // The clock stands at 1.5 s here. Waiting the full delay of 1 leads to 2.5 s, the fourth frame
  // from now; reusing the repeat delay of 0.25 would already execute at 1.75 s, within the three
  // frames checked first.
  action->Start();
  Run(*action, 0.25f, 3);
  EXPECT_EQ(Executions().size(), 2u) << "not after the repeat delay";
  Run(*action, 0.25f, 1);
  EXPECT_EQ(Executions().back(), "a@2500");
}

TEST_F(AutomationRunTest, NumberTextsReadTheirLeadingNumber) {
  struct Case {
    const char* text;
    float delay;
    KIV::uint32 repeats;
  };
  // The same text goes to both setters. "1.5abc" gives a delay of 1.5 and a count of 1, since the
  // count drops the fraction. "-2" as a count wraps to 0xFFFFFFFE in the unsigned type. Texts
  // without a leading number, "inf" among them, give 0.
  for (const Case& c : {Case{"1.5abc", 1.5f, 1u}, Case{"abc", 0.0f, 0u}, Case{" 3", 3.0f, 3u}, Case{"-2", -2.0f, 0xFFFFFFFEu},
                        Case{"", 0.0f, 0u}, Case{"inf", 0.0f, 0u}}) {
    auto action = Make<AutomationAction>("a");
    action->SetDelay(Text(c.text));
    action->SetNumRepeats(Text(c.text));
    EXPECT_FLOAT_EQ(action->GetDelay(), c.delay) << c.text;
    EXPECT_EQ(action->GetNumRepeats(), c.repeats) << c.text;
  }
}

TEST_F(AutomationRunTest, RandomDelaysAreDrawnAtEachStartWithinTheirRange) {
  struct Case {
    const char* text;
    float min;
    float max;
  };
  // The upper bounds are exclusive. For SingleRandom(2,5) the draw is scaled by at most 0.9999 of
  // the span, so the bound is 2 + 3 * 0.9999 = 4.9997. Random(2,5) does not act as a range for a
  // delay: its values stay below 1, whatever its two numbers are.
  for (const Case& c : {Case{"SingleRandom(2,5)", 2.0f, 2.0f + 3.0f * 0.9999f}, Case{"RepeatedRandom(0.5,1)", 0.5f, 1.0f},
                        Case{"Random(2,5)", 0.0f, 0.9999f}}) {
    auto action = Make<AutomationAction>("a");
    action->SetDelay(Text(c.text));
    std::set<float> seen;
    for (int i = 0; i < 40; ++i) {
      action->Start();
      EXPECT_GE(action->GetWait(), c.min) << c.text;
      EXPECT_LT(action->GetWait(), c.max) << c.text;
      seen.insert(action->GetWait());
      action->Stop();
    }
    // More than 20 different values in 40 starts leaves room for chance duplicates, yet fails if
    // the value is drawn once and then kept.
    EXPECT_GT(seen.size(), 20u) << c.text << ": a new value at each start";
  }
  auto repeats = Make<AutomationAction>("r");
  // The draw is a real number from 1 to just below 3 and loses its fraction as a count, so 2.9
  // becomes 2 and the upper bound 3 is never reached.
  repeats->SetNumRepeats(Text("SingleRandom(1,3)"));
  for (int i = 0; i < 20; ++i) {
    repeats->Start();
    EXPECT_GE(repeats->GetNumRepeats(), 1u);
    EXPECT_LE(repeats->GetNumRepeats(), 2u) << "truncated toward zero";
    repeats->Stop();
  }
}

TEST_F(AutomationRunTest, InputActionStaysHeldForItsPressTime) {
  auto held = Make<RecordingInputAction>("held");
  held->SetAction(Text("PROCEED"));
  held->SetDelay(Text("0.05"));
  held->SetActionPressTime(Text("0.19"));
  held->Start();
  std::vector<size_t> perFrame;
  for (int frame = 0; frame < 20; ++frame) {
    const size_t before = held->triggers.size();
    held->Update(1.0f / 60.0f);
    perFrame.push_back(held->triggers.size() - before);
  }
  // Executed during an update: two triggers in that frame, then one in each frame while held.
  std::vector<size_t> expected;
  // The frame of the execution is searched for, not fixed: three float sixtieths of a second may
  // land just under 0.05 or reach it, so the third or the fourth frame can be the one.
  size_t first = 0;
  while (first < perFrame.size() && perFrame[first] == 0) ++first;
  ASSERT_LT(first, perFrame.size());
  EXPECT_GE(first, 2u);
  expected.assign(first, 0);
  expected.push_back(2);
  // Eleven frames carry triggers, the executing one and these ten. Eleven sixtieths are 0.183 s,
  // still within the press time of 0.19, while a twelfth would make 0.2.
  expected.insert(expected.end(), 10, 1);
  // Pads the list with zeros up to all 20 frames, so the comparison also proves that nothing is
  // triggered once the press time is over.
  expected.resize(20, 0);
  EXPECT_EQ(perFrame, expected);
  EXPECT_TRUE(held->IsDone());
  EXPECT_EQ(held->triggers[0], "PROCEED:-1") << "no input manager: the map index is -1";

  auto tap = Make<RecordingInputAction>("tap");
  tap->SetAction(Text("BACK"));
  // Without a delay the action executes, and triggers, inside Start. Only the next update ends the
  // press, which is why IsDone is still false right after this call.
  tap->Start();
  EXPECT_FALSE(tap->IsDone()) << "held until the next update";
  tap->Update(1.0f / 60.0f);
  EXPECT_TRUE(tap->IsDone());
  EXPECT_EQ(tap->triggers, Log({"BACK:-1"})) << "the default press time gives one trigger";
}

TEST_F(AutomationRunTest, InputActionTriggersOnTheMapOfItsDevice) {
  KIV::CInputManager input;
  // The action below is given no map name, so this has to be the name it looks for by default. The
  // map exists for device 1 only.
  const int map = input.CreateActionMap("FLINX_MENU_SCRIPT", 1);
  ASSERT_GT(map, 0);
  AutomationManager::GetInstance()->SetInputManager(&input);
  auto action = Make<RecordingInputAction>("a");
  action->SetAction(Text("BACK"));
  // The same action is started twice. The update ends its first press, so the second Start is a
  // fresh play and adds exactly one more trigger, this time with -1 because device 0 has no such
  // map.
  for (int device : {1, 0}) {
    action->SetDevice(device);
    action->Start();
    action->Update(1.0f / 60.0f);
  }
  EXPECT_EQ(action->triggers, Log({"BACK:" + std::to_string(map), "BACK:-1"}));
}

TEST_F(AutomationRunTest, InputActionPressesTheEngineActionOfItsDevice) {
  KIV::CInputManager input;
  const int map = input.CreateActionMap("FLINX_MENU_SCRIPT", 1);
  ASSERT_GT(map, 0);
  ASSERT_TRUE(input.AddAction(map, "BACK", {}));
  ASSERT_TRUE(input.AddAction(map, "PROCEED", {}));
  AutomationManager::GetInstance()->SetInputManager(&input);
  // Looks the action up in the engine's own map for device 1 by the id of its name, and answers
  // false also when the lookup finds nothing. The maps and actions above are asserted for that
  // reason.
  const auto pressed = [&](const char* name) {
    const KIV::SInputAction* found = input.FindInputAction("FLINX_MENU_SCRIPT", CObjectId(name).ToUInt64(), 1);
    return found != nullptr && found->m_bTriggered;
  };

  // The device 0 action has to go first. Once the other one has triggered BACK, the flag would be
  // set anyway and could no longer show that this action left it alone. Both are plain input
  // actions, not recording ones, so the trigger really reaches the engine.
  auto other = Make<AutomationInputAction>("other");
  other->SetAction(Text("BACK"));
  other->Start();  // device 0: the map is not found for it
  EXPECT_FALSE(pressed("BACK"));

  auto action = Make<AutomationInputAction>("a");
  action->SetAction(Text("BACK"));
  action->SetDevice(1);
  action->Start();
  EXPECT_TRUE(pressed("BACK"));
  EXPECT_FALSE(pressed("PROCEED"));
}

// A keyboard action holds its key down for its press time, then lets it go; it sends no engine
// action. Names it does not know press nothing.
TEST_F(AutomationRunTest, KeyboardInputActionHoldsItsKeyForThePressTime) {
  KIV::CKeyboard& keyboard = KIV::CKeyboard::Get();
  // The keyboard is reached through its own Get and SetUp does not reset it, so keys left down by
  // earlier code are let go before anything is checked.
  keyboard.ReleaseAll();
  auto key = Make<RecordingInputAction>("type");
  key->SetInputType(Text("KEYBOARD"));
  key->SetAction(Text("KEY_Q"));
  key->SetActionPressTime(Text("0.05"));
  key->Start();
  EXPECT_TRUE(keyboard.IsKeyDown('Q'));
  EXPECT_EQ(keyboard.GetKeyChar('Q'), u'q');
  key->Update(1.0f / 60.0f);
  EXPECT_TRUE(keyboard.IsKeyDown('Q')) << "held for the press time";
  // With the update above this makes four frames, 0.067 s, which is past the press time of 0.05.
  for (int i = 0; i < 3; ++i) key->Update(1.0f / 60.0f);
  EXPECT_FALSE(keyboard.IsKeyDown('Q'));
  EXPECT_TRUE(key->IsDone());
  EXPECT_TRUE(key->triggers.empty()) << "no engine action";
  EXPECT_EQ(key->GetLastOutcome(), AutomationInputAction::TriggerOutcome::kTaken);

  struct Case {
    const char* name;
    int key;
  } cases[] = {{"KEY_A", 'A'}, {"KEY_7", '7'},         {"KEY_SPACE", 0x20}, {"KEY_BACK", 0x08},
               {"KEY_RETURN", 0x0D}, {"KEY_a", -1}, {"KEY_", -1},        {"A", -1}, {"KEY_F1", -1}};
  // A letter or digit key has the code of its character. The KEY_ prefix is required, the letter
  // has to be upper case, and any name outside the known set gives -1.
  for (const Case& c : cases) EXPECT_EQ(AutomationInputAction::KeyOfName(c.name), c.key) << c.name;

  auto unknown = Make<RecordingInputAction>("unknown");
  // Lower case here and upper case above: both reach the keyboard path, as the kNoKey outcome
  // shows.
  unknown->SetInputType(Text("keyboard"));
  unknown->SetAction(Text("KEY_F1"));
  unknown->Start();
  EXPECT_EQ(unknown->GetLastOutcome(), AutomationInputAction::TriggerOutcome::kNoKey);
  for (int code = 0; code < KIV::CKeyboard::kKeyCount; ++code) EXPECT_FALSE(keyboard.IsKeyDown(code)) << code;

  // An action gone while its key is down lets the key go.
  {
    auto dropped = Make<RecordingInputAction>("dropped");
    dropped->SetInputType(Text("KEYBOARD"));
    dropped->SetAction(Text("KEY_Z"));
    // Ten seconds and no update at all, so only the destruction at the end of the block can let
    // the key go.
    dropped->SetActionPressTime(Text("10"));
    dropped->Start();
    EXPECT_TRUE(keyboard.IsKeyDown('Z'));
  }
  EXPECT_FALSE(keyboard.IsKeyDown('Z'));
}

// A pad action holds its button on its own pad for the press time, then lets it go; it sends no engine
// action. A name the pads do not have, or a device that is no pad, presses nothing.
TEST_F(AutomationRunTest, PadInputActionHoldsItsButtonOnItsPadForThePressTime) {
  KIV::CInputManager input;
  // A pad has to be connected before its inputs can be read or held, and its device kind is
  // registered before that. Two pads are used so that a press landing on the wrong one shows up.
  ASSERT_TRUE(input.RegisterDeviceKind(KIV::kInputDeviceKindPad));
  ASSERT_TRUE(input.ConnectPad(0));
  ASSERT_TRUE(input.ConnectPad(1));
  AutomationManager::GetInstance()->SetInputManager(&input);
  const int x = AutomationInputAction::PadInputOfName("PAD_X");
  ASSERT_GE(x, 0);
  EXPECT_EQ(AutomationInputAction::PadInputOfName("KEY_A"), -1);

  auto button = Make<RecordingInputAction>("thumb");
  button->SetInputType(Text("pad"));
  button->SetAction(Text("PAD_X"));
  button->SetDevice(1);
  button->SetActionPressTime(Text("0.05"));
  button->Start();
  EXPECT_EQ(input.GetInputState(1, x), KIV::kInputFullValue);
  EXPECT_EQ(input.GetInputState(0, x), 0) << "only its own pad";
  for (int i = 0; i < 4; ++i) button->Update(1.0f / 60.0f);
  EXPECT_EQ(input.GetInputState(1, x), 0);
  EXPECT_TRUE(button->IsDone());
  EXPECT_TRUE(button->triggers.empty()) << "no engine action";

  // One unknown button on a connected pad, then a known button on two device numbers without a
  // pad. There is no delay, so Start has already executed the action and the outcome can be read
  // at once.
  for (const auto& [name, device] : std::vector<std::pair<const char*, int>>{{"PAD_NOTHING", 0}, {"PAD_X", 4}, {"PAD_X", -1}}) {
    auto wrong = Make<RecordingInputAction>("wrong");
    wrong->SetInputType(Text("PAD"));
    wrong->SetAction(Text(name));
    wrong->SetDevice(device);
    wrong->Start();
    EXPECT_EQ(wrong->GetLastOutcome(), AutomationInputAction::TriggerOutcome::kNoKey) << name << " " << device;
  }
  // An action gone while its button is down lets it go.
  {
    auto dropped = Make<RecordingInputAction>("dropped");
    dropped->SetInputType(Text("PAD"));
    dropped->SetAction(Text("PAD_A"));
    dropped->SetActionPressTime(Text("10"));
    dropped->Start();
    EXPECT_EQ(input.GetInputState(0, AutomationInputAction::PadInputOfName("PAD_A")), KIV::kInputFullValue);
  }
  EXPECT_EQ(input.GetInputState(0, AutomationInputAction::PadInputOfName("PAD_A")), 0);
  // The input manager is a local that is gone when this body ends, before TearDown destroys the
  // automation manager that points to it.
  AutomationManager::GetInstance()->SetInputManager(nullptr);
}

TEST_F(AutomationRunTest, RandomActionTriggersTheChoiceMadeBeforeAndChoosesAgain) {
  auto action = Make<RecordingInputAction>("a");
  action->SetAction(Text("Random(BACK, PROCEED)"));
  EXPECT_EQ(action->GetAlternatives().Count(), 2);
  std::set<std::string> seen;
  for (int i = 0; i < 40; ++i) {
    // The name has to be read before Start: it is the choice this play will trigger, and the
    // action then picks the one for the next play. Reading it afterwards could give the next
    // choice.
    const std::string chosen = action->GetActionName();
    EXPECT_EQ(action->GetActionId(), CObjectId(chosen.c_str()));
    action->Start();
    ASSERT_FALSE(action->triggers.empty());
    EXPECT_EQ(action->triggers.back(), chosen + ":-1");
    // A whole second ends the press, so the next Start begins a new play.
    action->Update(1.0f);
    seen.insert(chosen);
  }
  // With even odds, 40 plays would miss one of the two names about once in 2^39 runs. The names
  // also show that the blank after the comma is not kept.
  EXPECT_EQ(seen, std::set<std::string>({"BACK", "PROCEED"}));
}

// A sequence of logging actions, each executing at once.
AutomationSequence* MakeSequence(const char* name, std::initializer_list<const char*> actions, const char* numExecutions) {
  AutomationSequence* sequence = MemNew<AutomationSequence>(name);
  // A null count leaves the sequence at its default, with which it never finishes; "1" makes it
  // play once and let the event move on.
  if (numExecutions != nullptr) sequence->SetNumExecutions(KIV::TString<char>(numExecutions));
  for (const char* action : actions) sequence->AddAction(MemNew<LoggingAction>(action));
  return sequence;
}

TEST_F(AutomationRunTest, EventPlaysItsSequencesInTurn) {
  auto event = Make<AutomationEvent>("e");
  event->AddSequence(MakeSequence("one", {"a1", "a2"}, "1"));
  event->AddSequence(MakeSequence("two", {"b1"}, "1"));
  for (int round = 0; round < 3; ++round) {
    event->Trigger();
    Run(*event, 0.1f, 3);
    EXPECT_EQ(event->GetCurrentSequence(), nullptr) << round;
  }
  // Each round takes three frames of 0.1 s. The first action of a sequence executes inside
  // Trigger, the second one frame later. Round three starts at 600 and wraps back to the first
  // sequence, which leaves index 1 as the next.
  EXPECT_EQ(Executions(), Log({"a1@0", "a2@100", "b1@300", "a1@600", "a2@700"}));
  EXPECT_EQ(event->GetNextSequenceIndex(), 1);
}

TEST_F(AutomationRunTest, ADefaultSequenceNeverFinishesAndReplaysFromItsStartAfterAStop) {
  auto event = Make<AutomationEvent>("e");
  event->AddSequence(MakeSequence("only", {"a", "b"}, nullptr));
  event->AddSequence(MakeSequence("unused", {"x"}, nullptr));
  // The first sequence never finishes, so it stays the current one and the second never gets its
  // turn.
  event->Trigger();
  Run(*event, 0.1f, 5);
  EXPECT_EQ(Executions(), Log({"a@0", "b@100"}));
  EXPECT_NE(event->GetCurrentSequence(), nullptr) << "kept until stopped";
  event->Trigger();
  Run(*event, 0.1f, 2);
  EXPECT_EQ(Executions().size(), 2u) << "a trigger while it is kept plays nothing";
  event->Stop();
  EXPECT_EQ(event->GetNextSequenceIndex(), 0) << "a stop does not advance";
  event->Trigger();
  // Five and two frames have passed, so the clock is at 0.7 s. The replay starts with the first
  // action again, inside Trigger.
  EXPECT_EQ(Executions().back(), "a@700");
}

// An action whose execution stops its event, and triggers it again when asked: what a transition does
// when the menu machine leaves (and re-enters) the state the event plays for within that call.
class ReentrantAction : public LoggingAction {
 public:
  explicit ReentrantAction(const char* name) : LoggingAction(name) {}
  void Execute() override {
    LoggingAction::Execute();
    // This runs while the event's own Update is still on the call stack, so Update has to cope
    // with its current sequence being stopped, or started anew, beneath it. The execution is
    // logged before that.
    event->Stop();
    if (retrigger) event->Trigger();
  }
  // Has to be set before the action can execute, as Execute uses it unchecked. The action does not
  // own it.
  AutomationEvent* event = nullptr;
  bool retrigger = false;
};

TEST_F(AutomationRunTest, AnExecutionThatStopsOrRestartsItsEventEndsThatPlay) {
  struct Case {
    bool retrigger;
    Log expected;
  };
  // Six frames make 1.5 s. Without the new trigger the only execution is at 500; with it, each
  // play waits its 0.5 s again and ends itself, giving 500, 1000 and 1500. The action "after" must
  // not appear in either log.
  for (const Case& c : {Case{false, {"r@500"}}, Case{true, {"r@500", "r@1000", "r@1500"}}}) {
    Executions().clear();
    LoggingAction::s_clock = 0.0;
    auto event = Make<AutomationEvent>("e");
    AutomationSequence* sequence = MakeSequence("s", {}, "1");
    auto* reentrant = MemNew<ReentrantAction>("r");
    reentrant->SetDelay(KIV::TString<char>("0.5"));
    reentrant->event = event.get();
    reentrant->retrigger = c.retrigger;
    sequence->AddAction(reentrant);
    sequence->AddAction(MemNew<LoggingAction>("after"));
    event->AddSequence(sequence);
    event->Trigger();
    Run(*event, 0.25f, 6);
    EXPECT_EQ(Executions(), c.expected) << "the next action never starts";
    EXPECT_EQ(event->GetNextSequenceIndex(), 0) << "a stop does not advance";
    EXPECT_EQ(sequence->GetCurrentActionIndex(), 0);
    EXPECT_EQ(event->GetCurrentSequence() != nullptr, c.retrigger);
    EXPECT_EQ(reentrant->IsRunning(), c.retrigger) << "a restarted run waits for its delay again";
    // An execution that ends its own play is not counted towards the next one: the count is 0 even
    // after three logged executions.
    EXPECT_EQ(reentrant->GetExecutionCount(), 0u);
  }
}

TEST_F(AutomationRunTest, CountsOutOfTheIntegerRangeSaturate) {
  auto action = Make<AutomationAction>("a");
  action->SetNumRepeats(Text("SingleRandom(1e10,2e10)"));
  // 1e10 does not fit a signed 32-bit integer, so the count stops at its maximum, 2147483647,
  // although the getter is unsigned. The value can be read right after the setter, before any
  // start.
  EXPECT_EQ(action->GetNumRepeats(), 0x7FFFFFFFu);
  action->Start();
  EXPECT_EQ(action->GetNumRepeats(), 0x7FFFFFFFu) << "drawn again at the start";

  auto drawn = Make<AutomationSequence>("d");
  drawn->SetNumExecutions(Text("SingleRandom(-3e10,-2e10)"));
  EXPECT_EQ(drawn->GetNumExecutions(), INT32_MIN);
  auto lowest = Make<AutomationSequence>("l");
  lowest->SetNumExecutions(Text("-2147483648"));
  EXPECT_EQ(lowest->GetNumExecutions(), INT32_MIN);
  // Nothing has been executed yet, and zero is already above this count. So a negative count as
  // such is not endless, unlike the default of a sequence.
  EXPECT_TRUE(lowest->IsFinished()) << "any count reaches it";
}

TEST_F(AutomationRunTest, StoppingAnEventStopsTheRunningAction) {
  auto event = Make<AutomationEvent>("e");
  AutomationSequence* sequence = MakeSequence("s", {}, "1");
  AutomationAction* slow = MemNew<LoggingAction>("slow");
  slow->SetDelay(KIV::TString<char>("5"));
  sequence->AddAction(slow);
  event->AddSequence(sequence);
  event->Trigger();
  Run(*event, 1.0f, 2);
  EXPECT_TRUE(slow->IsRunning());
  event->Stop();
  EXPECT_FALSE(slow->IsRunning());
  EXPECT_EQ(sequence->GetCurrentActionIndex(), 0);
  // Ten more seconds go well past the delay of 5, so an action that was still waiting would have
  // executed by now.
  Run(*event, 1.0f, 10);
  EXPECT_TRUE(Executions().empty());
}

// A press whose menu state ends before its press time is let go with the state: the pad's button
// comes up at once, and the next play of the sequence presses nothing before its delay.
TEST_F(AutomationRunTest, StoppingAnEventLetsGoOfThePressItsActionHolds) {
  KIV::CInputManager input;
  ASSERT_TRUE(input.RegisterDeviceKind(KIV::kInputDeviceKindPad));
  ASSERT_TRUE(input.ConnectPad(0));
  AutomationManager::GetInstance()->SetInputManager(&input);
  const int a = AutomationInputAction::PadInputOfName("PAD_A");
  ASSERT_GE(a, 0);
  struct Case {
    const char* inputType;
    const char* action;
  };
  // An empty input type takes the engine action path, where the triggers are recorded; "PAD"
  // presses a real button on pad 0, where only the input state shows it. Each check below uses
  // whichever of the two applies.
  for (const Case& c : {Case{"", "MODE0_REWIND"}, Case{"PAD", "PAD_A"}}) {
    SCOPED_TRACE(c.action);
    auto event = Make<AutomationEvent>("e");
    AutomationSequence* sequence = MakeSequence("s", {}, nullptr);
    auto* press = MemNew<RecordingInputAction>("press");
    press->SetInputType(Text(c.inputType));
    press->SetAction(Text(c.action));
    press->SetDelay(Text("2"));
    press->SetActionPressTime(Text("1"));
    sequence->AddAction(press);
    event->AddSequence(sequence);
    event->Trigger();
    // The press lasts 1 s from about 2 s on, so at 2.1 s it is well under way. The extra frame
    // leaves room for rounding in the sum of the steps.
    Run(*event, 0.1f, 21);  // executed at 2 s, held since
    ASSERT_TRUE(press->IsHolding());
    const bool pad = c.inputType[0] != '\0';
    if (pad) {
      EXPECT_EQ(input.GetInputState(0, a), KIV::kInputFullValue);
    }
    event->Stop();
    EXPECT_FALSE(press->IsHolding());
    EXPECT_TRUE(press->IsDone());
    EXPECT_EQ(input.GetInputState(0, a), 0) << "the button is up as the state ends";
    // The list is not cleared, so the second play is judged against this count. Its 15 frames
    // reach 1.5 s, short of the delay of 2; the six after them reach 2.1 s.
    const size_t triggers = press->triggers.size();
    event->Trigger();
    Run(*event, 0.1f, 15);
    EXPECT_EQ(press->triggers.size(), triggers) << "nothing pressed before the delay";
    EXPECT_EQ(input.GetInputState(0, a), 0);
    Run(*event, 0.1f, 6);
    if (pad) {
      EXPECT_EQ(input.GetInputState(0, a), KIV::kInputFullValue) << "pressed again after its delay";
    } else {
      EXPECT_GT(press->triggers.size(), triggers) << "pressed again after its delay";
    }
    event->Stop();
  }
  AutomationManager::GetInstance()->SetInputManager(nullptr);
}

// An event that writes its starts and stops.
class CountingEvent : public AutomationEvent {
 public:
  explicit CountingEvent(const char* name) : AutomationEvent(name) {}
  static AutomationEvent* Create(const char* name) { return MemNew<CountingEvent>(name); }
  // Only writes the log. Stop and Update also pass the call on to the base class.
  void Start() override { Executions().push_back("start"); }
  void Stop() override {
    Executions().push_back("stop");
    AutomationEvent::Stop();
  }
  void Update(float dt) override {
    Executions().push_back("update");
    AutomationEvent::Update(dt);
  }
};

// Builds one automation named after the menu machine, with one counting event.
void BuildCountingAutomation(const char* fsmName) {
  AutomationFactory* factory = AutomationFactory::GetInstance();
  factory->RegisterProperties();
  // Registers the counting event under the class id of the plain event, so the plain event
  // descriptor created below is built as a CountingEvent.
  factory->RegisterEvent(&CountingEvent::Create, AutomationEvent::s_ClassID.GetId());
  DescriptorFactory* automations = DescriptorFactoryManager::GetInstance()->Find(AutomationKind::kAutomation);
  DescriptorFactory* events = DescriptorFactoryManager::GetInstance()->Find(AutomationKind::kEvent);
  // The automation takes the name of the menu machine. Its id is the key in the manager's table
  // below, and the state calls of the tests use the id of the same name.
  Descriptor* automation = automations->Create(Automation::s_ClassID.GetId(), fsmName, "");
  automation->AddChild(events->Create(AutomationEvent::s_ClassID.GetId(), "counting", ""));
  Automation* built = factory->BuildAutomation(automation);
  // The descriptors are only the input of the build. They are deleted before the assertion,
  // because a failing ASSERT returns from this helper at once and would leave them behind.
  Descriptor::Delete(automation);
  ASSERT_NE(built, nullptr);
  AutomationManager::GetInstance()->GetAutomations().InsertOrAssign(built->GetId(), built);
}

TEST_F(AutomationRunTest, ManagerRunsAnAutomationWhileItsMenuMachineRuns) {
  AutomationManager* manager = AutomationManager::GetInstance();
  BuildCountingAutomation("MainMenu");
  // An entry before Enable is not remembered: the updates after Enable still start nothing until
  // the machine is entered again.
  manager->OnStateEnter(CObjectId("MainMenu"));
  manager->Update(0.1f);
  EXPECT_TRUE(Executions().empty()) << "nothing before Enable";

  manager->Enable(nullptr);
  manager->Update(0.1f);
  manager->OnStateEnter(CObjectId("Options"));
  manager->OnStateExit(CObjectId("Options"));
  EXPECT_TRUE(Executions().empty()) << "idle, and other machines are ignored";

  // Entering twice gives one start and leaving twice gives one stop. The update after the exit no
  // longer reaches the event, so the log holds a single "update".
  manager->OnStateEnter(CObjectId("MainMenu"));
  manager->OnStateEnter(CObjectId("MainMenu"));
  manager->Update(0.1f);
  manager->OnStateExit(CObjectId("MainMenu"));
  manager->OnStateExit(CObjectId("MainMenu"));
  manager->Update(0.1f);
  EXPECT_EQ(Executions(), Log({"start", "update", "stop"}));
}

// Records what the automations ask, and answers from its sets.
class RecordingChecker : public IAutomationConsistency {
 public:
  bool HasFSM(const CObjectId& id) override {
    log.push_back("fsm");
    return id == CObjectId("MainMenu");
  }
  bool FSMHasState(const CObjectId&, const char* state) override {
    log.push_back(std::string("state ") + state);
    return true;
  }
  // Answers without writing to the log, so a question about transitions would not show in the
  // expected lists.
  bool StateHasTransition(const CObjectId&, const char*, const char*) override { return true; }
  bool HasActionMap(const char* map, int device) override {
    log.push_back(std::string("map ") + map + " " + std::to_string(device));
    // Only device 1 has a map, which lets one checker play both the found and the missing case.
    return device == 1;
  }
  bool HasAction(const char* map, int device, const char* action) override {
    log.push_back(std::string("action ") + map + " " + std::to_string(device) + " " + action);
    return true;
  }
  Log log;
};

TEST_F(AutomationRunTest, ValidationAsksForTheNamesAnAutomationUses) {
  auto automation = Make<Automation>("MainMenu");
  AutomationEvent* event = MemNew<AutomationEvent>("e");
  AutomationSequence* sequence = MemNew<AutomationSequence>("s");
  struct ActionCase {
    const char* action;
    int device;
  };
  // The first action finds its map, so both alternatives are asked for. The second is on device 0,
  // where the map is missing, and no action question follows. The third finds its map, but its
  // plain name leads to no action question either.
  for (const ActionCase& c : {ActionCase{"Random(BACK,PROCEED)", 1}, ActionCase{"Random(UP)", 0}, ActionCase{"DOWN", 1}}) {
    AutomationInputAction* input = MemNew<AutomationInputAction>("i");
    input->SetActionMap(KIV::TString<char>("MenuMap"));
    input->SetAction(KIV::TString<char>(c.action));
    input->SetDevice(c.device);
    sequence->AddAction(input);
  }
  event->AddSequence(sequence);
  automation->AddEvent(event);

  RecordingChecker checker;
  automation->Validate(&checker);
  EXPECT_EQ(checker.log, Log({"fsm", "map MenuMap 1", "action MenuMap 1 BACK", "action MenuMap 1 PROCEED",
                              "map MenuMap 0", "map MenuMap 1"}));

  auto unknown = Make<Automation>("NoSuchMenu");
  unknown->AddEvent(MemNew<AutomationEvent>("e"));
  checker.log.clear();
  // The checker knows only MainMenu, so its first answer here is false.
  unknown->Validate(&checker);
  EXPECT_EQ(checker.log, Log({"fsm"})) << "an unknown machine stops the checks";
}

}  // namespace automationruntest
