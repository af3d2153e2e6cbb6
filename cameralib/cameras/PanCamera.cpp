#include "cameralib/cameras/PanCamera.h"

#include "cameralib/CameraTypeIds.h"

namespace cameralib {

const CObjectId& CZL_PanCamera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::PanCamera); }

CZL_PanCamera::~CZL_PanCamera() {
  if (m_pFinishEvent != nullptr) EventRegistry::GetInstance()->AssignNode(m_pFinishEvent, nullptr);
}

void CZL_PanCamera::Activate(SZL_CameraData& context) {
  CZL_Camera::Activate(context);
  const auto* record = dynamic_cast<const SZL_Params*>(m_pParams);
  if (record != nullptr && !record->m_szFinishEventName.IsEmpty()) {
    EventRegistry::GetInstance()->AssignNode(m_pFinishEvent, record->m_szFinishEventName.c_str());
  }
}

void CZL_PanCamera::Deactivate(SZL_CameraData& context) {
  (void)context;
  if (m_pFinishEvent != nullptr) EventRegistry::GetInstance()->AssignNode(m_pFinishEvent, nullptr);
}

}  // namespace cameralib
