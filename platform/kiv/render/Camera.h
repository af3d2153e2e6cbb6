#pragma once
// KIV::CCamera and KIV::CCameraManager: headless cameras that keep their viewport and depth range,
// and apply the viewport to a render device while their update is open.
//
// A camera has a local matrix (16 floats row by row, row-vector convention: rows 0-2 the right, up
// and forward axes, row 3 the position; identity at construction) and an optional parent camera
// (not counted). Its world matrix is local x parent's world; it is cached and brought up to date on
// request once the local matrix, or a parent's, changed.
#include "kiv/core/Types.h"
#include "kiv/render/Frustum.h"
#include "kiv/render/Object.h"

namespace KIV {

class CRenderDevice;
class CObject3d;

class KIV_API CCamera : public NamedObject {
 public:
  explicit CCamera(uint32 classId) : m_classId(classId) {}
  uint32 GetClassID() const override { return m_classId; }

  void SetViewport(int x, int y, int width, int height, float minDepth, float maxDepth);
  const int* GetViewport() const { return m_viewport; }
  float GetMinDepth() const { return m_depth[0]; }
  float GetMaxDepth() const { return m_depth[1]; }
  // Sets the device's viewport to the camera's for the draws until EndUpdate.
  void BeginUpdate(CRenderDevice* device);
  void EndUpdate(CRenderDevice* device);
  void BeginCameraUpdate(CRenderDevice* device) { BeginUpdate(device); }
  void EndCameraUpdate(CRenderDevice* device) { EndUpdate(device); }

  // Projection (16 floats, row-vector convention; identity at construction), the frustum (right,
  // left, top, bottom, near, far) and the coordinate-system type (0 left-handed).
  const float* GetProjMatrix() const { return m_projection; }
  void SetProjMatrix(const float* matrix);
  const float* GetFrustumParams() const { return m_frustum; }
  void SetFrustumParams(const float* params);
  int GetCoordSystemType() const { return m_coordSystem; }
  void SetCoordSystemType(int type) { m_coordSystem = type; }
  // An orthographic projection over (left, top)-(right, bottom) with depth near to far: x maps to
  // -1..1 left to right, y to 1..-1 top to bottom; the frustum keeps the six values.
  void SetOrthographic(float left, float top, float right, float bottom, float nearPlane, float farPlane);
  bool IsOrthographic() const { return m_orthographic; }

  // Keeps the aspect ratio and the planes of the current frustum.
  void SetVerticalFovPerspectiveDeg(float fovDeg);
  float GetVerticalFOVRad() const;
  float GetVerticalFOVDeg() const;
  bool IsProjMatrixDirty() const { return m_projDirty; }
  // The off-centre perspective matrix of the frustum parameters (depth 0..1, row vectors).
  void UpdateProjMatrix();
  // A locked projection keeps its matrix against field-of-view overrides.
  void SetProjectionLocked(bool locked) { m_projLocked = locked; }
  bool IsProjectionLocked() const { return m_projLocked; }
  // The view volume in world space, rebuilt from the world matrix and the projection.
  void UpdateWorldFrustum();
  const CFrustum& GetWorldFrustum() const { return m_worldFrustum; }
  void GetViewMatrix(float* view);
  // Takes what the other camera shows (the engine object's copy).
  void Copy(const CCamera& other) {
    CopyView(other);
    m_projDirty = other.m_projDirty;
    m_projLocked = other.m_projLocked;
    m_orthographic = other.m_orthographic;
    for (int i = 0; i < 4; ++i) m_perspective[i] = other.m_perspective[i];
    m_frustumDirty = true;
  }

  const float* GetLocalMatrix() const { return m_local; }
  void SetLocalMatrix(const float* matrix);
  // The local matrix of a view from eye towards target: rows right, up, forward, position (left-handed:
  // right = up x forward). A degenerate view (eye on the target, up along the view) keeps the matrix.
  void LookAt(const float eye[3], const float target[3], const float up[3]);
  // A perspective projection from the vertical field of view in degrees, the aspect ratio and the
  // clipping planes; the four values are kept for inspection, the frustum takes the extents at the
  // near plane. Frustum parameters set afterwards make the matrix stale until UpdateProjMatrix.
  void SetProjPerspectiveDeg(float fovDeg, float aspect, float nearPlane, float farPlane);
  const float* GetPerspective() const { return m_perspective; }
  // The tangent the engine's level of detail reads.
  void SetTangent(float tangent) { m_tangent = tangent; }
  float GetTangent() const { return m_tangent; }
  // The 3D object the camera hangs from (null: none); the object's child list follows.
  void SetParentObject(CObject3d* object);
  CObject3d* GetParentObject() const { return m_parentObject; }
  CCamera* GetParent() const { return m_parent; }
  // The camera must outlive its children or be taken away from them first.
  void SetParent(CCamera* parent);
  // Whether the cached world matrix is stale.
  bool IsWorldMatrixDirty() const;
  void UpdateWorldMatrix();
  // The world matrix, brought up to date first.
  const float* GetWorldMatrix();
  // The view matrix of a rigid world matrix (its inverse): rotation transposed, translation brought back.
  static void ComputeViewMatrix(const float* world, float* view);
  // The cached world matrix as it stands.
  const float* GetCachedWorldMatrix() const { return m_world; }

  // The renderer's camera set-up record (three words, empty until given) and the frustum's dirty
  // flag, which the renderer clears when it rebuilt the frustum.
  void SetSetupRecord(const uint64 record[3]) {
    for (int i = 0; i < 3; ++i) m_setup[i] = record[i];
    m_hasSetup = true;
  }
  bool HasSetupRecord() const { return m_hasSetup; }
  const uint64* GetSetupRecord() const { return m_setup; }
  void MarkFrustumDirty() { m_frustumDirty = true; }
  bool IsFrustumDirty() const { return m_frustumDirty; }
  void ClearFrustumDirty() { m_frustumDirty = false; }

 protected:
  // Copies what a camera shows: matrices, parent, viewport, depth range, projection and frustum.
  void CopyView(const CCamera& other);

 private:
  uint32 m_classId;
  int m_viewport[4] = {0, 0, 0, 0};
  float m_depth[2] = {0.0f, 1.0f};
  int m_savedViewport[4] = {0, 0, 0, 0};
  float m_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_frustum[6] = {1.0f, -1.0f, 1.0f, -1.0f, 0.1f, 1000.0f};
  int m_coordSystem = 0;
  bool m_orthographic = false;
  float m_local[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CCamera* m_parent = nullptr;
  uint64 m_setup[3] = {0, 0, 0};
  bool m_hasSetup = false;
  float m_perspective[4] = {60.0f, 1.7777778f, 1.0f, 1000.0f};
  float m_tangent = 0.0f;
  CObject3d* m_parentObject = nullptr;
  bool m_frustumDirty = false;
  bool m_projDirty = false;
  bool m_projLocked = false;
  CFrustum m_worldFrustum;
  // Bumped whenever the local matrix or the parent changes; the world matrix was made at
  // m_worldVersion with the parent's world at m_parentVersion.
  uint32 m_version = 1;
  uint32 m_worldVersion = 0;
  uint32 m_parentVersion = 0;
};

class KIV_API CCameraManager {
 public:
  // A new camera with one reference, or null.
  static CCamera* Create(uint32 classId, uint32 flags);
};

}  // namespace KIV
