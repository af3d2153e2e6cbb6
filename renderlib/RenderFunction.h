#pragma once
// RenderLib::IRenderFunction: a named callback that a world configuration places before or after a
// render section. The renderer makes them by the 32-bit hash of their name through
// KIV::TRegistry<RenderLib::IRenderFunction, unsigned int> and binds each to its world.
#include <string>

#include "kiv/core/Registry.h"
#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

namespace KIV {
class CRenderDevice;
}

namespace RenderLib {

class Base3dWorld;

class IRenderFunction : public KIV::Object {
 public:
  IRenderFunction() = default;
  virtual KIV::uint32 GetClassId() const = 0;
  // Answers 1.
  virtual int Execute(KIV::CRenderDevice* device) = 0;

  const std::string& GetName() const { return m_name; }
  void SetName(const char* name) { m_name = name != nullptr ? name : ""; }
  Base3dWorld* GetWorld() const { return m_pWorld; }
  void SetWorld(Base3dWorld* world) { m_pWorld = world; }
  KIV::uint32 GetUserValue() const { return m_uiUserValue; }
  void SetUserValue(KIV::uint32 value) { m_uiUserValue = value; }

  // A new function of the class registered under that key, bound to the world; null for an unknown
  // key or when it cannot be made.
  static IRenderFunction* Create(KIV::uint32 classId, const char* name, Base3dWorld* world);

 private:
  std::string m_name;
  Base3dWorld* m_pWorld = nullptr;  // not owned
  KIV::uint32 m_uiUserValue = 0;
};

using RenderFunctionRegistry = KIV::TRegistry<IRenderFunction, unsigned int>;

}  // namespace RenderLib
