#pragma once
// The race's side of the challenge mechanics' question about the "ChallengeRaceElement": the element
// of that name among the elements of the current race's current state, its time left and its
// timed-out flag. Installed once at start-up.
#include "challenges/ChallengePlayAccess.h"

class CAbsRace;
class ChallengeRaceElement;

class ChallengeElementSide : public IChallengeRaceAccess {
 public:
  static ChallengeElementSide& Instance();
  static void Install();

  // False when the current race's current state has no such element.
  bool GetChallengeElement(ChallengeElementState& state) override;

  // The element named "ChallengeRaceElement" of the race's current state, or null.
  static ChallengeRaceElement* FindCurrentElement(CAbsRace* race);
};
