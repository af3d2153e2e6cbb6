#include "gclib/rideranimation/AnimKitModule.h"

#include <cmath>
#include <mutex>

#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "gclib/rideranimation/AnimationKit.h"

namespace GraphicModule {

AnimKitModule::AnimKitModule() = default;

void AnimKitModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new AnimKitModule(); });
}

void AnimKitModule::OnNotify(const HandleParams& params) {
  if (params.m_iCode == kWorldSet) m_pAttached = reinterpret_cast<const void*>(params.m_Argument);
}

void AnimKitModule::Update(float /*time*/, float deltaTime) { Step(deltaTime); }

void AnimKitModule::Step(float timeStep) {
  AnimKit::ActorManager* actors = AnimKit::GetActorManager();
  if (actors == nullptr) return;
  // A step far below zero is a clock jump and advances nothing; a small negative one is a step back
  // in time that the kit plays forwards.
  m_TimeStep = timeStep < -2.0f ? 0.0f : std::fabs(timeStep);
  if (!std::isfinite(m_TimeStep)) m_TimeStep = 0.0f;
  std::lock_guard<std::recursive_mutex> guard(GCLib::GetAnimationLock());
  actors->UpdateActorInstances(m_TimeStep);
}

}  // namespace GraphicModule
