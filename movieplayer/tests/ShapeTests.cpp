// Shapes: tessellation of fills and lines, meshes and their drawing, geometric queries and the
// DefineShape reader.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "DrawTestSupport.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/VertexBuffer.h"
#include "movieplayer/characters/ZL_ZShape.h"
#include "movieplayer/characters/ZL_ZTessellation.h"
#include "movieplayer/parser/ZL_ZBinShape.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "ui/textures/SpriteEntry.h"

namespace {

using KIV::GVector2;

// Negative `fill0` or `line` leaves that style unset in the record, while 0 is written as an
// explicit style number. A move to (0, 0) can't be expressed: with both coordinates zero
// `m_bHasMove` stays 0, which is why the squares here start at points such as (1, 1).
CZL_ZStyleChangeRecord* Style(float x, float y, int fill0, int line = -1) {
  auto* s = new CZL_ZStyleChangeRecord();
  s->m_bHasMove = x != 0.0f || y != 0.0f ? 1 : 0;
  s->m_fMoveX = x;
  s->m_fMoveY = y;
  if (fill0 >= 0) {
    s->m_bHasFill0 = 1;
    s->m_uFill0 = static_cast<KIV::uint16>(fill0);
  }
  if (line >= 0) {
    s->m_bHasLine = 1;
    s->m_uLine = static_cast<KIV::uint16>(line);
  }
  return s;
}

FillStyle Solid(KIV::uint32 argb) {
  FillStyle f;
  f.type = FillStyle::kSolid;
  f.colour = argb;
  return f;
}

// A shape of the records, with the fill and line styles given (owned by the caller's test).
struct ShapeBuilder {
  // Raw pointers that `Build` hands to the shape; the builder itself never deletes them, so
  // records added without a later `Build` leak.
  std::vector<CZL_ZShapeRecord*> records;
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  ShapeBuilder& Add(CZL_ZShapeRecord* r) {
    records.push_back(r);
    return *this;
  }
  // Four edges from the pen, back to it.
  ShapeBuilder& Square(float side) {
    // Edges are offsets from the pen, not absolute points: after a move to (5, 5), a side of 10
    // visits (15, 5), (15, 15), (5, 15) and returns to (5, 5).
    Add(new CZL_ZStraightEdgeRecord(side, 0));
    Add(new CZL_ZStraightEdgeRecord(0, side));
    Add(new CZL_ZStraightEdgeRecord(-side, 0));
    return Add(new CZL_ZStraightEdgeRecord(0, -side));
  }
  // Call once per builder: the fills are moved out, and a second call would give the same record
  // pointers to another shape. Each array is created with its size before its entries are set.
  std::unique_ptr<CZL_ZShape> Build() {
    auto shape = std::make_unique<CZL_ZShape>(nullptr, 1);
    shape->CreateFillStyle(static_cast<KIV::uint16>(fills.size()));
    // Styles and records are numbered from 1, so `Style(x, y, 1)` selects `fills[0]`.
    for (size_t i = 0; i < fills.size(); ++i) shape->SetFillStyle(static_cast<KIV::uint16>(i + 1), std::move(fills[i]));
    shape->CreateLineStyle(static_cast<KIV::uint16>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) shape->SetLineStyle(static_cast<KIV::uint16>(i + 1), lines[i]);
    shape->CreateShapeArray(static_cast<KIV::uint16>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) shape->SetShapeRecord(static_cast<KIV::uint16>(i + 1), records[i]);
    return shape;
  }
};

// ---- tessellation ------------------------------------------------------------------------------

TEST(Tessellation, ASquareOfFourEdgesClosesIntoTwoTriangles) {
  ShapeBuilder b;
  b.fills.push_back(Solid(0xFF112233));
  b.Add(Style(5, 5, 1)).Square(10);
  auto shape = b.Build();
  shape->Init();
  ASSERT_EQ(shape->GetFillMeshCount(), 1);
  const ShapeMesh& mesh = shape->GetFillMesh(0);
  // Vertices aren't shared between triangles, so two triangles take 2 * 3 = 6. The last edge ends
  // on the starting point, which must not count as a fifth corner.
  EXPECT_EQ(mesh.GetVertexCount(), 6u);
  // The style packs its colour as ARGB, while `GColor` takes red, green, blue, alpha; 0xFF112233
  // therefore becomes (0x11, 0x22, 0x33, 0xFF).
  EXPECT_EQ(mesh.GetColors()[0], KIV::GColor(0x11, 0x22, 0x33, 0xFF));
  EXPECT_TRUE(shape->HasMergedMesh());
  EXPECT_EQ(shape->GetRecordCount(), 0);  // the records are freed once tessellated
}

TEST(Tessellation, AStyleChangeWithoutEdgesMakesNoEmptyPath) {
  ShapeBuilder b;
  b.fills.push_back(Solid(0xFF0000FF));
  b.fills.push_back(Solid(0xFF00FF00));
  b.Add(Style(1, 1, 1)).Add(Style(20, 20, 2)).Square(4);
  auto shape = b.Build();
  // The paths are built directly, without `Init`, because `Init` would free the records they are
  // made from. The count only sizes the array; the return value of `BuildFillPaths` tells how many
  // entries were filled.
  const int counted = shape->CountFillPaths();
  std::vector<FillPath> paths(static_cast<size_t>(counted));
  EXPECT_EQ(shape->BuildFillPaths(paths.data(), counted), 1);
  // The style at (1, 1) is replaced before it has an edge, so the first path stored is the square
  // with the second fill. Its four edges give four points, with no repeated closing point.
  EXPECT_EQ(paths[0].points.Count(), 4);
  EXPECT_EQ(paths[0].colours[0], 0xFF00FF00u);
}

TEST(Tessellation, CurvesFlattenUntilTheirControlPointIsNearTheChord) {
  // The anchor is relative to the control point, which is relative to the start: (5, 1) then (5,
  // -1) ends at (10, 0). `points` works as a flag, where 1 asks for exactly one point and 0 for
  // more than one.
  struct Case {
    GVector2 control, anchor;
    int points;
  };
  const Case cases[] = {
      {{5, 1}, {5, -1}, 1},    // control 1 away from the chord: the end point only
      {{5, 20}, {5, -20}, 0},  // far: subdivided (more than one point)
  };
  for (const Case& c : cases) {
    QuadCurve curve;
    curve.Set(GVector2{0, 0}, c.control, c.anchor);
    ZPathArray<GVector2> out(8);
    QuadCurve::Flatten(curve, out, ZTessellation::kCurveTolerance);
    if (c.points == 1) {
      // `Flatten` doesn't append the start point, so a curve that needs no subdivision adds just
      // its end.
      EXPECT_EQ(out.Count(), 1);
    } else {
      EXPECT_GT(out.Count(), 1);
    }
    EXPECT_FLOAT_EQ(out.Last().x, 10.0f);
    EXPECT_FLOAT_EQ(out.Last().y, 0.0f);
  }
}

TEST(Tessellation, ASelfCrossingPolygonStopsWithTheTrianglesFound) {
  // A bow tie with a spike: not simple.
  const GVector2 points[] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {-5, 5}};
  KIV::CGrowableArray<int> out;
  EXPECT_FALSE(EarClipTriangulate(points, 5, out));
  EXPECT_EQ(out.Count() % 3, 0);
  // Five corners would need three triangles, or 9 indices. Fewer than 9, and a multiple of 3,
  // shows that clipping stopped early but left only whole triangles in the output.
  EXPECT_LT(out.Count(), 9);
  const GVector2 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  KIV::CGrowableArray<int> ok;
  EXPECT_TRUE(EarClipTriangulate(square, 4, ok));
  EXPECT_EQ(ok.Count(), 6);
  // Two points can't form a triangle, so the call reports failure.
  EXPECT_FALSE(EarClipTriangulate(square, 2, ok));
}

TEST(Tessellation, AHorizontalLineOfWidthThreeWidensToItsStrip) {
  LinePath path;
  path.points.Append(GVector2{0, 0});
  path.points.Append(GVector2{10, 0});
  WidenPolyline(LineStyle{0xFFFFFFFF, 3}, path);
  ASSERT_EQ(path.points.Count(), 4);
  // Each input point becomes two neighbouring output points, one per side, written back into the
  // same path. An odd width is split in whole units: 3 gives 1 on one side and 2 on the other, so
  // the strip runs from y = 1 to y = -2.
  const GVector2 expected[] = {{0, 1}, {0, -2}, {10, 1}, {10, -2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(path.points[i].x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(path.points[i].y, expected[i].y) << i;
  }
  // A corner is mitred: the offset of (10, 0) between a right and a downward segment is diagonal.
  LinePath corner;
  for (GVector2 p : {GVector2{0, 0}, GVector2{10, 0}, GVector2{10, 10}}) corner.points.Append(p);
  WidenPolyline(LineStyle{0, 2}, corner);
  ASSERT_EQ(corner.points.Count(), 6);
  // Output points 2 and 3 belong to input point 1, the corner. With a half width of 1, (9, 1) lies
  // 1 away from both y = 0 and x = 10, so both segments keep their width through the bend.
  EXPECT_FLOAT_EQ(corner.points[2].x, 9.0f);
  EXPECT_FLOAT_EQ(corner.points[2].y, 1.0f);
  // Paths longer than 1,024 points are cut before widening.
  LinePath longPath;
  for (int i = 0; i < 1500; ++i) longPath.points.Append(GVector2{static_cast<float>(i), 0});
  WidenPolyline(LineStyle{0, 2}, longPath);
  // Of the 1,500 points 1,024 remain, and each yields two: 2,048.
  EXPECT_EQ(longPath.points.Count(), 2048);
}

TEST(Tessellation, GradientsColourByRatio) {
  CZL_ZGradient empty;
  EXPECT_EQ(empty.GetColorAt(100), 0u);  // no records: transparent black
  FillStyle linear;
  linear.type = FillStyle::kLinearGradient;
  linear.gradient = new CZL_ZGradient();
  linear.gradient->SetNumber(2);
  linear.gradient->GetRecords()[0] = {0, 0x00000000u};
  linear.gradient->GetRecords()[1] = {255, 0xFF0000FFu};
  // The number of records can be set once. The refused call must leave the two records in place,
  // since the lookups below still use them.
  EXPECT_FALSE(linear.gradient->SetNumber(3));
  FillPath path;
  // The y of 7 must have no influence: a linear gradient takes its position from x.
  path.Append(GVector2{0, 7});  // t = 0: ratio 127
  ApplyFillStyle(&linear, path);
  // Ratio 127 between 0 and 255 would give exactly 127 (0x7F) per channel; the expected 0x7E is
  // one lower, so this check is sensitive to how the interpolation rounds.
  EXPECT_EQ(path.colours[0], 0x7E00007Eu);
  EXPECT_EQ(linear.gradient->GetColorAt(255), 0xFF0000FFu);
  EXPECT_EQ(linear.gradient->GetColorAt(0), 0u);
}

// ---- meshes and drawing ------------------------------------------------------------------------

class ShapeDrawTest : public movietest::DrawTest {
 protected:
  // The base class goes first because the textures come from the default render device.
  // `Update(0.0f)` has to run before `RootAt`, as the placed object is looked up only after the
  // movie has advanced to its first frame.
  void SetUp() override {
    DrawTest::SetUp();
    KIV::CRenderDevice* device = KIV::CRenderDevice::GetDefault();
    for (int i = 0; i < 2; ++i) {
      m_textures[i] = device->CreateTexture(0, i == 0 ? "A" : "B", 64, 64, 1, 0, 0);
      // Both entries use the same rectangle, so tests that swap them vary the texture alone. It
      // ends at 0.5 rather than 1, which makes mapped coordinates differ from the unmapped ones.
      m_entries[i] = std::make_unique<UI::SpriteEntry>(KIV::CObjectId(i == 0 ? "A" : "B"), m_textures[i],
                                                       GVector2{0.0f, 0.0f}, GVector2{0.5f, 0.5f}, false, false);
    }
    m_file = Open("movie 0 0 100 100 fps 30\nsprite 1\nshow\nendsprite\nplace 1 1\nshow\n");
    ASSERT_NE(m_file, nullptr);
    ASSERT_TRUE(m_file->Update(0.0f));
    m_object = RootAt(m_file, 1);
    ASSERT_NE(m_object, nullptr);
  }
  // Undoes `SetUp` in reverse: the entries refer to the textures and go first, then the textures,
  // then the base class.
  void TearDown() override {
    m_entries[0].reset();
    m_entries[1].reset();
    for (KIV::ITexture*& t : m_textures) KIV::SafeRelease(t);
    DrawTest::TearDown();
  }
  // The style borrows the entry from `m_entries`, so a shape using it must not be drawn after
  // `TearDown`. The 0.1 scale makes a square of side 10 span one whole unit of texture
  // coordinates.
  FillStyle Bitmap(int which) {
    FillStyle f;
    f.type = FillStyle::kBitmapClipped;
    f.texture = m_entries[which].get();
    f.matrix.m[0][0] = f.matrix.m[1][1] = 0.1f;
    return f;
  }
  // The transform is computed before each draw so that one just set with `SetColorTransform` takes
  // effect.
  void DrawShape(CZL_ZShape& shape) {
    m_object->ComputeColorTransform();
    shape.Draw(m_object);
  }

  KIV::ITexture* m_textures[2] = {};
  std::unique_ptr<UI::SpriteEntry> m_entries[2];
  CZL_ZFlashFile* m_file = nullptr;
  CZL_ZPlacedObj* m_object = nullptr;
};

TEST_F(ShapeDrawTest, FillsOfTwoTexturesHaveNoMergedMeshAndDrawApart) {
  ShapeBuilder same, two;
  same.fills.push_back(Bitmap(0));
  same.Add(Style(1, 1, 1)).Square(10).Add(Style(50, 50, 1)).Square(10);
  two.fills.push_back(Bitmap(0));
  two.fills.push_back(Bitmap(1));
  two.Add(Style(1, 1, 1)).Square(10).Add(Style(50, 50, 2)).Square(10);
  auto merged = same.Build();
  auto apart = two.Build();
  merged->Init();
  apart->Init();
  EXPECT_TRUE(merged->HasMergedMesh());
  EXPECT_EQ(merged->GetMergedMesh().GetVertexCount(), 12u);
  EXPECT_FALSE(apart->HasMergedMesh());
  BeginFrame();
  DrawShape(*merged);
  DrawShape(*apart);
  // The first shape's two squares share a texture and go out as one list of 2 * 6 vertices. The
  // second shape needs a texture change between its squares, hence two lists of 6.
  EXPECT_EQ(Commands(), (std::vector<std::string>{"list 12", "list 6", "list 6"}));
  EXPECT_EQ(List().GetCommand(0).texture, m_textures[0]);
  EXPECT_EQ(List().GetCommand(2).texture, m_textures[1]);
}

TEST_F(ShapeDrawTest, AWhollyTransparentMeshIsNotSubmitted) {
  ShapeBuilder b;
  // The colour is white but its alpha byte is 0, and it's the alpha that keeps the mesh from being
  // submitted.
  b.fills.push_back(Solid(0x00FFFFFF));
  b.Add(Style(1, 1, 1)).Square(10);
  auto shape = b.Build();
  shape->Init();
  BeginFrame();
  DrawShape(*shape);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(ShapeDrawTest, ColourTransformsAreCachedPerMeshAndClamped) {
  ShapeBuilder b;
  b.fills.push_back(Solid(0xFF808080));
  b.lines.push_back(LineStyle{0xFF808080, 2});
  b.Add(Style(1, 1, 1, 1)).Square(10);
  auto shape = b.Build();
  shape->Init();
  ASSERT_EQ(shape->GetLineMeshCount(), 1);
  ShapeMesh& line = const_cast<ShapeMesh&>(shape->GetLineMesh(0));
  ColorTransform dim;
  dim.multRed = 128;
  ColorTransform dark;
  dark.addGreen = -300;
  BeginFrame();
  EXPECT_TRUE(line.Draw(Renderer(), true, dim, nullptr));
  EXPECT_TRUE(line.Draw(Renderer(), true, dark, nullptr));
  // Two different transforms cost two recomputations; repeating the second one below must reuse
  // the stored colours and leave the count at 2.
  EXPECT_EQ(line.GetRecomputeCount(), 2);
  EXPECT_TRUE(line.Draw(Renderer(), true, dark, nullptr));
  EXPECT_EQ(line.GetRecomputeCount(), 2);
  // Green is 128 - 300 = -172 and must clamp to 0 instead of wrapping; the other channels keep
  // their values.
  EXPECT_EQ(line.GetTransformedColors()[0], KIV::GColor(0x80, 0, 0x80, 0xFF));
  // The placed object's colour transform travels in the technique for the fills.
  ColorTransform half;
  half.multAlpha = 128;
  m_object->SetColorTransform(half);
  DrawShape(*shape);
  // Fills are drawn before lines, so with one mesh of each the fill is the last command but one.
  const UI::DrawCommand& fill = List().GetCommand(List().GetCommandCount() - 2);
  ASSERT_TRUE(fill.hasColorTransform);
  EXPECT_EQ(fill.colorTransform.kind, UI::ColorTransform::kTint);
  // A multiplier of 256 stands for 1, so 128 becomes 0.5.
  EXPECT_FLOAT_EQ(fill.colorTransform.tint[0].w, 0.5f);
}

// A mesh keeps its encoded vertices from draw to draw: every draw writes the positions and texture
// coordinates the mesh holds then, after no edit, an edited position, another texture or a texture
// coordinate edited and mapped again.
TEST_F(ShapeDrawTest, EveryDrawWritesTheVerticesTheMeshHoldsThen) {
  ShapeBuilder b;
  b.fills.push_back(Bitmap(0));
  b.Add(Style(1, 1, 1)).Square(10);
  auto shape = b.Build();
  shape->Init();
  ShapeMesh& mesh = const_cast<ShapeMesh&>(shape->GetFillMesh(0));
  // The first two entries change nothing: one draw encodes the vertices, the next repeats them
  // unedited. Coordinates are stored as x, y pairs, so index 3 is the y of vertex 1.
  const std::function<void()> edits[] = {[] {}, [] {}, [&] { mesh.EditPositions()[3] += 2.5f; },
                                         [&] { mesh.SetTexture(m_entries[1].get()); },
                                         [&] {
                                           // Editing alone changes the unmapped coordinates;
                                           // `MapTextureCoords` carries the change into those that
                                           // are drawn.
                                           mesh.EditTexCoords()[0] += 0.25f;
                                           mesh.MapTextureCoords();
                                         }};
  BeginFrame();
  for (size_t e = 0; e < sizeof edits / sizeof edits[0]; ++e) {
    edits[e]();
    ASSERT_TRUE(mesh.Draw(Renderer(), false, ColorTransform(), nullptr));
    const UI::DrawCommand& c = List().GetCommand(List().GetCommandCount() - 1);
    // A command may hold vertices from earlier draws as well, so this mesh's are found by counting
    // back from its end: with 12 vertices in the command and 6 in the mesh, they begin at offset
    // 6.
    const KIV::uint8* written =
        c.vertexBuffer->GetData() + (c.firstVertex + c.vertexCount - mesh.GetVertexCount()) * UI::VertexManager::kVertexSize;
    for (KIV::uint32 i = 0; i < mesh.GetVertexCount(); ++i) {
      const UI::PreparedVertex expected = UI::PrepareVertex2d(mesh.GetPositions() + 2 * i, mesh.GetDrawTexCoords() + 2 * i);
      EXPECT_EQ(std::memcmp(written + i * UI::VertexManager::kVertexSize, &expected, sizeof expected), 0)
          << "draw " << e << ", vertex " << i;
    }
  }
}

TEST_F(ShapeDrawTest, SetTextureNullReturnsToTheBaseTextureAndItsMapping) {
  ShapeBuilder b;
  b.fills.push_back(Bitmap(0));
  b.Add(Style(1, 1, 1)).Square(10);
  auto shape = b.Build();
  shape->Init();
  const ShapeMesh& mesh = shape->GetFillMesh(0);
  // Twelve floats: six vertices with two coordinates each.
  std::vector<float> base(mesh.GetDrawTexCoords(), mesh.GetDrawTexCoords() + 12);
  shape->SetTexture(m_entries[1].get());
  EXPECT_EQ(mesh.GetTexture(), m_entries[1].get());
  shape->SetTexture(nullptr);
  // `GetTexture` reports only the replacement, so null here means that the fill's own texture is
  // used, as the draw below confirms.
  EXPECT_EQ(mesh.GetTexture(), nullptr);
  EXPECT_EQ(std::vector<float>(mesh.GetDrawTexCoords(), mesh.GetDrawTexCoords() + 12), base);
  BeginFrame();
  DrawShape(*shape);
  ASSERT_EQ(List().GetCommandCount(), 1);
  EXPECT_EQ(List().GetCommand(0).texture, m_textures[0]);
}

TEST(ShapeQueries, RaysAndMiddlePoints) {
  ShapeBuilder b;
  b.fills.push_back(Solid(0xFFFFFFFF));
  b.Add(Style(10, 20, 1)).Square(20);
  auto shape = b.Build();
  // The bounds reach y = 60 on purpose, though the square ends at 40. The middle point checked
  // below, (20 + 60) / 2 = 40, thus comes from the bounds; the square's own centre would be at 30.
  shape->SetBounds(ZRect{10, 20, 30, 60});
  KIV::GVector3 out{7, 7, 7};
  // With its records: the edge nearest to the origin.
  EXPECT_TRUE(shape->Intersection(KIV::GMatrix::IDENTITY, KIV::GVector3{0, 25, 0}, KIV::GVector3{1, 0, 0}, &out));
  // The ray at y = 25 crosses the sides at x = 10 and x = 30, and the nearer one wins.
  EXPECT_FLOAT_EQ(out.x, 10.0f);
  shape->Init();
  out = KIV::GVector3{7, 7, 7};
  EXPECT_FALSE(shape->Intersection(KIV::GMatrix::IDENTITY, KIV::GVector3{0, 500, 0}, KIV::GVector3{1, 0, 0}, &out));
  // A miss must leave the output untouched, so the 7s survive.
  EXPECT_FLOAT_EQ(out.x, 7.0f);
  EXPECT_FLOAT_EQ(out.y, 7.0f);
  // The output pointer may be null when only the yes or no matters.
  EXPECT_TRUE(shape->Intersection(KIV::GMatrix::IDENTITY, KIV::GVector3{0, 25, 0}, KIV::GVector3{1, 0, 0}, nullptr));
  KIV::GVector3 middle;
  shape->GetMiddlePoint(KIV::GMatrix::IDENTITY, &middle);
  EXPECT_FLOAT_EQ(middle.x, 20.0f);
  EXPECT_FLOAT_EQ(middle.y, 40.0f);
  // A curve from (0, 0) through (5, 10) to (10, 0) meets the vertical line x = 5 at its top.
  KIV::GVector3 top;
  // These points are absolute, unlike the offsets that `QuadCurve::Set` takes. At t = 0.5 the
  // height is 2 * 0.5 * 0.5 * 10 = 5, half that of the control point.
  EXPECT_TRUE(IntersectSegmentCurve(KIV::GVector3{5, -10, 0}, KIV::GVector3{0, 1, 0}, GVector2{0, 0}, GVector2{5, 10},
                                    GVector2{10, 0}, &top));
  EXPECT_FLOAT_EQ(top.y, 5.0f);
}

// ---- the reader --------------------------------------------------------------------------------

class ShapeReaderTest : public movietest::PlayTest {};

// Low byte first; bits above the sixteenth are dropped.
void Put16(std::vector<KIV::uint8>& b, unsigned v) {
  b.push_back(static_cast<KIV::uint8>(v));
  b.push_back(static_cast<KIV::uint8>(v >> 8));
}
// Copies the float in the host's byte order.
void PutF(std::vector<KIV::uint8>& b, float f) {
  KIV::uint8 bytes[4];
  std::memcpy(bytes, &f, 4);
  b.insert(b.end(), bytes, bytes + 4);
}

TEST_F(ShapeReaderTest, ARecordCountBeyondTheBodyKeepsTheWholeRecords) {
  CZL_ZFlashFile* file = Open("movie 0 0 100 100 fps 30\nshow\n");
  ASSERT_NE(file, nullptr);
  std::vector<KIV::uint8> body;
  // The character's id, under which the shape is looked up after parsing.
  Put16(body, 9);
  for (int i = 0; i < 4; ++i) body.insert(body.end(), {0, 0, 0, 0});  // bounds
  Put16(body, 1);
  body.insert(body.end(), {0x00, 0x10, 0x20, 0x30, 0xFF});  // solid fill
  Put16(body, 0);
  Put16(body, 50);  // claims 49 records
  body.push_back(0x08);  // style change: fill style 0
  Put16(body, 1);
  body.push_back(0xC0);
  PutF(body, 10.0f);
  PutF(body, 0.0f);
  body.push_back(0xC0);
  PutF(body, 0.0f);  // cut inside the third record
  CZL_ZBinShape reader(file->GetParser(), file);
  Kzf::TagView tag{Kzf::kDefineShape3, static_cast<KIV::uint32>(body.size()), body.data()};
  // A body that ends early is still a successful parse: the style change and the first edge are
  // complete and kept, and the edge missing its second float is dropped.
  EXPECT_TRUE(reader.ParseTag(tag));
  auto* shape = static_cast<CZL_ZShape*>(file->GetCharacterManager()->GetCharacter(9));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->GetRecordCount(), 2);
  // The file stores red, green, blue, alpha; the style holds ARGB.
  EXPECT_EQ(shape->GetFillStyle(1)->colour, 0xFF102030u);
  Kzf::TagView other{Kzf::kDefineText, 0, nullptr};
  // A tag of another type is turned down, here with no body at all.
  EXPECT_FALSE(reader.ParseTag(other));
}

TEST_F(ShapeReaderTest, BitmapFillsMapTheShapeOntoTheBitmapAndGradientsInvertTheirMatrix) {
  CZL_ZFlashFile* file = Open(
      "movie 0 0 100 100 fps 30\nbitmap 1 \"Pic\" 200 100\n"
      "shape 2 0 0 200 100 tag 83\n  fill bitmap 1 clipped\n  line 4 FF0000FF\n  style move 0 0 fill0 1 line 1\n"
      "  edge 200 0\n  edge 0 100\n  edge -200 0\n  edge 0 -100\nend\n"
      "shape 3 0 0 10 10\n  fill linear scale 2 4 stop 0 FF000000 stop 255 FFFFFFFF\n  style fill0 1\n  edge 1 0\nend\n"
      "show\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  auto* picture = static_cast<CZL_ZShape*>(file->GetCharacterManager()->GetCharacter(2));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetFillStyle(1)->type, FillStyle::kBitmapClipped);
  // The matrix takes shape units to the 0 to 1 range of the 200 by 100 bitmap, so x = 200 gives 1.
  EXPECT_FLOAT_EQ(picture->GetFillStyle(1)->matrix.m[0][0], 1.0f / 200.0f);
  EXPECT_FLOAT_EQ(picture->GetFillStyle(1)->matrix.m[1][1], 1.0f / 100.0f);
  EXPECT_EQ(picture->GetLineStyle(1)->width, 4);  // the 26-byte line style of DefineShape4
  EXPECT_EQ(picture->GetLineStyle(1)->colour, 0xFFFF0000u);
  auto* gradient = static_cast<CZL_ZShape*>(file->GetCharacterManager()->GetCharacter(3));
  ASSERT_NE(gradient, nullptr);
  // The gradient was placed with scale 2 and 4, and the stored matrix goes the other way, from
  // shape to gradient: 1 / 2 and 1 / 4.
  EXPECT_FLOAT_EQ(gradient->GetFillStyle(1)->matrix.m[0][0], 0.5f);
  EXPECT_FLOAT_EQ(gradient->GetFillStyle(1)->matrix.m[1][1], 0.25f);
  picture->Init();
  const ShapeMesh& mesh = picture->GetFillMesh(0);
  // Without this flag the test would pass even if no vertex lay at (200, 100). Exact comparison
  // works because whole numbers of this size have exact float values.
  bool corner = false;
  for (KIV::uint32 i = 0; i < mesh.GetVertexCount(); ++i) {
    if (mesh.GetPositions()[2 * i] == 200.0f && mesh.GetPositions()[2 * i + 1] == 100.0f) {
      corner = true;
      EXPECT_FLOAT_EQ(mesh.GetTexCoords()[2 * i], 1.0f);
      EXPECT_FLOAT_EQ(mesh.GetTexCoords()[2 * i + 1], 1.0f);
    }
  }
  EXPECT_TRUE(corner);
}

}  // namespace
