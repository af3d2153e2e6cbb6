#pragma once
// Render worlds and textures handed to scripts: a full userdata holding one pointer and one
// reference on the object ("__gc" drops it). The metatables are made once per state.
struct lua_State;

namespace KIV {
class CWorld;
class ITexture;
}  // namespace KIV

namespace LuaForKiv {

inline constexpr const char* kWorldMeta = "KIV::CWorld";
inline constexpr const char* kTextureMeta = "KIV.Texture";

// "KIV::CWorld" ("__gc") and "KIV.Texture" ("getWidth", "getHeight", "getDepth", "__gc").
void RegisterWorldMeta(lua_State* L);
void RegisterTextureMeta(lua_State* L);

// Push a new userdata with a reference added (the metatable is made when missing).
void PushWorld(lua_State* L, KIV::CWorld* world);
void PushTexture(lua_State* L, KIV::ITexture* texture);

// The object of the userdata at index, or null for another value.
KIV::CWorld* TestWorld(lua_State* L, int index);
KIV::ITexture* TestTexture(lua_State* L, int index);

}  // namespace LuaForKiv
