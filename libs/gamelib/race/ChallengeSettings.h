#pragma once
// The rules of a challenge race: which failure conditions are checked, the course options, limits
// and start values, and the section data the race reads.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class CZL_ChallengeSettings {
 public:
  // One entry of the section data: a kind, two words and a value.
  struct SectionEntry {
    KIV::int32 m_Kind = 0;
    KIV::uint16 m_Word0 = 0;
    KIV::uint16 m_Word1 = 0;
    float m_fValue = 0.0f;
  };

  CZL_ChallengeSettings() = default;
  CZL_ChallengeSettings(const CZL_ChallengeSettings&) = delete;
  CZL_ChallengeSettings& operator=(const CZL_ChallengeSettings&) = delete;

  int GetSectionEntryCount() const { return m_SectionEntries.Count(); }
  // Null past the count.
  const SectionEntry* GetSectionEntry(int index) const {
    return index >= 0 && index < m_SectionEntries.Count() ? &m_SectionEntries[index] : nullptr;
  }

  static KIV::Metadata::Class* GetMetadata();

  bool CheckOvertakeSuffered = false;
  bool CheckPosition = false;
  bool CheckBraking = false;
  bool CheckFall = false;
  bool CheckDistanceFromSpline = false;
  bool CheckCarCondition = false;
  bool CheckAcrobatics = false;
  bool CheckTime = false;
  bool NotifyPartialLap = false;
  bool RunningStart = false;
  bool CustomFinishLine = false;
  bool CustomStartPosition = false;
  bool DrawSectors = false;
  KIV::uint8 DamageType = 0;
  KIV::uint8 Position = 0;
  float InitialDamage = 0.0f;
  float InitialTyreWear = 0.0f;
  float MinCarCondition = 0.0f;
  float MaxDamageSuffered = 0.0f;
  float MaxDistanceFromSpline = 0.0f;
  float MaxSecondsBraking = 0.0f;
  float RunningTime = 0.0f;
  float FinishLineDistance = 0.0f;
  float MaxRaceTime = -1.0f;
  KIV::int32 Sectors = 0;
  bool CheckSpeed = false;
  bool CheckLastCheckPointPassed = false;
  // Section data: the base time and the entries.
  float m_fSectionBaseTime = 0.0f;
  KIV::CGrowableArray<SectionEntry> m_SectionEntries;
  float StartPosition[29] = {};
  bool GhostRecorder = false;
  bool GhostPlayer = false;
  float GfxLeftStartSignDelta = 0.0f;
  float GfxRightStartSignDelta = 0.0f;
  float GfxLeftEndSignDelta = 0.0f;
  float GfxRightEndSignDelta = 0.0f;
  char GhostFilename[260] = {};
  CObjectId m_Ids[4];
};
