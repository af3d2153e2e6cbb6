#include "cameralib/Behaviour.h"

#include <cstdio>

#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "genericlib/meta/DescribeClass.h"

namespace cameralib {

namespace {
// Main thread only, never reset: every record of the process gets its own number.
int g_unnamedBehaviourCount = 0;
}  // namespace

CZL_Behaviour::SZL_Params::SZL_Params() {
  char name[1024];
  std::snprintf(name, sizeof(name), "Unnamed Behaviour %d", ++g_unnamedBehaviourCount);
  m_szName.FromName(name);
}

CZL_Behaviour::SZL_Params::~SZL_Params() = default;

const CObjectId& CZL_Behaviour::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::CamBehaviour); }

KIV::Metadata::Class* CZL_Behaviour::SZL_Params::GetMetadata() {
  using P = CZL_Behaviour::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  // The family of behaviour records: camera files choose the class by "m_uiClassId".
  ClassInfo info{"Behaviour", nullptr, GetCameraTypeId(ECameraType::CamBehaviour).ToUInt64(), "m_uiClassId",
                 &s_instancer};
  return DescribeClass<P, 3>(info, [](ClassProperties& p) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    p.AddClassId<P>("m_uiClassId", &P::GetClassID);
    p.Add<CObjectId>("m_szName", offsetof(P, m_szName), sizeof(CObjectId));
    p.Add<GBool>("m_bEnabled", offsetof(P, m_bEnabled), sizeof(GBool));
#pragma GCC diagnostic pop
  });
}

CZL_Behaviour::~CZL_Behaviour() = default;

}  // namespace cameralib

// The base behaviour record's class exists before the first camera file is read.
KIV::Metadata::Class* g_pBehaviourParamsMetadata = cameralib::CZL_Behaviour::SZL_Params::GetMetadata();
