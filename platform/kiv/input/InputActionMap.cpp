/*
 * Turns a map name and a device slot into a handle on each call and passes it on to the manager; a
 * slot without such a map gives -1, which the manager answers with false.
 */
#include "kiv/input/InputActionMap.h"

#include "kiv/input/InputManager.h"

namespace KIV {

int CInputActionMap::EnableAllActionMaps(bool on) {
  int switched = 0;
  for (int slot = 0; slot < kInputDeviceCount; ++slot) {
    if (EnableActionMaps(slot, on)) ++switched;
  }
  return switched;
}

bool CInputActionMap::EnableActionMaps(int map, bool on) {
  if (m_pInput == nullptr) return false;
  return m_pInput->EnableActionMap(m_pInput->FindActionMap(m_name.c_str(), map), on);
}

bool CInputActionMap::IsEnabled(int map) const {
  if (m_pInput == nullptr) return false;
  return m_pInput->IsActionMapEnabled(m_pInput->FindActionMap(m_name.c_str(), map));
}

}  // namespace KIV
