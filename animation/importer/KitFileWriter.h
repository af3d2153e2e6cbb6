#pragma once
// Writes the kit's chunk files field by field, little- or big-endian: the tool that makes them and
// the tests build their files through this one writer.
#include <cstdint>
#include <string>
#include <vector>

namespace AnimKit {

class KitFileWriter {
 public:
  explicit KitFileWriter(bool bigEndian = false) : m_big(bigEndian) {}

  void U8(uint8_t v) { m_data.push_back(v); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v);
  void Floats(const float* v, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) F32(v[i]);
  }
  void Zeros(uint32_t count) { m_data.insert(m_data.end(), count, 0); }
  void Bytes(const void* data, uint32_t count);
  // A string field: byte count, then the bytes.
  void String(const std::string& text);

  // "XAC ", version 1.0, the endian type and the multiply order.
  void ActorHeader(uint8_t multiplyOrder = 0);
  // A chunk header whose size is filled in by EndChunk.
  void BeginChunk(uint32_t id, uint32_t version);
  void EndChunk();

  bool IsBigEndian() const { return m_big; }
  const std::vector<uint8_t>& Data() const { return m_data; }
  std::vector<uint8_t>& Data() { return m_data; }

 private:
  bool m_big;
  std::vector<uint8_t> m_data;
  size_t m_chunkStart = 0;
  bool m_inChunk = false;
};

// One node as the node chunks carry it.
struct KitNode {
  std::string name;
  int32_t parent = -1;
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float position[3] = {0.0f, 0.0f, 0.0f};
  float scale[3] = {1.0f, 1.0f, 1.0f};
  uint32_t skeletalLODMask = 0xFFFFFFFFu;
  uint32_t secondMask = 0xFFFFFFFFu;
  uint32_t numChildren = 0;
  bool includeInBounds = true;
  float importance = 1.0f;
};

struct KitLayer {
  std::string texture;
  float amount = 1.0f, uOffset = 0.0f, vOffset = 0.0f, uTiling = 1.0f, vTiling = 1.0f, rotation = 0.0f;
  uint16_t material = 0;
  uint8_t mapType = 2;
  uint8_t blendMode = 0;
};

struct KitMaterial {
  std::string name;
  float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float emissive[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float shine = 25.0f, shineStrength = 1.0f, opacity = 1.0f, ior = 1.5f;
  bool doubleSided = false, wireframe = false;
  uint32_t lod = 0;
  std::vector<KitLayer> layers;
};

struct KitLimit {
  uint32_t node = 0;
  float translationMin[3] = {0, 0, 0}, translationMax[3] = {0, 0, 0};
  float rotationMin[3] = {0, 0, 0}, rotationMax[3] = {0, 0, 0};
  float scaleMin[3] = {1, 1, 1}, scaleMax[3] = {1, 1, 1};
  uint8_t switches[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

struct KitGroup {
  std::string name;
  bool disabledOnDefault = false;
  std::vector<uint16_t> nodes;
};

// Whole chunks.
void WriteNodeChunk(KitFileWriter& w, uint32_t version, const KitNode& node);  // chunk 0, versions 1-3
void WriteNodesChunk(KitFileWriter& w, const std::vector<KitNode>& nodes);     // chunk 11
void WriteStandardMaterialChunk(KitFileWriter& w, uint32_t version, const KitMaterial& m);  // chunk 3
void WriteLayerChunk(KitFileWriter& w, uint32_t version, const KitLayer& layer);            // chunk 4
void WriteLimitChunk(KitFileWriter& w, const KitLimit& limit);                             // chunk 6
void WriteNodeGroupsChunk(KitFileWriter& w, const std::vector<KitGroup>& groups);          // chunk 10
void WriteMaterialTotalsChunk(KitFileWriter& w, uint32_t version, uint32_t lod, uint32_t total,
                              uint32_t standard, uint32_t fx);                             // chunk 13
void WriteIndexListChunk(KitFileWriter& w, uint32_t id, const std::vector<uint16_t>& indices);  // 14, 15
void WriteLodLevelChunk(KitFileWriter& w, uint32_t level, const std::vector<uint8_t>& file);    // chunk 8
// Chunk 7 version 4: one LOD, no motion extraction node, then the information texts.
void WriteActorInfoChunk(KitFileWriter& w, uint32_t numLODs, int32_t motionExtractionNode,
                         const std::string& sourceApp, const std::string& originalFile,
                         const std::string& compilationDate, const std::string& actorName);
// Chunk 51: the export date.
void WriteExportDateChunk(KitFileWriter& w, uint16_t year, uint8_t month, uint8_t day, uint8_t hours,
                          uint8_t minutes, uint8_t seconds);

}  // namespace AnimKit
