#pragma once
// The script types "KIV.Object3d" and "KIV.Animator" of the graphic scripts. An object's moves,
// turns, scaling, visibility and level of detail go through its buffer controller like every
// graphic behaviour's writes, so they reach the render side at its synchronisation point; the
// hierarchy calls and the animator calls go to the engine at once.
//
// Both metatables are their own "__index", so methods are called with the colon syntax. Wrong
// arguments raise the Lua library's argument errors.
struct lua_State;

namespace KIV {
class CAnimator;
class CObject3d;
}  // namespace KIV

namespace GCLib {

class BufferController;

inline constexpr const char* kObject3dMeta = "KIV.Object3d";
inline constexpr const char* kAnimatorMeta = "KIV.Animator";

// A new userdata holding a reference on the object (which gets a buffer controller when it has
// none); nil for a null object. Pushes one value either way.
void LuaPushObject3d(lua_State* L, KIV::CObject3d* object);
// A new userdata holding a reference on the animator (nil for null).
void LuaPushAnimator(lua_State* L, KIV::CAnimator* animator);
// The buffer controller of the "KIV.Object3d" at the index; a Lua argument error otherwise.
BufferController* LuaCheckObject3d(lua_State* L, int index);
// The same, or null when the value is something else.
BufferController* LuaToObject3d(lua_State* L, int index);
// The engine object of the "KIV.Object3d" at the index: a Lua argument error otherwise, or null.
KIV::CObject3d* LuaCheckObject3dObject(lua_State* L, int index);
KIV::CObject3d* LuaToObject3dObject(lua_State* L, int index);
KIV::CAnimator* LuaCheckAnimator(lua_State* L, int index);

// The metatables with their methods; a metatable that exists already is left as it is.
void LuaRegisterObject3d(lua_State* L);
void LuaRegisterAnimator(lua_State* L);

}  // namespace GCLib
