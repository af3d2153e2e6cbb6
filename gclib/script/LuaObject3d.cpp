/*
 * Turns Lua calls on two userdata types into engine work, with one counted engine reference behind
 * each live userdata. Matrix, visibility and level-of-detail calls first pass CheckData and then
 * store through the object's buffer controller, while hierarchy and animator calls reach the
 * engine object directly. The matrix calls start from the value still pending in the controller's
 * manager, so several calls in one period build on one another. The push functions create the
 * metatable on demand, fill the userdata last, and the "__gc" methods give the reference back.
 */
#include "gclib/script/LuaObject3d.h"

#include <cstring>

#include <lua.hpp>

#include "gamelibs/lua/LuaGmath.h"
#include "gclib/component/BufferController.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {

// The product with the angle is taken in double and narrowed to float afterwards.
constexpr double kScriptDegreesToRadians = 0.01745329238474369;

// Both pointers are null or both are set. LuaPushObject3d fills them together and Object3dGc
// clears them together, and the one counted reference is the object's.
struct Object3dUserData {
  KIV::CObject3d* object;
  BufferController* controller;  // the object's; not counted
};

// luaL_checkudata rejects values of another type. The null test then catches a userdata that was
// collected, or that got no controller when it was pushed. Both errors leave through Lua's error
// jump, so callers can use the result without a test.
Object3dUserData* CheckData(lua_State* L, int index) {
  auto* data = static_cast<Object3dUserData*>(luaL_checkudata(L, index, kObject3dMeta));
  if (data->object == nullptr || data->controller == nullptr) luaL_argerror(L, index, "released object");
  return data;
}

KIV::CObject3d* CheckObject(lua_State* L, int index) { return CheckData(L, index)->object; }

// The pending local matrix of this period, else the object's own.
KIV::GMatrix CurrentMatrix(const Object3dUserData& data) {
  BufferControllersManager* manager = data.controller->GetManager();
  {
    // The found pointer refers to the manager's own data, so it is dereferenced under the lock.
    // The return value is copied out before held is destroyed.
    const BufferLock held;
    if (const KIV::GMatrix* pending = manager->FindPendingMatrix(data.object, data.controller->m_uiMatrixSlot)) return *pending;
  }
  KIV::GMatrix matrix;
  // Nothing is pending, so the engine's matrix is the start. The copy takes as many bytes as m
  // has, so GetLocalMatrix must point at a whole matrix in the same row order.
  std::memcpy(&matrix.m[0][0], data.object->GetLocalMatrix(), sizeof matrix.m);
  return matrix;
}

// Sets the position rather than adding to it: translate with (1, 2, 3) called twice leaves the
// object at (1, 2, 3). Row 3 holds the position, and the other rows keep a turn or scaling still
// pending.
int Translate(lua_State* L) {
  Object3dUserData* data = CheckData(L, 1);
  const float* v = LuaForKiv::CheckVector3(L, 2);
  KIV::GMatrix matrix = CurrentMatrix(*data);
  matrix.m[3][0] = v[0];
  matrix.m[3][1] = v[1];
  matrix.m[3][2] = v[2];
  StoreMatrix(data->controller, matrix);
  return 0;
}

// The turn is absolute. The matrix is built anew from axis and angle, so an earlier turn or
// scaling in the upper rows is replaced, and a script that wants both has to scale after it
// rotates.
int Rotate(lua_State* L) {
  Object3dUserData* data = CheckData(L, 1);
  const float* axis = LuaForKiv::CheckVector3(L, 2);
  const float degrees = LuaForKiv::CheckFloat(L, 3);
  const KIV::GMatrix current = CurrentMatrix(*data);
  KIV::GMatrix rotation;
  KIV::GMatrix::FromAxisAngle(rotation, KIV::GVector3{axis[0], axis[1], axis[2]},
                              static_cast<float>(degrees * kScriptDegreesToRadians));
  // Row 3 is taken over from the current matrix so that the object turns where it stands.
  for (int c = 0; c < 4; ++c) rotation.m[3][c] = current.m[3][c];
  StoreMatrix(data->controller, rotation);
  return 0;
}

// Takes a vector of three factors or one number for all axes; any other value raises an error in
// CheckFloat. Factors multiply what is there, so scaling by 2 twice gives 4.
int Scale(lua_State* L) {
  Object3dUserData* data = CheckData(L, 1);
  float factors[3];
  if (const float* v = LuaForKiv::TestVector3(L, 2)) {
    factors[0] = v[0];
    factors[1] = v[1];
    factors[2] = v[2];
  } else {
    factors[0] = factors[1] = factors[2] = LuaForKiv::CheckFloat(L, 2);
  }
  KIV::GMatrix matrix = CurrentMatrix(*data);
  // Each of the first three rows is one axis of the object and gets its own factor. Row 3 is left
  // out, so the position does not move.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) matrix.m[r][c] *= factors[r];
  }
  StoreMatrix(data->controller, matrix);
  return 0;
}

int SetVisibility(lua_State* L) {
  Object3dUserData* data = CheckData(L, 1);
  // The script says visible and the store takes hidden, hence the inversion. By Lua's rules nil or
  // a missing argument counts as false and hides the object, while the number 0 counts as true and
  // shows it.
  const KIV::uint8 hidden = lua_toboolean(L, 2) ? 0 : 1;
  // The store returns the slot it used, and the controller keeps it to pass in with the next
  // store.
  data->controller->m_uiHiddenSlot =
      data->controller->GetManager()->StoreHidden(data->object, data->controller->m_uiHiddenSlot, hidden, 0);
  return 0;
}

int SetLod(lua_State* L) {
  Object3dUserData* data = CheckData(L, 1);
  const lua_Integer requested = luaL_checkinteger(L, 2);
  // Two levels exist for scripts: 1 stays 1, and every other integer, such as 2 or -1, becomes 0.
  const KIV::int32 level = requested == 1 ? 1 : 0;
  data->controller->m_uiLodSlot =
      data->controller->GetManager()->StoreLod(data->object, data->controller->m_uiLodSlot, level, 0);
  return 0;
}

// Both arguments are checked before the engine is called, so a wrong child raises its error with
// the hierarchy unchanged.
int AddChild(lua_State* L) {
  KIV::CObject3d* object = CheckObject(L, 1);
  KIV::CObject3d* child = CheckObject(L, 2);
  object->AddChild(child);
  return 0;
}

int RemoveChild(lua_State* L) {
  KIV::CObject3d* object = CheckObject(L, 1);
  KIV::CObject3d* child = CheckObject(L, 2);
  object->RemoveChild(child);
  return 0;
}

// Scripts count children from 1 and the engine from 0. The range test runs on the full
// lua_Integer, before the cast to int could cut a large value. Outside the range no value is
// returned, which a script reads as nil.
int GetChild(lua_State* L) {
  KIV::CObject3d* object = CheckObject(L, 1);
  const lua_Integer index = luaL_checkinteger(L, 2);
  if (index < 1 || index > object->GetChildCount()) return 0;
  LuaPushObject3d(L, object->GetChildAt(static_cast<int>(index - 1)));
  return 1;
}

int GetChildrenNum(lua_State* L) {
  lua_pushnumber(L, CheckObject(L, 1)->GetChildCount());
  return 1;
}

int GetParent(lua_State* L) {
  KIV::CObject3d* parent = CheckObject(L, 1)->GetParent();
  if (parent == nullptr) return 0;
  LuaPushObject3d(L, parent);
  return 1;
}

// The metatable is its own "__index", so a script can also call this method by name. Clearing both
// pointers makes a second run do nothing and makes later method calls raise "released object" in
// CheckData.
int Object3dGc(lua_State* L) {
  auto* data = static_cast<Object3dUserData*>(luaL_checkudata(L, 1, kObject3dMeta));
  if (data->object != nullptr) data->object->Release();
  data->object = nullptr;
  data->controller = nullptr;
  return 0;
}

// ---- animators ----------------------------------------------------------------------------------------

KIV::CAnimator** AnimatorSlot(lua_State* L, int index) {
  return static_cast<KIV::CAnimator**>(luaL_checkudata(L, index, kAnimatorMeta));
}

int Play(lua_State* L) {
  KIV::CAnimator* animator = LuaCheckAnimator(L, 1);
  // A missing or nil argument plays with 0.
  animator->Play(static_cast<int>(luaL_optinteger(L, 2, 0)));
  return 0;
}

int Pause(lua_State* L) {
  LuaCheckAnimator(L, 1)->Pause();
  return 0;
}

int Stop(lua_State* L) {
  LuaCheckAnimator(L, 1)->Stop();
  return 0;
}

// Uses AnimatorSlot and not LuaCheckAnimator, because an empty slot must pass quietly here instead
// of raising an error.
int AnimatorGc(lua_State* L) {
  KIV::CAnimator** slot = AnimatorSlot(L, 1);
  if (*slot != nullptr) (*slot)->Release();
  *slot = nullptr;
  return 0;
}

// The getter is a template argument, so each instantiation is a plain lua_CFunction that fits the
// method table and needs no upvalue.
template <float (KIV::CAnimator::*Get)() const>
int GetTime(lua_State* L) {
  lua_pushnumber(L, (LuaCheckAnimator(L, 1)->*Get)());
  return 1;
}

// The animator is checked before the number, so a released animator is reported first.
template <void (KIV::CAnimator::*Set)(float)>
int SetTime(lua_State* L) {
  KIV::CAnimator* animator = LuaCheckAnimator(L, 1);
  (animator->*Set)(LuaForKiv::CheckFloat(L, 2));
  return 0;
}

// Gives the chosen animation the full blending factor and the others none. Indices count from 0,
// unlike getChild: with three animations, 2 gives the factors 0, 0, 1. A value that is no integer
// chooses 0, and an index outside the range sets every factor to 0.
int SetCurAnim(lua_State* L) {
  KIV::CAnimator* animator = LuaCheckAnimator(L, 1);
  int isNumber = 0;
  const lua_Integer index = lua_tointegerx(L, 2, &isNumber);
  const lua_Integer chosen = isNumber != 0 ? index : 0;
  for (int i = 0; i < animator->GetAnimationsNumber(); ++i) animator->SetAnimBlendingFactor(i, i == chosen ? 1.0f : 0.0f);
  return 0;
}

void Register(lua_State* L, const char* name, const luaL_Reg* methods) {
  // luaL_newmetatable leaves the table on the stack even when it existed already, so both paths
  // pop it. Callers rely on the stack being as they left it.
  if (luaL_newmetatable(L, name) == 0) {
    lua_pop(L, 1);
    return;
  }
  for (const luaL_Reg* method = methods; method->name != nullptr; ++method) {
    lua_pushcclosure(L, method->func, 0);
    lua_setfield(L, -2, method->name);
  }
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

}  // namespace

void LuaPushObject3d(lua_State* L, KIV::CObject3d* object) {
  if (object == nullptr) {
    lua_pushnil(L);
    return;
  }
  auto* data = static_cast<Object3dUserData*>(lua_newuserdata(L, sizeof(Object3dUserData)));
  // lua_newuserdata gives uninitialised memory. The pointers are cleared before the metatable is
  // set, since from then on the collector may run Object3dGc on the userdata.
  data->object = nullptr;
  data->controller = nullptr;
  LuaRegisterObject3d(L);
  luaL_setmetatable(L, kObject3dMeta);
  BufferController* controller = GetOrCreateBufferController(object);
  // Without a controller the userdata stays on the stack with both pointers null, so the caller
  // still gets its one value, and CheckData refuses it later.
  if (controller == nullptr) return;
  // The reference is taken after the Lua calls that can raise an error, so such an error leaves no
  // count behind.
  object->AddRef();
  data->object = object;
  data->controller = controller;
}

void LuaPushAnimator(lua_State* L, KIV::CAnimator* animator) {
  if (animator == nullptr) {
    lua_pushnil(L);
    return;
  }
  auto** slot = static_cast<KIV::CAnimator**>(lua_newuserdata(L, sizeof(KIV::CAnimator*)));
  *slot = nullptr;
  LuaRegisterAnimator(L);
  luaL_setmetatable(L, kAnimatorMeta);
  animator->AddRef();
  *slot = animator;
}

BufferController* LuaCheckObject3d(lua_State* L, int index) { return CheckData(L, index)->controller; }

// Gives null for a released userdata as well, since its controller pointer is null.
BufferController* LuaToObject3d(lua_State* L, int index) {
  auto* data = static_cast<Object3dUserData*>(luaL_testudata(L, index, kObject3dMeta));
  return data != nullptr ? data->controller : nullptr;
}

KIV::CObject3d* LuaCheckObject3dObject(lua_State* L, int index) { return CheckObject(L, index); }

KIV::CObject3d* LuaToObject3dObject(lua_State* L, int index) {
  auto* data = static_cast<Object3dUserData*>(luaL_testudata(L, index, kObject3dMeta));
  return data != nullptr ? data->object : nullptr;
}

// Raises an error for another type and for a slot emptied by AnimatorGc, so the result is not
// null.
KIV::CAnimator* LuaCheckAnimator(lua_State* L, int index) {
  KIV::CAnimator** slot = AnimatorSlot(L, index);
  if (*slot == nullptr) luaL_argerror(L, index, "released animator");
  return *slot;
}

void LuaRegisterObject3d(lua_State* L) {
  static const luaL_Reg kMethods[] = {{"translate", Translate},
                                      {"rotate", Rotate},
                                      {"scale", Scale},
                                      {"setVisibility", SetVisibility},
                                      {"setLod", SetLod},
                                      {"addChild", AddChild},
                                      {"removeChild", RemoveChild},
                                      {"getChild", GetChild},
                                      {"getChildrenNum", GetChildrenNum},
                                      {"getParent", GetParent},
                                      {"__gc", Object3dGc},
                                      {nullptr, nullptr}};
  Register(L, kObject3dMeta, kMethods);
}

void LuaRegisterAnimator(lua_State* L) {
  static const luaL_Reg kMethods[] = {{"play", Play},
                                      {"pause", Pause},
                                      {"stop", Stop},
                                      {"__gc", AnimatorGc},
                                      {"get_duration", GetTime<&KIV::CAnimator::GetPlayDuration>},
                                      {"get_startTime", GetTime<&KIV::CAnimator::GetPlayStartTime>},
                                      {"set_startTime", SetTime<&KIV::CAnimator::SetPlayStartTime>},
                                      {"get_endTime", GetTime<&KIV::CAnimator::GetPlayEndTime>},
                                      {"set_endTime", SetTime<&KIV::CAnimator::SetPlayEndTime>},
                                      {"get_curTime", GetTime<&KIV::CAnimator::GetPlayCurTime>},
                                      {"set_curTime", SetTime<&KIV::CAnimator::SetPlayCurTime>},
                                      {"set_cur_anim", SetCurAnim},
                                      {nullptr, nullptr}};
  Register(L, kAnimatorMeta, kMethods);
}

}  // namespace GCLib
