#pragma once
// A vehicle's set-up: notched settings, each position scaling physics parameters of the vehicle's
// tuning record. The described groups come from the set-up files (SettingsPropertiesCatalog); a
// BoxSettings is one participant's runtime state over one group.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class BoxSettings {
 public:
  class Setting {
   public:
    // One physics parameter a setting scales: the factor runs from the left multiplier at position 0
    // to the right multiplier at the highest position.
    struct PhysicsProperty {
      KIV::TString<char> id;
      float leftMultiplier = 1.0f;
      float rightMultiplier = 1.0f;
      static KIV::Metadata::Class* GetMetadata();
    };

    // One setting of a group, as the file describes it. Owns its parameter list.
    struct Properties {
      Properties() = default;
      ~Properties();
      Properties(const Properties&) = delete;
      Properties& operator=(const Properties&) = delete;

      CObjectId id;
      KIV::int32 numValues = 0;  // the highest position the setting accepts
      KIV::CGrowableArray<PhysicsProperty*> m_PhysicsParameters;
      bool dynamic = false;
      bool backupable = false;
      static KIV::Metadata::Class* GetMetadata();
    };

    explicit Setting(const Properties* properties = nullptr) : m_pProperties(properties) {}

    // The identifier of the described setting (the empty name without a description).
    const CObjectId& GetId() const;
    // The position becomes the smaller of value and "numValues" (compared unsigned); returns "numValues".
    KIV::int32 SetValue(KIV::int32 value);
    KIV::int32 GetValue() const { return m_currentValue; }
    const Properties* GetProperties() const { return m_pProperties; }

    static KIV::Metadata::Class* GetMetadata();

    const Properties* m_pProperties;  // not owned: lives in the catalogue
    KIV::int32 m_currentValue = 0;
  };

  struct PresetValue {
    CObjectId id;  // a setting of the same group
    KIV::int32 value = 0;
    static KIV::Metadata::Class* GetMetadata();
  };

  struct Preset {
    Preset() = default;
    ~Preset();
    Preset(const Preset&) = delete;
    Preset& operator=(const Preset&) = delete;

    CObjectId id;
    KIV::CGrowableArray<PresetValue*> m_Values;
    static KIV::Metadata::Class* GetMetadata();
  };

  // One settings group of a set-up file. Owns its settings and presets.
  struct Properties {
    Properties() = default;
    ~Properties();
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    CObjectId id;
    KIV::CGrowableArray<Setting::Properties*> m_Settings;
    KIV::CGrowableArray<Preset*> m_Presets;
    bool Dynamic = false;
    static KIV::Metadata::Class* GetMetadata();
  };

  BoxSettings() : m_properties(nullptr) {}
  // One setting at position 0 for every setting of the group, in order.
  explicit BoxSettings(const Properties* group);
  // The same group and the same positions.
  BoxSettings(const BoxSettings& other);
  BoxSettings& operator=(const BoxSettings&) = delete;
  ~BoxSettings();

  // The first setting whose description carries id, or null.
  Setting* FindSetting(const CObjectId& id) const;
  // SetValue on the setting of that identifier; false when the group has none.
  bool SetValue(const CObjectId& id, KIV::int32 value);
  // Sets every setting to the preset's value for it (0 when the preset does not list it); a preset
  // the group lacks changes nothing and answers false.
  bool ApplyPreset(const CObjectId& presetId);

  const Properties* GetProperties() const { return m_properties; }
  int GetSettingCount() const { return m_settings.Count(); }
  Setting* GetSetting(int index) const { return index >= 0 && index < m_settings.Count() ? m_settings[index] : nullptr; }

  static KIV::Metadata::Class* GetMetadata();

  const Properties* m_properties;  // not owned
  KIV::CGrowableArray<Setting*> m_settings;
};
