#include "app/director/PhotoInfo.h"

#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

KIV::Metadata::Class* PhotoInfo::GetMetadata() {
  static KIV::Metadata::InstancerImpl<PhotoInfo> s_instancer;
  static KIV::Metadata::ActionContainer<PhotoInfo> s_actions;
  static KIV::Metadata::Class s_class(sizeof(PhotoInfo), nullptr, 0, "PhotoInfo", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[14];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    using KIV::GInt;
    using KIV::GInt16;
    using KIV::GUInt64;
    using KIV::GUInt8;
    using KIV::GWChar;
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GUInt64>(*p++, "m_uiPilotHash", offsetof(PhotoInfo, m_uiPilotHash), sizeof(KIV::uint64), false);
    MakeProperty<GUInt64>(*p++, "m_uiCategoryHash", offsetof(PhotoInfo, m_uiCategoryHash), sizeof(KIV::uint64), false);
    MakeProperty<GUInt64>(*p++, "m_uiTrackHash", offsetof(PhotoInfo, m_uiTrackHash), sizeof(KIV::uint64), false);
    MakeProperty<GUInt64>(*p++, "m_uiTeamHash", offsetof(PhotoInfo, m_uiTeamHash), sizeof(KIV::uint64), false);
    MakeProperty<GUInt64>(*p++, "m_uiVehicleHash", offsetof(PhotoInfo, m_uiVehicleHash), sizeof(KIV::uint64), false);
    MakeProperty<GInt>(*p++, "m_uiChecksum", offsetof(PhotoInfo, m_uiChecksum), sizeof(KIV::int32), false);
    MakeProperty<GUInt8>(*p++, "m_uiDay", offsetof(PhotoInfo, m_uiDay), sizeof(KIV::uint8), false);
    MakeProperty<GUInt8>(*p++, "m_uiDayOfWeek", offsetof(PhotoInfo, m_uiDayOfWeek), sizeof(KIV::uint8), false);
    MakeProperty<GUInt8>(*p++, "m_uiMonth", offsetof(PhotoInfo, m_uiMonth), sizeof(KIV::uint8), false);
    MakeProperty<GInt16>(*p++, "m_uiYear", offsetof(PhotoInfo, m_uiYear), sizeof(KIV::int16), false);
    MakeProperty<GUInt8>(*p++, "m_uiHour", offsetof(PhotoInfo, m_uiHour), sizeof(KIV::uint8), false);
    MakeProperty<GUInt8>(*p++, "m_uiMinute", offsetof(PhotoInfo, m_uiMinute), sizeof(KIV::uint8), false);
    MakeProperty<GUInt8>(*p++, "m_uiSecond", offsetof(PhotoInfo, m_uiSecond), sizeof(KIV::uint8), false);
    MakeProperty<GWChar[PhotoInfo::kCustomTextLength]>(*p++, "m_wszCustomPilotTexts",
                                                       offsetof(PhotoInfo, m_wszCustomPilotTexts),
                                                       sizeof(PhotoInfo::m_wszCustomPilotTexts), false);
    s_class.SetProperties(s_properties, 14);
  }
  return &s_class;
}

// Start-up object: the class is built before the program's entry.
KIV::Metadata::Class* g_pPhotoInfoMetadata = PhotoInfo::GetMetadata();
