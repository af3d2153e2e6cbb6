#pragma once
// The custom parameters of the 3D resources' requests: what a bike, a rider, a track or the menu
// world's load needs to know beyond the resource's own files. Each is copied whole by Clone, since a
// request keeps its own copy.
#include "gamelibs/resources/ResourceParam.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace ResourceManagement {

// A participant's look as the race description gives it.
struct VehicleConfigRecord {
  bool m_bCustomRider = false;
  KIV::int32 m_iNumber = 0;
  KIV::uint8 m_RiderColor[4] = {};
  CObjectId m_FontId;
  CObjectId m_HelmetId;
  KIV::int32 m_iDesign = 0;
  KIV::TString<char16_t> m_Nickname;
};

// A bike and its rider: kind 1, no index until the loading step gives one.
class VehicleConfigParam : public CustomParamBase {
 public:
  VehicleConfigParam() { m_iKind = 1; }
  explicit VehicleConfigParam(const VehicleConfigRecord& record) : VehicleConfigParam() { m_Record = record; }
  CustomParamBase* Clone() const override;

  VehicleConfigRecord m_Record;
};

// A track: one flag.
class TrackConfigParam : public CustomParamBase {
 public:
  explicit TrackConfigParam(bool value = false) : m_bValue(value) {}
  CustomParamBase* Clone() const override;

  bool m_bValue;
};

// A rider: its design value, the visor's colours and the participant's look.
class PilotConfigParam : public CustomParamBase {
 public:
  PilotConfigParam() { m_iKind = 1; }
  CustomParamBase* Clone() const override;

  KIV::int32 m_iDesign = 0;
  float m_VisorColor[4] = {};
  float m_VisorReflectionColor[4] = {};
  VehicleConfigRecord m_Record;
};

// The menu world: three identifiers and a value.
class MenuWorldSettingParam : public CustomParamBase {
 public:
  CustomParamBase* Clone() const override;

  CObjectId m_Ids[3];
  KIV::int32 m_iValue = 0;
};

}  // namespace ResourceManagement
