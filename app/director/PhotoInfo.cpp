#include "app/director/PhotoInfo.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

KIV::Metadata::Class* PhotoInfo::GetMetadata() {
  return DescribeClass<PhotoInfo, 14>({"PhotoInfo"}, [](ClassProperties& p) {
    using KIV::GInt;
    using KIV::GInt16;
    using KIV::GUInt64;
    using KIV::GUInt8;
    using KIV::GWChar;
    p.Add<GUInt64>("m_uiPilotHash", offsetof(PhotoInfo, m_uiPilotHash), sizeof(KIV::uint64));
    p.Add<GUInt64>("m_uiCategoryHash", offsetof(PhotoInfo, m_uiCategoryHash), sizeof(KIV::uint64));
    p.Add<GUInt64>("m_uiTrackHash", offsetof(PhotoInfo, m_uiTrackHash), sizeof(KIV::uint64));
    p.Add<GUInt64>("m_uiTeamHash", offsetof(PhotoInfo, m_uiTeamHash), sizeof(KIV::uint64));
    p.Add<GUInt64>("m_uiVehicleHash", offsetof(PhotoInfo, m_uiVehicleHash), sizeof(KIV::uint64));
    p.Add<GInt>("m_uiChecksum", offsetof(PhotoInfo, m_uiChecksum), sizeof(KIV::int32));
    p.Add<GUInt8>("m_uiDay", offsetof(PhotoInfo, m_uiDay), sizeof(KIV::uint8));
    p.Add<GUInt8>("m_uiDayOfWeek", offsetof(PhotoInfo, m_uiDayOfWeek), sizeof(KIV::uint8));
    p.Add<GUInt8>("m_uiMonth", offsetof(PhotoInfo, m_uiMonth), sizeof(KIV::uint8));
    p.Add<GInt16>("m_uiYear", offsetof(PhotoInfo, m_uiYear), sizeof(KIV::int16));
    p.Add<GUInt8>("m_uiHour", offsetof(PhotoInfo, m_uiHour), sizeof(KIV::uint8));
    p.Add<GUInt8>("m_uiMinute", offsetof(PhotoInfo, m_uiMinute), sizeof(KIV::uint8));
    p.Add<GUInt8>("m_uiSecond", offsetof(PhotoInfo, m_uiSecond), sizeof(KIV::uint8));
    p.Add<GWChar[PhotoInfo::kCustomTextLength]>("m_wszCustomPilotTexts", offsetof(PhotoInfo, m_wszCustomPilotTexts),
                                                sizeof(PhotoInfo::m_wszCustomPilotTexts));
  });
}

// Start-up object: the class is built before the program's entry.
KIV::Metadata::Class* g_pPhotoInfoMetadata = PhotoInfo::GetMetadata();
