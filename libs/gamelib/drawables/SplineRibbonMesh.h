#pragma once
// SplineRibbonMesh: the textured ribbon that a drawable phantom spline lays along its points: pieces
// of flat squares, one square per point (a 4 x 4 transform and four texture-coordinate pairs), each
// piece a model with its mesh and vertex buffer. Only the pieces around the current one are shown,
// and none while the ribbon is hidden.
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderObjects.h"

class IGraphicResourceSource;
namespace KIV {
class IVertexBuffer;
}

class SplineRibbonMesh {
 public:
  static constexpr int kVerticesPerPoint = 6;

  struct Point {
    KIV::GMatrix transform;
    float uv[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  };

  // Pieces of pointsPerPiece points, at most maxPieces of them (both at least 1).
  SplineRibbonMesh(IGraphicResourceSource* source, int pointsPerPiece, int maxPieces);
  ~SplineRibbonMesh();
  SplineRibbonMesh(const SplineRibbonMesh&) = delete;
  SplineRibbonMesh& operator=(const SplineRibbonMesh&) = delete;

  // The texture becomes the material's first; the squares run from -width/2 to +width/2 across; the
  // pieces share the points, the last one repeating the last point. False when a piece's buffer
  // could not be made.
  bool Build(const Point* points, int count, KIV::ITexture* texture, float width);
  // The model list emptied and every piece's mesh taken off its model (full: not built any more);
  // the number of meshes taken off.
  int Clear(bool full = true);
  // Clear, then every manager emptied, the pieces and the material released.
  void Reset();
  // Hides every piece while set; otherwise the pieces near the current one are shown.
  void SetHidden(bool hidden);
  // Shown: every built piece with show-all or no current piece (-1), else those at most one away.
  void SetCurrentPiece(int index);
  void SetShowAll(bool showAll);
  // The engine's material parameter 1 to (1, 1, 1, 1) and 0 to (0, 0, 0, 0).
  void ResetMaterialParameters();
  // With the offset option every vertex is moved by the offset.
  void SetOffset(const float offset[3], bool use);

  bool IsBuilt() const { return m_bBuilt; }
  bool IsHidden() const { return m_bHidden; }
  int GetPieceCount() const { return m_iPieceCount; }
  int GetPointsPerPiece() const { return m_iPointsPerPiece; }
  int GetCurrentPiece() const { return m_iCurrentPiece; }
  KIV::TManager<KIV::CObject3d>& GetModels() { return m_Models; }
  KIV::CObject3d* GetPieceModel(int piece) const;
  KIV::IVertexBuffer* GetPieceBuffer(int piece) const;
  KIV::Material* GetMaterial() const { return m_pMaterial; }

 private:
  struct Piece {
    KIV::CObject3d* model = nullptr;
    KIV::CMesh* mesh = nullptr;
    KIV::IVertexBuffer* buffer = nullptr;
  };
  void ApplyVisibility();
  bool FillPiece(int piece, const Point* points, int count);
  void ReleasePieces();

  IGraphicResourceSource* m_pSource;  // not owned
  KIV::Material* m_pMaterial = nullptr;
  KIV::CGrowableArray<Piece> m_Pieces;
  KIV::TManager<KIV::CObject3d> m_Models;
  KIV::TManager<KIV::CMesh> m_Meshes;
  int m_iPointsPerPiece;
  int m_iMaxPieces;
  int m_iPieceCount = 0;
  int m_iCurrentPiece = -1;
  bool m_bShowAll = false;
  bool m_bHidden = false;
  bool m_bBuilt = false;
  bool m_bUseOffset = false;
  float m_afOffset[3] = {0, 0, 0};
  float m_afProfile[kVerticesPerPoint][4] = {};
};
