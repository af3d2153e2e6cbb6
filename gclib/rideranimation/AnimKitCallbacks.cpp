/*
 * Passes the kit's calls on to each instance's own callback and turns motion events into game
 * events in two stages. OnEvent only queues the event's path while the kit advances;
 * AnimationHandOver::Run later calls Fire, which looks up the node for that path and fires it if
 * something listens.
 */
#include "gclib/rideranimation/AnimKitCallbacks.h"

#include "animation/actor/ActorInstance.h"
#include "animation/motion/MotionEventTrack.h"
#include "gclib/rideranimation/AnimKitModule.h"

namespace GCLib {

void ActorManagerMainCallBack::OnUpdateVisibilityFlags(AnimKit::ActorInstance* instance, float value) {
  if (instance == nullptr) return;
  if (AnimKit::ActorUpdateCallBack* own = instance->GetCustomCallBack()) own->OnUpdateVisibilityFlags(instance, value);
}

void ActorManagerMainCallBack::OnUpdate(AnimKit::ActorInstance* instance, float timeDelta) {
  if (instance == nullptr) return;
  if (AnimKit::ActorUpdateCallBack* own = instance->GetCustomCallBack()) own->OnUpdate(instance, timeDelta);
}

void ActorManagerMainCallBack::OnRender(AnimKit::ActorInstance* instance, float value) {
  if (instance == nullptr) return;
  if (AnimKit::ActorUpdateCallBack* own = instance->GetCustomCallBack()) own->OnRender(instance, value);
}

AnimKitEventHandler::~AnimKitEventHandler() {
  // Queued items hold a bare pointer to this handler, so they are cancelled first; otherwise Run
  // would call Fire on a destroyed object.
  AnimationHandOver::Forget(this);
  if (m_node != nullptr) EventRegistry::GetInstance()->AssignNode(m_node, nullptr);
}

void AnimKitEventHandler::OnEvent(const AnimKit::EventInfo& info) {
  // The game's events fire once the kit's advance is over, on the game's thread.
  const char* path = info.parameter != nullptr ? info.parameter->AsChar() : "";
  // The handler travels as the owner, the key Forget matches on. Defer copies the text, so the
  // path need not outlive this call.
  AnimationHandOver::Defer([](void* owner, const char* text) { static_cast<AnimKitEventHandler*>(owner)->Fire(text); }, this, path);
}

void AnimKitEventHandler::Fire(const char* path) {
  EventRegistry::EventNode* node = EventRegistry::GetInstance()->AssignNode(m_node, path);
  // A fire nothing hears changes nothing: it is left out.
  if (node != nullptr && node->IsHeard()) node->Fire(nullptr, nullptr);
}

}  // namespace GCLib
