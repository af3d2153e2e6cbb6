/*
 * Keeps a set of adjustable settings, each an integer position limited by a description record,
 * and applies presets to them. A BoxSettings is built from a group of descriptions and makes one
 * Setting for each; SetValue and ApplyPreset look a setting up by id and pass the value to
 * Setting::SetValue, which limits it. The descriptions are shared and only pointed to, so the
 * group must outlive each BoxSettings built from it, while the Setting objects belong to the
 * BoxSettings. The GetMetadata functions describe all these records by field name, and the array
 * at the end calls them at start-up.
 */
#include "gamelib/setup/BoxSettings.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"

namespace {

// The records of an owned list were made by their class's instancer (engine allocator, object kind).
template <class T>
void DeleteOwned(KIV::CGrowableArray<T*>& list) {
  // The list must be the only owner of its items, because each one is deleted here before the
  // array itself is released.
  for (T* item : list) MemDelete(item);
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
  // The function returns a reference, so a setting without a description needs an id that lives on
  // after the call.
  static const CObjectId s_none;
  return m_pProperties != nullptr ? m_pProperties->id : s_none;
}

// Returns the highest position, not the value stored. With numValues = 5 the positions are 0 to 5:
// 3 stays 3, while 9 and -1 both become 5. Without a description the highest position is 0, and so
// is the stored value.
KIV::int32 BoxSettings::Setting::SetValue(KIV::int32 value) {
  const KIV::int32 highest = m_pProperties != nullptr ? m_pProperties->numValues : 0;
  // Compared unsigned: a negative value counts as huge and is clamped to the highest position too.
  m_currentValue = static_cast<KIV::uint32>(value) < static_cast<KIV::uint32>(highest) ? value : highest;
  return highest;
}

// A null group is allowed: the object then has no settings, and SetValue and ApplyPreset answer
// false.
BoxSettings::BoxSettings(const Properties* group) : m_properties(group) {
  if (group == nullptr) return;
  m_settings.Reserve(group->m_Settings.Count());
  for (const Setting::Properties* described : group->m_Settings) {
    // A setting that could not be allocated is left out, so the list holds no null and FindSetting
    // can use each entry unchecked. The list can then be shorter than the group's.
    if (Setting* setting = MemNew<Setting>(described)) m_settings.PushBack(setting);
  }
}

// The copy gets Setting objects of its own but shares the descriptions, so changing a value in one
// object does not affect the other.
BoxSettings::BoxSettings(const BoxSettings& other) : m_properties(other.m_properties) {
  m_settings.Reserve(other.m_settings.Count());
  for (const Setting* source : other.m_settings) {
    if (Setting* setting = MemNew<Setting>(*source)) m_settings.PushBack(setting);
  }
}

// Only the settings are deleted; m_properties is borrowed and stays.
BoxSettings::~BoxSettings() { DeleteOwned(m_settings); }

// Searches in list order, so with duplicate ids the first one wins. The setting found still
// belongs to this object, and the caller must not delete it.
BoxSettings::Setting* BoxSettings::FindSetting(const CObjectId& id) const {
  for (Setting* setting : m_settings) {
    if (setting->GetId() == id) return setting;
  }
  return nullptr;
}

// False means only that the id is unknown. A value out of range is limited by the setting and
// still answers true.
bool BoxSettings::SetValue(const CObjectId& id, KIV::int32 value) {
  Setting* setting = FindSetting(id);
  if (setting == nullptr) return false;
  setting->SetValue(value);
  return true;
}

// Sets each described setting, not just those the preset names. An unknown preset is refused
// before a value has changed.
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
    // A setting the preset does not name goes to 0 instead of keeping its value, so the result
    // does not depend on what was set before. If the group has A and B and the preset lists only B
    // = 2, then A becomes 0 and B becomes 2.
    KIV::int32 value = 0;
    for (const PresetValue* entry : preset->m_Values) {
      if (entry->id == described->id) {
        value = entry->value;
        break;
      }
    }
    // The value passes through the same limit as one set by hand. The lookup can come back empty
    // when the setting could not be allocated.
    if (Setting* setting = FindSetting(described->id)) setting->SetValue(value);
  }
  return true;
}

// --- reflection

KIV::Metadata::Class* BoxSettings::Setting::PhysicsProperty::GetMetadata() {
  using R = BoxSettings::Setting::PhysicsProperty;
  // The number in the template arguments equals the count of properties added in the function,
  // here 3; the other descriptions below keep to this too. Type, offset and size must all describe
  // the same field, so a change of a field's type has to be repeated here.
  return DescribeClass<R, 3>({"BoxSettings::Setting::PhysicsProperty"}, [](ClassProperties& p) {
    p.Add<GString>("id", offsetof(R, id), sizeof(GString));
    p.Add<GReal>("leftMultiplier", offsetof(R, leftMultiplier), sizeof(GReal));
    p.Add<GReal>("rightMultiplier", offsetof(R, rightMultiplier), sizeof(GReal));
  });
}

KIV::Metadata::Class* BoxSettings::Setting::Properties::GetMetadata() {
  using R = BoxSettings::Setting::Properties;
  return DescribeClass<R, 5>({"BoxSettings::Setting::Properties"}, [](ClassProperties& p) {
    p.Add<CObjectId>("id", offsetof(R, id), sizeof(CObjectId));
    p.Add<GInt>("numValues", offsetof(R, numValues), sizeof(GInt));
    // The property name is singular although the field holds a list. The owned flag agrees with
    // the destructor, which deletes the entries.
    p.AddArray<PhysicsProperty*>("PhysicsParameter", offsetof(R, m_PhysicsParameters), sizeof(R::m_PhysicsParameters),
                                 false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<GBool>("dynamic", offsetof(R, dynamic), sizeof(GBool));
    p.Add<GBool>("backupable", offsetof(R, backupable), sizeof(GBool));
  });
}

KIV::Metadata::Class* BoxSettings::PresetValue::GetMetadata() {
  using R = BoxSettings::PresetValue;
  return DescribeClass<R, 2>({"BoxSettings::PresetValue"}, [](ClassProperties& p) {
    p.Add<CObjectId>("id", offsetof(R, id), sizeof(CObjectId));
    p.Add<GInt>("value", offsetof(R, value), sizeof(GInt));
  });
}

KIV::Metadata::Class* BoxSettings::Preset::GetMetadata() {
  using R = BoxSettings::Preset;
  return DescribeClass<R, 2>({"BoxSettings::Preset"}, [](ClassProperties& p) {
    p.Add<CObjectId>("id", offsetof(R, id), sizeof(CObjectId));
    p.AddArray<PresetValue*>("Setting", offsetof(R, m_Values), sizeof(R::m_Values), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

KIV::Metadata::Class* BoxSettings::Properties::GetMetadata() {
  using R = BoxSettings::Properties;
  return DescribeClass<R, 4>({"BoxSettings::Properties"}, [](ClassProperties& p) {
    p.Add<CObjectId>("id", offsetof(R, id), sizeof(CObjectId));
    p.AddArray<Setting::Properties*>("Setting", offsetof(R, m_Settings), sizeof(R::m_Settings), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.AddArray<Preset*>("Preset", offsetof(R, m_Presets), sizeof(R::m_Presets), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    // Spelled with a capital, unlike the "dynamic" of a single setting; the two are separate
    // fields of separate records.
    p.Add<GBool>("Dynamic", offsetof(R, Dynamic), sizeof(GBool));
  });
}

KIV::Metadata::Class* BoxSettings::Setting::GetMetadata() {
  using R = BoxSettings::Setting;
  // Marked as not creatable, as BoxSettings is below, unlike the description records above.
  return DescribeClass<R, 3, kNotCreatable>({"BoxSettings::Setting"}, [](ClassProperties& p) {
    // A plain pointer without the owned flag, since the setting only refers to its description.
    p.Add<Properties*>("m_properties", offsetof(R, m_pProperties), sizeof(void*));
    // Goes through the getter because the setting has no id field of its own; the id is taken from
    // its description.
    p.AddGetter<CObjectId, R>("id", &R::GetId);
    p.Add<GInt>("m_currentValue", offsetof(R, m_currentValue), sizeof(GInt));
  });
}

KIV::Metadata::Class* BoxSettings::GetMetadata() {
  using R = BoxSettings;
  return DescribeClass<R, 2, kNotCreatable>({"BoxSettings"}, [](ClassProperties& p) {
    p.Add<Properties*>("m_properties", offsetof(R, m_properties), sizeof(void*));
    p.AddArray<Setting*>("m_settings", offsetof(R, m_settings), sizeof(R::m_settings), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedBoxSettingsClasses[];
// Building the array calls each GetMetadata. The order runs from the inside out: a record comes
// after the record types its own lists point to.
const KIV::Metadata::Class* const g_forcedBoxSettingsClasses[] = {
    BoxSettings::Setting::PhysicsProperty::GetMetadata(),
    BoxSettings::Setting::Properties::GetMetadata(),
    BoxSettings::PresetValue::GetMetadata(),
    BoxSettings::Preset::GetMetadata(),
    BoxSettings::Properties::GetMetadata(),
    BoxSettings::Setting::GetMetadata(),
    BoxSettings::GetMetadata()};
