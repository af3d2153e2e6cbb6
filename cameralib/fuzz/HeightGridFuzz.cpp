// Fuzz target of the height-grid sampling: any bytes make a tiled grid (tile sizes, tiles present or
// missing, grid cell counts that may disagree with the tiles, cell sizes and origin that may be
// huge, zero or not numbers, sample words, detail patterns) and then the points it is sampled at.
// Every tile holds exactly its samples, so a read outside them shows under the address sanitizer;
// a grid of finite heights must give a finite height at every point.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "genericlib/math/HeightGridSampling.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  uint16_t Word() { return uint16_t(Byte() | (Byte() << 8)); }
  // Any 32 bits as a float: not numbers and infinities included.
  float Raw() {
    uint32_t bits = uint32_t(Word()) | (uint32_t(Word()) << 16);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // A finite value in [-range, range].
  float Finite(float range) { return (float(Word()) / 32767.5f - 1.0f) * range; }
  bool Empty() const { return m_at >= m_size; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  cameralib::CZL_HeightGrid grid;
  grid.cellsPerTileX = 1 + in.Byte() % 8;
  grid.cellsPerTileZ = 1 + in.Byte() % 8;
  grid.tilesPerRow = 1 + in.Byte() % 4;
  grid.tileRows = 1 + in.Byte() % 4;
  // The grid's cell counts need not match its tiles (negative, zero or beyond them).
  grid.cellsX = int16_t(in.Word());
  grid.cellsZ = int16_t(in.Word());
  const uint8_t shape = in.Byte();
  grid.inverseCellSizeX = (shape & 1) != 0 ? in.Raw() : in.Finite(4.0f);
  grid.inverseCellSizeZ = (shape & 2) != 0 ? in.Raw() : in.Finite(4.0f);
  grid.origin[0] = (shape & 4) != 0 ? in.Raw() : in.Finite(1000.0f);
  grid.origin[2] = (shape & 8) != 0 ? in.Raw() : in.Finite(1000.0f);
  grid.detailScale = in.Finite(10.0f);
  for (auto& pattern : grid.detailPatterns) {
    for (float& value : pattern) value = in.Finite(2.0f);
  }

  const int tileCount = grid.tilesPerRow * grid.tileRows;
  const size_t perTile = size_t(grid.cellsPerTileX + 1) * size_t(grid.cellsPerTileZ + 1);
  std::vector<cameralib::CZL_HeightTile> tiles(tileCount);
  std::vector<std::vector<uint16_t>> samples(tileCount);
  std::vector<cameralib::CZL_HeightTile*> table(tileCount, nullptr);
  const uint8_t present = in.Byte();
  for (int t = 0; t < tileCount; ++t) {
    if (((present >> (t % 8)) & 1) == 0) continue;  // a tile without data
    for (float& base : tiles[t].baseHeights) base = in.Finite(500.0f);
    tiles[t].heightScale = in.Finite(200.0f);
    samples[t].resize(perTile);
    for (uint16_t& word : samples[t]) word = in.Word();
    tiles[t].samples = samples[t].data();
    table[t] = &tiles[t];
  }
  grid.tiles = table.data();

  for (int point = 0; point < 64 && !in.Empty(); ++point) {
    const uint8_t kind = in.Byte();
    const float x = (kind & 1) != 0 ? in.Raw() : in.Finite(2000.0f);
    const float z = (kind & 2) != 0 ? in.Raw() : in.Finite(2000.0f);
    float height = 0.0f;
    cameralib::SampleTerrainHeight(grid, x, z, height);
    if (!std::isfinite(height)) std::abort();
    float h[4], p[4];
    cameralib::GetTerrainCellSamples(grid, int16_t(in.Word()), int16_t(in.Word()), h, p);
    for (int i = 0; i < 4; ++i) {
      if (!std::isfinite(h[i]) || !std::isfinite(p[i])) std::abort();
    }
  }
  return 0;
}
