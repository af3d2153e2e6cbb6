#pragma once
// KIV::CPVSVisibility: what one view sees of a visibility-set world. Each update marks the world's
// cells whose bounding sphere lies in the view volume; the camera height and the visibility
// threshold (0..255) are kept for the passes that read them. Not counted: its owner creates and
// destroys it. It holds a reference on its world.
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {

class CCamera;
class CFrustum;
class CWorld;

class KIV_API CPVSVisibility {
 public:
  explicit CPVSVisibility(CWorld* world);
  ~CPVSVisibility();
  CPVSVisibility(const CPVSVisibility&) = delete;
  CPVSVisibility& operator=(const CPVSVisibility&) = delete;

  CWorld* GetWorld() const { return m_world; }
  void SetCameraHeight(float height) { m_cameraHeight = height; }
  float GetCameraHeight() const { return m_cameraHeight; }
  void SetVisibilityThreshold(uint8 threshold) { m_threshold = threshold; }
  uint8 GetVisibilityThreshold() const { return m_threshold; }

  // From the camera: its world frustum (rebuilt when stale) and its position.
  void Update(CCamera* camera);
  // From a view volume seen from a viewer elsewhere (the frustum is taken as it is).
  void Update(const CFrustum& frustum, const float viewer[3]);

  int GetUpdateCount() const { return m_updates; }
  const float* GetViewerPosition() const { return m_viewer; }
  bool IsCellVisible(uint32 cell) const { return cell < m_visible.size() && m_visible[cell] != 0; }
  int GetVisibleCellCount() const;

 private:
  CWorld* m_world;  // counted
  float m_cameraHeight = -1.0f;
  uint8 m_threshold = 0;
  float m_viewer[3] = {0.0f, 0.0f, 0.0f};
  std::vector<uint8> m_visible;
  int m_updates = 0;
};

}  // namespace KIV
