/*
 * Decodes two height-grid file formats into memory and answers surface queries on them: ground
 * height, normal, material and the side on which a position left the grid. Both loaders clear the
 * terrain first, check the header against limits and against the bytes left before they allocate,
 * and clear again when a check fails. The tiled variant then fills the spare edge samples of its
 * tiles, so that a cell can be interpolated without looking into the next tile. Followers hold a
 * terrain pointer and the last result; their MoveTo goes through a virtual Sample to the terrain's
 * sampling method. Restoring a follower runs MoveTo again, which derives the surface data anew
 * from the position.
 */
#include "physics/terrain/HeightMapTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "physics/terrain/TerrainFileReader.h"

namespace CollisionLib {

namespace {

// Two 64-byte names make one record. The count check multiplies by this size, so it has to match
// what ReadMaterialRecords consumes.
constexpr size_t kMaterialRecordSize = 128;
// The height contribution of classes 0 to 3 as c / 3, before the deformation scale is applied.
constexpr float kClassValues[4] = {0.0f, 0.33333334f, 0.6666667f, 1.0f};

// Not a number fails the comparison and infinity fails isfinite, so a box size that passes can be
// divided by.
bool IsPositive(float v) { return v > 0.0f && std::isfinite(v); }

// The material count of a height-map file; false when the file cannot hold that many records.
bool ReadMaterialCount(TerrainFileReader& reader, int& count) {
  // The count is bounded before it sizes a table: 1024 records at most, and 128 bytes for each
  // must still be in the buffer. count is written only on success.
  const KIV::uint32 stored = reader.U32();
  if (reader.Failed() || stored > 1024 || !reader.Holds(stored, kMaterialRecordSize)) return false;
  count = int(stored);
  return true;
}

// Keeps the file's name in name (cut to fit) and reads the file into bytes.
bool ReadNamedTerrainFile(char (&name)[260], const char* fileName, std::vector<KIV::uint8>& bytes) {
  // A name longer than 259 characters is cut, and the cut name is the one opened. A null name
  // becomes an empty one.
  std::snprintf(name, sizeof name, "%s", fileName != nullptr ? fileName : "");
  return ReadTerrainFile(name, bytes);
}

// A vector of length zero comes back unchanged rather than being divided by zero.
KIV::GVector3 Normalised(KIV::GVector3 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length > 0.0f) {
    v.x /= length;
    v.y /= length;
    v.z /= length;
  }
  return v;
}

// The normal points back into the grid: leaving below the minimum gives the positive axis, leaving
// above the maximum the negative one. With neither flag set the sample keeps what it had. Callers
// handle x first and z second, so past a corner the z side wins.
void SetBorderNormal(HeightSample& sample, bool below, bool above, bool isX) {
  if (below) sample.borderNormal = isX ? KIV::GVector3{1.0f, 0.0f, 0.0f} : KIV::GVector3{0.0f, 0.0f, 1.0f};
  if (above) sample.borderNormal = isX ? KIV::GVector3{-1.0f, 0.0f, 0.0f} : KIV::GVector3{0.0f, 0.0f, -1.0f};
}

// One axis of a height grid: the cell, its fraction, and on which side the position left the grid.
int GridCell(float g, int cells, float& fraction, bool& below, bool& above) {
  // HeightGridCell reports only that g was outside; the sign of g tells the side. The negated
  // comparison makes below and above exclusive, and sends a g that is not a number to below if it
  // counts as outside.
  bool outside = false;
  const int cell = cameralib::HeightGridCell(g, cells, fraction, outside);
  below = outside && !(g > 0.0f);
  above = outside && g > 0.0f;
  return cell;
}

}  // namespace

bool Terrain::ReadHeightMapMaterials(TerrainFileReader& reader, int& count) {
  count = 0;
  // One pointer-list entry per record; unknown physics names resolve to no material.
  if (!ReadMaterialCount(reader, count) || !AllocateMaterialTable(count, count)) return false;
  if (!ReadMaterialRecords(reader, count, false)) return false;
  // Entry m points straight into the record table, so the material index of a sample is the
  // record's position in the file. The pointers hold only as long as that table is neither freed
  // nor reallocated.
  for (int m = 0; m < count; ++m) m_materialEntries[m] = &m_materialRecords[m];
  return true;
}

// The box starts with its minimum y above its maximum y, so it encloses no point until a load
// succeeds. Clear restores the same state.
HeighMapTerrain::HeighMapTerrain() : Terrain(kHeightmapTerrainKind) {
  m_boxMin = {0.0f, 1.0f, 0.0f};
  m_boxMax = {0.0f, 0.0f, 0.0f};
}

HeighMapTerrain::~HeighMapTerrain() = default;

// The file name stays, because Reload and the error message of a failed load still need it. Cell
// sizes keep old values too, which does no harm as SampleSurface returns early while m_samples is
// empty.
void HeighMapTerrain::Clear() {
  m_samples.clear();
  m_width = m_depth = 0;
  FreeMaterialTable();
  m_boxMin = {0.0f, 1.0f, 0.0f};
  m_boxMax = {0.0f, 0.0f, 0.0f};
}

bool HeighMapTerrain::LoadFile(const char* fileName) {
  std::vector<KIV::uint8> bytes;
  return ReadNamedTerrainFile(m_fileName, fileName, bytes) && LoadFromBuffer(bytes.data(), bytes.size());
}

// The name is copied first because LoadFile prints into m_fileName; passing the member itself
// would make source and destination of snprintf overlap, which is undefined.
bool HeighMapTerrain::Reload() { return LoadFile(std::string(m_fileName).c_str()); }

bool HeighMapTerrain::LoadFromBuffer(const void* data, size_t size) {
  Clear();
  TerrainFileReader reader(data, size, true);
  // The parsing sits in a lambda so that each early return leads to the one place below that logs
  // and clears a partly filled terrain.
  auto load = [&]() -> bool {
    if (reader.U32() != 1) return false;
    int materials = 0;
    if (!ReadHeightMapMaterials(reader, materials)) return false;
    const KIV::uint32 format = reader.U32(), bits = reader.U32(), materialBits = reader.U32();
    const KIV::uint32 width = reader.U32(), depth = reader.U32();
    KIV::GVector3 minimum, maximum;
    minimum.x = reader.F32();
    minimum.y = reader.F32();
    minimum.z = reader.F32();
    maximum.x = reader.F32();
    maximum.y = reader.F32();
    maximum.z = reader.F32();
    // More than 16 material bits would make the unsigned shift count 16 - materialBits wrap around
    // in the sample loop.
    if (reader.Failed() || format != 1 || bits != 16 || materialBits > 16) return false;
    // The product is taken in 64 bits: 0x10000 by 0x10000 samples is 2^32, which would be 0 in 32
    // bits and pass the size check.
    if (width < 2 || depth < 2 || width > 0x10000 || depth > 0x10000 || !reader.Holds(KIV::uint64(width) * depth, 2)) {
      return false;
    }
    const KIV::GVector3 boxSize{maximum.x - minimum.x, maximum.y - minimum.y, maximum.z - minimum.z};
    // A flat map with zero height is accepted, a negative height is not. The corners need no test
    // of their own, since an infinite or undefined coordinate makes the difference non-finite as
    // well.
    if (!IsPositive(boxSize.x) || !IsPositive(boxSize.z) || !(boxSize.y >= 0.0f) || !std::isfinite(boxSize.y)) return false;
    m_samples.resize(size_t(width) * depth);
    for (KIV::uint16& s : m_samples) {
      KIV::uint16 v = reader.U16();
      // One material bit is already the layout used in memory. Other widths are converted to 15
      // height bits plus the lowest material bit. With materialBits 2, 0xC005 splits into material
      // 3 and height 5; the height becomes 5 << 1 = 10 and the result is 0x800A. With no material
      // bits the 16-bit height loses its lowest bit instead.
      if (materialBits != 1) {
        const KIV::uint32 material = materialBits == 0 ? 0u : KIV::uint32(v) >> (16 - materialBits);
        KIV::uint32 height = materialBits == 16 ? 0u : KIV::uint32(v) & ((1u << (16 - materialBits)) - 1u);
        height = materialBits == 0 ? height >> 1 : (height << (materialBits - 1)) & 0x7FFFu;
        v = KIV::uint16(height | ((material & 1u) << 15));
      }
      if ((v & 0x8000u) != 0 && materials < 2) return false;  // a second material the table lacks
      s = v;
    }
    // A read past the end is checked once, after the loop. Dimensions and box are stored only
    // after this point, so they never describe samples that failed to load.
    if (reader.Failed()) return false;
    m_width = width;
    m_depth = depth;
    m_boxMin = minimum;
    m_boxMax = maximum;
    m_boxSize = boxSize;
    // The box is divided by the number of samples. A box 100 wide with 50 samples gives cells of 2
    // and 0.5 samples per unit; the two values must stay reciprocal, since one finds the cell and
    // the other scales the normal.
    m_cellSizeX = boxSize.x / float(width);
    m_cellSizeZ = boxSize.z / float(depth);
    m_cellArea = m_cellSizeX * m_cellSizeZ;
    m_samplesPerUnitX = float(width) / boxSize.x;
    m_samplesPerUnitZ = float(depth) / boxSize.z;
    return true;
  };
  if (load()) return true;
  TerrainsLog().Error("\"%s\" is not a sound height map", m_fileName);
  Clear();
  return false;
}

// Interpolates bilinearly between the four samples around (x, z). Without samples it returns the
// default surface and reports outside, which leaves the material null.
bool HeighMapTerrain::SampleSurface(float x, float z, HeightSample& sample) const {
  if (m_samples.empty()) {
    sample = HeightSample();
    return true;
  }
  float fx = 0.0f, fz = 0.0f;
  bool belowX = false, aboveX = false, belowZ = false, aboveZ = false;
  const int cx = GridCell((x - m_boxMin.x) * m_samplesPerUnitX, int(m_width), fx, belowX, aboveX);
  const int cz = GridCell((z - m_boxMin.z) * m_samplesPerUnitZ, int(m_depth), fz, belowZ, aboveZ);
  SetBorderNormal(sample, belowX, aboveX, true);
  SetBorderNormal(sample, belowZ, aboveZ, false);
  const KIV::uint16 s00 = GetSample(KIV::uint32(cx), KIV::uint32(cz));
  // The mask strips the material bit; the scale then maps 0..32767 to about 0..1, a fraction of
  // the box height.
  const float h00 = float(s00 & 0x7FFF) * kHeightScale;
  const float h10 = float(GetSample(KIV::uint32(cx + 1), KIV::uint32(cz)) & 0x7FFF) * kHeightScale;
  const float h01 = float(GetSample(KIV::uint32(cx), KIV::uint32(cz + 1)) & 0x7FFF) * kHeightScale;
  const float h11 = float(GetSample(KIV::uint32(cx + 1), KIV::uint32(cz + 1)) & 0x7FFF) * kHeightScale;
  // The material is not blended: the whole cell takes that of its first corner.
  sample.material = GetEntryMaterial(s00 >> 15);
  const float z0 = h00 + (h10 - h00) * fx, z1 = h01 + (h11 - h01) * fx;  // along x at rows z0, z1
  const float x0 = h00 + (h01 - h00) * fz, x1 = h10 + (h11 - h10) * fz;  // along z at columns x0, x1
  sample.height = m_boxMin.y + m_boxSize.y * (z0 + (z1 - z0) * fz);
  // This is (-slope x, 1, -slope z) multiplied by the cell area, which avoids dividing by the cell
  // sizes. On cells of 2 by 2, ground rising by 2 along x gives (-4, 4, 0), normalised to about
  // (-0.71, 0.71, 0).
  sample.normal = Normalised({(x0 - x1) * m_cellSizeZ * m_boxSize.y, m_cellArea, (z0 - z1) * m_cellSizeX * m_boxSize.y});
  return belowX || aboveX || belowZ || aboveZ;
}

// Returns null when the allocation fails. The start height is the middle of the box; MoveTo lifts
// it only if the ground is higher, so over low ground the follower starts above the surface. The
// terrain keeps no record of the follower.
TerrainFollower* HeighMapTerrain::CreateFollowerAt(float x, float z) {
  auto* follower = new (std::nothrow) HeightmapTerrainFollower(this);
  if (follower != nullptr) follower->MoveTo({x, 0.5f * (m_boxMin.y + m_boxMax.y), z});
  return follower;
}

TerrainFollower* HeighMapTerrain::CreateFollower() {
  return CreateFollowerAt(0.5f * (m_boxMin.x + m_boxMax.x), 0.5f * (m_boxMin.z + m_boxMax.z));
}

MultiHeighMapTerrain::MultiHeighMapTerrain() : Terrain(kMultiHeightmapTerrainKind) {
  m_boxMin = {0.0f, 1.0f, 0.0f};
  m_boxMax = {0.0f, 0.0f, 0.0f};
  // Each class gets a row of four equal values. Clear leaves the rows alone, so filling them once
  // here is enough for later loads.
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i < 4; ++i) m_grid.detailPatterns[c][i] = kClassValues[c];
  }
}

MultiHeighMapTerrain::~MultiHeighMapTerrain() = default;

// The grid fields are reset one by one, because assigning an empty grid would also wipe the detail
// patterns and the user's deformation scale, which have to survive a reload. m_grid.tiles must
// become null along with m_tiles, whose storage it points to.
void MultiHeighMapTerrain::Clear() {
  m_tileStore.clear();
  m_tiles.clear();
  m_presentTiles = 0;
  const float scale = m_grid.detailScale;
  const cameralib::CZL_HeightGrid empty;
  std::memcpy(m_grid.origin, empty.origin, sizeof m_grid.origin);
  m_grid.cellsPerTileX = m_grid.cellsPerTileZ = m_grid.tilesPerRow = m_grid.tileRows = 0;
  m_grid.cellsX = m_grid.cellsZ = 0;
  m_grid.tiles = nullptr;
  m_grid.detailScale = scale;
  FreeMaterialTable();
  m_boxMin = {0.0f, 1.0f, 0.0f};
  m_boxMax = {0.0f, 0.0f, 0.0f};
}

bool MultiHeighMapTerrain::LoadFile(const char* fileName) {
  std::vector<KIV::uint8> bytes;
  return ReadNamedTerrainFile(m_fileName, fileName, bytes) && LoadFromBuffer(bytes.data(), bytes.size());
}

bool MultiHeighMapTerrain::Reload() { return LoadFile(std::string(m_fileName).c_str()); }

bool MultiHeighMapTerrain::LoadFromBuffer(const void* data, size_t size) {
  Clear();
  TerrainFileReader reader(data, size, true);
  auto load = [&]() -> bool {
    if (reader.U32() != 1) return false;
    int materials = 0;
    if (!ReadHeightMapMaterials(reader, materials)) return false;
    const KIV::uint32 gridVersion = reader.U32();
    const KIV::uint32 bits = reader.U32();
    // Grid version 1 has no such field. Reading it regardless would shift each field after it by
    // four bytes.
    const KIV::uint32 extraBits = gridVersion > 1 ? reader.U32() : 0u;
    const KIV::uint32 classBits = reader.U32();
    const KIV::uint32 cellsX = reader.U32(), cellsZ = reader.U32(), tilesX = reader.U32(), tilesZ = reader.U32();
    m_kept = reader.U32();
    reader.U32();  // the totals, derived below
    reader.U32();
    KIV::GVector3 minimum, boxSize;
    minimum.x = reader.F32();
    minimum.y = reader.F32();
    minimum.z = reader.F32();
    boxSize.x = reader.F32();
    boxSize.y = reader.F32();
    boxSize.z = reader.F32();
    // classBits is tested first, so that 16 - classBits cannot wrap below zero in the last
    // comparison.
    if (reader.Failed() || gridVersion == 0 || bits != 16 || classBits > 16 || extraBits > 16 - classBits) return false;
    // The limit of 0x100000 cells per axis is tighter than the two single limits together: tiles
    // of 4096 cells allow 256 tiles in a row. The products below therefore fit in 32 bits.
    if (cellsX == 0 || cellsZ == 0 || tilesX == 0 || tilesZ == 0 || cellsX > 4096 || cellsZ > 4096 || tilesX > 4096 ||
        tilesZ > 4096 || KIV::uint64(cellsX) * tilesX > 0x100000 || KIV::uint64(cellsZ) * tilesZ > 0x100000) {
      return false;
    }
    if (!IsPositive(boxSize.x) || !IsPositive(boxSize.z) || !std::isfinite(boxSize.y) || !std::isfinite(minimum.x) ||
        !std::isfinite(minimum.y) || !std::isfinite(minimum.z)) {
      return false;
    }
    // Even a missing tile takes four bytes for its range, so this bounds the tile count by the
    // data left before ReadTiles allocates.
    if (!reader.Holds(KIV::uint64(tilesX) * tilesZ, 4)) return false;
    // The grid dimensions have to be set before ReadTiles and CompleteTileEdges, which take their
    // loop bounds and strides from m_grid.
    m_grid.cellsPerTileX = int(cellsX);
    m_grid.cellsPerTileZ = int(cellsZ);
    m_grid.tilesPerRow = int(tilesX);
    m_grid.tileRows = int(tilesZ);
    m_grid.cellsX = int(cellsX * tilesX);
    m_grid.cellsZ = int(cellsZ * tilesZ);
    m_grid.inverseCellSizeX = float(m_grid.cellsX) / boxSize.x;
    m_grid.inverseCellSizeZ = float(m_grid.cellsZ) / boxSize.z;
    m_grid.origin[0] = minimum.x;
    m_grid.origin[1] = minimum.y;
    m_grid.origin[2] = minimum.z;
    m_cellSizeX = boxSize.x / float(m_grid.cellsX);
    m_cellSizeZ = boxSize.z / float(m_grid.cellsZ);
    // The height bits left after the class and extra bits. Memory uses 14 height bits, so 16 bits
    // are shifted down by 2 (0xFFFF becomes 0x3FFF) and 12 bits up by 2 (0x0FFF becomes 0x3FFC).
    // The mask also clears bits 14 and 15, so converted maps have class 0 throughout; with exactly
    // 14 bits the samples stay as read.
    const int used = 16 - int(classBits) - int(extraBits);
    const KIV::uint32 shiftDown = used > 14 ? KIV::uint32(used - 14) : 0u;
    const KIV::uint32 shiftUp = used < 14 ? KIV::uint32(14 - used) : 0u;
    if (!ReadTiles(reader, used != 14 ? shiftDown : 0u, used != 14 ? shiftUp : 0u)) return false;
    if (used != 14) {
      for (Tile& tile : m_tileStore) {
        for (KIV::uint16& s : tile.samples) s = KIV::uint16(((KIV::uint32(s) >> shiftDown) << shiftUp) & 0x3FFFu);
      }
    }
    // This has to follow the conversion above, because it decodes samples as 14-bit heights and
    // copies them between tiles.
    CompleteTileEdges();
    m_boxMin = minimum;
    m_boxSize = boxSize;
    m_boxMax = {minimum.x + boxSize.x, minimum.y + boxSize.y, minimum.z + boxSize.z};
    return true;
  };
  if (load()) return true;
  TerrainsLog().Error("\"%s\" is not a sound multi-height map", m_fileName);
  Clear();
  return false;
}

bool MultiHeighMapTerrain::ReadTiles(TerrainFileReader& reader, KIV::uint32, KIV::uint32) {
  const size_t count = size_t(m_grid.tilesPerRow) * size_t(m_grid.tileRows);
  const size_t cx = size_t(m_grid.cellsPerTileX), cz = size_t(m_grid.cellsPerTileZ);
  const size_t stride = cx + 1;
  // The store gets its full size at once. The headers' addresses are handed out in m_tiles, and a
  // later resize would leave those pointers dangling.
  m_tileStore.resize(count);
  m_tiles.assign(count, nullptr);
  for (size_t t = 0; t < count; ++t) {
    const float range = reader.F32();
    if (reader.Failed()) return false;
    if (!(range >= 0.0f)) continue;  // missing (negative or not a number)
    const float base = reader.F32();
    // An infinite range passes the sign test above, so it is caught here. The sample bytes are
    // checked before the tile's buffer is allocated.
    if (reader.Failed() || !std::isfinite(range) || !std::isfinite(base) || !reader.Holds(cx * cz, 2)) return false;
    Tile& tile = m_tileStore[t];
    // Each tile has one more column and row than the file supplies. A tile of 2 by 2 cells holds 9
    // samples, of which the file fills 0, 1, 3 and 4; the rest stay zero until CompleteTileEdges.
    tile.samples.assign(stride * (cz + 1), 0);
    for (size_t z = 0; z < cz; ++z) {
      for (size_t x = 0; x < cx; ++x) tile.samples[z * stride + x] = reader.U16();
    }
    for (float& b : tile.header.baseHeights) b = base;
    tile.header.heightScale = range;
    ++m_presentTiles;
  }
  if (reader.Failed()) return false;
  // A tile without samples keeps its null entry in m_tiles, which is how the other methods
  // recognise a missing one.
  for (size_t t = 0; t < count; ++t) {
    if (m_tileStore[t].samples.empty()) continue;
    m_tileStore[t].header.samples = m_tileStore[t].samples.data();
    m_tiles[t] = &m_tileStore[t].header;
  }
  m_grid.tiles = m_tiles.data();
  return true;
}

// The last column and row of each tile repeat the first column and row of its right, lower and
// diagonal neighbours (or its own previous column and row where there is none), in its own range.
void MultiHeighMapTerrain::CompleteTileEdges() {
  const int cx = m_grid.cellsPerTileX, cz = m_grid.cellsPerTileZ, stride = cx + 1;
  // Bits 0-13 are a fraction of the tile's own range above its base: with base 10 and range 4,
  // sample 8192 is height 12. The same raw value means another height in another tile.
  auto decode = [](const cameralib::CZL_HeightTile& t, KIV::uint16 s) {
    return t.baseHeights[0] + t.heightScale * float(s & 0x3FFF) / 16384.0f;
  };
  // The height is clamped to 0..16383 and a tile with no range encodes as 0. The class comes from
  // the top two bits of the last argument, which can therefore be a whole sample.
  auto encode = [](const cameralib::CZL_HeightTile& t, float h, KIV::uint16 classBits) {
    float f = t.heightScale > 0.0f ? (h - t.baseHeights[0]) / t.heightScale * 16383.0f : 0.0f;
    int v = f >= 16383.0f ? 16383 : (f > 0.0f ? int(f) : 0);
    return KIV::uint16(KIV::uint16(v) | (classBits & 0xC000u));
  };
  // Null stands both for a missing tile and for a place past the right or lower end of the grid,
  // so callers treat the two alike.
  auto tileAt = [&](int tx, int tz) -> cameralib::CZL_HeightTile* {
    if (tx >= m_grid.tilesPerRow || tz >= m_grid.tileRows) return nullptr;
    return m_tiles[size_t(tx + tz * m_grid.tilesPerRow)];
  };
  // The neighbours read here come later in this order and only their own samples are used, not
  // their spare edges. They are thus still in the range they were loaded with, whatever widening
  // happens to earlier tiles.
  for (int tz = 0; tz < m_grid.tileRows; ++tz) {
    for (int tx = 0; tx < m_grid.tilesPerRow; ++tx) {
      cameralib::CZL_HeightTile* tile = tileAt(tx, tz);
      if (tile == nullptr) continue;
      const cameralib::CZL_HeightTile* right = tileAt(tx + 1, tz);
      const cameralib::CZL_HeightTile* lower = tileAt(tx, tz + 1);
      const cameralib::CZL_HeightTile* diagonal = tileAt(tx + 1, tz + 1);
      // The heights and class bits the edge takes, as absolute heights.
      std::vector<float> column(static_cast<size_t>(cz)), row(static_cast<size_t>(cx));
      std::vector<KIV::uint16> columnClass(static_cast<size_t>(cz)), rowClass(static_cast<size_t>(cx));
      for (int z = 0; z < cz; ++z) {
        const KIV::uint16 s = right != nullptr ? right->samples[z * stride] : tile->samples[z * stride + cx - 1];
        column[size_t(z)] = decode(right != nullptr ? *right : *tile, s);
        columnClass[size_t(z)] = s;
      }
      for (int x = 0; x < cx; ++x) {
        const KIV::uint16 s = lower != nullptr ? lower->samples[x] : tile->samples[(cz - 1) * stride + x];
        row[size_t(x)] = decode(lower != nullptr ? *lower : *tile, s);
        rowClass[size_t(x)] = s;
      }
      // Without a diagonal tile the corner repeats the last entry of the column, which may itself
      // come from the right neighbour.
      KIV::uint16 cornerSample = diagonal != nullptr ? diagonal->samples[0] : columnClass[size_t(cz - 1)];
      float corner = diagonal != nullptr ? decode(*diagonal, cornerSample) : column[size_t(cz - 1)];
      // The range only grows. A tile covering 10 to 14 next to a sample at 16 gets base 10 and
      // range 6, and its own height 12 is encoded again as about 5461 instead of 8192.
      float low = tile->baseHeights[0], high = tile->baseHeights[0] + tile->heightScale;
      float needLow = low, needHigh = high;
      for (float h : column) needLow = std::min(needLow, h), needHigh = std::max(needHigh, h);
      for (float h : row) needLow = std::min(needLow, h), needHigh = std::max(needHigh, h);
      needLow = std::min(needLow, corner);
      needHigh = std::max(needHigh, corner);
      if (needLow < low || needHigh > high) {
        // Widen the range to cover the neighbours and encode the tile's own samples again.
        std::vector<float> own(size_t(cx) * size_t(cz));
        for (int z = 0; z < cz; ++z) {
          for (int x = 0; x < cx; ++x) own[size_t(z * cx + x)] = decode(*tile, tile->samples[z * stride + x]);
        }
        // The own heights are already decoded at this point; decode reads the base and range, so
        // changing them earlier would distort the tile.
        for (float& b : tile->baseHeights) b = needLow;
        tile->heightScale = needHigh - needLow;
        for (int z = 0; z < cz; ++z) {
          for (int x = 0; x < cx; ++x) {
            KIV::uint16& s = tile->samples[z * stride + x];
            // The old sample is passed along for its class bits, which the new height must not
            // lose.
            s = encode(*tile, own[size_t(z * cx + x)], s);
          }
        }
      }
      // The edges are encoded after the widening, otherwise neighbour heights outside the old
      // range would be clamped and leave a step at the seam.
      for (int z = 0; z < cz; ++z) tile->samples[z * stride + cx] = encode(*tile, column[size_t(z)], columnClass[size_t(z)]);
      for (int x = 0; x < cx; ++x) tile->samples[cz * stride + x] = encode(*tile, row[size_t(x)], rowClass[size_t(x)]);
      tile->samples[cz * stride + cx] = encode(*tile, corner, cornerSample);
    }
  }
}

bool MultiHeighMapTerrain::SampleSurfaceDetailed(float x, float z, HeightSample& sample) const {
  if (m_tiles.empty()) {
    sample = HeightSample();
    return true;
  }
  float fx = 0.0f, fz = 0.0f;
  bool belowX = false, aboveX = false, belowZ = false, aboveZ = false;
  const int cx = GridCell((x - m_grid.origin[0]) * m_grid.inverseCellSizeX, m_grid.cellsX, fx, belowX, aboveX);
  const int cz = GridCell((z - m_grid.origin[2]) * m_grid.inverseCellSizeZ, m_grid.cellsZ, fz, belowZ, aboveZ);
  SetBorderNormal(sample, belowX, aboveX, true);
  SetBorderNormal(sample, belowZ, aboveZ, false);
  float h[4], p[4];
  // Corner order is first, next in x, next in z, then both; h receives heights and p class values.
  // The formulas below depend on that order.
  cameralib::GetTerrainCellSamples(m_grid, cx, cz, h, p);
  const float z0 = h[0] + (h[1] - h[0]) * fx, z1 = h[2] + (h[3] - h[2]) * fx;
  const float x0 = h[0] + (h[2] - h[0]) * fz, x1 = h[1] + (h[3] - h[1]) * fz;
  const float p0 = p[0] + (p[1] - p[0]) * fx, p1 = p[2] + (p[3] - p[2]) * fx;
  sample.classValue = p0 + (p1 - p0) * fz;
  sample.scaledClassValue = sample.classValue * m_grid.detailScale;
  // The blended class value raises the ground by the deformation scale: class value 0.5 at scale
  // 0.2 adds 0.1. The normal below uses only h, so this offset does not tilt it.
  sample.height = z0 + (z1 - z0) * fz + sample.scaledClassValue;
  // Same construction as in SampleSurface, but h is already in height units, so no box height
  // enters.
  sample.normal = Normalised({(x0 - x1) * m_cellSizeZ, m_cellSizeX * m_cellSizeZ, (z0 - z1) * m_cellSizeX});
  sample.material = GetEntryMaterial(0);
  return belowX || aboveX || belowZ || aboveZ;
}

TerrainFollower* MultiHeighMapTerrain::CreateFollowerAt(float x, float z) {
  auto* follower = new (std::nothrow) MultiHeightmapTerrainFollower(this);
  if (follower != nullptr) follower->MoveTo({x, m_boxMin.y + 0.5f * m_boxSize.y, z});
  return follower;
}

// Starts at the centre of the first tile that is present, since the centre of the box may lie on a
// missing one. With 3 tiles per row and tile 4 the first present, that is 1.5 tiles along x and z.
// The box centre is used when there is none; on an empty terrain the loop never runs, so nothing
// is divided by a zero tilesPerRow.
TerrainFollower* MultiHeighMapTerrain::CreateFollower() {
  for (size_t t = 0; t < m_tiles.size(); ++t) {
    if (m_tiles[t] == nullptr) continue;
    const float tx = float(t % size_t(m_grid.tilesPerRow)) + 0.5f, tz = float(t / size_t(m_grid.tilesPerRow)) + 0.5f;
    return CreateFollowerAt(m_boxMin.x + tx * m_cellSizeX * float(m_grid.cellsPerTileX),
                            m_boxMin.z + tz * m_cellSizeZ * float(m_grid.cellsPerTileZ));
  }
  return CreateFollowerAt(m_boxMin.x + 0.5f * m_boxSize.x, m_boxMin.z + 0.5f * m_boxSize.z);
}

bool HeightmapTerrainFollower::Sample(float x, float z, HeightSample& sample) const {
  // The kind check justifies the static_cast below. On a mismatch the sample stays as the caller
  // made it, so MoveTo ends up with a null material and IsOnTerrain is false.
  if (m_pTerrain == nullptr || m_pTerrain->GetKind() != kHeightmapTerrainKind) return true;
  return static_cast<const HeighMapTerrain*>(m_pTerrain)->SampleSurface(x, z, sample);
}

bool MultiHeightmapTerrainFollower::Sample(float x, float z, HeightSample& sample) const {
  if (m_pTerrain == nullptr || m_pTerrain->GetKind() != kMultiHeightmapTerrainKind) return true;
  return static_cast<const MultiHeighMapTerrain*>(m_pTerrain)->SampleSurfaceDetailed(x, z, sample);
}

bool HeightmapTerrainFollower::MoveTo(const KIV::GVector3& point) {
  // Set first, so that a follower without a terrain ends as lost while its other fields stay as
  // they were.
  m_lastWalkEnd = WalkEnd::kLost;
  if (m_pTerrain == nullptr) return false;
  HeightSample sample;
  const bool outside = Sample(point.x, point.z, sample);
  // The point is lifted to the ground but never lowered. With ground at 5, a point at 3 ends at 5
  // with difference 2, and a point at 8 stays at 8 with difference -3.
  m_position = {point.x, std::max(sample.height, point.y), point.z};
  m_heightDifference = sample.height - point.y;
  m_normal = sample.normal;
  m_pMaterial = sample.material;
  m_borderNormal = sample.borderNormal;
  m_lastWalkEnd = outside ? WalkEnd::kBorder : WalkEnd::kReached;
  return outside;
}

// Repeats the base version and also stores the class values. The base-class methods that restore a
// follower call MoveTo virtually, so they reach this one.
bool MultiHeightmapTerrainFollower::MoveTo(const KIV::GVector3& point) {
  m_lastWalkEnd = WalkEnd::kLost;
  if (m_pTerrain == nullptr) return false;
  HeightSample sample;
  const bool outside = Sample(point.x, point.z, sample);
  m_position = {point.x, std::max(sample.height, point.y), point.z};
  m_heightDifference = sample.height - point.y;
  m_normal = sample.normal;
  m_pMaterial = sample.material;
  m_borderNormal = sample.borderNormal;
  m_classValue = sample.classValue;
  m_scaledClassValue = sample.scaledClassValue;
  m_lastWalkEnd = outside ? WalkEnd::kBorder : WalkEnd::kReached;
  return outside;
}

// The answer is true even when the point lies outside the grid; that outcome is left in
// m_lastWalkEnd.
bool HeightmapTerrainFollower::Locate(const KIV::GVector3& point) {
  MoveTo(point);
  return true;
}

void HeightmapTerrainFollower::WriteState(NET::BitStream& stream) const { WritePosition(stream); }

void HeightmapTerrainFollower::ReadState(const NET::BitStream& stream) {
  KIV::GVector3 p;
  ReadPosition(stream, p);
  MoveTo(p);
}

void MultiHeightmapTerrainFollower::WriteState(NET::BitStream& stream) const {
  WritePosition(stream);
  // The floats are written by their bit patterns. ReadState consumes two values in the same place,
  // so both sides must change together.
  KIV::uint32 bits;
  std::memcpy(&bits, &m_classValue, 4);
  stream.WriteUInt32(bits);
  std::memcpy(&bits, &m_scaledClassValue, 4);
  stream.WriteUInt32(bits);
}

void MultiHeightmapTerrainFollower::ReadState(const NET::BitStream& stream) {
  KIV::GVector3 p;
  ReadPosition(stream, p);
  // Both values must still be consumed, or whatever follows in the stream would be read from the
  // wrong place.
  stream.ReadFloat();  // the class values follow from the position
  stream.ReadFloat();
  MoveTo(p);
}

void HeightmapTerrainFollower::WriteCompressed(NET::BitStream& stream) const { WritePositionCompressed(stream); }

// The tiled follower inherits this pair, so its compressed form carries no class values; MoveTo
// samples them again.
void HeightmapTerrainFollower::ReadCompressed(const NET::BitStream& stream) {
  KIV::GVector3 p;
  ReadPositionCompressed(stream, p);
  MoveTo(p);
}

// Only the position is written; LoadState rebuilds the rest by sampling the terrain the follower
// has at that time.
TerrainFollowerState& HeightmapTerrainFollower::SaveState(TerrainFollowerState& state) const {
  state.position = m_position;
  return state;
}

void HeightmapTerrainFollower::LoadState(const TerrainFollowerState& state) { MoveTo(state.position); }

void HeightmapTerrainFollower::CopyFrom(const TerrainFollower& other) {
  // A follower of an unrelated type is ignored without notice. A MultiHeightmapTerrainFollower
  // passes the cast, as it derives from this class, but only its TerrainFollower part is copied.
  const auto* same = dynamic_cast<const HeightmapTerrainFollower*>(&other);
  if (same == nullptr || same == this) return;
  TerrainFollower::operator=(*same);
}

void MultiHeightmapTerrainFollower::CopyFrom(const TerrainFollower& other) {
  // Stricter than the base version: a plain HeightmapTerrainFollower has no class values to copy
  // and is ignored.
  const auto* same = dynamic_cast<const MultiHeightmapTerrainFollower*>(&other);
  if (same == nullptr || same == this) return;
  *this = *same;
}

}  // namespace CollisionLib
