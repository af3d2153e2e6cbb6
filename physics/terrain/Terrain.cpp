/*
 * Carries what the terrain kinds have in common: storage for large blocks, the material table, and
 * follower helpers for cloning, trial searches and position streams. A loader sizes the table with
 * AllocateMaterialTable, then fills it with ReadMaterialRecords, after which GetEntryMaterial goes
 * from entry to record to catalogue material. Cloning and trial searches are built on the virtual
 * functions of each follower kind. Blocks come from the shared buffer or the engine allocator, and
 * FreeBlock decides for each block which one it belongs to.
 */
#include "physics/terrain/Terrain.h"

#include <cstring>

#include "genericlib/SharedBufferMemoryAllocator.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/TerrainFileReader.h"

namespace CollisionLib {

const CObjectId kAdjTerrainKind("AdjTerrain");
const CObjectId kHeightmapTerrainKind("HeightmapTerrain");
const CObjectId kMultiHeightmapTerrainKind("MultiHeightmapTerrain");

const KIV::LogContext& TerrainsLog() {
  static const KIV::LogContext log("/Libs/CollisionLib/Terrains");
  return log;
}

namespace {
constexpr size_t kBlockAlignment = 32;
// Position ranges of the compact follower forms.
constexpr float kHorizontalRange = 20000.0f;
constexpr float kVerticalRange = 10000.0f;
// 24 bits over 40000 units give horizontal steps of about 0.0024, and over 20000 units vertical
// steps of about 0.0012.
constexpr KIV::uint32 kPositionBits = 24;
}  // namespace

Terrain::Terrain(const CObjectId& kind) : m_kind(kind) {
  KIV::CSharedBufferMemoryAllocator* shared = KIV::CSharedBufferMemoryAllocator::GetInstance();
  // Chosen once and kept, so blocks are later compared with the allocator they were requested
  // from.
  if (shared != nullptr && shared->HasBuffer()) m_pShared = shared;
}

Terrain::~Terrain() { FreeMaterialTable(); }

void* Terrain::AllocateBlock(size_t size) {
  if (size == 0) return nullptr;
  // A full shared buffer falls through to the engine allocator, so one terrain can own blocks from
  // both.
  if (m_pShared != nullptr) {
    if (void* block = m_pShared->AllocateAligned(size, kBlockAlignment, __FILE__, __LINE__, __func__, KIV::kAllocAligned)) {
      return block;
    }
  }
  return KIV::IAllocator::Instance()->AllocateAligned(size, kBlockAlignment, __FILE__, __LINE__, __func__,
                                                      KIV::kAllocAligned);
}

void Terrain::FreeBlock(void* block) {
  if (block == nullptr) return;
  if (m_pShared != nullptr && m_pShared->Contains(block)) return;  // given back with the whole buffer
  KIV::IAllocator::Instance()->FreeAligned(block, __FILE__, __LINE__, __func__, KIV::kAllocAligned);
}

bool Terrain::AllocateMaterialTable(int records, int entries) {
  FreeMaterialTable();
  if (records < 0 || entries < 0) return false;
  if (records > 0) {
    m_materialRecords = static_cast<TerrainMaterial*>(AllocateBlock(sizeof(TerrainMaterial) * size_t(records)));
    if (m_materialRecords == nullptr) return false;
    // Zeroed so that a record not yet read has empty names and a null material.
    std::memset(m_materialRecords, 0, sizeof(TerrainMaterial) * size_t(records));
    m_materialRecordCount = records;
  }
  if (entries > 0) {
    m_materialEntries = static_cast<const TerrainMaterial**>(AllocateBlock(sizeof(TerrainMaterial*) * size_t(entries)));
    if (m_materialEntries == nullptr) {
      FreeMaterialTable();
      return false;
    }
    // With entries but no records this stores null, which GetEntryMaterial checks for.
    for (int i = 0; i < entries; ++i) m_materialEntries[i] = m_materialRecords;  // the first record
    m_materialEntryCount = entries;
  }
  return true;
}

void Terrain::FreeMaterialTable() {
  FreeBlock(m_materialEntries);
  FreeBlock(m_materialRecords);
  m_materialEntries = nullptr;
  m_materialRecords = nullptr;
  m_materialEntryCount = 0;
  m_materialRecordCount = 0;
}

bool Terrain::ReadMaterialRecords(TerrainFileReader& reader, int count, bool fallback) {
  MaterialsCatalog* catalog = MaterialsCatalog::GetInstance();  // made here when the game has not yet
  // Both limits hold: a count of 5 for a table of 3 reads 3 records, 384 bytes, and leaves the
  // reader there.
  for (int m = 0; m < count && m < m_materialRecordCount; ++m) {
    TerrainMaterial& record = m_materialRecords[m];
    reader.Bytes(record.name, 64);
    reader.Bytes(record.physicsName, 64);
    // The 64 bytes from the file may lack a terminator, and CObjectId is given a C string; a name
    // filling all 64 loses its last character.
    record.name[63] = '\0';
    record.physicsName[63] = '\0';
    // Points into the catalogue, so the table is good only as long as the catalogue exists.
    record.material = catalog != nullptr ? catalog->FindMaterial(CObjectId(record.physicsName)) : nullptr;
    if (record.material == nullptr && fallback && catalog != nullptr) record.material = catalog->GetFirstMaterial();
  }
  return !reader.Failed();
}

const TerrainMaterial* Terrain::GetMaterialRecord(int index) const {
  return index >= 0 && index < m_materialRecordCount ? &m_materialRecords[index] : nullptr;
}

const Material* Terrain::GetEntryMaterial(int index) const {
  if (m_materialEntryCount == 0) return nullptr;
  if (index < 0 || index >= m_materialEntryCount) index = 0;
  const TerrainMaterial* record = m_materialEntries[index];
  return record != nullptr ? record->material : nullptr;
}

TerrainFollower::~TerrainFollower() = default;

TerrainFollower* TerrainFollower::Clone() const {
  if (m_pTerrain == nullptr) return nullptr;
  TerrainFollower* copy = m_pTerrain->CreateFollower();
  if (copy != nullptr) copy->CopyFrom(*this);
  return copy;
}

bool TerrainFollower::LocateOrStay(const KIV::GVector3& point) {
  // A failed Locate may already have changed the triangle and position, hence the copy taken
  // first.
  TerrainFollowerState before;
  SaveState(before);
  if (Locate(point)) return true;
  LoadState(before);
  return false;
}

// Compares bit patterns, so only the exact sentinel means no ground; a track value of 0 is valid.
bool TerrainFollower::HasValidHeight() const {
  KIV::uint32 bits = 0, sentinel = 0;
  std::memcpy(&bits, &m_trackValue, 4);
  std::memcpy(&sentinel, &kNoGroundValue, 4);
  return bits != sentinel;
}

void TerrainFollower::WritePosition(NET::BitStream& stream) const {
  for (float v : {m_position.x, m_position.y, m_position.z}) {
    KIV::uint32 bits;
    std::memcpy(&bits, &v, 4);
    stream.WriteUInt32(bits);
  }
}

// Takes the fields in the order WritePosition put them. The follower's own position is untouched;
// applying out is left to the caller.
void TerrainFollower::ReadPosition(const NET::BitStream& stream, KIV::GVector3& out) const {
  out.x = stream.ReadFloat();
  out.y = stream.ReadFloat();
  out.z = stream.ReadFloat();
}

// Bounds and bit counts must match ReadPositionCompressed, or the reader scales the values wrongly
// and loses its place in the stream. A position takes 72 bits instead of 96.
void TerrainFollower::WritePositionCompressed(NET::BitStream& stream) const {
  stream.WriteQuantizedFloat(m_position.x, -kHorizontalRange, kHorizontalRange, kPositionBits);
  stream.WriteQuantizedFloat(m_position.y, -kVerticalRange, kVerticalRange, kPositionBits);
  stream.WriteQuantizedFloat(m_position.z, -kHorizontalRange, kHorizontalRange, kPositionBits);
}

void TerrainFollower::ReadPositionCompressed(const NET::BitStream& stream, KIV::GVector3& out) const {
  out.x = stream.ReadQuantizedFloat(-kHorizontalRange, kHorizontalRange, kPositionBits);
  out.y = stream.ReadQuantizedFloat(-kVerticalRange, kVerticalRange, kPositionBits);
  out.z = stream.ReadQuantizedFloat(-kHorizontalRange, kHorizontalRange, kPositionBits);
}

}  // namespace CollisionLib
