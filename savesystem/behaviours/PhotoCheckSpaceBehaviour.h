#pragma once
// PhotoCheckSpaceBehaviour: the photo mode's check that a photo's package fits on the device, asking
// the player when it does not; it checks as the save flows' own space check does.
#include "savesystem/behaviours/SelectionBehaviours.h"

class PhotoCheckSpaceBehaviour : public SaveSystem::CheckSpaceBehaviour {
 public:
  static const ClassID s_ClassID;  // "PhotoCheckSpaceBehaviour", parent BaseBehaviour
  const ClassID& GetClassID() const override { return s_ClassID; }
};
