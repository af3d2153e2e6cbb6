/*
 * Wraps the engine's aligned array allocation for one element type.
 */
#include "genericlib/math/Vector3Array.h"

#include "kiv/meta/Instancer.h"

KIV::GVector3* AllocateZeroedVector3Array(int count) {
  return KIV::Metadata::AlignedNewArray<KIV::GVector3>(count, KIV::Metadata::kArrayAlignment);
}
