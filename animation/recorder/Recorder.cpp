/*
 * Samples actor instances into per-instance key tracks and blend-setup state buffers, then writes
 * those samples back into the same instances on request. StartRecording clears the former
 * recording, fixes the set of instances, builds one InstanceRecord for each and takes a first
 * sample at time 0. Update then moves the recording clock and samples once the interval has
 * passed, while the playback clock runs separately beside it. The PlayBack methods take their time
 * from the caller and do not touch either clock. Records hold plain pointers to live instances, so
 * an instance has to be removed here before it is destroyed.
 */
#include "animation/recorder/Recorder.h"

#include <cmath>
#include <cstdio>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObject.h"
#include "animation/blend/BlendSetupUniqueData.h"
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

// Angle and axis are compared separately, and all four differences have to stay within 0.0001. One
// larger difference is enough for a new key.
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
  // The new rotation is compared with the unpacked form of the stored key, so the test is against
  // the value held in the track, not the uncompressed input of the earlier sample.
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
  // Counts reserved elements rather than used ones, so preallocated space shows up in the total.
  // The cast comes before the multiplication to keep the product in 64 bits.
  return sizeof(MCore::Array<T>) + static_cast<uint64_t>(a.GetMaxLength()) * sizeof(T);
}

uint64_t PairBytes(const Recorder::TrackPair& pair) {
  return sizeof(Recorder::TrackPair) + static_cast<uint64_t>(pair.positions.GetCapacity()) * sizeof(Key<MCore::Vector3>) +
         static_cast<uint64_t>(pair.rotations.GetCapacity()) * sizeof(Key<CompressedQuaternion>);
}

}  // namespace

// Owns the blend-setup records but not the instances they point to.
Recorder::InstanceRecord::~InstanceRecord() {
  for (BlendSetupRecord* r : blendSetups) {
    delete r;
  }
}

Recorder* GetRecorder() {
  const AnimKitManager* kit = GetAnimKitManager();
  return kit ? kit->GetRecorder() : nullptr;
}

Recorder::Recorder() = default;

Recorder::~Recorder() { Clear(); }

// Resets both clocks and all modes and deletes the records. The settings stay as they were until
// the next StartRecording, and the actor instances themselves are left alone.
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
  // Has to come first: it deletes the former records and sets the clocks to 0, from which the
  // first sample takes its time.
  Clear();
  m_settings = settings;
  m_recording = true;
  if (settings.actorInstances.IsEmpty()) {
    const ActorManager* manager = GetActorManager();
    // Without a manager the loop does not run and the recording starts with no instances.
    for (uint32_t i = 0; manager && i < manager->GetNumActorInstances(); ++i) {
      ActorInstance* instance = manager->GetActorInstance(i);
      m_instances.Add(instance);
      if (!settings.recordTransforms) {
        continue;
      }
      // Shared arrays would record another instance's pose; the recording goes on regardless.
      const uint32_t owned = instance->GetTransformData().GetOwnershipFlags();
      // Which array matters depends on the mode: world-space recording reads the global matrices,
      // local recording the local transforms. An instance that owns just its local transforms is
      // therefore warned about in world-space mode and accepted in local mode.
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
      // One track pair per node, indexed by node number. With transforms switched off the array
      // stays empty, which makes PlayBackNodes do nothing for this record.
      record->nodes.Resize(instance->GetActor()->GetNumNodes());
      for (TrackPair& pair : record->nodes) {
        pair.positions.Reserve(settings.numPreAllocTransformKeys);
        pair.rotations.Reserve(settings.numPreAllocTransformKeys);
      }
    }
    if (settings.recordBlendSetupStates) {
      const BlendSetupManager* blendSetups = GetBlendSetupManager();
      // The blend-setup instances are collected once, here. One created later for the same actor
      // instance is not part of the recording.
      for (uint32_t i = 0; blendSetups && i < blendSetups->GetNumInstances(); ++i) {
        BlendSetupInstance* b = blendSetups->GetInstance(i);
        if (b->GetActorInstance() != instance) {
          continue;
        }
        auto* r = new BlendSetupRecord();
        r->instance = b;
        if (settings.blendSetupStateBufferSize) {
          r->buffer.Reserve(settings.blendSetupStateBufferSize);
        }
        record->blendSetups.Add(r);
      }
    }
    m_records.Add(record);
  }
  // The first sample is taken at once at time 0, without waiting for an interval.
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
  // At most one sample is taken per call, stamped with the real recording time. At a rate of 60
  // the interval is about 0.0167, so steps of 0.01 give samples at 0.02 and 0.04.
  if (m_recordingTime - m_lastSampleTime >= interval) {
    RecordCurrentFrame();
  }
}

void Recorder::RecordCurrentFrame() {
  if (m_settings.recordTransforms) {
    SampleTransforms();
  }
  if (m_settings.recordBlendSetupStates) {
    SampleBlendSetupStates();
  }
  // The placement is sampled whatever the settings say.
  SamplePlacement();
  // Restarts the interval, so a direct call from outside also delays the next sample taken by
  // Update.
  m_lastSampleTime = m_recordingTime;
}

void Recorder::SampleTransforms() {
  for (InstanceRecord* record : m_records) {
    ActorInstance* instance = record->instance;
    const Actor* actor = instance->GetActor();
    // Local transforms are read directly when the instance owns them and world-space mode is off.
    // Otherwise the same parent-relative values are derived from the global matrices.
    const bool useLocals =
        (instance->GetTransformData().GetOwnershipFlags() & TransformData::OWN_LOCAL_TRANSFORMS) && !m_settings.recordInWorldSpace;
    // The track array was sized when recording started, so the smaller count guards against an
    // actor whose number of nodes has changed since.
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
        // A global matrix is the local one times its parent's, so multiplying by the parent's
        // inverse on the right leaves the local part. A root uses the instance's world matrix as
        // its parent, which keeps the placement out of the node tracks.
        const MCore::Matrix local = instance->GetGlobalMatrix(n) * reference.Inversed();
        position = local.GetTranslation();
        rotation = local.GetRotation();
      }
      AddPosition(record->nodes[n], m_recordingTime, position);
      AddRotation(record->nodes[n], m_recordingTime, rotation);
    }
  }
}

void Recorder::SampleBlendSetupStates() {
  MCore::Array<BlendSetupObject*> objects(1);
  objects.Reserve(1024);
  for (InstanceRecord* record : m_records) {
    for (BlendSetupRecord* r : record->blendSetups) {
      BlendSetupInstance* instance = r->instance;
      BlendSetup* setup = instance->GetBlendSetup();
      BlendSetupFrame frame;
      if (!r->frames.IsEmpty()) {
        // Frames lie back to back in the buffer: after frames of 100 and 120 bytes the next one
        // starts at 220.
        frame.offset = r->frames.GetLast().offset + r->frames.GetLast().size;
      }
      // The objects whose state is saved: every object of the setup with a record here.
      objects.Clear(false);
      // An instance without a setup still gets a frame of size 0, which keeps the frame numbers in
      // step with the samples.
      if (setup) {
        setup->RecursiveCollectObjects(objects);
      }
      uint32_t sum = 0;
      for (const BlendSetupObject* o : objects) {
        const BlendSetupUniqueData* d = instance->GetUniqueData(o);
        // Save with a null buffer serves to ask for the size. The second pass below does the
        // writing, after the buffer has been made large enough.
        sum += d ? d->Save(instance, nullptr) : 0;
      }
      const uint32_t needed = frame.offset + sum;
      const uint32_t capacity = r->buffer.GetMaxLength();
      if (capacity < needed) {
        // Grows in big steps so that saving a frame rarely reallocates.
        const uint64_t grown = 100ull * needed - 99ull * capacity;
        // The reserve is needed plus 99 times the shortfall: with a capacity of 1000 and 1010
        // needed it is 2000. The sum is done in 64 bits, and a result too large for 32 bits falls
        // back to the exact need.
        r->buffer.Reserve(grown > 0xFFFFFFFFull ? needed : static_cast<uint32_t>(grown));
      }
      r->buffer.Resize(needed);
      for (const BlendSetupObject* o : objects) {
        const BlendSetupUniqueData* d = instance->GetUniqueData(o);
        if (!d) {
          continue;
        }
        // The entry takes the size so far as its offset, so it has to be added before the size
        // grows. Saves of 12 and 20 bytes give offsets 0 and 12 and a frame size of 32.
        frame.entries.Add(BlendSetupFrame::Entry{frame.size, o->GetObjectIndex()});
        frame.size += d->Save(instance, r->buffer.GetPtr() + frame.offset + frame.size);
      }
      r->frames.Add(frame);
      ++r->numFrames;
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
  // A time of 0.51 at a rate of 60 gives 30.6 and so frame 30; with 20 frames it is held at 19.
  // The limit is applied before the cast, because a huge value would not fit an int32_t.
  const double frame = std::floor(static_cast<double>(time) * sampleRate);
  if (!(frame > 0.0)) {
    return 0;  // negative times and NaN play the first frame
  }
  return frame >= numFrames - 1 ? static_cast<int32_t>(numFrames - 1) : static_cast<int32_t>(frame);
}

void Recorder::PlayBackBlendSetupStates(float time) {
  for (InstanceRecord* record : m_records) {
    for (BlendSetupRecord* r : record->blendSetups) {
      const int32_t f = CalcBlendSetupFrame(time, m_settings.sampleRate, r->frames.GetLength());
      if (f < 0) {
        continue;
      }
      const BlendSetupFrame& frame = r->frames[static_cast<uint32_t>(f)];
      BlendSetupInstance* instance = r->instance;
      const BlendSetup* setup = instance->GetBlendSetup();
      for (const BlendSetupFrame::Entry& e : frame.entries) {
        // Objects removed since the sample have no record to take the state.
        if (!setup || e.objectIndex < 0 || static_cast<uint32_t>(e.objectIndex) >= setup->GetNumObjects()) {
          continue;
        }
        BlendSetupUniqueData* d = instance->GetUniqueData(static_cast<uint32_t>(e.objectIndex));
        const uint32_t at = frame.offset + e.offset;
        // Load with a null buffer is used as a size query here, so a state that would read past
        // its frame is skipped. With a frame at 100 of 32 bytes, an entry at offset 12 starts at
        // 112 and may take up to 20 bytes.
        if (d && at + d->Load(instance, nullptr) <= frame.offset + frame.size) {
          d->Load(instance, r->buffer.GetPtr() + at);
        }
      }
    }
  }
}

// Trims the node tracks alone; placement tracks and state buffers keep their reserve. It suits a
// finished recording, since appending to a full track makes it grow again.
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
    bytes += ArrayBytes(record->blendSetups);
    for (const BlendSetupRecord* r : record->blendSetups) {
      bytes += sizeof(BlendSetupRecord) + ArrayBytes(r->buffer) + ArrayBytes(r->frames);
      for (const BlendSetupFrame& f : r->frames) {
        bytes += ArrayBytes(f.entries);
      }
    }
  }
  return bytes;
}

bool Recorder::SaveToFile(const char* fileName) const {
  std::FILE* f = fileName ? std::fopen(fileName, "wb") : nullptr;
  if (!f) {
    // A null name ends up here as well and is printed as an empty string.
    MCore::LogError("AnimKit::Recorder::SaveToFile() - Failed to create output file '%s'...", fileName ? fileName : "");
    return false;
  }
  std::fclose(f);
  return true;
}

void Recorder::RemoveBlendSetupInstance(BlendSetupInstance* instance) {
  for (InstanceRecord* record : m_records) {
    for (uint32_t i = 0; i < record->blendSetups.GetLength();) {
      if (record->blendSetups[i]->instance == instance) {
        delete record->blendSetups[i];
        // The index stays put after a removal, because the next record has moved into this place.
        record->blendSetups.Remove(i);
      } else {
        ++i;
      }
    }
  }
}

void Recorder::RemoveActorInstance(ActorInstance* instance) {
  // The instance list and the records are kept separately, so both have to let go. Deleting the
  // record also deletes its blend-setup records.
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
