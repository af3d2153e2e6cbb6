#include "career/CareerSaveModule.h"

#include <cstring>

#include "career/CareerConfig.h"

const ClassID CareerSaveModule::s_ClassID("CareerSaveModule", &ICareerSaveModule::s_ClassID);

const char* CareerSaveModule::GetCheckpointName() {
  if (m_pCheckpoint == nullptr) return nullptr;
  // A loaded name fills the whole field when the save is damaged: it ends within it all the same.
  m_pCheckpoint->m_szCheckpointName[GameData::CareerSaveCheckpointData::kNameSize - 1] = '\0';
  return m_pCheckpoint->m_szCheckpointName;
}

void CareerSaveModule::SetCheckpointName(const char* name) {
  if (m_pCheckpoint == nullptr) return;
  constexpr int kSize = GameData::CareerSaveCheckpointData::kNameSize;
  char* target = m_pCheckpoint->m_szCheckpointName;
  // Zero-filled past the name, so a shorter name leaves nothing of the last one in the save.
  std::memset(target, 0, kSize);
  if (name != nullptr) std::strncpy(target, name, kSize - 1);
  target[kSize - 1] = '\0';
}
