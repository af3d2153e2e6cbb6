/*
 * Builds adjacency meshes and serialises them and the two kinds of height map into byte images,
 * which SaveFile puts on disk. A mesh is filled in order: vertices, then triangles over them, then
 * LinkEdges once all triangles exist, with SetBox after the last vertex; WriteAdj then only reads
 * it. The Write functions share ByteWriter, which fixes the byte order for a whole file, and their
 * call order is the file layout.
 */
#include "TerrainWriter.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

namespace trackmake {

namespace {

// Collects a file image in one byte order chosen at construction: WriteAdj passes false for
// little-endian, WriteHmt and WriteMht true for big-endian. Raw copies bytes as they are, so
// numbers must go through the sized methods.
class ByteWriter {
 public:
  explicit ByteWriter(bool bigEndian) : m_bigEndian(bigEndian) {}
  void U8(uint8_t v) { m_bytes.push_back(v); }
  void U16(uint16_t v) {
    if (m_bigEndian) {
      U8(uint8_t(v >> 8));
      U8(uint8_t(v));
    } else {
      U8(uint8_t(v));
      U8(uint8_t(v >> 8));
    }
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(uint8_t(m_bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
  }
  void F32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    U32(bits);
  }
  // Fills exactly width bytes and keeps the last one 0, so a 64-byte field holds at most 63
  // characters; longer texts are cut and shorter ones padded with zeros.
  void Text(const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) U8(i < text.size() && i + 1 < width ? uint8_t(text[i]) : 0);
  }
  void Raw(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
  }
  std::vector<uint8_t>& Bytes() { return m_bytes; }

 private:
  bool m_bigEndian;
  std::vector<uint8_t> m_bytes;
};

// Triangle indices pass unchanged; a border link keeps its material but moves to the marker of the
// version. Material 3 is 0xFFF03 in memory and becomes 0x3FFFFF03 up to version 3, 0x3FF03 in
// version 4 and 0xFFF03 from version 5 on.
uint32_t StoredLink(uint32_t link, int version) {
  if (link < kBorderLink) return link;
  const uint32_t material = link - kBorderLink;
  if (version <= 3) return 0x3FFFFF00u + material;
  if (version == 4) return 0x3FF00u + material;
  return link;
}

void WriteHeightMaterials(ByteWriter& out, const std::vector<HeightMaterial>& materials) {
  out.U32(uint32_t(materials.size()));
  for (const HeightMaterial& m : materials) {
    out.Text(m.name, 64);
    out.Text(m.physicsName, 64);
  }
}

}  // namespace

uint32_t AdjMesh::AddVertex(float x, float z) {
  vertices.push_back(x);
  vertices.push_back(z);
  return uint32_t(vertices.size() / 2 - 1);
}

uint32_t AdjMesh::AddTriangle(uint32_t v0, uint32_t v1, uint32_t v2, float y0, float y1, float y2, uint32_t flags) {
  return Add(v0, v1, v2, y0, y1, y2, flags, false);
}

uint32_t AdjMesh::AddQuadTriangle(uint32_t v0, uint32_t v1, uint32_t v2, float y0, float y1, float y2, uint32_t flags) {
  return Add(v0, v1, v2, y0, y1, y2, flags, true);
}

// Common part of both public adders: settles the winding, derives the plane a*x + b*y + c*z + d =
// 0 from the corners and returns the new triangle's index. The vertices must already have been
// added, since their x and z are read here.
uint32_t AdjMesh::Add(uint32_t v0, uint32_t v1, uint32_t v2, float y0, float y1, float y2, uint32_t flags, bool keepEdge0) {
  auto X = [&](uint32_t v) { return vertices[v * 2]; };
  auto Z = [&](uint32_t v) { return vertices[v * 2 + 1]; };
  // Inside is where side(A, B, p) <= 0 for every edge: the turn v0 -> v1 -> v2 must be clockwise in
  // (x, z).
  const float turn = (X(v1) - X(v0)) * (Z(v2) - Z(v0)) - (Z(v1) - Z(v0)) * (X(v2) - X(v0));
  // The corners (0,0), (1,0), (0,1) give a turn of 1 and need a swap. Swapping v0 and v1 keeps
  // edge 0 between the same two vertices; swapping v1 and v2 would move a quadrilateral's diagonal
  // to another edge. Heights are swapped along with their vertices.
  if (turn > 0.0f && keepEdge0) {
    std::swap(v0, v1);
    std::swap(y0, y1);
  } else if (turn > 0.0f) {
    std::swap(v1, v2);
    std::swap(y1, y2);
  }
  AdjTriangle tri;
  tri.vertices[0] = v0;
  tri.vertices[1] = v1;
  tri.vertices[2] = v2;
  const float ux = X(v1) - X(v0), uy = y1 - y0, uz = Z(v1) - Z(v0);
  const float wx = X(v2) - X(v0), wy = y2 - y0, wz = Z(v2) - Z(v0);
  float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
  if (ny < 0.0f) {
    nx = -nx;
    ny = -ny;
    nz = -nz;
  }
  const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // A triangle without area has no normal and keeps a zero one instead of dividing by zero.
  if (length > 0.0f) {
    nx /= length;
    ny /= length;
    nz /= length;
  }
  tri.a = nx;
  tri.b = ny;
  tri.c = nz;
  // For a flat triangle at height 2 the normal is (0, 1, 0) and d is -2.
  tri.d = -(nx * X(v0) + ny * y0 + nz * Z(v0));
  tri.flags = flags;
  triangles.push_back(tri);
  return uint32_t(triangles.size() - 1);
}

// Matches edges through a map of directed edges still waiting for a partner, in one pass over the
// triangles. It rests on the common winding set by Add: two neighbours run along their shared edge
// in opposite directions.
void AdjMesh::LinkEdgesImpl(const std::vector<uint32_t>& borders) {
  std::map<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, int>> open;
  for (size_t t = 0; t < triangles.size(); ++t) {
    AdjTriangle& tri = triangles[t];
    // The low six bits hold three 2-bit edge numbers and are combined with OR below, so they must
    // start at 0; the higher flag bits are kept.
    tri.flags &= ~0x3Fu;
    // All edges start as borders, and those that find a partner are overwritten. The mask keeps
    // the material within the 256 values of the border range.
    for (int e = 0; e < 3; ++e) tri.links[e] = kBorderLink + (borders[t * 3 + size_t(e)] & 0xFFu);
  }
  for (size_t t = 0; t < triangles.size(); ++t) {
    for (int e = 0; e < 3; ++e) {
      const uint32_t a = triangles[t].vertices[e], b = triangles[t].vertices[(e + 1) % 3];
      auto twin = open.find({b, a});
      if (twin != open.end()) {
        const uint32_t other = twin->second.first;
        const int otherEdge = twin->second.second;
        triangles[t].links[e] = other;
        // If edge 2 of this triangle meets edge 1 of the other, this one gets 1 in bits 4 and 5
        // and the other gets 2 in bits 2 and 3.
        triangles[t].flags |= uint32_t(otherEdge) << (2 * e);
        triangles[other].links[otherEdge] = uint32_t(t);
        triangles[other].flags |= uint32_t(e) << (2 * otherEdge);
        // A matched edge leaves the map, so it cannot be paired a second time.
        open.erase(twin);
      } else {
        open[{a, b}] = {uint32_t(t), e};
      }
    }
  }
}

void AdjMesh::SetBox(float minY, float maxY) {
  for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
    const float x = vertices[i], z = vertices[i + 1];
    // The first vertex replaces whatever the box held before; a mesh without vertices keeps its
    // old x and z bounds.
    if (i == 0 || x < boxMin[0]) boxMin[0] = x;
    if (i == 0 || z < boxMin[2]) boxMin[2] = z;
    if (i == 0 || x > boxMax[0]) boxMax[0] = x;
    if (i == 0 || z > boxMax[2]) boxMax[2] = z;
  }
  boxMin[1] = minY;
  boxMax[1] = maxY;
}

// The name block is built first because its size stands in the header, ahead of the block itself.
std::vector<uint8_t> WriteAdj(const AdjMesh& mesh, int version) {
  // The name block: count, count + 1 offsets from the block's start, the characters.
  ByteWriter names(false);
  const size_t count = mesh.names.size();
  names.U16(uint16_t(count));
  // Names "AB" and "CDE" give the offsets 8, 10 and 13; the last is the end of the block, so a
  // name's length is the difference of two neighbours. Offsets are 16 bits wide, which limits the
  // block's size.
  size_t offset = 2 + 2 * (count + 1);
  for (size_t i = 0; i <= count; ++i) {
    names.U16(uint16_t(offset));
    if (i < count) offset += mesh.names[i].size();
  }
  for (const std::string& name : mesh.names) names.Raw(name.data(), name.size());

  ByteWriter out(false);
  out.Raw("ADJ_DATA", 8);
  out.U8(uint8_t(int8_t(version)));
  out.U8(mesh.headerByte);
  for (int i = 0; i < 6; ++i) out.U8(0);
  out.U32(uint32_t(mesh.triangles.size()));
  out.U32(uint32_t(names.Bytes().size()));
  out.U32(uint32_t(mesh.materials.size()));
  if (version >= 2) {
    for (float v : mesh.boxMin) out.F32(v);
    for (float v : mesh.boxMax) out.F32(v);
  }
  out.U32(uint32_t(mesh.vertices.size() / 2));
  for (float v : mesh.vertices) out.F32(v);
  size_t valueCount = 0;
  for (size_t t = 0; t < mesh.triangles.size(); ++t) {
    const AdjTriangle& tri = mesh.triangles[t];
    for (uint32_t link : tri.links) out.U32(StoredLink(link, version));
    out.F32(tri.a);
    out.F32(tri.b);
    out.F32(tri.c);
    out.F32(tri.d);
    out.U32(tri.flags);
    // Versions 2 and 3 store a value per triangle, a negative one meaning none: a value below 0
    // cannot be kept there and the triangle goes without.
    if (version == 2 || version == 3) out.F32(tri.hasTrackValue && tri.trackValue >= 0.0f ? tri.trackValue : -1.0f);
    for (uint32_t v : tri.vertices) out.U32(v);
    // The list written from version 4 on has no indices, so it must run from triangle 0: if 0 and
    // 3 carry values, four are written.
    if (tri.hasTrackValue) valueCount = t + 1;
  }
  if (version >= 4) {
    out.U32(uint32_t(valueCount));
    for (size_t t = 0; t < valueCount; ++t) out.F32(mesh.triangles[t].trackValue);
  }
  out.Raw(names.Bytes().data(), names.Bytes().size());
  for (const AdjMaterial& m : mesh.materials) {
    out.Text(m.name, 64);
    out.Text(m.physicsName, 64);
  }
  // Bytes returns a reference, so without the move the whole image would be copied.
  return std::move(out.Bytes());
}

std::vector<uint8_t> WriteHmt(const HeightGrid& grid) {
  ByteWriter out(true);
  out.U32(1);
  WriteHeightMaterials(out, grid.materials);
  out.U32(1);
  out.U32(16);
  out.U32(grid.materialBits);
  out.U32(grid.width);
  out.U32(grid.depth);
  for (float v : grid.boxMin) out.F32(v);
  for (float v : grid.boxMax) out.F32(v);
  for (uint16_t s : grid.samples) out.U16(s);
  return std::move(out.Bytes());
}

// The fields run from the materials over the grid's dimensions and box to the tiles, whose samples
// are written without a count; a reader has to take it from cellsX and cellsZ.
std::vector<uint8_t> WriteMht(const MultiHeightGrid& grid) {
  ByteWriter out(true);
  out.U32(1);
  WriteHeightMaterials(out, grid.materials);
  out.U32(grid.gridVersion);
  out.U32(16);
  if (grid.gridVersion > 1) out.U32(grid.extraBits);
  out.U32(grid.classBits);
  out.U32(grid.cellsX);
  out.U32(grid.cellsZ);
  out.U32(grid.tilesX);
  out.U32(grid.tilesZ);
  out.U32(grid.kept);
  out.U32(grid.cellsX * grid.tilesX);
  out.U32(grid.cellsZ * grid.tilesZ);
  for (float v : grid.boxMin) out.F32(v);
  for (float v : grid.boxSize) out.F32(v);
  for (const HeightTile& tile : grid.tiles) {
    if (!tile.present) {
      // A negative range stands for an absent tile and nothing follows it, so a present tile needs
      // a range that is not negative.
      out.F32(-1.0f);
      continue;
    }
    out.F32(tile.range);
    out.F32(tile.base);
    for (uint16_t s : tile.samples) out.U16(s);
  }
  return std::move(out.Bytes());
}

bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path target(path);
  std::error_code ec;
  // An error in making the directories is not reported here; it shows when the file cannot be
  // opened.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(file);
}

}  // namespace trackmake
