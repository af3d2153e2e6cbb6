/*
 * Sweeps a wiper's pivot back and forth and finds where the pivot and the sweep's ends lie on the
 * glass texture. Setup reads the sweep from the pivot object, keeps the pivot's local matrix as
 * the rest pose and, when the three other objects exist, lets MapOnGlass search the glass meshes
 * with ClosestTexCoordOnMesh. Advance then moves one timer, derives the angle from it and stores
 * the turned rest pose through the pivot's controller. Losing the pivot stops the sweep, as
 * Advance returns at once without it.
 */
#include "gclib/component/WiperItem.h"

#include <algorithm>
#include <cmath>

#include <cstddef>
#include <cstring>

#include "gamelibs/util/Geometry.h"
#include "gclib/component/BufferController.h"
#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {

const KIV::uint64 kPivot = KIV::Hash64("WIPER_PIVOT");
const KIV::uint64 kStart = KIV::Hash64("WIPER_START");
const KIV::uint64 kEnd = KIV::Hash64("WIPER_END");
const KIV::uint64 kGlass = KIV::Hash64("WIPER_GLASS");
const KIV::uint64 kParam = KIV::Hash64("Param");
constexpr float kDegreesToRadians = 0.017453292f;

// The matrices act on row vectors, so the translation is in the fourth row.
KIV::GVector3 Translation(const KIV::GMatrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// p (world) in the space of a rigid world matrix.
KIV::GVector3 IntoRigidSpace(const KIV::GMatrix& m, const KIV::GVector3& p) {
  const KIV::GVector3 d{p.x - m.m[3][0], p.y - m.m[3][1], p.z - m.m[3][2]};
  KIV::GVector3 out;
  // The rows of a rigid matrix are orthonormal, so dot products with them undo its rotation. With
  // a scaled matrix the result would be off by the square of the scale.
  for (int r = 0; r < 3; ++r) (&out.x)[r] = d.x * m.m[r][0] + d.y * m.m[r][1] + d.z * m.m[r][2];
  return out;
}

bool ReadFloats(const KIV::uint8* vertex, KIV::uint32 offset, int count, float* out) {
  // Copied bytewise, since an element's offset in a packed vertex need not be aligned for a float.
  std::memcpy(out, vertex + offset, sizeof(float) * static_cast<size_t>(count));
  return true;
}

}  // namespace

// The 7 matches the number of properties added below. They are located by offset, so a field whose
// type changes needs its property type and size changed too.
KIV::Metadata::Class* WiperParams::GetMetadata() {
  using W = WiperParams;
  return DescribeClass<W, 7, kNotCreatable>({"GCLib::WiperItem", nullptr, CObjectId::ValueOfName("GCLib::WiperItem"), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GVector2>("m_vPivotPos", offsetof(W, m_vPivotPos), sizeof(KIV::GVector2));
                               p.Add<GVector2>("m_vStartPos", offsetof(W, m_vStartPos), sizeof(KIV::GVector2));
                               p.Add<GVector2>("m_vEndPos", offsetof(W, m_vEndPos), sizeof(KIV::GVector2));
                               p.Add<GReal>("m_fMaxAngle", offsetof(W, m_fMaxAngle), sizeof(float));
                               p.Add<GReal>("m_fSpeed", offsetof(W, m_fSpeed), sizeof(float));
                               p.Add<GReal>("m_fPauseTime", offsetof(W, m_fPauseTime), sizeof(float));
                               p.Add<GBool>("m_bActive", offsetof(W, m_bActive), sizeof(bool));
                             });
}

bool ClosestTexCoordOnMesh(const KIV::CMesh* mesh, const KIV::GVector3& p, KIV::GVector2& uv, float& distance) {
  if (mesh == nullptr) return false;
  KIV::uint32 positionOffset = 0, uvOffset = 0;
  KIV::IVertexBuffer* positions = mesh->FindVertexStream(KIV::kVertexUsagePosition, 0, positionOffset);
  KIV::IVertexBuffer* coords = mesh->FindVertexStream(KIV::kVertexUsageTexCoord, 2, uvOffset);
  KIV::CIndexBuffer* indices = mesh->GetIndexBuffer();
  if (positions == nullptr || coords == nullptr || indices == nullptr) return false;
  // The streams must hold the element whole inside each vertex.
  if (positionOffset + 12 > positions->GetStride() || uvOffset + 8 > coords->GetStride()) return false;
  // Positions and coordinates may be interleaved in one buffer, which is then locked and unlocked
  // once.
  const bool shared = positions == coords;
  auto* positionData = static_cast<const KIV::uint8*>(positions->LockData(KIV::kLockRead));
  // Nothing is locked yet at this point. Past it, each path has to reach the unlocks at the end,
  // so the later lock failures are tested by a condition and not by a return.
  if (positionData == nullptr) return false;
  const KIV::uint8* uvData = shared ? positionData : static_cast<const KIV::uint8*>(coords->LockData(KIV::kLockRead));
  const KIV::uint16* index = indices->Lock(KIV::kLockRead);
  bool found = false;
  if (uvData != nullptr && index != nullptr) {
    // A vertex must exist in both streams, so the smaller count bounds the indices.
    const KIV::uint32 vertexCount = positions->GetNumElements() < coords->GetNumElements() ? positions->GetNumElements()
                                                                                            : coords->GetNumElements();
    float best = 3.4028235e38f;
    const KIV::uint32 triangles = indices->GetIndexCount() / 3;
    for (KIV::uint32 t = 0; t < triangles; ++t) {
      const KIV::uint32 v[3] = {index[3 * t], index[3 * t + 1], index[3 * t + 2]};
      if (v[0] >= vertexCount || v[1] >= vertexCount || v[2] >= vertexCount) continue;
      KIV::GVector3 corner[3];
      for (int k = 0; k < 3; ++k) ReadFloats(positionData + size_t(v[k]) * positions->GetStride(), positionOffset, 3, &corner[k].x);
      float weights[3];
      const float d = SqDistancePointTriangle(corner[0], corner[1], corner[2], p, weights);
      // On a tie the earlier triangle stays, and a NaN distance is passed over. uv and distance
      // are written only below, so they keep their old contents when nothing is found.
      if (!(d < best)) continue;
      best = d;
      float mixed[2] = {0.0f, 0.0f};
      for (int k = 0; k < 3; ++k) {
        float c[2];
        ReadFloats(uvData + size_t(v[k]) * coords->GetStride(), uvOffset, 2, c);
        mixed[0] += weights[k] * c[0];
        mixed[1] += weights[k] * c[1];
      }
      uv = {mixed[0], mixed[1]};
      distance = d;
      found = true;
    }
  }
  if (index != nullptr) indices->Unlock();
  if (!shared && uvData != nullptr) coords->UnlockData();
  positions->UnlockData();
  return found;
}

WiperItem::WiperItem() = default;

WiperItem::~WiperItem() { m_Pivot.HoldInstead(nullptr); }

// Can be run again: the former pivot is let go and the mapping is cleared first. A missing start,
// end or glass object does not fail it, it merely leaves the item unmapped.
bool WiperItem::Setup() {
  m_Params.m_bActive = true;
  m_bGlassMapped = false;
  m_Pivot.HoldInstead(FindObject3dById(kPivot));
  KIV::CObject3d* pivot = m_Pivot.object;
  if (pivot == nullptr) return false;
  const KIV::GVector3 range = GetObjectParam(pivot, kParam);
  // Only the angle is converted. Advance divides radians by the speed, so the speed is used as
  // radians per unit of time.
  m_Params.m_fMaxAngle = range.x * kDegreesToRadians;
  m_Params.m_fSpeed = range.y;
  m_Params.m_fPauseTime = range.z;
  // Advance turns from this copy and not from the pivot's current matrix, so the steps do not pile
  // up on each other.
  std::memcpy(m_RestMatrix.m, pivot->GetLocalMatrix(), sizeof m_RestMatrix.m);
  KIV::CObject3d* start = FindObject3dById(kStart);
  KIV::CObject3d* end = FindObject3dById(kEnd);
  KIV::CObject3d* glass = FindObject3dById(kGlass);
  if (start != nullptr && end != nullptr && glass != nullptr) m_bGlassMapped = MapOnGlass(start, end, glass);
  return true;
}

// Needs a held pivot. The parameters are set after all three points were found, so a failure
// leaves them unchanged.
bool WiperItem::MapOnGlass(KIV::CObject3d* start, KIV::CObject3d* end, KIV::CObject3d* glass) {
  KIV::GMatrix world[4];
  KIV::CObject3d* objects[4] = {m_Pivot.object, start, end, glass};
  for (int i = 0; i < 4; ++i) ComputeWorldMatrix(world[i], objects[i]);
  KIV::GVector2 uv[3];
  for (int i = 0; i < 3; ++i) {
    const KIV::GVector3 local = IntoRigidSpace(world[3], Translation(world[i]));
    float best = 3.4028235e38f;
    bool found = false;
    for (int m = 0; m < glass->GetMeshCount(); ++m) {
      KIV::GVector2 candidate;
      float distance = 0.0f;
      // Squared distances are compared across the glass's meshes, so the nearest point of the
      // whole glass wins.
      if (ClosestTexCoordOnMesh(glass->GetMeshAt(m), local, candidate, distance) && distance < best) {
        best = distance;
        uv[i] = candidate;
        found = true;
      }
    }
    if (!found) return false;
  }
  // Maps 0..1 to -1..1. The sweep ends are offsets from the pivot in the same scale, so they lack
  // the -1: pivot 0.5 and start 0.75 give 0 and 0.5.
  m_Params.m_vPivotPos = {2.0f * uv[0].x - 1.0f, 2.0f * uv[0].y - 1.0f};
  m_Params.m_vStartPos = {2.0f * (uv[1].x - uv[0].x), 2.0f * (uv[1].y - uv[0].y)};
  m_Params.m_vEndPos = {2.0f * (uv[2].x - uv[0].x), 2.0f * (uv[2].y - uv[0].y)};
  return true;
}

// Touches the sweep's state alone; the pivot object keeps its pose until the next Advance.
void WiperItem::Reset() {
  m_fAngle = 0.0f;
  m_fTimer = 0.0f;
}

// Unlike the pivot's "Param" vector, this takes the angle in radians.
void WiperItem::SetSweep(float maxAngle, float speed, float pauseTime, bool active) {
  m_Params.m_fMaxAngle = maxAngle;
  m_Params.m_fSpeed = speed;
  m_Params.m_fPauseTime = pauseTime;
  m_Params.m_bActive = active;
}

void WiperItem::RemoveObjectEntry(int index) {
  // The entry is looked up before the base class removes it, while the index still refers to it.
  if (GetObject(index) == m_Pivot.object) m_Pivot.HoldInstead(nullptr);
  GraphicItem::RemoveObjectEntry(index);
}

void WiperItem::Advance(float deltaTime) {
  if (!m_Params.m_bActive || m_Pivot.object == nullptr) return;
  // A speed of 0 or less would make the sweep endless (or run backwards): such a wiper stays at rest.
  if (!(m_Params.m_fSpeed > 0.0f) || !std::isfinite(m_Params.m_fSpeed) || !std::isfinite(deltaTime)) return;
  // Up and down again: with a max angle of 1.5 and a speed of 0.75 the sweep lasts 4, and a pause
  // of 1 makes a cycle of 5.
  const float sweep = 2.0f * std::fabs(m_Params.m_fMaxAngle) / m_Params.m_fSpeed;
  const float pause = std::isfinite(m_Params.m_fPauseTime) && m_Params.m_fPauseTime > 0.0f ? m_Params.m_fPauseTime : 0.0f;
  const float cycle = sweep + pause;
  m_fTimer += deltaTime;
  // A zero angle without a pause gives a cycle of 0, for which fmod would yield NaN.
  if (cycle > 0.0f) {
    if (m_fTimer > cycle) m_fTimer = std::fmod(m_fTimer, cycle);
    // A negative time step that passes the start lands at the end of the cycle, where the wiper is
    // at rest.
    if (m_fTimer < 0.0f) m_fTimer = cycle;
  }
  // A triangle wave. With the sweep of 4 and speed 0.75, timer 1 and timer 3 both give 0.75, timer
  // 2 gives the peak of 1.5, and timer 4.5 gives -0.375, which the next line turns into 0 for the
  // pause.
  const float angle = m_Params.m_fSpeed * std::min(m_fTimer, sweep - m_fTimer);
  m_fAngle = angle > 0.0f ? angle : 0.0f;
  KIV::GMatrix turn = KIV::GMatrix::IDENTITY;
  turn.SetRotationY(m_Params.m_fMaxAngle < 0.0f ? -m_fAngle : m_fAngle);
  KIV::GMatrix placed;
  turn.Multiply(placed, m_RestMatrix);
  StoreMatrix(m_Pivot.Controller(), placed);
}

}  // namespace GCLib
