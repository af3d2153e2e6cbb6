// Widgets built from or drawing game data: the meta container and the combo, the transform and
// debug-shape widgets, spline bands and markers, and the 3D-anchored container.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "UiTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/HalfFloat.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/MetadataRegistry.h"
#include "ui/textures/Resources.h"
#include "ui/textures/TextureManager.h"
#include "ui/widgets/ComboWidget.h"
#include "ui/widgets/MetaContainer.h"
#include "kiv/render/RenderDevice.h"
#include "ui/widgets/SplineWidgets.h"
#include "ui/widgets/TextWidget.h"

using KIV::GColor;
using KIV::GMatrix;
using KIV::GVector3;

namespace querywidgets {

constexpr float kPi = 3.14159265358979f;

// Query paths reach these fields by the property strings given to Add, not by the C++ names.
// "QueryTest/Riders[Show=1]/Points" therefore depends on "Show" and "Points" here; change a string
// and the paths in the tests must change with it.
struct Rider {
  KIV::GInt Points = 0;
  KIV::GInt Show = 0;
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<Rider, 2>({"QueryWidgetTestRider"}, [](ClassProperties& p) {
      p.Add<GInt>("Points", offsetof(Rider, Points), sizeof(GInt));
      p.Add<GInt>("Show", offsetof(Rider, Show), sizeof(GInt));
    });
  }
};

// Game data the widgets query, published as "QueryTest".
struct Data {
  // The registry is given the address of this object, and several tests change a field after a
  // bind to see whether the widget notices. Widgets such as the anchor hand back pointers straight
  // into it (GetTargetMatrix equals &data.target), so it has to stay in place while a bound widget
  // is in use.
  KIV::CGrowableArray<Rider> riders;
  KIV::CGrowableArray<KIV::GString> names;
  KIV::CGrowableArray<UI::DebugShapeWidget::ShapeData> shapes;
  KIV::CGrowableArray<UI::SplineWidget::SplineData> samples;
  KIV::CGrowableArray<UI::SplineHelperWidget::SplineHelperData> markers;
  GMatrix target = GMatrix::IDENTITY;
  GVector3 position{0, 0, 0};
  GVector3 delta{0, 0, 0};
  KIV::GInt screen = 1;

  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<Data, 10>({"QueryWidgetTestData"}, [](ClassProperties& p) {
      p.AddArray<Rider>("Riders", offsetof(Data, riders), sizeof(Data::riders));
      p.AddArray<GString>("Names", offsetof(Data, names), sizeof(Data::names));
      p.AddArray<UI::DebugShapeWidget::ShapeData>("Shapes", offsetof(Data, shapes), sizeof(Data::shapes));
      p.AddArray<UI::SplineWidget::SplineData>("Samples", offsetof(Data, samples), sizeof(Data::samples));
      p.AddArray<UI::SplineHelperWidget::SplineHelperData>("Markers", offsetof(Data, markers), sizeof(Data::markers));
      p.Add<GMatrix>("Target", offsetof(Data, target), sizeof(GMatrix));
      p.Add<GVector3>("Position", offsetof(Data, position), sizeof(GVector3));
      p.Add<GVector3>("Delta", offsetof(Data, delta), sizeof(GVector3));
      p.Add<GInt>("Screen", offsetof(Data, screen), sizeof(GInt));
    });
  }
};

// The race camera's record under its metadata path.
struct CameraRecord {
  GMatrix Transformation = GMatrix::IDENTITY;
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<CameraRecord, 1>({"QueryWidgetTestCamera"}, [](ClassProperties& p) {
      p.Add<GMatrix>("Transformation", offsetof(CameraRecord, Transformation), sizeof(GMatrix));
    });
  }
};

// Counts what is asked of a widget.
struct Counting : UI::Widget {
  // The counters are static so that the template and the rows cloned from it add to the same
  // totals. A bind of the template would show up as one call too many. SetUp zeroes them, since
  // they outlive a test.
  static int s_binds, s_draws, s_updates;
  void Bind(const KIV::MetadataRegistryContext*) override { ++s_binds; }
  void Draw(UI::MT_Renderer*) override { ++s_draws; }
  void Update(float) override { ++s_updates; }
  // With no target this makes a Counting, not a plain Widget. Rows that a container clones from a
  // Counting template are then counted too; without the override their calls would go unseen.
  UI::Widget* Clone(UI::Widget* target) const override {
    return UI::Widget::Clone(target != nullptr ? target : MemNew<Counting>());
  }
};
int Counting::s_binds = 0, Counting::s_draws = 0, Counting::s_updates = 0;

// Gives a test a list that is already recording: the write manager is locked and a frame begun, so
// a widget can be bound and drawn at once and its vertices read back from the buffer. Commands
// pile up until the next BeginFrame, which is why tests that draw more than once compare against
// an earlier count or index on from the earlier vertices.
class QueryWidgetTest : public UiDataFolderTest {
 protected:
  void SetUp() override {
    UiDataFolderTest::SetUp();
    const KIV::uint32 counts[] = {4096};
    // One manager for each of the three ring slots, with a single buffer of 4096 vertices. The
    // tests lock the one at the current write index, the same slot that GetWriteRenderer records
    // into.
    for (UI::VertexManager& m : managers) ASSERT_TRUE(m.Init(&engine, "UI", counts, 1, 1));
    ASSERT_TRUE(renderer.Init(&engine, "UI", 0, 0, 0, managers));
    // A 64 x 32 page whose "Band" sprite is its right half, "Left" its left half.
    Write("Lib/Band.lib",
          "TXT1\nNumTex\n1\nNumSpr\n2\nszSprite Band\niTexNr 0\naiX 32 64\naiY 0 32\nbRot 0\nEndStruct\n"
          "szSprite Left\niTexNr 0\naiX 0 32\naiY 0 32\nbRot 0\nEndStruct\n");
    WriteDds("Lib/Band/Band00.dds", 64, 32);
    resources = UI::Resources::GetInstance();
    // Resources is reached through GetInstance and shared by the tests, so the texture manager is
    // made here and destroyed in TearDown; otherwise sprites of one test could be found by the
    // next.
    resources->CreateTextureManager(nullptr);
    ASSERT_TRUE(resources->GetTextureManager()->LoadSpriteLibrary("Lib/Band.lib", 4, false));
    // The lock has to come before the first draw: a draw on a manager that is not locked gets no
    // vertices and records nothing.
    managers[UI::MT_Renderer::GetWriteIndex()].Lock();
    renderer.BeginFrame();
    // Points become 10, 20, 30, 40 and Show 1, 1, 1, 0, so the filter [Show=1] finds riders 0 to 2
    // and leaves rider 3 for a test to switch on.
    for (int i = 0; i < 4; ++i) {
      Rider r;
      r.Points = 10 * (i + 1);
      r.Show = i < 3 ? 1 : 0;
      data.riders.PushBack(r);
    }
    KIV::MetadataRegistry::AddEntry("QueryTest", &data, Data::GetMetadata());
    Counting::s_binds = Counting::s_draws = Counting::s_updates = 0;
  }
  void TearDown() override {
    KIV::MetadataRegistry::RemoveEntry("QueryTest");
    // Removed for the tests that register a camera as well as those that don't. The record is a
    // local of the test body, so its entry must not remain for the next test to find.
    KIV::MetadataRegistry::RemoveEntry("Cameras.RaceCameras.CameraData");
    renderer.EndFrame();
    managers[UI::MT_Renderer::GetWriteIndex()].Unlock();
    renderer.DetachVertexManagers();
    resources->DestroyTextureManager();
    UiDataFolderTest::TearDown();
  }
  UI::Renderer& List() { return *renderer.GetWriteRenderer(); }
  // Counts what was recorded since the last BeginFrame, over the whole list. It says nothing about
  // how the vertices are split into commands, so merged and separate draws give the same number.
  int VertexCount() {
    int n = 0;
    for (int c = 0; c < List().GetCommandCount(); ++c) n += static_cast<int>(List().GetCommand(c).vertexCount);
    return n;
  }
  // Vertex i of command c as the replay places it: (stored position, 1) x the command's matrix.
  GVector3 Placed(int c, KIV::uint32 i) {
    const UI::DrawCommand& command = List().GetCommand(c);
    float p[3];
    std::memcpy(p, command.vertexBuffer->GetData() + (command.firstVertex + i) * UI::VertexManager::kVertexSize,
                sizeof p);
    const GMatrix& m = command.transform;
    // Row-vector convention: the translation sits in row 3, so m[3][0] = 7 moves a point by 7
    // along x. The fourth column is left out, as these matrices carry no perspective.
    return {p[0] * m.m[0][0] + p[1] * m.m[1][0] + p[2] * m.m[2][0] + m.m[3][0],
            p[0] * m.m[0][1] + p[1] * m.m[1][1] + p[2] * m.m[2][1] + m.m[3][1],
            p[0] * m.m[0][2] + p[1] * m.m[1][2] + p[2] * m.m[2][2] + m.m[3][2]};
  }
  GColor StoredColour(int c, KIV::uint32 i) {
    const UI::DrawCommand& command = List().GetCommand(c);
    KIV::uint32 argb;
    // The colour is the last of a vertex's 20 bytes: three position floats take bytes 0 to 11, two
    // half-float texture coordinates 12 to 15, the packed colour 16 to 19.
    std::memcpy(&argb, command.vertexBuffer->GetData() + (command.firstVertex + i) * UI::VertexManager::kVertexSize + 16,
                4);
    return GColor::FromArgb(argb);
  }
  // A debug shape of one triangle at the given corners.
  UI::DebugShapeWidget* Triangle(GVector3 a, GVector3 b, GVector3 c, GColor colour = GColor(255, 255, 255, 255)) {
    UI::DebugShapeWidget::ShapeData shape;
    UI::DebugShapeWidget::Triangle t;
    t.Vertices[0] = a;
    t.Vertices[1] = b;
    t.Vertices[2] = c;
    t.Color = colour;
    shape.Triangles.PushBack(t);
    data.shapes.Clear();
    data.shapes.PushBack(shape);
    auto* w = MemNew<UI::DebugShapeWidget>();
    w->DataQuery.SetText("QueryTest/Shapes");
    w->Bind(nullptr);
    return w;
  }

  // Members are destroyed in reverse order, so the renderer goes before the managers and the
  // engine that it was initialised with. Keep that order when adding members.
  KIV::CEngine engine;
  UI::VertexManager managers[3];
  UI::MT_Renderer renderer;
  UI::Resources* resources = nullptr;
  Data data;
};

void ExpectNear(const GVector3& a, const GVector3& b, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

}  // namespace querywidgets

using querywidgets::CameraRecord;
using querywidgets::Counting;
using querywidgets::ExpectNear;
using querywidgets::QueryWidgetTest;
using querywidgets::kPi;

TEST_F(QueryWidgetTest, MetaContainerKeepsItsRowsWhileTheResultsStayAndRebuildsWhenOneChanges) {
  UI::MetaContainer meta;
  // The iterator is the name under which a row finds its own result: the template's path
  // "Row/Points" reads rider 0 in the first row, rider 1 in the second, and so on.
  meta.Iterator = "Row";
  meta.m_Query.SetText("QueryTest/Riders[Show=1]");
  auto* row = MemNew<UI::TextWidget>();
  row->TextQuery.SetText("Row/Points");
  meta.m_pTemplate = row;

  meta.Bind(nullptr);
  ASSERT_EQ(meta.Children.Count(), 3);
  const std::vector<UI::Widget*> first(meta.Children.begin(), meta.Children.end());
  auto text = [&](int k) {
    return std::u16string(static_cast<UI::TextWidget*>(meta.Children[k])->Text.c_str());
  };
  EXPECT_EQ(text(0), u"10");
  EXPECT_EQ(text(2), u"30");

  data.riders[1].Points = 25;
  // The identifier marks the row object itself. Comparing pointers alone would not prove that a
  // row was kept, because a rebuilt row could be allocated at the address of the freed one.
  meta.Children[0]->ID = CObjectId("kept");
  meta.Bind(nullptr);
  EXPECT_EQ(meta.Children[0]->ID, CObjectId("kept"));
  EXPECT_EQ(std::vector<UI::Widget*>(meta.Children.begin(), meta.Children.end()), first) << "same results, same rows";
  EXPECT_EQ(text(1), u"25") << "each row bound again with its own result";

  meta.Children[0]->ID = CObjectId("kept");  // a clone copies no identifier
  // The number of results stays at three (riders 0, 2 and 3 instead of 0, 1 and 2), so the
  // container must notice which results came back, not just how many. The expected texts become
  // 10, 30, 40.
  data.riders[1].Show = 0;  // rider 1 leaves, rider 3 comes in
  data.riders[3].Show = 1;
  meta.Bind(nullptr);
  ASSERT_EQ(meta.Children.Count(), 3);
  EXPECT_TRUE(meta.Children[0]->ID.IsEmpty()) << "every row built again";
  EXPECT_EQ(text(1), u"30");
  EXPECT_EQ(text(2), u"40");
  EXPECT_TRUE(row->Text.IsEmpty()) << "the template itself is never bound";
  EXPECT_EQ(meta.Children[0]->Behaviours.Count(), 0);
}

TEST_F(QueryWidgetTest, MetaContainerWithoutTemplateShowsTheValuesAndAStaticQueryBuildsOnce) {
  UI::MetaContainer meta;
  // The path ends in a property, so the results are numbers rather than riders. With no template
  // set, the container makes a TextWidget for each and shows the value in it.
  meta.m_Query.SetText("QueryTest/Riders[Show=1]/Points");
  meta.DynamicQuery = false;
  meta.Bind(nullptr);
  ASSERT_EQ(meta.Children.Count(), 3);
  auto* text = dynamic_cast<UI::TextWidget*>(meta.Children[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text->Text.c_str()), u"10");
  UI::Widget* built = meta.Children[0];
  // The data now says 99 while the row still shows 10: with DynamicQuery off the second bind
  // neither rebuilds the row nor refreshes its text.
  data.riders[0].Points = 99;
  meta.Bind(nullptr);
  EXPECT_EQ(meta.Children[0], built);
  EXPECT_EQ(std::u16string(text->Text.c_str()), u"10") << "a static query never binds its rows again";

  UI::MetaContainer empty;
  empty.m_Query.SetText("QueryTest/Nothing");
  empty.Bind(nullptr);
  EXPECT_EQ(empty.Children.Count(), 0);
}

TEST_F(QueryWidgetTest, MetaContainerTemplateIsNeverUpdatedOrDrawnAndClonesOwnTheirTemplate) {
  UI::MetaContainer meta;
  meta.Iterator = "Row";
  meta.m_Query.SetText("QueryTest/Riders[Show=1]");
  meta.m_pTemplate = MemNew<Counting>();
  meta.Bind(nullptr);
  EXPECT_EQ(Counting::s_binds, 3) << "three rows bound, the template not";
  meta.Update(0.1f);
  meta.Draw(&renderer);
  EXPECT_EQ(Counting::s_updates, 3);
  EXPECT_EQ(Counting::s_draws, 3);

  // The copy must hold its own template. If both shared one pointer, deleting the copy would free
  // the template that the source needs for its next bind.
  UI::Widget* copy = meta.Clone(nullptr);
  auto* clone = dynamic_cast<UI::MetaContainer*>(copy);
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone->m_pTemplate, meta.m_pTemplate);
  EXPECT_STREQ(clone->m_Query.GetText(), "QueryTest/Riders[Show=1]");
  MemDelete(copy);
  ASSERT_NE(meta.m_pTemplate, nullptr);
  meta.Bind(nullptr);  // the source's template survives the copy's deletion
  EXPECT_EQ(meta.Children.Count(), 3);
}

TEST_F(QueryWidgetTest, ComboShowsItsFirstEntryAndSelectsInsideItsDomain) {
  data.names.PushBack(KIV::GString("A"));
  data.names.PushBack(KIV::GString("B"));
  UI::ComboWidget combo;
  combo.DomainQuery.SetText("QueryTest/Names");
  combo.Bind(nullptr);
  EXPECT_EQ(std::u16string(combo.Text.c_str()), u"A");
  // The domain was taken at the first bind, so it stays at A and B although the data now has three
  // names. Select(2) below is therefore out of range, and the combo keeps entry 1.
  data.names.PushBack(KIV::GString("C"));
  combo.Bind(nullptr);
  EXPECT_EQ(combo.Domain.Count(), 2) << "not queried again";
  combo.Select(1);
  EXPECT_EQ(std::u16string(combo.Text.c_str()), u"B");
  combo.Select(2);
  combo.Select(-1);
  EXPECT_EQ(combo.GetSelected(), 1) << "outside the domain nothing changes";
  EXPECT_EQ(std::u16string(combo.Text.c_str()), u"B");

  UI::ComboWidget none;
  none.DomainQuery.SetText("QueryTest/Nothing");
  // Stale text is set first so that the test can tell a cleared text from one that was never
  // filled: binding to an empty domain has to wipe it.
  none.SetText("old");
  none.Bind(nullptr);
  EXPECT_TRUE(none.Text.IsEmpty());

  UI::Widget* copy = combo.Clone(nullptr);
  auto* c = dynamic_cast<UI::ComboWidget*>(copy);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Domain.Count(), 2);
  EXPECT_EQ(c->GetSelected(), 1);
  EXPECT_TRUE(c->Text.IsEmpty()) << "the text widget's own fields are not copied";
  MemDelete(copy);
}

TEST_F(QueryWidgetTest, TransformTurnsChildrenAboutItsPivotAndTintsTheWholeTree) {
  UI::TransformWidget turn;
  turn.Position = {100, 0, 0};
  turn.Pivot = {10, -10, 0};
  turn.Z_Angle = kPi / 2;
  turn.Color = GColor(128, 255, 255, 255);
  auto* inner = MemNew<UI::Container>();
  inner->AddChild(Triangle({10, -10, 0}, {0, 0, 0}, {20, 0, 0}, GColor(200, 100, 255, 255)));
  turn.AddChild(inner);
  // The depth is compared with its value before the draw rather than with 0, because BeginFrame
  // already leaves an identity on the matrix stack.
  const int depth = List().GetMatrixDepth();
  turn.Draw(&renderer);
  ASSERT_EQ(List().GetCommandCount(), 1);
  // A point p lands at Position + Pivot + R(p - Pivot), where the quarter turn R takes (x, y) to
  // (-y, x). For the origin, p - Pivot is (-10, 10), which turns to (-10, -10); adding (110, -10)
  // gives (100, -20).
  ExpectNear(Placed(0, 0), {110, -10, 0}, "a point at the pivot stays");
  ExpectNear(Placed(0, 1), {100, -20, 0}, "the origin turns a quarter about the pivot");
  ExpectNear(Placed(0, 2), {100, 0, 0}, "(20, 0) turns to (0, 0)");
  // Channels are multiplied and divided by 256, rounding down: 200 x 128 / 256 = 100, 100 x 255 /
  // 256 = 99, 255 x 255 / 256 = 254. A white tint thus still lowers 255 to 254.
  EXPECT_EQ(StoredColour(0, 0), GColor(100, 99, 254, 254)) << "tinted through the nested container";
  EXPECT_EQ(List().GetColorDepth(), 0);
  EXPECT_EQ(List().GetMatrixDepth(), depth);

  UI::Container plain;
  // An all-zero colour would turn the triangle to (0, 0, 0, 0) if a plain container applied it, so
  // the unchanged result below is clear proof that it does not.
  plain.Color = GColor(0, 0, 0, 0);
  plain.AddChild(Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, GColor(200, 100, 255, 255)));
  plain.Draw(&renderer);
  EXPECT_EQ(StoredColour(1, 0), GColor(200, 100, 255, 255)) << "a plain container does not tint";

  UI::Widget* copy = turn.Clone(nullptr);
  auto* t = static_cast<UI::TransformWidget*>(copy);
  EXPECT_FLOAT_EQ(t->Z_Angle, 0.0f);
  // For a quarter turn m[0][1] is sin(pi / 2) = 1. The copy keeps the turned matrix although its
  // Z_Angle reads 0, so the angle of a clone does not tell how it is turned.
  EXPECT_FLOAT_EQ(t->GetRotation().m[0][1], 1.0f) << "the rotation is copied, the angles are not";
  MemDelete(copy);
}

TEST_F(QueryWidgetTest, DebugShapesKeepTheirFirstBindAndDrawTheTrianglesAsTheyAre) {
  UI::DebugShapeWidget* shapes = Triangle({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, GColor(1, 2, 3, 255));
  shapes->Draw(&renderer);
  ASSERT_EQ(VertexCount(), 3);
  ExpectNear(Placed(0, 2), {7, 8, 9}, "page coordinates");
  EXPECT_EQ(List().GetCommand(0).texture, nullptr);

  data.shapes[0].Triangles[0].Vertices[2] = {0, 0, 0};  // read afresh at each draw
  UI::DebugShapeWidget::ShapeData more;
  more.Triangles.PushBack(data.shapes[0].Triangles[0]);
  shapes->DataQuery.SetText("QueryTest/Nothing");
  shapes->Bind(nullptr);
  EXPECT_EQ(shapes->GetShapeCount(), 1) << "the shapes of the first bind stay";
  shapes->Draw(&renderer);
  // The second draw has the same texture and matrix, so it joins command 0 as vertices 3 to 5;
  // number 5 is the third corner, the one moved to the origin.
  ExpectNear(Placed(0, 5), {0, 0, 0}, "changed triangle");
  MemDelete(shapes);

  UI::DebugShapeWidget wrong;
  // The path resolves, but to riders. The widget has to check the class of the results before
  // using them as shapes, and here it keeps none.
  wrong.DataQuery.SetText("QueryTest/Riders");  // records of another class
  wrong.Bind(nullptr);
  EXPECT_EQ(wrong.GetShapeCount(), 0);
}

TEST_F(QueryWidgetTest, SplineBandFadesClampsItsOffsetsAndCastsItsShadowOnTheGround) {
  struct Case {
    KIV::uint32 j, n, f;
    int alpha;
  } const fades[] = {{0, 8, 3, 0}, {1, 8, 3, 85}, {2, 8, 3, 170}, {3, 8, 3, 255}, {5, 8, 3, 255},
                     {6, 8, 3, 170}, {7, 8, 3, 85}, {4, 8, 0, 255}, {1, 2, 5, 51}};
  for (const Case& c : fades) EXPECT_EQ(UI::SplineWidget::FadeAlpha(c.j, c.n, c.f), c.alpha) << c.j << "/" << c.n;

  // The samples lie at heights 2, 3, 4 and depths 0, 10, 20, so an expected position shows at once
  // which sample a vertex was placed on. Left and Right differ so that widening the wrong side
  // would show.
  for (int j = 0; j < 3; ++j) {
    UI::SplineWidget::SplineData s;
    s.Matrix = GMatrix::IDENTITY;
    s.Matrix.m[3][1] = 2.0f + j;
    s.Matrix.m[3][2] = 10.0f * j;
    s.Left = 2.0f;
    s.Right = 1.0f;
    data.samples.PushBack(s);
  }
  UI::SplineWidget band;
  band.DataQuery.SetText("QueryTest/Samples");
  band.Shadow = true;
  band.Bitmap = CObjectId("Band");
  band.Vertices.PushBack({-1, 0, 0});
  band.Vertices.PushBack({1, 0, 0});
  band.Vertices.PushBack({1, 1, 0});
  band.VertexOffset.PushBack(0);
  band.VertexOffset.PushBack(1);  // the third vertex gets 0
  band.UVs.PushBack({1, 1});
  band.Color = GColor(255, 0, 0, 255);
  band.Bind(nullptr);
  ASSERT_EQ(band.GetSampleCount(), 3);
  ASSERT_NE(band.GetSprite(), nullptr);
  band.Draw(&renderer);
  // Three samples give three segments of three vertices for each pass. Numbers 0 to 8 are the
  // shadow and 9 to 17 the band, so segment s of the band starts at 9 + 3s.
  ASSERT_EQ(VertexCount(), 18) << "three shadow segments, then three band segments";
  ExpectNear(Placed(0, 0), {-1, 0, 0}, "shadow flat at y 0 under a band above the ground");
  ExpectNear(Placed(0, 1), {1, 0, 10}, "shadow vertex on the next sample");
  ExpectNear(Placed(0, 7), {1, 0, 20}, "offset past the last sample stays on the last");
  // The band's left vertex moves from x = -1 to -1 x 2 = -2, while the shadow's above stays at -1.
  // The second vertex has offset 1 and so takes its height from sample 1 (3, not 2).
  ExpectNear(Placed(0, 9), {-2, 2, 0}, "left side widened by Left");
  ExpectNear(Placed(0, 10), {1, 3, 10});
  ExpectNear(Placed(0, 11), {1, 3, 0});
  // Vertex 16 is the second one of segment 2. Its offset of 1 asks for sample 3, which does not
  // exist, so it is held at sample 2: height 4, depth 20.
  ExpectNear(Placed(0, 16), {1, 4, 20}, "the last segment's carried vertex stays on the last sample");
  EXPECT_EQ(StoredColour(0, 0), GColor(0, 0, 0, 255));
  EXPECT_EQ(StoredColour(0, 9), GColor(255, 0, 0, 255)) << "band colour";
  EXPECT_NE(List().GetCommand(0).texture, nullptr);

  UI::SplineWidget unknown;
  unknown.DataQuery.SetText("QueryTest/Samples");
  unknown.Bitmap = CObjectId("NoSuchSprite");
  unknown.Vertices.PushBack({0, 0, 0});
  unknown.Bind(nullptr);
  const int before = VertexCount();
  unknown.Draw(&renderer);
  EXPECT_EQ(VertexCount(), before) << "a band without its sprite draws nothing";
}

// Without the device's logs the band places no vertex (nobody reads the bytes) but records the same
// commands: shadow and band passes, drawn together or one segment at a time.
TEST_F(QueryWidgetTest, SplineBandWithoutDeviceLogsRecordsTheSameCommands) {
  for (int j = 0; j < 3; ++j) {
    UI::SplineWidget::SplineData s;
    s.Matrix = GMatrix::IDENTITY;
    s.Matrix.m[3][2] = 10.0f * j;
    s.Left = s.Right = 1.0f;
    data.samples.PushBack(s);
  }
  struct Recorded {
    KIV::uint32 first, count;
    KIV::ITexture* texture;
    const KIV::IVertexBuffer* buffer;
  };
  for (const bool shadow : {false, true}) {
    UI::SplineWidget band;
    band.DataQuery.SetText("QueryTest/Samples");
    band.Shadow = shadow;
    band.Bitmap = CObjectId("Band");
    for (int k = 0; k < 3; ++k) {
      band.Vertices.PushBack({static_cast<float>(k), 0, 0});
      band.VertexOffset.PushBack(k);
    }
    band.Bind(nullptr);
    std::vector<Recorded> drawn[2];
    for (const bool kept : {true, false}) {
      // The setting is changed before the lock, because it is the lock that decides whether vertex
      // bytes are written. Locking again also hands out vertices from the start of the buffer, so
      // both passes can be expected to begin at the same first vertex.
      KIV::CRenderDevice::SetLogsKept(kept);
      UI::VertexManager& manager = managers[UI::MT_Renderer::GetWriteIndex()];
      manager.Lock();
      renderer.BeginFrame();
      EXPECT_EQ(renderer.WritesVertexBytes(), kept);
      band.Draw(&renderer);
      for (int c = 0; c < List().GetCommandCount(); ++c) {
        const UI::DrawCommand& command = List().GetCommand(c);
        // The fields are copied out because the BeginFrame of the second pass clears the commands.
        drawn[kept ? 0 : 1].push_back({command.firstVertex, command.vertexCount, command.texture, command.vertexBuffer});
      }
    }
    // The setting is static and reaches beyond this test, so it is put back before the assertions,
    // which may leave the function early.
    KIV::CRenderDevice::SetLogsKept(true);
    ASSERT_EQ(drawn[0].size(), drawn[1].size()) << "shadow " << shadow;
    ASSERT_FALSE(drawn[0].empty());
    for (size_t c = 0; c < drawn[0].size(); ++c) {
      EXPECT_EQ(drawn[0][c].first, drawn[1][c].first) << c;
      EXPECT_EQ(drawn[0][c].count, drawn[1][c].count) << c;
      EXPECT_EQ(drawn[0][c].texture, drawn[1][c].texture) << c;
      EXPECT_EQ(drawn[0][c].buffer, drawn[1][c].buffer) << c;
    }
    // Nine vertices a pass (three segments of three), so 18 with the shadow.
    EXPECT_EQ(VertexCount(), (shadow ? 2 : 1) * 9);
  }
  // The last frame was locked with the logs off. Locking again gives the fixture a frame that
  // writes its bytes, which TearDown then ends and unlocks.
  managers[UI::MT_Renderer::GetWriteIndex()].Lock();
  renderer.BeginFrame();
}

// The band's texture coordinates are its UVs mapped into its sprite, made at the bind that finds the
// sprite: a new bitmap maps them again, and a vertex without a UV gets the sprite's corner (0, 0).
TEST_F(QueryWidgetTest, SplineBandTextureCoordinatesFollowItsBitmap) {
  UI::SplineWidget::SplineData s;
  s.Matrix = GMatrix::IDENTITY;
  s.Left = s.Right = 1.0f;
  // A single sample still gives one segment, so the draw has exactly three vertices to compare.
  data.samples.PushBack(s);
  UI::SplineWidget band;
  band.DataQuery.SetText("QueryTest/Samples");
  for (int k = 0; k < 3; ++k) {
    band.Vertices.PushBack({static_cast<float>(k), 0, 0});
    band.VertexOffset.PushBack(0);
  }
  band.UVs.PushBack({0, 0});
  band.UVs.PushBack({1, 1});
  const struct {
    const char* bitmap;
    float u[3], v[3];
  } steps[] = {
      {"Band", {0.5f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.0f}},
      {"Left", {0.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f}},
      {"Band", {0.5f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.0f}},
  };
  for (const auto& step : steps) {
    band.Bitmap = CObjectId(step.bitmap);
    band.Bind(nullptr);
    renderer.BeginFrame();
    band.Draw(&renderer);
    ASSERT_EQ(VertexCount(), 3) << step.bitmap;
    const UI::DrawCommand& command = List().GetCommand(0);
    for (KIV::uint32 k = 0; k < 3; ++k) {
      KIV::uint16 st[2];
      std::memcpy(st, command.vertexBuffer->GetData() + (command.firstVertex + k) * UI::VertexManager::kVertexSize + 12,
                  sizeof st);
      // An exact comparison is fine here, since 0, 0.5 and 1 have exact half-float forms.
      EXPECT_EQ(HalfToFloat(st[0]), step.u[k]) << step.bitmap << " vertex " << k;
      EXPECT_EQ(HalfToFloat(st[1]), step.v[k]) << step.bitmap << " vertex " << k;
    }
  }
}

TEST_F(QueryWidgetTest, MarkersRaiseTheirApexSkipTheInvisibleAndDrawInEveryViewportByDefault) {
  UI::SplineHelperWidget::SplineHelperData marker;
  marker.Matrix.m[3][0] = 5.0f;
  marker.Color = {1.0f, 0.5f, 0.0f, 1.0f};
  marker.Height = 2.0f;
  data.markers.PushBack(marker);
  marker.Color.w = 0.0f;
  data.markers.PushBack(marker);
  UI::SplineHelperWidget helpers;
  helpers.DataQuery.SetText("QueryTest/Markers");
  helpers.Bind(nullptr);
  EXPECT_EQ(helpers.GetViewportMask(), 255u);
  helpers.Draw(&renderer);
  // A visible marker takes 21 vertices, seven triangles. Two markers were queried, so 42 would
  // mean that the transparent one was drawn as well.
  ASSERT_EQ(VertexCount(), 21) << "the marker with alpha 0 is skipped";
  for (int k : {7, 10, 16}) ExpectNear(Placed(0, k), {5, 3, 0.5f}, "apex at Height + 1");
  ExpectNear(Placed(0, 1), {5.5f, -0.5f, -0.5f}, "base corner");
  // The marker's float channels are scaled by 255 and cut off, not rounded: 0.5 x 255 = 127.5
  // becomes 127.
  EXPECT_EQ(StoredColour(0, 0), GColor(255, 127, 0, 255));

  UI::SplineHelperWidget screened;
  screened.ScreenQuery.SetText("QueryTest/Screen");
  screened.Bind(nullptr);
  // The queried screen number selects one bit: screen 1 gives 1 << 1 = 2. Without a ScreenQuery
  // the mask stays at 255, which has the bits of all eight viewports set.
  EXPECT_EQ(screened.GetViewportMask(), 2u);
}

TEST_F(QueryWidgetTest, AnchorFadesWithCameraDistance) {
  CameraRecord camera;
  KIV::MetadataRegistry::AddEntry("Cameras.RaceCameras.CameraData", &camera, CameraRecord::GetMetadata());
  struct Case {
    float d;
    int alpha;  // -1: nothing drawn
  } const cases[] = {{4, -1}, {5, -1}, {7.5f, 127}, {30, 255}, {55, 127}, {60, -1}};
  for (const Case& c : cases) {
    UI::MatrixAnchorWidget anchor;
    anchor.TargetPositionQuery.SetText("QueryTest/Position");
    anchor.FadeInMinDistance = 5;
    anchor.FadeInMaxDistance = 10;
    anchor.FadeOutMinDistance = 50;
    anchor.FadeOutMaxDistance = 60;
    anchor.AddChild(Triangle({0, 0, 0}, {1, 0, 0}, {0, -1, 0}));
    anchor.Children[0]->Size = {1, 1, 0};
    data.position = {0, 0, c.d};
    anchor.Bind(nullptr);
    ASSERT_NE(anchor.GetTargetPosition(), nullptr);
    const int before = VertexCount();
    anchor.Draw(&renderer);
    // The anchor points at the registered record's own matrix and does not copy it, so the record
    // must live as long as anchors are drawn with it.
    EXPECT_EQ(anchor.GetCameraMatrix(), &camera.Transformation);
    if (c.alpha < 0) {
      EXPECT_EQ(VertexCount(), before) << c.d;
    } else {
      EXPECT_EQ(VertexCount(), before + 3) << c.d;
      EXPECT_EQ(anchor.GetLastAlpha(), c.alpha) << c.d;
    }
  }
}

TEST_F(QueryWidgetTest, AnchorScalesToItsSizeOffsetsByTheChildAndRestoresTheProjection) {
  struct Case {
    GVector3 size, child;
    float scale;
  } const cases[] = {{{2, 0, 0}, {400, 30, 0}, 0.005f}, {{0, 1, 0}, {400, 50, 0}, 0.02f}};
  for (const Case& c : cases) {
    UI::MatrixAnchorWidget anchor;
    anchor.TargetName = "QueryTest/Target";
    anchor.Size = c.size;
    anchor.DynamicSize = false;
    anchor.AddChild(Triangle({0, 0, 0}, {1, 0, 0}, {0, -1, 0}));
    anchor.Children[0]->Size = c.child;
    anchor.RelativeOffset = {0, 1, 0};
    data.target = GMatrix::IDENTITY;
    data.target.m[3][0] = 7.0f;
    anchor.Bind(nullptr);
    ASSERT_EQ(anchor.GetTargetMatrix(), &data.target);
    anchor.Draw(&renderer);
    const GMatrix& frame = anchor.GetLastFrame();
    // No camera: the target faces +z, the widget is turned half a turn to face back along it.
    EXPECT_NEAR(frame.m[0][0], -c.scale, 1e-6f);
    EXPECT_NEAR(frame.m[1][1], c.scale, 1e-6f);
    EXPECT_NEAR(frame.m[3][0], 7.0f, 1e-5f);
    // RelativeOffset counts in child sizes, not in world units: 1 x 30 x 0.005 = 0.15 in the first
    // case and 1 x 50 x 0.02 = 1 in the second.
    EXPECT_NEAR(frame.m[3][1], c.child.y * c.scale, 1e-5f) << "one scaled child height up";
    EXPECT_EQ(anchor.GetLastAlpha(), 255) << "no camera, no fade";
  }

  UI::MatrixAnchorWidget fov;
  fov.TargetPositionQuery.SetText("QueryTest/Position");
  fov.ForcedFov = 0.3f;
  fov.Size = {1, 0, 0};
  fov.AddChild(Triangle({0, 0, 0}, {1, 0, 0}, {0, -1, 0}));
  fov.Children[0]->Size = {1, 1, 0};
  fov.Bind(nullptr);
  const int first = List().GetCommandCount();
  const int depth = List().GetMatrixDepth();
  fov.Draw(&renderer);
  // A forced field of view wraps the children in two state commands: one sets it, carrying the
  // angle in transform.m[3][0], and one restores the projection. Without the second, whatever is
  // drawn after the anchor would keep the forced angle.
  ASSERT_EQ(List().GetCommandCount(), first + 3);
  EXPECT_EQ(List().GetCommand(first).kind, UI::kDrawSetFieldOfView);
  EXPECT_FLOAT_EQ(List().GetCommand(first).transform.m[3][0], 0.3f);
  EXPECT_EQ(List().GetCommand(first + 1).kind, UI::kDrawTriangleList);
  EXPECT_EQ(List().GetCommand(first + 2).kind, UI::kDrawRestoreProjection);
  EXPECT_EQ(List().GetMatrixDepth(), depth);

  UI::MatrixAnchorWidget lost;
  lost.TargetName = "QueryTest/Nowhere";
  lost.AddChild(Triangle({0, 0, 0}, {1, 0, 0}, {0, -1, 0}));
  lost.Bind(nullptr);
  const int count = VertexCount();
  lost.Draw(&renderer);
  EXPECT_EQ(VertexCount(), count) << "without a target nothing is drawn";
}

TEST_F(QueryWidgetTest, AnchorTurnsToTheCameraOrTheTargetAndFollowsItsDeltaOffset) {
  CameraRecord camera;
  // Row 2 is the viewing direction. The first two cases use an unturned target, so a result along
  // x in the first can come from the camera alone, and its absence in the second shows that the
  // camera was ignored.
  camera.Transformation.m[2][0] = 1.0f;  // looking along +x
  camera.Transformation.m[2][2] = 0.0f;
  KIV::MetadataRegistry::AddEntry("Cameras.RaceCameras.CameraData", &camera, CameraRecord::GetMetadata());
  // Row 0 and row 2 of the drawn frame (scale 1) for each way of turning.
  struct Case {
    bool lookAtCamera, alignUp;
    GVector3 row0, row2;
  } const cases[] = {
      {true, true, {0, 0, 1}, {-1, 0, 0}},   // about y by atan2(1, 0) + pi: facing back at the camera
      {false, true, {-1, 0, 0}, {0, 0, -1}}, // the target's own z (+z) turned half a turn
      {false, false, {0, 0, 1}, {-1, 0, 0}}, // the target frame (facing +x) turned half a turn about its up axis
  };
  for (const Case& c : cases) {
    data.target = GMatrix::IDENTITY;
    data.target.m[0][0] = 0.0f;  // the target turned a quarter: x -> -z, z -> x
    data.target.m[0][2] = -1.0f;
    data.target.m[2][0] = 1.0f;
    data.target.m[2][2] = 0.0f;
    if (c.alignUp) data.target = GMatrix::IDENTITY;
    UI::MatrixAnchorWidget anchor;
    anchor.TargetName = "QueryTest/Target";
    anchor.LookAtCamera = c.lookAtCamera;
    anchor.AlignUpToWorld = c.alignUp;
    // Size 1 over a child of width 1 gives scale 1, so the rows of the frame are unit vectors and
    // can be compared with the table directly.
    anchor.Size = {1, 0, 0};
    anchor.DynamicSize = false;
    anchor.AddChild(Triangle({0, 0, 0}, {1, 0, 0}, {0, -1, 0}));
    anchor.Children[0]->Size = {1, 1, 0};
    anchor.Bind(nullptr);
    anchor.Draw(&renderer);
    const GMatrix& f = anchor.GetLastFrame();
    ExpectNear({f.m[0][0], f.m[0][1], f.m[0][2]}, c.row0, "row 0");
    ExpectNear({f.m[2][0], f.m[2][1], f.m[2][2]}, c.row2, "row 2");
  }

  UI::MatrixAnchorWidget follow;
  follow.TargetPositionQuery.SetText("QueryTest/Position");
  follow.DeltaOffsetQuery.SetText("QueryTest/Delta");
  follow.Size = {1, 0, 0};
  follow.AddChild(Triangle({0, 0, 0}, {1, 0, 0}, {0, -1, 0}));
  follow.Children[0]->Size = {1, 1, 0};
  data.position = {0, 0, 0};
  // The target stays at the origin, so the height of the frame is the delta alone. The second
  // value differs from the first to show that a later bind reads it again instead of keeping or
  // adding to the old one.
  data.delta = {0, 2, 0};
  follow.Bind(nullptr);
  follow.Draw(&renderer);
  EXPECT_NEAR(follow.GetLastFrame().m[3][1], 2.0f, 1e-5f);
  data.delta = {0, 5, 0};
  follow.Bind(nullptr);
  follow.Draw(&renderer);
  EXPECT_NEAR(follow.GetLastFrame().m[3][1], 5.0f, 1e-5f) << "the delta follows its query at every bind";
}
