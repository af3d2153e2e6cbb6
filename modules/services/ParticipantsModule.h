#pragma once
// ParticipantsModule: the screens' queries on the participants list of the current event, bound by
// the game mode that owns the list.
#include "modules/ModuleInterfaces.h"

class ParticipantsModule : public IParticipantsModule {
 public:
  static const ClassID s_ClassID;  // "ParticipantsModule", parent "IParticipantsModule"
  // The participant's flag bits: a human rider, one on another machine.
  static constexpr KIV::uint8 kHumanFlag = 1;
  static constexpr KIV::uint8 kRemoteFlag = 8;

  // The first module made answers the profile's and statistics' participant queries
  // (IParticipantsQueryAccess) while modules live.
  ParticipantsModule();
  ~ParticipantsModule() override;
  ParticipantsModule(const ParticipantsModule&) = delete;
  ParticipantsModule& operator=(const ParticipantsModule&) = delete;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetParticipantsList(GameData::ParticipantsList* list) override { m_pList = list; }
  GameData::ParticipantsList* GetParticipantsList() const { return m_pList; }

  GameData::Participant* GetParticipant(int index) override;
  GameData::Participant* FindParticipant(const ParticipantId& id) override;
  int GetParticipantCount() override;
  CObjectId GetRiderId(const ParticipantId& id) override;
  bool IsHuman(const ParticipantId& id) override;
  bool IsLocal(const ParticipantId& id) override;
  bool IsRemote(const ParticipantId& id) override;

 private:
  GameData::ParticipantsList* m_pList = nullptr;
};
