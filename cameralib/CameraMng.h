#pragma once
// CZL_CameraMng: the outermost camera set of a view. It owns the camera data of its frames, keeps the
// cameras that listen to its engine camera, follows a target, and can be frozen (the time steps of its
// frames become 0).
#include <atomic>

#include "cameralib/CameraData.h"
#include "cameralib/CameraSet.h"

namespace cameralib {

class CZL_BaseTarget;
class SplineParameterSpecializer;

class CZL_CameraMng : public CZL_CameraSet {
 public:
  CZL_CameraMng();

  bool IsManager() const override { return true; }

  SZL_CameraData& GetCameraData() { return m_Data; }

  // ---- listeners (not owned) ----
  bool AddListener(CZL_Camera* camera) { return m_Listeners.PushBack(camera); }
  // The first equal entry leaves the list (the later ones move down); others leave it unchanged.
  void RemoveListener(const CZL_Camera* camera);
  // Each listener in list order is told of this manager and the engine camera.
  void NotifyListeners(KIV::CCamera* engineCamera);
  int GetListenerCount() const { return m_Listeners.Count(); }

  // The one-byte flag of the manager; the argument is not used.
  void RaiseFlag(int ignored) {
    (void)ignored;
    m_bFlag = true;
  }
  bool IsFlagRaised() const { return m_bFlag; }

  // The freeze counter: frozen while above 0 (read atomically; pause and menus freeze from elsewhere).
  void Freeze() { m_FreezeCount.fetch_add(1); }
  void Unfreeze() { m_FreezeCount.fetch_sub(1); }
  bool IsFrozen() const { return m_FreezeCount.fetch_add(0) != 0; }

  // The track's spline specializer (not owned) that the camera loader built.
  void SetSplineParameterSpecializer(SplineParameterSpecializer* specializer) { m_pSpecializer = specializer; }
  SplineParameterSpecializer* GetSplineParameterSpecializer() const { return m_pSpecializer; }

  // The target next to the current one (0 next, 1 previous; the base manager knows none), and the
  // making of the manager follow a target (the base manager follows none).
  virtual CZL_BaseTarget* GetNeighbourTarget(int direction) {
    (void)direction;
    return nullptr;
  }
  virtual bool FollowTarget(CZL_BaseTarget* target) {
    (void)target;
    return false;
  }
  // The neighbouring target in that direction becomes the followed one; false when there is none.
  bool SelectNeighbourTarget(int direction);

 private:
  SZL_CameraData m_Data;
  KIV::CGrowableArray<CZL_Camera*> m_Listeners;
  bool m_bFlag = false;
  mutable std::atomic<int> m_FreezeCount{0};
  SplineParameterSpecializer* m_pSpecializer = nullptr;
};

}  // namespace cameralib
