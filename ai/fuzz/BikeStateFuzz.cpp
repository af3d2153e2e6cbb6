// Fuzz target: any bytes as the state record of a road-bike AI component (the base component's record,
// then the bike's target offsets, rider input and PID states); then one frame with its collision
// avoidance.
#include "ai/BikeAIComponent.h"
#include "ai/fuzz/StateFuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return aifuzz::RunStateRecord<CZL_BikeAIComponent>(
      data, size, [](CZL_BikeAIComponent& c) { c.RunCollisionAvoidance(1.0f / 60.0f); });
}
