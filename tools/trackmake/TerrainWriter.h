#pragma once
// Writers of the terrain files: adjacency maps (".adj", little-endian, versions 1 to 5) and height
// maps (".hmt" one grid, ".mht" tiles, big-endian), field by field. The track generator writes its
// terrains with them; the physics tests build their fixtures with them.
#include <cstdint>
#include <string>
#include <vector>

namespace trackmake {

constexpr uint32_t kBorderLink = 0xFFF00;  // links from here on are border materials

struct AdjTriangle {
  uint32_t links[3] = {kBorderLink, kBorderLink, kBorderLink};
  uint32_t vertices[3] = {0, 0, 0};
  uint32_t flags = 0;
  float a = 0.0f, b = 1.0f, c = 0.0f, d = 0.0f;
  bool hasTrackValue = false;
  float trackValue = 0.0f;  // with hasTrackValue: the water level over the triangle
};

struct AdjMaterial {
  std::string name;
  std::string physicsName;
};

struct AdjMesh {
  std::vector<float> vertices;  // x, z pairs
  std::vector<AdjTriangle> triangles;
  std::vector<std::string> names;  // the name block
  std::vector<AdjMaterial> materials;
  float boxMin[3] = {0, 0, 0};
  float boxMax[3] = {0, 0, 0};
  uint8_t headerByte = 20;

  uint32_t AddVertex(float x, float z);
  // A triangle over three vertices with the plane through the given heights (normal upwards); the
  // vertices are turned so that the triangle's inside lies to the right of each edge.
  uint32_t AddTriangle(uint32_t v0, uint32_t v1, uint32_t v2, float y0, float y1, float y2, uint32_t flags = 0);
  // The same for one triangle of a quadrilateral pair: edge 0 (v0 to v1 or back) stays the
  // diagonal the pair shares.
  uint32_t AddQuadTriangle(uint32_t v0, uint32_t v1, uint32_t v2, float y0, float y1, float y2, uint32_t flags);
  // Links every pair of triangles that share an edge (with the neighbours' edge numbers in the flag
  // words); other edges become borders of border material `borderOf(triangle, edge)`.
  template <class BorderOf>
  void LinkEdges(BorderOf borderOf);
  // The box of every vertex, with the heights given.
  void SetBox(float minY, float maxY);

 private:
  uint32_t Add(uint32_t v0, uint32_t v1, uint32_t v2, float y0, float y1, float y2, uint32_t flags, bool keepEdge0);
  void LinkEdgesImpl(const std::vector<uint32_t>& borders);
};

// The file image; border links are converted to the version's encoding, track values written per
// triangle (versions 2, 3) or as the list of triangles 0 to the last one that carries a value.
std::vector<uint8_t> WriteAdj(const AdjMesh& mesh, int version);

struct HeightMaterial {
  std::string name;
  std::string physicsName;
};

struct HeightGrid {
  std::vector<HeightMaterial> materials;
  uint32_t materialBits = 1;  // K
  uint32_t width = 0, depth = 0;
  float boxMin[3] = {0, 0, 0};
  float boxMax[3] = {0, 0, 0};
  std::vector<uint16_t> samples;  // x fastest
};
std::vector<uint8_t> WriteHmt(const HeightGrid& grid);

struct HeightTile {
  bool present = true;
  float range = 1.0f;
  float base = 0.0f;
  std::vector<uint16_t> samples;  // cellsX x cellsZ
};

struct MultiHeightGrid {
  std::vector<HeightMaterial> materials;
  uint32_t gridVersion = 2;
  uint32_t extraBits = 0;  // E, written when gridVersion > 1
  uint32_t classBits = 2;  // K
  uint32_t cellsX = 0, cellsZ = 0, tilesX = 0, tilesZ = 0;
  uint32_t kept = 0;
  float boxMin[3] = {0, 0, 0};
  float boxSize[3] = {0, 0, 0};
  std::vector<HeightTile> tiles;
};
std::vector<uint8_t> WriteMht(const MultiHeightGrid& grid);

bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes);

template <class BorderOf>
void AdjMesh::LinkEdges(BorderOf borderOf) {
  std::vector<uint32_t> borders(triangles.size() * 3);
  for (size_t t = 0; t < triangles.size(); ++t) {
    for (int e = 0; e < 3; ++e) borders[t * 3 + size_t(e)] = borderOf(uint32_t(t), e);
  }
  LinkEdgesImpl(borders);
}

}  // namespace trackmake
