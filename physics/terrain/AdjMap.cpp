/*
 * Loads a triangle adjacency map from its binary form and answers ground queries by walking
 * followers across neighbouring triangles. Load and Reload read the file and pass it to
 * LoadFromBuffer, which checks the header, then reads geometry and, unless only geometry is
 * wanted, names and materials, in file order. Links, vertex indices and material indices are
 * checked while reading, because followers and lookups use them as array indices later. Older
 * formats are brought to one layout on the way in, with track values sharing the indices of the
 * leading triangles. A load that fails after the header checks leaves no geometry behind.
 */
#include "physics/terrain/AdjMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "genericlib/SharedBufferMemoryAllocator.h"
#include "kiv/core/LogContext.h"
#include "physics/terrain/AdjMapFollower.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/TerrainFileReader.h"

using CollisionLib::TerrainFileReader;

namespace {

// The header is 8 bytes of magic, the version, one more byte, 6 skipped bytes and three 32-bit
// numbers: 8 + 1 + 1 + 6 + 12 = 28.
constexpr size_t kHeaderSize = 28;
constexpr size_t kMaterialRecordSize = 128;
// With its terminator, a name of this length exactly fills the 64-byte buffer in
// ReadNamesAndMaterials.
constexpr size_t kLongestName = 63;
constexpr float kTraceReach = 1000.0f;

// Folds only the ASCII letters A to Z, independent of the locale; other bytes must be equal. Both
// texts must be terminated.
bool SameTextIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'A' && ca <= 'Z') ca = char(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = char(cb - 'A' + 'a');
    if (ca != cb) return false;
    if (ca == '\0') return true;
  }
}

// The link as the map keeps it. False for a neighbour at or beyond the triangle count and for a
// border beyond the 256 border materials.
bool ConvertLink(KIV::int8 version, KIV::uint32 stored, KIV::uint32 triangleCount, KIV::uint32& out) {
  // The value where border links begin depends on the version. In version 4 a stored 0x3FF05 is
  // border material 5 and becomes kBorderLink + 5, so later code needs to know a single encoding.
  const KIV::uint32 borderFrom = version <= 3 ? 0x3FFFFF00u : version == 4 ? 0x3FF00u : CZL_StcTriangle::kBorderLink;
  if (stored < borderFrom) {
    out = stored;
    return stored < triangleCount;
  }
  const KIV::uint32 borderMaterial = stored - borderFrom;
  out = CZL_StcTriangle::kBorderLink + borderMaterial;
  return borderMaterial <= 0xFFu;
}

// A name block is a count N, N + 1 ordered offsets inside the block at most 63 bytes apart, then the
// characters.
bool NameBlockIsSound(const KIV::uint8* block, size_t size) {
  if (block == nullptr || size < 2) return false;
  const size_t count = size_t(block[0] | (block[1] << 8));
  // The extra offset marks the end of the last name, so a length is always the difference of two
  // neighbours. Two names need at least 2 + 2 * 3 = 8 bytes.
  if (size < 2 + 2 * (count + 1)) return false;
  size_t previous = 0;
  for (size_t i = 0; i <= count; ++i) {
    const size_t offset = size_t(block[2 + 2 * i] | (block[3 + 2 * i] << 8));
    if (offset > size) return false;
    if (i > 0 && (offset < previous || offset - previous > kLongestName)) return false;
    previous = offset;
  }
  return true;
}

}  // namespace

// Reports the first border edge only. A triangle without one gives 0, which cannot be told from
// border material 0.
int CZL_StcTriangle::GetBorderMaterialIndex() const {
  for (int e = 0; e < 3; ++e) {
    if (IsBorder(e)) return int(links[e] - kBorderLink);
  }
  return 0;
}

bool GetStringFromBuf(const KIV::uint8* block, size_t blockSize, int index, char* out, size_t outSize, int* length) {
  if (out == nullptr || outSize == 0) return false;
  // The output is emptied before the index is checked, so a refused index leaves an empty string
  // and length 0.
  out[0] = '\0';
  if (length != nullptr) *length = 0;
  const char* text = nullptr;
  size_t textLength = 0;
  if (index == -1) {
    text = "BORDER";
    textLength = 6;
  } else {
    const int count = block != nullptr && blockSize >= 2 ? int(block[0] | (block[1] << 8)) : 0;
    if (index < 0 || index >= count || !NameBlockIsSound(block, blockSize)) {
      CollisionLib::TerrainsLog().Error("GetStringFromBuf: elemento non valido (%d)", index);
      return false;
    }
    const size_t from = size_t(block[2 + 2 * index] | (block[3 + 2 * index] << 8));
    const size_t to = size_t(block[4 + 2 * index] | (block[5 + 2 * index] << 8));
    text = reinterpret_cast<const char*>(block + from);
    textLength = to - from;
  }
  // Long text is cut to fit and the reported length is the cut one: "BORDER" into 4 bytes gives
  // "BOR" and 3.
  if (textLength >= outSize) textLength = outSize - 1;
  std::memcpy(out, text, textLength);
  out[textLength] = '\0';
  if (length != nullptr) *length = int(textLength);
  return true;
}

CZL_AdjMap::CZL_AdjMap() : Terrain(CollisionLib::kAdjTerrainKind) {
  // A minimum above the maximum marks an empty box; a failed load restores the same state.
  m_boxMin = {1.0f, 1.0f, 1.0f};
  m_boxMax = {0.0f, 0.0f, 0.0f};
}

CZL_AdjMap::~CZL_AdjMap() {
  FreeGeometry();
  FreeNames();
  FreeMaterialTable();
  // Everything the shared buffer gave out goes back with the map: the race's terrains go together.
  if (KIV::CSharedBufferMemoryAllocator* shared = GetSharedAllocator()) shared->Rewind();
}

void CZL_AdjMap::FreeGeometry() {
  FreeBlock(m_triangles);
  FreeBlock(m_trackValues);
  FreeBlock(m_vertices);
  m_triangles = nullptr;
  m_trackValues = nullptr;
  m_vertices = nullptr;
  // The counts go to zero with the pointers, so the range checks in the getters refuse every index
  // while no geometry is loaded.
  m_triangleCount = m_trackValueCount = m_vertexCount = 0;
}

void CZL_AdjMap::FreeNames() {
  FreeBlock(m_nameBlock);
  m_nameBlock = nullptr;
  m_nameBlockSize = 0;
}

int CZL_AdjMap::GetNameCount() const {
  return m_nameBlock != nullptr && m_nameBlockSize >= 2 ? int(m_nameBlock[0] | (m_nameBlock[1] << 8)) : 0;
}

float CZL_AdjMap::GetTrackValue(int triangleIndex) const {
  // The bound is the number of values, not of triangles: only the leading triangles have a value,
  // and the rest report kNoGroundValue.
  if (triangleIndex < 0 || triangleIndex >= m_trackValueCount) return CollisionLib::kNoGroundValue;
  return m_trackValues[triangleIndex];
}

const CollisionLib::Material* CZL_AdjMap::GetTriangleMaterial(int triangleIndex) const {
  if (triangleIndex < 0 || triangleIndex >= m_triangleCount) return nullptr;
  return GetEntryMaterial(m_triangles[triangleIndex].MaterialIndex());
}

const CollisionLib::Material* CZL_AdjMap::GetBorderMaterial(int triangleIndex) const {
  if (triangleIndex < 0 || triangleIndex >= m_triangleCount) return nullptr;
  // A border's material goes through the same entry table as the ground's, so both are indices of
  // names in the name block.
  return GetEntryMaterial(m_triangles[triangleIndex].GetBorderMaterialIndex());
}

int CZL_AdjMap::Load(const char* fileName) {
  // The name is stored before reading and stays after a failure, so Reload tries this file. If the
  // file cannot be read, the data already loaded is left alone.
  std::snprintf(m_fileName, sizeof m_fileName, "%s", fileName != nullptr ? fileName : "");
  std::vector<KIV::uint8> bytes;
  if (!CollisionLib::ReadTerrainFile(m_fileName, bytes)) {
    std::snprintf(m_loadError, sizeof m_loadError, "it cannot be opened or read");
    return -1;
  }
  return LoadFromBuffer(bytes.data(), bytes.size(), false);
}

bool CZL_AdjMap::Reload() {
  std::vector<KIV::uint8> bytes;
  if (!CollisionLib::ReadTerrainFile(m_fileName, bytes)) return false;
  // Names and materials stay as they are. A file that cannot be read changes nothing, but one that
  // fails beyond the header checks leaves the map without geometry.
  return LoadFromBuffer(bytes.data(), bytes.size(), true) == 0;
}

int CZL_AdjMap::LoadFromBuffer(const void* data, size_t size, bool geometryOnly) {
  TerrainFileReader reader(data, size, false);
  m_loadError[0] = '\0';
  char magic[8];
  if (size < kHeaderSize) {
    std::snprintf(m_loadError, sizeof m_loadError, "its %zu byte(s) cannot hold the %zu-byte header", size, kHeaderSize);
    return -1;
  }
  if (!reader.Bytes(magic, 8) || std::memcmp(magic, "ADJ_DATA", 8) != 0) {
    std::snprintf(m_loadError, sizeof m_loadError, "it does not begin with \"ADJ_DATA\"");
    return -1;
  }
  const KIV::int8 version = static_cast<KIV::int8>(reader.U8());
  const KIV::uint8 headerByte = reader.U8();
  reader.Skip(6);
  const KIV::uint32 triangleCount = reader.U32();
  const KIV::uint32 nameBlockSize = reader.U32();
  const KIV::int32 materialCount = reader.I32();

  // Up to here a refusal keeps the old geometry. From here on it is gone, and every failure ends
  // in the cleanup below.
  FreeGeometry();
  m_version = version;
  m_headerByte = headerByte;
  bool loaded = false;
  if (version < 1 || version > 5) {
    std::snprintf(m_loadError, sizeof m_loadError, "its version %d is not 1 to 5", int(version));
  } else if (triangleCount < 1) {
    std::snprintf(m_loadError, sizeof m_loadError, "its triangle count is 0");
  } else if (materialCount < 0) {
    std::snprintf(m_loadError, sizeof m_loadError, "its material count %d is negative", int(materialCount));
  } else if (!ReadGeometry(reader, version, triangleCount, materialCount)) {
    std::snprintf(m_loadError, sizeof m_loadError,
                  "its %u triangle(s) and their vertices run past its %zu byte(s) or do not fit together",
                  unsigned(triangleCount), size);
  } else if (!geometryOnly && !ReadNamesAndMaterials(reader, nameBlockSize, materialCount)) {
    std::snprintf(m_loadError, sizeof m_loadError,
                  "its name block (%u byte(s)) and %d material record(s) run past its end or are not sound",
                  unsigned(nameBlockSize), int(materialCount));
  } else {
    loaded = true;
  }
  if (!loaded) {
    // Nothing half-read stays for a follower to walk.
    CollisionLib::TerrainsLog().Error("\"%s\" is not a sound adjacency map: %s", m_fileName, m_loadError);
    FreeGeometry();
    if (!geometryOnly) {
      FreeNames();
      FreeMaterialTable();
    }
    m_boxMin = {1.0f, 1.0f, 1.0f};
    m_boxMax = {0.0f, 0.0f, 0.0f};
    return -1;
  }
  return 0;
}

bool CZL_AdjMap::ReadGeometry(TerrainFileReader& reader, KIV::int8 version, KIV::uint32 triangleCount,
                              KIV::int32 materialCount) {
  // The fields of a triangle record: 44 bytes, 48 with the track value of versions 2 and 3.
  const size_t triangleRecord = (version == 2 || version == 3) ? 48 : 44;
  // Links below kBorderLink are neighbours, so a larger triangle count would let a triangle's
  // index read as a border.
  if (triangleCount >= CZL_StcTriangle::kBorderLink) return false;
  // Version 1 has no box. The bounds are set only after all six numbers were read.
  if (version >= 2) {
    KIV::GVector3 minimum, maximum;
    minimum.x = reader.F32();
    minimum.y = reader.F32();
    minimum.z = reader.F32();
    maximum.x = reader.F32();
    maximum.y = reader.F32();
    maximum.z = reader.F32();
    if (reader.Failed()) return false;
    m_boxMin = minimum;
    m_boxMax = maximum;
  }
  const KIV::uint32 vertexCount = reader.U32();
  if (reader.Failed() || vertexCount > KIV::uint32(kMaxVertices) || !reader.Holds(vertexCount, 8)) return false;
  // Sizes are checked before allocating, so a wild count fails without a huge request. The sums
  // are in 64 bits to avoid wrapping: 1000 vertices and 500 triangles of 48 bytes need 8000 +
  // 24000 = 32000 bytes.
  if (!reader.Holds(KIV::uint64(vertexCount) * 8 + KIV::uint64(triangleCount) * triangleRecord, 1)) return false;
  m_vertices = static_cast<CZL_AdjVertex*>(AllocateBlock(sizeof(CZL_AdjVertex) * vertexCount));
  if (vertexCount > 0 && m_vertices == nullptr) return false;
  // Blocks belong to the map as soon as they are assigned, so the early returns below need no
  // cleanup: LoadFromBuffer frees them.
  m_vertexCount = int(vertexCount);
  for (KIV::uint32 i = 0; i < vertexCount; ++i) {
    m_vertices[i].x = reader.F32();
    m_vertices[i].z = reader.F32();
  }
  if (reader.Failed() || !reader.Holds(triangleCount, triangleRecord)) return false;

  m_triangles = static_cast<CZL_StcTriangle*>(AllocateBlock(sizeof(CZL_StcTriangle) * triangleCount));
  if (m_triangles == nullptr) return false;
  m_triangleCount = int(triangleCount);
  std::vector<float> perTriangle;
  // -1 means "no value". Version 1 never overwrites it, so ReorderTrackValues then finds nothing
  // to move.
  if (version <= 3) perTriangle.assign(triangleCount, -1.0f);
  for (KIV::uint32 t = 0; t < triangleCount; ++t) {
    CZL_StcTriangle& tri = m_triangles[t];
    for (int e = 0; e < 3; ++e) {
      // A link may name a triangle that is not read yet, so it is checked against the total count,
      // not against t.
      if (!ConvertLink(version, reader.U32(), triangleCount, tri.links[e])) return false;
    }
    tri.a = reader.F32();
    tri.b = reader.F32();
    tri.c = reader.F32();
    tri.d = reader.F32();
    tri.flags = reader.U32();
    // The value sits inside the record, after 32 bytes and before the vertex indices, so it has to
    // be read at this point.
    if (version == 2 || version == 3) perTriangle[t] = reader.F32();
    for (int v = 0; v < 3; ++v) {
      tri.vertices[v] = reader.U32();
      // This only adds a log line: vertexCount is at most kMaxVertices, so such an index also
      // fails the next test.
      if (tri.vertices[v] >= KIV::uint32(kMaxVertices)) {
        CollisionLib::TerrainsLog().Error("CZL_StcTriangle::LoadStcTriangle: Loading error: to much vertices (limit is %d)",
                                          kMaxVertices);
      }
      if (tri.vertices[v] >= vertexCount) return false;
    }
    if (tri.MaterialRecordIndex() >= materialCount) return false;
    for (int e = 0; e < 3; ++e) {
      if (!tri.IsBorder(e) && tri.NeighbourEdge(e) > 2) return false;  // a neighbour has edges 0 to 2
    }
    if (reader.Failed()) return false;
  }

  // From version 4 on the values form their own table after the triangles, already in triangle
  // order: value i belongs to triangle i.
  if (version >= 4) {
    const KIV::uint32 valueCount = reader.U32();
    if (reader.Failed() || !reader.Holds(valueCount, 4)) return false;
    m_trackValues = static_cast<float*>(AllocateBlock(sizeof(float) * valueCount));
    if (valueCount > 0 && m_trackValues == nullptr) return false;
    m_trackValueCount = int(valueCount);
    for (KIV::uint32 i = 0; i < valueCount; ++i) m_trackValues[i] = reader.F32();
    return !reader.Failed();
  }
  return ReorderTrackValues(perTriangle.data());
}

// Versions 1 to 3 keep a value per triangle: the triangles that carry one move to the front, in the
// order of their indices, so that values and triangles share their indices.
bool CZL_AdjMap::ReorderTrackValues(const float* perTriangle) {
  std::vector<int> carriers;  // ascending triangle indices
  for (int t = 0; t < m_triangleCount; ++t) {
    // Zero is a real value; only negative ones mean none.
    if (perTriangle[t] >= 0.0f) carriers.push_back(t);
  }
  const int count = int(carriers.size());
  if (count == 0) return true;
  m_trackValues = static_cast<float*>(AllocateBlock(sizeof(float) * size_t(count)));
  if (m_trackValues == nullptr) return false;
  m_trackValueCount = count;

  // at[k]: the original triangle now at place k. Places below count are changed only when visited,
  // and carriers beyond count are taken once each from their own place.
  std::vector<int> at(static_cast<size_t>(m_triangleCount));
  for (int t = 0; t < m_triangleCount; ++t) at[size_t(t)] = t;
  // Skips the carriers already below count. Each gap in the first count places has exactly one
  // carrier beyond them, so nextOutside cannot run past the end.
  size_t nextOutside = size_t(std::lower_bound(carriers.begin(), carriers.end(), count) - carriers.begin());
  for (int i = 0; i < count; ++i) {
    if (perTriangle[i] >= 0.0f) {
      m_trackValues[i] = perTriangle[i];
      continue;
    }
    const int original = carriers[nextOutside++];
    std::swap(at[size_t(i)], at[size_t(original)]);
    m_trackValues[i] = perTriangle[original];
  }
  // Move the records and rewire every link through the permutation.
  std::vector<int> placeOf(static_cast<size_t>(m_triangleCount));
  // Inverts the permutation: at tells which triangle is at a place, placeOf where a triangle went.
  // In the example above, a link to 4 becomes 0.
  for (int k = 0; k < m_triangleCount; ++k) placeOf[size_t(at[size_t(k)])] = k;
  // The copy is needed because records are overwritten while others still have to be read from
  // their old places.
  std::vector<CZL_StcTriangle> moved(m_triangles, m_triangles + m_triangleCount);
  for (int k = 0; k < m_triangleCount; ++k) {
    CZL_StcTriangle tri = moved[size_t(at[size_t(k)])];
    for (int e = 0; e < 3; ++e) {
      // Only neighbour indices change; border links carry a material, not a triangle, and have to
      // stay.
      if (!tri.IsBorder(e)) tri.links[e] = KIV::uint32(placeOf[tri.links[e]]);
    }
    m_triangles[k] = tri;
  }
  return true;
}

bool CZL_AdjMap::ReadNamesAndMaterials(TerrainFileReader& reader, KIV::uint32 nameBlockSize, KIV::int32 materialCount) {
  if (!reader.Holds(nameBlockSize, 1)) return false;
  FreeNames();
  m_nameBlock = static_cast<KIV::uint8*>(AllocateBlock(nameBlockSize));
  if (nameBlockSize > 0 && m_nameBlock == nullptr) return false;
  m_nameBlockSize = nameBlockSize;
  if (nameBlockSize > 0 && !reader.Bytes(m_nameBlock, nameBlockSize)) return false;
  // Has to come before the name count and the names are used, since both are taken straight from
  // the block.
  if (!NameBlockIsSound(m_nameBlock, m_nameBlockSize)) return false;
  const int nameCount = GetNameCount();
  if (!reader.Holds(KIV::uint64(materialCount), kMaterialRecordSize)) return false;
  if (!AllocateMaterialTable(materialCount, nameCount)) return false;

  if (!ReadMaterialRecords(reader, materialCount, true)) return false;
  for (int i = 0; i < nameCount; ++i) {
    char name[64];
    GetName(i, name, sizeof name);
    // Entry i belongs to name i, so triangles reach a record through its name. "Grass" finds a
    // record called "GRASS", and the first of several equal records wins.
    const CollisionLib::TerrainMaterial* match = m_materialRecords;  // the first record when none matches
    for (int m = 0; m < m_materialRecordCount; ++m) {
      if (SameTextIgnoringCase(m_materialRecords[m].physicsName, name)) {
        match = &m_materialRecords[m];
        break;
      }
    }
    m_materialEntries[i] = match;
  }
  return true;
}

CollisionLib::TerrainFollower* CZL_AdjMap::CreateFollower() {
  // Gives null when memory is short, so callers have to test the result.
  auto* follower = new (std::nothrow) CZL_AdjMapFollower();
  if (follower == nullptr) return nullptr;
  follower->PlaceOnTriangle(0, this);
  follower->RefreshSurface();  // a new follower reports the ground it stands on
  return follower;
}

CollisionLib::TerrainFollower* CZL_AdjMap::CreateFollowerAt(float x, float z) {
  auto* follower = new (std::nothrow) CZL_AdjMapFollower();
  if (follower == nullptr) return nullptr;
  follower->LocateAt(x, z, this);
  follower->RefreshSurface();
  return follower;
}

// Tests every triangle, so the cost grows with the map. Where triangles overlap in x and z the
// highest index wins: if 3 and 8 both hold the point, the result is 8. Gives -1 when none does.
int CZL_AdjMap::FindLastTriangleAt(float x, float z) const {
  CZL_AdjMapFollower probe;
  int found = -1;
  for (int t = 0; t < m_triangleCount; ++t) {
    probe.PlaceOnTriangle(t, const_cast<CZL_AdjMap*>(this));
    if (probe.IsInsideTriangle(x, z)) found = t;
  }
  return found;
}

bool CZL_AdjMap::TraceSegment(const KIV::GVector3& point, const KIV::GVector3& direction, float& forward, float& backward,
                              int& hint, PassCallback pass, KIV::GVector3* forwardHit, KIV::GVector3* backwardHit) const {
  CZL_AdjMap* self = const_cast<CZL_AdjMap*>(this);
  int start = -1;
  // Walking from the hinted triangle avoids the full scan when successive queries are close
  // together. An index out of range, or a walk that returns true, falls back to the scan.
  if (hint >= 0 && hint < m_triangleCount) {
    CZL_AdjMapFollower walker;
    walker.PlaceOnTriangle(hint, self);
    if (!walker.WalkTo(point, nullptr, nullptr, nullptr, false)) start = walker.GetTriangleIndex();
  }
  if (start == -1) start = FindLastTriangleAt(point.x, point.z);
  // The caller's hint is updated even on failure; -1 then makes the next call scan again.
  hint = start;
  if (start == -1) {
    // Outside the map both distances are 1 and the hit points are left untouched.
    forward = backward = 1.0f;
    return false;
  }
  CZL_AdjMapFollower origin;
  origin.PlaceOnTriangle(start, self);
  origin.Initalize(point, start);
  const float distances[2] = {kTraceReach, -kTraceReach};
  float* results[2] = {&forward, &backward};
  KIV::GVector3* hits[2] = {forwardHit, backwardHit};
  for (int way = 0; way < 2; ++way) {
    // Both ways begin from a copy of the same placed follower, so the forward walk cannot shift
    // the start of the backward one.
    CZL_AdjMapFollower walker(origin);
    // The reach multiplies direction, so it is a distance only when direction has unit length.
    const KIV::GVector3 target{point.x + distances[way] * direction.x, point.y + distances[way] * direction.y,
                               point.z + distances[way] * direction.z};
    // A false result reports the full reach and leaves the hit point unwritten, so callers should
    // not read it in that case.
    if (!walker.WalkOnAllowed(target, nullptr, pass)) {
      *results[way] = kTraceReach;
      continue;
    }
    const KIV::GVector3& at = walker.GetPosition();
    // The distance is positive both ways: a stop at offset (3, 0, 4) gives 5, backward as well as
    // forward.
    const float dx = at.x - point.x, dy = at.y - point.y, dz = at.z - point.z;
    *results[way] = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (hits[way] != nullptr) *hits[way] = at;
  }
  return true;
}
