// Morph targets: decoding and applying mesh deforms through the morph deformer, transformations on
// the instance, building targets from two actors, and clones of actors that hold them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/MorphSetup.h"
#include "animation/actor/Node.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mesh/Mesh.h"
#include "animation/morph/MorphMeshDeformer.h"
#include "animation/morph/MorphTargetStandard.h"
#include "support/SampleActors.h"
#include "support/SampleMeshes.h"

namespace {

using AnimKit::Actor;
using AnimKit::ActorInstance;
using AnimKit::DeformData;
using AnimKit::Mesh;
using AnimKit::MorphMeshDeformer;
using AnimKit::PMorphTargetStandard;
using AnimKit::Transform;
using AnimKit::VertexDelta;
using AnimKitSamples::Position;
using MCore::Quaternion;
using MCore::Vector3;

void ExpectMorphNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The actor's morph setup of level 0, made when it has none.
AnimKit::MorphSetup* LevelZeroSetup(Actor* actor) {
  if (!actor->GetMorphSetup(0)) {
    actor->SetMorphSetup(0, new AnimKit::MorphSetup());
  }
  return actor->GetMorphSetup(0);
}

VertexDelta MakeDelta(uint32_t vertex, uint16_t px, uint16_t py, uint16_t pz, uint8_t n, uint8_t t) {
  return VertexDelta{{px, py, pz}, {n, n, n}, {t, t, t}, vertex};
}

// A rider with a three-point mesh on "Head" and one standard target "Open" whose deform data the
// test fills; the head mesh's stack holds the morph deformer.
class MorphTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rider = AnimKitSamples::BuildSampleRider();
    AnimKit::GetActorManager()->RegisterActor(rider, 0);
    head = rider->FindNodeByName("Head");
    mesh = AnimKitSamples::PointMesh({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)});
    head->GetLOD(0).mesh.Set(mesh);
    target = PMorphTargetStandard::Create("Open");
    data = DeformData::Create(static_cast<uint32_t>(head->GetNodeIndex()), 0);
    data->minValue = -2.0f;
    data->maxValue = 4.0f;
    target->AddDeformData(data);
    LevelZeroSetup(rider)->AddMorphTarget(target);
    stack = new AnimKit::MeshDeformerStack(mesh);
    stack->AddDeformer(MorphMeshDeformer::Create(mesh));
    head->GetLOD(0).meshDeformerStack.Set(stack);
    rider->ReinitializeDeformers();
    instance = AnimKit::GetActorManager()->CreateInstance(rider, 25, true);
    weight = instance->GetMorphSetupInstance().FindMorphTargetByID(target->GetNameID());
    weight->isInManualMode = true;
  }
  void TearDown() override {
    delete instance;
    delete rider;
  }
  void SetDeltas(const std::vector<VertexDelta>& deltas) {
    data->deltas.Clear();
    for (const VertexDelta& d : deltas) {
      data->deltas.Add(d);
    }
    data->numVerts = static_cast<uint32_t>(deltas.size());
  }
  // One deformer pass at the given weight; the first vertex's position afterwards.
  Vector3 Pass(float w) {
    weight->weight = w;
    instance->UpdateMeshDeformers(0.0f);
    return Position(mesh, 0);
  }

  AnimKitSamples::KitScope kit;
  Actor* rider = nullptr;
  AnimKit::Node* head = nullptr;
  Mesh* mesh = nullptr;
  PMorphTargetStandard* target = nullptr;
  DeformData* data = nullptr;
  AnimKit::MeshDeformerStack* stack = nullptr;
  ActorInstance* instance = nullptr;
  AnimKit::MorphSetupInstance::MorphTarget* weight = nullptr;
};

TEST_F(MorphTargetTest, DeltasDecodeToTheRangeEndsAndScaleWithTheClampedWeight) {
  // Position values 0 and 65535 are the range ends (-2 and 4); normal bytes 0 and 255 are -1 and 1.
  SetDeltas({MakeDelta(0, 0, 65535, 0, 255, 0)});
  EXPECT_EQ(static_cast<MorphMeshDeformer*>(stack->GetDeformer(0))->GetNumEntries(), 1u);
  struct Case {
    float weight;
    float applied;
  };
  for (const Case c : {Case{1.0f, 1.0f}, Case{0.5f, 0.5f}, Case{2.0f, 1.0f}, Case{-0.5f, 0.0f}}) {
    SCOPED_TRACE(c.weight);
    ExpectMorphNear(Pass(c.weight), Vector3(-2.0f, 4.0f, -2.0f) * c.applied);
    ExpectMorphNear(AnimKitSamples::Normal(mesh, 0), Vector3(0, 1, 0) + Vector3(1, 1, 1) * c.applied);
    const MCore::Vector4 t = AnimKitSamples::Tangent(mesh, 0);
    ExpectMorphNear(Vector3(t.x, t.y, t.z), Vector3(1, 0, 0) - Vector3(1, 1, 1) * c.applied);
    EXPECT_EQ(t.w, 1.0f);  // the fourth component is kept
    ExpectMorphNear(Position(mesh, 1), Vector3(1, 0, 0));  // only the named vertex moves
  }
}

TEST_F(MorphTargetTest, ANearZeroWeightCostsOnePassAndThenNothing) {
  SetDeltas({MakeDelta(0, 65535, 65535, 65535, 127, 127)});
  EXPECT_FLOAT_EQ(Pass(0.3f).x, 1.2f);
  // The second pass still applies its tiny weight; the third is skipped (the mesh stays restored).
  EXPECT_FLOAT_EQ(Pass(0.00005f).x, 0.00005f * 4.0f);
  EXPECT_EQ(Pass(0.00005f).x, 0.0f);
  EXPECT_FLOAT_EQ(Pass(0.2f).x, 0.8f);
}

TEST_F(MorphTargetTest, DeltasFromBadFilesAreSkipped) {
  // A vertex number beyond the mesh is skipped, the others still apply.
  SetDeltas({MakeDelta(7, 65535, 65535, 65535, 127, 127), MakeDelta(1, 65535, 65535, 65535, 127, 127)});
  Pass(1.0f);
  ExpectMorphNear(Position(mesh, 1), Vector3(5, 4, 4));
  // More deltas than the mesh has vertices: the whole deform data is skipped.
  SetDeltas(std::vector<VertexDelta>(4, MakeDelta(0, 65535, 0, 0, 127, 127)));
  ExpectMorphNear(Pass(1.0f), Vector3(0, 0, 0));
}

TEST_F(MorphTargetTest, ATargetWithoutAWeightEntryIsNotApplied) {
  SetDeltas({MakeDelta(0, 65535, 65535, 65535, 127, 127)});
  // Added after the instance was made: the instance keeps no weight for it.
  PMorphTargetStandard* late = PMorphTargetStandard::Create("Late");
  DeformData* lateData = data->Clone();
  late->AddDeformData(lateData);
  LevelZeroSetup(rider)->AddMorphTarget(late);
  rider->ReinitializeDeformers();
  ExpectMorphNear(Pass(0.0f), Vector3(0, 0, 0));
  EXPECT_EQ(static_cast<MorphMeshDeformer*>(stack->GetDeformer(0))->GetNumEntries(), 2u);
}

TEST_F(MorphTargetTest, ApplyMovesPositionsAndTurnsFromTheNeutralRotation) {
  const uint32_t neck = static_cast<uint32_t>(rider->FindNodeIndexByName("Neck"));
  const Transform bind = rider->GetBindPose()[neck];
  AnimKit::MorphTransformation tr;
  tr.rotation = (bind.rotation * Quaternion::FromAxisAngle(Vector3(0, 0, 1), 0.8f)).Normalized();
  tr.position = Vector3(0.0f, 0.1f, 0.0f);
  tr.nodeIndex = neck;
  target->AddTransformation(tr);
  EXPECT_TRUE(target->Influences(neck));
  EXPECT_TRUE(target->Influences(static_cast<uint32_t>(head->GetNodeIndex())));
  EXPECT_FALSE(target->Influences(0));

  Transform& local = instance->GetTransformData().GetLocalTransforms()[neck];
  struct Case {
    float rangeMin, rangeMax, weight;
    float angle, lift;  // expected turn about z (radians) and rise
  };
  const Case cases[] = {
      {0.0f, 1.0f, 1.0f, 0.8f, 0.1f},
      {0.0f, 1.0f, 0.5f, 0.4f, 0.05f},  // NLerp of a small angle: close to half of it
      {1.0f, 1.0f, 0.3f, 0.0f, 0.1f},   // empty range: the weight clamps to 1, no turn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    target->SetRangeMin(c.rangeMin);
    target->SetRangeMax(c.rangeMax);
    local = bind;
    target->Apply(instance, c.weight);
    ExpectMorphNear(local.position, bind.position + Vector3(0, c.lift, 0));
    const Quaternion turn = bind.rotation.Conjugate() * local.rotation;
    EXPECT_NEAR(2.0f * std::asin(std::fabs(turn.z)), c.angle, 0.01f);
  }
  // The one-node form adds the scale offset too and leaves other nodes alone.
  target->SetRangeMin(0.0f);
  target->SetRangeMax(1.0f);
  target->GetTransformation(0).scale = Vector3(1, 1, 1);
  Vector3 pos = bind.position;
  Quaternion rot = bind.rotation;
  Vector3 scale(1, 1, 1);
  target->ApplyTransformation(instance, neck, pos, rot, scale, 1.0f);
  ExpectMorphNear(scale, Vector3(2, 2, 2));
  EXPECT_NEAR(std::fabs(rot.Dot(tr.rotation)), 1.0f, 1e-5f);
  Vector3 untouched(5, 5, 5);
  target->ApplyTransformation(instance, 0, untouched, rot, scale, 1.0f);
  ExpectMorphNear(untouched, Vector3(5, 5, 5));
}

TEST_F(MorphTargetTest, ClonedActorsCopyTheirTargetsAndDeformTheirOwnMeshes) {
  SetDeltas({MakeDelta(0, 65535, 65535, 65535, 127, 127)});
  Actor* clone = rider->Clone(Actor::CLONE_ALL);
  PMorphTargetStandard* copied = static_cast<PMorphTargetStandard*>(clone->GetMorphSetup(0)->GetMorphTarget(0));
  ASSERT_NE(copied, target);
  ASSERT_EQ(copied->GetNumDeformDatas(), 1u);
  EXPECT_NE(copied->GetDeformData(0), data);
  EXPECT_EQ(copied->GetDeformData(0)->deltas[0].position[0], 65535);
  // The original's target can go: the clone's deformer finds its own by name.
  rider->GetMorphSetup(0)->RemoveAllMorphTargets(true);
  AnimKit::GetActorManager()->RegisterActor(clone, 0);
  ActorInstance* other = AnimKit::GetActorManager()->CreateInstance(clone, 25, true);
  AnimKit::MorphSetupInstance::MorphTarget* w = other->GetMorphSetupInstance().FindMorphTargetByID(copied->GetNameID());
  w->isInManualMode = true;
  w->weight = 0.5f;
  other->UpdateMeshDeformers(0.0f);
  Mesh* cloneMesh = clone->FindNodeByName("Head")->GetLOD(0).mesh.Get<Mesh>();
  ASSERT_NE(cloneMesh, mesh);
  ExpectMorphNear(Position(cloneMesh, 0), Vector3(2, 2, 2));
  ExpectMorphNear(Pass(1.0f), Vector3(0, 0, 0));  // the original no longer has the target
  delete other;
  delete clone;
}

// Two riders with point meshes on "Head"; the second is the target pose.
class MorphFromPoseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    neutral = AnimKitSamples::BuildSampleRider();
    posed = AnimKitSamples::BuildSampleRider();
    AnimKit::GetActorManager()->RegisterActor(neutral, 0);
  }
  void TearDown() override {
    delete posed;
    delete neutral;
  }
  Mesh* Give(Actor* actor, const std::vector<Vector3>& positions, const std::vector<uint32_t>& org = {}) {
    Mesh* m = AnimKitSamples::PointMesh(positions, org);
    actor->FindNodeByName("Head")->GetLOD(0).mesh.Set(m);
    return m;
  }
  AnimKitSamples::KitScope kit;
  Actor* neutral = nullptr;
  Actor* posed = nullptr;
};

TEST_F(MorphFromPoseTest, IdenticalActorsGiveNoDeformsAndNoTransformations) {
  const std::vector<Vector3> points = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
  Give(neutral, points);
  Give(posed, points);
  PMorphTargetStandard* t = PMorphTargetStandard::Create("Same", true, true, neutral, posed, false);
  EXPECT_EQ(t->GetNumDeformDatas(), 0u);
  EXPECT_EQ(t->GetNumTransformations(), 0u);
  EXPECT_TRUE(neutral->FindNodeByName("Head")->GetLOD(0).meshDeformerStack.IsEmpty());
  delete t;
}

TEST_F(MorphFromPoseTest, MovingVerticesAreEncodedOverTheirWidenedRange) {
  Mesh* base = Give(neutral, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)});
  // Vertex 1 stays; the others move by offsets between 0.2 and 0.5.
  Give(posed, {Vector3(0.2f, 0.3f, 0.5f), Vector3(1, 0, 0), Vector3(0.4f, 1.2f, 0.3f), Vector3(0.25f, 0.45f, 1.35f)});
  const uint32_t neck = static_cast<uint32_t>(neutral->FindNodeIndexByName("Neck"));
  Transform turned = posed->GetBindPose()[neck];
  turned.rotation = (turned.rotation * Quaternion::FromAxisAngle(Vector3(1, 0, 0), 0.5f)).Normalized();
  turned.position += Vector3(0, 0.05f, 0);
  posed->SetBindTransform(neck, turned);
  PMorphTargetStandard* t = PMorphTargetStandard::Create("Moved", true, true, neutral, posed, false);
  LevelZeroSetup(neutral)->AddMorphTarget(t);

  ASSERT_EQ(t->GetNumDeformDatas(), 1u);
  const DeformData* d = t->GetDeformData(0);
  EXPECT_EQ(d->nodeIndex, static_cast<uint32_t>(neutral->FindNodeIndexByName("Head")));
  EXPECT_FLOAT_EQ(d->minValue, 0.2f);  // min kept, max widened to 1
  EXPECT_FLOAT_EQ(d->maxValue, 1.0f);
  ASSERT_EQ(d->numVerts, 3u);
  EXPECT_EQ(d->deltas[0].vertexNumber, 0u);
  EXPECT_EQ(d->deltas[1].vertexNumber, 2u);
  EXPECT_EQ(d->deltas[2].vertexNumber, 3u);
  ExpectMorphNear(d->DecodePosition(d->deltas[1]), Vector3(0.4f, 0.2f, 0.3f), 2e-5f);
  EXPECT_EQ(d->deltas[1].normal[1], 127);  // equal normals: (0 + 1) x 127
  EXPECT_EQ(d->deltas[1].tangent[0], 127);

  ASSERT_EQ(t->GetNumTransformations(), 1u);
  EXPECT_EQ(t->GetTransformation(0).nodeIndex, neck);
  ExpectMorphNear(t->GetTransformation(0).position, Vector3(0, 0.05f, 0));

  // The head mesh got a stack with the morph deformer in front; at weight 1 the base mesh becomes
  // the target shape.
  AnimKit::MeshDeformerStack* stack = neutral->FindNodeByName("Head")->GetLOD(0).meshDeformerStack.Get<AnimKit::MeshDeformerStack>();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->GetDeformer(0)->GetType(), MorphMeshDeformer::TYPE_ID);
  ActorInstance* instance = AnimKit::GetActorManager()->CreateInstance(neutral, 25, true);
  auto* w = instance->GetMorphSetupInstance().FindMorphTargetByID(t->GetNameID());
  w->isInManualMode = true;
  w->weight = 1.0f;
  instance->UpdateMeshDeformers(0.0f);
  ExpectMorphNear(Position(base, 2), Vector3(0.4f, 1.2f, 0.3f), 3e-5f);
  ExpectMorphNear(Position(base, 1), Vector3(1, 0, 0));
  delete instance;
}

TEST_F(MorphFromPoseTest, MeshesOfDifferentOriginalCountsAreSkippedWithAnError) {
  Give(neutral, {Vector3(0, 0, 0), Vector3(1, 0, 0)});
  Give(posed, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 2, 2)});
  PMorphTargetStandard* t = PMorphTargetStandard::Create("Bad", false, true, neutral, posed, true);
  posed = nullptr;  // deleted by the target's set-up
  EXPECT_EQ(t->GetNumDeformDatas(), 0u);
  EXPECT_EQ(kit.CountContaining("Number of original vertices from base mesh (2 org verts) differs"), 1u);
  delete t;
}

TEST_F(MorphFromPoseTest, SplitVerticesTakeTheFirstTargetVertexWhenTheCountsDiffer) {
  // Neutral: two vertices of original vertex 0; target: one. The warning is logged and both
  // neutral vertices move to the target's single vertex.
  Mesh* base = Give(neutral, {Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 1, 1)}, {0, 0, 1});
  Give(posed, {Vector3(0, 2, 0), Vector3(1, 1, 1)}, {0, 1});
  PMorphTargetStandard* t = PMorphTargetStandard::Create("Split", false, true, neutral, posed, false);
  LevelZeroSetup(neutral)->AddMorphTarget(t);
  EXPECT_EQ(kit.CountContaining("This can lead to some visual shading errors."), 1u);
  ASSERT_EQ(t->GetNumDeformDatas(), 1u);
  EXPECT_EQ(t->GetDeformData(0)->numVerts, 2u);
  ActorInstance* instance = AnimKit::GetActorManager()->CreateInstance(neutral, 25, true);
  auto* w = instance->GetMorphSetupInstance().FindMorphTargetByID(t->GetNameID());
  w->isInManualMode = true;
  w->weight = 1.0f;
  instance->UpdateMeshDeformers(0.0f);
  ExpectMorphNear(Position(base, 0), Vector3(0, 2, 0), 1e-4f);
  ExpectMorphNear(Position(base, 1), Vector3(0, 2, 0), 1e-4f);
  delete instance;
}

}  // namespace
