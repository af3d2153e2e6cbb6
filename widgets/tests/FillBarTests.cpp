// The fill bar in a small movie: its size clip gives the length, the percentage slides the bar and
// its top, and the background takes the other way when it is placed.
#include <gtest/gtest.h>

#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/controls/FillBar.h"
#include "widgets/controls/Progress.h"

namespace fill_bar_tests {

using namespace Widgets;

// The gauge: a 200 x 10 size clip, a bar, a top and a background, inside the "gauge" clip.
const char* const kGauge = R"(movie 0 0 1280 720 fps 30
shape 1 0 0 200 10
  fill solid FFFFFFFF
  style move 0 0 fill0 1
  edge 200 0
  edge 0 10
  edge -200 0
  edge 0 -10
end
sprite 2
place 1 1 name "IMG_size_stamina"
place 2 1 name "IMG_bar_stamina"
place 3 1 name "MOV_fluid"
place 4 1 name "IMG_bar_stamina2"
show
endsprite
place 1 2 name "gauge" at 100 100
show
do stop
show
)";

class GaugeView : public CZL_ZView {
 public:
  GaugeView(CZL_ZFlashFile* file, FastWidget* widget) : CZL_ZView(file), m_widget(widget) {}
  bool BindPlacedObj(CZL_ZPlacedObj* object) override {
    if (m_widget->GetPlacedObject() == nullptr && m_widget->LinkPlacedObj(object)) return true;
    return CZL_ZView::BindPlacedObj(object);
  }

 private:
  FastWidget* m_widget;
};

class FillBarTest : public movietest::PlayTest {};

TEST_F(FillBarTest, PercentageSlidesBarAndTopOverTheSizeClip) {
  struct Case {
    float percentage;
    float barX;
    float backgroundX;
  } cases[] = {{1.0f, 0.0f, 0.0f}, {0.0f, -200.0f, 200.0f}, {0.25f, -150.0f, 150.0f}, {7.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percentage);
    m_withView = false;
    FillBar bar("gauge", nullptr);
    bar.SetPercentage(c.percentage);  // before the clips: applied when they come
    EXPECT_EQ(bar.GetLength(), 0.0f);
    CZL_ZFlashFile* file = Open(kGauge, "Menu/Gauge.kzf");
    ASSERT_NE(file, nullptr);
    file->SetView(new GaugeView(file, &bar));
    ASSERT_TRUE(file->Update(0.0f));
    ASSERT_NE(bar.GetSizeClip().GetPlacedObject(), nullptr);
    ASSERT_NE(bar.GetBackground().GetPlacedObject(), nullptr);
    EXPECT_EQ(bar.GetLength(), 200.0f);
    EXPECT_EQ(bar.GetBar().GetPosition().x, c.barX);
    EXPECT_EQ(bar.GetTop().GetPosition().x, c.barX);
    EXPECT_EQ(bar.GetBackground().GetPosition().x, c.backgroundX);
    bar.SetPercentage(0.5f);  // later changes move the bar and the top
    EXPECT_EQ(bar.GetBar().GetPosition().x, -100.0f);
    EXPECT_EQ(bar.GetTop().GetPosition().y, 0.0f);
    m_files.clear();
  }
}

TEST(FillBarAlone, WithoutItsSizeClipNothingMoves) {
  FillBar bar("gauge", nullptr);
  bar.SetPercentage(0.3f);
  EXPECT_EQ(bar.GetLength(), 0.0f);
  EXPECT_EQ(bar.GetBar().GetPosition().x, 0.0f);
  ASSERT_NE(bar.GetPropertyByName("Percentage"), nullptr);
  EXPECT_TRUE(bar.IsA(WidgetClassId()));
}

}  // namespace fill_bar_tests

namespace progress_bar_mode_tests {

using namespace Widgets;

// A progress clip with its 200 x 10 bounding box and the bar that slides inside it.
const char* const kProgress = R"(movie 0 0 1280 720 fps 30
shape 1 0 0 200 10
  fill solid FFFFFFFF
  style move 0 0 fill0 1
  edge 200 0
  edge 0 10
  edge -200 0
  edge 0 -10
end
sprite 2
place 1 1 name "BB_box"
place 2 1 name "MOV_slider"
show
endsprite
place 1 2 name "progress" at 100 100
show
do stop
show
)";

class ProgressBarModeTest : public movietest::PlayTest {};

TEST_F(ProgressBarModeTest, TheBarSlidesByTheValueWithinItsCoefficients) {
  struct Case {
    float value;
    float minCoef;
    float barX;
    float valueAfter;
  } cases[] = {{50.0f, 0.0f, -100.0f, 50.0f}, {100.0f, 0.0f, 0.0f, 100.0f}, {10.0f, 0.25f, -150.0f, 25.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    m_withView = false;
    Progress progress("progress", nullptr);
    auto* bar = new Widget("MOV_slider", nullptr);
    auto* box = new Widget("BB_box", nullptr);
    ASSERT_TRUE(progress.AddChild(bar));
    ASSERT_TRUE(progress.AddChild(box));
    DataView::StringArray<256> roles;
    roles.PushBack(KIV::TString<char, KIV::FixedArray<char, 256>>("Bar,MOV_slider"));
    roles.PushBack(KIV::TString<char, KIV::FixedArray<char, 256>>("BoundingBox,BB_box"));
    roles.PushBack(KIV::TString<char, KIV::FixedArray<char, 256>>("Bar,"));  // skipped
    progress.SetObjectName(roles);
    EXPECT_TRUE(progress.AreChildrenLocated());
    progress.SetMinCoef(c.minCoef);
    progress.SetRangeValue(c.value);  // the range is 0 .. 100
    CZL_ZFlashFile* file = Open(kProgress, "Menu/Progress.kzf");
    ASSERT_NE(file, nullptr);
    file->SetView(new fill_bar_tests::GaugeView(file, &progress));
    ASSERT_TRUE(file->Update(0.0f));
    ASSERT_NE(box->GetPlacedObject(), nullptr);
    EXPECT_TRUE(progress.Update());
    EXPECT_NEAR(bar->GetPosition().x, c.barX, 0.01f);
    EXPECT_NEAR(progress.GetRangeValue(), c.valueAfter, 0.01f);
    m_files.clear();
  }
}

}  // namespace progress_bar_mode_tests
