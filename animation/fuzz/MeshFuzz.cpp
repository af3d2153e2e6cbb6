// Fuzz target: meshes, layers, skinning influences and indices from random bytes (what the importer
// copies from files) through normals, tangents, boxes, ray tests, degenerate triangles, influence
// counts, both skinning kinds, morph deltas and weight keys, and the 16-bit index conversion.
#include <cstdint>
#include <cstring>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/SkinDeformers.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/morph/MorphMeshDeformer.h"
#include "animation/morph/MorphTargetStandard.h"
#include "animation/motion/PMorphMotion.h"
#include "animation/actor/MorphSetup.h"
#include "animation/tests/support/SampleActors.h"

namespace {

// Hands out the input as a stream of values. Past the end it yields zeros, so a short input still
// gives a complete run. Each read moves the shared position, so adding or removing one changes the
// meaning of all the bytes after it. The data is borrowed and must outlive the reader.
class MeshFuzzBytes {
 public:
  MeshFuzzBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  uint32_t Word() { return static_cast<uint32_t>(Byte()) | static_cast<uint32_t>(Byte()) << 8; }
  // Mostly small values, sometimes raw bit patterns (NaN, infinities, huge numbers).
  float Float() {
    // 230 of the 256 selector values lead to a signed byte in steps of 1/16, from -8 to 7.9375;
    // byte 240 gives -1. An exhausted input gives 0.
    if (Byte() < 230) {
      return static_cast<float>(static_cast<int8_t>(Byte())) / 16.0f;
    }
    uint32_t bits = Word() | Word() << 16;
    float f;
    // Copying the bytes keeps the exact bit pattern without breaking the aliasing rules.
    std::memcpy(&f, &bits, sizeof(f));
    return f;
  }
  // Treats the layer as a plain run of floats. The count comes from the layer itself, so one
  // created with fewer attributes than the mesh has vertices is not overrun.
  void Fill(AnimKit::VertexAttributeLayerAbstractData* layer) {
    const uint32_t floats = layer->CalcTotalDataSizeInBytes(true) / 4;
    float* data = static_cast<float*>(layer->GetData());
    for (uint32_t i = 0; i < floats; ++i) data[i] = Float();
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// Built once and shared by all inputs, so a run has to undo what it changes here: the morph setup,
// the skeletal LOD mask and the mesh hung on a node.
AnimKit::Actor* g_rider = nullptr;
AnimKit::ActorInstance* g_instance = nullptr;

}  // namespace

// libFuzzer calls this once before the first input. The kit has to be initialized before the rider
// is registered and its instance created.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MCore::Initialize();
  AnimKit::InitializeAnimKit();
  g_rider = AnimKitSamples::BuildSampleRider();
  AnimKit::GetActorManager()->RegisterActor(g_rider, 0);
  g_instance = AnimKit::GetActorManager()->CreateInstance(g_rider, 25, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using AnimKit::VertexAttributeLayerAbstractData;
  MeshFuzzBytes in(data, size);
  // Each count lies between 0 and 47, so empty meshes occur and later modulo operations must allow
  // for zero.
  const uint32_t vertices = in.Byte() % 48;
  const uint32_t triangles = in.Byte() % 48;
  const uint32_t originals = in.Byte() % 48;
  AnimKit::Mesh* mesh = new AnimKit::Mesh(vertices, triangles, originals);
  for (uint32_t i = 0; i < 3 * triangles; ++i) {
    // Mostly 0 to the vertex count inclusive, so the top value is one past the last vertex: with
    // 10 vertices, index 10 can occur. The remaining 16 selector values give any 16-bit number.
    mesh->GetIndices()[i] = in.Byte() < 240 ? in.Byte() % (vertices + 1) : in.Word();
  }
  // The low six bits each switch one layer on, so every combination, including none, can occur.
  const uint32_t layerMask = in.Byte();
  const auto layerSize = [&](uint32_t n) { return (in.Byte() & 7) == 0 ? n / 2 : n; };  // sometimes short
  if (layerMask & 1) {
    auto* l = VertexAttributeLayerAbstractData::Create(layerSize(vertices), VertexAttributeLayerAbstractData::TYPE_POSITIONS, 12, true);
    in.Fill(l);
    mesh->AddVertexAttributeLayer(l);
  }
  if (layerMask & 2) {
    auto* l = VertexAttributeLayerAbstractData::Create(layerSize(vertices), VertexAttributeLayerAbstractData::TYPE_NORMALS, 12, true);
    in.Fill(l);
    mesh->AddVertexAttributeLayer(l);
  }
  if (layerMask & 4) {
    auto* l = VertexAttributeLayerAbstractData::Create(layerSize(vertices), VertexAttributeLayerAbstractData::TYPE_UVCOORDS, 8, false);
    in.Fill(l);
    mesh->AddVertexAttributeLayer(l);
  }
  if (layerMask & 8) {
    auto* l = VertexAttributeLayerAbstractData::Create(layerSize(vertices), VertexAttributeLayerAbstractData::TYPE_ORGVTXNUMBERS, 4, false);
    // Bounded by the layer's own count, because layerSize may have halved it.
    for (uint32_t v = 0; v < l->GetNumAttributes(); ++v) {
      l->GetDataAs<uint32_t>()[v] = in.Byte() < 240 ? in.Byte() % (originals + 1) : in.Word();
    }
    mesh->AddVertexAttributeLayer(l);
  }
  if (layerMask & 16) {
    auto* l = VertexAttributeLayerAbstractData::Create(layerSize(vertices), VertexAttributeLayerAbstractData::TYPE_COLORS128, 16, true);
    in.Fill(l);
    mesh->AddVertexAttributeLayer(l);
  }
  if (layerMask & 32) {
    auto* skin = AnimKit::SkinningInfoVertexAttributeLayer::Create(originals, true);
    const uint32_t count = in.Byte();
    // The test on originals protects the modulo below. Up to 255 influences fall on at most 47
    // original vertices, so one vertex can collect many.
    for (uint32_t i = 0; i < count && originals > 0; ++i) {
      // The node number can be up to three past the last valid index.
      skin->AddInfluence(in.Byte() % originals, static_cast<uint16_t>(in.Byte() % (g_rider->GetNumNodes() + 3)), in.Float(), 0);
    }
    if (in.Byte() & 1) skin->OptimizeInfluences(in.Float(), in.Byte() % 5);
    mesh->AddSharedVertexAttributeLayer(skin);
  }
  // These ranges are drawn without regard to the mesh's real counts; only the index count is kept
  // a multiple of 3. This is the submesh that GetSubMesh(0) returns below.
  mesh->AddSubMesh(new AnimKit::SubMesh(mesh, in.Byte() % 8, in.Byte() % 8, in.Byte() % 64, 3 * (in.Byte() % 64), 0, 0));

  mesh->CalcNormals(in.Byte() & 1);
  mesh->CalcTangents(in.Byte() % 2);
  mesh->Create32BitColors();
  AnimKit::AABB box;
  // The last argument runs from 1 to 3 and is never zero.
  mesh->CalcAABB(box, MCore::Matrix(), 1 + in.Byte() % 3);
  const MCore::Ray ray(MCore::Vector3(in.Float(), in.Float(), in.Float()), MCore::Vector3(in.Float(), in.Float(), in.Float()));
  MCore::Vector3 point;
  mesh->Intersects(MCore::Matrix(), ray);
  mesh->Intersects(MCore::Matrix(), ray, &point, nullptr, nullptr, nullptr);
  MCore::Array<uint32_t> histogram;
  mesh->CalcInfluenceHistogram(histogram);
  MCore::Array<AnimKit::Node*> bones;
  // The start index is a multiple of 3, and its highest value lies just past the last triangle.
  mesh->GatherBonesForFace(3 * (in.Byte() % (triangles + 1)), bones, g_rider);
  mesh->GetSubMesh(0)->ReinitBonesArray(mesh->GetSkinningLayer());
  MCore::Array<MCore::Vector3> originalsOut;
  mesh->ExtractOriginalVertexPositions(originalsOut);

  AnimKit::Node* node = g_rider->GetNode(in.Byte() % g_rider->GetNumNodes());
  AnimKit::SoftSkinDeformer linear(mesh);
  linear.Reinitialize(g_rider, node, 0);
  linear.Update(g_instance, node, 0.0f);
  AnimKit::DualQuatSkinDeformer dual(mesh);
  dual.Reinitialize(g_rider, node, 0);
  // Both deformers work on the same mesh, so it is reset here; otherwise the second would start
  // from the first one's output.
  mesh->ResetToOriginalData();
  dual.Update(g_instance, node, 0.0f);

  // Morph data as files carry it: deltas with any vertex numbers, counts and ranges, transformations
  // of any node, random weights and weight keys.
  {
    AnimKit::PMorphTargetStandard* target = AnimKit::PMorphTargetStandard::Create("FuzzMorph");
    const uint32_t numDeltas = in.Byte() % 64;
    AnimKit::DeformData* deform = AnimKit::DeformData::Create(static_cast<uint32_t>(node->GetNodeIndex()), numDeltas);
    deform->minValue = in.Float();
    deform->maxValue = in.Float();
    for (AnimKit::VertexDelta& d : deform->deltas) {
      for (int c = 0; c < 3; ++c) {
        d.position[c] = static_cast<uint16_t>(in.Word());
        d.normal[c] = in.Byte();
        d.tangent[c] = in.Byte();
      }
      // Mostly 0 to vertices + 1, which reaches two past the last vertex; the other 56 selector
      // values give a full 32-bit number.
      d.vertexNumber = in.Byte() < 200 ? in.Byte() % (vertices + 2) : (in.Word() | in.Word() << 16);
    }
    if (in.Byte() & 1) deform->numVerts = in.Byte();  // a count that disagrees with the records
    target->AddDeformData(deform);
    AnimKit::MorphTransformation tr;
    tr.rotation = MCore::Quaternion(in.Float(), in.Float(), in.Float(), in.Float());
    tr.position = MCore::Vector3(in.Float(), in.Float(), in.Float());
    tr.nodeIndex = in.Byte() % (g_rider->GetNumNodes() + 2);
    target->AddTransformation(tr);
    target->SetRangeMin(in.Float());
    target->SetRangeMax(in.Float());
    auto* setup = new AnimKit::MorphSetup();
    setup->AddMorphTarget(target);
    g_rider->SetMorphSetup(0, setup);
    // Half of the selector bytes leave the instance without morph targets although the rider has a
    // setup, hence the count test in the loop below.
    g_instance->GetMorphSetupInstance().InitFromMorphSetup(in.Byte() & 1 ? setup : nullptr);
    AnimKit::MorphMeshDeformer* morph = AnimKit::MorphMeshDeformer::Create(mesh);
    morph->Reinitialize(g_rider, node, 0);
    for (int pass = 0; pass < 3; ++pass) {
      if (g_instance->GetMorphSetupInstance().GetNumMorphTargets() > 0) {
        g_instance->GetMorphSetupInstance().GetMorphTarget(0)->weight = in.Float();
      }
      // Each pass starts from the unmorphed mesh, so the deltas of the previous weight do not add
      // up.
      mesh->ResetToOriginalData();
      morph->Update(g_instance, node, 0.0f);
    }
    target->Apply(g_instance, in.Float());
    delete morph;
    // The instance is detached from the setup before the rider loses it, so the next input finds
    // both without morphs.
    g_instance->GetMorphSetupInstance().InitFromMorphSetup(nullptr);
    g_rider->SetMorphSetup(0, nullptr);

    AnimKit::PMorphMotion motion("FuzzKeys");
    auto* sub = new AnimKit::PMorphSubMotion("FuzzMorph");
    const uint32_t keys = in.Byte() % 16;
    for (uint32_t k = 0; k < keys; ++k) {
      // Key times are appended as they come, in no order, and there may be no keys at all.
      sub->AppendKey({static_cast<uint16_t>(in.Word()), in.Float()});
    }
    motion.AddSubMotion(sub);
    // The cache is carried through the four calls while the times jump about, so a later call may
    // start from a position that does not fit its time.
    int32_t cache = -1;
    for (int k = 0; k < 4; ++k) {
      sub->SampleWeight(in.Float(), &cache, nullptr);
    }
    motion.UpdateMaxTime();
    motion.MakeLoopable(in.Float());
    sub->SampleWeight(in.Float());
  }

  // The loader's finishing steps over a copy hung on a node: influences moved off switched-off
  // nodes, node boxes from the skinned vertices.
  AnimKit::Node* off = g_rider->GetNode(in.Byte() % g_rider->GetNumNodes());
  // Clears bit 0 only, which switches the node off at level 0, the level the steps below work on.
  // It can be the same node that carries the mesh.
  off->SetSkeletalLODMask(0xFFFFFFFEu);
  // A clone is hung on the node, so releasing it below leaves the mesh itself for the remaining
  // steps.
  node->GetLOD(0).mesh.Set(mesh->Clone(g_rider, node));
  g_rider->MakeGeomLODsCompatibleWithSkeletalLODs();
  g_rider->UpdateNodeBoxes(0);
  MCore::Array<uint8_t> disabled;
  g_rider->FindSkinnedNodesDisabledInSkeletalLOD(disabled, 0, 0);
  node->GetLOD(0).mesh.Release();
  // Sets every bit again, so the shared rider has all its nodes switched on for the next input.
  off->SetSkeletalLODMask(0xFFFFFFFFu);

  mesh->RemoveDegenerateTriangles(in.Byte() & 1);
  // Without vertices the modulo would divide by zero. The two vertex numbers are drawn
  // independently, so the first may be larger than the second.
  if (vertices > 0 && (in.Byte() & 1)) {
    mesh->RemoveVertices(in.Byte() % vertices, in.Byte() % vertices, true, in.Byte() & 1);
  }
  uint32_t* block = mesh->GetIndices();
  if (mesh->ConvertTo16BitIndices() || block) {
    MCore::Free(block);
  }
  delete mesh;
  return 0;
}
