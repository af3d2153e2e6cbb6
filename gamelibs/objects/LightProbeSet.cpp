/*
 * Loads a baked set of light points from a versioned stream and, for a given position, blends the
 * ambient colours stored at nearby points. Points, probes and ambient records share one index, so
 * a point found by the tree also selects its probe and its record. The type registry creates,
 * reads and destroys sets through the free functions at the top. Read replaces the content and
 * restores the default scales, so the setters belong after it. UpdateProbes then weights the
 * tree's hits by distance and applies scale, bias and the optional square root, in that order.
 */
#include "gamelibs/objects/LightProbeSet.h"

#include <cmath>
#include <new>
#include <vector>

#include "kiv/core/Allocator.h"

namespace {

KIV::uint32 TypeIdOf() { return LightProbeSet::kTypeId; }

// The set is built by placement new in a block of the engine allocator, so it must be ended by
// DestroySet and not by a plain delete.
void* CreateSet() {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(LightProbeSet), "", 0, "", KIV::kAllocObject);
  return block != nullptr ? new (block) LightProbeSet() : nullptr;
}

void DestroySet(void* object) {
  if (object == nullptr) return;
  LightProbeSet* set = static_cast<LightProbeSet*>(object);
  set->Clear();
  // Placement new needs this explicit destructor call. It runs Clear a second time, which is
  // harmless because the tree pointer is null by then.
  set->~LightProbeSet();
  KIV::IAllocator::Instance()->Free(object, "", 0, "", KIV::kAllocObject);
}

KIV::TypeReadResult ReadSet(void* object, KIV::ArchiveStream& stream, KIV::uint32 version) {
  if (object == nullptr) return KIV::TypeReadResult{false, LightProbeSet::kTypeId};
  return static_cast<LightProbeSet*>(object)->Read(stream, version);
}

void Copy3(float* to, const float* from) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

}  // namespace

// The scale and bias arrays have no initialisers of their own and get their first values from
// Reset.
LightProbeSet::LightProbeSet() { Reset(); }

LightProbeSet::~LightProbeSet() { Clear(); }

bool LightProbeSet::RegisterType() {
  KIV::TypeRegistryEntry entry;
  entry.typeId = kTypeId;
  entry.version = kVersion;
  entry.getTypeId = &TypeIdOf;
  entry.create = &CreateSet;
  entry.destroy = &DestroySet;
  entry.read = &ReadSet;
  return KIV::TypeRegistry::Instance().Register(entry);
}

// Empties the content and also returns scales to 1, biases to 0 and the square root to off. The
// results of the last update stay.
void LightProbeSet::Reset() {
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 3; ++c) {
      m_ambientScales[i][c] = 1.0f;
      m_ambientBiases[i][c] = 0.0f;
    }
    m_lightsScale[i] = 1.0f;
    m_probesScale[i] = 1.0f;
  }
  m_points.Clear();
  m_probes.Clear();
  m_ambient.Clear();
  delete m_tree;
  m_tree = nullptr;
  m_squareRootOutput = 0;
}

// Unlike Reset, this leaves scales, biases and the square root switch alone, and it drops the
// results of the last update too.
void LightProbeSet::Clear() {
  delete m_tree;
  m_tree = nullptr;
  m_points.Free();
  m_probes.Free();
  m_ambient.Free();
  m_found.Free();
  m_weights.Free();
}

KIV::TypeReadResult LightProbeSet::Read(KIV::ArchiveStream& stream, KIV::uint32 version) {
  const KIV::TypeReadResult failed{false, kTypeId};
  if (version != kVersion) return failed;
  // Everything is read aside first: a refused stream must leave the set untouched.
  KIV::uint32 pointCount = 0;
  // A point takes 12 bytes, three floats. Dividing the remaining size cannot overflow as
  // multiplying the count could: with 36 bytes left, a count of 4 exceeds 3 and is refused before
  // any memory is reserved for it.
  if (!stream.ReadU32(pointCount) || pointCount > stream.GetRemaining() / 12) return failed;
  std::vector<KIV::GVector3> points(pointCount);
  for (KIV::GVector3& p : points) {
    if (!stream.ReadFloat(p.x) || !stream.ReadFloat(p.y) || !stream.ReadFloat(p.z)) return failed;
  }
  KIV::uint32 probeCount = 0;
  if (!stream.ReadU32(probeCount) || probeCount > stream.GetRemaining() / KIV::SHLightProbe::kStreamSize) return failed;
  // UpdateProbes indexes probes with point indices, so a partial list would be read past its end.
  // The same holds for the records below.
  if (probeCount != 0 && probeCount != pointCount) return failed;
  std::vector<KIV::SHLightProbe> probes(probeCount);
  for (KIV::SHLightProbe& probe : probes) {
    if (!probe.Read(stream)) return failed;
  }
  KIV::uint32 recordCount = 0;
  if (!stream.ReadU32(recordCount) || recordCount > stream.GetRemaining() / sizeof(AmbientRecord)) return failed;
  if (recordCount != 0 && recordCount != pointCount) return failed;
  std::vector<AmbientRecord> records(recordCount);
  for (AmbientRecord& record : records) {
    if (!stream.ReadBytes(record.rgb, sizeof record.rgb)) return failed;
  }

  Reset();
  if (!m_points.Reserve(static_cast<int>(pointCount)) || !m_probes.Reserve(static_cast<int>(probeCount)) ||
      !m_ambient.Reserve(static_cast<int>(recordCount))) {
    // The old content is already gone here, so a failed reservation leaves an empty set with
    // default scales.
    Reset();
    return failed;
  }
  for (const auto& p : points) m_points.PushBack(p);
  for (const auto& p : probes) m_probes.PushBack(p);
  for (const auto& r : records) m_ambient.PushBack(r);
  BuildTree();
  return KIV::TypeReadResult{true, kTypeId};
}

// Without memory for the tree the pointer stays null, and the next UpdateProbes tries again.
void LightProbeSet::BuildTree() {
  delete m_tree;
  m_tree = new (std::nothrow) KIV::PointTree();
  if (m_tree == nullptr) return;
  std::vector<float> xyz;
  xyz.reserve(static_cast<size_t>(m_points.Count()) * 3);
  // The coordinates are packed in the order of m_points, because the indices the tree returns are
  // used directly on that array.
  for (const KIV::GVector3& p : m_points) {
    xyz.push_back(p.x);
    xyz.push_back(p.y);
    xyz.push_back(p.z);
  }
  m_tree->Init(xyz.data(), static_cast<KIV::uint32>(m_points.Count()), 10, 10);
}

void LightProbeSet::SetIntensityScales(const float* lights, const float* probes) {
  Copy3(m_lightsScale, lights);
  Copy3(m_probesScale, probes);
}

void LightProbeSet::SetAmbientScales(const float* first, const float* second, const float* third) {
  Copy3(m_ambientScales[0], first);
  Copy3(m_ambientScales[1], second);
  Copy3(m_ambientScales[2], third);
}

void LightProbeSet::SetAmbientBiases(const float* first, const float* second, const float* third) {
  Copy3(m_ambientBiases[0], first);
  Copy3(m_ambientBiases[1], second);
  Copy3(m_ambientBiases[2], third);
}

// Direction 2 takes the first triple, direction 3 the second, the others the third.
const float* LightProbeSet::ScaleOf(int direction) const {
  return m_ambientScales[direction == 2 ? 0 : direction == 3 ? 1 : 2];
}

const float* LightProbeSet::BiasOf(int direction) const {
  return m_ambientBiases[direction == 2 ? 0 : direction == 3 ? 1 : 2];
}

// Once the set has points and a tree, ambientOut is written without a check and must hold six
// vectors.
void LightProbeSet::UpdateProbes(KIV::SHLighting* lighting, const KIV::GVector3& position, KIV::GVector4* ambientOut) {
  if (m_points.IsEmpty()) return;
  if (m_tree == nullptr) BuildTree();
  if (m_tree == nullptr) return;
  m_found.Clear();
  m_weights.Clear();
  const float p[3] = {position.x, position.y, position.z};
  // The search region is a cube, not a sphere: for x = 100 it spans 85 to 115, and a point in a
  // corner can be about 26 units away.
  const float lo[3] = {p[0] - kSearchExtent, p[1] - kSearchExtent, p[2] - kSearchExtent};
  const float hi[3] = {p[0] + kSearchExtent, p[1] + kSearchExtent, p[2] + kSearchExtent};
  std::vector<KIV::uint32> found;
  m_tree->Find(lo, hi, found);
  const bool hasRecords = !m_ambient.IsEmpty();
  int chosen = -1;
  for (int k = 0; k < 6; ++k) ambientOut[k].Set(0, 0, 0, 0);

  if (!found.empty()) {
    std::vector<float> distances;
    float largest = 0.0f;
    int nearest = 0;
    for (size_t i = 0; i < found.size(); ++i) {
      const KIV::GVector3& q = m_points[static_cast<int>(found[i])];
      const float dx = q.x - p[0], dy = q.y - p[1], dz = q.z - p[2];
      distances.push_back(std::sqrt(dx * dx + dy * dy + dz * dz));
      if (distances[i] > largest) largest = distances[i];
      if (distances[i] < distances[static_cast<size_t>(nearest)]) nearest = static_cast<int>(i);
    }
    // A single hit keeps weight 1. The formula below would give it 1 - d/d = 0.
    std::vector<float> weights(found.size(), 1.0f);
    if (found.size() > 1) {
      float sum = 0.0f;
      for (size_t i = 0; i < found.size(); ++i) {
        // The farthest point always gets 0. Distances 2, 5 and 10 give 0.8, 0.5 and 0, which the
        // sum of 1.3 turns into about 0.62, 0.38 and 0.
        weights[i] = largest > 0.0f ? 1.0f - distances[i] / largest : 0.0f;
        sum += weights[i];
      }
      // Points all at one distance leave nothing to tell apart: they share the weight.
      for (float& w : weights) w = sum > 0.0f ? w / sum : 1.0f / static_cast<float>(found.size());
    }
    for (size_t i = 0; i < found.size(); ++i) {
      m_found.PushBack(found[i]);
      m_weights.PushBack(weights[i]);
    }
    // Colours are blended over all hits, but the probe comes from the nearest point alone. Among
    // equal distances the first hit wins.
    chosen = static_cast<int>(found[static_cast<size_t>(nearest)]);
    if (hasRecords) {
      for (int k = 0; k < 6; ++k) {
        float rgb[3] = {0, 0, 0};
        for (size_t i = 0; i < found.size(); ++i) {
          const AmbientRecord& record = m_ambient[static_cast<int>(found[i])];
          for (int c = 0; c < 3; ++c) rgb[c] += weights[i] * (static_cast<float>(record.rgb[k][c]) / 255.0f);
        }
        ambientOut[k].Set(rgb[0], rgb[1], rgb[2], 0.0f);
      }
    }
  } else {
    // With nothing in the box, the nearest point at any distance supplies its colours unblended,
    // and the found and weight lists stay empty.
    chosen = m_tree->FindNearest(p);
    if (chosen < 0) return;
    if (hasRecords) {
      const AmbientRecord& record = m_ambient[chosen];
      for (int k = 0; k < 6; ++k) {
        ambientOut[k].Set(record.rgb[k][0] / 255.0f, record.rgb[k][1] / 255.0f, record.rgb[k][2] / 255.0f, 0.0f);
      }
    }
  }

  // The intensity scales are passed on only together with a probe, so a set without probes leaves
  // the lighting target untouched.
  if (!m_probes.IsEmpty() && lighting != nullptr && chosen >= 0) {
    lighting->AddSHLight(m_probes[chosen]);
    lighting->SetLightsIntensityScaleRGB(m_lightsScale);
    lighting->SetLightProbesIntensityScaleRGB(m_probesScale);
  }
  // Without records the colours stay at zero, and no bias is added to them.
  if (hasRecords) {
    for (int k = 0; k < 6; ++k) {
      const float* scale = ScaleOf(k);
      const float* bias = BiasOf(k);
      ambientOut[k].x = ambientOut[k].x * scale[0] + bias[0];
      ambientOut[k].y = ambientOut[k].y * scale[1] + bias[1];
      ambientOut[k].z = ambientOut[k].z * scale[2] + bias[2];
    }
  }
  // The root comes last: a stored byte of 51 is 0.2, scale 2 and bias 0.1 make it 0.5, and the
  // root gives about 0.71.
  if (m_squareRootOutput != 0) {
    for (int k = 0; k < 6; ++k) {
      ambientOut[k].x = std::sqrt(ambientOut[k].x);
      ambientOut[k].y = std::sqrt(ambientOut[k].y);
      ambientOut[k].z = std::sqrt(ambientOut[k].z);
    }
  }
}

void WriteLightProbeStream(const KIV::CGrowableArray<KIV::GVector3>& points,
                           const KIV::CGrowableArray<KIV::SHLightProbe>& probes,
                           const KIV::CGrowableArray<LightProbeSet::AmbientRecord>& records, std::vector<KIV::uint8>& out) {
  // The order and the counts must match Read. The version is not written, since Read gets it as an
  // argument. Two points, no probes and two records take 4 + 24 + 4 + 4 + 36 = 72 bytes.
  KIV::ArchiveStream::AppendU32(out, static_cast<KIV::uint32>(points.Count()));
  for (const KIV::GVector3& p : points) {
    KIV::ArchiveStream::AppendFloat(out, p.x);
    KIV::ArchiveStream::AppendFloat(out, p.y);
    KIV::ArchiveStream::AppendFloat(out, p.z);
  }
  KIV::ArchiveStream::AppendU32(out, static_cast<KIV::uint32>(probes.Count()));
  for (const KIV::SHLightProbe& probe : probes) probe.Write(out);
  KIV::ArchiveStream::AppendU32(out, static_cast<KIV::uint32>(records.Count()));
  for (const LightProbeSet::AmbientRecord& r : records) out.insert(out.end(), &r.rgb[0][0], &r.rgb[0][0] + 18);
}
