#pragma once
// Reflected lap and sector times of the result screens. A time of -1 means no time.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GameData {

struct SectorTime {
  // -1 for a value of -1 or one not above 0.
  void Set(float value) { m_SectorTime = value == -1.0f || !(value > 0.0f) ? -1.0f : value; }
  float Get() const { return m_SectorTime; }

  static KIV::Metadata::Class* GetMetadata();

  float m_SectorTime = -1.0f;
};

struct LapResults {
  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 NumOfSectors = 0;
  float TotalLapTime = -1.0f;
  // New entries grown through the reflection hold no time.
  KIV::CGrowableArray<SectorTime> m_SectorTime;
};

}  // namespace GameData
