#pragma once
// Copies of a model's animators for a world that holds a copy of its objects.
#include "kiv/core/Types.h"

namespace KIV {

class CResourcePack;
class CWorld;

namespace Helpers {
// Copies the source's animators into the world, each of the same name, main animation, target name,
// play flags, blended animations (shared) and blend factors, its targets the world's objects of the
// source targets' names (a target the world lacks is left out). Answers the animators copied; 0 for
// a null world or source.
KIV_API int CloneAnimators(CWorld* world, CResourcePack* source);
}  // namespace Helpers

}  // namespace KIV
