/*
 * Runs each widget's queries on the first Bind, keeps the results, and turns the records behind
 * them into triangles at every Draw. The data results pass through RunRecordQuery, which keeps
 * only the expected record class; the casts from void pointers in Draw rest on that check. The
 * strip also prepares its sprite and texture coordinates in Bind, so Bind has to come before Draw.
 * A clone takes over the bound flag together with the results, so the copy of a bound widget does
 * not query again. The class descriptions at the end expose the fields by offset.
 */
#include "ui/widgets/SplineWidgets.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "renderlib/world/WorldOperations.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/VertexManager.h"
#include "ui/textures/Resources.h"
#include "ui/textures/SpriteEntry.h"
#include "ui/widgets/BitmapWidget.h"

namespace UI {

// The id is the hash of the class name as spelled here, computed on first use. Renaming a class
// therefore changes its id, and the name must stay equal to the one in its GetMetadata.
#define UI_DEFINE_WIDGET_ID(NAME)                       \
  const KIV::uint64& NAME::StaticClassId() {            \
    static const KIV::uint64 s_id = KIV::Hash64(#NAME); \
    return s_id;                                        \
  }                                                     \
  const KIV::uint64& NAME::GetClassId() const { return StaticClassId(); }

UI_DEFINE_WIDGET_ID(SplineWidget)
UI_DEFINE_WIDGET_ID(SplineHelperWidget)
UI_DEFINE_WIDGET_ID(DebugShapeWidget)

#undef UI_DEFINE_WIDGET_ID

namespace {

// The query's results when they are records of class cls (or derived from it); otherwise none.
void RunRecordQuery(Query& query, const KIV::MetadataRegistryContext* context, const KIV::Metadata::Class* cls,
                    KIV::MetadataQueryResult& out) {
  out.Clear();
  if (!query.IsSet()) return;
  if (!query.Execute(out, context)) return;
  const KIV::Metadata::Class* found = out.GetClass();
  // Draw casts the raw result addresses to the record type without another check, so results of a
  // foreign class have to be emptied here. A derived class passes because IsA accepts it.
  if (found == nullptr || cls == nullptr || !found->IsA(cls)) out.Clear();
}

// (v, 1) x m.
KIV::GVector3 Place(const KIV::GVector3& v, const KIV::GMatrix& m) {
  // Row-vector convention: the rows of m are the axes and row 3 is the translation, so the origin
  // lands on m[3][0..2].
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

// Untextured draws still pass a coordinate pair per vertex. The array is sized for the 21 marker
// vertices, and the debug triangles use its first three pairs.
constexpr float kZeroUVs[2 * SplineHelperWidget::kTemplateVertices] = {};

// The marker prism: back face, sloped top, left and right faces; the apex edge is 7, 10 and 16.
constexpr KIV::GVector3 kMarkerTemplate[SplineHelperWidget::kTemplateVertices] = {
    {-0.5f, 1, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 1, -0.5f},  {0.5f, -0.5f, -0.5f}, {-0.5f, 1, -0.5f},
    {-0.5f, -0.5f, -0.5f}, {-0.5f, 1, -0.5f}, {0, 1, 0.5f},    {0.5f, 1, -0.5f},     {-0.5f, 1, -0.5f},
    {0, 1, 0.5f},       {0, -0.5f, 0.5f},    {0, -0.5f, 0.5f},  {-0.5f, 1, -0.5f},    {-0.5f, -0.5f, -0.5f},
    {0.5f, 1, -0.5f},   {0, 1, 0.5f},        {0, -0.5f, 0.5f},  {0, -0.5f, 0.5f},     {0.5f, 1, -0.5f},
    {0.5f, -0.5f, -0.5f},
};

}  // namespace

// ---- SplineWidget ----

SplineWidget::~SplineWidget() {
  // The resource manager is looked up only when a sprite is held, and it may already be gone, in
  // which case there is nothing to give the texture back to.
  Resources* resources = m_pSprite != nullptr ? Resources::GetInstance() : nullptr;
  if (resources != nullptr) resources->ReleaseTexture(m_CurrentBitmap);
  m_pSprite = nullptr;
}

// Rises from 0 at the start and falls towards the end. With n = 10 and fadeRange = 4, j = 1 gives
// 63, j = 6 gives 255, j = 7 gives 191 and j = 9 gives 63, so the last segment is faint but not
// invisible. The products are 64-bit, so they cannot overflow. If fadeRange exceeds n, n -
// fadeRange would wrap, but every j below n has already returned through the first test.
KIV::uint8 SplineWidget::FadeAlpha(KIV::uint32 j, KIV::uint32 n, KIV::uint32 fadeRange) {
  if (fadeRange == 0) return 255;
  if (j < fadeRange) return static_cast<KIV::uint8>(static_cast<KIV::uint64>(j) * 255u / fadeRange);
  if (n - fadeRange < j) return static_cast<KIV::uint8>(static_cast<KIV::uint64>(n - j) * 255u / fadeRange);
  return 255;
}

void SplineWidget::Bind(const KIV::MetadataRegistryContext* context) {
  if (!m_bBound) {
    // Set before the query runs, so a query that finds nothing is not tried again on later binds.
    m_bBound = true;
    RunRecordQuery(DataQuery, context, SplineData::GetMetadata(), m_Samples);
    // Vertices without an offset of their own get 0, which places them on their segment's own
    // sample. If memory runs out the array stays short, and Draw then returns early.
    while (VertexOffset.Count() < Vertices.Count()) {
      if (!VertexOffset.PushBack(0)) break;
    }
  }
  // The texture coordinates follow the template's vertices (a clone starts without them); Draw sizes
  // the positions.
  const int m = Vertices.Count();
  // Two halves belong to each vertex, so 6 vertices need 12 entries. A mismatch rebuilds the array
  // with zeros and forces the mapping below to run again.
  if (m_TexCoords.Count() != 2 * m) {
    m_TexCoords.Clear();
    for (int i = 0; i < m; ++i) {
      if (!m_TexCoords.PushBack(TexCoordToHalf(0.0f)) || !m_TexCoords.PushBack(TexCoordToHalf(0.0f))) {
        // A partly filled array is dropped; with no coordinates kept, Draw has nothing to draw.
        m_TexCoords.Clear();
        break;
      }
    }
    m_CurrentBitmap = CObjectId();  // texture coordinates again below
    if (m_pSprite != nullptr) {
      // m_CurrentBitmap has just been cleared, so the texture is released under the sprite's own
      // id. This has to happen before the refresh below takes a sprite again.
      if (Resources* resources = Resources::GetInstance()) resources->ReleaseTexture(m_pSprite->GetId());
      m_pSprite = nullptr;
    }
  }
  // The mapping runs only when the bitmap id differs from the current one, so editing UVs alone
  // does not change what is drawn.
  if (Bitmap != m_CurrentBitmap) {
    RefreshSprite(Bitmap, m_CurrentBitmap, m_pSprite);
    for (int i = 0; i < m_TexCoords.Count() / 2; ++i) {
      // Vertices beyond the end of UVs use (0, 0), and so does every vertex when no sprite was
      // found.
      const KIV::GVector2 uv = i < UVs.Count() ? UVs[i] : KIV::GVector2{0.0f, 0.0f};
      const KIV::GVector2 mapped = m_pSprite != nullptr ? m_pSprite->TransformUV(uv) : KIV::GVector2{0.0f, 0.0f};
      m_TexCoords[2 * i] = TexCoordToHalf(mapped.x);
      m_TexCoords[2 * i + 1] = TexCoordToHalf(mapped.y);
    }
  }
}

void SplineWidget::Draw(MT_Renderer* renderer) {
  // A band whose bitmap names no loaded sprite has nothing to map its texture coordinates into.
  if (renderer == nullptr || m_pSprite == nullptr) return;
  const int n = m_Samples.GetNumOfResults();
  const int kept = m_TexCoords.Count() / 2;
  const int m = std::min(Vertices.Count(), kept);
  // If Vertices has shrunk since the last Bind, the kept coordinates no longer fit and nothing is
  // drawn until the next one. If it has grown, only the vertices that have coordinates are drawn.
  if (n <= 0 || m <= 0 || m != kept || VertexOffset.Count() < m) return;
  // Every segment's m vertices are placed first and the pass draws them as one run each; without room
  // for them all, each segment is placed in the first m and drawn at once.
  const bool together =
      static_cast<KIV::int64>(n) * m <= INT_MAX && m_Positions.Resize(n * m) && m_RunColours.Resize(n);
  if (!together && !m_Positions.Resize(m)) return;
  const auto sample = [this](int j) -> const SplineData& {
    return *static_cast<const SplineData*>(m_Samples.GetVoidPtr(j));
  };
  // The sample that carries vertex k of segment j, held within the strip: with n = 10, j = 8 and
  // an offset of 3 give sample 9, not 11. Segments near the end thus collapse onto the last
  // sample. The sum is 64-bit so that a large offset cannot overflow before the clamp.
  const auto carrier = [this, n](int j, int k) {
    const KIV::int64 s = static_cast<KIV::int64>(j) + VertexOffset[k];
    return static_cast<int>(std::clamp<KIV::int64>(s, 0, n - 1));
  };
  // When runs are drawn one at a time, every segment shares the same m slots, so each must be
  // drawn before the next is placed.
  const auto runOf = [&](int j) { return together ? &m_Positions[j * m] : m_Positions.begin(); };
  const auto alphaOf = [&](int j) {
    return FadeAlpha(static_cast<KIV::uint32>(j), static_cast<KIV::uint32>(n), static_cast<KIV::uint32>(FadeRange));
  };
  // Segment j once it is placed: its colour kept, and all the runs drawn after the last segment, when
  // they are drawn together; else drawn at once.
  const auto placed = [&](int j, KIV::GColor colour) {
    // The fade replaces the colour's own alpha rather than scaling it.
    colour.a = alphaOf(j);
    if (together) {
      m_RunColours[j] = colour;
      // Reaching the last segment triggers the draw, so a pass must place its segments in
      // ascending order and leave none out. The shadow pass is drawn here before the colour pass
      // overwrites the same arrays, which relies on the renderer being done with them when the
      // call returns.
      if (j == n - 1) {
        renderer->DrawRuns3DHalfUV(m_Positions.begin(), m_TexCoords.begin(), static_cast<KIV::uint32>(m),
                                   static_cast<KIV::uint32>(n), m_RunColours.begin(), m_pSprite->GetTexture(), 255);
      }
    } else {
      renderer->DrawPrimitives3DHalfUV(kDrawTriangleList, m_Positions.begin(), m_TexCoords.begin(),
                                       static_cast<KIV::uint32>(m), colour, m_pSprite->GetTexture(), 255);
    }
  };
  if (!renderer->WritesVertexBytes()) {
    // The positions and colours would only be written into vertex bytes nobody reads: the passes make
    // the same draws from what the arrays hold.
    const int passes = Shadow ? 2 : 1;
    for (int p = 0; p < passes; ++p) {
      if (together) {
        renderer->DrawRuns3DHalfUV(m_Positions.begin(), m_TexCoords.begin(), static_cast<KIV::uint32>(m),
                                   static_cast<KIV::uint32>(n), m_RunColours.begin(), m_pSprite->GetTexture(), 255);
      } else {
        for (int j = 0; j < n; ++j) {
          renderer->DrawPrimitives3DHalfUV(kDrawTriangleList, m_Positions.begin(), m_TexCoords.begin(),
                                           static_cast<KIV::uint32>(m), Color, m_pSprite->GetTexture(), 255);
        }
      }
    }
    return;
  }
  float minY = 100000.0f;
  // The lowest sample origin of the whole strip, the base from which VertexYFactors scales
  // heights. It is needed in full before any segment is placed.
  for (int j = 0; j < n; ++j) minY = std::min(minY, sample(j).Matrix.m[3][1]);
  if (Shadow) {
    for (int j = 0; j < n; ++j) {
      KIV::GVector3* run = runOf(j);
      // Starting from 0 puts the shadow at height 0 unless the segment dips below it: vertices at
      // 2 and 5 give 0, vertices at -3 and 5 give -3.
      float y0 = 0.0f;
      for (int k = 0; k < m; ++k) {
        run[k] = Place(Vertices[k], sample(carrier(j, k)).Matrix);
        y0 = std::min(y0, run[k].y);
      }
      // A second loop is needed because the lowest y is known only after all of the segment's
      // vertices are placed.
      for (int k = 0; k < m; ++k) run[k].y = y0;
      placed(j, KIV::GColor(0, 0, 0, 255));
    }
  }
  // The factors apply only when there is exactly one per drawn vertex; with any other count they
  // are ignored as a whole.
  const bool heights = VertexYFactors.Count() == m;
  for (int j = 0; j < n; ++j) {
    KIV::GVector3* run = runOf(j);
    for (int k = 0; k < m; ++k) {
      const SplineData& s = sample(carrier(j, k));
      KIV::GVector3 v = Vertices[k];
      // Widening happens before placement, so it follows the sample's own x axis. With Left = 2, a
      // vertex at x = -0.5 moves to -1, while one at x = 0 stays on the centre line.
      v.x *= v.x < 0.0f ? s.Left : s.Right;
      run[k] = Place(v, s.Matrix);
      // Factor 1 keeps the placed height and 0 flattens the vertex onto minY; with minY = 10, a
      // height of 14 and a factor of 0.5 give 12.
      if (heights) run[k].y = minY + (run[k].y - minY) * VertexYFactors[k];
    }
    placed(j, Color);
  }
}

Widget* SplineWidget::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<SplineWidget>();
  if (target == nullptr) return nullptr;
  // A target of another class skips this block and gets only what Widget::Clone copies. The sprite
  // and its current id are not carried over: the copy takes its own sprite at its next Bind, so
  // each destructor releases only what its widget took.
  if (SplineWidget* copy = dynamic_cast<SplineWidget*>(target); copy != nullptr) {
    copy->m_bBound = m_bBound;
    copy->m_Samples = m_Samples;
    copy->DataQuery.SetText(DataQuery.GetText());
  }
  return Widget::Clone(target);
}

// ---- SplineHelperWidget ----

void SplineHelperWidget::Bind(const KIV::MetadataRegistryContext* context) {
  if (m_bBound) return;
  m_bBound = true;
  if (ScreenQuery.IsSet()) {
    KIV::MetadataQueryResult screen;
    float value = 0.0f;
    if (ScreenQuery.Execute(screen, context) && QueryResultFloat(screen, value)) {
      // Going through a signed 64-bit integer keeps negative values defined, and the remainder
      // keeps the shift below 32. A value of 3 gives mask 8, and 33 wraps to index 1 and gives
      // mask 2.
      const KIV::uint32 index = static_cast<KIV::uint32>(static_cast<KIV::int64>(value)) % 32u;
      m_ViewportMask = 1u << index;
    }
  }
  RunRecordQuery(DataQuery, context, SplineHelperData::GetMetadata(), m_Markers);
}

void SplineHelperWidget::Draw(MT_Renderer* renderer) {
  if (renderer == nullptr) return;
  for (int i = 0; i < m_Markers.GetNumOfResults(); ++i) {
    const SplineHelperData* marker = static_cast<const SplineHelperData*>(m_Markers.GetVoidPtr(i));
    // Zero alpha is the way for the game data to hide a marker; the test is exact, so any other
    // value is drawn.
    if (marker == nullptr || marker->Color.w == 0.0f) continue;
    KIV::GVector3 positions[kTemplateVertices];
    for (int k = 0; k < kTemplateVertices; ++k) {
      KIV::GVector3 v = kMarkerTemplate[k];
      // These three corners form the front end of the sloped top. Height 0 keeps the template's 1
      // and Height 2 lifts them to 3; this is done before Place, so the marker's matrix scales and
      // turns the raised edge too.
      if (k == 7 || k == 10 || k == 16) v.y = marker->Height + 1.0f;
      positions[k] = Place(v, marker->Matrix);
    }
    const RenderLib::ByteColor c =
        RenderLib::ByteColor::FromFloatColor(marker->Color.x, marker->Color.y, marker->Color.z, marker->Color.w);
    renderer->DrawPrimitives3D(kDrawTriangleList, positions, kZeroUVs, kTemplateVertices, KIV::GColor(c.r, c.g, c.b, c.a),
                               nullptr, m_ViewportMask);
  }
}

Widget* SplineHelperWidget::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<SplineHelperWidget>();
  if (target == nullptr) return nullptr;
  if (SplineHelperWidget* copy = dynamic_cast<SplineHelperWidget*>(target); copy != nullptr) {
    copy->m_bBound = m_bBound;
    // The mask has to travel with the bound flag, because a bound copy does not run ScreenQuery
    // again to find it.
    copy->m_ViewportMask = m_ViewportMask;
    copy->m_Markers = m_Markers;
    copy->ScreenQuery.SetText(ScreenQuery.GetText());
    copy->DataQuery.SetText(DataQuery.GetText());
  }
  return Widget::Clone(target);
}

// ---- DebugShapeWidget ----

void DebugShapeWidget::Bind(const KIV::MetadataRegistryContext* context) {
  if (m_bBound) return;
  m_bBound = true;
  if (ScreenQuery.IsSet()) {
    KIV::MetadataQueryResult screen;
    ScreenQuery.Execute(screen, context);
  }
  RunRecordQuery(DataQuery, context, ShapeData::GetMetadata(), m_Shapes);
}

void DebugShapeWidget::Draw(MT_Renderer* renderer) {
  if (renderer == nullptr) return;
  for (int i = 0; i < m_Shapes.GetNumOfResults(); ++i) {
    const ShapeData* shape = static_cast<const ShapeData*>(m_Shapes.GetVoidPtr(i));
    if (shape == nullptr) continue;
    // The vertices go out as stored, without a matrix, and the triangles are walked anew at every
    // draw, so changes to a shape's array show at once.
    for (const Triangle& t : shape->Triangles) {
      renderer->DrawPrimitives3D(kDrawTriangleList, t.Vertices, kZeroUVs, 3, t.Color, nullptr, 255);
    }
  }
}

Widget* DebugShapeWidget::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<DebugShapeWidget>();
  if (target == nullptr) return nullptr;
  if (DebugShapeWidget* copy = dynamic_cast<DebugShapeWidget*>(target); copy != nullptr) {
    copy->m_bBound = m_bBound;
    // The copy takes the results along with the flag, so it draws the same game records as its
    // source.
    copy->m_Shapes = m_Shapes;
    copy->ScreenQuery.SetText(ScreenQuery.GetText());
    copy->DataQuery.SetText(DataQuery.GetText());
  }
  return Widget::Clone(target);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SplineWidget::SplineData::GetMetadata() {
  using D = SplineWidget::SplineData;
  // The template argument equals the number of properties added in the lambda, here and in the
  // descriptions below, so adding or removing one means changing both.
  return DescribeClass<D, 3>({"SplineData"}, [](ClassProperties& p) {
    p.Add<GMatrix>("Matrix", offsetof(D, Matrix), sizeof(GMatrix));
    p.Add<GReal>("Left", offsetof(D, Left), sizeof(GReal));
    p.Add<GReal>("Right", offsetof(D, Right), sizeof(GReal));
  });
}

KIV::Metadata::Class* SplineWidget::GetMetadata() {
  using S = SplineWidget;
  // Naming Widget's description as the base makes the strip a kind of Widget to IsA, and the id
  // passed is the one GetClassId returns.
  return DescribeClass<S, 8>({"SplineWidget", Widget::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
    // A query field needs its handler set explicitly, so that it is read and written as its text.
    p.Add<Query>("DataQuery", offsetof(S, DataQuery), sizeof(Query)).SetTypeHandler(Query::GetMetadata());
    // For array properties the size is that of the array object in the widget, not of an element
    // or of the contents.
    p.AddArray<GVector3>("Vertices", offsetof(S, Vertices), sizeof(S::Vertices));
    p.AddArray<GInt>("VertexOffset", offsetof(S, VertexOffset), sizeof(S::VertexOffset));
    p.AddArray<GReal>("VertexYFactors", offsetof(S, VertexYFactors), sizeof(S::VertexYFactors));
    p.AddArray<GVector2>("UVs", offsetof(S, UVs), sizeof(S::UVs));
    p.Add<CObjectId>("Bitmap", offsetof(S, Bitmap), sizeof(CObjectId));
    p.Add<GInt>("FadeRange", offsetof(S, FadeRange), sizeof(GInt));
    p.Add<GBool>("Shadow", offsetof(S, Shadow), sizeof(GBool));
  });
}

KIV::Metadata::Class* SplineHelperWidget::SplineHelperData::GetMetadata() {
  using D = SplineHelperWidget::SplineHelperData;
  return DescribeClass<D, 3>({"SplineHelperData"}, [](ClassProperties& p) {
    p.Add<GMatrix>("Matrix", offsetof(D, Matrix), sizeof(GMatrix));
    p.Add<GVector4>("Color", offsetof(D, Color), sizeof(GVector4));
    p.Add<GReal>("Height", offsetof(D, Height), sizeof(GReal));
  });
}

KIV::Metadata::Class* SplineHelperWidget::GetMetadata() {
  using S = SplineHelperWidget;
  return DescribeClass<S, 2>({"SplineHelperWidget", Widget::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<Query>("ScreenQuery", offsetof(S, ScreenQuery), sizeof(Query))
                                   .SetTypeHandler(Query::GetMetadata());
                               p.Add<Query>("DataQuery", offsetof(S, DataQuery), sizeof(Query))
                                   .SetTypeHandler(Query::GetMetadata());
                             });
}

KIV::Metadata::Class* DebugShapeWidget::Triangle::GetMetadata() {
  using T = DebugShapeWidget::Triangle;
  return DescribeClass<T, 2>({"DebugShapeWidgetTriangle"}, [](ClassProperties& p) {
    // The three corners form one property of a fixed array type, so its size covers all three
    // vectors.
    p.Add<GVector3[3]>("Vertices", offsetof(T, Vertices), sizeof(T::Vertices));
    p.Add<GColor>("Color", offsetof(T, Color), sizeof(GColor));
  });
}

KIV::Metadata::Class* DebugShapeWidget::ShapeData::GetMetadata() {
  using D = DebugShapeWidget::ShapeData;
  return DescribeClass<D, 1>({"DebugShapeWidgetShapeData"}, [](ClassProperties& p) {
    // The element type is the reflected Triangle, so a shape's data is described down to each
    // corner and colour.
    p.AddArray<DebugShapeWidget::Triangle>("Triangles", offsetof(D, Triangles), sizeof(D::Triangles));
  });
}

KIV::Metadata::Class* DebugShapeWidget::GetMetadata() {
  using S = DebugShapeWidget;
  return DescribeClass<S, 2>({"DebugShapeWidget", Widget::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<Query>("ScreenQuery", offsetof(S, ScreenQuery), sizeof(Query))
                                   .SetTypeHandler(Query::GetMetadata());
                               p.Add<Query>("DataQuery", offsetof(S, DataQuery), sizeof(Query))
                                   .SetTypeHandler(Query::GetMetadata());
                             });
}

#pragma GCC diagnostic pop

}  // namespace UI
