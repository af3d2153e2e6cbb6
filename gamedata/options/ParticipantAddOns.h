#pragma once
// The offline participant add-ons: the vehicle information that turns a rider into the vehicle
// configuration of the participant's bike, and the participant information a weekend keeps.
#include "gamedata/options/ParticipantsList.h"

namespace GameData {

class ItemResults;

class DefaultVehicleInfoAddOn : public VehicleInfoAddOn {
 public:
  const ClassID& GetClassID() const override { return s_ClassID; }
  // Rider, team, bike, graphic entities and physics of the rider id, the owner as participant, the
  // rider's name, the owner's status byte and the champion mark. A rider or team the database
  // (and the custom riders) lack leaves the configuration untouched.
  void FillVehicleInfo(const ParticipantId& source, CVehicleCfg& config) const override;

  static const ClassID s_ClassID;  // "DefaultVehicleInfoAddOn"
  static KIV::Metadata::Class* GetMetadata();

  bool FakeBoolUseTooEnableMatadata = false;  // gives the class a property; nothing reads it
  bool m_bChampion = false;                   // set by the game mode when it starts
};

// What the participant information add-on tells of its participant.
struct ParticipantInfo {
  CObjectId m_RiderId;
  KIV::uint8 m_StatusFlags = 0;
};

class BaseParticipantInfoAddOn : public ParticipantAddOn {
 public:
  const ClassID& GetClassID() const override { return s_ClassID; }
  virtual ParticipantInfo GetParticipantInfo() const = 0;

  static const ClassID s_ClassID;  // "BaseParticipantInfoAddOn"

  KIV::uint8 HasLeft = 0;  // an online player who left
};

class ParticipantInfoAddOn : public BaseParticipantInfoAddOn {
 public:
  const ClassID& GetClassID() const override { return s_ClassID; }
  void Reset() override {}
  // The owner's vehicle information; an empty record without one.
  ParticipantInfo GetParticipantInfo() const override;

  static const ClassID s_ClassID;  // "ParticipantInfoAddOn"

  ItemResults* QualifyingItem = nullptr;  // not owned: the weekend's qualifying item of the participant
};

// The creators the participants list is given for the two offline kinds: a new add-on from the
// engine allocator, null without memory.
ParticipantAddOn* CreateDefaultVehicleInfoAddOn();
ParticipantAddOn* CreateParticipantInfoAddOn();

}  // namespace GameData
