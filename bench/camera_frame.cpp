// The camera manager's frame: a three-deep tree (manager, set, set, camera) whose camera runs eight
// behaviours, against a loop that only writes the same look-at and projection into the engine camera.
// The ratio is the price of the camera tree's frame over the bare hand-over to the engine.
#include <cmath>
#include <cstdio>

#include "BenchRatio.h"
#include "cameralib/BaseTarget.h"
#include "cameralib/CameraMng.h"
#include "cameralib/SmoothingBehaviours.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/render/Camera.h"
#include "renderlib/Base3dWorld.h"

namespace {

using namespace cameralib;

// Both benchmarks drive a rider round a circle with Move and end each frame with a view in an
// engine camera. The manager version builds its tree once, outside the timed loop, hands the
// frame's camera, world and time steps to Update, and gets its view from Chase, which the
// behaviours then work on. The baseline computes the same eye and interest points directly from
// the rider's matrix. The frame counter carries on across iterations, so the rider moves before
// every update.
struct Rider : CZL_BaseTarget {
  KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
  const KIV::GMatrix& GetMatrix(int) const override { return frame; }
  float GetSpeed() const override { return 15.0f; }
  void UpdateParts(SZL_CameraData& context) override {
    context.m_TargetFrame.m_Matrix = frame;
    context.m_vTargetPosition = {frame.m[3][0], frame.m[3][1], frame.m[3][2]};
  }
};

// A camera behind the rider.
class Chase : public CZL_Camera {
 public:
  void Update(SZL_CameraData& context) override {
    // The base update runs first, so the interest and position written below are not overwritten
    // by it.
    CZL_Camera::Update(context);
    KIV::GMatrix target;
    GetCameraTargetMatrix(context, target);
    context.m_vInterest = {target.m[3][0], target.m[3][1] + 1.0f, target.m[3][2]};
    context.m_vPosition = {target.m[3][0] - 6.0f * target.m[2][0], target.m[3][1] + 2.5f,
                           target.m[3][2] - 6.0f * target.m[2][2]};
  }
};

struct ChaseParams : CZL_Camera::SZL_Params {};

// Places the rider on a circle of radius 50, moving 0.01 rad or about 0.5 units per frame. Row 2
// is the direction of travel and row 0 points to the centre: at frame 0 the position is (0, 0,
// 50), forward is (1, 0, 0) and row 0 is (0, 0, -1). The up row and the height are left alone, so
// the frame must start as identity.
void Move(Rider& rider, int frame) {
  const float a = 0.01f * static_cast<float>(frame);
  rider.frame.m[3][0] = 50.0f * std::sin(a);
  rider.frame.m[3][2] = 50.0f * std::cos(a);
  rider.frame.m[2][0] = std::cos(a);
  rider.frame.m[2][2] = -std::sin(a);
  rider.frame.m[0][0] = -std::sin(a);
  rider.frame.m[0][2] = -std::cos(a);
}

void BM_ManagerFrame(benchmark::State& state) {
  RenderLib::Base3dWorld world("BenchWorld");
  world.Initialize(1);
  KIV::CCamera engine(0);
  engine.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
  Rider rider;
  CZL_CameraMng::SZL_Params root;
  root.SetNameId("Bench");
  CZL_CameraMng manager("Bench", 0, nullptr);
  manager.SetParams(&root);
  // manager > outer set > inner set > camera, built by hand (the bench has no camera records).
  CZL_CameraSet::SZL_Params outerRecord, innerRecord;
  ChaseParams chaseRecord;
  auto* outer = MemNew<CZL_CameraSet>();
  auto* inner = MemNew<CZL_CameraSet>();
  auto* chase = MemNew<Chase>();
  outer->SetParams(&outerRecord);
  inner->SetParams(&innerRecord);
  chase->SetParams(&chaseRecord);
  // Nodes get their records before they are linked, and the tree is linked from the top down.
  manager.AddChild(outer);
  outer->AddChild(inner);
  inner->AddChild(chase);
  // Eight behaviours: the smoothing ones with their defaults, twice over.
  CZL_BehavInterestSmorzer::SZL_Params interest;
  CZL_BehavLinearSmorzer::SZL_Params linear;
  CZL_BehavAngularSmorzer::SZL_Params angular;
  CZL_BehavAnticipation::SZL_Params anticipation;
  const CZL_Behaviour::SZL_Params* records[4] = {&interest, &linear, &angular, &anticipation};
  for (int i = 0; i < 8; ++i) {
    // i % 4 walks the four records twice, so behaviours 0 and 4 both come from interest. When
    // Create returns null that behaviour is left out and the camera runs fewer than eight.
    CZL_Behaviour* behaviour = CZL_BehaviourFactory::Instance()->Create(records[i % 4]);
    if (behaviour != nullptr) chase->AddBehaviour(behaviour);
  }
  // Done once the tree and its behaviours are complete, so the whole tree is in place when the
  // manager is set and the behaviours are attached.
  manager.SetManager(&manager, &manager);
  manager.AttachBehaviours(&manager);
  // The target must be in the manager's data before the first Update, since the camera aims at it.
  manager.GetCameraData().m_pTarget = &rider;
  SZL_CameraFrame frame;
  frame.m_pEngineCamera = &engine;
  frame.m_pWorld = &world;
  // Real and game time advance equally, as in a game running at normal speed.
  frame.m_fRealTimeStep = frame.m_fGameTimeStep = 1.0f / 60.0f;
  int n = 0;
  for (auto _ : state) {
    Move(rider, n++);
    manager.Update(frame);
  }
  benchmark::DoNotOptimize(engine.GetLocalMatrix()[12]);
}

void BM_LookAtOnly(benchmark::State& state) {
  KIV::CCamera engine(0);
  Rider rider;
  int n = 0;
  for (auto _ : state) {
    Move(rider, n++);
    const KIV::GMatrix& t = rider.frame;
    const float interest[3] = {t.m[3][0], t.m[3][1] + 1.0f, t.m[3][2]};
    // Same offsets as Chase: at frame 0 the eye is (-6, 2.5, 50) and the interest is (0, 1, 50).
    // Changing one without the other would make the two benchmarks compute different views.
    const float eye[3] = {t.m[3][0] - 6.0f * t.m[2][0], t.m[3][1] + 2.5f, t.m[3][2] - 6.0f * t.m[2][2]};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    engine.LookAt(eye, interest, up);
    // 1.7777778 is 16:9, the shape of the 1280 x 720 viewport in the manager benchmark.
    engine.SetProjPerspectiveDeg(60.0f, 1.7777778f, 1.0f, 1000.0f);
  }
  benchmark::DoNotOptimize(engine.GetLocalMatrix()[12]);
}

}  // namespace

BENCHMARK(BM_ManagerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookAtOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double frame = reporter.Time("BM_ManagerFrame");
  // A negative time prints no budget line. Otherwise it is read as microseconds, so 100 us would
  // show as 0.600%.
  if (frame >= 0.0) {
    std::printf("\nOne camera manager frame: %.2f us, %.3f%% of the 16.7 ms frame budget\n", frame,
                100.0 * frame / 16667.0);
  }
  std::printf("Time of a manager frame / time of writing the same view into the engine camera:\n");
  reporter.PrintRatio("3-deep tree with 8 behaviours", "BM_ManagerFrame", "BM_LookAtOnly");
  benchmark::Shutdown();
  return 0;
}
