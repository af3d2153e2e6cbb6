#include "cameralib/GameCamera.h"

#include "cameralib/CameraSet.h"

namespace cameralib {

int CZL_GameCamera::GetMode() const {
  const auto* record = dynamic_cast<const SZL_Params*>(m_pParams);
  return record != nullptr ? record->m_eMode : MODE_REAR_NEAR;
}

void CZL_GameCamera::AttachBehaviours(CZL_CameraSet* root) {
  CZL_Camera::AttachBehaviours(root);
  const auto* record = dynamic_cast<const SZL_Params*>(m_pParams);
  if (record == nullptr || record->m_LookBackCamera.Length() == 0) return;
  m_pLookBackCamera = root != nullptr ? root->FindByPath(record->m_LookBackCamera.c_str()) : nullptr;
}

}  // namespace cameralib
