#pragma once
// Applying a set-up setting to a vehicle's tuning record: each physics parameter of the setting is
// bound by its property path in the record's class, remembers the record's own value, and is scaled
// by the factor of the setting's position.
#include <vector>

#include "gamelib/setup/BoxSettings.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class SettingParameterTarget {
 public:
  enum EKind : int { kUnbound = -1, kFloat = 1, kAngle = 17, kBool = 2 };

  explicit SettingParameterTarget(const BoxSettings::Setting::PhysicsProperty& parameter);

  // Resolves the name in the record; only a writable float or bool property binds, and its value is
  // saved. Anything else leaves the target unbound and answers false.
  bool Bind(void* record, const KIV::Metadata::Class* cls);
  // The saved value back into the record.
  void Reset();
  // factor = left + (right - left) * fraction; a float is multiplied by it, a bool stays true only
  // when the factor is above one half.
  void Apply(double fraction);

  bool IsBound() const { return m_pValue != nullptr; }
  const KIV::TString<char>& GetName() const { return m_Name; }
  float GetFactor() const { return m_fFactor; }

 private:
  KIV::TString<char> m_Name;
  void* m_pValue = nullptr;
  int m_Kind = kUnbound;
  KIV::uint32 m_SavedBits = 0;
  KIV::uint8 m_SavedByte = 0;
  float m_fFactor = 0.0f;
  float m_fLeftMultiplier;
  float m_fRightMultiplier;
};

class SettingEntry {
 public:
  explicit SettingEntry(const BoxSettings::Setting* setting);

  // True when every parameter binds.
  bool Bind(void* record, const KIV::Metadata::Class* cls);
  void Reset();
  // Scales the bound parameters by the setting's position. A setting without positions ("numValues"
  // 0) is skipped: its parameters keep their values.
  void Apply();

  const BoxSettings::Setting* GetSetting() const { return m_pSetting; }
  int GetTargetCount() const { return static_cast<int>(m_Targets.size()); }
  const SettingParameterTarget& GetTarget(int index) const { return m_Targets[static_cast<size_t>(index)]; }

 private:
  const BoxSettings::Setting* m_pSetting;
  std::vector<SettingParameterTarget> m_Targets;
};
