/*
 * Packs timed poses into bit streams and rebuilds them, with a full form that stands alone, a
 * delta form that builds on the state before, and a short form without a pose. Each reader must
 * take the fields in the order and widths its writer used, and both sides must agree on the
 * velocity flag, because the stream carries no marker for it. The Quantise functions run a write
 * and a read on a scratch stream so that a sender knows what the receiver will hold and can use it
 * as the base of the next delta.
 */
#include "online/sync/StateCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "genericlib/math/HalfFloat.h"
#include "net/BitStream.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kAxisEpsilon = 1.1920929e-6f;

// FloatToHalf takes the float's bit pattern, hence the copy instead of a numeric conversion.
KIV::uint16 ToHalf(float value) {
  KIV::uint32 bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return FloatToHalf(bits);
}

void WriteRotation(NET::BitStream& stream, const PredictedState& state) {
  for (KIV::uint16 half : state.m_Rotation) stream.WriteUInt16(half);
}

void ReadRotation(const NET::BitStream& stream, PredictedState& out) {
  for (KIV::uint16& half : out.m_Rotation) half = stream.ReadUInt16();
}

// Resetting the output leaves its frame unset, so IsSet is false after a failed read.
bool Refuse(PredictedState& out) {
  out = PredictedState();
  return false;
}

}  // namespace

// Splits the quaternion into a unit axis and an angle. A quarter turn about y, (0, 0.7071, 0,
// 0.7071), becomes axis (0, 1, 0) and angle 1.5708. Without a usable vector part the default axis
// still has unit length, which IsPlausible requires.
void PredictedState::SetOrientation(const KIV::GQuaternion& q) {
  const float vectorLength = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  float axis[3] = {1.0f, 0.0f, 0.0f};
  if (vectorLength >= kAxisEpsilon && std::isfinite(vectorLength)) {
    axis[0] = q.x / vectorLength;
    axis[1] = q.y / vectorLength;
    axis[2] = q.z / vectorLength;
  }
  // Rounding can push w just past 1, where acos would return NaN.
  const float w = std::isfinite(q.w) ? std::clamp(q.w, -1.0f, 1.0f) : 1.0f;
  for (int i = 0; i < 3; ++i) m_Rotation[i] = ToHalf(axis[i]);
  m_Rotation[3] = ToHalf(2.0f * std::acos(w));
}

KIV::GQuaternion PredictedState::GetOrientation() const {
  float axis[3] = {HalfToFloat(m_Rotation[0]), HalfToFloat(m_Rotation[1]), HalfToFloat(m_Rotation[2])};
  const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  // The negated comparison also catches a NaN length, which a plain "less than" would let through.
  // Otherwise the axis is normalised again, since its halves are rounded.
  if (!(length >= kAxisEpsilon) || !std::isfinite(length)) {
    axis[0] = 1.0f;
    axis[1] = axis[2] = 0.0f;
  } else {
    for (float& a : axis) a /= length;
  }
  float angle = HalfToFloat(m_Rotation[3]);
  if (!std::isfinite(angle)) angle = 0.0f;
  const float s = std::sin(0.5f * angle);
  KIV::GQuaternion q;
  q.x = axis[0] * s;
  q.y = axis[1] * s;
  q.z = axis[2] * s;
  q.w = std::cos(0.5f * angle);
  return q;
}

void PredictedState::SetScalar(float value) { m_Scalar = ToHalf(value); }
float PredictedState::GetScalar() const { return HalfToFloat(m_Scalar); }

namespace StateCodec {

bool IsPlausible(const PredictedState& state) {
  float axis[3];
  for (int i = 0; i < 3; ++i) {
    axis[i] = HalfToFloat(state.m_Rotation[i]);
    if (!std::isfinite(axis[i])) return false;
  }
  const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  const float angle = HalfToFloat(state.m_Rotation[3]);
  const float scalar = HalfToFloat(state.m_Scalar);
  // The limits leave room for rounding. Between 4 and 8 neighbouring halves lie 1/256 apart, about
  // 0.004, so a full turn may come back slightly above two pi.
  return length > 0.9f && length < 1.1f && std::isfinite(angle) && std::fabs(angle) <= kTwoPi + 0.01f &&
         std::isfinite(scalar);
}

// Takes 172 bits without velocity and 220 with it. One position step is about 0.0024 in x and z
// and half that in y.
bool WriteFull(NET::BitStream& stream, const PredictedState& state, bool velocity) {
  stream.WriteQuantizedFloat(state.m_Position.x, -kRangeX, kRangeX, kPositionBits);
  stream.WriteQuantizedFloat(state.m_Position.y, -kRangeY, kRangeY, kPositionBits);
  stream.WriteQuantizedFloat(state.m_Position.z, -kRangeZ, kRangeZ, kPositionBits);
  if (velocity) {
    stream.WriteQuantizedFloat(state.m_Velocity.x, -kVelocityRange, kVelocityRange, kVelocityBits);
    stream.WriteQuantizedFloat(state.m_Velocity.y, -kVelocityRange, kVelocityRange, kVelocityBits);
    stream.WriteQuantizedFloat(state.m_Velocity.z, -kVelocityRange, kVelocityRange, kVelocityBits);
  }
  WriteRotation(stream, state);
  stream.WriteUIntBits(state.m_Frame & PredictedState::kFrameMask, PredictedState::kFrameBits);
  stream.WriteUInt16(state.m_Scalar);
  return !stream.HasFailed();
}

// Takes 111 bits without velocity and 159 with it. The frame number is not sent, so the reader
// must be given the sender's spacing.
bool WriteDelta(NET::BitStream& stream, const PredictedState& state, const PredictedState& previous, bool velocity) {
  const float dp[3] = {state.m_Position.x - previous.m_Position.x, state.m_Position.y - previous.m_Position.y,
                       state.m_Position.z - previous.m_Position.z};
  for (float d : dp) stream.WriteQuantizedFloat(d, -kDeltaPositionRange, kDeltaPositionRange, kDeltaPositionBits);
  if (velocity) {
    const float dv[3] = {state.m_Velocity.x - previous.m_Velocity.x, state.m_Velocity.y - previous.m_Velocity.y,
                         state.m_Velocity.z - previous.m_Velocity.z};
    for (float d : dv) stream.WriteQuantizedFloat(d, -kDeltaVelocityRange, kDeltaVelocityRange, kDeltaVelocityBits);
  }
  WriteRotation(stream, state);
  // The difference of the halves' bit patterns: exact while it fits a signed byte. A larger jump is
  // clamped rather than left to wrap, which would land the reader far from the sent value.
  const int difference = std::clamp(static_cast<int>(state.m_Scalar) - static_cast<int>(previous.m_Scalar), -128, 127);
  stream.WriteInt8Bits(static_cast<KIV::int8>(difference), 8);
  return !stream.HasFailed();
}

bool WriteShort(NET::BitStream& stream, const PredictedState& state) {
  stream.WriteUIntBits(state.m_Frame & PredictedState::kFrameMask, PredictedState::kFrameBits);
  stream.WriteUInt16(state.m_Scalar);
  return !stream.HasFailed();
}

bool ReadFull(const NET::BitStream& stream, PredictedState& out, bool velocity) {
  // Fields go into a local state first, so the caller's output never holds a partly read pose.
  PredictedState state;
  state.m_Position.x = stream.ReadQuantizedFloat(-kRangeX, kRangeX, kPositionBits);
  state.m_Position.y = stream.ReadQuantizedFloat(-kRangeY, kRangeY, kPositionBits);
  state.m_Position.z = stream.ReadQuantizedFloat(-kRangeZ, kRangeZ, kPositionBits);
  if (velocity) {
    state.m_Velocity.x = stream.ReadQuantizedFloat(-kVelocityRange, kVelocityRange, kVelocityBits);
    state.m_Velocity.y = stream.ReadQuantizedFloat(-kVelocityRange, kVelocityRange, kVelocityBits);
    state.m_Velocity.z = stream.ReadQuantizedFloat(-kVelocityRange, kVelocityRange, kVelocityBits);
  }
  ReadRotation(stream, state);
  state.m_Frame = stream.ReadUIntBits(PredictedState::kFrameBits);
  state.m_Scalar = stream.ReadUInt16();
  if (stream.HasFailed() || !IsPlausible(state)) return Refuse(out);
  out = state;
  return true;
}

// The previous state is checked only after all fields are read, so a delta refused for an unset
// base still uses up its bits. The output is written last and may therefore be the same object as
// the previous state.
bool ReadDelta(const NET::BitStream& stream, const PredictedState& previous, KIV::uint32 spacing, PredictedState& out,
               bool velocity) {
  PredictedState state;
  state.m_Position.x = previous.m_Position.x + stream.ReadQuantizedFloat(-kDeltaPositionRange, kDeltaPositionRange, kDeltaPositionBits);
  state.m_Position.y = previous.m_Position.y + stream.ReadQuantizedFloat(-kDeltaPositionRange, kDeltaPositionRange, kDeltaPositionBits);
  state.m_Position.z = previous.m_Position.z + stream.ReadQuantizedFloat(-kDeltaPositionRange, kDeltaPositionRange, kDeltaPositionBits);
  // Without velocity on the wire the previous one is carried on unchanged.
  state.m_Velocity = previous.m_Velocity;
  if (velocity) {
    state.m_Velocity.x += stream.ReadQuantizedFloat(-kDeltaVelocityRange, kDeltaVelocityRange, kDeltaVelocityBits);
    state.m_Velocity.y += stream.ReadQuantizedFloat(-kDeltaVelocityRange, kDeltaVelocityRange, kDeltaVelocityBits);
    state.m_Velocity.z += stream.ReadQuantizedFloat(-kDeltaVelocityRange, kDeltaVelocityRange, kDeltaVelocityBits);
  }
  ReadRotation(stream, state);
  const KIV::int8 difference = stream.ReadInt8Bits(8);
  state.m_Scalar = static_cast<KIV::uint16>(previous.m_Scalar + difference);
  // The sum wraps at 20 bits: 1048570 plus a spacing of 10 gives 4.
  state.m_Frame = (previous.m_Frame + spacing) & PredictedState::kFrameMask;
  if (stream.HasFailed() || !previous.IsSet() || !IsPlausible(state)) return Refuse(out);
  out = state;
  return true;
}

// Only the scalar needs checking here; position, velocity and rotation keep their defaults.
bool ReadShort(const NET::BitStream& stream, PredictedState& out) {
  PredictedState state;
  state.m_Frame = stream.ReadUIntBits(PredictedState::kFrameBits);
  state.m_Scalar = stream.ReadUInt16();
  if (stream.HasFailed() || !std::isfinite(HalfToFloat(state.m_Scalar))) return Refuse(out);
  out = state;
  return true;
}

PredictedState QuantiseFull(const PredictedState& state, bool velocity) {
  NET::BitStream scratch;
  WriteFull(scratch, state, velocity);
  PredictedState out;
  scratch.SetPosition(0);
  // If the reader would refuse the state, the unquantised input is returned instead.
  if (!ReadFull(scratch, out, velocity)) out = state;
  return out;
}

// On success the frame comes from the previous state plus the spacing, as it does for the
// receiver, and not from the given state.
PredictedState QuantiseDelta(const PredictedState& state, const PredictedState& previous, bool velocity,
                             KIV::uint32 spacing) {
  NET::BitStream scratch;
  WriteDelta(scratch, state, previous, velocity);
  PredictedState out;
  scratch.SetPosition(0);
  if (!ReadDelta(scratch, previous, spacing, out, velocity)) out = state;
  return out;
}

float FrameFraction(KIV::uint32 frame, KIV::uint32 from, KIV::uint32 to) {
  // Signed: a frame before the pair's first holds the first pose rather than jumping to the second.
  const KIV::int64 span = static_cast<KIV::int64>(to) - static_cast<KIV::int64>(from);
  // Also avoids a division by zero when both poses have the same frame. From 100 to 110, frame 104
  // gives 0.4 and frame 115 is held at 1.
  if (span <= 0) return 0.0f;
  const float s = static_cast<float>(static_cast<KIV::int64>(frame) - static_cast<KIV::int64>(from)) /
                  static_cast<float>(span);
  return std::clamp(s, 0.0f, 1.0f);
}

KIV::GQuaternion BlendOrientations(const KIV::GQuaternion& a, KIV::GQuaternion b, float s) {
  // A quaternion and its negative are the same rotation. A negative dot product means the blend
  // would take the long way round, so the second one, passed by value for this, is flipped.
  if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f) {
    b.x = -b.x;
    b.y = -b.y;
    b.z = -b.z;
    b.w = -b.w;
  }
  return KIV::GQuaternion::Slerp(a, b, s);
}

}  // namespace StateCodec
