// libFuzzer target of the action counter's state snapshot: any bytes are read as a counter state over
// a three-phase ladder, then the counter runs a few updates. Nothing may crash or leave the ladder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "challenges/ActionCounter.h"
#include "net/BitStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ActionCounterSettings settings;
  settings.Phase.PushBack(ActionCounter::Phase(0.0f, 1.0f, 1.0f));
  settings.Phase.PushBack(ActionCounter::Phase(1.0f, 2.0f, 2.0f));
  settings.Phase.PushBack(ActionCounter::Phase(3.0f, 4.0f, 3.0f));
  ActionCounter counter;
  counter.SetSettings(settings);
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  counter.ReadState(stream);
  if (counter.GetCurrentPhase() >= 3u) std::abort();
  for (int i = 0; i < 4; ++i) {
    counter.Update((i & 1) == 0, 0.25f, 2.0f, i == 3);
    counter.AddPotentialAndAccumulate(1.5f, 0.5f);
  }
  counter.CommitPotential(1.0f);
  NET::BitStream out;
  counter.WriteState(out);
  return 0;
}
