#pragma once
// KIV::CInputActionMap: one action map name of the input manager seen as a whole, a map per device
// slot (0 to 4), switched on and off together or slot by slot. The game holds its "GameActionMap"
// this way: during a race only the players' slots are on.
#include <string>

#include "kiv/core/Types.h"

namespace KIV {

class CInputManager;

class KIV_API CInputActionMap {
 public:
  explicit CInputActionMap(const char* name) : m_name(name != nullptr ? name : "") {}

  // The manager whose maps are switched; nothing is switched without one.
  void SetInputManager(CInputManager* input) { m_pInput = input; }
  CInputManager* GetInputManager() const { return m_pInput; }
  const char* GetName() const { return m_name.c_str(); }

  // Every slot's map of the name on or off. The number of maps switched.
  int EnableAllActionMaps(bool on);
  // The map of one slot on or off; false when that slot has no map of the name.
  bool EnableActionMaps(int map, bool on);
  // Whether the slot's map exists and is on.
  bool IsEnabled(int map) const;

 private:
  std::string m_name;
  CInputManager* m_pInput = nullptr;
};

}  // namespace KIV
