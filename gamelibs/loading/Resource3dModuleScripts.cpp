/*
 * Backs the Lua functions that drive the menu world's cameras, a race's cameras and the behaviours
 * of a graphic component. A function finds its target, acts on it and returns how many values it
 * left on the Lua stack. The menu functions go through one installed access pointer, which counts
 * as absent while it holds no world; the race functions start from the current race, and the
 * component functions from the resource given as first argument. Depending on the function, a
 * missing target is passed over in silence, logged as a warning or raised as a script error.
 */
#include "gamelibs/loading/Resource3dModuleScripts.h"

#include <lua.hpp>

#include <cstdio>
#include <memory>

#include "cameralib/CameraMng.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelibs/loading/MenuWorldAccess.h"
#include "gamelibs/lua/LuaLog.h"
#include "gamelibs/lua/LuaResourceManager.h"
#include "gamelibs/resources/Resource.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/script/LuaObject3d.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/ObjectId.h"
#include "kiv/render/Controller.h"

namespace Resources3d {

namespace {

// Held without ownership: it is stored and handed back, never deleted here. It is null until
// SetMenuWorldAccess is called.
IMenuWorldAccess* g_pMenuWorld = nullptr;

// Folds two cases into one null result: no access installed, and an access that has no menu world
// at the moment. Callers therefore need a single test before they use the world.
IMenuWorldAccess* MenuWorld() {
  IMenuWorldAccess* world = GetMenuWorldAccess();
  return world != nullptr && world->HasMenuWorld() ? world : nullptr;
}

int EnableMenuWorld(lua_State* L) {
  IMenuWorldAccess* world = MenuWorld();
  if (world == nullptr) return 0;
  // Lua's own truth rule applies: a missing argument, nil or false takes the second branch, while
  // 0 counts as true.
  if (lua_toboolean(L, 1) != 0) {
    world->SetState(0);
    world->QueueEnableAll(3);
  } else {
    world->SetState(3);
  }
  return 0;
}

int SelectCamera(lua_State* L) {
  IMenuWorldAccess* world = MenuWorld();
  if (world == nullptr) {
    return luaL_error(L, "Menu world not found: if you want to select camera in race, call selectRaceCamera");
  }
  const char* path = luaL_checkstring(L, 1);
  KIV::CGrowableArray<KIV::uint64> ids;
  ParseCameraPath(path, ids);
  // The count test avoids taking the address of element 0 in an empty array. Without a camera
  // manager the call has no effect and raises no error, unlike a missing world above.
  if (world->HasCameraManager()) world->SelectCamera(ids.Count() > 0 ? &ids[0] : nullptr, ids.Count());
  return 0;
}

int SetupTargets(lua_State* L) {
  IMenuWorldAccess* world = MenuWorld();
  if (world == nullptr) return 0;
  const char* text = lua_tostring(L, 1);
  world->SetupTargets(text != nullptr ? text : "");
  return 0;
}

int SetBehaviourGroup(lua_State* L) {
  using GraphicComponentResource = ResourceManagement::ResourceImpl<GCLib::GraphicComponentInterface>;
  auto* resource = ResourceManagement::ResourceCast<GraphicComponentResource>(LuaForKiv::TestResource(L, 1));
  GCLib::GraphicComponentInterface* component = resource != nullptr ? resource->GetObject() : nullptr;
  if (component == nullptr) return 0;
  // lua_tostring would also turn a number into text, so the type is tested first: the number 5 is
  // not taken for a group named "5".
  const char* name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
  // Mode 2: this group alone is active.
  component->SetGroupActive(KIV::CObjectId::ValueOfName(name), 2);
  return 0;
}

int SetParentToCamera(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  std::string failure;
  // This check also proves that a menu world is installed, which is why the pointer from
  // GetMenuWorldAccess is used further down without a test. Keep it ahead of that use.
  if (!FindSimpleAnimatedCamera(name, failure)) {
    LuaForKiv::LuaLog().Warning("%s", failure.c_str());
    return 0;
  }
  GCLib::BufferController* controller = GCLib::LuaToObject3d(L, 2);
  // A second argument that is no 3D object gives a null controller, and so a null target is passed
  // for the camera.
  GetMenuWorldAccess()->SetCameraTarget(name, controller != nullptr ? controller->GetOwner() : nullptr);
  return 0;
}

// The view-0 values a script may set on the input before the update; other keys are ignored. The
// level takes a number (numeric text too), the flags only booleans: 1 or "yes" would read as true.
void ReadBehaviourInputTable(lua_State* L, int index, GCLib::BehaviourInput& input) {
  if (lua_type(L, index) != LUA_TTABLE) return;
  lua_getfield(L, index, "LodLevel");
  // lua_isnumber accepts numeric text as well. Each lua_getfield pushes one value, even nil for a
  // missing key, so each needs its own lua_pop to leave the stack as it was.
  if (lua_isnumber(L, -1) != 0) input.m_iRequestedLod[0] = KIV::int32(lua_tointeger(L, -1));
  lua_pop(L, 1);
  lua_getfield(L, index, "IsHidden");
  // The script's value is taken only while the input's freeze field is 0; otherwise the hidden
  // flag keeps the value it had.
  if (lua_isboolean(L, -1) && input.m_uiFreeze == 0) input.m_bHide[0] = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  lua_getfield(L, index, "IsInsideFov");
  if (lua_isboolean(L, -1)) input.m_bInView[0] = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
}

// A graphic component updated once from a script: a behaviour input of the component's own input
// class, filled from the table, drives its behaviours, then goes.
int UpdateGraphicComponent(lua_State* L) {
  using GraphicComponentResource = ResourceManagement::ResourceImpl<GCLib::GraphicComponentInterface>;
  auto* resource = ResourceManagement::ResourceCast<GraphicComponentResource>(LuaForKiv::TestResource(L, 1));
  GCLib::GraphicComponentInterface* component = resource != nullptr ? resource->GetObject() : nullptr;
  if (component == nullptr) return luaL_error(L, "Error: the resource passed as parameter is not a graphicComponent");
  const KIV::uint64 inputClass = component->GetInputClassId();
  if (inputClass == 0) {
    return luaL_error(L, "Warning: graphicComponent has no InputClassId. Unable to create behaviour input, update skipped.");
  }
  std::unique_ptr<GCLib::BehaviourInput> input(GCLib::CreateBehaviourInput(inputClass, 1));
  if (input == nullptr) {
    // The script library's formatter knows no 64-bit integers.
    char text[96];
    std::snprintf(text, sizeof(text), "Error: Create BehaviourInput with inputClassId %llu", static_cast<unsigned long long>(inputClass));
    return luaL_error(L, "%s", text);
  }
  ReadBehaviourInputTable(L, 2, *input);
  // Behaviours are attached on the first update that finds them detached, before Update runs;
  // later calls find them attached and skip this.
  if (!component->AreBehavioursAttached()) component->AttachBehaviours();
  component->Update(input.get());
  return 0;
}

// The race's camera manager, or null with the reason written to the script log.
cameralib::CZL_CameraMng* RaceCameraManager() {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr) {
    LuaForKiv::LuaLog().Warning("Race not found: if you want to select camera in menu, call selectCamera");
    return nullptr;
  }
  cameralib::CZL_CameraMng* manager = race->GetRaceCameraManager();
  if (manager == nullptr) LuaForKiv::LuaLog().Warning("Camera manager not found in race this should not happen");
  return manager;
}

// selectRaceCamera(index or name): the race camera manager's child at that index, or the one of that
// name, becomes the next camera. An index outside the set selects nothing (the set would be left
// with no camera to switch to).
int SelectRaceCamera(lua_State* L) {
  cameralib::CZL_CameraMng* manager = RaceCameraManager();
  if (manager == nullptr) return 0;
  if (lua_type(L, 1) == LUA_TNUMBER) {
    const lua_Integer index = lua_tointeger(L, 1);
    // A negative index is stopped before the cast, which would turn -1 into the largest unsigned
    // value. A null child and a camera refused by the manager end in the same warning.
    cameralib::CZL_Camera* camera = index >= 0 ? manager->GetChild(static_cast<unsigned>(index)) : nullptr;
    if (camera == nullptr || !manager->SetNextCamera(camera)) {
      LuaForKiv::LuaLog().Warning("selectRaceCamera failed : camera %lld not found", static_cast<long long>(index));
    }
    return 0;
  }
  const char* name = lua_tostring(L, 1);
  if (name == nullptr) name = "";
  // An unknown name leaves the selection as it was.
  cameralib::CZL_Camera* camera = manager->FindChildById(KIV::CObjectId(name));
  if (camera == nullptr || !manager->SetNextCamera(camera)) {
    LuaForKiv::LuaLog().Warning("selectRaceCamera failed : %s not found", name);
  }
  return 0;
}

// getRaceCamera(): the index of the race camera manager's current camera; nothing without one.
int GetRaceCamera(lua_State* L) {
  CAbsRace* race = GetCurrentRace();
  const cameralib::CZL_CameraMng* manager = race != nullptr ? race->GetRaceCameraManager() : nullptr;
  if (manager == nullptr || manager->GetCurrentChild() == nullptr) {
    LuaForKiv::LuaLog().Warning("luaGetRaceCamera failed : there is no current camera");
    return 0;
  }
  lua_pushinteger(L, static_cast<lua_Integer>(manager->GetCurrentIndex()));
  return 1;
}

// setBehaviourActive(resource, name, flag): the behaviour of that name in the resource's graphic
// component is switched on or off.
int SetBehaviourActive(lua_State* L) {
  using GraphicComponentResource = ResourceManagement::ResourceImpl<GCLib::GraphicComponentInterface>;
  auto* resource = ResourceManagement::ResourceCast<GraphicComponentResource>(LuaForKiv::TestResource(L, 1));
  GCLib::GraphicComponentInterface* component = resource != nullptr ? resource->GetObject() : nullptr;
  const char* name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
  GCLib::GraphicBehaviourInterface* behaviour =
      component != nullptr ? component->FindBehaviour(KIV::CObjectId::ValueOfName(name)) : nullptr;
  // A missing component, a second argument that is not text and an unknown name all end here. In
  // the second case the message shows an empty name.
  if (behaviour == nullptr) return luaL_error(L, "luaSetBehaviourActive error: behaviour %s not found ", name);
  behaviour->SetActive(lua_toboolean(L, 3) != 0);
  return 0;
}

// The null pair marks the end of the table for whoever walks it, so a new function goes above it.
const ILuaModule::Function kFunctions[] = {
    {"enableMenuWorld", EnableMenuWorld},       {"selectCamera", SelectCamera},
    {"setupTargets", SetupTargets},             {"setBehaviourGroup", SetBehaviourGroup},
    {"setParentToCamera", SetParentToCamera},   {"updateGraphicComponent", UpdateGraphicComponent},
    {"selectRaceCamera", SelectRaceCamera},     {"getRaceCamera", GetRaceCamera},
    {"setBehaviourActive", SetBehaviourActive},
    {nullptr, nullptr},
};

// The format must hold exactly one %s. The result is cut at 511 characters, so a very long camera
// name shortens the message instead of overrunning the buffer.
std::string Format(const char* format, const char* name) {
  char text[512];
  std::snprintf(text, sizeof(text), format, name);
  return text;
}

}  // namespace

IMenuWorldAccess* GetMenuWorldAccess() { return g_pMenuWorld; }

// Returns the access it replaces, so a caller can put it back later. Passing null uninstalls the
// current one.
IMenuWorldAccess* SetMenuWorldAccess(IMenuWorldAccess* access) {
  IMenuWorldAccess* previous = g_pMenuWorld;
  g_pMenuWorld = access;
  return previous;
}

const ILuaModule::Function* GetScriptFunctions() { return kFunctions; }

// Appends to the array without clearing it. "a\b" adds the identifiers of a and b; "a\" adds a and
// the empty one; a null or empty path adds just the empty one, because the loop pushes a part
// before it tests for the end.
void ParseCameraPath(const char* path, KIV::CGrowableArray<KIV::uint64>& out) {
  if (path == nullptr) path = "";
  const char* part = path;
  for (;;) {
    const char* end = part;
    while (*end != '\0' && *end != '\\') ++end;
    const std::string name(part, static_cast<size_t>(end - part));
    out.PushBack(KIV::CObjectId::ValueOfName(name.c_str()));
    if (*end == '\0') break;
    part = end + 1;
  }
}

// The failure text is written only when the result is false; on success the caller's string stays
// untouched. A world without a camera manager gives the same text as no world at all.
bool FindSimpleAnimatedCamera(const char* name, std::string& failure) {
  IMenuWorldAccess* world = MenuWorld();
  if (world == nullptr || !world->HasCameraManager()) {
    failure = "GetMenuCameraManager: Menu world not found";
    return false;
  }
  if (name == nullptr) name = "";
  switch (world->FindCamera(name)) {
    case IMenuWorldAccess::CameraLookup::SimpleAnimated:
      return true;
    case IMenuWorldAccess::CameraLookup::OtherClass:
      failure = Format("GetSimpleAnimatedCamera failed : camera %s exists but the type is not SimpleAnimatedCamera", name);
      return false;
    case IMenuWorldAccess::CameraLookup::NotFound:
      break;
  }
  failure = Format("GetSimpleAnimatedCamera failed : %s not found", name);
  return false;
}

}  // namespace Resources3d
