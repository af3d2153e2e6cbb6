#pragma once
// The reflection class of a behaviour record: its camera type's identifier, the base behaviour record
// as parent, and an instancer of its own. Each record's GetMetadata describes its members through it.
#include "cameralib/Behaviour.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "genericlib/meta/DescribeClass.h"

namespace cameralib {

template <class P, int kCount, class Filler>
KIV::Metadata::Class* DescribeBehaviourRecord(const char* name, ECameraType type, Filler&& filler) {
  static const RecordInstancer<P> s_instancer;
  static const KIV::uint64 s_classId = GetCameraTypeId(type).ToUInt64();
  ClassInfo info{name, CZL_Behaviour::SZL_Params::GetMetadata(), s_classId, nullptr, &s_instancer};
  return DescribeClass<P, kCount>(info, static_cast<Filler&&>(filler));
}

}  // namespace cameralib
