/*
 * Keeps a parameter group's index list in ascending order as indices come and go, and manages the
 * heap-allocated presets of the controller settings. The settings own the presets, and a preset
 * owns its info records. Shrinking, replacing and clearing therefore delete the objects before
 * their pointers are dropped.
 */
#include "animation/attributes/ParameterGroup.h"

#include <algorithm>
#include <cstring>

namespace AnimKit {

void ParameterGroup::SetNumParameters(uint32_t count) {
  const uint32_t old = m_parameters.GetLength();
  m_parameters.Resize(count);
  // Unset entries hold the largest uint32_t, so a later sort puts them last: two unset entries
  // plus an added 5 become 5, unset, unset.
  for (uint32_t i = old; i < count; ++i) {
    m_parameters[i] = 0xFFFFFFFFu;
  }
}

void ParameterGroup::Sort() { std::sort(m_parameters.begin(), m_parameters.end()); }

void ParameterGroup::AddParameter(uint32_t parameterIndex) {
  if (!Contains(parameterIndex)) {
    m_parameters.Add(parameterIndex);
  }
  Sort();
}

void ParameterGroup::RemoveParameter(uint32_t parameterIndex) {
  if (!m_parameters.RemoveValue(parameterIndex)) {
    return;
  }
  if (m_parameters.GetLength() >= 2) {
    Sort();
  }
}

void GameControllerSettings::Preset::ClearInfos() {
  for (ParameterInfo* p : m_parameterInfos) {
    delete p;
  }
  for (ButtonInfo* b : m_buttonInfos) {
    delete b;
  }
  m_parameterInfos.Clear(true);
  m_buttonInfos.Clear(true);
}

void GameControllerSettings::SetNumPresets(uint32_t count) {
  for (uint32_t i = count; i < m_presets.GetLength(); ++i) {
    delete m_presets[i];
  }
  const uint32_t old = m_presets.GetLength();
  m_presets.Resize(count);
  for (uint32_t i = old; i < count; ++i) {
    m_presets[i] = nullptr;
  }
}

void GameControllerSettings::SetPreset(uint32_t index, Preset* preset) {
  if (index >= m_presets.GetLength()) {
    delete preset;  // nowhere to keep it
    return;
  }
  // Storing the preset already in this slot must not delete it, or the slot would keep a dangling
  // pointer.
  if (m_presets[index] != preset) {
    delete m_presets[index];
  }
  m_presets[index] = preset;
}

void GameControllerSettings::Clear() {
  for (Preset* p : m_presets) {
    delete p;
  }
  m_presets.Clear(true);
}

int32_t GameControllerSettings::FindPresetIndex(const char* name) const {
  for (uint32_t i = 0; i < m_presets.GetLength(); ++i) {
    // Empty slots are skipped, and a null name is compared as empty text.
    if (m_presets[i] && std::strcmp(m_presets[i]->GetName(), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

}  // namespace AnimKit
