#pragma once
// The "Resource3dModule" script library of the graphic scripts: the menu world shown or hidden, its
// cameras selected and given targets, a graphic component's behaviour group switched.
//   enableMenuWorld(flag)                 true: state 0 and every object enabled (3); false: state 3
//   selectCamera(path)                    "a\b\c" descends from camera a; an empty last part selects
//                                         the empty identifier; a script error without a menu world
//   setupTargets(text)                    the menu world's camera-target set-up
//   setBehaviourGroup(resource, name)     the resource's graphic component activates that group alone
//   setParentToCamera(name, object)       the simple animated camera's target (none for a non-object)
//   selectRaceCamera(index or name)       the race camera manager's next camera (an unknown one is
//                                         logged to "/Lua")
//   getRaceCamera()                       the index of the race's current camera; nothing (logged)
//                                         without one
//   setBehaviourActive(resource, name, b) the named behaviour of the resource's graphic component on
//                                         or off; a script error when it has none
// Without the menu world (or the object, or the race) the functions do nothing, except as said; they
// return no values, except getRaceCamera.
#include <string>

#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "modules/ModuleInterfaces.h"

namespace Resources3d {

// The library's functions, ending with a null name.
const ILuaModule::Function* GetScriptFunctions();

// The identifiers a camera path selects: each part's hash, the empty identifier for an empty part.
void ParseCameraPath(const char* path, KIV::CGrowableArray<KIV::uint64>& out);

// True when the menu world holds a simple animated camera of that name; otherwise the failure text.
bool FindSimpleAnimatedCamera(const char* name, std::string& failure);

}  // namespace Resources3d
