#pragma once
// The play request a motion instance is filled from; copied by value. The defaults are those a
// play call without a request uses.
#include <cstdint>

#include "animation/mcore/Vector.h"

namespace AnimKit {

struct PlayBackInfo {
  enum : int32_t { BLENDMODE_OVERWRITE = 0, BLENDMODE_ADDITIVE = 1 };
  enum : int32_t { PLAYMODE_FORWARD = 0, PLAYMODE_BACKWARD = 1 };

  MCore::Vector3 mirrorPlaneNormal{1.0f, 0.0f, 0.0f};
  float blendInTime = 0.3f;
  float blendOutTime = 0.3f;
  float playSpeed = 1.0f;
  float targetWeight = 1.0f;
  float eventWeightThreshold = 0.0f;
  float maxPlayTime = 0.0f;
  float clipStartTime = 0.0f;
  float clipEndTime = 0.0f;  // <= 0.000001: the motion's maximum time
  float freezeAtTime = -1.0f;
  uint32_t numLoops = 0xFFFFFFFFu;  // 0xFFFFFFFF loops for ever
  uint32_t priorityLevel = 0;
  int32_t startNodeIndex = -1;
  int32_t blendMode = BLENDMODE_OVERWRITE;
  int32_t playMode = PLAYMODE_FORWARD;
  uint8_t mirrorMotion = 0;
  uint8_t mix = 0;
  uint8_t playNow = 1;
  uint8_t ignoreLoopInExtraction = 0;
  uint8_t retarget = 0;
  uint8_t freezeAtLastFrame = 0;
  uint8_t enableMotionEvents = 1;
  uint8_t blendOutBeforeEnded = 1;
  uint8_t canOverwrite = 1;
  uint8_t deleteOnZeroWeight = 1;
};

}  // namespace AnimKit
