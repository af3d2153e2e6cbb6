// The replicated riders' pose codec: what a state becomes on the wire and back (the quantisation of
// each form), the clamps at the ranges' ends, a chain of delta states that keeps to the sender's
// poses, and the refusal of poses no sender could have made.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "genericlib/math/HalfFloat.h"
#include "net/BitStream.h"
#include "online/sync/PredictionWorld.h"
#include "online/sync/StateCodec.h"

namespace {

using Bytes = std::vector<KIV::uint8>;

KIV::uint16 Half(float value) { return FloatToHalf(std::bit_cast<KIV::uint32>(value)); }

KIV::GQuaternion AxisAngle(float x, float y, float z, float angle) {
  const float length = std::sqrt(x * x + y * y + z * z);
  const float s = std::sin(0.5f * angle) / length;
  return {x * s, y * s, z * s, std::cos(0.5f * angle)};
}

PredictedState Sample(float x, float y, float z, KIV::uint32 frame, float scalar) {
  PredictedState state;
  state.m_Position = {x, y, z};
  state.m_Velocity = {12.5f, -3.25f, 40.0f};
  state.SetOrientation(AxisAngle(0.2f, 1.0f, -0.1f, 1.3f));
  state.m_Frame = frame;
  state.SetScalar(scalar);
  return state;
}

Bytes BytesOf(const NET::BitStream& stream) { return Bytes(stream.GetData(), stream.GetData() + stream.GetByteLength()); }

struct Reader {
  explicit Reader(Bytes data) : bytes(std::move(data)) { stream.SetBuffer(bytes.data(), static_cast<KIV::uint32>(bytes.size())); }
  Bytes bytes;
  NET::BitStream stream;
};

// Steps of the quantisation: the largest error a read value may carry.
constexpr float kPositionStepX = 40000.0f / 16777215.0f;
constexpr float kPositionStepY = 20000.0f / 16777215.0f;
constexpr float kVelocityStep = 200.0f / 65535.0f;
constexpr float kDeltaStep = 50.0f / 8191.0f;
constexpr float kDeltaVelocityStep = 160.0f / 65535.0f;

TEST(StateCodecTest, EachFormReadsBackWithinItsQuantisation) {
  struct Case {
    const char* name;
    bool delta;
    bool velocity;
    KIV::uint32 bits;
    float positionError;
    float velocityError;
  };
  const Case cases[] = {
      {"full, velocity", false, true, 3 * 24 + 3 * 16 + 64 + 20 + 16, kPositionStepX, kVelocityStep},
      {"full, no velocity", false, false, 3 * 24 + 64 + 20 + 16, kPositionStepX, 0.0f},
      {"delta, velocity", true, true, 3 * 13 + 3 * 16 + 64 + 8, kDeltaStep, kDeltaVelocityStep},
      {"delta, no velocity", true, false, 3 * 13 + 64 + 8, kDeltaStep, 0.0f},
  };
  const PredictedState previous = StateCodec::QuantiseFull(Sample(1500.0f, 42.0f, -3210.5f, 1000, 812.5f), true);
  PredictedState sent = Sample(1506.25f, 41.5f, -3201.0f, 1010, 806.0f);
  sent.m_Velocity = {13.0f, -2.0f, 39.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NET::BitStream out;
    ASSERT_TRUE(c.delta ? StateCodec::WriteDelta(out, sent, previous, c.velocity) : StateCodec::WriteFull(out, sent, c.velocity));
    EXPECT_EQ(out.GetLength(), c.bits);
    Reader in(BytesOf(out));
    PredictedState back;
    ASSERT_TRUE(c.delta ? StateCodec::ReadDelta(in.stream, previous, 10, back, c.velocity)
                        : StateCodec::ReadFull(in.stream, back, c.velocity));
    EXPECT_NEAR(back.m_Position.x, sent.m_Position.x, c.positionError);
    EXPECT_NEAR(back.m_Position.y, sent.m_Position.y, c.delta ? kDeltaStep : kPositionStepY);
    EXPECT_NEAR(back.m_Position.z, sent.m_Position.z, c.positionError);
    if (c.velocity) {
      EXPECT_NEAR(back.m_Velocity.x, sent.m_Velocity.x, c.velocityError);
      EXPECT_NEAR(back.m_Velocity.z, sent.m_Velocity.z, c.velocityError);
    } else {
      // Without velocity a delta state keeps the one before; a full one has none.
      EXPECT_EQ(back.m_Velocity.x, c.delta ? previous.m_Velocity.x : 0.0f);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back.m_Rotation[i], sent.m_Rotation[i]);
    EXPECT_EQ(back.m_Scalar, sent.m_Scalar);
    // A delta state's frame is the one before plus the spacing, whatever the sender had.
    EXPECT_EQ(back.m_Frame, c.delta ? 1010u : sent.m_Frame);
    // The writer's own model of the read is the read.
    const PredictedState model = c.delta ? StateCodec::QuantiseDelta(sent, previous, c.velocity, 10)
                                         : StateCodec::QuantiseFull(sent, c.velocity);
    EXPECT_EQ(model.m_Position.x, back.m_Position.x);
    EXPECT_EQ(model.m_Position.z, back.m_Position.z);
  }
}

TEST(StateCodecTest, RangesClampAtTheirEnds) {
  struct Case {
    float x;
    KIV::uint32 raw;
  };
  for (const Case& c : {Case{-20000.0f, 0u}, Case{-25000.0f, 0u}, Case{20000.0f, 0xFFFFFFu}, Case{1e9f, 0xFFFFFFu}}) {
    SCOPED_TRACE(c.x);
    NET::BitStream out;
    ASSERT_TRUE(StateCodec::WriteFull(out, Sample(c.x, 0.0f, 0.0f, 5, 1.0f), false));
    Reader in(BytesOf(out));
    EXPECT_EQ(in.stream.ReadUIntBits(24), c.raw);
  }
  // A jump of 30 units in one axis arrives as 25; the scalar's difference stops at a signed byte.
  const PredictedState previous = StateCodec::QuantiseFull(Sample(100.0f, 10.0f, 100.0f, 50, 900.0f), false);
  PredictedState jumped = previous;
  jumped.m_Position.x += 30.0f;
  jumped.SetScalar(100.0f);
  const PredictedState back = StateCodec::QuantiseDelta(jumped, previous, false, 10);
  EXPECT_NEAR(back.m_Position.x - previous.m_Position.x, 25.0f, 1e-3f);
  EXPECT_EQ(static_cast<int>(back.m_Scalar) - static_cast<int>(previous.m_Scalar), -128);
  EXPECT_LT(back.GetScalar(), previous.GetScalar());
}

TEST(StateCodecTest, AChainOfDeltasStaysWithOneStepOfTheSender) {
  // Four states half a second apart along a bend at 20 m/s: the writer's differences are taken
  // against what the reader rebuilt, so the last is as close as the first.
  std::vector<PredictedState> sent;
  for (int i = 0; i < 4; ++i) {
    const float t = 0.1667f * static_cast<float>(i);
    sent.push_back(Sample(800.0f + 20.0f * t, 12.0f + 0.37f * t, -400.0f + 7.0f * t * t, 300 + 10 * i, 700.0f - 20.0f * t));
  }
  NET::BitStream out;
  ASSERT_TRUE(StateCodec::WriteFull(out, sent[0], true));
  PredictedState model = StateCodec::QuantiseFull(sent[0], true);
  for (int i = 1; i < 4; ++i) {
    ASSERT_TRUE(StateCodec::WriteDelta(out, sent[i], model, true));
    model = StateCodec::QuantiseDelta(sent[i], model, true, 10);
  }
  Reader in(BytesOf(out));
  PredictedState back[4];
  ASSERT_TRUE(StateCodec::ReadFull(in.stream, back[0], true));
  for (int i = 1; i < 4; ++i) ASSERT_TRUE(StateCodec::ReadDelta(in.stream, back[i - 1], 10, back[i], true));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(back[i].m_Position.x, sent[i].m_Position.x, kDeltaStep);
    EXPECT_NEAR(back[i].m_Position.y, sent[i].m_Position.y, kDeltaStep);
    EXPECT_NEAR(back[i].m_Position.z, sent[i].m_Position.z, kDeltaStep);
    EXPECT_EQ(back[i].m_Frame, 300u + 10u * static_cast<KIV::uint32>(i));
    EXPECT_NEAR(back[i].GetScalar(), sent[i].GetScalar(), 0.5f);
  }
}

TEST(StateCodecTest, OrientationsSurviveTheHalves) {
  struct Case {
    const char* name;
    KIV::GQuaternion q;
  };
  const Case cases[] = {
      {"identity", {0.0f, 0.0f, 0.0f, 1.0f}},
      {"a turn about y", AxisAngle(0.0f, 1.0f, 0.0f, 2.5f)},
      {"nearly half a turn, tilted", AxisAngle(0.3f, -0.9f, 0.2f, 3.1f)},
      {"the other sign", {-0.0f, -0.7071068f, -0.0f, -0.7071068f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PredictedState state;
    state.SetOrientation(c.q);
    const KIV::GQuaternion back = state.GetOrientation();
    // The same rotation: q or -q.
    const float dot = std::fabs(back.x * c.q.x + back.y * c.q.y + back.z * c.q.z + back.w * c.q.w);
    EXPECT_GT(dot, 0.9995f);
    EXPECT_TRUE(StateCodec::IsPlausible(state));
  }
}

TEST(StateCodecTest, PosesNoSenderCouldMakeAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    int half;  // 0..3 rotation, 4 scalar
    KIV::uint16 value;
  };
  const Case cases[] = {
      {"NaN axis", 0, Half(nan)},
      {"infinite angle", 3, Half(inf)},
      {"angle of ten turns", 3, Half(62.8f)},
      {"axis of length 0", 1, 0},
      {"axis of length 40", 2, Half(40.0f)},
      {"NaN scalar", 4, Half(nan)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PredictedState bad = Sample(10.0f, 0.0f, 10.0f, 7, 5.0f);
    bad.m_Rotation[0] = Half(0.0f);
    bad.m_Rotation[1] = Half(1.0f);
    bad.m_Rotation[2] = Half(0.0f);
    if (c.half < 4) bad.m_Rotation[c.half] = c.value;
    else bad.m_Scalar = c.value;
    for (bool delta : {false, true}) {
      NET::BitStream out;
      const PredictedState previous = StateCodec::QuantiseFull(Sample(10.0f, 0.0f, 10.0f, 0, 5.0f), false);
      if (delta) StateCodec::WriteDelta(out, bad, previous, false);
      else StateCodec::WriteFull(out, bad, false);
      Reader in(BytesOf(out));
      PredictedState back = previous;
      const bool read = delta ? StateCodec::ReadDelta(in.stream, previous, 10, back, false)
                              : StateCodec::ReadFull(in.stream, back, false);
      // A NaN scalar in a delta is a difference of bit patterns: it lands on a finite value.
      if (delta && c.half == 4) continue;
      EXPECT_FALSE(read) << (delta ? "delta" : "full");
      EXPECT_FALSE(back.IsSet());
    }
  }
  // Cut short by a byte, and a delta after a state that was refused.
  NET::BitStream out;
  StateCodec::WriteFull(out, Sample(1.0f, 2.0f, 3.0f, 4, 5.0f), true);
  Bytes cut = BytesOf(out);
  cut.pop_back();
  Reader in(cut);
  PredictedState back;
  EXPECT_FALSE(StateCodec::ReadFull(in.stream, back, true));
  NET::BitStream delta;
  StateCodec::WriteDelta(delta, Sample(1.0f, 2.0f, 3.0f, 4, 5.0f), back, false);
  Reader deltaIn(BytesOf(delta));
  PredictedState after;
  EXPECT_FALSE(StateCodec::ReadDelta(deltaIn.stream, back, 10, after, false));
}

TEST(StateCodecTest, TheFractionBetweenTwoFrames) {
  EXPECT_EQ(StateCodec::FrameFraction(100, 100, 110), 0.0f);  // on the pair's first frame
  EXPECT_EQ(StateCodec::FrameFraction(105, 100, 110), 0.5f);
  EXPECT_EQ(StateCodec::FrameFraction(130, 100, 110), 1.0f);
  EXPECT_EQ(StateCodec::FrameFraction(90, 100, 110), 0.0f);  // before the pair: its first pose
  EXPECT_EQ(StateCodec::FrameFraction(100, 100, 100), 0.0f);
  // The second of two opposite-signed quaternions is turned round: the blend stays on the short arc.
  const KIV::GQuaternion a = AxisAngle(0.0f, 1.0f, 0.0f, 0.2f);
  KIV::GQuaternion b = AxisAngle(0.0f, 1.0f, 0.0f, 0.4f);
  b = {-b.x, -b.y, -b.z, -b.w};
  const KIV::GQuaternion mid = StateCodec::BlendOrientations(a, b, 0.5f);
  const KIV::GQuaternion expected = AxisAngle(0.0f, 1.0f, 0.0f, 0.3f);
  EXPECT_NEAR(std::fabs(mid.y * expected.y + mid.w * expected.w), 1.0f, 1e-3f);
}

TEST(PredictionSteeringTest, SteersTowardsThePointAheadOnItsSide) {
  struct Case {
    const char* name;
    float dirX, dirZ;
    float maxSteer, linearity;
    int expected;
  };
  // Heading along +z; the steering constants' product scales 127 per radian.
  const Case cases[] = {
      {"straight ahead", 0.0f, 10.0f, 0.5f, 1.0f, 0},
      {"a quarter of a radian to +x", std::sin(0.25f) * 10.0f, std::cos(0.25f) * 10.0f, 0.5f, 1.0f, -63},
      {"the same to -x", -std::sin(0.25f) * 10.0f, std::cos(0.25f) * 10.0f, 0.5f, 1.0f, 63},
      {"far round: full lock", 10.0f, -1.0f, 0.5f, 1.0f, -127},
      {"no steering constant", 5.0f, 5.0f, 0.0f, 1.0f, 0},
      {"the point under the bike", 0.0f, 0.0f, 0.5f, 1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PredictionWorld::SteeringTowards(0.0f, 1.0f, c.dirX, c.dirZ, c.maxSteer, c.linearity), c.expected);
  }
  // Spacing: the horizon's half second over three intervals at the fixed step.
  PredictionBuffer buffer;
  buffer.SetTimeStep(1.0f / 60.0f);
  EXPECT_EQ(buffer.m_Spacing, 10);
  buffer.SetTimeStep(1.0f / 30.0f);
  EXPECT_EQ(buffer.m_Spacing, 5);
}

}  // namespace
