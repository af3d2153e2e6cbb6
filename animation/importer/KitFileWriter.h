#pragma once
// Writes the kit's chunk files field by field, little- or big-endian: the tool that makes them and
// the tests build their files through this one writer.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace AnimKit {

class WaveletSkeletalMotion;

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
  // "XSM " or "XSMW", version 1.0, the endian type and a spare byte.
  void MotionHeader(bool wavelet);
  // "MOS " and "NOMP": 7 bytes, version 1.0 and the endian type.
  void MotionSetHeader();
  void NodeMapHeader();
  // "XPM ", version 1.0, the endian type and a spare byte.
  void MorphMotionHeader();
  // "XBSF", the endian type, the file version and the four counts, then the six header texts
  // (name, an unused text, description, company, kit version, editor build).
  void BlendSetupHeader(const std::string& name, uint32_t numNodes, uint32_t numTransitions, uint32_t numConnections,
                        uint32_t numParameters, const std::string& description = "");
  // The record that introduces a blend setup object: 36 bytes, or 40 with the colour of version 2
  // node records.
  struct BlendObjectRecord {
    uint32_t typeId = 0;
    int32_t parent = -1;
    uint32_t version = 1;
    uint32_t customDataSize = 0;
    uint32_t numChildren = 0;
    uint32_t numAttributes = 0;
    uint8_t flags = 0;
    bool withColor = false;
    uint32_t color = 0;
  };
  void BlendObject(const BlendObjectRecord& record);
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

// A vertex layer: per vertex, in order, the type's floats (positions and normals 3, tangents 4, UV
// coordinates 2, 128-bit colours 4) or words (32-bit colours, original vertex numbers). Each
// attribute is written in 'attribSize' bytes (0: the type's own size): cut short or padded with zeros.
struct KitVertexLayer {
  uint32_t type = 0;
  uint32_t attribSize = 0;
  bool keepOriginals = false;
  std::vector<float> floats;
  std::vector<uint32_t> words;
};

struct KitSubMesh {
  uint32_t material = 0;
  uint32_t numVertices = 0;
  std::vector<uint32_t> indices;  // relative to the submesh's first vertex
  std::vector<uint32_t> bones;
};

struct KitMesh {
  uint32_t node = 0;
  uint32_t lod = 0;  // version 2 only
  uint32_t numOrgVertices = 0;
  uint32_t numVertices = 0;
  uint32_t numIndices = 0xFFFFFFFFu;  // the submeshes' sum when not set
  bool collision = false;
  std::vector<KitVertexLayer> layers;
  std::vector<KitSubMesh> subMeshes;
};

struct KitInfluence {
  float weight = 1.0f;
  uint16_t node = 0;
};

// Version 1 writes 'vertices' (one list per original vertex); versions 2-4 write 'table' and
// 'ranges' when a table is given, else a table made from 'vertices'.
struct KitSkinning {
  uint32_t node = 0;
  uint32_t lod = 0;         // version 4
  uint32_t localBones = 0;  // versions 3 and 4; 0: the distinct nodes of the influences
  bool collision = false;
  std::vector<std::vector<KitInfluence>> vertices;
  std::vector<KitInfluence> table;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;  // (first, count) per original vertex
};

struct KitFXMaterial {
  std::string name, effectFile, technique;
  uint32_t lod = 0;  // version 3
  std::vector<std::pair<std::string, int32_t>> ints;
  std::vector<std::pair<std::string, float>> floats;
  std::vector<std::pair<std::string, std::array<float, 4>>> colours;
  std::vector<std::pair<std::string, bool>> bools;                     // versions 2 and 3
  std::vector<std::pair<std::string, std::array<float, 3>>> vectors;  // versions 2 and 3
  std::vector<std::pair<std::string, std::string>> bitmaps;           // parameter name, file name
};

// A morph target's deform of one node's mesh, quantised as stored.
struct KitDeformData {
  uint32_t node = 0;
  float minValue = -1.0f, maxValue = 1.0f;
  std::vector<std::array<uint16_t, 3>> positions;
  std::vector<std::array<uint8_t, 3>> normals;   // as many as positions
  std::vector<std::array<uint8_t, 3>> tangents;  // as many as positions
  std::vector<uint32_t> vertexNumbers;           // as many as positions
};

struct KitMorphTransform {
  uint32_t node = 0;
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float scaleRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float position[3] = {0.0f, 0.0f, 0.0f};
  float scale[3] = {1.0f, 1.0f, 1.0f};
};

struct KitMorphTarget {
  std::string name;
  float rangeMin = 0.0f, rangeMax = 1.0f;
  uint32_t lod = 0;
  uint32_t phonemeSets = 0;
  std::vector<KitDeformData> deforms;
  std::vector<KitMorphTransform> transforms;
};

struct KitMorphSubMotion {
  struct WeightKey {
    float time = 0.0f;
    uint16_t value = 0;
  };
  std::string name;
  float poseWeight = 0.0f, minWeight = 0.0f, maxWeight = 1.0f;
  uint32_t phonemeSets = 0;
  std::vector<WeightKey> keys;
};

void WriteMeshChunk(KitFileWriter& w, uint32_t version, const KitMesh& mesh);             // chunk 1, versions 1-2
void WriteSkinningChunk(KitFileWriter& w, uint32_t version, const KitSkinning& skin);     // chunk 2, versions 1-4
void WriteFXMaterialChunk(KitFileWriter& w, uint32_t version, const KitFXMaterial& fx);   // chunk 5, versions 1-3
void WriteMorphTargetChunk(KitFileWriter& w, const KitMorphTarget& target);               // chunk 9
void WriteMorphTargetsChunk(KitFileWriter& w, uint32_t lod, const std::vector<KitMorphTarget>& targets);  // 12
void WriteMorphSubMotionChunk(KitFileWriter& w, const KitMorphSubMotion& sub);            // chunk 100
void WriteMorphSubMotionsChunk(KitFileWriter& w, const std::vector<KitMorphSubMotion>& subs);  // chunk 102
// Chunk 101 with the information texts.
void WriteMorphMotionInfoChunk(KitFileWriter& w, uint32_t fps, const std::string& sourceApp,
                               const std::string& originalFile, const std::string& compilationDate,
                               const std::string& motionName);

// One animated node of a skeletal motion as the submotion chunks carry it.
struct KitSubMotion {
  struct PositionKey {
    float time = 0.0f;
    float value[3] = {0.0f, 0.0f, 0.0f};
  };
  struct RotationKey {
    float time = 0.0f;
    float value[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  };
  std::string name;
  float poseRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float bindPoseRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float posePosition[3] = {0.0f, 0.0f, 0.0f};
  float bindPosePosition[3] = {0.0f, 0.0f, 0.0f};
  float maxError = 0.0f;
  std::vector<PositionKey> positionKeys;
  std::vector<RotationKey> rotationKeys;
  // Neutral scale and scale-rotation keys, which readers pass over.
  uint32_t numScaleKeys = 0;
  uint32_t numScaleRotationKeys = 0;
};

struct KitEvent {
  float start = 0.0f;
  float end = 0.0f;
  std::string type;
  std::string parameter;
};

struct KitEventTrack {
  std::string name = "Default";
  bool enabled = true;
  std::vector<KitEvent> events;
};

struct KitMotionSet {
  std::string name;
  std::string parent;  // empty: a root set
  std::vector<std::pair<std::string, std::string>> entries;  // motion file name, motion id
};

// Chunk 201, versions 1-3, with the information texts.
void WriteMotionInfoChunk(KitFileWriter& w, uint32_t version, uint32_t fps, float maxAcceptableError,
                          uint32_t extractionFlags, const std::string& sourceApp, const std::string& originalFile,
                          const std::string& compilationDate, const std::string& motionName);
// Chunk 50: versions 1 and 2 write the first track (version 1 with start times only), version 3 all.
void WriteEventTableChunk(KitFileWriter& w, uint32_t version, const std::vector<KitEventTrack>& tracks);
void WriteSubMotionChunk(KitFileWriter& w, const KitSubMotion& sub);  // chunk 200
void WriteSubMotionsChunk(KitFileWriter& w, uint32_t version, const std::vector<KitSubMotion>& subs);  // 202
// Chunk 203 from a motion in memory. Big-endian files carry their coded streams byte-swapped, so the
// motion's streams are swapped for the write and back afterwards (false when they do not decode).
bool WriteWaveletChunk(KitFileWriter& w, WaveletSkeletalMotion& motion);
void WriteMotionSetChunk(KitFileWriter& w, const std::vector<KitMotionSet>& sets);  // chunk 500
void WriteNodeMapChunk(KitFileWriter& w, const std::string& sourceActor,
                       const std::vector<std::pair<std::string, std::string>>& entries);  // chunk 600

}  // namespace AnimKit
