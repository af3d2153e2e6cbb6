#include "animation/recorder/Recorder.h"

#include <cmath>
#include <cstdio>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Log.h"

namespace AnimKit {
namespace {

void AddPosition(Recorder::TrackPair& pair, float time, const MCore::Vector3& p) {
  const uint32_t n = pair.positions.GetNumKeys();
  if (n > 0 && (pair.positions.GetKey(n - 1).value - p).SquareLength() <= 1e-4f) {
    return;
  }
  pair.positions.Append(time, p);
}

bool RotationsClose(const MCore::Quaternion& a, const MCore::Quaternion& b) {
  MCore::Vector3 axisA;
  MCore::Vector3 axisB;
  float angleA;
  float angleB;
  a.ToAxisAngle(axisA, angleA);
  b.ToAxisAngle(axisB, angleB);
  return std::fabs(angleA - angleB) <= 1e-4f && std::fabs(axisA.x - axisB.x) <= 1e-4f &&
         std::fabs(axisA.y - axisB.y) <= 1e-4f && std::fabs(axisA.z - axisB.z) <= 1e-4f;
}

void AddRotation(Recorder::TrackPair& pair, float time, const MCore::Quaternion& q) {
  const uint32_t n = pair.rotations.GetNumKeys();
  if (n > 0 && RotationsClose(q, pair.rotations.GetKey(n - 1).value.ToQuaternion())) {
    return;
  }
  pair.rotations.Append(time, CompressedQuaternion::FromQuaternion(q));
}

// The recorded value at a time: interpolated inside the keys, the last key outside them, the
// defaults for an empty track.
Transform Sample(const Recorder::TrackPair& pair, float time) {
  MCore::Vector3 position;
  pair.positions.Sample(time, position);
  return Transform(position, pair.rotations.Sample(time));
}

template <typename T>
uint64_t ArrayBytes(const MCore::Array<T>& a) {
  return sizeof(MCore::Array<T>) + static_cast<uint64_t>(a.GetMaxLength()) * sizeof(T);
}

uint64_t PairBytes(const Recorder::TrackPair& pair) {
  return sizeof(Recorder::TrackPair) + static_cast<uint64_t>(pair.positions.GetCapacity()) * sizeof(Key<MCore::Vector3>) +
         static_cast<uint64_t>(pair.rotations.GetCapacity()) * sizeof(Key<CompressedQuaternion>);
}

}  // namespace

Recorder* GetRecorder() {
  const AnimKitManager* kit = GetAnimKitManager();
  return kit ? kit->GetRecorder() : nullptr;
}

Recorder::Recorder() = default;

Recorder::~Recorder() { Clear(); }

void Recorder::Clear() {
  m_recording = false;
  m_playMode = false;
  m_advancePlayback = true;
  m_recordingTime = 0.0f;
  m_lastSampleTime = 0.0f;
  m_playbackTime = 0.0f;
  m_instances.Free();
  for (InstanceRecord* r : m_records) {
    delete r;
  }
  m_records.Free();
}

void Recorder::StartRecording(const RecordSettings& settings) {
  Clear();
  m_settings = settings;
  m_recording = true;
  if (settings.actorInstances.IsEmpty()) {
    const ActorManager* manager = GetActorManager();
    for (uint32_t i = 0; manager && i < manager->GetNumActorInstances(); ++i) {
      ActorInstance* instance = manager->GetActorInstance(i);
      m_instances.Add(instance);
      if (!settings.recordTransforms) {
        continue;
      }
      // Shared arrays would record another instance's pose; the recording goes on regardless.
      const uint32_t owned = instance->GetTransformData().GetOwnershipFlags();
      const bool globals = (owned & TransformData::OWN_GLOBAL_MATRICES) != 0;
      const bool locals = (owned & TransformData::OWN_LOCAL_TRANSFORMS) != 0;
      const int id = static_cast<int>(instance->GetID());
      if (!globals && !locals) {
        MCore::LogWarning(
            "AnimKit::Recorder::StartRecording() - We cannot record transformations safely for actor instance with ID %d, "
            "because it has no unique world space matrices or local space transforms! Check the "
            "ActorManager::CreateInstance clone flags!",
            id);
      } else if (!globals && settings.recordInWorldSpace) {
        MCore::LogWarning(
            "AnimKit::Recorder::StartRecording() - We cannot record transformations safely for actor instance with ID %d, "
            "because it has no unique world space matrices! Check the ActorManager::CreateInstance clone flags!",
            id);
      } else if (!locals && !settings.recordInWorldSpace) {
        MCore::LogWarning(
            "AnimKit::Recorder::StartRecording() - We cannot record transformations safely for actor instance with ID %d "
            "using local space transforms, because it has no unique local space transforms! Check the "
            "ActorManager::CreateInstance clone flags!",
            id);
      }
    }
  } else {
    m_instances.CopyFrom(settings.actorInstances);
    m_instances.SetMemoryCategory(1);
  }
  for (ActorInstance* instance : m_instances) {
    auto* record = new InstanceRecord();
    record->instance = instance;
    if (settings.recordTransforms) {
      record->nodes.Resize(instance->GetActor()->GetNumNodes());
      for (TrackPair& pair : record->nodes) {
        pair.positions.Reserve(settings.numPreAllocTransformKeys);
        pair.rotations.Reserve(settings.numPreAllocTransformKeys);
      }
    }
    m_records.Add(record);
  }
  // Blend-setup records join here once the kit has a blend-setup manager to list their instances.
  RecordCurrentFrame();
}

void Recorder::Update(float dt) {
  if (m_playMode && m_advancePlayback) {
    m_playbackTime += dt;
  }
  if (!m_recording) {
    return;
  }
  m_recordingTime += dt;
  // A rate of 0 would never sample; it samples every frame instead.
  const float interval = m_settings.sampleRate ? 1.0f / static_cast<float>(m_settings.sampleRate) : 0.0f;
  if (m_recordingTime - m_lastSampleTime >= interval) {
    RecordCurrentFrame();
  }
}

void Recorder::RecordCurrentFrame() {
  if (m_settings.recordTransforms) {
    SampleTransforms();
  }
  SamplePlacement();
  m_lastSampleTime = m_recordingTime;
}

void Recorder::SampleTransforms() {
  for (InstanceRecord* record : m_records) {
    ActorInstance* instance = record->instance;
    const Actor* actor = instance->GetActor();
    const bool useLocals =
        (instance->GetTransformData().GetOwnershipFlags() & TransformData::OWN_LOCAL_TRANSFORMS) && !m_settings.recordInWorldSpace;
    const uint32_t count = record->nodes.GetLength() < actor->GetNumNodes() ? record->nodes.GetLength() : actor->GetNumNodes();
    for (uint32_t n = 0; n < count; ++n) {
      MCore::Vector3 position;
      MCore::Quaternion rotation;
      if (useLocals) {
        const Transform& t = instance->GetLocalTransform(n);
        position = t.position;
        rotation = t.rotation;
      } else {
        const int32_t parent = actor->GetNode(n)->GetParentIndex();
        const MCore::Matrix& reference =
            parent < 0 ? instance->GetWorldMatrix() : instance->GetGlobalMatrix(static_cast<uint32_t>(parent));
        const MCore::Matrix local = instance->GetGlobalMatrix(n) * reference.Inversed();
        position = local.GetTranslation();
        rotation = local.GetRotation();
      }
      AddPosition(record->nodes[n], m_recordingTime, position);
      AddRotation(record->nodes[n], m_recordingTime, rotation);
    }
  }
}

void Recorder::SamplePlacement() {
  for (InstanceRecord* record : m_records) {
    AddPosition(record->placement, m_recordingTime, record->instance->GetLocalPosition());
    AddRotation(record->placement, m_recordingTime, record->instance->GetLocalRotation());
  }
}

const Recorder::InstanceRecord* Recorder::FindRecord(const ActorInstance* instance) const {
  for (const InstanceRecord* r : m_records) {
    if (r->instance == instance) {
      return r;
    }
  }
  return nullptr;
}

void Recorder::PlayBackPlacement(float time, ActorInstance* instance) const {
  if (const InstanceRecord* record = FindRecord(instance)) {
    const Transform t = Sample(record->placement, time);
    instance->SetLocalPosition(t.position);
    instance->SetLocalRotation(t.rotation);
  }
}

void Recorder::PlayBackNodes(float time, ActorInstance* instance) const {
  const InstanceRecord* record = FindRecord(instance);
  if (!record) {
    return;
  }
  const uint32_t count = instance->GetActor()->GetNumNodes();
  for (uint32_t n = 0; n < count && n < record->nodes.GetLength(); ++n) {
    instance->SetLocalTransform(n, Sample(record->nodes[n], time));
  }
}

int32_t Recorder::CalcBlendSetupFrame(float time, uint32_t sampleRate, uint32_t numFrames) {
  if (numFrames == 0) {
    return -1;
  }
  const double frame = std::floor(static_cast<double>(time) * sampleRate);
  if (!(frame > 0.0)) {
    return 0;  // negative times and NaN play the first frame
  }
  return frame >= numFrames - 1 ? static_cast<int32_t>(numFrames - 1) : static_cast<int32_t>(frame);
}

void Recorder::PlayBackBlendSetupStates(float) {
  // No blend-setup records exist until the kit has blend setups whose states can be saved.
}

void Recorder::ShrinkTracks() {
  for (InstanceRecord* record : m_records) {
    for (TrackPair& pair : record->nodes) {
      pair.positions.Shrink();
      pair.rotations.Shrink();
    }
  }
}

uint64_t Recorder::CalcMemoryUsage() const {
  uint64_t bytes = ArrayBytes(m_records) + ArrayBytes(m_instances);
  for (const InstanceRecord* record : m_records) {
    bytes += sizeof(InstanceRecord) + ArrayBytes(record->nodes) + PairBytes(record->placement);
    for (const TrackPair& pair : record->nodes) {
      bytes += PairBytes(pair);
    }
  }
  return bytes;
}

bool Recorder::SaveToFile(const char* fileName) const {
  std::FILE* f = fileName ? std::fopen(fileName, "wb") : nullptr;
  if (!f) {
    MCore::LogError("AnimKit::Recorder::SaveToFile() - Failed to create output file '%s'...", fileName ? fileName : "");
    return false;
  }
  std::fclose(f);
  return true;
}

void Recorder::RemoveActorInstance(ActorInstance* instance) {
  m_instances.RemoveValue(instance);
  for (uint32_t i = 0; i < m_records.GetLength(); ++i) {
    if (m_records[i]->instance == instance) {
      delete m_records[i];
      m_records.Remove(i);
      return;
    }
  }
}

}  // namespace AnimKit
