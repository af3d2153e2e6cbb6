#include "gclib/rideranimation/ActorInstanceCallbacks.h"

#include "animation/actor/ActorInstance.h"

namespace GCLib {

void UpdateActorTransformsOnly(AnimKit::ActorInstance* instance, float timeStep) {
  if (instance == nullptr) return;
  instance->UpdateLocalMatrices();
  instance->UpdateGlobalMatrices();
  instance->GetTransformData().ClearChangeFlags();
  instance->UpdateAttachments();
  instance->AdvanceBoundsTimer(timeStep);
}

void ActorInstanceAnimCallbackBase::ClearRenderFlag(AnimKit::ActorInstance* instance) {
  instance->SetFlags(static_cast<uint8_t>(instance->GetFlags() & ~AnimKit::ActorInstance::FLAG_VISIBLE));
}

}  // namespace GCLib

namespace LuaForKiv::details {

void ActorCallBack::OnUpdateVisibilityFlags(AnimKit::ActorInstance* instance, float) {
  if (instance == nullptr) return;
  instance->SetIsEnabled(true);
  ClearRenderFlag(instance);
}

void ActorCallBack::OnUpdate(AnimKit::ActorInstance* instance, float timeStep) {
  if (instance == nullptr) return;
  instance->UpdateTransformations(timeStep, true);
}

}  // namespace LuaForKiv::details
