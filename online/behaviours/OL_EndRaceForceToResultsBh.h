#pragma once
// OL_EndRaceForceToResultsBh: once the current race has ended (either end flag), its state goes to
// the results ("RESULTS"), once; checked on entry and on each update until then.
#include "flow/states/StateBehaviour.h"

class OL_EndRaceForceToResultsBh : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_EndRaceForceToResultsBh", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override { Check(); }
  void OnExit() override {}
  void Update() override {
    if (!m_bSent) Check();
  }

  static StateBehaviour* Create();

 private:
  void Check();

  bool m_bSent = false;
};
