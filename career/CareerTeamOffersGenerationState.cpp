/*
 * Generates the offers of a transfer window through the teams module, then raises a label for the
 * outcome before proceeding, so the label is already set when the base class moves on.
 */
#include "career/CareerTeamOffersGenerationState.h"

#include "career/CareerModuleInterfaces.h"
#include "flow/macro/MacroController.h"
#include "modules/Module.h"

const ClassID CareerTeamOffersGenerationState::s_ClassID("CareerTeamOffersGenerationState", &ProceedState::s_ClassID);

void CareerTeamOffersGenerationState::Proceed() {
  CMacroController* controller = GetMacroController();
  if (auto* teams = FindModuleOf<ICareerTeamsModule>(controller)) {
    CObjectId window = m_oTransferWindow;
    if (window.IsEmpty()) {
      auto* season = FindModuleOf<ICareerSeasonInfoModule>(controller);
      // Emptied again on failure, so that nothing the lookup wrote is taken for a window.
      if (season == nullptr || !season->GetCurrentTransferWindow(window)) window = CObjectId();
    }
    if (!window.IsEmpty()) {
      teams->GenerateOffers(window);
      if (!teams->GetOffers().IsEmpty()) {
        RaiseLabel(kAnyOffer);
        ProceedState::Proceed();
        return;
      }
    }
  }
  RaiseLabel(kNoOffer);
  ProceedState::Proceed();
}
