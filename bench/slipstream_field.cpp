// The field's slipstream for 22 bikes in a race pack (40 m long, 8 m wide, headings within 0.3 rad),
// with the default tuning, the pack moving on a little each pass:
//   BM_FieldPass   Vehicle::ApplySlipstreams over the field's places
//   BM_EveryPair   every vehicle from 1, then ApplySlipstream of every other one in turn
// Goal: the field's pass a fraction of the pair by pair one (the ratio well below 1).
#include <cmath>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "physics/vehicle/Vehicle.h"

namespace {

struct Pack {
  Pack() {
    unsigned seed = 2027u;
    auto next = [&seed](float lo, float hi) {
      seed = seed * 1664525u + 1013904223u;
      return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int k = 0; k < 22; ++k) {
      field.push_back(std::make_unique<Physics::Vehicle>(CObjectId("Bike")));
      Physics::Vehicle& v = *field.back();
      v.ApplyProperties(data);
      v.m_reference.m_position = {next(-4.0f, 4.0f), next(-0.5f, 0.5f), next(-20.0f, 20.0f)};
      const float heading = next(-0.3f, 0.3f);
      v.m_travelDirection = {std::sin(heading), 0.0f, std::cos(heading)};
      places.push_back(&v);
    }
  }
  // Every bike a few centimetres on along its direction, so that the passes do not repeat one state.
  void MoveOn() {
    for (Physics::Vehicle* v : places) {
      v->m_reference.m_position.x += v->m_travelDirection.x * 0.05f;
      v->m_reference.m_position.z += v->m_travelDirection.z * 0.05f + (v->m_reference.m_position.z > 20.0f ? -40.0f : 0.0f);
    }
  }
  Physics::Vehicle::DataProperties data;
  std::vector<std::unique_ptr<Physics::Vehicle>> field;
  std::vector<Physics::Vehicle*> places;
};

void BM_FieldPass(benchmark::State& state) {
  Pack pack;
  for (auto _ : state) {
    Physics::Vehicle::ApplySlipstreams(pack.places.data(), static_cast<int>(pack.places.size()));
    benchmark::DoNotOptimize(pack.places[0]->m_fSlipstream);
    pack.MoveOn();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EveryPair(benchmark::State& state) {
  Pack pack;
  for (auto _ : state) {
    for (Physics::Vehicle* follower : pack.places) {
      follower->m_fSlipstream = 1.0f;
      for (Physics::Vehicle* leader : pack.places) {
        if (leader != follower) follower->ApplySlipstream(*leader);
      }
    }
    benchmark::DoNotOptimize(pack.places[0]->m_fSlipstream);
    pack.MoveOn();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FieldPass);
BENCHMARK(BM_EveryPair);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("field pass / every pair", "BM_FieldPass", "BM_EveryPair");
  benchmark::Shutdown();
  return 0;
}
