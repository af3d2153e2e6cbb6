#pragma once
// What the malus manoeuvre asks of the race's view manager (not built yet): its flag that holds a
// rewind's penalty back. Nothing installed: the flag is clear.
class IChallengeViewAccess {
 public:
  virtual ~IChallengeViewAccess() = default;
  virtual bool IsRewindPenaltyHeld() = 0;
};

IChallengeViewAccess* GetChallengeViewAccess();
// Not owned; null uninstalls.
void SetChallengeViewAccess(IChallengeViewAccess* access);

// What the mechanics ask of the race's "ChallengeRaceElement" (not built yet): its time left
// ("Timeout" minus the race time, 0 without settings) and its timed-out flag. Nothing installed, or
// false: the race has no such element.
class IChallengeRaceAccess {
 public:
  struct ChallengeElementState {
    float remainingTime = 0.0f;
    bool timedOut = false;
  };
  virtual ~IChallengeRaceAccess() = default;
  virtual bool GetChallengeElement(ChallengeElementState& state) = 0;
};

IChallengeRaceAccess* GetChallengeRaceAccess();
// Not owned; null uninstalls.
void SetChallengeRaceAccess(IChallengeRaceAccess* access);
