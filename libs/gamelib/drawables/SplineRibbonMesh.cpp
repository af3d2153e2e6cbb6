/*
 * Lays one flat textured square per point and groups the squares into pieces, each with its own
 * vertex buffer, mesh and model, with one material shared between them. Build sizes the piece list
 * and fills the pieces, reusing buffers and models from earlier builds. ApplyVisibility turns the
 * hidden, show-all and current-piece settings into model flags, and their setters run it again.
 * Clear drops the meshes but keeps buffers and models for the next Build, while Reset releases
 * those and the material too.
 */
#include "gamelib/drawables/SplineRibbonMesh.h"

#include <cmath>

#include "gamelib/world/GraphicResourceSource.h"
#include "gamelib/world/VertexLayout.h"
#include "kiv/render/BoundingBox.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/VertexBuffer.h"

namespace {

constexpr KIV::uint32 kTextureSlot = 0;
// The engine's internal material parameters the reset sets.
constexpr KIV::uint32 kMaterialParamOffset = 0;
constexpr KIV::uint32 kMaterialParamScale = 1;

}  // namespace

// Both limits are raised to at least 1, because Build divides by the points per piece.
SplineRibbonMesh::SplineRibbonMesh(IGraphicResourceSource* source, int pointsPerPiece, int maxPieces)
    : m_pSource(source), m_iPointsPerPiece(pointsPerPiece > 0 ? pointsPerPiece : 1),
      m_iMaxPieces(maxPieces > 0 ? maxPieces : 1) {
  m_pMaterial = KIV::CMaterialManager::Create(0, 0);
}

SplineRibbonMesh::~SplineRibbonMesh() { Reset(); }

void SplineRibbonMesh::SetOffset(const float offset[3], bool use) {
  for (int i = 0; i < 3; ++i) m_afOffset[i] = offset[i];
  m_bUseOffset = use;
}

KIV::CObject3d* SplineRibbonMesh::GetPieceModel(int piece) const {
  return piece >= 0 && piece < m_Pieces.Count() ? m_Pieces[piece].model : nullptr;
}

KIV::IVertexBuffer* SplineRibbonMesh::GetPieceBuffer(int piece) const {
  return piece >= 0 && piece < m_Pieces.Count() ? m_Pieces[piece].buffer : nullptr;
}

bool SplineRibbonMesh::Build(const Point* points, int count, KIV::ITexture* texture, float width) {
  if (m_pMaterial != nullptr) m_pMaterial->SetTexture(kTextureSlot, texture);
  // One flat square in the point's X-Z plane: two triangles.
  const float h = width * 0.5f;
  // The fourth component is 1 so that the point's transform also applies its translation.
  const float profile[kVerticesPerPoint][4] = {{-h, 0, h, 1}, {h, 0, h, 1}, {-h, 0, -h, 1},
                                               {h, 0, h, 1},  {h, 0, -h, 1}, {-h, 0, -h, 1}};
  for (int v = 0; v < kVerticesPerPoint; ++v) {
    for (int c = 0; c < 4; ++c) m_afProfile[v][c] = profile[v][c];
  }
  if (points == nullptr || count < 0) count = 0;
  // Rounds up: 300 points at 128 per piece give (300 + 127) / 128 = 3 pieces. Points beyond the
  // piece limit are not drawn.
  int pieces = (count + m_iPointsPerPiece - 1) / m_iPointsPerPiece;
  if (pieces > m_iMaxPieces) pieces = m_iMaxPieces;
  // The list grows but does not shrink here. Pieces left from a longer ribbon stay in it, and
  // ApplyVisibility hides them because their index is not below m_iPieceCount.
  while (m_Pieces.Count() < pieces) {
    if (!m_Pieces.PushBack(Piece())) return false;
  }
  m_iPieceCount = pieces;
  bool ok = true;
  // FillPiece stands before ok so that && still calls it after an earlier piece has failed.
  for (int i = 0; i < pieces; ++i) ok = FillPiece(i, points, count) && ok;
  ApplyVisibility();
  m_bBuilt = true;
  return ok;
}

bool SplineRibbonMesh::FillPiece(int index, const Point* points, int count) {
  Piece& piece = m_Pieces[index];
  const auto vertexCount = static_cast<KIV::uint32>(m_iPointsPerPiece * kVerticesPerPoint);
  if (piece.buffer == nullptr && m_pSource != nullptr) {
    piece.buffer = m_pSource->CreateVertexBuffer(0, vertexCount, VertexLayout::PositionTex());
  }
  if (piece.model == nullptr) piece.model = KIV::NewObject<KIV::CObject3d>("PhantomSplineChunk");
  if (piece.buffer == nullptr || piece.model == nullptr) return false;
  auto* bytes = static_cast<KIV::uint8*>(piece.buffer->LockData(KIV::kLockWrite));
  if (bytes == nullptr) return false;
  const VertexLayout layout(piece.buffer);
  // The corners' texture pairs: (-h, h) 3, (h, h) 0, (-h, -h) 2, (h, h) 0, (h, -h) 1, (-h, -h) 2.
  static const int kCornerPair[kVerticesPerPoint] = {3, 0, 2, 0, 1, 2};
  KIV::CAABoundingBox box;
  // With 300 points at 128 per piece, piece 2 starts at 256: places 0 to 43 take points 256 to 299
  // and the other 84 repeat point 299, so the whole fixed-size buffer is written.
  const int first = index * m_iPointsPerPiece;
  const int last = count - 1;
  for (int s = 0; s < m_iPointsPerPiece; ++s) {
    // Places after the last point repeat it.
    const Point& point = points[first + s <= last ? first + s : last];
    for (int v = 0; v < kVerticesPerPoint; ++v) {
      float p[3];
      KIV::TransformPoint(&point.transform.m[0][0], m_afProfile[v], p);
      // The offset is added after the transform, so it does not turn with the point's own axes.
      if (m_bUseOffset) {
        for (int c = 0; c < 3; ++c) p[c] += m_afOffset[c];
      }
      KIV::uint8* vertex = bytes + static_cast<size_t>(s * kVerticesPerPoint + v) * layout.GetStride();
      layout.SetPosition(vertex, p);
      const float* uv = point.uv[kCornerPair[v]];
      layout.SetTexCoord(vertex, uv[0], uv[1]);
      box.AddPoint(p);
    }
  }
  piece.buffer->UnlockData();
  // The mesh is missing on a first build and after Clear. Otherwise the old one stays, since its
  // buffer was refilled in place.
  if (piece.mesh == nullptr) {
    piece.mesh = KIV::CMeshManager::Create("PhantomSplineChunk");
    if (piece.mesh == nullptr) return false;
    piece.mesh->AddVertexBuffer(piece.buffer);
    if (m_pMaterial != nullptr) piece.mesh->AddMaterial(m_pMaterial);
    m_Meshes.Add(piece.mesh);
  }
  piece.mesh->GetBoundingBox() = box;
  piece.model->SetMesh(piece.mesh);
  piece.model->GetBoundingBox() = box;
  float centre[3], size[3];
  // The sphere sits at the box's centre with half the diagonal as radius: a box of 3 by 0 by 4
  // gives 2.5.
  box.GetCenter(centre);
  box.GetSize(size);
  piece.model->SetLocalBoundingSphere(centre[0], centre[1], centre[2],
                                      0.5f * std::sqrt(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]));
  m_Models.Add(piece.model);
  return true;
}

void SplineRibbonMesh::ApplyVisibility() {
  for (int i = 0; i < m_Pieces.Count(); ++i) {
    KIV::CObject3d* model = m_Pieces[i].model;
    if (model == nullptr) continue;
    // A current piece is shown with its direct neighbours: 5 shows 4, 5 and 6. With -1 there is no
    // current piece, and the pieces in use are all shown unless the ribbon is hidden.
    const int distance = m_iCurrentPiece >= 0 ? (i > m_iCurrentPiece ? i - m_iCurrentPiece : m_iCurrentPiece - i) : 0;
    const bool shown = !m_bHidden && i < m_iPieceCount && (m_bShowAll || m_iCurrentPiece == -1 || distance <= 1);
    const KIV::uint32 flags = model->GetFlags();
    model->SetFlags(shown ? (flags & ~KIV::CObject3d::kFlagHidden) : (flags | KIV::CObject3d::kFlagHidden));
  }
}

void SplineRibbonMesh::SetHidden(bool hidden) {
  m_bHidden = hidden;
  ApplyVisibility();
}

void SplineRibbonMesh::SetCurrentPiece(int index) {
  if (index == m_iCurrentPiece) return;
  m_iCurrentPiece = index;
  ApplyVisibility();
}

void SplineRibbonMesh::SetShowAll(bool showAll) {
  m_bShowAll = showAll;
  ApplyVisibility();
}

int SplineRibbonMesh::Clear(bool full) {
  int meshes = 0;
  m_Models.RemoveAll();
  for (Piece& piece : m_Pieces) {
    if (piece.model != nullptr) piece.model->SetMesh(nullptr);
    if (piece.mesh != nullptr) {
      m_Meshes.Remove(piece.mesh);
      KIV::SafeRelease(piece.mesh);
      ++meshes;
    }
  }
  if (full) m_bBuilt = false;
  return meshes;
}

void SplineRibbonMesh::ReleasePieces() {
  for (Piece& piece : m_Pieces) {
    KIV::SafeRelease(piece.model);
    KIV::SafeRelease(piece.mesh);
    KIV::SafeRelease(piece.buffer);
  }
  m_Pieces.Free();
}

void SplineRibbonMesh::Reset() {
  // Clear walks the piece list to detach and release the meshes, so it has to run before
  // ReleasePieces frees that list.
  Clear(true);
  m_Models.RemoveAll();
  m_Meshes.RemoveAll();
  ReleasePieces();
  KIV::SafeRelease(m_pMaterial);
  m_iPieceCount = 0;
  m_iCurrentPiece = -1;
}

void SplineRibbonMesh::ResetMaterialParameters() {
  if (m_pMaterial == nullptr) return;
  const float scale[4] = {1, 1, 1, 1};
  const float offset[4] = {0, 0, 0, 0};
  m_pMaterial->SetParameter(kMaterialParamScale, scale);
  m_pMaterial->SetParameter(kMaterialParamOffset, offset);
}
