/*
 * Takes the view from the world matrix of one attached object at each update, then applies the
 * record's focal and its helmet and cockpit switches. The object and the record are handled
 * independently, so either may be absent. The record's description and the camera type are
 * registered during static initialisation.
 */
#include "cameralib/cameras/SimpleAnimatedCamera.h"

#include <cmath>
#include <cstddef>

#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/CachedCast.h"
#include "kiv/render/RenderObjects.h"

namespace cameralib {

const CObjectId& CZL_SimpleAnimatedCamera::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::SimpleAnimatedCamera);
}

void CZL_SimpleAnimatedCamera::Update(SZL_CameraData& context) {
  CZL_Camera::Update(context);
  const auto* p = KIV::CachedDynamicCast<const SZL_Params>(m_pParams);
  if (m_pObject != nullptr) {
    // The world matrix is worked out from the object's parents every time: it is never stale.
    float w[16];
    m_pObject->ComputeWorldMatrix(w);
    bool finite = true;
    // All sixteen values are tested before any is used, so one bad number leaves the whole view as
    // the base update left it.
    for (float v : w) finite = finite && std::isfinite(v);
    if (finite) {
      context.m_vPosition = {w[12], w[13], w[14]};
      context.m_vUp = {w[4], w[5], w[6]};
      // The interest is the position plus the forward axis: position (1, 2, 3) with forward (0, 0,
      // 1) gives (1, 2, 4).
      context.m_vInterest = {w[12] + w[8], w[13] + w[9], w[14] + w[10]};
    }
  }
  // Checked only after the placement, so an attached object drives the view even without a usable
  // record.
  if (p == nullptr) return;
  // Converts degrees to radians: the default 45 becomes about 0.785. Zero or a negative value
  // keeps the field of view already in the context.
  if (p->m_fRadFocal > 0.0f) context.m_fFov = p->m_fRadFocal * 0.017453292f;
  context.m_TargetFrame.m_bShowHelmet = p->m_bShowHelmet;
  context.m_TargetFrame.m_bShowCockpit = p->m_bShowCockpit;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_SimpleAnimatedCamera::SZL_Params::GetMetadata() {
  using P = CZL_SimpleAnimatedCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_SimpleAnimatedCameraSZL_Params", CZL_Camera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::SimpleAnimatedCamera).ToUInt64(), nullptr, &s_instancer};
  // The 3 matches the number of properties added below.
  return DescribeClass<P, 3>(info, [](ClassProperties& p) {
    p.Add<GBool>("m_bShowHelmet", offsetof(P, m_bShowHelmet), sizeof(GBool));
    p.Add<GBool>("m_bShowCockpit", offsetof(P, m_bShowCockpit), sizeof(GBool));
    p.Add<GReal>("m_fRadFocal", offsetof(P, m_fRadFocal), sizeof(GReal));
  });
}

#pragma GCC diagnostic pop

}  // namespace cameralib

KIV::Metadata::Class* g_pSimpleAnimatedCameraRecordMetadata =
    cameralib::CZL_SimpleAnimatedCamera::SZL_Params::GetMetadata();
// Runs the registration once at start-up through a lambda called in place.
const bool g_bSimpleAnimatedCameraRegistered = [] {
  using namespace cameralib;
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::SimpleAnimatedCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_SimpleAnimatedCamera>);
  return true;
}();
