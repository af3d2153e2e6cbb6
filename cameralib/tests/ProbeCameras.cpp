/*
 * Gives the camera factories a test camera and a test behaviour, each with a class id, a
 * description of its fields and a creator. The initialisers at the end do the registration, after
 * which the factories can make either object from its record. On update the camera sets eye,
 * interest and up vector afresh, while the behaviour only adds to the eye height it finds, so its
 * lift lasts only if it runs after the camera.
 */
#include "ProbeCameras.h"

#include <cstddef>

#include "cameralib/RecordInstancers.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"

namespace probe {

const CObjectId& ProbeParams::Id() {
  static const CObjectId s_id("TestProbeCamera");
  return s_id;
}

const CObjectId& LiftParams::Id() {
  static const CObjectId s_id("TestLiftBehaviour");
  return s_id;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The 3 counts the properties added in the lambda and has to change with them. The instancer is
// static, so the pointer put into the class info stays valid after the call.
KIV::Metadata::Class* ProbeParams::GetMetadata() {
  static const cameralib::RecordInstancer<ProbeParams> s_instancer;
  ClassInfo info{"TestProbeCamera", cameralib::CZL_Camera::SZL_Params::GetMetadata(), Id().ToUInt64(), nullptr,
                 &s_instancer};
  return DescribeClass<ProbeParams, 3>(info, [](ClassProperties& p) {
    p.Add<GVector3>("m_vOffset", offsetof(ProbeParams, m_vOffset), sizeof(GVector3));
    p.Add<GReal>("m_fDuration", offsetof(ProbeParams, m_fDuration), sizeof(GReal));
    p.Add<GReal>("m_fStart", offsetof(ProbeParams, m_fStart), sizeof(GReal));
  });
}

KIV::Metadata::Class* LiftParams::GetMetadata() {
  static const cameralib::RecordInstancer<LiftParams> s_instancer;
  ClassInfo info{"TestLiftBehaviour", cameralib::CZL_Behaviour::SZL_Params::GetMetadata(), Id().ToUInt64(), nullptr,
                 &s_instancer};
  return DescribeClass<LiftParams, 1>(
      info, [](ClassProperties& p) { p.Add<GReal>("m_fLift", offsetof(LiftParams, m_fLift), sizeof(GReal)); });
}
#pragma GCC diagnostic pop

// A missing record and one of another type both make the cast give null, and the shared default
// record answers instead.
const ProbeParams& ProbeCamera::Record() const {
  static const ProbeParams s_default;
  const auto* record = dynamic_cast<const ProbeParams*>(GetParams());
  return record != nullptr ? *record : s_default;
}

// The offset runs along the target's own axes, rows 0 to 2 of its matrix. With an unturned target
// at (10, 1, 20), the default offset (0, 2, -6) puts the eye at (10, 3, 14).
void ProbeCamera::Update(cameralib::SZL_CameraData& context) {
  CZL_Camera::Update(context);
  ++m_iUpdates;
  KIV::GMatrix target;
  cameralib::GetCameraTargetMatrix(context, target);
  const KIV::GVector3& o = Record().m_vOffset;
  const KIV::GVector3 at{target.m[3][0], target.m[3][1], target.m[3][2]};
  context.m_vPosition = {at.x + o.x * target.m[0][0] + o.y * target.m[1][0] + o.z * target.m[2][0],
                         at.y + o.x * target.m[0][1] + o.y * target.m[1][1] + o.z * target.m[2][1],
                         at.z + o.x * target.m[0][2] + o.y * target.m[1][2] + o.z * target.m[2][2]};
  context.m_vInterest = at;
  context.m_vUp = {0.0f, 1.0f, 0.0f};
}

// The record is used without a check, so this behaviour must have a LiftParams record before its
// first update.
void LiftBehaviour::Update(cameralib::SZL_CameraData& context) {
  const auto* record = static_cast<const LiftParams*>(GetParams());
  context.m_vPosition.y += record->m_fLift;
}

// With a null or empty category the record keeps its default one. The record comes from MemNew, so
// it goes back through MemDelete.
ProbeParams* MakeProbe(const char* name, const char* category, KIV::GVector3 offset) {
  auto* record = MemNew<ProbeParams>();
  record->SetNameId(name);
  if (category != nullptr && category[0] != '\0') record->m_szSmoothingCategory = CObjectId(category);
  record->m_vOffset = offset;
  return record;
}

}  // namespace probe

KIV::Metadata::Class* g_pProbeCameraMetadata = probe::ProbeParams::GetMetadata();
KIV::Metadata::Class* g_pLiftBehaviourMetadata = probe::LiftParams::GetMetadata();
const bool g_bProbeTypesRegistered = [] {
  cameralib::CZL_CameraFactory::RegisterLibraryType(
      probe::ProbeParams::Id(), &cameralib::CreateWithAllocator<cameralib::CZL_Camera, probe::ProbeCamera>);
  cameralib::CZL_BehaviourFactory::RegisterLibraryType(
      probe::LiftParams::Id(), &cameralib::CreateWithAllocator<cameralib::CZL_Behaviour, probe::LiftBehaviour>);
  return true;
}();
