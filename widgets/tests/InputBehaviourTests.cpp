// The pad, button and controller behaviours on small element trees: which presses become actions
// (repeats, one button at a time, the pads heard), what reaches the page controller and the event
// registry, and the view's navigation switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "widgets/behaviours/ActivationOnFocusBehaviour.h"
#include "widgets/behaviours/ButtonControlBehaviour.h"
#include "widgets/behaviours/ControllerActionBehaviour.h"
#include "widgets/behaviours/InputBehaviour.h"
#include "widgets/behaviours/ViewControlBehaviour.h"
#include "widgets/controls/Button.h"
#include "widgets/controls/Label.h"
#include "widgets/views/View.h"

namespace input_behaviour_tests {

using namespace Widgets;
using Log = std::vector<std::string>;

// ActionLog can record just the names in this table. An action that a new test expects must be
// added here, or it passes through without a trace and the log comparison fails.
const char* const kInputTestNames[] = {"Confirm", "Back", "Next", "ActiveNavigationFinish", "DesactiveNavigationFinish",
                                       "FromText", "PressFinished"};

// Logs the named actions its element receives.
class ActionLog : public TBehaviour<UIElement> {
 public:
  explicit ActionLog(Log* log) : TBehaviour("log", nullptr), m_log(log) {}
  // The id is compared with the id of each known name, and the matching text is logged. The answer
  // is false so that the action goes on to the element's other behaviours and the log does not
  // change what is tested.
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    for (const char* name : kInputTestNames) {
      if (action == CObjectId(name)) m_log->push_back(name);
    }
    return false;
  }

 private:
  // Not owned: the log belongs to the test or its fixture and has to be alive whenever an action
  // arrives.
  Log* m_log;
};

// Returns the behaviour with its own type, so a test can create, attach and configure it in one
// go. The check is an EXPECT because the fatal ASSERT macros of googletest work only in functions
// that return void.
template <class B>
B* AddTo(UIElementCommon& element, B* behaviour) {
  EXPECT_TRUE(element.AddChild(behaviour));
  return behaviour;
}

// N is the character storage of each string, not the number of strings. It cannot be deduced from
// the texts, so callers name the size that the called method takes: 64 for the input maps, 32 for
// controller actions and 128 for global event paths.
template <int N>
DataView::StringArray<N> Items(std::initializer_list<const char*> texts) {
  DataView::StringArray<N> items;
  for (const char* text : texts) items.PushBack(KIV::TString<char, KIV::FixedArray<char, N>>(text));
  return items;
}

// Pad and code are narrowed to 8 bits, so a negative code cannot be passed: -1 would arrive as
// 255.
InputRecord Input(int pad, int code, bool repeat = false) {
  InputRecord record;
  record.pad = static_cast<KIV::uint8>(pad);
  record.code = static_cast<KIV::uint8>(code);
  record.repeat = repeat ? 1 : 0;
  return record;
}

// An element with the input behaviour and a log on it. Tests call the input behaviour directly;
// the actions it sends reach the element, and the log records them there.
struct PadPage {
  PadPage() {
    input = AddTo(element, new InputBehaviour("pad", nullptr));
    AddTo(element, new ActionLog(&log));
  }
  UIElementCommon element{"page", nullptr};
  InputBehaviour* input;
  Log log;
};

TEST(InputBehaviourPresses, RepeatOffSendsOnceWhileRepeatsSendAgainOtherwise) {
  PadPage page;
  // The optional third part switches repeats off for this button. It is written in lower case
  // here, so the case of the word must not matter.
  page.input->AddPressAction(Items<64>({"ZL_BUTTON_OK", "Confirm", "repeat_off"}));
  page.input->AddPressAction(Items<64>({"ZL_BUTTON_BACK", "Back"}));
  for (int code : {ZL_BUTTON_OK, ZL_BUTTON_BACK}) {
    // Each button gets one real press and two repeats. OK yields a single "Confirm", while BACK
    // yields "Back" three times.
    page.input->OnInputPressed(Input(0, code));
    page.input->OnInputPressed(Input(0, code, true));
    page.input->OnInputPressed(Input(0, code, true));
  }
  EXPECT_EQ(page.log, (Log{"Confirm", "Back", "Back", "Back"}));
}

TEST(InputBehaviourPresses, KeysWithTooFewOrTooManyPartsOrUnknownButtonsMapNothing) {
  PadPage page;
  // Two or three parts are accepted. One part lacks the action and four are too many, so neither
  // this entry nor the next leaves OK mapped.
  page.input->AddPressAction(Items<64>({"ZL_BUTTON_OK"}));
  page.input->AddPressAction(Items<64>({"ZL_BUTTON_OK", "Confirm", "REPEAT_OFF", "extra"}));
  page.input->AddPressAction(Items<64>({"NO_SUCH_BUTTON", "Next"}));
  EXPECT_EQ(page.input->GetPressMap().Count(), 1) << "the unknown button maps the code -1";
  EXPECT_NE(page.input->GetPressMap().Find(-1), nullptr);
  // Codes of real input start at 0, so the entry stored under -1 is never reached by a press.
  for (int code = 0; code < kZInputCodeCount; ++code) page.input->OnInputPressed(Input(0, code));
  EXPECT_TRUE(page.log.empty());
  // A later entry for the same button replaces the first.
  page.input->AddPressAction(Items<64>({"ZL_BUTTON_OK", "Back"}));
  page.input->AddPressAction(Items<64>({"ZL_BUTTON_OK", "Confirm"}));
  page.input->OnInputPressed(Input(0, ZL_BUTTON_OK));
  EXPECT_EQ(page.log, Log{"Confirm"});
}

TEST(InputBehaviourPresses, OneAtATimeIgnoresASecondButtonUntilTheFirstIsReleased) {
  PadPage page;
  page.input->AddPressAction(Items<64>({"ZL_BUTTON_OK", "Confirm"}));
  page.input->AddPressAction(Items<64>({"ZL_BUTTON_BACK", "Back"}));
  page.input->AddReleaseAction(Items<64>({"ZL_BUTTON_OK", "Next"}));
  page.input->SetPressOneAtATime(1);
  page.input->OnInputPressed(Input(0, ZL_POV_UP));  // not mapped: holds nothing
  page.input->OnInputPressed(Input(0, ZL_BUTTON_OK));
  // OK is still held, so this press sends nothing. Releasing BACK afterwards must not free the
  // hold either, because BACK is not the button that took it.
  page.input->OnInputPressed(Input(0, ZL_BUTTON_BACK));
  page.input->OnInputReleased(Input(0, ZL_BUTTON_BACK));
  EXPECT_EQ(page.input->GetHeldInput(), ZL_BUTTON_OK);
  // Releasing the held button does two things: it sends its release action "Next" and frees the
  // hold, so the following BACK press is heard.
  page.input->OnInputReleased(Input(0, ZL_BUTTON_OK));
  page.input->OnInputPressed(Input(0, ZL_BUTTON_BACK));
  EXPECT_EQ(page.log, (Log{"Confirm", "Next", "Back"}));
}

TEST(InputBehaviourPresses, CurrentPadLimitsThePadsHeard) {
  PadPage page;
  page.input->AddPressAction(Items<64>({"ZL_BUTTON_OK", "Confirm"}));
  // Pads are given as text. "1" limits the behaviour to pad 1, and "-1" further down opens it to
  // every pad again.
  page.input->SetCurrentPads(Items<64>({"1"}));
  EXPECT_FALSE(page.input->AcceptsAllPads());
  // The answer is true even for a pad that is not heard, so it says nothing about whether an
  // action was sent.
  EXPECT_TRUE(page.input->OnInputPressed(Input(0, ZL_BUTTON_OK))) << "the input goes on to the other plug-ins";
  page.input->OnInputPressed(Input(1, ZL_BUTTON_OK));
  EXPECT_EQ(page.log, Log{"Confirm"});
  page.input->SetCurrentPads(Items<64>({"-1"}));
  EXPECT_TRUE(page.input->AcceptsAllPads());
  page.input->OnInputPressed(Input(6, ZL_BUTTON_OK));
  EXPECT_EQ(page.log, (Log{"Confirm", "Confirm"}));
}

TEST(InputBehaviourPresses, ViewTextsBecomeActionsAndADisabledBehaviourSendsNothing) {
  PadPage page;
  // Texts from the view have a map of their own, separate from button codes. "KEY_B" has no entry
  // there and sends nothing.
  page.input->AddVirtualPressAction(Items<64>({"KEY_A", "FromText"}));
  page.input->AddPressAction(Items<64>({"ZL_BUTTON_OK", "Confirm"}));
  page.input->OnAction("KEY_A");
  page.input->OnAction("KEY_B");
  // Disabling has to silence both ways in, the view texts and the button presses; each worked or
  // was mapped before this line.
  page.input->SetEnabled(false);
  page.input->OnAction("KEY_A");
  page.input->OnInputPressed(Input(0, ZL_BUTTON_OK));
  EXPECT_EQ(page.log, Log{"FromText"});
}

// ---- the controller and global events

class RecordingController : public IActionController {
 public:
  // Writes the value's type into the log, so an integer 3 (" int 3") and a text "3" (" text 3")
  // cannot be confused. Other types add nothing. An unexpected source adds a suffix, which makes
  // the list comparison fail.
  bool OnAction(const ActionName& action, const KIV::GVariant& value, const CObjectId& source) override {
    std::string shown;
    if (value.GetType() == KIV::kVariantInt) shown = " int " + std::to_string(value.GetInt());
    if (value.GetType() == KIV::kVariantString) shown = std::string(" text ") + value.GetString().c_str();
    heard.push_back(std::string(action.c_str()) + shown + (source == expectedSource ? "" : " (other source)"));
    return true;
  }
  // Propagated actions come through this separate call and get their own prefix. The value is read
  // as a string without a type check, so entries used here must carry a text value.
  void OnBehaviourAction(const ActionName& action, const KIV::GVariant& value, const CObjectId&) override {
    heard.push_back(std::string("propagated ") + action.c_str() + " " + value.GetString().c_str());
  }
  Log heard;
  // Must be set before any action is sent, since OnAction compares against it on every call.
  CObjectId expectedSource;
};

struct EventCounter {
  void OnEvent(EventRegistry::EventNode*) { ++count; }
  int count = 0;
};

TEST(ControllerActionBehaviourActions, ActionsReachTheControllerWithTypedValuesAndRaiseGlobalEvents) {
  View view(nullptr, "Page", nullptr);
  RecordingController controller;
  controller.expectedSource = view.GetViewId();
  view.SetController(&controller);
  auto* actions = AddTo(view, new ControllerActionBehaviour("actions", &view));
  // The fourth part selects the type of the third: "3" with "int" arrives as an integer. Without
  // it the value stays text, as with "hello" below.
  actions->AddAction(Items<32>({"Go", "GO_ON", "3", "int"}));
  actions->AddAction(Items<32>({"Go", "IGNORED"}));  // the first entry stays
  actions->AddAction(Items<32>({"Text", "SAY", "hello"}));
  actions->AddAction(Items<32>({"Bare", "PLAIN"}));
  actions->AddAction(Items<32>({"Lonely"}));
  // The same action name may stand in several lists: "Text" has a controller, a propagated and a
  // global entry, and each is handled on its own.
  actions->AddPropagateAction(Items<32>({"Text", "SPREAD", "7"}));
  actions->AddGlobalAction(Items<128>({"Go", "UI/ControllerActionTest/Raised"}));
  // The third part names a property to query first; this one does not exist, so the event must not
  // be raised.
  actions->AddGlobalAction(Items<128>({"Text", "UI/ControllerActionTest/Queried", "NoSuchObject.NoProperty"}));

  // The counters are declared before the handlers that point to them, so they are destroyed after
  // them and no handler outlives its target.
  EventCounter raised;
  EventCounter queried;
  RegistryMethodHandlerMultiple<EventCounter> raisedHandler;
  raisedHandler.Subscribe("UI/ControllerActionTest/Raised");
  raisedHandler.Bind(&raised, &EventCounter::OnEvent);
  RegistryMethodHandlerMultiple<EventCounter> queriedHandler;
  queriedHandler.Subscribe("UI/ControllerActionTest/Queried");
  queriedHandler.Bind(&queried, &EventCounter::OnEvent);

  for (const char* action : {"Go", "Text", "Bare", "Lonely"}) {
    // The answer is false whether or not an entry matched, so the action stays available to other
    // behaviours.
    EXPECT_FALSE(actions->HandleAction(CObjectId(action), Behaviour::NoValue(), CObjectId()));
  }
  // Per action: "Go" gives GO_ON, "Text" gives SAY and then the propagated SPREAD, and "Bare"
  // gives PLAIN without a value. "Lonely" had no second part and gives nothing.
  EXPECT_EQ(controller.heard, (Log{"GO_ON int 3", "SAY text hello", "propagated SPREAD 7", "PLAIN"}));
  EXPECT_EQ(raised.count, 1);
  EXPECT_EQ(queried.count, 0) << "a query without a result raises nothing";
  // The controller is declared after the view and so is destroyed first; detaching it keeps the
  // view from holding a pointer to a dead object.
  view.SetController(nullptr);
}

TEST(ControllerActionBehaviourActions, WithoutAControllerNothingIsCalled) {
  View view(nullptr, "Page", nullptr);
  auto* actions = AddTo(view, new ControllerActionBehaviour("actions", &view));
  actions->AddAction(Items<32>({"Go", "GO_ON"}));
  actions->AddFSMAction(Items<32>({"Go", "GO_ON"}));
  // Both entries match, but the view has no controller. Returning at all is part of the check,
  // since a call through a null controller would crash.
  EXPECT_FALSE(actions->HandleAction(CObjectId("Go"), Behaviour::NoValue(), CObjectId()));
}

// ---- buttons and views

TEST(ButtonBehaviours, ButtonControlIgnoresALabelAndLetsEveryActionGoOn) {
  Log log;
  Label label("TXT_a", nullptr);
  auto* control = AddTo(label, new ButtonControlBehaviour("control", nullptr));
  AddTo(label, new ActionLog(&log));
  // "Press" itself is not in kInputTestNames, so an empty log means just that no "PressFinished"
  // followed.
  label.PostAction(CObjectId("Press"), Behaviour::NoValue(), CObjectId());
  EXPECT_TRUE(log.empty()) << "no \"PressFinished\" from a label";
  Button button("BTN_a", nullptr);
  auto* buttonControl = AddTo(button, new ButtonControlBehaviour("control", nullptr));
  AddTo(button, new ActionLog(&log));
  // Answered false: the action goes on to the button's later behaviours too.
  EXPECT_FALSE(buttonControl->HandleAction(CObjectId("Press"), Behaviour::NoValue(), CObjectId()));
  EXPECT_EQ(log, Log{"PressFinished"});
  (void)control;
}

TEST(ButtonBehaviours, ViewControlSwitchesNavigationAndAnswers) {
  Log log;
  View view(nullptr, "Page", nullptr);
  auto* control = AddTo(view, new ViewControlBehaviour("control", &view));
  AddTo(view, new ActionLog(&log));
  view.PostAction(CObjectId("DesactiveNavigation"), Behaviour::NoValue(), CObjectId());
  view.PostAction(CObjectId("ActiveNavigation"), Behaviour::NoValue(), CObjectId());
  view.PostAction(CObjectId("Other"), Behaviour::NoValue(), CObjectId());
  // The posted actions are not logged themselves, only the answers sent once navigation has been
  // switched. "Other" gets no answer.
  EXPECT_EQ(log, (Log{"DesactiveNavigationFinish", "ActiveNavigationFinish"}));
  (void)control;
}

TEST(ButtonBehaviours, ActivationOnFocusKeepsItsListsByButtonPath) {
  ActivationOnFocusBehaviour focus("focus", nullptr);
  // A lone name is filed under the key "this", the behaviour's own element. With two names the
  // first is the button path and the second the behaviour to manage.
  focus.AddBehaviourManaged(Items<64>({"Choice"}));
  focus.AddBehaviourManaged(Items<64>({"BTN_b", "Other"}));
  focus.AddBehaviourManaged(Items<64>({"BTN_b", "More"}));
  focus.AddBehaviourManaged(Items<64>({"", "Ignored"}));
  ASSERT_EQ(focus.GetManaged().Count(), 2);
  const auto* self = focus.GetManaged().Find(KIV::TString<char>("this"));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->Count(), 1);
  const auto* other = focus.GetManaged().Find(KIV::TString<char>("BTN_b"));
  ASSERT_NE(other, nullptr);
  // Entries with the same path add up, "Other" and "More", where the maps of InputBehaviour
  // replace the earlier entry.
  EXPECT_EQ(other->Count(), 2);
  // Without a clip no button holds the focus: its behaviours are switched off.
  Button button("BTN_a", nullptr);
  // The name "Choice" is what ties this behaviour to the managed entry added below.
  auto* choice = AddTo(button, new ControllerActionBehaviour("Choice", nullptr));
  auto* managing = AddTo(button, new ActivationOnFocusBehaviour("focus", nullptr));
  managing->AddBehaviourManaged(Items<64>({"Choice"}));
  managing->ApplyFocus();
  EXPECT_FALSE(choice->IsEnabled());
}

}  // namespace input_behaviour_tests
