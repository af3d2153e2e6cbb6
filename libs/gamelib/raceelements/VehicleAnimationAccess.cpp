/*
 * Holds the two access pointers behind the free getters and setters, and the matrix helpers that
 * carry an animated node's motion over to a body. Both pointers start null and are not owned here,
 * so callers must check them and an installer must outlive its use.
 */
#include "gamelib/raceelements/VehicleAnimationAccess.h"

#include "physics/vehicle/CIReference.h"

namespace {
IRiderAnimationAccess* g_riderAnimationAccess = nullptr;
ITrickElementAccess* g_trickElementAccess = nullptr;
}  // namespace

IRiderAnimationAccess* GetRiderAnimationAccess() { return g_riderAnimationAccess; }
void SetRiderAnimationAccess(IRiderAnimationAccess* access) { g_riderAnimationAccess = access; }
ITrickElementAccess* GetTrickElementAccess() { return g_trickElementAccess; }
void SetTrickElementAccess(ITrickElementAccess* access) { g_trickElementAccess = access; }

namespace animated_motion {

// The transposed rotation is the inverse only for an unscaled matrix. The translation is -t turned
// by that transpose, so the rotation loop must run first: with no turn, (1, 2, 3) becomes (-1, -2,
// -3).
KIV::GMatrix RigidInverse(const KIV::GMatrix& m) {
  KIV::GMatrix inverse = KIV::GMatrix::IDENTITY;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) inverse.m[r][c] = m.m[c][r];
  }
  for (int c = 0; c < 3; ++c) {
    inverse.m[3][c] = -(m.m[3][0] * inverse.m[0][c] + m.m[3][1] * inverse.m[1][c] + m.m[3][2] * inverse.m[2][c]);
  }
  return inverse;
}

KIV::GMatrix MotionBetween(const KIV::GMatrix& from, const KIV::GMatrix& to) {
  KIV::GMatrix motion;
  RigidInverse(from).Multiply(motion, to);
  return motion;
}

float TranslationLengthSquared(const KIV::GMatrix& m) {
  return m.m[3][0] * m.m[3][0] + m.m[3][1] * m.m[3][1] + m.m[3][2] * m.m[3][2];
}

void MoveBody(CIReference& body, const KIV::GMatrix& motion) {
  KIV::GMatrix moved;
  body.m_pose.Multiply(moved, motion);
  body.m_pose = moved;
  body.m_position = {moved.m[3][0], moved.m[3][1], moved.m[3][2]};
  body.UpdateOrientationFromPose();
}

}  // namespace animated_motion
