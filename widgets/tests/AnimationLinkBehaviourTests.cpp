// The animation, number animation, scale and link behaviours on small element trees: which movie
// animations an action asks for and which events it fires, how a shown number counts, and the
// cases where a link or a scale has nothing to work on.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "widgets/behaviours/AnimationBehaviour.h"
#include "widgets/behaviours/CoefScaleBehaviour.h"
#include "widgets/behaviours/LinkPosObjectBehaviour.h"
#include "widgets/behaviours/LinkTo3dObjectBehaviour.h"
#include "widgets/behaviours/NumberAnimationBehaviour.h"
#include "widgets/core/Widget.h"

namespace animation_link_behaviour_tests {

using namespace Widgets;
using Log = std::vector<std::string>;

// The recorder below writes down just these names. Whole logs are compared with an exact list, so
// any other action a behaviour sends would not show up there. A test that expects a new event
// needs its name added here first, or the event can never be seen.
const char* const kAnimationTestNames[] = {"StartAnimNumber", "StopAnimNumber", "AnimationBehaviour_FailToPlayAnim",
                                           "Shown", "ScaleHandleRefreshFinish", "LinkPosObjectRefreshFinish"};

// Sits on the same widget as the behaviour under test and notes the actions that reach it.
// HandleAction returns false for every action, so recording one does not claim it. The log is
// borrowed through a plain pointer and belongs to the test.
class AnimationLog : public TBehaviour<UIElement> {
 public:
  explicit AnimationLog(Log* log) : TBehaviour("log", nullptr), m_log(log) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    for (const char* name : kAnimationTestNames) {
      if (action == CObjectId(name)) m_log->push_back(prefix + name);
    }
    return false;
  }
  // Put in front of each recorded name. The stepping test sets it to the frame number, so
  // "5:StopAnimNumber" also tells which update sent the event.
  std::string prefix;

 private:
  Log* m_log;
};

// N cannot be deduced from the texts, so each call names it, and it has to match the array type of
// the method that takes the list: 256 for animation actions and dynamic properties, 64 for
// position links, 128 for the 3D object names.
template <int N>
DataView::StringArray<N> Texts(std::initializer_list<const char*> texts) {
  DataView::StringArray<N> items;
  for (const char* text : texts) items.PushBack(KIV::TString<char, KIV::FixedArray<char, N>>(text));
  return items;
}

// Counts firings and ignores the node itself. The counters are declared before the handlers bound
// to them, so the handlers are destroyed first and never point at a dead counter.
struct NodeCounter {
  void OnEvent(EventRegistry::EventNode*) { ++count; }
  int count = 0;
};

TEST(AnimationBehaviourActions, LabelAndFrameActionsFireTheStartNodeAndLabelsBecomeActions) {
  NodeCounter started;
  NodeCounter ended;
  RegistryMethodHandlerMultiple<NodeCounter> startHandler;
  startHandler.Subscribe("UI/LIST/START_ANIM");
  startHandler.Bind(&started, &NodeCounter::OnEvent);
  RegistryMethodHandlerMultiple<NodeCounter> endHandler;
  endHandler.Subscribe("UI/LIST/END_ANIM");
  endHandler.Bind(&ended, &NodeCounter::OnEvent);

  Log log;
  Widget clip("CLIP", nullptr);
  auto* animation = new AnimationBehaviour("anim", nullptr);
  ASSERT_TRUE(clip.AddChild(animation));
  ASSERT_TRUE(clip.AddChild(new AnimationLog(&log)));
  // Each list starts with the action's name, followed by the label, then optionally a parameter
  // and a target path. The second "Open" line therefore yields label "FRM_SECOND", parameter 3 and
  // path "PART". Of the three label lines a single entry remains: "Open" is held once and the
  // "Empty" line adds none.
  animation->AddAnimationAction(Texts<256>({"Open", "FRM_FIRST"}));
  animation->AddAnimationAction(Texts<256>({"Open", "FRM_SECOND", "3", "PART"}));
  animation->AddAnimationAction(Texts<256>({"Empty", ""}));
  animation->AddAnimationActionFrame(Texts<256>({"Open", "12"}));
  // The frame has to be a number. "twelve" is not one, so handling "Bad" later leaves the start
  // count at 2.
  animation->AddAnimationActionFrame(Texts<256>({"Bad", "twelve"}));
  animation->AddFrameLabelAction(Texts<256>({"FRM_SHOWN", "Shown"}));
  ASSERT_EQ(animation->GetLabelActions().Count(), 1);
  const auto* entry = animation->GetLabelActions().Find(CObjectId("Open"));
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->label.c_str(), "FRM_SECOND") << "a repeated action replaces the first";
  EXPECT_EQ(entry->parameter, 3);
  EXPECT_STREQ(entry->targetPath.c_str(), "PART");

  // Label and frame both: the start node fires twice, though the clip-less widget plays nothing.
  EXPECT_FALSE(animation->HandleAction(CObjectId("Open"), Behaviour::NoValue(), CObjectId()));
  EXPECT_EQ(started.count, 2);
  animation->HandleAction(CObjectId("Bad"), Behaviour::NoValue(), CObjectId());
  animation->HandleAction(CObjectId("UPDATE_NEEDED"), Behaviour::NoValue(), CObjectId());
  EXPECT_EQ(started.count, 2);
  // The end count is read just this once, after all three actions, so the single firing is the
  // total for "Open", "Bad" and "UPDATE_NEEDED" together.
  EXPECT_EQ(ended.count, 1);

  EXPECT_FALSE(animation->OnFrameLabel("FRM_SHOWN")) << "the label goes on to the view's other plug-ins";
  animation->OnFrameLabel(nullptr);
  animation->OnFrameLabel("FRM_OTHER");
  ZActionResult played;
  played.success = 1;
  animation->OnLabelPlayed(&played);
  // The same result is sent again as a failure. The final log holds one line for "FRM_SHOWN" and
  // one for this failure, which also proves that the null label, the unmapped label and the
  // successful play sent none of the recorded names.
  played.success = 0;
  animation->OnLabelPlayed(&played);
  EXPECT_EQ(log, (Log{"Shown", "AnimationBehaviour_FailToPlayAnim"}));
}

// ---- number animation

struct Counter {
  // The property list reads type, name, starting value, so the shown number begins at 0. The
  // behaviour is tied to it by name alone: "Number" in the list and in targetProperty must stay
  // the same text.
  Counter(float goal, float step) {
    DataView::StringArray<256> property = Texts<256>({"Real", "Number", "0"});
    shown.AddDynamicProperty(property);
    EXPECT_TRUE(shown.AddChild(number));
    EXPECT_TRUE(shown.AddChild(log));
    number->targetProperty.Set(KIV::TString<char>("Number"));
    number->value.Set(goal);
    number->stepSize.Set(step);
  }
  float Shown() {
    // Starts at -1, a value none of the counts pass through, so a failed read cannot be mistaken
    // for a shown 0.
    float value = -1.0f;
    EXPECT_TRUE(GetPropertyValue<float>(&shown, "Number", &value));
    return value;
  }
  Widget shown{"TXT_number", nullptr};
  NumberAnimationBehaviour* number = new NumberAnimationBehaviour("count", nullptr);
  Log events;
  AnimationLog* log = new AnimationLog(&events);
};

TEST(NumberAnimationBehaviourCounts, StepsTowardTheValueWithStartAndStop) {
  Counter c(10.0f, 3.0f);
  std::vector<float> seen;
  for (int frame = 1; frame <= 6; ++frame) {
    // Set before the update, because events are sent from inside it and take whatever prefix
    // stands at that moment.
    c.log->prefix = std::to_string(frame) + ":";
    c.number->Update(1.0f / 60.0f);
    seen.push_back(c.Shown());
  }
  // The step is added once per update and is not scaled by the time passed: 3, 6, 9, and then 10,
  // since a full step to 12 would overshoot the goal. The stop event comes on the fifth update,
  // one after the goal is first shown.
  EXPECT_EQ(seen, (std::vector<float>{3, 6, 9, 10, 10, 10}));
  EXPECT_EQ(c.events, (Log{"1:StartAnimNumber", "5:StopAnimNumber"}));
  EXPECT_FALSE(c.number->IsAnimating());
}

TEST(NumberAnimationBehaviourCounts, ZeroStepNeverArrivesAndPauseStopsUntilResumed) {
  Counter still(5.0f, 0.0f);
  for (int frame = 0; frame < 5; ++frame) still.number->Update(0.0f);
  EXPECT_EQ(still.Shown(), 0.0f);
  EXPECT_TRUE(still.number->IsAnimating()) << "no stop event: it never arrives";
  // Five updates give one start event: it marks the change from resting to counting and is not
  // repeated while the count goes on.
  EXPECT_EQ(still.events, Log{"StartAnimNumber"});

  Counter paused(10.0f, 1.0f);
  paused.number->Update(0.0f);
  // A pause counts as a stop and a resume as a new start, hence the start, stop, start in the log.
  // The count itself is kept: it waits at 1 through two updates and goes on to 2, not back to 0.
  paused.number->HandleAction(CObjectId("PauseRequest"), Behaviour::NoValue(), CObjectId());
  paused.number->Update(0.0f);
  paused.number->Update(0.0f);
  EXPECT_EQ(paused.Shown(), 1.0f);
  paused.number->HandleAction(CObjectId("ResumeRequest"), Behaviour::NoValue(), CObjectId());
  paused.number->Update(0.0f);
  EXPECT_EQ(paused.Shown(), 2.0f);
  EXPECT_EQ(paused.events, (Log{"StartAnimNumber", "StopAnimNumber", "StartAnimNumber"}));

  // A step that is no number never writes NaN into the shown number.
  Counter broken(10.0f, std::numeric_limits<float>::quiet_NaN());
  broken.number->Update(0.0f);
  // NaN equals nothing, not even itself, so this comparison would fail if one had reached the
  // property.
  EXPECT_EQ(broken.Shown(), 0.0f);
}

TEST(NumberAnimationBehaviourCounts, AChangedNumberSnapsBackAndCountsFromWhatWasShown) {
  Counter c(4.0f, 1.0f);
  c.number->Update(0.0f);
  c.number->Update(0.0f);
  ASSERT_EQ(c.Shown(), 2.0f);
  // The model writes the new number; the behaviour takes it as its goal and shows 2 again.
  ASSERT_TRUE(SetPropertyValue<float>(&c.shown, "Number", 8.0f));
  // The handler reads the property as the new goal, so 8 replaces the old goal of 4, and then
  // writes back the last number it showed. Without that write the screen would jump to 8 at once
  // instead of counting on from 2 to 3.
  c.number->HandleAction(CObjectId("AnimNumberChanged"), Behaviour::NoValue(), CObjectId());
  EXPECT_EQ(c.number->value.GetStored(), 8.0f);
  EXPECT_EQ(c.Shown(), 2.0f);
  c.number->Update(0.0f);
  EXPECT_EQ(c.Shown(), 3.0f);
}

// ---- scale and links without their clips

TEST(ScaleAndLinkBehaviours, WithoutClipsNothingIsScaledOrPlacedButTheLinkRefreshReports) {
  Log log;
  Widget panel("PANEL", nullptr);
  auto* scale = new CoefScaleBehaviour("scale", nullptr);
  auto* links = new LinkPosObjectBehaviour("links", nullptr);
  auto* follow = new LinkTo3dObjectBehaviour("follow", nullptr);
  // The list type is spelled out because the pointers are of different classes, and a bare braced
  // list would have no common type to deduce.
  for (Plugin* p : std::initializer_list<Plugin*>{scale, links, follow, new AnimationLog(&log)}) ASSERT_TRUE(panel.AddChild(p));
  ASSERT_TRUE(panel.AddChild(new Widget("Icon", nullptr)));
  ASSERT_TRUE(panel.AddChild(new Widget("Text", nullptr)));
  panel.AddDynamicProperty(Texts<256>({"Real", "Coef", "0.5"}));
  scale->SetCoefName(KIV::TString<char>("Coef"));
  scale->SetHandleName(KIV::TString<char>("Icon"));
  scale->SetTargetName(KIV::TString<char>("Text"));
  EXPECT_FALSE(scale->UpdateScale()) << "the widgets have no clips to measure";
  // A link names the reference first and the widget to place second; the remaining texts are
  // options. "Offset 4 0" sets both offsets, "OffsetY 2" the vertical one alone. The third line
  // below adds no link, which leaves two.
  links->AddLinkPosObject(Texts<64>({"Icon", "Text", "Right", "Offset 4 0"}));
  links->AddLinkPosObject(Texts<64>({"Icon", "Text", "YOnly", "OffsetY 2", "Offset 1"}));
  links->AddLinkPosObject(Texts<64>({"", "Text"}));
  ASSERT_EQ(links->GetLinks().Count(), 2);
  EXPECT_EQ(links->GetLinks()[0].kind, CObjectId("Right"));
  EXPECT_EQ(links->GetLinks()[0].offsetX, 4.0f);
  EXPECT_EQ(links->GetLinks()[0].offsetY, 0.0f);
  EXPECT_EQ(links->GetLinks()[1].axis, CObjectId("YOnly"));
  EXPECT_EQ(links->GetLinks()[1].offsetY, 2.0f);
  EXPECT_EQ(links->GetLinks()[1].offsetX, 0.0f) << "\"Offset 1\" is not three words";
  // Neither link can place anything here, yet the finish event is still sent once, so whoever
  // waits for it is not left hanging.
  links->HandleAction(CObjectId("RefreshLinkPosObject"), Behaviour::NoValue(), CObjectId());
  EXPECT_EQ(log, Log{"LinkPosObjectRefreshFinish"});

  // The followed object: the listed one while the index is inside the list, else "Object3DName".
  follow->object3DName.Set(CObjectId("Fallback"));
  follow->PushMultipleObject3DName(Texts<128>({"A", "B", "C"}));
  // The index counts from zero, so 1 picks "B" out of "A", "B", "C", while 5 lies past the last
  // valid index, 2.
  follow->indexSelectedObject.Set(1);
  EXPECT_EQ(follow->CurrentObject(), CObjectId("B"));
  follow->indexSelectedObject.Set(5);
  EXPECT_EQ(follow->CurrentObject(), CObjectId("Fallback"));
  KIV::GMatrix matrix;
  EXPECT_FALSE(follow->CurrentMatrix(&matrix)) << "no view, no 3D world: nothing to follow";
  follow->PushMetadataMatrixInList(KIV::TString<char>("Some.Query"));
  EXPECT_EQ(follow->GetMatrixCount(), 0) << "matrices need the owner view";
}

// Two clips placed by hand: the text goes right of the icon by the offset, at the icon's height; with
// "YOnly" only its height follows. A second refresh keeps the cached widgets.
TEST(ScaleAndLinkBehaviours, LinksPlaceTheWidgetBesideItsReference) {
  CZL_ZPlacedObj iconClip(1, nullptr, nullptr);
  CZL_ZPlacedObj textClip(2, nullptr, nullptr);
  CZL_ZPlacedObj labelClip(3, nullptr, nullptr);
  KIV::GMatrix at = KIV::GMatrix::IDENTITY;
  // Row 3 of the matrix holds the translation: column 0 is the horizontal position and column 1
  // the vertical one.
  at.m[3][0] = 100.0f;
  at.m[3][1] = 50.0f;
  iconClip.SetMatrix(at);
  KIV::GMatrix label = KIV::GMatrix::IDENTITY;
  label.m[3][0] = 7.0f;
  label.m[3][1] = 9.0f;
  labelClip.SetMatrix(label);
  Widget panel("PANEL", nullptr);
  auto* icon = new Widget("Icon", nullptr);
  auto* text = new Widget("Text", nullptr);
  auto* caption = new Widget("Caption", nullptr);
  for (Widget* w : {icon, text, caption}) ASSERT_TRUE(panel.AddChild(w));
  icon->SetPlacedObject(&iconClip);
  text->SetPlacedObject(&textClip);
  caption->SetPlacedObject(&labelClip);
  auto* links = new LinkPosObjectBehaviour("links", nullptr);
  ASSERT_TRUE(panel.AddChild(links));
  links->AddLinkPosObject(Texts<64>({"Icon", "Text", "Right", "Offset 4 0"}));
  links->AddLinkPosObject(Texts<64>({"Icon", "Caption", "YOnly"}));
  // The text lands at 100 + 4 = 104 across and 50 + 0 = 50 down. The caption keeps its own 7
  // across, and its height changes from 9 to the icon's 50.
  links->RefreshLinks();
  EXPECT_EQ(textClip.GetLocalMatrix().m[3][0], 104.0f) << "the clips have no extent: right of the icon's origin";
  EXPECT_EQ(textClip.GetLocalMatrix().m[3][1], 50.0f);
  EXPECT_EQ(labelClip.GetLocalMatrix().m[3][0], 7.0f) << "\"YOnly\" keeps the horizontal position";
  EXPECT_EQ(labelClip.GetLocalMatrix().m[3][1], 50.0f);
  // The icon moves: the next refresh follows it through the widgets found the first time.
  at.m[3][1] = 80.0f;
  iconClip.SetMatrix(at);
  // Only the widgets are remembered between refreshes, not their positions: the icon's matrix is
  // read again, so the text moves from 50 to 80.
  links->RefreshLinks();
  EXPECT_EQ(textClip.GetLocalMatrix().m[3][1], 80.0f);
  // The clips are locals of this test, so the widgets let go of them before the scope ends.
  for (Widget* w : {icon, text, caption}) w->SetPlacedObject(nullptr);
}

}  // namespace animation_link_behaviour_tests
