// The input filter's shaping, steering model and rate limits, and the input peripheral that fills the
// control record from the player's actions and carries the filter's state.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "net/BitStream.h"
#include "vehicle/GameObjectComponent.h"
#include "vehicle/InputFilter.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace inputfilter_tests {

using Input = Physics::Vehicle::Input;

// Takes plain ints so that case tables need no casts. Values must fit the record's bytes: the
// steer is signed and runs from -127 to 127. Fields that are not passed stay zero.
Input Controls(int throttle, int brake, int steer) {
  Input in{};
  in.cThrottle = static_cast<KIV::uint8>(throttle);
  in.cFrontBrake = static_cast<KIV::uint8>(brake);
  in.cSteer = static_cast<KIV::int8>(steer);
  return in;
}

// A filter whose set 0 steers linearly and is selected.
struct LinearFilter {
  // The sets must be stored before one is selected, because selecting is what loads the stiffness
  // and damping into the steering model. All sets get the same values, so switching between them
  // changes nothing unless a test edits one. With the default stiffness of 0 the model is
  // bypassed.
  explicit LinearFilter(float k = 0.0f, float damp = 0.0f) {
    InputFilter::Properties sets[InputFilter::kDeviceCount];
    for (auto& set : sets) {
      set.SteerLinearity = 1.0f;
      set.SteerK = k;
      set.SteerDamp = damp;
    }
    filter.SetDeviceProperties(sets);
    filter.SelectSet(0);
  }
  InputFilter filter;
};

// The input is divided by 127 and the result multiplied by 126, then cut towards zero: 64 gives
// 63.5 and so 63, 32 gives 31.7 and so 31. Negative input is cut the same way, hence -63 for -64.
TEST(InputFilterTest, WithoutStiffnessTheSteeringFollowsTheShapedInputAtOnce) {
  struct Case {
    int steer;
    int expected;
  } cases[] = {{127, 126}, {-127, -126}, {-64, -63}, {0, 0}, {32, 31}};
  for (const Case& c : cases) {
    LinearFilter f;
    EXPECT_EQ(f.filter.Filter(Controls(0, 0, c.steer), 1.0f / 60.0f).cSteer, c.expected) << c.steer;
  }
}

TEST(InputFilterTest, TheSteeringOscillatorFollowsItsEquationInEachDampingCase) {
  // Under-damped, over-damped, critically damped; compared with a fine numerical integration.
  const float cases[][2] = {{40.0f, 4.0f}, {40.0f, 30.0f}, {36.0f, 12.0f}};
  for (const auto& c : cases) {
    LinearFilter f(c[0], c[1]);
    double x = 0.0, v = 0.0;
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 30; ++frame) {
      // The target changes side halfway, while the steering is still moving, so the solution is
      // also tested from a start with a position and a speed other than 0.
      const int steer = frame < 15 ? 127 : -64;
      const double target = steer / 127.0;
      for (int i = 0; i < 1000; ++i) {
        const double h = dt / 1000.0;
        // The speed is updated before the position, which then uses the new speed. With 1000
        // substeps per frame the error of this simple scheme stays far below one output step.
        v += h * (-c[1] * v - c[0] * (x - target));
        x += h * v;
      }
      // Input is scaled by 127 but output by 126, as in the filter. Only the output is clamped; x
      // itself runs on unclamped. The tolerance of 1 covers values that truncate to neighbouring
      // integers.
      const int expected = static_cast<int>(std::fmin(std::fmax(x, -1.0), 1.0) * 126.0);
      const int got = f.filter.Filter(Controls(0, 0, steer), dt).cSteer;
      EXPECT_NEAR(got, expected, 1) << "K " << c[0] << " D " << c[1] << " frame " << frame;
    }
    InputFilter::InputPair state;
    f.filter.GetLastInput(state);
    // The pair holds the position first and its rate second.
    EXPECT_NEAR(state.first, x, 0.01) << "K " << c[0] << " D " << c[1];
    EXPECT_NEAR(state.second, v, 0.05) << "K " << c[0] << " D " << c[1];
  }
}

TEST(InputFilterTest, ThrottleFallsAtItsRateAndRisesAtOnceByDefault) {
  LinearFilter f;
  InputFilter::Properties set = f.filter.GetDeviceProperties(0);
  set.ThrottleMaxDeltaPerSecondDown = 2.0f;
  f.filter.SetProperties(0, set);
  // The first call brings the filter's remembered throttle to full, and also shows that a rise is
  // not limited. The fall that follows starts from this value.
  EXPECT_EQ(f.filter.Filter(Controls(127, 0, 0), 0.02f).cThrottle, 127);
  int frames = 0;
  int value = 127;
  while (value > 0 && frames < 100) {
    value = f.filter.Filter(Controls(0, 0, 0), 0.02f).cThrottle;
    ++frames;
  }
  // A rate of 2 per second over 0.02 s is 0.04 per frame, so the way from 1 to 0 takes 25 frames.
  // The limit of 100 in the loop only keeps a throttle that never falls from hanging the test.
  EXPECT_EQ(frames, 25);
}

TEST(InputFilterTest, DeadZonesAndTheCurveShapeAnAxis) {
  LinearFilter f;
  InputFilter::Properties set = f.filter.GetDeviceProperties(0);
  // The values are the lower dead zone, the upper end and the exponent. For 64: 64 / 127 = 0.504,
  // then (0.504 - 0.2) / 0.6 = 0.507, squared 0.257, times 127 gives 32. An input of 102 is 0.803,
  // past the upper end, and so counts as full.
  set.AxesProperties[InputFilter::kThrottle] = {0.2f, 0.8f, 2.0f};
  set.AxesProperties[InputFilter::kSteer] = {0.5f, 1.0f, 1.0f};
  f.filter.SetProperties(0, set);
  struct Case {
    int throttle;
    int expected;
  } cases[] = {{12, 0}, {25, 0}, {102, 127}, {127, 127}, {64, 32}};
  for (const Case& c : cases) {
    // A new filter per case keeps the remembered throttle of the previous case, and any rate limit
    // on it, out of the result.
    LinearFilter g;
    g.filter.SetProperties(0, set);
    EXPECT_EQ(g.filter.Filter(Controls(c.throttle, 0, 0), 0.02f).cThrottle, c.expected) << c.throttle;
  }
  // The steer keeps its sign through the shaper: inside the dead zone 0.
  EXPECT_EQ(f.filter.Filter(Controls(0, 0, -50), 0.02f).cSteer, 0);
  EXPECT_EQ(f.filter.Filter(Controls(0, 0, -127), 0.02f).cSteer, -126);
}

TEST(InputFilterTest, ReplacingASetChangesTheShapersOnlyWhenSelectedAndKeepsTheOscillator) {
  LinearFilter f;  // set 0 selected, no stiffness
  InputFilter::Properties stiff = f.filter.GetDeviceProperties(1);
  stiff.AxesProperties[InputFilter::kThrottle].LowDeadZone = 0.9f;
  stiff.SteerK = 40.0f;
  stiff.SteerDamp = 4.0f;
  f.filter.SetProperties(1, stiff);
  EXPECT_EQ(f.filter.Filter(Controls(64, 0, 0), 0.02f).cThrottle, 64);  // set 1 is not selected

  // The same throttle of 64 now falls inside the dead zone of 0.9 and gives 0, while the new
  // stiffness waits until the set is selected again.
  f.filter.SetProperties(0, stiff);
  EXPECT_EQ(f.filter.Filter(Controls(64, 0, 0), 0.02f).cThrottle, 0);  // shapers at once
  EXPECT_EQ(f.filter.Filter(Controls(0, 0, 127), 0.02f).cSteer, 126);  // still bypassed

  f.filter.SelectSet(1);
  f.filter.SelectSet(0);
  // The two checks are successive frames. The steering has left 126 but has not jumped to -126, as
  // it would if the model were still bypassed.
  EXPECT_LT(f.filter.Filter(Controls(0, 0, -127), 0.02f).cSteer, 126);  // the spring now acts
  EXPECT_GT(f.filter.Filter(Controls(0, 0, -127), 0.02f).cSteer, -126);
}

TEST(InputFilterTest, SpeedDependentSteeringLimitsTheAngleBySpeedAndBrake) {
  // The bike is declared before the filter and so is destroyed after it. This is why the filter is
  // detached by hand at the end of the test.
  CZL_PhysicsComponent bike{CObjectId("INPUT_FILTER_TEST_NO_SUCH_BIKE"), false};
  bike.m_wheelbase = 1.5f;
  bike.m_fMaxSteer = 0.5f;
  LinearFilter f;
  InputFilter::Properties set = f.filter.GetDeviceProperties(0);
  set.SteerSpeedMultiplier = 1.0f;
  set.SteerMultiplier = 1.0f;
  set.SteerBrakeMultiplier = 0.5f;
  f.filter.SetProperties(0, set);
  bike.SetInputFilter(&f.filter);
  f.filter.SetSpeedDependentSteering(true);

  // At rest the limit is the vehicle's maximum: full steer.
  EXPECT_EQ(f.filter.Filter(Controls(0, 0, 127), 0.02f).cSteer, 126);
  EXPECT_FLOAT_EQ(f.filter.GetSteeringLimit(), 0.5f);
  // At 20 m/s: atan2(1.5 * 1.5, 400).
  bike.m_fSpeed = 20.0f;
  const float limit = std::atan2(2.25f, 400.0f);
  // The limit is about 0.0056 rad, and 0.0056 / 0.5 * 126 is 1.4, so full steer comes out as 1.
  EXPECT_EQ(f.filter.Filter(Controls(0, 0, 127), 0.02f).cSteer, static_cast<int>(limit / 0.5f * 126.0f));
  EXPECT_FLOAT_EQ(f.filter.GetSteeringLimit(), limit);
  // Braking harder than 10 halves it.
  f.filter.Filter(Controls(0, 127, 127), 0.02f);
  EXPECT_FLOAT_EQ(f.filter.GetSteeringLimit(), limit * 0.5f);
  // The raw steer is the player's input before the limit, so it stays at 1 however small the
  // allowed angle is.
  EXPECT_FLOAT_EQ(f.filter.GetRawSteer(), 1.0f);
  bike.SetInputFilter(nullptr);
}

TEST(InputPeripheralTest, TheControlRecordIsReadFromTheActionSlots) {
  InputPeripheral peripheral;
  float actions[InputPeripheral::kActionSlots] = {};
  actions[0] = 1.0f;   // accelerate
  actions[1] = 0.5f;   // front brake
  actions[2] = 1.0f;   // reverse
  actions[4] = 1.0f;   // left
  actions[5] = 0.25f;  // right
  actions[6] = 0.7f;   // shift up
  actions[8] = 1.0f;   // rear brake
  actions[9] = 1.0f;   // rider forward
  actions[11] = 0.5f;  // lean left
  actions[25] = 1.0f;  // respawn
  actions[28] = 1.0f;
  peripheral.SetHandler(nullptr);
  // Without a set selected the filter passes a linear record through, steer rescaled to 126.
  const Input in = peripheral.Fill(actions, InputPeripheral::kActionSlots, 1.0f / 60.0f);
  EXPECT_EQ(in.cThrottle, 127);
  EXPECT_EQ(in.bShiftUp, 1);
  EXPECT_EQ(in.cFrontBrake, 63);
  EXPECT_EQ(in.bShiftDown, 0);
  EXPECT_EQ(in.cRearBrake, 127);
  EXPECT_EQ(in.bReverse, 1);
  EXPECT_LT(in.cSteer, 0);  // more left than right
  EXPECT_EQ(in.cDriver, 127);
  EXPECT_EQ(in.cWeight, -63);
  EXPECT_EQ(in.bRespawn, 1);
  EXPECT_EQ(in.cClutch, 0);
  EXPECT_EQ(in.uiGameData, 0x100);
  // Missing slots read 0.
  const Input none = peripheral.Fill(actions, 0, 1.0f / 60.0f);
  EXPECT_EQ(none.bShiftUp, 0);
  EXPECT_EQ(none.bReverse, 0);
}

TEST(InputPeripheralTest, TheModeSelectsTheFiltersSet) {
  InputPeripheral peripheral;
  InputFilter& filter = *peripheral.GetInputFilter();
  InputFilter::Properties sets[InputFilter::kDeviceCount];
  sets[2].AxesProperties[InputFilter::kThrottle].LowDeadZone = 0.9f;
  filter.SetDeviceProperties(sets);
  // The return value tells whether the mode changed: the first call gives true, the same mode
  // again gives false. The throttle of 0.5 becomes 0 because only set 2 has the dead zone of 0.9.
  EXPECT_TRUE(peripheral.SetMode(2));
  EXPECT_EQ(filter.GetMode(), 2);
  EXPECT_EQ(filter.GetSelectedSet(), 2);
  float actions[1] = {0.5f};
  EXPECT_EQ(peripheral.Fill(actions, 1, 0.02f).cThrottle, 0);
  EXPECT_FALSE(peripheral.SetMode(2));
}

TEST(InputPeripheralTest, ItsStateIsTheOscillatorsRateThenValueAndRoundTrips) {
  InputPeripheral peripheral;
  peripheral.GetInputFilter()->SetLastInput({0.25f, -1.5f});
  KIV::uint8 buffer[16] = {};
  NET::BitStream out;
  out.SetBuffer(buffer, sizeof(buffer));
  peripheral.WriteState(out);
  // Two floats of 32 bits each. The write order is the reverse of the pair's order, so writer and
  // reader must keep to it together.
  EXPECT_EQ(out.GetPosition(), 64u);
  KIV::uint32 rate = 0;
  std::memcpy(&rate, buffer, 4);  // lowest byte first on this build
  EXPECT_EQ(std::bit_cast<float>(rate), -1.5f);

  InputPeripheral other;
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(buffer, 8);
  other.ReadState(in);
  InputFilter::InputPair pair;
  other.GetInputFilter()->GetLastInput(pair);
  EXPECT_EQ(pair.first, 0.25f);
  EXPECT_EQ(pair.second, -1.5f);

  // Without its filter a peripheral writes nothing.
  InputPeripheral bare;
  // Clearing the handler takes the filter away. The stream has no buffer, and its position must
  // stay at 0.
  bare.SetHandler(nullptr);
  NET::BitStream empty;
  bare.WriteState(empty);
  EXPECT_EQ(empty.GetPosition(), 0u);
}

}  // namespace inputfilter_tests
