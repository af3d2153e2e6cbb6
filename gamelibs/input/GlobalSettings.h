#pragma once
// The global input settings of wheels and pedals, and the record that hands them to the engine's
// input manager (reflected action "Apply").
#include "kiv/core/Types.h"

namespace KIV {
class CInputManager;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Input {

struct GlobalSettings {
  bool m_bWheelFullRangeSteering = false;
  KIV::int32 m_iFullRangeSteeringDegrees = 200;
  bool m_bCombinePedals = true;

  static KIV::Metadata::Class* GetMetadata();
};

class GlobalSettingsManager {
 public:
  explicit GlobalSettingsManager(KIV::CInputManager* inputManager = nullptr) : m_pInputManager(inputManager) {}

  // Gives the settings to the wheels of pad slots 0 to 3, in that order (nothing without a manager).
  void Apply();
  void SetInputManager(KIV::CInputManager* inputManager) { m_pInputManager = inputManager; }

  static KIV::Metadata::Class* GetMetadata();

  GlobalSettings m_Settings;
  KIV::CInputManager* m_pInputManager = nullptr;
};

}  // namespace Input
