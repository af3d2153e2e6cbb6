#pragma once
// CollisionLib::Terrain and CollisionLib::TerrainFollower: the ground of a race as the rest of the
// program sees it. A terrain hands out followers; a follower is a cursor that remembers where it
// stood, so that the next query near the last one costs little. Three kinds implement them: the
// adjacency map (triangles with per-edge neighbours), the height map and the multi-height map.
//
// Followers hold a plain pointer to their terrain and must not outlive it. Queries take no lock; a
// follower is used by one thread at a time.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

namespace KIV {
class CSharedBufferMemoryAllocator;
class LogContext;
}  // namespace KIV
namespace NET {
class BitStream;
}

namespace CollisionLib {

struct Material;
class TerrainFileReader;
class TerrainFollower;

// The track value of ground that carries none (bits 0xCE56048C).
inline constexpr float kNoGroundValue = -897655552.0f;

// The kind identifiers: "AdjTerrain", "HeightmapTerrain", "MultiHeightmapTerrain".
extern const CObjectId kAdjTerrainKind;
extern const CObjectId kHeightmapTerrainKind;
extern const CObjectId kMultiHeightmapTerrainKind;

const KIV::LogContext& TerrainsLog();  // "/Libs/CollisionLib/Terrains"

// A material of a terrain file and the catalogue material its physics name resolves to.
struct TerrainMaterial {
  char name[64];
  char physicsName[64];
  const Material* material;
};

// What SaveState fills and LoadState reads (the height-map followers use the position only).
struct TerrainFollowerState {
  KIV::int32 triangleIndex = -1;
  KIV::GVector3 position;
  KIV::GVector3 borderNormal;
  float heightDifference = 0.0f;
  KIV::int16 borderMaterial = -1;
};

class Terrain {
 public:
  explicit Terrain(const CObjectId& kind);
  virtual ~Terrain();
  Terrain(const Terrain&) = delete;
  Terrain& operator=(const Terrain&) = delete;

  // A new follower of the matching class, owned by the caller, already standing on the terrain.
  virtual TerrainFollower* CreateFollower() = 0;
  // A new follower standing on the ground under (x, z).
  virtual TerrainFollower* CreateFollowerAt(float x, float z) = 0;
  // Reads the file of the last load again; true on success.
  virtual bool Reload() = 0;

  const CObjectId& GetKind() const { return m_kind; }
  const KIV::GVector3& GetBoxMin() const { return m_boxMin; }
  const KIV::GVector3& GetBoxMax() const { return m_boxMax; }

  int GetMaterialRecordCount() const { return m_materialRecordCount; }
  const TerrainMaterial* GetMaterialRecord(int index) const;
  int GetMaterialEntryCount() const { return m_materialEntryCount; }
  // The collision material of entry `index` of the pointer list; entry 0 for an index beyond the
  // list; null when the list is empty or the entry resolves to nothing.
  const Material* GetEntryMaterial(int index) const;

  // While set the race's controller runs neither its logic nor its presentation updates (the
  // terrain is being replaced or reloaded under the race).
  bool IsSuspended() const { return m_bSuspended; }
  void SetSuspended(bool suspended) { m_bSuspended = suspended; }

 protected:
  // Large arrays: from the shared buffer when one was installed when the terrain was made, else from
  // the engine allocator. Null on failure (or for size 0).
  void* AllocateBlock(size_t size);
  void FreeBlock(void* block);
  // The material table: `records` records and a pointer list of `entries` entries, the old table
  // freed. False when out of memory (the table is then empty).
  bool AllocateMaterialTable(int records, int entries);
  void FreeMaterialTable();
  // Reads `count` records of a 64-byte name and a 64-byte physics material name into the table and
  // resolves each physics name in the catalogue; with fallback, an unknown name takes the
  // catalogue's first material. False when the file ends first.
  bool ReadMaterialRecords(TerrainFileReader& reader, int count, bool fallback);
  // A height map's material table (its count, then the records, one entry each, no fallback); count
  // is what the file gave. False when the file cannot hold them or memory is short.
  bool ReadHeightMapMaterials(TerrainFileReader& reader, int& count);
  bool UsesSharedBuffer() const { return m_pShared != nullptr; }
  KIV::CSharedBufferMemoryAllocator* GetSharedAllocator() const { return m_pShared; }

  CObjectId m_kind;
  TerrainMaterial* m_materialRecords = nullptr;
  int m_materialRecordCount = 0;
  const TerrainMaterial** m_materialEntries = nullptr;
  int m_materialEntryCount = 0;
  KIV::GVector3 m_boxMin;
  KIV::GVector3 m_boxMax;
  bool m_bSuspended = false;

 private:
  KIV::CSharedBufferMemoryAllocator* m_pShared = nullptr;
};

class TerrainFollower {
 public:
  TerrainFollower() = default;
  TerrainFollower(const TerrainFollower&) = default;
  TerrainFollower& operator=(const TerrainFollower&) = default;
  virtual ~TerrainFollower();

  // How the last MoveTo ended: on the ground under the point; stopped at the terrain's border (MoveTo
  // answered true); or lost: the walk gave up (and left the follower on its triangle's centroid) or
  // found no ground under the point. A lost walk answers false like a reached one.
  enum class WalkEnd : KIV::uint8 { kReached, kBorder, kLost };

  // Moves to the ground under (point.x, point.z); true when stopped at the terrain's border instead.
  virtual bool MoveTo(const KIV::GVector3& point) = 0;
  // Finds the ground under (point.x, point.z) without using the previous position.
  virtual bool Locate(const KIV::GVector3& point) = 0;
  virtual void WriteState(NET::BitStream& stream) const = 0;
  virtual void ReadState(const NET::BitStream& stream) = 0;
  virtual void WriteCompressed(NET::BitStream& stream) const = 0;
  virtual void ReadCompressed(const NET::BitStream& stream) = 0;
  virtual TerrainFollowerState& SaveState(TerrainFollowerState& state) const = 0;
  virtual void LoadState(const TerrainFollowerState& state) = 0;
  // Makes this follower stand where `other` stands (a follower of another kind is ignored).
  virtual void CopyFrom(const TerrainFollower& other) = 0;
  virtual bool IsOnTerrain() const = 0;
  virtual void Reset() = 0;
  virtual void Initalize(const KIV::GVector3& point, int triangleIndex) = 0;
  virtual int GetTriangleIndex() const = 0;
  virtual void MoveTowardsTriangleCentre() = 0;

  // A new follower of the same terrain standing here, owned by the caller (null without a terrain).
  TerrainFollower* Clone() const;
  // False while the track value is the no-ground value.
  bool HasValidHeight() const;
  WalkEnd GetLastWalkEnd() const { return m_lastWalkEnd; }
  // Locate; where that finds no ground the follower stays where it stood. True when found.
  bool LocateOrStay(const KIV::GVector3& point);

  const KIV::GVector3& GetPosition() const { return m_position; }
  float GetHeightDifference() const { return m_heightDifference; }
  const KIV::GVector3& GetNormal() const { return m_normal; }
  const Material* GetMaterial() const { return m_pMaterial; }
  const KIV::GVector3& GetBorderNormal() const { return m_borderNormal; }
  Terrain* GetTerrain() const { return m_pTerrain; }
  float GetTrackValue() const { return m_trackValue; }
  KIV::uint8 GetSurfaceFlag() const { return m_surfaceFlag; }

 protected:
  // The full-precision and compact position forms shared by every kind.
  void WritePosition(NET::BitStream& stream) const;
  void ReadPosition(const NET::BitStream& stream, KIV::GVector3& out) const;
  void WritePositionCompressed(NET::BitStream& stream) const;
  void ReadPositionCompressed(const NET::BitStream& stream, KIV::GVector3& out) const;

  KIV::GVector3 m_position;
  float m_heightDifference = 0.0f;
  KIV::GVector3 m_normal{0.0f, 1.0f, 0.0f};
  const Material* m_pMaterial = nullptr;
  KIV::GVector3 m_borderNormal{0.0f, 1.0f, 0.0f};
  Terrain* m_pTerrain = nullptr;
  float m_trackValue = kNoGroundValue;
  KIV::uint8 m_surfaceFlag = 0;
  WalkEnd m_lastWalkEnd = WalkEnd::kReached;
};

}  // namespace CollisionLib
