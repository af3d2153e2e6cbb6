// Buttons: the completed press of a frame button, the movie's button states, focus requests before
// the clip exists and the multi-state texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/controls/Button.h"
#include "widgets/views/ViewButtonAccess.h"

namespace button_tests {

using namespace Widgets;

// Logs the names of the notifications the button raises (out of a list of known ones).
class Recorder : public TBehaviour<FastWidget> {
 public:
  explicit Recorder(std::vector<std::string>* log) : TBehaviour("recorder", nullptr), m_log(log) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    static const char* const kNames[] = {"BUTTON_TO_STATE_UP", "BUTTON_TO_STATE_DOWN", "BUTTON_TO_STATE_OVER", "OK",
                                         "BACK"};
    for (const char* name : kNames) {
      if (action == CObjectId(name)) m_log->push_back(name);
    }
    return false;
  }

 private:
  std::vector<std::string>* m_log;
};

TEST(FrameButtonStates, CompletedPressRespondsOnceAndPlaysTheStateLabel) {
  std::vector<std::string> log;
  FrameButton button("BTN_ok", nullptr);
  ASSERT_TRUE(button.AddChild(new Recorder(&log)));
  button.SetResponse("OK");
  EXPECT_EQ(button.GetNavState(), 1);

  button.ResetNavState(4);
  EXPECT_TRUE(log.empty());
  button.SetNavState(4);  // unchanged: nothing
  EXPECT_TRUE(log.empty());

  button.SetNavState(2);  // leaving down completes the press
  EXPECT_EQ(log, (std::vector<std::string>{"OK", "BUTTON_TO_STATE_OVER"}));
  EXPECT_STREQ(button.GetFrameState().c_str(), "Over");

  log.clear();
  button.ResetNavState(1);
  button.SetNavState(8);  // 8 plays "Down" and tells nobody
  EXPECT_TRUE(log.empty());
  EXPECT_STREQ(button.GetFrameState().c_str(), "Down");
  button.SetNavState(1);  // leaving 8 is no press
  EXPECT_EQ(log, (std::vector<std::string>{"BUTTON_TO_STATE_UP"}));
}

TEST(FrameButtonStates, WithoutNavigationManagerNothingActs) {
  FrameButton button("BTN_ok", nullptr);
  EXPECT_FALSE(button.Press());
  EXPECT_FALSE(button.Release());
  EXPECT_EQ(button.GetNavState(), 1);
  EXPECT_FALSE(button.RequestFocus());
  EXPECT_TRUE(button.HasFocusRequest());  // replayed when the clip comes
  ZRect bounds{1.0f, 2.0f, 3.0f, 4.0f};
  button.GetBounds(&bounds);
  EXPECT_EQ(bounds.x0 + bounds.y0 + bounds.x1 + bounds.y1, 0.0f);
  const KIV::GVector3 middle = button.GetMiddlePoint();
  EXPECT_EQ(middle.x, 0.0f);
  EXPECT_STREQ(FrameButton::FrameStateName(0), "");
}

TEST(ButtonMovieActions, StatesNotifyAndAnEmptyResponseSendsNothing) {
  std::vector<std::string> log;
  Button button("BTN_back", nullptr);
  ASSERT_TRUE(button.AddChild(new Recorder(&log)));
  button.OnAction(CZL_ZNavigationObj::kGoToStateOver);
  button.OnAction(CZL_ZNavigationObj::kGoToStateDown);
  button.OnAction(CZL_ZButton::kReleasedAction);
  button.OnAction(CZL_ZNavigationObj::kGoToStateUp);
  EXPECT_EQ(log, (std::vector<std::string>{"BUTTON_TO_STATE_OVER", "BUTTON_TO_STATE_DOWN", "BUTTON_TO_STATE_UP"}));

  log.clear();
  button.SetResponse("BACK");
  button.OnAction(CZL_ZButton::kReleasedAction);
  EXPECT_EQ(log, (std::vector<std::string>{"BACK"}));

  // Not placed yet: the focus request waits for the clip, press and release do nothing.
  EXPECT_FALSE(button.RequestFocus());
  EXPECT_TRUE(button.HasFocusRequest());
  EXPECT_FALSE(button.Press());
  EXPECT_FALSE(button.Release());
}

TEST(ButtonBoundProperties, ResponseAndFocusFlagByName) {
  Button button("BTN_a", nullptr);
  ASSERT_NE(button.GetPropertyByName("Response"), nullptr);
  ASSERT_NE(button.GetPropertyByName("CanHaveFocus"), nullptr);
  FrameButton frame("BTN_b", nullptr);
  EXPECT_NE(frame.GetPropertyByName("CanBePressed"), nullptr);
  EXPECT_NE(frame.GetPropertyByName("Visible"), nullptr);  // the widget's own still come through
  EXPECT_TRUE(button.IsA(WidgetClassId()));
  EXPECT_TRUE(button.GetClassID().GetId() == CObjectId("Button"));
  EXPECT_TRUE(frame.GetClassID().GetId() == CObjectId("FrameButton"));
}

TEST(ViewButtonResponses, FoundBelowAnElementOnlyWhenNotEmpty) {
  InstallViewButtonAccess();
  IViewButtonAccess* access = GetViewButtonAccess();
  ASSERT_NE(access, nullptr);
  Widget panel("panel", nullptr);
  auto* plain = new Button("BTN_plain", nullptr);
  auto* quit = new FrameButton("BTN_quit", nullptr);
  quit->SetResponse("QUIT");
  ASSERT_TRUE(panel.AddChild(plain));
  ASSERT_TRUE(panel.AddChild(quit));
  EXPECT_STREQ(access->FindButtonResponse(&panel, "BTN_quit"), "QUIT");
  EXPECT_EQ(access->FindButtonResponse(&panel, "BTN_plain"), nullptr);
  plain->SetResponse("PLAY");
  EXPECT_STREQ(access->FindButtonResponse(&panel, "BTN_plain"), "PLAY");
  EXPECT_EQ(access->FindButtonResponse(&panel, "BTN_none"), nullptr);
  EXPECT_EQ(access->FindButtonResponse(nullptr, "BTN_quit"), nullptr);
}

TEST(MultiStateTexts, KnownNamesAndDefault) {
  const struct {
    const char* text;
    int state;
  } cases[] = {{"DEFAULT", 0},     {"DISABLED", 1}, {"NOT_SELECTED", 3}, {"LOCKED", 4}, {"HIGHLIGHTED", 5},
               {"HIDDEN", 6},      {"SELECTED", 0}, {"disabled", 0},     {"", 0},       {nullptr, 0}};
  for (const auto& c : cases) EXPECT_EQ(ParseMultiStateText(c.text), c.state) << (c.text ? c.text : "null");
}

}  // namespace button_tests
