#pragma once
// PositionEventParam: the parameter record of the replay's position events (an identifier and the
// position tested).
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

struct PositionEventParam {
  KIV::int32 id = 0;           // "id"
  KIV::GVector3 testPosition;  // "testPosition"

  static KIV::Metadata::Class* GetMetadata();
};
