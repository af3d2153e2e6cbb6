#pragma once
// The "ResourceManager" library: scripts change resource sets and look resources up.
//
// The host stores the set manager and the graphic resource manager in the Lua registry
// (SetResourceRegistry) before it opens the library; without them the functions do nothing.
// Resources reach scripts as "ResourceManagement::Resource" userdata holding one counted reference;
// identifiers as "KIV.UInt64". A set change with a Lua function learns its end through a
// CallBackAdapter, which calls the function on the main thread at the synchronisation point.
#include <string>

#include "gamelibs/resources/SetManager.h"
#include "gamelibs/resources/WorkingThread.h"

struct lua_State;

namespace ResourceManagement {
class GraphicResourceManagerBase;
class Resource;
class ResourceParam;
class SetManager;
}  // namespace ResourceManagement

namespace LuaForKiv {

inline constexpr const char* kSetManagerKey = "KIVUtilities::SetManager";
inline constexpr const char* kGraphicResourcesKey = "KIVUtilities::GraphicResourcesManager";
inline constexpr const char* kResourceMeta = "ResourceManagement::Resource";
inline constexpr const char* kCallbackMeta = "details::ResourceMnanager::CallbackRegister";
// Parameter tables nest at most this deep; deeper (a table that holds itself) is a Lua error.
inline constexpr int kMaxParamDepth = 32;

// Tells a set change's end to a script function: calls it with true when the final work item
// succeeded, then lets go of its own userdata so that Lua may collect it. Built in place inside a
// Lua userdata; "__gc" runs the destructor, which lets go of the function.
class CallBackAdapter : public WorkingThread::ResultFunctor {
 public:
  // Takes over functionRef (a reference in the registry of L's main thread).
  CallBackAdapter(lua_State* L, int functionRef);
  ~CallBackAdapter() override;
  CallBackAdapter(const CallBackAdapter&) = delete;
  CallBackAdapter& operator=(const CallBackAdapter&) = delete;

  // The shorter call forms: no ticket (0) and no result (pending), as the engine's functors have.
  void operator()();
  void operator()(unsigned int ticket);
  void operator()(unsigned int ticket, WorkingThread::eWorkResult result);
  void operator()(unsigned int ticket, WorkingThread::eWorkResult result, const unsigned int* data) override;

  // The registry reference that keeps the adapter's own userdata alive until it called back.
  void SetSelfRef(int ref) { m_selfRef = ref; }
  void ReleaseSelf();
  bool IsHeld() const;

 private:
  lua_State* m_state;
  int m_functionRef;
  int m_selfRef;
};

// Stores the two managers (either may be null) as light userdata under their registry keys.
void SetResourceRegistry(lua_State* L, ResourceManagement::SetManager* sets,
                         ResourceManagement::GraphicResourceManagerBase* resources);
ResourceManagement::SetManager* GetSetManager(lua_State* L);
ResourceManagement::GraphicResourceManagerBase* GetGraphicResources(lua_State* L);

// Pushes the "ResourceManager" table (a lua_CFunction); also makes the resource and completion
// metatables.
int OpenResourceManager(lua_State* L);
// "ResourceManagement::Resource" ("getId", "getWorld", "getTexture", "getComponent",
// "getComponentNumber", "__gc").
void RegisterResourceMeta(lua_State* L);
// A new resource userdata with a reference added.
void PushResource(lua_State* L, ResourceManagement::Resource* resource);
ResourceManagement::Resource* TestResource(lua_State* L, int index);

// The table at index as a parameter (attributes by hashed key or "KIV.UInt64" key, nested tables
// as components); Lua error for a value that is not a table and when tables nest deeper than
// kMaxParamDepth.
void ReadParamTable(lua_State* L, int index, ResourceManagement::ResourceParam& out);
// A request table ({resourceType = name, resourceParams = table} per element, as "changeSet" takes it)
// at index, appended to out. Read under protection: a table that cannot be read (nesting too deep)
// adds nothing, answers false and leaves its message in error; the stack is as it was.
bool ReadRequestList(lua_State* L, int index, ResourceManagement::ResourceRequestList& out, std::string* error = nullptr);
// A parameter as a table: attributes under their identifier's hexadecimal text, components under
// a "KIV.UInt64" of their identifier.
void PushParamTable(lua_State* L, const ResourceManagement::ResourceParam& param);

}  // namespace LuaForKiv
