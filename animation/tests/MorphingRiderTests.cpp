// Morphing sample riders through the kit's frame update: 22 riders ride "Ride" while "Visor" raises
// and lowers their visors through the morph deformer, their eyes blink and a two-link solver holds
// each left hand on a handlebar goal.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/EyeBlinker.h"
#include "animation/actor/MorphSetup.h"
#include "animation/actor/TwoLinkIKSolver.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/motion/MotionLayerSystem.h"
#include "support/SampleActors.h"
#include "support/SampleMeshes.h"
#include "support/SampleMotions.h"

// Named: the unity build joins this file with the other end-to-end tests.
namespace morphing_riders {

using AnimKit::ActorInstance;
using AnimKit::Mesh;
using AnimKit::TwoLinkIKSolver;
using MCore::Vector3;

constexpr int kRiders = 22;
constexpr int kFrames = 390;  // 6.5 s: the first blink comes after at most 5 s
constexpr float kStep = 1.0f / 60.0f;

class FaceChecker : public AnimKit::ActorUpdateCallBack {
 public:
  explicit FaceChecker(AnimKit::Actor* rider) {
    mesh = rider->FindNodeByName("Head")->GetLOD(0).mesh.Get<Mesh>();
    layout = AnimKitSamples::GetRiderFaceLayout();
    const auto* original = static_cast<const Vector3*>(mesh->FindOriginalVertexData(AnimKit::VertexAttributeLayerAbstractData::TYPE_POSITIONS));
    bind.assign(original, original + mesh->GetNumVertices());
    visorId = static_cast<uint32_t>(MCore::GenerateStringId("VisorUp"));
    blinkId = static_cast<uint32_t>(MCore::GenerateStringId("Blink"));
    upperArm = static_cast<uint32_t>(rider->FindNodeIndexByName("L_UpperArm"));
    hand = static_cast<uint32_t>(rider->FindNodeIndexByName("L_Hand"));
    forearm = static_cast<uint32_t>(rider->GetNode(hand)->GetParentIndex());
  }
  void OnUpdateVisibilityFlags(ActorInstance* instance, float) override { instance->SetIsVisible(true); }
  void OnUpdate(ActorInstance* instance, float dt) override {
    auto* solver = static_cast<TwoLinkIKSolver*>(instance->FindWorldSpaceControllerByType(TwoLinkIKSolver::TYPE_ID));
    // The handlebar goal follows the rider: ahead of the shoulder of the last frame, within reach
    // for most riders and far out of it for every fourth.
    const Vector3 shoulder = instance->GetGlobalMatrix(upperArm).GetTranslation();
    const float scale = instance->GetID() % 4 == 3 ? 2.5f : 0.75f;
    const Vector3 goal = shoulder + Vector3(0.35f, -0.45f, 0.4f).Normalized() * (reach * scale);
    solver->SetGoal(goal);
    instance->UpdateTransformations(dt, true);
    instance->UpdateMeshDeformers(dt);

    // The riders share the head mesh: each is checked right after its own deformers.
    AnimKit::MorphSetupInstance& weights = instance->GetMorphSetupInstance();
    const float visor = weights.FindMorphTargetByID(visorId)->weight;
    const float blink = weights.FindMorphTargetByID(blinkId)->weight;
    for (uint32_t v = layout.visorFirst; v < layout.visorFirst + layout.visorCount; ++v) {
      const Vector3 p = AnimKitSamples::Position(mesh, v);
      if (visor == 0.0f) {
        bindMismatches += p == bind[v] ? 0 : 1;
      }
      const Vector3 expected = bind[v] + (AnimKitSamples::RaiseVisor(bind[v], false) - bind[v]) * visor;
      worstVisorError = std::max(worstVisorError, (p - expected).Length());
    }
    visorZeroFrames += visor == 0.0f ? 1 : 0;
    visorUpFrames += visor == 1.0f ? 1 : 0;
    if (blink > 0.99f) {
      blinked[instance->GetID() % kRiders] = true;
      const uint32_t top = layout.eyesFirst + 2;  // a ring vertex above the eye's centre
      eyesShut += std::fabs(AnimKitSamples::Position(mesh, top).y - bind[layout.eyesFirst].y) < 0.005f ? 1 : 0;
    }

    const Vector3 s = instance->GetGlobalMatrix(upperArm).GetTranslation();
    const Vector3 m = instance->GetGlobalMatrix(forearm).GetTranslation();
    const Vector3 e = instance->GetGlobalMatrix(hand).GetTranslation();
    // The solver reports whether its middle joint found a place; whether the hand can touch the goal
    // is a matter of the chain's length.
    EXPECT_TRUE(solver->HasReachedGoal());
    if ((goal - s).Length() < reach - 1e-3f) {
      ++reachedFrames;
      worstReach = std::max(worstReach, (e - goal).Length());
    } else {
      ++pointingFrames;
      worstPointing = std::max(worstPointing, 1.0f - (e - m).Normalized().Dot((goal - m).Normalized()));
      worstPointing = std::max(worstPointing, 1.0f - (e - s).Normalized().Dot((goal - s).Normalized()));
    }
  }
  void OnRender(ActorInstance*, float) override {}

  Mesh* mesh = nullptr;
  AnimKitSamples::RiderFaceLayout layout{};
  std::vector<Vector3> bind;
  uint32_t visorId = 0, blinkId = 0, upperArm = 0, forearm = 0, hand = 0;
  float reach = 0.0f;
  float worstVisorError = 0.0f;
  int bindMismatches = 0;
  int visorZeroFrames = 0;
  int visorUpFrames = 0;
  bool blinked[kRiders] = {};
  int eyesShut = 0;
  int reachedFrames = 0;
  int pointingFrames = 0;
  float worstReach = 0.0f;
  float worstPointing = 0.0f;
};

TEST(MorphingRiderTest, VisorsRiseAndFallEyesBlinkAndHandsHoldTheBar) {
  AnimKitSamples::KitScope kit;
  AnimKit::Actor* rider = AnimKitSamples::BuildMorphingSampleRider(false);
  AnimKit::ActorManager* manager = AnimKit::GetActorManager();
  manager->RegisterActor(rider, 0);
  const AnimKitSamples::SampleRiderMotions motions = AnimKitSamples::BuildSampleRiderMotions(rider);
  AnimKit::PMorphMotion* visor = AnimKitSamples::BuildVisorMotion();
  ASSERT_EQ(rider->GetMorphSetup(0)->GetNumMorphTargets(), 2u);

  auto* checker = new FaceChecker(rider);
  MCore::Array<MCore::Matrix> bindGlobals(1);
  rider->CalcBindPoseGlobalMatrices(bindGlobals);
  checker->reach = (bindGlobals[checker->forearm].GetTranslation() - bindGlobals[checker->upperArm].GetTranslation()).Length() +
                   (bindGlobals[checker->hand].GetTranslation() - bindGlobals[checker->forearm].GetTranslation()).Length();
  manager->SetCallBack(checker, true);
  for (int i = 0; i < kRiders; ++i) {
    ActorInstance* r = manager->CreateInstance(rider, 25, true);
    r->SetIsEnabled(true);
    r->SetLocalPosition(Vector3(2.0f * static_cast<float>(i), 0.0f, 0.0f));
    AnimKit::PlayBackInfo ride;
    ride.blendInTime = 0.0f;
    r->GetMotionSystem()->PlayMotion(motions.ride, &ride);
    AnimKit::PlayBackInfo face;
    face.blendInTime = 0.0f;
    face.priorityLevel = 1;
    r->GetMotionSystem()->PlayMotion(visor, &face);
    auto* blinker = new AnimKit::EyeBlinker(r);
    ASSERT_TRUE(blinker->AddMorphTarget("Blink"));
    r->SetEyeBlinker(blinker);
    auto* solver = new TwoLinkIKSolver(r, checker->hand);
    solver->SetBendDirection(Vector3(0, -1, -0.5f));
    solver->SetWeight(1.0f, 0.0f);
    r->AddWorldSpaceController(solver);
  }
  for (int f = 0; f < kFrames; ++f) {
    manager->UpdateActorInstances(kStep);
  }
  // Both motions keep playing: the full-weight morph layer leaves the skeletal one.
  EXPECT_EQ(manager->GetActorInstance(0)->GetMotionSystem()->GetNumMotionInstances(), 2u);
  EXPECT_LT(checker->worstVisorError, 2e-4f);
  EXPECT_GT(checker->visorUpFrames, kRiders * 60);    // about 0.5 s held per 2 s
  EXPECT_GT(checker->visorZeroFrames, kRiders * 60);  // and 0.5 s at rest
  EXPECT_EQ(checker->bindMismatches, 0);              // at weight 0 exactly the bind shape
  for (int i = 0; i < kRiders; ++i) {
    EXPECT_TRUE(checker->blinked[i]) << i;
  }
  EXPECT_GT(checker->eyesShut, 0);
  EXPECT_GT(checker->reachedFrames, kRiders * kFrames / 2);
  EXPECT_GT(checker->pointingFrames, kFrames);
  EXPECT_LT(checker->worstReach, 0.001f);
  EXPECT_LT(checker->worstPointing, 1e-4f);
}

}  // namespace morphing_riders
