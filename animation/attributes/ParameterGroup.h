#pragma once
// Records a blend setup keeps beside its parameters: named groups of parameter indices, and the
// game controller presets tying parameters and buttons to it.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/String.h"

namespace AnimKit {

class ParameterGroup {
 public:
  MCORE_MEMORYOBJECTCATEGORY(550)
  explicit ParameterGroup(const char* name = nullptr) : m_parameters(550), m_name(name) {}

  const char* GetName() const { return m_name.AsChar(); }
  const MCore::String& GetNameString() const { return m_name; }
  void SetName(const char* name) { m_name = name; }

  uint32_t GetNumParameters() const { return m_parameters.GetLength(); }
  // New entries are unset (0xFFFFFFFF).
  void SetNumParameters(uint32_t count);
  uint32_t GetParameter(uint32_t i) const { return m_parameters[i]; }
  void SetParameter(uint32_t i, uint32_t parameterIndex) { m_parameters[i] = parameterIndex; }
  bool Contains(uint32_t parameterIndex) const { return m_parameters.Contains(parameterIndex); }
  void ClearParameters() { m_parameters.Clear(true); }
  // Appends unless present, then sorts ascending.
  void AddParameter(uint32_t parameterIndex);
  // Removes when present and sorts what remains; an absent index leaves the stored order alone.
  void RemoveParameter(uint32_t parameterIndex);

 private:
  void Sort();

  MCore::Array<uint32_t> m_parameters;
  MCore::String m_name;
};

class ParameterInfo {
 public:
  MCORE_MEMORYOBJECTCATEGORY(568)
  MCore::String parameterName;
  int32_t value = 0;      // second byte of the stored record
  bool enabled = true;    // third byte
  bool invert = true;     // not stored
  uint8_t axis = 255;     // first byte
};

class ButtonInfo {
 public:
  MCORE_MEMORYOBJECTCATEGORY(568)
  uint32_t buttonIndex = 0;  // first byte of the stored record
  uint32_t mode = 0;         // second byte
  MCore::String text;
  bool oldIsDown = false;  // not stored
  bool enabled = true;     // not stored
};

class GameControllerSettings {
 public:
  MCORE_MEMORYOBJECTCATEGORY(568)

  class Preset {
   public:
    MCORE_MEMORYOBJECTCATEGORY(568)
    explicit Preset(const char* name = nullptr) : m_parameterInfos(568), m_buttonInfos(568), m_name(name) {}
    ~Preset() { ClearInfos(); }
    Preset(const Preset&) = delete;
    Preset& operator=(const Preset&) = delete;
    void ClearInfos();
    const char* GetName() const { return m_name.AsChar(); }
    MCore::Array<ParameterInfo*>& GetParameterInfos() { return m_parameterInfos; }
    MCore::Array<ButtonInfo*>& GetButtonInfos() { return m_buttonInfos; }

   private:
    MCore::Array<ParameterInfo*> m_parameterInfos;
    MCore::Array<ButtonInfo*> m_buttonInfos;
    MCore::String m_name;
  };

  GameControllerSettings() : m_presets(568) {}
  ~GameControllerSettings() { Clear(); }
  GameControllerSettings(const GameControllerSettings&) = delete;
  GameControllerSettings& operator=(const GameControllerSettings&) = delete;

  uint32_t GetNumPresets() const { return m_presets.GetLength(); }
  Preset* GetPreset(uint32_t i) const { return m_presets[i]; }
  // Shrinking deletes the dropped presets; new slots are empty.
  void SetNumPresets(uint32_t count);
  // Takes ownership; a preset already in the slot is deleted.
  void SetPreset(uint32_t index, Preset* preset);
  void Clear();
  // -1 when the preset is not in the list.
  void SetActivePreset(const Preset* preset) { m_activePreset = m_presets.Find(const_cast<Preset*>(preset)); }
  int32_t GetActivePresetIndex() const {
    return m_activePreset >= 0 && static_cast<uint32_t>(m_activePreset) < m_presets.GetLength() ? m_activePreset : -1;
  }
  Preset* GetActivePreset() const {
    const int32_t i = GetActivePresetIndex();
    return i < 0 ? nullptr : m_presets[static_cast<uint32_t>(i)];
  }
  int32_t FindPresetIndex(const char* name) const;

 private:
  MCore::Array<Preset*> m_presets;
  int32_t m_activePreset = -1;
};

}  // namespace AnimKit
