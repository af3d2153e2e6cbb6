#pragma once
// What the sprint-season pages ask of the online sprint-season module: the player's progress record
// (before and after the last race) and the race-penalty mark. Nothing installed: no record and no
// penalty, and the pages skip what needs them.
//
// Main thread only.
#include "kiv/core/Types.h"

class CMacroController;

namespace Screens {

struct SprintSeasonState {
  KIV::uint8 m_Level = 0;  // division index
  KIV::uint8 m_Races = 0;  // races run in it
  KIV::uint32 m_Points = 0;
};

struct SprintSeasonProgress {
  enum Outcome : KIV::uint32 { kPromoted = 0, kStaying = 1, kDemoted = 2 };
  SprintSeasonState m_Previous;
  SprintSeasonState m_Current;
  KIV::uint32 m_Outcome = kStaying;
  KIV::uint32 m_EarnedPoints = 0;
  KIV::uint32 m_Position = 0;  // from 0
  bool m_PositionValid = false;
};

class IOnlineSprintSeasonAccess {
 public:
  virtual ~IOnlineSprintSeasonAccess() = default;
  // Null while the macro controller has no sprint-season module.
  virtual const SprintSeasonProgress* GetProgress(CMacroController* macroController) = 0;
  virtual bool HasPenalty(CMacroController* macroController) = 0;
  virtual void ClearPenalty(CMacroController* macroController) = 0;
};

// Not owned; null uninstalls.
void SetOnlineSprintSeasonAccess(IOnlineSprintSeasonAccess* access);
IOnlineSprintSeasonAccess* GetOnlineSprintSeasonAccess();

}  // namespace Screens
