/*
 * Exposes animation-kit actors to Lua scripts as full userdata whose methods forward to an
 * AnimKit::AnimKitObject3d. A script calls createAnimKitObject3d with a 3D object, a resource and
 * a project name, then uses methods on the result, which unwrap argument 1 before acting. The
 * userdata owns the actor, and its __gc metamethod deletes it. Names of inputs and properties
 * travel as 64-bit hashes, and bad arguments end in Lua errors, which do not return to the C++
 * caller.
 */
#include "gclib/script/LuaAnimKit.h"

#include <lua.hpp>

#include "gamelibs/lua/LuaResourceManager.h"
#include "gamelibs/resources/Resource.h"
#include "gclib/rideranimation/AKITProject.h"
#include "gclib/rideranimation/AnimKitObject3d.h"
#include "gclib/script/LuaObject3d.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"

namespace LuaForKiv {

namespace {

struct AnimKitUserData {
  // The metatable check proves only the userdata's type, so a null here is a separate case that
  // each user of the pointer has to handle.
  AnimKit::AnimKitObject3d* object;  // null once collected
};

AnimKit::AnimKitObject3d* CheckAnimKitObject(lua_State* L) {
  auto* data = static_cast<AnimKitUserData*>(luaL_checkudata(L, 1, kAnimKitObjectMeta));
  // luaL_argerror does not return, so the dereference in callers is reached only with a live
  // object.
  if (data->object == nullptr) luaL_argerror(L, 1, "destroyed AnimKitObject3d");
  return data->object;
}

KIV::uint64 NameIdArgument(lua_State* L, int index) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, index, &length);
  // Hashing takes the Lua length, so a name with an embedded zero byte is hashed whole.
  return KIV::Hash64(name, length);
}

int CreateAnimKitObject3d(lua_State* L) {
  KIV::CObject3d* object = GCLib::LuaCheckObject3dObject(L, 1);
  ResourceManagement::Resource* resource = TestResource(L, 2);
  // The class id must match before the static_cast below, which does no check of its own at run
  // time.
  if (resource == nullptr || resource->GetClassID() != kAnimKitResourceClassId) {
    return luaL_error(L, "Wrong resource type, AnimKitResource expected");
  }
  const char* name = luaL_checkstring(L, 3);
  const AKITEntry* entry = static_cast<ResourceManagement::ResourceImpl<AKITEntry>*>(resource)->GetObject();
  // A resource without an entry and an entry without the named project both give null, and so the
  // same error.
  GCLib::AKITProject* project = entry != nullptr ? entry->FindProject(KIV::Hash64(name)) : nullptr;
  if (project == nullptr) return luaL_error(L, "createAnimKitObject3d error: AnimKitStudio %s not found ", name);
  auto* data = static_cast<AnimKitUserData*>(lua_newuserdata(L, sizeof(AnimKitUserData)));
  // Must be null before the metatable is set: from then on the collector may run Collect, and if
  // the construction below throws, it deletes null instead of an indeterminate pointer.
  data->object = nullptr;
  luaL_setmetatable(L, kAnimKitObjectMeta);
  data->object = new AnimKit::AnimKitObject3d(object, resource, project);
  return 1;
}

int Initialize(lua_State* L) {
  CheckAnimKitObject(L)->Initialize();
  return 0;
}

int Terminate(lua_State* L) {
  CheckAnimKitObject(L)->Terminate();
  return 0;
}

int BindObject3dWithBone(lua_State* L) {
  AnimKit::AnimKitObject3d* actor = CheckAnimKitObject(L);
  actor->BindObjectWithBone(GCLib::LuaCheckObject3dObject(L, 2), GCLib::LuaCheckObject3dObject(L, 3));
  return 0;
}

int BindInput(lua_State* L, AnimKit::AnimKitObject3d::InputKind kind) {
  AnimKit::AnimKitObject3d* actor = CheckAnimKitObject(L);
  KIV::CObject3d* object = GCLib::LuaCheckObject3dObject(L, 2);
  actor->BindInput(object, NameIdArgument(L, 3), kind);
  return 0;
}

int BindObject3dPosWithInput(lua_State* L) { return BindInput(L, AnimKit::AnimKitObject3d::kPositionInput); }
int BindObject3dRotWithInput(lua_State* L) { return BindInput(L, AnimKit::AnimKitObject3d::kRotationInput); }

int SetProperty(lua_State* L) {
  AnimKit::AnimKitObject3d* actor = CheckAnimKitObject(L);
  const char* name = luaL_checkstring(L, 2);
  const KIV::uint64 id = NameIdArgument(L, 2);
  // lua_isnumber also accepts strings convertible to numbers, so "1.5" sets a number. Anything
  // else goes by Lua truth: nil or a missing argument gives false, while "abc" gives true.
  const bool found = lua_isnumber(L, 3) ? actor->SetNumberProperty(id, lua_tonumber(L, 3))
                                         : actor->SetBoolProperty(id, lua_toboolean(L, 3) != 0);
  if (!found) return luaL_error(L, "setProperty error: %s not found ", name);
  return 0;
}

int SetActorInstanceModelMatrix(lua_State* L) {
  AnimKit::AnimKitObject3d* actor = CheckAnimKitObject(L);
  actor->SetModelMatrix(GCLib::LuaCheckObject3dObject(L, 2));
  return 0;
}

int SetActorInstanceParentObject(lua_State* L) {
  AnimKit::AnimKitObject3d* actor = CheckAnimKitObject(L);
  // Nil or an omitted argument passes a null parent; any other value must be a 3D object.
  actor->SetParentObject(lua_isnoneornil(L, 2) ? nullptr : GCLib::LuaCheckObject3dObject(L, 2));
  return 0;
}

int Collect(lua_State* L) {
  auto* data = static_cast<AnimKitUserData*>(luaL_checkudata(L, 1, kAnimKitObjectMeta));
  AnimKit::AnimKitObject3d* object = data->object;
  // Cleared before the delete because scripts can reach __gc through __index: a second run, by
  // hand or by the collector, then deletes null, which does nothing.
  data->object = nullptr;
  delete object;
  return 0;
}

const luaL_Reg kAnimKitObjectMethods[] = {
    {"initialize", Initialize},
    {"terminate", Terminate},
    {"bindObject3dWithBone", BindObject3dWithBone},
    {"bindObject3dPosWithInput", BindObject3dPosWithInput},
    {"bindObject3dRotWithInput", BindObject3dRotWithInput},
    {"setProperty", SetProperty},
    {"setActorInstanceModelMatrix", SetActorInstanceModelMatrix},
    {"setActorInstanceParentObject", SetActorInstanceParentObject},
    {"__gc", Collect},
    {nullptr, nullptr},
};

const luaL_Reg kAnimKitFunctions[] = {
    {"createAnimKitObject3d", CreateAnimKitObject3d},
    {nullptr, nullptr},
};

}  // namespace

int OpenAnimKit(lua_State* L) {
  // The metatable is pushed whether or not it already existed, so the pop below is outside the
  // branch; the methods are filled in only the first time.
  if (luaL_newmetatable(L, kAnimKitObjectMeta) != 0) {
    luaL_setfuncs(L, kAnimKitObjectMethods, 0);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
  }
  lua_pop(L, 1);
  // The scripts pass 3D objects: their metatable must exist too.
  GCLib::LuaRegisterObject3d(L);
  luaL_newlib(L, kAnimKitFunctions);
  return 1;
}

AnimKit::AnimKitObject3d* TestAnimKitObject(lua_State* L, int index) {
  auto* data = static_cast<AnimKitUserData*>(luaL_testudata(L, index, kAnimKitObjectMeta));
  // Null means either another type of value or an actor already collected; unlike
  // CheckAnimKitObject, no error is raised.
  return data != nullptr ? data->object : nullptr;
}

}  // namespace LuaForKiv
