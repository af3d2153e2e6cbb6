#pragma once
// The kit's chunk-file importer: six kinds of files, each a short header naming kind and byte order,
// then chunks (id, body size, version; 12 bytes) handed to the processor registered for them.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/DateTime.h"
#include "animation/mcore/Memory.h"
#include "animation/mcore/Stream.h"

namespace AnimKit {

class Actor;
class BlendSetup;
class Motion;
class MotionSet;
class NodeMap;
class PMorphMotion;
class SkeletalMotion;
class VertexAttributeLayer;
struct ImportParameters;

// One string buffer per load; processors find it by type id.
class SharedHelperData {
 public:
  MCORE_MEMORYOBJECTCATEGORY(600)
  enum { TYPE_ID = 1 };
  SharedHelperData();
  virtual ~SharedHelperData();
  SharedHelperData(const SharedHelperData&) = delete;
  SharedHelperData& operator=(const SharedHelperData&) = delete;
  virtual uint32_t GetType() const { return TYPE_ID; }
  virtual void Reset();

  // The buffer sized for 'length' bytes plus a terminator.
  char* StringBuffer(uint32_t length);

 private:
  char* m_buffer = nullptr;
  uint32_t m_capacity = 0;
};

SharedHelperData* FindSharedData(MCore::Array<SharedHelperData*>* list, uint32_t type);

using LayerConvertFunction = bool (*)(VertexAttributeLayer* layer, uint8_t endianType);

struct ActorSettings {
  bool loadMeshes = true;
  bool loadCollisionMeshes = true;
  bool loadStandardMaterialLayers = true;
  bool loadSkinningInfo = true;
  bool loadLimits = true;
  bool loadActorInformation = true;
  bool loadGeometryLODs = true;
  bool loadSkeletalLODs = true;
  bool loadSecondNodeMask = true;
  bool loadTangents = true;
  bool autoGenerateTangents = true;
  bool loadMorphTargets = true;
  bool skinDeformerChoice = false;
  bool makeGeomLODsCompatibleWithSkeletalLODs = false;
  bool createTrajectoryNode = true;
  bool storeFileInformation = false;
  MCore::Array<uint32_t> chunkIdsToIgnore;
  MCore::Array<uint32_t> layerIdsToIgnore;
  LayerConvertFunction layerConvertFunction = nullptr;  // the importer's standard conversion when null
  MCore::Array<uint32_t> prePassTypesToSkip;
};

struct SkeletalMotionSettings {
  bool forceLoading = false;
  bool loadMotionEvents = true;
  bool autoRegisterEvents = true;
  bool loadMotionInformation = true;
  bool keepMaxErrors = true;
  bool storeFileInformation = false;
  MCore::Array<uint32_t> chunkIdsToIgnore;
};

struct ProgressiveMorphMotionSettings {
  bool forceLoading = false;
  bool loadMotionEvents = true;
  bool autoRegisterEvents = true;
  bool loadMotionInformation = true;
  bool storeFileInformation = false;
  MCore::Array<uint32_t> chunkIdsToIgnore;
};

struct NodeMapSettings {
  MCore::Array<uint32_t> prePassTypesToSkip;
  bool loadSourceActor = true;
  bool loadEntries = true;
  bool unused = true;
};

struct BlendSetupSettings {
  MCore::Array<uint32_t> prePassTypesToSkip;
  bool unusedA = true;
  bool unusedB = true;
};

// Whether a motion set file is read again although a set of that file name is loaded.
struct MotionSetSettings {
  bool forceLoading = false;
};

struct ImportParameters {
  Actor* actor = nullptr;
  void* motion = nullptr;
  void* motionSet = nullptr;
  ActorSettings* actorSettings = nullptr;
  SkeletalMotionSettings* skeletalMotionSettings = nullptr;
  ProgressiveMorphMotionSettings* morphMotionSettings = nullptr;
  MCore::Array<SharedHelperData*>* sharedData = nullptr;
  uint8_t endianType = 0;
  void* blendSetup = nullptr;
  BlendSetupSettings* blendSetupSettings = nullptr;
  void* nodeMap = nullptr;
  NodeMapSettings* nodeMapSettings = nullptr;
};

class ChunkProcessor {
 public:
  MCORE_MEMORYOBJECTCATEGORY(600)
  ChunkProcessor(uint32_t chunkId, uint32_t version) : m_chunkId(chunkId), m_version(version) {}
  virtual ~ChunkProcessor() = default;
  // False ends the reading of the file.
  virtual bool Process(MCore::Stream* stream, ImportParameters& params) = 0;

  uint32_t GetChunkID() const { return m_chunkId; }
  uint32_t GetVersion() const { return m_version; }
  void SetLogging(bool on) { m_logging = on; }
  bool GetLogging() const { return m_logging; }

 private:
  uint32_t m_chunkId;
  uint32_t m_version;
  bool m_logging = false;
};

// A data-transforming pass over a memory file, run before the header is read.
class ImporterPass {
 public:
  MCORE_MEMORYOBJECTCATEGORY(607)
  virtual ~ImporterPass() = default;
  virtual uint32_t GetType() const = 0;
  virtual bool Run(MCore::MemoryStream* source, MCore::MemoryStream* destination) = 0;
};

class Importer {
 public:
  MCORE_MEMORYOBJECTCATEGORY(600)

  enum FileType : uint32_t {
    FILETYPE_UNKNOWN = 0,
    FILETYPE_ACTOR = 1,
    FILETYPE_SKELETALMOTION = 2,
    FILETYPE_WAVELETSKELETALMOTION = 3,
    FILETYPE_PMORPHMOTION = 4,
    FILETYPE_BLENDSETUP = 5,
    FILETYPE_MOTIONSET = 6,
    FILETYPE_NODEMAP = 7,
  };
  // Embedded actor files (geometry LOD levels) nest at most this deep.
  static constexpr uint32_t MAX_NESTING = 4;
  // Every node keeps one slot per geometry LOD level, so a damaged level count would multiply the
  // actor's memory; files declare or embed at most this many levels.
  static constexpr uint32_t MAX_LOD_LEVELS = 64;

  Importer();
  ~Importer();
  Importer(const Importer&) = delete;
  Importer& operator=(const Importer&) = delete;

  Actor* LoadActorFromFile(const char* fileName, ActorSettings* settings = nullptr);
  Actor* LoadActorFromMemory(const uint8_t* data, uint32_t size, ActorSettings* settings = nullptr);
  Actor* LoadActor(MCore::Stream* stream, ActorSettings* settings = nullptr);

  // Keyframed ("XSM ") and wavelet ("XSMW") motions. Unless forced, a file already loaded returns
  // the motion the motion manager holds.
  SkeletalMotion* LoadSkeletalMotionFromFile(const char* fileName, SkeletalMotionSettings* settings = nullptr);
  SkeletalMotion* LoadSkeletalMotionFromMemory(const uint8_t* data, uint32_t size,
                                               SkeletalMotionSettings* settings = nullptr);
  SkeletalMotion* LoadSkeletalMotion(MCore::Stream* stream, SkeletalMotionSettings* settings = nullptr);
  // Progressive morph motions ("XPM "); unless forced, a file already loaded returns the motion the
  // motion manager holds.
  PMorphMotion* LoadProgressiveMorphMotionFromFile(const char* fileName,
                                                   ProgressiveMorphMotionSettings* settings = nullptr);
  PMorphMotion* LoadProgressiveMorphMotionFromMemory(const uint8_t* data, uint32_t size,
                                                     ProgressiveMorphMotionSettings* settings = nullptr);
  PMorphMotion* LoadProgressiveMorphMotion(MCore::Stream* stream, ProgressiveMorphMotionSettings* settings = nullptr);

  // The file's last set without a parent (its children hang below it); null when there is none.
  MotionSet* LoadMotionSetFromFile(const char* fileName, const MotionSetSettings* settings = nullptr);
  MotionSet* LoadMotionSetFromMemory(const uint8_t* data, uint32_t size);
  MotionSet* LoadMotionSet(MCore::Stream* stream);

  // Blend setups ("XBSF"), registered at the blend setup manager; null when the header is wrong.
  BlendSetup* LoadBlendSetupFromFile(const char* fileName, BlendSetupSettings* settings = nullptr);
  BlendSetup* LoadBlendSetupFromMemory(const uint8_t* data, uint32_t size, BlendSetupSettings* settings = nullptr);
  BlendSetup* LoadBlendSetup(MCore::Stream* stream, BlendSetupSettings* settings = nullptr);

  NodeMap* LoadNodeMapFromFile(const char* fileName, NodeMapSettings* settings = nullptr);
  NodeMap* LoadNodeMapFromMemory(const uint8_t* data, uint32_t size, NodeMapSettings* settings = nullptr);
  NodeMap* LoadNodeMap(MCore::Stream* stream, NodeMapSettings* settings = nullptr);

  // The export date a file's first chunk holds (a default date when the first chunk is another).
  // False when the file does not open or its header is not of the kind.
  bool ReadActorFileDate(const char* fileName, MCore::DateTime& outDate);
  bool ReadMotionFileDate(const char* fileName, MCore::DateTime& outDate);

  bool ProcessChunk(MCore::Stream* stream, ImportParameters& params);
  ChunkProcessor* FindChunkProcessor(uint32_t chunkId, uint32_t version) const;
  void RegisterChunkProcessor(ChunkProcessor* processor);
  uint32_t GetNumChunkProcessors() const { return m_processors.GetLength(); }
  ChunkProcessor* GetChunkProcessor(uint32_t i) const { return m_processors[i]; }

  void SetLogging(bool on) { m_logging = on; }
  bool GetLogging() const { return m_logging; }
  void SetLogDetails(bool on);
  bool GetLogDetails() const { return m_logDetails; }

  uint32_t DetermineFileType(const char* fileName);
  static bool StandardLayerEndianConvert(VertexAttributeLayer* layer, uint8_t endianType);

  // Read from the stream's position: success plus what the header says.
  static bool CheckActorHeader(MCore::Stream* stream, uint8_t& endianType, uint8_t& multiplyOrder);
  static bool CheckSkeletalMotionHeader(MCore::Stream* stream, uint8_t& endianType, bool& isWavelet);
  static bool CheckProgressiveMorphMotionHeader(MCore::Stream* stream, uint8_t& endianType);
  static bool CheckMotionSetHeader(MCore::Stream* stream, uint8_t& endianType);
  static bool CheckNodeMapHeader(MCore::Stream* stream, uint8_t& endianType);
  static bool CheckBlendSetupHeader(MCore::Stream* stream, uint8_t& endianType);

  // Pass lists (0 pre-passes, 1 the second list).
  void AddPass(uint32_t list, ImporterPass* pass) { m_passes[list & 1].Add(pass); }
  uint32_t GetNumPasses(uint32_t list) const { return m_passes[list & 1].GetLength(); }
  ImporterPass* GetPass(uint32_t list, uint32_t i) const { return m_passes[list & 1][i]; }
  void RemovePass(uint32_t list, uint32_t i, bool deletePass);
  void RemoveAllPasses(uint32_t list, bool deletePasses);
  ImporterPass* FindPassByType(uint32_t list, uint32_t type) const;

  // How deep the current actor load is nested in embedded files (0 outside a load).
  uint32_t GetNestingDepth() const { return m_nesting; }

 private:
  void RegisterStandardChunkProcessors();
  bool RunPrePasses(MCore::Stream* stream, const MCore::Array<uint32_t>* skip);
  bool ReadFileDate(const char* fileName, bool actor, MCore::DateTime& outDate);

  MCore::Array<ImporterPass*> m_passes[2];
  MCore::Array<ChunkProcessor*> m_processors;
  bool m_logging = true;
  bool m_logDetails = false;
  uint32_t m_nesting = 0;
};

// The kit's importer; null while the kit is down.
Importer* GetImporter();

}  // namespace AnimKit
