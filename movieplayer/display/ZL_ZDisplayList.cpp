/*
 * Keeps the root objects of a movie and runs its passes over them. The init pass walks the whole
 * tree itself, while the frame and post-frame passes call the roots, which hand the call on to
 * their children. The list also holds what the roots inherit, the root matrix and the movie's
 * colour transform. Objects cache results derived from these, so SetRootMatrix,
 * SetSecondRootMatrix and SetMovieColorTransform mark every root's tree dirty.
 */
#include "movieplayer/display/ZL_ZDisplayList.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "genericlib/math/MatrixInverse.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"

CZL_ZDisplayList::CZL_ZDisplayList(CZL_ZFlashFile* file) : m_pFile(file) {}

// The objects go first: each unlinks itself through a pointer to this list's root head and lowers
// the object count, so the list and its file must still be alive here.
CZL_ZDisplayList::~CZL_ZDisplayList() {
  Clear();
  ReleaseRenderTargets();
}

CZL_ZCharacterMng* CZL_ZDisplayList::GetCharacterManager() const {
  return m_pFile != nullptr ? m_pFile->GetCharacterManager() : nullptr;
}

CZL_ZPlacedObj* CZL_ZDisplayList::FindByName(const char* name) {
  if (name == nullptr) return nullptr;
  std::vector<CZL_ZPlacedObj*> queue;
  for (CZL_ZPlacedObj* o = m_pFirstRoot; o != nullptr; o = o->GetNextSibling()) queue.push_back(o);
  // Indexed rather than iterated, because push_back may move the queue's storage.
  for (std::size_t i = 0; i < queue.size(); ++i) {
    CZL_ZPlacedObj* o = queue[i];
    if (std::strcmp(o->GetName(), name) == 0) return o;
    for (CZL_ZPlacedObj* c = o->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) queue.push_back(c);
  }
  return nullptr;
}

void CZL_ZDisplayList::SetStageSize(float width, float height) {
  m_fStageWidth = std::floor(width);
  m_fStageHeight = std::floor(height);
  m_corners[0] = KIV::GVector2{0.0f, 0.0f};
  m_corners[1] = KIV::GVector2{0.0f, m_fStageHeight};
  // The order, left pair then right pair, is the one the triangle strip in Render needs to cover
  // the whole stage.
  m_corners[2] = KIV::GVector2{m_fStageWidth, 0.0f};
  m_corners[3] = KIV::GVector2{m_fStageWidth, m_fStageHeight};
}

void CZL_ZDisplayList::SetBackgroundColor(KIV::uint32 argb) {
  m_uBackground = argb;
  for (KIV::uint32& c : m_uCornerColors) c = argb;
}

// Ends because Destroy unlinks the object, which moves m_pFirstRoot on to the next root.
void CZL_ZDisplayList::Clear() {
  while (m_pFirstRoot != nullptr) CZL_ZPlacedObj::Destroy(m_pFirstRoot);
}

void CZL_ZDisplayList::InitPlacedObjects() {
  // Init may place children (a sprite's first frame); the walk picks them up as it goes.
  for (CZL_ZPlacedObj* o = m_pFirstRoot; o != nullptr; o = o->GetNext(true)) {
    if (!o->IsInitialised()) o->Init();
  }
}

void CZL_ZDisplayList::FramePlacedObjects(float dt) {
  for (CZL_ZPlacedObj* o = m_pFirstRoot; o != nullptr; o = o->GetNextSibling()) {
    if (o->IsOwnEnabled()) o->Frame(dt);
  }
}

void CZL_ZDisplayList::PostFramePlacedObjects() {
  // Each root's PostFrame runs its character's, its shown children's, then its own matrices and
  // colour transform.
  for (CZL_ZPlacedObj* o = m_pFirstRoot; o != nullptr; o = o->GetNextSibling()) {
    if (o->IsOwnVisible()) o->PostFrame();
  }
}

void CZL_ZDisplayList::ReleaseRenderTargets() {
  // The slots are borrowed pointers: they are emptied, and the textures themselves are not
  // released.
  for (KIV::ITexture*& t : m_pRenderTargets) t = nullptr;
}

KIV::GMatrix CZL_ZDisplayList::GetRootMatrix() const {
  if (m_pSecondRootMatrix == nullptr) return m_rootMatrix;
  KIV::GMatrix out;
  m_rootMatrix.Multiply(out, *m_pSecondRootMatrix);
  return out;
}

void CZL_ZDisplayList::SetRootMatrix(const KIV::GMatrix& m) {
  m_rootMatrix = m;
  for (CZL_ZPlacedObj* o = m_pFirstRoot; o != nullptr; o = o->GetNextSibling()) o->InvalidateMatrices();
}

void CZL_ZDisplayList::SetSecondRootMatrix(const KIV::GMatrix* m) {
  // The pointer is kept, not a copy, so the matrix must outlive its use here. After a change to
  // its contents InvalidateMatrices is needed.
  m_pSecondRootMatrix = m;
  for (CZL_ZPlacedObj* o = m_pFirstRoot; o != nullptr; o = o->GetNextSibling()) o->InvalidateMatrices();
}

void CZL_ZDisplayList::SetMovieColorTransform(const ColorTransform* cx) {
  m_bHasMovieColor = cx != nullptr ? 1 : 0;
  if (cx != nullptr) m_movieColor = *cx;
  for (CZL_ZPlacedObj* o = m_pFirstRoot; o != nullptr; o = o->GetNextSibling()) o->InvalidateColorTransform();
}

void CZL_ZDisplayList::InvalidateMatrices() {
  for (CZL_ZPlacedObj* o = m_pFirstRoot; o != nullptr; o = o->GetNextSibling()) o->InvalidateMatrices();
}

void CZL_ZDisplayList::SetRootPosition(float x, float y) {
  m_rootPosition.x = x;
  m_rootPosition.y = y;
  m_rootMatrix.m[3][0] = x + m_rootOffset.x;
  m_rootMatrix.m[3][1] = y + m_rootOffset.y;
}

void CZL_ZDisplayList::SetRootOffset(float x, float y) {
  m_rootOffset.x = x;
  m_rootOffset.y = y;
  // Applies the stored position again, so the two setters may come in either order: position (100,
  // 50) with offset (10, -5) gives the translation (110, 45).
  SetRootPosition(m_rootPosition.x, m_rootPosition.y);
}

void CZL_ZDisplayList::Set3DView(const KIV::GMatrix& view, const KIV::GMatrix& projection, const KIV::GMatrix& world) {
  const float w = CZL_ZPlayerCfg::GetLogicalWidth();
  const float h = CZL_ZPlayerCfg::GetLogicalHeight();
  if (!(w > 0.0f) || !(h > 0.0f)) return;
  KIV::GMatrix stage = KIV::GMatrix::IDENTITY;
  stage.m[0][0] = 2.0f / w;
  stage.m[1][1] = -2.0f / h;
  KIV::GMatrix clip = KIV::GMatrix::IDENTITY;
  clip.m[0][0] = w / 2.0f;
  clip.m[1][1] = -h / 2.0f;
  // Maps the projected range -1..1 to logical pixels with y turned over: x = -1 goes to 0 and x =
  // 1 to w, y = 1 goes to 0 and y = -1 to h.
  clip.m[3][0] = w / 2.0f;
  clip.m[3][1] = h / 2.0f;
  // ComputeRenderMatrix reads these by index: the stage scale, its inverse, and the inverse of the
  // world placement.
  m_projection[0] = stage;
  MatrixInverseTo(stage, m_projection[1]);
  MatrixInverseTo(world, m_projection[2]);
  KIV::GMatrix m;
  stage.Multiply(m, world);
  m.MultiplyInPlace(view);
  m.MultiplyInPlace(projection);
  m.MultiplyInPlace(clip);
  m_view3D = m;
}
