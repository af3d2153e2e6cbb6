#pragma once
// The timed pose a replicated rider sends (PredictedState) and its quantised wire forms, shared by
// the replicated vehicles and the phantoms.
//
// Full form: x over [-20000, 20000], y over [-10000, 10000], z over [-20000, 20000], 24 bits each;
// optionally the velocity, 16 bits per component over [-100, 100]; the four rotation halves (unit
// axis x, y, z, angle in radians); the 20-bit frame number; the 16-bit scalar.
// Delta form, against the state before: the position difference over [-25, 25] in 13 bits per
// component; optionally the velocity difference over [-80, 80] in 16 bits; the four rotation halves
// (absolute); the scalar as a signed 8-bit difference. Its frame number is the previous one plus
// the sender's spacing.
//
// The writer takes its differences against what the reader will have rebuilt, so quantisation
// errors do not add up along a record. Everything read comes from another machine: a rotation or
// scalar that is not finite, an axis that is not near unit length or an angle beyond a turn makes
// the read fail (DecodeState returns false), never a NaN in the simulation.
#include "genericlib/math/GQuaternion.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

namespace NET {
class BitStream;
}

struct PredictedState {
  static constexpr KIV::uint32 kUnsetFrame = 0xFFFFFu;
  static constexpr KIV::uint32 kFrameBits = 20;
  static constexpr KIV::uint32 kFrameMask = 0xFFFFFu;

  KIV::GVector3 m_Position;
  KIV::GVector3 m_Velocity;
  // Half floats: unit axis x, y, z and the angle in radians.
  KIV::uint16 m_Rotation[4] = {0x3C00u, 0, 0, 0};
  KIV::uint16 m_Scalar = 0;  // half float
  KIV::uint32 m_Frame = kUnsetFrame;

  bool IsSet() const { return m_Frame != kUnsetFrame; }
  // The rotation from an orientation: axis (1, 0, 0) when its vector part is nearly zero.
  void SetOrientation(const KIV::GQuaternion& orientation);
  KIV::GQuaternion GetOrientation() const;
  void SetScalar(float value);
  float GetScalar() const;
};

namespace StateCodec {

constexpr float kRangeX = 20000.0f;
constexpr float kRangeY = 10000.0f;
constexpr float kRangeZ = 20000.0f;
constexpr KIV::uint32 kPositionBits = 24;
constexpr float kVelocityRange = 100.0f;
constexpr KIV::uint32 kVelocityBits = 16;
constexpr float kDeltaPositionRange = 25.0f;
constexpr KIV::uint32 kDeltaPositionBits = 13;
constexpr float kDeltaVelocityRange = 80.0f;
constexpr KIV::uint32 kDeltaVelocityBits = 16;

// What the reader rebuilds from a state written in full or delta form: the same quantisation the
// wire applies. `previous` is the rebuilt state before (delta form only).
PredictedState QuantiseFull(const PredictedState& state, bool velocity);
PredictedState QuantiseDelta(const PredictedState& state, const PredictedState& previous, bool velocity,
                             KIV::uint32 spacing);

bool WriteFull(NET::BitStream& stream, const PredictedState& state, bool velocity);
// `previous` is what the reader rebuilt of the state before (QuantiseFull / QuantiseDelta).
bool WriteDelta(NET::BitStream& stream, const PredictedState& state, const PredictedState& previous, bool velocity);
// The first state of a replicated vehicle's record: frame number and scalar only.
bool WriteShort(NET::BitStream& stream, const PredictedState& state);

// False when the stream ran short or the state is not one a sender could have made; `out` is then
// left unset (frame kUnsetFrame).
bool ReadFull(const NET::BitStream& stream, PredictedState& out, bool velocity);
bool ReadDelta(const NET::BitStream& stream, const PredictedState& previous, KIV::uint32 spacing, PredictedState& out,
               bool velocity);
bool ReadShort(const NET::BitStream& stream, PredictedState& out);

// The rotation halves and the scalar describe a real pose.
bool IsPlausible(const PredictedState& state);

// Interpolation between two timed poses at local frame f: s = (f - t0) / (t1 - t0) clamped to
// [0, 1] (a frame before t0 gives 0); the second orientation is negated when the two lie on
// opposite sides.
float FrameFraction(KIV::uint32 frame, KIV::uint32 from, KIV::uint32 to);
KIV::GQuaternion BlendOrientations(const KIV::GQuaternion& a, KIV::GQuaternion b, float s);

}  // namespace StateCodec
