#include "cameralib/GameCamera.h"

#include "cameralib/CameraSet.h"
#include "cameralib/SharedHelpers.h"

namespace cameralib {

CZL_GameCamera::SZL_Params::~SZL_Params() {
  for (int i = m_psModelParams.Count() - 1; i >= 0; --i) {
    DeleteWithAllocator(m_psModelParams[i].m_psParams, nullptr, "", 0, "");
    m_psModelParams[i].m_psParams = nullptr;
  }
  m_psModelParams.Clear();
}

const CZL_Camera::SZL_Params* CZL_GameCamera::FindModelParams(const CObjectId& model) const {
  if (const auto* record = dynamic_cast<const SZL_Params*>(m_pParams)) {
    for (const SZL_ModelParams& entry : record->m_psModelParams) {
      if (entry.m_piModelNameHash == model && entry.m_psParams != nullptr) return entry.m_psParams;
    }
  }
  return m_pParams;
}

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
