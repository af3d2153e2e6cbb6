// The recorded controls of the local player: the packing of the input record into a sample and back,
// the six-byte stream record (a short stream leaves the sample alone), what counts as equal, and the
// recordable over the first local human's vehicle.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamelib/replay/ControllerVehicleReplay.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "kiv/meta/Class.h"
#include "replay/StateBuffer.h"
#include "replay/tests/ReplayTestSupport.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace controller_replay_tests {

using Input = Physics::Vehicle::Input;

Input MakeInput() {
  Input input;
  input.Clear();
  return input;
}

TEST(ControllerStateTest, EachSevenBitValueCarriesItsFlagInBitSeven) {
  struct Case {
    KIV::uint8 Input::*value;
    KIV::uint8 Input::*flag;
    KIV::uint8 ControllerState::*packed;
  };
  const Case cases[] = {{&Input::cThrottle, &Input::bShiftUp, &ControllerState::m_uThrottle},
                        {&Input::cFrontBrake, &Input::bShiftDown, &ControllerState::m_uFrontBrake},
                        {&Input::cRearBrake, &Input::bReverse, &ControllerState::m_uRearBrake}};
  for (const Case& c : cases) {
    Input in = MakeInput();
    in.*c.value = 127;
    in.*c.flag = 1;
    ControllerState state;
    state.SetFromInput(in);
    EXPECT_EQ(state.*c.packed, 255);
    Input out = MakeInput();
    state.ApplyToInput(out);
    EXPECT_EQ(out.*c.value, 127);
    EXPECT_EQ(out.*c.flag, 1);
    // A value above 127 loses its top bit rather than spilling into the flag.
    in.*c.value = 200;
    in.*c.flag = 0;
    state.SetFromInput(in);
    EXPECT_EQ(state.*c.packed, 200 & 127);
  }
}

TEST(ControllerStateTest, ApplyKeepsTheWeightAndClearsTheTrailingWord) {
  Input in = MakeInput();
  in.cSteer = -100;
  in.cDriver = 42;
  in.bRespawn = 7;  // any non-zero value is a respawn
  in.cWeight = 55;
  ControllerState state;
  state.SetFromInput(in);
  Input out = MakeInput();
  out.cWeight = -9;
  out.cClutch = 100;
  out.bAssisted = 1;
  out.uiGameData = 0xBEEF;
  state.ApplyToInput(out);
  EXPECT_EQ(out.cSteer, -100);
  EXPECT_EQ(out.cDriver, 42);
  EXPECT_EQ(out.bRespawn, 1);
  EXPECT_EQ(out.cWeight, -9);
  EXPECT_EQ(out.cClutch, 0);
  EXPECT_EQ(out.bAssisted, 0);
  EXPECT_EQ(out.uiGameData, 0);
}

TEST(ControllerStateTest, TheSixByteRecordRoundTripsASignedSteer) {
  Input in = MakeInput();
  in.cThrottle = 90;
  in.bShiftUp = 1;
  in.cRearBrake = 3;
  in.cSteer = -127;
  in.cDriver = -2;
  in.bRespawn = 1;
  ControllerState state;
  state.SetFromInput(in);
  replaytest::MemoryOutput out;
  ASSERT_TRUE(state.Write(out));
  EXPECT_EQ(state.GetSize(), 6u);
  EXPECT_EQ(out.m_bytes, (std::vector<KIV::uint8>{90 | 128, 0, 3, 0x81, 1, 0xFE}));
  ControllerState back;
  replaytest::MemoryInput input(out.m_bytes);
  ASSERT_TRUE(back.Read(input));
  EXPECT_TRUE(back.Equals(state));
  EXPECT_EQ(back.m_iSteer, -127);
}

TEST(ControllerStateTest, AStreamThatRunsOutLeavesTheSampleAndFails) {
  ControllerState state;
  state.m_uThrottle = 10;
  state.m_iSteer = 5;
  state.m_bRespawn = true;
  const std::vector<KIV::uint8> bytes = {1, 2, 3, 4, 1};
  replaytest::MemoryInput input(bytes);
  EXPECT_FALSE(state.Read(input));
  EXPECT_EQ(state.m_uThrottle, 10);
  EXPECT_EQ(state.m_iSteer, 5);
  EXPECT_TRUE(state.m_bRespawn);
}

TEST(ControllerStateTest, EqualityIgnoresTheWeightAndAssignCopiesEveryField) {
  Input a = MakeInput();
  a.cThrottle = 50;
  a.cSteer = 20;
  a.cWeight = 10;
  Input b = a;
  b.cWeight = -10;
  ControllerState sa;
  ControllerState sb;
  sa.SetFromInput(a);
  sb.SetFromInput(b);
  EXPECT_TRUE(sa.Equals(sb));
  EXPECT_FALSE(sa.NotEquals(sb));
  b.cDriver = 1;
  sb.SetFromInput(b);
  EXPECT_TRUE(sa.NotEquals(sb));
  ControllerState copy;
  copy.Assign(sb);
  EXPECT_TRUE(copy.Equals(sb));
  Replay::RecordableState* clone = sb.Clone();
  ASSERT_NE(dynamic_cast<ControllerState*>(clone), nullptr);
  EXPECT_FALSE(clone->Equals(sb));  // a new empty state
  MemDelete(clone);
}

class ControllerReplayRaceTest : public elementtest::ElementRaceTest {};

TEST_F(ControllerReplayRaceTest, TheRecordableSamplesAndReplaysTheFirstLocalHumansInput) {
  Make({{elementtest::kAI}, {elementtest::kHuman, 0}});
  ASSERT_NE(V(1).GetPhysicsComponent(), nullptr);
  CZL_PhysicsComponent& physics = *V(1).GetPhysicsComponent();
  ControllerVehicleReplay replay;
  replay.Bind(m_race.get());
  EXPECT_EQ(replay.GetVehicle(), &physics);

  Replay::StateBuffer* buffer = replay.CreateStateBuffer(4);
  ASSERT_NE(buffer, nullptr);
  Replay::RecordableState* first = nullptr;
  Replay::RecordableState* second = nullptr;
  buffer->Acquire(first, false);
  buffer->Acquire(second, false);
  ASSERT_NE(dynamic_cast<ControllerState*>(first), nullptr);
  physics.m_sInput.cThrottle = 100;
  replay.SaveState(*first);
  physics.m_sInput.cThrottle = 20;
  physics.m_sInput.cSteer = -30;
  replay.SaveState(*second);

  // Inputs are never blended: below a factor of 1 the first sample, at 1 the second.
  physics.m_sInput.Clear();
  replay.Interpolate(first, second, 0.99f, true);
  EXPECT_EQ(physics.m_sInput.cThrottle, 100);
  EXPECT_EQ(physics.m_sInput.cSteer, 0);
  replay.Interpolate(first, second, 1.0f, true);
  EXPECT_EQ(physics.m_sInput.cThrottle, 20);
  EXPECT_EQ(physics.m_sInput.cSteer, -30);
  physics.m_sInput.Clear();
  replay.LoadState(*first, false);
  EXPECT_EQ(physics.m_sInput.cThrottle, 100);
  MemDelete(buffer);
}

TEST(ControllerReplayTest, WithoutAVehicleNothingIsSampledAndTheClassIsReflected) {
  ControllerVehicleReplay replay;
  ControllerState state;
  state.m_uThrottle = 7;
  replay.SaveState(state);
  replay.LoadState(state, false);
  EXPECT_EQ(state.m_uThrottle, 7);
  replay.Bind(nullptr);
  EXPECT_EQ(replay.GetVehicle(), nullptr);
  const KIV::Metadata::Class* cls = ControllerVehicleReplay::GetMetadata();
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->GetName(), "ControllerVehicleReplay");
  EXPECT_EQ(cls->GetParent(), Replay::Recordable::GetMetadata());
  EXPECT_EQ(replay.GetClassID(), CObjectId::ValueOfName("ControllerVehicleReplay"));
  EXPECT_NE(cls->GetProperty("ControllerVehicleReplayClassID"), nullptr);
}

}  // namespace controller_replay_tests
