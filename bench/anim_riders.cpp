// The sample riders' motion sampling: 22 riders playing "Ride" with "Lean" mixed at 0.5 through the
// kit's frame update, against a plain single-threaded loop that samples the same keys and blends
// the two layers over flat arrays. And their skinning: 22 skinned riders with their arms posed each
// frame through the instances' deformer update, linear and dual-quaternion, against a plain loop
// that builds the same matrix palette and blends four influences over flat arrays. The face variant
// adds the visor morph ahead of the linear skinning and a two-link solver on each left hand.
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/MorphSetup.h"
#include "animation/actor/TwoLinkIKSolver.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/motion/MotionInstance.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/motion/MotionLayerSystem.h"
#include "animation/tests/support/SampleActors.h"
#include "animation/tests/support/SampleMeshes.h"
#include "animation/tests/support/SampleMotions.h"

namespace {

// Sizes the crowd in the kit and the plain benchmarks alike. One iteration handles all 22 riders,
// so times are per frame while items per second count riders.
constexpr int kRiders = 22;
constexpr float kStep = 1.0f / 60.0f;

// Marks each instance visible and asks for a full transformation update, so no rider drops out of
// the measured work. Rendering is left empty to keep drawing out of the time.
class UpdateCallBack : public AnimKit::ActorUpdateCallBack {
 public:
  void OnUpdateVisibilityFlags(AnimKit::ActorInstance* instance, float) override { instance->SetIsVisible(true); }
  void OnUpdate(AnimKit::ActorInstance* instance, float dt) override { instance->UpdateTransformations(dt, true); }
  void OnRender(AnimKit::ActorInstance*, float) override {}
};

struct Scene {
  // Declared first so that the kit is running before the rider is built by the next initialiser,
  // and is shut down only after the other members are gone.
  AnimKitSamples::KitScope kit;
  AnimKit::Actor* rider = AnimKitSamples::BuildSampleRider();
  AnimKitSamples::SampleRiderMotions motions;
  Scene() {
    AnimKit::GetActorManager()->RegisterActor(rider, 0);
    motions = AnimKitSamples::BuildSampleRiderMotions(rider);
  }
};

// Sets up each rider with two layers, the full "Ride" and a half-weight "Lean", then times the
// manager's update of the whole crowd. The start times and the mix have to match BM_PlainRiders,
// or the ratio compares different work.
void BM_KitRiders(benchmark::State& state) {
  Scene scene;
  AnimKit::ActorManager* manager = AnimKit::GetActorManager();
  manager->SetCallBack(new UpdateCallBack(), true);
  for (int i = 0; i < kRiders; ++i) {
    AnimKit::ActorInstance* r = manager->CreateInstance(scene.rider, 25, true);
    r->SetIsEnabled(true);
    AnimKit::PlayBackInfo ride;
    // With no blend-in, the layer has its full weight from the first timed frame, so early and
    // late iterations do the same blending.
    ride.blendInTime = 0.0f;
    AnimKit::MotionInstance* m = r->GetMotionSystem()->PlayMotion(scene.motions.ride, &ride);
    // Staggers the riders by 0.09 s, from 0 for the first to 1.89 s for the last, so that they
    // read different keys in the same frame. "Lean" is not staggered.
    m->SetCurrentTime(0.09f * static_cast<float>(i), true);
    AnimKit::PlayBackInfo lean;
    lean.mix = 1;
    // The plain loop's 0.5f blend factor stands for this weight; change both together.
    lean.targetWeight = 0.5f;
    lean.blendInTime = 0.0f;
    lean.priorityLevel = 1;
    r->GetMotionSystem()->PlayMotion(scene.motions.lean, &lean);
  }
  for (auto _ : state) {
    manager->UpdateActorInstances(kStep);
  }
  state.SetItemsProcessed(state.iterations() * kRiders);
}

// The keys of one node of one motion, decompressed, in flat arrays.
struct FlatTrack {
  // Filled from the rotation keys only. Positions are read with the same key index, so a position
  // track needs its keys at the same times as the rotation track, and a node with position keys
  // alone counts as not animated.
  std::vector<float> times;
  std::vector<MCore::Quaternion> rotations;
  std::vector<MCore::Vector3> positions;  // empty: the pose position
  MCore::Vector3 pose;
};

struct FlatMotion {
  std::vector<FlatTrack> nodes;  // per node of the rider; empty times: not animated
  float length = 0.0f;
};

// Matches nodes to the motion's parts by name and stores the tracks by node number, so the timed
// loop needs no lookups. A node the motion does not name keeps an empty track.
FlatMotion Flatten(const AnimKit::SkeletalMotion* motion, const AnimKit::Actor* rider) {
  FlatMotion flat;
  flat.length = motion->GetMaxTime();
  flat.nodes.resize(rider->GetNumNodes());
  for (uint32_t n = 0; n < rider->GetNumNodes(); ++n) {
    const AnimKit::SkeletalSubMotion* s = motion->FindSubMotionByName(rider->GetNode(n)->GetName());
    if (!s) continue;
    FlatTrack& t = flat.nodes[n];
    t.pose = s->posePosition;
    if (const AnimKit::QuaternionKeyTrack* r = s->GetRotationTrack()) {
      for (uint32_t k = 0; k < r->GetNumKeys(); ++k) {
        t.times.push_back(r->GetKey(k).time);
        t.rotations.push_back(r->GetKey(k).value.ToQuaternion());
      }
    }
    if (const AnimKit::VectorKeyTrack* p = s->GetPositionTrack()) {
      for (uint32_t k = 0; k < p->GetNumKeys(); ++k) {
        t.positions.push_back(p->GetKey(k).value);
      }
    }
  }
  return flat;
}

// Interpolated rotation and position at time, from a cached key index.
void SampleFlat(const FlatTrack& t, float time, int& cache, MCore::Quaternion& rot, MCore::Vector3& pos) {
  // The track needs at least two keys, since the sampling below reads a key and its successor.
  const int last = static_cast<int>(t.times.size()) - 1;
  // The cached key is kept while time moves forward; when time has wrapped to before it, the
  // search restarts at 0. The scan stops at last - 1 so that a following key exists. With keys at
  // 0, 0.5 and 1.0 and time 0.7, the index moves from 0 to 1.
  if (cache < 0 || cache >= last || t.times[cache] > time) cache = 0;
  while (cache < last - 1 && t.times[cache + 1] <= time) ++cache;
  // Fraction of the way from the cached key to the next: for time 0.7 between 0.5 and 1.0 it is
  // 0.4. At the last key's own time it is 1, which gives that key's value.
  const float f = (time - t.times[cache]) / (t.times[cache + 1] - t.times[cache]);
  rot = MCore::Quaternion::NLerp(t.rotations[cache], t.rotations[cache + 1], f);
  pos = t.positions.empty() ? t.pose : t.positions[cache] * (1.0f - f) + t.positions[cache + 1] * f;
}

// Does the sampling and blending of BM_KitRiders by hand, on one thread and without building
// matrices. Flattening the motions happens before the timed loop.
void BM_PlainRiders(benchmark::State& state) {
  Scene scene;
  const FlatMotion ride = Flatten(scene.motions.ride, scene.rider);
  const FlatMotion lean = Flatten(scene.motions.lean, scene.rider);
  const uint32_t nodes = scene.rider->GetNumNodes();
  std::vector<float> times(kRiders), leanTimes(kRiders, 0.0f);
  for (int i = 0; i < kRiders; ++i) times[i] = 0.09f * static_cast<float>(i);
  // The keys are shared by the riders, but the playback position is not, so each motion has one
  // cached index per rider and node, at r * nodes + n.
  std::vector<int> rideCache(kRiders * nodes, 0), leanCache(kRiders * nodes, 0);
  // Seven floats per node: the rotation's x, y, z, w and then the position. With 20 nodes, node 3
  // of rider 2 starts at (2 * 20 + 3) * 7 = 301.
  std::vector<float> out(kRiders * nodes * 7);
  for (auto _ : state) {
    for (int r = 0; r < kRiders; ++r) {
      // The wrap keeps time below the motion's length, inside the range SampleFlat interpolates
      // over.
      times[r] = std::fmod(times[r] + kStep, ride.length);
      leanTimes[r] = std::fmod(leanTimes[r] + kStep, lean.length);
      for (uint32_t n = 0; n < nodes; ++n) {
        MCore::Quaternion q;
        MCore::Vector3 p;
        if (!ride.nodes[n].times.empty()) SampleFlat(ride.nodes[n], times[r], rideCache[r * nodes + n], q, p);
        // Nodes that "Lean" does not animate keep the result of "Ride" unblended.
        if (!lean.nodes[n].times.empty()) {
          MCore::Quaternion lq;
          MCore::Vector3 lp;
          SampleFlat(lean.nodes[n], leanTimes[r], leanCache[r * nodes + n], lq, lp);
          q = MCore::Quaternion::NLerp(q, lq, 0.5f);
          p = p * 0.5f + lp * 0.5f;
        }
        float* o = &out[(r * nodes + n) * 7];
        o[0] = q.x; o[1] = q.y; o[2] = q.z; o[3] = q.w; o[4] = p.x; o[5] = p.y; o[6] = p.z;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kRiders);
}

// 22 skinned riders without motions: both skinning loops pose the arms and update the matrices
// the same way, so the two differ only in the skinning.
struct SkinScene {
  // Has to stay ahead of rider, which the constructor's initialiser list builds with the kit
  // already running.
  AnimKitSamples::KitScope kit;
  AnimKit::Actor* rider;
  std::vector<AnimKit::ActorInstance*> riders;
  uint32_t upperArm, forearm;
  MCore::Quaternion upperBind, foreBind;
  int frame = 0;
  uint32_t visorId = 0;
  explicit SkinScene(bool dualQuat, bool face = false)
      : rider(face ? AnimKitSamples::BuildMorphingSampleRider(dualQuat) : AnimKitSamples::BuildSkinnedSampleRider(dualQuat)) {
    AnimKit::GetActorManager()->RegisterActor(rider, 0);
    upperArm = static_cast<uint32_t>(rider->FindNodeIndexByName("L_UpperArm"));
    forearm = static_cast<uint32_t>(rider->FindNodeIndexByName("R_Forearm"));
    // The bind rotations are kept because Pose starts from them each frame; turning the current
    // rotation instead would add up from frame to frame.
    upperBind = rider->GetBindPose()[upperArm].rotation;
    foreBind = rider->GetBindPose()[forearm].rotation;
    for (int i = 0; i < kRiders; ++i) {
      AnimKit::ActorInstance* r = AnimKit::GetActorManager()->CreateInstance(rider, 25, true);
      // Without a motion system, no motion sampling enters the skinning times and none competes
      // with the rotations set by Pose.
      r->SetMotionSystem(nullptr, true);
      riders.push_back(r);
      if (face) {
        // The visor weight is set by hand; the solver holds the left hand on a point ahead.
        r->GetMorphSetupInstance().GetMorphTarget(0)->isInManualMode = true;
        auto* solver = new AnimKit::TwoLinkIKSolver(r, static_cast<uint32_t>(rider->FindNodeIndexByName("L_Hand")));
        solver->SetGoal(MCore::Vector3(0.3f, 1.1f, 0.35f));
        solver->SetWeight(1.0f, 0.0f);
        r->AddWorldSpaceController(solver);
      }
    }
  }
  // Swings one joint of each arm, with neighbouring riders one radian apart. Frame 10 and rider 2
  // give t = 2.5, so the upper arm turns by 0.8 * 0.598 = 0.479 rad and the forearm by 0.6 *
  // -0.801 = -0.481 rad. The transformations are updated last, so the matrices read by the
  // skinning include both turns.
  void Pose(AnimKit::ActorInstance* r, int i) {
    const float t = static_cast<float>(frame) * 0.05f + static_cast<float>(i);
    r->SetLocalRotation(upperArm, upperBind * MCore::Quaternion::FromAxisAngle(MCore::Vector3(0, 0, 1), 0.8f * std::sin(t)));
    r->SetLocalRotation(forearm, foreBind * MCore::Quaternion::FromAxisAngle(MCore::Vector3(0, 1, 0), 0.6f * std::cos(t)));
    r->UpdateTransformations(kStep, true);
  }
};

void KitSkinning(benchmark::State& state, bool dualQuat, bool face = false) {
  SkinScene scene(dualQuat, face);
  for (auto _ : state) {
    // Advanced once per frame and not per rider, so the riders differ only by their index offset.
    ++scene.frame;
    for (int i = 0; i < kRiders; ++i) {
      if (face) {
        // Swings the morph weight between 0 and 1; frame 10 and rider 2 give 0.5 + 0.5 * 0.598 =
        // 0.799. A changing weight keeps the morph at work from frame to frame.
        scene.riders[i]->GetMorphSetupInstance().GetMorphTarget(0)->weight =
            0.5f + 0.5f * std::sin(static_cast<float>(scene.frame) * 0.05f + static_cast<float>(i));
      }
      scene.Pose(scene.riders[i], i);
      // Comes after Pose because skinning needs this frame's matrices.
      scene.riders[i]->UpdateMeshDeformers(kStep);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRiders);
}

void BM_KitSkinningLinear(benchmark::State& state) { KitSkinning(state, false); }
void BM_KitSkinningDualQuat(benchmark::State& state) { KitSkinning(state, true); }
void BM_KitSkinningWithFace(benchmark::State& state) { KitSkinning(state, false, true); }

// The body mesh as flat arrays: per vertex its bind position, normal and tangent and four
// (bone, weight) pairs, unused ones with weight 0.
struct FlatSkin {
  std::vector<float> positions, normals, tangents;
  // Indices into palette, not node numbers; four per vertex, in step with weights.
  std::vector<uint32_t> bones;
  std::vector<float> weights;
  std::vector<uint32_t> palette;  // node of each bone
};

// Copies the body's undeformed data, so the deformer's output never feeds the plain loop, and
// gathers the nodes that influence it into a compact palette.
FlatSkin FlattenBody(const AnimKit::Actor* rider) {
  FlatSkin flat;
  const AnimKit::Mesh* mesh = rider->FindNodeByName("Body")->GetLOD(0).mesh.Get<AnimKit::Mesh>();
  const AnimKit::SkinningInfoVertexAttributeLayer* skin = mesh->GetSkinningLayer();
  using Layer = AnimKit::VertexAttributeLayerAbstractData;
  auto* p = static_cast<const MCore::Vector3*>(mesh->FindOriginalVertexData(Layer::TYPE_POSITIONS));
  auto* n = static_cast<const MCore::Vector3*>(mesh->FindOriginalVertexData(Layer::TYPE_NORMALS));
  // Tangents have four floats per vertex, hence the 4 * v stride; only the first three are copied,
  // as the fourth is not a direction to transform.
  auto* t = static_cast<const float*>(mesh->FindOriginalVertexData(Layer::TYPE_TANGENTS));
  for (uint32_t v = 0; v < mesh->GetNumVertices(); ++v) {
    flat.positions.insert(flat.positions.end(), {p[v].x, p[v].y, p[v].z});
    flat.normals.insert(flat.normals.end(), {n[v].x, n[v].y, n[v].z});
    flat.tangents.insert(flat.tangents.end(), {t[4 * v], t[4 * v + 1], t[4 * v + 2]});
    // Influences are stored per original vertex, while positions, normals and tangents are per
    // mesh vertex, so the number has to be translated first.
    const uint32_t o = static_cast<uint32_t>(mesh->OrgVertexOf(v));
    // Exactly four pairs are written per vertex, which is what lets the loop address them as 4 * v
    // + k. Influences beyond the fourth are left out.
    for (uint32_t k = 0; k < 4; ++k) {
      uint32_t bone = 0;
      float weight = 0.0f;
      if (k < skin->GetNumInfluences(o)) {
        const uint32_t node = skin->GetInfluence(o, k).nodeNr;
        // Each node enters the palette once, in order of first use: nodes 7, 3, 7 give the palette
        // 7, 3 and the bones 0, 1, 0. Taking insert's returned iterator keeps the subtraction
        // valid when the vector reallocates.
        auto it = std::find(flat.palette.begin(), flat.palette.end(), node);
        if (it == flat.palette.end()) it = flat.palette.insert(flat.palette.end(), node);
        bone = static_cast<uint32_t>(it - flat.palette.begin());
        weight = skin->GetInfluence(o, k).weight;
      }
      flat.bones.push_back(bone);
      flat.weights.push_back(weight);
    }
  }
  return flat;
}

void BM_PlainSkinning(benchmark::State& state) {
  SkinScene scene(false);
  const FlatSkin flat = FlattenBody(scene.rider);
  const size_t count = flat.positions.size() / 3;
  std::vector<float> out(count * 9);
  std::vector<MCore::Matrix> palette(flat.palette.size());
  const uint32_t body = static_cast<uint32_t>(scene.rider->FindNodeIndexByName("Body"));
  for (auto _ : state) {
    ++scene.frame;
    for (int i = 0; i < kRiders; ++i) {
      AnimKit::ActorInstance* r = scene.riders[i];
      scene.Pose(r, i);
      // Brings the skinned vertices back into the body node's own space. It depends on the rider's
      // pose, so it is recomputed for each rider after Pose.
      const MCore::Matrix toBody = r->GetGlobalMatrix(body).Inversed();
      for (size_t b = 0; b < palette.size(); ++b) {
        // Vectors are rows here, with the translation in row 3, so the product applies left to
        // right: out of the bind pose, through the bone's current matrix, then into the body's
        // space.
        palette[b] = r->GetTransformData().GetInvBindPoseMatrices()[flat.palette[b]] * r->GetGlobalMatrix(flat.palette[b]) * toBody;
      }
      for (size_t v = 0; v < count; ++v) {
        // Sums for position (0 to 2), normal (3 to 5) and tangent (6 to 8).
        float acc[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        const float* in[3] = {&flat.positions[3 * v], &flat.normals[3 * v], &flat.tangents[3 * v]};
        for (size_t k = 0; k < 4; ++k) {
          const float w = flat.weights[4 * v + k];
          // Passes over the padding pairs, whose bone 0 is only a placeholder.
          if (w == 0.0f) continue;
          const MCore::Matrix& m = palette[flat.bones[4 * v + k]];
          for (int a = 0; a < 3; ++a) {
            const float* x = in[a];
            for (int c = 0; c < 3; ++c) {
              // Only the position (a == 0) takes the translation; normals and tangents are
              // directions. The weights are used as stored, with no division by their sum: values
              // 2 and 4 at weights 0.75 and 0.25 add up to 2.5.
              float value = x[0] * m.m[0][c] + x[1] * m.m[1][c] + x[2] * m.m[2][c] + (a == 0 ? m.m[3][c] : 0.0f);
              acc[3 * a + c] += value * w;
            }
          }
        }
        std::copy(acc, acc + 9, &out[9 * v]);
      }
      // Placed inside the rider loop because the next rider overwrites the same output buffer.
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kRiders);
}

}  // namespace

// These keep the library's default unit, nanoseconds, which main relies on when it scales by 1e-6.
BENCHMARK(BM_KitRiders);
BENCHMARK(BM_PlainRiders);
BENCHMARK(BM_KitSkinningLinear);
BENCHMARK(BM_KitSkinningDualQuat);
BENCHMARK(BM_KitSkinningWithFace);
BENCHMARK(BM_PlainSkinning);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nKit frame update of 22 riders (sampling, two layers, matrices) / plain sampling and blending:\n");
  reporter.PrintRatio("riders through the kit", "BM_KitRiders", "BM_PlainRiders");
  std::printf("\nSkinning of 22 riders (arms posed, deformer update) / plain palette and 4-influence blend:\n");
  reporter.PrintRatio("linear skinning", "BM_KitSkinningLinear", "BM_PlainSkinning");
  reporter.PrintRatio("dual-quaternion skinning", "BM_KitSkinningDualQuat", "BM_PlainSkinning");
  reporter.PrintRatio("visor morph, linear skinning, hand solver", "BM_KitSkinningWithFace", "BM_PlainSkinning");
  for (const char* name : {"BM_KitSkinningLinear", "BM_KitSkinningDualQuat", "BM_KitSkinningWithFace", "BM_PlainSkinning"}) {
    const double ns = reporter.Time(name);
    if (ns >= 0.0) {
      // One iteration is a whole frame of 22 riders, so the time is set against the budget
      // directly: 835,000 ns is 0.835 ms, or 5.0% of 16.7 ms.
      std::printf("%-48s %8.3f ms per frame, %5.1f%% of the 16.7 ms budget\n", name, ns * 1e-6, ns * 1e-6 / 16.7 * 100.0);
    }
  }
  benchmark::Shutdown();
  return 0;
}
