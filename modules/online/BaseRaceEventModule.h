#pragma once
// BaseRaceEventModule: a race-event module that keeps the race's participants and takes none of the
// race's end steps (the game modes that have them derive from it).
#include "modules/ModuleInterfaces.h"

class BaseRaceEventModule : public IRaceEventModule {
 public:
  static const ClassID s_ClassID;  // "BaseRaceEventModule", parent "IRaceEventModule"

  const ClassID& GetClassID() const override { return s_ClassID; }
  GameData::ParticipantsList* GetParticipants() const override { return m_pParticipants; }
  void SetParticipants(GameData::ParticipantsList* participants) override { m_pParticipants = participants; }
  void OnRaceCompleted(KIV::int32 /*value*/) override {}
  void OnRaceAbandoned(KIV::int32 /*value*/) override {}
  void OnRaceOver() override {}
  void OnRaceFinished() override {}
  void UpdateRaceParticipants() override {}

 private:
  GameData::ParticipantsList* m_pParticipants = nullptr;  // not owned
};
