/*
 * Picks the settings entry for a view, with a fallback, and describes the settings record and its
 * enum to the metadata system under the names used in data. The global at the end forces the
 * record's description during static initialisation.
 */
#include "cameralib/GlobalSettings.h"

#include <cstddef>

#include "cameralib/BehaviourEnums.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Enum.h"

namespace cameralib {

const CZL_GlobalSettings::Settings& CZL_GlobalSettings::GetModeSettings(int index) const {
  // Negative indices also fall back: with two entries, 0 and 1 read m_Views while -1 and 2 read
  // m_Default.
  return index >= 0 && index < m_Views.Count() ? m_Views[index] : m_Default;
}

const KIV::Metadata::Enum* GetEnumMetadata(CZL_GlobalSettings::LookToApexState) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"True", CZL_GlobalSettings::eLookToApexTrue}, {"False", CZL_GlobalSettings::eLookToApexFalse}, {"DontCare", CZL_GlobalSettings::eLookToApexDontCare}};
  static const KIV::Metadata::Enum s_enum("cameralib::CZL_GlobalSettings::LookToApexState", kItems, 3);
  return &s_enum;
}

KIV::Metadata::Class* CZL_GlobalSettings::Settings::GetMetadata() {
  using S = CZL_GlobalSettings::Settings;
  return DescribeClass<S, 3>({"CamGlobalSettings"}, [](ClassProperties& p) {
    // The enums are described with the size of a GInt, which relies on their underlying type
    // staying int.
    p.AddEnum<LookToApexState>("m_LookToApex", offsetof(S, m_LookToApex), sizeof(GInt));
    p.Add<GBool>("m_VerticalAxisInversion", offsetof(S, m_VerticalAxisInversion), sizeof(GBool));
    p.AddEnum<EZL_Mode>("m_DefalultMode", offsetof(S, m_DefalultMode), sizeof(GInt));
  });
}

}  // namespace cameralib

// Built before the first camera file is read.
KIV::Metadata::Class* g_pCamGlobalSettingsMetadata = cameralib::CZL_GlobalSettings::Settings::GetMetadata();
