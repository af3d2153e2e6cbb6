#pragma once
// Lists of ranges along a lap: the AI's and the pace notes' zones of the play manager. A range
// whose upper bound lies above its lower bound holds the values between them; one that runs over
// the end of the lap (wrap set) holds the values up to its upper and from its lower bound on.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

struct ValueRange {
  float Upper = 0.0f;
  float Lower = 0.0f;
  bool Wrap = false;
  KIV::int32 Reserved[2] = {0, 0};
};

// True when some range of the list holds x (bounds included); a range with its bounds the wrong
// way round and no wrap holds nothing. An empty list holds nothing.
bool IsValueInRanges(const KIV::CGrowableArray<ValueRange>& ranges, float x);
