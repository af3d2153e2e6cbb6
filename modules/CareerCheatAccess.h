#pragma once
// What the career cheats need of the career season: the player's reputation. The career season
// module installs its side when it exists; with nothing installed the career cheats do nothing.
#include "kiv/core/Types.h"

class ICareerReputationAccess {
 public:
  virtual ~ICareerReputationAccess() = default;
  virtual KIV::int32 GetReputation() = 0;
  virtual void SetReputation(KIV::int32 value) = 0;
};

// The installed access, or null.
ICareerReputationAccess* GetCareerReputationAccess();
void SetCareerReputationAccess(ICareerReputationAccess* access);
