/*
 * Signals the flow when either end flag of the current race is set. Without a race m_bSent is left
 * alone, so updates keep asking.
 */
#include "online/behaviours/OL_EndRaceForceToResultsBh.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/MemoryHelpers.h"

const ClassID OL_EndRaceForceToResultsBh::s_ClassID("OL_EndRaceForceToResultsBh", &StateBehaviour::s_ClassID);

StateBehaviour* OL_EndRaceForceToResultsBh::Create() { return MemNew<OL_EndRaceForceToResultsBh>(); }

void OL_EndRaceForceToResultsBh::Check() {
  const CAbsRace* race = GetCurrentRace();
  if (race == nullptr || !(race->EndRace || race->EndRaceInBox)) return;
  m_bSent = true;
  SignalResult("RESULTS");
}
