// Four viewports' race cameras per frame: each camera runs its motocross target provider and the five
// smoothing behaviours (screen space, angular, linear, interest, anticipation) on a rider riding a
// wavy circle. Printed: the cost of one frame of all four and its share of the 16.7 ms frame budget,
// and the ratio against a baseline frame that only places the four cameras (no provider, no
// smoothing).
#include <cmath>
#include <cstdio>

#include "BenchRatio.h"
#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/SmoothingBehaviours.h"
#include "cameralib/TargetProvider.h"

namespace {

using namespace cameralib;
using KIV::GMatrix;
using KIV::GVector3;

// Each viewport owns a rider, a camera context, a target provider and five behaviours, and plays
// one frame at a time through them. A frame moves the rider, fills the context, derives the aim
// matrix, places the camera and lets the behaviours adjust it. The baseline takes the same path
// without the provider and behaviours, so rider motion and the aim matrix are paid for in both
// timings. Viewports live across iterations, so the smoothing works on a continuing ride.
constexpr int kViewports = 4;
constexpr float kDt = 1.0f / 60.0f;

struct Rider : CZL_BaseTarget {
  GMatrix frame = GMatrix::IDENTITY;
  GVector3 velocity;
  float time = 0.0f;
  // Advances one 60 Hz step along a circle of radius 40. The angle grows by 0.4 rad/s, so the
  // ground speed is 40 * 0.4 = 16, which agrees with GetSpeed and the velocity below. The phase
  // sets where on the circle the rider is.
  void Step(float phase) {
    time += kDt;
    const float a = 0.4f * time + phase;
    const GVector3 p{40.0f * std::cos(a), 1.5f * std::sin(3.0f * a), 40.0f * std::sin(a)};
    const GVector3 f{-std::sin(a), 0.0f, std::cos(a)};
    const float lean = 0.3f * std::sin(a);
    // Rows are side, up, forward and position. Side and up are tilted about the forward axis by
    // the lean, at most 0.3 rad, and the first three rows stay unit length and at right angles to
    // each other.
    const GVector3 rows[4] = {{std::cos(a) * std::cos(lean), -std::sin(lean), std::sin(a) * std::cos(lean)},
                              {std::cos(a) * std::sin(lean), std::cos(lean), std::sin(a) * std::sin(lean)},
                              f,
                              p};
    for (int r = 0; r < 4; ++r) {
      // Only the first three columns are written; the fourth keeps its identity values.
      frame.m[r][0] = rows[r].x;
      frame.m[r][1] = rows[r].y;
      frame.m[r][2] = rows[r].z;
    }
    velocity = {f.x * 16.0f, 0.0f, f.z * 16.0f};
  }
  const GMatrix& GetMatrix(int index) const override {
    (void)index;
    return frame;
  }
  float GetSpeed() const override { return 16.0f; }
  GVector3 GetVelocity() const override { return velocity; }
};

// What a chase camera computes before its behaviours: 6 m behind, 2.5 m up, looking at the target.
void Place(SZL_CameraData& c, const GMatrix& aim) {
  // Only the horizontal part of the forward row is used, so the camera height depends on the
  // target's height alone.
  c.m_vPosition = {aim.m[3][0] - aim.m[2][0] * 6.0f, aim.m[3][1] + 2.5f, aim.m[3][2] - aim.m[2][2] * 6.0f};
  c.m_vInterest = {aim.m[3][0], aim.m[3][1], aim.m[3][2]};
}

struct Viewport {
  Rider rider;
  SZL_CameraData context;
  CZL_TargetProviderZe::SZL_Params providerParams;
  CZL_TargetProviderZe provider;
  CZL_BehavScreenSpaceSmorzer::SZL_Params screenParams;
  CZL_BehavAngularSmorzer::SZL_Params angularParams;
  CZL_BehavLinearSmorzer::SZL_Params linearParams;
  CZL_BehavInterestSmorzer::SZL_Params interestParams;
  CZL_BehavAnticipation::SZL_Params anticipationParams;
  CZL_BehavScreenSpaceSmorzer screen;
  CZL_BehavAngularSmorzer angular;
  CZL_BehavLinearSmorzer linear;
  CZL_BehavInterestSmorzer interest;
  CZL_BehavAnticipation anticipation;
  // These point at the object's own members, as context.m_pTarget does, so a Viewport must stay
  // where it was constructed and not be copied. The array order is also the order in which the
  // behaviours run.
  CZL_Behaviour* behaviours[5] = {&screen, &angular, &linear, &interest, &anticipation};

  Viewport() {
    interestParams.m_fXFactor = 0.3f;
    interestParams.m_fYFactor = 0.5f;
    provider.SetParams(&providerParams);
    screen.SetParams(&screenParams);
    angular.SetParams(&angularParams);
    linear.SetParams(&linearParams);
    interest.SetParams(&interestParams);
    anticipation.SetParams(&anticipationParams);
    // Set before the Activate calls, which receive this context.
    context.m_pTarget = &rider;
    for (CZL_Behaviour* b : behaviours) b->SetOwner(nullptr, nullptr);
    for (CZL_Behaviour* b : behaviours) b->Activate(context);
    provider.Activate(context);
  }
  void Frame(int index, bool smoothing) {
    // The viewport index serves as the phase, putting the four riders 1 radian apart.
    rider.Step(static_cast<float>(index));
    context.BeginFrame();
    context.m_fTimeStep = kDt;
    context.m_vTargetPosition = {rider.frame.m[3][0], rider.frame.m[3][1], rider.frame.m[3][2]};
    context.m_vTargetForward = {rider.frame.m[2][0], rider.frame.m[2][1], rider.frame.m[2][2]};
    context.m_vTargetVelocity = rider.velocity;
    if (smoothing) {
      provider.Update(context);
      // The provider has to be updated and in the context before GetCameraTargetMatrix reads the
      // context for the aim.
      context.m_pTargetProvider = &provider;
    }
    GMatrix aim;
    GetCameraTargetMatrix(context, aim);
    Place(context, aim);
    if (smoothing) {
      // Runs after Place, which overwrites position and interest; in the other order the smoothed
      // result would be lost.
      for (CZL_Behaviour* b : behaviours) b->Update(context);
    }
  }
};

void RunFrames(benchmark::State& state, bool smoothing) {
  Viewport* viewports = new Viewport[kViewports];
  float sum = 0.0f;
  for (auto _ : state) {
    for (int v = 0; v < kViewports; ++v) {
      viewports[v].Frame(v, smoothing);
      sum += viewports[v].context.m_vInterest.x;
    }
  }
  // Keeps the summed results in use, so the compiler cannot drop the work as dead code.
  benchmark::DoNotOptimize(sum);
  delete[] viewports;
}

void BM_FourCamerasSmoothed(benchmark::State& state) { RunFrames(state, true); }
void BM_FourCamerasPlaced(benchmark::State& state) { RunFrames(state, false); }

}  // namespace

BENCHMARK(BM_FourCamerasSmoothed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FourCamerasPlaced)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double frame = reporter.Time("BM_FourCamerasSmoothed");
  if (frame >= 0.0) {
    // The time is treated as microseconds, matching the unit set at registration: 50 us would
    // print as 0.300% of 16,667 us.
    std::printf("\nOne frame of four smoothed race cameras: %.2f us, %.3f%% of the 16.7 ms frame budget\n", frame,
                100.0 * frame / 16667.0);
  }
  std::printf("Time of a smoothed frame / time of a frame that only places the cameras:\n");
  reporter.PrintRatio("provider and five smoothing behaviours", "BM_FourCamerasSmoothed", "BM_FourCamerasPlaced");
  benchmark::Shutdown();
  return 0;
}
