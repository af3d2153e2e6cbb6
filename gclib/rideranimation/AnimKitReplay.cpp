#include "gclib/rideranimation/AnimKitReplay.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <mutex>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupObject.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Array.h"
#include "gclib/rideranimation/ActorInstanceCallbacks.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/CachedCast.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"

namespace Replay {

namespace {

const KIV::LogContext& AnimKitReplayLog() {
  static const KIV::LogContext log("/GAME3D/ANIMATION/RIDER/REPLAY");
  return log;
}

bool IsRiderInstance(const AnimKit::ActorInstance* instance) {
  const auto* callback =
      KIV::CachedDynamicCast<const GCLib::ActorInstanceAnimCallbackBase>(instance->GetCustomCallBack());
  return callback != nullptr && callback->GetKind() == GCLib::ActorInstanceAnimCallbackBase::kRiderCallBack;
}

struct NodeValues {
  MCore::Vector3 position;
  MCore::Quaternion rotation;
};

NodeValues NodeAt(const float* values, KIV::uint32 node) {
  const float* v = values + 7 * node;
  NodeValues out;
  out.position.x = v[0];
  out.position.y = v[1];
  out.position.z = v[2];
  out.rotation.x = v[3];
  out.rotation.y = v[4];
  out.rotation.z = v[5];
  out.rotation.w = v[6];
  return out;
}

NodeValues ReadNode(NET::BitStream& stream) {
  constexpr float p = AnimKitReplay::kPositionRange, r = AnimKitReplay::kRotationRange;
  constexpr KIV::uint32 n = AnimKitReplay::kQuantBits;
  float values[7];
  stream.ReadQuantizedFloats(-p, p, n, values, 3);
  stream.ReadQuantizedFloats(-r, r, n, values + 3, 4);
  return NodeAt(values, 0);
}

// A chunk of nodes read as one block of their values: the ranges of its values in the records' order.
constexpr KIV::uint32 kChunkNodes = 32;
constexpr auto kNodeRanges = [] {
  std::array<float, 7 * kChunkNodes> ranges{};
  for (KIV::uint32 k = 0; k < ranges.size(); ++k) {
    ranges[k] = k % 7 < 3 ? AnimKitReplay::kPositionRange : AnimKitReplay::kRotationRange;
  }
  return ranges;
}();
static_assert(AnimKitReplay::kQuantBits == 16);

// `count` (up to a chunk) nodes' values, as ReadNode reads them one after another, where the stream
// is sound and holds them all: true. Else nothing is read: false.
bool ReadNodeChunk(NET::BitStream& stream, float* values, KIV::uint32 count) {
  return stream.ReadQuantized16(kNodeRanges.data(), values, 7 * count);
}

// The nodes the instance has take the values; nodes at or beyond its count are read and dropped.
void ApplyNode(AnimKit::ActorInstance* instance, KIV::uint32 node, const NodeValues& v) {
  if (instance == nullptr || node >= instance->GetTransformData().GetNumNodes()) return;
  instance->SetLocalPosition(node, v.position);
  instance->SetLocalRotation(node, v.rotation);
}

// The node between two frames' values at t.
void ApplyBlend(AnimKit::ActorInstance* instance, KIV::uint32 node, const NodeValues& va, const NodeValues& vb,
                float t) {
  NodeValues v;
  v.position.x = va.position.x + (vb.position.x - va.position.x) * t;
  v.position.y = va.position.y + (vb.position.y - va.position.y) * t;
  v.position.z = va.position.z + (vb.position.z - va.position.z) * t;
  v.rotation = MCore::Quaternion::Slerp(va.rotation, vb.rotation, t);
  ApplyNode(instance, node, v);
}

// The objects of the instance's blend setup in the setup's order (empty without one).
void CollectObjects(AnimKit::ActorInstance* instance, MCore::Array<AnimKit::BlendSetupObject*>& out) {
  AnimKit::BlendSetupInstance* blend = instance != nullptr ? instance->GetBlendSetupInstance() : nullptr;
  AnimKit::BlendSetup* setup = blend != nullptr ? blend->GetBlendSetup() : nullptr;
  if (setup != nullptr) setup->RecursiveCollectObjects(out);
}

}  // namespace

const KIV::uint64& AnimKitReplay::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("AnimKitReplay");
  return s_id;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* AnimKitReplay::GetMetadata() {
  using R = AnimKitReplay;
  return DescribeClass<R, 3>({"Replay::AnimKitReplay", RawDataReplay::GetMetadata(), GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.AddGetter<GUInt64, R>("AnimKitReplayClassID", &R::GetClassID);
                               p.Add<GBool>("TransformationOnly", offsetof(R, TransformationOnly), sizeof(GBool));
                               p.Add<GBool>("BlendTreeOnly", offsetof(R, BlendTreeOnly), sizeof(GBool));
                             });
}
#pragma GCC diagnostic pop

// ---- writing ----

void AnimKitReplay::WriteRaw(NET::BitStream& stream) {
  std::lock_guard<std::recursive_mutex> lock(GCLib::GetAnimationLock());
  AnimKit::ActorManager* actors = AnimKit::GetActorManager();
  if (actors == nullptr) {
    stream.WriteBit(false);
    return;
  }
  stream.WriteBit(true);
  const KIV::uint32 count = actors->GetNumActorInstances();
  stream.WriteUIntBits(count, 0);
  int riders = 0;
  const AnimKit::ActorInstance* first = nullptr;
  for (KIV::uint32 i = 0; i < count; ++i) {
    AnimKit::ActorInstance* instance = actors->GetActorInstance(i);
    const bool recorded = instance != nullptr && IsRiderInstance(instance) && riders < kMaxRecordedRiders;
    stream.WriteBit(recorded);
    if (!recorded) continue;
    if (first == nullptr) first = instance;
    ++riders;
    WriteInstance(stream, *instance);
  }
  if (first != nullptr && !m_bWriteLogged) {
    // The node count of a recorded rider: instance 0 may be another kind of actor.
    m_bWriteLogged = true;
    AnimKitReplayLog().Info("the riders' animation is recorded: %d of %u actor instances, %u nodes each", riders,
                            static_cast<unsigned>(count), static_cast<unsigned>(first->GetTransformData().GetNumNodes()));
  }
}

void AnimKitReplay::WriteInstance(NET::BitStream& stream, AnimKit::ActorInstance& instance) {
  const KIV::uint32 nodes = instance.GetTransformData().GetNumNodes();
  stream.WriteUIntBits(instance.GetID(), 0);
  stream.WriteUIntBits(nodes, 0);
  // A 16-bit step is two whole bytes, lowest first: the steps' own bytes in memory on this
  // little-endian build. The nodes' steps are gathered and written in blocks.
  // A block's values are quantized together, each over its own range.
  static_assert(kQuantBits == 16 && std::endian::native == std::endian::little);
  constexpr KIV::uint32 kBlockNodes = 32;
  static constexpr auto kRanges = [] {
    std::array<float, 7 * kBlockNodes> ranges{};
    for (KIV::uint32 k = 0; k < ranges.size(); ++k) ranges[k] = k % 7 < 3 ? kPositionRange : kRotationRange;
    return ranges;
  }();
  float values[7 * kBlockNodes];
  KIV::uint16 steps[7 * kBlockNodes];
  KIV::uint32 gathered = 0;
  auto writeBlock = [&] {
    NET::BitStream::Quantize16(values, kRanges.data(), steps, gathered);
    stream.WriteBytes(steps, gathered * 2);
    gathered = 0;
  };
  for (KIV::uint32 n = 0; n < nodes; ++n) {
    const AnimKit::Transform& t = instance.GetLocalTransform(n);
    float* node = values + gathered;
    node[0] = t.position.x;
    node[1] = t.position.y;
    node[2] = t.position.z;
    node[3] = t.rotation.x;
    node[4] = t.rotation.y;
    node[5] = t.rotation.z;
    node[6] = t.rotation.w;
    gathered += 7;
    if (gathered == 7 * kBlockNodes) writeBlock();
  }
  if (gathered != 0) writeBlock();
  if (!TransformationOnly) WriteUniqueData(stream, instance);
}

void AnimKitReplay::WriteUniqueData(NET::BitStream& stream, AnimKit::ActorInstance& instance) {
  MCore::Array<AnimKit::BlendSetupObject*> objects;
  CollectObjects(&instance, objects);
  AnimKit::BlendSetupInstance* blend = instance.GetBlendSetupInstance();
  size_t largest = 0;
  std::vector<KIV::uint32> sizes(objects.GetLength(), 0);
  for (KIV::uint32 i = 0; i < objects.GetLength(); ++i) {
    const AnimKit::BlendSetupUniqueData* data = blend != nullptr ? blend->GetUniqueData(objects[i]) : nullptr;
    sizes[i] = data != nullptr ? data->Save(blend, nullptr) : 0;
    largest = std::max<size_t>(largest, sizes[i]);
  }
  if (m_buffer.size() < largest) m_buffer.resize(largest);
  for (KIV::uint32 i = 0; i < objects.GetLength(); ++i) {
    if (sizes[i] == 0) continue;
    const KIV::uint32 written = blend->GetUniqueData(objects[i])->Save(blend, m_buffer.data());
    stream.WriteRaw32(i + 1);
    stream.WriteRaw32(written);
    stream.WriteBytes(m_buffer.data(), written);
  }
  stream.WriteRaw32(0);
}

// ---- reading ----

AnimKit::ActorInstance* AnimKitReplay::PrepareInstance(KIV::uint32 id) {
  AnimKit::ActorManager* actors = AnimKit::GetActorManager();
  AnimKit::ActorInstance* instance = actors != nullptr ? actors->FindActorInstanceByID(id) : nullptr;
  if (instance != nullptr) ++m_iPosed;
  if (instance != nullptr && !TransformationOnly) {
    if (AnimKit::BlendSetupInstance* blend = instance->GetBlendSetupInstance()) blend->Evaluate();
  }
  return instance;
}

void AnimKitReplay::ReadRaw(NET::BitStream& stream, bool) {
  if (!stream.ReadBit()) return;
  std::lock_guard<std::recursive_mutex> lock(GCLib::GetAnimationLock());
  m_iPosed = 0;
  const KIV::uint32 count = stream.ReadUIntBits(0);
  // Each record takes at least its present bit: a count beyond the stream ends at its end.
  for (KIV::uint32 i = 0; i < count && !stream.HasFailed() && stream.GetRemainingBits() > 0; ++i) ReadInstance(stream);
  NoteFrameRead("read back");
}

void AnimKitReplay::NoteFrameRead(const char* how) {
  if ((m_uFramesRead++ % 60u) != 0u) return;
  AnimKitReplayLog().Info("the riders' animation %s: %d rider(s) posed from the frame's records", how, m_iPosed);
}

void AnimKitReplay::ReadInstance(NET::BitStream& stream) {
  if (stream.ReadBit()) ReadPresentInstance(stream);
}

void AnimKitReplay::ReadPresentInstance(NET::BitStream& stream) {
  const KIV::uint32 id = stream.ReadUIntBits(0);
  const KIV::uint32 nodes = stream.ReadUIntBits(0);
  AnimKit::ActorInstance* instance = stream.HasFailed() ? nullptr : PrepareInstance(id);
  ReadNodes(stream, instance, nodes);
  if (!TransformationOnly) ReadUniqueData(stream, instance);
}

void AnimKitReplay::ReadNodes(NET::BitStream& stream, AnimKit::ActorInstance* instance, KIV::uint32 nodes) {
  // Whole chunks while the stream holds them, the rest node by node (where it may fail).
  float values[7 * kChunkNodes];
  KIV::uint32 n = 0;
  while (n < nodes) {
    const KIV::uint32 count = std::min(nodes - n, kChunkNodes);
    if (!ReadNodeChunk(stream, values, count)) break;
    for (KIV::uint32 k = 0; k < count; ++k) ApplyNode(instance, n + k, NodeAt(values, k));
    n += count;
  }
  for (; n < nodes && !stream.HasFailed(); ++n) {
    const NodeValues v = ReadNode(stream);
    if (!stream.HasFailed()) ApplyNode(instance, n, v);
  }
}

void AnimKitReplay::ReadUniqueData(NET::BitStream& stream, AnimKit::ActorInstance* instance) {
  MCore::Array<AnimKit::BlendSetupObject*> objects;
  CollectObjects(instance, objects);
  AnimKit::BlendSetupInstance* blend = instance != nullptr ? instance->GetBlendSetupInstance() : nullptr;
  while (!stream.HasFailed()) {
    const KIV::uint32 identity = stream.ReadUInt32();
    if (identity == 0 || stream.HasFailed()) return;
    const KIV::uint32 length = stream.ReadUInt32();
    // A length beyond the bytes left ends the frame: nothing is allocated for it.
    if (stream.HasFailed() || length > stream.GetRemainingBits() / 8) {
      while (!stream.HasFailed()) stream.ReadUInt32();  // to the end: the stream fails there
      return;
    }
    if (m_buffer.size() < length) m_buffer.resize(length);
    if (!stream.ReadBytes(m_buffer.data(), length)) return;
    // Unknown identities, and records of another length than the object's saved size, are skipped.
    if (blend == nullptr || identity > objects.GetLength()) continue;
    AnimKit::BlendSetupUniqueData* data = blend->GetUniqueData(objects[identity - 1]);
    if (data == nullptr || data->Save(blend, nullptr) != length) continue;
    data->Load(blend, m_buffer.data());
  }
}

void AnimKitReplay::InterpolateRaw(NET::BitStream& a, NET::BitStream& b, float t, bool) {
  m_iPosed = 0;
  ReadInterpolated(a, b, t);
  NoteFrameRead("interpolated");
}

const AnimKitReplay::DecodedFrame* AnimKitReplay::Decoded(const NET::BitStream& stream, const DecodedFrame* keep) {
  const KIV::uint8* data = stream.GetData();
  const KIV::uint32 size = stream.GetByteLength();
  // A frame as playback stores it: whole bytes, not yet read. A stream ending inside a byte could hold
  // bits past its end.
  if (data == nullptr || stream.HasFailed() || stream.GetPosition() != 0 ||
      KIV::uint64(size) * 8 != stream.GetLength()) {
    return nullptr;
  }
  DecodedFrame* slot = nullptr;
  for (DecodedFrame& frame : m_decoded) {
    if (frame.valid && frame.bytes.size() == size && std::memcmp(frame.bytes.data(), data, size) == 0) {
      frame.used = ++m_uDecodeClock;
      return &frame;
    }
    if (&frame != keep && (slot == nullptr || frame.used < slot->used)) slot = &frame;
  }
  DecodedFrame& frame = *slot;
  frame.valid = false;
  frame.records.clear();
  frame.values.clear();
  NET::BitStream s = NET::BitStream::BitStreamOnBuffer(data, size);
  frame.has = s.ReadBit();
  if (frame.has) {
    const KIV::uint32 count = s.ReadUIntBits(0);
    // Only frames whose every record is whole: a cut one is read as the stream reading has it.
    for (KIV::uint32 i = 0; i < count; ++i) {
      if (s.HasFailed() || s.GetRemainingBits() == 0) return nullptr;
      DecodedFrame::Record record;
      record.present = s.ReadBit();
      if (record.present) {
        record.id = s.ReadUIntBits(0);
        record.nodes = s.ReadUIntBits(0);
        if (s.HasFailed() || record.nodes > s.GetRemainingBits() / (7 * 16)) return nullptr;
        record.first = static_cast<KIV::uint32>(frame.values.size());
        frame.values.resize(frame.values.size() + 7 * size_t(record.nodes));
        for (KIV::uint32 n = 0; n < record.nodes; n += kChunkNodes) {
          const KIV::uint32 chunk = std::min(record.nodes - n, kChunkNodes);
          if (!ReadNodeChunk(s, frame.values.data() + record.first + 7 * n, chunk)) return nullptr;
        }
      }
      frame.records.push_back(record);
    }
  }
  if (s.HasFailed()) return nullptr;
  frame.end = s.GetPosition();
  frame.bytes.assign(data, data + size);
  frame.valid = true;
  frame.used = ++m_uDecodeClock;
  return &frame;
}

bool AnimKitReplay::BlendDecoded(const DecodedFrame& a, const DecodedFrame& b, float t) {
  if (!a.has && !b.has) return true;
  if (a.has != b.has || a.records.size() != b.records.size()) return false;
  // A record of one frame alone is applied as it stands.
  auto applyWhole = [this](const DecodedFrame& frame, const DecodedFrame::Record& record) {
    AnimKit::ActorInstance* instance = PrepareInstance(record.id);
    const float* values = frame.values.data() + record.first;
    for (KIV::uint32 n = 0; n < record.nodes; ++n) ApplyNode(instance, n, NodeAt(values, n));
  };
  for (size_t i = 0; i < a.records.size(); ++i) {
    const DecodedFrame::Record& ra = a.records[i];
    const DecodedFrame::Record& rb = b.records[i];
    if (!ra.present || !rb.present) {
      if (ra.present || rb.present) applyWhole(ra.present ? a : b, ra.present ? ra : rb);
      continue;
    }
    AnimKit::ActorInstance* instance = PrepareInstance(ra.id);
    const float* va = a.values.data() + ra.first;
    const float* vb = b.values.data() + rb.first;
    const KIV::uint32 common = std::min(ra.nodes, rb.nodes);
    for (KIV::uint32 n = 0; n < common; ++n) ApplyBlend(instance, n, NodeAt(va, n), NodeAt(vb, n), t);
  }
  return true;
}

void AnimKitReplay::ReadInterpolated(NET::BitStream& a, NET::BitStream& b, float t) {
  std::lock_guard<std::recursive_mutex> lock(GCLib::GetAnimationLock());
  if (TransformationOnly) {
    const DecodedFrame* decodedA = Decoded(a, nullptr);
    const DecodedFrame* decodedB = decodedA != nullptr ? Decoded(b, decodedA) : nullptr;
    if (decodedB != nullptr && BlendDecoded(*decodedA, *decodedB, t)) {
      a.SetPosition(decodedA->end);
      b.SetPosition(decodedB->end);
      return;
    }
  }
  const bool hasA = a.ReadBit();
  const bool hasB = b.ReadBit();
  if (!hasA && !hasB) return;
  if (hasA != hasB) {
    NET::BitStream& only = hasA ? a : b;
    const KIV::uint32 count = only.ReadUIntBits(0);
    for (KIV::uint32 i = 0; i < count && !only.HasFailed() && only.GetRemainingBits() > 0; ++i) ReadInstance(only);
    return;
  }
  const KIV::uint32 countA = a.ReadUIntBits(0);
  const KIV::uint32 countB = b.ReadUIntBits(0);
  if (countA != countB) {
    for (KIV::uint32 i = 0; i < countA && !a.HasFailed() && a.GetRemainingBits() > 0; ++i) ReadInstance(a);
    for (KIV::uint32 i = 0; i < countB && !b.HasFailed() && b.GetRemainingBits() > 0; ++i) ReadInstance(b);
    return;
  }
  for (KIV::uint32 i = 0; i < countA && !a.HasFailed() && !b.HasFailed() && a.GetRemainingBits() > 0; ++i) {
    const bool presentA = a.ReadBit();
    const bool presentB = b.ReadBit();
    if (!presentA) {
      // B's record alone: applied as it stands (its present bit is read).
      if (presentB) ReadPresentInstance(b);
      continue;
    }
    const KIV::uint32 id = a.ReadUIntBits(0);
    const KIV::uint32 nodes = a.ReadUIntBits(0);
    if (!presentB) {
      // A's record alone: applied as it stands.
      AnimKit::ActorInstance* instance = a.HasFailed() ? nullptr : PrepareInstance(id);
      ReadNodes(a, instance, nodes);
      if (!TransformationOnly) ReadUniqueData(a, instance);
      continue;
    }
    b.ReadUIntBits(0);  // B's id and node count are not used
    const KIV::uint32 nodesB = b.ReadUIntBits(0);
    AnimKit::ActorInstance* instance = a.HasFailed() ? nullptr : PrepareInstance(id);
    const KIV::uint32 common = std::min(nodes, nodesB);
    auto blend = [&](KIV::uint32 n, const NodeValues& va, const NodeValues& vb) { ApplyBlend(instance, n, va, vb, t); };
    // Whole chunks while both streams hold them (A's read first, B's only where A's was), the rest
    // node by node, A's node then B's, as far as both streams stay sound.
    float valuesA[7 * kChunkNodes];
    float valuesB[7 * kChunkNodes];
    KIV::uint32 n = 0;
    while (n < common) {
      const KIV::uint32 count = std::min(common - n, kChunkNodes);
      if (b.HasFailed() || b.GetRemainingBits() < 7 * 16 * count) break;
      if (!ReadNodeChunk(a, valuesA, count)) break;
      ReadNodeChunk(b, valuesB, count);  // holds it: checked above
      for (KIV::uint32 k = 0; k < count; ++k) blend(n + k, NodeAt(valuesA, k), NodeAt(valuesB, k));
      n += count;
    }
    for (; n < common && !a.HasFailed() && !b.HasFailed(); ++n) {
      const NodeValues va = ReadNode(a);
      const NodeValues vb = ReadNode(b);
      if (a.HasFailed() || b.HasFailed()) break;
      blend(n, va, vb);
    }
    // Node counts that differ leave the longer record's extra nodes: read and dropped.
    for (KIV::uint32 n = common; n < nodes && !a.HasFailed(); ++n) ReadNode(a);
    for (KIV::uint32 n = common; n < nodesB && !b.HasFailed(); ++n) ReadNode(b);
    if (!TransformationOnly) {
      ReadUniqueData(b, instance);
      ReadUniqueData(a, instance);
    }
  }
}

}  // namespace Replay

// Start-up object: the replay settings name the class before any frame is recorded.
extern KIV::Metadata::Class* g_pAnimKitReplayMetadata;
KIV::Metadata::Class* g_pAnimKitReplayMetadata = Replay::AnimKitReplay::GetMetadata();
