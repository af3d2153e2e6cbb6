#pragma once
// Meshes built in code for the kit's tests and benchmarks: single skinned points, a deformer that
// counts its calls, and the sample rider's geometry (skinned body in two levels of detail, a
// collision box and a helmet).
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshDeformerStack.h"

namespace AnimKitSamples {

// One vertex per entry of 'influences' at 'position' with normal (1, 0, 0), each its own original
// vertex with the given (node, weight) influences; no triangles.
std::unique_ptr<AnimKit::Mesh> SkinnedMesh(const std::vector<std::vector<std::pair<uint16_t, float>>>& influences,
                                           const MCore::Vector3& position = MCore::Vector3(1.0f, 0.0f, 0.0f));
MCore::Vector3 Position(const AnimKit::Mesh* mesh, uint32_t vertex);
// A rigid mesh of points: normals (0, 1, 0), tangents (1, 0, 0, 1), originals kept; each vertex its
// own original vertex unless 'orgNumbers' is given (then the original count is its largest + 1).
AnimKit::Mesh* PointMesh(const std::vector<MCore::Vector3>& positions, const std::vector<uint32_t>& orgNumbers = {});
// The current data of a layer of the mesh.
MCore::Vector3 Normal(const AnimKit::Mesh* mesh, uint32_t vertex);
MCore::Vector4 Tangent(const AnimKit::Mesh* mesh, uint32_t vertex);

// Counts its updates and reinitialisations; moves the first position by 10 in x per update.
class ProbeDeformer : public AnimKit::MeshDeformer {
 public:
  ProbeDeformer(AnimKit::Mesh* mesh, uint32_t type) : MeshDeformer(mesh), m_type(type) {}
  void Update(AnimKit::ActorInstance*, AnimKit::Node*, float) override;
  void Reinitialize(AnimKit::Actor*, AnimKit::Node*, uint32_t) override { ++reinits; }
  MeshDeformer* Clone(AnimKit::Mesh* newMesh, AnimKit::Actor*) const override { return new ProbeDeformer(newMesh, m_type); }
  uint32_t GetType() const override { return m_type; }
  uint32_t GetSubType() const override { return 1; }
  int updates = 0;
  int reinits = 0;

 private:
  uint32_t m_type;
};

// Counts of the rider's geometry.
struct RiderMeshCounts {
  uint32_t bodyVertices, bodyOrgVertices, coarseVertices, coarseOrgVertices, helmetVertices;
};
RiderMeshCounts GetRiderMeshCounts();

// Gives a rider from BuildSampleRider its geometry: on "Body" a skinned mesh of tubes around the
// bones (UV islands split every ring twice; positions, normals, tangents, UVs, 32-bit colours; up to
// four influences; submesh 0 "Suit", submesh 1 "Helmet") and a collision box; on "Head" a rigid
// helmet; a second geometry level with a coarse body and the same helmet and box. The body's
// stacks hold a linear skinning deformer, or a dual-quaternion one.
void AddRiderMeshes(AnimKit::Actor* rider, bool dualQuatSkinning);
AnimKit::Actor* BuildSkinnedSampleRider(bool dualQuatSkinning);

// The face of the morphing rider: the vertex ranges of the visor and the eyes in the head's mesh.
struct RiderFaceLayout {
  uint32_t visorFirst, visorCount, eyesFirst, eyesCount;
};
RiderFaceLayout GetRiderFaceLayout();
// The raised visor's point (or direction) for a point (direction) of the lowered one.
MCore::Vector3 RaiseVisor(const MCore::Vector3& p, bool direction);
// Gives a skinned rider its face: on "Head" (every level) one mesh of the helmet, a "Visor" patch in
// front and the "Eyes"; level 0's morph setup gets "VisorUp" (visor raised and "Head" turned, built
// from a second actor: deforms and one transformation) and "Blink" (eyes shut, deforms only).
void AddRiderFace(AnimKit::Actor* rider);
AnimKit::Actor* BuildMorphingSampleRider(bool dualQuatSkinning);

}  // namespace AnimKitSamples
