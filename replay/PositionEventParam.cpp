/*
 * Registers the two fields of PositionEventParam, id and testPosition, with the metadata system by
 * name, type and byte offset while static objects are initialised at start-up.
 */
#include "replay/PositionEventParam.h"
#include "replay/ReplayMetadata.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

KIV::Metadata::Class* PositionEventParam::GetMetadata() {
  using P = PositionEventParam;
  return DescribeClass<P, 2>({"PositionEventParam"}, [](ClassProperties& p) {
    p.Add<GInt>("id", offsetof(P, id), sizeof(GInt));
    p.Add<GVector3>("testPosition", offsetof(P, testPosition), sizeof(KIV::GVector3));
  });
}

KIV::Metadata::Class* g_pPositionEventParamMetadata = PositionEventParam::GetMetadata();
