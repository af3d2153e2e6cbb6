// Buttons: the completed press of a frame button, the movie's button states, focus requests before
// the clip exists and the multi-state texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/behaviours/ButtonControlBehaviour.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/Button.h"
#include "widgets/controls/ControlProperties.h"
#include "widgets/controls/OldButton.h"
#include "widgets/controls/PivotBar.h"
#include "widgets/dialogs/DynamicWrapper.h"
#include "widgets/controls/FillBar.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/controls/MultiStateTextButton.h"
#include "genericlib/properties/PropertiesRegister.h"
#include "widgets/views/ViewButtonAccess.h"

namespace button_tests {

using namespace Widgets;

// Logs the names of the notifications the button raises (out of a list of known ones).
class Recorder : public TBehaviour<FastWidget> {
 public:
  // The log is borrowed. The tests declare the vector before the button, and locals are destroyed
  // in reverse order, so the log outlives the button and the recorder added to it.
  explicit Recorder(std::vector<std::string>* log) : TBehaviour("recorder", nullptr), m_log(log) {}
  // The answer is false for known and unknown actions alike, so recording a notification does not
  // report it as handled.
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    static const char* const kNames[] = {"BUTTON_TO_STATE_UP", "BUTTON_TO_STATE_DOWN", "BUTTON_TO_STATE_OVER", "OK",
                                         "BACK", "FocusFinished", "PressFinished", "ReleaseFinished"};
    // The action arrives as an identifier, so the eight names are turned into identifiers and
    // compared with it. Other actions leave no entry: an empty log proves that none of these eight
    // was raised, not that nothing was.
    for (const char* name : kNames) {
      if (action == CObjectId(name)) m_log->push_back(name);
    }
    return false;
  }

 private:
  std::vector<std::string>* m_log;
};

// SetNavState compares the old state with the new one and reports the change, while ResetNavState
// moves the button silently. From 4 to 2 the log gets the response and the over notification; from
// 8 to 1 it gets the up notification alone.
TEST(FrameButtonStates, CompletedPressRespondsOnceAndPlaysTheStateLabel) {
  std::vector<std::string> log;
  FrameButton button("BTN_ok", nullptr);
  ASSERT_TRUE(button.AddChild(new Recorder(&log)));
  button.SetResponse("OK");
  EXPECT_EQ(button.GetNavState(), 1);

  // The silent reset puts the button into down, so whatever the log holds later comes from
  // SetNavState.
  button.ResetNavState(4);
  EXPECT_TRUE(log.empty());
  button.SetNavState(4);  // unchanged: nothing
  EXPECT_TRUE(log.empty());

  button.SetNavState(2);  // leaving down completes the press
  // Comparing whole vectors checks the order too: the response goes out before the notification of
  // the new state.
  EXPECT_EQ(log, (std::vector<std::string>{"OK", "BUTTON_TO_STATE_OVER"}));
  EXPECT_STREQ(button.GetFrameState().c_str(), "Over");

  log.clear();
  // Starts the second part from up instead of the over state that the press left behind.
  button.ResetNavState(1);
  button.SetNavState(8);  // 8 plays "Down" and tells nobody
  EXPECT_TRUE(log.empty());
  EXPECT_STREQ(button.GetFrameState().c_str(), "Down");
  // State 8 shows the same "Down" label as a press, and the response is still "OK". Its absence
  // from the log shows that the state number decides about a press, not the label.
  button.SetNavState(1);  // leaving 8 is no press
  EXPECT_EQ(log, (std::vector<std::string>{"BUTTON_TO_STATE_UP"}));
}

// Press and Release answer false and leave the state at 1. RequestFocus answers false as well, but
// the request is kept.
TEST(FrameButtonStates, WithoutNavigationManagerNothingActs) {
  FrameButton button("BTN_ok", nullptr);
  EXPECT_FALSE(button.Press());
  EXPECT_FALSE(button.Release());
  EXPECT_EQ(button.GetNavState(), 1);
  EXPECT_FALSE(button.RequestFocus());
  EXPECT_TRUE(button.HasFocusRequest());  // replayed when the clip comes
  // The rectangle starts with a sum of 10, so a GetBounds that left it untouched would fail the
  // check for 0.
  ZRect bounds{1.0f, 2.0f, 3.0f, 4.0f};
  button.GetBounds(&bounds);
  EXPECT_EQ(bounds.x0 + bounds.y0 + bounds.x1 + bounds.y1, 0.0f);
  const KIV::GVector3 middle = button.GetMiddlePoint();
  EXPECT_EQ(middle.x, 0.0f);
  // A state without a label gives an empty text and not null, which the string comparison would
  // tell apart.
  EXPECT_STREQ(FrameButton::FrameStateName(0), "");
}

// The actions are handed straight to OnAction in place of a playing movie, so the test needs no
// clip.
TEST(ButtonMovieActions, StatesNotifyAndAnEmptyResponseSendsNothing) {
  std::vector<std::string> log;
  Button button("BTN_back", nullptr);
  ASSERT_TRUE(button.AddChild(new Recorder(&log)));
  button.OnAction(CZL_ZNavigationObj::kGoToStateOver);
  button.OnAction(CZL_ZNavigationObj::kGoToStateDown);
  // The response is still empty here, so this release must leave no entry between the down and the
  // up notification.
  button.OnAction(CZL_ZButton::kReleasedAction);
  button.OnAction(CZL_ZNavigationObj::kGoToStateUp);
  EXPECT_EQ(log, (std::vector<std::string>{"BUTTON_TO_STATE_OVER", "BUTTON_TO_STATE_DOWN", "BUTTON_TO_STATE_UP"}));

  log.clear();
  button.SetResponse("BACK");
  // The same action now logs "BACK": setting the response after construction is enough for the
  // next release to send it.
  button.OnAction(CZL_ZButton::kReleasedAction);
  EXPECT_EQ(log, (std::vector<std::string>{"BACK"}));

  // Not placed yet: the focus request waits for the clip, press and release do nothing.
  EXPECT_FALSE(button.RequestFocus());
  // The false from RequestFocus means that the focus was not taken now, not that the request was
  // dropped.
  EXPECT_TRUE(button.HasFocusRequest());
  EXPECT_FALSE(button.Press());
  EXPECT_FALSE(button.Release());
}

// Checks that the names are bound, not what they hold: a null pointer would mean that the look-up
// by name failed.
TEST(ButtonBoundProperties, ResponseAndFocusFlagByName) {
  Button button("BTN_a", nullptr);
  ASSERT_NE(button.GetPropertyByName("Response"), nullptr);
  ASSERT_NE(button.GetPropertyByName("CanHaveFocus"), nullptr);
  FrameButton frame("BTN_b", nullptr);
  EXPECT_NE(frame.GetPropertyByName("CanBePressed"), nullptr);
  EXPECT_NE(frame.GetPropertyByName("Visible"), nullptr);  // the widget's own still come through
  // IsA follows the ancestry, so a button also counts as a widget, whereas GetClassID names the
  // button's own class.
  EXPECT_TRUE(button.IsA(WidgetClassId()));
  EXPECT_TRUE(button.GetClassID().GetId() == CObjectId("Button"));
  EXPECT_TRUE(frame.GetClassID().GetId() == CObjectId("FrameButton"));
}

// The look-up answers null in three cases: the button has an empty response, no child bears the
// name, or the element itself is null. A caller cannot tell these apart from the result.
TEST(ViewButtonResponses, FoundBelowAnElementOnlyWhenNotEmpty) {
  InstallViewButtonAccess();
  IViewButtonAccess* access = GetViewButtonAccess();
  ASSERT_NE(access, nullptr);
  Widget panel("panel", nullptr);
  // The buttons are handed to the panel with AddChild. The test keeps the raw pointers to set
  // responses and does not delete them.
  auto* plain = new Button("BTN_plain", nullptr);
  auto* quit = new FrameButton("BTN_quit", nullptr);
  quit->SetResponse("QUIT");
  ASSERT_TRUE(panel.AddChild(plain));
  ASSERT_TRUE(panel.AddChild(quit));
  EXPECT_STREQ(access->FindButtonResponse(&panel, "BTN_quit"), "QUIT");
  EXPECT_EQ(access->FindButtonResponse(&panel, "BTN_plain"), nullptr);
  // This button gave null a moment ago. Its response is looked at when the search is made, so a
  // later change is seen.
  plain->SetResponse("PLAY");
  EXPECT_STREQ(access->FindButtonResponse(&panel, "BTN_plain"), "PLAY");
  EXPECT_EQ(access->FindButtonResponse(&panel, "BTN_none"), nullptr);
  EXPECT_EQ(access->FindButtonResponse(nullptr, "BTN_quit"), nullptr);
}

// The names are case sensitive: "DISABLED" gives 1 but "disabled" falls back to 0. An unknown,
// empty or null text also gives 0, the same as "DEFAULT", so the result does not reveal a misspelt
// name.
TEST(MultiStateTexts, KnownNamesAndDefault) {
  const struct {
    const char* text;
    int state;
  } cases[] = {{"DEFAULT", 0},     {"DISABLED", 1}, {"NOT_SELECTED", 3}, {"LOCKED", 4}, {"HIGHLIGHTED", 5},
               {"HIDDEN", 6},      {"SELECTED", 0}, {"disabled", 0},     {"", 0},       {nullptr, 0}};
  for (const auto& c : cases) EXPECT_EQ(ParseMultiStateText(c.text), c.state) << (c.text ? c.text : "null");
}

// Unlike Button, whose release passes the response on to its behaviours, an old button leaves the
// log empty even with a response set. Its label and icon are parts of the button itself, and their
// names depend on whether the button was given one.
TEST(OldButtonPress, ReleaseNotifiesNoBehaviourAndFocusRequestsCanBeCancelled) {
  std::vector<std::string> log;
  OldButton button("BTN_CHOICE00", nullptr);
  ASSERT_TRUE(button.AddChild(new Recorder(&log)));
  button.SetResponse("OK");
  button.OnAction(CZL_ZButton::kReleasedAction);
  EXPECT_TRUE(log.empty());
  EXPECT_STREQ(button.GetLabel().GetName(), "TXT_menu");
  EXPECT_STREQ(button.GetIcon().GetName(), "IMG_icon");
  EXPECT_FALSE(button.GetIcon().IsVisible());
  EXPECT_FALSE(button.RequestFocus());
  EXPECT_TRUE(button.HasFocusRequest());
  button.CancelFocusRequest();
  EXPECT_FALSE(button.HasFocusRequest());
  OldButton unnamed;
  EXPECT_STREQ(unnamed.GetLabel().GetName(), "");
}

// Deactivation is a flag and not a count: two calls of Deactivate are undone by a single Activate.
TEST(OldButtonPress, DeactivateAndActivateHideAndShowOnce) {
  OldButton button("BTN_a", nullptr);
  button.Activate();  // not deactivated: nothing
  EXPECT_TRUE(button.IsVisible());
  button.Deactivate();
  EXPECT_TRUE(button.IsDeactivated());
  EXPECT_FALSE(button.IsVisible());
  // The qualified call asks this base class for its own answer and bypasses any override, so the
  // callback side is checked apart from the visibility.
  EXPECT_FALSE(button.CZL_ZCallbackInterface::IsEnabled());
  button.Deactivate();
  button.Activate();
  EXPECT_FALSE(button.IsDeactivated());
  EXPECT_TRUE(button.IsVisible());
  EXPECT_TRUE(button.CZL_ZCallbackInterface::IsEnabled());
}

TEST(OldButtonDescriptors, TextsReachItsSetters) {
  CPropertiesRegister propertiesRegister;
  RegisterControlProperties(propertiesRegister);
  OldButton button("BTN_a", nullptr);
  // The register receives the target as a plain address. Converting to a base may shift the
  // address in a class with several bases, so the button is passed as its FastWidget part.
  FastWidget* root = &button;
  const CObjectId c = OldButtonClassId().GetId();
  EXPECT_EQ(button.GetDescriptionAlignment(), OldButton::kCentre);
  // The rows build on one another and the case of the letters does not matter. After "middle" the
  // value is 2, as it was after "RIGHT", and SetProperty still returns true, so success does not
  // mean that the word was understood.
  const std::pair<const char*, int> alignments[] = {{"left", 0}, {"RIGHT", 2}, {"middle", 2}, {"Center", 1}};
  for (const auto& [text, expected] : alignments) {
    EXPECT_TRUE(propertiesRegister.SetProperty(c, root, CObjectId("DescriptionAlignment"), text));
    EXPECT_EQ(button.GetDescriptionAlignment(), expected) << text;
  }
  // The text is cut at the comma: the part in front becomes the key of the label.
  EXPECT_TRUE(propertiesRegister.SetProperty(c, root, CObjectId("Text"), "DLG_BUTTON_YES,1"));
  EXPECT_EQ(button.GetLabel().GetText().GetKey(), CObjectId("DLG_BUTTON_YES"));
  EXPECT_TRUE(propertiesRegister.SetProperty(c, root, CObjectId("Image"), "IconYes"));
  // Setting the image also shows the icon, which starts hidden.
  EXPECT_TRUE(button.GetIcon().IsVisible());
  EXPECT_EQ(button.GetIcon().GetTextureId(), CObjectId("IconYes"));
  EXPECT_TRUE(propertiesRegister.SetProperty(c, root, CObjectId("Response"), "YES"));
  EXPECT_STREQ(button.GetResponse(), "YES");
  EXPECT_TRUE(propertiesRegister.SetProperty(c, root, CObjectId("Visible"), "false"));
  EXPECT_FALSE(button.IsVisible());
}

// The object holds one button for each state, named after the common name plus a suffix of the
// state: state 0 has none, state 3 has "_NSEL".
TEST(MultiStateTextButton, ExactlyOneStateButtonIsActive) {
  CZL_ZOMultiStateTextButton device;
  device.SetButtonName("BTN_Device");
  device.SetLabelName("TXT_menu");
  EXPECT_STREQ(device.GetButton(0).GetName(), "BTN_Device");
  EXPECT_STREQ(device.GetButton(3).GetName(), "BTN_Device_NSEL");
  EXPECT_FALSE(device.GetButton(3).GetCanHaveFocus());
  // Collects the indices of all active buttons, so one comparison shows both that the right one is
  // active and that no other is.
  const auto activeStates = [&device]() {
    std::vector<int> states;
    for (int i = 0; i < CZL_ZOMultiStateObject::kStateCount; ++i) {
      if (!device.GetButton(i).IsDeactivated()) states.push_back(i);
    }
    return states;
  };
  EXPECT_EQ(activeStates(), std::vector<int>{0});
  // No clip is placed for any state: the states still switch one for one.
  for (int state : {4, 4, 1, 6, -1, 7, 0}) device.SetState(state);
  // The walk above repeats 4, and passes -1 and 7, which lie outside the 0 to 6 that the state
  // texts give. A button left active by one of the steps would appear in the list beside 0.
  EXPECT_EQ(device.GetState(), 0);
  EXPECT_EQ(activeStates(), std::vector<int>{0});
  device.SetState(CZL_ZOMultiStateObject::LOCKED);
  EXPECT_EQ(activeStates(), std::vector<int>{4});
  EXPECT_EQ(device.GetPlacedObj(), nullptr);
  EXPECT_EQ(device.QueryInput(nullptr), -1);
}

// kAllStates writes the key to all the buttons, an index to one. After "PAD" goes to 2, its
// neighbours 1 and 3 must still hold "DEVICE".
TEST(MultiStateTextButton, TextKeyForAllStatesOrOne) {
  CZL_ZOMultiStateTextButton device;
  device.SetTextKey("DEVICE", 0, CZL_ZOMultiStateTextButton::kAllStates);
  for (int i = 0; i < CZL_ZOMultiStateObject::kStateCount; ++i) {
    EXPECT_EQ(device.GetButton(i).GetLabel().GetText().GetKey(), CObjectId("DEVICE")) << i;
  }
  device.SetTextKey("PAD", 0, 2);
  EXPECT_EQ(device.GetButton(2).GetLabel().GetText().GetKey(), CObjectId("PAD"));
  EXPECT_EQ(device.GetButton(1).GetLabel().GetText().GetKey(), CObjectId("DEVICE"));
  EXPECT_EQ(device.GetButton(3).GetLabel().GetText().GetKey(), CObjectId("DEVICE"));
}

// The behaviour drives the button it was added to and raises its notifications there, where the
// recorder hears them.
TEST(ButtonControlBehaviourActions, DriveButtonsAndTellWhenDone) {
  std::vector<std::string> log;
  FrameButton button("BTN_ok", nullptr);
  ASSERT_TRUE(button.AddChild(new Recorder(&log)));
  auto* control = new ButtonControlBehaviour("control", nullptr);
  ASSERT_TRUE(button.AddChild(control));
  for (const char* action : {"Focus", "Press", "Release", "Unknown"}) {
    control->HandleAction(CObjectId(action), Behaviour::NoValue(), CObjectId());
  }
  // A finished notification says that the behaviour has passed the action on, not that it took
  // effect: "FocusFinished" is logged while the focus request is still waiting.
  EXPECT_EQ(log, (std::vector<std::string>{"FocusFinished", "PressFinished", "ReleaseFinished"}));
  EXPECT_TRUE(button.HasFocusRequest()) << "the focus waits for the clip";

  // A label is no button: nothing is done or told.
  std::vector<std::string> labelLog;
  Label label("TXT_a", nullptr);
  ASSERT_TRUE(label.AddChild(new Recorder(&labelLog)));
  auto* ignored = new ButtonControlBehaviour("control", nullptr);
  ASSERT_TRUE(label.AddChild(ignored));
  EXPECT_FALSE(ignored->HandleAction(CObjectId("Press"), Behaviour::NoValue(), CObjectId()));
  EXPECT_TRUE(labelLog.empty());
  EXPECT_TRUE(control->IsA(BehaviourClassId()));
}

// The classes must be registered before the factory is asked for them, since it finds creators by
// class identifier.
TEST(ControlClassRegistration, ThePageFactoryMakesTheControlsByClassAndSetsTheirInheritedKeys) {
  RegisterWidgetClasses();
  Descriptors::CPageFactory* factory = Descriptors::CPageFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  for (const ClassID* c : {&ButtonClassId(), &FrameButtonClassId(), &OldButtonClassId(), &FillBarClassId(),
                           &PivotBarClassId(), &DynamicWrapperClassId()}) {
    FastWidget* made = factory->CreateWidgetById(c->GetId());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsA(*c));
    // The made widget belongs to the caller, who has to delete it.
    delete made;
  }
  // Behaviours are found among the plug-in creators, not through CreateWidgetById.
  EXPECT_NE(factory->FindPluginCreator(ButtonControlBehaviourClassId().GetId()), nullptr);
  // A key of every widget reaches an old button through its class.
  OldButton button("BTN_a", nullptr);
  FastWidget* root = &button;
  EXPECT_TRUE(factory->GetPropertiesRegister().SetProperty(OldButtonClassId().GetId(), root, CObjectId("Response"), "OK"));
  EXPECT_STREQ(button.GetResponse(), "OK");
}

}  // namespace button_tests
