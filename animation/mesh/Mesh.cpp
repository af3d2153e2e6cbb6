/*
 * Holds a mesh's index buffer, submeshes and vertex attribute layers, and edits and queries them.
 * The layers in m_layers go by vertex, while the shared skinning layer goes by original vertex;
 * OrgVertexOf links the two through the original-number layer. Layers offer original and current
 * data: normals and tangents are computed from the original positions, while boxes and ray tests
 * read the current ones. The mesh owns its submeshes and layers, so removal deletes them unless
 * RemoveSubMesh is told not to. Tangents use the normals, so CalcNormals belongs before
 * CalcTangents.
 */
#include "animation/mesh/Mesh.h"

#include <cstring>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/mcore/Log.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/mesh/SkinDeformers.h"
#include "animation/mesh/VertexAttributeLayer.h"

namespace AnimKit {
namespace {

constexpr uint16_t kMeshCategory = 202;

uint32_t* AllocateIndices(uint32_t count) {
  // No indices means a null buffer, so code that reads m_indices has to allow for null. The extra
  // space is not counted in m_numIndices.
  return count == 0 ? nullptr
                    : static_cast<uint32_t*>(MCore::Allocate(sizeof(uint32_t) * (count + 9), kMeshCategory, 32));
}

// Picks the original or the current data of a layer. The cast is unchecked: the caller must ask
// for the element type that the layer holds.
template <typename T>
T* LayerData(VertexAttributeLayer* layer, bool original) {
  if (!layer) {
    return nullptr;
  }
  return static_cast<T*>(original ? layer->GetOriginalData() : layer->GetData());
}

// The per-vertex tangent of four floats.
struct Tangent {
  MCore::Vector3 v;
  // Once CalcTangents is done, 1 or -1: the side on which the bitangent lies, relative to the
  // normal crossed with the tangent.
  float w;
};

// A zero vector comes back as zero rather than being divided by its length.
MCore::Vector3 NormalisedIfPossible(MCore::Vector3 v) {
  if (v.SquareLength() > 0.0f) {
    v.Normalize();
  }
  return v;
}

}  // namespace

// --- Submesh -----------------------------------------------------------------------------------

SubMesh::SubMesh(Mesh* mesh, uint32_t startVertex, uint32_t startIndex, uint32_t numVertices, uint32_t numIndices,
                 uint32_t materialNr, uint32_t numBones)
    : m_bones(kMeshCategory),
      m_startVertex(startVertex),
      m_startIndex(startIndex),
      m_numVertices(numVertices),
      m_numIndices(numIndices),
      m_materialNr(materialNr),
      m_mesh(mesh) {
  m_bones.Resize(numBones);
}

SubMesh* SubMesh::Clone(Mesh* newMesh) const {
  SubMesh* copy = new SubMesh(newMesh, m_startVertex, m_startIndex, m_numVertices, m_numIndices, m_materialNr, 0);
  copy->m_bones = m_bones;
  return copy;
}

// Rebuilds the list of nodes that move this submesh. Each vertex is first turned into its original
// vertex number, as the skin layer stores influences per original vertex. Nodes are listed once,
// in the order they are met: two vertices with nodes 4, 7 and 7, 2 give 4, 7, 2.
void SubMesh::ReinitBonesArray(const SkinningInfoVertexAttributeLayer* skinLayer) {
  // Emptied before the checks, so a missing skin or number layer leaves no stale bones behind.
  m_bones.Clear(false);
  const VertexAttributeLayer* numbers = m_mesh->FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_ORGVTXNUMBERS);
  if (!skinLayer || !numbers) {
    return;
  }
  const uint32_t* org = static_cast<const uint32_t*>(const_cast<VertexAttributeLayer*>(numbers)->GetOriginalData());
  for (uint32_t v = m_startVertex; v < m_startVertex + m_numVertices && v < numbers->GetNumAttributes(); ++v) {
    if (org[v] >= skinLayer->GetNumAttributes()) {
      continue;
    }
    for (uint32_t i = 0; i < skinLayer->GetNumInfluences(org[v]); ++i) {
      const uint32_t node = skinLayer->GetInfluence(org[v], i).nodeNr;
      if (!m_bones.Contains(node)) {
        m_bones.Add(node);
      }
    }
  }
}

// --- Mesh: storage -----------------------------------------------------------------------------

Mesh::Mesh() : m_subMeshes(kMeshCategory), m_sharedLayers(kMeshCategory), m_layers(kMeshCategory) {}

Mesh::Mesh(uint32_t numVertices, uint32_t numTriangles, uint32_t numOrgVertices) : Mesh() {
  Allocate(numVertices, numTriangles, numOrgVertices);
}

Mesh::~Mesh() {
  ReleaseData();
  m_subMeshes.Free();
  m_sharedLayers.Free();
  m_layers.Free();
}

// Starts the mesh afresh: old submeshes and layers are dropped, and nothing is written to the new
// index buffer. The caller fills it and adds the layers.
void Mesh::Allocate(uint32_t numVertices, uint32_t numTriangles, uint32_t numOrgVertices) {
  ReleaseData();
  // The counts are set after ReleaseData because it zeroes them.
  m_numVertices = numVertices;
  m_numOrgVertices = numOrgVertices;
  m_numIndices = numTriangles * 3;
  m_indices = AllocateIndices(m_numIndices);
}

void Mesh::ReleaseData() {
  RemoveAllVertexAttributeLayers();
  RemoveAllSharedVertexAttributeLayers();
  for (SubMesh* s : m_subMeshes) {
    delete s;
  }
  m_subMeshes.Clear(true);
  MCore::Free(m_indices);
  m_indices = nullptr;
  m_numVertices = 0;
  m_numOrgVertices = 0;
  m_numIndices = 0;
}

// Copies indices, submeshes and both kinds of layers, and gives each submesh the copy as its mesh.
// The actor and node arguments are not used.
Mesh* Mesh::Clone(Actor*, Node*) const {
  Mesh* copy = new Mesh(m_numVertices, m_numIndices / 3, m_numOrgVertices);
  if (m_indices && copy->m_indices) {
    std::memcpy(copy->m_indices, m_indices, sizeof(uint32_t) * m_numIndices);
  }
  for (const SubMesh* s : m_subMeshes) {
    copy->AddSubMesh(s->Clone(copy));
  }
  for (const VertexAttributeLayer* l : m_sharedLayers) {
    copy->AddSharedVertexAttributeLayer(l->Clone());
  }
  for (const VertexAttributeLayer* l : m_layers) {
    copy->AddVertexAttributeLayer(l->Clone());
  }
  return copy;
}

// With deleteIt false the submesh is only taken out of the list and the caller has to delete it.
// Later submeshes move down one place, which loops that remove while walking must allow for.
void Mesh::RemoveSubMesh(uint32_t index, bool deleteIt) {
  SubMesh* s = m_subMeshes[index];
  m_subMeshes.Remove(index);
  if (deleteIt) {
    delete s;
  }
}

void Mesh::RemoveVertexAttributeLayer(uint32_t index) {
  delete m_layers[index];
  m_layers.Remove(index);
}

void Mesh::RemoveSharedVertexAttributeLayer(uint32_t index) {
  delete m_sharedLayers[index];
  m_sharedLayers.Remove(index);
}

void Mesh::RemoveAllVertexAttributeLayers() {
  while (!m_layers.IsEmpty()) {
    RemoveVertexAttributeLayer(m_layers.GetLength() - 1);
  }
}

void Mesh::RemoveAllSharedVertexAttributeLayers() {
  while (!m_sharedLayers.IsEmpty()) {
    RemoveSharedVertexAttributeLayer(m_sharedLayers.GetLength() - 1);
  }
}

// --- Mesh: layer queries -----------------------------------------------------------------------

namespace {
int32_t FindLayerNumber(const MCore::Array<VertexAttributeLayer*>& layers, uint32_t type, uint32_t occurrence) {
  uint32_t seen = 0;
  for (uint32_t i = 0; i < layers.GetLength(); ++i) {
    // The short circuit makes seen count matching layers only. With types A, B, A and occurrence 1
    // of A, index 0 raises seen to 1 and index 2 is returned.
    if (layers[i]->GetType() == type && seen++ == occurrence) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}
}  // namespace

int32_t Mesh::FindVertexAttributeLayerNumber(uint32_t type, uint32_t occurrence) const {
  return FindLayerNumber(m_layers, type, occurrence);
}

int32_t Mesh::FindSharedVertexAttributeLayerNumber(uint32_t type, uint32_t occurrence) const {
  return FindLayerNumber(m_sharedLayers, type, occurrence);
}

VertexAttributeLayer* Mesh::FindVertexAttributeLayer(uint32_t type, uint32_t occurrence) const {
  const int32_t i = FindVertexAttributeLayerNumber(type, occurrence);
  return i < 0 ? nullptr : m_layers[static_cast<uint32_t>(i)];
}

VertexAttributeLayer* Mesh::FindSharedVertexAttributeLayer(uint32_t type, uint32_t occurrence) const {
  const int32_t i = FindSharedVertexAttributeLayerNumber(type, occurrence);
  return i < 0 ? nullptr : m_sharedLayers[static_cast<uint32_t>(i)];
}

void* Mesh::FindVertexData(uint32_t type, uint32_t occurrence) const {
  VertexAttributeLayer* l = FindVertexAttributeLayer(type, occurrence);
  return l ? l->GetData() : nullptr;
}

void* Mesh::FindOriginalVertexData(uint32_t type, uint32_t occurrence) const {
  VertexAttributeLayer* l = FindVertexAttributeLayer(type, occurrence);
  return l ? l->GetOriginalData() : nullptr;
}

uint32_t Mesh::CalcNumAttributeLayers(uint32_t type) const {
  uint32_t n = 0;
  for (const VertexAttributeLayer* l : m_layers) {
    n += l->GetType() == type ? 1 : 0;
  }
  return n;
}

void Mesh::ResetToOriginalData() {
  for (VertexAttributeLayer* l : m_layers) {
    l->ResetToOriginalData();
  }
}

// Swaps the two vertices in the per-vertex layers only. The original numbers move along with them,
// so skinning lookups still fit, but the index buffer keeps naming the old places and is left to
// the caller.
void Mesh::SwapVertex(uint32_t a, uint32_t b) {
  if (a == b) {
    return;
  }
  for (VertexAttributeLayer* l : m_layers) {
    l->SwapAttributes(a, b);
  }
}

SkinningInfoVertexAttributeLayer* Mesh::GetSkinningLayer() const {
  return static_cast<SkinningInfoVertexAttributeLayer*>(FindSharedVertexAttributeLayer(SkinningInfoVertexAttributeLayer::TYPE_ID));
}

// Gives -1 when there is no original-number layer or the vertex lies past its end. The 64-bit
// result keeps that apart from any 32-bit number.
int64_t Mesh::OrgVertexOf(uint32_t vertex) const {
  VertexAttributeLayer* numbers = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_ORGVTXNUMBERS);
  if (!numbers || vertex >= numbers->GetNumAttributes()) {
    return -1;
  }
  return static_cast<const uint32_t*>(numbers->GetOriginalData())[vertex];
}

bool Mesh::ValidTriangle(uint32_t first, uint32_t numVertices) const {
  // The smaller count wins, so an index that passes fits both the layer and the mesh's own vertex
  // count.
  const uint32_t limit = numVertices < m_numVertices ? numVertices : m_numVertices;
  return m_indices && first + 2 < m_numIndices && m_indices[first] < limit && m_indices[first + 1] < limit &&
         m_indices[first + 2] < limit;
}

// --- Mesh: geometry ----------------------------------------------------------------------------

void Mesh::CalcAABB(AABB& out, const MCore::Matrix& matrix, uint32_t step) const {
  out.Init();
  VertexAttributeLayer* layer = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_POSITIONS);
  const MCore::Vector3* positions = LayerData<MCore::Vector3>(layer, false);
  if (!positions) {
    return;
  }
  const uint32_t count = layer->GetNumAttributes() < m_numVertices ? layer->GetNumAttributes() : m_numVertices;
  // A larger step samples fewer vertices, so the box may come out too small: step 3 visits 0, 3, 6
  // and so on. Step 0 counts as 1, since the loop would otherwise never end.
  for (uint32_t v = 0; v < count; v += step ? step : 1) {
    out.Encapsulate(matrix.TransformPoint(positions[v]));
  }
}

// Answers only whether the ray hits, so it stops at the first triangle found, which need not be
// the nearest.
bool Mesh::Intersects(const MCore::Matrix& matrix, const MCore::Ray& ray) const {
  VertexAttributeLayer* layer = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_POSITIONS);
  const MCore::Vector3* p = LayerData<MCore::Vector3>(layer, false);
  if (!p) {
    return false;
  }
  // Moving the two ray ends into mesh space avoids transforming the vertices; the matrix has to be
  // invertible.
  const MCore::Matrix inverse = matrix.Inversed();
  const MCore::Ray local(inverse.TransformPoint(ray.origin), inverse.TransformPoint(ray.end));
  for (uint32_t i = 0; i + 2 < m_numIndices; i += 3) {
    if (ValidTriangle(i, layer->GetNumAttributes()) && local.Intersects(p[m_indices[i]], p[m_indices[i + 1]], p[m_indices[i + 2]], nullptr, nullptr, nullptr)) {
      return true;
    }
  }
  return false;
}

// Finds the hit nearest to the ray's origin by testing the triangles one after another. The
// outputs may each be null and are written only on a hit.
bool Mesh::Intersects(const MCore::Matrix& matrix, const MCore::Ray& ray, MCore::Vector3* point, float* u, float* v,
                      uint32_t* startIndex) const {
  VertexAttributeLayer* layer = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_POSITIONS);
  const MCore::Vector3* p = LayerData<MCore::Vector3>(layer, false);
  if (!p) {
    return false;
  }
  const MCore::Matrix inverse = matrix.Inversed();
  const MCore::Ray local(inverse.TransformPoint(ray.origin), inverse.TransformPoint(ray.end));
  bool hit = false;
  float best = 0.0f;
  MCore::Vector3 bestPoint;
  float bestU = 0.0f;
  float bestV = 0.0f;
  uint32_t bestIndex = 0;
  for (uint32_t i = 0; i + 2 < m_numIndices; i += 3) {
    MCore::Vector3 at;
    float hu;
    float hv;
    if (!ValidTriangle(i, layer->GetNumAttributes()) || !local.Intersects(p[m_indices[i]], p[m_indices[i + 1]], p[m_indices[i + 2]], &at, &hu, &hv)) {
      continue;
    }
    // Measured in mesh space, where distances may be scaled, but hits on one line keep their order
    // under the matrix. At equal distance the earlier triangle stays.
    const float d = (at - local.origin).SquareLength();
    if (!hit || d < best) {
      hit = true;
      best = d;
      bestPoint = at;
      bestU = hu;
      bestV = hv;
      bestIndex = i;
    }
  }
  if (!hit) {
    return false;
  }
  if (point) *point = matrix.TransformPoint(bestPoint);
  if (u) *u = bestU;
  if (v) *v = bestV;
  // A position in the index buffer, not a triangle number: the third triangle gives 6.
  if (startIndex) *startIndex = bestIndex;
  return true;
}

// Sums unit face normals and normalises the sums, so a small triangle weighs as much as a large
// one. With perVertex the sums are kept per vertex, which leaves seams hard; otherwise vertices
// made from the same original vertex share a sum and get the same normal.
void Mesh::CalcNormals(bool perVertex) {
  VertexAttributeLayer* positionLayer = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_POSITIONS);
  VertexAttributeLayer* normalLayer = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_NORMALS);
  const MCore::Vector3* p = LayerData<MCore::Vector3>(positionLayer, true);
  MCore::Vector3* n = LayerData<MCore::Vector3>(normalLayer, true);
  if (!p || !n) {
    return;
  }
  const uint32_t count = m_numVertices;
  if (positionLayer->GetNumAttributes() < count || normalLayer->GetNumAttributes() < count) {
    return;
  }
  MCore::Array<MCore::Vector3> sums(1);
  sums.Resize(perVertex ? count : m_numOrgVertices);
  const auto slot = [&](uint32_t vertex) -> int64_t {
    if (perVertex) {
      return vertex;
    }
    // A vertex without a usable original number gets -1; it adds to no sum and ends with a default
    // vector.
    const int64_t o = OrgVertexOf(vertex);
    return o >= 0 && o < static_cast<int64_t>(m_numOrgVertices) ? o : -1;
  };
  for (uint32_t i = 0; i + 2 < m_numIndices; i += 3) {
    if (!ValidTriangle(i, m_numVertices)) {
      continue;
    }
    const MCore::Vector3& p0 = p[m_indices[i]];
    const MCore::Vector3& p1 = p[m_indices[i + 1]];
    const MCore::Vector3& p2 = p[m_indices[i + 2]];
    // For (0,0,0), (1,0,0), (0,1,0) the edges are (1,0,0) and (-1,1,0), and the cross product is
    // (0,0,1). A triangle without area adds zero.
    const MCore::Vector3 face = NormalisedIfPossible((p1 - p0).Cross(p2 - p1));
    for (uint32_t k = 0; k < 3; ++k) {
      const int64_t s = slot(m_indices[i + k]);
      if (s >= 0) {
        sums[static_cast<uint32_t>(s)] += face;
      }
    }
  }
  for (uint32_t v = 0; v < count; ++v) {
    const int64_t s = slot(v);
    n[v] = s >= 0 ? NormalisedIfPossible(sums[static_cast<uint32_t>(s)]) : MCore::Vector3();
  }
  // The result went into the original data; the current data gets it too, unless both are the same
  // buffer.
  if (normalLayer->GetOriginalData() != normalLayer->GetData()) {
    std::memcpy(normalLayer->GetData(), n, sizeof(MCore::Vector3) * count);
  }
}

// Computes a tangent per vertex for one UV set, in the tangent layer with the same occurrence
// number. It sums per-triangle tangents and bitangents, then makes each tangent perpendicular to
// the vertex normal and keeps the bitangent only as a sign in w.
void Mesh::CalcTangents(uint32_t uvSet) {
  VertexAttributeLayer* uvLayer = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_UVCOORDS, uvSet);
  VertexAttributeLayer* positionLayer = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_POSITIONS);
  if (!uvLayer || !positionLayer) {
    return;
  }
  // Layers are matched by occurrence, so the ones before uvSet have to exist too: with uvSet 2 and
  // no tangent layers, three are added and the first two keep the default tangent (1,0,0) with w
  // 1.
  while (CalcNumAttributeLayers(VertexAttributeLayerAbstractData::TYPE_TANGENTS) <= uvSet) {
    VertexAttributeLayerAbstractData* layer =
        VertexAttributeLayerAbstractData::Create(m_numVertices, VertexAttributeLayerAbstractData::TYPE_TANGENTS, sizeof(Tangent), true);
    Tangent* t = layer->GetDataAs<Tangent>();
    // The layer holds an original and a current copy of the values, hence twice the vertex count.
    for (uint32_t v = 0; v < 2 * m_numVertices; ++v) {
      t[v] = Tangent{MCore::Vector3(1, 0, 0), 1.0f};
    }
    AddVertexAttributeLayer(layer);
  }
  VertexAttributeLayer* tangentLayer = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_TANGENTS, uvSet);
  const uint32_t count = m_numVertices;
  if (tangentLayer->GetNumAttributes() < count || uvLayer->GetNumAttributes() < count || positionLayer->GetNumAttributes() < count) {
    return;
  }
  // The original and current data of the tangent layer serve as the two sum buffers until the last
  // loop, so they have to be separate memory.
  Tangent* tangentSums = static_cast<Tangent*>(tangentLayer->GetOriginalData());
  Tangent* bitangentSums = static_cast<Tangent*>(tangentLayer->GetData());
  for (uint32_t v = 0; v < count; ++v) {
    tangentSums[v] = Tangent{MCore::Vector3(), 0.0f};
    bitangentSums[v] = Tangent{MCore::Vector3(), 0.0f};
  }
  const MCore::Vector3* p = static_cast<const MCore::Vector3*>(positionLayer->GetOriginalData());
  struct UV {
    float x;
    float y;
  };
  const UV* t = static_cast<const UV*>(uvLayer->GetData());
  for (uint32_t i = 0; i + 2 < m_numIndices; i += 3) {
    if (!ValidTriangle(i, m_numVertices)) {
      continue;
    }
    const uint32_t a = m_indices[i];
    const uint32_t b = m_indices[i + 1];
    const uint32_t c = m_indices[i + 2];
    const MCore::Vector3 d1 = p[b] - p[a];
    const MCore::Vector3 d2 = p[c] - p[a];
    const UV e1{t[b].x - t[a].x, t[b].y - t[a].y};
    const UV e2{t[c].x - t[a].x, t[c].y - t[a].y};
    const float det = e1.x * e2.y - e2.x * e1.y;
    // Only the sign of r survives the normalising below; it turns both vectors round when the UVs
    // are mirrored. When the UV triangle has next to no area, 1 avoids dividing by almost zero.
    const float r = std::fabs(det) < 0.000001f ? 1.0f : 1.0f / det;
    // With corners (0,0,0), (1,0,0), (0,1,0) and UVs (0,0), (1,0), (0,1), det is 1, the tangent
    // (1,0,0) and the bitangent (0,1,0). With the second UV at (-1,0), det is -1 and the tangent
    // becomes (-1,0,0).
    const MCore::Vector3 tangent = NormalisedIfPossible((d1 * e2.y - d2 * e1.y) * r);
    const MCore::Vector3 bitangent = NormalisedIfPossible((d2 * e1.x - d1 * e2.x) * r);
    for (uint32_t k : {a, b, c}) {
      tangentSums[k].v += tangent;
      bitangentSums[k].v += bitangent;
    }
  }
  const MCore::Vector3* normals =
      static_cast<const MCore::Vector3*>(FindOriginalVertexData(VertexAttributeLayerAbstractData::TYPE_NORMALS));
  VertexAttributeLayer* normalLayer = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_NORMALS);
  for (uint32_t v = 0; v < count; ++v) {
    const MCore::Vector3 n = normals && normalLayer->GetNumAttributes() > v ? NormalisedIfPossible(normals[v]) : MCore::Vector3();
    // Both sums are read before either buffer is overwritten below. Where a sum is almost zero, a
    // fixed axis stands in.
    const MCore::Vector3 tv = tangentSums[v].v.SquareLength() <= 0.000001f ? MCore::Vector3(1, 0, 0) : tangentSums[v].v.Normalized();
    const MCore::Vector3 bv =
        bitangentSums[v].v.SquareLength() <= 0.000001f ? MCore::Vector3(0, 1, 0) : bitangentSums[v].v.Normalized();
    // Takes away the part of the tangent along the normal. Without a normal n is zero, so the
    // tangent stays as it is and w is 1.
    const MCore::Vector3 orthogonal = NormalisedIfPossible(tv - n * n.Dot(tv));
    // In the mirrored example above n is (0,0,1), n cross tv is (0,-1,0) and its dot product with
    // (0,1,0) is -1, so w is -1.
    const float w = n.Cross(tv).Dot(bv) < 0.0f ? -1.0f : 1.0f;
    tangentSums[v] = Tangent{orthogonal, w};
    bitangentSums[v] = Tangent{orthogonal, w};
  }
}

void Mesh::ExtractOriginalVertexPositions(MCore::Array<MCore::Vector3>& out) const {
  out.Resize(m_numOrgVertices);
  VertexAttributeLayer* layer = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_POSITIONS);
  const MCore::Vector3* p = LayerData<MCore::Vector3>(layer, true);
  if (!p || m_numVertices == 0 || layer->GetNumAttributes() == 0) {
    return;
  }
  for (MCore::Vector3& o : out) {
    // An original vertex that no vertex refers to ends up at the position of vertex 0.
    o = p[0];
  }
  for (uint32_t v = 0; v < m_numVertices && v < layer->GetNumAttributes(); ++v) {
    const int64_t o = OrgVertexOf(v);
    if (o >= 0 && o < static_cast<int64_t>(m_numOrgVertices)) {
      // When several vertices share an original vertex, the last one wins.
      out[static_cast<uint32_t>(o)] = p[v];
    }
  }
}

void Mesh::Create32BitColors() {
  VertexAttributeLayer* wide = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_COLORS128);
  if (!wide || FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_COLORS32)) {
    return;
  }
  const uint32_t count = wide->GetNumAttributes();
  VertexAttributeLayerAbstractData* layer =
      VertexAttributeLayerAbstractData::Create(count, VertexAttributeLayerAbstractData::TYPE_COLORS32, 4, false);
  const float* in = static_cast<const float*>(wide->GetOriginalData());
  uint32_t* out = layer->GetDataAs<uint32_t>();
  // A channel outside 0 to 1 (imported colours may hold any float, NaN too) is held at the nearer end.
  const auto channel = [](float x) {
    const float held = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
    return static_cast<uint32_t>(static_cast<int64_t>(held * 255.0f) & 0xFF);
  };
  for (uint32_t v = 0; v < count; ++v) {
    const float* c = in + 4 * v;
    // Packed as alpha, red, green, blue from the top byte. Red 1, green 0.5, blue 0 and alpha 1
    // give 0xFFFF7F00, as 127.5 is cut to 127.
    out[v] = (channel(c[3]) << 24) | (channel(c[0]) << 16) | (channel(c[1]) << 8) | channel(c[2]);
  }
  AddVertexAttributeLayer(layer);
}

// Drops triangles that use a vertex index twice and closes the gap in the index buffer. Vertices
// are not touched, so some may be left without a triangle. Triangles whose corners are different
// vertices at the same position stay.
uint32_t Mesh::RemoveDegenerateTriangles(bool removeEmptySubMeshes) {
  uint32_t removed = 0;
  for (uint32_t i = 0; i + 2 < m_numIndices;) {
    const uint32_t a = m_indices[i];
    const uint32_t b = m_indices[i + 1];
    const uint32_t c = m_indices[i + 2];
    if (a != b && b != c && a != c) {
      i += 3;
      continue;
    }
    // The next triangle slides into place i, so i is not advanced.
    std::memmove(m_indices + i, m_indices + i + 3, sizeof(uint32_t) * (m_numIndices - i - 3));
    m_numIndices -= 3;
    ++removed;
    for (uint32_t s = 0; s < m_subMeshes.GetLength();) {
      SubMesh* sub = m_subMeshes[s];
      // Ranges after the removed triangle move down by 3, and the one holding it shrinks by 3.
      // With submeshes at 0 and 6 of six indices each, removing the triangle at 3 leaves the first
      // with three indices and starts the second at 3.
      if (sub->GetStartIndex() > i) {
        sub->SetStartIndex(sub->GetStartIndex() - 3);
      } else if (i < sub->GetStartIndex() + sub->GetNumIndices()) {
        sub->SetNumIndices(sub->GetNumIndices() - 3);
        if (removeEmptySubMeshes && sub->GetNumIndices() == 0) {
          RemoveSubMesh(s, true);
          // The next submesh now stands at s, so s must not go up.
          continue;
        }
      }
      ++s;
    }
  }
  if (removed > 0) {
    // The buffer is cut to size once, after all removals; with no triangles left it becomes null.
    uint32_t* fresh = AllocateIndices(m_numIndices);
    if (fresh) {
      std::memcpy(fresh, m_indices, sizeof(uint32_t) * m_numIndices);
    }
    MCore::Free(m_indices);
    m_indices = fresh;
  }
  return removed;
}

// Removes the vertices from first to last, both included, and accepts the two in either order. The
// shared layers and the original vertex count stay, as they go by original vertex. A range
// reaching past the last vertex changes nothing.
void Mesh::RemoveVertices(uint32_t first, uint32_t last, bool changeIndexBuffer, bool removeEmptySubMeshes) {
  if (first > last) {
    const uint32_t t = first;
    first = last;
    last = t;
  }
  if (last >= m_numVertices) {
    return;
  }
  const uint32_t n = last - first + 1;
  m_numVertices -= n;
  for (VertexAttributeLayer* l : m_layers) {
    if (last < l->GetNumAttributes()) {
      l->RemoveAttributes(first, last);
    }
  }
  // Takes out one vertex per round, always at first, because the rest of the range slides down to
  // it. With submeshes over vertices 0 to 3 and 4 to 7, removing 3 to 5 leaves the first with
  // three and the second starting at 3 with two.
  for (uint32_t k = 0; k < n; ++k) {
    for (uint32_t s = 0; s < m_subMeshes.GetLength();) {
      SubMesh* sub = m_subMeshes[s];
      if (sub->GetStartVertex() > first) {
        sub->SetStartVertex(sub->GetStartVertex() - 1);
      } else if (first < sub->GetStartVertex() + sub->GetNumVertices()) {
        sub->SetNumVertices(sub->GetNumVertices() - 1);
        if (removeEmptySubMeshes && sub->GetNumVertices() == 0) {
          RemoveSubMesh(s, true);
          continue;
        }
      }
      ++s;
    }
  }
  if (changeIndexBuffer && m_indices) {
    for (uint32_t i = 0; i < m_numIndices; ++i) {
      // An index inside the removed range has no meaningful new value, so triangles using one have
      // to be gone already. Removing 3 to 5 turns 6 into 3.
      if (m_indices[i] > first) {
        m_indices[i] -= n;
      }
    }
  }
}

uint32_t Mesh::RemoveEmptySubMeshes(bool onlyWhenBothZero) {
  uint32_t removed = 0;
  for (uint32_t s = 0; s < m_subMeshes.GetLength();) {
    const SubMesh* sub = m_subMeshes[s];
    // With the flag set, a submesh that still has vertices or indices is kept; without it, lacking
    // one of the two is enough to go.
    const bool empty = onlyWhenBothZero ? (sub->GetNumVertices() == 0 && sub->GetNumIndices() == 0)
                                        : (sub->GetNumVertices() == 0 || sub->GetNumIndices() == 0);
    if (empty) {
      RemoveSubMesh(s, true);
      ++removed;
    } else {
      ++s;
    }
  }
  return removed;
}

bool Mesh::ConvertTo16BitIndices() {
  if (!m_indices) {
    return false;
  }
  bool ok = true;
  uint16_t* out = reinterpret_cast<uint16_t*>(m_indices);
  for (uint32_t i = 0; i < m_numIndices; ++i) {
    const uint32_t value = m_indices[i];  // read before the 16-bit write reaches it
    if (value >= 0x10000u) {
      MCore::LogWarning("Vertex index '%i'(%i) not in unsigned short range. Cannot convert indices to 16-bit values.",
                        static_cast<int>(i), static_cast<int>(value));
      ok = false;
      out[i] = 0xFFFF;
    } else {
      out[i] = static_cast<uint16_t>(value);
    }
  }
  m_indices = nullptr;
  return ok;
}

// --- Mesh: skinning ----------------------------------------------------------------------------

uint32_t Mesh::CalcMaxNumInfluences() const {
  const SkinningInfoVertexAttributeLayer* skin = GetSkinningLayer();
  uint32_t largest = 0;
  if (!skin) {
    return 0;
  }
  for (uint32_t o = 0; o < skin->GetNumAttributes(); ++o) {
    if (skin->GetNumInfluences(o) > largest) {
      largest = skin->GetNumInfluences(o);
    }
  }
  return largest;
}

// Fills counts[i] with the number of vertices that have i influences and returns the skin layer's
// largest influence count. Three vertices with 1, 1 and 3 influences give 0, 2, 0, 1 and the
// result 3.
uint32_t Mesh::CalcInfluenceHistogram(MCore::Array<uint32_t>& counts) const {
  const SkinningInfoVertexAttributeLayer* skin = GetSkinningLayer();
  if (!skin) {
    counts.Resize(1);
    counts[0] = m_numVertices;
    return 0;
  }
  const uint32_t largest = CalcMaxNumInfluences();
  counts.Resize(largest + 1);
  for (uint32_t& c : counts) {
    c = 0;
  }
  for (uint32_t v = 0; v < m_numVertices; ++v) {
    const int64_t o = OrgVertexOf(v);
    // A vertex with no skin entry is not counted, so the counts can add up to less than
    // m_numVertices.
    if (o >= 0 && o < static_cast<int64_t>(skin->GetNumAttributes())) {
      ++counts[skin->GetNumInfluences(static_cast<uint32_t>(o))];
    }
  }
  return largest;
}

uint32_t Mesh::CalcMaxNumInfluencesForFace(uint32_t startIndex) const {
  const SkinningInfoVertexAttributeLayer* skin = GetSkinningLayer();
  // startIndex is a position in the index buffer, not a face number: face 2 starts at 6.
  if (!skin || !m_indices || startIndex + 2 >= m_numIndices) {
    return 0;
  }
  uint32_t largest = 0;
  for (uint32_t k = 0; k < 3; ++k) {
    const int64_t o = OrgVertexOf(m_indices[startIndex + k]);
    if (o >= 0 && o < static_cast<int64_t>(skin->GetNumAttributes()) && skin->GetNumInfluences(static_cast<uint32_t>(o)) > largest) {
      largest = skin->GetNumInfluences(static_cast<uint32_t>(o));
    }
  }
  return largest;
}

// Collects the nodes that influence one triangle, each once. Node numbers the actor does not have
// are skipped, and the list comes back empty without a skinning layer.
void Mesh::GatherBonesForFace(uint32_t startIndex, MCore::Array<Node*>& outNodes, const Actor* actor) const {
  outNodes.Clear(false);
  const SkinningInfoVertexAttributeLayer* skin = GetSkinningLayer();
  if (!skin || !m_indices || startIndex + 2 >= m_numIndices) {
    return;
  }
  for (uint32_t k = 0; k < 3; ++k) {
    const int64_t o = OrgVertexOf(m_indices[startIndex + k]);
    if (o < 0 || o >= static_cast<int64_t>(skin->GetNumAttributes())) {
      continue;
    }
    for (uint32_t i = 0; i < skin->GetNumInfluences(static_cast<uint32_t>(o)); ++i) {
      const uint32_t nodeNr = skin->GetInfluence(static_cast<uint32_t>(o), i).nodeNr;
      if (nodeNr < actor->GetNumNodes() && !outNodes.Contains(actor->GetNode(nodeNr))) {
        outNodes.Add(actor->GetNode(nodeNr));
      }
    }
  }
}

// Returns 0 when there is nothing to deform the mesh with, 1 when it has to be done on the CPU and
// 2 when a single soft skin deformer stays within both limits. The influence count walks the whole
// skin layer, so the cheaper tests come first.
uint32_t Mesh::DetermineSkinningPath(uint32_t lod, Node* node, bool forceCPU, uint32_t maxInfluences, uint32_t maxBones) {
  if (!node || lod >= node->GetNumLODLevels()) {
    return 0;
  }
  const MeshDeformerStack* stack = node->GetLOD(lod).meshDeformerStack.Get<MeshDeformerStack>();
  if (!stack || stack->GetNumDeformers() == 0) {
    return 0;
  }
  if (stack->GetNumDeformers() >= 2 || stack->GetDeformer(0)->GetType() != SoftSkinDeformer::TYPE_ID || forceCPU) {
    return 1;
  }
  const Mesh* mesh = node->GetLOD(lod).mesh.Get<Mesh>();
  if (!mesh) {
    return 1;
  }
  const uint32_t influences = mesh->CalcMaxNumInfluences();
  // The limit itself is allowed: with maxInfluences 4, a largest count of 4 passes and 5 forces
  // the CPU.
  if (influences > maxInfluences) {
    MCore::LogWarning(
        "*** PERFORMANCE WARNING *** Mesh for node '%s' in geometry LOD %d uses more than %d (%d) bones. Forcing CPU "
        "skinning for this mesh.",
        node->GetName(), static_cast<int>(lod), static_cast<int>(maxInfluences), static_cast<int>(influences));
    return 1;
  }
  for (uint32_t s = 0; s < mesh->GetNumSubMeshes(); ++s) {
    // Reads the submesh's stored bone list, so the answer is only as current as that list, which
    // ReinitBonesArray rebuilds.
    const uint32_t bones = mesh->GetSubMesh(s)->GetNumBones();
    if (bones > maxBones) {
      MCore::LogWarning(
          "*** PERFORMANCE WARNING *** Submesh %d for node '%s' in geometry LOD %d uses more than %d bones (%d). Forcing "
          "CPU skinning for this mesh.",
          static_cast<int>(s), node->GetName(), static_cast<int>(lod), static_cast<int>(maxBones), static_cast<int>(bones));
      return 1;
    }
  }
  return 2;
}

void Mesh::Log() const {
  MCore::LogDebug("- Mesh");
  MCore::LogDebug("  + Num vertices             = %d", static_cast<int>(m_numVertices));
  MCore::LogDebug("  + Num indices              = %d (%d triangles)", static_cast<int>(m_numIndices), static_cast<int>(m_numIndices / 3));
  MCore::LogDebug("  + Num original vertices    = %d", static_cast<int>(m_numOrgVertices));
  MCore::LogDebug("  + Num submeshes            = %d", static_cast<int>(m_subMeshes.GetLength()));
  MCore::LogDebug("  + Num attrib layers        = %d", static_cast<int>(m_layers.GetLength()));
  MCore::LogDebug("  + Num shared attrib layers = %d", static_cast<int>(m_sharedLayers.GetLength()));
  VertexAttributeLayer* numbers = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_ORGVTXNUMBERS);
  MCore::LogDebug("   - Org Vertices (%d)", static_cast<int>(m_numVertices));
  for (uint32_t v = 0; numbers && v < m_numVertices && v < numbers->GetNumAttributes(); ++v) {
    MCore::LogDebug("     + %d", static_cast<int>(static_cast<const uint32_t*>(numbers->GetData())[v]));
  }
  VertexAttributeLayer* positions = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_POSITIONS);
  VertexAttributeLayer* normals = FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_NORMALS);
  MCore::LogDebug("   - Positions / Normals (%d)", static_cast<int>(m_numVertices));
  for (uint32_t v = 0; positions && normals && v < m_numVertices && v < positions->GetNumAttributes() && v < normals->GetNumAttributes();
       ++v) {
    const MCore::Vector3& p = static_cast<const MCore::Vector3*>(positions->GetData())[v];
    const MCore::Vector3& n = static_cast<const MCore::Vector3*>(normals->GetData())[v];
    MCore::LogDebug("     + Position: %f %f %f, Normal: %f %f %f", p.x, p.y, p.z, n.x, n.y, n.z);
  }
  for (uint32_t m = 0; m < m_subMeshes.GetLength(); ++m) {
    const SubMesh* s = m_subMeshes[m];
    MCore::LogDebug("   - SubMesh / Primitive #%d:", static_cast<int>(m));
    MCore::LogDebug("     + Start vertex = %d", static_cast<int>(s->GetStartVertex()));
    MCore::LogDebug("     + Start index  = %d", static_cast<int>(s->GetStartIndex()));
    MCore::LogDebug("     + Num vertices = %d", static_cast<int>(s->GetNumVertices()));
    MCore::LogDebug("     + Num indices  = %d (%d triangles)", static_cast<int>(s->GetNumIndices()), static_cast<int>(s->GetNumIndices() / 3));
    MCore::LogDebug("     + Num bones    = %d", static_cast<int>(s->GetNumBones()));
    MCore::LogDebug("     + MaterialNr   = %d", static_cast<int>(s->GetMaterial()));
    MCore::LogDebug("       - Triangle Indices:");
    for (uint32_t i = s->GetStartIndex(); m_indices && i + 2 < s->GetStartIndex() + s->GetNumIndices() && i + 2 < m_numIndices; i += 3) {
      // Indices are shown relative to the submesh's first vertex: with start 8, index 10 prints as
      // 2. The signed type lets an index below the start show as negative.
      const int start = static_cast<int>(s->GetStartVertex());
      MCore::LogDebug("         + (%d, %d, %d)", static_cast<int>(m_indices[i]) - start, static_cast<int>(m_indices[i + 1]) - start,
           static_cast<int>(m_indices[i + 2]) - start);
    }
    MCore::LogDebug("       - Bone list:");
    for (uint32_t b : s->GetBones()) {
      MCore::LogDebug("         + NodeNr %d", static_cast<int>(b));
    }
  }
}

}  // namespace AnimKit
