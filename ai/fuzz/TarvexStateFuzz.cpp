// Fuzz target: any bytes as the state record of a road-racing AI component (the bike's record, then
// the time on track and the lap-time threshold, with the machine's state records of "InBox",
// "OnStartGrid", "PostWrecked" and "WaitToRespawn"); then one frame and a box exit.
#include "ai/TarvexAIComponent.h"
#include "ai/fuzz/StateFuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return aifuzz::RunStateRecord<TarvexAIComponent>(data, size, [](TarvexAIComponent& c) {
    c.GetFSM().Tick();
    c.LeaveBox(1);
  });
}
