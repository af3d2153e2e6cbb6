/*
 * Runs the achievement check for one context when its state is entered or left, as the mode
 * parameter selects.
 */
#include "modules/behaviours/CheckAchievementStateBehaviour.h"

#include "db/conditions/Achievements.h"
#include "genericlib/MemoryHelpers.h"

const ClassID CheckAchievementStateBehaviour::s_ClassID("CheckAchievementStateBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* CheckAchievementStateBehaviour::Create() { return MemNew<CheckAchievementStateBehaviour>(); }

void CheckAchievementStateBehaviour::ReadParams() {
  // The parameters are read once per object; later changes to them are not picked up.
  if (m_bRead) return;
  m_bRead = true;
  (void)StateBehaviourParams::GetParamText64(*this, "AchievementContext", m_Context);
  (void)StateBehaviourParams::GetParamId(*this, "CheckAchievementMode", m_Mode);
}

void CheckAchievementStateBehaviour::Check() const {
  DB::CheckAchievements(m_Context.c_str(), true);
}

void CheckAchievementStateBehaviour::OnEnter() {
  ReadParams();
  // A mode that is neither "OnEnter" nor "OnExit" runs no check.
  if (m_Mode == CObjectId("OnEnter")) Check();
}

void CheckAchievementStateBehaviour::OnExit() {
  ReadParams();
  if (m_Mode == CObjectId("OnExit")) Check();
}
