// Named states played by the movie player: a row clip with "STATE_ON" and "STATE_OFF" children,
// their widgets bound to the clips, and state changes played over the frames the player runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/FastWidget.h"
#include "widgets/dataview/WrappedProperty.h"

namespace state_clip_tests {

using Widgets::FastWidget;

// The owning widget counts its "STATE_CHANGED" notifications.
class RowWidget : public FastWidget {
 public:
  RowWidget() : FastWidget("row", nullptr) {}
  void RaiseNotification(const CObjectId& id) override {
    if (id == Widgets::StateChangedId()) ++stateChanged;
    FastWidget::RaiseNotification(id);
  }
  int stateChanged = 0;
};

// Logs the notifications the row's behaviours hear, "<behaviour>:<notification>".
class HearingBehaviour : public Widgets::TBehaviour<FastWidget> {
 public:
  HearingBehaviour(const char* name, std::vector<std::string>* log) : TBehaviour(name, nullptr), m_log(log) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    const char* what = action == Widgets::StateChangedId() ? "STATE_CHANGED"
                       : action == CObjectId("SORT_BEHAVIOURS_PRIORITY") ? "SORT" : "other";
    m_log->push_back(std::string(GetName()) + ":" + what);
    return false;
  }

 private:
  std::vector<std::string>* m_log;
};

// Stands for the screen's view: the labels the movie plays go to the row widget.
class RowView : public CZL_ZView {
 public:
  RowView(CZL_ZFlashFile* file, FastWidget* row) : CZL_ZView(file), m_row(row) {}
  void OnFrameLabel(const char* label) override {
    labels.emplace_back(label);
    m_row->OnFrameLabel(label);
    CZL_ZView::OnFrameLabel(label);
  }
  std::vector<std::string> labels;

 private:
  FastWidget* m_row;
};

// Each state clip idles at frame 0, plays its leaving transition from frame 1 to its end label at
// frame 3 and shows its entering pose at frame 4. STATE_OFF has no transition to ON.
const char* const kMovie =
    "movie 0 0 100 100 fps 30\n"
    "bitmap 1 \"A\" 10 10\n"
    "sprite 2\ndo stop\nshow\nlabel \"FRM_to_OFF\"\nshow\nshow\nlabel \"FRM_to_OFF_end\"\ndo stop\nshow\n"
    "label \"FRM_from_OFF\"\ndo stop\nshow\nendsprite\n"
    "sprite 3\ndo stop\nshow\nshow\nshow\nshow\nlabel \"FRM_from_ON\"\ndo stop\nshow\nendsprite\n"
    "sprite 4\nplace 1 2 name \"I_STATE_ON\"\nplace 2 3 name \"I_STATE_OFF\"\nshow\nendsprite\n"
    "place 1 4 name \"I_row\"\n"
    "show\nshow\nshow\nshow\nshow\nshow\nshow\nshow\nshow\nshow\nshow\nshow\n";

class StateClipPlayTest : public movietest::PlayTest {
 protected:
  void Run(CZL_ZFlashFile* file, int frames) {
    for (int i = 0; i < frames; ++i) file->Update(1.0f / 30.0f);
  }
};

TEST_F(StateClipPlayTest, StateChangesPlayTheirLabelsOverTheFrames) {
  m_withView = false;
  RowWidget row;
  CZL_ZFlashFile* file = Open(kMovie);
  ASSERT_NE(file, nullptr);
  auto* view = new RowView(file, &row);
  file->SetView(view);
  ASSERT_TRUE(file->Update(0.0f));
  CZL_ZPlacedObj* rowClip = Find(file, "row");
  CZL_ZPlacedObj* onClip = Find(file, "STATE_ON");
  CZL_ZPlacedObj* offClip = Find(file, "STATE_OFF");
  ASSERT_NE(rowClip, nullptr);
  ASSERT_NE(onClip, nullptr);
  ASSERT_NE(offClip, nullptr);
  FastWidget on("STATE_ON", nullptr);
  FastWidget off("STATE_OFF", nullptr);
  row.SetPlacedObject(rowClip);
  on.SetPlacedObject(onClip);
  off.SetPlacedObject(offClip);
  EXPECT_FALSE(row.OnStateClipPlaced(onClip->GetName(), &on));
  EXPECT_FALSE(row.OnStateClipPlaced(offClip->GetName(), &off));
  EXPECT_FALSE(onClip->IsOwnEnabled());
  EXPECT_FALSE(offClip->IsOwnEnabled());
  // Two behaviours on the row; the second one's priority is bound to a model value.
  std::vector<std::string> heard;
  auto* first = new HearingBehaviour("first", &heard);
  auto* second = new HearingBehaviour("second", &heard);
  first->SetPriority(1);
  second->SetPriority(2);
  ASSERT_TRUE(row.AddChild(first));
  ASSERT_TRUE(row.AddChild(second));
  second->RegisterBindableProperties();
  Widgets::DataView::WrappedProperty<int> priority(2);
  ASSERT_NE(second->FindDataRequester("Piority"), nullptr);
  priority.AddBinder(second->FindDataRequester("Piority"));
  heard.clear();

  row.SetStateRecursively("State_ON");
  Run(file, 2);
  EXPECT_TRUE(onClip->IsOwnEnabled());
  EXPECT_FALSE(offClip->IsOwnEnabled());
  EXPECT_EQ(row.stateChanged, 1);

  // ON plays "FRM_to_OFF" up to its end label while OFF shows "FRM_from_ON"; both are shown
  // until the end label, then only OFF.
  view->labels.clear();
  EXPECT_TRUE(row.SetState("State_OFF"));
  Run(file, 1);
  EXPECT_TRUE(onClip->IsOwnEnabled());
  EXPECT_TRUE(offClip->IsOwnEnabled());
  EXPECT_TRUE(row.GetStates().IsInTransition());
  Run(file, 4);
  EXPECT_FALSE(row.GetStates().IsInTransition());
  EXPECT_STREQ(row.GetStates().GetCurrentState().c_str(), "State_OFF");
  EXPECT_FALSE(onClip->IsOwnEnabled());
  EXPECT_TRUE(offClip->IsOwnEnabled());
  EXPECT_EQ(offClip->GetPlayback()->currentFrame, 4);
  // The end label reaches the row through its bound clip, which takes it: the view never sees it.
  EXPECT_EQ(view->labels, (std::vector<std::string>{"FRM_from_ON", "FRM_to_OFF"}));
  EXPECT_EQ(row.stateChanged, 2);
  EXPECT_EQ(heard, (std::vector<std::string>{"first:STATE_CHANGED", "second:STATE_CHANGED", "first:STATE_CHANGED",
                                             "second:STATE_CHANGED"}));

  // Written twice, committed once: the behaviour takes the priority once and asks for one sort,
  // which re-orders the list before it is delivered, so it hears before the first from then on.
  heard.clear();
  priority.SetValue(5);
  priority.SetValue(0);
  priority.Commit();
  EXPECT_EQ(second->GetPriority(), 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"second:SORT", "first:SORT"}));
  heard.clear();
  row.SetStateRecursively("State_OFF");
  row.SetState("State_OFF");
  row.PostAction(Widgets::StateChangedId(), KIV::GVariant(), CObjectId());
  EXPECT_EQ(heard, (std::vector<std::string>{"second:STATE_CHANGED", "first:STATE_CHANGED"}));

  // OFF has no "FRM_to_ON": the go-to-label fails and the change ends at once.
  EXPECT_TRUE(row.SetState("State_ON"));
  Run(file, 1);
  EXPECT_FALSE(row.GetStates().IsInTransition());
  EXPECT_TRUE(onClip->IsOwnEnabled());
  EXPECT_FALSE(offClip->IsOwnEnabled());
}

}  // namespace state_clip_tests
