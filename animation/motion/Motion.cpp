/*
 * Ties a motion's lifetime to the managers and supplies the neutral behaviour that derived motions
 * override. By default a motion animates nothing: Update passes the enabled input transforms
 * through, and CalcNodeTransform returns the local transform the actor instance already has.
 */
#include "animation/motion/Motion.h"

#include "animation/actor/ActorInstance.h"
#include "animation/actor/Pose.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/MotionManager.h"

namespace AnimKit {

Motion::Motion(const char* name) : m_nameId(MCore::GenerateStringId(name)) {
  if (MCore::UniqueIdGenerator* ids = MCore::GetIdGenerator()) {
    // Drawn before AddMotion, so the manager receives a motion that already has its id; without a
    // generator the id stays 0.
    m_id = ids->GenerateUniqueId();
  }
  if (MotionManager* manager = GetMotionManager()) {
    manager->AddMotion(this);
  }
}

Motion::~Motion() {
  // The derived part is already destroyed here, so virtual calls from these managers would reach
  // only the base versions.
  if (EventManager* events = GetEventManager()) {
    events->OnDeleteMotion(this);
  }
  // With the flag off the manager is not told, and whoever cleared it must remove the motion
  // there.
  if (m_autoUnregister) {
    if (MotionManager* manager = GetMotionManager()) {
      manager->RemoveMotion(this, false);
    }
  }
}

void Motion::CalcMaxErrors(Actor*, float) {}

void Motion::CalcNodeTransform(const MotionInstance* instance, Transform& out, Actor*, uint32_t node, float, bool) const {
  out = instance->GetActorInstance()->GetLocalTransform(node);
}

void Motion::CreateMotionLinks(Actor*, MotionInstance*) {}

void Motion::MakeLoopable(float) {}

void Motion::Update(const Pose* inPose, Pose* outPose, MotionInstance* instance) {
  inPose->CopyEnabledTransformsTo(*outPose, instance->GetActorInstance());
}

void Motion::SetBindPosePositionsFromActor(const Actor*) {}

uint32_t Motion::CalcLODStatistics(Actor*, float, float, bool, MotionLODStatistics& stats) const {
  stats = MotionLODStatistics();
  return 0;
}

void Motion::SetName(const char* name) { m_nameId = MCore::GenerateStringId(name); }

const char* Motion::GetName() const { return MCore::GetStringById(m_nameId); }

}  // namespace AnimKit
