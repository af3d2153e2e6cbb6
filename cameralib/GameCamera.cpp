/*
 * Runs a camera that can hand over to a second, look-back camera while an input or its record asks
 * for it. AttachBehaviours finds that camera, Activate prepares the input, and each update then
 * compares the wish with m_bLookBack, switches the other camera when they differ and runs its
 * frame. The same flag holds back this camera's own behaviours and outlives a Deactivate. The
 * record can also carry separate parameters per model, which FindModelParams picks.
 */
#include "cameralib/GameCamera.h"

#include <cstddef>

#include "cameralib/BehaviourEnums.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraSet.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/SharedHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/CachedCast.h"

namespace cameralib {

// The record owns the parameters its entries point to, so two records must not share one
// m_psParams, or it would be deleted twice.
CZL_GameCamera::SZL_Params::~SZL_Params() {
  for (int i = m_psModelParams.Count() - 1; i >= 0; --i) {
    DeleteWithAllocator(m_psModelParams[i].m_psParams, nullptr, "", 0, "");
    m_psModelParams[i].m_psParams = nullptr;
  }
  m_psModelParams.Clear();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* CZL_GameCamera::SZL_ModelParams::GetMetadata() {
  using M = CZL_GameCamera::SZL_ModelParams;
  return DescribeClass<M, 2>({"cameralib::CZL_GameCamera::SZL_ModelParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("m_piModelNameHash", offsetof(M, m_piModelNameHash), sizeof(CObjectId));
    p.Add<CZL_Camera::SZL_Params*>("m_psParams", offsetof(M, m_psParams), sizeof(M::m_psParams))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

KIV::Metadata::Class* CZL_GameCamera::SZL_Params::GetMetadata() {
  using P = CZL_GameCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_GameCameraSZL_Params", CZL_Camera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::Camera).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 5>(info, [](ClassProperties& p) {
    // The entries' records go with the record (its destructor), not with the array.
    p.AddArray<SZL_ModelParams>("m_psModelParams", offsetof(P, m_psModelParams), sizeof(P::m_psModelParams));
    p.AddEnum<EZL_Mode>("m_eMode", offsetof(P, m_eMode), sizeof(GInt));
    p.Add<CZL_Input::SZL_Params>("m_LookBackInput", offsetof(P, m_LookBackInput), sizeof(P::m_LookBackInput));
    p.Add<GString>("m_LookBackCamera", offsetof(P, m_LookBackCamera), sizeof(GString));
    p.Add<GBool>("m_bForceLookBack", offsetof(P, m_bForceLookBack), sizeof(GBool));
  });
}
#pragma GCC diagnostic pop

// Returns the first entry that matches the model and has parameters; a match with a null pointer
// is passed over, so a later duplicate can still serve. With no such entry the camera's own record
// is returned, which may be null.
const CZL_Camera::SZL_Params* CZL_GameCamera::FindModelParams(const CObjectId& model) const {
  if (const auto* record = KIV::CachedDynamicCast<const SZL_Params>(m_pParams)) {
    for (const SZL_ModelParams& entry : record->m_psModelParams) {
      if (entry.m_piModelNameHash == model && entry.m_psParams != nullptr) return entry.m_psParams;
    }
  }
  return m_pParams;
}

void CZL_GameCamera::Update(SZL_CameraData& context) { UpdateGameCamera(context); }

bool CZL_GameCamera::UpdateGameCamera(SZL_CameraData& context) {
  CZL_Camera::Update(context);
  const auto* record = KIV::CachedDynamicCast<const SZL_Params>(m_pParams);
  // A paused game neither starts nor ends looking back.
  if (context.m_fTimeStep > 1e-6f) {
    const bool wish = m_LookBackInput.GetValue(context) >= 0.5f || (record != nullptr && record->m_bForceLookBack);
    // Acts only on a change, so the other camera gets one Activate or Deactivate per switch and
    // not one per frame. Without a look-back camera the flag keeps its value, and the wish has no
    // effect.
    if (wish != m_bLookBack && m_pLookBackCamera != nullptr) {
      if (wish) {
        m_pLookBackCamera->Activate(context);
      } else {
        m_pLookBackCamera->Deactivate(context);
      }
      m_bLookBack = wish;
    }
  }
  // Outside the time step test, so an active look-back camera still runs its frame while the game
  // is paused.
  if (m_bLookBack && m_pLookBackCamera != nullptr) m_pLookBackCamera->RunFrame(context);
  // After the look-back camera's step: it runs with the flag still clear.
  context.m_bLookBack = context.m_bLookBack || m_bLookBack;
  return m_bLookBack;
}

void CZL_GameCamera::Activate(SZL_CameraData& context) {
  CZL_Camera::Activate(context);
  if (const auto* record = dynamic_cast<const SZL_Params*>(m_pParams)) m_LookBackInput.SetParams(context, record->m_LookBackInput);
  // Deactivate leaves m_bLookBack set, so a camera that was looking back resumes here; the next
  // unpaused update would see no change and not activate it.
  if (m_bLookBack && m_pLookBackCamera != nullptr) m_pLookBackCamera->Activate(context);
}

void CZL_GameCamera::Deactivate(SZL_CameraData& context) {
  // Reverse order of Activate: the look-back camera stops before the base camera.
  if (m_bLookBack && m_pLookBackCamera != nullptr) m_pLookBackCamera->Deactivate(context);
  CZL_Camera::Deactivate(context);
}

void CZL_GameCamera::UpdateBehaviours(SZL_CameraData& context) {
  if (!m_bLookBack) CZL_Camera::UpdateBehaviours(context);
}

int CZL_GameCamera::GetMode() const {
  const auto* record = KIV::CachedDynamicCast<const SZL_Params>(m_pParams);
  // A missing record or one of another type gives the default mode.
  return record != nullptr ? record->m_eMode : MODE_REAR_NEAR;
}

void CZL_GameCamera::AttachBehaviours(CZL_CameraSet* root) {
  CZL_Camera::AttachBehaviours(root);
  const auto* record = dynamic_cast<const SZL_Params*>(m_pParams);
  if (record == nullptr || record->m_LookBackCamera.Length() == 0) return;
  // A null root clears the pointer, which turns looking back off. An empty path returns above and
  // leaves the pointer as it was.
  m_pLookBackCamera = root != nullptr ? root->FindByPath(record->m_LookBackCamera.c_str()) : nullptr;
}

}  // namespace cameralib

KIV::Metadata::Class* g_pGameCameraRecordMetadata = cameralib::CZL_GameCamera::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pGameCameraModelParamsMetadata = cameralib::CZL_GameCamera::SZL_ModelParams::GetMetadata();
