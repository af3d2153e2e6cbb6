#pragma once
// Height-grid terrains: CollisionLib::HeighMapTerrain, one regular grid (".hmt"), and
// CollisionLib::MultiHeighMapTerrain, a rectangle of grid tiles some of which may be missing
// (".mht"). Their followers keep no walking state: every MoveTo samples the grid directly.
//
// ".hmt", big-endian: version (1); material count N and N records of a 64-byte name and a 64-byte
// physics material name; format (1), bits per sample (16), material bits K, width, depth, minimum
// x, y, z, maximum x, y, z, then width x depth samples (x fastest). In memory a sample holds the
// height in bits 0-14 and the material index in bit 15.
//
// ".mht", big-endian: version (1); the material table as above; grid version V (> 0), bits per
// sample (16), when V > 1 an extra bit count E, class bits K, cells per tile x and z, tiles x and z,
// a kept value, two totals (replaced by the derived ones), minimum x, y, z, box size x, y, z; then per
// tile its height range (negative or not a number: missing, nothing follows), base height and
// cells x by cells z samples.
#include <vector>

#include "genericlib/math/HeightGridSampling.h"
#include "physics/terrain/Terrain.h"

namespace CollisionLib {

class TerrainFileReader;

// What a height sample gives.
struct HeightSample {
  KIV::GVector3 normal{0.0f, 1.0f, 0.0f};
  float height = 0.0f;
  KIV::GVector3 borderNormal{0.0f, 1.0f, 0.0f};  // written only when outside
  const Material* material = nullptr;
  float classValue = 0.0f;        // multi-height maps
  float scaledClassValue = 0.0f;  // classValue x the deformation scale
};

class HeighMapTerrain : public Terrain {
 public:
  static constexpr float kMaxSample = 32767.0f;
  static constexpr float kHeightScale = 3.0518e-5f;

  HeighMapTerrain();
  ~HeighMapTerrain() override;

  // True on success; false when the file does not open or is not a sound height map (the terrain is
  // then empty).
  bool LoadFile(const char* fileName);
  bool LoadFromBuffer(const void* data, size_t size);

  TerrainFollower* CreateFollower() override;
  TerrainFollower* CreateFollowerAt(float x, float z) override;
  bool Reload() override;

  // True when (x, z) lay outside the grid and was clamped to its border cells.
  bool SampleSurface(float x, float z, HeightSample& sample) const;

  KIV::uint32 GetWidth() const { return m_width; }
  KIV::uint32 GetDepth() const { return m_depth; }
  KIV::uint16 GetSample(KIV::uint32 x, KIV::uint32 z) const { return m_samples[x + z * m_width]; }
  bool IsLoaded() const { return !m_samples.empty(); }

 private:
  void Clear();

  KIV::uint32 m_width = 0;
  KIV::uint32 m_depth = 0;
  std::vector<KIV::uint16> m_samples;
  float m_cellSizeX = 0.0f, m_cellSizeZ = 0.0f, m_cellArea = 0.0f;
  float m_samplesPerUnitX = 0.0f, m_samplesPerUnitZ = 0.0f;
  KIV::GVector3 m_boxSize;
  char m_fileName[260] = {};
};

class MultiHeighMapTerrain : public Terrain {
 public:
  MultiHeighMapTerrain();
  ~MultiHeighMapTerrain() override;

  bool LoadFile(const char* fileName);
  bool LoadFromBuffer(const void* data, size_t size);

  TerrainFollower* CreateFollower() override;
  TerrainFollower* CreateFollowerAt(float x, float z) override;
  bool Reload() override;

  bool SampleSurfaceDetailed(float x, float z, HeightSample& sample) const;

  // The height added per unit of class value; 0 until a user sets it.
  void SetDeformationScale(float scale) { m_grid.detailScale = scale; }
  float GetDeformationScale() const { return m_grid.detailScale; }
  const cameralib::CZL_HeightGrid& GetGrid() const { return m_grid; }
  int GetTileCount() const { return int(m_tiles.size()); }
  int GetPresentTileCount() const { return m_presentTiles; }
  KIV::uint32 GetKeptValue() const { return m_kept; }
  bool IsLoaded() const { return !m_tiles.empty(); }

 private:
  struct Tile {
    cameralib::CZL_HeightTile header;
    std::vector<KIV::uint16> samples;
  };
  void Clear();
  bool ReadTiles(TerrainFileReader& reader, KIV::uint32 shiftDown, KIV::uint32 shiftUp);
  void CompleteTileEdges();

  cameralib::CZL_HeightGrid m_grid;
  std::vector<Tile> m_tileStore;
  std::vector<cameralib::CZL_HeightTile*> m_tiles;
  int m_presentTiles = 0;
  KIV::uint32 m_kept = 0;
  KIV::GVector3 m_boxSize;
  float m_cellSizeX = 0.0f, m_cellSizeZ = 0.0f;
  char m_fileName[260] = {};
};

class HeightmapTerrainFollower : public TerrainFollower {
 public:
  HeightmapTerrainFollower() = default;
  explicit HeightmapTerrainFollower(Terrain* terrain) { m_pTerrain = terrain; }

  bool MoveTo(const KIV::GVector3& point) override;
  bool Locate(const KIV::GVector3& point) override;
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(const NET::BitStream& stream) override;
  void WriteCompressed(NET::BitStream& stream) const override;
  void ReadCompressed(const NET::BitStream& stream) override;
  TerrainFollowerState& SaveState(TerrainFollowerState& state) const override;
  void LoadState(const TerrainFollowerState& state) override;
  void CopyFrom(const TerrainFollower& other) override;
  bool IsOnTerrain() const override { return m_pMaterial != nullptr; }
  void Reset() override {}
  void Initalize(const KIV::GVector3& point, int) override { MoveTo(point); }
  int GetTriangleIndex() const override { return 0; }
  void MoveTowardsTriangleCentre() override {}

 protected:
  // Samples the terrain; true when outside.
  virtual bool Sample(float x, float z, HeightSample& sample) const;
};

class MultiHeightmapTerrainFollower : public HeightmapTerrainFollower {
 public:
  MultiHeightmapTerrainFollower() = default;
  explicit MultiHeightmapTerrainFollower(Terrain* terrain) : HeightmapTerrainFollower(terrain) {}

  bool MoveTo(const KIV::GVector3& point) override;
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(const NET::BitStream& stream) override;
  void CopyFrom(const TerrainFollower& other) override;

  float GetClassValue() const { return m_classValue; }
  float GetScaledClassValue() const { return m_scaledClassValue; }

 protected:
  bool Sample(float x, float z, HeightSample& sample) const override;

 private:
  float m_classValue = 0.0f;
  float m_scaledClassValue = 0.0f;
};

}  // namespace CollisionLib
