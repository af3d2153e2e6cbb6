/*
 * Loads actors, motions, motion sets, node maps and blend setups from binary files. The loaders of
 * a kind chain from file to memory block to stream; the stream form runs the registered
 * pre-passes, checks the header, and then calls ProcessChunk until it returns false. ProcessChunk
 * picks a processor by chunk id and version, and that processor fills the object named in
 * ImportParameters. One SharedHelperData per load lends its buffer to all string fields, so it
 * must outlive the chunk loop. Work that needs the complete object comes after the loop.
 */
#include "animation/importer/Importer.h"

#include <cmath>
#include <cstring>
#include <string>

#include "animation/actor/Actor.h"
#include "animation/actor/NodeMap.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/importer/ActorChunks.h"
#include "animation/importer/GeometryChunks.h"
#include "animation/importer/BlendSetupChunks.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupNodeConnection.h"
#include "animation/importer/ChunkReader.h"
#include "animation/importer/MotionChunks.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/motion/MotionEventTrack.h"
#include "animation/motion/MotionManager.h"
#include "animation/motion/MotionSet.h"
#include "animation/motion/PMorphMotion.h"
#include "animation/motion/SkeletalMotion.h"
#include "animation/wavelet/WaveletSkeletalMotion.h"

namespace AnimKit {

// --- Shared data -------------------------------------------------------------------------------

SharedHelperData::SharedHelperData() {
  // A buffer is made up front so that short strings need no further allocation. If the allocation
  // fails the capacity stays 0, and StringBuffer tries again on its first call.
  m_buffer = static_cast<char*>(MCore::Allocate(256, 600));
  m_capacity = m_buffer ? 256 : 0;
}

SharedHelperData::~SharedHelperData() { Reset(); }

// The object stays usable after this: with a capacity of 0 the next StringBuffer call allocates
// anew, even for length 0, as 1 > 0. The loaders call Reset and then delete, so it runs a second
// time from the destructor, with the buffer already null.
void SharedHelperData::Reset() {
  MCore::Free(m_buffer);
  m_buffer = nullptr;
  m_capacity = 0;
}

// The length excludes the terminator and the capacity includes it: with 256 bytes, length 255
// still fits, while length 256 needs 257 and allocates. Old contents are not carried over, and a
// pointer from an earlier call dangles once the buffer grows. The old block is freed after the new
// one exists, so a failed allocation returns null and leaves the old buffer in place.
char* SharedHelperData::StringBuffer(uint32_t length) {
  if (length + 1 > m_capacity) {
    char* grown = static_cast<char*>(MCore::Allocate(length + 1, 600));
    if (!grown) {
      return nullptr;
    }
    MCore::Free(m_buffer);
    m_buffer = grown;
    m_capacity = length + 1;
  }
  return m_buffer;
}

// Returns the first entry of the type. A null list counts as an empty one, so callers needn't test
// for it.
SharedHelperData* FindSharedData(MCore::Array<SharedHelperData*>* list, uint32_t type) {
  if (!list) {
    return nullptr;
  }
  for (SharedHelperData* d : *list) {
    if (d->GetType() == type) {
      return d;
    }
  }
  return nullptr;
}

// A string field is a 32-bit byte count in the file's byte order, followed by that many characters
// without a terminator. The result lies in the shared buffer, and the next call overwrites it, so
// a caller that needs the text longer must copy it. Null means failure, while an empty string
// comes back as a valid pointer to "".
const char* ReadStringField(MCore::Stream* stream, ImportParameters& params) {
  uint8_t raw[4];
  if (!stream->ReadExact(raw, 4)) {
    return nullptr;
  }
  const uint32_t length = RecordView(raw, params.endianType == 1).U32(0);
  // A count past the end is a damaged file: nothing is allocated for it.
  if (length > stream->GetBytesLeft()) {
    MCore::LogError("Importer - a string field of %u bytes passes the end of the file", length);
    return nullptr;
  }
  SharedHelperData* shared = FindSharedData(params.sharedData, SharedHelperData::TYPE_ID);
  static thread_local char empty[1];
  // Without shared data there is no room for characters, so a field of length 0 succeeds through
  // the one-byte array and a longer one fails. The array is writable and per thread because the
  // terminator is stored into it below.
  char* buffer = shared ? shared->StringBuffer(length) : (length == 0 ? empty : nullptr);
  if (!buffer || !stream->ReadExact(buffer, length)) {
    return nullptr;
  }
  buffer[length] = '\0';
  return buffer;
}

// Expects the stream to stand right after a 12-byte chunk header, and steps back to read the size
// in it. Reading those 12 bytes returns the position to where it was, so the caller can go on with
// the body. If the header can't be reached or read, the position is restored and the file's end is
// the limit.
uint32_t ChunkBodyEnd(MCore::Stream* stream, const ImportParameters& params) {
  const uint32_t start = stream->GetPos();
  const uint32_t fileSize = stream->GetFileSize();
  uint8_t raw[12];
  if (start < 12 || !stream->Seek(start - 12) || !stream->ReadExact(raw, 12)) {
    stream->Seek(start);
    return fileSize;
  }
  const uint32_t size = RecordView(raw, params.endianType == 1).U32(4);
  // The size is compared with the bytes that remain, so start + size can't wrap round. With start
  // 20 and a file of 90 bytes, a size of 100 exceeds 70 and gives 90, while a size of 30 gives 50.
  return size > fileSize - start ? fileSize : start + size;
}

// --- Coordinate conversions --------------------------------------------------------------------

MCore::Vector3 ConvertPosition(const MCore::Vector3& v) {
  // The converter works in place on arrays, so the value is copied and passed as an array of one.
  // With no converter set, or an identity one, the copy is returned unchanged.
  MCore::Vector3 r = v;
  const MCore::CoordinateSystemConverter* cs = MCore::GetCoordinateSystem();
  if (cs && !cs->IsIdentity()) {
    cs->ConvertPositions(&r, 1);
  }
  return r;
}

MCore::Vector3 ConvertScale(const MCore::Vector3& v) {
  MCore::Vector3 r = v;
  const MCore::CoordinateSystemConverter* cs = MCore::GetCoordinateSystem();
  if (cs && !cs->IsIdentity()) {
    cs->ConvertScales(&r, 1);
  }
  return r;
}

MCore::Quaternion ConvertRotation(const MCore::Quaternion& q) {
  MCore::Quaternion r = q;
  const MCore::CoordinateSystemConverter* cs = MCore::GetCoordinateSystem();
  if (cs && !cs->IsIdentity()) {
    cs->ConvertQuaternions(&r, 1);
  }
  // The length is taken after the conversion, so the result has unit length whatever the file or
  // the converter gave.
  const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  // A zero or non-finite rotation in the file becomes the identity rather than NaN.
  if (!(len > 0.0f) || !std::isfinite(len)) {
    return MCore::Quaternion();
  }
  r = MCore::Quaternion(r.x / len, r.y / len, r.z / len, r.w / len);
  // A quaternion and its negative are the same rotation, so the sign is chosen to keep w from
  // being negative. For example (0, 0, 0, -2) has length 2, becomes (0, 0, 0, -1) and leaves as
  // (0, 0, 0, 1).
  if (r.w < 0.0f) {
    r = MCore::Quaternion(-r.x, -r.y, -r.z, -r.w);
  }
  return r;
}

void ConvertMatrix(MCore::Matrix& m) {
  const MCore::CoordinateSystemConverter* cs = MCore::GetCoordinateSystem();
  if (cs && !cs->IsIdentity()) {
    cs->ConvertMatrices(&m, 1);
  }
}

// --- Importer ----------------------------------------------------------------------------------

Importer::Importer() {
  m_processors.Reserve(75);
  RegisterStandardChunkProcessors();
  m_logging = true;
  m_logDetails = false;
}

// The importer owns its processors and the passes still in both lists. A pass that is to outlive
// it must first be taken out with the delete flag off.
Importer::~Importer() {
  for (ChunkProcessor* p : m_processors) {
    delete p;
  }
  m_processors.Clear();
  RemoveAllPasses(0, true);
  RemoveAllPasses(1, true);
}

// Takes ownership, as the destructor deletes the processor. Its logging follows the importer's two
// flags at this moment, and SetLogDetails later brings all registered processors in line again.
void Importer::RegisterChunkProcessor(ChunkProcessor* processor) {
  processor->SetLogging(m_logging && m_logDetails);
  m_processors.Add(processor);
}

void Importer::RegisterStandardChunkProcessors() {
  // The standard table in its order; the processors of the other kinds join their rows as they come:
  // 50 v1-3, 51, 0 v1-3, 1 v1-2, 2 v1-4, 3 v1-3, 4 v1-2, 5 v1-3, 6, 7 v1-4, 8, 9, 10, 11, 12,
  // 13 v1-2, 14, 15, 200, 201 v1-3, 202 v1-2, 203, 100, 101, 102, 401, 402, 400 v1, 403, 404, 405,
  // 406, 400 v2, 500, 600.
  for (uint32_t v = 1; v <= 3; ++v) {
    // There is one processor per chunk version, because the lookup matches the version exactly. To
    // support a new version of a chunk, register another processor for it here.
    RegisterChunkProcessor(CreateMotionEventTableChunkProcessor(v));
  }
  RegisterChunkProcessor(CreateExportDateChunkProcessor());
  for (uint32_t v = 1; v <= 3; ++v) {
    RegisterChunkProcessor(CreateNodeChunkProcessor(v));
  }
  for (uint32_t v = 1; v <= 2; ++v) {
    RegisterChunkProcessor(CreateMeshChunkProcessor(v));
  }
  for (uint32_t v = 1; v <= 4; ++v) {
    RegisterChunkProcessor(CreateSkinningChunkProcessor(v));
  }
  for (uint32_t v = 1; v <= 3; ++v) {
    RegisterChunkProcessor(CreateStandardMaterialChunkProcessor(v));
  }
  for (uint32_t v = 1; v <= 2; ++v) {
    RegisterChunkProcessor(CreateMaterialLayerChunkProcessor(v));
  }
  for (uint32_t v = 1; v <= 3; ++v) {
    RegisterChunkProcessor(CreateFXMaterialChunkProcessor(v));
  }
  RegisterChunkProcessor(CreateLimitChunkProcessor());
  for (uint32_t v = 1; v <= 4; ++v) {
    RegisterChunkProcessor(CreateActorInfoChunkProcessor(v));
  }
  RegisterChunkProcessor(CreateMeshLodLevelsChunkProcessor());
  RegisterChunkProcessor(CreateMorphTargetChunkProcessor());
  RegisterChunkProcessor(CreateNodeGroupsChunkProcessor());
  RegisterChunkProcessor(CreateNodesChunkProcessor());
  RegisterChunkProcessor(CreateMorphTargetsChunkProcessor());
  for (uint32_t v = 1; v <= 2; ++v) {
    RegisterChunkProcessor(CreateMaterialInfoChunkProcessor(v));
  }
  RegisterChunkProcessor(CreateNodeMotionSourcesChunkProcessor());
  RegisterChunkProcessor(CreateAttachmentNodesChunkProcessor());
  RegisterChunkProcessor(CreateSubMotionChunkProcessor());
  for (uint32_t v = 1; v <= 3; ++v) {
    RegisterChunkProcessor(CreateSkeletalMotionInfoChunkProcessor(v));
  }
  for (uint32_t v = 1; v <= 2; ++v) {
    RegisterChunkProcessor(CreateSubMotionsChunkProcessor(v));
  }
  RegisterChunkProcessor(CreateWaveletInfoChunkProcessor());
  RegisterChunkProcessor(CreateMorphSubMotionChunkProcessor());
  RegisterChunkProcessor(CreateMorphMotionInfoChunkProcessor());
  RegisterChunkProcessor(CreateMorphSubMotionsChunkProcessor());
  RegisterBlendSetupChunkProcessors(*this);
  RegisterChunkProcessor(CreateMotionSetChunkProcessor());
  RegisterChunkProcessor(CreateNodeMapChunkProcessor());
}

// Details are logged when both flags are on, so turning details on has no effect on the processors
// while general logging is off.
void Importer::SetLogDetails(bool on) {
  m_logDetails = on;
  for (ChunkProcessor* p : m_processors) {
    p->SetLogging(m_logging && m_logDetails);
  }
}

// Id and version must both match; there is no fallback to an older version. If two processors
// share both, the one registered first is used.
ChunkProcessor* Importer::FindChunkProcessor(uint32_t chunkId, uint32_t version) const {
  for (ChunkProcessor* p : m_processors) {
    if (p->GetChunkID() == chunkId && p->GetVersion() == version) {
      return p;
    }
  }
  return nullptr;
}

// The low bit of the list number picks one of the two arrays, so the index can't leave m_passes.
// List 0 holds the pre-passes. An index past the end is ignored. With deletePass off, the caller
// takes over the pass.
void Importer::RemovePass(uint32_t list, uint32_t i, bool deletePass) {
  MCore::Array<ImporterPass*>& passes = m_passes[list & 1];
  if (i >= passes.GetLength()) {
    return;
  }
  if (deletePass) {
    delete passes[i];
  }
  passes.Remove(i);
}

void Importer::RemoveAllPasses(uint32_t list, bool deletePasses) {
  MCore::Array<ImporterPass*>& passes = m_passes[list & 1];
  if (deletePasses) {
    for (ImporterPass* p : passes) {
      delete p;
    }
  }
  passes.Clear();
}

ImporterPass* Importer::FindPassByType(uint32_t list, uint32_t type) const {
  for (ImporterPass* p : m_passes[list & 1]) {
    if (p->GetType() == type) {
      return p;
    }
  }
  return nullptr;
}

static bool Contains(const MCore::Array<uint32_t>* list, uint32_t value) {
  if (!list) {
    return false;
  }
  for (uint32_t v : *list) {
    if (v == value) {
      return true;
    }
  }
  return false;
}

// Runs the pre-passes in list order, each on the output of the one before, and leaves the stream
// rewound with the final contents. Types in the skip list are left out, and a null list skips
// none. The first failing pass ends the run with false, and the caller gives up the load.
bool Importer::RunPrePasses(MCore::Stream* stream, const MCore::Array<uint32_t>* skip) {
  MCore::Array<ImporterPass*> active;
  for (ImporterPass* p : m_passes[0]) {
    if (!Contains(skip, p->GetType())) {
      active.Add(p);
    }
  }
  // With nothing to run the stream is left as it is. This matters because the memory loaders then
  // hand in a stream that lies directly on the caller's block.
  if (active.IsEmpty()) {
    return true;
  }
  // Passes write whole new files; the given stream must own a growing buffer to take them back.
  auto* source = static_cast<MCore::MemoryStream*>(stream);
  MCore::MemoryStream scratch(256 * 1024);
  for (uint32_t i = 0; i < active.GetLength(); ++i) {
    scratch.Close();
    if (!active[i]->Run(source, &scratch)) {
      return false;
    }
    // The scratch stream holds the whole result by now, so the source can be emptied and refilled
    // from it. The rewind after that lets the next pass, or the header check, read from the first
    // byte.
    source->Close();
    if (!source->WriteExact(scratch.GetData(), scratch.GetFileSize())) {
      return false;
    }
    source->Seek(0);
  }
  return true;
}

// Whether the object a chunk fills is part of this load.
static bool ChunkTargetPresent(uint32_t id, const ImportParameters& params) {
  // Chunk ids map to targets by range: up to 15 needs an actor, 50 and the 100 and 200 groups a
  // motion, 400 to 406 a blend setup, 600 a node map. Chunk 51, the date, is accepted with an
  // actor or a motion. Other ids pass, among them 500, since the motion set loader has no object
  // ready before its chunks are read.
  if (id <= 15) {
    return params.actor != nullptr;
  }
  if (id == 51) {
    return params.actor != nullptr || params.motion != nullptr;
  }
  if (id == 50 || (id >= 100 && id <= 102) || (id >= 200 && id <= 203)) {
    return params.motion != nullptr;
  }
  if (id >= 400 && id <= 406) {
    return params.blendSetup != nullptr;
  }
  if (id == 600) {
    return params.nodeMap != nullptr;
  }
  return true;
}

// Handles one chunk and tells the loaders' loops whether to go on. False means the end of the
// stream, a header cut short, or a processor that reported failure. The loops don't tell these
// apart, so what was read up to that point is kept. Unknown and unwanted chunks return true, which
// lets files with additional chunks load.
bool Importer::ProcessChunk(MCore::Stream* stream, ImportParameters& params) {
  if (stream->IsEOF()) {
    return false;
  }
  uint8_t raw[12];
  if (!stream->ReadExact(raw, 12)) {
    return false;
  }
  const RecordView h(raw, params.endianType == 1);
  const uint32_t id = h.U32(0);
  const uint32_t size = h.U32(4);
  const uint32_t version = h.U32(8);
  ChunkProcessor* processor = FindChunkProcessor(id, version);
  if (!processor) {
    if (m_logging) {
      MCore::LogError("Importer::ProcessChunk() - Unknown chunk (ID=%d  Size=%d bytes Version=%d), skipping...",
                      static_cast<int>(id), static_cast<int>(size), static_cast<int>(version));
    }
    // The size in the header counts the body alone, as the 12 header bytes are already read. A
    // chunk starting at 20 with size 100 leaves the position at 32, and the jump leads to 132, the
    // next header.
    stream->Forward(size);
    return true;
  }
  bool skip = false;
  // Each settings pointer is set by the loader of its own kind, so the other blocks fall away. A
  // chunk goes if its id is on the ignore list or its load flag is off. Chunk 1 serves render and
  // collision meshes alike and is dropped when neither is wanted.
  if (const ActorSettings* s = params.actorSettings) {
    skip = Contains(&s->chunkIdsToIgnore, id) || (!s->loadSkinningInfo && id == 2) ||
           (!s->loadStandardMaterialLayers && id == 4) || (!s->loadLimits && id == 6) ||
           (!s->loadActorInformation && id == 7) || (!s->loadMorphTargets && (id == 9 || id == 12)) ||
           (!s->loadGeometryLODs && id == 8) || (!s->loadMeshes && !s->loadCollisionMeshes && id == 1);
  }
  if (const SkeletalMotionSettings* s = params.skeletalMotionSettings) {
    skip = skip || Contains(&s->chunkIdsToIgnore, id) || (!s->loadMotionEvents && id == 50) ||
           (!s->loadMotionInformation && id == 201);
  }
  if (const ProgressiveMorphMotionSettings* s = params.morphMotionSettings) {
    skip = skip || Contains(&s->chunkIdsToIgnore, id) || (!s->loadMotionEvents && id == 50) ||
           (!s->loadMotionInformation && id == 101);
  }
  // Asked after the settings, so that a chunk the user chose to ignore is passed over without an
  // error in the log.
  if (!skip && !ChunkTargetPresent(id, params)) {
    // A chunk of another kind of file (an actor chunk in a motion file, say) has nothing to fill.
    if (m_logging) {
      MCore::LogError("Importer::ProcessChunk() - Chunk (ID=%d  Size=%d bytes Version=%d) does not belong to this kind of file, skipping...",
                      static_cast<int>(id), static_cast<int>(size), static_cast<int>(version));
    }
    skip = true;
  }
  if (skip) {
    stream->Forward(size);
    return true;
  }
  // From here the processor is responsible for the position: it must leave the stream at the end
  // of the chunk's body, or the next header is read from the wrong place.
  return processor->Process(stream, params);
}

// --- Header checks -----------------------------------------------------------------------------

static bool CheckEndian(uint8_t endianType) {
  // The two known values are 0 for little endian and 1 for big endian.
  if (endianType > 1) {
    MCore::LogError("Unsupported endian type used! (endian type = %d)", endianType);
    return false;
  }
  return true;
}

// The header has 8 bytes: the magic in 0 to 3, the byte order in 6 and the multiplication order in
// 7. The outputs are written after all tests have passed, so a failed check leaves the caller's
// values alone. On success the stream stands at the first chunk.
bool Importer::CheckActorHeader(MCore::Stream* stream, uint8_t& endianType, uint8_t& multiplyOrder) {
  uint8_t h[8];
  if (!stream->ReadExact(h, 8)) {
    MCore::LogError("Failed to read the actor file header!");
    return false;
  }
  if (std::memcmp(h, "XAC ", 4) != 0) {
    MCore::LogError("The specified file is not a valid AnimKit actor file!");
    return false;
  }
  if (!CheckEndian(h[6])) {
    return false;
  }
  if (h[7] > 1) {
    MCore::LogError("Unsupported multiply order used! (mulOrder = %d)", h[7]);
    return false;
  }
  endianType = h[6];
  multiplyOrder = h[7];
  return true;
}

bool Importer::CheckSkeletalMotionHeader(MCore::Stream* stream, uint8_t& endianType, bool& isWavelet) {
  uint8_t h[8];
  if (!stream->ReadExact(h, 8)) {
    MCore::LogError("Failed to read the motion file header!");
    return false;
  }
  // Two magics lead to the same loader, and the flag tells it which motion class to create. Unlike
  // the other header checks, this one returns without logging when the magic doesn't match.
  const bool keyframed = std::memcmp(h, "XSM ", 4) == 0;
  const bool wavelet = std::memcmp(h, "XSMW", 4) == 0;
  if (!keyframed && !wavelet) {
    return false;
  }
  if (!CheckEndian(h[6])) {
    return false;
  }
  endianType = h[6];
  isWavelet = wavelet;
  return true;
}

bool Importer::CheckProgressiveMorphMotionHeader(MCore::Stream* stream, uint8_t& endianType) {
  uint8_t h[8];
  if (!stream->ReadExact(h, 8)) {
    MCore::LogError("Failed to read the motion file header!");
    return false;
  }
  if (std::memcmp(h, "XPM ", 4) != 0) {
    MCore::LogError("The specified file is not a valid AnimKit motion file!");
    return false;
  }
  if (!CheckEndian(h[6])) {
    return false;
  }
  endianType = h[6];
  return true;
}

static bool CheckSevenByteHeader(MCore::Stream* stream, const char* magic, const char* readError,
                                 const char* magicError, uint8_t& endianType) {
  // Motion set and node map headers are 7 bytes long, so their first chunk starts at offset 7, not
  // 8. Reading one byte more would shift every chunk header after it.
  uint8_t h[7];
  if (!stream->ReadExact(h, 7)) {
    MCore::LogError("%s", readError);
    return false;
  }
  if (std::memcmp(h, magic, 4) != 0) {
    MCore::LogError("%s", magicError);
    return false;
  }
  if (!CheckEndian(h[6])) {
    return false;
  }
  endianType = h[6];
  return true;
}

bool Importer::CheckMotionSetHeader(MCore::Stream* stream, uint8_t& endianType) {
  return CheckSevenByteHeader(stream, "MOS ", "Failed to read the motion set file header!",
                              "The specified file is not a valid AnimKit motion set file!", endianType);
}

bool Importer::CheckNodeMapHeader(MCore::Stream* stream, uint8_t& endianType) {
  return CheckSevenByteHeader(stream, "NOMP", "Failed to read the node map file header!",
                              "The specified file is not a valid AnimKit node map file!", endianType);
}

bool Importer::CheckBlendSetupHeader(MCore::Stream* stream, uint8_t& endianType) {
  // This header differs from the others: it has 28 bytes and keeps the byte order at offset 4, not
  // 6. The stream then stands at the string fields that precede the first chunk.
  uint8_t h[28];
  if (!stream->ReadExact(h, 28)) {
    MCore::LogError("Failed to read the blend setup file header!");
    return false;
  }
  if (std::memcmp(h, "XBSF", 4) != 0) {
    MCore::LogError("The specified file is not a valid AnimKit blend setup file!");
    return false;
  }
  if (!CheckEndian(h[4])) {
    return false;
  }
  endianType = h[4];
  return true;
}

uint32_t Importer::DetermineFileType(const char* fileName) {
  if (!fileName || !*fileName) {
    return FILETYPE_UNKNOWN;
  }
  MCore::MemoryStream stream(256 * 1024);
  if (!stream.LoadFromDiskFile(fileName)) {
    return FILETYPE_UNKNOWN;
  }
  // The passes run before the probing, as a pass may rewrite the whole file and with it the
  // header. No skip list is given, so all registered pre-passes take part.
  if (!RunPrePasses(&stream, nullptr)) {
    return FILETYPE_UNKNOWN;
  }
  uint8_t endian = 0;
  uint8_t order = 0;
  bool wavelet = false;
  uint32_t result = FILETYPE_UNKNOWN;
  // Each probe consumes header bytes, so the comma expression rewinds before the next one. The
  // magics differ from kind to kind, so at most one probe succeeds. A file of just 7 bytes is too
  // short for the first three probes but can still be told as a motion set or node map.
  if (stream.Seek(0), CheckActorHeader(&stream, endian, order)) {
    result = FILETYPE_ACTOR;
  } else if (stream.Seek(0), CheckSkeletalMotionHeader(&stream, endian, wavelet)) {
    result = wavelet ? FILETYPE_WAVELETSKELETALMOTION : FILETYPE_SKELETALMOTION;
  } else if (stream.Seek(0), CheckProgressiveMorphMotionHeader(&stream, endian)) {
    result = FILETYPE_PMORPHMOTION;
  } else if (stream.Seek(0), CheckMotionSetHeader(&stream, endian)) {
    result = FILETYPE_MOTIONSET;
  } else if (stream.Seek(0), CheckNodeMapHeader(&stream, endian)) {
    result = FILETYPE_NODEMAP;
  } else if (stream.Seek(0), CheckBlendSetupHeader(&stream, endian)) {
    result = FILETYPE_BLENDSETUP;
  }
  stream.Close();
  return result;
}

// --- Actors ------------------------------------------------------------------------------------

Actor* Importer::LoadActorFromFile(const char* fileName, ActorSettings* settings) {
  if (!fileName) {
    return nullptr;
  }
  // The path is converted in the string's own buffer and used in that form for opening, for the
  // log and as the actor's file name.
  std::string path(fileName);
  MCore::ConvertToBackslashPath(path.data());
  const MCore::String name(path.c_str());
  if (m_logging) {
    MCore::LogInfo("- Trying to load actor from file '%s'...", name.AsChar());
  }
  MCore::MemoryStream file;
  if (!file.LoadFromDiskFile(name.AsChar())) {
    if (m_logging) {
      MCore::LogError("  + Failed to open the file for actor '%s', actor not loaded!", name.AsChar());
    }
    return nullptr;
  }
  Actor* actor = LoadActorFromMemory(file.GetData(), file.GetFileSize(), settings);
  if (actor) {
    actor->SetFileName(name.AsChar());
  }
  if (m_logging) {
    if (actor) {
      MCore::LogInfo("  + Loading successfully finished");
    } else {
      MCore::LogError("   + Failed to load actor from file '%s'", name.AsChar());
    }
  }
  return actor;
}

Actor* Importer::LoadActorFromMemory(const uint8_t* data, uint32_t size, ActorSettings* settings) {
  if (!data && size > 0) {
    return nullptr;
  }
  // The passes may rewrite the file, so the stream works on its own copy only when there are any.
  Actor* actor = nullptr;
  // The test is whether passes are registered, not whether the settings skip them, so a copy may
  // be made that no pass rewrites. Without passes the stream lies on the caller's block, which
  // must stay valid until the load returns.
  if (m_passes[0].IsEmpty()) {
    MCore::MemoryStream stream(const_cast<uint8_t*>(data), size);
    actor = LoadActor(&stream, settings);
  } else {
    MCore::MemoryStream stream(size, 1024);
    stream.WriteExact(data, size);
    stream.Seek(0);
    actor = LoadActor(&stream, settings);
  }
  if (!actor && m_logging) {
    MCore::LogError("Failed to load actor from memory location 0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data)));
  }
  return actor;
}

// The loader's settings copy made consistent.
static void MakeConsistent(ActorSettings& s) {
  // Skinning is of no use without meshes, so it goes with them. The geometry levels stay as long
  // as collision meshes are wanted.
  if (!s.loadMeshes) {
    s.loadSkinningInfo = false;
    if (!s.loadCollisionMeshes) {
      s.loadGeometryLODs = false;
    }
  }
  // The tangent flag and layer type 2 in the ignore list must tell the same story, and the refusal
  // wins. With the flag on and a list of {2, 5}, the flag is turned off here, and the loop below
  // leaves {2}. With the flag off and an empty list, 2 is added.
  if (!s.loadTangents && s.loadMeshes) {
    if (!Contains(&s.layerIdsToIgnore, 2)) {
      s.layerIdsToIgnore.Add(2);
    }
  }
  if (s.loadTangents && s.loadMeshes && Contains(&s.layerIdsToIgnore, 2)) {
    s.loadTangents = false;
  }
  // Layers of types 5, 1 and 0 can't be ignored: a request to do so is taken back here.
  for (uint32_t type : {5u, 1u, 0u}) {
    s.layerIdsToIgnore.RemoveValue(type);
  }
  if (!s.layerConvertFunction) {
    s.layerConvertFunction = &Importer::StandardLayerEndianConvert;
  }
}

Actor* Importer::LoadActor(MCore::Stream* stream, ActorSettings* settings) {
  // RunPrePasses casts the stream to a MemoryStream without a test of its own, so any other type
  // of stream has to be turned away here.
  if (!stream || stream->GetType() != MCore::Stream::TYPE_MEMORY) {
    MCore::LogError("Given file is not a memory file. Cannot process pre-passes.");
    return nullptr;
  }
  ActorSettings copy = settings ? *settings : ActorSettings();
  MakeConsistent(copy);
  if (!RunPrePasses(stream, &copy.prePassTypesToSkip)) {
    return nullptr;
  }
  auto* shared = new SharedHelperData();
  MCore::Array<SharedHelperData*> sharedList;
  sharedList.Add(shared);
  uint8_t endian = 0;
  uint8_t order = 0;
  if (!CheckActorHeader(stream, endian, order)) {
    stream->Close();
    delete shared;
    return nullptr;
  }
  auto* actor = new Actor("Unnamed actor");
  auto* boolSettings = new MCore::AttributeSettings("littleEndian");
  // Records the byte order of the source file as an attribute of the actor, true for little
  // endian.
  actor->GetAttributeSet().AddAttribute(boolSettings, MCore::CreateAttributeBool(endian == 0));
  actor->SetMultiplicationOrder(order);

  ImportParameters params;
  params.actor = actor;
  params.actorSettings = &copy;
  params.sharedData = &sharedList;
  params.endianType = endian;
  ++m_nesting;
  // The body is empty because ProcessChunk does the work and moves the stream on.
  while (ProcessChunk(stream, params)) {
  }
  --m_nesting;
  stream->Close();
  shared->Reset();
  delete shared;
  // Node indices of the information chunk that name no node would send the chain walks astray.
  const int32_t numNodes = static_cast<int32_t>(actor->GetNumNodes());
  if (actor->GetMotionExtractionNodeIndex() >= numNodes) {
    MCore::LogWarning("Importer - the motion extraction node (%d) of actor '%s' is not one of its %d nodes; none is used",
                      actor->GetMotionExtractionNodeIndex(), actor->GetName(), numNodes);
    actor->SetMotionExtractionNodeIndex(-1, false, false);
  }
  if (actor->GetTrajectoryNodeIndex() >= numNodes) {
    actor->SetTrajectoryNodeIndex(-1, false);
  }
  actor->PostCreateInit(copy.createTrajectoryNode, copy.makeGeomLODsCompatibleWithSkeletalLODs, false);
  return actor;
}

// --- Skeletal motions -------------------------------------------------------------------------

namespace {

std::string BackslashPath(const char* fileName) {
  // A null name gives an empty string, as std::string can't be built from null.
  std::string path(fileName ? fileName : "");
  MCore::ConvertToBackslashPath(path.data());
  return path;
}

// Runs the body form over a stream on the given block: its own copy when passes may rewrite it.
template <typename Body>
auto WithMemoryStream(bool copy, const uint8_t* data, uint32_t size, Body body) {
  // The stream lives on this function's stack, so the body must finish with it before returning,
  // and its result must not point into it. Both branches return what the body returns, such as a
  // motion pointer that is null on failure.
  if (!copy) {
    MCore::MemoryStream stream(const_cast<uint8_t*>(data), size);
    return body(&stream);
  }
  MCore::MemoryStream stream(size, 1024);
  stream.WriteExact(data, size);
  stream.Seek(0);
  return body(&stream);
}

}  // namespace

SkeletalMotion* Importer::LoadSkeletalMotionFromFile(const char* fileName, SkeletalMotionSettings* settings) {
  if (!fileName) {
    return nullptr;
  }
  const std::string name = BackslashPath(fileName);
  // Loaded motions store their name in backslash form, so the search uses that form too. On a hit
  // the caller gets the manager's existing object, not a new one, and the settings passed now have
  // no effect on it. With forceLoading the search is skipped and a separate motion is created.
  if (!(settings && settings->forceLoading)) {
    if (MotionManager* manager = GetMotionManager()) {
      Motion* loaded = manager->FindMotionByFileName(name.c_str());
      // The cast below is valid for these two motion types only. A motion of another type under
      // the same name is passed over, and the file is read.
      if (loaded && (loaded->GetType() == 1 || loaded->GetType() == 3)) {
        MCore::LogInfo("  + Motion '%s' already loaded, returning already loaded motion from the MotionManager.",
                       name.c_str());
        return static_cast<SkeletalMotion*>(loaded);
      }
    }
  }
  if (m_logging) {
    MCore::LogInfo("- Trying to load skeletal motion from file '%s'...", name.c_str());
  }
  // The file stream must outlive the call below, because without passes the loader reads straight
  // from its buffer.
  MCore::MemoryStream file;
  if (!file.LoadFromDiskFile(name.c_str())) {
    if (m_logging) {
      MCore::LogError("  + Failed open the file for skeletal motion!");
    }
    return nullptr;
  }
  SkeletalMotion* motion = LoadSkeletalMotionFromMemory(file.GetData(), file.GetFileSize(), settings);
  if (motion) {
    motion->SetFileName(name.c_str());
  }
  if (m_logging) {
    if (motion) {
      MCore::LogInfo("  + Loading successfully finished");
    } else {
      MCore::LogError("  + Failed to load skeletal motion from file '%s'", name.c_str());
    }
  }
  return motion;
}

SkeletalMotion* Importer::LoadSkeletalMotionFromMemory(const uint8_t* data, uint32_t size,
                                                       SkeletalMotionSettings* settings) {
  if (!data && size > 0) {
    return nullptr;
  }
  return WithMemoryStream(!m_passes[0].IsEmpty(), data, size,
                          [&](MCore::Stream* s) { return LoadSkeletalMotion(s, settings); });
}

SkeletalMotion* Importer::LoadSkeletalMotion(MCore::Stream* stream, SkeletalMotionSettings* settings) {
  if (!stream || stream->GetType() != MCore::Stream::TYPE_MEMORY) {
    MCore::LogError("Given file is not a memory file. Cannot process pre-passes.");
    return nullptr;
  }
  // Motions have no setting for skipping passes, so all registered pre-passes run.
  if (!RunPrePasses(stream, nullptr)) {
    return nullptr;
  }
  SkeletalMotionSettings copy = settings ? *settings : SkeletalMotionSettings();
  auto* shared = new SharedHelperData();
  MCore::Array<SharedHelperData*> sharedList;
  sharedList.Add(shared);
  uint8_t endian = 0;
  bool wavelet = false;
  if (!CheckSkeletalMotionHeader(stream, endian, wavelet)) {
    stream->Close();
    delete shared;
    return nullptr;
  }
  // The magic in the header decides the class. The wavelet motion is a SkeletalMotion as well, so
  // the rest of the load treats both alike.
  SkeletalMotion* motion =
      wavelet ? static_cast<SkeletalMotion*>(new WaveletSkeletalMotion("<Unknown>")) : new SkeletalMotion("<Unknown>");
  motion->GetAttributeSet().AddAttribute(new MCore::AttributeSettings("littleEndian"),
                                         MCore::CreateAttributeBool(endian == 0));
  ImportParameters params;
  params.motion = static_cast<Motion*>(motion);
  params.skeletalMotionSettings = &copy;
  params.sharedData = &sharedList;
  params.endianType = endian;
  while (ProcessChunk(stream, params)) {
  }
  stream->Close();
  shared->Reset();
  delete shared;
  // The tracks may be spread over several chunks, so the maximum time is worked out once, after
  // the last of them. The sync track is made after that, when the events have been read too.
  motion->UpdateMaxTime();
  motion->GetEventTable().AutoCreateSyncTrack(motion);
  return motion;
}

PMorphMotion* Importer::LoadProgressiveMorphMotionFromFile(const char* fileName,
                                                         ProgressiveMorphMotionSettings* settings) {
  if (!fileName) {
    return nullptr;
  }
  const std::string name = BackslashPath(fileName);
  if (!(settings && settings->forceLoading)) {
    if (MotionManager* manager = GetMotionManager()) {
      Motion* loaded = manager->FindMotionByFileName(name.c_str());
      if (loaded && loaded->GetType() == PMorphMotion::TYPE_ID) {
        MCore::LogInfo("  + Motion '%s' already loaded, returning already loaded motion from the MotionManager.",
                       name.c_str());
        return static_cast<PMorphMotion*>(loaded);
      }
    }
  }
  if (m_logging) {
    MCore::LogInfo("- Trying to load progressive morph motion from file '%s'...", name.c_str());
  }
  MCore::MemoryStream file;
  if (!file.LoadFromDiskFile(name.c_str())) {
    if (m_logging) {
      MCore::LogError("  + Failed open the file for progressive morph motion!");
    }
    return nullptr;
  }
  PMorphMotion* motion = LoadProgressiveMorphMotionFromMemory(file.GetData(), file.GetFileSize(), settings);
  if (motion) {
    motion->SetFileName(name.c_str());
  }
  if (m_logging) {
    if (motion) {
      MCore::LogInfo("  + Loading successfully finished");
    } else {
      MCore::LogError("  + Failed to load progressive morph motion from file '%s'", name.c_str());
    }
  }
  return motion;
}

PMorphMotion* Importer::LoadProgressiveMorphMotionFromMemory(const uint8_t* data, uint32_t size,
                                                           ProgressiveMorphMotionSettings* settings) {
  if (!data && size > 0) {
    return nullptr;
  }
  return WithMemoryStream(!m_passes[0].IsEmpty(), data, size,
                          [&](MCore::Stream* s) { return LoadProgressiveMorphMotion(s, settings); });
}

PMorphMotion* Importer::LoadProgressiveMorphMotion(MCore::Stream* stream, ProgressiveMorphMotionSettings* settings) {
  if (!stream || stream->GetType() != MCore::Stream::TYPE_MEMORY) {
    MCore::LogError("Given file is not a memory file. Cannot process pre-passes.");
    return nullptr;
  }
  if (!RunPrePasses(stream, nullptr)) {
    return nullptr;
  }
  ProgressiveMorphMotionSettings copy = settings ? *settings : ProgressiveMorphMotionSettings();
  auto* shared = new SharedHelperData();
  MCore::Array<SharedHelperData*> sharedList;
  sharedList.Add(shared);
  uint8_t endian = 0;
  if (!CheckProgressiveMorphMotionHeader(stream, endian)) {
    stream->Close();
    delete shared;
    return nullptr;
  }
  auto* motion = new PMorphMotion("<Unknown>");
  motion->GetAttributeSet().AddAttribute(new MCore::AttributeSettings("littleEndian"),
                                         MCore::CreateAttributeBool(endian == 0));
  ImportParameters params;
  params.motion = static_cast<Motion*>(motion);
  params.morphMotionSettings = &copy;
  params.sharedData = &sharedList;
  params.endianType = endian;
  while (ProcessChunk(stream, params)) {
  }
  stream->Close();
  shared->Reset();
  delete shared;
  // Both values are derived from the sub-motions and would be out of date if they were computed
  // before the loop had read them all.
  motion->UpdateMaxTime();
  motion->UpdateHasPhonemeSubMotions();
  return motion;
}

// --- Motion sets -------------------------------------------------------------------------------

MotionSet* Importer::LoadMotionSetFromFile(const char* fileName, const MotionSetSettings* settings) {
  if (!fileName) {
    return nullptr;
  }
  const std::string name = BackslashPath(fileName);
  if (!(settings && settings->forceLoading)) {
    if (MotionManager* manager = GetMotionManager()) {
      // The manager has a separate search for motion sets, so no type test or cast is needed here
      // as it is for motions.
      if (MotionSet* loaded = manager->FindMotionSetByFileName(name.c_str())) {
        MCore::LogInfo("  + Motion set '%s' already loaded, returning already loaded motion set from the MotionManager.",
                       name.c_str());
        return loaded;
      }
    }
  }
  if (m_logging) {
    MCore::LogInfo("- Trying to load motion set from file '%s'...", name.c_str());
  }
  MCore::MemoryStream file;
  if (!file.LoadFromDiskFile(name.c_str())) {
    if (m_logging) {
      MCore::LogError("  + Failed open the file for motion set.");
    }
    return nullptr;
  }
  MotionSet* set = LoadMotionSetFromMemory(file.GetData(), file.GetFileSize());
  if (set) {
    set->SetFileName(name.c_str());
  }
  if (m_logging) {
    if (set) {
      MCore::LogInfo("  + Loading successfully finished.");
    } else {
      MCore::LogError("  + Failed to load motion set from file '%s'.", name.c_str());
    }
  }
  return set;
}

MotionSet* Importer::LoadMotionSetFromMemory(const uint8_t* data, uint32_t size) {
  if (!data && size > 0) {
    return nullptr;
  }
  return WithMemoryStream(!m_passes[0].IsEmpty(), data, size, [&](MCore::Stream* s) { return LoadMotionSet(s); });
}

MotionSet* Importer::LoadMotionSet(MCore::Stream* stream) {
  if (!stream || stream->GetType() != MCore::Stream::TYPE_MEMORY) {
    MCore::LogError("Given file is not a memory file. Cannot process pre-passes.");
    return nullptr;
  }
  if (!RunPrePasses(stream, nullptr)) {
    return nullptr;
  }
  auto* shared = new SharedHelperData();
  MCore::Array<SharedHelperData*> sharedList;
  sharedList.Add(shared);
  uint8_t h[7];
  if (!stream->ReadExact(h, 7) || std::memcmp(h, "MOS ", 4) != 0) {
    MCore::LogError("The motion set file is not a valid file.");
    stream->Close();
    delete shared;
    return nullptr;
  }
  ImportParameters params;
  params.sharedData = &sharedList;
  // A value of 1 means big endian, and any other value is read as little endian.
  params.endianType = h[6] == 1 ? 1 : 0;
  while (ProcessChunk(stream, params)) {
  }
  stream->Close();
  shared->Reset();
  delete shared;
  // No set is created in this method. The result is what the chunk processing left in the
  // parameters, in contrast to the other loaders, which create their object before the loop.
  return static_cast<MotionSet*>(params.motionSet);
}

// --- Node maps ---------------------------------------------------------------------------------

NodeMap* Importer::LoadNodeMapFromFile(const char* fileName, NodeMapSettings* settings) {
  if (!fileName) {
    return nullptr;
  }
  const std::string name = BackslashPath(fileName);
  if (m_logging) {
    MCore::LogInfo("- Trying to load node map from file '%s'...", name.c_str());
  }
  MCore::MemoryStream file;
  if (!file.LoadFromDiskFile(name.c_str())) {
    if (m_logging) {
      MCore::LogError("  + Failed to open the file for node map '%s', file not loaded!", name.c_str());
    }
    return nullptr;
  }
  NodeMap* map = LoadNodeMapFromMemory(file.GetData(), file.GetFileSize(), settings);
  if (map) {
    map->SetFileName(name.c_str());
  }
  if (m_logging) {
    if (map) {
      MCore::LogInfo("  + Loading successfully finished");
    } else {
      MCore::LogError("  + Failed to load node map from file '%s'", name.c_str());
    }
  }
  return map;
}

NodeMap* Importer::LoadNodeMapFromMemory(const uint8_t* data, uint32_t size, NodeMapSettings* settings) {
  if (!data && size > 0) {
    return nullptr;
  }
  NodeMap* map = WithMemoryStream(!m_passes[0].IsEmpty(), data, size,
                                  [&](MCore::Stream* s) { return LoadNodeMap(s, settings); });
  if (!map && m_logging) {
    MCore::LogError("Failed to load node map from memory location 0x%lx",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data)));
  }
  return map;
}

NodeMap* Importer::LoadNodeMap(MCore::Stream* stream, NodeMapSettings* settings) {
  if (!stream || stream->GetType() != MCore::Stream::TYPE_MEMORY) {
    MCore::LogError("Given file is not a memory file. Cannot process pre-passes.");
    return nullptr;
  }
  NodeMapSettings copy = settings ? *settings : NodeMapSettings();
  if (!RunPrePasses(stream, &copy.prePassTypesToSkip)) {
    return nullptr;
  }
  auto* shared = new SharedHelperData();
  MCore::Array<SharedHelperData*> sharedList;
  sharedList.Add(shared);
  uint8_t h[7];
  if (!stream->ReadExact(h, 7) || std::memcmp(h, "NOMP", 4) != 0) {
    MCore::LogError("The node map file is not a valid node map file.");
    stream->Close();
    delete shared;
    return nullptr;
  }
  auto* map = new NodeMap();
  ImportParameters params;
  params.nodeMap = map;
  params.nodeMapSettings = &copy;
  params.sharedData = &sharedList;
  params.endianType = h[6] == 1 ? 1 : 0;
  while (ProcessChunk(stream, params)) {
  }
  stream->Close();
  shared->Reset();
  delete shared;
  // The source actor is optional: if it can't be loaded a warning is logged and the map is still
  // returned.
  if (copy.loadSourceActor && !map->LoadSourceActor()) {
    MCore::LogWarning("Importer::LoadNodeMap() - Failed to load the source actor of the node map");
  }
  return map;
}

// --- Blend setups ------------------------------------------------------------------------------

BlendSetup* Importer::LoadBlendSetupFromFile(const char* fileName, BlendSetupSettings* settings) {
  if (!fileName) {
    return nullptr;
  }
  const std::string name = BackslashPath(fileName);
  if (m_logging) {
    MCore::LogInfo("- Trying to load blend setup from file '%s'...", name.c_str());
  }
  MCore::MemoryStream file;
  if (!file.LoadFromDiskFile(name.c_str())) {
    if (m_logging) {
      MCore::LogError("  + Failed to open the file for blend setup '%s', blend setup not loaded!", name.c_str());
    }
    return nullptr;
  }
  BlendSetup* setup = LoadBlendSetupFromMemory(file.GetData(), file.GetFileSize(), settings);
  if (setup) {
    setup->SetFileName(name.c_str());
  }
  if (m_logging) {
    if (setup) {
      MCore::LogInfo("  + Loading successfully finished");
    } else {
      MCore::LogError("   + Failed to load blend setup from file '%s'", name.c_str());
    }
  }
  return setup;
}

BlendSetup* Importer::LoadBlendSetupFromMemory(const uint8_t* data, uint32_t size, BlendSetupSettings* settings) {
  if (!data && size > 0) {
    return nullptr;
  }
  BlendSetup* setup = WithMemoryStream(!m_passes[0].IsEmpty(), data, size,
                                       [&](MCore::Stream* s) { return LoadBlendSetup(s, settings); });
  if (!setup && m_logging) {
    MCore::LogError("Failed to load blend setup from memory location 0x%lx",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data)));
  }
  return setup;
}

// A node that found no place in the tree (a second root, a parent that is no earlier node able to
// hold children) is owned by nothing: it goes, with the connections and transition ends that
// name it, so that it neither leaks nor leaves references behind.
static void DropNodesOutsideTheTree(BlendSetup* setup, MCore::Array<BlendSetupNode*>& nodes) {
  // If the setup has no root state machine this is null, and then each node without a parent
  // counts as an orphan.
  BlendSetupNode* root = setup->GetRootStateMachine();
  for (uint32_t i = 0; i < nodes.GetLength(); ++i) {
    BlendSetupNode* orphan = nodes[i];
    if (!orphan || orphan == root || orphan->GetParentNode()) {
      continue;
    }
    for (uint32_t n = 0; n < setup->GetNumNodeObjects(); ++n) {
      BlendSetupNode* node = setup->GetNode(n);
      // Runs backwards because removing a connection shifts those after it: with three connections
      // the order is 2, 1, 0, and no index is skipped. A connection also goes when its source lies
      // below the orphan, since that node is deleted along with it.
      for (uint32_t c = node->GetNumConnections(); c-- > 0;) {
        BlendSetupNodeConnection* connection = node->GetConnection(c);
        if (connection->GetSourceNode() == orphan || orphan->RecursiveIsParentOf(connection->GetSourceNode())) {
          node->RemoveConnection(connection, true);
        }
      }
    }
    // The root drops what still refers to the orphan while the orphan is alive. The delete has to
    // come last, after the connections, this call and the subtree test below.
    if (root) {
      root->OnRemoveNode(setup, orphan);
    }
    // Its children go with it; their list entries are not looked at again.
    for (uint32_t j = i + 1; j < nodes.GetLength(); ++j) {
      if (nodes[j] && orphan->RecursiveIsParentOf(nodes[j])) {
        nodes[j] = nullptr;
      }
    }
    nodes[i] = nullptr;
    delete orphan;
  }
}

BlendSetup* Importer::LoadBlendSetup(MCore::Stream* stream, BlendSetupSettings* settings) {
  if (!stream || stream->GetType() != MCore::Stream::TYPE_MEMORY) {
    MCore::LogError("Given file is not a memory file. Cannot process pre-passes.");
    return nullptr;
  }
  BlendSetupSettings copy = settings ? *settings : BlendSetupSettings();
  if (!RunPrePasses(stream, &copy.prePassTypesToSkip)) {
    return nullptr;
  }
  auto* shared = new SharedHelperData();
  auto* nodes = new BlendSetupNodeList();
  MCore::Array<SharedHelperData*> sharedList;
  sharedList.Add(shared);
  // The node list is shared data like the string buffer, so the chunk processors can find it by
  // type and record the nodes they create.
  sharedList.Add(nodes);
  // Used on the failure paths and after a successful load. The failures that call it come before
  // the BlendSetup is created, so there is no setup to delete here.
  auto cleanUp = [&]() {
    stream->Close();
    nodes->Reset();
    delete nodes;
    shared->Reset();
    delete shared;
  };
  uint8_t h[28];
  if (!stream->ReadExact(h, 28) || std::memcmp(h, "XBSF", 4) != 0) {
    MCore::LogError("The blend setup file is not a valid blend setup file.");
    cleanUp();
    return nullptr;
  }
  ImportParameters params;
  params.sharedData = &sharedList;
  params.endianType = h[4] == 1 ? 1 : 0;
  params.blendSetupSettings = &copy;
  const RecordView r(h, params.endianType == 1);
  // Six string fields follow the header in fixed order. All six must be read, even the one at
  // index 1 that is not used below, or the first chunk header would be read from the middle of a
  // string.
  std::string texts[6];
  for (std::string& t : texts) {
    const char* field = ReadStringField(stream, params);
    if (!field) {
      MCore::LogError("The blend setup file is not a valid blend setup file.");
      cleanUp();
      return nullptr;
    }
    // The text is copied because the next ReadStringField call reuses the same buffer; kept
    // pointers would all end up showing the last field.
    t = field;
  }
  auto* setup = new BlendSetup(texts[0].c_str());
  setup->SetDescription(texts[2].c_str());
  params.blendSetup = setup;
  if (m_logDetails) {
    MCore::LogDetailedInfo("Blend Setup:");
    MCore::LogDetailedInfo("   + Name              = %s", texts[0].c_str());
    MCore::LogDetailedInfo("   + Description       = %s", texts[2].c_str());
    MCore::LogDetailedInfo("   + Company           = %s", texts[3].c_str());
    MCore::LogDetailedInfo("   + AKIT Version      = %s", texts[4].c_str());
    MCore::LogDetailedInfo("   + ZAZareva Build    = %s", texts[5].c_str());
    MCore::LogDetailedInfo("   + Num nodes         = %d", static_cast<int>(r.U32(12)));
    MCore::LogDetailedInfo("   + Num transitions   = %d", static_cast<int>(r.U32(16)));
    MCore::LogDetailedInfo("   + Num connections   = %d", static_cast<int>(r.U32(20)));
    MCore::LogDetailedInfo("   + Num parameters    = %d", static_cast<int>(r.U32(24)));
    MCore::LogDetailedInfo("   + File version      = %d", static_cast<int>(r.U32(8)));
    MCore::LogDetailedInfo("   + Endian type       = %d", static_cast<int>(params.endianType));
  }
  // A node chunk holds at least its record and a name field: a larger count is not reserved for.
  const uint32_t declaredNodes = r.U32(12);
  // The product is formed in 64 bits: 107374183 nodes times 40 would wrap to 24 in 32 bits and
  // pass the test. The count serves to reserve space only, so a count that fails the test doesn't
  // stop the load.
  if (static_cast<uint64_t>(declaredNodes) * 40 <= stream->GetBytesLeft()) {
    nodes->nodes.Reserve(declaredNodes);
  }
  while (ProcessChunk(stream, params)) {
  }
  // Must come before the clean-up, which deletes the node list that this call walks. The
  // attributes are updated last, on the tree that remains.
  DropNodesOutsideTheTree(setup, nodes->nodes);
  cleanUp();
  setup->RecursiveOnUpdateAttributes();
  return setup;
}

// --- File dates --------------------------------------------------------------------------------

bool Importer::ReadFileDate(const char* fileName, bool actor, MCore::DateTime& outDate) {
  // The date is reset first, so on failure the caller holds a default date and not an old one.
  // True means that the header is valid, not that a date was found: a file whose first chunk isn't
  // the date chunk gives true and the default date.
  outDate = MCore::DateTime();
  MCore::MemoryStream file;
  if (!fileName || !file.LoadFromDiskFile(BackslashPath(fileName).c_str())) {
    return false;
  }
  uint8_t endian = 0, order = 0;
  bool wavelet = false;
  // The flag picks the header check. Both leave the stream at offset 8, where the first chunk
  // header begins. The passes are not run here, so the header must be readable in the file as
  // stored.
  if (actor ? !CheckActorHeader(&file, endian, order) : !CheckSkeletalMotionHeader(&file, endian, wavelet)) {
    return false;
  }
  uint8_t raw[12];
  if (!file.ReadExact(raw, 12)) {
    return true;
  }
  const RecordView h(raw, endian == 1);
  uint8_t d[8];
  // Chunk 51 is looked for in first place only, so the rest of the file isn't searched. The year
  // takes two bytes in the file's byte order; the fields after it are single bytes.
  if (h.U32(0) == 51 && file.ReadExact(d, 8)) {
    const RecordView r(d, endian == 1);
    outDate.year = r.U16(0);
    outDate.month = r.U8(2);
    outDate.day = r.U8(3);
    outDate.hours = r.U8(4);
    outDate.minutes = r.U8(5);
    outDate.seconds = r.U8(6);
  }
  return true;
}

bool Importer::ReadActorFileDate(const char* fileName, MCore::DateTime& outDate) {
  return ReadFileDate(fileName, true, outDate);
}

bool Importer::ReadMotionFileDate(const char* fileName, MCore::DateTime& outDate) {
  return ReadFileDate(fileName, false, outDate);
}

// --- Vertex layer conversion -------------------------------------------------------------------

static void SwapWords(void* data, uint32_t count) {
  // Reverses the four bytes of each word in place, with count given in words, not bytes. The float
  // 1.0 stored as 3F 80 00 00 becomes 00 00 80 3F. Working byte by byte puts no demand on the
  // alignment of the data.
  auto* p = static_cast<uint8_t*>(data);
  for (uint32_t i = 0; i < count; ++i, p += 4) {
    uint8_t t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
  }
}

bool Importer::StandardLayerEndianConvert(VertexAttributeLayer* layer, uint8_t endianType) {
  // Only abstract data layers hold the file's values as one block.
  if (!layer || !layer->IsAbstractData()) {
    return false;
  }
  const uint32_t n = layer->GetNumAttributes();
  const bool big = endianType == 1;
  // The values are converted in place at their type's size: a smaller attribute would take the
  // conversion past the layer's block.
  static const uint32_t kBytes[8] = {12, 12, 16, 8, 4, 4, 16, 16};
  const uint32_t type = layer->GetType();
  const uint32_t size = static_cast<VertexAttributeLayerAbstractData*>(layer)->GetAttributeSizeInBytes();
  // Types of 8 and above have no entry in the table, so the range test must come before the
  // lookup. They pass on to the default case of the switch, which rejects them. For type 2 the
  // table asks for 16 bytes, so a layer with 12 per vertex is refused before anything is written.
  if (type < 8 && size < kBytes[type]) {
    MCore::LogError("Importer::StandardLayerEndianConvert() - layer type %u holds %u bytes per vertex, less than its %u; the data can't be converted!",
                    type, size, kBytes[type]);
    return false;
  }
  // The file's values go into the original view; the loader copies them to the current one after.
  auto* data = static_cast<uint8_t*>(layer->GetOriginalData());
  const MCore::CoordinateSystemConverter* cs = MCore::GetCoordinateSystem();
  const bool convert = cs && !cs->IsIdentity();
  switch (layer->GetType()) {
    case 0:
    case 1: {
      // The byte order must be put right before the coordinate conversion, which does arithmetic
      // on the floats. Little-endian data is used as it stands. Each vertex has three words here,
      // so 10 vertices make 30 swaps.
      if (big) {
        SwapWords(data, n * 3);
      }
      if (convert) {
        cs->ConvertPositions(reinterpret_cast<MCore::Vector3*>(data), n);
      }
      return true;
    }
    case 2:
    case 7: {
      // A change of handedness reverses the sign of a cross product, so the fourth component of
      // type 2, which goes with the tangent flag, is negated to match. Type 7 has the same
      // four-float layout but keeps its fourth value.
      const bool negate = layer->GetType() == 2 && cs && cs->FlipsHandedness();
      for (uint32_t i = 0; i < n; ++i) {
        // Each vertex takes four floats, so vertex 3 starts at float 12. The first three are
        // converted as one vector and the fourth is left out, which is why the vertices are
        // handled one by one and not as one array.
        float* v = reinterpret_cast<float*>(data) + i * 4;
        if (big) {
          SwapWords(v, 4);
        }
        if (convert) {
          cs->ConvertPositions(reinterpret_cast<MCore::Vector3*>(v), 1);
        }
        if (negate) {
          v[3] = -v[3];
        }
      }
      return true;
    }
    case 3:
      // The remaining types need no coordinate conversion, only the byte swap: two words per
      // vertex here, one for types 4 and 5, and four for type 6.
      if (big) {
        SwapWords(data, n * 2);
      }
      return true;
    case 4:
    case 5:
      if (big) {
        SwapWords(data, n);
      }
      return true;
    case 6:
      if (big) {
        SwapWords(data, n * 4);
      }
      return true;
    default:
      MCore::LogError("Importer::StandardLayerEndianConvert() - The layer type is unknown, so the data can't be converted!");
      return false;
  }
}

Importer* GetImporter() {
  // Returns null while there is no manager, so callers have to test the result before they use it.
  AnimKitManager* kit = GetAnimKitManager();
  return kit ? kit->GetImporter() : nullptr;
}

}  // namespace AnimKit
