#pragma once
// Parameters of "located" events: an event tied to a place in the world, identified by its kind and
// an instance identifier so that it can be removed later.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}  // namespace Metadata
}  // namespace KIV

struct LocatedEventParams {
  CObjectId Type;
  KIV::uint64 Identifier = 0;
  KIV::GMatrix Transform;
  static KIV::Metadata::Class* GetMetadata();
};

struct LocatedEventRemoveParams {
  CObjectId Type;
  KIV::uint64 Identifier = 0;
  static KIV::Metadata::Class* GetMetadata();
};

struct TunableLocatedEventParams : LocatedEventParams {
  float Intensity = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};
