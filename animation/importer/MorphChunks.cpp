// The processors of progressive morph targets (actor files) and morph submotions (morph motion files).
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/importer/ChunkReader.h"
#include "animation/importer/GeometryChunks.h"
#include "animation/importer/Importer.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/morph/MorphMeshDeformer.h"
#include "animation/morph/MorphTargetStandard.h"
#include "animation/motion/PMorphMotion.h"

namespace AnimKit {

// Named, not anonymous: the unity build puts several processor files in one unit.
namespace morph_chunks {

// The reciprocal of 65535: it maps a stored 16-bit number to 0..1, so 0 gives 0 and 65535 gives 1.
constexpr float kInv65535 = 1.5259022e-05f;
// The reciprocal of 127.5: it maps a byte to 0..2, and the caller subtracts 1 to get -1..1.
constexpr float kInv127_5 = 0.007843138f;

bool Big(const ImportParameters& p) { return p.endianType == 1; }

// Called with a count from the file before storage is sized by it. The arguments are 64 bits wide,
// so a 32-bit count times a record size cannot wrap. For records of variable length the callers
// pass the smallest possible size, so the later reads still check for themselves. A count of 0
// fits even at the end of the file.
bool Fits(MCore::Stream* stream, uint64_t count, uint64_t bytesEach, const char* what) {
  if (count * bytesEach > stream->GetBytesLeft()) {
    MCore::LogError("%s - %llu entries of %llu bytes pass the end of the file", what,
                    static_cast<unsigned long long>(count), static_cast<unsigned long long>(bytesEach));
    return false;
  }
  return true;
}

// Having no converter counts as identity. ReadPositions uses this to decide whether the range
// given in the file still holds after conversion.
bool ConversionIsIdentity() {
  const MCore::CoordinateSystemConverter* cs = MCore::GetCoordinateSystem();
  return !cs || cs->IsIdentity();
}

// A value truncated into 0..limit; NaN gives 0.
uint32_t Truncated(float v, float limit) {
  // Written as a negated comparison because NaN fails every comparison and so lands here, together
  // with zero and negative values.
  if (!(v > 0.0f)) {
    return 0;
  }
  // The clamp comes before the cast, since casting a float that the integer type cannot hold is
  // undefined. With a limit of 65535, 12.9 gives 12 and 70000 gives 65535.
  return v >= limit ? static_cast<uint32_t>(limit) : static_cast<uint32_t>(v);
}

// The deltas of one block re-encoded through the coordinate conversion.
void ReadPositions(const uint8_t* raw, bool big, DeformData& d, float fileMin, float fileMax) {
  const uint32_t n = d.numVerts;
  const RecordView r(raw, big);
  // Decodes one vertex from the raw bytes: three 16-bit numbers, 6 bytes per vertex, spread over
  // fileMin..fileMax. With a range of -2..2, a stored 0 is -2 and 65535 is 2. Both passes below
  // call it, so no decoded copy of the block is held.
  auto decode = [&](uint32_t v) {
    const float scale = (fileMax - fileMin) * kInv65535;
    return MCore::Vector3(fileMin + scale * r.U16(6 * v), fileMin + scale * r.U16(6 * v + 2),
                          fileMin + scale * r.U16(6 * v + 4));
  };
  float minValue = fileMin;
  float maxValue = fileMax;
  // A conversion may swap or flip axes, so the file's range no longer has to cover the components:
  // 0..2 on a negated axis becomes -2..0. The range is therefore measured again from the converted
  // deltas. Without a conversion the file's range is kept as it is.
  if (!ConversionIsIdentity()) {
    minValue = FLT_MAX;
    maxValue = -FLT_MAX;
    for (uint32_t v = 0; v < n; ++v) {
      const MCore::Vector3 p = ConvertPosition(decode(v));
      // Deltas no longer than 0.001 (squared, 1e-6) do not take part in the range. They are still
      // encoded in the second pass, where components outside the range are clamped.
      if (p.x * p.x + p.y * p.y + p.z * p.z > 1e-6f) {
        for (float c : {p.x, p.y, p.z}) {
          minValue = std::fmin(minValue, c);
          maxValue = std::fmax(maxValue, c);
        }
      }
    }
    // The start values are still in place, so no delta was long enough to count.
    if (minValue > maxValue) {
      // Nothing moves after the conversion: a range that still decodes.
      minValue = -1.0f;
      maxValue = 1.0f;
    } else if (maxValue - minValue < 1.0f) {
      // A narrow range is widened towards -1 and 1, but only at an end lying between 0 and that
      // bound. So -0.2..0.3 becomes -1..1 and 0.2..0.5 becomes 0.2..1, while 3.2..3.6 stays as
      // measured.
      if (minValue > -1.0f && minValue < 0.0f) {
        minValue = -1.0f;
      }
      if (maxValue > 0.0f && maxValue < 1.0f) {
        maxValue = 1.0f;
      }
    }
  }
  // The range belongs to the encoded deltas: the numbers written below have a meaning only
  // together with these two values.
  d.minValue = minValue;
  d.maxValue = maxValue;
  // A range below 1 gives a factor beyond 16 bits: it is kept whole and the components clamped.
  const float range = maxValue - minValue;
  // Steps per unit, rounded down so that the largest component stays within 16 bits. A range of 4
  // gives 16383, and a component at its top becomes 4 * 16383 = 65532. An empty, infinite or NaN
  // range gives 0, which encodes all components as 0.
  const double factor = range > 0.0f && std::isfinite(range) ? std::floor(65535.0 / range) : 0.0;
  // The cap takes effect for very small ranges: 0.00001 would give a factor of about 6.5 billion,
  // beyond 32 bits.
  const float s = static_cast<float>(factor > 4294967295.0 ? 4294967295.0 : factor);
  for (uint32_t v = 0; v < n; ++v) {
    const MCore::Vector3 p = ConvertPosition(decode(v));
    d.deltas[v].position[0] = static_cast<uint16_t>(Truncated((p.x - minValue) * s, 65535.0f));
    d.deltas[v].position[1] = static_cast<uint16_t>(Truncated((p.y - minValue) * s, 65535.0f));
    d.deltas[v].position[2] = static_cast<uint16_t>(Truncated((p.z - minValue) * s, 65535.0f));
  }
}

// Re-encodes the 3-byte unit directions of a block, as normals or tangents depending on the flag.
// The file spreads -1..1 over 0..255, while memory uses (n + 1) * 127. Without a conversion, a
// stored 255 decodes to 1 and is written as 254, and 0 stays 0. The clamp covers components that
// leave -1..1.
void ReadDirections(const uint8_t* raw, DeformData& d, bool tangents) {
  for (uint32_t v = 0; v < d.numVerts; ++v) {
    const uint8_t* q = raw + 3 * v;
    const MCore::Vector3 n = ConvertPosition(
        MCore::Vector3(q[0] * kInv127_5 - 1.0f, q[1] * kInv127_5 - 1.0f, q[2] * kInv127_5 - 1.0f));
    uint8_t* out = tangents ? d.deltas[v].tangent : d.deltas[v].normal;
    out[0] = static_cast<uint8_t>(Truncated((n.x + 1.0f) * 127.0f, 255.0f));
    out[1] = static_cast<uint8_t>(Truncated((n.y + 1.0f) * 127.0f, 255.0f));
    out[2] = static_cast<uint8_t>(Truncated((n.z + 1.0f) * 127.0f, 255.0f));
  }
}

// One target into the given setup. False ends the file.
bool ReadMorphTarget(MCore::Stream* stream, ImportParameters& params, MorphSetup* setup, bool logging) {
  // The header holds range minimum, range maximum, mesh level, deform count, transformation count
  // and phoneme sets, 4 bytes each. The name follows, then the deform blocks, then the
  // transformations.
  uint8_t raw[24];
  if (!ReadRecord(stream, raw, 24)) {
    return false;
  }
  const char* name = ReadStringField(stream, params);
  if (!name) {
    return false;
  }
  const bool big = Big(params);
  const RecordView h(raw, big);
  const float rangeMin = h.F32(0);
  const float rangeMax = h.F32(4);
  const uint32_t meshLod = h.U32(8);
  const uint32_t numDeforms = h.U32(12);
  const uint32_t numTransforms = h.U32(16);
  const uint32_t phonemes = h.U32(20);
  if (logging) {
    char sets[256];
    PhonemeSetNames(phonemes, sets, sizeof(sets));
    MCore::LogDetailedInfo("- Progressive Morph Target:");
    MCore::LogDetailedInfo("   + Name               = '%s'", name);
    MCore::LogDetailedInfo("   + Range min          = %f", rangeMin);
    MCore::LogDetailedInfo("   + Range max          = %f", rangeMax);
    MCore::LogDetailedInfo("   + LOD level          = %u", meshLod);
    MCore::LogDetailedInfo("   + Deform datas       = %u", numDeforms);
    MCore::LogDetailedInfo("   + Transformations    = %u", numTransforms);
    MCore::LogDetailedInfo("   + Phoneme sets       = %s", sets);
  }
  // A deform block takes at least its 16-byte header, and a transformation is exactly 60 bytes.
  // Both counts are tested before the reservations below use them.
  if (!Fits(stream, numDeforms, 16, "ChunkProcessorXACStdProgMorphTarget") ||
      !Fits(stream, numTransforms, 60, "ChunkProcessorXACStdProgMorphTarget")) {
    return false;
  }
  PMorphTargetStandard* target = PMorphTargetStandard::Create(name);
  target->SetRangeMin(rangeMin);
  target->SetRangeMax(rangeMax);
  target->SetPhonemeSets(phonemes);
  // The setup receives the target before its blocks are read. If the file ends early, the target
  // stays there with the blocks read up to that point.
  setup->AddMorphTarget(target);
  target->ReserveDeformDatas(numDeforms);
  target->ReserveTransformations(numTransforms);
  Actor* actor = params.actor;
  // Kept outside the loop so that successive blocks can reuse its storage.
  std::vector<uint8_t> buffer;
  for (uint32_t b = 0; b < numDeforms; ++b) {
    uint8_t head[16];
    if (!ReadRecord(stream, head, 16)) {
      return false;
    }
    const RecordView r(head, big);
    const uint32_t nodeIndex = r.U32(0);
    const float minValue = r.F32(4);
    const float maxValue = r.F32(8);
    const uint32_t numVerts = r.U32(12);
    // An index beyond the actor's nodes gives null and leads to the skip below; it does not end
    // the file.
    Node* node = nodeIndex < actor->GetNumNodes() ? actor->GetNode(nodeIndex) : nullptr;
    if (logging) {
      MCore::LogDetailedInfo("    - Deform data: node '%s' (%u), min %f, max %f, vertices %u", node ? node->GetName() : "",
                             nodeIndex, minValue, maxValue, numVerts);
    }
    // One vertex takes 16 bytes: 6 for the position, 3 for the normal, 3 for the tangent and 4 for
    // the vertex number.
    if (!Fits(stream, numVerts, 16, "ChunkProcessorXACStdProgMorphTarget")) {
      return false;
    }
    // The level is compared with the node's own count before GetLOD is called, as a node may have
    // fewer levels than the target names.
    Mesh* mesh = node && meshLod < node->GetNumLODLevels() ? node->GetLOD(meshLod).mesh.Get<Mesh>() : nullptr;
    if (!mesh) {
      // Without a mesh there is nothing to deform, but the block's bytes must still be passed
      // over, or the next header would be read from the middle of this block. Ten vertices skip
      // 160 bytes.
      if (!stream->Forward(numVerts * 16)) {
        return false;
      }
      continue;
    }
    DeformData* data = DeformData::Create(nodeIndex, numVerts);
    target->AddDeformData(data);
    buffer.resize(static_cast<size_t>(numVerts) * 16);
    if (!stream->ReadExact(buffer.data(), numVerts * 16)) {
      return false;
    }
    // The block is stored by kind, not by vertex: first the positions, then the normals, tangents
    // and vertex numbers. For 10 vertices these start at bytes 0, 60, 90 and 120.
    const uint8_t* positions = buffer.data();
    const uint8_t* normals = positions + numVerts * 6;
    const uint8_t* tangents = normals + numVerts * 3;
    const RecordView numbers(tangents + numVerts * 3, big);
    ReadPositions(positions, big, *data, minValue, maxValue);
    ReadDirections(normals, *data, false);
    ReadDirections(tangents, *data, true);
    for (uint32_t v = 0; v < numVerts; ++v) {
      data->deltas[v].vertexNumber = numbers.U32(4 * v);
    }
    Node::LODSlot& slot = node->GetLOD(meshLod);
    // The stack is made when the first morph block reaches this level of the node; later blocks
    // find it in the slot.
    if (slot.meshDeformerStack.IsEmpty()) {
      slot.meshDeformerStack.Set(new MeshDeformerStack(mesh));
    }
    MeshDeformerStack* stack = slot.meshDeformerStack.Get<MeshDeformerStack>();
    // A morph deformer already in the stack is shared, so several targets on one mesh become
    // entries of the same deformer.
    auto* deformer = static_cast<MorphMeshDeformer*>(stack->FindDeformerByType(MorphMeshDeformer::TYPE_ID, 0));
    if (!deformer) {
      // Morphs change the rest shape: they run before any skinning.
      deformer = MorphMeshDeformer::Create(mesh);
      stack->InsertDeformer(0, deformer);
    }
    // The entry refers to the block by its index within the target. The loop counter would not do,
    // because skipped blocks are not added: if block 0 is skipped, block 1 has index 0.
    deformer->AddEntry(target, target->GetNumDeformDatas() - 1);
  }
  for (uint32_t t = 0; t < numTransforms; ++t) {
    // The 60 bytes are the node index, two quaternions of 16 bytes (rotation and scale rotation),
    // then position and scale of 12 bytes each.
    uint8_t rec[60];
    if (!ReadRecord(stream, rec, 60)) {
      return false;
    }
    const RecordView r(rec, big);
    MorphTransformation tr;
    tr.nodeIndex = r.U32(0);
    tr.rotation = ConvertRotation(r.Quat(4));
    tr.scaleRotation = ConvertRotation(r.Quat(20));
    tr.position = ConvertPosition(r.Vec3(36));
    tr.scale = ConvertScale(r.Vec3(48));
    // The record has been read in full by now, so leaving it out does not disturb the position in
    // the stream.
    if (tr.nodeIndex >= actor->GetNumNodes()) {
      MCore::LogWarning("Morph target '%s' moves node %u, which the actor lacks; left out", target->GetName(),
                        tr.nodeIndex);
      continue;
    }
    if (logging) {
      MCore::LogDetailedInfo("    - Transformation of node '%s'", actor->GetNode(tr.nodeIndex)->GetName());
      MCore::LogDetailedInfo("       + Position: x=%f, y=%f, z=%f", tr.position.x, tr.position.y, tr.position.z);
      MCore::LogDetailedInfo("       + Rotation: x=%f, y=%f, z=%f, w=%f", tr.rotation.x, tr.rotation.y, tr.rotation.z,
                             tr.rotation.w);
      MCore::LogDetailedInfo("       + Scale:    x=%f, y=%f, z=%f", tr.scale.x, tr.scale.y, tr.scale.z);
    }
    target->AddTransformation(tr);
  }
  return true;
}

// The morph setup of a level, made on first use; null when the actor lacks the level.
MorphSetup* SetupOf(Actor* actor, uint32_t lod) {
  if (lod >= actor->GetNumLODLevels()) {
    return nullptr;
  }
  MorphSetup* setup = actor->GetMorphSetup(lod);
  if (!setup) {
    // The actor gets the new setup at once, so a later chunk for the same level adds its targets
    // to it.
    setup = new MorphSetup();
    actor->SetMorphSetup(lod, setup);
  }
  return setup;
}

// --- Chunk 9: one target -----------------------------------------------------------------------

class ChunkProcessorXACStdProgMorphTarget : public ChunkProcessor {
 public:
  ChunkProcessorXACStdProgMorphTarget() : ChunkProcessor(9, 1) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    // The end is taken before the body is read; it is the place to continue from when the level is
    // missing.
    const uint32_t end = ChunkBodyEnd(stream, params);
    // The target's own level names its setup: peek at it before reading.
    const uint32_t start = stream->GetPos();
    uint8_t raw[24];
    if (!ReadRecord(stream, raw, 24)) {
      return false;
    }
    // ReadMorphTarget reads the same 24 bytes itself, so the stream has to go back to the start of
    // the header.
    stream->Seek(start);
    const uint32_t lod = RecordView(raw, Big(params)).U32(8);
    MorphSetup* setup = SetupOf(params.actor, lod);
    if (!setup) {
      MCore::LogWarning("Morph target chunk names LOD level %u, which the actor lacks; skipped", lod);
      stream->Seek(end);
      // A missing level costs only this chunk. True lets the reading go on with the next one,
      // which is why the stream was moved to the end.
      return true;
    }
    return ReadMorphTarget(stream, params, setup, GetLogging());
  }
};

// --- Chunk 12: the targets of one level --------------------------------------------------------

class ChunkProcessorXACStdPMorphTargets : public ChunkProcessor {
 public:
  ChunkProcessorXACStdPMorphTargets() : ChunkProcessor(12, 1) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    const uint32_t end = ChunkBodyEnd(stream, params);
    uint8_t raw[8];
    if (!ReadRecord(stream, raw, 8)) {
      return false;
    }
    const RecordView h(raw, Big(params));
    const uint32_t numTargets = h.U32(0);
    const uint32_t lod = h.U32(4);
    if (GetLogging()) {
      MCore::LogDetailedInfo("- Progressive Morph Targets: %u (LOD %u)", numTargets, lod);
    }
    // 28 is the 24-byte header of a target plus at least 4 bytes for its name field.
    if (!Fits(stream, numTargets, 28, "ChunkProcessorXACStdPMorphTargets")) {
      return false;
    }
    // This chunk's level picks the setup for all its targets. The level in a target's own header
    // then picks the meshes its deltas apply to.
    MorphSetup* setup = SetupOf(params.actor, lod);
    if (!setup) {
      MCore::LogWarning("Morph targets chunk names LOD level %u, which the actor lacks; skipped", lod);
      stream->Seek(end);
      return true;
    }
    for (uint32_t t = 0; t < numTargets; ++t) {
      if (!ReadMorphTarget(stream, params, setup, GetLogging())) {
        // Targets read before the failing one remain in the setup.
        return false;
      }
    }
    return true;
  }
};

// --- Chunks 100 and 102: morph submotions ------------------------------------------------------

PMorphMotion* TheMorphMotion(const ImportParameters& params) {
  // The type is tested before the downcast. A missing motion and a motion of another kind both
  // give null, which the two processors below report as an error.
  auto* motion = static_cast<Motion*>(params.motion);
  return motion && motion->GetType() == PMorphMotion::TYPE_ID ? static_cast<PMorphMotion*>(motion) : nullptr;
}

// One submotion; null ends the file. Chunk 100 stores values over the submotion's weight range.
PMorphSubMotion* ReadMorphSubMotion(MCore::Stream* stream, ImportParameters& params, bool overRange, bool logging) {
  // The header holds pose weight, minimum weight, maximum weight, phoneme set and key count, 4
  // bytes each, with the name after it.
  uint8_t raw[20];
  if (!ReadRecord(stream, raw, 20)) {
    return nullptr;
  }
  const char* name = ReadStringField(stream, params);
  if (!name) {
    return nullptr;
  }
  const bool big = Big(params);
  const RecordView r(raw, big);
  const float poseWeight = r.F32(0);
  const float minWeight = r.F32(4);
  const float maxWeight = r.F32(8);
  const uint32_t phonemes = r.U32(12);
  const uint32_t numKeys = r.U32(16);
  if (!Fits(stream, numKeys, 8, "ChunkProcessorXPMProgMorphSubMotion")) {
    return nullptr;
  }
  // The pointer owns the submotion until the end, so the early returns below delete it; release()
  // then passes it to the caller.
  std::unique_ptr<PMorphSubMotion> sub(new PMorphSubMotion(name));
  sub->SetNumKeys(numKeys);
  if (logging) {
    char sets[256];
    PhonemeSetNames(phonemes, sets, sizeof(sets));
    MCore::LogDetailedInfo("- Progressive Morph SubMotion '%s'", name);
    MCore::LogDetailedInfo("   + Num keys     = %u", numKeys);
    MCore::LogDetailedInfo("   + Pose weight  = %f", poseWeight);
    MCore::LogDetailedInfo("   + Min weight   = %f", minWeight);
    MCore::LogDetailedInfo("   + Max weight   = %f", maxWeight);
    MCore::LogDetailedInfo("   + Phoneme sets = %s", sets);
  }
  // A pose weight that is infinite or NaN is replaced by 0, whereas a bad key time further down
  // ends the file.
  sub->SetPoseWeight(std::isfinite(poseWeight) ? poseWeight : 0.0f);
  sub->SetPhonemeSet(phonemes);
  std::vector<uint8_t> keys(static_cast<size_t>(numKeys) * 8);
  if (!stream->ReadExact(keys.data(), numKeys * 8)) {
    return nullptr;
  }
  const RecordView k(keys.data(), big);
  for (uint32_t i = 0; i < numKeys; ++i) {
    // A key takes 8 bytes: a float time, then a 16-bit value at offset 4. The last two bytes are
    // not read.
    const float time = k.F32(8 * i);
    const uint16_t value = k.U16(8 * i + 4);
    if (!std::isfinite(time)) {
      MCore::LogError("ChunkProcessorXPMProgMorphSubMotion - key %u of '%s' has no finite time; the file is read no further",
                      i, name);
      return nullptr;
    }
    // With overRange the stored number is a position between the two weights, re-encoded over
    // 0..1. With weights 0..0.5, 65535 becomes 32767. With weights 0..2 it would become 131070 and
    // is clamped to 65535.
    Key<uint16_t>& key = sub->GetKey(i);
    key.time = time;
    // A range reaching below 0 or above 1 would not fit 16 bits: such weights are clamped.
    key.value = overRange ? static_cast<uint16_t>(Truncated(
                                ((maxWeight - minWeight) * (value * kInv65535) + minWeight) * 65535.0f, 65535.0f))
                          : value;
  }
  // Called after the loop, when all keys have their times and values.
  sub->StartAtZero();
  return sub.release();
}

class ChunkProcessorXPMProgMorphSubMotion : public ChunkProcessor {
 public:
  ChunkProcessorXPMProgMorphSubMotion() : ChunkProcessor(100, 1) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    // Tested before anything is read, so a wrong kind of motion ends the file without a submotion
    // being made.
    PMorphMotion* motion = TheMorphMotion(params);
    if (!motion) {
      MCore::LogError("Importer - chunk 100 belongs to a progressive morph motion file; the file is read no further");
      return false;
    }
    PMorphSubMotion* sub = ReadMorphSubMotion(stream, params, true, GetLogging());
    if (!sub) {
      return false;
    }
    motion->AddSubMotion(sub);
    // Follows AddSubMotion so that the new submotion is already part of the motion when its tracks
    // are extended.
    motion->ExtendTracksToMaxTime();
    return true;
  }
};

class ChunkProcessorXPMProgMorphSubMotions : public ChunkProcessor {
 public:
  ChunkProcessorXPMProgMorphSubMotions() : ChunkProcessor(102, 1) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    PMorphMotion* motion = TheMorphMotion(params);
    if (!motion) {
      MCore::LogError("Importer - chunk 102 belongs to a progressive morph motion file; the file is read no further");
      return false;
    }
    uint8_t raw[4];
    if (!ReadRecord(stream, raw, 4)) {
      return false;
    }
    const uint32_t count = RecordView(raw, Big(params)).U32(0);
    // 24 is the 20-byte submotion header plus at least 4 bytes for the name field.
    if (!Fits(stream, count, 24, "ChunkProcessorXPMProgMorphSubMotions")) {
      return false;
    }
    // The submotions are gathered here first and handed over in one call, so the motion gets a
    // list without gaps even if the loop stops early.
    MCore::Array<PMorphSubMotion*> subs(302);
    subs.Reserve(count);
    bool complete = true;
    for (uint32_t i = 0; i < count && complete; ++i) {
      // Values in this chunk already cover 0..1, so overRange is false and they are copied
      // unchanged; the weight range is then used for the log alone.
      PMorphSubMotion* sub = ReadMorphSubMotion(stream, params, false, GetLogging());
      if (sub) {
        subs.Add(sub);
      } else {
        complete = false;
      }
    }
    // What was read until a damaged submotion is kept, without empty places.
    motion->SetSubMotions(subs);
    motion->ExtendTracksToMaxTime();
    // False still ends the file after a damaged submotion, although the ones before it are now in
    // the motion.
    return complete;
  }
};

}  // namespace morph_chunks

using namespace morph_chunks;

// These functions hand out the processors as plain ChunkProcessor pointers, so callers need no
// definition of the classes above. The object is made with new and passes to the caller.
ChunkProcessor* CreateMorphTargetChunkProcessor() { return new ChunkProcessorXACStdProgMorphTarget(); }
ChunkProcessor* CreateMorphTargetsChunkProcessor() { return new ChunkProcessorXACStdPMorphTargets(); }
ChunkProcessor* CreateMorphSubMotionChunkProcessor() { return new ChunkProcessorXPMProgMorphSubMotion(); }
ChunkProcessor* CreateMorphSubMotionsChunkProcessor() { return new ChunkProcessorXPMProgMorphSubMotions(); }

}  // namespace AnimKit
