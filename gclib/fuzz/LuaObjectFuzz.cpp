// Fuzz target: the script methods of 3D objects and animators called with whatever the input picks:
// objects, animators, vectors, numbers (huge, NaN, negative), strings, tables, nil, booleans, and
// released objects. Every call is protected: what goes wrong must stay a Lua error.
//
// Input: a list of calls, four bytes each: method, receiver, argument count (0 to 3) and a byte whose
// nibbles and the next bytes pick the arguments among the values below.
#include <cstddef>
#include <cstdint>
#include <limits>

#include <lua.hpp>

#include "gamelibs/lua/LuaGmath.h"
#include "gclib/component/BufferController.h"
#include "gclib/script/LuaObject3d.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderObjects.h"

namespace {

const char* const kObjectMethods[] = {"translate", "rotate", "scale", "setVisibility", "setLod", "addChild",
                                      "removeChild", "getChild", "getChildrenNum", "getParent", "__gc"};
const char* const kAnimatorMethods[] = {"play", "pause", "stop", "__gc", "get_duration", "get_startTime",
                                        "set_startTime", "get_endTime", "set_endTime", "get_curTime",
                                        "set_curTime", "set_cur_anim"};
constexpr int kObjectMethodCount = sizeof kObjectMethods / sizeof kObjectMethods[0];
constexpr int kMethodCount = kObjectMethodCount + sizeof kAnimatorMethods / sizeof kAnimatorMethods[0];
constexpr int kValueCount = 14;

// The values calls choose from, kept in a table in the registry.
void PushValues(lua_State* L, KIV::CObject3d* root, KIV::CObject3d* child, KIV::CObject3d* loose, KIV::CAnimator* animator) {
  lua_createtable(L, kValueCount, 0);
  int n = 0;
  auto set = [&] { lua_rawseti(L, -2, ++n); };
  GCLib::LuaPushObject3d(L, root), set();
  GCLib::LuaPushObject3d(L, child), set();
  GCLib::LuaPushObject3d(L, loose), set();
  GCLib::LuaPushAnimator(L, animator), set();
  LuaForKiv::PushVector3(L, 1.0f, 2.0f, 3.0f), set();
  LuaForKiv::PushVector3(L, 0.0f, 0.0f, 0.0f), set();
  lua_pushnumber(L, 2), set();
  lua_pushnumber(L, -7), set();
  lua_pushnumber(L, 1e300), set();
  lua_pushnumber(L, std::numeric_limits<double>::quiet_NaN()), set();
  lua_pushstring(L, "12"), set();
  lua_newtable(L), set();
  lua_pushboolean(L, 1), set();
  lua_pushboolean(L, 0), set();
}

void PushValue(lua_State* L, int values, int pick) {
  // One pick in fifteen is nil.
  if (pick % (kValueCount + 1) == kValueCount) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, values, pick % (kValueCount + 1) + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = luaL_newstate();
  if (L == nullptr) return 0;
  GCLib::LuaRegisterObject3d(L);
  GCLib::LuaRegisterAnimator(L);
  LuaForKiv::RegisterGmathMeta(L);

  auto* root = KIV::NewObject<KIV::CLODModel3d>("root");
  root->AddLevel(0.0f, nullptr);
  auto* child = KIV::NewObject<KIV::CObject3d>("child");
  auto* loose = KIV::NewObject<KIV::CObject3d>("loose");
  root->AddChild(child);
  auto* animator = KIV::NewObject<KIV::CAnimator>("animator");
  auto* clip = KIV::NewObject<KIV::CAnimation>("clip", 2.0f, 0);
  animator->SetAnimation(clip);
  for (int i = 0; i < 3; ++i) animator->AddBlendedAnimation(clip);
  clip->Release();
  PushValues(L, root, child, loose, animator);
  const int values = lua_gettop(L);

  for (size_t at = 0; at + 4 <= size; at += 4) {
    const int method = data[at] % kMethodCount;
    const char* meta = method < kObjectMethodCount ? GCLib::kObject3dMeta : GCLib::kAnimatorMeta;
    const char* name = method < kObjectMethodCount ? kObjectMethods[method] : kAnimatorMethods[method - kObjectMethodCount];
    const int top = lua_gettop(L);
    luaL_getmetatable(L, meta);
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
    PushValue(L, values, data[at + 1]);
    const int arguments = data[at + 2] % 4;
    for (int i = 0; i < arguments; ++i) PushValue(L, values, (data[at + 3] >> (i * 3)) + i * 5);
    lua_pcall(L, 1 + arguments, 0, 0);
    lua_settop(L, top);
  }
  lua_close(L);
  // What the calls stored reaches the objects; the tables let their references go.
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  child->Detach();
  loose->Detach();
  root->RemoveAllChildren();
  child->Release();
  loose->Release();
  root->Release();
  animator->Release();
  return 0;
}
