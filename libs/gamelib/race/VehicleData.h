#pragma once
// The race's per-participant entry, and the kinds of race and of start.
#include "gamelib/race/ParticipantId.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
class Enum;
}  // namespace Metadata
}  // namespace KIV

class CAbsVehicleResults;
class CZL_BaseVehicle;
class CVehicleCfg;

// A set of flags: the race tests single bits (ETimeAttack, EOnlineRace).
enum ERaceType : KIV::int32 {
  EStandard = 0,
  ETimeAttack = 1,
  EQuickRace = 2,
  EChallenge = 4,
  EQualifications = 8,
  EOnlineRace = 16,
  EInstantRace = 34,
  EOnlineQuickRace = 18,
  EOnlineQualification = 24,
  EOnlineTimeAttack = 17,
};
const KIV::Metadata::Enum* GetEnumMetadata(ERaceType);

enum EStartType : KIV::int32 {
  ENone = 0,
  ETLight = 1,   // start lights
  ERunning = 2,  // running start
  EBox = 4,      // start from the box
};
const KIV::Metadata::Enum* GetEnumMetadata(EStartType);

class CAbsVehicleData {
 public:
  CAbsVehicleData() = default;
  CAbsVehicleData(const CAbsVehicleData&) = delete;
  CAbsVehicleData& operator=(const CAbsVehicleData&) = delete;

  const CObjectId& GetParticipantHashId() const { return ParticipantHash.GetId(); }
  // The "LocalPlayer" flag of the configuration's player record, read there (false without one).
  const bool& IsLocalHuman() const;

  static KIV::Metadata::Class* GetMetadata();

  CObjectId PilotHash;
  ParticipantId ParticipantHash;
  KIV::int32 Device = -1;
  CZL_BaseVehicle* Vehicle = nullptr;
  CAbsVehicleResults* Results = nullptr;
  KIV::int32 Index = 0;
  bool ValidLap = true;
  bool NoBestLap = false;
  bool IsFirstHuman = false;
  // The participant's configuration (not reflected).
  CVehicleCfg* m_pConfig = nullptr;
};
