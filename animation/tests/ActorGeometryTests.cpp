// Actor geometry: levels of detail added, inserted, removed and copied between actors, influences
// moved off switched-off nodes, clones that copy or share meshes and materials, node boxes, mesh
// totals, bind poses without rotations and the instance's own materials.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/OBB.h"
#include "animation/mesh/Material.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/mesh/SkinDeformers.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "support/SampleActors.h"
#include "support/SampleMeshes.h"

namespace {

using AnimKit::Actor;
using AnimKit::Mesh;
using AnimKit::MeshDeformerStack;
using AnimKit::Node;
using AnimKit::SharedObjectHandle;
using AnimKit::SkinningInfoVertexAttributeLayer;
using AnimKit::Transform;
using AnimKitSamples::ProbeDeformer;
using AnimKitSamples::SkinnedMesh;
using MCore::Quaternion;
using MCore::Vector3;

// Root -> Arm -> Hand -> Finger, and a second root "Other".
Actor* BuildArm(const char* name) {
  Actor* actor = new Actor(name);
  actor->SetFileName("Arm.actor");
  const char* names[] = {"Root", "Arm", "Hand", "Finger", "Other"};
  const int32_t parents[] = {-1, 0, 1, 2, -1};
  for (int i = 0; i < 5; ++i) {
    Node* node = new Node(names[i], actor);
    node->SetParentIndex(parents[i]);
    // AddNode returns the index that the bind transform needs. Indices follow the list, Root 0 to
    // Other 4, and the influences in the tests refer to them. Each node but Root sits 1 along x
    // from its parent, which puts Arm, Hand and Finger at x = 1, 2 and 3 in bind pose.
    actor->SetBindTransform(actor->AddNode(node), Transform(Vector3(i == 0 ? 0.0f : 1.0f, 0, 0), Quaternion()));
  }
  actor->PostCreateInit(false, false, false);
  return actor;
}

// A skinned mesh with a stack holding a morph-type probe and a linear skinning deformer.
Mesh* PutSkinnedMesh(Node* node, uint32_t lod, const std::vector<std::vector<std::pair<uint16_t, float>>>& influences) {
  // The outer list has one entry per vertex, each holding pairs of node index and weight. The mesh
  // is released from its smart pointer because the node's handle takes it over below; the returned
  // pointer is for looking at it.
  Mesh* mesh = SkinnedMesh(influences).release();
  mesh->AddSubMesh(new AnimKit::SubMesh(mesh, 0, 0, mesh->GetNumVertices(), 0, 0, 0));
  auto* stack = new MeshDeformerStack(mesh);
  // The probe goes in first, and the tests fetch it again as deformer 0.
  stack->AddDeformer(new ProbeDeformer(mesh, 2));
  stack->AddDeformer(new AnimKit::SoftSkinDeformer(mesh));
  node->GetLOD(lod).mesh.Set(mesh);
  node->GetLOD(lod).meshDeformerStack.Set(stack);
  return mesh;
}

SharedObjectHandle MaterialHandle(const char* name) {
  // The handle is created for the base type Material, the type the tests later ask for with Get.
  return SharedObjectHandle::Create<AnimKit::Material>(new AnimKit::StandardMaterial(name));
}

class ActorGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override { arm = BuildArm("Arm"); }
  void TearDown() override { delete arm; }
  Node* NodeOf(const char* name) const { return arm->FindNodeByName(name); }

  // As a member, the kit is set up before SetUp runs and torn down after TearDown, so the actor is
  // created and deleted while the kit is up.
  AnimKitSamples::KitScope kit;
  Actor* arm = nullptr;
};

TEST_F(ActorGeometryTest, LevelsAreAddedInsertedAndRemovedOnEveryNodeAndList) {
  Mesh* mesh = PutSkinnedMesh(NodeOf("Root"), 0, {{{1, 1.0f}}});
  arm->AddMaterial(0, MaterialHandle("Skin"));
  // Adding with true copies the last level: the mesh and the material are shared, while the
  // deformer stack is a separate copy with the same number of deformers.
  arm->AddLODLevel(true);
  ASSERT_EQ(arm->GetNumLODLevels(), 2u);
  const Node::LODSlot& copied = NodeOf("Root")->GetLOD(1);
  EXPECT_EQ(copied.mesh.Get<Mesh>(), mesh);  // shared
  ASSERT_NE(copied.meshDeformerStack.Get<MeshDeformerStack>(), nullptr);
  EXPECT_NE(copied.meshDeformerStack.Get<MeshDeformerStack>(), NodeOf("Root")->GetLOD(0).meshDeformerStack.Get<MeshDeformerStack>());
  EXPECT_EQ(copied.meshDeformerStack.Get<MeshDeformerStack>()->GetNumDeformers(), 2u);
  ASSERT_EQ(arm->GetNumMaterials(1), 1u);
  EXPECT_EQ(arm->GetMaterialHandle(1, 0), arm->GetMaterialHandle(0, 0));

  // The new level is empty and pushes the copy from place 1 to place 2. The reference taken above
  // is not used after this, since place 1 now means another level.
  arm->InsertLODLevel(1);
  EXPECT_EQ(arm->GetNumLODLevels(), 3u);
  EXPECT_TRUE(NodeOf("Root")->GetLOD(1).mesh.IsEmpty());
  EXPECT_EQ(NodeOf("Root")->GetLOD(2).mesh.Get<Mesh>(), mesh);
  EXPECT_EQ(arm->GetNumMaterials(1), 0u);
  EXPECT_EQ(arm->GetNumMaterials(2), 1u);
  arm->AddLODLevel(false);
  EXPECT_EQ(NodeOf("Arm")->GetNumLODLevels(), 4u);
  // Levels 0 and 1 remain of the four: the original and the empty one inserted above.
  arm->RemoveAllLODLevelsAboveOne();
  EXPECT_EQ(arm->GetNumLODLevels(), 2u);
  EXPECT_EQ(NodeOf("Finger")->GetNumLODLevels(), 2u);
  // Level 1 moves down to 0, so Root now shows the inserted empty level and no longer has a mesh
  // there.
  arm->RemoveLODLevel(0);
  EXPECT_EQ(arm->GetNumLODLevels(), 1u);
  EXPECT_TRUE(NodeOf("Root")->GetLOD(0).mesh.IsEmpty());
  arm->RemoveAllLODLevelsAboveOne();  // one level: nothing happens
  EXPECT_EQ(arm->GetNumLODLevels(), 1u);
}

TEST_F(ActorGeometryTest, CopyingALevelMatchesNodesByName) {
  Actor* source = BuildArm("Source");
  Mesh* mesh = PutSkinnedMesh(source->FindNodeByName("Hand"), 0, {{{2, 1.0f}}});
  source->AddMaterial(0, MaterialHandle("Glove"));
  // Clears bit 0, which switches Hand off at level 0 of the source. Copying that level to level 1
  // of the arm has to move the bit along, so Hand goes off at level 1 and stays on at level 0.
  source->FindNodeByName("Hand")->SetSkeletalLODMask(0xFFFFFFFEu);
  arm->AddLODLevel(false);
  // The last argument is false because the source is still compared with below and is deleted by
  // the test itself.
  arm->CopyLODLevel(source, 0, 1, true, false);
  const Node::LODSlot& slot = NodeOf("Hand")->GetLOD(1);
  EXPECT_EQ(slot.mesh.Get<Mesh>(), mesh);
  // One reference from the source's slot and one from the arm's.
  EXPECT_EQ(slot.mesh.GetRefCount(), 2u);
  ASSERT_NE(slot.meshDeformerStack.Get<MeshDeformerStack>(), nullptr);
  EXPECT_NE(slot.meshDeformerStack.Get<MeshDeformerStack>(), source->FindNodeByName("Hand")->GetLOD(0).meshDeformerStack.Get<MeshDeformerStack>());
  EXPECT_FALSE(NodeOf("Hand")->IsEnabledInSkeletalLOD(1));  // bit 0 of the source's mask
  EXPECT_TRUE(NodeOf("Hand")->IsEnabledInSkeletalLOD(0));
  ASSERT_EQ(arm->GetNumMaterials(1), 1u);
  EXPECT_EQ(arm->GetMaterialHandle(1, 0), source->GetMaterialHandle(0, 0));

  // From an actor whose names match nothing, every entry of the level ends up empty.
  Actor* stranger = new Actor("Stranger");
  Node* n = new Node("Elsewhere", stranger);
  stranger->AddNode(n);
  stranger->PostCreateInit(false, false, false);
  // With true as the last argument the call deletes the stranger, so the test must not delete it
  // again.
  arm->CopyLODLevel(stranger, 0, 1, false, true);  // and deletes it
  for (uint32_t i = 0; i < arm->GetNumNodes(); ++i) {
    const Node::LODSlot& s = arm->GetNode(i)->GetLOD(1);
    EXPECT_TRUE(s.mesh.IsEmpty() && s.collisionMesh.IsEmpty() && s.meshDeformerStack.IsEmpty() && s.collisionMeshDeformerStack.IsEmpty());
  }
  EXPECT_EQ(arm->GetNumMaterials(1), 0u);
  delete source;
}

TEST_F(ActorGeometryTest, InfluencesOnSwitchedOffNodesMoveToTheNearestEnabledAncestor) {
  // At level 1 Hand and Finger are off; Other (a root) is off with no parent at all.
  NodeOf("Hand")->SetSkeletalLODMask(0xFFFFFFFDu);
  // The mask 0xFFFFFFFD has bit 1 cleared, so these nodes are off at level 1 and on at the others.
  NodeOf("Finger")->SetSkeletalLODMask(0xFFFFFFFDu);
  NodeOf("Other")->SetSkeletalLODMask(0xFFFFFFFDu);
  arm->AddLODLevel(false);
  // Vertex 0: Finger and Hand (both collapse onto Arm); vertex 1: Arm and Finger; vertex 2: Other.
  Mesh* mesh = PutSkinnedMesh(NodeOf("Root"), 1, {{{3, 0.7f}, {2, 0.3f}}, {{1, 0.5f}, {3, 0.5f}}, {{4, 1.0f}}});
  arm->MakeGeomLODsCompatibleWithSkeletalLODs();
  const SkinningInfoVertexAttributeLayer* skin = mesh->GetSkinningLayer();
  // Finger and Hand both end at Arm, and the two entries are merged into one: 0.7 + 0.3 gives a
  // weight of 1. In vertex 1 the moved Finger weight joins the Arm entry already there.
  ASSERT_EQ(skin->GetNumInfluences(0), 1u);
  EXPECT_EQ(skin->GetInfluence(0, 0).nodeNr, 1);
  EXPECT_FLOAT_EQ(skin->GetInfluence(0, 0).weight, 1.0f);
  ASSERT_EQ(skin->GetNumInfluences(1), 1u);
  EXPECT_EQ(skin->GetInfluence(1, 0).nodeNr, 1);
  EXPECT_EQ(skin->GetInfluence(2, 0).nodeNr, 4);  // kept, with a warning
  // The message names Root, the node that carries the mesh, not Other, whose influence could not
  // be moved. The actor appears by its file name, set in BuildArm.
  EXPECT_EQ(kit.CountContaining("Failed to find an enabled parent for node 'Root' in skeletal LOD 1 of actor 'Arm.actor'"), 1u);
  const MCore::Array<uint32_t>& bones = mesh->GetSubMesh(0)->GetBones();
  // The submesh's bone list has to follow the changed influences: Arm is in, the still-used Other
  // remains and Finger is gone.
  EXPECT_TRUE(bones.Contains(1) && bones.Contains(4) && !bones.Contains(3));
  auto* probe = static_cast<ProbeDeformer*>(NodeOf("Root")->GetLOD(1).meshDeformerStack.Get<MeshDeformerStack>()->GetDeformer(0));
  // The deformers are reinitialised exactly once after the change.
  EXPECT_EQ(probe->reinits, 1);

  MCore::Array<uint8_t> flags(1);
  arm->FindSkinnedNodesDisabledInSkeletalLOD(flags, 1, 1);
  ASSERT_EQ(flags.GetLength(), 5u);
  EXPECT_EQ(flags[4], 1);  // only Other still skins while off
  // Hand and Finger are off too, but no vertex refers to them any more.
  EXPECT_EQ(flags[1] + flags[2] + flags[3], 0);
}

TEST_F(ActorGeometryTest, ClonesCopyOrShareMeshesAndMaterials) {
  Mesh* mesh = PutSkinnedMesh(NodeOf("Root"), 0, {{{1, 1.0f}}});
  Mesh* collision = SkinnedMesh({{}}).release();
  NodeOf("Arm")->GetLOD(0).collisionMesh.Set(collision);
  NodeOf("Arm")->GetLOD(0).collisionMeshDeformerStack.Set(new MeshDeformerStack(collision));
  arm->AddMaterial(0, MaterialHandle("Skin"));

  std::unique_ptr<Actor> deep(arm->Clone(Actor::CLONE_ALL));
  // With everything copied, the clone does not depend on the source actor.
  EXPECT_EQ(deep->GetNumDependencies(), 0u);
  const Node::LODSlot& root = deep->FindNodeByName("Root")->GetLOD(0);
  ASSERT_NE(root.mesh.Get<Mesh>(), nullptr);
  EXPECT_NE(root.mesh.Get<Mesh>(), mesh);
  // The copied stack has to work on the copied mesh, otherwise deforming the clone would change
  // the source's vertices.
  EXPECT_EQ(root.meshDeformerStack.Get<MeshDeformerStack>()->GetMesh(), root.mesh.Get<Mesh>());
  EXPECT_EQ(root.meshDeformerStack.Get<MeshDeformerStack>()->GetNumDeformers(), 2u);
  const Node::LODSlot& armSlot = deep->FindNodeByName("Arm")->GetLOD(0);
  EXPECT_NE(armSlot.collisionMesh.Get<Mesh>(), collision);
  EXPECT_EQ(armSlot.collisionMeshDeformerStack.Get<MeshDeformerStack>()->GetMesh(), armSlot.collisionMesh.Get<Mesh>());
  EXPECT_NE(deep->GetMaterial(0, 0), arm->GetMaterial(0, 0));
  EXPECT_STREQ(deep->GetMaterial(0, 0)->GetName(), "Skin");

  // With no flags the clone shares meshes and materials, goes without deformer stacks and lists
  // the source as a dependency. The local pointers are destroyed before TearDown deletes the arm,
  // so the clone goes before the actor it depends on.
  std::unique_ptr<Actor> shallow(arm->Clone(0));
  EXPECT_EQ(shallow->FindNodeByName("Root")->GetLOD(0).mesh.Get<Mesh>(), mesh);
  EXPECT_TRUE(shallow->FindNodeByName("Root")->GetLOD(0).meshDeformerStack.IsEmpty());
  EXPECT_EQ(shallow->FindNodeByName("Arm")->GetLOD(0).collisionMesh.Get<Mesh>(), collision);
  EXPECT_EQ(shallow->GetMaterial(0, 0), arm->GetMaterial(0, 0));
  EXPECT_EQ(shallow->GetDependency(0).type, Actor::DEPENDENCY_MESHES);
}

TEST_F(ActorGeometryTest, NodeBoxesFitOwnRigidMeshesOrTheVerticesABoneMoves) {
  // Root carries a skinned mesh: vertices at x = 1 (Arm twice), x = 2 (Hand), x = 3 (Arm and Hand).
  Mesh* mesh = PutSkinnedMesh(NodeOf("Root"), 0, {{{1, 0.5f}, {1, 0.5f}}, {{2, 1.0f}}, {{1, 0.5f}, {2, 0.5f}}});
  auto* p = static_cast<Vector3*>(mesh->FindVertexData(AnimKit::VertexAttributeLayerAbstractData::TYPE_POSITIONS));
  p[0] = Vector3(1, 0, 0);
  p[1] = Vector3(2, 0.5f, 0);
  p[2] = Vector3(3, 0, 0.25f);
  NodeOf("Root")->CalcOBB(0, MCore::Matrix());
  EXPECT_FALSE(NodeOf("Root")->GetOBB().IsValid());  // a skinned mesh of its own: the empty box

  NodeOf("Arm")->CalcOBB(0, MCore::Matrix());
  const MCore::OBB& box = NodeOf("Arm")->GetOBB();
  ASSERT_TRUE(box.IsValid());
  EXPECT_TRUE(box.Contains(p[0], 1e-4f));
  EXPECT_TRUE(box.Contains(p[2], 1e-4f));
  // Vertex 1 lies 0.5 in y away from the two that Arm moves, so a box that wrongly took it in
  // would show here.
  EXPECT_FALSE(box.Contains(p[1], 1e-3f));  // moved by Hand alone
  NodeOf("Other")->CalcOBB(0, MCore::Matrix());
  EXPECT_FALSE(NodeOf("Other")->GetOBB().IsValid());  // influences nothing

  // A rigid mesh of its own: its points in mesh space.
  Mesh* rigid = SkinnedMesh({{}, {}}, Vector3(0, 2, 0)).release();
  // Dropping the shared layers removes the skinning information, which turns this into a rigid
  // mesh.
  rigid->RemoveAllSharedVertexAttributeLayers();
  static_cast<Vector3*>(rigid->FindVertexData(AnimKit::VertexAttributeLayerAbstractData::TYPE_POSITIONS))[1] = Vector3(0, 4, 0);
  NodeOf("Other")->GetLOD(0).mesh.Set(rigid);
  arm->UpdateNodeBoxes(0);
  const MCore::OBB& own = NodeOf("Other")->GetOBB();
  EXPECT_NEAR((own.center - Vector3(0, 3, 0)).Length(), 0.0f, 1e-5f);
  // The points run from y = 2 to y = 4, giving a half length of 1 and no thickness. The sum is
  // tested because any of the box axes may carry that length.
  EXPECT_NEAR(own.extents.x + own.extents.y + own.extents.z, 1.0f, 1e-5f);
  // Through UpdateNodeBoxes the Arm box is in the Arm's bind space (the Arm sits at x = 1).
  EXPECT_TRUE(NodeOf("Arm")->GetOBB().Contains(Vector3(0, 0, 0), 1e-4f));
}

TEST(OrientedBoxTest, FitsATurnedCuboidTightly) {
  const Quaternion turn = Quaternion::FromAxisAngle(Vector3(1, 2, 3).Normalized(), 0.7f);
  const MCore::Matrix m = MCore::Matrix::FromQuatTrans(turn, Vector3(5, -1, 2));
  std::vector<Vector3> points;
  for (int c = 0; c < 8; ++c) {
    // The three bits of c pick the signs, so all eight corners come up: c = 5 gives (2, -1, 0.5)
    // before the turn.
    points.push_back(m.TransformPoint(Vector3((c & 1) ? 2.0f : -2.0f, (c & 2) ? 1.0f : -1.0f, (c & 4) ? 0.5f : -0.5f)));
  }
  points.push_back(Vector3(NAN, 0, 0));  // left out
  MCore::OBB box;
  box.InitFromPoints(points.data(), static_cast<uint32_t>(points.size()));
  ASSERT_TRUE(box.IsValid());
  float e[3] = {box.extents.x, box.extents.y, box.extents.z};
  // The order of the box axes is not fixed, so the half sizes are sorted before comparing.
  std::sort(e, e + 3);
  EXPECT_NEAR(e[0], 0.5f, 1e-3f);
  EXPECT_NEAR(e[1], 1.0f, 1e-3f);
  EXPECT_NEAR(e[2], 2.0f, 1e-3f);
  EXPECT_NEAR((box.center - Vector3(5, -1, 2)).Length(), 0.0f, 1e-4f);
  // Stops at the eight corners, because the ninth point is the NaN one.
  for (int c = 0; c < 8; ++c) {
    EXPECT_TRUE(box.Contains(points[c], 1e-3f));
  }
  // A determinant of 1 rules out a mirrored frame and a change of volume.
  EXPECT_NEAR(box.transform.CalcDeterminant(), 1.0f, 1e-4f);
  box.InitFromPoints(points.data(), 0);
  EXPECT_FALSE(box.IsValid());
  // The empty box is marked by extents of the lowest float value.
  EXPECT_EQ(box.extents.x, -3.4028235e38f);
}

TEST_F(ActorGeometryTest, TotalsInfluencesBonesAndMaterialsPerLevel) {
  // The three vertices have 2, 1 and 3 influences, which the maximum and the histogram below are
  // checked against.
  Mesh* skinned = PutSkinnedMesh(NodeOf("Root"), 0, {{{3, 0.5f}, {1, 0.5f}}, {{1, 1.0f}}, {{2, 0.2f}, {1, 0.4f}, {3, 0.4f}}});
  skinned->GetSubMesh(0)->SetMaterial(2);
  Mesh* rigid = SkinnedMesh({{}, {}}).release();
  rigid->RemoveAllSharedVertexAttributeLayers();
  NodeOf("Other")->GetLOD(0).mesh.Set(rigid);
  uint32_t v = 0, i = 0;
  // A total that is not wanted may be passed as null. The 5 vertices are 3 skinned and 2 rigid
  // ones.
  arm->CalcMeshTotals(0, &v, nullptr);
  EXPECT_EQ(v, 5u);
  arm->CalcStaticMeshTotals(0, &v, &i);
  EXPECT_EQ(v, 2u);
  arm->CalcDeformableMeshTotals(0, &v, &i);
  EXPECT_EQ(v, 3u);
  EXPECT_TRUE(arm->HasDeformableMeshes(0));
  EXPECT_FALSE(arm->HasDeformableCollisionMeshes(0));
  EXPECT_EQ(arm->CalcMaxNumInfluences(0), 3u);
  MCore::Array<uint32_t> histogram(1);
  EXPECT_EQ(arm->CalcInfluenceHistogram(0, histogram), 3u);
  ASSERT_GE(histogram.GetLength(), 4u);
  EXPECT_EQ(histogram[0], 2u);  // the rigid mesh's two vertices
  // The index is the number of influences, and the skinned vertices fall into places 2, 1 and 3,
  // one each.
  EXPECT_EQ(histogram[1] + histogram[2] + histogram[3], 3u);
  MCore::Array<uint16_t> bones(1);
  arm->ExtractBoneList(0, bones);
  ASSERT_EQ(bones.GetLength(), 3u);
  // Bones come in the order they are first met: vertex 0 brings 3 and then 1, vertex 2 adds 2.
  EXPECT_EQ(bones[0], 3);
  EXPECT_EQ(bones[1], 1);
  EXPECT_EQ(bones[2], 2);
  EXPECT_TRUE(arm->CheckIfIsMaterialUsed(0, 2));
  EXPECT_FALSE(arm->CheckIfIsMaterialUsed(0, 1));
  EXPECT_TRUE(NodeOf("Root")->HasMorphDeformer(0));
  EXPECT_TRUE(NodeOf("Root")->HasSkinningDeformer(0));

  // The count includes nodes that had no mesh to begin with; of the four, Other alone carried one.
  EXPECT_EQ(arm->RemoveMeshesWithoutMorphDeformer(0), 4u);  // every node but Root
  EXPECT_TRUE(NodeOf("Other")->GetLOD(0).mesh.IsEmpty());
  arm->RemoveAllMorphSetups(true);  // takes the morph deformer out of Root's stack
  EXPECT_FALSE(NodeOf("Root")->HasMorphDeformer(0));
  EXPECT_TRUE(NodeOf("Root")->HasSkinningDeformer(0));
  arm->RemoveAllMeshes();
  EXPECT_FALSE(arm->HasMeshes());
}

TEST_F(ActorGeometryTest, RemovingBindPoseRotationsKeepsPositionsAndTurnsRigidMeshes) {
  // A quarter turn about z at the Arm puts Hand at (1, 1, 0) and Finger at (1, 2, 0) in bind pose.
  arm->SetBindTransform(1, Transform(Vector3(1, 0, 0), Quaternion::FromAxisAngle(Vector3(0, 0, 1), 1.5707963f)));
  MCore::Array<MCore::Matrix> before(1);
  arm->CalcBindPoseGlobalMatrices(before);
  // A rigid mesh on the turned Arm: local (1, 0, 0) lies at world (1, 1, 0).
  Mesh* rigid = SkinnedMesh({{}}).release();
  rigid->RemoveAllSharedVertexAttributeLayers();
  NodeOf("Arm")->GetLOD(0).mesh.Set(rigid);
  MCore::Array<MCore::Matrix> corrections(1);
  arm->RemoveBindPoseRotations(corrections);
  MCore::Array<MCore::Matrix> after(1);
  arm->CalcBindPoseGlobalMatrices(after);
  ASSERT_EQ(corrections.GetLength(), arm->GetNumNodes());
  for (uint32_t n = 0; n < arm->GetNumNodes(); ++n) {
    SCOPED_TRACE(n);
    // Each node keeps its global position although the rotations above it are gone, so the local
    // offsets have to change: Hand's goes from (1, 0, 0) to (0, 1, 0).
    EXPECT_NEAR((after[n].GetTranslation() - before[n].GetTranslation()).Length(), 0.0f, 1e-5f);
    EXPECT_TRUE(after[n].IsNear(MCore::Matrix::FromQuatTrans(Quaternion(), after[n].GetTranslation()), 1e-5f));
  }
  // The unturned Arm sits at (1, 0, 0), so the vertex must now be stored as (0, 1, 0) to stay at
  // the same world point.
  EXPECT_NEAR((after[1].TransformPoint(AnimKitSamples::Position(rigid, 0)) - Vector3(1, 1, 0)).Length(), 0.0f, 1e-5f);
  auto* normals = static_cast<Vector3*>(rigid->FindOriginalVertexData(AnimKit::VertexAttributeLayerAbstractData::TYPE_NORMALS));
  // The normals are turned along with the positions, here a quarter turn from x to y, and in the
  // original data too.
  EXPECT_NEAR((normals[0] - Vector3(0, 1, 0)).Length(), 0.0f, 1e-5f);
}

TEST_F(ActorGeometryTest, InstancesCloneTheirMaterialsAndUpdateCollisionStacks) {
  arm->AddMaterial(0, MaterialHandle("Skin"));
  Mesh* collision = SkinnedMesh({{{1, 1.0f}}}).release();
  auto* stack = new MeshDeformerStack(collision);
  auto* probe = new ProbeDeformer(collision, 1);
  stack->AddDeformer(probe);
  NodeOf("Arm")->GetLOD(0).collisionMesh.Set(collision);
  NodeOf("Arm")->GetLOD(0).collisionMeshDeformerStack.Set(stack);
  AnimKit::GetActorManager()->RegisterActor(arm, 0);
  AnimKit::ActorInstance* instance = AnimKit::GetActorManager()->CreateInstance(arm, 25, true);
  // A new instance starts out sharing the actor's material handles; CloneMaterials then replaces
  // them with copies of its own.
  EXPECT_EQ(instance->GetMaterialHandle(0, 0), arm->GetMaterialHandle(0, 0));
  instance->CloneMaterials();
  const AnimKit::Material* own = instance->GetMaterialHandle(0, 0).Get<AnimKit::Material>();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, arm->GetMaterial(0, 0));
  EXPECT_STREQ(own->GetName(), "Skin");
  // The instance has given up its shared handle, leaving the actor's as the last one.
  EXPECT_EQ(arm->GetMaterialHandle(0, 0).GetRefCount(), 1u);
  // The count is read first so that the test does not depend on deformer runs before this point.
  // The probe sits on a collision stack, so a rise of one shows that the update reaches those as
  // well.
  const int before = probe->updates;
  instance->UpdateMeshDeformers(0.0f);
  EXPECT_EQ(probe->updates, before + 1);
  instance->ReleaseMaterials();
  EXPECT_EQ(instance->GetMaterialHandle(0, 0).Get<AnimKit::Material>(), nullptr);
}

}  // namespace
