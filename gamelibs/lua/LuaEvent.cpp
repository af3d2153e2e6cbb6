/*
 * Lets Lua scripts fire event paths and attach functions to them. Subscribing builds a handler
 * inside a userdata that owns a registry reference to the function and a reference on the event
 * node; a firing event reaches OnEvent, which calls the function on the main Lua thread.
 * Unsubscribing gives back the node and the registration but keeps the function until collection.
 */
#include "gamelibs/lua/LuaEvent.h"

#include <lua.hpp>

#include <cstring>
#include <new>

#include "gamelibs/lua/LuaGmath.h"
#include "gamelibs/lua/LuaLog.h"
#include "kiv/core/LogContext.h"

namespace LuaForKiv {

namespace {

// The length of the path before a filter ("Race/Wreck[m_ParticipantId=Player0]" -> "Race/Wreck").
int PathLength(const char* text) {
  // A text that starts with the bracket, such as "[a=b]", gives 0, which LuaSubscribe answers with
  // nil.
  const char* bracket = std::strchr(text, '[');
  return static_cast<int>(bracket != nullptr ? bracket - text : static_cast<std::ptrdiff_t>(std::strlen(text)));
}

int LuaSend(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  EventRegistry* registry = EventRegistry::GetInstance();
  // A path nobody listens to has no node: nothing to fire.
  EventRegistry::EventNode* node = registry->AcquireNode(path, 0, true);
  if (node == nullptr) return 0;
  node->Fire(nullptr, nullptr);
  registry->ReleaseNode(node);
  return 0;
}

int LuaSubscribe(lua_State* L) {
  const char* text = luaL_checkstring(L, 1);
  if (lua_type(L, 2) != LUA_TFUNCTION) return luaL_argerror(L, 2, "expected a function as second parameter");
  const bool create = lua_toboolean(L, 3) != 0;
  const int length = PathLength(text);
  if (length == 0) {
    lua_pushnil(L);
    return 1;
  }
  // Allocated before the function reference and the node are taken, so an allocation error here
  // leaves nothing to give back.
  void* block = lua_newuserdata(L, sizeof(LuaEventHandler));
  lua_pushvalue(L, 2);
  const int functionRef = luaL_ref(L, LUA_REGISTRYINDEX);
  EventRegistry::EventNode* node = EventRegistry::GetInstance()->AcquireNode(text, length, !create);
  if (node == nullptr) {
    // No handler exists yet to own the function reference, so it is dropped by hand.
    luaL_unref(L, LUA_REGISTRYINDEX, functionRef);
    lua_pushnil(L);
    return 1;
  }
  // The main thread is stored because L may be a coroutine that is collected before the handler.
  // The metatable is attached only after construction, so __gc cannot run on raw memory.
  auto* handler = new (block) LuaEventHandler(MainThread(L), functionRef, node);
  luaL_setmetatable(L, kEventHandlerMeta);
  handler->Subscribe(text);
  return 1;
}

int LuaUnsubscribe(lua_State* L) {
  static_cast<LuaEventHandler*>(luaL_checkudata(L, 1, kEventHandlerMeta))->Unsubscribe();
  return 0;
}

int HandlerGc(lua_State* L) {
  if (void* block = luaL_testudata(L, 1, kEventHandlerMeta)) {
    auto* handler = static_cast<LuaEventHandler*>(block);
    handler->ReleaseFunction();
    handler->~LuaEventHandler();
  }
  return 0;
}

}  // namespace

LuaEventHandler::LuaEventHandler(lua_State* L, int functionRef, EventRegistry::EventNode* node)
    : m_state(L), m_functionRef(functionRef), m_node(node) {}

LuaEventHandler::~LuaEventHandler() {
  Unsubscribe();
  ReleaseFunction();
}

void LuaEventHandler::Unsubscribe() {
  if (m_node != nullptr) {
    EventRegistry::EventNode* node = m_node;
    // Cleared before the release, so a nested or later call finds null and does not release the
    // node twice.
    m_node = nullptr;
    EventRegistry::GetInstance()->ReleaseNode(node);
  }
  // A script that unsubscribes expects no more calls, even before the userdata is collected.
  Leave();
}

// Collection calls this and then the destructor calls it again; LUA_NOREF marks the reference as
// gone, and it also makes OnEvent return early.
void LuaEventHandler::ReleaseFunction() {
  if (m_state == nullptr || m_functionRef == LUA_NOREF) return;
  luaL_unref(m_state, LUA_REGISTRYINDEX, m_functionRef);
  m_functionRef = LUA_NOREF;
}

void LuaEventHandler::OnEvent(EventRegistry::EventNode*, const KIV::Metadata::Class*, void*) {
  if (m_state == nullptr || m_functionRef == LUA_NOREF) return;
  lua_State* L = m_state;
  // The height is restored at the end because a failed lua_pcall leaves its message on the stack.
  const int top = lua_gettop(L);
  if (!lua_checkstack(L, 1)) return;
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_functionRef);
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    LuaLog().Warning("an event handler failed: %s", message != nullptr ? message : "(no message)");
  }
  lua_settop(L, top);
}

int OpenEvent(lua_State* L) {
  if (luaL_newmetatable(L, kEventHandlerMeta) != 0) {
    lua_pushcfunction(L, HandlerGc);
    lua_setfield(L, -2, "__gc");
  }
  lua_pop(L, 1);
  const luaL_Reg functions[] = {
      {"send", LuaSend}, {"subscribe", LuaSubscribe}, {"unsubscribe", LuaUnsubscribe}, {nullptr, nullptr}};
  lua_createtable(L, 0, 3);
  luaL_setfuncs(L, functions, 0);
  return 1;
}

}  // namespace LuaForKiv
