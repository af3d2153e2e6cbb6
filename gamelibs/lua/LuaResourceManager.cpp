/*
 * Connects scripts to the resource and set managers: it finds created resources, changes sets with
 * an optional completion callback, and converts between Lua tables and ResourceParam trees. Both
 * managers are fetched from the registry on each call, so SetResourceRegistry must have stored
 * them first; without them the library functions return nothing. A resource userdata owns one
 * counted reference until __gc gives it back. A callback lives in a CallBackAdapter built inside a
 * userdata, which a registry reference to itself keeps alive until it has run or is released.
 */
#include "gamelibs/lua/LuaResourceManager.h"

#include <lua.hpp>

#include <cstring>
#include <new>
#include <vector>

#include "gamelibs/lua/LuaEngineObjects.h"
#include "gamelibs/lua/LuaGmath.h"
#include "gamelibs/lua/LuaLog.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/Resource.h"
#include "gamelibs/resources/ResourceParam.h"
#include "gamelibs/resources/SetManager.h"
#include "kiv/render/World.h"

namespace LuaForKiv {

using ResourceManagement::GraphicResourceManagerBase;
using ResourceManagement::Resource;
using ResourceManagement::ResourceParam;
using ResourceManagement::SetManager;

namespace {

// An absent key gives nil and so a null pointer. The pointer remains usable after the pop because
// the registry holds only a light userdata, not the object.
void* RegistryPointer(lua_State* L, const char* key) {
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  void* pointer = lua_touserdata(L, -1);
  lua_pop(L, 1);
  return pointer;
}

// A name argument: strings and numbers by their text, anything else (or nothing) the empty id.
CObjectId IdOfName(lua_State* L, int index) {
  const int type = lua_type(L, index);
  // lua_tostring rewrites a number on the stack as a string, so index must not be a key that
  // lua_next still needs. The callers pass arguments or freshly fetched fields.
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return CObjectId();
  return CObjectId(lua_tostring(L, index));
}

// The text of the value at index without touching it (lua_tostring would turn a number key into a
// string and break the traversal); the copy is left on the stack.
const char* TextOf(lua_State* L, int index) { return luaL_tolstring(L, index, nullptr); }

void ReadParamLevel(lua_State* L, int index, ResourceParam& out, int depth) {
  // The limit also stops a table that contains itself, which would otherwise recurse without end.
  if (depth > kMaxParamDepth) {
    luaL_error(L, "parameter tables nest deeper than %d levels", kMaxParamDepth);
    return;
  }
  // Reserved again at every level, since each nested call leaves its caller's key and value on the
  // stack.
  luaL_checkstack(L, 4, "parameter table");
  // A relative index would shift with the next push: after lua_pushnil, -1 would mean the nil and
  // not the table.
  index = lua_absindex(L, index);
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    CObjectId id;
    // A 64-bit userdata key already is an identifier and is taken bit for bit. Other keys go
    // through their text, so 7 and "7" name the same entry.
    if (const KIV::uint64* bits = TestUInt64(L, -2)) {
      id = CObjectId::FromUInt64(*bits);
    } else {
      id = CObjectId(TextOf(L, -2));
      // Removes the text copy so that the value is on top again for the test below.
      lua_pop(L, 1);
    }
    if (lua_type(L, -1) == LUA_TTABLE) {
      ResourceParam nested;
      ReadParamLevel(L, -1, nested, depth + 1);
      out.AddComponent(id, nested, CObjectId());
    } else {
      // Whatever is not a table is stored as text, so true becomes "true" and 5 becomes "5".
      out.SetAttribute(id, TextOf(L, -1));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);  // the value; the key stays for lua_next
  }
}

// Parameter argument: a table, or an empty parameter for anything else.
void ReadParamArgument(lua_State* L, int index, ResourceParam& out) {
  if (lua_type(L, index) == LUA_TTABLE) ReadParamTable(L, index, out);
}

void ReadRequestTable(lua_State* L, int index, ResourceManagement::ResourceRequestList& out) {
  index = lua_absindex(L, index);
  lua_pushnil(L);
  // lua_next promises no order, so the requests may be listed differently from how the script
  // wrote them. Entries that are not tables are skipped.
  while (lua_next(L, index) != 0) {
    if (lua_type(L, -1) == LUA_TTABLE) {
      ResourceManagement::ResourceRequest request;
      lua_getfield(L, -1, "resourceType");
      // An entry without a resourceType is still added, with the empty id as its type; missing
      // resourceParams likewise leave an empty parameter.
      request.typeId = IdOfName(L, -1);
      lua_pop(L, 1);
      lua_getfield(L, -1, "resourceParams");
      ReadParamArgument(L, -1, request.param);
      lua_pop(L, 1);
      out.push_back(request);
    }
    lua_pop(L, 1);
  }
}

// Gives null for other types instead of raising, as the finalizer and TestResource need.
Resource** ResourceSlot(lua_State* L, int index) { return static_cast<Resource**>(luaL_testudata(L, index, kResourceMeta)); }

Resource* CheckResource(lua_State* L, int index) {
  auto** slot = static_cast<Resource**>(luaL_checkudata(L, index, kResourceMeta));
  // The slot is null once __gc has run, which a script can also call by hand through __index.
  if (*slot == nullptr) luaL_argerror(L, index, "released resource");
  return *slot;
}

// ---- resource methods

int ResourceGetId(lua_State* L) {
  PushUInt64(L, CheckResource(L, 1)->GetId().ToUInt64());
  return 1;
}

int ResourceGetWorld(lua_State* L) {
  Resource* resource = CheckResource(L, 1);
  const CObjectId label = IdOfName(L, 2);
  // Without a label argument the empty id is searched for. The first entry with the label decides:
  // if its pack is not a world, nothing is returned and later entries are not tried.
  for (int i = 0; i < resource->GetEntryCount(); ++i) {
    const Resource::Entry& entry = resource->GetEntryAt(i);
    if (entry.label != label) continue;
    auto* world = dynamic_cast<KIV::CWorld*>(entry.pack);
    if (world == nullptr) return 0;
    PushWorld(L, world);
    return 1;
  }
  return 0;
}

int ResourceGetTexture(lua_State* L) {
  Resource* resource = CheckResource(L, 1);
  auto* texture = ResourceManagement::ResourceCast<ResourceManagement::ResourceImpl<KIV::ITexture>>(resource);
  if (texture == nullptr) {
    return luaL_error(L,
                      "Error: the resource passed as parameter is not a TextureResource, call getWorld and then "
                      "getTexture");
  }
  // A texture resource that holds no texture object gives nothing, while a resource of another
  // type raises the error above.
  if (texture->GetObject() == nullptr) return 0;
  PushTexture(L, texture->GetObject());
  return 1;
}

// Components are the resource's dependencies; an index outside them gives nothing.
int ResourceGetComponent(lua_State* L) {
  Resource* resource = CheckResource(L, 1);
  const lua_Number index = luaL_checknumber(L, 2);
  // Positions count from 0 here, so three dependencies are 0, 1 and 2. The comparison happens
  // before the cast and also turns away NaN.
  if (!(index >= 0) || index >= resource->GetDependencyCount()) return 0;
  Resource* component = resource->GetDependencyAt(static_cast<int>(index));
  if (component == nullptr) return 0;
  PushResource(L, component);
  return 1;
}

int ResourceGetComponentNumber(lua_State* L) {
  lua_pushnumber(L, CheckResource(L, 1)->GetDependencyCount());
  return 1;
}

// Drops the userdata's reference, then offers the resource back to the graphic resource manager,
// which tears it down when nobody else holds it.
int ResourceGc(lua_State* L) {
  Resource** slot = ResourceSlot(L, 1);
  if (slot == nullptr || *slot == nullptr) return 0;
  Resource* resource = *slot;
  *slot = nullptr;
  // The id is copied first because the resource may be gone once Release returns.
  const CObjectId id = resource->GetId();
  resource->Release();
  // With no manager in the registry, the plain Release is all that happens.
  if (GraphicResourceManagerBase* resources = GetGraphicResources(L)) resources->ReleaseResource(id);
  return 0;
}

int CallbackGc(lua_State* L) {
  // The adapter was built by placement new in memory that Lua owns, so the destructor is called by
  // hand and Lua frees the block.
  if (void* block = luaL_testudata(L, 1, kCallbackMeta)) static_cast<CallBackAdapter*>(block)->~CallBackAdapter();
  return 0;
}

// ---- library functions

int LuaGetResource(lua_State* L) {
  GraphicResourceManagerBase* resources = GetGraphicResources(L);
  if (resources == nullptr) return 0;
  const CObjectId typeId = IdOfName(L, 1);
  ResourceParam param;
  ReadParamArgument(L, 2, param);
  // The id is made from type and parameters together, so the script has to describe the resource
  // by both. Nothing is created here; an unknown id returns nothing.
  const CObjectId id = resources->MakeResourceId(typeId, &param, 0);
  Resource* resource = resources->AcquireCreatedResource(id);
  if (resource == nullptr) return 0;
  // Takes the userdata's reference before the acquired one is dropped, so the count cannot reach
  // zero in between.
  PushResource(L, resource);
  resource->Release();  // the userdata holds its own
  return 1;
}

int LuaChangeSet(lua_State* L) {
  SetManager* sets = GetSetManager(L);
  const CObjectId setId = IdOfName(L, 1);
  ResourceManagement::ResourceRequestList requests;
  // Zero can stand for no callback because Lua arguments count from 1. The function may be the
  // second argument, or the third after a request table.
  int callbackIndex = 0;
  if (lua_type(L, 2) == LUA_TFUNCTION) {
    callbackIndex = 2;
  } else {
    if (lua_type(L, 2) == LUA_TTABLE) ReadRequestTable(L, 2, requests);
    if (lua_type(L, 3) == LUA_TFUNCTION) callbackIndex = 3;
  }
  // Checked only after the arguments are read, so a malformed parameter table raises an error even
  // without a set manager.
  if (sets == nullptr) return 0;

  CallBackAdapter* adapter = nullptr;
  if (callbackIndex != 0) {
    luaL_checkstack(L, 3, "changeSet");
    void* block = lua_newuserdata(L, sizeof(CallBackAdapter));
    lua_pushvalue(L, callbackIndex);
    const int functionRef = luaL_ref(L, LUA_REGISTRYINDEX);
    // The callback may run long after this call, when the calling coroutine could already be
    // collected, hence the main thread.
    adapter = new (block) CallBackAdapter(MainThread(L), functionRef);
    // Attached only after the constructor has run. If luaL_ref raised an error earlier, a block
    // that already had this metatable would have its destructor run on raw memory.
    luaL_setmetatable(L, kCallbackMeta);
    // This registry reference keeps the userdata alive after the pop below, since the set manager
    // receives only a raw pointer that Lua cannot see.
    lua_pushvalue(L, -1);
    adapter->SetSelfRef(luaL_ref(L, LUA_REGISTRYINDEX));
    lua_pop(L, 1);
  }
  // An unknown set never calls back: the adapter need not stay.
  if (!sets->ApplySetData(setId, requests, false, adapter) && adapter != nullptr) adapter->ReleaseSelf();
  return 0;
}

int LuaGetResourcesByType(lua_State* L) {
  SetManager* sets = GetSetManager(L);
  if (sets == nullptr) return 0;
  std::vector<CObjectId> ids;
  sets->GetResourcesOfType(IdOfName(L, 1), ids);
  // The ids are returned as separate values, not as a table, so a long list needs its stack space
  // reserved first.
  luaL_checkstack(L, static_cast<int>(ids.size()), "too many resources");
  for (const CObjectId& id : ids) PushUInt64(L, id.ToUInt64());
  return static_cast<int>(ids.size());
}

int LuaGetParameter(lua_State* L) {
  SetManager* sets = GetSetManager(L);
  const CObjectId typeId = IdOfName(L, 1);
  const CObjectId id = CObjectId::FromUInt64(*CheckUInt64(L, 2));
  if (sets == nullptr) return 0;
  const ResourceParam* held = sets->FindTrackedParam(typeId, id);
  if (held == nullptr) return 0;
  // Building the table allocates, which can trigger ResourceGc and so a call into the resource
  // manager. Working from a copy keeps the result independent of the memory behind held.
  const ResourceParam copy(*held);
  PushParamTable(L, copy);
  return 1;
}

int LuaFindResource(lua_State* L) {
  SetManager* sets = GetSetManager(L);
  GraphicResourceManagerBase* resources = GetGraphicResources(L);
  const CObjectId typeId = IdOfName(L, 1);
  ResourceParam wanted;
  ReadParamArgument(L, 2, wanted);
  if (sets == nullptr || resources == nullptr) return 0;
  std::vector<CObjectId> ids;
  sets->GetResourcesOfType(typeId, ids);
  int found = 0;
  for (const CObjectId& id : ids) {
    const ResourceParam* held = sets->FindTrackedParam(typeId, id);
    if (held == nullptr) continue;
    bool matches = true;
    // Each attribute the script gave must match, and the loop stops at the first difference. An
    // empty or missing table therefore matches every tracked resource of the type.
    for (int i = 0; i < wanted.GetAttributeCount() && matches; ++i) {
      const ResourceParam::Attribute& attribute = wanted.GetAttributeAt(i);
      // Values are compared as text, so "1" and "1.0" differ.
      matches = std::strcmp(held->GetAttribute(attribute.id).c_str(), attribute.value.c_str()) == 0;
    }
    if (!matches) continue;
    // A resource that is tracked but cannot be acquired as created is left out of the results.
    Resource* resource = resources->AcquireCreatedResource(id);
    if (resource == nullptr) continue;
    luaL_checkstack(L, 1, "too many resources");
    PushResource(L, resource);
    resource->Release();
    ++found;
  }
  return found;
}

int LuaCollectGarbage(lua_State* L) {
  // Collects in the resource pool; Lua's own garbage collector is not run.
  if (GraphicResourceManagerBase* resources = GetGraphicResources(L)) resources->GetPool().CollectGarbageNow();
  return 0;
}

void PushParamLevel(lua_State* L, const ResourceParam& param) {
  luaL_checkstack(L, 4, "parameter table");
  // Both counts are only size hints for the hash part of the table.
  lua_createtable(L, 0, param.GetAttributeCount() + param.GetComponentCount());
  for (int i = 0; i < param.GetAttributeCount(); ++i) {
    const ResourceParam::Attribute& attribute = param.GetAttributeAt(i);
    PushHash64(L, attribute.id.ToUInt64());
    lua_pushstring(L, attribute.value.c_str());
    lua_rawset(L, -3);
  }
  for (int i = 0; i < param.GetComponentCount(); ++i) {
    const ResourceParam::Component& component = param.GetComponentAt(i);
    // Components are keyed by userdata, attributes by hexadecimal text. Lua matches userdata keys
    // by identity, so another userdata with the same bits does not find the entry.
    PushUInt64(L, component.id.ToUInt64());
    if (component.param != nullptr) {
      PushParamLevel(L, *component.param);
    } else {
      // An empty table stands in for a null parameter, because assigning nil would leave the key
      // out altogether.
      lua_createtable(L, 0, 0);
    }
    lua_rawset(L, -3);
  }
}

}  // namespace

// ---- the completion adapter

CallBackAdapter::CallBackAdapter(lua_State* L, int functionRef)
    : m_state(L), m_functionRef(functionRef), m_selfRef(LUA_NOREF) {}

CallBackAdapter::~CallBackAdapter() {
  // Gives back only the script function. In ordinary collection the self reference is already
  // gone, as Lua could not have collected the userdata otherwise.
  if (m_state != nullptr) luaL_unref(m_state, LUA_REGISTRYINDEX, m_functionRef);
  m_functionRef = LUA_NOREF;
}

// The forms without a result pass eWorkPending, which the script function receives as false.
void CallBackAdapter::operator()() { (*this)(0u, WorkingThread::eWorkPending, nullptr); }
void CallBackAdapter::operator()(unsigned int ticket) { (*this)(ticket, WorkingThread::eWorkPending, nullptr); }
void CallBackAdapter::operator()(unsigned int ticket, WorkingThread::eWorkResult result) {
  (*this)(ticket, result, nullptr);
}

void CallBackAdapter::operator()(unsigned int, WorkingThread::eWorkResult result, const unsigned int*) {
  if (m_state == nullptr) return;
  lua_State* L = m_state;
  // The height is restored at the end, which also removes an error message left by a failed call.
  const int top = lua_gettop(L);
  // Unlike luaL_checkstack this reports failure without raising, as no script call may be active
  // to catch an error. The function is then skipped, but the adapter still releases itself.
  if (lua_checkstack(L, 2)) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_functionRef);
    lua_pushboolean(L, result == WorkingThread::eWorkSucceeded);
    // A protected call keeps a script error from unwinding into the code that reported the
    // completion; it is logged instead.
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
      const char* message = lua_tostring(L, -1);
      LuaLog().Warning("a set change callback failed: %s", message != nullptr ? message : "(no message)");
    }
  }
  lua_settop(L, top);
  // Last: releasing the self reference may let Lua collect this adapter later.
  ReleaseSelf();
}

void CallBackAdapter::ReleaseSelf() {
  if (m_state == nullptr || m_selfRef == LUA_NOREF) return;
  // The member is cleared before the registry entry is freed, so a repeated call returns early and
  // cannot free a slot that has since been given to something else.
  const int ref = m_selfRef;
  m_selfRef = LUA_NOREF;
  luaL_unref(m_state, LUA_REGISTRYINDEX, ref);
}

bool CallBackAdapter::IsHeld() const { return m_selfRef != LUA_NOREF; }

// ---- registry and library

void SetResourceRegistry(lua_State* L, SetManager* sets, GraphicResourceManagerBase* resources) {
  // Only the bare pointers are stored, so the managers must outlive their use by scripts. Storing
  // null detaches a manager, and its getter then returns null.
  lua_pushlightuserdata(L, sets);
  lua_setfield(L, LUA_REGISTRYINDEX, kSetManagerKey);
  lua_pushlightuserdata(L, resources);
  lua_setfield(L, LUA_REGISTRYINDEX, kGraphicResourcesKey);
}

SetManager* GetSetManager(lua_State* L) { return static_cast<SetManager*>(RegistryPointer(L, kSetManagerKey)); }

GraphicResourceManagerBase* GetGraphicResources(lua_State* L) {
  return static_cast<GraphicResourceManagerBase*>(RegistryPointer(L, kGraphicResourcesKey));
}

namespace {
// The protected half of ReadRequestList: the table at 1, the list to fill as light userdata at 2.
int ReadRequestsProtected(lua_State* L) {
  // Points at a local of ReadRequestList, which is still alive because lua_pcall returns before
  // that function does.
  auto* list = static_cast<ResourceManagement::ResourceRequestList*>(lua_touserdata(L, 2));
  if (list != nullptr && lua_type(L, 1) == LUA_TTABLE) ReadRequestTable(L, 1, *list);
  return 0;
}
}  // namespace

// For callers outside a script: Lua errors raised while reading come back as false with a message.
// A value that is not a table adds nothing and still returns true.
bool ReadRequestList(lua_State* L, int index, ResourceManagement::ResourceRequestList& out, std::string* error) {
  if (L == nullptr) return false;
  index = lua_absindex(L, index);
  if (!lua_checkstack(L, 3)) return false;
  // Filled first and appended to out only on success, so a failure halfway leaves the caller's
  // list as it was.
  ResourceManagement::ResourceRequestList read;
  lua_pushcfunction(L, ReadRequestsProtected);
  lua_pushvalue(L, index);
  lua_pushlightuserdata(L, &read);
  if (lua_pcall(L, 2, 0, 0) != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    // Copied before the pop, after which Lua may collect the string.
    if (error != nullptr) *error = message != nullptr ? message : "(no message)";
    lua_pop(L, 1);
    return false;
  }
  out.insert(out.end(), read.begin(), read.end());
  return true;
}

void ReadParamTable(lua_State* L, int index, ResourceParam& out) {
  luaL_checktype(L, index, LUA_TTABLE);
  // Depth starts at 1, so the outermost table counts towards kMaxParamDepth.
  ReadParamLevel(L, index, out, 1);
}

void PushParamTable(lua_State* L, const ResourceParam& param) { PushParamLevel(L, param); }

void RegisterResourceMeta(lua_State* L) {
  // PushResource comes here each time, so a resource can be pushed before the library is opened.
  // After the first call this only pushes the existing table, which the final pop removes.
  if (luaL_newmetatable(L, kResourceMeta) != 0) {
    const luaL_Reg fields[] = {{"getId", ResourceGetId},
                               {"getWorld", ResourceGetWorld},
                               {"getTexture", ResourceGetTexture},
                               {"getComponent", ResourceGetComponent},
                               {"getComponentNumber", ResourceGetComponentNumber},
                               {"__gc", ResourceGc},
                               {nullptr, nullptr}};
    luaL_setfuncs(L, fields, 0);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
  }
  lua_pop(L, 1);
}

void PushResource(lua_State* L, Resource* resource) {
  RegisterResourceMeta(L);
  auto** slot = static_cast<Resource**>(lua_newuserdata(L, sizeof(Resource*)));
  *slot = nullptr;
  luaL_setmetatable(L, kResourceMeta);
  // Follows the allocation and the metatable, so an error in either leaves no reference behind.
  // The null slot tells __gc that there is nothing to release yet.
  resource->AddRef();
  *slot = resource;
}

Resource* TestResource(lua_State* L, int index) {
  Resource** slot = ResourceSlot(L, index);
  // The pointer is borrowed: no reference is added, so a caller that keeps it must take its own.
  // It is null for another type and for a userdata already finalized.
  return slot != nullptr ? *slot : nullptr;
}

int OpenResourceManager(lua_State* L) {
  RegisterGmathMeta(L);
  RegisterResourceMeta(L);
  // LuaChangeSet attaches this metatable by name, so it has to be made before the first callback.
  // It has no __index, as scripts are never handed the adapter.
  if (luaL_newmetatable(L, kCallbackMeta) != 0) {
    lua_pushcfunction(L, CallbackGc);
    lua_setfield(L, -2, "__gc");
  }
  lua_pop(L, 1);
  // The resource's methods hand out identifiers, worlds and textures.
  RegisterWorldMeta(L);
  RegisterTextureMeta(L);

  const luaL_Reg functions[] = {{"getResource", LuaGetResource},
                                {"changeSet", LuaChangeSet},
                                {"getResourcesByType", LuaGetResourcesByType},
                                {"getParameter", LuaGetParameter},
                                {"findResource", LuaFindResource},
                                {"collectgarbage", LuaCollectGarbage},
                                {nullptr, nullptr}};
  lua_createtable(L, 0, 6);
  luaL_setfuncs(L, functions, 0);
  return 1;
}

}  // namespace LuaForKiv
