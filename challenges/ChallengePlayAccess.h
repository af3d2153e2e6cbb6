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
