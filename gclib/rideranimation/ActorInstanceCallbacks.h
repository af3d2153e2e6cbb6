#pragma once
// The per-instance callbacks the kit's frame reaches through the game's actor-manager callback: one
// kind for riders, one for script actors. Each is owned by the object that owns the actor instance;
// while it has no owner (a rider during the gate selection) it advances nothing.
#include <cstdint>

#include "animation/actor/ActorManager.h"

namespace AnimKit {
class ActorInstance;
class AnimKitObject3d;
}  // namespace AnimKit

namespace GCLib {

class RiderAnimationsBehaviour;

// Advances an instance without its motions: the local and global matrices from the current local
// transforms, the change flags cleared, the attachments placed, then the automatic bounds on their
// timer. Used while a race plays recorded frames back.
void UpdateActorTransformsOnly(AnimKit::ActorInstance* instance, float timeStep);

class ActorInstanceAnimCallbackBase {
 public:
  enum Kind : int32_t { kRiderCallBack = 0, kScriptActorCallBack = 1 };
  virtual ~ActorInstanceAnimCallbackBase() = default;
  int32_t GetKind() const { return m_kind; }

 protected:
  explicit ActorInstanceAnimCallbackBase(int32_t kind) : m_kind(kind) {}
  // The kit never renders a game-owned instance through its callback: bit 2 (visible) is cleared at
  // the end of every visibility pass.
  static void ClearRenderFlag(AnimKit::ActorInstance* instance);

 private:
  int32_t m_kind;
};

class RiderAnimCallBack : public ActorInstanceAnimCallbackBase, public AnimKit::ActorUpdateCallBack {
 public:
  RiderAnimCallBack() : ActorInstanceAnimCallbackBase(kRiderCallBack) {}
  RiderAnimationsBehaviour* GetOwner() const { return m_owner; }
  void SetOwner(RiderAnimationsBehaviour* owner) { m_owner = owner; }

  // Not animated this frame: a cheap advance and the instance disabled for the rest of the kit's
  // update; animated: enabled.
  void OnUpdateVisibilityFlags(AnimKit::ActorInstance* instance, float timeStep) override;
  // The full update (transform-only during replay playback), then the owner's write-back.
  void OnUpdate(AnimKit::ActorInstance* instance, float timeStep) override;
  void OnRender(AnimKit::ActorInstance*, float) override {}

 private:
  RiderAnimationsBehaviour* m_owner = nullptr;
};

}  // namespace GCLib

namespace LuaForKiv::details {

// The script actors' callback: their instances always run; with an owner (a script actor object) its
// bindings, advance and write-back run, without one a plain advance.
class ActorCallBack : public GCLib::ActorInstanceAnimCallbackBase, public AnimKit::ActorUpdateCallBack {
 public:
  ActorCallBack() : ActorInstanceAnimCallbackBase(kScriptActorCallBack) {}
  AnimKit::AnimKitObject3d* GetOwner() const { return m_owner; }
  void SetOwner(AnimKit::AnimKitObject3d* owner) { m_owner = owner; }

  void OnUpdateVisibilityFlags(AnimKit::ActorInstance* instance, float timeStep) override;
  void OnUpdate(AnimKit::ActorInstance* instance, float timeStep) override;
  void OnRender(AnimKit::ActorInstance*, float) override {}

 private:
  AnimKit::AnimKitObject3d* m_owner = nullptr;
};

}  // namespace LuaForKiv::details
