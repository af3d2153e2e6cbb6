// libFuzzer target of the manoeuvre tracker's state snapshot: any bytes are read as the snapshot of
// a tracker with speed, accuracy and checkpoint manoeuvres, which then scores a few steps. Nothing may
// crash or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "challenges/AccuracyManouver.h"
#include "challenges/CheckpointManouver.h"
#include "challenges/ManouverTracker.h"
#include "challenges/SpeedManouver.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"

namespace {

template <class P, class S>
void Add(ManouverTracker::Params& params, ManouverTrackerSettings& settings, const char* id) {
  P* p = MemNew<P>();
  p->Id = CObjectId(id);
  p->RealTime = true;
  params.Manouvers.PushBack(p);
  S* s = MemNew<S>();
  s->Id = CObjectId(id);
  s->DamageThreshold = 1.0f;
  s->CounterSettings.Phase.PushBack(ActionCounter::Phase(0.0f, 5.0f, 1.0f));
  s->CounterSettings.Phase.PushBack(ActionCounter::Phase(2.0f, 10.0f, 1.0f));
  settings.ManouverSettings.PushBack(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  playtest::PlayVehicle<> vehicle(0);
  ManouverTracker::Params params;
  ManouverTrackerSettings settings;
  Add<AccuracyManouver::Params, AccuracyManouver::Settings>(params, settings, "Accuracy");
  Add<CheckpointManouver::Params, CheckpointManouver::Settings>(params, settings, "Checkpoints");
  Add<SpeedManouver::Params, SpeedManouver::Settings>(params, settings, "Speed");
  {
    ManouverTracker tracker;
    tracker.Init(vehicle.play.get(), vehicle.physics, nullptr, &settings, &params);
    tracker.Reset();
    NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
    tracker.ReadState(stream);
    vehicle.physics->m_fSpeed = 30.0f;
    for (int i = 0; i < 4; ++i) tracker.Update(0.25f, nullptr, 0);
    for (const Manouver* m : tracker.GetManouvers()) {
      if (m->GetCounter().GetCurrentPhase() >= 2u) __builtin_trap();
    }
    tracker.EndAll();
    NET::BitStream out;
    tracker.WriteState(out);
  }
  return 0;
}
