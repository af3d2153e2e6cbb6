/*
 * Describes the per-participant race entry and the race and start type enums to the reflection
 * system. The enum tables pair names with values, and the entry's class description pairs property
 * names with member offsets or getters. The entry's description is built during static
 * initialisation through the global at the end, the enum tables on first request.
 */
#include "gamelib/race/VehicleData.h"

#include <cstddef>

#include "gamelib/race/VehicleResults.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "genericlib/meta/DescribeClass.h"

const bool& CAbsVehicleData::IsLocalHuman() const {
  // The function returns a reference, so the answer without a configuration needs an object that
  // outlives the call.
  static const bool s_none = false;
  return m_pConfig != nullptr ? m_pConfig->m_PlayerInfo.LocalPlayer : s_none;
}

const KIV::Metadata::Enum* GetEnumMetadata(ERaceType) {
  // The name EStandard stands twice, as the race's table has it.
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"EStandard", 0},         {"ETimeAttack", 1},      {"EQuickRace", 2},
      {"EStandard", 0},         {"EChallenge", 4},       {"EQualifications", 8},
      {"EOnlineRace", 16},      {"EInstantRace", 34},    {"EOnlineQuickRace", 18},
      {"EOnlineQualification", 24}, {"EOnlineTimeAttack", 17}};
  // The item count is given by hand and must follow the table. Several values combine flags: 18 is
  // EOnlineRace (16) with EQuickRace (2), while 34 holds bit 2 but not bit 16, so EInstantRace
  // does not test as online.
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
  // The 11 is the number of properties added below, getters included; change both together. The
  // offsets are taken from the members, so reordering the class needs no change here.
  return DescribeClass<D, 11, kNotCreatable>({"CAbsVehicleData"}, [](ClassProperties& p) {
    p.Add<CObjectId>("PilotHash", offsetof(D, PilotHash), sizeof(CObjectId));
    p.Add<ParticipantId>("ParticipantHash", offsetof(D, ParticipantHash), sizeof(ParticipantId));
    p.AddGetter<CObjectId, D>("ParticipantHashID", &D::GetParticipantHashId);
    p.Add<GInt>("Device", offsetof(D, Device), sizeof(GInt));
    p.Add<CZL_BaseVehicle*>("Vehicle", offsetof(D, Vehicle), sizeof(CZL_BaseVehicle*));
    p.Add<CAbsVehicleResults*>("Results", offsetof(D, Results), sizeof(CAbsVehicleResults*));
    p.Add<GInt>("Index", offsetof(D, Index), sizeof(GInt));
    p.Add<GBool>("ValidLap", offsetof(D, ValidLap), sizeof(GBool));
    p.Add<GBool>("NoBestLap", offsetof(D, NoBestLap), sizeof(GBool));
    p.AddGetter<GBool, D>("IsLocalHuman", &D::IsLocalHuman);
    p.Add<GBool>("IsFirstHuman", offsetof(D, IsFirstHuman), sizeof(GBool));
  });
}

#pragma GCC diagnostic pop

// A const at namespace scope has internal linkage by default; this declaration makes the pointer
// visible to other files.
extern KIV::Metadata::Class* const g_pCAbsVehicleDataMetadata;
KIV::Metadata::Class* const g_pCAbsVehicleDataMetadata = CAbsVehicleData::GetMetadata();
