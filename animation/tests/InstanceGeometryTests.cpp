// Instance bounds from meshes and node boxes, ray tests against the meshes of the nodes, material
// lookups and the level-of-detail switch.
#include <gtest/gtest.h>

#include <cstring>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mesh/Material.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::ActorInstance;
using AnimKit::Mesh;
using AnimKit::VertexAttributeLayerAbstractData;
using MCore::Vector3;

// A unit quad in z = 0 with normals (0, 0, 1) and UVs equal to its x, y.
Mesh* Quad() {
  Mesh* mesh = new Mesh(4, 2, 4);
  // Two triangles that share the diagonal from corner 0 to corner 2. The ray tests hit at (0.25,
  // 0.5), where y is larger than x, so they land in the second one.
  const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
  std::memcpy(mesh->GetIndices(), indices, sizeof(indices));
  // The sizes are bytes per vertex: 12 for the three floats of a position or normal, 8 for the two
  // floats of a UV pair.
  auto* p = VertexAttributeLayerAbstractData::Create(4, VertexAttributeLayerAbstractData::TYPE_POSITIONS, 12, false);
  auto* n = VertexAttributeLayerAbstractData::Create(4, VertexAttributeLayerAbstractData::TYPE_NORMALS, 12, false);
  auto* uv = VertexAttributeLayerAbstractData::Create(4, VertexAttributeLayerAbstractData::TYPE_UVCOORDS, 8, false);
  const Vector3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    p->GetDataAs<Vector3>()[i] = corners[i];
    n->GetDataAs<Vector3>()[i] = Vector3(0, 0, 1);
    // Two floats per vertex, so corner 3 fills floats 6 and 7.
    uv->GetDataAs<float>()[2 * i] = corners[i].x;
    uv->GetDataAs<float>()[2 * i + 1] = corners[i].y;
  }
  mesh->AddVertexAttributeLayer(p);
  mesh->AddVertexAttributeLayer(n);
  mesh->AddVertexAttributeLayer(uv);
  return mesh;
}

// Three nodes: Root at the origin, with Near at z = 1 and Far at z = -1 below it. Both children
// carry a quad, but only Far has a collision mesh, which lets the tests tell the two kinds apart.
class InstanceGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    actor = new AnimKit::Actor("Panels");
    for (const char* name : {"Root", "Near", "Far"}) {
      AnimKit::Node* node = new AnimKit::Node(name, actor);
      node->SetParentIndex(std::string(name) == "Root" ? -1 : 0);
      const uint32_t index = actor->AddNode(node);
      actor->SetBindTransform(index, AnimKit::Transform(Vector3(0, 0, index == 1 ? 1.0f : (index == 2 ? -1.0f : 0.0f)),
                                                        MCore::Quaternion()));
    }
    actor->PostCreateInit(false, false, false);
    // Each handle gets a quad of its own, so no mesh is shared between nodes.
    actor->GetNode(1)->GetLOD(0).mesh.Set(Quad());
    actor->GetNode(2)->GetLOD(0).mesh.Set(Quad());
    actor->GetNode(2)->GetLOD(0).collisionMesh.Set(Quad());
    AnimKit::GetActorManager()->RegisterActor(actor, 0);
    instance = AnimKit::GetActorManager()->CreateInstance(actor, 25, true);
  }
  // Constructed before SetUp runs, which needs the kit's actor manager.
  AnimKitSamples::KitScope kit;
  AnimKit::Actor* actor = nullptr;
  ActorInstance* instance = nullptr;
};

TEST_F(InstanceGeometryTest, BoundsComeFromMeshesCollisionMeshesOrNodeBoxes) {
  // The second argument picks the source: 1 for meshes, 2 for collision meshes, 3 for node boxes.
  // The quads span 0 to 1 in x and y and lie at z = -1 and z = 1, which gives the box checked
  // below.
  instance->UpdateBounds(0, 1, 1);
  EXPECT_EQ(instance->GetBounds().min, Vector3(0, 0, -1));
  EXPECT_EQ(instance->GetBounds().max, Vector3(1, 1, 1));
  instance->UpdateBounds(0, 2, 1);
  // Far alone has a collision mesh, so the box is flat at z = -1.
  EXPECT_EQ(instance->GetBounds().max, Vector3(1, 1, -1));
  instance->UpdateBounds(0, 3, 1);
  EXPECT_FALSE(instance->GetBounds().IsValid());  // no node has a box
  AnimKit::OrientedBox box;
  box.center = Vector3(0, 0, 0);
  box.extents = Vector3(0.5f, 0.25f, 0.1f);
  actor->GetNode(1)->SetOBB(box);
  instance->UpdateBounds(0, 3, 1);
  // The box is stored relative to its node. Near stands at z = 1, so a half-size of 0.1 becomes
  // 0.9 to 1.1.
  EXPECT_EQ(instance->GetBounds().min, Vector3(-0.5f, -0.25f, 0.9f));
  EXPECT_EQ(instance->GetBounds().max, Vector3(0.5f, 0.25f, 1.1f));
  instance->UpdateBounds(0, 4, 1);
  EXPECT_EQ(instance->GetBounds().max, Vector3(0.5f, 0.25f, 1.1f));
  // The static box is the cube around the meshes.
  instance->CalcStaticBounds();
  EXPECT_NEAR(instance->GetStaticBounds().max.z - instance->GetStaticBounds().min.z, 2.0f, 1e-6f);
}

TEST_F(InstanceGeometryTest, RayTestsTakeTheFirstNodeOrTheClosestHit) {
  // Travels upwards from z = -5, so it meets Far at -1 before Near at 1. The node order is the
  // other way round, which separates "first in the list" from "closest".
  const MCore::Ray up(Vector3(0.25f, 0.5f, -5), Vector3(0.25f, 0.5f, 5));
  EXPECT_EQ(instance->IntersectsMesh(0, up), actor->GetNode(1));  // "Near" comes first in the list
  EXPECT_EQ(instance->IntersectsCollisionMesh(0, up), actor->GetNode(2));
  AnimKit::RayHit hit;
  EXPECT_EQ(instance->IntersectsMeshDetailed(0, up, hit), actor->GetNode(2));  // closest to the origin
  EXPECT_NEAR(hit.point.z, -1.0f, 1e-6f);
  // The normal and UV are meaningful only when these flags are set, hence the assert before
  // reading them.
  ASSERT_TRUE(hit.hasNormal && hit.hasUV);
  EXPECT_NEAR(hit.normal.z, 1.0f, 1e-6f);
  // UVs equal x and y on the quad, so the values interpolated at the hit must be the ray's own
  // 0.25 and 0.5.
  EXPECT_NEAR(hit.uv[0], 0.25f, 1e-5f);
  EXPECT_NEAR(hit.uv[1], 0.5f, 1e-5f);
  EXPECT_EQ(instance->IntersectsMesh(0, MCore::Ray(Vector3(5, 5, -5), Vector3(5, 5, 5))), nullptr);
  EXPECT_EQ(instance->IntersectsMesh(3, up), nullptr);  // no such level
}

TEST_F(InstanceGeometryTest, MaterialsAreFoundByNameAndLevelsClampTheirLevel) {
  actor->AddMaterial(0, AnimKit::SharedObjectHandle::Create<AnimKit::Material>(new AnimKit::StandardMaterial("Suit")));
  actor->AddMaterial(0, AnimKit::SharedObjectHandle::Create<AnimKit::Material>(new AnimKit::StandardMaterial("Helmet")));
  // A new instance, made after the materials were added; the one from SetUp was created while the
  // actor had none.
  ActorInstance* dressed = AnimKit::GetActorManager()->CreateInstance(actor, 25, true);
  // Indices follow the order of adding: Suit is 0 and Helmet 1. A different case or a level that
  // does not exist gives -1.
  EXPECT_EQ(dressed->FindMaterialIndexByName(0, "Helmet"), 1);
  EXPECT_EQ(dressed->FindMaterialIndexByName(0, "helmet"), -1);
  EXPECT_EQ(dressed->FindMaterialIndexByName(5, "Suit"), -1);
  // One call sets both levels, and each is clamped to its own limit: 40 becomes the actor's last
  // geometry level, but 31 for the skeletal level.
  dressed->SetLODLevel(40);
  EXPECT_EQ(dressed->GetLODLevel(), actor->GetNumLODLevels() - 1);
  EXPECT_EQ(dressed->GetSkeletalLODLevel(), 31u);
}

}  // namespace
