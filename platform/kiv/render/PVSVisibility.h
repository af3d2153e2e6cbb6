#pragma once
// KIV::CPVSVisibility: what one view sees of a visibility-set world. Each update marks the world's
// cells whose bounding sphere lies in the view volume; the camera height and the visibility
// threshold (0..255) are kept for the passes that read them. Not counted: its owner creates and
// destroys it. It holds a reference on its world.
//
// Objects are known by their PVS index: their position among the world's first object manager
// (FindIndex). A registered object is seen when its bounding sphere lies in the last update's view
// volume and its near side is within the visible distance, which the threshold shortens.
#include <vector>

#include "kiv/render/Frustum.h"

#include "kiv/core/Types.h"

namespace KIV {

class CCamera;
class CObject3d;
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

  // The object's PVS index in the world, or -1 when the world does not hold it (or is null).
  static int FindIndex(const CWorld* world, const CObject3d* object);
  // The number of PVS indices of the world (0 for null).
  static int GetIndexCount(const CWorld* world);
  // Keeps the object (not counted) under its PVS index; false for a negative index or null object.
  bool RegisterObject(int index, const CObject3d* object);
  bool IsRegistered(int index) const;
  // Appends to `out` those of the `count` PVS indices whose registered object the last update sees.
  // Before any update, or for an unregistered index, nothing.
  void GetVisibleRange(const uint32* indices, int count, std::vector<uint32>& out) const;
  // The visible distance: kMaxDistance at threshold 0, half of it at 255.
  static constexpr float kMaxDistance = 1000.0f;
  float GetVisibleDistance() const { return kMaxDistance * (1.0f - static_cast<float>(m_threshold) / 510.0f); }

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
  std::vector<const CObject3d*> m_registered;
  CFrustum m_frustum;
  int m_updates = 0;
};

}  // namespace KIV
