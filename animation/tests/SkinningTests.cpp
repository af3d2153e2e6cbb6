// Deformer stacks and skinning: the restore before the first enabled deformer, enabling by type,
// bone numbering, and the linear and dual-quaternion kinds on a three-bone actor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/mesh/SkinDeformers.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "support/SampleActors.h"
#include "support/SampleMeshes.h"

namespace {

using AnimKit::ActorInstance;
using AnimKit::Mesh;
using AnimKit::MeshDeformer;
using AnimKit::MeshDeformerStack;
using AnimKit::SkinningInfoVertexAttributeLayer;
using AnimKit::VertexAttributeLayerAbstractData;
using MCore::Quaternion;
using MCore::Vector3;

using AnimKitSamples::Position;
using AnimKitSamples::ProbeDeformer;
using AnimKitSamples::SkinnedMesh;

// Three nodes make up the skeleton: Root at index 0, with BoneA (1) and BoneB (2) as its children.
// The influence lists in the tests name these indices directly, so adding nodes in another order
// would change what every expected position means.
class SkinningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    actor = new AnimKit::Actor("Bones");
    for (const char* name : {"Root", "BoneA", "BoneB"}) {
      AnimKit::Node* node = new AnimKit::Node(name, actor);
      node->SetParentIndex(std::string(name) == "Root" ? -1 : 0);
      actor->SetBindTransform(actor->AddNode(node), AnimKit::Transform());
    }
    // The hierarchy and bind transforms are complete before this call, and the instance is created
    // only from the finished, registered actor.
    actor->PostCreateInit(false, false, false);
    AnimKit::GetActorManager()->RegisterActor(actor, 0);
    instance = AnimKit::GetActorManager()->CreateInstance(actor, 25, true);
    instance->SetMotionSystem(nullptr, true);  // the bones are posed by hand
  }
  // Turns the two bones about z and updates the matrices.
  void Pose(float angleA, float angleB) {
    instance->SetLocalRotation(1, Quaternion::FromAxisAngle(Vector3(0, 0, 1), angleA));
    instance->SetLocalRotation(2, Quaternion::FromAxisAngle(Vector3(0, 0, 1), angleB));
    instance->UpdateTransformations(0.0f, true);
  }
  // Runs one deformer without a stack. Reinitialize comes first because it assigns the local bone
  // numbers that Update relies on; the reset then puts the vertices back, so that Update deforms
  // original positions and not the result of an earlier run.
  template <typename Deformer>
  void Skin(Deformer* d, Mesh* mesh) {
    d->Reinitialize(actor, actor->GetNode(0), 0);
    mesh->ResetToOriginalData();
    d->Update(instance, actor->GetNode(0), 0.0f);
  }
  // Constructed with the fixture, before SetUp asks for the actor manager, and destroyed after the
  // test body. It also collects the logged messages that the skinning path test counts.
  AnimKitSamples::KitScope kit;
  AnimKit::Actor* actor = nullptr;
  ActorInstance* instance = nullptr;
};

TEST_F(SkinningTest, TheStackRestoresOnceBeforeTheFirstEnabledDeformer) {
  auto mesh = SkinnedMesh({{{1, 1.0f}}});
  MeshDeformerStack stack(mesh.get());
  // The second argument is the type that the by-type calls below look for: 2 for this probe, 1 for
  // the other.
  auto* morph = new ProbeDeformer(mesh.get(), 2);
  auto* skin = new ProbeDeformer(mesh.get(), 1);
  stack.AddDeformer(morph);
  stack.AddDeformer(skin);
  // With the probe at index 0 off, the restore has to happen before the second one. A restore tied
  // to index 0 would be skipped, and x would go 1, 11, 21 over the two updates instead of ending
  // at 11.
  morph->SetEnabled(false);
  stack.Update(instance, actor->GetNode(0), 0.0f);
  stack.Update(instance, actor->GetNode(0), 0.0f);
  EXPECT_EQ(Position(mesh.get(), 0).x, 11.0f);  // restored, then moved once
  EXPECT_EQ(morph->updates, 0);
  EXPECT_EQ(skin->updates, 2);
  // Returns how many deformers matched. Afterwards neither probe is enabled, so the next update
  // must not even restore the mesh.
  EXPECT_EQ(stack.EnableAllDeformersByType(1, false), 1u);
  stack.Update(instance, actor->GetNode(0), 0.0f);
  EXPECT_EQ(Position(mesh.get(), 0).x, 11.0f);  // nothing enabled: left as the last frame left it
  stack.ReinitializeDeformers(actor, actor->GetNode(0), 0);
  // Reinitialising reaches disabled deformers too; the clone below likewise keeps both.
  EXPECT_EQ(morph->reinits, 1);
  std::unique_ptr<MeshDeformerStack> copy(stack.Clone(mesh.get(), actor));
  EXPECT_EQ(copy->GetNumDeformers(), 2u);
  EXPECT_EQ(stack.FindDeformerByType(2, 0), morph);
  EXPECT_EQ(stack.RemoveDeformersByType(2), 1u);
  EXPECT_FALSE(stack.CheckIfHasDeformerOfType(2));
}

// Local numbers are handed out while walking the vertices: 7 becomes 0, 3 becomes 1, the second 7
// reuses 0, and 9 becomes 2, which makes three local bones.
TEST_F(SkinningTest, BonesAreNumberedInOrderOfFirstAppearance) {
  auto mesh = SkinnedMesh({{{7, 0.5f}, {3, 0.5f}}, {{7, 1.0f}}, {{9, 1.0f}}});
  AnimKit::SoftSkinDeformer linear(mesh.get());
  // Without an actor the node numbers are taken as they stand, so 7, 3 and 9 all count as bones.
  linear.Reinitialize(nullptr, nullptr, 0);
  SkinningInfoVertexAttributeLayer* skin = mesh->GetSkinningLayer();
  EXPECT_EQ(skin->GetInfluence(0, 0).boneNr, 0);
  EXPECT_EQ(skin->GetInfluence(0, 1).boneNr, 1);
  EXPECT_EQ(skin->GetInfluence(1, 0).boneNr, 0);
  EXPECT_EQ(skin->GetInfluence(2, 0).boneNr, 2);
  EXPECT_EQ(linear.GetNumLocalBones(), 3u);
  AnimKit::DualQuatSkinDeformer dual(mesh.get());
  dual.Reinitialize(actor, nullptr, 0);  // nodes 7, 3 and 9 are not in the three-node actor
  EXPECT_EQ(dual.GetNumLocalBones(), 0u);
  // Both deformers number the same skinning layer, so the second Reinitialize replaces the numbers
  // left by the first. 0xFFFF marks an influence whose node has no local bone.
  EXPECT_EQ(skin->GetInfluence(0, 0).boneNr, 0xFFFF);
}

TEST_F(SkinningTest, BothKindsFollowTheirBonesWithTheirOwnBlends) {
  constexpr float kQuarter = 1.5707963f;
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, float>> influences;
    float angleA, angleB;
    Vector3 linear, dual;
  };
  // The vertex starts at (1, 0, 0). Turned apart, the linear kind averages (0, 1, 0) and (0, -1,
  // 0) to the origin, while the dual kind blends the opposite turns into no turn. Without
  // influences the linear sum is empty and gives the origin, but the dual kind leaves the vertex
  // alone. In the last row, taking a full turn off the angle negates the quaternion, so a blend
  // that did not align signs would cancel out.
  const Case cases[] = {
      {"one unmoved bone", {{1, 1.0f}}, 0, 0, {1, 0, 0}, {1, 0, 0}},
      {"one turned bone", {{1, 1.0f}}, kQuarter, 0, {0, 1, 0}, {0, 1, 0}},
      {"half and half, turned apart", {{1, 0.5f}, {2, 0.5f}}, kQuarter, -kQuarter, {0, 0, 0}, {1, 0, 0}},
      {"no influence", {}, kQuarter, 0, {0, 0, 0}, {1, 0, 0}},
      {"weights summing to one half", {{1, 0.5f}}, 0, 0, {0.5f, 0, 0}, {0.5f, 0, 0}},
      {"the same turn stored with both signs", {{1, 0.5f}, {2, 0.5f}}, kQuarter, kQuarter - 6.2831853f, {0, 1, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pose(c.angleA, c.angleB);
    auto linearMesh = SkinnedMesh({c.influences});
    AnimKit::SoftSkinDeformer* linear = AnimKit::GetSoftSkinManager()->CreateDeformer(linearMesh.get());
    Skin(linear, linearMesh.get());
    const Vector3 l = Position(linearMesh.get(), 0);
    EXPECT_NEAR((l - c.linear).Length(), 0.0f, 1e-4f) << l.x << " " << l.y << " " << l.z;
    delete linear;
    // A second mesh keeps the kinds apart, since the first deformer has already moved the vertices
    // and renumbered the bones of its own.
    auto dualMesh = SkinnedMesh({c.influences});
    std::unique_ptr<AnimKit::DualQuatSkinDeformer> dual(AnimKit::DualQuatSkinDeformer::Create(dualMesh.get()));
    Skin(dual.get(), dualMesh.get());
    const Vector3 d = Position(dualMesh.get(), 0);
    EXPECT_NEAR((d - c.dual).Length(), 0.0f, 1e-4f) << d.x << " " << d.y << " " << d.z;
  }
}

TEST_F(SkinningTest, MissingLayersAndOutOfRangeNumbersLeaveVerticesAlone) {
  // A turn other than zero is needed here: a vertex that still followed its bone would visibly
  // leave (1, 0, 0).
  Pose(0.5f, 0.0f);
  auto mesh = SkinnedMesh({{{1, 1.0f}}, {{1, 1.0f}}});
  // Vertex 1 now refers to original vertex 99, while the mesh was built with influences for two.
  // Vertex 0 keeps its number and must still move, which proves that the update ran.
  static_cast<uint32_t*>(mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_ORGVTXNUMBERS))[1] = 99;
  AnimKit::SoftSkinDeformer linear(mesh.get());
  Skin(&linear, mesh.get());
  EXPECT_EQ(Position(mesh.get(), 1), Vector3(1, 0, 0));
  EXPECT_NE(Position(mesh.get(), 0), Vector3(1, 0, 0));

  auto bare = SkinnedMesh({{{1, 1.0f}}});
  bare->RemoveAllSharedVertexAttributeLayers();
  AnimKit::DualQuatSkinDeformer dual(bare.get());
  Skin(&dual, bare.get());
  linear.Update(instance, actor->GetNode(0), 0.0f);
  EXPECT_EQ(Position(bare.get(), 0), Vector3(1, 0, 0));
  // A deformer without a mesh must accept both calls and do nothing; the test only needs them to
  // return.
  AnimKit::SoftSkinDeformer none(nullptr);
  none.Reinitialize(actor, nullptr, 0);
  none.Update(instance, actor->GetNode(0), 0.0f);
}

// The result is 0 when the stack has nothing to run, 1 for skinning on the CPU and 2 when neither
// the caller nor a limit forces the CPU.
TEST_F(SkinningTest, TheSkinningPathFollowsTheStackAndTheRenderersLimits) {
  AnimKit::Node* node = actor->GetNode(0);
  ASSERT_GE(node->GetNumLODLevels(), 1u);
  EXPECT_EQ(Mesh::DetermineSkinningPath(0, node, false, 4, 20), 0u);  // no stack
  // Released so that no unique_ptr deletes the mesh while the node's LOD entry still refers to it.
  Mesh* mesh = SkinnedMesh({{{1, 0.5f}, {2, 0.5f}}}).release();
  // The last argument is the bone count that the warning reports: 3 fits the limit of 20 but not
  // the limit of 2.
  mesh->AddSubMesh(new AnimKit::SubMesh(mesh, 0, 0, 1, 0, 0, 3));
  MeshDeformerStack* stack = new MeshDeformerStack(mesh);
  node->GetLOD(0).mesh.Set(mesh);
  node->GetLOD(0).meshDeformerStack.Set(stack);
  EXPECT_EQ(Mesh::DetermineSkinningPath(0, node, false, 4, 20), 0u);  // an empty stack
  stack->AddDeformer(new AnimKit::SoftSkinDeformer(mesh));
  struct Case {
    bool forceCPU;
    uint32_t maxInfluences, maxBones, path;
    const char* warning;
  };
  for (const Case& c : {Case{false, 4, 20, 2, nullptr}, Case{true, 4, 20, 1, nullptr},
                        Case{false, 1, 20, 1,
                             "*** PERFORMANCE WARNING *** Mesh for node 'Root' in geometry LOD 0 uses more than 1 (2) bones. "
                             "Forcing CPU skinning for this mesh."},
                        Case{false, 4, 2, 1,
                             "*** PERFORMANCE WARNING *** Submesh 0 for node 'Root' in geometry LOD 0 uses more than 2 bones "
                             "(3). Forcing CPU skinning for this mesh."}}) {
    // Cleared for each row, so that a warning logged by an earlier row is not counted again.
    kit.messages.clear();
    EXPECT_EQ(Mesh::DetermineSkinningPath(0, node, c.forceCPU, c.maxInfluences, c.maxBones), c.path);
    EXPECT_EQ(kit.Count(c.warning ? c.warning : ""), c.warning ? 1u : 0u);
  }
  // The limits equal those of the first row, which gave 2; only the extra deformer ahead of the
  // skinning one turns the answer to 1.
  stack->InsertDeformer(0, new ProbeDeformer(mesh, 2));  // a morph deformer in front
  EXPECT_EQ(Mesh::DetermineSkinningPath(0, node, false, 4, 20), 1u);
}

}  // namespace
