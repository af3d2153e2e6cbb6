#pragma once
// Vector3Transition: a vector moving in a straight line from its start value to its end value over
// a total (a time or a distance); progress says how far it has come. Camera behaviours keep one
// inside their records.
#include "genericlib/math/GVector.h"

struct Vector3Transition {
  float total = 0.0f;
  float progress = 0.0f;
  KIV::GVector3 start{0, 0, 0};
  KIV::GVector3 end{0, 0, 0};

  // start + (end - start) x progress / total into out, returned. The share is not clamped: a
  // progress beyond the total carries the vector on past the end. A transition of no length (total
  // 0, negative or not a number) is already at its end.
  KIV::GVector3& GetValue(KIV::GVector3& out) const;
};
