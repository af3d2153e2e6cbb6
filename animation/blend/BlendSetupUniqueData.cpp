/*
 * Turns per-instance records into bytes and back, and resets or copies the timing that node
 * records hold. Save and Load each walk the fields once, through WriteFields or ReadFields, over a
 * cursor that moves on by the same amount with or without a buffer, so one walk serves both to
 * measure and to transfer. Nothing in the bytes marks a field, so the reads must follow the exact
 * order of the writes, base fields first.
 */
#include "animation/blend/BlendSetupUniqueData.h"

#include <cstring>

#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupObject.h"

namespace AnimKit {

// --- Saved forms -------------------------------------------------------------------------------

void UniqueDataWriter::WriteUInt32(uint32_t value) {
  // m_size is both the write offset and the byte count. No capacity is known here, so the buffer
  // must hold at least the size that a pass with a null buffer reports. The value 0x01020304 is
  // stored as 04 03 02 01.
  if (m_buffer) {
    uint8_t* p = m_buffer + m_size;
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
  }
  m_size += 4;
}

void UniqueDataWriter::WriteFloat(float value) {
  uint32_t bits;
  // The bit pattern is copied, not converted, so a NaN or a negative zero comes back unchanged.
  std::memcpy(&bits, &value, 4);
  WriteUInt32(bits);
}

void UniqueDataWriter::WriteByte(uint8_t value) {
  if (m_buffer) {
    m_buffer[m_size] = value;
  }
  m_size += 1;
}

void UniqueDataWriter::WriteTransform(const Transform& t) {
  WriteFloat(t.rotation.x);
  WriteFloat(t.rotation.y);
  WriteFloat(t.rotation.z);
  WriteFloat(t.rotation.w);
  WriteFloat(t.position.x);
  WriteFloat(t.position.y);
  WriteFloat(t.position.z);
}

void UniqueDataWriter::WriteObject(const BlendSetupObject* object) { WriteInt32(object ? object->GetObjectIndex() : -1); }

uint32_t UniqueDataReader::ReadUInt32() {
  uint32_t value = 0;
  // Without a buffer the value is 0, yet the cursor still moves on. Each byte is widened before
  // its shift, so a top byte of 0x80 or more does not run into the sign bit of an int.
  if (m_buffer) {
    const uint8_t* p = m_buffer + m_size;
    value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
            static_cast<uint32_t>(p[3]) << 24;
  }
  m_size += 4;
  return value;
}

float UniqueDataReader::ReadFloat() {
  const uint32_t bits = ReadUInt32();
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

uint8_t UniqueDataReader::ReadByte() {
  const uint8_t value = m_buffer ? m_buffer[m_size] : 0;
  m_size += 1;
  return value;
}

Transform UniqueDataReader::ReadTransform() {
  Transform t;
  // Separate statements fix the reading order; as arguments of one call the reads could run in any
  // order.
  t.rotation.x = ReadFloat();
  t.rotation.y = ReadFloat();
  t.rotation.z = ReadFloat();
  t.rotation.w = ReadFloat();
  t.position.x = ReadFloat();
  t.position.y = ReadFloat();
  t.position.z = ReadFloat();
  return t;
}

BlendSetupObject* UniqueDataReader::ReadObject() {
  const int32_t index = ReadInt32();
  BlendSetup* setup = m_instance ? m_instance->GetBlendSetup() : nullptr;
  // With 10 objects, indices 0 to 9 resolve, while -1 and 10 give null. The four bytes are
  // consumed in each case, so the fields after them still line up.
  if (!setup || index < 0 || static_cast<uint32_t>(index) >= setup->GetNumObjects()) {
    return nullptr;
  }
  return setup->GetObject(static_cast<uint32_t>(index));
}

// --- Records -----------------------------------------------------------------------------------

uint32_t BlendSetupUniqueData::Save(BlendSetupInstance*, uint8_t* buffer) const {
  UniqueDataWriter out(buffer);
  WriteFields(out);
  return out.GetSize();
}

uint32_t BlendSetupUniqueData::Load(BlendSetupInstance* instance, const uint8_t* buffer) {
  UniqueDataReader in(instance, buffer);
  ReadFields(in);
  // A size query has changed no field, so the instance is told only after a load from a real
  // buffer.
  if (instance && in.HasBuffer()) {
    instance->NoteRecordLoaded();
  }
  return in.GetSize();
}

void BlendSetupUniqueData::WriteFields(UniqueDataWriter& out) const { out.WriteObject(m_object); }

void BlendSetupUniqueData::ReadFields(UniqueDataReader& in) {
  // A record belongs to its object for good; an index naming another object (or none) is not
  // taken over, so a stale or damaged form cannot move the record to a different slot's object.
  (void)in.ReadObject();
}

NodeUniqueData::NodeUniqueData(BlendSetupObject* object) : BlendSetupUniqueData(object) {
  m_syncTrack.SetMemoryCategory(564);
}

void NodeUniqueData::ResetTiming() {
  // The values match the member initialisers of the class. The trajectory delta is not touched.
  m_duration = 0.0f;
  m_currentTime = 0.0f;
  m_previousTime = 0.0f;
  m_playSpeed = 1.0f;
  m_globalWeight = 1.0f;
  m_localWeight = 1.0f;
  m_syncIndex = -1;
  m_syncTrack.Clear();
  m_eventBuffer.Clear();
}

void NodeUniqueData::CopyTimingFrom(const NodeUniqueData& other) {
  if (&other == this) {
    return;
  }
  m_syncTrack.CopyFrom(other.m_syncTrack);
  m_duration = other.m_duration;
  m_currentTime = other.m_currentTime;
  m_previousTime = other.m_previousTime;
  m_playSpeed = other.m_playSpeed;
  m_syncIndex = other.m_syncIndex;
  m_globalWeight = other.m_globalWeight;
}

void NodeUniqueData::CopyTimingFrom(BlendSetupInstance* instance, const BlendSetupObject* node) {
  // The cast requires the node's record to be a NodeUniqueData. A node without a record leaves
  // this one as it was.
  if (const auto* other = static_cast<const NodeUniqueData*>(instance->GetUniqueData(node))) {
    CopyTimingFrom(*other);
  }
}

void NodeUniqueData::WriteFields(UniqueDataWriter& out) const {
  // The form takes 60 bytes: 4 for the object index, 28 for the transform, 24 for six floats and 4
  // for the sync index. A field added here needs its read at the same place in ReadFields.
  BlendSetupUniqueData::WriteFields(out);
  out.WriteTransform(m_trajectoryDelta);
  out.WriteFloat(m_duration);
  out.WriteFloat(m_currentTime);
  out.WriteFloat(m_playSpeed);
  out.WriteFloat(m_previousTime);
  out.WriteFloat(m_globalWeight);
  out.WriteFloat(m_localWeight);
  out.WriteInt32(m_syncIndex);
}

void NodeUniqueData::ReadFields(UniqueDataReader& in) {
  BlendSetupUniqueData::ReadFields(in);
  // Everything is read into locals first. A size query has to pass over all the fields to count
  // them, but the zeros it reads must not reach the members.
  const Transform delta = in.ReadTransform();
  const float duration = in.ReadFloat();
  const float current = in.ReadFloat();
  const float speed = in.ReadFloat();
  const float previous = in.ReadFloat();
  const float global = in.ReadFloat();
  const float local = in.ReadFloat();
  const int32_t syncIndex = in.ReadInt32();
  if (!in.HasBuffer()) {
    return;  // a size query
  }
  m_trajectoryDelta = delta;
  m_duration = duration;
  m_currentTime = current;
  m_playSpeed = speed;
  m_previousTime = previous;
  m_globalWeight = global;
  m_localWeight = local;
  m_syncIndex = syncIndex;
}

}  // namespace AnimKit
