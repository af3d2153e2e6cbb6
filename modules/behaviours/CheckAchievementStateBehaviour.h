#pragma once
// CheckAchievementStateBehaviour: has the achievements of the context "AchievementContext" checked
// for unlocks on entering its state, or on leaving it when "CheckAchievementMode" is "OnExit".
#include "flow/states/StateBehaviour.h"
#include "genericlib/CObjectId.h"
#include "modules/behaviours/StateBehaviourParams.h"

class CheckAchievementStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "CheckAchievementStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override;
  void Update() override {}

  const char* GetAchievementContext() const { return m_Context.c_str(); }
  const CObjectId& GetMode() const { return m_Mode; }

  static StateBehaviour* Create();

 private:
  void ReadParams();
  void Check() const;

  StateBehaviourParams::Text64 m_Context;
  CObjectId m_Mode{"OnEnter"};
  bool m_bRead = false;
};
