/*
 * Makes a render function through the registry by class key, then names it and binds it to its
 * world.
 */
#include "renderlib/RenderFunction.h"

namespace RenderLib {

IRenderFunction* IRenderFunction::Create(KIV::uint32 classId, const char* name, Base3dWorld* world) {
  IRenderFunction* function = RenderFunctionRegistry::Instance().Create(classId);
  if (function == nullptr) return nullptr;
  function->SetName(name);
  function->SetWorld(world);
  return function;
}

}  // namespace RenderLib
