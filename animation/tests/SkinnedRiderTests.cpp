// Skinned sample riders through the kit's frame update: 22 riders turn their arms for 300 frames;
// the hands' vertices follow the hand bones with both skinning kinds, mesh bounds refresh on their
// timers, a rider at level 1 skins the coarse body and rays meet the helmet before the head.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mesh/Material.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "support/SampleActors.h"
#include "support/SampleMeshes.h"

// Named: the unity build joins this file with the other end-to-end tests.
namespace skinned_riders {

using AnimKit::ActorInstance;
using AnimKit::Mesh;
using AnimKit::SkinningInfoVertexAttributeLayer;
using MCore::Quaternion;
using MCore::Vector3;

constexpr int kRiders = 22;
// 300 steps of 1/60 s make 5 s.
constexpr int kFrames = 300;
constexpr float kStep = 1.0f / 60.0f;

// The vertices skinned by one bone alone, with their bind positions.
struct RigidPart {
  // Indices into the mesh's vertices; bind[i] belongs to vertices[i].
  std::vector<uint32_t> vertices;
  std::vector<Vector3> bind;
};

// Skinning influences are stored per original vertex, while a vertex split at a UV seam appears
// several times in the mesh. OrgVertexOf leads from the mesh vertex to its influences; the bind
// position is read with the mesh index itself.
RigidPart VerticesOfBoneAlone(const Mesh* mesh, uint16_t bone) {
  RigidPart part;
  const SkinningInfoVertexAttributeLayer* skin = mesh->GetSkinningLayer();
  auto* original = static_cast<const Vector3*>(mesh->FindOriginalVertexData(AnimKit::VertexAttributeLayerAbstractData::TYPE_POSITIONS));
  for (uint32_t v = 0; v < mesh->GetNumVertices(); ++v) {
    const uint32_t o = static_cast<uint32_t>(mesh->OrgVertexOf(v));
    // With a single influence the vertex follows its bone rigidly, so linear and dual-quaternion
    // skinning must agree and one expected matrix serves both.
    if (skin->GetNumInfluences(o) == 1 && skin->GetInfluence(o, 0).nodeNr == bone) {
      part.vertices.push_back(v);
      part.bind.push_back(original[v]);
    }
  }
  return part;
}

// Poses, skins and checks a rider within its own OnUpdate, and gathers maxima and counters that
// the test reads after the last frame.
class Checker : public AnimKit::ActorUpdateCallBack {
 public:
  Checker(AnimKit::Actor* rider, uint16_t hand, uint16_t body) : m_hand(hand), m_body(body) {
    MCore::Array<MCore::Matrix> bind(1);
    rider->CalcBindPoseGlobalMatrices(bind);
    // Takes a bind-pose position into the hand's own frame; it doesn't change, so it is computed
    // once.
    m_invBindHand = bind[hand].Inversed();
    for (uint32_t lod = 0; lod < 2; ++lod) {
      m_meshes[lod] = rider->GetNode(body)->GetLOD(lod).mesh.Get<Mesh>();
      m_parts[lod] = VerticesOfBoneAlone(m_meshes[lod], hand);
    }
    m_upperArm = static_cast<uint32_t>(rider->FindNodeIndexByName("L_UpperArm"));
    m_forearm = static_cast<uint32_t>(rider->FindNodeIndexByName("R_Forearm"));
    // The bind rotations are kept so that each frame's pose is built from them anew. Turning the
    // current rotation instead would add the angles up.
    m_upperBind = rider->GetBindPose()[m_upperArm].rotation;
    m_foreBind = rider->GetBindPose()[m_forearm].rotation;
  }
  void OnUpdateVisibilityFlags(ActorInstance* instance, float) override { instance->SetIsVisible(true); }
  void OnUpdate(ActorInstance* instance, float dt) override {
    // The id shifts the phase, so neighbouring riders hold different poses and a mesh left over
    // from another rider would show as an error. For frame 20 and id 9, t is 1 + 2 = 3.
    const float t = static_cast<float>(frame) * 0.05f + static_cast<float>(instance->GetID() % 7);
    instance->SetLocalRotation(m_upperArm, m_upperBind * Quaternion::FromAxisAngle(Vector3(0, 0, 1), 0.8f * std::sin(t)));
    instance->SetLocalRotation(m_forearm, m_foreBind * Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.6f * std::cos(t)));
    instance->UpdateTransformations(dt, true);
    instance->UpdateMeshDeformers(dt);
    // The riders share the actor's meshes: each is checked right after its own skinning.
    const uint32_t lod = instance->GetLODLevel();
    // Read from left to right: bind position to hand frame, hand frame to world, world to the body
    // node's frame, in which the mesh's vertices are stored. The body's bind matrix doesn't
    // appear, so the formula relies on that node being bound at the identity.
    const MCore::Matrix m = m_invBindHand * instance->GetGlobalMatrix(m_hand) * instance->GetGlobalMatrix(m_body).Inversed();
    const RigidPart& part = m_parts[lod];
    for (size_t i = 0; i < part.vertices.size(); ++i) {
      const Vector3 skinned = AnimKitSamples::Position(m_meshes[lod], part.vertices[i]);
      const float error = (skinned - m.TransformPoint(part.bind[i])).Length();
      worstError = error > worstError ? error : worstError;
      const float moved = (skinned - part.bind[i]).Length();
      furthestMove = moved > furthestMove ? moved : furthestMove;
    }
    // Counts rider updates per level, not vertices: it goes up by one however many vertices were
    // compared.
    ++checkedVertices[lod];
    // A timer at exactly zero is taken as a refresh in this update. Between refreshes the box may
    // lag behind the arms, so it isn't checked then.
    if (instance->GetBoundsUpdateTimer() == 0.0f) {
      ++boundsRefreshes;
      // A fresh box holds every vertex of the mesh just skinned.
      const MCore::Matrix& bodyGlobal = instance->GetGlobalMatrix(m_body);
      // Samples one vertex in 97 to keep the loop short, which is 23 to 29 vertices for the body
      // sizes allowed in the geometry test.
      for (uint32_t v = 0; v < m_meshes[lod]->GetNumVertices(); v += 97) {
        const Vector3 p = bodyGlobal.TransformPoint(AnimKitSamples::Position(m_meshes[lod], v));
        const AnimKit::AABB& b = instance->GetBounds();
        outsideBounds += (p.x < b.min.x - 1e-4f || p.y < b.min.y - 1e-4f || p.z < b.min.z - 1e-4f || p.x > b.max.x + 1e-4f ||
                          p.y > b.max.y + 1e-4f || p.z > b.max.z + 1e-4f)
                             ? 1
                             : 0;
      }
    }
  }
  void OnRender(ActorInstance*, float) override {}

  // Set by the test before each manager update; the arm angles depend on it, not on dt.
  int frame = 0;
  float worstError = 0.0f;
  float furthestMove = 0.0f;
  int checkedVertices[2] = {0, 0};
  int boundsRefreshes = 0;
  int outsideBounds = 0;
  const RigidPart& Part(uint32_t lod) const { return m_parts[lod]; }

 private:
  uint16_t m_hand;
  uint16_t m_body;
  uint32_t m_upperArm;
  uint32_t m_forearm;
  Quaternion m_upperBind;
  Quaternion m_foreBind;
  MCore::Matrix m_invBindHand;
  // Borrowed from the actor, one per level, so the actor has to live as long as the checker is
  // called.
  const Mesh* m_meshes[2];
  RigidPart m_parts[2];
};

// The parameter goes straight to BuildSkinnedSampleRider: false builds linear skinning, true
// dual-quaternion skinning.
class SkinnedRiderTest : public ::testing::TestWithParam<bool> {
 protected:
  AnimKitSamples::KitScope kit;
};

TEST(SampleRiderGeometry, HasItsBodyLevelsHelmetAndBox) {
  AnimKitSamples::KitScope kit;
  const AnimKitSamples::RiderMeshCounts c = AnimKitSamples::GetRiderMeshCounts();
  EXPECT_GT(c.bodyVertices, 2200u);
  EXPECT_LT(c.bodyVertices, 2800u);
  EXPECT_GT(c.bodyOrgVertices, 1600u);
  EXPECT_LT(c.bodyOrgVertices, c.bodyVertices);  // split at the UV seams
  EXPECT_GT(c.coarseVertices, 500u);
  EXPECT_LT(c.coarseVertices, 800u);
  AnimKit::Actor* rider = AnimKitSamples::BuildSkinnedSampleRider(false);
  ASSERT_EQ(rider->GetNumLODLevels(), 2u);
  const Mesh* body = rider->FindNodeByName("Body")->GetLOD(0).mesh.Get<Mesh>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetNumVertices(), c.bodyVertices);
  EXPECT_EQ(body->CalcMaxNumInfluences(), 4u);
  ASSERT_EQ(body->GetNumSubMeshes(), 2u);
  EXPECT_STREQ(rider->GetMaterial(0, body->GetSubMesh(0)->GetMaterial())->GetName(), "Suit");
  EXPECT_STREQ(rider->GetMaterial(0, body->GetSubMesh(1)->GetMaterial())->GetName(), "Helmet");
  for (uint32_t type : {0u, 1u, 2u, 3u, 4u, 5u}) {
    EXPECT_NE(body->FindVertexAttributeLayer(type), nullptr) << type;
  }
  EXPECT_EQ(rider->FindNodeByName("Body")->GetLOD(1).mesh.Get<Mesh>()->GetNumVertices(), c.coarseVertices);
  EXPECT_FALSE(rider->FindNodeByName("Body")->GetLOD(0).collisionMesh.IsEmpty());
  EXPECT_FALSE(rider->FindNodeByName("Head")->GetLOD(0).mesh.IsEmpty());
  EXPECT_TRUE(rider->FindNodeByName("Body")->HasSkinningDeformer(0));
  // This actor was never registered with the manager, so the test deletes it itself; the
  // registered ones below are not deleted by their tests.
  delete rider;
}

TEST_P(SkinnedRiderTest, RidersTurnTheirArmsAndTheHandsVerticesFollowTheHandBone) {
  AnimKit::Actor* rider = AnimKitSamples::BuildSkinnedSampleRider(GetParam());
  AnimKit::ActorManager* manager = AnimKit::GetActorManager();
  manager->RegisterActor(rider, 0);
  const uint16_t hand = static_cast<uint16_t>(rider->FindNodeIndexByName("L_Hand"));
  const uint16_t body = static_cast<uint16_t>(rider->FindNodeIndexByName("Body"));
  auto* checker = new Checker(rider, hand, body);
  // Without vertices the check loop would do nothing and worstError would stay at zero, so both
  // levels must supply enough of them first.
  ASSERT_GT(checker->Part(0).vertices.size(), 50u);
  ASSERT_GT(checker->Part(1).vertices.size(), 10u);
  manager->SetCallBack(checker, true);
  std::vector<ActorInstance*> riders;
  for (int i = 0; i < kRiders; ++i) {
    ActorInstance* r = manager->CreateInstance(rider, 25, true);
    // Without a motion system no motion writes over the rotations set in the callback.
    r->SetMotionSystem(nullptr, true);  // the arms are turned by hand
    r->SetIsEnabled(true);
    r->SetLocalPosition(Vector3(2.0f * static_cast<float>(i), 0.0f, 0.0f));
    r->SetupAutoBoundsUpdate(0.1f, 1, 1);
    riders.push_back(r);
  }
  // One rider at the coarse level among 21 at the fine one makes both meshes get skinned within
  // the same frame.
  riders[5]->SetLODLevel(1);
  ASSERT_EQ(riders[5]->GetLODLevel(), 1u);
  for (int f = 0; f < kFrames; ++f) {
    checker->frame = f;
    manager->UpdateActorInstances(kStep);
  }
  // 21 riders times 300 frames is 6300 updates at level 0, and 300 at level 1: no rider was
  // skipped in a frame.
  EXPECT_EQ(checker->checkedVertices[0], (kRiders - 1) * kFrames);
  EXPECT_EQ(checker->checkedVertices[1], kFrames);
  EXPECT_LT(checker->worstError, 1e-4f);
  // Complements the error limit, which hands that never moved would meet as well.
  EXPECT_GT(checker->furthestMove, 0.2f);  // the hands did swing away from the bind pose
  // Every 0.1 s: about 50 refreshes per rider over 5 s.
  EXPECT_GT(checker->boundsRefreshes, kRiders * 40);
  // For 22 riders the limits are 880 and 1320 around an expected 1100, leaving room for timer
  // rounding against the frame step.
  EXPECT_LT(checker->boundsRefreshes, kRiders * 60);
  EXPECT_EQ(checker->outsideBounds, 0);
  const AnimKit::AABB& box = riders[3]->GetBounds();
  EXPECT_GT(box.min.x, 5.0f);  // placed at x = 6
  EXPECT_LT(box.max.x, 7.0f);
}

TEST_P(SkinnedRiderTest, ARayFromTheFrontMeetsTheHelmetFirst) {
  AnimKit::Actor* rider = AnimKitSamples::BuildSkinnedSampleRider(GetParam());
  AnimKit::ActorManager* manager = AnimKit::GetActorManager();
  manager->RegisterActor(rider, 0);
  ActorInstance* r = manager->CreateInstance(rider, 25, true);
  const uint32_t head = static_cast<uint32_t>(rider->FindNodeIndexByName("Head"));
  // The aim point lies 0.12 along the head node's own y axis, read from the matrices the instance
  // has right after creation, as no frame update runs here.
  const Vector3 centre = r->GetGlobalMatrix(head).TransformPoint(Vector3(0, 0.12f, 0));
  // Runs from 3 units in front on the +z side to 3 behind, so it passes through the whole head.
  const MCore::Ray ray(centre + Vector3(0, 0, 3), centre - Vector3(0, 0, 3));
  // In list order the body comes first; the closest hit is the helmet, 0.2 in front of its centre.
  EXPECT_STREQ(r->IntersectsMesh(0, ray)->GetName(), "Body");
  AnimKit::RayHit hit;
  // Unlike the plain query above, this one compares the distances of the hits, and it fills in the
  // point used below.
  const AnimKit::Node* first = r->IntersectsMeshDetailed(0, ray, hit);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetName(), "Head");
  EXPECT_NEAR(hit.point.z - centre.z, 0.2f, 0.01f);
  EXPECT_STREQ(r->IntersectsCollisionMesh(0, ray)->GetName(), "Body");
}

INSTANTIATE_TEST_SUITE_P(BothKinds, SkinnedRiderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "DualQuaternion" : "Linear"; });

}  // namespace skinned_riders
