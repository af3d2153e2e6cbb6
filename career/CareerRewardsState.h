#pragma once
// CareerRewardsState: the menu state of the career scripts that books an event's reputation. Its
// "Mode" says what it does before it proceeds: "CALCULATE_REWARDS" computes the rewards (for the page
// that shows them), "APPLY_REWARDS" adds what the last computation left to the reputation,
// "CALCULATE_AND_APPLY" (the default) both; any other mode, or no rewards module, only proceeds.
#include "flow/states/ProceedState.h"

class CareerRewardsState : public ProceedState {
 public:
  static const ClassID s_ClassID;  // "CareerRewardsState", parent ProceedState
  static constexpr const char* kCalculate = "CALCULATE_REWARDS";
  static constexpr const char* kApply = "APPLY_REWARDS";
  static constexpr const char* kCalculateAndApply = "CALCULATE_AND_APPLY";

  using ProceedState::ProceedState;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetMode(const CObjectId& mode) { m_oMode = mode; }
  const CObjectId& GetMode() const { return m_oMode; }

 protected:
  void Proceed() override;

 private:
  CObjectId m_oMode{kCalculateAndApply};
};
