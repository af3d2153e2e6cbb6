#pragma once
// PhotoInfo: what one photo taken in the game shows (rider, category, track, team, vehicle as name
// hashes of database entries), the rider's custom texts, a checksum and when it was taken. Declared to
// the reflection system as "PhotoInfo" so that data-driven code can create, read and write it.
#include "kiv/core/Types.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV::Metadata {
class Class;
}

struct PhotoInfo {
  static constexpr int kCustomTextLength = 128;

  KIV::uint64 m_uiPilotHash = 0;
  KIV::uint64 m_uiCategoryHash = 0;
  KIV::uint64 m_uiTrackHash = 0;
  KIV::int32 m_uiChecksum = 0;
  KIV::GWChar m_wszCustomPilotTexts[kCustomTextLength] = {};
  KIV::uint64 m_uiTeamHash = 0;
  KIV::uint64 m_uiVehicleHash = 0;
  KIV::uint8 m_uiDay = 0;
  KIV::uint8 m_uiMonth = 0;
  KIV::int16 m_uiYear = 0;
  KIV::uint8 m_uiDayOfWeek = 0;
  KIV::uint8 m_uiHour = 0;
  KIV::uint8 m_uiMinute = 0;
  KIV::uint8 m_uiSecond = 0;

  // The class "PhotoInfo", built on the first call.
  static KIV::Metadata::Class* GetMetadata();
};
