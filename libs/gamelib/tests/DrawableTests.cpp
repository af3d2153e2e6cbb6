// The drawn line and the spline ribbon: vertices per sample, the 512-point window across the ends of
// the ribbon, the centre's rules and the render states of the draws.
#include <gtest/gtest.h>

#include "gamelib/drawables/DrawableLine.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "gamelib/world/VertexLayout.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/VertexBuffer.h"
#include "physics/splines/SampledSpline.h"

namespace drawable_tests {

// Lays the points along x one unit apart at height 2, with the side vector along z, so a vertex's
// x tells which sample it came from. A failed ASSERT leaves just this helper, not the test that
// called it.
void MakeSpline(CZL_SampledSpline& spline, int samples, bool closed) {
  spline.Setup("Main", static_cast<float>(samples), closed);
  ASSERT_TRUE(spline.Allocate(samples));
  for (int i = 0; i < samples; ++i) {
    spline.Sample[i].Point = {static_cast<float>(i), 2.0f, 0.0f};
    spline.Sample[i].Side = {0.0f, 0.0f, 1.0f};
  }
}

// One logged draw of a triangle strip. Since n vertices make n - 2 triangles, p points with two
// vertices each show up as 2 * p - 2.
struct Piece {
  int first;
  int triangles;
};

// Keeps the DrawPrimitive calls and skips other log entries. The log grows until ClearDrawLog, so
// draws from earlier renders are included.
std::vector<Piece> Pieces(KIV::CRenderDevice& device) {
  std::vector<Piece> out;
  for (const auto& call : device.GetDrawLog()) {
    if (call.call == "DrawPrimitive") out.push_back({call.firstVertex, call.primitives});
  }
  return out;
}

// Holds one ribbon that a test creates through Build. TearDown releases it while the device and
// the source are still alive, and skips it if a test built none.
class DrawableSplineTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (ribbon != nullptr) ribbon->Release();
  }
  void Build(int samples, bool closed) {
    MakeSpline(spline, samples, closed);
    ribbon = KIV::NewObject<KIV::CZL_DrawableSpline>();
    // The width of 4 puts the two vertices of a pair 2 to either side of the point, and the height
    // of 0.5 lifts them from 2 to 2.5.
    ASSERT_TRUE(ribbon->Build(&source, spline, 0x80FFFFFFu, 4.0f, 0.5f, nullptr));
  }
  KIV::CRenderDevice device;
  DeviceResourceSource source{&device};
  CZL_SampledSpline spline;
  KIV::CZL_DrawableSpline* ribbon = nullptr;
};

TEST_F(DrawableSplineTest, PairsOfVerticesAcrossTheSplineLiftedByTheHeight) {
  Build(3, false);
  EXPECT_STREQ(ribbon->GetName(), "DrawSpline");
  EXPECT_STREQ(ribbon->GetTechnique(), "OverlayDynamic");
  EXPECT_EQ(ribbon->GetPointCount(), 3);
  EXPECT_TRUE(ribbon->IsVisible());
  EXPECT_EQ(ribbon->GetTint(), 0x80FFFFFFu);
  EXPECT_EQ(ribbon->GetSplineId(), spline.Id);
  EXPECT_FLOAT_EQ(ribbon->GetLocalBoundingSphere()[3], 1000000.0f);
  KIV::IVertexBuffer* buffer = ribbon->GetVertexBuffer();
  // Three points need six vertices; the buffer has room for one more pair, the one a closed spline
  // uses to repeat its start.
  ASSERT_EQ(buffer->GetNumElements(), 8u);
  const VertexLayout layout(buffer);
  float p[3];
  // Vertices 2 and 3 are the pair of sample 1: the even one lies on the side vector's side, the
  // odd one opposite.
  layout.GetPosition(buffer->GetData() + 2 * layout.GetStride(), p);
  EXPECT_FLOAT_EQ(p[0], 1.0f);
  EXPECT_FLOAT_EQ(p[1], 2.5f);
  EXPECT_FLOAT_EQ(p[2], 2.0f);
  layout.GetPosition(buffer->GetData() + 3 * layout.GetStride(), p);
  EXPECT_FLOAT_EQ(p[2], -2.0f);
  ribbon->Render(&device);
  const auto log = device.GetDrawLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_FLOAT_EQ(log[0].vertices[1].t, 0.0f);
  EXPECT_FLOAT_EQ(log[0].vertices[1].s, 1.0f);
  // The vertices stay white although the tint is 0x80FFFFFF: the tint is not written into them.
  EXPECT_EQ(log[0].vertices[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(log[0].states.at(43), 1u);
  EXPECT_EQ(log[0].states.at(33), 1u);
  EXPECT_EQ(log[0].states.at(34), 4u);
  EXPECT_EQ(log[0].states.at(35), 5u);
  EXPECT_EQ(log[0].states.at(2), 0u);
}

TEST_F(DrawableSplineTest, ClosedSplineRepeatsTheFirstPair) {
  Build(3, true);
  EXPECT_EQ(ribbon->GetPointCount(), 4);
  ribbon->Render(&device);
  const auto log = device.GetDrawLog();
  ASSERT_EQ(log.size(), 1u);
  ASSERT_EQ(log[0].vertices.size(), 8u);
  // Vertices 6 and 7 form the fourth pair. Its x is 0, that of the first sample, so the strip
  // closes the loop.
  EXPECT_FLOAT_EQ(log[0].vertices[6].x, 0.0f);
}

TEST_F(DrawableSplineTest, WindowAcrossTheEndsIsDrawnInTwoPiecesInsideTheRibbon) {
  Build(1000, true);  // 1001 points
  struct Case {
    int centre;
    std::vector<Piece> pieces;  // first vertex, triangles
  };
  // The window starts 256 points before the centre and covers 512. For centre 100 the start is
  // -156, which wraps to 1001 - 156 = 845: 156 points up to the end, then 356 from 0. For 900 it
  // starts at 644, leaving 357 points before the end and 155 after it. Centre 5000 counts as 1000,
  // so the start is 744.
  const Case cases[] = {
      {500, {{2 * 244, 2 * 512 - 2}}},
      {100, {{2 * (1001 - 156), 2 * 156 - 2}, {0, 2 * 356 - 2}}},
      {900, {{2 * 644, 2 * 357 - 2}, {0, 2 * 155 - 2}}},
      {5000, {{2 * 744, 2 * 257 - 2}, {0, 2 * 255 - 2}}},  // beyond the end: the last point
  };
  for (const Case& c : cases) {
    // Without this the draws of the earlier cases would be counted again.
    device.ClearDrawLog();
    ribbon->SetCentre(c.centre);
    ribbon->Render(&device);
    const auto pieces = Pieces(device);
    ASSERT_EQ(pieces.size(), c.pieces.size()) << c.centre;
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].first, c.pieces[i].first) << c.centre;
      EXPECT_EQ(pieces[i].triangles, c.pieces[i].triangles) << c.centre;
      // A strip of n triangles reads n + 2 vertices, so this sum is the end of the piece and must
      // not pass the 2002 vertices of the 1001 points.
      EXPECT_LE(pieces[i].first + pieces[i].triangles + 2, 2 * 1001) << c.centre;
    }
  }
}

// With fewer than 512 points the window shrinks to the whole ribbon, and the centre no longer
// moves it: 300 points give 598 triangles from vertex 0.
TEST_F(DrawableSplineTest, ShortRibbonIsDrawnWithinItsOwnPoints) {
  Build(300, false);
  ribbon->SetCentre(10);
  ribbon->Render(&device);
  const auto pieces = Pieces(device);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].first, 0);
  EXPECT_EQ(pieces[0].triangles, 2 * 300 - 2);
}

TEST_F(DrawableSplineTest, NegativeCentreHidesUntilAValidOneAndInvisibleIgnoresIt) {
  Build(1000, false);
  ribbon->SetCentre(600);
  // A negative centre sets the hidden state and leaves the stored centre at 600; the next valid
  // centre replaces it and shows the ribbon again.
  ribbon->SetCentre(-1);
  EXPECT_TRUE(ribbon->IsHidden());
  EXPECT_EQ(ribbon->GetCentre(), 600);
  ribbon->Render(&device);
  EXPECT_TRUE(Pieces(device).empty());
  ribbon->SetCentre(700);
  EXPECT_FALSE(ribbon->IsHidden());
  EXPECT_EQ(ribbon->GetCentre(), 700);
  ribbon->SetVisible(false);
  // Visibility is a separate switch from hiding. While it is off, SetCentre returns without
  // storing anything, so 700 remains.
  ribbon->SetCentre(10);
  EXPECT_EQ(ribbon->GetCentre(), 700);
  ribbon->Render(&device);
  EXPECT_TRUE(Pieces(device).empty());
}

TEST(DrawableLine, DrawsItsWholeBufferAsATriangleListOnlyWhenVisible) {
  KIV::CRenderDevice device;
  DeviceResourceSource source(&device);
  KIV::CZL_DrawableLine* line = KIV::NewObject<KIV::CZL_DrawableLine>();
  EXPECT_STREQ(line->GetName(), "DrawLine");
  EXPECT_EQ(line->GetTint(), 0xFFFFFFFFu);
  KIV::IVertexBuffer* buffer = source.CreateVertexBuffer(0, 12, VertexLayout::PositionColour());
  line->SetVertexBuffer(buffer);
  // The line holds its own reference to the buffer, so the creator's can be given up before
  // drawing.
  buffer->Release();
  // A new line starts invisible, so this render leaves the log empty and the draw checked below is
  // the first entry.
  line->Render(&device);
  EXPECT_TRUE(Pieces(device).empty());
  line->SetVisible(true);
  line->Render(&device);
  const auto log = device.GetDrawLog();
  ASSERT_EQ(log.size(), 1u);
  // A list uses three vertices a triangle, so 12 vertices make 4; a strip would have made 10.
  EXPECT_EQ(log[0].primitives, 4);
  // The primitive type sits in the upper 16 bits of the logged flags.
  EXPECT_EQ(log[0].flags >> 16, static_cast<KIV::uint32>(KIV::CRenderDevice::kPrimitiveTriangleList));
  EXPECT_EQ(log[0].states.at(43), 0u);
  line->Release();
}

}  // namespace drawable_tests
