#pragma once
// CZL_GlobalSettings: the program-wide camera settings, one entry per view ("CamGlobalSettings"): the
// game cameras' look-to-apex preference, the vertical input inversion and the mode a view starts
// with. Views beyond the entries read the default entry.
#include "cameralib/CameraModes.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Singleton.h"

namespace KIV::Metadata {
class Class;
class Enum;
}  // namespace KIV::Metadata

namespace cameralib {

class CZL_GlobalSettings : public KIV::TSingleton<CZL_GlobalSettings> {
 public:
  // "cameralib::CZL_GlobalSettings::LookToApexState".
  enum LookToApexState : int { eLookToApexTrue = 0, eLookToApexFalse = 1, eLookToApexDontCare = 2 };

  struct Settings {
    LookToApexState m_LookToApex = eLookToApexDontCare;
    bool m_VerticalAxisInversion = false;
    EZL_Mode m_DefalultMode = MODE_NONE;
    static KIV::Metadata::Class* GetMetadata();
  };

  // The entry of a view index; the default entry at or beyond the number of entries.
  const Settings& GetModeSettings(int index) const;
  Settings& GetDefaultSettings() { return m_Default; }
  // Entries for views 0 .. count - 1 (new ones take the defaults); false when memory runs out.
  bool SetViewCount(int count) { return m_Views.Resize(count); }
  Settings* GetViewSettings(int index) { return index >= 0 && index < m_Views.Count() ? &m_Views[index] : nullptr; }
  int GetViewCount() const { return m_Views.Count(); }

 private:
  friend class KIV::TSingleton<CZL_GlobalSettings>;
  CZL_GlobalSettings() { m_Views.Reserve(2); }

  Settings m_Default;
  KIV::CGrowableArray<Settings> m_Views;
};

const KIV::Metadata::Enum* GetEnumMetadata(CZL_GlobalSettings::LookToApexState);

}  // namespace cameralib
