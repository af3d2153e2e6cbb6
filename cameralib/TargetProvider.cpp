#include "cameralib/TargetProvider.h"

#include "cameralib/CameraTypeIds.h"

namespace cameralib {

const CObjectId& CZL_TargetProvider::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::TargetProvider);
}
CZL_TargetProvider::SZL_Params::~SZL_Params() = default;
CZL_TargetProvider::~CZL_TargetProvider() = default;

}  // namespace cameralib
