// Fuzz target: any bytes as the state record of a car AI component (the base component's record, then
// the car's lateral offset, steer, handbrake counters and counter-steer usage); then one frame with
// both assists.
#include "ai/CarAIComponent.h"
#include "ai/fuzz/StateFuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return aifuzz::RunStateRecord<CZL_CarAIComponent>(data, size, [](CZL_CarAIComponent& c) {
    c.RequestStateByName("FollowSpline");
    c.GetFSM().Tick();
    c.ApplyBrakeAssist(0.5f);
    c.ApplyRoadAlignmentHelp();
  });
}
