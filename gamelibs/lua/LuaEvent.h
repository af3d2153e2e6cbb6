#pragma once
// The "Event" library: scripts raise events on the event registry and run a function whenever an
// event path fires.
//
// A subscription is a LuaEventHandler built in place inside a Lua userdata ("EventNodeName"): it
// lives as long as the script keeps the userdata. Events call into the script state from the
// thread that raises them, without a lock, so the events scripts subscribe to must be raised on the
// thread that runs the scripts (the main thread).
#include "genericlib/events/EventRegistry.h"

struct lua_State;

namespace LuaForKiv {

inline constexpr const char* kEventHandlerMeta = "EventNodeName";

class LuaEventHandler : public EventRegistry::AbstractHandler {
 public:
  // Takes over functionRef (in L's registry) and one reference on node.
  LuaEventHandler(lua_State* L, int functionRef, EventRegistry::EventNode* node);
  // Lets go of the node when still held and leaves the registration.
  ~LuaEventHandler() override;
  LuaEventHandler(const LuaEventHandler&) = delete;
  LuaEventHandler& operator=(const LuaEventHandler&) = delete;

  // Calls the function in protected mode with no arguments; its errors stop here (logged).
  void OnEvent(EventRegistry::EventNode* firingNode, const KIV::Metadata::Class* paramClass, void* params) override;

  // "unsubscribe": the node reference is let go and the registration ended; a second call does
  // nothing.
  void Unsubscribe();
  // Lets go of the function ("__gc", before the destructor runs).
  void ReleaseFunction();
  EventRegistry::EventNode* GetHeldNode() const { return m_node; }

 private:
  lua_State* m_state;
  int m_functionRef;
  EventRegistry::EventNode* m_node;
};

// Pushes the "Event" table ("send", "subscribe", "unsubscribe"; a lua_CFunction) and makes the
// "EventNodeName" metatable.
int OpenEvent(lua_State* L);

}  // namespace LuaForKiv
