/*
 * Turns triangles, fed in one corner at a time, into an indexed Mesh split into submeshes by
 * material, bone count and vertex count. A caller sets the current value in the attribute layers,
 * adds three corners between BeginPolygon and EndPolygon, and corners with matching values share
 * one stored duplicate. EndPolygon picks a submesh by the bones it shares with the triangle. The
 * link between the parts is the lookup list kept per original vertex, which gives a (vertex,
 * duplicate) pair its local number in a given submesh. ConvertToMesh comes last: it inverts those
 * lists into a vertex order, then lays out vertex data, indices and skinning to match.
 */
#include "animation/mesh/MeshBuilder.h"

#include <cmath>
#include <cstring>

#include <omp.h>

#include "animation/mcore/Log.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/mesh/VertexCache.h"

namespace AnimKit {

// ---------------------------------------------------------------------------------------------
// Attribute layers

MeshBuilderVertexAttributeLayer::MeshBuilderVertexAttributeLayer(uint32_t numOrgVertices, uint32_t typeID,
                                                                 uint32_t attribSize, bool isFloat, bool keepOriginals)
    : m_values(704), m_typeId(typeID), m_isFloat(isFloat), m_keepOriginals(keepOriginals) {
  // Any other size falls back to 4 bytes. The largest accepted size, 16, is also the size of the
  // scratch buffer in AddVertexValue, so a new size has to be allowed for in both places.
  m_attribSize = (attribSize == 4 || attribSize == 8 || attribSize == 12 || attribSize == 16) ? attribSize : 4;
  m_values.Resize(numOrgVertices);
  for (MCore::Array<uint8_t>& list : m_values) {
    list.SetMemoryCategory(704);
  }
}

// Counts stored duplicates over all original vertices. Each list is a plain run of bytes, so 36
// bytes at 12 bytes per value make 3 vertices.
uint32_t MeshBuilderVertexAttributeLayer::CalcNumVertices() const {
  uint32_t total = 0;
  for (const MCore::Array<uint8_t>& list : m_values) {
    total += list.GetLength() / m_attribSize;
  }
  return total;
}

// Compares the layer's current value with a stored duplicate. Float layers compare per component
// with a tolerance of 0.00001, so 1.0 and 1.000005 match while 1.0 and 1.0001 do not; other layers
// must match byte for byte.
bool MeshBuilderVertexAttributeLayer::CheckIfIsVertexEqual(uint32_t orgVertex, uint32_t duplicate) const {
  const uint8_t* stored = static_cast<const uint8_t*>(GetVertexValue(orgVertex, duplicate));
  if (m_isFloat) {
    for (uint32_t c = 0; c < m_attribSize / 4; ++c) {
      float a;
      float b;
      // Values live in byte arrays, so they are copied out instead of being read through a float
      // pointer, which could break alignment and aliasing rules.
      std::memcpy(&a, m_current + c * 4, 4);
      std::memcpy(&b, stored + c * 4, 4);
      // Written as a negated "<=" so that a NaN counts as different. A vertex with a NaN component
      // therefore gets a new duplicate each time it is added.
      if (!(std::fabs(a - b) <= 0.00001f)) {
        return false;
      }
    }
    return true;
  }
  return std::memcmp(stored, m_current, m_attribSize) == 0;
}

// Reads the layer's full attribute size from value, whatever type the caller has there.
void MeshBuilderVertexAttributeLayer::SetCurrentVertexValue(const void* value) {
  std::memcpy(m_current, value, m_attribSize);
}

// Appends one value to the vertex's list. Its position there is its duplicate number, so values
// must not be removed or reordered once polygons refer to them. orgVertex is not range checked
// here; AddPolygonVertex does that first.
void MeshBuilderVertexAttributeLayer::AddVertexValue(uint32_t orgVertex, const void* value) {
  uint8_t copy[16];
  std::memcpy(copy, value, m_attribSize);  // value may be the current value
  MCore::Array<uint8_t>& list = m_values[orgVertex];
  for (uint32_t i = 0; i < m_attribSize; ++i) {
    list.Add(copy[i]);
  }
}

// Duplicate 2 of a 12-byte attribute starts at byte 24. The pointer goes into the list's own
// storage, so do not hold on to it while more values are added for the same vertex.
const void* MeshBuilderVertexAttributeLayer::GetVertexValue(uint32_t orgVertex, uint32_t duplicate) const {
  return m_values[orgVertex].GetPtr() + duplicate * m_attribSize;
}

void MeshBuilderVertexAttributeLayer::ConvertEndian(uint32_t fromOrder, uint32_t toOrder) {
  for (MCore::Array<uint8_t>& list : m_values) {
    for (uint32_t off = 0; off + m_attribSize <= list.GetLength(); off += m_attribSize) {
      ConvertEndian(list.GetPtr() + off, fromOrder, toOrder);
    }
  }
}

// Reverses the bytes of each 32-bit word when the two orders differ, so 11 22 33 44 becomes 44 33
// 22 11. Which order is which does not matter, and a second conversion restores the value.
void MeshBuilderVertexAttributeLayer::ConvertEndian(void* value, uint32_t fromOrder, uint32_t toOrder) const {
  if (fromOrder == toOrder) {
    return;
  }
  // Every kind in use is made of 32-bit words (floats, a 4-byte colour, a 32-bit number).
  uint8_t* bytes = static_cast<uint8_t*>(value);
  for (uint32_t w = 0; w < m_attribSize; w += 4) {
    uint8_t t = bytes[w];
    bytes[w] = bytes[w + 3];
    bytes[w + 3] = t;
    t = bytes[w + 1];
    bytes[w + 1] = bytes[w + 2];
    bytes[w + 2] = t;
  }
}

// ---------------------------------------------------------------------------------------------
// Skinning influences

MeshBuilderSkinningInfo::MeshBuilderSkinningInfo(uint32_t numOrgVertices) {
  m_starts.Resize(numOrgVertices);
  m_counts.Resize(numOrgVertices);
  // Room for four influences per vertex is only a starting size; AddInfluence accepts up to 255
  // for one vertex.
  m_influences.Reserve(numOrgVertices * 4);
}

// Appends an influence to a vertex's row in the shared array. Returns false for a vertex out of
// range or one that already has 255 influences, the most its byte-sized count can hold. Adding in
// rising vertex order is cheapest in array moves, since each insert then lands at the end.
bool MeshBuilderSkinningInfo::AddInfluence(uint32_t orgVertex, float weight, int32_t nodeNr) {
  if (orgVertex >= m_starts.GetLength() || m_counts[orgVertex] == 255) {
    return false;
  }
  MeshBuilderInfluence inf;
  inf.weight = weight;
  inf.nodeNr = nodeNr;
  // Influences are stored per vertex back to back; one added out of order moves the later rows.
  const uint32_t insertAt = m_starts[orgVertex] + m_counts[orgVertex];
  // A vertex without influences has no usable start yet, so its row is placed right behind the
  // last filled row before it. With counts 2, 0, 1 and a first influence for vertex 1, the start
  // becomes 0 + 2 = 2.
  if (m_counts[orgVertex] == 0) {
    uint32_t start = 0;
    for (uint32_t v = 0; v < orgVertex; ++v) {
      if (m_counts[v] != 0) {
        start = m_starts[v] + m_counts[v];
      }
    }
    m_starts[orgVertex] = start;
    m_influences.Insert(start, inf);
  } else {
    m_influences.Insert(insertAt, inf);
  }
  m_counts[orgVertex] = static_cast<uint8_t>(m_counts[orgVertex] + 1);
  // The insert pushed all later rows one place back, so their starts follow; in the example above
  // vertex 2 moves from 2 to 3. Empty rows are skipped because their start is worked out when
  // their first influence arrives.
  for (uint32_t v = orgVertex + 1; v < m_starts.GetLength(); ++v) {
    if (m_counts[v] != 0) {
      m_starts[v] += 1;
    }
  }
  return true;
}

// Trims one vertex's influences: first those below minWeight, then the lightest until
// maxInfluences remain, and then scales the rest up if their sum fell below 1. Weights 0.5, 0.3,
// 0.15 and 0.005 with a minimum of 0.01 and a limit of 2 leave 0.5 and 0.3, which become 0.625 and
// 0.375. A sum of 1 or more is left as it is.
void MeshBuilderSkinningInfo::OptimizeInfluences(MCore::Array<MeshBuilderInfluence>& influences, float minWeight,
                                                 uint32_t maxInfluences) {
  // Stops at one influence, so a vertex that had any keeps at least one. The index stays put after
  // a removal because another item now sits there.
  for (uint32_t i = 0; i < influences.GetLength() && influences.GetLength() > 1;) {
    if (influences[i].weight < minWeight) {
      influences.Remove(i);
    } else {
      ++i;
    }
  }
  // A limit of 0 is treated as 1, so the loop below cannot empty the row either.
  if (maxInfluences == 0) {
    maxInfluences = 1;
  }
  while (influences.GetLength() > maxInfluences) {
    uint32_t lightest = 0;
    for (uint32_t i = 1; i < influences.GetLength(); ++i) {
      if (influences[i].weight < influences[lightest].weight) {
        lightest = i;
      }
    }
    influences.Remove(lightest);
  }
  float sum = 0.0f;
  for (const MeshBuilderInfluence& inf : influences) {
    sum += inf.weight;
  }
  // A zero sum has nothing to scale (and would give NaN weights).
  if (sum < 1.0f && sum > 0.0f) {
    for (MeshBuilderInfluence& inf : influences) {
      inf.weight /= sum;
    }
  }
}

namespace {
// Sorts by weight, heaviest first, between lo and hi inclusive. Influences of equal weight may
// change places.
void QuickSortInfluences(MeshBuilderInfluence* items, int32_t lo, int32_t hi) {
  while (lo < hi) {
    // The weight is copied because the swaps below can move the pivot item itself.
    const float pivot = items[lo + (hi - lo) / 2].weight;
    int32_t i = lo;
    int32_t j = hi;
    while (i <= j) {
      while (items[i].weight > pivot) ++i;
      while (items[j].weight < pivot) --j;
      if (i <= j) {
        const MeshBuilderInfluence t = items[i];
        items[i] = items[j];
        items[j] = t;
        ++i;
        --j;
      }
    }
    // Recurse into the smaller side, loop on the larger.
    if (j - lo < hi - i) {
      QuickSortInfluences(items, lo, j);
      lo = i;
    } else {
      QuickSortInfluences(items, i, hi);
      hi = j;
    }
  }
}
}  // namespace

// Rows of zero or one item are left alone, which also keeps the upper bound from becoming -1.
void MeshBuilderSkinningInfo::SortInfluences(MCore::Array<MeshBuilderInfluence>& influences) {
  if (influences.GetLength() > 1) {
    QuickSortInfluences(influences.GetPtr(), 0, static_cast<int32_t>(influences.GetLength()) - 1);
  }
}

// Rebuilds all rows into a new array, each one trimmed and then sorted. Rows only get shorter, so
// the counts still fit in a byte, and afterwards even empty rows have a start.
void MeshBuilderSkinningInfo::Optimize(uint32_t maxInfluences, float minWeight) {
  MCore::Array<MeshBuilderInfluence> result(701);
  result.Reserve(m_influences.GetLength());
  MCore::Array<MeshBuilderInfluence> row(701);
  for (uint32_t v = 0; v < m_starts.GetLength(); ++v) {
    row.Clear(false);
    for (uint32_t i = 0; i < m_counts[v]; ++i) {
      row.Add(m_influences[m_starts[v] + i]);
    }
    OptimizeInfluences(row, minWeight, maxInfluences);
    SortInfluences(row);
    // The old start was needed to read the row above, so it may be overwritten only now. The old
    // influence array stays untouched until the loop is done, as later rows are still read from
    // it.
    m_starts[v] = result.GetLength();
    m_counts[v] = static_cast<uint8_t>(row.GetLength());
    for (const MeshBuilderInfluence& inf : row) {
      result.Add(inf);
    }
  }
  m_influences = result;
}

// ---------------------------------------------------------------------------------------------
// Submeshes

MeshBuilderSubMesh::MeshBuilderSubMesh(int32_t materialIndex, MeshBuilder* builder)
    : m_material(materialIndex), m_builder(builder) {}

bool MeshBuilderSubMesh::CanHandlePolygon(const MCore::Array<int32_t>& bones, uint32_t maxBones, uint32_t maxVertices,
                                          bool skinned) const {
  // Counts all three corners as new even if the submesh already holds them, so a submesh may close
  // slightly early: with a limit of 100 it refuses at 98 vertices, since 98 + 3 is 101.
  if (m_numVertices + 3 > maxVertices) {
    return false;
  }
  // The triangle's bones count fully, shared or not.
  return !skinned || m_bones.GetLength() + bones.GetLength() <= maxBones;
}

// Tells how many of the given bones the submesh already uses; EndPolygon ranks its candidates by
// this number.
uint32_t MeshBuilderSubMesh::CalcNumSimilarBones(const MCore::Array<int32_t>& bones) const {
  uint32_t n = 0;
  for (int32_t b : bones) {
    n += m_bones.Contains(b) ? 1 : 0;
  }
  return n;
}

// The lookup list of an original vertex mixes entries of all submeshes, so both the submesh and
// the duplicate have to match. A negative result means that this submesh has no number for the
// pair.
int32_t MeshBuilderSubMesh::FindLocalIndex(int32_t orgVertex, int32_t duplicate) const {
  if (orgVertex < 0) {
    return -1;
  }
  for (const MeshBuilder::LookupEntry& e : m_builder->GetLookup(static_cast<uint32_t>(orgVertex))) {
    if (e.subMesh == this && e.duplicate == duplicate) {
      return e.index;
    }
  }
  return -1;
}

// Adds a triangle and gives each pair not seen before the next free local number, so local numbers
// run from 0 to m_numVertices - 1 without gaps. Limits are not checked here; EndPolygon has done
// that.
void MeshBuilderSubMesh::AddPolygon(const MeshBuilderVertexPair* pairs, const MCore::Array<int32_t>& bones) {
  // Grows in blocks of 9999 entries, which is 3333 triangles, so that a long run of polygons does
  // not reallocate each time.
  if (m_polygonVertices.GetLength() + 3 > m_polygonVertices.GetMaxLength()) {
    m_polygonVertices.Reserve(m_polygonVertices.GetMaxLength() + 9999);
  }
  for (int k = 0; k < 3; ++k) {
    const MeshBuilderVertexPair& p = pairs[k];
    if (p.orgVertex >= 0 && FindLocalIndex(p.orgVertex, p.duplicate) < 0) {
      MCore::Array<MeshBuilder::LookupEntry>& lookup = m_builder->GetLookup(static_cast<uint32_t>(p.orgVertex));
      // Entries are made for the lower duplicates as well, but these take no vertex number until a
      // polygon uses them. Duplicate 2 as the first use creates entries 0, 1 and 2 and numbers
      // only the last.
      for (int32_t d = 0; d <= p.duplicate; ++d) {
        bool present = false;
        for (const MeshBuilder::LookupEntry& e : lookup) {
          present = present || (e.subMesh == this && e.duplicate == d);
        }
        if (!present) {
          MeshBuilder::LookupEntry entry;
          entry.duplicate = d;
          entry.subMesh = this;
          lookup.Add(entry);
        }
      }
      for (MeshBuilder::LookupEntry& e : lookup) {
        if (e.subMesh == this && e.duplicate == p.duplicate) {
          e.index = static_cast<int32_t>(m_numVertices++);
        }
      }
    }
    m_polygonVertices.Add(p);
  }
  for (int32_t b : bones) {
    if (!m_bones.Contains(b)) {
      m_bones.Add(b);
    }
  }
}

// Inverts the lookup lists, from pair to local number, into an array from local number to pair. If
// vertex 7, duplicate 1 has number 4, slot 4 receives (7, 1). Run it again after adding polygons,
// since the order does not follow by itself.
void MeshBuilderSubMesh::GenerateVertexOrder() {
  m_vertexOrder.Clear(false);
  m_vertexOrder.Resize(m_numVertices);
  for (uint32_t v = 0; v < m_builder->GetNumOrgVertices(); ++v) {
    for (const MeshBuilder::LookupEntry& e : m_builder->GetLookup(v)) {
      if (e.subMesh == this && e.index >= 0 && static_cast<uint32_t>(e.index) < m_numVertices) {
        m_vertexOrder[static_cast<uint32_t>(e.index)].orgVertex = static_cast<int32_t>(v);
        m_vertexOrder[static_cast<uint32_t>(e.index)].duplicate = e.duplicate;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Builder

MeshBuilder::MeshBuilder(int32_t nodeNr, uint32_t numOrgVertices, int32_t maxBonesPerSubMesh,
                         int32_t maxVerticesPerSubMesh, bool isCollisionMesh)
    : m_nodeNr(nodeNr),
      m_maxBones(maxBonesPerSubMesh),
      m_maxVertices(maxVerticesPerSubMesh),
      m_numOrgVertices(numOrgVertices),
      m_isCollisionMesh(isCollisionMesh) {
  // One lookup list per original vertex; AddPolygonVertex rejects higher vertex numbers, which
  // keeps GetLookup within this array.
  m_vertexLookup.Resize(numOrgVertices);
  for (MCore::Array<LookupEntry>& list : m_vertexLookup) {
    list.SetMemoryCategory(700);
  }
}

// Submeshes, layers and skinning info are owned by the builder. A mesh returned by ConvertToMesh
// is not, and outlives it.
MeshBuilder::~MeshBuilder() {
  for (MeshBuilderSubMesh* s : m_subMeshes) {
    delete s;
  }
  for (MeshBuilderVertexAttributeLayer* l : m_layers) {
    delete l;
  }
  delete m_skinningInfo;
}

// Occurrence counts only layers of the same type: in the type sequence 1, 2, 1, type 1 with
// occurrence 1 is the third layer. Returns null when there are fewer.
MeshBuilderVertexAttributeLayer* MeshBuilder::FindLayer(uint32_t typeID, uint32_t occurrence) const {
  uint32_t n = 0;
  for (MeshBuilderVertexAttributeLayer* l : m_layers) {
    if (l->GetTypeID() == typeID) {
      if (n == occurrence) {
        return l;
      }
      ++n;
    }
  }
  return nullptr;
}

uint32_t MeshBuilder::CalcNumLayers(uint32_t typeID) const {
  uint32_t n = 0;
  for (MeshBuilderVertexAttributeLayer* l : m_layers) {
    n += l->GetTypeID() == typeID ? 1 : 0;
  }
  return n;
}

// Takes ownership and deletes the previous info. Setting the same pointer again is harmless, and
// null makes the builder unskinned.
void MeshBuilder::SetSkinningInfo(MeshBuilderSkinningInfo* info) {
  if (info != m_skinningInfo) {
    delete m_skinningInfo;
  }
  m_skinningInfo = info;
}

// Starts a new triangle and discards corners left from one that was not ended.
void MeshBuilder::BeginPolygon(int32_t materialIndex) {
  m_polyCount = 0;
  m_polyMaterial = materialIndex;
}

// Resolves a corner to a (vertex, duplicate) pair, using the value currently set in each layer, so
// those values must be set before the call. Returns false for a vertex out of range or a fourth
// corner, and then records nothing.
bool MeshBuilder::AddPolygonVertex(uint32_t orgVertex) {
  if (orgVertex >= m_numOrgVertices || m_polyCount >= 3) {
    return false;
  }
  MeshBuilderVertexPair pair;
  if (!m_layers.IsEmpty()) {
    // The first layer speaks for all, because the layers receive their duplicates together and so
    // hold equally many per vertex.
    const uint32_t numDups = m_layers[0]->GetNumDuplicates(orgVertex);
    bool found = false;
    for (uint32_t d = 0; d < numDups && !found; ++d) {
      bool allEqual = true;
      for (MeshBuilderVertexAttributeLayer* l : m_layers) {
        if (!l->CheckIfIsVertexEqual(orgVertex, d)) {
          allEqual = false;
          break;
        }
      }
      if (allEqual) {
        pair.orgVertex = static_cast<int32_t>(orgVertex);
        pair.duplicate = static_cast<int32_t>(d);
        found = true;
      }
    }
    if (!found) {
      // Every layer gets a new value, even those where an old one matched, so that a duplicate
      // number means the same vertex in all layers. If a vertex has two duplicates and only its
      // normal differs from both, the position is stored again too and the corner becomes
      // duplicate 2.
      for (MeshBuilderVertexAttributeLayer* l : m_layers) {
        l->AddVertex(orgVertex);
      }
      pair.orgVertex = static_cast<int32_t>(orgVertex);
      pair.duplicate = static_cast<int32_t>(m_layers[0]->GetNumDuplicates(orgVertex)) - 1;
    }
  }
  m_polyPairs[m_polyCount] = pair;
  m_polyOrgVertices[m_polyCount] = orgVertex;
  ++m_polyCount;
  return true;
}

// Gathers the distinct nodes that influence the three corners: rows {1, 2}, {2, 3} and {3} give
// {1, 2, 3}. Corners beyond the skinning info add none, and without skinning info the list stays
// empty.
void MeshBuilder::CollectPolygonBones() {
  m_polyBones.Clear(false);
  if (!m_skinningInfo) {
    return;
  }
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t v = m_polyOrgVertices[k];
    if (v >= m_skinningInfo->GetNumOrgVertices()) {
      continue;
    }
    for (uint32_t i = 0; i < m_skinningInfo->GetNumInfluences(v); ++i) {
      const int32_t node = m_skinningInfo->GetInfluence(v, i).nodeNr;
      if (!m_polyBones.Contains(node)) {
        m_polyBones.Add(node);
      }
    }
  }
}

// Places the finished triangle in a submesh of its material, preferring the one that shares the
// most bones so that bone lists stay short. Returns false and drops the corners unless there are
// exactly three.
bool MeshBuilder::EndPolygon() {
  if (m_polyCount != 3) {
    m_polyCount = 0;
    return false;
  }
  CollectPolygonBones();
  const bool skinned = m_skinningInfo != nullptr;
  // Negative limits act as 0 here instead of wrapping to huge unsigned values. With a vertex limit
  // of 0 no submesh can take a further triangle, so each one gets its own.
  const uint32_t maxBones = m_maxBones < 0 ? 0 : static_cast<uint32_t>(m_maxBones);
  const uint32_t maxVerts = m_maxVertices < 0 ? 0 : static_cast<uint32_t>(m_maxVertices);
  auto canTake = [&](MeshBuilderSubMesh* s) {
    return s->GetMaterial() == m_polyMaterial && s->CanHandlePolygon(m_polyBones, maxBones, maxVerts, skinned);
  };

  MCore::Array<MeshBuilderSubMesh*> candidates(700);
  for (MeshBuilderSubMesh* s : m_subMeshes) {
    candidates.Add(s);
  }
  MeshBuilderSubMesh* chosen = nullptr;
  bool noneShares = false;
  // Each round tries the candidate with the most shared bones and removes it if it cannot take the
  // triangle, so the loop ends. For bones {1, 2}, a full submesh with {1, 5} and a later one with
  // {2} both share one; the first is tried and removed, then the second is chosen.
  while (!chosen && !candidates.IsEmpty()) {
    uint32_t bestIdx = 0;
    uint32_t bestShared = 0;
    for (uint32_t c = 0; c < candidates.GetLength(); ++c) {
      const uint32_t shared = candidates[c]->CalcNumSimilarBones(m_polyBones);
      if (shared > bestShared) {
        bestShared = shared;
        bestIdx = c;
      }
      // A submesh that has all the bones and can take the triangle cannot be beaten, so the scan
      // stops there.
      if (shared == m_polyBones.GetLength() && shared > 0 && canTake(candidates[c])) {
        bestIdx = c;
        bestShared = shared;
        break;
      }
    }
    // Unskinned triangles have no bones to share and leave here in the first round, going on to
    // the first-fit search below.
    if (bestShared == 0) {
      noneShares = true;
      break;
    }
    if (canTake(candidates[bestIdx])) {
      chosen = candidates[bestIdx];
    } else {
      candidates.Remove(bestIdx);
    }
  }
  // Takes the first submesh that fits, though none shares a bone. Those refused in the rounds
  // above are already gone from the list.
  if (!chosen && noneShares) {
    for (MeshBuilderSubMesh* s : candidates) {
      if (canTake(s)) {
        chosen = s;
        break;
      }
    }
  }
  // The new submesh takes the triangle without a limit check, so a triangle with more bones than
  // the limit is still placed.
  if (!chosen) {
    chosen = new MeshBuilderSubMesh(m_polyMaterial, this);
    m_subMeshes.Add(chosen);
    m_lastSubMesh = chosen;
  }
  chosen->AddPolygon(m_polyPairs, m_polyBones);
  m_polyCount = 0;
  return true;
}

void MeshBuilder::FinishLayers() {
  for (MeshBuilderVertexAttributeLayer* l : m_layers) {
    l->Finish();
  }
}

// Reorders each submesh's triangles for vertex reuse: pairs become local numbers, the cache
// reorders those, and the vertex order maps them back to pairs. Local numbers themselves do not
// change, so the lookup lists stay valid.
void MeshBuilder::OptimizeTriangleLists() {
  VertexCache cache(8);
  MCore::Array<uint32_t> indices(700);
  for (MeshBuilderSubMesh* s : m_subMeshes) {
    // Needed before the mapping back below, which reads the pair for each local number from this
    // order.
    s->GenerateVertexOrder();
    MCore::Array<MeshBuilderVertexPair>& polys = s->GetPolygonVertices();
    indices.Clear(false);
    bool complete = true;
    for (const MeshBuilderVertexPair& p : polys) {
      const int32_t local = s->FindLocalIndex(p.orgVertex, p.duplicate);
      complete = complete && local >= 0;
      indices.Add(local < 0 ? 0u : static_cast<uint32_t>(local));
    }
    if (!complete) {
      continue;  // a builder without layers has no local numbering to reorder by
    }
    cache.OptimizeTriangleOrder(indices.GetPtr(), indices.GetLength());
    const MCore::Array<MeshBuilderVertexPair>& order = s->GetVertexOrder();
    for (uint32_t i = 0; i < indices.GetLength(); ++i) {
      polys[i] = order[indices[i]];
    }
  }
}

// A vertex used by two submeshes counts twice, since each submesh has its own copy in the mesh.
uint32_t MeshBuilder::CalcNumVertices() const {
  uint32_t n = 0;
  for (const MeshBuilderSubMesh* s : m_subMeshes) {
    n += s->GetNumVertices();
  }
  return n;
}

uint32_t MeshBuilder::CalcNumIndices() const {
  uint32_t n = 0;
  for (const MeshBuilderSubMesh* s : m_subMeshes) {
    n += s->GetNumIndices();
  }
  return n;
}

// Builds the mesh from the collected submeshes, layers and influences. The caller owns the result,
// and the builder keeps its own data.
Mesh* MeshBuilder::ConvertToMesh() {
  const int32_t numSubMeshes = static_cast<int32_t>(m_subMeshes.GetLength());
  // Each iteration writes only its own submesh's order; the lookup lists are only read. No more
  // threads than submeshes are woken.
  const int maxThreads = omp_get_max_threads();
  // OpenMP requires a positive thread count, hence 1 when there are no submeshes.
  const int threads = numSubMeshes < maxThreads ? (numSubMeshes > 0 ? numSubMeshes : 1) : maxThreads;
#pragma omp parallel for schedule(static) num_threads(threads)
  for (int32_t i = 0; i < numSubMeshes; ++i) {
    m_subMeshes[static_cast<uint32_t>(i)]->GenerateVertexOrder();
  }

  const uint32_t numVerts = CalcNumVertices();
  const uint32_t numIndices = CalcNumIndices();
  Mesh* mesh = new Mesh(numVerts, numIndices / 3, m_numOrgVertices);

  for (MeshBuilderVertexAttributeLayer* src : m_layers) {
    VertexAttributeLayerAbstractData* layer = VertexAttributeLayerAbstractData::Create(
        numVerts, src->GetTypeID(), src->GetAttributeSizeInBytes(), src->GetKeepOriginals());
    mesh->AddVertexAttributeLayer(layer);
    uint8_t* out = static_cast<uint8_t*>(src->GetKeepOriginals() ? layer->GetOriginalData() : layer->GetData());
    const uint32_t size = src->GetAttributeSizeInBytes();
    // Runs through the vertices of all submeshes in turn and thus equals the final vertex number.
    // The index loop below adds up startVertex over the same submesh order; change one and the
    // indices point at the wrong data.
    uint32_t slot = 0;
    for (const MeshBuilderSubMesh* s : m_subMeshes) {
      for (const MeshBuilderVertexPair& p : s->GetVertexOrder()) {
        // The cast turns a negative duplicate into a huge number, so this one test rejects it as
        // well. A pair without a stored value gets zeros but still uses up its slot, which keeps
        // the later vertices aligned.
        if (p.orgVertex >= 0 && static_cast<uint32_t>(p.duplicate) < src->GetNumDuplicates(static_cast<uint32_t>(p.orgVertex))) {
          std::memcpy(out + slot * size, src->GetVertexValue(static_cast<uint32_t>(p.orgVertex), static_cast<uint32_t>(p.duplicate)), size);
        } else {
          std::memset(out + slot * size, 0, size);
        }
        ++slot;
      }
    }
    layer->ResetToOriginalData();
  }

  uint32_t startVertex = 0;
  uint32_t startIndex = 0;
  uint32_t* indices = mesh->GetIndices();
  for (const MeshBuilderSubMesh* s : m_subMeshes) {
    // A negative material number becomes 0, as the mesh stores it unsigned.
    SubMesh* sub = new SubMesh(mesh, startVertex, startIndex, s->GetNumVertices(), s->GetNumIndices(),
                               static_cast<uint32_t>(s->GetMaterial() < 0 ? 0 : s->GetMaterial()), s->GetNumBones());
    mesh->AddSubMesh(sub);
    const MCore::Array<MeshBuilderVertexPair>& polys = s->GetPolygonVertices();
    for (uint32_t i = 0; i < polys.GetLength() && indices; ++i) {
      const int32_t local = s->FindLocalIndex(polys[i].orgVertex, polys[i].duplicate);
      // Local numbers turn into mesh-wide ones by adding the submesh's start. After a submesh with
      // 4 vertices, local vertex 2 of the next one becomes index 6.
      indices[startIndex + i] = startVertex + static_cast<uint32_t>(local < 0 ? 0 : local);
    }
    MCore::Array<uint32_t>& bones = sub->GetBones();
    // Cleared first so that the list holds just the builder's node numbers, in the order the
    // submesh collected them.
    bones.Clear(false);
    for (int32_t b : s->GetBones()) {
      bones.Add(static_cast<uint32_t>(b));
    }
    startVertex += s->GetNumVertices();
    startIndex += s->GetNumIndices();
  }

  if (m_skinningInfo) {
    // Influences are stored once per original vertex and not per duplicate, so the layer is a
    // shared one sized by the original vertex count.
    SkinningInfoVertexAttributeLayer* skin = SkinningInfoVertexAttributeLayer::Create(m_numOrgVertices, true);
    mesh->AddSharedVertexAttributeLayer(skin);
    for (uint32_t v = 0; v < m_numOrgVertices && v < m_skinningInfo->GetNumOrgVertices(); ++v) {
      for (uint32_t i = 0; i < m_skinningInfo->GetNumInfluences(v); ++i) {
        const MeshBuilderInfluence& inf = m_skinningInfo->GetInfluence(v, i);
        // Node numbers are narrowed to 16 bits here, so they have to lie between 0 and 65535.
        skin->AddInfluence(v, static_cast<uint16_t>(inf.nodeNr), inf.weight, 0);
      }
    }
    skin->Compact();
  }
  return mesh;
}

// Converts the layer values only; influences, indices and counts keep their byte order. Call it
// after the last polygon, since AddPolygonVertex would otherwise compare new values with swapped
// ones.
void MeshBuilder::ConvertEndian(uint32_t fromOrder, uint32_t toOrder) {
  for (MeshBuilderVertexAttributeLayer* l : m_layers) {
    l->ConvertEndian(fromOrder, toOrder);
  }
}

void MeshBuilder::LogInfo() const {
  MCore::LogInfo("---------------------------------------------------------------------------");
  MCore::LogInfo("Mesh for node nr %d (colMesh=%d)", m_nodeNr, m_isCollisionMesh ? 1 : 0);
  MCore::LogInfo("Num org verts = %d", static_cast<int>(m_numOrgVertices));
  MCore::LogInfo("Num layers = %d", static_cast<int>(m_layers.GetLength()));
  for (uint32_t i = 0; i < m_layers.GetLength(); ++i) {
    const MeshBuilderVertexAttributeLayer* l = m_layers[i];
    MCore::LogInfo("Layer #%d:", static_cast<int>(i));
    MCore::LogInfo("  - Type type ID   = %d", static_cast<int>(l->GetTypeID()));
    // Counts stored duplicates, while the submesh figures below count vertices per submesh, so the
    // totals differ when submeshes share vertices.
    MCore::LogInfo("  - Num vertices   = %d", static_cast<int>(l->CalcNumVertices()));
    MCore::LogInfo("  - Attribute size = %d bytes", static_cast<int>(l->GetAttributeSizeInBytes()));
    MCore::LogInfo("  - Layer size     = %d bytes", static_cast<int>(l->CalcLayerSizeInBytes()));
  }
  MCore::LogInfo("%s", "");
  MCore::LogInfo("Num Submeshes = %d", static_cast<int>(m_subMeshes.GetLength()));
  for (uint32_t i = 0; i < m_subMeshes.GetLength(); ++i) {
    const MeshBuilderSubMesh* s = m_subMeshes[i];
    MCore::LogInfo("Submesh #%d:", static_cast<int>(i));
    MCore::LogInfo("  - Material    = %d", s->GetMaterial());
    MCore::LogInfo("  - Num verts   = %d", static_cast<int>(s->GetNumVertices()));
    MCore::LogInfo("  - Num indices = %d (%d triangles)", static_cast<int>(s->GetNumIndices()),
                   static_cast<int>(s->GetNumIndices() / 3));
    MCore::LogInfo("  - Num bones   = %d", static_cast<int>(s->GetNumBones()));
  }
}

}  // namespace AnimKit
