#pragma once
// CZL_AdjMap: the terrain of a track, a triangle mesh seen from above in which every triangle knows
// its neighbour across each edge, its plane and its material. Vertices are (x, z); the height at a
// point comes from the plane of the triangle under it. Edges on the outside carry a border material
// instead of a neighbour.
//
// The ".adj" file (little-endian, no padding), versions 1 to 5:
//   header (28 bytes): "ADJ_DATA", version (int8), a byte kept by the map, 6 unused bytes, triangle
//   count (u32, at least 1), name-block size (u32), material count (i32);
//   version 2 on: box minimum x, y, z and maximum x, y, z (floats);
//   vertex count (u32), then x, z per vertex (floats);
//   per triangle: 3 links (u32), the normal a, b, c and d (floats), the flag word (u32), versions 2
//   and 3 only a track value (float, negative for none), 3 vertex indices (u32);
//   version 4 on: track-value count (u32) and the values of triangles 0 to count - 1;
//   the name block: count N (u16), N + 1 offsets (u16) from the block's start, then the characters;
//   material records: name (64 bytes) and physics material name (64 bytes), zero-padded.
// Border links are stored from 0x3FFFFF00 on in versions 1 to 3 and from 0x3FF00 in version 4; in
// memory and from version 5 on they start at 0xFFF00, and link - 0xFFF00 is the border material.
#include <cstddef>

#include "physics/terrain/Terrain.h"

class CZL_AdjMap;
class CZL_AdjMapFollower;
namespace CollisionLib {
class TerrainFileReader;
}

struct CZL_StcTriangle {
  static constexpr KIV::uint32 kBorderLink = 0xFFF00;
  static constexpr KIV::uint32 kQuadFlag = 0x80000000u;
  static constexpr KIV::uint32 kSurfaceFlag = 0x20000000u;

  KIV::uint32 links[3];     // edge e runs from vertex e to vertex (e + 1) % 3
  KIV::uint32 vertices[3];
  KIV::uint32 flags;        // bits 0-5 neighbours' edge numbers, 6-15 record, 16-25 material index
  float d, a, b, c;         // a x + b y + c z + d = 0

  bool IsBorder(int edge) const { return links[edge] >= kBorderLink; }
  int NeighbourEdge(int edge) const { return int((flags >> (2 * edge)) & 3u); }
  int MaterialRecordIndex() const { return int((flags >> 6) & 0x3FFu); }
  int MaterialIndex() const { return int((flags >> 16) & 0x3FFu); }
  bool IsQuad() const { return (flags & kQuadFlag) != 0; }
  // The plane's height at (x, z); 0 for a vertical plane.
  float HeightAt(float x, float z) const { return b != 0.0f ? -(a * x + c * z + d) / b : 0.0f; }
  // The border material index of the first border edge (0 without one).
  int GetBorderMaterialIndex() const;
};
static_assert(sizeof(CZL_StcTriangle) == 44, "a triangle is one 44-byte record");

struct CZL_AdjVertex {
  float x, z;
};

// Copies name `index` of a name block into out (outSize bytes, terminated) and gives its length in
// length; index -1 is "BORDER". False (out empty) for an index outside the block.
bool GetStringFromBuf(const KIV::uint8* block, size_t blockSize, int index, char* out, size_t outSize, int* length);

class CZL_AdjMap : public CollisionLib::Terrain {
 public:
  // Called with a neighbour's index before a restricted walk passes into it; 0 refuses the passage.
  using PassCallback = int (*)(int triangleIndex, const CZL_AdjMap* map);

  static constexpr int kMaxVertices = 0x100000;
  static constexpr KIV::uint8 kDefaultHeaderByte = 20;

  CZL_AdjMap();
  ~CZL_AdjMap() override;

  // Reads the whole file; 0 on success, -1 on failure (an unreadable file or a wrong magic leave the
  // map as it was; any later failure leaves it empty).
  int Load(const char* fileName);
  // The same from a file image in memory; with geometryOnly the name block and the materials are not
  // read and the material table stays as it is.
  int LoadFromBuffer(const void* data, size_t size, bool geometryOnly);
  // What the last failed load found wrong ("" after a load that succeeded).
  const char* GetLoadError() const { return m_loadError; }

  CollisionLib::TerrainFollower* CreateFollower() override;
  CollisionLib::TerrainFollower* CreateFollowerAt(float x, float z) override;
  // The remembered file again, geometry only: the name block and the material table stay.
  bool Reload() override;

  const CZL_StcTriangle* GetTriangles() const { return m_triangles; }
  int GetTriangleCount() const { return m_triangleCount; }
  const CZL_StcTriangle& GetTriangle(int index) const { return m_triangles[index]; }
  const CZL_AdjVertex* GetVertices() const { return m_vertices; }
  int GetVertexCount() const { return m_vertexCount; }
  const CZL_AdjVertex& GetVertex(KIV::uint32 index) const { return m_vertices[index]; }
  int GetTrackValueCount() const { return m_trackValueCount; }
  // The no-ground value at or beyond the track-value count.
  float GetTrackValue(int triangleIndex) const;
  KIV::int8 GetVersion() const { return m_version; }
  KIV::uint8 GetHeaderByte() const { return m_headerByte; }
  int GetNameCount() const;
  bool GetName(int index, char* out, size_t outSize, int* length = nullptr) const {
    return GetStringFromBuf(m_nameBlock, m_nameBlockSize, index, out, outSize, length);
  }

  // The collision material of the triangle's material index (bits 16-25).
  const CollisionLib::Material* GetTriangleMaterial(int triangleIndex) const;
  // The collision material of the triangle's first border edge.
  const CollisionLib::Material* GetBorderMaterial(int triangleIndex) const;

  // Casts a line through point along direction, both ways, and gives the distances to where the
  // terrain stops each way (1000 when nothing stops it within 1000). hint: the triangle to start
  // from, or -1 to search; it becomes the starting triangle, or -1 when the point lies on no
  // triangle (both distances 1.0 then, false). Hit points are written for the stopped ways when given.
  bool TraceSegment(const KIV::GVector3& point, const KIV::GVector3& direction, float& forward, float& backward,
                    int& hint, PassCallback pass, KIV::GVector3* forwardHit, KIV::GVector3* backwardHit) const;

  // Index of the last triangle whose area holds (x, z), -1 when none.
  int FindLastTriangleAt(float x, float z) const;

 private:
  void FreeGeometry();
  void FreeNames();
  bool ReadGeometry(CollisionLib::TerrainFileReader& reader, KIV::int8 version, KIV::uint32 triangleCount,
                    KIV::int32 materialCount);
  bool ReorderTrackValues(const float* perTriangle);
  bool ReadNamesAndMaterials(CollisionLib::TerrainFileReader& reader, KIV::uint32 nameBlockSize,
                             KIV::int32 materialCount);

  CZL_StcTriangle* m_triangles = nullptr;
  int m_triangleCount = 0;
  float* m_trackValues = nullptr;
  int m_trackValueCount = 0;
  CZL_AdjVertex* m_vertices = nullptr;
  int m_vertexCount = 0;
  KIV::uint8 m_headerByte = kDefaultHeaderByte;
  KIV::uint8* m_nameBlock = nullptr;
  size_t m_nameBlockSize = 0;
  char m_fileName[260] = {};
  char m_loadError[160] = {};
  KIV::int8 m_version = 0;
};
