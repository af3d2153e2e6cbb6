#pragma once
// CZL_ZShape: the vector-graphics character: bounds, fill and line styles and shape records (moves,
// straight edges, quadratic curves). At its first use the records are tessellated once into
// triangle meshes (ShapeMesh) and then freed; from then on the shape draws only its meshes.
#include <vector>

#include "genericlib/math/GColor.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/Types.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/display/ColorTransform.h"
#include "ui/render/VertexManager.h"

namespace UI {
class SpriteEntry;
class MT_Renderer;
struct ColorTransform;
}  // namespace UI
struct FillPath;
struct LinePath;

// A gradient: up to 255 records of ratio (0 to 255) and colour (0xAARRGGBB).
class CZL_ZGradient {
 public:
  struct Record {
    KIV::uint8 ratio = 0;
    KIV::uint32 colour = 0;
  };
  CZL_ZGradient() = default;
  ~CZL_ZGradient() { delete[] m_pRecords; }
  CZL_ZGradient(const CZL_ZGradient&) = delete;
  CZL_ZGradient& operator=(const CZL_ZGradient&) = delete;

  // Allocates n records once; a second call changes nothing (false).
  bool SetNumber(KIV::uint8 n);
  void Copy(const CZL_ZGradient& other);
  // The colour at a ratio, interpolated between the records around it; transparent black without
  // records.
  KIV::uint32 GetColorAt(KIV::uint8 ratio) const;
  KIV::uint8 GetCount() const { return m_uCount; }
  Record* GetRecords() const { return m_pRecords; }

 private:
  KIV::uint8 m_uCount = 0;
  Record* m_pRecords = nullptr;
};

// A fill style; the matrix maps shape coordinates into the gradient's or the texture's space
// (rows 0, 1 and 3 used).
struct FillStyle {
  enum Type : KIV::int32 {
    kNone = -1,
    kSolid = 0,
    kLinearGradient = 16,
    kRadialGradient = 18,
    kBitmapRepeat = 64,
    kBitmapClipped = 65,
    kBitmapRepeatHard = 66,
    kBitmapClippedHard = 67,
  };
  KIV::int32 type = kNone;
  KIV::uint32 colour = 0;  // 0xAARRGGBB
  CZL_ZGradient* gradient = nullptr;  // owned by the style for the gradient types
  UI::SpriteEntry* texture = nullptr;  // the bitmap's entry (held by the bitmap character)
  KIV::GMatrix matrix = KIV::GMatrix::IDENTITY;

  FillStyle() = default;
  ~FillStyle();
  FillStyle(const FillStyle&) = delete;
  FillStyle& operator=(const FillStyle&) = delete;
  FillStyle(FillStyle&& other) noexcept { *this = static_cast<FillStyle&&>(other); }
  FillStyle& operator=(FillStyle&& other) noexcept;
  bool IsGradient() const { return type == kLinearGradient || type == kRadialGradient; }
  bool IsBitmap() const { return type >= kBitmapRepeat && type <= kBitmapClippedHard; }
};

struct LineStyle {
  KIV::uint32 colour = 0;  // 0xAARRGGBB
  KIV::uint16 width = 0;
};

class CZL_ZShapeRecord {
 public:
  enum Type : KIV::int32 { kStyleChange = 1, kStraightEdge = 2, kCurvedEdge = 3 };
  explicit CZL_ZShapeRecord(Type type) : m_eType(type) {}
  virtual ~CZL_ZShapeRecord() = default;
  Type GetType() const { return m_eType; }

 private:
  Type m_eType;
};

class CZL_ZStraightEdgeRecord : public CZL_ZShapeRecord {
 public:
  CZL_ZStraightEdgeRecord(float dx, float dy) : CZL_ZShapeRecord(kStraightEdge), m_fDx(dx), m_fDy(dy) {}
  float m_fDx, m_fDy;  // relative to the pen
};

class CZL_ZCurvedEdgeRecord : public CZL_ZShapeRecord {
 public:
  CZL_ZCurvedEdgeRecord(float cdx, float cdy, float adx, float ady)
      : CZL_ZShapeRecord(kCurvedEdge), m_fControlDx(cdx), m_fControlDy(cdy), m_fAnchorDx(adx), m_fAnchorDy(ady) {}
  // The control point relative to the pen, the anchor relative to the control point.
  float m_fControlDx, m_fControlDy, m_fAnchorDx, m_fAnchorDy;
};

class CZL_ZStyleChangeRecord : public CZL_ZShapeRecord {
 public:
  CZL_ZStyleChangeRecord() : CZL_ZShapeRecord(kStyleChange) {}
  ~CZL_ZStyleChangeRecord() override;
  // The record's own style arrays, allocated once each.
  bool CreateFillStyle(KIV::uint16 n);
  bool CreateLineStyle(KIV::uint16 n);
  // 1-based; null for 0 or out of range.
  FillStyle* GetFillStyle(KIV::uint16 index) const;
  LineStyle* GetLineStyle(KIV::uint16 index) const;
  FillStyle* GetFillStyles() const { return m_pFillStyles; }
  LineStyle* GetLineStyles() const { return m_pLineStyles; }
  KIV::uint16 GetFillStyleCount() const { return m_uFillStyleCount; }
  KIV::uint16 GetLineStyleCount() const { return m_uLineStyleCount; }
  bool HasNewFillStyles() const { return m_pFillStyles != nullptr; }
  bool HasNewLineStyles() const { return m_pLineStyles != nullptr; }

  KIV::uint8 m_bHasMove = 0;
  float m_fMoveX = 0.0f, m_fMoveY = 0.0f;
  KIV::uint8 m_bHasFill0 = 0;
  KIV::uint16 m_uFill0 = 0;
  KIV::uint8 m_bHasFill1 = 0;
  KIV::uint16 m_uFill1 = 0;
  KIV::uint8 m_bHasLine = 0;
  KIV::uint16 m_uLine = 0;

 private:
  KIV::uint16 m_uFillStyleCount = 0;
  FillStyle* m_pFillStyles = nullptr;
  KIV::uint16 m_uLineStyleCount = 0;
  LineStyle* m_pLineStyles = nullptr;
};

// Triangles drawn by the UI renderer: a list (fills) or a strip (lines).
class ShapeMesh {
 public:
  enum Primitive : KIV::int32 { kTriangleList = 1, kTriangleStrip = 3 };

  ShapeMesh() = default;
  ~ShapeMesh() { Free(); }
  ShapeMesh(const ShapeMesh&) = delete;
  ShapeMesh& operator=(const ShapeMesh&) = delete;

  // Empty: no vertices, no textures, identity cache.
  void Init();
  void Free();
  // Room for n vertices (the old ones are dropped).
  bool Allocate(KIV::uint32 n);

  // Records the mesh into the renderer; nothing when every vertex is fully transparent. With the
  // colour transform the cached transformed colours are used, recomputed when the transform
  // changed. False when nothing was submitted.
  bool Draw(UI::MT_Renderer* renderer, bool useColorTransform, const ColorTransform& cx,
            const UI::ColorTransform* technique);
  void ApplyColorTransform(const ColorTransform& cx);
  // The current texture (null: back to the base texture and its mapping made at tessellation).
  void SetTexture(UI::SpriteEntry* texture);
  // Maps every source coordinate through the current (else the base) texture.
  void MapTextureCoords();
  // From a closed fill path: ear-clipped triangles with the path's colours and texture.
  void Triangulate(const FillPath& path);
  // The vertices of the n meshes in order when they all have the same current texture; else empty.
  void Merge(const ShapeMesh* meshes, int n);
  void FromLinePath(const LinePath& path);
  void CopyFrom(const ShapeMesh& other);

  KIV::int32 GetPrimitive() const { return m_ePrimitive; }
  KIV::uint32 GetVertexCount() const { return m_uCount; }
  const float* GetPositions() const { return m_pPositions; }
  float* EditPositions() { return m_pPositions; }
  // The source texture coordinates (MapTextureCoords maps them again after an edit).
  float* EditTexCoords() { return m_pTexCoords; }
  const float* GetTexCoords() const { return m_pTexCoords; }
  const float* GetMappedTexCoords() const { return m_pMapped; }
  // The coordinates a draw uses: the mapped ones, or the tessellation's mapping while only the
  // base texture is there and nothing mapped them since.
  const float* GetDrawTexCoords() const {
    return m_pTexture == nullptr && m_pBaseTexture != nullptr && m_bMapped == 0 ? m_pMappedCopy : m_pMapped;
  }
  const KIV::GColor* GetColors() const { return m_pColors; }
  const KIV::GColor* GetTransformedColors() const { return m_pTransformed; }
  UI::SpriteEntry* GetTexture() const { return m_pTexture; }
  UI::SpriteEntry* GetBaseTexture() const { return m_pBaseTexture; }
  const ColorTransform& GetCachedTransform() const { return m_cached; }
  bool AreColorsDirty() const { return m_bColorsDirty != 0; }
  // Times the transformed colours were recomputed (inspection).
  int GetRecomputeCount() const { return m_iRecomputes; }

 private:
  // The vertices less their colours, encoded again only when the positions or the draw's texture
  // coordinates differ from those they were encoded from: both can be edited in place.
  const UI::PreparedVertex* PreparedVertices(const float* uvs);

  KIV::int32 m_ePrimitive = kTriangleList;
  float* m_pPositions = nullptr;
  float* m_pTexCoords = nullptr;
  float* m_pTexCoordsCopy = nullptr;
  float* m_pMapped = nullptr;
  float* m_pMappedCopy = nullptr;
  KIV::GColor* m_pColors = nullptr;
  KIV::GColor* m_pTransformed = nullptr;
  ColorTransform m_cached;
  KIV::uint32 m_uCount = 0;
  UI::SpriteEntry* m_pTexture = nullptr;
  UI::SpriteEntry* m_pBaseTexture = nullptr;
  KIV::uint8 m_bColorsDirty = 1;
  KIV::uint8 m_bMapped = 0;
  int m_iRecomputes = 0;
  std::vector<UI::PreparedVertex> m_prepared;
  // What m_prepared was encoded from: the positions, then the texture coordinates when there were any.
  std::vector<float> m_preparedFrom;
  bool m_bPreparedWithUvs = false;
};

class CZL_ZShape : public CZL_ZCharacter {
 public:
  CZL_ZShape(CZL_ZCharacterMng* manager, KIV::uint32 id);
  ~CZL_ZShape() override;

  // The reader's side.
  void SetBounds(const ZRect& bounds) { m_bounds = bounds; }
  const ZRect& GetShapeBounds() const { return m_bounds; }
  bool CreateFillStyle(KIV::uint16 n);
  bool CreateLineStyle(KIV::uint16 n);
  bool CreateShapeArray(KIV::uint16 n);
  // 1-based; false out of range.
  bool SetFillStyle(KIV::uint16 index, FillStyle&& style);
  bool SetLineStyle(KIV::uint16 index, const LineStyle& style);
  // The record is owned by the shape from here (freed at once when the index is out of range).
  bool SetShapeRecord(KIV::uint16 index, CZL_ZShapeRecord* record);
  // The records kept so far (a record array cut short by its tag).
  void SetRecordCount(KIV::uint16 n);
  FillStyle* GetFillStyle(KIV::uint16 index) const;
  LineStyle* GetLineStyle(KIV::uint16 index) const;
  KIV::uint16 GetRecordCount() const { return m_uRecordCount; }
  CZL_ZShapeRecord* GetRecord(KIV::uint16 i) const { return i < m_uRecordCount ? m_ppRecords[i] : nullptr; }

  void Init() override;
  bool NeedsFrame() override { return false; }
  bool IsDrawable() override { return true; }
  void Frame(CZL_ZPlacedObj*, float) override {}
  void Draw(CZL_ZPlacedObj* object) override;
  bool NeedsPostFrame() override { return false; }
  void PostFrame(CZL_ZPlacedObj*) override {}
  bool Intersection(const KIV::GMatrix& matrix, const KIV::GVector3& origin, const KIV::GVector3& direction,
                    KIV::GVector3* out) override;
  bool Intersection(CZL_ZPlacedObj* object, const KIV::GVector3& origin, const KIV::GVector3& direction,
                    KIV::GVector3* out) override;
  bool IsPointInside(CZL_ZPlacedObj* object, const KIV::GVector2& point) override;
  void GetMiddlePoint(const KIV::GMatrix& matrix, KIV::GVector3* out) override;
  void GetMiddlePoint(CZL_ZPlacedObj* object, KIV::GVector3* out) override;
  void GetBounds(CZL_ZPlacedObj* object, ZRect* out, const KIV::GMatrix* extra) override {
    CommonBounds(object, m_bounds, out, extra);
  }

  // Another image in the shape: every mesh gets it as its current texture (null: back to the base).
  void SetTexture(UI::SpriteEntry* texture);

  // Resizes the fills towards the right and the bottom: per fill, the vertices at or right of its
  // box centre move by (sx - 1) x box width, those at or below it by (sy - 1) x box height. Always
  // computed from the tessellated vertices, so (1, 1) restores them exactly and a shape shared by
  // several clips is never resized twice. Non-finite factors count as 1.
  void ResizeFills(float sx, float sy);
  bool IsResized() const { return m_bResized != 0; }

  // Tessellation (once, from Init).
  void TessellateFills();
  void TessellateLines();
  int CountFillPaths() const;
  int BuildFillPaths(FillPath* paths, int max) const;
  void BuildFillMeshes(const FillPath* paths, int m);
  int CountLinePaths() const;
  int BuildLinePaths(LinePath* paths, int max) const;
  void FreeRecords();

  KIV::uint16 GetFillMeshCount() const { return m_uFillMeshCount; }
  KIV::uint16 GetLineMeshCount() const { return m_uLineMeshCount; }
  const ShapeMesh& GetFillMesh(int i) const { return m_pFillMeshes[i]; }
  const ShapeMesh& GetLineMesh(int i) const { return m_pLineMeshes[i]; }
  ShapeMesh& GetMergedMesh() { return m_merged; }
  bool HasMergedMesh() const { return m_bMergedValid != 0; }

 private:
  ZRect m_bounds;
  KIV::uint16 m_uFillStyleCount = 0;
  FillStyle* m_pFillStyles = nullptr;
  KIV::uint16 m_uLineStyleCount = 0;
  LineStyle* m_pLineStyles = nullptr;
  KIV::uint16 m_uRecordCount = 0;
  CZL_ZShapeRecord** m_ppRecords = nullptr;
  KIV::uint16 m_uFillMeshCount = 0;
  KIV::uint16 m_uLineMeshCount = 0;
  ShapeMesh* m_pFillMeshes = nullptr;
  ShapeMesh m_merged;
  ShapeMesh* m_pLineMeshes = nullptr;
  KIV::uint8 m_bMergedValid = 0;
  KIV::uint8 m_bResized = 0;
  float* m_pOriginalPositions = nullptr;  // the fills' tessellated vertices, kept from the first resize
};

// The ray (origin, direction) against the quadratic curve P0-P1-P2 (already transformed): the hit
// nearest to the origin, false when the curve misses the ray's line.
bool IntersectSegmentCurve(const KIV::GVector3& origin, const KIV::GVector3& direction, const KIV::GVector2& p0,
                           const KIV::GVector2& p1, const KIV::GVector2& p2, KIV::GVector3* out);
