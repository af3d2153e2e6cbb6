#include "gamelib/race/VehicleData.h"

#include <cstddef>

#include "gamelib/race/VehicleResults.h"
#include "genericlib/meta/MakeProperty.h"

const KIV::Metadata::Enum* GetEnumMetadata(ERaceType) {
  // The name EStandard stands twice, as the race's table has it.
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"EStandard", 0},         {"ETimeAttack", 1},      {"EQuickRace", 2},
      {"EStandard", 0},         {"EChallenge", 4},       {"EQualifications", 8},
      {"EOnlineRace", 16},      {"EInstantRace", 34},    {"EOnlineQuickRace", 18},
      {"EOnlineQualification", 24}, {"EOnlineTimeAttack", 17}};
  static const KIV::Metadata::Enum s_enum("ERaceType", kItems, 11);
  return &s_enum;
}

const KIV::Metadata::Enum* GetEnumMetadata(EStartType) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {{"ENone", 0}, {"ETLight", 1}, {"ERunning", 2}, {"EBox", 4}};
  static const KIV::Metadata::Enum s_enum("EStartType", kItems, 4);
  return &s_enum;
}

// The entry embeds a polymorphic identifier; g++ gives the offsets of its members.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CAbsVehicleData::GetMetadata() {
  using D = CAbsVehicleData;
  static KIV::Metadata::ActionContainer<D> s_actions;
  static KIV::Metadata::Class s_class(sizeof(D), nullptr, 0, "CAbsVehicleData", nullptr, 0, nullptr, nullptr, &s_actions);
  static KIV::Metadata::Property s_p[10];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_p[0], "PilotHash", offsetof(D, PilotHash), sizeof(CObjectId), false);
    MakeProperty<ParticipantId>(s_p[1], "ParticipantHash", offsetof(D, ParticipantHash), sizeof(ParticipantId), false);
    MakeGetterProperty<CObjectId, D>(s_p[2], "ParticipantHashID", &D::GetParticipantHashId, false);
    MakeProperty<GInt>(s_p[3], "Device", offsetof(D, Device), sizeof(GInt), false);
    // "Vehicle" joins here once the vehicle class is reflected.
    MakeProperty<CAbsVehicleResults*>(s_p[4], "Results", offsetof(D, Results), sizeof(CAbsVehicleResults*), false);
    MakeProperty<GInt>(s_p[5], "Index", offsetof(D, Index), sizeof(GInt), false);
    MakeProperty<GBool>(s_p[6], "ValidLap", offsetof(D, ValidLap), sizeof(GBool), false);
    MakeProperty<GBool>(s_p[7], "NoBestLap", offsetof(D, NoBestLap), sizeof(GBool), false);
    MakeGetterProperty<GBool, D>(s_p[8], "IsLocalHuman", &D::IsLocalHuman, false);
    MakeProperty<GBool>(s_p[9], "IsFirstHuman", offsetof(D, IsFirstHuman), sizeof(GBool), false);
    s_class.SetProperties(s_p, 10);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

[[maybe_unused]] static KIV::Metadata::Class* const g_pCAbsVehicleDataMetadata = CAbsVehicleData::GetMetadata();
