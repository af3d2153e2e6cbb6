/*
 * Generates the rider's test meshes from formulas and hangs them on its nodes. Tubes, sphere
 * patches and discs are first gathered in plain arrays, which BuildMesh then copies into a mesh
 * with vertex layers, optional skin weights and submeshes. AddRiderMeshes puts a skinned body and
 * a rigid helmet on two detail levels; AddRiderFace then replaces the helmet with a face mesh and
 * derives two morph targets from reshaped clones of the rider. That order matters, because the
 * face's submeshes use material numbers 2 and 3, which follow the two materials added with the
 * body.
 */
#include "SampleMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "SampleActors.h"
#include "animation/actor/MorphSetup.h"
#include "animation/mesh/Material.h"
#include "animation/morph/MorphTargetStandard.h"
#include "animation/mesh/SkinDeformers.h"
#include "animation/mesh/VertexAttributeLayer.h"

namespace AnimKitSamples {

using AnimKit::Actor;
using AnimKit::Mesh;
using AnimKit::SkinningInfoVertexAttributeLayer;
using AnimKit::SubMesh;
using AnimKit::VertexAttributeLayerAbstractData;
using MCore::Vector3;

namespace {

// Copies raw bytes, so T must have the size of the layer's elements and the vector must not hold
// more of them than the layer has room for.
template <typename T>
void Fill(VertexAttributeLayerAbstractData* layer, const std::vector<T>& values) {
  std::memcpy(layer->GetData(), values.data(), sizeof(T) * values.size());
  // Layers that keep originals get the same values twice, so that current and original data start
  // out equal.
  if (layer->GetKeepOriginals()) {
    std::memcpy(layer->GetOriginalData(), values.data(), sizeof(T) * values.size());
  }
}

// Vertex data gathered before the mesh is built.
struct Geometry {
  // The arrays from here to the original numbers run in parallel, one entry per vertex. BuildMesh
  // takes the vertex count from the positions alone, so the others must be just as long.
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<MCore::Vector4> tangents;
  std::vector<MCore::Vector2> uvs;
  std::vector<uint32_t> colours;
  // Maps each vertex to its original vertex. Vertices split at a UV seam have the same number here
  // and so the same skin weights.
  std::vector<uint32_t> orgNumbers;
  // Three per triangle, counted over the whole mesh and not from the start of a submesh.
  std::vector<uint32_t> indices;
  std::vector<std::map<uint16_t, float>> influences;  // per original vertex
  struct Range {
    uint32_t startVertex, startIndex, numVertices, numIndices, material;
  };
  std::vector<Range> subMeshes;
};

// The number of original vertices comes from the skin weights for a skinned mesh. A rigid mesh
// uses rigidOrgCount, or the vertex count when that is 0. The caller gets ownership of the mesh.
Mesh* BuildMesh(const Geometry& g, bool skinned, uint32_t rigidOrgCount = 0) {
  const uint32_t n = static_cast<uint32_t>(g.positions.size());
  const uint32_t orgCount = skinned ? static_cast<uint32_t>(g.influences.size()) : (rigidOrgCount ? rigidOrgCount : n);
  Mesh* mesh = new Mesh(n, static_cast<uint32_t>(g.indices.size() / 3), orgCount);
  if (!g.indices.empty()) {  // a mesh of points has no index block
    std::memcpy(mesh->GetIndices(), g.indices.data(), sizeof(uint32_t) * g.indices.size());
  }
  // The size is in bytes per vertex and has to match the element type of the values, because Fill
  // copies by that type's size.
  auto add = [&](uint32_t type, uint32_t size, bool originals, const auto& values) {
    auto* layer = VertexAttributeLayerAbstractData::Create(n, type, size, originals);
    Fill(layer, values);
    mesh->AddVertexAttributeLayer(layer);
  };
  // Positions, normals and tangents keep a second, original copy; the other layers do not.
  add(VertexAttributeLayerAbstractData::TYPE_POSITIONS, 12, true, g.positions);
  add(VertexAttributeLayerAbstractData::TYPE_NORMALS, 12, true, g.normals);
  add(VertexAttributeLayerAbstractData::TYPE_TANGENTS, 16, true, g.tangents);
  add(VertexAttributeLayerAbstractData::TYPE_UVCOORDS, 8, false, g.uvs);
  add(VertexAttributeLayerAbstractData::TYPE_COLORS32, 4, false, g.colours);
  add(VertexAttributeLayerAbstractData::TYPE_ORGVTXNUMBERS, 4, false, g.orgNumbers);
  if (skinned) {
    // Weights are stored per original vertex, so seam vertices can't drift apart when the mesh is
    // skinned.
    auto* skin = SkinningInfoVertexAttributeLayer::Create(orgCount, true);
    for (uint32_t o = 0; o < orgCount; ++o) {
      for (const auto& [node, weight] : g.influences[o]) {
        skin->AddInfluence(o, node, weight, 0);
      }
    }
    mesh->AddSharedVertexAttributeLayer(skin);
  }
  for (const Geometry::Range& r : g.subMeshes) {
    auto* sub = new SubMesh(mesh, r.startVertex, r.startIndex, r.numVertices, r.numIndices, r.material, 0);
    mesh->AddSubMesh(sub);
    if (skinned) {
      // Reads the skinning layer, which is why that layer is added before the submeshes are made.
      sub->ReinitBonesArray(mesh->GetSkinningLayer());
    }
  }
  return mesh;
}

// Two unit vectors perpendicular to d and to each other.
void Basis(const Vector3& d, Vector3& a, Vector3& b) {
  // A direction close to the y axis would give a cross product of almost no length with (0, 1, 0),
  // and normalising it would be unstable. Upright tubes such as the spine's therefore use the x
  // axis. The direction passed in must have unit length.
  const Vector3 helper = std::fabs(d.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
  a = d.Cross(helper).Normalized();
  b = d.Cross(a).Normalized();
}

// A chain of bones skinned by tubes: bones[i] .. bones[i + 1], the last tube ending at 'tip'
// (a point past the last bone, skinned to that bone alone).
struct Chain {
  // Ordered from parent to child. A chain of n bones gives n tubes, the last one running from the
  // final bone to the tip.
  std::vector<std::string> bones;
  Vector3 tipOffset;  // from the last bone, in model space
  float radius;
  uint32_t lastMaterial;  // the material of the chain's last tube (the others are material 0)
};

class TubeBuilder {
 public:
  // Segments must be even, because each ring is split into two halves: 7 would leave a gap. At
  // least two rings are needed, since the position along a tube is divided by the ring count less
  // one. The bind pose is read once here, so later changes to it are not seen.
  TubeBuilder(const Actor* actor, uint32_t segments, uint32_t ringsPerTube)
      : m_actor(actor), m_segments(segments), m_rings(ringsPerTube) {
    actor->CalcBindPoseGlobalMatrices(m_globals);
  }

  // Tubes of one material into g.
  void AddChain(Geometry& g, const Chain& chain, bool lastTubeOnly, bool skipLastTube) {
    const size_t tubes = chain.bones.size();
    int32_t previousRing = -1;  // first original of the last ring of the previous tube
    for (size_t t = 0; t < tubes; ++t) {
      const bool last = t + 1 == tubes;
      // A tube after a skipped one has no ring to share and must create its own, so the marker
      // goes back to -1.
      if ((lastTubeOnly && !last) || (skipLastTube && last)) {
        previousRing = -1;
        continue;
      }
      const int32_t a = m_actor->FindNodeIndexByName(chain.bones[t].c_str());
      const int32_t b = last ? -1 : m_actor->FindNodeIndexByName(chain.bones[t + 1].c_str());
      // The bones on either side of the tube's own two lend a little weight. For the tube from
      // "Spine" to "Chest" they are "Pelvis" and "Neck"; -1 means the chain has none there.
      const int32_t before = t > 0 ? m_actor->FindNodeIndexByName(chain.bones[t - 1].c_str()) : -1;
      const int32_t after = t + 2 < tubes ? m_actor->FindNodeIndexByName(chain.bones[t + 2].c_str()) : -1;
      const Vector3 start = m_globals[static_cast<uint32_t>(a)].GetTranslation();
      const Vector3 end = b >= 0 ? m_globals[static_cast<uint32_t>(b)].GetTranslation() : start + chain.tipOffset;
      previousRing = AddTube(g, start, end, chain.radius, static_cast<uint16_t>(a), b, before, after, previousRing);
    }
  }

 private:
  // Appends one tube and returns the number of the first original vertex in its last ring, which
  // the next tube may pass back in as its own first ring.
  int32_t AddTube(Geometry& g, const Vector3& start, const Vector3& end, float radius, uint16_t a, int32_t b,
                  int32_t before, int32_t after, int32_t sharedFirstRing) {
    Vector3 d = (end - start).Normalized();
    Vector3 u, v;
    Basis(d, u, v);
    const uint32_t firstVertex = static_cast<uint32_t>(g.positions.size());
    // Each half has one vertex more than it has segments: 12 segments give 2 * 7 = 14 vertices per
    // ring over 12 original ones.
    const uint32_t perRing = m_segments + 2;  // two UV islands per ring, each with its own seam vertices
    int32_t lastRingOrg = -1;
    for (uint32_t r = 0; r < m_rings; ++r) {
      const float f = static_cast<float>(r) / static_cast<float>(m_rings - 1);
      int32_t ringOrg;
      // The last ring of a tube follows bone b alone, and b is the next tube's bone a. The next
      // tube's first ring would get the same weights, so it reuses the originals and adds only new
      // vertices.
      if (r == 0 && sharedFirstRing >= 0) {
        ringOrg = sharedFirstRing;  // the joint ring belongs to the previous tube's skin too
      } else {
        ringOrg = static_cast<int32_t>(g.influences.size());
        for (uint32_t s = 0; s < m_segments; ++s) {
          std::map<uint16_t, float> w;
          if (b >= 0) {
            // The weight moves evenly from a to b: the first ring belongs wholly to a and the last
            // wholly to b.
            w[a] += 1.0f - f;
            w[static_cast<uint16_t>(b)] += f;
            if (f > 0.0f && f < 1.0f) {
              // A little of the neighbours inside the tube: up to four influences.
              if (before >= 0) w[static_cast<uint16_t>(before)] += 0.1f * (1.0f - f);
              if (after >= 0) w[static_cast<uint16_t>(after)] += 0.1f * f;
            }
          } else {
            // The end tube follows its bone alone (its first ring is the previous tube's last).
            w[a] += 1.0f;
          }
          float sum = 0.0f;
          for (auto it = w.begin(); it != w.end();) {
            // At the end rings one of the two bones has weight 0. Its entry is dropped, so the
            // skin lists only bones that have an effect.
            if (it->second <= 0.0f) {
              it = w.erase(it);
            } else {
              sum += it->second;
              ++it;
            }
          }
          for (auto& [node, weight] : w) {
            // Makes the weights add up to 1. With 8 rings and both neighbours, ring 2 has f =
            // 0.286 and raw weights 0.714, 0.286, 0.071 and 0.029, which sum to 1.1; bone a ends
            // up with about 0.649.
            weight /= sum;
          }
          g.influences.push_back(w);
        }
      }
      lastRingOrg = ringOrg;
      const Vector3 centre = start + (end - start) * f;
      for (uint32_t island = 0; island < 2; ++island) {
        const uint32_t half = m_segments / 2;
        for (uint32_t k = 0; k <= half; ++k) {
          // With 12 segments the first half covers 0 to 6 and the second 6 to 12. Positions 6 and
          // 12 repeat a place already used, but with their own UVs, so that u runs from 0 to 1 in
          // each half.
          const uint32_t s = island * half + k;  // s == m_segments wraps to 0
          const float angle = 6.2831853f * static_cast<float>(s) / static_cast<float>(m_segments);
          const Vector3 normal = u * std::cos(angle) + v * std::sin(angle);
          // The direction in which the normal turns as the angle grows, so it is perpendicular to
          // the normal and to the tube.
          const Vector3 tangent = u * -std::sin(angle) + v * std::cos(angle);
          g.positions.push_back(centre + normal * radius);
          g.normals.push_back(normal);
          g.tangents.push_back(MCore::Vector4(tangent.x, tangent.y, tangent.z, 1.0f));
          g.uvs.push_back(MCore::Vector2(static_cast<float>(k) / static_cast<float>(half), f));
          g.colours.push_back(0xFF000000u | (island ? 0x00C08040u : 0x004080C0u));
          // The remainder sends the closing vertex back to the ring's first original, so both
          // sides of the seam move together.
          g.orgNumbers.push_back(static_cast<uint32_t>(ringOrg) + s % m_segments);
        }
      }
    }
    const uint32_t half = m_segments / 2;
    for (uint32_t r = 0; r + 1 < m_rings; ++r) {
      for (uint32_t island = 0; island < 2; ++island) {
        for (uint32_t k = 0; k < half; ++k) {
          // Skips whole rings, then the first half if needed, then k vertices. With 12 segments, r
          // = 1, island = 1 and k = 2 it gives firstVertex + 14 + 7 + 2.
          const uint32_t i0 = firstVertex + r * perRing + island * (half + 1) + k;
          const uint32_t i1 = i0 + 1;
          const uint32_t j0 = i0 + perRing;
          const uint32_t j1 = j0 + 1;
          // Two triangles per quad. Quads stay within one half, because the halves already meet at
          // the doubled seam vertices.
          for (uint32_t i : {i0, j0, i1, i1, j0, j1}) {
            g.indices.push_back(i);
          }
        }
      }
    }
    return lastRingOrg;
  }

  const Actor* m_actor;
  MCore::Array<MCore::Matrix> m_globals{1};
  uint32_t m_segments;
  uint32_t m_rings;
};

std::vector<Chain> RiderChains() {
  // The only chain whose last tube has a material of its own, which is how BuildBody knows to hold
  // the head's tube back.
  std::vector<Chain> chains = {{{"Pelvis", "Spine", "Chest", "Neck", "Head"}, Vector3(0, 0.25f, 0), 0.15f, 1}};
  for (const char* side : {"L_", "R_"}) {
    // Arm tips point away from the body, so their offset changes sign with the side; the toes
    // point forward on both.
    const float x = side[0] == 'L' ? 1.0f : -1.0f;
    chains.push_back({{std::string(side) + "Clavicle", std::string(side) + "UpperArm", std::string(side) + "Forearm",
                       std::string(side) + "Hand"},
                      Vector3(0.12f * x, 0, 0), 0.05f, 0});
    chains.push_back({{std::string(side) + "Thigh", std::string(side) + "Calf", std::string(side) + "Foot",
                       std::string(side) + "Toe"},
                      Vector3(0, 0, 0.06f), 0.06f, 0});
  }
  return chains;
}

// The suit (every tube but the head's) and then the helmet part (the head's tube).
Mesh* BuildBody(const Actor* rider, uint32_t segments, uint32_t rings) {
  TubeBuilder builder(rider, segments, rings);
  Geometry g;
  const std::vector<Chain> chains = RiderChains();
  for (const Chain& c : chains) {
    // The head's tube is left out here and added after all the others, because a submesh must be
    // one unbroken run of vertices and indices.
    builder.AddChain(g, c, false, c.lastMaterial != 0);
  }
  const uint32_t suitVertices = static_cast<uint32_t>(g.positions.size());
  const uint32_t suitIndices = static_cast<uint32_t>(g.indices.size());
  builder.AddChain(g, chains[0], true, false);
  // At 12 segments and 8 rings a tube has 112 vertices and 504 indices. The suit's 20 tubes take
  // 2240 vertices and 10080 indices, and the head's single tube follows from there.
  g.subMeshes.push_back({0, 0, suitVertices, suitIndices, 0});
  g.subMeshes.push_back({suitVertices, suitIndices, static_cast<uint32_t>(g.positions.size()) - suitVertices,
                         static_cast<uint32_t>(g.indices.size()) - suitIndices, 1});
  return BuildMesh(g, true);
}

// A latitude-longitude patch of a sphere around centre (node space), rows over the latitudes
// lat0..lat1 and columns over the longitudes lon0..lon1 (radians), each vertex its own original one.
void AddSpherePatch(Geometry& g, const Vector3& centre, float radius, uint32_t rows, uint32_t cols, float lat0, float lat1,
                    float lon0, float lon1) {
  const uint32_t first = static_cast<uint32_t>(g.positions.size());
  for (uint32_t r = 0; r < rows; ++r) {
    // Latitude is measured from the +y pole, so 0 is the top, half of pi the equator and pi the
    // bottom. Rows and columns must both be at least 2, or the divisions here and below would be
    // by zero.
    const float lat = lat0 + (lat1 - lat0) * static_cast<float>(r) / static_cast<float>(rows - 1);
    for (uint32_t s = 0; s < cols; ++s) {
      const float lon = lon0 + (lon1 - lon0) * static_cast<float>(s) / static_cast<float>(cols - 1);
      const Vector3 n(std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon));
      g.positions.push_back(centre + n * radius);
      g.normals.push_back(n);
      g.tangents.push_back(MCore::Vector4(-std::sin(lon), 0, std::cos(lon), 1));
      g.uvs.push_back(MCore::Vector2(static_cast<float>(s) / static_cast<float>(cols - 1), static_cast<float>(r) / (rows - 1)));
      g.colours.push_back(0xFFFFFFFFu);
      // Equals the vertex's own index as long as every earlier vertex added one entry too.
      g.orgNumbers.push_back(static_cast<uint32_t>(g.orgNumbers.size()));
    }
  }
  for (uint32_t r = 0; r + 1 < rows; ++r) {
    for (uint32_t s = 0; s + 1 < cols; ++s) {
      const uint32_t i0 = first + r * cols + s;
      const uint32_t j0 = i0 + cols;
      for (uint32_t i : {i0, j0, i0 + 1, i0 + 1, j0, j0 + 1}) {
        g.indices.push_back(i);
      }
    }
  }
}

// Closes a submesh that runs from the given starts to the current end of the arrays. Call it right
// after adding its geometry and before adding more.
void AddSubMesh(Geometry& g, uint32_t firstVertex, uint32_t firstIndex, uint32_t material) {
  g.subMeshes.push_back({firstVertex, firstIndex, static_cast<uint32_t>(g.positions.size()) - firstVertex,
                         static_cast<uint32_t>(g.indices.size()) - firstIndex, material});
}

// A latitude-longitude sphere around centre (node space), material 1.
Mesh* BuildHelmetMesh(const Vector3& centre, float radius) {
  Geometry g;
  // 9 rows by 17 columns, 153 vertices. The first and last columns lie in the same place but have
  // u = 0 and u = 1.
  AddSpherePatch(g, centre, radius, 9, 17, 0.0f, 3.1415927f, 0.0f, 6.2831853f);
  AddSubMesh(g, 0, 0, 1);
  return BuildMesh(g, false);
}

const Vector3 kHelmetCentre(0, 0.12f, 0);
// The visor and eye sizes serve both the mesh and GetRiderFaceLayout, so the vertex ranges follow
// when they change.
constexpr uint32_t kVisorRows = 5;
constexpr uint32_t kVisorCols = 7;
constexpr uint32_t kEyeRing = 8;
// The eye with negative x comes first; CloseEye picks the centre by that sign.
const Vector3 kEyeCentres[2] = {Vector3(-0.05f, 0.14f, 0.16f), Vector3(0.05f, 0.14f, 0.16f)};

// A disc of a centre and a ring facing +z, material 3.
void AddEye(Geometry& g, const Vector3& centre) {
  const uint32_t first = static_cast<uint32_t>(g.positions.size());
  for (uint32_t i = 0; i <= kEyeRing; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(kEyeRing);
    g.positions.push_back(i == 0 ? centre : centre + Vector3(std::cos(a), std::sin(a), 0) * 0.018f);
    g.normals.push_back(Vector3(0, 0, 1));
    g.tangents.push_back(MCore::Vector4(1, 0, 0, 1));
    g.uvs.push_back(MCore::Vector2(0.5f, 0.5f));
    g.colours.push_back(0xFF202020u);
    g.orgNumbers.push_back(static_cast<uint32_t>(g.orgNumbers.size()));
  }
  for (uint32_t i = 1; i <= kEyeRing; ++i) {
    // The remainder closes the fan: with 8 ring vertices the last triangle joins vertex 8 to
    // vertex 1.
    for (uint32_t v : {first, first + i, first + (i % kEyeRing) + 1}) {
      g.indices.push_back(v);
    }
  }
}

// The helmet with a visor patch in front (+z) and two eyes behind it; submeshes "Helmet", "Visor",
// "Eyes" (materials 1, 2, 3).
Mesh* BuildFaceMesh() {
  Geometry g;
  // GetRiderFaceLayout repeats the 9 and 17 to find where the visor starts, so change them in both
  // places.
  AddSpherePatch(g, kHelmetCentre, 0.2f, 9, 17, 0.0f, 3.1415927f, 0.0f, 6.2831853f);
  AddSubMesh(g, 0, 0, 1);
  const uint32_t visor = static_cast<uint32_t>(g.positions.size());
  const uint32_t visorIndex = static_cast<uint32_t>(g.indices.size());
  // The longitudes lie around half of pi, which is +z, and the latitudes around the equator. The
  // radius is a little larger than the helmet's, so the visor lies outside its shell.
  AddSpherePatch(g, kHelmetCentre, 0.215f, kVisorRows, kVisorCols, 1.25f, 1.95f, 0.95f, 2.2f);
  AddSubMesh(g, visor, visorIndex, 2);
  const uint32_t eyes = static_cast<uint32_t>(g.positions.size());
  const uint32_t eyesIndex = static_cast<uint32_t>(g.indices.size());
  AddEye(g, kEyeCentres[0]);
  AddEye(g, kEyeCentres[1]);
  AddSubMesh(g, eyes, eyesIndex, 3);
  return BuildMesh(g, false);
}

// Moves the given vertices of a mesh (current and original data) through 'move'.
template <typename Move>
void Reshape(Mesh* mesh, uint32_t first, uint32_t count, Move move) {
  // Current and original data are changed alike, so neither copy keeps the old shape. The layers
  // must have been created with originals. The flag passed to 'move' tells a normal from a
  // position, as a normal must not be shifted.
  for (uint32_t type : {VertexAttributeLayerAbstractData::TYPE_POSITIONS, VertexAttributeLayerAbstractData::TYPE_NORMALS}) {
    auto* layer = static_cast<VertexAttributeLayerAbstractData*>(mesh->FindVertexAttributeLayer(type));
    for (Vector3* data : {layer->GetDataAs<Vector3>(), layer->GetOriginalDataAs<Vector3>()}) {
      for (uint32_t v = first; v < first + count; ++v) {
        data[v] = move(data[v], type == VertexAttributeLayerAbstractData::TYPE_NORMALS);
      }
    }
  }
}

// The box around the standing rider, for ray tests and collision bounds.
Mesh* BuildCollisionBox() {
  Geometry g;
  const Vector3 lo(-0.5f, -0.05f, -0.3f);
  const Vector3 hi(0.5f, 1.9f, 0.3f);
  for (uint32_t c = 0; c < 8; ++c) {
    // The three bits of the corner number choose low or high for x, y and z: corner 5 is high x,
    // low y, high z.
    g.positions.push_back(Vector3((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z));
    g.normals.push_back(Vector3(0, 1, 0));
    g.tangents.push_back(MCore::Vector4(1, 0, 0, 1));
    g.uvs.push_back(MCore::Vector2());
    g.colours.push_back(0xFFFFFFFFu);
    g.orgNumbers.push_back(c);
  }
  // Two triangles for each of the six sides, 36 indices in all.
  const uint32_t faces[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                            2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  g.indices.assign(std::begin(faces), std::end(faces));
  g.subMeshes.push_back({0, 0, 8, 36, 0});
  return BuildMesh(g, false);
}

constexpr uint32_t kBodySegments = 12;
constexpr uint32_t kBodyRings = 8;
constexpr uint32_t kCoarseSegments = 6;
constexpr uint32_t kCoarseRings = 4;

// Each detail level gets its own deformer and stack, both made for that level's body. The body
// must carry a skin, because its deformer works from the bone weights.
void SetBody(Actor* rider, uint32_t lod, Mesh* body, bool dualQuatSkinning) {
  AnimKit::Node* node = rider->FindNodeByName("Body");
  auto* stack = new AnimKit::MeshDeformerStack(body);
  if (dualQuatSkinning) {
    AnimKit::DualQuatSkinDeformer* d = AnimKit::DualQuatSkinDeformer::Create(body);
    // Room for as many bones as the actor has nodes, which is the most that the weights of one
    // mesh can name.
    d->ReserveLocalBones(rider->GetNumNodes());
    stack->AddDeformer(d);
  } else {
    AnimKit::SoftSkinDeformer* d = AnimKit::GetSoftSkinManager()->CreateDeformer(body);
    d->ReserveLocalBones(rider->GetNumNodes());
    stack->AddDeformer(d);
  }
  node->GetLOD(lod).mesh.Set(body);
  node->GetLOD(lod).meshDeformerStack.Set(stack);
}

}  // namespace

// One vertex per list of influences, all at the same position and with the normal (1, 0, 0), so
// differences after skinning come from the weights alone. There are no triangles, submeshes,
// tangents or UVs.
std::unique_ptr<Mesh> SkinnedMesh(const std::vector<std::vector<std::pair<uint16_t, float>>>& influences,
                                  const Vector3& position) {
  const uint32_t n = static_cast<uint32_t>(influences.size());
  auto mesh = std::make_unique<Mesh>(n, 0, n);
  auto* p = VertexAttributeLayerAbstractData::Create(n, VertexAttributeLayerAbstractData::TYPE_POSITIONS, 12, true);
  auto* nl = VertexAttributeLayerAbstractData::Create(n, VertexAttributeLayerAbstractData::TYPE_NORMALS, 12, true);
  auto* o = VertexAttributeLayerAbstractData::Create(n, VertexAttributeLayerAbstractData::TYPE_ORGVTXNUMBERS, 4, false);
  auto* skin = SkinningInfoVertexAttributeLayer::Create(n, true);
  Fill(p, std::vector<Vector3>(n, position));
  Fill(nl, std::vector<Vector3>(n, Vector3(1, 0, 0)));
  for (uint32_t v = 0; v < n; ++v) {
    o->GetDataAs<uint32_t>()[v] = v;
    for (const auto& [node, w] : influences[v]) {
      skin->AddInfluence(v, node, w, 0);
    }
  }
  mesh->AddVertexAttributeLayer(p);
  mesh->AddVertexAttributeLayer(nl);
  mesh->AddVertexAttributeLayer(o);
  mesh->AddSharedVertexAttributeLayer(skin);
  return mesh;
}

// Reads the same data that ProbeDeformer::Update moves, so a deformer's effect shows up here. The
// index is not checked against the vertex count.
Vector3 Position(const Mesh* mesh, uint32_t v) {
  return static_cast<const Vector3*>(mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_POSITIONS))[v];
}

// Without original numbers each vertex is its own original. With them, there must be one for each
// position.
Mesh* PointMesh(const std::vector<Vector3>& positions, const std::vector<uint32_t>& orgNumbers) {
  Geometry g;
  g.positions = positions;
  g.normals.assign(positions.size(), Vector3(0, 1, 0));
  g.tangents.assign(positions.size(), MCore::Vector4(1, 0, 0, 1));
  g.uvs.assign(positions.size(), MCore::Vector2(0, 0));
  g.colours.assign(positions.size(), 0xFFFFFFFFu);
  uint32_t numOrg = static_cast<uint32_t>(positions.size());
  if (orgNumbers.empty()) {
    for (uint32_t v = 0; v < positions.size(); ++v) {
      g.orgNumbers.push_back(v);
    }
  } else {
    g.orgNumbers = orgNumbers;
    numOrg = 0;
    for (uint32_t o : orgNumbers) {
      // The highest number decides the count, gaps included: {0, 0, 3} gives 4 original vertices.
      numOrg = std::max(numOrg, o + 1);
    }
  }
  return BuildMesh(g, false, numOrg);
}

Vector3 Normal(const Mesh* mesh, uint32_t v) {
  return static_cast<const Vector3*>(mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_NORMALS))[v];
}

// The mesh must have a tangent layer, which those from SkinnedMesh lack.
MCore::Vector4 Tangent(const Mesh* mesh, uint32_t v) {
  return static_cast<const MCore::Vector4*>(mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_TANGENTS))[v];
}

void ProbeDeformer::Update(AnimKit::ActorInstance*, AnimKit::Node*, float) {
  ++updates;
  // Adds to the current value instead of setting it, so updates without a reset in between pile
  // up: 10, 20, 30. A test can tell from the position whether the data was restored.
  static_cast<Vector3*>(m_mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_POSITIONS))[0].x += 10.0f;
}

// Builds the meshes with the same constants as AddRiderMeshes and reads the counts from them, so
// the numbers follow a change to those constants. The full body has 21 tubes of 112 vertices, 2352
// in all.
RiderMeshCounts GetRiderMeshCounts() {
  RiderMeshCounts c{};
  Actor* rider = BuildSampleRider();
  std::unique_ptr<Mesh> body(BuildBody(rider, kBodySegments, kBodyRings));
  std::unique_ptr<Mesh> coarse(BuildBody(rider, kCoarseSegments, kCoarseRings));
  std::unique_ptr<Mesh> helmet(BuildHelmetMesh(Vector3(), 0.2f));
  c.bodyVertices = body->GetNumVertices();
  c.bodyOrgVertices = body->GetNumOrgVertices();
  c.coarseVertices = coarse->GetNumVertices();
  c.coarseOrgVertices = coarse->GetNumOrgVertices();
  c.helmetVertices = helmet->GetNumVertices();
  delete rider;
  return c;
}

void AddRiderMeshes(Actor* rider, bool dualQuatSkinning) {
  // The code below fills levels 0 and 1, so a second level is added if the rider has only one.
  if (rider->GetNumLODLevels() < 2) {
    rider->AddLODLevel(false);
  }
  auto* suit = new AnimKit::StandardMaterial("Suit");
  suit->diffuse = AnimKit::Colour{0.1f, 0.2f, 0.7f, 1.0f};
  auto* helmet = new AnimKit::StandardMaterial("Helmet");
  helmet->diffuse = AnimKit::Colour{0.9f, 0.9f, 0.9f, 1.0f};
  const AnimKit::SharedObjectHandle suitHandle = AnimKit::SharedObjectHandle::Create<AnimKit::Material>(suit);
  const AnimKit::SharedObjectHandle helmetHandle = AnimKit::SharedObjectHandle::Create<AnimKit::Material>(helmet);
  for (uint32_t lod = 0; lod < 2; ++lod) {
    // The order fixes the numbers that submeshes refer to: the suit is 0 and the helmet 1 on a
    // rider without earlier materials.
    rider->AddMaterial(lod, suitHandle);
    rider->AddMaterial(lod, helmetHandle);
  }
  SetBody(rider, 0, BuildBody(rider, kBodySegments, kBodyRings), dualQuatSkinning);
  SetBody(rider, 1, BuildBody(rider, kCoarseSegments, kCoarseRings), dualQuatSkinning);
  AnimKit::Node* body = rider->FindNodeByName("Body");
  AnimKit::Node* head = rider->FindNodeByName("Head");
  // The helmet sits around the head's tube, so a ray from the front meets it first.
  const AnimKit::SharedObjectHandle helmetMesh = AnimKit::SharedObjectHandle::Create(BuildHelmetMesh(Vector3(0, 0.12f, 0), 0.2f));
  const AnimKit::SharedObjectHandle box = AnimKit::SharedObjectHandle::Create(BuildCollisionBox());
  for (uint32_t lod = 0; lod < 2; ++lod) {
    // Both levels share one helmet and one collision box; only the body has a coarser version.
    head->GetLOD(lod).mesh = helmetMesh;
    body->GetLOD(lod).collisionMesh = box;
  }
  // Comes last, when the meshes and deformer stacks of both levels are in place.
  rider->ReinitializeDeformers();
}

RiderFaceLayout GetRiderFaceLayout() {
  const uint32_t helmet = 9 * 17;
  // The helmet takes vertices 0 to 152, the visor the 35 from 153 and the eyes the 18 from 188.
  // This must match the order in which BuildFaceMesh adds them.
  return {helmet, kVisorRows * kVisorCols, helmet + kVisorRows * kVisorCols, 2 * (kEyeRing + 1)};
}

Vector3 RaiseVisor(const Vector3& p, bool direction) {
  // Turned up by 70 degrees about the x axis through the helmet's centre.
  const MCore::Quaternion up = MCore::Quaternion::FromAxisAngle(Vector3(1, 0, 0), -1.2217305f);
  // A position is turned about the helmet's centre, a normal only turned. The visor's front point
  // (0, 0.12, 0.215) goes to about (0, 0.322, 0.074).
  return direction ? up.Rotate(p) : up.Rotate(p - kHelmetCentre) + kHelmetCentre;
}

Vector3 CloseEye(const Vector3& p, bool direction) {
  if (direction) {
    return p;
  }
  // The sign of x is enough to choose the eye, as each disc reaches only 0.018 from its centre at
  // x = -0.05 or 0.05.
  const Vector3& c = p.x < 0.0f ? kEyeCentres[0] : kEyeCentres[1];
  // Heights shrink to a tenth around the eye's centre: y = 0.158 becomes 0.1418. The normals stay,
  // because the disc remains flat and faces +z.
  return Vector3(p.x, c.y + (p.y - c.y) * 0.1f, p.z);
}

void AddRiderFace(Actor* rider) {
  auto* visor = new AnimKit::StandardMaterial("Visor");
  visor->diffuse = AnimKit::Colour{0.1f, 0.1f, 0.1f, 0.6f};
  auto* eyes = new AnimKit::StandardMaterial("Eyes");
  const AnimKit::SharedObjectHandle visorHandle = AnimKit::SharedObjectHandle::Create<AnimKit::Material>(visor);
  const AnimKit::SharedObjectHandle eyesHandle = AnimKit::SharedObjectHandle::Create<AnimKit::Material>(eyes);
  const AnimKit::SharedObjectHandle face = AnimKit::SharedObjectHandle::Create(BuildFaceMesh());
  AnimKit::Node* head = rider->FindNodeByName("Head");
  for (uint32_t lod = 0; lod < rider->GetNumLODLevels(); ++lod) {
    // These become materials 2 and 3, as the face's submeshes expect, only if the suit and helmet
    // were added before.
    rider->AddMaterial(lod, visorHandle);
    rider->AddMaterial(lod, eyesHandle);
    // Takes the place of the plain helmet on each level; all levels share the one face mesh.
    head->GetLOD(lod).mesh = face;
  }
  // An existing setup is kept, so morph targets already in it are not lost.
  if (!rider->GetMorphSetup(0)) {
    rider->SetMorphSetup(0, new AnimKit::MorphSetup());
  }
  const RiderFaceLayout layout = GetRiderFaceLayout();
  // "VisorUp": a second actor with the visor raised and the head turned.
  Actor* raised = rider->Clone(Actor::CLONE_MESHES);
  // Only the visor's vertices in the clone change, so what differs from the rider's own face is
  // exactly the raised visor.
  Reshape(raised->FindNodeByName("Head")->GetLOD(0).mesh.Get<Mesh>(), layout.visorFirst, layout.visorCount, RaiseVisor);
  const uint32_t headIndex = static_cast<uint32_t>(head->GetNodeIndex());
  AnimKit::Transform turned = raised->GetBindPose()[headIndex];
  // The extra turn of 0.3 radians is applied on top of the bind rotation, and normalising keeps
  // rounding from changing the quaternion's length. The position stays as it was.
  turned.rotation = (turned.rotation * MCore::Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.3f)).Normalized();
  raised->SetBindTransform(headIndex, turned);
  rider->GetMorphSetup(0)->AddMorphTarget(AnimKit::PMorphTargetStandard::Create("VisorUp", true, true, rider, raised, true));
  // "Blink": the eyes squeezed shut.
  Actor* closed = rider->Clone(Actor::CLONE_MESHES);
  // The clone is made afresh from the rider, so the raised visor and turned head of the first
  // target don't get into this one.
  Reshape(closed->FindNodeByName("Head")->GetLOD(0).mesh.Get<Mesh>(), layout.eyesFirst, layout.eyesCount, CloseEye);
  rider->GetMorphSetup(0)->AddMorphTarget(AnimKit::PMorphTargetStandard::Create("Blink", false, true, rider, closed, true));
}

Actor* BuildMorphingSampleRider(bool dualQuatSkinning) {
  Actor* rider = BuildSkinnedSampleRider(dualQuatSkinning);
  // Needs the skinned rider's materials and detail levels, so it can't run first.
  AddRiderFace(rider);
  return rider;
}

Actor* BuildSkinnedSampleRider(bool dualQuatSkinning) {
  Actor* rider = BuildSampleRider();
  AddRiderMeshes(rider, dualQuatSkinning);
  return rider;
}

}  // namespace AnimKitSamples
