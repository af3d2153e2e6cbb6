#include "cameralib/CameraMng.h"

namespace cameralib {

CZL_CameraMng::CZL_CameraMng() { m_Data.m_pManager = this; }

void CZL_CameraMng::RemoveListener(const CZL_Camera* camera) {
  for (int i = 0; i < m_Listeners.Count(); ++i) {
    if (m_Listeners[i] == camera) {
      m_Listeners.EraseAt(i);
      return;
    }
  }
}

void CZL_CameraMng::NotifyListeners(KIV::CCamera* engineCamera) {
  // A listener may leave the list while it is told; the walk reads the count afresh.
  for (int i = 0; i < m_Listeners.Count(); ++i) m_Listeners[i]->OnManagerNotify(*this, engineCamera);
}

bool CZL_CameraMng::SelectNeighbourTarget(int direction) {
  CZL_BaseTarget* target = GetNeighbourTarget(direction);
  return target != nullptr && FollowTarget(target);
}

}  // namespace cameralib
