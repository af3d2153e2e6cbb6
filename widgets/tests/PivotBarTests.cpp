// The needle dial in a small movie: its marker clips give the needle its pivot and the angles of its
// two ends, whatever order the movie places them in.
#include <gtest/gtest.h>

#include <string>

#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/controls/PivotBar.h"
#include "widgets/racing/Pivot.h"

namespace pivot_bar_tests {

using namespace Widgets;

// A dial clip holding the pivot at (50, 50), the minimum end left of it and the maximum end straight
// above it (screen y points down); the needle and the markers are one small square.
std::string DialMovie(bool markersFirst) {
  std::string movie = R"(movie 0 0 1280 720 fps 30
shape 1 0 0 4 4
  fill solid FFFFFFFF
  style move 0 0 fill0 1
  edge 4 0
  edge 0 4
  edge -4 0
  edge 0 -4
end
sprite 2
)";
  const std::string pivot = "place 1 1 name \"IMG_pivot\" at 50 50\n";
  const std::string ends = "place 2 1 name \"IMG_point_min\" at 10 50\nplace 3 1 name \"IMG_point_max\" at 50 0\n";
  movie += markersFirst ? ends + pivot : pivot + ends;
  movie += R"(place 4 1 name "IMG_lancetta" at 50 50
show
endsprite
place 1 2 name "dial" at 300 200
show
do stop
show
)";
  return movie;
}

class DialView : public CZL_ZView {
 public:
  DialView(CZL_ZFlashFile* file, FastWidget* widget) : CZL_ZView(file), m_widget(widget) {}
  bool BindPlacedObj(CZL_ZPlacedObj* object) override {
    if (m_widget->GetPlacedObject() == nullptr && m_widget->LinkPlacedObj(object)) return true;
    return CZL_ZView::BindPlacedObj(object);
  }

 private:
  FastWidget* m_widget;
};

class PivotBarTest : public movietest::PlayTest {};

TEST_F(PivotBarTest, MarkersSetTheNeedlesCentreAndEndAngles) {
  for (bool markersFirst : {false, true}) {
    SCOPED_TRACE(markersFirst ? "ends placed before the pivot" : "pivot placed first");
    m_withView = false;
    PivotBar bar("dial", nullptr);
    EXPECT_STREQ(bar.GetNeedle().GetName(), "IMG_lancetta");
    const std::string movie = DialMovie(markersFirst);
    CZL_ZFlashFile* file = Open(movie.c_str(), "Menu/Dial.kzf");
    ASSERT_NE(file, nullptr);
    file->SetView(new DialView(file, &bar));
    ASSERT_TRUE(file->Update(0.0f));
    ASSERT_NE(bar.GetPivotMarker().GetPlacedObject(), nullptr);
    ASSERT_NE(bar.GetMinMarker().GetPlacedObject(), nullptr);
    ASSERT_NE(bar.GetMaxMarker().GetPlacedObject(), nullptr);
    ASSERT_NE(bar.GetNeedle().GetPlacedObject(), nullptr);
    EXPECT_FLOAT_EQ(bar.GetNeedle().GetCentre().x, 50.0f);
    EXPECT_FLOAT_EQ(bar.GetNeedle().GetCentre().y, 50.0f);
    EXPECT_NEAR(bar.GetNeedle().GetMaxAngle(), -90.0f, 1e-4f);
    EXPECT_NEAR(bar.GetNeedle().GetMinAngle(), 180.0f, 1e-4f);
    m_files.clear();
  }
}

TEST(PivotNeedle, AnglesAreMeasuredFromTheCentreInDegrees) {
  Racing::Pivot needle(nullptr);
  EXPECT_STREQ(needle.GetName(), "NoName");
  needle.SetCentre(KIV::GVector2{10.0f, 10.0f});
  needle.SetMaxAngleFrom(KIV::GVector2{20.0f, 10.0f});  // to the right
  EXPECT_FLOAT_EQ(needle.GetMaxAngle(), 0.0f);
  needle.SetMinAngleFrom(KIV::GVector2{20.0f, 20.0f});  // right and down
  EXPECT_NEAR(needle.GetMinAngle(), 45.0f, 1e-4f);
  needle.SetMinAngleFrom(KIV::GVector2{10.0f, 10.0f});  // on the centre: atan2(0, 0)
  EXPECT_FLOAT_EQ(needle.GetMinAngle(), 0.0f);
}

}  // namespace pivot_bar_tests
