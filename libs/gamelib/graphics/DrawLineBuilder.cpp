// The checkpoint lines' builder: quads across a track spline at distances along it, each half
// traced across the terrain until the asphalt ends.
#include <cmath>
#include <cstring>

#include "gamelib/drawables/DrawableLine.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "gamelib/world/VertexLayout.h"
#include "kiv/render/VertexBuffer.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/AdjMap.h"

namespace {

// IsAsphalt compares a material's whole name with these, case included, so a material with any
// other name ends a checkpoint strip.
constexpr const char* kAsphaltNames[] = {"TARMAC", "TUNNEL", "TARMAC1", "TARMAC2", "WET"};
// Bytes 0, 255, 255, 0 as the vertex colour holds them.
constexpr KIV::uint32 kDefaultVertexColour = 0x00FFFF00u;

// Callback for TraceSegment, which passes the triangle before the map and wants an int. Going
// through IsAsphalt keeps the trace and the centre check after it on the same rule.
int AsphaltPass(int triangleIndex, const CZL_AdjMap* map) { return CZL_GraphicsManager::IsAsphalt(map, triangleIndex) ? 1 : 0; }

KIV::GVector3 Blend(const KIV::GVector3& a, const KIV::GVector3& b, float t) {
  return {a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t, a.z * (1.0f - t) + b.z * t};
}

// The two ends of a strip half traced from centre along side: reach towards +side, back towards -side.
void TraceAcross(const CZL_AdjMap* map, const KIV::GVector3& centre, const KIV::GVector3& side, float reach, float back,
                 KIV::GVector3& plusEnd, KIV::GVector3& minusEnd) {
  // Both ends start at the centre, so an early return leaves a strip of no width and the caller
  // can still write its six vertices.
  plusEnd = minusEnd = centre;
  if (map == nullptr) return;
  // Read after the trace as the centre's triangle; if it is still -1 then, IsAsphalt refuses it.
  int hint = -1;
  float forward = 0.0f, backward = 0.0f;
  if (!map->TraceSegment(centre, side, forward, backward, hint, &AsphaltPass, nullptr, nullptr)) return;
  // A strip whose centre is not on asphalt has nothing to lie on.
  if (!CZL_GraphicsManager::IsAsphalt(map, hint)) return;
  // The nearer limit wins, asphalt or spline border: with forward 7.5 and reach 6 the end lies at
  // 6, with backward 3 and back 5 it lies at 3.
  const float f = forward < reach ? forward : reach;
  const float b = backward < back ? backward : back;
  plusEnd = {centre.x + side.x * f, centre.y + side.y * f, centre.z + side.z * f};
  minusEnd = {centre.x - side.x * b, centre.y - side.y * b, centre.z - side.z * b};
}

}  // namespace

bool CZL_GraphicsManager::IsAsphalt(const CZL_AdjMap* map, int triangleIndex) {
  if (map == nullptr || triangleIndex < 0 || triangleIndex >= map->GetTriangleCount()) return false;
  const CollisionLib::TerrainMaterial* record = map->GetMaterialRecord(map->GetTriangle(triangleIndex).MaterialRecordIndex());
  if (record == nullptr) return false;
  // The name field may be full to its last byte with no terminator, so it is copied into a buffer
  // one byte longer before strcmp reads it.
  char name[sizeof record->name + 1];
  std::memcpy(name, record->name, sizeof record->name);
  name[sizeof record->name] = '\0';
  for (const char* asphalt : kAsphaltNames) {
    if (std::strcmp(name, asphalt) == 0) return true;
  }
  return false;
}

bool CZL_GraphicsManager::CreateDrawLine(KIV::CRenderDevice* device, float thickness, float lift,
                                         const float* distances, int count, KIV::uint32 colour,
                                         const CZL_AdjMap* map, const CZL_SampledSpline* spline) {
  if (m_pDrawLine == nullptr || count <= 0 || distances == nullptr) return false;
  DeviceResourceSource source(device);
  KIV::IVertexBuffer* buffer =
      source.CreateVertexBuffer(0, static_cast<KIV::uint32>(count) * 6u, VertexLayout::PositionColour());
  if (buffer == nullptr) return false;
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  m_pDrawLine->SetLocalMatrix(kIdentity);
  m_pDrawLine->SetLocalBoundingSphere(0.0f, 0.0f, 0.0f, KIV::CZL_DrawableLine::kNeverCulledRadius);
  m_pDrawLine->SetVertexBuffer(buffer);
  // The buffer is still locked and filled after this, which relies on the drawable holding its own
  // reference.
  buffer->Release();
  auto* bytes = static_cast<KIV::uint8*>(buffer->LockData(2));
  if (bytes == nullptr) return false;
  const VertexLayout layout(buffer);
  for (KIV::uint32 i = 0; i < buffer->GetNumElements(); ++i) {
    layout.SetColour(bytes + static_cast<size_t>(i) * layout.GetStride(), kDefaultVertexColour);
  }

  const int samples = spline != nullptr ? spline->SampleCount : 0;
  int s0 = -1;
  for (int i = 0; i < samples; ++i) {
    // EndDistance is read as the distance left to the spline's end, so the smallest one marks the
    // sample from which the count along a closed spline begins.
    if (s0 < 0 || spline->Sample[i].EndDistance < spline->Sample[s0].EndDistance) s0 = i;
  }
  // The sample after one, or -1 past the end of an open spline.
  auto next = [&](int i) { return i + 1 < samples ? i + 1 : (spline->Closed ? 0 : -1); };
  int s1 = s0 >= 0 ? next(s0) : -1;
  if (s1 >= 0) {
    const CZL_SplineInfo* a = &spline->Sample[s0];
    const CZL_SplineInfo* b = &spline->Sample[s1];
    const float dx = a->Point.x - b->Point.x, dy = a->Point.y - b->Point.y, dz = a->Point.z - b->Point.z;
    // Ten samples 10 apart on a closed spline, with EndDistance from 90 down to 0: the last and
    // first samples form the opening pair, and length is 90 + 10 = 100.
    const float length = b->EndDistance + std::sqrt(dx * dx + dy * dy + dz * dz);
    const float half = thickness * 0.5f;
    int written = 0;
    for (int k = 0; k < count && s1 >= 0; ++k) {
      const float v = distances[k];
      // The pair is carried from one distance to the next and moves only forward, so the distances
      // should ascend: the first one beyond the length ends the loop, and a smaller one after a
      // larger is clamped to the current pair's start.
      if (v > length) break;
      // The pair moves on while v lies beyond the next sample; once round the spline is enough.
      for (int guard = 0; guard < samples && v > length - spline->Sample[s1].EndDistance; ++guard) {
        const int following = next(s1);
        if (following < 0) break;
        s0 = s1;
        s1 = following;
      }
      a = &spline->Sample[s0];
      b = &spline->Sample[s1];
      // The opening pair's first sample comes out at the full length and wraps to 0. In the
      // example of ten samples, distance 25 stops at the pair with EndDistance 80 and 70: m is 20,
      // span 10 and t 0.5.
      float m = length - a->EndDistance;
      while (m >= length && length > 0.0f) m -= length;
      const float span = (length - b->EndDistance) - m;
      // Two samples at the same distance would divide by zero; the first one is taken instead.
      float t = std::fabs(span) > 1e-6f ? (v - m) / span : 0.0f;
      if (t < 0.0f) t = 0.0f;
      if (t > 1.0f) t = 1.0f;
      const KIV::GVector3 point = Blend(a->Point, b->Point, t);
      KIV::GVector3 side = Blend(a->Side, b->Side, t);
      const float sideLength = side.Length();
      // Nearly opposite sides can cancel out in the blend, which leaves nothing to normalise, so
      // the first sample's side is kept.
      side = sideLength < 1e-6f ? a->Side : KIV::GVector3{side.x / sideLength, side.y / sideLength, side.z / sideLength};
      const float left = a->LeftDistance * (1.0f - t) + b->LeftDistance * t;
      const float right = a->RightDistance * (1.0f - t) + b->RightDistance * t;
      // The side turned a quarter in the ground plane: side (1, 0, 0) with half 0.25 gives (0, 0,
      // 0.25).
      const KIV::GVector3 along{-side.z * half, 0.0f, side.x * half};
      const KIV::GVector3 behind{point.x - along.x, point.y - along.y + lift, point.z - along.z};
      const KIV::GVector3 ahead{point.x + along.x, point.y + along.y + lift, point.z + along.z};
      KIV::GVector3 aMinus, bMinus, aPlus, bPlus;
      // The two long edges are traced separately, so they may end at different widths where the
      // asphalt's border runs at a slant.
      TraceAcross(map, behind, side, left, right, aMinus, bMinus);
      TraceAcross(map, ahead, side, left, right, aPlus, bPlus);
      // Two triangles share the diagonal from aMinus to bPlus and are wound in opposite
      // directions, which matters if back faces are culled.
      const KIV::GVector3 quad[6] = {aMinus, aPlus, bPlus, aMinus, bMinus, bPlus};
      for (const KIV::GVector3& corner : quad) {
        KIV::uint8* vertex = bytes + static_cast<size_t>(written++) * layout.GetStride();
        const float p[3] = {corner.x, corner.y, corner.z};
        layout.SetPosition(vertex, p);
        layout.SetColour(vertex, colour);
      }
    }
  }
  buffer->UnlockData();
  m_pDrawLine->SetVisible(true);
  return true;
}
