/*
 * Turns camera settings into matrices, a world-space frustum and a device viewport. Setters store
 * their values and mark what depends on them as stale, by flags for projection and frustum and by
 * version counters for the world matrix. UpdateWorldFrustum pulls the results together:
 * projection, then world matrix, then view, then their product. BeginUpdate and EndUpdate work as
 * a pair around the draws, sharing one saved viewport.
 */
#include "kiv/render/Camera.h"

#include <cmath>
#include <cstring>

#include <cmath>

#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

void CCamera::SetViewport(int x, int y, int width, int height, float minDepth, float maxDepth) {
  m_viewport[0] = x;
  m_viewport[1] = y;
  m_viewport[2] = width;
  m_viewport[3] = height;
  m_depth[0] = minDepth;
  m_depth[1] = maxDepth;
}

// Saves the device's viewport before replacing it. There is room for one saved viewport, so each
// call needs its EndUpdate before the next.
void CCamera::BeginUpdate(CRenderDevice* device) {
  if (device == nullptr) return;
  device->GetViewport(m_savedViewport);
  device->SetViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
  device->Record("BeginCameraUpdate", GetName());
}

void CCamera::EndUpdate(CRenderDevice* device) {
  if (device == nullptr) return;
  device->Record("EndCameraUpdate", GetName());
  device->SetViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3]);
}

void CCamera::SetProjMatrix(const float* matrix) {
  if (matrix != nullptr) std::memcpy(m_projection, matrix, sizeof m_projection);
}

// With left 0 and right 200, p[0] is 0.01 and p[12] is -1, so x 0 maps to -1 and x 200 to 1. An
// extent of zero gives zero terms instead of a division by zero.
void CCamera::SetOrthographic(float left, float top, float right, float bottom, float nearPlane, float farPlane) {
  const float w = right - left, h = bottom - top, d = farPlane - nearPlane;
  float p[16] = {};
  p[0] = w != 0.0f ? 2.0f / w : 0.0f;
  p[5] = h != 0.0f ? -2.0f / h : 0.0f;
  p[10] = d != 0.0f ? 1.0f / d : 0.0f;
  p[12] = w != 0.0f ? -(right + left) / w : 0.0f;
  p[13] = h != 0.0f ? (bottom + top) / h : 0.0f;
  p[14] = d != 0.0f ? -nearPlane / d : 0.0f;
  p[15] = 1.0f;
  SetProjMatrix(p);
  const float frustum[6] = {right, left, top, bottom, nearPlane, farPlane};
  SetFrustumParams(frustum);
  m_orthographic = true;
  // SetFrustumParams has just marked the projection stale, but the matrix set above already
  // matches, so the flag is cleared last.
  m_projDirty = false;
}

void CCamera::SetFrustumParams(const float* params) {
  if (params == nullptr) return;
  std::memcpy(m_frustum, params, sizeof m_frustum);
  m_projDirty = true;
  m_frustumDirty = true;
}

void CCamera::SetVerticalFovPerspectiveDeg(float fovDeg) {
  const float height = m_frustum[2] - m_frustum[3];
  const float aspect = height != 0.0f ? (m_frustum[0] - m_frustum[1]) / height : 1.0f;
  SetProjPerspectiveDeg(fovDeg, aspect, m_frustum[4], m_frustum[5]);
}

// Adds the angles above and below the view axis, so an off-centre frustum works too. The default
// frustum (top 1, bottom -1, near 0.1) gives atan(10) twice, about 2.94 radians. A near plane that
// is not positive answers 0.
float CCamera::GetVerticalFOVRad() const {
  const float n = m_frustum[4];
  if (!(n > 0.0f)) return 0.0f;
  return std::atan(m_frustum[2] / n) + std::atan(-m_frustum[3] / n);
}

float CCamera::GetVerticalFOVDeg() const { return GetVerticalFOVRad() * 180.0f / 3.14159265358979f; }

void CCamera::UpdateProjMatrix() {
  const float r = m_frustum[0], l = m_frustum[1], t = m_frustum[2], b = m_frustum[3];
  const float n = m_frustum[4], f = m_frustum[5];
  m_projDirty = false;
  // An orthographic camera keeps its matrix; a degenerate frustum keeps the last one.
  if (m_orthographic || r == l || t == b || f == n) return;
  float m[16] = {};
  m[0] = 2.0f * n / (r - l);
  m[5] = 2.0f * n / (t - b);
  // These two terms shift an off-centre frustum and are zero when it is symmetric.
  m[8] = (l + r) / (l - r);
  m[9] = (t + b) / (b - t);
  // Together with m[14] this maps depth n to 0 and f to 1 after the divide by w, which m[11] sets
  // to the view depth.
  m[10] = f / (f - n);
  m[11] = 1.0f;
  m[14] = n * f / (n - f);
  std::memcpy(m_projection, m, sizeof m_projection);
}

void CCamera::GetViewMatrix(float* view) {
  if (view != nullptr) ComputeViewMatrix(GetWorldMatrix(), view);
}

void CCamera::UpdateWorldFrustum() {
  // The product below reads m_projection directly, so a stale one has to be rebuilt first.
  if (m_projDirty) UpdateProjMatrix();
  float view[16];
  GetViewMatrix(view);
  float vp[16];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      // Row vectors are multiplied from the left, so the view comes before the projection.
      for (int k = 0; k < 4; ++k) sum += view[r * 4 + k] * m_projection[k * 4 + c];
      vp[r * 4 + c] = sum;
    }
  }
  m_worldFrustum.Build(vp);
  m_frustumDirty = false;
}

void CCamera::SetLocalMatrix(const float* matrix) {
  if (matrix == nullptr) return;
  std::memcpy(m_local, matrix, sizeof m_local);
  ++m_version;
}

void CCamera::LookAt(const float eye[3], const float target[3], const float up[3]) {
  float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  // Written as a negated comparison so that a NaN length is rejected as well.
  if (!(fl > 1e-12f)) return;
  for (float& v : f) v /= fl;
  // Up x forward: up (0, 1, 0) and forward (0, 0, 1) give right (1, 0, 0). The length is zero when
  // up lies along the view.
  float r[3] = {up[1] * f[2] - up[2] * f[1], up[2] * f[0] - up[0] * f[2], up[0] * f[1] - up[1] * f[0]};
  const float rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  if (!(rl > 1e-12f)) return;
  for (float& v : r) v /= rl;
  const float u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
  const float m[16] = {r[0], r[1], r[2], 0.0f, u[0], u[1], u[2], 0.0f, f[0], f[1], f[2], 0.0f, eye[0], eye[1], eye[2], 1.0f};
  SetLocalMatrix(m);
}

// A field of view of 90 degrees, aspect 2 and planes 1 and 101 give yScale 1, xScale 0.5 and q
// 1.01, with a frustum 2 to each side and 1 up and down at the near plane.
void CCamera::SetProjPerspectiveDeg(float fovDeg, float aspect, float nearPlane, float farPlane) {
  m_perspective[0] = fovDeg;
  m_perspective[1] = aspect;
  m_perspective[2] = nearPlane;
  m_perspective[3] = farPlane;
  const float yScale = 1.0f / std::tan(fovDeg * 0.017453292f * 0.5f);
  const float xScale = aspect != 0.0f ? yScale / aspect : yScale;
  const float depth = farPlane - nearPlane;
  const float q = depth != 0.0f ? farPlane / depth : 1.0f;
  const float m[16] = {xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -q * nearPlane, 0};
  const float top = nearPlane * std::tan(fovDeg * 0.017453292f * 0.5f);
  const float right = top * aspect;
  const float params[6] = {right, -right, top, -top, nearPlane, farPlane};
  SetFrustumParams(params);
  m_orthographic = false;
  SetProjMatrix(m);
  // Must follow SetFrustumParams, which marks the projection stale although this matrix already
  // fits the new frustum.
  m_projDirty = false;
  MarkFrustumDirty();
}

void CCamera::SetParentObject(CObject3d* object) { m_parentObject = object; }

// A parent that would close a loop is ignored without notice; the walks up the parent chain would
// otherwise never end. Null detaches the camera.
void CCamera::SetParent(CCamera* parent) {
  // A camera is never its own ancestor.
  for (CCamera* p = parent; p != nullptr; p = p->m_parent) {
    if (p == this) return;
  }
  m_parent = parent;
  ++m_version;
}

bool CCamera::IsWorldMatrixDirty() const {
  // The versions start at 1 and 0, so a new camera counts as dirty until its first update.
  if (m_worldVersion != m_version) return true;
  return m_parent != nullptr && (m_parent->IsWorldMatrixDirty() || m_parentVersion != m_parent->m_worldVersion);
}

void CCamera::UpdateWorldMatrix() {
  if (!IsWorldMatrixDirty()) return;
  if (m_parent == nullptr) {
    std::memcpy(m_world, m_local, sizeof m_world);
  } else {
    // GetWorldMatrix updates the parent first, so the version stored below belongs to the matrix
    // used here.
    const float* parent = m_parent->GetWorldMatrix();
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) sum += m_local[r * 4 + k] * parent[k * 4 + c];
        m_world[r * 4 + c] = sum;
      }
    }
    m_parentVersion = m_parent->m_worldVersion;
  }
  m_worldVersion = m_version;
}

const float* CCamera::GetWorldMatrix() {
  UpdateWorldMatrix();
  return m_world;
}

void CCamera::CopyView(const CCamera& other) {
  std::memcpy(m_local, other.m_local, sizeof m_local);
  std::memcpy(m_world, other.m_world, sizeof m_world);
  m_parent = other.m_parent;
  std::memcpy(m_viewport, other.m_viewport, sizeof m_viewport);
  std::memcpy(m_depth, other.m_depth, sizeof m_depth);
  std::memcpy(m_projection, other.m_projection, sizeof m_projection);
  std::memcpy(m_frustum, other.m_frustum, sizeof m_frustum);
  m_coordSystem = other.m_coordSystem;
  // The copied world matrix serves GetCachedWorldMatrix for now; the new version makes the next
  // GetWorldMatrix compute it from the local matrix and parent.
  ++m_version;
}

CCamera* CCameraManager::Create(uint32 classId, uint32) { return NewObject<CCamera>(classId); }

// Holds only for a world matrix without scale or shear, whose rotation is inverted by transposing
// it.
void CCamera::ComputeViewMatrix(const float* world, float* view) {
  float out[16] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[i * 4 + j] = world[j * 4 + i];
  }
  for (int j = 0; j < 3; ++j) {
    // The negated dot product of the position with axis j: an unrotated camera at (5, 0, 0) gets
    // -5 in x.
    out[12 + j] = -(world[12] * world[j * 4] + world[13] * world[j * 4 + 1] + world[14] * world[j * 4 + 2]);
  }
  out[15] = 1.0f;
  // The result is built aside and copied last, so view may be the same array as world.
  for (int i = 0; i < 16; ++i) view[i] = out[i];
}

}  // namespace KIV
