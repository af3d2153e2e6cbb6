#pragma once
// The "AnimKit" library of the graphic scripts: "createAnimKitObject3d"(object, resource, project
// name) makes a script actor ("AnimKit::AnimKitObject3d" userdata) from a project of an animation
// resource. Its methods, called with the colon syntax: "initialize", "terminate",
// "bindObject3dWithBone"(object, bone), "bindObject3dPosWithInput"(object, name),
// "bindObject3dRotWithInput"(object, name), "setProperty"(name, number or boolean),
// "setActorInstanceModelMatrix"(object), "setActorInstanceParentObject"(object or nil); the
// collector destroys the actor. Wrong arguments raise script errors, never more.
struct lua_State;

namespace AnimKit {
class AnimKitObject3d;
}

namespace LuaForKiv {

inline constexpr const char* kAnimKitObjectMeta = "AnimKit::AnimKitObject3d";
inline constexpr unsigned kAnimKitResourceClassId = 0xB9F0E2D4u;

// Pushes the library's table (a lua_CFunction); makes the metatable once per state.
int OpenAnimKit(lua_State* L);
// The script actor of the userdata at index, or null (another value, or one already collected).
AnimKit::AnimKitObject3d* TestAnimKitObject(lua_State* L, int index);

}  // namespace LuaForKiv
