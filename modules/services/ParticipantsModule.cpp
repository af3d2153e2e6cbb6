#include "modules/services/ParticipantsModule.h"

#include "gamedata/options/ParticipantsList.h"

const ClassID ParticipantsModule::s_ClassID("ParticipantsModule", &IParticipantsModule::s_ClassID);

GameData::Participant* ParticipantsModule::GetParticipant(int index) {
  return m_pList != nullptr ? m_pList->GetParticipant(index) : nullptr;
}

GameData::Participant* ParticipantsModule::FindParticipant(const ParticipantId& id) {
  return m_pList != nullptr ? m_pList->FindParticipant(id) : nullptr;
}

int ParticipantsModule::GetParticipantCount() { return m_pList != nullptr ? m_pList->GetUsed() : 0; }

CObjectId ParticipantsModule::GetRiderId(const ParticipantId& id) {
  const GameData::Participant* participant = FindParticipant(id);
  const auto* vehicle =
      participant != nullptr ? participant->FindAddOn<GameData::VehicleInfoAddOn>() : nullptr;
  return vehicle != nullptr ? vehicle->GetRiderId() : CObjectId("");
}

bool ParticipantsModule::IsHuman(const ParticipantId& id) {
  const GameData::Participant* participant = FindParticipant(id);
  return participant != nullptr && participant->HasAllFlagBits(kHumanFlag);
}

bool ParticipantsModule::IsLocal(const ParticipantId& id) {
  const GameData::Participant* participant = FindParticipant(id);
  return participant != nullptr && !participant->HasAllFlagBits(kRemoteFlag);
}

bool ParticipantsModule::IsRemote(const ParticipantId& id) {
  const GameData::Participant* participant = FindParticipant(id);
  return participant != nullptr && participant->HasAllFlagBits(kRemoteFlag);
}
