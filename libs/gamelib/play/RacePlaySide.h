#pragma once
// The play side the challenge manoeuvres and the flags reach: the vehicles' play components answer
// the challenge rules, the AI components the flags' and play elements' questions. Installed once at
// start-up; tests that drive the race their own way install theirs in its place.
#include "challenges/ChallengePlayAccess.h"

class CZL_PlayComponent;

class RacePlaySide : public IChallengePlayAccess {
 public:
  static RacePlaySide& Instance();
  // The accesses point here.
  static void Install();

  // ---- the challenge manoeuvres ----
  bool IsWrongWayRaised(const CZL_PlayComponent& component) override;

 private:
  RacePlaySide() = default;
};
