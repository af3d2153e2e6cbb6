// Generated levels in use: the morphing sample rider gets levels at 50% and 20% detail, riders on
// those levels ride "Ride" with the visor motion, and their reduced bodies and heads deform as the
// full ones do: hand vertices follow the hand bone and the visor rises with its weight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/MorphSetup.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/lod/LODGenerator.h"
#include "animation/mcore/Core.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/morph/MorphTargetStandard.h"
#include "animation/motion/MotionLayerSystem.h"
#include "support/SampleActors.h"
#include "support/SampleMeshes.h"
#include "support/SampleMotions.h"

namespace lod_ride {

using AnimKit::ActorInstance;
using AnimKit::Mesh;
using MCore::Vector3;

// Both levels get this many riders, so 8 instances run in all, and with 150 frames each level
// should count 4 * 150 = 600 updates.
constexpr int kRidersPerLevel = 4;
constexpr int kFrames = 150;
// 150 steps of 1/60 s play 2.5 seconds of the motions.
constexpr float kStep = 1.0f / 60.0f;

// Returns the undeformed positions kept beside the deformed ones. The memory belongs to the mesh,
// so the pointer is good only as long as the mesh is.
const Vector3* OriginalPositions(const Mesh* mesh) {
  return static_cast<const Vector3*>(mesh->FindOriginalVertexData(AnimKit::VertexAttributeLayerAbstractData::TYPE_POSITIONS));
}

// Updates each rider itself and measures the result in the same call. Riders on one level share
// the meshes held by the actor, so the deformed vertices belong to a given rider only until the
// next one on that level is deformed; measuring after the whole frame would see just the last
// rider.
class LevelChecker : public AnimKit::ActorUpdateCallBack {
 public:
  // Levels 1 and 2 must already hold body and head meshes, as their pointers are used here without
  // a check. The full head is read only during construction.
  LevelChecker(AnimKit::Actor* rider, const Mesh* fullHead) {
    hand = static_cast<uint32_t>(rider->FindNodeIndexByName("L_Hand"));
    body = static_cast<uint32_t>(rider->FindNodeIndexByName("Body"));
    const uint32_t head = static_cast<uint32_t>(rider->FindNodeIndexByName("Head"));
    visorId = static_cast<uint32_t>(MCore::GenerateStringId("VisorUp"));
    MCore::Array<MCore::Matrix> bind(1);
    rider->CalcBindPoseGlobalMatrices(bind);
    // Takes a bind-pose point into the hand's own space, the first half of the rigid prediction
    // made in OnUpdate.
    invBindHand = bind[hand].Inversed();
    // The full head's visor points, to find them again on the reduced heads.
    const AnimKitSamples::RiderFaceLayout layout = AnimKitSamples::GetRiderFaceLayout();
    const Vector3* full = OriginalPositions(fullHead);
    for (uint32_t lod = 1; lod <= 2; ++lod) {
      Level& l = levels[lod];
      l.body = rider->GetNode(body)->GetLOD(lod).mesh.Get<Mesh>();
      l.head = rider->GetNode(head)->GetLOD(lod).mesh.Get<Mesh>();
      const auto* skin = l.body->GetSkinningLayer();
      const Vector3* bodyBind = OriginalPositions(l.body);
      // The face targets also move some body vertices: those are left out of the rigid check.
      std::vector<bool> morphed(l.body->GetNumVertices(), false);
      const AnimKit::MorphSetup* setup = rider->GetMorphSetup(lod);
      // A level without a morph setup skips the loop and leaves every body vertex unmarked.
      for (uint32_t t = 0; setup && t < setup->GetNumMorphTargets(); ++t) {
        const auto* target = static_cast<const AnimKit::PMorphTargetStandard*>(setup->GetMorphTarget(t));
        for (uint32_t d = 0; d < target->GetNumDeformDatas(); ++d) {
          // Vertex numbers in a delta count within the mesh of that node, so deltas for other
          // nodes, such as the head, must not mark body vertices.
          if (target->GetDeformData(d)->nodeIndex == body) {
            for (const AnimKit::VertexDelta& delta : target->GetDeformData(d)->deltas) {
              if (delta.vertexNumber < morphed.size()) {
                morphed[delta.vertexNumber] = true;
              }
            }
          }
        }
      }
      for (uint32_t v = 0; v < l.body->GetNumVertices(); ++v) {
        // Influences are stored per original vertex while positions are stored per split vertex,
        // so the number has to be mapped before the skin is asked.
        const uint32_t o = static_cast<uint32_t>(l.body->OrgVertexOf(v));
        // With the hand as the sole influence, one matrix predicts where the vertex goes. Blended
        // vertices would need the whole weighted sum.
        if (!morphed[v] && skin->GetNumInfluences(o) == 1 && skin->GetInfluence(o, 0).nodeNr == hand) {
          l.handVertices.push_back(v);
          l.handBind.push_back(bodyBind[v]);
        }
      }
      const Vector3* reduced = OriginalPositions(l.head);
      for (uint32_t v = 0; v < l.head->GetNumVertices(); ++v) {
        for (uint32_t f = layout.visorFirst; f < layout.visorFirst + layout.visorCount; ++f) {
          // The exact comparison picks only points the reduction left in place; a vertex that was
          // moved matches nothing and is not checked. The break lists a vertex once even when
          // several visor points of the full head coincide.
          if (reduced[v] == full[f]) {
            l.visorVertices.push_back(v);
            l.visorBind.push_back(reduced[v]);
            break;
          }
        }
      }
    }
  }
  void OnUpdateVisibilityFlags(ActorInstance* instance, float) override { instance->SetIsVisible(true); }
  void OnUpdate(ActorInstance* instance, float dt) override {
    // The order matters: the deformers skin with the matrices computed here, and the checks below
    // read what the deformers wrote.
    instance->UpdateTransformations(dt, true);
    instance->UpdateMeshDeformers(dt);
    const uint32_t lod = instance->GetLODLevel();
    // Only levels 1 and 2 were filled in by the constructor, and the test also keeps the index
    // inside the array.
    if (lod < 1 || lod > 2) {
      return;
    }
    Level& l = levels[lod];
    ++l.frames;
    // Read from left to right: bind pose to hand space, hand space to the world, then the world
    // back into the body node's space, where the mesh vertices lie. The last factor cancels the
    // rider's own place in the world.
    const MCore::Matrix m = invBindHand * instance->GetGlobalMatrix(hand) * instance->GetGlobalMatrix(body).Inversed();
    for (size_t i = 0; i < l.handVertices.size(); ++i) {
      const Vector3 p = AnimKitSamples::Position(l.body, l.handVertices[i]);
      l.worstSkin = std::max(l.worstSkin, (p - m.TransformPoint(l.handBind[i])).Length());
      // Distance from the bind pose, kept so that a mesh that was not deformed at all cannot pass
      // unnoticed.
      l.furthestHand = std::max(l.furthestHand, (p - l.handBind[i]).Length());
    }
    const float visor = instance->GetMorphSetupInstance().FindMorphTargetByID(visorId)->weight;
    l.visorUpFrames += visor > 0.99f ? 1 : 0;
    for (size_t i = 0; i < l.visorVertices.size(); ++i) {
      const Vector3 p = AnimKitSamples::Position(l.head, l.visorVertices[i]);
      // The expected point moves linearly with the weight: at 0.5 it lies halfway between its bind
      // position and the fully raised one.
      const Vector3 expected = l.visorBind[i] + (AnimKitSamples::RaiseVisor(l.visorBind[i], false) - l.visorBind[i]) * visor;
      l.worstVisor = std::max(l.worstVisor, (p - expected).Length());
      l.furthestVisor = std::max(l.furthestVisor, (p - l.visorBind[i]).Length());
    }
  }
  void OnRender(ActorInstance*, float) override {}

  // Results gathered over all riders and frames of one level. The meshes are borrowed from the
  // actor; each bind list runs parallel to its vertex list, so the same index must be used in
  // both.
  struct Level {
    const Mesh* body = nullptr;
    const Mesh* head = nullptr;
    std::vector<uint32_t> handVertices;
    std::vector<Vector3> handBind;
    std::vector<uint32_t> visorVertices;
    std::vector<Vector3> visorBind;
    int frames = 0;
    int visorUpFrames = 0;
    float worstSkin = 0.0f;
    float furthestHand = 0.0f;
    float worstVisor = 0.0f;
    float furthestVisor = 0.0f;
  };
  // Indexed directly by level number, which leaves entry 0 unfilled.
  Level levels[3];
  uint32_t hand = 0;
  uint32_t body = 0;
  uint32_t visorId = 0;
  MCore::Matrix invBindHand;
};

TEST(LODRideTest, RidersOnGeneratedLevelsRideSkinAndRaiseTheirVisors) {
  // Declared first, so it is destroyed after the other locals of the test.
  AnimKitSamples::KitScope kit;
  AnimKit::Actor* rider = AnimKitSamples::BuildMorphingSampleRider(false);
  AnimKit::ActorManager* manager = AnimKit::GetActorManager();
  manager->RegisterActor(rider, 0);
  const Mesh* fullBody = rider->FindNodeByName("Body")->GetLOD(0).mesh.Get<Mesh>();
  const Mesh* fullHead = rider->FindNodeByName("Head")->GetLOD(0).mesh.Get<Mesh>();

  AnimKit::LODGenerator* generator = AnimKit::GetAnimKitManager()->GetLODGenerator();
  AnimKit::LODGeneratorInitSettings init;
  init.keepBordersLast = true;  // keeps the visor's rim
  generator->Init(rider, init);
  AnimKit::LODGeneratorGenerateSettings settings;
  settings.detailPercentage = 50.0f;
  settings.recalcNormals = true;
  generator->GenerateMesh(settings);
  // The 50% mesh takes the place of level 1 and the 20% mesh is appended after it, which brings
  // the count to 3.
  generator->ReplaceLODLevel(rider, 1);
  settings.detailPercentage = 20.0f;
  generator->GenerateMesh(settings);
  generator->AddToActor(rider);
  ASSERT_EQ(rider->GetNumLODLevels(), 3u);
  generator->Release();  // the levels keep their share of the generated meshes

  const Mesh* half = rider->FindNodeByName("Body")->GetLOD(1).mesh.Get<Mesh>();
  const Mesh* fifth = rider->FindNodeByName("Body")->GetLOD(2).mesh.Get<Mesh>();
  ASSERT_NE(half, nullptr);
  ASSERT_NE(fifth, nullptr);
  EXPECT_LT(half->GetNumTriangles(), fullBody->GetNumTriangles());
  EXPECT_LT(fifth->GetNumTriangles(), half->GetNumTriangles());
  ASSERT_NE(rider->GetMorphSetup(1), nullptr);
  ASSERT_NE(rider->GetMorphSetup(2), nullptr);

  const AnimKitSamples::SampleRiderMotions motions = AnimKitSamples::BuildSampleRiderMotions(rider);
  AnimKit::PMorphMotion* visor = AnimKitSamples::BuildVisorMotion();
  // Built only now because the constructor looks up the finished levels, their morph setups and
  // the full head.
  auto* checker = new LevelChecker(rider, fullHead);
  for (uint32_t lod = 1; lod <= 2; ++lod) {
    // The checks per vertex loop over these lists, so empty lists would let them pass without
    // testing anything.
    ASSERT_GT(checker->levels[lod].handVertices.size(), 5u) << lod;
    ASSERT_GT(checker->levels[lod].visorVertices.size(), 3u) << lod;
  }
  manager->SetCallBack(checker, true);
  std::vector<ActorInstance*> riders;
  for (int i = 0; i < 2 * kRidersPerLevel; ++i) {
    ActorInstance* r = manager->CreateInstance(rider, 25, true);
    r->SetIsEnabled(true);
    r->SetLocalPosition(Vector3(2.0f * static_cast<float>(i), 0.0f, 0.0f));
    // Riders 0 to 3 use level 1 and riders 4 to 7 use level 2.
    r->SetLODLevel(i < kRidersPerLevel ? 1u : 2u);
    AnimKit::PlayBackInfo ride;
    ride.blendInTime = 0.0f;
    r->GetMotionSystem()->PlayMotion(motions.ride, &ride);
    AnimKit::PlayBackInfo face;
    face.blendInTime = 0.0f;
    face.priorityLevel = 1;
    r->GetMotionSystem()->PlayMotion(visor, &face);
    riders.push_back(r);
  }
  for (int f = 0; f < kFrames; ++f) {
    manager->UpdateActorInstances(kStep);
  }
  for (uint32_t lod = 1; lod <= 2; ++lod) {
    SCOPED_TRACE(lod);
    const LevelChecker::Level& l = checker->levels[lod];
    // Equality shows that each step updated every rider once and that none left its level.
    EXPECT_EQ(l.frames, kRidersPerLevel * kFrames);
    // The error limit is paired with a least movement on the next line: small errors alone would
    // also come from a mesh that stands still.
    EXPECT_LT(l.worstSkin, 1e-4f);
    EXPECT_GT(l.furthestHand, 0.05f) << "the ride moves the hands";
    // Requires at least one frame with the weight above 0.99, so the visor formula is also tested
    // near its full range.
    EXPECT_GT(l.visorUpFrames, 0);
    EXPECT_LT(l.worstVisor, 2e-4f);
    EXPECT_GT(l.furthestVisor, 0.01f) << "the visor rose";
  }
  // Every rider still plays the ride and the visor motion.
  for (ActorInstance* r : riders) {
    EXPECT_EQ(r->GetMotionSystem()->GetNumMotionInstances(), 2u);
  }
}

}  // namespace lod_ride
