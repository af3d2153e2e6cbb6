/*
 * Scales values of a vehicle's tuning record by the position of a set-up setting. A SettingEntry
 * builds one target for each described parameter; Bind finds the target's value in the record and
 * saves it, Apply multiplies it in place, and Reset writes the saved value back. Apply works on
 * what the record holds at that moment, so Reset belongs between two Apply calls. Bound targets
 * point straight into the record, which must outlive them.
 */
#include "gamelib/setup/SettingApplier.h"

#include <cstring>

#include "kiv/meta/Accessor.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/XmlType.h"

SettingParameterTarget::SettingParameterTarget(const BoxSettings::Setting::PhysicsProperty& parameter)
    : m_Name(parameter.id), m_fLeftMultiplier(parameter.leftMultiplier), m_fRightMultiplier(parameter.rightMultiplier) {}

// The pointer is stored last, so an early exit leaves the target unbound. Binding again after
// Apply would save the scaled value as the one Reset restores.
bool SettingParameterTarget::Bind(void* record, const KIV::Metadata::Class* cls) {
  m_pValue = nullptr;
  m_Kind = kUnbound;
  if (record == nullptr || cls == nullptr || m_Name.IsEmpty()) return false;
  KIV::MetadataQueryResult result;
  if (!KIV::MetadataQuery::GetData(cls, record, m_Name.c_str(), result) || result.IsEmpty()) return false;
  const KIV::Metadata::Property* property = result.GetProperty();
  void* value = result.GetVoidPtr(0);
  if (property == nullptr || value == nullptr) return false;
  // Values computed by getters cannot be scaled in place.
  if (property->GetAccessor() == nullptr || property->GetAccessor()->IsReadOnly()) return false;
  switch (property->GetXmlType()) {
    case KIV::Metadata::kXmlReal:
    case KIV::Metadata::kXmlAngle:
      m_Kind = property->GetXmlType();
      std::memcpy(&m_SavedBits, value, sizeof m_SavedBits);
      break;
    case KIV::Metadata::kXmlBool:
      m_Kind = kBool;
      std::memcpy(&m_SavedByte, value, 1);
      break;
    default:
      return false;
  }
  m_pValue = value;
  return true;
}

void SettingParameterTarget::Reset() {
  if (m_pValue == nullptr) return;
  if (m_Kind == kBool) {
    std::memcpy(m_pValue, &m_SavedByte, 1);
  } else {
    std::memcpy(m_pValue, &m_SavedBits, sizeof m_SavedBits);
  }
}

// The factor is computed before the check for a bound value, so GetFactor also answers for an
// unbound target. With multipliers 0.8 and 1.2, a fraction of 0.25 gives 0.9, and a record value
// of 50 becomes 45.
void SettingParameterTarget::Apply(double fraction) {
  m_fFactor = static_cast<float>(m_fLeftMultiplier + (static_cast<double>(m_fRightMultiplier) - m_fLeftMultiplier) * fraction);
  if (m_pValue == nullptr) return;
  if (m_Kind == kBool) {
    bool* flag = static_cast<bool*>(m_pValue);
    *flag = *flag && m_fFactor > 0.5f;
  } else {
    float value;
    std::memcpy(&value, m_pValue, sizeof value);
    value *= m_fFactor;
    std::memcpy(m_pValue, &value, sizeof value);
  }
}

SettingEntry::SettingEntry(const BoxSettings::Setting* setting) : m_pSetting(setting) {
  const BoxSettings::Setting::Properties* described = setting != nullptr ? setting->GetProperties() : nullptr;
  if (described == nullptr) return;
  m_Targets.reserve(static_cast<size_t>(described->m_PhysicsParameters.Count()));
  for (const BoxSettings::Setting::PhysicsProperty* parameter : described->m_PhysicsParameters) {
    if (parameter != nullptr) m_Targets.emplace_back(*parameter);
  }
}

bool SettingEntry::Bind(void* record, const KIV::Metadata::Class* cls) {
  bool all = true;
  // Bind stands to the left of &&, so a parameter that fails does not keep the later ones from
  // binding.
  for (SettingParameterTarget& target : m_Targets) all = target.Bind(record, cls) && all;
  return all;
}

void SettingEntry::Reset() {
  for (SettingParameterTarget& target : m_Targets) target.Reset();
}

void SettingEntry::Apply() {
  if (m_pSetting == nullptr || m_pSetting->GetProperties() == nullptr) return;
  const KIV::uint32 positions = static_cast<KIV::uint32>(m_pSetting->GetProperties()->numValues);
  // A setting without positions has no range to scale by: its parameters keep their values.
  if (positions == 0) return;
  const KIV::uint32 position = static_cast<KIV::uint32>(m_pSetting->m_currentValue);
  // Both counts are taken as unsigned, as in BoxSettings' SetValue; position 3 of 12 gives 0.25.
  const long double fraction = static_cast<long double>(position) / positions;
  for (SettingParameterTarget& target : m_Targets) target.Apply(static_cast<double>(fraction));
}
