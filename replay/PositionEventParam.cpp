#include "replay/PositionEventParam.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

KIV::Metadata::Class* PositionEventParam::GetMetadata() {
  using P = PositionEventParam;
  return DescribeClass<P, 2>({"PositionEventParam"}, [](ClassProperties& p) {
    p.Add<GInt>("id", offsetof(P, id), sizeof(GInt));
    p.Add<GVector3>("testPosition", offsetof(P, testPosition), sizeof(KIV::GVector3));
  });
}

[[maybe_unused]] static KIV::Metadata::Class* const g_pPositionEventParamMetadata = PositionEventParam::GetMetadata();
