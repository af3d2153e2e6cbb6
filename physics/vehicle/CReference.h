#pragma once
// CReference: a kinematic frame of the vehicle model. The pose's rows 0 to 2 are the frame's side (X),
// up (Y) and forward (Z) axes in world coordinates, row 3 its position; the orientation quaternion
// (x, y, z, w) is the same rotation, kept unit length, from which the pose's rotation is rebuilt.
#include "genericlib/math/GMatrix.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class CReference {
 public:
  // At the identity, at rest.
  CReference();
  virtual ~CReference() = default;

  // Zero position, velocities and accelerations; identity pose and orientation.
  virtual void ResetToIdentity();
  // Every word of the frame becomes the all-ones pattern (a NaN), so a frame that is used before it
  // was set shows at once.
  virtual void Invalidate();

  // position + x * row 0 + y * row 1 + z * row 2.
  KIV::GVector3 LocalToWorld(const KIV::GVector3& local) const;
  // A world direction in this frame: its dot products with rows 0, 1 and 2.
  KIV::GVector3 WorldToLocalDirection(const KIV::GVector3& v) const;
  // The orientation rebuilt from the pose's rotation rows, after code wrote the pose directly.
  void UpdateOrientationFromPose();
  // The pose's rotation rows from the orientation (translation untouched).
  void UpdatePoseFromOrientation();

  // Row 0-2 of the pose (copied: see Row()).
  const KIV::GVector3 GetAxis(int row) const { return {m_pose.m[row][0], m_pose.m[row][1], m_pose.m[row][2]}; }

  static KIV::Metadata::Class* GetMetadata();

  KIV::GMatrix m_pose;
  KIV::GVector3 m_position;
  KIV::GVector3 m_linearVelocity;
  KIV::GVector3 m_angularVelocity;
  KIV::GQuaternion m_orientation;
  KIV::GVector3 m_linearAcceleration;
  KIV::GVector3 m_angularAcceleration;
};

// Fills the words of a value with the all-ones pattern.
void InvalidateWords(void* value, unsigned size);
