#include "cameralib/Vector3Transition.h"

#include <cmath>

KIV::GVector3& Vector3Transition::GetValue(KIV::GVector3& out) const {
  const float t = progress / total;
  // progress / 0 would put an infinity or a NaN into the camera.
  if (!(total > 0.0f) || !std::isfinite(t)) {
    out = end;
    return out;
  }
  out.x = start.x + (end.x - start.x) * t;
  out.y = start.y + (end.y - start.y) * t;
  out.z = start.z + (end.z - start.z) * t;
  return out;
}
