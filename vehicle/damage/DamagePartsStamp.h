#pragma once
// Where a damage component's parts stood: their change count and part lists. A stamp taken while a
// part reports its changes elsewhere (or nowhere) matches nothing, as those changes go unseen.
#include "kiv/core/Types.h"

class DamageablePart;

struct DamagePartsStamp {
  KIV::uint64 changes = 0;
  DamageablePart* const* frameData = nullptr;
  DamageablePart* const* collisionData = nullptr;
  int frameCount = -1;
  int collisionCount = -1;
  bool reported = false;  // every part reports its changes to the component
};
