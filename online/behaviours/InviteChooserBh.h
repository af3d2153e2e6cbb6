#pragma once
// InviteChooserBh: answers "PROCEED" on entry. Its choice among the invitation's ways in is never
// made: the entry already marks the behaviour as having answered.
#include "flow/states/StateBehaviour.h"

class InviteChooserBh : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "InviteChooserBh", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}
  bool HasEntered() const { return m_bEntered; }

  static StateBehaviour* Create();

 private:
  bool m_bEntered = false;
};
