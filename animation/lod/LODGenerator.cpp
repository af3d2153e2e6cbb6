/*
 * Reduces an actor's meshes by edge collapse and builds lower-detail versions from the recorded
 * result. Init clones the source actor twice, makes one record per kept mesh and runs Simplify,
 * which removes one vertex at a time across all meshes, cheapest first, and notes how many
 * vertices each mesh has at each step. Finish turns the removal order into a permutation and a
 * collapse map, so GenerateMesh can build a requested detail level without simplifying again. The
 * reference clone stays the data source, the work clone receives the results at level 0, and
 * AddToActor or ReplaceLODLevel copies them out.
 */
#include "animation/lod/LODGenerator.h"

#include <cmath>
#include <cstring>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/MorphSetup.h"
#include "animation/actor/Node.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshBuilder.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/mesh/SkinDeformers.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/morph/MorphMeshDeformer.h"
#include "animation/morph/MorphTargetStandard.h"
#include "animation/motion/EventManager.h"

namespace AnimKit {

namespace {
// Largest finite float: the starting value of minimum searches and the base of the border cost.
constexpr float kMaxCost = 3.4028235e38f;
constexpr float kEpsilon = 0.000001f;

using Abstract = VertexAttributeLayerAbstractData;

// The layer's stored values (originals when kept); null without the layer.
const uint8_t* OriginalBytes(const Mesh* mesh, uint32_t type, uint32_t occurrence = 0) {
  VertexAttributeLayer* layer = mesh->FindVertexAttributeLayer(type, occurrence);
  if (!layer || !layer->IsAbstractData()) {
    return nullptr;
  }
  return static_cast<const uint8_t*>(layer->GetOriginalData());
}

// Zero stands both for a missing layer and for one without abstract data; BuildReducedMesh then
// picks a fixed element size.
uint32_t AttributeSize(const Mesh* mesh, uint32_t type, uint32_t occurrence = 0) {
  VertexAttributeLayer* layer = mesh->FindVertexAttributeLayer(type, occurrence);
  return layer && layer->IsAbstractData() ? static_cast<Abstract*>(layer)->GetAttributeSizeInBytes() : 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Vertex and triangle records

void LODGeneratorVertex::RemoveIfNonNeighbour(LODGeneratorVertex* n) {
  // Two vertices remain neighbours while a face of this vertex still uses both, so the face lists
  // must be updated before this is called.
  if (!neighbours.Contains(n)) {
    return;
  }
  for (const LODGeneratorTriangle* f : faces) {
    if (f->HasVertex(n)) {
      return;
    }
  }
  neighbours.RemoveValue(n);
}

// Crosses two consecutive edges. A triangle without area keeps the zero vector, which gives a dot
// product of 0 and so a curvature of 0.5 against any other face in ComputeEdgeCost.
void LODGeneratorTriangle::ComputeNormal() {
  const MCore::Vector3& p0 = vertices[0]->position;
  const MCore::Vector3& p1 = vertices[1]->position;
  const MCore::Vector3& p2 = vertices[2]->position;
  const MCore::Vector3 a(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
  const MCore::Vector3 b(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z);
  normal = a.Cross(b);
  if (normal.SquareLength() > 0.0f) {
    normal.Normalize();
  }
}

// ---------------------------------------------------------------------------------------------
// Per-mesh model

LODGeneratorMesh::LODGeneratorMesh(LODGenerator* generator, Actor* referenceActor, Mesh* mesh, uint32_t nodeIndex,
                                   uint32_t vertexOffset, float nodeWeight)
    : m_generator(generator),
      m_referenceActor(referenceActor),
      m_mesh(mesh),
      m_nodeIndex(nodeIndex),
      m_vertexOffset(vertexOffset),
      m_nodeWeight(nodeWeight) {}

// Width per axis is 0.4 times the fourth root of the vertex count, held between 1 and 25. For
// 20736 vertices the root is 12, 0.4 * 12 = 4.8, so the width is 4 and the grid has 64 cells.
uint32_t LODGeneratorMesh::CalcGridWidth(uint32_t numVertices) {
  const double w = std::floor(0.4 * std::sqrt(std::sqrt(static_cast<double>(numVertices))));
  if (w < 1.0) {
    return 1;
  }
  return w > 25.0 ? 25u : static_cast<uint32_t>(w);
}

// Builds the connectivity that the collapse works on: each vertex knows its faces and its distinct
// neighbours. The global matrix must be set before, since positions are stored transformed by it,
// which makes edge lengths comparable between meshes.
void LODGeneratorMesh::InitModel(const LODGeneratorInitSettings& settings) {
  // Kept as a pointer and read again by the cost functions, so the settings must outlive the
  // simplification.
  m_settings = &settings;
  const uint32_t numVerts = m_mesh->GetNumVertices();
  m_vertices.Clear();
  // Sized once, because triangles, neighbour lists, grid cells and collapse targets hold pointers
  // into this array; resizing it later would leave them dangling.
  m_vertices.Resize(numVerts);
  const MCore::Vector3* positions = reinterpret_cast<const MCore::Vector3*>(OriginalBytes(m_mesh, Abstract::TYPE_POSITIONS));
  const uint32_t* orgNumbers = reinterpret_cast<const uint32_t*>(OriginalBytes(m_mesh, Abstract::TYPE_ORGVTXNUMBERS));
  const SkinningInfoVertexAttributeLayer* skin = m_mesh->GetSkinningLayer();

  // Vertex colours weigh vertices: the second channel scales the weight.
  const uint8_t* colors = nullptr;
  bool colors128 = false;
  if (settings.useVertexColors) {
    // Float colours win over byte colours of the same occurrence; the flag selects the stride and
    // the channel format below.
    colors = OriginalBytes(m_mesh, Abstract::TYPE_COLORS128, settings.colorLayerOccurrence);
    colors128 = colors != nullptr;
    if (!colors) {
      colors = OriginalBytes(m_mesh, Abstract::TYPE_COLORS32, settings.colorLayerOccurrence);
    }
  }
  for (uint32_t i = 0; i < numVerts; ++i) {
    LODGeneratorVertex& v = m_vertices[i];
    v.index = i;
    v.mesh = this;
    v.faces.Reserve(6);
    v.neighbours.Reserve(4);
    v.position = positions ? m_globalMatrix.TransformPoint(positions[i]) : MCore::Vector3(0, 0, 0);
    v.weight = m_nodeWeight;
    if (colors) {
      float green;
      if (colors128) {
        std::memcpy(&green, colors + i * 16 + 4, 4);
      } else {
        green = colors[i * 4 + 1] / 255.0f;
      }
      // With a node weight of 2, a colour weight of 3 and a green byte of 51 (0.2), the vertex
      // weighs 2 * (1 + 3 * 0.2) = 3.2. Heavier vertices cost more and so tend to survive longer.
      v.weight = m_nodeWeight * (1.0f + settings.vertexColorWeight * green);
    }
    if (skin) {
      // Skinning is stored per original vertex, so the influence count is looked up through the
      // original number, or through the index itself when the mesh has no such layer.
      const uint32_t org = orgNumbers ? orgNumbers[i] : i;
      if (org < skin->GetNumAttributes()) {
        v.influenceFactor = static_cast<float>(skin->GetNumInfluences(org));
      }
    }
  }

  const uint32_t numTris = m_mesh->GetNumTriangles();
  const uint32_t* indices = m_mesh->GetIndices();
  m_triangles.Clear();
  m_triangles.Resize(numTris);
  for (uint32_t t = 0; t < numTris; ++t) {
    LODGeneratorTriangle& tri = m_triangles[t];
    bool valid = indices != nullptr;
    for (int k = 0; k < 3 && valid; ++k) {
      valid = indices[t * 3 + k] < numVerts;
    }
    if (!valid) {
      tri.removed = true;  // an index beyond the vertices takes no part
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      tri.vertices[k] = &m_vertices[indices[t * 3 + k]];
    }
    tri.ComputeNormal();
    for (int k = 0; k < 3; ++k) {
      tri.vertices[k]->faces.Add(&tri);
      for (int j = 0; j < 3; ++j) {
        // The checks keep each neighbour list free of duplicates and of the vertex itself;
        // DeleteVertex relies on the latter while it walks the list.
        if (j != k && tri.vertices[j] != tri.vertices[k] && !tri.vertices[k]->neighbours.Contains(tri.vertices[j])) {
          tri.vertices[k]->neighbours.Add(tri.vertices[j]);
        }
      }
    }
  }
  m_permutation.Clear();
  m_permutation.Resize(numVerts);
  m_collapseMap.Clear();
  m_collapseMap.Resize(numVerts);
  m_currentNumVertices = numVerts;
}

// Cost of moving u onto v. It is not symmetric, because the weight, influence count and faces are
// those of u alone.
float LODGeneratorMesh::ComputeEdgeCost(LODGeneratorVertex* u, LODGeneratorVertex* v) {
  const MCore::Vector3 d(v->position.x - u->position.x, v->position.y - u->position.y, v->position.z - u->position.z);
  const float sq = d.SquareLength();
  const float length = sq <= kEpsilon ? 0.0f : std::sqrt(sq);

  MCore::Array<LODGeneratorTriangle*> sides(602);
  for (LODGeneratorTriangle* f : u->faces) {
    if (f->HasVertex(v)) {
      sides.Add(f);
    }
  }
  if (sides.GetLength() == 1) {
    // An edge with a single triangle is open. The flag is a side effect that adds up over the
    // neighbours of u, so ComputeVertexCost clears it before it starts.
    u->border = true;
  }
  float curvature = 0.0f;
  // For each face of u, takes the smallest bend against the triangles on the edge, then keeps the
  // largest of these. Parallel normals give 0, a right angle 0.5 and opposite normals 1, so moving
  // along a crease is cheap and moving off it is dear.
  for (LODGeneratorTriangle* f : u->faces) {
    float minCurv = 1.0f;
    for (LODGeneratorTriangle* s : sides) {
      const float c = (1.0f - f->normal.Dot(s->normal)) * 0.5f;
      minCurv = c < minCurv ? c : minCurv;
    }
    curvature = minCurv > curvature ? minCurv : curvature;
  }
  // On a flat surface the curvature is 0 and would wipe out the product; this floor lets edge
  // length and weight still rank the vertices there.
  if (curvature < kEpsilon) {
    curvature = 0.00001f;
  }
  // All factors multiply, so a zero weight makes the edge free. With all weights at 1, a length of
  // 2, a curvature of 0.5 and 2 influences, the cost is 2 * 0.5 * 2 = 2.
  return u->weight * (length * m_settings->edgeLengthWeight) * (m_settings->curvatureWeight * curvature) *
         (u->influenceFactor * m_settings->influenceCountWeight);
}

// Picks the cheapest neighbour as collapse target; on a tie the first one stays. An isolated
// vertex costs 0 and has no target, which Collapse treats as a plain removal.
void LODGeneratorMesh::ComputeVertexCost(LODGeneratorVertex* v) {
  v->border = false;
  if (v->neighbours.IsEmpty()) {
    v->cost = 0.0f;
    v->collapseTarget = nullptr;
    return;
  }
  v->cost = kMaxCost;
  v->collapseTarget = nullptr;
  for (LODGeneratorVertex* n : v->neighbours) {
    const float c = ComputeEdgeCost(v, n);
    if (c < v->cost) {
      v->cost = c;
      v->collapseTarget = n;
    }
  }
  if (!v->collapseTarget) {
    v->collapseTarget = v->neighbours[0];  // every edge at the top of the range: still keep the surface closed
  }
  // Must follow the loop, since the border flag is complete only when all neighbours have been
  // visited. The cost moves to the top of the range, behind the interior vertices.
  if (v->border && m_settings->keepBordersLast) {
    v->cost = kMaxCost - 1.0f / (v->cost + 1.0f);
  }
}

void LODGeneratorMesh::ComputeAllCosts() {
  for (LODGeneratorVertex& v : m_vertices) {
    ComputeVertexCost(&v);
  }
}

// Sorts the vertices into cells, so that after a collapse the search for the cheapest one rescans
// just the cells that changed. Collapsing never moves a vertex, so its cell number stays valid
// throughout.
void LODGeneratorMesh::BuildGrid() {
  const uint32_t numVerts = m_vertices.GetLength();
  m_gridWidth = CalcGridWidth(numVerts);
  const uint32_t w = m_gridWidth;
  MCore::Vector3 mn(kMaxCost, kMaxCost, kMaxCost);
  MCore::Vector3 mx(-kMaxCost, -kMaxCost, -kMaxCost);
  for (const LODGeneratorVertex& v : m_vertices) {
    mn.x = v.position.x < mn.x ? v.position.x : mn.x;
    mn.y = v.position.y < mn.y ? v.position.y : mn.y;
    mn.z = v.position.z < mn.z ? v.position.z : mn.z;
    mx.x = v.position.x > mx.x ? v.position.x : mx.x;
    mx.y = v.position.y > mx.y ? v.position.y : mx.y;
    mx.z = v.position.z > mx.z ? v.position.z : mx.z;
  }
  m_cells.Clear();
  m_cells.Resize(w * w * w);
  // Twice the average number of vertices per cell: 20736 vertices in 64 cells give 20736 / 32 =
  // 648.
  const uint32_t room = static_cast<uint32_t>(numVerts / (w * w * w * 0.5));
  for (Cell& c : m_cells) {
    c.vertices.Reserve(room);
  }
  auto axis = [w](float p, float lo, float hi) {
    const float size = (hi - lo) / static_cast<float>(w);
    // A mesh that is flat along this axis has no cell size to divide by, so its vertices share
    // cell 0.
    if (size <= kEpsilon) {
      return 0u;
    }
    const float f = std::floor((p - lo) / size);
    // Written as a negation so that NaN also lands in cell 0 and never reaches the integer
    // conversion.
    if (!(f >= 0.0f)) {
      return 0u;
    }
    // The largest coordinate falls just past the end and is pulled back. From 0 to 8 with 4 cells
    // the size is 2: a position of 5 gives cell 2, and 8 gives 4, which becomes 3.
    return f >= static_cast<float>(w - 1) ? w - 1 : static_cast<uint32_t>(f);
  };
  for (LODGeneratorVertex& v : m_vertices) {
    const uint32_t x = axis(v.position.x, mn.x, mx.x);
    const uint32_t y = axis(v.position.y, mn.y, mx.y);
    const uint32_t z = axis(v.position.z, mn.z, mx.z);
    // With a width of 4, cell (1, 2, 3) is 1 + 4 * (2 + 3 * 4) = 57.
    v.cell = x + w * (y + z * w);
    m_cells[v.cell].vertices.Add(&v);
  }
}

// Each cell caches its cheapest live vertex and is rescanned only when dirty. Code that deletes a
// vertex or changes its cost must mark its cell dirty, or a stale choice comes back from here.
// Returns null when no live vertex is left.
LODGeneratorVertex* LODGeneratorMesh::FindCheapestVertex() {
  LODGeneratorVertex* best = nullptr;
  for (Cell& c : m_cells) {
    if (c.dirty) {
      c.cheapest = nullptr;
      for (LODGeneratorVertex* v : c.vertices) {
        if (!v->deleted && (!c.cheapest || v->cost < c.cheapest->cost)) {
          c.cheapest = v;
        }
      }
      c.dirty = false;
    }
    if (c.cheapest && (!best || c.cheapest->cost < best->cost)) {
      best = c.cheapest;
    }
  }
  return best;
}

void LODGeneratorMesh::RemoveTriangle(LODGeneratorTriangle* t) {
  t->removed = true;
  // The triangle leaves the face lists first; otherwise it would itself count as proof that its
  // corners are still neighbours.
  for (LODGeneratorVertex* v : t->vertices) {
    v->faces.RemoveValue(t);
  }
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    t->vertices[i]->RemoveIfNonNeighbour(t->vertices[j]);
    t->vertices[j]->RemoveIfNonNeighbour(t->vertices[i]);
  }
}

// Moves one corner of the triangle from oldV to newV. The triangle must not contain newV yet, or
// it would end up with two equal corners; Collapse removes such triangles beforehand.
void LODGeneratorMesh::ReplaceVertex(LODGeneratorTriangle* t, LODGeneratorVertex* oldV, LODGeneratorVertex* newV) {
  for (LODGeneratorVertex*& v : t->vertices) {
    if (v == oldV) {
      v = newV;
    }
  }
  oldV->faces.RemoveValue(t);
  newV->faces.Add(t);
  for (LODGeneratorVertex* v : t->vertices) {
    oldV->RemoveIfNonNeighbour(v);
    v->RemoveIfNonNeighbour(oldV);
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (i != j && t->vertices[i] != t->vertices[j] && !t->vertices[i]->neighbours.Contains(t->vertices[j])) {
        t->vertices[i]->neighbours.Add(t->vertices[j]);
      }
    }
  }
  // The corner has moved, so the normal must be renewed before Collapse recomputes the costs that
  // read it.
  t->ComputeNormal();
}

// Detaches the vertex from the graph but leaves it in the array, so indices and pointers to the
// other vertices stay valid.
void LODGeneratorMesh::DeleteVertex(LODGeneratorVertex* u) {
  for (LODGeneratorVertex* n : u->neighbours) {
    n->neighbours.RemoveValue(u);
  }
  u->neighbours.Clear();
  u->faces.Clear();
  u->deleted = true;
  m_cells[u->cell].dirty = true;
}

// Removes u by merging it into v, or simply deletes it when v is null. Positions are handed out
// from the end: in a mesh of 5 vertices the first one removed gets 4 and the last gets 0, so a
// mesh reduced to n vertices consists of positions 0 to n - 1.
void LODGeneratorMesh::Collapse(LODGeneratorVertex* u, LODGeneratorVertex* v, MCore::Array<uint32_t>& scratch) {
  const uint32_t position = m_currentNumVertices - 1;
  m_permutation[u->index] = static_cast<int32_t>(position);
  // Stored as a vertex index for now, because v gets its own position only when it is removed;
  // Finish translates it.
  m_collapseMap[position] = v ? static_cast<int32_t>(v->index) : -1;
  if (!v) {
    DeleteVertex(u);
    --m_currentNumVertices;
    return;
  }
  // The neighbours are noted now because the steps below change the list and DeleteVertex empties
  // it.
  scratch.Clear(false);
  for (LODGeneratorVertex* n : u->neighbours) {
    scratch.Add(n->index);
  }
  // Triangles on the edge between u and v vanish. RemoveTriangle shortens this same list, hence
  // the backward walk and the renewed bounds test.
  for (uint32_t i = u->faces.GetLength(); i-- > 0;) {
    if (i < u->faces.GetLength() && u->faces[i]->HasVertex(v)) {
      RemoveTriangle(u->faces[i]);
    }
  }
  for (uint32_t i = u->faces.GetLength(); i-- > 0;) {
    if (i < u->faces.GetLength()) {
      ReplaceVertex(u->faces[i], u, v);
    }
  }
  DeleteVertex(u);
  // Runs after the deletion, so u can no longer be chosen as a target. A cost depends on a
  // vertex's own faces and neighbours, and the changed faces touch only former neighbours of u, so
  // the other costs still hold.
  for (uint32_t n : scratch) {
    LODGeneratorVertex* nv = &m_vertices[n];
    ComputeVertexCost(nv);
    m_cells[nv->cell].dirty = true;
  }
  --m_currentNumVertices;
}

// Needs a position for each vertex, so it runs after the last collapse. Example: vertex 1 merges
// into 2, then 2 into 0, then 0 goes. The permutation is 0, 2, 1 and the collapse map becomes 0,
// 0, 1: position 2 leads to 1, and 1 leads to 0.
void LODGeneratorMesh::Finish() {
  const uint32_t numVerts = m_vertices.GetLength();
  for (uint32_t i = 0; i < numVerts; ++i) {
    // A vertex without a target maps to 0, the position removed last. Other targets were removed
    // later than their source, so each link leads to a lower position.
    m_collapseMap[i] = m_collapseMap[i] < 0 ? 0 : m_permutation[static_cast<uint32_t>(m_collapseMap[i])];
  }
  m_inversePermutation.Clear();
  m_inversePermutation.Resize(numVerts);
  for (uint32_t i = 0; i < numVerts; ++i) {
    m_inversePermutation[static_cast<uint32_t>(m_permutation[i])] = i;
  }
  // The source mesh stays as it is; the permuted triangle list is kept here.
  m_permutedIndices.Clear();
  const uint32_t* indices = m_mesh->GetIndices();
  for (uint32_t i = 0; i < m_mesh->GetNumIndices() && indices; ++i) {
    // An invalid index keeps its slot as a marker instead of being dropped, so the entries still
    // line up with the submesh ranges that BuildReducedMesh looks up.
    m_permutedIndices.Add(indices[i] < numVerts ? static_cast<uint32_t>(m_permutation[indices[i]]) : 0xFFFFFFFFu);
  }
  // The model itself is no longer needed.
  for (LODGeneratorVertex& v : m_vertices) {
    // The vertex array itself stays, because its length is still used as the vertex count.
    v.faces.Free();
    v.neighbours.Free();
  }
  m_triangles.Free();
  m_cells.Free();
}

// Steps beyond the table use its last entry, which is the full vertex count.
uint32_t LODGeneratorMesh::GetNumVerticesAt(uint32_t targetSteps) const {
  if (m_verticesPerStep.IsEmpty()) {
    return 0;
  }
  const uint32_t last = m_verticesPerStep.GetLength() - 1;
  return m_verticesPerStep[targetSteps < last ? targetSteps : last];
}

// Builds a new mesh, owned by the caller, from the source vertices that survive at the given step.
// Surviving vertices keep their source attributes; nothing is interpolated. The result can be
// empty.
Mesh* LODGeneratorMesh::BuildReducedMesh(uint32_t targetSteps, const LODGeneratorGenerateSettings& settings) const {
  const uint32_t numVerts = m_vertices.GetLength();
  const uint32_t keep = GetNumVerticesAt(targetSteps);
  const uint32_t numOrg = m_mesh->GetNumOrgVertices();
  const uint32_t* orgNumbers = reinterpret_cast<const uint32_t*>(OriginalBytes(m_mesh, Abstract::TYPE_ORGVTXNUMBERS));

  MeshBuilder builder(static_cast<int32_t>(m_nodeIndex), numOrg, 0x7FFFFFFF, 0x7FFFFFFF, false);
  struct Source {
    const uint8_t* data;
    uint32_t size;
  };
  // Runs parallel to the builder's layers: entry l feeds layer l, so both must be added together
  // and in the same order.
  MCore::Array<Source> sources(602);
  auto addLayer = [&](uint32_t type, uint32_t occurrence, bool always) {
    VertexAttributeLayer* layer = m_mesh->FindVertexAttributeLayer(type, occurrence);
    const uint32_t size = AttributeSize(m_mesh, type, occurrence);
    if (!layer && !always) {
      return false;
    }
    // A required layer that the source lacks still needs an element size: 4 bytes for the original
    // numbers, 12 for positions and normals.
    const uint32_t elem = size ? size : (type == Abstract::TYPE_ORGVTXNUMBERS ? 4u : 12u);
    const bool isFloat = type != Abstract::TYPE_COLORS32 && type != Abstract::TYPE_ORGVTXNUMBERS;
    builder.AddLayer(new MeshBuilderVertexAttributeLayer(numOrg, type, elem, isFloat, layer ? layer->GetKeepOriginals() : true));
    sources.Add({OriginalBytes(m_mesh, type, occurrence), size});
    return true;
  };
  addLayer(Abstract::TYPE_POSITIONS, 0, true);
  addLayer(Abstract::TYPE_NORMALS, 0, true);
  addLayer(Abstract::TYPE_ORGVTXNUMBERS, 0, true);
  const uint32_t extraTypes[] = {Abstract::TYPE_TANGENTS, Abstract::TYPE_UVCOORDS, Abstract::TYPE_COLORS32, Abstract::TYPE_COLORS128};
  for (uint32_t type : extraTypes) {
    // Adds occurrence 0, 1, 2 and so on, until the first one the mesh does not have.
    for (uint32_t occ = 0; addLayer(type, occ, false); ++occ) {
    }
  }
  // Carries the source vertex number through the builder, so RebuildMorphSetup can find where each
  // vertex came from. It has no entry in the sources list, which is why the copy loop stops before
  // it.
  builder.AddLayer(new MeshBuilderVertexAttributeLayer(numOrg, LODGenerator::TYPE_SOURCE_VERTEX, 4, false, false));
  const uint32_t fadeLayer = builder.GetNumLayers() - 1;

  if (const SkinningInfoVertexAttributeLayer* skin = m_mesh->GetSkinningLayer()) {
    auto* info = new MeshBuilderSkinningInfo(numOrg);
    for (uint32_t o = 0; o < numOrg && o < skin->GetNumAttributes(); ++o) {
      for (uint32_t i = 0; i < skin->GetNumInfluences(o); ++i) {
        const SkinInfluence& inf = skin->GetInfluence(o, i);
        info->AddInfluence(o, inf.weight, inf.nodeNr);
      }
    }
    info->Optimize(settings.maxInfluences, settings.minInfluenceWeight);
    builder.SetSkinningInfo(info);
  }

  // Follows the collapse links down to a vertex that is kept. In the example at Finish, position 2
  // ends at 1 when two vertices are kept and at 0 when one is. With none kept it would never end,
  // hence the test in the loop below.
  auto mapIndex = [&](uint32_t i) {
    while (i >= keep) {
      i = static_cast<uint32_t>(m_collapseMap[i]);
    }
    return i;
  };
  const uint8_t zeros[16] = {};
  for (uint32_t t = 0; keep > 0 && t + 2 < m_permutedIndices.GetLength(); t += 3) {
    if (m_permutedIndices[t] >= numVerts || m_permutedIndices[t + 1] >= numVerts || m_permutedIndices[t + 2] >= numVerts) {
      continue;
    }
    const uint32_t a = mapIndex(m_permutedIndices[t]);
    const uint32_t b = mapIndex(m_permutedIndices[t + 1]);
    const uint32_t c = mapIndex(m_permutedIndices[t + 2]);
    // Two corners merged into one vertex, so the triangle has collapsed.
    if (a == b || b == c || a == c) {
      continue;
    }
    // The material comes from the submesh whose index range holds this triangle; 0 stays if none
    // does.
    int32_t material = 0;
    for (uint32_t s = 0; s < m_mesh->GetNumSubMeshes(); ++s) {
      const SubMesh* sub = m_mesh->GetSubMesh(s);
      if (t >= sub->GetStartIndex() && t < sub->GetStartIndex() + sub->GetNumIndices()) {
        material = static_cast<int32_t>(sub->GetMaterial());
        break;
      }
    }
    const uint32_t corners[3] = {m_inversePermutation[a], m_inversePermutation[b], m_inversePermutation[c]};
    // All corners are checked before BeginPolygon, so a polygon is never left half built.
    bool inRange = true;
    for (uint32_t src : corners) {
      inRange = inRange && (orgNumbers ? orgNumbers[src] : src) < numOrg;
    }
    if (!inRange) {
      continue;
    }
    builder.BeginPolygon(material);
    for (uint32_t src : corners) {
      const uint32_t org = orgNumbers ? orgNumbers[src] : src;
      for (uint32_t l = 0; l < fadeLayer; ++l) {
        const Source& s = sources[l];
        if (builder.GetLayer(l)->GetTypeID() == Abstract::TYPE_ORGVTXNUMBERS) {
          builder.GetLayer(l)->SetCurrentVertexValue(&org);
        } else {
          builder.GetLayer(l)->SetCurrentVertexValue(s.data ? s.data + src * s.size : zeros);
        }
      }
      builder.GetLayer(fadeLayer)->SetCurrentVertexValue(&src);
      builder.AddPolygonVertex(org);
    }
    builder.EndPolygon();
  }
  builder.FinishLayers();
  Mesh* mesh = builder.ConvertToMesh();
  if (settings.builderTangents && mesh->GetNumVertices() > 0) {
    mesh->CalcTangents(0);
  }
  return mesh;
}

// ---------------------------------------------------------------------------------------------
// Generator

LODGenerator::LODGenerator() = default;

LODGenerator::~LODGenerator() {
  Release();
  m_meshes.Free();
  m_neighbourScratch.Free();
  m_globalMatrices.Free();
  m_fourthList.Free();
}

// The records hold pointers to meshes of the reference actor and so go first. The work actor is
// unregistered before it is deleted, so the manager is not left holding it; the manager itself is
// null while the kit is down.
void LODGenerator::Release() {
  for (LODGeneratorMesh* m : m_meshes) {
    delete m;
  }
  m_meshes.Clear();
  if (m_workActor) {
    if (ActorManager* manager = GetActorManager()) {
      manager->UnregisterActor(m_workActor);
    }
    delete m_workActor;
    m_workActor = nullptr;
  }
  delete m_referenceActor;
  m_referenceActor = nullptr;
  m_totalNumSteps = 0;
  m_remainingSteps = 0;
}

// Prepares the generator for a new source actor and runs the whole simplification. Earlier results
// are dropped first, and each return after the progress start also reports its end.
void LODGenerator::Init(Actor* sourceActor, const LODGeneratorInitSettings& settings) {
  EventManager* events = GetEventManager();
  if (events) {
    events->OnProgressStart();
  }
  MCore::LogDetailedInfo("LODGen - Initializing LOD Generator...");
  if (events) {
    events->OnProgressText("Initializing LOD Generator");
  }
  Release();
  if (!sourceActor) {
    if (events) {
      events->OnProgressEnd();
    }
    return;
  }
  m_settings = settings;
  // The work actor is overwritten by GenerateMesh, while the reference actor keeps the untouched
  // meshes and morph targets that each reduction reads.
  m_workActor = sourceActor->Clone(Actor::CLONE_ALL);
  m_referenceActor = sourceActor->Clone(Actor::CLONE_ALL);
  if (ActorManager* manager = GetActorManager()) {
    manager->RegisterActor(m_workActor, 0);
  }
  sourceActor->CalcBindPoseGlobalMatrices(m_globalMatrices);

  const uint32_t numLevels = m_referenceActor->GetNumLODLevels();
  // Clamps the source level to the last one: level 5 of an actor with 3 levels becomes 2. The test
  // for zero levels keeps the unsigned subtraction from wrapping.
  const uint32_t level = numLevels == 0 ? 0 : (m_settings.sourceLODLevel < numLevels - 1 ? m_settings.sourceLODLevel : numLevels - 1);
  uint32_t offset = 0;
  for (uint32_t i = 0; i < m_referenceActor->GetNumNodes(); ++i) {
    Node* node = m_referenceActor->GetNode(i);
    if (!node->HasMeshAt(level)) {
      continue;
    }
    Mesh* mesh = node->GetLOD(level).mesh.Get<Mesh>();
    const LODGeneratorNodeSetting* entry = nullptr;
    for (const LODGeneratorNodeSetting& s : m_settings.nodeSettings) {
      if (s.nodeIndex == i) {
        entry = &s;
        break;
      }
    }
    const MCore::Matrix matrix = i < m_globalMatrices.GetLength() ? m_globalMatrices[i] : MCore::Matrix();
    AABB box;
    mesh->CalcAABB(box, matrix, 1);
    float extent = 0.0f;
    if (box.IsValid()) {
      // Half the box diagonal: a box of 6 by 8 by 0 gives halves 3, 4 and 0 and an extent of 5. An
      // invalid box counts as 0.
      const MCore::Vector3 half((box.max.x - box.min.x) * 0.5f, (box.max.y - box.min.y) * 0.5f, (box.max.z - box.min.z) * 0.5f);
      extent = half.SquareLength() <= kEpsilon ? 0.0f : half.Length();
    }
    // A skipped node gets no record, and GenerateMesh later strips the mesh from any node without
    // one.
    if ((entry && entry->remove) || extent < m_settings.minHalfExtentLength) {
      MCore::LogDetailedInfo("LODGen - Removing mesh for node '%s' (AABB extent length=%f)", node->GetName(),
                             static_cast<double>(extent));
      continue;
    }
    auto* record = new LODGeneratorMesh(this, m_referenceActor, mesh, i, offset, entry ? entry->weight : 1.0f);
    // Has to happen before Simplify, whose InitModel call transforms the positions with this
    // matrix.
    record->SetGlobalMatrix(matrix);
    m_meshes.Add(record);
    offset += mesh->GetNumVertices();
  }

  Simplify();
  MCore::LogInfo("LODGen - Initialization successfully completed...");
  if (events) {
    events->OnProgressEnd();
  }
}

// Runs all meshes down together, one vertex per step, so the reduction falls where it costs least
// and not evenly on each mesh.
void LODGenerator::Simplify() {
  EventManager* events = GetEventManager();
  m_totalNumSteps = 0;
  for (LODGeneratorMesh* m : m_meshes) {
    // All models are set up first, because the tables below are sized by the total over all
    // meshes.
    m->InitModel(m_settings);
    m_totalNumSteps += m->GetNumVertices();
  }
  m_remainingSteps = m_totalNumSteps;
  for (LODGeneratorMesh* m : m_meshes) {
    m->ComputeAllCosts();
    MCore::Array<uint32_t>& perStep = m->GetVerticesPerStep();
    perStep.Clear();
    perStep.Resize(m_totalNumSteps + 1);
    perStep[m_totalNumSteps] = m->GetNumVertices();
    m->BuildGrid();
  }

  while (m_remainingSteps > 0) {
    LODGeneratorVertex* cheapest = nullptr;
    for (LODGeneratorMesh* m : m_meshes) {
      LODGeneratorVertex* c = m->FindCheapestVertex();
      if (c && (!cheapest || c->cost < cheapest->cost)) {
        cheapest = c;
      }
    }
    if (!cheapest) {
      break;  // cannot happen while steps remain; never spin
    }
    LODGeneratorMesh* record = cheapest->mesh;
    LODGeneratorVertex* chosen = cheapest;
    // Among vertices of the same mesh whose cost is practically equal, one is drawn at random
    // instead of the first one found.
    if (m_settings.randomPick) {
      MCore::Array<LODGeneratorVertex*> equal(602);
      for (uint32_t i = 0; i < record->GetNumVertices(); ++i) {
        LODGeneratorVertex& v = record->GetVertex(i);
        if (!v.deleted && std::fabs(v.cost - cheapest->cost) <= kEpsilon) {
          equal.Add(&v);
        }
      }
      if (!equal.IsEmpty()) {
        chosen = equal[MCore::GetRandom() % equal.GetLength()];
      }
    }
    // All meshes record their count, not just the one about to shrink, and they do so before the
    // collapse. With meshes of 4 and 3 vertices, slots 7 and 6 both hold 4 and 3.
    for (LODGeneratorMesh* m : m_meshes) {
      m->GetVerticesPerStep()[m_remainingSteps - 1] = m->GetCurrentNumVertices();
    }
    record->Collapse(chosen, chosen->collapseTarget, m_neighbourScratch);
    --m_remainingSteps;
    // Reports now and then, not at each step: with 10000 steps in total and 8000 remaining, the
    // value is 20 percent.
    if (events && m_remainingSteps % 2000 == 0) {
      events->OnProgressValue(static_cast<float>(m_totalNumSteps - m_remainingSteps) / static_cast<float>(m_totalNumSteps) * 100.0f);
    }
  }
  for (LODGeneratorMesh* m : m_meshes) {
    m->Finish();
  }
}

// Rebuilds level 0 of the work actor at the requested detail. The order matters: new meshes first,
// then the morph setup that refers to them, then the deformers, and last the removal of the helper
// layer. Does nothing before Init has succeeded.
void LODGenerator::GenerateMesh(const LODGeneratorGenerateSettings& settings) {
  if (!m_workActor || !m_referenceActor) {
    return;
  }
  float detail = settings.detailPercentage;
  // The negated test also turns NaN into 0.
  detail = !(detail >= 0.0f) ? 0.0f : (detail > 100.0f ? 100.0f : detail);
  // The percentage applies to the vertices of all meshes together: 50 percent of 800 selects step
  // 400, where one mesh may have lost far more than another.
  const uint32_t target = static_cast<uint32_t>(detail * 0.01f * static_cast<float>(m_totalNumSteps));

  for (uint32_t i = 0; i < m_workActor->GetNumNodes(); ++i) {
    Node* node = m_workActor->GetNode(i);
    if (node->GetNumLODLevels() == 0 || !node->HasMeshAt(0)) {
      continue;
    }
    bool hasRecord = false;
    for (const LODGeneratorMesh* m : m_meshes) {
      hasRecord = hasRecord || m->GetNodeIndex() == i;
    }
    if (!hasRecord) {
      node->RemoveMesh(0);
    }
  }

  const uint32_t numNodes = m_workActor->GetNumNodes();
  for (LODGeneratorMesh* record : m_meshes) {
    if (record->GetNodeIndex() >= numNodes) {
      continue;
    }
    Node* node = m_workActor->GetNode(record->GetNodeIndex());
    if (node->GetNumLODLevels() == 0) {
      continue;
    }
    Mesh* mesh = record->BuildReducedMesh(target, settings);
    // Nothing is left of this mesh at this detail, so the node loses it; the empty mesh has no
    // other owner and is deleted here.
    if (mesh->GetNumVertices() == 0) {
      delete mesh;
      node->RemoveMesh(0);
      continue;
    }
    if (settings.recalcNormals) {
      mesh->CalcNormals(!settings.smoothNormals);
    }
    if (settings.recalcTangents) {
      mesh->CalcTangents(0);
    }
    Node::LODSlot& slot = node->GetLOD(0);
    MeshDeformerStack* oldStack = slot.meshDeformerStack.Get<MeshDeformerStack>();
    MeshDeformer* morph = nullptr;
    if (oldStack) {
      // The morph deformer is cloned while the old stack still exists; storing the new stack in
      // the slot below releases the old one.
      if (MeshDeformer* old = oldStack->FindDeformerByType(MorphMeshDeformer::TYPE_ID, 0)) {
        morph = old->Clone(mesh, m_workActor);
      }
    }
    slot.mesh.Set(mesh);
    if (oldStack) {
      auto* stack = new MeshDeformerStack(mesh);
      if (morph) {
        stack->AddDeformer(morph);
      }
      if (mesh->GetSkinningLayer()) {
        // Without dual quaternions the deformer comes from the soft skin manager; if the kit is
        // down or has none, the stack gets no skin deformer.
        if (settings.dualQuatSkinning) {
          DualQuatSkinDeformer* skin = DualQuatSkinDeformer::Create(mesh);
          skin->ReserveLocalBones(numNodes);
          stack->AddDeformer(skin);
        } else if (SoftSkinManager* skins = GetAnimKitManager() ? GetAnimKitManager()->GetSoftSkinManager() : nullptr) {
          SoftSkinDeformer* skin = skins->CreateDeformer(mesh);
          skin->ReserveLocalBones(numNodes);
          stack->AddDeformer(skin);
        }
      }
      slot.meshDeformerStack.Set(stack);
    }
  }

  RebuildMorphSetup(settings);

  // Waits until both the meshes and the morph setup are final, since the deformers are set up
  // against them.
  for (uint32_t i = 0; i < numNodes; ++i) {
    Node* node = m_workActor->GetNode(i);
    if (node->GetNumLODLevels() == 0 || !node->HasMeshAt(0)) {
      continue;
    }
    if (MeshDeformerStack* stack = node->GetLOD(0).meshDeformerStack.Get<MeshDeformerStack>()) {
      stack->ReinitializeDeformers(m_workActor, node, 0);
    }
  }
  // The helper layer goes last, because RebuildMorphSetup reads it.
  for (LODGeneratorMesh* record : m_meshes) {
    if (record->GetNodeIndex() < numNodes) {
      Node* node = m_workActor->GetNode(record->GetNodeIndex());
      if (node->HasMeshAt(0)) {
        Mesh* mesh = node->GetLOD(0).mesh.Get<Mesh>();
        const int32_t layer = mesh->FindVertexAttributeLayerNumber(TYPE_SOURCE_VERTEX);
        if (layer >= 0) {
          mesh->RemoveVertexAttributeLayer(static_cast<uint32_t>(layer));
        }
      }
    }
  }
}

// Starts again from the reference morph setup on each call, so deltas lost at a low detail return
// at a higher one.
void LODGenerator::RebuildMorphSetup(const LODGeneratorGenerateSettings& settings) {
  const MorphSetup* reference = m_referenceActor->GetMorphSetup(0);
  if (m_workActor->GetNumLODLevels() == 0) {
    return;
  }
  if (!reference) {
    m_workActor->SetMorphSetup(0, nullptr);
    return;
  }
  MorphSetup* setup = reference->Clone();
  m_workActor->SetMorphSetup(0, setup);
  // Walks backwards, because removing a target shifts those behind it.
  for (uint32_t t = setup->GetNumMorphTargets(); t-- > 0;) {
    if (settings.excludedMorphTargets.Contains(setup->GetMorphTarget(t)->GetNameID())) {
      setup->RemoveMorphTarget(t, true);
    }
  }
  for (uint32_t t = setup->GetNumMorphTargets(); t-- > 0;) {
    PMorphTarget* target = setup->GetMorphTarget(t);
    // Targets of other types stay as cloned; just the standard ones hold deltas tied to vertex
    // numbers.
    if (target->GetType() != PMorphTargetStandard::TYPE_ID) {
      continue;
    }
    const PMorphTarget* refTarget = reference->FindMorphTargetByID(target->GetNameID());
    if (!refTarget || refTarget->GetType() != PMorphTargetStandard::TYPE_ID) {
      setup->RemoveMorphTarget(t, true);
      continue;
    }
    auto* standard = static_cast<PMorphTargetStandard*>(target);
    const auto* refStandard = static_cast<const PMorphTargetStandard*>(refTarget);
    standard->RemoveAllDeformDatas();
    for (uint32_t d = 0; d < refStandard->GetNumDeformDatas(); ++d) {
      const DeformData* src = refStandard->GetDeformData(d);
      if (src->nodeIndex >= m_workActor->GetNumNodes()) {
        continue;
      }
      Node* node = m_workActor->GetNode(src->nodeIndex);
      Mesh* mesh = node->HasMeshAt(0) ? node->GetLOD(0).mesh.Get<Mesh>() : nullptr;
      if (!mesh) {
        continue;  // a node without a mesh keeps no deltas
      }
      // The clone supplies the remaining fields; the deltas and the vertex count are replaced to
      // fit the reduced mesh.
      DeformData* rebuilt = src->Clone();
      rebuilt->deltas.Clear();
      rebuilt->deltas.SetMemoryCategory(302);
      rebuilt->numVerts = mesh->GetNumVertices();
      const uint32_t* sourceNumbers = static_cast<const uint32_t*>(mesh->FindVertexData(TYPE_SOURCE_VERTEX));
      if (sourceNumbers) {
        for (const VertexDelta& delta : src->deltas) {
          for (uint32_t v = 0; v < mesh->GetNumVertices(); ++v) {
            // If source vertex 40 is now vertex 7, its delta is renumbered from 40 to 7. A delta
            // whose vertex was collapsed away finds no match and is dropped.
            if (sourceNumbers[v] == delta.vertexNumber) {
              VertexDelta kept = delta;
              kept.vertexNumber = v;
              rebuilt->deltas.Add(kept);
              break;
            }
          }
        }
      } else {
        // A mesh that was not generated is the reference mesh itself: its deltas stand.
        rebuilt->deltas = src->deltas;
      }
      standard->AddDeformData(rebuilt);
    }
  }
}

// Appends a level and fills it from level 0 of the work actor: an actor with 2 levels gets a third
// at index 2. GenerateMesh must have run first, since until then the work actor holds a plain
// clone.
void LODGenerator::AddToActor(Actor* actor) {
  if (!actor || !m_workActor) {
    return;
  }
  actor->AddLODLevel(false);
  actor->CopyLODLevel(m_workActor, 0, actor->GetNumLODLevels() - 1, false, false);
}

// Overwrites an existing level in the same way; a level the actor does not have is ignored.
void LODGenerator::ReplaceLODLevel(Actor* actor, uint32_t level) {
  if (!actor || !m_workActor || level >= actor->GetNumLODLevels()) {
    return;
  }
  actor->CopyLODLevel(m_workActor, 0, level, false, false);
}

}  // namespace AnimKit
