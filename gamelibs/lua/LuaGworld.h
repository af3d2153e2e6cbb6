#pragma once
// The "Gworld" library of the game's script state: the engine's render worlds and the 3D objects,
// animators, materials and textures in them, and resource moves between worlds. Every function takes
// a world first: a "KIV::CWorld" userdata or a world's name. Opening it also registers the
// metatables "KIV.Object3d", "KIV.Animator", "KIV.Material", "KIV.Texture" and "KIV::CWorld".
// The engine is the light userdata stored in the registry under "KIV::Engine".
struct lua_State;

namespace KIV {
class CWorld;
class Material;
}  // namespace KIV

namespace LuaForKiv {

inline constexpr const char* kMaterialMeta = "KIV.Material";

int OpenGworld(lua_State* L);

// The first of the engine's worlds whose identifier is the name's (the empty name's for ""); raises
// the Lua error "World not found" when there is none (or no engine).
KIV::CWorld* FindWorld(lua_State* L, const char* name);

// "KIV.Material": "setParam", "getParam", "setTechnique", "getTechniqueNumber", "getTechniqueName",
// "__gc". Made once per state.
void RegisterMaterialMeta(lua_State* L);
// A new userdata holding a reference on the material.
void PushMaterial(lua_State* L, KIV::Material* material);

}  // namespace LuaForKiv
