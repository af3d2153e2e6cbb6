#pragma once
// The function sets of the camera-observer graphic modules: each set maps a camera (or camera-set)
// identifier to the function the module runs when that camera becomes current, with a default key
// ("DEFAULT") for the cameras the set does not name. The sets are created by identifier from their
// own registry; the quick-race set ("QRV_CameraObsFunctions") is registered at start-up and starts
// empty.
#include <map>

#include "kiv/core/ObjectId.h"
#include "kiv/core/Registry.h"

namespace GraphicModule {

class CameraObserverModule;

class ICameraObserverFunctions {
 public:
  virtual ~ICameraObserverFunctions() = default;
  virtual const CObjectId& GetDefaultKey() const = 0;
  virtual int GetFunctionCount() const = 0;
};

template <class Module>
class CameraObserverFunctions : public ICameraObserverFunctions {
 public:
  using Function = void (*)(Module& module, const CObjectId& camera);

  CameraObserverFunctions() : m_DefaultKey("DEFAULT") {}
  const CObjectId& GetDefaultKey() const override { return m_DefaultKey; }
  int GetFunctionCount() const override { return static_cast<int>(m_Functions.size()); }
  void SetFunction(const CObjectId& camera, Function function) { m_Functions[camera] = function; }
  // The camera's function, else the default key's; null when neither is set.
  Function Find(const CObjectId& camera) const {
    auto it = m_Functions.find(camera);
    if (it == m_Functions.end()) it = m_Functions.find(m_DefaultKey);
    return it != m_Functions.end() ? it->second : nullptr;
  }

 private:
  std::map<CObjectId, Function, CObjectIdLess> m_Functions;
  CObjectId m_DefaultKey;
};

class QRV_CameraObsFunctions : public CameraObserverFunctions<CameraObserverModule> {
 public:
  static constexpr const char* kName = "QRV_CameraObsFunctions";
};

using CameraObserverFunctionsRegistry = KIV::TRegistry<ICameraObserverFunctions, KIV::uint64>;
// The start-up entries (run before the program's entry; again replaces them).
void RegisterCameraObserverFunctionSets();

}  // namespace GraphicModule
