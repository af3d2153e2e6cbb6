#pragma once
// The game's hooks into the kit's frame: the actor-manager callback that forwards each instance's
// update to the object owning the instance, and the event handler that turns motion events into
// game events.
#include "animation/actor/ActorManager.h"
#include "animation/motion/EventManager.h"
#include "genericlib/events/EventRegistry.h"

namespace GCLib {

// Installed once in the actor manager: forwards every call to the instance's own callback, when it
// has one; an instance without one is advanced by the kit alone.
class ActorManagerMainCallBack : public AnimKit::ActorUpdateCallBack {
 public:
  void OnUpdateVisibilityFlags(AnimKit::ActorInstance* instance, float value) override;
  void OnUpdate(AnimKit::ActorInstance* instance, float timeDelta) override;
  void OnRender(AnimKit::ActorInstance* instance, float value) override;
};

// A motion event whose parameter is an event path fires that path's node (and so its ancestors'
// handlers). One handler per live actor instance: its owner adds it with the instance and removes it
// with the instance.
class AnimKitEventHandler : public AnimKit::EventHandler {
 public:
  MCORE_MEMORYOBJECTCATEGORY(313)
  AnimKitEventHandler() = default;
  ~AnimKitEventHandler() override;
  AnimKitEventHandler(const AnimKitEventHandler&) = delete;
  AnimKitEventHandler& operator=(const AnimKitEventHandler&) = delete;
  void OnEvent(const AnimKit::EventInfo& info) override;

 private:
  void Fire(const char* path);

  EventRegistry::EventNode* m_node = nullptr;
};

}  // namespace GCLib
