#pragma once
// SprintSeasonPagesAccess: the season pages' view of the sprint-season module that the page's macro
// controller (or one before it) owns: the standing before and after the last race, and the penalty
// mark. Installed by the application for the program's life.
#include "screens/online/OnlineSprintSeasonAccess.h"

class SprintSeasonPagesAccess : public Screens::IOnlineSprintSeasonAccess {
 public:
  // Null without a module or a season; valid until the next call.
  const Screens::SprintSeasonProgress* GetProgress(CMacroController* macroController) override;
  bool HasPenalty(CMacroController* macroController) override;
  void ClearPenalty(CMacroController* macroController) override;

 private:
  Screens::SprintSeasonProgress m_Progress;
};
