/*
 * Advances actor instances on behalf of their callbacks: the visibility pass sets the enabled and
 * visible flags, and the update pass moves the instance. For script actors an owner takes over
 * each pass entirely, so the code after each early return serves only an instance without an
 * owner.
 */
#include "gclib/rideranimation/ActorInstanceCallbacks.h"

#include "gclib/rideranimation/AnimKitObject3d.h"

#include "animation/actor/ActorInstance.h"

namespace GCLib {

void UpdateActorTransformsOnly(AnimKit::ActorInstance* instance, float timeStep) {
  if (instance == nullptr) return;
  instance->UpdateLocalAndGlobalMatrices();
  instance->GetTransformData().ClearChangeFlags();
  instance->UpdateAttachments();
  instance->AdvanceBoundsTimer(timeStep);
}

void ActorInstanceAnimCallbackBase::ClearRenderFlag(AnimKit::ActorInstance* instance) {
  // Masking with the complement clears this one bit and leaves the others as they were; the cast
  // narrows the int result.
  instance->SetFlags(static_cast<uint8_t>(instance->GetFlags() & ~AnimKit::ActorInstance::FLAG_VISIBLE));
}

}  // namespace GCLib

namespace LuaForKiv::details {

void ActorCallBack::OnUpdateVisibilityFlags(AnimKit::ActorInstance* instance, float timeStep) {
  if (instance == nullptr) return;
  if (m_owner != nullptr) {
    m_owner->OnUpdateVisibilityFlags(instance, timeStep);
    return;
  }
  instance->SetIsEnabled(true);
  ClearRenderFlag(instance);
}

void ActorCallBack::OnUpdate(AnimKit::ActorInstance* instance, float timeStep) {
  if (instance == nullptr) return;
  if (m_owner != nullptr) {
    m_owner->OnUpdate(instance, timeStep);
    return;
  }
  instance->UpdateTransformations(timeStep, true);
}

}  // namespace LuaForKiv::details
