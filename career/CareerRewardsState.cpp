/*
 * Runs the rewards module as the state's mode asks and then proceeds; computing comes before
 * applying because ApplyRewards uses the stored rewards.
 */
#include "career/CareerRewardsState.h"

#include "career/CareerModuleInterfaces.h"
#include "flow/macro/MacroController.h"
#include "modules/Module.h"

const ClassID CareerRewardsState::s_ClassID("CareerRewardsState", &ProceedState::s_ClassID);

void CareerRewardsState::Proceed() {
  if (auto* rewards = FindModuleOf<ICareerRewardsModule>(GetMacroController())) {
    // Function-local statics build the mode ids once, on first use.
    static const CObjectId calculate(kCalculate);
    static const CObjectId apply(kApply);
    static const CObjectId both(kCalculateAndApply);
    if (m_oMode == calculate || m_oMode == both) rewards->ComputeRewards();
    if (m_oMode == apply || m_oMode == both) rewards->ApplyRewards();
  }
  ProceedState::Proceed();
}
