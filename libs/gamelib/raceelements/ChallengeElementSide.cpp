/*
 * Looks the challenge element up afresh in the current race's current state on each query, so no
 * element pointer is kept from one call to the next; Install hands the singleton to the challenge
 * side.
 */
#include "gamelib/raceelements/ChallengeElementSide.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/raceelements/ChallengeRaceElements.h"

ChallengeElementSide& ChallengeElementSide::Instance() {
  static ChallengeElementSide s_instance;
  return s_instance;
}

void ChallengeElementSide::Install() { SetChallengeRaceAccess(&Instance()); }

ChallengeRaceElement* ChallengeElementSide::FindCurrentElement(CAbsRace* race) {
  RaceState* state = race != nullptr ? race->GetCurrentRaceState() : nullptr;
  if (state == nullptr) return nullptr;
  static const CObjectId kName("ChallengeRaceElement");
  return dynamic_cast<ChallengeRaceElement*>(state->GetElements().FindElement(kName));
}

bool ChallengeElementSide::GetChallengeElement(ChallengeElementState& state) {
  // On false, state is left untouched, so the caller must test the result before reading it.
  const ChallengeRaceElement* element = FindCurrentElement(GetCurrentRace());
  if (element == nullptr) return false;
  state.remainingTime = element->GetRemainingTime();
  state.timedOut = element->IsTimedOut();
  return true;
}
