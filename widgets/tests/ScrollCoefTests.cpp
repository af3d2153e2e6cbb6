// The scroll coefficient behaviour over a scroll bar in a small movie: a track of 100 with end pieces
// of 10, a horizontal one of 200 with pieces of 30, and a track without area.
#include <gtest/gtest.h>

#include <string>

#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/behaviours/ComputeScrollCoefBehaviour.h"
#include "widgets/core/Widget.h"

namespace scroll_coef_tests {

using namespace Widgets;

// The bar's clip "scroll": "track" (20 x 100), "top" and "bottom" (20 x 10 each); the flat bar's
// clip "flat": "track" 200 x 20, "top" and "bottom" 30 x 20; "empty": a track 0 high.
const char* const kScrollBars = R"(movie 0 0 1280 720 fps 30
shape 1 0 0 20 100
  fill solid FFFFFFFF
  style move 0 0 fill0 1
  edge 20 0
  edge 0 100
  edge -20 0
  edge 0 -100
end
shape 2 0 0 20 10
  fill solid FFFFFFFF
  style move 0 0 fill0 1
  edge 20 0
  edge 0 10
  edge -20 0
  edge 0 -10
end
shape 3 0 0 200 20
  fill solid FFFFFFFF
  style move 0 0 fill0 1
  edge 200 0
  edge 0 20
  edge -200 0
  edge 0 -20
end
shape 4 0 0 30 20
  fill solid FFFFFFFF
  style move 0 0 fill0 1
  edge 30 0
  edge 0 20
  edge -30 0
  edge 0 -20
end
shape 5 0 0 20 0
  fill solid FFFFFFFF
  style move 0 0 fill0 1
  edge 20 0
  edge -20 0
end
sprite 6
place 1 1 name "track"
place 2 2 name "top"
place 3 2 name "bottom" at 0 90
show
endsprite
sprite 7
place 1 3 name "track"
place 2 4 name "top"
place 3 4 name "bottom" at 170 0
show
endsprite
sprite 8
place 1 5 name "track"
place 2 2 name "top"
place 3 2 name "bottom"
show
endsprite
place 1 6 name "scroll" at 100 100
place 2 7 name "flat" at 400 100
place 3 8 name "empty" at 800 100
show
do stop
show
)";

// Links the movie's clips to the test's bar widgets by name. Only the bars are listed here; their
// parts are children of the bars and are not offered clips by this class.
class BarsView : public CZL_ZView {
 public:
  BarsView(CZL_ZFlashFile* file, std::initializer_list<FastWidget*> widgets) : CZL_ZView(file), m_widgets(widgets) {}
  bool BindPlacedObj(CZL_ZPlacedObj* object) override {
    for (FastWidget* widget : m_widgets) {
      // The order matters: a widget that already has a clip is passed over, and a link is tried
      // only once the names agree, so "flat" cannot end up on the clip "scroll".
      if (widget->GetPlacedObject() == nullptr && std::string(object->GetName()) == widget->GetName() &&
          widget->LinkPlacedObj(object)) {
        return true;
      }
    }
    // Clips that match no free bar, such as "track" inside a bar, take the base view's normal
    // path.
    return CZL_ZView::BindPlacedObj(object);
  }

 private:
  // Not owned: the widgets belong to the tests.
  std::vector<FastWidget*> m_widgets;
};

// A bar widget with its three parts, the range and result properties, and the behaviour.
struct Bar {
  Bar(const char* name, bool vertical) : widget(name, nullptr) {
    // The part names equal the clip names in the movie's sprites. EXPECT is used because ASSERT
    // returns from the function, which a constructor does not allow.
    for (const char* part : {"track", "top", "bottom"}) EXPECT_TRUE(widget.AddChild(new Widget(part, nullptr)));
    for (const char* property : {"RangeMin", "RangeMax", "MinCoef", "MaxCoef"}) {
      // A dynamic property is described by three texts in this order: type, name and starting
      // value.
      DataView::StringArray<256> entries;
      entries.PushBack("Real");
      entries.PushBack(property);
      entries.PushBack("0");
      widget.AddDynamicProperty(entries);
    }
    EXPECT_TRUE(widget.AddChild(behaviour));
    // Chooses the measured side: heights for a vertical bar, widths for a horizontal one.
    SetPropertyFromText(behaviour, "IsVertical", vertical ? "true" : "false");
    // Each pair is a key of the behaviour and the name of the child widget that plays that role;
    // the text is split at the comma into the two items SetObjectAtKey needs.
    for (const char* pair : {"KeyBoundingBox,track", "KeyBarStart,top", "KeyBarEnd,bottom"}) {
      behaviour->SetObjectAtKey(CsvStringList<64>(pair).GetItems());
    }
    // These four settings hold property names, not numbers: the range is read from the first two
    // on the bar widget, and the thumb's range is written to the last two.
    SetPropertyFromText(behaviour, "MinValueName", "RangeMin");
    SetPropertyFromText(behaviour, "MaxValueName", "RangeMax");
    SetPropertyFromText(behaviour, "MinCoefName", "MinCoef");
    SetPropertyFromText(behaviour, "MaxCoefName", "MaxCoef");
  }
  // Starts at -1, a value no tested coefficient has, so a failed read cannot pass for a result of
  // 0.
  float Read(const char* property) {
    float value = -1.0f;
    EXPECT_TRUE(GetPropertyValue<float>(&widget, property, &value)) << property;
    return value;
  }
  Widget widget;
  // Created by the member initializer, so it already exists when the constructor's body attaches
  // and configures it.
  ComputeScrollCoefBehaviour* behaviour = new ComputeScrollCoefBehaviour("coef", nullptr);
};

class ScrollCoefTest : public movietest::PlayTest {
 protected:
  // The view is set before the first update, the one that places the clips, so they are offered to
  // the widgets. A failed ASSERT leaves only this function; the calling test goes on.
  void Place(std::initializer_list<FastWidget*> widgets) {
    m_withView = false;
    CZL_ZFlashFile* file = Open(kScrollBars, "Menu/ScrollBars.kzf");
    ASSERT_NE(file, nullptr);
    file->SetView(new BarsView(file, widgets));
    ASSERT_TRUE(file->Update(0.0f));
  }
};

TEST_F(ScrollCoefTest, TheEndPiecesSetTheSmallestTargetAndTheThumbItsRange) {
  Bar bar("scroll", true);
  Place({&bar.widget});
  ASSERT_NE(bar.behaviour->FindKeyWidget("KeyBoundingBox"), nullptr);
  // The end pieces' share of the track plus a margin: (10 + 10) / 100 + 0.01 = 0.21.
  EXPECT_NEAR(bar.behaviour->MinimumCoef(), 0.21f, 1e-5f);
  SetPropertyFromText(bar.behaviour, "TargetCoef", "0.1");
  EXPECT_NEAR(bar.behaviour->GetTargetCoef(), 0.21f, 1e-5f) << "never below the end pieces";
  // The computed coefficient is the target less the end pieces' share: 0.21 - 0.2 = 0.01, and
  // below 0.5 - 0.2 = 0.3.
  EXPECT_NEAR(bar.behaviour->computeCoef.GetStored(), 0.01f, 1e-5f);
  SetPropertyFromText(bar.behaviour, "TargetCoef", "0.5");
  EXPECT_NEAR(bar.behaviour->computeCoef.GetStored(), 0.3f, 1e-5f);
  EXPECT_EQ(bar.Read("MinCoef"), 0.0f);
  // The thumb covers half the track, so the scroller keeps the other half: 1 - 0.5.
  EXPECT_NEAR(bar.Read("MaxCoef"), 0.5f, 1e-5f);
  // A thumb that fills the track leaves the scroller its least range.
  SetPropertyFromText(bar.behaviour, "TargetCoef", "1.0");
  // 1 - 1 would leave 0; the result is held at 0.01.
  EXPECT_NEAR(bar.Read("MaxCoef"), 0.01f, 1e-6f);
}

// The target is the window divided by the length of the range, held between the bar's minimum and
// 1: 5 / 20 = 0.25, 5 / 2 = 2.5 gives 1, and 5 / 200 = 0.025 gives 0.21.
TEST_F(ScrollCoefTest, TheWindowOverTheRangeGivesTheTarget) {
  struct Case {
    const char* min;
    const char* max;
    const char* window;
    float target;
  } cases[] = {{"0", "20", "5", 0.25f}, {"0", "2", "5", 1.0f}, {"0", "200", "5", 0.21f},
               // a window of 0, an empty or a reversed range change nothing
               {"0", "20", "0", 0.5f}, {"4", "4", "5", 0.5f}, {"10", "0", "5", 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.min) + ".." + c.max + " window " + c.window);
    Bar bar("scroll", true);
    Place({&bar.widget});
    // A known starting target: in the rows that must change nothing, 0.5 is what remains.
    SetPropertyFromText(bar.behaviour, "TargetCoef", "0.5");
    SetPropertyFromText(&bar.widget, "RangeMin", c.min);
    SetPropertyFromText(&bar.widget, "RangeMax", c.max);
    // Set last, when both ends of the range are in place.
    SetPropertyFromText(bar.behaviour, "WindowSize", c.window);
    EXPECT_NEAR(bar.behaviour->GetTargetCoef(), c.target, 1e-5f);
    const float coef = bar.behaviour->computeCoef.GetStored();
    // NaN is the one float value that differs from itself, so this fails if a range of length 0
    // leaks into the division.
    EXPECT_TRUE(coef == coef) << "never NaN";
    // Closes this pass's movie while its bar still exists; the next pass opens a new one.
    m_files.clear();
  }
}

TEST_F(ScrollCoefTest, AHorizontalBarAndATrackWithoutArea) {
  Bar flat("flat", false);
  Bar empty("empty", true);
  Place({&flat.widget, &empty.widget});
  // Heights would give (20 + 20) / 20 + 0.01 = 2.01, so this also proves that IsVertical is
  // obeyed.
  EXPECT_NEAR(flat.behaviour->MinimumCoef(), 0.31f, 1e-5f) << "widths: (30 + 30) / 200 + 0.01";
  SetPropertyFromText(flat.behaviour, "TargetCoef", "0.5");
  EXPECT_NEAR(flat.behaviour->computeCoef.GetStored(), 0.2f, 1e-5f);
  // With a track 0 high there is no share to compute, and only the margin of 0.01 is left.
  EXPECT_NEAR(empty.behaviour->MinimumCoef(), 0.01f, 1e-6f);
  SetPropertyFromText(empty.behaviour, "TargetCoef", "0.5");
  // 50 is the coefficient's value before any computation; the unplaced bar below shows the same
  // number.
  EXPECT_EQ(empty.behaviour->computeCoef.GetStored(), 50.0f) << "no refresh over a track without area";

  // A key without a placed widget: no minimum, nothing computed.
  Bar unplaced("unplaced", true);
  // This bar was not passed to Place, so its parts have no clips to measure. With a minimum of 0
  // the target 0.1 is kept as given, where the placed bar raised it to 0.21.
  EXPECT_EQ(unplaced.behaviour->MinimumCoef(), 0.0f);
  SetPropertyFromText(unplaced.behaviour, "TargetCoef", "0.1");
  EXPECT_NEAR(unplaced.behaviour->GetTargetCoef(), 0.1f, 1e-6f);
  EXPECT_EQ(unplaced.behaviour->computeCoef.GetStored(), 50.0f);
  DataView::StringArray<64> one;
  one.PushBack("KeyBarEnd");
  unplaced.behaviour->SetObjectAtKey(one);  // one item: ignored
  // The refresh request is answered with false here, on a bar with nothing to measure.
  EXPECT_FALSE(unplaced.behaviour->HandleAction(CObjectId("RefreshScrollCoef"), Behaviour::NoValue(), CObjectId()));
}

}  // namespace scroll_coef_tests
