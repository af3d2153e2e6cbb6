/*
 * Holds vector shapes from their parsed records to drawing and hit tests. Fill and line styles and
 * edge records are stored first; Init turns them into triangle meshes and then frees them, so
 * later work reads the meshes alone. Each mesh keeps its plain colours beside a transformed copy
 * and caches its prepared vertices, recomputing either when its source changes. Draw prefers one
 * merged fill mesh over the separate ones and draws lines after the fills. Hit tests walk the
 * records while they exist and the meshes afterwards.
 */
#include "movieplayer/characters/ZL_ZShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "movieplayer/characters/ZL_ZTessellation.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/skins/ISkinManager.h"
#include "ui/render/MT_Renderer.h"
#include "ui/textures/SpriteEntry.h"

// ---- gradients and styles ------------------------------------------------------------------------

bool CZL_ZGradient::SetNumber(KIV::uint8 n) {
  // A gradient that already has records refuses a new size, so existing colours are not lost; Copy
  // has to empty it first. A size of 0 leaves the pointer null, and a later call may still set the
  // size.
  if (m_pRecords != nullptr) return false;
  m_uCount = n;
  m_pRecords = n > 0 ? new Record[n] : nullptr;
  return true;
}

void CZL_ZGradient::Copy(const CZL_ZGradient& other) {
  delete[] m_pRecords;
  m_pRecords = nullptr;
  m_uCount = 0;
  if (!SetNumber(other.m_uCount)) return;
  for (int i = 0; i < m_uCount; ++i) m_pRecords[i] = other.m_pRecords[i];
}

// Blends the two records around ratio with weights in 256ths, channel by channel. With records at
// 0 and 255 and a ratio of 128, the weights are 128 for the upper and 127 for the lower, so a
// channel going from 0 to 255 gives (255 * 128) >> 8 = 127. Records must be in rising order of
// ratio, since the search stops at the first one that is not below it.
KIV::uint32 CZL_ZGradient::GetColorAt(KIV::uint8 ratio) const {
  // A gradient without records has no colour to read: transparent black.
  if (m_uCount == 0 || m_pRecords == nullptr) return 0;
  int next = 0;
  while (next < m_uCount && m_pRecords[next].ratio < ratio) ++next;
  // Past the last record its colour holds on.
  if (next == m_uCount) return m_pRecords[m_uCount - 1].colour;
  const Record& n = m_pRecords[next];
  const Record& p = m_pRecords[next > 0 ? next - 1 : 0];
  // Equal ratios would make the span 0 and the divisions below fail. This also covers a ratio at
  // or before the first record, where both neighbours are record 0.
  if (n.ratio == p.ratio) return n.colour;
  const KIV::uint32 span = static_cast<KIV::uint32>(n.ratio - p.ratio);
  const KIV::uint32 wn = (static_cast<KIV::uint32>(ratio - p.ratio) * 256u) / span;
  const KIV::uint32 wp = (static_cast<KIV::uint32>(n.ratio - ratio) * 256u) / span;
  KIV::uint32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const KIV::uint32 nb = (n.colour >> shift) & 0xFFu;
    const KIV::uint32 pb = (p.colour >> shift) & 0xFFu;
    out |= ((((nb * wn) >> 8) + ((pb * wp) >> 8)) & 0xFFu) << shift;
  }
  return out;
}

FillStyle::~FillStyle() {
  // The gradient belongs to the style only while the type says it is one, so the type and the
  // pointer must change together.
  if (IsGradient()) delete gradient;
}

FillStyle& FillStyle::operator=(FillStyle&& other) noexcept {
  if (this == &other) return *this;
  if (IsGradient()) delete gradient;
  type = other.type;
  colour = other.colour;
  gradient = other.gradient;
  texture = other.texture;
  matrix = other.matrix;
  // The source gives up the gradient and its type; otherwise both destructors would delete the
  // same object.
  other.gradient = nullptr;
  other.type = kNone;
  return *this;
}

// ---- records -------------------------------------------------------------------------------------

CZL_ZStyleChangeRecord::~CZL_ZStyleChangeRecord() {
  delete[] m_pFillStyles;
  delete[] m_pLineStyles;
}

bool CZL_ZStyleChangeRecord::CreateFillStyle(KIV::uint16 n) {
  if (m_pFillStyles != nullptr) return false;
  // One element is allocated even for n = 0, so the pointer is set and a second call is refused,
  // while the count stays 0 and every lookup gives null.
  m_pFillStyles = new FillStyle[n > 0 ? n : 1];
  m_uFillStyleCount = n;
  return true;
}

bool CZL_ZStyleChangeRecord::CreateLineStyle(KIV::uint16 n) {
  if (m_pLineStyles != nullptr) return false;
  m_pLineStyles = new LineStyle[n > 0 ? n : 1];
  m_uLineStyleCount = n;
  return true;
}

FillStyle* CZL_ZStyleChangeRecord::GetFillStyle(KIV::uint16 index) const {
  // Style indices count from 1: index 1 reads element 0, and index 0 or one past the count gives
  // null.
  return index >= 1 && index <= m_uFillStyleCount ? &m_pFillStyles[index - 1] : nullptr;
}

LineStyle* CZL_ZStyleChangeRecord::GetLineStyle(KIV::uint16 index) const {
  return index >= 1 && index <= m_uLineStyleCount ? &m_pLineStyles[index - 1] : nullptr;
}

// ---- meshes --------------------------------------------------------------------------------------

void ShapeMesh::Init() {
  Free();
  m_ePrimitive = kTriangleList;
  m_cached = ColorTransform();
  m_pTexture = m_pBaseTexture = nullptr;
  m_bColorsDirty = 1;
  m_bMapped = 0;
}

// Returns the mesh to 0 vertices and can be repeated, as the pointers are null afterwards.
// Primitive, textures and flags stay as they are; Init resets those.
void ShapeMesh::Free() {
  delete[] m_pPositions;
  delete[] m_pTexCoords;
  delete[] m_pTexCoordsCopy;
  delete[] m_pMapped;
  delete[] m_pMappedCopy;
  delete[] m_pColors;
  delete[] m_pTransformed;
  m_pPositions = m_pTexCoords = m_pTexCoordsCopy = m_pMapped = m_pMappedCopy = nullptr;
  m_pColors = m_pTransformed = nullptr;
  m_uCount = 0;
  // Draw may use a non-empty cache without comparing it, so vertices prepared for the old count
  // must not survive a new allocation.
  m_prepared.clear();
  m_preparedFrom.clear();
}

// Drops the old arrays and makes new ones for n vertices, with positions and texture coordinates
// zeroed. For n = 0 the arrays stay null, so callers that copy must skip empty meshes.
bool ShapeMesh::Allocate(KIV::uint32 n) {
  Free();
  if (n == 0) return true;
  m_pPositions = new float[2 * n]();
  m_pTexCoords = new float[2 * n]();
  m_pTexCoordsCopy = new float[2 * n]();
  m_pMapped = new float[2 * n]();
  m_pMappedCopy = new float[2 * n]();
  m_pColors = new KIV::GColor[n];
  m_pTransformed = new KIV::GColor[n];
  m_uCount = n;
  // The transformed colours are not computed yet, so the next Draw with a colour transform has to
  // fill them even if the transform equals the cached one.
  m_bColorsDirty = 1;
  return true;
}

// Computes the transformed colours from the plain ones, so successive transforms do not add up.
void ShapeMesh::ApplyColorTransform(const ColorTransform& cx) {
  m_cached = cx;
  ++m_iRecomputes;
  const auto channel = [](KIV::uint8 v, KIV::int16 mult, KIV::int16 add) {
    // Multipliers are in 256ths and the sum is clamped to a byte: 200 with multiplier 128 and
    // addend 10 gives 100 + 10 = 110, while 200 with multiplier 256 and addend 100 gives 300 and
    // becomes 255.
    const KIV::int32 out = ((static_cast<KIV::int32>(v) * mult) >> 8) + add;
    return static_cast<KIV::uint8>(out < 0 ? 0 : (out > 255 ? 255 : out));
  };
  for (KIV::uint32 i = 0; i < m_uCount; ++i) {
    const KIV::GColor& c = m_pColors[i];
    m_pTransformed[i] = KIV::GColor(channel(c.r, cx.multRed, cx.addRed), channel(c.g, cx.multGreen, cx.addGreen),
                                    channel(c.b, cx.multBlue, cx.addBlue), channel(c.a, cx.multAlpha, cx.addAlpha));
  }
}

// Returns false without drawing when there is no renderer, no vertex, or no vertex with any alpha
// left after the colour transform. The transformed colours are reused from call to call until the
// transform differs or the dirty flag is set.
bool ShapeMesh::Draw(UI::MT_Renderer* renderer, bool useColorTransform, const ColorTransform& cx,
                     const UI::ColorTransform* technique) {
  if (renderer == nullptr || m_uCount == 0) return false;
  const KIV::GColor* colours = m_pColors;
  if (useColorTransform) {
    if (m_bColorsDirty != 0 || ColorTransform::Differs(m_cached, cx)) {
      ApplyColorTransform(cx);
      m_bColorsDirty = 0;
    }
    colours = m_pTransformed;
  }
  UI::SpriteEntry* texture = m_pTexture != nullptr ? m_pTexture : m_pBaseTexture;
  const float* uvs = GetDrawTexCoords();
  bool visible = false;
  // The search ends at the first vertex that is not fully transparent, so the whole array is read
  // only for invisible meshes.
  for (KIV::uint32 i = 0; i < m_uCount && !visible; ++i) visible = colours[i].a != 0;
  if (!visible) return false;
  // The prepared vertices only feed vertex bytes: while none are stored the last ones stand in (the
  // cache checks its source on the next use).
  const UI::PreparedVertex* vertices =
      !renderer->WritesVertexBytes() && !m_prepared.empty() ? m_prepared.data() : PreparedVertices(uvs);
  return renderer->DrawPreparedColored(m_ePrimitive == kTriangleStrip ? UI::kDrawTriangleStrip : UI::kDrawTriangleList,
                                       vertices, colours, m_uCount,
                                       texture != nullptr ? texture->GetTexture() : nullptr, technique, 255);
}

// Returns the cached vertices, rebuilding them when positions or coordinates differ from the ones
// they were made from. The comparison is by content because positions can be edited in place, as
// ResizeFills does, without any flag being set.
const UI::PreparedVertex* ShapeMesh::PreparedVertices(const float* uvs) {
  const size_t n = 2 * static_cast<size_t>(m_uCount);
  // The order of the tests matters: size and the uv flag are checked first, so that memcmp reads
  // m_preparedFrom only when it holds enough floats.
  const bool same = m_prepared.size() == m_uCount && m_bPreparedWithUvs == (uvs != nullptr) &&
                    std::memcmp(m_preparedFrom.data(), m_pPositions, n * sizeof(float)) == 0 &&
                    (uvs == nullptr || std::memcmp(m_preparedFrom.data() + n, uvs, n * sizeof(float)) == 0);
  if (!same) {
    // The source copy holds all positions and then, if given, all coordinates: 3 vertices with uvs
    // make 6 + 6 floats, the second half starting at index 6.
    m_preparedFrom.assign(m_pPositions, m_pPositions + n);
    if (uvs != nullptr) m_preparedFrom.insert(m_preparedFrom.end(), uvs, uvs + n);
    m_bPreparedWithUvs = uvs != nullptr;
    m_prepared.resize(m_uCount);
    for (KIV::uint32 i = 0; i < m_uCount; ++i) {
      m_prepared[i] = UI::PrepareVertex2d(m_pPositions + 2 * i, uvs != nullptr ? uvs + 2 * i : nullptr);
    }
  }
  return m_prepared.data();
}

void ShapeMesh::SetTexture(UI::SpriteEntry* texture) {
  m_pTexture = texture;
  // Without a texture the mapped coordinates keep their former values, and Draw falls back to the
  // base texture.
  if (texture == nullptr) return;
  for (KIV::uint32 i = 0; i < m_uCount; ++i) {
    // Mapping starts from the unmapped coordinates, so one texture can replace another any number
    // of times without the mappings piling up.
    const KIV::GVector2 uv = texture->MapTexCoord(m_pTexCoords[2 * i], m_pTexCoords[2 * i + 1]);
    m_pMapped[2 * i] = uv.x;
    m_pMapped[2 * i + 1] = uv.y;
  }
}

void ShapeMesh::MapTextureCoords() {
  UI::SpriteEntry* texture = m_pTexture != nullptr ? m_pTexture : m_pBaseTexture;
  if (texture != nullptr) {
    for (KIV::uint32 i = 0; i < m_uCount; ++i) {
      const KIV::GVector2 uv = texture->MapTexCoord(m_pTexCoords[2 * i], m_pTexCoords[2 * i + 1]);
      m_pMapped[2 * i] = uv.x;
      m_pMapped[2 * i + 1] = uv.y;
    }
  }
  // The flag is set even when there was no texture to map with.
  m_bMapped = 1;
}

// Builds an unindexed triangle list: each index from the ear clipping becomes a vertex of its own,
// so 6 indices give 6 vertices even where corners are shared. Texture coordinates and colours are
// read with the point's index and must be there for every point. Fewer than 3 points leave an
// empty mesh.
void ShapeMesh::Triangulate(const FillPath& path) {
  KIV::CGrowableArray<int> indices;
  const int n = path.points.Count();
  if (n >= 3) EarClipTriangulate(&path.points[0], n, indices);
  const bool three = n == 3;
  const KIV::uint32 count = three ? 3u : static_cast<KIV::uint32>(indices.Count());
  Init();
  Allocate(count);
  m_ePrimitive = kTriangleList;
  m_pTexture = m_pBaseTexture = path.texture;
  for (KIV::uint32 i = 0; i < count; ++i) {
    // A path of 3 points is a triangle already, so its corners are taken in order when the ear
    // clipping returns no full triple.
    const int index = three && indices.Count() < 3 ? static_cast<int>(i) : indices[static_cast<int>(i)];
    m_pPositions[2 * i] = path.points[index].x;
    m_pPositions[2 * i + 1] = path.points[index].y;
    m_pTexCoords[2 * i] = m_pTexCoordsCopy[2 * i] = path.texCoords[index].x;
    m_pTexCoords[2 * i + 1] = m_pTexCoordsCopy[2 * i + 1] = path.texCoords[index].y;
    m_pColors[i] = m_pTransformed[i] = KIV::GColor::FromArgb(path.colours[index]);
    if (path.texture != nullptr) {
      const KIV::GVector2 uv = path.texture->MapTexCoord(path.texCoords[index].x, path.texCoords[index].y);
      m_pMapped[2 * i] = m_pMappedCopy[2 * i] = uv.x;
      m_pMapped[2 * i + 1] = m_pMappedCopy[2 * i + 1] = uv.y;
    }
  }
}

void ShapeMesh::CopyFrom(const ShapeMesh& other) {
  Allocate(other.m_uCount);
  const std::size_t pairs = 2 * sizeof(float) * other.m_uCount;
  if (other.m_uCount > 0) {
    std::memcpy(m_pPositions, other.m_pPositions, pairs);
    std::memcpy(m_pTexCoords, other.m_pTexCoords, pairs);
    std::memcpy(m_pTexCoordsCopy, other.m_pTexCoordsCopy, pairs);
    std::memcpy(m_pMapped, other.m_pMapped, pairs);
    std::memcpy(m_pMappedCopy, other.m_pMappedCopy, pairs);
    std::memcpy(m_pColors, other.m_pColors, sizeof(KIV::GColor) * other.m_uCount);
    std::memcpy(m_pTransformed, other.m_pTransformed, sizeof(KIV::GColor) * other.m_uCount);
  }
  // These follow Allocate because it marks the colours dirty; copied earlier, the flag of the
  // other mesh would be lost. The vertex cache is not copied and is built on the first draw.
  m_ePrimitive = other.m_ePrimitive;
  m_pTexture = other.m_pTexture;
  m_pBaseTexture = other.m_pBaseTexture;
  m_cached = other.m_cached;
  m_bColorsDirty = other.m_bColorsDirty;
  m_bMapped = other.m_bMapped;
}

// Joins the meshes end to end into one that a single call can draw. This suits triangle lists,
// where each triple stands alone. Any difference in texture leaves this mesh empty, so the caller
// can tell from the vertex count that nothing was merged.
void ShapeMesh::Merge(const ShapeMesh* meshes, int n) {
  Init();
  if (meshes == nullptr || n <= 0) return;
  KIV::uint32 total = 0;
  for (int i = 0; i < n; ++i) {
    if (meshes[i].m_pTexture != meshes[0].m_pTexture) return;
    total += meshes[i].m_uCount;
  }
  Allocate(total);
  KIV::uint32 at = 0;
  for (int i = 0; i < n; ++i) {
    const ShapeMesh& m = meshes[i];
    const std::size_t pairs = 2 * sizeof(float) * m.m_uCount;
    if (m.m_uCount == 0) continue;
    // The offset counts vertices: positions and coordinates take two floats each, colours one
    // entry. After a first mesh of 3 vertices, the second starts at float 6 and at colour 3.
    std::memcpy(m_pPositions + 2 * at, m.m_pPositions, pairs);
    std::memcpy(m_pTexCoords + 2 * at, m.m_pTexCoords, pairs);
    std::memcpy(m_pTexCoordsCopy + 2 * at, m.m_pTexCoordsCopy, pairs);
    std::memcpy(m_pMapped + 2 * at, m.m_pMapped, pairs);
    std::memcpy(m_pMappedCopy + 2 * at, m.m_pMappedCopy, pairs);
    std::memcpy(m_pColors + at, m.m_pColors, sizeof(KIV::GColor) * m.m_uCount);
    std::memcpy(m_pTransformed + at, m.m_pTransformed, sizeof(KIV::GColor) * m.m_uCount);
    at += m.m_uCount;
  }
  m_ePrimitive = meshes[0].m_ePrimitive;
  m_pTexture = meshes[0].m_pTexture;
  m_pBaseTexture = meshes[0].m_pBaseTexture;
  m_cached = meshes[0].m_cached;
  m_bColorsDirty = meshes[0].m_bColorsDirty;
  m_bMapped = meshes[0].m_bMapped;
}

// The points are taken as a finished triangle strip in their given order, all in the path's one
// colour. No texture is set, and the texture coordinates stay at the zeros from Allocate.
void ShapeMesh::FromLinePath(const LinePath& path) {
  Init();
  const KIV::uint32 count = static_cast<KIV::uint32>(path.points.Count());
  Allocate(count);
  m_ePrimitive = kTriangleStrip;
  const KIV::GColor colour = KIV::GColor::FromArgb(path.colour);
  for (KIV::uint32 i = 0; i < count; ++i) {
    m_pPositions[2 * i] = path.points[static_cast<int>(i)].x;
    m_pPositions[2 * i + 1] = path.points[static_cast<int>(i)].y;
    m_pColors[i] = m_pTransformed[i] = colour;
  }
}

// ---- the shape -----------------------------------------------------------------------------------

CZL_ZShape::CZL_ZShape(CZL_ZCharacterMng* manager, KIV::uint32 id) : CZL_ZCharacter(manager, id, kShape) {
  m_merged.Init();
}

CZL_ZShape::~CZL_ZShape() {
  FreeRecords();
  delete[] m_pFillMeshes;
  delete[] m_pLineMeshes;
  delete[] m_pOriginalPositions;
  m_merged.Free();
}

bool CZL_ZShape::CreateFillStyle(KIV::uint16 n) {
  if (m_pFillStyles != nullptr) return false;
  m_pFillStyles = new FillStyle[n > 0 ? n : 1];
  m_uFillStyleCount = n;
  return true;
}

bool CZL_ZShape::CreateLineStyle(KIV::uint16 n) {
  if (m_pLineStyles != nullptr) return false;
  m_pLineStyles = new LineStyle[n > 0 ? n : 1];
  m_uLineStyleCount = n;
  return true;
}

bool CZL_ZShape::CreateShapeArray(KIV::uint16 n) {
  if (m_ppRecords != nullptr) return false;
  // The slots start as null, so records that were never set can be deleted and are skipped by
  // Intersection.
  m_ppRecords = new CZL_ZShapeRecord*[n > 0 ? n : 1]();
  m_uRecordCount = n;
  return true;
}

bool CZL_ZShape::SetFillStyle(KIV::uint16 index, FillStyle&& style) {
  if (index < 1 || index > m_uFillStyleCount) return false;
  // The style is moved in, which hands over its gradient and leaves the caller's style without
  // one.
  m_pFillStyles[index - 1] = static_cast<FillStyle&&>(style);
  return true;
}

bool CZL_ZShape::SetLineStyle(KIV::uint16 index, const LineStyle& style) {
  if (index < 1 || index > m_uLineStyleCount) return false;
  m_pLineStyles[index - 1] = style;
  return true;
}

// Takes ownership of the record in every case: a bad index deletes it at once, and a good one
// deletes the record that held the slot. The caller must not use the pointer after a false result.
bool CZL_ZShape::SetShapeRecord(KIV::uint16 index, CZL_ZShapeRecord* record) {
  if (index < 1 || index > m_uRecordCount) {
    delete record;
    return false;
  }
  delete m_ppRecords[index - 1];
  m_ppRecords[index - 1] = record;
  return true;
}

// Only shrinks the count, deleting the records beyond it; a larger n is ignored because the array
// is not reallocated.
void CZL_ZShape::SetRecordCount(KIV::uint16 n) {
  if (n >= m_uRecordCount) return;
  for (KIV::uint16 i = n; i < m_uRecordCount; ++i) {
    delete m_ppRecords[i];
    m_ppRecords[i] = nullptr;
  }
  m_uRecordCount = n;
}

FillStyle* CZL_ZShape::GetFillStyle(KIV::uint16 index) const {
  return index >= 1 && index <= m_uFillStyleCount ? &m_pFillStyles[index - 1] : nullptr;
}

LineStyle* CZL_ZShape::GetLineStyle(KIV::uint16 index) const {
  return index >= 1 && index <= m_uLineStyleCount ? &m_pLineStyles[index - 1] : nullptr;
}

// Deletes styles and records and resets pointers and counts, so it can run in Init and again in
// the destructor, and the Create methods accept a new size afterwards.
void CZL_ZShape::FreeRecords() {
  delete[] m_pFillStyles;
  delete[] m_pLineStyles;
  if (m_ppRecords != nullptr) {
    for (KIV::uint16 i = 0; i < m_uRecordCount; ++i) delete m_ppRecords[i];
  }
  delete[] m_ppRecords;
  m_pFillStyles = nullptr;
  m_pLineStyles = nullptr;
  m_ppRecords = nullptr;
  m_uFillStyleCount = m_uLineStyleCount = m_uRecordCount = 0;
}

void CZL_ZShape::Init() {
  // Tessellation needs the styles and records that are freed just below, so it runs only while
  // there are no meshes; a repeated Init keeps the ones already built.
  if (m_uFillMeshCount == 0 && m_uLineMeshCount == 0) {
    TessellateFills();
    TessellateLines();
  }
  FreeRecords();
  CZL_ZCharacter::Init();
}

void CZL_ZShape::SetTexture(UI::SpriteEntry* texture) {
  for (int i = 0; i < m_uFillMeshCount; ++i) m_pFillMeshes[i].SetTexture(texture);
  m_merged.SetTexture(texture);
  for (int i = 0; i < m_uLineMeshCount; ++i) m_pLineMeshes[i].SetTexture(texture);
}

// Stretches each fill mesh by moving the half at or beyond its centre and leaving the other half
// in place, so details near the edges keep their size. With x from 0 to 100 and sx = 1.5, dx is
// 50: a point at 40 stays, 60 goes to 110 and 100 to 150.
void CZL_ZShape::ResizeFills(float sx, float sy) {
  if (!std::isfinite(sx)) sx = 1.0f;
  if (!std::isfinite(sy)) sy = 1.0f;
  KIV::uint32 total = 0;
  for (int i = 0; i < m_uFillMeshCount; ++i) total += m_pFillMeshes[i].GetVertexCount();
  if (total == 0) return;
  if (m_pOriginalPositions == nullptr) {
    if (sx == 1.0f && sy == 1.0f) return;  // never resized: nothing to restore
    // The positions of all fill meshes are saved once, before the first real change. Every later
    // call starts from them, so factors do not multiply and a call with 1 and 1 restores the
    // shape.
    m_pOriginalPositions = new float[2 * total];
    KIV::uint32 at = 0;
    for (int i = 0; i < m_uFillMeshCount; ++i) {
      const ShapeMesh& mesh = m_pFillMeshes[i];
      std::memcpy(m_pOriginalPositions + 2 * at, mesh.GetPositions(), 2 * sizeof(float) * mesh.GetVertexCount());
      at += mesh.GetVertexCount();
    }
  }
  // The merged mesh is updated alongside only if it holds the same number of vertices, since the
  // offsets below rely on it having the fill meshes in the same order.
  float* merged = m_bMergedValid != 0 && m_merged.GetVertexCount() == total ? m_merged.EditPositions() : nullptr;
  KIV::uint32 at = 0;
  for (int i = 0; i < m_uFillMeshCount; ++i) {
    ShapeMesh& mesh = m_pFillMeshes[i];
    const KIV::uint32 n = mesh.GetVertexCount();
    const float* from = m_pOriginalPositions + 2 * at;
    float* to = mesh.EditPositions();
    float x0 = from[0], x1 = from[0], y0 = from[1], y1 = from[1];
    for (KIV::uint32 v = 1; v < n; ++v) {
      x0 = std::min(x0, from[2 * v]);
      x1 = std::max(x1, from[2 * v]);
      y0 = std::min(y0, from[2 * v + 1]);
      y1 = std::max(y1, from[2 * v + 1]);
    }
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float dx = (sx - 1.0f) * (x1 - x0), dy = (sy - 1.0f) * (y1 - y0);
    for (KIV::uint32 v = 0; v < n; ++v) {
      to[2 * v] = from[2 * v] >= cx ? from[2 * v] + dx : from[2 * v];
      to[2 * v + 1] = from[2 * v + 1] >= cy ? from[2 * v + 1] + dy : from[2 * v + 1];
    }
    if (merged != nullptr) std::memcpy(merged + 2 * at, to, 2 * sizeof(float) * n);
    at += n;
  }
  m_bResized = sx != 1.0f || sy != 1.0f ? 1 : 0;
}

namespace {

// Turns 256ths into fractions: a multiplier of 256 becomes 1.0 and an addend of 128 becomes 0.5.
// The mask colours in the record are left alone.
void PutColorTransform(UI::ColorTransform& record, const ColorTransform& cx) {
  record.kind = UI::ColorTransform::kTint;
  record.tint[0] = {cx.multRed / 256.0f, cx.multGreen / 256.0f, cx.multBlue / 256.0f, cx.multAlpha / 256.0f};
  record.tint[1] = {cx.addRed / 256.0f, cx.addGreen / 256.0f, cx.addBlue / 256.0f, cx.addAlpha / 256.0f};
}

// What a shape's record holds before a skin or its colour transform fills it: white mask colours
// and a tint that changes nothing.
const UI::ColorTransform& FirstRecord() {
  static const UI::ColorTransform s_record = [] {
    UI::ColorTransform record;
    record.kind = UI::ColorTransform::kMaskColors;
    for (KIV::GColor& c : record.colors) c = KIV::GColor(255, 255, 255, 255);
    record.tint[0] = {1.0f, 1.0f, 1.0f, 1.0f};
    record.tint[1] = {1.0f, 1.0f, 1.0f, 1.0f};
    return record;
  }();
  return s_record;
}

bool IsSkinnable(const ShapeMesh& mesh) {
  const UI::SpriteEntry* t = mesh.GetTexture() != nullptr ? mesh.GetTexture() : mesh.GetBaseTexture();
  return t != nullptr && t->IsSkinned();
}

// A null object counts as not skinned, so a parent can be passed without a check.
bool IsSkinned(const CZL_ZPlacedObj* object) {
  return object != nullptr && (object->GetFlags3() & CZL_ZPlacedObj::kSkinned) != 0;
}

}  // namespace

// Draws the fills, then the lines, under the object's render matrix. The colour transform takes
// effect in one of two ways: through the record handed to the renderer, or through vertex colours
// computed by the mesh. Clearing useCx when the record takes it keeps it from being applied twice.
void CZL_ZShape::Draw(CZL_ZPlacedObj* object) {
  CZL_Z2dManager* world = CZL_Z2dManager::GetInstance();
  UI::MT_Renderer* renderer = world != nullptr ? world->GetCurrentRenderer() : nullptr;
  if (renderer == nullptr || object == nullptr) return;
  renderer->PushMatrix(object->GetRenderMatrix());
  // A local copy, since the skin and the colour transform write into it while the shared first
  // record must stay unchanged.
  UI::ColorTransform record = FirstRecord();
  bool chosen = false;
  bool useCx = (object->GetFlags1() & CZL_ZPlacedObj::kColorNotIdentity) != 0;
  bool cxInTechnique = false;
  const ColorTransform& cx = object->GetEffectiveColorTransform();
  ISkinManager* skin = object->GetSkin() != nullptr ? object->GetSkin() : ISkinManager::GetDefaultSkin();
  const bool skinned = IsSkinned(object) || IsSkinned(object->GetParent());
  const auto skinTest = [&](const ShapeMesh& mesh) {
    if (!skinned && !IsSkinnable(mesh)) return;
    if (skin != nullptr) {
      skin->GetColors(&record);
    } else {
      record.kind = UI::ColorTransform::kPalette;
    }
    chosen = true;
  };
  if (m_uFillMeshCount > 0) {
    if (m_bMergedValid != 0) {
      skinTest(m_merged);
      // The record has a single kind, so when a skin has filled it the colour transform stays with
      // the vertex colours.
      if (useCx && !chosen) {
        PutColorTransform(record, cx);
        chosen = true;
        useCx = false;
        cxInTechnique = true;
      }
      m_merged.Draw(renderer, useCx, cx, chosen ? &record : nullptr);
    } else {
      for (int i = 0; i < m_uFillMeshCount; ++i) {
        skinTest(m_pFillMeshes[i]);
        if (useCx) {
          PutColorTransform(record, cx);
          chosen = true;
          useCx = false;
          cxInTechnique = true;
        }
        m_pFillMeshes[i].Draw(renderer, useCx, cx, chosen ? &record : nullptr);
      }
    }
  }
  for (int i = 0; i < m_uLineMeshCount; ++i) {
    if ((IsSkinned(object) || IsSkinnable(m_pLineMeshes[i])) && skin != nullptr) {
      skin->GetColors(&record);
      chosen = true;
    }
    // Lines get the record only if the fills put the colour transform there. In a shape without
    // fills useCx is still set, and the lines transform their own vertex colours.
    m_pLineMeshes[i].Draw(renderer, useCx, cx, cxInTechnique ? &record : nullptr);
  }
  // Balances the push above; an early return between the two would leave the matrix on the
  // renderer's stack.
  renderer->PopMatrix();
}

namespace {

KIV::GVector2 Apply(const KIV::GMatrix& m, float x, float y) {
  // Row vector times matrix, with the translation in row 3; z is taken as 0 and dropped.
  return KIV::GVector2{x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1]};
}

// The squared distance in x and y is enough to compare hits and saves the root.
float Distance2(const KIV::GVector3& a, const KIV::GVector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The first segment of the mesh that the ray meets.
bool MeshHit(const ShapeMesh& mesh, const KIV::GMatrix& m, const KIV::GVector3& origin, const KIV::GVector3& direction,
             KIV::GVector3* out) {
  const float* p = mesh.GetPositions();
  const KIV::uint32 n = mesh.GetVertexCount();
  const auto test = [&](KIV::uint32 a, KIV::uint32 b) {
    return CZL_ZCharacter::SegmentIntersection(origin, direction, Apply(m, p[2 * a], p[2 * a + 1]),
                                               Apply(m, p[2 * b], p[2 * b + 1]), out);
  };
  if (mesh.GetPrimitive() == ShapeMesh::kTriangleStrip) {
    // Written as i + 1 < n because n is unsigned: n - 1 would wrap round for an empty mesh.
    for (KIV::uint32 i = 0; i + 1 < n; ++i) {
      if (test(i, i + 1)) return true;
    }
    return false;
  }
  for (KIV::uint32 i = 0; i + 2 < n; i += 3) {
    if (test(i, i + 2)) return true;
  }
  return false;
}

}  // namespace

// While records exist, follows the outline with a pen and keeps the hit nearest to the origin.
// After Init has freed them it asks the fill meshes, then the line meshes, and returns the first
// hit in that order, which need not be the nearest.
bool CZL_ZShape::Intersection(const KIV::GMatrix& matrix, const KIV::GVector3& origin, const KIV::GVector3& direction,
                              KIV::GVector3* out) {
  if (m_uRecordCount == 0 || m_ppRecords == nullptr) {
    for (int i = 0; i < m_uFillMeshCount; ++i) {
      if (MeshHit(m_pFillMeshes[i], matrix, origin, direction, out)) return true;
    }
    for (int i = 0; i < m_uLineMeshCount; ++i) {
      if (MeshHit(m_pLineMeshes[i], matrix, origin, direction, out)) return true;
    }
    return false;
  }
  KIV::GVector2 pen{0.0f, 0.0f};
  bool found = false;
  float best = 0.0f;
  for (KIV::uint16 i = 0; i < m_uRecordCount; ++i) {
    const CZL_ZShapeRecord* record = m_ppRecords[i];
    if (record == nullptr) continue;
    KIV::GVector3 hit;
    bool hitNow = false;
    switch (record->GetType()) {
      case CZL_ZShapeRecord::kStyleChange: {
        const auto* s = static_cast<const CZL_ZStyleChangeRecord*>(record);
        // A style change without a move leaves the pen where the last edge ended.
        if (s->m_bHasMove != 0) pen = KIV::GVector2{s->m_fMoveX, s->m_fMoveY};
        break;
      }
      case CZL_ZShapeRecord::kStraightEdge: {
        const auto* e = static_cast<const CZL_ZStraightEdgeRecord*>(record);
        const KIV::GVector2 end{pen.x + e->m_fDx, pen.y + e->m_fDy};
        hitNow = SegmentIntersection(origin, direction, Apply(matrix, pen.x, pen.y), Apply(matrix, end.x, end.y), &hit);
        // The pen moves on whether or not the edge was hit, because the next edge is relative to
        // it. It stays in shape space; only the tested points go through the matrix.
        pen = end;
        break;
      }
      case CZL_ZShapeRecord::kCurvedEdge: {
        const auto* c = static_cast<const CZL_ZCurvedEdgeRecord*>(record);
        const KIV::GVector2 control{pen.x + c->m_fControlDx, pen.y + c->m_fControlDy};
        // The anchor is relative to the control point, not to the pen: from (0, 0) with control
        // delta (10, 0) and anchor delta (0, 10) the curve ends at (10, 10).
        const KIV::GVector2 end{control.x + c->m_fAnchorDx, control.y + c->m_fAnchorDy};
        hitNow = IntersectSegmentCurve(origin, direction, Apply(matrix, pen.x, pen.y), Apply(matrix, control.x, control.y),
                                       Apply(matrix, end.x, end.y), &hit);
        pen = end;
        break;
      }
    }
    if (!hitNow) continue;
    // Without an output point only the yes or no matters, so the first hit ends the search.
    if (out == nullptr) return true;
    const float d = Distance2(hit, origin);
    // The found flag lets the first hit in, as best starts at 0 and no distance is below that.
    if (!found || d < best) {
      best = d;
      *out = hit;
    }
    found = true;
  }
  return found;
}

bool CZL_ZShape::Intersection(CZL_ZPlacedObj* object, const KIV::GVector3& origin, const KIV::GVector3& direction,
                              KIV::GVector3* out) {
  // Without an object the shape is tested in its own coordinates.
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  if (object != nullptr) object->GetMatrix(&m);
  return Intersection(m, origin, direction, out);
}

bool CZL_ZShape::IsPointInside(CZL_ZPlacedObj* object, const KIV::GVector2& point) {
  if (object == nullptr) return false;
  // The world matrix has to be computed before it is read on the next line. The test uses the
  // bounds rectangle, so points inside it but outside the outline count as inside.
  object->ComputeWorldMatrix();
  return IsPointInProjectedRect(object->GetWorldMatrix(), point, m_bounds);
}

// The middle is the centre of the bounds moved by the matrix, which for an uneven outline may lie
// off the shape itself.
void CZL_ZShape::GetMiddlePoint(const KIV::GMatrix& matrix, KIV::GVector3* out) {
  if (out == nullptr) return;
  const KIV::GVector2 p = Apply(matrix, (m_bounds.x0 + m_bounds.x1) / 2.0f, (m_bounds.y0 + m_bounds.y1) / 2.0f);
  out->x = p.x;
  out->y = p.y;
  out->z = 0.0f;
}

void CZL_ZShape::GetMiddlePoint(CZL_ZPlacedObj* object, KIV::GVector3* out) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  if (object != nullptr) object->GetMatrix(&m);
  GetMiddlePoint(m, out);
}

// Writes the curve as a t^2 + b t + p0 and puts it into the equation of the ray's line, which
// leaves a quadratic in t. For p0 (0, 0), p1 (5, 10), p2 (10, 0) and a horizontal ray from (0,
// 3.75), it is 20 t^2 - 20 t + 3.75 = 0 with roots 0.25 and 0.75. They give (2.5, 3.75) and (7.5,
// 3.75), and the first is nearer to the origin.
bool IntersectSegmentCurve(const KIV::GVector3& origin, const KIV::GVector3& direction, const KIV::GVector2& p0,
                           const KIV::GVector2& p1, const KIV::GVector2& p2, KIV::GVector3* out) {
  const KIV::GVector2 a{p0.x - 2.0f * p1.x + p2.x, p0.y - 2.0f * p1.y + p2.y};
  const KIV::GVector2 b{2.0f * (p1.x - p0.x), 2.0f * (p1.y - p0.y)};
  float r1 = 0.0f, r2 = 0.0f;
  bool solved;
  if (direction.x != 0.0f) {
    const float w = direction.y / direction.x;
    solved = CZL_ZCharacter::SolveEquation2(w * a.x - a.y, w * b.x - b.y, origin.y - w * origin.x + w * p0.x - p0.y,
                                            &r1, &r2);
  } else {
    // A vertical ray has no slope to divide by, so only x is matched against the origin.
    solved = CZL_ZCharacter::SolveEquation2(a.x, b.x, p0.x - origin.x, &r1, &r2);
  }
  if (!solved) return false;
  const auto at = [&](float t) {
    return KIV::GVector3{a.x * t * t + b.x * t + p0.x, a.y * t * t + b.y * t + p0.y, 0.0f};
  };
  // Roots outside 0 to 1 lie on the parabola beyond the curve's end points and do not count.
  const bool in1 = r1 >= 0.0f && r1 <= 1.0f;
  const bool in2 = r2 >= 0.0f && r2 <= 1.0f;
  if (!in1 && !in2) return false;
  KIV::GVector3 hit;
  if (in1 && in2) {
    const KIV::GVector3 h1 = at(r1), h2 = at(r2);
    hit = Distance2(h1, origin) <= Distance2(h2, origin) ? h1 : h2;
  } else {
    hit = at(in1 ? r1 : r2);
  }
  if (out != nullptr) *out = hit;
  return true;
}
