#include "gamelib/setup/BoxSettings.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/MakeProperty.h"

namespace {

// The records of an owned list were made by their class's instancer (engine allocator, object kind).
template <class T>
void DeleteOwned(KIV::CGrowableArray<T*>& list) {
  for (T* item : list) MemDeleteTagged(item, 0, "", 0, "");
  list.Free();
}

}  // namespace

BoxSettings::Setting::Properties::~Properties() { DeleteOwned(m_PhysicsParameters); }
BoxSettings::Preset::~Preset() { DeleteOwned(m_Values); }
BoxSettings::Properties::~Properties() {
  DeleteOwned(m_Settings);
  DeleteOwned(m_Presets);
}

const CObjectId& BoxSettings::Setting::GetId() const {
  static const CObjectId s_none;
  return m_pProperties != nullptr ? m_pProperties->id : s_none;
}

KIV::int32 BoxSettings::Setting::SetValue(KIV::int32 value) {
  const KIV::int32 highest = m_pProperties != nullptr ? m_pProperties->numValues : 0;
  // Compared unsigned: a negative value counts as huge and is clamped to the highest position too.
  m_currentValue = static_cast<KIV::uint32>(value) < static_cast<KIV::uint32>(highest) ? value : highest;
  return highest;
}

BoxSettings::BoxSettings(const Properties* group) : m_properties(group) {
  if (group == nullptr) return;
  m_settings.Reserve(group->m_Settings.Count());
  for (const Setting::Properties* described : group->m_Settings) {
    if (Setting* setting = MemNew<Setting>(described)) m_settings.PushBack(setting);
  }
}

BoxSettings::BoxSettings(const BoxSettings& other) : m_properties(other.m_properties) {
  m_settings.Reserve(other.m_settings.Count());
  for (const Setting* source : other.m_settings) {
    if (Setting* setting = MemNew<Setting>(*source)) m_settings.PushBack(setting);
  }
}

BoxSettings::~BoxSettings() { DeleteOwned(m_settings); }

BoxSettings::Setting* BoxSettings::FindSetting(const CObjectId& id) const {
  for (Setting* setting : m_settings) {
    if (setting->GetId() == id) return setting;
  }
  return nullptr;
}

bool BoxSettings::ApplyPreset(const CObjectId& presetId) {
  if (m_properties == nullptr) return false;
  const Preset* preset = nullptr;
  for (const Preset* candidate : m_properties->m_Presets) {
    if (candidate->id == presetId) {
      preset = candidate;
      break;
    }
  }
  if (preset == nullptr) return false;
  for (const Setting::Properties* described : m_properties->m_Settings) {
    KIV::int32 value = 0;
    for (const PresetValue* entry : preset->m_Values) {
      if (entry->id == described->id) {
        value = entry->value;
        break;
      }
    }
    if (Setting* setting = FindSetting(described->id)) setting->SetValue(value);
  }
  return true;
}

// --- reflection

KIV::Metadata::Class* BoxSettings::Setting::PhysicsProperty::GetMetadata() {
  using R = BoxSettings::Setting::PhysicsProperty;
  static KIV::Metadata::ActionContainer<R> s_actions;
  static KIV::Metadata::InstancerImpl<R> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(R), nullptr, 0, "BoxSettings::Setting::PhysicsProperty", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[3];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GString>(s_p[0], "id", offsetof(R, id), sizeof(GString), false);
    MakeProperty<GReal>(s_p[1], "leftMultiplier", offsetof(R, leftMultiplier), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[2], "rightMultiplier", offsetof(R, rightMultiplier), sizeof(GReal), false);
    s_class.SetProperties(s_p, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* BoxSettings::Setting::Properties::GetMetadata() {
  using R = BoxSettings::Setting::Properties;
  static KIV::Metadata::ActionContainer<R> s_actions;
  static KIV::Metadata::InstancerImpl<R> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(R), nullptr, 0, "BoxSettings::Setting::Properties", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[5];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_p[0], "id", offsetof(R, id), sizeof(CObjectId), false);
    MakeProperty<GInt>(s_p[1], "numValues", offsetof(R, numValues), sizeof(GInt), false);
    MakeArrayProperty<PhysicsProperty*>(s_p[2], "PhysicsParameter", offsetof(R, m_PhysicsParameters),
                                        sizeof(R::m_PhysicsParameters), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    MakeProperty<GBool>(s_p[3], "dynamic", offsetof(R, dynamic), sizeof(GBool), false);
    MakeProperty<GBool>(s_p[4], "backupable", offsetof(R, backupable), sizeof(GBool), false);
    s_class.SetProperties(s_p, 5);
  }
  return &s_class;
}

KIV::Metadata::Class* BoxSettings::PresetValue::GetMetadata() {
  using R = BoxSettings::PresetValue;
  static KIV::Metadata::ActionContainer<R> s_actions;
  static KIV::Metadata::InstancerImpl<R> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(R), nullptr, 0, "BoxSettings::PresetValue", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_p[0], "id", offsetof(R, id), sizeof(CObjectId), false);
    MakeProperty<GInt>(s_p[1], "value", offsetof(R, value), sizeof(GInt), false);
    s_class.SetProperties(s_p, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* BoxSettings::Preset::GetMetadata() {
  using R = BoxSettings::Preset;
  static KIV::Metadata::ActionContainer<R> s_actions;
  static KIV::Metadata::InstancerImpl<R> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(R), nullptr, 0, "BoxSettings::Preset", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_p[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_p[0], "id", offsetof(R, id), sizeof(CObjectId), false);
    MakeArrayProperty<PresetValue*>(s_p[1], "Setting", offsetof(R, m_Values), sizeof(R::m_Values), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    s_class.SetProperties(s_p, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* BoxSettings::Properties::GetMetadata() {
  using R = BoxSettings::Properties;
  static KIV::Metadata::ActionContainer<R> s_actions;
  static KIV::Metadata::InstancerImpl<R> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(R), nullptr, 0, "BoxSettings::Properties", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[4];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_p[0], "id", offsetof(R, id), sizeof(CObjectId), false);
    MakeArrayProperty<Setting::Properties*>(s_p[1], "Setting", offsetof(R, m_Settings), sizeof(R::m_Settings), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    MakeArrayProperty<Preset*>(s_p[2], "Preset", offsetof(R, m_Presets), sizeof(R::m_Presets), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    MakeProperty<GBool>(s_p[3], "Dynamic", offsetof(R, Dynamic), sizeof(GBool), false);
    s_class.SetProperties(s_p, 4);
  }
  return &s_class;
}

KIV::Metadata::Class* BoxSettings::Setting::GetMetadata() {
  using R = BoxSettings::Setting;
  static KIV::Metadata::ActionContainer<R> s_actions;
  static KIV::Metadata::Class s_class(sizeof(R), nullptr, 0, "BoxSettings::Setting", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  static KIV::Metadata::Property s_p[3];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<Properties*>(s_p[0], "m_properties", offsetof(R, m_pProperties), sizeof(void*), false);
    MakeGetterProperty<CObjectId, R>(s_p[1], "id", &R::GetId, false);
    MakeProperty<GInt>(s_p[2], "m_currentValue", offsetof(R, m_currentValue), sizeof(GInt), false);
    s_class.SetProperties(s_p, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* BoxSettings::GetMetadata() {
  using R = BoxSettings;
  static KIV::Metadata::ActionContainer<R> s_actions;
  static KIV::Metadata::Class s_class(sizeof(R), nullptr, 0, "BoxSettings", nullptr, 0, nullptr, nullptr, &s_actions);
  static KIV::Metadata::Property s_p[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<Properties*>(s_p[0], "m_properties", offsetof(R, m_properties), sizeof(void*), false);
    MakeArrayProperty<Setting*>(s_p[1], "m_settings", offsetof(R, m_settings), sizeof(R::m_settings), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    s_class.SetProperties(s_p, 2);
  }
  return &s_class;
}
