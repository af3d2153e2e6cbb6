#pragma once
// KIV::CCamera and KIV::CCameraManager: headless cameras that keep their viewport and depth range,
// and apply the viewport to a render device while their update is open.
#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

namespace KIV {

class CRenderDevice;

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

 private:
  uint32 m_classId;
  int m_viewport[4] = {0, 0, 0, 0};
  float m_depth[2] = {0.0f, 1.0f};
  int m_savedViewport[4] = {0, 0, 0, 0};
  float m_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_frustum[6] = {1.0f, -1.0f, 1.0f, -1.0f, 0.1f, 1000.0f};
  int m_coordSystem = 0;
};

class KIV_API CCameraManager {
 public:
  // A new camera with one reference, or null.
  static CCamera* Create(uint32 classId, uint32 flags);
};

}  // namespace KIV
