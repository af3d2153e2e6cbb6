#pragma once
// The rider's animation behaviour (graphics library) and the bike's tricks element (tricks
// subsystem) are not built yet: the scrub element and the trick-bike animator reach them through
// these two accesses. With no access installed nothing is found, so the animation-driven steps are
// skipped and the phases still run. The side that builds them installs its access; tests install
// their own.
#include "genericlib/math/GMatrix.h"

class CIReference;
class CZL_BaseVehicle;

namespace GCLib {
class RiderAnimationsBehaviour;
}
namespace Physics {
class VehicleElement;
}

class IRiderAnimationAccess {
 public:
  virtual ~IRiderAnimationAccess() = default;
  // The rider animation behaviour among the graphic behaviours of the vehicle's first component.
  virtual GCLib::RiderAnimationsBehaviour* FindBehaviour(CZL_BaseVehicle& vehicle) = 0;
  // -1 when the animation has no node of that name.
  virtual int GetNodeIndex(GCLib::RiderAnimationsBehaviour& behaviour, const char* name) = 0;
  virtual KIV::GMatrix GetNodeTransform(GCLib::RiderAnimationsBehaviour& behaviour, int node) = 0;
  // The animated actor's root.
  virtual KIV::GMatrix GetRootTransform(GCLib::RiderAnimationsBehaviour& behaviour) = 0;
  virtual void Reset(GCLib::RiderAnimationsBehaviour& behaviour) = 0;
};

IRiderAnimationAccess* GetRiderAnimationAccess();
void SetRiderAnimationAccess(IRiderAnimationAccess* access);

// What the trick-bike animator reads of a tricks element's container.
struct TrickContainerView {
  const char* VehicleAnimName = "";  // the bike node of the rider animation
  const char* HandleAnimName = "";   // the handlebar node
  bool HasCurrentTrick = false;
  bool CurrentTrickFinished = false;
};

class ITrickElementAccess {
 public:
  virtual ~ITrickElementAccess() = default;
  // False when the element has no trick container.
  virtual bool GetContainer(Physics::VehicleElement& tricks, TrickContainerView& view) = 0;
};

ITrickElementAccess* GetTrickElementAccess();
void SetTrickElementAccess(ITrickElementAccess* access);

namespace animated_motion {

// An animated node that moves this far (squared) in one step has jumped (a new animation, a
// teleport): the bike does not follow it.
constexpr float kNodeJumpSquared = 25.0f;

// The inverse of a rotation-and-translation matrix.
KIV::GMatrix RigidInverse(const KIV::GMatrix& m);
// The motion from `from` to `to` in the row-vector convention: from x motion = to.
KIV::GMatrix MotionBetween(const KIV::GMatrix& from, const KIV::GMatrix& to);
float TranslationLengthSquared(const KIV::GMatrix& m);
// The body moved by the motion (pose x motion): position and orientation follow the new pose.
void MoveBody(CIReference& body, const KIV::GMatrix& motion);

}  // namespace animated_motion
